/*
 * Runs two linked checks on the old number: a complete captcha enables the SMS send button, and a
 * complete SMS code then enables the confirm button. Each captcha image comes with an id, kept in
 * openId_, that goes out with the typed text. A successful send locks the captcha row and starts a
 * countdown on the send button, and a later resend has to go through a new captcha. A locked
 * answer from the server shuts the captcha row and the send button. A confirmed code passes its
 * info and both numbers to the photo screen.
 */
#include "QVChangePhone/Controller/QVVerificationOldPhoneNumberWithPictureCodeViewController.h"

#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVChangePhone/Controller/QVChangePhoneCommon.h"
#include "QVChangePhone/Controller/QVVerifyPhotoOfChangePhoneViewController.h"
#include "QVChangePhone/Model/QVChangePhoneCodeLengths.h"
#include "QVChangePhone/Model/QVChangePhoneRequests.h"
#include "QVChangePhone/View/QVChangePhoneFormView.h"
#include "QVCommonUI/QVPictureAuthCode/QVPictureAuthCodeMgr.h"
#include "QVWireErrorCodes.h"
#include "platform/ui/Gestures.h"

using namespace platform::ui;
using namespace QVChangePhoneCommon;

namespace {
using qvchangephone::kCaptchaLength;
using qvchangephone::kCodeLength;
}  // namespace

QVVerificationOldPhoneNumberWithPictureCodeViewController::
    ~QVVerificationOldPhoneNumberWithPictureCodeViewController() {
    // The countdown may still be running when the screen is destroyed, so it is closed here.
    if (timer_) timer_->setIsOpen(false);
}

void QVVerificationOldPhoneNumberWithPictureCodeViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(kTitle);
    navigationBar()->setBarTitle(kTitle);
    QVChangePhoneFormView form(view(), QVNavigationBar::navigationBarHeight());
    viewTopConstraint_ = form.topConstraint();
    if (isIPhoneX()) viewTopConstraint_->setConstant(108);
    form.addLabel("验证码将发送至您的原手机号", 40);
    picVerificationTextField_ = form.addField("请输入图形验证码", "picVerificationTextField", 100);
    verficationBtn_ = form.addRowButton("", "verficationBtn", 100);
    form.nextRow();
    authCodeTextField_ = form.addField("请输入短信验证码", "authCodeTextField", 100);
    authCodeBtn_ = form.addRowButton("获取验证码", "authCodeBtn", 100);
    form.nextRow();
    errorMessageView_ = form.addErrorView(errorMessageLabel_, "errorMessageView");
    confirmButton_ = form.addMainButton("确认", "confirmButton");
    // Starts disabled, as does the send button below; from here on the two check methods decide by
    // the length of the input.
    confirmButton_->setEnabled(false);

    // Requires that a shared_ptr already owns the screen. This strong pointer serves only as the
    // weak owner of the targets; the lambdas capture weak, since the screen holds the fields and a
    // strong capture would form a cycle.
    auto self = std::static_pointer_cast<QVVerificationOldPhoneNumberWithPictureCodeViewController>(
        shared_from_this());
    auto weak = weakScreen(this);
    picVerificationTextField_->setAutocorrectionType(TextAutocorrectionType::No);
    authCodeTextField_->setKeyboardType(KeyboardType::NumberPad);
    for (const auto& field : {picVerificationTextField_, authCodeTextField_}) {
        field->addTarget(
            std::weak_ptr<const void>(self),
            [weak](Control& sender) {
                if (auto strong = weak.lock())
                    strong->buriedPointEvent(static_cast<TextField&>(sender));
            },
            ControlEventEditingDidBegin);
        field->addTarget(
            std::weak_ptr<const void>(self),
            [weak](Control& sender) {
                if (auto strong = weak.lock()) {
                    strong->textFieldDidChange(static_cast<TextField&>(sender));
                }
            },
            ControlEventEditingChanged);
    }
    // No field has had focus yet, so the first viewDidAppear puts the cursor into the captcha
    // field.
    firstResponderView_ = picVerificationTextField_;
    connect(*authCodeBtn_, this,
            &QVVerificationOldPhoneNumberWithPictureCodeViewController::handleSendAuthCodeEvent);
    connect(*verficationBtn_, this,
            &QVVerificationOldPhoneNumberWithPictureCodeViewController::handleRefreshPicCodeEvent);
    connect(*confirmButton_, this,
            &QVVerificationOldPhoneNumberWithPictureCodeViewController::
                handleJumpToSubmitInfoViewController);
    authCodeBtn_->setEnabled(false);
    auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto strong = weak.lock()) strong->handleTapEvent();
    });
    // Lets the touch go on to the buttons and fields below, so the tap that closes the keyboard
    // does not swallow their presses.
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);
    // Comes last because the answer sets its image on verficationBtn_, which must exist by then.
    loadPictureAuthCodeRequest();
}

