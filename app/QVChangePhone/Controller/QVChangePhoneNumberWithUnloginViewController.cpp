/*
 * Drives the old-number, new-number, captcha and SMS-code form through a chain of requests. Send
 * first has the server check both numbers; only a passing check leads to the SMS request, which
 * carries the typed captcha and the openId_ delivered with its image. A successful first send
 * starts the countdown and freezes the numbers; Next then has the code checked and pushes the
 * security screen. Button states are recomputed from the fields and flags, so code that changes an
 * input must run the matching check. errorCode_ links a failure to later typing: the SMS-locked
 * code keeps its message up.
 */
#include "QVChangePhone/Controller/QVChangePhoneNumberWithUnloginViewController.h"

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVChangePhone/Controller/QVChangePhoneCommon.h"
#include "QVChangePhone/Controller/QVChangePhoneNumberWithLoginViewController.h"
#include "QVChangePhone/Controller/QVSecurityVerificationViewController.h"
#include "QVChangePhone/Model/QVChangePhoneCodeLengths.h"
#include "QVChangePhone/Model/QVChangePhoneRequests.h"
#include "QVChangePhone/View/QVChangePhoneFormView.h"
#include "QVCommonUI/QVPictureAuthCode/QVPictureAuthCodeMgr.h"
#include "QVWireErrorCodes.h"
#include "platform/media/Image.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;
using namespace QVChangePhoneCommon;

namespace {
using qvchangephone::kCaptchaLength;
using qvchangephone::kCodeLength;
}  // namespace

QVChangePhoneNumberWithUnloginViewController::~QVChangePhoneNumberWithUnloginViewController() {
    // timer_ is null until an SMS has been sent, so a screen closed before that has nothing to
    // switch off.
    if (timer_) timer_->setIsOpen(false);
}

void QVChangePhoneNumberWithUnloginViewController::loadView() { QVBaseViewController::loadView(); }

// Builds the rows from top to bottom, then wires them. The handlers read several outlets at once
// (the Next check reads all four fields and the tick), so every control must exist before input
// can arrive.
void QVChangePhoneNumberWithUnloginViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setTitle(kTitle);
    navigationBar()->setBarTitle(kTitle);
    QVChangePhoneFormView form(view(), QVNavigationBar::navigationBarHeight());
    viewTopConstraint_ = form.topConstraint();
    if (isIPhoneX()) viewTopConstraint_->setConstant(108);
    oldPhoneNumberTextField_ =
        form.addField<QVTextField>("请输入原手机号", "oldPhoneNumberTextField");
    form.nextRow();
    changedPhoneNumberTextField_ =
        form.addField<QVTextField>("请输入新手机号", "changedPhoneNumberTextField");
    form.nextRow();
    picVerificationTextField_ = form.addField("请输入图形验证码", "picVerificationTextField", 100);
    verficationBtn_ = form.addRowButton("", "verficationBtn", 100);
    form.nextRow();
    authCodeTextField_ = form.addField("请输入短信验证码", "authCodeTextField", 100);
    authCodeBtn_ = form.addRowButton("获取验证码", "authCodeBtn", 100);
    form.nextRow();
    errorView_ = form.addErrorView(errorLabel_, "errorView");
    form.addAgreement(checkBoxButton_, changeAgreementButton_);
    nextStepButton_ = form.addMainButton("下一步", "nextStepButton");
    nextStepButton_->setEnabled(false);

    // shared_from_this needs the screen to be owned by a shared_ptr already, so this cannot move
    // into a constructor. Blocks stored in the controls capture the weak pointer: a strong one
    // would make the screen own controls that own the screen, and it would never be freed.
    auto self =
        std::static_pointer_cast<QVChangePhoneNumberWithUnloginViewController>(shared_from_this());
    auto weak = weakScreen(this);
    for (const auto& field : {oldPhoneNumberTextField_, changedPhoneNumberTextField_}) {
        field->setTextFieldType(2);
        field->setKeyboardType(KeyboardType::NumberPad);
        field->setDelegate(self);
        // The two number fields report typing through this block; the captcha and SMS fields
        // report through textFieldDidChange instead. Both buttons depend on the numbers, so both
        // checks run here.
        field->setTextFieldInputBlock([weak](const std::string&) {
            auto strong = weak.lock();
            if (!strong) return;
            strong->hideError();
            strong->checkAuthCodeButtonStatus();
            strong->checkNextButtonStatus();
        });
    }
    picVerificationTextField_->setAutocorrectionType(TextAutocorrectionType::No);
    authCodeTextField_->setKeyboardType(KeyboardType::NumberPad);
    // The element type is spelled out because the list mixes QVTextField and TextField pointers,
    // from which the compiler could not deduce one type.
    for (const auto& field : std::initializer_list<std::shared_ptr<TextField>>{
             oldPhoneNumberTextField_, changedPhoneNumberTextField_, picVerificationTextField_,
             authCodeTextField_}) {
        field->addTarget(
            std::weak_ptr<const void>(self),
            [weak](Control& sender) {
                if (auto strong = weak.lock()) {
                    strong->buriedPointEvent(static_cast<TextField&>(sender));
                }
            },
            ControlEventEditingDidBegin);
    }
    for (const auto& field : {picVerificationTextField_, authCodeTextField_}) {
        field->addTarget(
            std::weak_ptr<const void>(self),
            [weak](Control& sender) {
                if (auto strong = weak.lock()) {
                    strong->textFieldDidChange(static_cast<TextField&>(sender));
                }
            },
            ControlEventEditingChanged);
    }
    connect(*authCodeBtn_, this,
            &QVChangePhoneNumberWithUnloginViewController::handleSendAuthCodeEvent);
    connect(*verficationBtn_, this,
            &QVChangePhoneNumberWithUnloginViewController::handleRefreshPicCodeEvent);
    connect(*checkBoxButton_, this,
            &QVChangePhoneNumberWithUnloginViewController::handleCheckBoxClickAction);
    connect(*changeAgreementButton_, this,
            &QVChangePhoneNumberWithUnloginViewController::handleJumpToChangeAgreementEvent);
    connect(
        *nextStepButton_, this,
        &QVChangePhoneNumberWithUnloginViewController::handleJumpToVerificationNewPhoneNumberEvent);
    // Send stays off until checkAuthCodeButtonStatus finds two plausible numbers and a full
    // captcha. The first image is requested at once, because a send needs the openId_ that comes
    // with it.
    authCodeBtn_->setEnabled(false);
    loadPictureAuthCodeRequest();
    auto tap = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto strong = weak.lock()) strong->handleTapEvent();
    });
    // Lets a touch that closes the keyboard still reach the control under it; otherwise a tap on a
    // button could be swallowed by the recognizer.
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);
    // Gives viewDidAppear a field to focus on the first showing, before viewWillDisappear has
    // recorded one.
    firstResponderView_ = oldPhoneNumberTextField_;
}

