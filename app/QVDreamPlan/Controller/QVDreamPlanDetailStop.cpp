// Stopping a dream plan from its detail page: the confirmation dialog, the pre-trade status
// check, then the payment password (check type 8), the set-password road, or the signed stop
// without password; a stopped plan ends on the stop result page.

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVJsonProtocol/QVUserStatusMgr.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVCheckMarkView/QVMarkToastViewController.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVDreamPlan/Controller/QVDreamPlanDetailDialogMgr.h"
#include "QVDreamPlan/Controller/QVDreamPlanDetailViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanStopViewController.h"
#include "QVDreamPlan/Model/QVDreamPlanSaveInRequests.h"
#include "QVDreamPlan/Model/QVDreamPlanSaveInRules.h"
#include "QVPayPassword/Model/QVPaymentPasswordItem.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr double kDreamStopStatusToastDelay = 3;
constexpr double kDreamStopLoadingDelay = 30;
// The server refuses the stop for a reason its message explains.
constexpr long kDreamStopRefusedError = -30204;
// The set-password road's SMS request type.
constexpr std::uint64_t kDreamStopSetPasswordSmsType = 7;

}  // namespace

// Start of the stop flow. Only OK leads on to the status check; cancel closes the dialog and
// nothing is sent.
void QVDreamPlanDetailViewController::handleShowStopDialogEvent() {
    QVBuriedPointTool::dream02ModuleBuriedPointEvent("dream02016");
    auto weak = weakSelf();
    QVDreamPlanDetailDialogMgr::showStopDialogInViewController(
        shared_from_this(), stopDialogItem(), [weak] {
            if (auto self = weak.lock()) self->handleShowStopDialogCompletionEvent();
        });
}

void QVDreamPlanDetailViewController::handleShowStopDialogCompletionEvent() {
    auto& status = QVUserStatusMgr::sharedInstance();
    auto weak = weakSelf();
    // Both callbacks are set before the request starts, so its answer finds them. They live in a
    // shared object that can outlast this page, hence the weak reference.
    status.setUserStatusEventCallBackBlock(
        [weak](std::uint64_t event, const std::optional<std::string>& message) {
            auto self = weak.lock();
            if (!self) return;
            // Event 1 shows the message it carries, event 2 hides the shared toast; others are
            // ignored.
            if (event == 1) {
                QVToastView::sharedToastViewWithText(message.value_or(""))
                    ->showInView(self->view(), kDreamStopStatusToastDelay);
            } else if (event == 2) {
                QVToastView::sharedToastView()->hide();
            }
        });
    status.setUserStopPlanStatusCallBackBlock([weak](std::int64_t isBindCard,
                                                     std::uint64_t bankCardStatus,
                                                     std::uint64_t paymentPasswordStatus) {
        if (auto self = weak.lock())
            self->handleUserStopPlanStatusCallBack(isBindCard, bankCardStatus,
                                                   paymentPasswordStatus);
    });
    // Shown before the request, so that the callback above has an indicator to hide when the
    // answer is quick.
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(),
                                                                      kDreamStopLoadingDelay);
    status.updateUserStatusNetRequestForBuy(QVUserStatusRequestTypeStopPlan);
}

// Turns the three status values into one road by way of stopRoad and starts it. No stop request
// has been sent before this point.
void QVDreamPlanDetailViewController::handleUserStopPlanStatusCallBack(
    std::int64_t isBindCard, std::uint64_t bankCardStatus, std::uint64_t paymentPasswordStatus) {
    switch (QVDreamPlanSaveInRules::stopRoad(isBindCard, bankCardStatus, paymentPasswordStatus)) {
        case QVDreamPlanStopRoad::Password:
            handleStopDreamPlanEvent();
            return;
        case QVDreamPlanStopRoad::WithoutPassword:
            // This road has no password step: the request follows directly on the confirmation
            // dialog and the status check.
            loadStopDreamPlanDataNetRequest("");
            return;
        case QVDreamPlanStopRoad::SetPassword: {
            auto weak = weakSelf();
            // Only the first button goes on, to the SMS verification. Cancel has no handler, so
            // the plan stays as it is.
            QVAlertViewMgr::showAlertView(
                shared_from_this(), "提示", "为保障您的交易安全，请先设置支付密码", "设置支付密码",
                [weak] {
                    if (auto self = weak.lock()) self->handleShowPayActionViewEvent();
                },
                "取消", nullptr);
            return;
        }
    }
}