void QVVerificationOldPhoneNumberWithPictureCodeViewController::viewWillDisappear(bool animated) {
    QVBaseViewController::viewWillDisappear(animated);
    if (auto* responder = Responder::currentFirstResponder()) {
        // Remembers the focused view before endEditing takes the focus away, so viewDidAppear can
        // give it back when the user returns. Reversing the two steps would leave nothing to
        // remember.
        if (auto* v = dynamic_cast<View*>(responder)) firstResponderView_ = v->shared_from_this();
    }
    endEditing(*view(), true);
}

void QVVerificationOldPhoneNumberWithPictureCodeViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    // The view is held weakly; if it is gone, no field gets the focus.
    if (auto responder = firstResponderView_.lock()) responder->becomeFirstResponder();
}

void QVVerificationOldPhoneNumberWithPictureCodeViewController::handleTapEvent() {
    endEditing(*view(), true);
}

void QVVerificationOldPhoneNumberWithPictureCodeViewController::showError(
    const std::string& message) {
    errorMessageView_->setHidden(false);
    errorMessageLabel_->setText(message);
}

void QVVerificationOldPhoneNumberWithPictureCodeViewController::buriedPointEvent(
    TextField& textField) {
    // Compares addresses, so a field other than the captcha field counts as the SMS field. That
    // holds while only these two are wired to this method.
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent(
        &textField == picVerificationTextField_.get() ? "changeNumber02017" : "changeNumber02019");
}

void QVVerificationOldPhoneNumberWithPictureCodeViewController::loadPictureAuthCodeRequest() {
    auto weak = weakScreen(this);
    QVPictureAuthCodeMgr::shareInstance()->handleGetPictureAuthCodeEvent(
        [weak](const std::string& openId, const platform::media::ImagePtr& image) {
            auto self = weak.lock();
            if (!self) return;
            // Image and id belong together: the send request pairs openId_ with the text read from
            // this image. Updating one without the other would check the text against a different
            // picture.
            self->verficationBtn_->setBackgroundImage(image, ControlStateNormal);
            self->openId_ = openId;
        });
}

void QVVerificationOldPhoneNumberWithPictureCodeViewController::handleRefreshPicCodeEvent(
    QVSender) {
    loadPictureAuthCodeRequest();
}

void QVVerificationOldPhoneNumberWithPictureCodeViewController::checkAuthCodeButtonStatus() {
    // The length must match exactly. An emptied field turns the button off again, which is why the
    // method is called after the text is cleared.
    authCodeBtn_->setEnabled(textLength(picVerificationTextField_->text()) == kCaptchaLength);
}

void QVVerificationOldPhoneNumberWithPictureCodeViewController::checkConfirmButtonStatus() {
    // The captcha text still counts after sending, when its field is locked but keeps its text.
    // Clearing it for a resend therefore disables confirm until a new captcha is typed, even if
    // the SMS code is complete.
    confirmButton_->setEnabled(isHaveSendAuthCode_ &&
                               textLength(authCodeTextField_->text()) == kCodeLength &&
                               textLength(picVerificationTextField_->text()) == kCaptchaLength);
}