void QVChangePhoneNumberWithUnloginViewController::viewWillDisappear(bool animated) {
    QVBaseViewController::viewWillDisappear(animated);
    // The focused view must be noted before endEditing, which clears the focus. A responder that
    // is not a View leaves the earlier note in place, and the note is weak, so it does not keep a
    // view alive.
    if (auto* responder = platform::ui::Responder::currentFirstResponder()) {
        if (auto* v = dynamic_cast<View*>(responder)) firstResponderView_ = v->shared_from_this();
    }
    endEditing(*view(), true);
}

void QVChangePhoneNumberWithUnloginViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    // Brings the keyboard back to the field that was in use, for example on return from the
    // agreement page. If that view is gone, nothing gets the focus.
    if (auto responder = firstResponderView_.lock()) responder->becomeFirstResponder();
}

// Spaces are dropped on reading, so the checks and the requests see the same bare number: "123
// 4567 8901" becomes "12345678901".
std::string QVChangePhoneNumberWithUnloginViewController::oldNumber() const {
    return removeSpaces(oldPhoneNumberTextField_->text());
}

std::string QVChangePhoneNumberWithUnloginViewController::newNumber() const {
    return removeSpaces(changedPhoneNumberTextField_->text());
}

void QVChangePhoneNumberWithUnloginViewController::showError(const std::string& message) {
    errorView_->setHidden(false);
    errorLabel_->setText(message);
}

void QVChangePhoneNumberWithUnloginViewController::hideError() { errorView_->setHidden(true); }

void QVChangePhoneNumberWithUnloginViewController::handleTapEvent() { endEditing(*view(), true); }

// Only the two number fields have this screen as delegate. For them the answer comes from
// formatTextField, which decides whether the typed change is applied as it stands; any other field
// accepts its input unchanged.
bool QVChangePhoneNumberWithUnloginViewController::textField(TextField& textField, TextRange range,
                                                             const std::string& string) {
    if (&textField == oldPhoneNumberTextField_.get()) {
        return oldPhoneNumberTextField_->formatTextField(textField, range, string);
    }
    if (&textField == changedPhoneNumberTextField_.get()) {
        return changedPhoneNumberTextField_->formatTextField(textField, range, string);
    }
    return true;
}

