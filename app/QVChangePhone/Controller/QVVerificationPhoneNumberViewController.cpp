/*
 * Sends an SMS code to one of two numbers, checks the code the user types and opens the next
 * screen. titleType_ chooses the number, the wording and the next screen, so it and the phone
 * numbers must be set before the view loads, because viewDidLoad already requests the first code.
 * A successful send fills the "sent" label and starts the countdown on the resend button; a failed
 * one shows its message and may ask for a picture code, whose answer runs the same request again.
 * Confirm then checks the code, and the reply decides which screen follows. errorCode_ links the
 * failure paths to the typing handler, which keeps the lock message in view.
 */
#include "QVChangePhone/Controller/QVVerificationPhoneNumberViewController.h"

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVChangePhone/Controller/QVChangePhoneCommon.h"
#include "QVChangePhone/Controller/QVSecurityVerificationViewController.h"
#include "QVChangePhone/Controller/QVVerifyPhotoOfChangePhoneViewController.h"
#include "QVChangePhone/Model/QVChangePhoneCodeLengths.h"
#include "QVChangePhone/Model/QVChangePhoneRequests.h"
#include "QVChangePhone/View/QVChangePhoneFormView.h"
#include "QVCommonUI/QVPictureAuthCode/QVPictureCodeLayerViewController.h"
#include "QVWireErrorCodes.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;
using namespace QVChangePhoneCommon;

namespace {
using qvchangephone::kCodeLength;
}

// The timer is switched off here so that it does not run on after its screen. It is null when no
// code was ever sent successfully.
QVVerificationPhoneNumberViewController::~QVVerificationPhoneNumberViewController() {
    if (timer_) timer_->setIsOpen(false);
}

void QVVerificationPhoneNumberViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    // A type that is neither old nor new gives an empty title. The rest of this file tests for New
    // alone and treats every other value as Old.
    const char* title = titleType_ == QVChangePhoneNumberTypeOld   ? "验证原手机号"
                        : titleType_ == QVChangePhoneNumberTypeNew ? "验证新手机号"
                                                                   : "";
    setTitle(title);
    navigationBar()->setBarTitle(title);

    QVChangePhoneFormView form(view(), QVNavigationBar::navigationBarHeight());
    viewTopConstraint_ = form.topConstraint();
    // Replaces the top distance that the form view worked out with a fixed 88 on iPhone X screens.
    if (isIPhoneX()) viewTopConstraint_->setConstant(88);
    authCodeHaveSentLabel_ = form.addLabel("", 40);
    authCodeHaveSentLabel_->setAccessibilityIdentifier("authCodeHaveSentLabel");
    authCodeTextField_ = form.addField("请输入短信验证码", "authCodeTextField", 100);
    authCodeTextField_->setKeyboardType(KeyboardType::NumberPad);
    verifyCodeButton_ = form.addRowButton("获取验证码", "verifyCodeButton", 100);
    form.nextRow();
    errorMessageView_ = form.addErrorView(errorMessageLabel_, "errorMessageView");
    confirmButton_ = form.addMainButton("确认", "confirmButton");
    confirmButton_->setEnabled(false);

    connect(*authCodeTextField_, this, &QVVerificationPhoneNumberViewController::buriedPointEvent,
            ControlEventEditingDidBegin);
    connect(*authCodeTextField_, this, &QVVerificationPhoneNumberViewController::textFieldDidChange,
            ControlEventEditingChanged);
    connect(*verifyCodeButton_, this,
            &QVVerificationPhoneNumberViewController::handleGetVerifyCodeEvent);
    connect(*confirmButton_, this,
            &QVVerificationPhoneNumberViewController::handleJumpToViewController);
    auto weak = weakScreen(this);
    // The view holds the recognizer and the screen holds the view, so a strong capture of the
    // screen would form a cycle and keep all three alive.
    auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = weak.lock()) self->handleTapEvent();
    });
    // Touches still reach the buttons and the field under the recognizer; otherwise a recognised
    // tap on the page could swallow a button press.
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);

    // Goes through the button's handler, so for a type other than New the automatic first send is
    // reported as the same event as a tap.
    handleGetVerifyCodeEvent(nullptr);
    verifyCodeButton_->setEnabled(false);
}

void QVVerificationPhoneNumberViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    authCodeTextField_->becomeFirstResponder();
}

void QVVerificationPhoneNumberViewController::viewWillDisappear(bool animated) {
    QVBaseViewController::viewWillDisappear(animated);
    authCodeTextField_->resignFirstResponder();
}

void QVVerificationPhoneNumberViewController::handleTapEvent() { endEditing(*view(), true); }

void QVVerificationPhoneNumberViewController::buriedPointEvent(QVSender) {
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber01020");
}

void QVVerificationPhoneNumberViewController::showError(const std::string& message) {
    errorMessageView_->setHidden(false);
    errorMessageLabel_->setText(message);
}

// The first attempt carries no picture code. The server's answer decides whether one is needed,
// and requestVerifyCode is then called again with it.
void QVVerificationPhoneNumberViewController::handleGetVerifyCodeEvent(QVSender) {
    if (titleType_ != QVChangePhoneNumberTypeNew)
        QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber01021");
    requestVerifyCode(std::nullopt, std::nullopt);
}

// Shared by the first send, the resend and the retry with a picture code. For New the code goes to
// the number being changed to, otherwise to the logged-in account's number. The old message is
// hidden first, so whatever shows afterwards belongs to this attempt.
void QVVerificationPhoneNumberViewController::requestVerifyCode(
    std::optional<std::string> imageValidateCode, std::optional<std::string> openId) {
    errorMessageView_->setHidden(true);
    showLoadingAnimation();
    const bool toNew = titleType_ == QVChangePhoneNumberTypeNew;
    auto request = QVVerificationPhoneNumberRequest::initWithPhoneNumber(
        toNew ? changingphoneNumber_ : QVUserAccount::sharedUserAccount().phoneNumber(),
        toNew ? QVChangePhoneNumberTypeNew : QVChangePhoneNumberTypeOld,
        std::move(imageValidateCode), std::move(openId));
    auto weak = weakScreen(this);
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        // The request does not keep the screen alive: if the user has left before the reply, the
        // reply is dropped.
        auto self = weak.lock();
        if (!self) return;
        // Done before the branches, so no early return below can leave the loading animation
        // running.
        self->hiddenLoadingAnimation();
        if (!failed) {
            self->hanldeSendSmsResponseDataSuccessEvent(dataOf(response));
            return;
        }
        const QVRequestError err = errorOf(error);
        // When the session was ended by the server, this screen shows no message of its own.
        if (QVPortMgr::isKickedOffline(err.code())) return;
        self->showError(err.messageForError());
        // A new number past its first few codes asks for a picture code: offered over the
        // page, the request goes again with the answer.
        if (err.code() == KQVErrorCodeCaptchaInvalid) {
            QVPictureCodeLayerViewController::showInViewController(
                self, [weak](const std::string& openId, const std::string& code) {
                    // The block receives the openId first, while requestVerifyCode takes the code
                    // first. Both are strings, so swapping them would still compile. A further
                    // captcha error brings the picture code up again through this same path.
                    if (auto page = weak.lock()) page->requestVerifyCode(code, openId);
                });
            return;
        }
        // The resend button is switched off and its title set for the disabled state, the one now
        // on show. Storing the code makes textFieldDidChange leave the lock message visible while
        // the user types.
        if (err.code() == KQVErrorCodeSmsLocked) {
            self->authCodeHaveSentLabel_->setHidden(true);
            self->verifyCodeButton_->setEnabled(false);
            self->verifyCodeButton_->setTitle("获取验证码", ControlStateDisabled);
            self->errorCode_ = KQVErrorCodeSmsLocked;
            self->checkConfirmButtonStatus();
        }
    });
}

void QVVerificationPhoneNumberViewController::hanldeSendSmsResponseDataSuccessEvent(
    const nlohmann::json& data) {
    auto parser = QVVerificationPhoneNumberParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    authCodeHaveSentLabel_->setText(parser->authCodeHaveSentDesc());
    handleBeginTimerEvent();
}