// The item carries a check type but no amount, unlike the save-in's. Setting the action type first
// makes the shared password completion send the stop and not a save-in.
void QVDreamPlanDetailViewController::handleStopDreamPlanEvent() {
    auto item = std::make_shared<QVPaymentPasswordItem>();
    item->checkPaymentPwdType = QVDreamPlanCheckPaymentPwdTypeStop;
    setDreamPlanActionType(QVDreamPlanActionTypeStop);
    paymentMgr()->showPasswordInViewController(shared_from_this(), item,
                                               QVDreamPlanBindBankcardType);
}

void QVDreamPlanDetailViewController::handleShowPayActionViewEvent() {
    paymentMgr()->handleSetPasswordMessageVerification(shared_from_this(),
                                                       kDreamStopSetPasswordSmsType);
}

// The password road and the road without password meet here; they differ only in the token passed
// in.
void QVDreamPlanDetailViewController::loadStopDreamPlanDataNetRequest(const std::string& payToken) {
    // Leaves before the loading view appears, since no completion would follow to remove it.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    showRequestToastView();
    auto request = QVDreamPlanStopRequest::initWithCheckPowerId(dreamPlanId(), payToken);
    auto weak = weakSelf();
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        // If the page has gone before the reply, the result is dropped: there is no view left to
        // update and no stack to push on.
        auto self = weak.lock();
        if (!self) return;
        self->hiddenLoadingAnimation();
        if (!failed) {
            // A missing response or missing data becomes a null JSON value, which
            // handleStopDreamPlanData turns back into an empty optional for the parser.
            const auto data = response ? response->data() : std::nullopt;
            self->handleStopDreamPlanData(data.value_or(nlohmann::json()));
            return;
        }
        // A failure without an error object is judged by a default QVRequestError, so the tests
        // below need no null case.
        const QVRequestError err = error.value_or(QVRequestError());
        // Comes before the tests on the code: with no response the stop may still have gone
        // through, and showing it as a plain failure would invite a second try.
        if (!response || QVTradeOutcomeUnknown::isUnknown(err)) {
            // The plan may have stopped: reload it before anything else is offered.
            QVTradeOutcomeUnknown::show(self, [weak] {
                if (auto page = weak.lock()) page->loadDreamPlanDetailDataNetRequest();
            });
        } else if (QVPortMgr::isKickedOffline(err.code())) {
            return;
        } else if (err.code() == kDreamStopRefusedError) {
            // The refusal needs reading, so it gets a titled dialog with a button, while the
            // remaining errors get a toast.
            self->showDialogViewWithTitle("提示", err.messageForError(),
                                          platform::ui::TextAlignment::Left, "我知道了");
        } else {
            QVMarkToastViewController::showMarkToastInViewController(self, err.messageForError(),
                                                                     false, nullptr);
        }
    });
}

// Reached after a successful stop. The result page opens even if the reply held no data, with
// whatever item the parser then gives.
void QVDreamPlanDetailViewController::handleStopDreamPlanData(const nlohmann::json& data) {
    auto parser = QVDreamPlanStopParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data.is_null() ? std::nullopt : std::optional<nlohmann::json>(data));
    auto page = platform::ui::ViewController::make<QVDreamPlanStopViewController>();
    // Set before the push, so the page has its result when it is shown. Without a navigation
    // controller the page is simply released.
    page->setStopResultItem(parser->stopResultItem());
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}
