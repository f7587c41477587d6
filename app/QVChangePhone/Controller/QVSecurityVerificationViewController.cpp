/*
 * Builds the two-button page and routes each press to the next step of the change. The password
 * way comes down to one test, paymentPasswordStatus_ == 1: that value opens the password screen,
 * and other values end in the alert or the dialog. What accountStatus_ changes is when the value
 * is filled, on load or after the press. The SMS way sends no request here and only picks the next
 * screen. The opener must set the account status and the numbers to pass on before the view loads.
 */
#include "QVChangePhone/Controller/QVSecurityVerificationViewController.h"

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVDialogViewController.h"
#include "QVBindCards/Model/QVCheckBankStatusRequest.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVChangePhone/Controller/QVChangePhoneCommon.h"
#include "QVChangePhone/Controller/QVVerificationOldPhoneNumberWithPictureCodeViewController.h"
#include "QVChangePhone/Controller/QVVerificationPhoneNumberViewController.h"
#include "QVChangePhone/Controller/QVVerifyPayPasswordOfChangePhoneViewController.h"
#include "QVChangePhone/Model/QVChangePhoneRequests.h"
#include "QVChangePhone/View/QVChangePhoneFormView.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;
using namespace QVChangePhoneCommon;

namespace {

// The failure of a status request: a toast, nothing for the codes the session answers.
template <class Screen>
void showFailure(Screen& screen, const std::optional<QVRequestError>& error) {
    const QVRequestError err = errorOf(error);
    // Adds only the toast; both callers take the loading animation down before they come here.
    if (!QVPortMgr::isKickedOffline(err.code())) screen.showTextToastView(err.messageForError());
}

}  // namespace

void QVSecurityVerificationViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setupSubViews();
    // Reads accountStatus_ and, through the request, oldPhoneNumber_. If the status became 1 only
    // after loading, paymentPasswordStatus_ would stay 0 and the password button would lead to the
    // dialog. The button and constraint getters load the view too, so the setters have to come
    // before them.
    if (accountStatus_ == 1) handleGetBasicInfoEvent();
}

void QVSecurityVerificationViewController::setupSubViews() {
    setTitle(KQVSecurityVerification);
    navigationBar()->setBarTitle(KQVSecurityVerification);
    QVChangePhoneFormView form(view(), QVNavigationBar::navigationBarHeight());
    viewTopConstraint_ = form.topConstraint();
    if (isIPhoneX()) viewTopConstraint_->setConstant(88);
    form.addLabel("为保障您的账户安全，请选择一种方式验证身份", 40);
    passwordButton_ = form.addMainButton("通过支付密码验证", "passwordVerificationButton");
    form.addLabel("需要输入您的6位数字支付密码", 30, 12);
    oldPhoneButton_ = form.addMainButton("通过原手机号验证", "oldPhoneNumberVerificationButton");
    form.addLabel("需要原手机号接收短信验证码", 30, 12);
    connect(*passwordButton_, this,
            &QVSecurityVerificationViewController::handlePasswordVerificationEvent);
    connect(*oldPhoneButton_, this,
            &QVSecurityVerificationViewController::handleOldPhoneNumberVerificationEvent);
}

// Created on first use and kept in the member, so the manager outlives the call that starts the
// password setup.
std::shared_ptr<QVPaymentMgr> QVSecurityVerificationViewController::paymentMgr() {
    if (!paymentMgr_) paymentMgr_ = std::make_shared<QVPaymentMgr>();
    return paymentMgr_;
}

void QVSecurityVerificationViewController::handleGetBasicInfoEvent() {
    showLoadingAnimation();
    auto request = QVUnloginGetBasicInfoRequest::initWithPhoneNumber(oldPhoneNumber_);
    auto weak = weakScreen(this);
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto self = weak.lock();
        if (!self) return;
        self->hiddenLoadingAnimation();
        // A failure leaves paymentPasswordStatus_ at its initial 0, so a later press takes the
        // dialog branch.
        if (failed) {
            showFailure(*self, error);
            return;
        }
        self->handleGetBasicInfResponse(dataOf(response));
    });
}

void QVSecurityVerificationViewController::handleGetBasicInfResponse(const nlohmann::json& data) {
    auto parser = QVUnloginGetBasicInfoParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    // The cast cannot produce a false match: -1 would become 18446744073709551615, which still
    // differs from 1.
    paymentPasswordStatus_ = static_cast<std::uint64_t>(parser->paymentPasswordStatus());
}