void QVVerificationPhoneNumberViewController::handleBeginTimerEvent() {
    // The previous timer is stopped before it is replaced; otherwise two countdowns could write to
    // the same button.
    if (timer_) timer_->setIsOpen(false);
    timer_ = std::make_shared<QVCountTimeTimer>();
    timer_->setDelegate(
        std::static_pointer_cast<QVVerificationPhoneNumberViewController>(shared_from_this()));
    timer_->setIsOpen(true);
    // The callback is run once by hand with offset 0, so the button shows the countdown at once
    // instead of waiting for the timer's first report.
    notifyCountTimeCallBack(*timer_, 0);
}

void QVVerificationPhoneNumberViewController::notifyCountTimeCallBack(QVCountTimeTimer&,
                                                                      double timeOffset) {
    // showCountdown returns false when there is nothing left to count, and the timer is then
    // closed.
    if (!showCountdown(*verifyCodeButton_, timeOffset)) closeTimer();
}

void QVVerificationPhoneNumberViewController::closeTimer() {
    stopCountdown(timer_, *verifyCodeButton_);
}

void QVVerificationPhoneNumberViewController::textFieldDidChange(QVSender) {
    // Typing clears an ordinary error, but the lock message stays, as it explains why no new code
    // can be requested.
    if (errorCode_ != KQVErrorCodeSmsLocked) errorMessageView_->setHidden(true);
    const std::string& text = authCodeTextField_->text();
    if (textLength(text) > kCodeLength) authCodeTextField_->setText(cutToLength(text, kCodeLength));
    // Comes after the cut and reads the field again, so the button is judged by the shortened
    // text, not by what was pasted.
    checkConfirmButtonStatus();
}

void QVVerificationPhoneNumberViewController::checkConfirmButtonStatus() {
    // Length is the sole test and must match exactly; whether the characters are digits is not
    // looked at.
    confirmButton_->setEnabled(textLength(authCodeTextField_->text()) == kCodeLength);
}

// The number and type must be chosen by the same rule as in requestVerifyCode, since the code is
// checked against the number it was sent to.
void QVVerificationPhoneNumberViewController::handleJumpToViewController(QVSender) {
    showLoadingAnimation();
    std::shared_ptr<QVCheckAuthCodeRequest> request;
    if (titleType_ == QVChangePhoneNumberTypeNew) {
        request = QVCheckAuthCodeRequest::initWithPhoneNumber(
            changingphoneNumber_, QVChangePhoneNumberTypeNew, authCodeTextField_->text());
    } else {
        QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber01022");
        request = QVCheckAuthCodeRequest::initWithPhoneNumber(
            QVUserAccount::sharedUserAccount().phoneNumber(), QVChangePhoneNumberTypeOld,
            authCodeTextField_->text());
    }
    request->startRequestWithCompletionBlock(
        screenCompletion(this, &QVVerificationPhoneNumberViewController::hanldeCheckAuthCodeEvent));
}

// For New, the security verification is pushed on top and this screen stays below it. For any
// other type, the photo screen takes this screen's place, so going back does not return to a code
// already used. The record built from the reply carries both phone numbers onward.
void QVVerificationPhoneNumberViewController::hanldeCheckAuthCodeEvent(const nlohmann::json& data) {
    auto parser = QVCheckAuthCodeParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    if (titleType_ == QVChangePhoneNumberTypeNew) {
        auto next = ViewController::make<QVSecurityVerificationViewController>();
        next->setAccountStatus(2);
        next->setChangingPhoneNumber(changingphoneNumber_);
        next->setOldPhoneNumber(QVUserAccount::sharedUserAccount().phoneNumber());
        if (auto nav = navigationController()) nav->pushViewController(next, true);
        return;
    }
    auto photo = ViewController::make<QVVerifyPhotoOfChangePhoneViewController>();
    auto info = parser->changePhoneNumberInfo();
    photo->setChangePhoneNumberInfo(info);
    info->changingPhoneNumber = changingphoneNumber_;
    info->oldPhoneNumber = oldPhoneNumber_;
    replaceTopViewController(*this, photo);
}

// Unlike the failure path of requestVerifyCode, this stores every code. A lock reported here
// therefore also keeps its message during typing, and a later different code lifts that effect.
void QVVerificationPhoneNumberViewController::handleRequestFailure(const QVRequestError& error) {
    errorCode_ = error.code();
    showError(error.messageForError());
}
