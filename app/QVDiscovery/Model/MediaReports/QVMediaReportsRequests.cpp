/*
 * Builds the form body that asks for one page of articles and turns the reply's "operationList"
 * into shared records. The builder and the parser come from per-class factories, and the
 * controller reads the parser's list after handing it the reply.
 */
#include "QVDiscovery/Model/MediaReports/QVMediaReportsRequests.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"

using namespace QVSafety;

std::shared_ptr<QVDiscoveryOperationInfo> QVDiscoveryOperationInfo::fromJSON(
    const nlohmann::json& json) {
    // Null tells parseData to skip the element. An object that lacks some keys still becomes a
    // record.
    if (!json.is_object()) return nullptr;
    auto info = std::make_shared<QVDiscoveryOperationInfo>();
    info->operationId = stringValueForKey(json, "operationId");
    info->imageUrl = stringValueForKey(json, "imageUrl");
    info->linkUrl = stringValueForKey(json, "linkUrl");
    info->title = stringValueForKey(json, "title");
    info->summary = stringValueForKey(json, "description");
    info->source = stringValueForKey(json, "source");
    info->date = stringValueForKey(json, "date");
    return info;
}

QVLoadOperationPageBuilder::QVLoadOperationPageBuilder() {
    setRequestPath(KQVLoadOperationPagePath);
}

std::shared_ptr<QVLoadOperationPageBuilder> QVLoadOperationPageBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVLoadOperationPageBuilder>();
}

// The user part and the statistics are joined as ready-made pieces, and count is a number, so
// neither goes through formPair. For id "12", cursor "57" and count 20 the middle reads
// eventOperationId=12&startIndex=57&count=20.
void QVLoadOperationPageBuilder::buildPostData(const std::string& eventOperationId,
                                               const std::string& startIndex, long count) {
    // The ids come from server replies: escaped, so an "&" in one cannot add a field.
    setPostData(QVUserAccount::sharedUserAccount().postDataWithUserInfo() + "&" +
                formPair("eventOperationId", eventOperationId) + "&" +
                formPair("startIndex", startIndex) + "&count=" + std::to_string(count) + "&" +
                QVBaseLibCommon::statistics() + "&" +
                formPair("packageName", QVAppInfo::packageName()));
}

std::shared_ptr<QVLoadOperationPageParser> QVLoadOperationPageParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVLoadOperationPageParser>();
}

void QVLoadOperationPageParser::clearData() { operationList_.clear(); }

// Appends without clearing, so it relies on clearData() having run before each reply; otherwise
// articles of an earlier reply would come back.
void QVLoadOperationPageParser::parseData(const nlohmann::json& data) {
    if (!data.is_object()) return;
    auto list = arrayValueForKey(data, "operationList");
    // A missing list leaves zero articles, which the controller treats as a short last page.
    if (!list) return;
    for (const auto& element : *list)
        if (auto info = QVDiscoveryOperationInfo::fromJSON(element))
            operationList_.push_back(std::move(info));
}