void QVSecurityVerificationViewController::handlePasswordVerificationEvent(QVSender) {
    // The status is asked again on each press, so a password set through the alert since the last
    // press is taken into account without reopening the screen.
    if (accountStatus_ == 2) {
        QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber01012");
        showLoadingAnimation();
        auto request = QVCheckBankStatusRequest::initWithLatitude("0", "0");
        auto weak = weakScreen(this);
        request->startRequestWithCompletionBlock([weak](bool failed,
                                                        std::shared_ptr<QVBaseResponse> response,
                                                        std::optional<QVRequestError> error) {
            auto self = weak.lock();
            if (!self) return;
            self->hiddenLoadingAnimation();
            if (failed) {
                showFailure(*self, error);
                return;
            }
            self->handleGetBuyStatusResponse(dataOf(response));
        });
        // The callback decides where to go. Falling through would record the second event and act
        // on the status of an earlier answer.
        return;
    }
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber02009");
    if (paymentPasswordStatus_ == 1) {
        jumpToVerifyPayPasswordOfChangePhoneViewController();
    } else {
        handleShowDialogViewController();
    }
}

// Unlike handleGetBasicInfResponse, which only stores the status, this one also moves on, because
// the user's press is still waiting for the answer.
void QVSecurityVerificationViewController::handleGetBuyStatusResponse(const nlohmann::json& data) {
    auto parser = QVCheckBankStatusParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    paymentPasswordStatus_ = parser->paymentPasswordStatus();
    if (paymentPasswordStatus_ == 1) {
        jumpToVerifyPayPasswordOfChangePhoneViewController();
    } else {
        handleShowSettingPayPasswordViewEvent();
    }
}

void QVSecurityVerificationViewController::jumpToVerifyPayPasswordOfChangePhoneViewController() {
    auto next = ViewController::make<QVVerifyPayPasswordOfChangePhoneViewController>();
    // The numbers are handed over before the push, which may load the next view. Without a
    // navigation controller the new screen is simply dropped.
    next->setChangingPhoneNumber(changingPhoneNumber_);
    next->setOldPhoneNumberString(oldPhoneNumber_);
    if (auto nav = navigationController()) nav->pushViewController(next, true);
}

// Used on the path with accountStatus_ 2, where the password can be set right away. The cancel
// button has no handler of its own.
void QVSecurityVerificationViewController::handleShowSettingPayPasswordViewEvent() {
    auto weak = weakScreen(this);
    QVAlertViewMgr::showAlertView(
        shared_from_this(), "提示", "您尚未设置支付密码", "设置支付密码",
        [weak] {
            if (auto self = weak.lock()) {
                self->paymentMgr()->handleSetPasswordMessageVerification(self, 7);
            }
        },
        "取消", nullptr);
}

void QVSecurityVerificationViewController::handleShowDialogViewController() {
    auto dialog = ViewController::make<QVDialogViewController>();
    dialog->setDiaglogTitle(
        "温馨提示",
        "您尚未设置支付密码，请选择其他验证方式，或登录账号完成支付密码设置后再申请更换手机号。");
    dialog->setOKButtonTitle("我知道了", std::nullopt);
    // The dialog stores this block, so a strong pointer to the dialog inside it would form a cycle
    // and keep it from being freed.
    std::weak_ptr<QVDialogViewController> weakDialog = dialog;
    dialog->setOkButtonBlock([weakDialog](QVSender) {
        if (auto d = weakDialog.lock()) d->hidden();
    });
    dialog->showInViewController(shared_from_this());
}

void QVSecurityVerificationViewController::handleOldPhoneNumberVerificationEvent(QVSender) {
    auto nav = navigationController();
    // Tests for 1, while the password handler tests for 2. A status left at 0 would take the
    // second path here and the stored-status path there, so the opener has to set 1 or 2.
    if (accountStatus_ == 1) {
        QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber02010");
        auto next =
            ViewController::make<QVVerificationOldPhoneNumberWithPictureCodeViewController>();
        next->setOldPhoneNumber(oldPhoneNumber_);
        next->setChangingPhoneNumber(changingPhoneNumber_);
        if (nav) nav->pushViewController(next, true);
        return;
    }
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber01013");
    auto next = ViewController::make<QVVerificationPhoneNumberViewController>();
    next->setTitleType(QVChangePhoneNumberTypeOld);
    // Takes the number from the account, not from oldPhoneNumber_, which this path does not read.
    next->setOldPhoneNumber(QVUserAccount::sharedUserAccount().phoneNumber());
    next->setChangingphoneNumber(changingPhoneNumber_);
    if (nav) nav->pushViewController(next, true);
}
