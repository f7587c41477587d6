// The product page's footer actions: join, reserve the next sale, exit.

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVLoginEnterType.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVJsonProtocol/QVUserStatusMgr.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVPayPassword/Controller/QVSetPayPasswordController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanDetailViewController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanWithdrawInfoViewController.h"
#include "QVSevenDaysPlan/Model/ProtocolModel/Info/QVSevenDaysPlanDetailRequests.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

// The pre-trade check of the stop-plan kind.
constexpr std::int64_t kSevenDaysStatusCheckType = 3;

}  // namespace

// Made on first use and kept in the page, so the manager outlives the call that starts the card
// binding.
std::shared_ptr<QVPaymentMgr> QVSevenDaysPlanDetailViewController::paymentMgr() {
    if (!paymentMgr_) paymentMgr_ = std::make_shared<QVPaymentMgr>();
    return paymentMgr_;
}

// Footer numbers: 1 joins, 2 reserves, 3 exits; any other number is ignored.
void QVSevenDaysPlanDetailViewController::handleFooterClickEvent(std::uint64_t action) {
    switch (action) {
        case 1:
            handleBuyEvent();
            break;
        case 2:
            handleToReserveEvent();
            break;
        case 3:
            handleTurnOutEvent();
            break;
        default:
            break;
    }
}

// The click is logged before the login check, so a guest's tap is counted too. A guest is shown
// the login and the method ends there; a logged-in user goes on to the card check.
void QVSevenDaysPlanDetailViewController::handleBuyEvent() {
    QVBuriedPointTool::sevenDaysPlanDetailInfoModuleBuriedPointEvent("seven01001");
    if (!QVUserAccount::sharedUserAccount().isLoginned()) {
        QVAppRoutes::shared().handlePresentUserLoginViewControllerWithLoginTypeEvent(
            QVLoginEnterTypeSevenDaysPlan);
        return;
    }
    handleCheckBankCardStatusEvent();
}

// Starts the loading animation and leaves the rest to two blocks given to the status manager: the
// event block ends the animation and may show a message, the stop-plan block hands the card state
// to handleBankCardStatusEvent.
void QVSevenDaysPlanDetailViewController::handleCheckBankCardStatusEvent() {
    showLoadingAnimation();
    std::weak_ptr<QVSevenDaysPlanDetailViewController> weak =
        std::static_pointer_cast<QVSevenDaysPlanDetailViewController>(shared_from_this());
    QVUserStatusMgr::CallBackBlocks blocks;
    blocks.userStatusEventCallBackBlock = [weak](std::uint64_t event,
                                                 const std::optional<std::string>& message) {
        auto page = weak.lock();
        if (!page) return;
        page->hiddenLoadingAnimation();
        // Only event 1 with a message is shown to the user; other events just end the animation.
        if (event == 1 && message) page->showTextToastView(*message);
    };
    // The manager gives the binding state first and the card's verify state second, while
    // handleBankCardStatusEvent takes them the other way round, so they are swapped in the call.
    // The third value is not used.
    blocks.userStopPlanStatusCallBackBlock = [weak](std::int64_t bindCardStatus,
                                                    std::uint64_t bankCardStatus, std::uint64_t) {
        if (auto page = weak.lock())
            page->handleBankCardStatusEvent(static_cast<std::int64_t>(bankCardStatus),
                                            bindCardStatus);
    };
    // This page's own blocks, so another screen's check cannot answer here.
    QVUserStatusMgr::sharedInstance().updateUserStatusNetRequestForBuy(kSevenDaysStatusCheckType,
                                                                       std::move(blocks));
}

void QVSevenDaysPlanDetailViewController::handleBankCardStatusEvent(std::int64_t verifyStatus,
                                                                    std::int64_t bindCardStatus) {
    // A bound card, or a binding or card change under review, may join.
    if (bindCardStatus == 1 || verifyStatus == 1 || verifyStatus == 4) {
        handleJumpToSevenDaysBuyEvent();
        return;
    }
    // Reached by every other pair of states, for example binding state 0 with verify state 2: the
    // user is sent to card binding instead of the join page.
    paymentMgr()->pushToBindCardViewControllerWithBankcardType(QVBindBankcardTypeSevenDaysPlan);
}