void QVChangePhoneNumberWithUnloginViewController::buriedPointEvent(TextField& textField) {
    // Stays null for a field that matches none of the four, and then no event is sent.
    const char* event = nullptr;
    if (&textField == oldPhoneNumberTextField_.get()) event = "changeNumber02002";
    if (&textField == changedPhoneNumberTextField_.get()) event = "changeNumber02003";
    if (&textField == picVerificationTextField_.get()) event = "changeNumber02004";
    if (&textField == authCodeTextField_.get()) event = "changeNumber02006";
    if (event) QVBuriedPointTool::changeNumberModuleBuriedPointEvent(event);
}

// Image and openId_ are replaced together in one reply. sendSmsRequest passes openId_ along with
// the typed text, so updating one without the other would pair the text with the wrong picture.
// Until the first reply openId_ is empty.
void QVChangePhoneNumberWithUnloginViewController::loadPictureAuthCodeRequest() {
    auto weak = weakScreen(this);
    QVPictureAuthCodeMgr::shareInstance()->handleGetPictureAuthCodeEvent(
        [weak](const std::string& openId, const platform::media::ImagePtr& image) {
            auto self = weak.lock();
            if (!self) return;
            self->verficationBtn_->setBackgroundImage(image, ControlStateNormal);
            self->openId_ = openId;
        });
}

void QVChangePhoneNumberWithUnloginViewController::handleRefreshPicCodeEvent(QVSender) {
    loadPictureAuthCodeRequest();
}

// Needs both numbers to look like phone numbers and the captcha to have exactly kCaptchaLength
// characters. It does not look at the countdown or the lock, so a caller that disables the button
// for another reason must not run this check afterwards.
void QVChangePhoneNumberWithUnloginViewController::checkAuthCodeButtonStatus() {
    const std::string oldDigits = oldNumber();
    const std::string newDigits = newNumber();
    authCodeBtn_->setEnabled(!oldDigits.empty() && !newDigits.empty() &&
                             textLength(picVerificationTextField_->text()) == kCaptchaLength &&
                             isPhoneNumberLike(oldDigits) && isPhoneNumberLike(newDigits));
}

// All six conditions must hold, and a full SMS code is not enough: when a failed send empties the
// captcha, Next goes off even with the code typed. Run this after a change to any field, the tick
// or isHaveSendAuthCode_.
void QVChangePhoneNumberWithUnloginViewController::checkNextButtonStatus() {
    nextStepButton_->setEnabled(isHaveSendAuthCode_ &&
                                textLength(authCodeTextField_->text()) == kCodeLength &&
                                textLength(picVerificationTextField_->text()) == kCaptchaLength &&
                                checkBoxButton_->isSelected() && isPhoneNumberLike(oldNumber()) &&
                                isPhoneNumberLike(newNumber()));
}

// First of two requests behind the send button. This one submits the number pair; the SMS itself
// is requested from handleCheckInputPhoneNumberResponse.
void QVChangePhoneNumberWithUnloginViewController::handleSendAuthCodeEvent(QVSender) {
    hideError();
    showLoadingAnimation();
    auto request = QVCheckInputPhoneNumberRequest::initWithOldPhoneNumber(oldNumber(), newNumber());
    auto weak = weakScreen(this);
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto self = weak.lock();
        if (!self) return;
        // The loading animation ends with this request; sendSmsRequest starts it again for its
        // own.
        self->hiddenLoadingAnimation();
        self->isHaveSendAuthCode_ = true;
        if (failed) {
            const QVRequestError err = errorOf(error);
            // A kicked-offline reply puts no message in the error strip; other failures show
            // theirs.
            if (!QVPortMgr::isKickedOffline(err.code())) self->showError(err.messageForError());
            return;
        }
        self->handleCheckInputPhoneNumberResponse(dataOf(response));
    });
}

void QVChangePhoneNumberWithUnloginViewController::handleCheckInputPhoneNumberResponse(
    const nlohmann::json& data) {
    auto parser = QVCheckInputPhoneNumberParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    // Status 1 alone lets the flow go on. Any other value stops it before an SMS is requested and
    // shows the message from the reply, although the request itself succeeded.
    if (parser->phoneStatus() != 1) {
        showError(parser->phoneErrorMessage());
        return;
    }
    sendSmsRequest();
}

