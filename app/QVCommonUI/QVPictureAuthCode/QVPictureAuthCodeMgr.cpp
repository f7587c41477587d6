/*
 * Fetches a picture code in two chained requests and hands it to a block. The first request gets
 * an open id, and its successful reply triggers the second, which sends that id and brings back
 * the picture. Both replies arrive through the same connection callback and are told apart by the
 * type set on the item. The block and the id are kept in members between the steps. On a failure
 * the chain stops without calling the block, in some cases with a toast.
 */
#include "QVCommonUI/QVPictureAuthCode/QVPictureAuthCodeMgr.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVNavigationController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVCommonUI/QVPictureAuthCode/QVPictureAuthCodeRequests.h"
#include "platform/foundation/ProcessState.h"
#include "platform/ui/NavigationController.h"

namespace {
constexpr double kAuthCodeToastDelay = 1.5;

// The top screen of the stack the user sees: the root stack, or the stack presented over
// it (a presented screen that is no stack counts by its own stack).
std::shared_ptr<platform::ui::ViewController> visibleTopScreen() {
    std::shared_ptr<platform::ui::NavigationController> stack =
        QVAppRoutes::shared().rootNavigationCotroller();
    // Null without a root stack, and also when the presented screen belongs to no stack;
    // showToastWithText then shows nothing.
    if (!stack) return nullptr;
    if (auto presented = stack->presentedViewController()) {
        if (auto nav = std::dynamic_pointer_cast<platform::ui::NavigationController>(presented))
            stack = nav;
        else
            stack = presented->navigationController();
    }
    return stack ? stack->topViewController() : nullptr;
}
}  // namespace

// The instance has to be owned by a shared_ptr, because sendItem hands out weak_from_this(), which
// would otherwise be empty.
std::shared_ptr<QVPictureAuthCodeMgr> QVPictureAuthCodeMgr::shareInstance() {
    return platform::sharedInstance<QVPictureAuthCodeMgr>("QVPictureAuthCodeMgr", [] {
        return std::shared_ptr<QVPictureAuthCodeMgr>(new QVPictureAuthCodeMgr());
    });
}

QVPictureAuthCodeMgr::~QVPictureAuthCodeMgr() {
    // Identifies itself by raw pointer, since weak references to this object have already expired
    // when the destructor runs.
    QVNetInterface::sharedNetInterface().removeConnectionItem(this);
}

void QVPictureAuthCodeMgr::handleGetPictureAuthCodeEvent(QVPictureAuthCodeBlock block) {
    // One block is held at a time, so a new call replaces the block of an earlier one.
    pictureAuthCodeBlock_ = std::move(block);
    auto builder = QVGetOpenIdBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData();
    sendItem(builder->requestURL(), builder->postData(), QVConnectionTypeGetOpenId);
}

// Both steps send through here. The type put on the item decides in handleConnectionSuccess which
// handler reads the reply.
void QVPictureAuthCodeMgr::sendItem(const std::string& url, const std::string& body,
                                    QVConnectionType type) {
    auto item = QVConnectionItem::connectionItem(url, body, weak_from_this());
    item->setConnectionType(type).setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVPictureAuthCodeMgr::showToastWithText(const std::string& text) {
    auto top = visibleTopScreen();
    // Callers rely on the empty check: they pass "" when a reply carries no message.
    if (!top || text.empty()) return;
    QVToastView::sharedToastViewWithText(text)->showInView(top->view(), kAuthCodeToastDelay);
}

void QVPictureAuthCodeMgr::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                            const std::optional<QVNetworkError>& error) {
    if (!item) return;
    if (error) {
        // Only network errors are shown; other errors end the chain silently.
        if (error->isNetError()) showToastWithText(error->errorMessage());
        return;
    }
    handleConnectionSuccess(item);
}

void QVPictureAuthCodeMgr::handleConnectionSuccess(const std::shared_ptr<QVConnectionItem>& item) {
    auto response = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    // A body that yields no JSON dictionary is dropped without a toast.
    if (!response) return;
    if (item->connectionType() == QVConnectionTypeGetOpenId)
        handleGetOpenIdDataSuccess(*response);
    else if (item->connectionType() == QVConnectionTypeGetCode)
        handleGetPictureAuthCodeDataSuccess(*response);
}

void QVPictureAuthCodeMgr::handleGetOpenIdDataSuccess(const nlohmann::json& response) {
    auto parser = QVGetOpenIdParser::jsonParserWithSelfClass();
    parser->setSourceData(response);
    if (parser->type() != QVConnectionTypeGetOpenId || !parser->isSuccess()) {
        // A kicked-offline error in a reply of the expected type ends the chain without a toast;
        // other failures show the server's message, if any.
        if (parser->type() == QVConnectionTypeGetOpenId &&
            QVPortMgr::isKickedOffline(static_cast<long>(parser->error())))
            return;
        showToastWithText(parser->message().value_or(""));
        return;
    }
    // Kept for the last step, which passes the id to the block along with the picture.
    openId_ = parser->openId();
    hasOpenId_ = true;
    auto builder = QVGetCodeBuilder::jsonBuilderWithSelfClass();
    builder->buildPostDataWithOpenId(openId_);
    sendItem(builder->requestURL(), builder->postData(), QVConnectionTypeGetCode);
}

void QVPictureAuthCodeMgr::handleGetPictureAuthCodeDataSuccess(const nlohmann::json& response) {
    auto parser = QVGetCodeParser::jsonParserWithSelfClass();
    parser->setSourceData(response);
    // The same checks as for the open id: the parsed type must match and the reply must report
    // success before the picture is used.
    if (parser->type() != QVConnectionTypeGetCode || !parser->isSuccess()) {
        if (parser->type() == QVConnectionTypeGetCode &&
            QVPortMgr::isKickedOffline(static_cast<long>(parser->error())))
            return;
        showToastWithText(parser->message().value_or(""));
        return;
    }
    if (pictureAuthCodeBlock_ && hasOpenId_) {
        // Copied: the block may ask for the next captcha and so replace itself.
        auto block = pictureAuthCodeBlock_;
        block(openId_, parser->authCodeImage());
    }
}
