/*
 * Carries the red-dot request from building to a checked reply. The sender queues an item for the
 * delegate; when it finishes, the delegate passes it to the second function and the resulting
 * dictionary to the third. Each stage returns nothing when its check fails, so a caller can stop
 * there.
 */
#include "QVLaunch/Model/QVLoadRedDotStatusReply.h"

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"

void QVSendLoadRedDotStatusRequest(std::weak_ptr<QVConnectionItemDelegate> delegate) {
    auto builder = QVLoadRedDotStatusBuilder::jsonBuilderWithSelfClass();
    // Must run before postData() is read below, since it is what fills the body.
    builder->buildPostData();
    auto item = QVConnectionItem::connectionItem(builder->requestURL(), builder->postData(),
                                                 std::move(delegate));
    item->setConnectionType(KQVLoadRedDotStatusConnectionType)
        .setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

std::optional<nlohmann::json> QVLoadRedDotStatusReplyOfItem(
    const std::shared_ptr<QVConnectionItem>& item, const std::optional<QVNetworkError>& error) {
    if (error || !item) return std::nullopt;
    auto response = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!response || item->connectionType() != KQVLoadRedDotStatusConnectionType)
        return std::nullopt;
    return *response;
}

std::shared_ptr<QVLoadRedDotStatusParser> QVLoadRedDotStatusParserOfReply(
    const nlohmann::json& response) {
    auto parser = QVLoadRedDotStatusParser::jsonParserWithSelfClass();
    // The reply goes in first, because type() and isSuccess() are then asked about it.
    parser->setSourceData(response);
    if (parser->type() != KQVLoadRedDotStatusConnectionType || !parser->isSuccess()) return nullptr;
    return parser;
}