void QVChangePhoneNumberWithUnloginViewController::sendSmsRequest() {
    showLoadingAnimation();
    // The code goes to the new number, under the same type constant that the later code check
    // uses. openId_ tells which captcha image the typed text answers.
    auto request = QVVerificationPhoneNumberRequest::initWithPhoneNumber(
        newNumber(), QVChangePhoneNumberTypeNew, picVerificationTextField_->text(), openId_);
    auto weak = weakScreen(this);
    request->startRequestWithCompletionBlock([weak](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        auto self = weak.lock();
        if (!self) return;
        self->hiddenLoadingAnimation();
        if (!failed) {
            self->hanldeSendSmsResponseDataSuccessEvent(dataOf(response));
            return;
        }
        const QVRequestError err = errorOf(error);
        if (QVPortMgr::isKickedOffline(err.code())) return;
        self->showError(err.messageForError());
        // Stored before the lock test because textFieldDidChange reads it on later edits to decide
        // whether the message may be hidden.
        self->errorCode_ = err.code();
        // When sending is locked, both numbers, the captcha, its refresh button and Send are
        // switched off. The early return matters: the steps below would fetch another captcha and
        // run the send check, which could enable the button again.
        if (err.code() == KQVErrorCodeSmsLocked) {
            self->authCodeBtn_->setEnabled(false);
            self->oldPhoneNumberTextField_->setEnabled(false);
            self->changedPhoneNumberTextField_->setEnabled(false);
            self->picVerificationTextField_->setEnabled(false);
            self->verficationBtn_->setEnabled(false);
            self->authCodeBtn_->setTitle("获取验证码", ControlStateDisabled);
            self->checkNextButtonStatus();
            return;
        }
        // After any other failure the user starts from a new image with an empty captcha field.
        // The text was changed from code rather than by typing, so both button checks are called
        // here directly; the empty captcha turns both buttons off.
        self->loadPictureAuthCodeRequest();
        self->picVerificationTextField_->setText("");
        self->checkNextButtonStatus();
        self->checkAuthCodeButtonStatus();
    });
}

void QVChangePhoneNumberWithUnloginViewController::setCaptchaLocked(bool locked) {
    picVerificationTextField_->setEnabled(!locked);
    verficationBtn_->setEnabled(!locked);
}

// Has two outcomes. A reply that counts as a resend unlocks the captcha and asks for a new one;
// any other starts the countdown and freezes the inputs.
void QVChangePhoneNumberWithUnloginViewController::hanldeSendSmsResponseDataSuccessEvent(
    const nlohmann::json& data) {
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber02005");
    // Both halves are needed. On the first send the captcha field is still enabled, so the test is
    // false and the countdown starts, which locks the field. A later success with the resend title
    // and the field still locked takes the branch below; that unlocks the field, so the next
    // success starts the countdown again.
    const bool resend =
        authCodeBtn_->titleForState(ControlStateNormal) == std::optional<std::string>("重新发送") &&
        !picVerificationTextField_->isEnabled();
    if (resend) {
        // A resend asks for a fresh captcha first.
        showTextToastView("请重新输入图形验证码", 1.5);
        setCaptchaLocked(false);
        picVerificationTextField_->setText("");
        // The captcha was just emptied, so Send waits until textFieldDidChange sees a full one.
        // The disabled title is set as well, to keep the resend wording while the button is off.
        authCodeBtn_->setEnabled(false);
        checkNextButtonStatus();
        authCodeBtn_->setTitle("重新发送", ControlStateDisabled);
        loadPictureAuthCodeRequest();
        return;
    }
    QVVerificationPhoneNumberParser::jsonParserWithSelfClass()->setDataDictionary(data);
    handleBeginTimerEvent();
    checkNextButtonStatus();
    authCodeTextField_->becomeFirstResponder();
    // The numbers stay fixed from here on, so newNumber() gives the code check and the next screen
    // the number the SMS was sent to.
    oldPhoneNumberTextField_->setEnabled(false);
    changedPhoneNumberTextField_->setEnabled(false);
    setCaptchaLocked(true);
    showTextToastView("已发送至手机号" + newNumber(), 1.5);
}

