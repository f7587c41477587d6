/*
 * Checks a list reply in two steps and tells the page about any failure. QVListReplyDictionary
 * turns the raw reply into JSON; the caller parses that and passes the parser to
 * QVListParserAccepted. An empty result or false means the failure has been dealt with and the
 * caller should stop.
 */
#include "QVBaseUI/QVListReplyChecks.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkError.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVToastView.h"

namespace {

// Reads "The service you requested is not responding for now".
constexpr const char kListMismatch[] = "您请求的服务暂无响应";

}  // namespace

std::optional<nlohmann::json> QVListReplyDictionary(QVBaseViewController& page,
                                                    const std::shared_ptr<QVConnectionItem>& item,
                                                    const std::optional<QVNetworkError>& error,
                                                    bool hasContent, std::function<void()> retry) {
    // Done before anything is checked, so the loading toast ends on success as well as on failure.
    QVToastView::sharedToastView()->hide();
    std::optional<nlohmann::json> dictionary;
    if (!error && item)
        dictionary = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    // A request error, a missing item and unreadable data all end here alike, with no message of
    // their own.
    if (!dictionary) page.showLoadFailure(hasContent, std::nullopt, std::move(retry));
    return dictionary;
}

bool QVListParserAccepted(QVBaseViewController& page, const QVJsonParser& parser, std::int64_t type,
                          bool hasContent, std::function<void()> retry) {
    // The type comes first, so the status and message of a reply meant for another request are
    // never used.
    if (parser.type() != type) {
        page.showLoadFailure(hasContent, kListMismatch, std::move(retry));
        return false;
    }
    if (!parser.isSuccess()) {
        // For a session ended elsewhere `retry` is dropped and the page is told nothing, yet the
        // result is still false.
        if (!QVPortMgr::isKickedOffline(static_cast<long>(parser.error())))
            page.showLoadRefusal(hasContent, parser.message().value_or(""), std::move(retry));
        return false;
    }
    return true;
}
