/*
 * Refills the update offer from the reply and cuts its text into display lines; the getters'
 * defaults overwrite old values, so no reset is needed beforehand.
 */
#include "QVLayerMgr/QVVersionUpdate/QVLayerVersionUpdateItem.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

void QVLayerVersionUpdateItem::resetData() {
    latestVersion.clear();
    updateTextList.reset();
    updateType = 0;
}

void QVLayerVersionUpdateItem::setData(const nlohmann::json& versionUpdateInfo) {
    using namespace QVSafety;
    // The conditional yields a temporary, either a copy of the argument or an empty object, which
    // this reference keeps alive to the end of the function.
    const nlohmann::json& info =
        versionUpdateInfo.is_object() ? versionUpdateInfo : nlohmann::json::object();
    latestVersion = stringValueForKey(info, "latestVersion");
    updateType = unsignedIntegerValueForKey(info, "updateType", 0);
    isShowUpdateLayer = integerValueForKey(info, "isShowUpdateLayer");
    if (auto text = stringValueForKey(info, "updateInfo", std::nullopt)) {
        updateTextList = splitUpdateInfo(*text);
    } else {
        updateTextList.reset();
    }
}

std::vector<std::string> QVLayerVersionUpdateItem::splitUpdateInfo(const std::string& updateInfo) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // For "a###b" the mark is found at 1, which gives "a" and then "#b" from index 3; empty text
    // gives one empty line.
    while (true) {
        std::size_t at = updateInfo.find("##", start);
        if (at == std::string::npos) {
            lines.push_back(updateInfo.substr(start));
            return lines;
        }
        lines.push_back(updateInfo.substr(start, at - start));
        start = at + 2;
    }
}