void QVVerificationOldPhoneNumberWithPictureCodeViewController::handleSendAuthCodeEvent(QVSender) {
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber02018");
    showLoadingAnimation();
    auto request = QVVerificationPhoneNumberRequest::initWithPhoneNumber(
        oldPhoneNumber_, QVChangePhoneNumberTypeOld, picVerificationTextField_->text(), openId_);
    auto weak = weakScreen(this);
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto self = weak.lock();
        if (!self) return;
        // Runs before the result is looked at, so the animation ends on success, on failure and on
        // the silent return for a kicked-offline session.
        self->hiddenLoadingAnimation();
        self->isHaveSendAuthCode_ = true;
        if (!failed) {
            self->hanldeSendSmsResponseDataSuccessEvent(dataOf(response));
            return;
        }
        const QVRequestError err = errorOf(error);
        if (QVPortMgr::isKickedOffline(err.code())) return;
        self->showError(err.messageForError());
        // The stored code makes textFieldDidChange keep the message on screen while the user
        // types. No new captcha is loaded, as its field and the refresh button are shut here.
        if (err.code() == KQVErrorCodeSmsLocked) {
            self->errorCode_ = KQVErrorCodeSmsLocked;
            self->picVerificationTextField_->setEnabled(false);
            self->verficationBtn_->setEnabled(false);
            self->authCodeBtn_->setEnabled(false);
            self->checkConfirmButtonStatus();
            self->authCodeBtn_->setTitle("获取验证码", ControlStateDisabled);
            return;
        }
        // The typed text belonged to the old image, so a new image and an empty field go together.
        // Both checks then find the captcha incomplete and turn their buttons off.
        self->loadPictureAuthCodeRequest();
        self->picVerificationTextField_->setText("");
        self->checkConfirmButtonStatus();
        self->checkAuthCodeButtonStatus();
    });
}

void QVVerificationOldPhoneNumberWithPictureCodeViewController::
    hanldeSendSmsResponseDataSuccessEvent(const nlohmann::json& data) {
    // Both conditions are needed. After a first send the captcha field is locked, so an answer
    // under the title 重新发送 enters this branch, which unlocks the field but leaves the normal title
    // alone. The next successful answer finds the same title with the field enabled, so it goes on
    // to the countdown.
    const bool resend =
        authCodeBtn_->titleForState(ControlStateNormal) == std::optional<std::string>("重新发送") &&
        !picVerificationTextField_->isEnabled();
    if (resend) {
        // A resend asks for a fresh captcha first.
        showTextToastView("请重新输入图形验证码");
        verficationBtn_->setEnabled(true);
        picVerificationTextField_->setEnabled(true);
        picVerificationTextField_->setText("");
        authCodeBtn_->setEnabled(false);
        checkConfirmButtonStatus();
        // The button is disabled at this point, so its disabled title has to be set for the resend
        // text to show.
        authCodeBtn_->setTitle("重新发送", ControlStateDisabled);
        loadPictureAuthCodeRequest();
        return;
    }
    QVVerificationPhoneNumberParser::jsonParserWithSelfClass()->setDataDictionary(data);
    handleBeginTimerEvent();
    // Keeps the captcha fixed once a code is out. The disabled field is also the mark by which the
    // next answer is recognised as a resend.
    picVerificationTextField_->setEnabled(false);
    verficationBtn_->setEnabled(false);
    checkConfirmButtonStatus();
    authCodeTextField_->becomeFirstResponder();
    showTextToastView("验证码已发送至" + oldPhoneNumber_.value_or(""));
}