// The join page is made by its name through the routes, without parameters. If there is no
// navigation stack or the routes return no page, the user stays here.
void QVSevenDaysPlanDetailViewController::handleJumpToSevenDaysBuyEvent() {
    auto nav = navigationController();
    if (!nav) return;
    if (auto page = QVAppRoutes::makeScreen("QVSevenDaysPlanPurchaseInfoViewController", {}))
        nav->pushViewController(page, true);
}

// Has the same login gate as joining, but no card check is made before a reservation.
void QVSevenDaysPlanDetailViewController::handleToReserveEvent() {
    QVBuriedPointTool::sevenDaysPlanDetailInfoModuleBuriedPointEvent("seven01003");
    if (!QVUserAccount::sharedUserAccount().isLoginned()) {
        QVAppRoutes::shared().handlePresentUserLoginViewControllerWithLoginTypeEvent(
            QVLoginEnterTypeSevenDaysPlan);
        return;
    }
    sendMakeAnAppointmentNetRequest();
}

void QVSevenDaysPlanDetailViewController::sendMakeAnAppointmentNetRequest() {
    showRequestToastView();
    // The time sent is derived from the next sale time held in nextTermSalesStatusItem_, so the
    // reservation follows whatever value was last stored there.
    auto request = QVSevenDaysPlanReservationRequest::initProjectForPostDataWithPlanTime(
        QVSevenDaysPlanReservationRequest::planTimeForSaleTime(
            nextTermSalesStatusItem_.nextSaleTime));
    // Held strongly, unlike in the card check: the page lives until the completion is let go, so
    // the reply is handled even after the user has left the page.
    auto page = std::static_pointer_cast<QVSevenDaysPlanDetailViewController>(shared_from_this());
    request->startRequestWithCompletionBlock([page](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        // Done for success and failure alike, so neither the loading view nor a running pull-down
        // header outlasts the reply.
        page->hiddenLoadingAnimation();
        if (page->isRefreshViewAnimating()) page->stopRefreshAction();
        if (!failed) {
            page->handleMakeAnAppointmentSuccess(response);
            return;
        }
        // A failure without an error object is read as a default QVRequestError, so the branches
        // below always have one to ask.
        const QVRequestError err = error.value_or(QVRequestError());
        if (err.isNetError()) {
            page->handleShowNetworkBadEvent();
        } else {
            page->showTextToastView(err.messageForError());
        }
    });
}

// The dialog's title and text come from the parsed reply. A null response reaches the parser as no
// data, and the dialog is still shown with what the item then holds.
void QVSevenDaysPlanDetailViewController::handleMakeAnAppointmentSuccess(
    const std::shared_ptr<QVBaseResponse>& response) {
    auto parser = QVSevenDaysPlanReservationParser::jsonParserWithSelfClass();
    parser->setDataDictionary(response ? response->data() : std::nullopt);
    const auto& item = parser->sevenDayReservationItem();
    handleShowTipsEventWithTitle(item.reservePromptTitle, item.reservePromptContent);
}

void QVSevenDaysPlanDetailViewController::handleShowTipsEventWithTitle(const std::string& title,
                                                                       const std::string& message) {
    // Closing the dialog fetches the detail again, so the page can pick up the state after the
    // reservation. The click is logged even when the page is already gone; only the fetch needs
    // it.
    std::weak_ptr<QVSevenDaysPlanDetailViewController> weak =
        std::static_pointer_cast<QVSevenDaysPlanDetailViewController>(shared_from_this());
    showDialogViewWithTitle(
        title, message, TextAlignment::Center, std::string("我知道了"), std::nullopt, [weak] {
            QVBuriedPointTool::sevenDaysPlanDetailInfoModuleBuriedPointEvent("seven01004");
            // The dialog closes itself after this block.
            if (auto page = weak.lock()) page->sendSevenDaysDetailNetRequestFromPullDown(false);
        });
}

// A guest's tap is logged and then dropped without showing the login, unlike joining and
// reserving.
void QVSevenDaysPlanDetailViewController::handleTurnOutEvent() {
    QVBuriedPointTool::sevenDaysPlanDetailInfoModuleBuriedPointEvent("seven01002");
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    auto nav = navigationController();
    if (!nav) return;
    nav->pushViewController(ViewController::make<QVSevenDaysPlanWithdrawInfoViewController>(),
                            true);
}
