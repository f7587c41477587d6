#include "QVBaseUI/QVListReplyChecks.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkError.h"
#include "QVBaseUI/QVBaseViewController.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBaseUI/QVToastView.h"

namespace {

constexpr double kListMismatchDelay = 3;
constexpr double kListErrorDelay = 1.5;
constexpr const char kListMismatch[] = "您请求的服务暂无响应";

}  // namespace

std::optional<nlohmann::json> QVListReplyDictionary(QVBaseViewController& page,
                                                    const std::shared_ptr<QVConnectionItem>& item,
                                                    const std::optional<QVNetworkError>& error,
                                                    std::function<void()> retry) {
    QVToastView::sharedToastView()->hide();
    if (error) {
        if (error->isNetError()) {
            page.showNetworkBadView([retry = std::move(retry)](bool) {
                if (retry) retry();
            });
            page.view()->bringSubviewToFront(page.navigationBar());
        }
        return std::nullopt;
    }
    if (!item) return std::nullopt;
    return QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
}

bool QVListParserAccepted(QVBaseViewController& page, const QVJsonParser& parser,
                          std::int64_t type) {
    if (parser.type() != type) {
        QVToastView::sharedToastViewWithText(kListMismatch)
            ->showInView(page.view(), kListMismatchDelay);
        return false;
    }
    if (!parser.isSuccess()) {
        if (!QVPortMgr::isKickedOffline(static_cast<long>(parser.error())))
            QVToastView::sharedToastViewWithText(parser.message().value_or(""))
                ->showInView(page.view(), kListErrorDelay);
        return false;
    }
    return true;
}