void QVVerificationOldPhoneNumberWithPictureCodeViewController::handleBeginTimerEvent() {
    // Closes a former countdown before its pointer is replaced; otherwise two timers could report
    // to the same button.
    if (timer_) timer_->setIsOpen(false);
    timer_ = std::make_shared<QVCountTimeTimer>();
    timer_->setIsOpen(true);
    timer_->setDelegate(
        std::static_pointer_cast<QVVerificationOldPhoneNumberWithPictureCodeViewController>(
            shared_from_this()));
    // Called once by hand with offset 0, so the button shows the countdown at once and does not
    // wait for the timer's first report.
    notifyCountTimeCallBack(*timer_, 0);
}

void QVVerificationOldPhoneNumberWithPictureCodeViewController::notifyCountTimeCallBack(
    QVCountTimeTimer&, double timeOffset) {
    // showCountdown returning false ends the countdown, and closeTimer then stops the timer and
    // updates the confirm button.
    if (!showCountdown(*authCodeBtn_, timeOffset)) closeTimer();
}

void QVVerificationOldPhoneNumberWithPictureCodeViewController::closeTimer() {
    stopCountdown(timer_, *authCodeBtn_);
    checkConfirmButtonStatus();
}

void QVVerificationOldPhoneNumberWithPictureCodeViewController::textFieldDidChange(
    TextField& textField) {
    const std::string& text = textField.text();
    if (&textField == picVerificationTextField_.get()) {
        // Marked text is input still being composed, and cutting it would break the composition.
        // Until it is settled, a text that is too long just fails the length check.
        if (!textField.markedTextRange() && textLength(text) > kCaptchaLength) {
            textField.setText(cutToLength(text, kCaptchaLength));
        }
        // Runs after the cut, so a pasted text one character too long is trimmed to exactly
        // kCaptchaLength and enables the send button.
        checkAuthCodeButtonStatus();
    } else if (&textField == authCodeTextField_.get() && textLength(text) > kCodeLength) {
        textField.setText(cutToLength(text, kCodeLength));
    }
    // The next edit removes an ordinary error, but the locked message stays, because the user
    // cannot type it away.
    if (errorCode_ != KQVErrorCodeSmsLocked) errorMessageView_->setHidden(true);
    checkConfirmButtonStatus();
}

void QVVerificationOldPhoneNumberWithPictureCodeViewController::
    handleJumpToSubmitInfoViewController(QVSender) {
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber02020");
    showLoadingAnimation();
    // Only the number and the SMS code are sent. The captcha played its part when the code was
    // requested.
    auto request = QVCheckAuthCodeRequest::initWithPhoneNumber(
        oldPhoneNumber_, QVChangePhoneNumberTypeOld, authCodeTextField_->text());
    request->startRequestWithCompletionBlock(screenCompletion(
        this,
        &QVVerificationOldPhoneNumberWithPictureCodeViewController::handleCheckAuthCodeResponse));
}

void QVVerificationOldPhoneNumberWithPictureCodeViewController::handleCheckAuthCodeResponse(
    const nlohmann::json& data) {
    auto parser = QVCheckAuthCodeParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    auto photo = ViewController::make<QVVerifyPhotoOfChangePhoneViewController>();
    auto info = parser->changePhoneNumberInfo();
    // The info from the answer lacks nothing the server sent, but the two numbers come from this
    // screen and are filled in before the photo screen is shown.
    photo->setChangePhoneNumberInfo(info);
    info->changingPhoneNumber = changingPhoneNumber_;
    info->oldPhoneNumber = oldPhoneNumber_;
    replaceTopViewController(*this, photo);
}

void QVVerificationOldPhoneNumberWithPictureCodeViewController::handleRequestFailure(
    const QVRequestError& error) {
    // The stored code decides how long the message lasts: with KQVErrorCodeSmsLocked it survives
    // typing, with another code the next edit hides it.
    errorCode_ = error.code();
    showError(error.messageForError());
}