// A running timer is switched off before it is replaced; otherwise two timers could drive the same
// button. The direct call with offset 0 shows the start of the countdown at once instead of at the
// first tick.
void QVChangePhoneNumberWithUnloginViewController::handleBeginTimerEvent() {
    if (timer_) timer_->setIsOpen(false);
    timer_ = std::make_shared<QVCountTimeTimer>();
    timer_->setIsOpen(true);
    timer_->setDelegate(
        std::static_pointer_cast<QVChangePhoneNumberWithUnloginViewController>(shared_from_this()));
    notifyCountTimeCallBack(*timer_, 0);
}

void QVChangePhoneNumberWithUnloginViewController::notifyCountTimeCallBack(QVCountTimeTimer&,
                                                                           double timeOffset) {
    // showCountdown updates the button and returns false when the countdown is over, which ends
    // the timer.
    if (!showCountdown(*authCodeBtn_, timeOffset, kCountdownSeconds)) closeTimer();
}

void QVChangePhoneNumberWithUnloginViewController::closeTimer() {
    stopCountdown(timer_, *authCodeBtn_);
    checkNextButtonStatus();
}

void QVChangePhoneNumberWithUnloginViewController::textFieldDidChange(TextField& textField) {
    // While the last error is the SMS lock its message stays up, since typing cannot lift the
    // lock. After any other error the first edit hides the strip.
    if (errorCode_ != KQVErrorCodeSmsLocked) hideError();
    if (&textField == picVerificationTextField_.get()) {
        const std::string& text = textField.text();
        // Text still being composed by an input method is left alone, because cutting it would
        // break the composition. The cut comes before the button checks, which want an exact
        // length: one character too many is trimmed back to kCaptchaLength and then passes.
        if (!textField.markedTextRange() && textLength(text) > kCaptchaLength) {
            textField.setText(cutToLength(text, kCaptchaLength));
        }
        if (errorCode_ != KQVErrorCodeSmsLocked) hideError();
        checkAuthCodeButtonStatus();
    } else if (&textField == authCodeTextField_.get()) {
        const std::string& text = textField.text();
        if (textLength(text) > kCodeLength) textField.setText(cutToLength(text, kCodeLength));
    }
    checkNextButtonStatus();
}

void QVChangePhoneNumberWithUnloginViewController::handleCheckBoxClickAction(QVSender) {
    const bool selected = !checkBoxButton_->isSelected();
    // The selected flag is what checkNextButtonStatus reads; the image only shows it. The flag
    // must therefore change before the check runs.
    checkBoxButton_->setSelected(selected);
    checkBoxButton_->setImage(platform::media::Image::named(selected ? "icon_checkbox_checked"
                                                                     : "icon_checkbox_unchecked"),
                              ControlStateNormal);
    checkNextButtonStatus();
}

void QVChangePhoneNumberWithUnloginViewController::handleJumpToChangeAgreementEvent(QVSender) {
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber02007");
    QVBaseUICommon::showWebViewControllerWithUrl(
        QVBaseLibCommon::baseH5URL() + KQVReplacePhoneAgreementPage, navigationController());
}

void QVChangePhoneNumberWithUnloginViewController::handleJumpToVerificationNewPhoneNumberEvent(
    QVSender) {
    QVBuriedPointTool::changeNumberModuleBuriedPointEvent("changeNumber02008");
    showLoadingAnimation();
    // Sends the new number with the typed code under the same type as the SMS request, so the code
    // is checked for the purpose it was sent for.
    auto request = QVCheckAuthCodeRequest::initWithPhoneNumber(
        newNumber(), QVChangePhoneNumberTypeNew, authCodeTextField_->text());
    request->startRequestWithCompletionBlock(screenCompletion(
        this, &QVChangePhoneNumberWithUnloginViewController::handleCheckAuthCodeResponse));
}

void QVChangePhoneNumberWithUnloginViewController::handleCheckAuthCodeResponse(
    const nlohmann::json& data) {
    QVCheckAuthCodeParser::jsonParserWithSelfClass()->setDataDictionary(data);
    auto next = ViewController::make<QVSecurityVerificationViewController>();
    // The next screen gets both numbers and the status before it is pushed, so they are in place
    // when its view loads. Without a navigation controller nothing opens.
    next->setChangingPhoneNumber(newNumber());
    next->setOldPhoneNumber(oldNumber());
    next->setAccountStatus(1);
    if (auto nav = navigationController()) nav->pushViewController(next, true);
}

void QVChangePhoneNumberWithUnloginViewController::handleRequestFailure(
    const QVRequestError& error) {
    // The kept code also steers textFieldDidChange: a new code replaces a stored SMS lock, after
    // which editing hides the strip again.
    errorCode_ = error.code();
    showError(error.messageForError());
}
