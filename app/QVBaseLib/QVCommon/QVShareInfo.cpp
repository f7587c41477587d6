/*
 * Fills a share record from a JSON object in two ways that differ in strictness. setData rewrites
 * an existing record through the QVSafety getters, which convert between texts and numbers.
 * modelWithJSON builds a new record and takes a text field only from a text, looking up renamed
 * keys in modelCustomPropertyMapper. Neither keeps a reference to the JSON passed in.
 */
#include "QVBaseLib/QVCommon/QVShareInfo.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

using nlohmann::json;

// Every field is assigned, so refilling a record leaves nothing of its earlier contents: a missing
// "shareTitle" becomes empty and a missing "shareShowType" becomes 0.
void QVShareInfo::setData(const json& data) {
    if (!data.is_object()) return;
    using namespace QVSafety;
    shareTitle = stringValueForKey(data, "shareTitle", "");
    shareLinkUrl = stringValueForKey(data, "shareLinkUrl", "");
    shareImageUrl = stringValueForKey(data, "shareImageUrl", "");
    shareDescription = stringValueForKey(data, "shareDescription", "");
    wechatShareLinkUrl = stringValueForKey(data, "wechatShareLinkUrl", "");
    shareShowType = static_cast<long>(integerValueForKey(data, "shareShowType", 0));
    shareActionType = static_cast<long>(integerValueForKey(data, "shareActionType", 0));
    sharePlatformType = static_cast<long>(integerValueForKey(data, "sharePlatformType", 0));
    // The key differs from the field name, as it does in modelCustomPropertyMapper; a change of
    // the key has to be made in both places.
    shareContentType = static_cast<unsigned long>(unsignedIntegerValueForKey(data, "shareType", 0));
}

const std::map<std::string, std::string>& QVShareInfo::modelCustomPropertyMapper() {
    static const std::map<std::string, std::string> mapper = {{"shareContentType", "shareType"}};
    return mapper;
}

std::shared_ptr<QVShareInfo> QVShareInfo::modelWithJSON(const json& data) {
    if (!data.is_object()) return nullptr;
    const auto& mapper = modelCustomPropertyMapper();
    auto keyFor = [&](const std::string& field) {
        auto it = mapper.find(field);
        return it == mapper.end() ? field : it->second;
    };
    // The mapper takes a value of the field's kind only; anything else leaves it empty.
    auto text = [&](const std::string& field, std::string& out) {
        auto it = data.find(keyFor(field));
        if (it != data.end() && it->is_string()) out = it->get<std::string>();
    };
    // A missing key, a null or a boolean leaves the field at 0. Fractions are cut toward zero: 2.9
    // gives 2, and the text "1.5" is read as a double and gives 1.
    auto number = [&](const std::string& field, auto& out) {
        using T = std::remove_reference_t<decltype(out)>;
        auto it = data.find(keyFor(field));
        if (it == data.end()) return;
        if (it->is_number_integer()) {
            out = static_cast<T>(it->get<std::int64_t>());
        } else if (it->is_number_float()) {
            out = static_cast<T>(it->get<double>());
        } else if (it->is_string()) {
            // The mapper reads a numeric text as its number.
            if (auto value = QVSafety::numberFromValue(*it)) {
                out = value->is_number_float() ? static_cast<T>(value->get<double>())
                                               : static_cast<T>(value->get<std::int64_t>());
            }
        }
    };
    auto info = std::make_shared<QVShareInfo>();
    text("shareTitle", info->shareTitle);
    text("shareLinkUrl", info->shareLinkUrl);
    text("shareImageUrl", info->shareImageUrl);
    text("shareDescription", info->shareDescription);
    text("wechatShareLinkUrl", info->wechatShareLinkUrl);
    number("shareShowType", info->shareShowType);
    number("shareActionType", info->shareActionType);
    number("sharePlatformType", info->sharePlatformType);
    number("shareContentType", info->shareContentType);
    return info;
}
