/*
 * Drives the layer that confirms a purchase with an SMS code. Coming on view asks the server for a
 * code, the answer sets the phone line and the resend countdown, and confirm sends the typed code
 * in a request picked by the item's business type. Request and timer callbacks hold the layer
 * weakly, and replies that arrive after closed_ is set are dropped. The layer closes itself before
 * it calls a result block, and reported_ keeps an error from following a result already given. The
 * parameter item has to be set before the view loads, since loading reads the phone number from
 * it.
 */
#include "QVFirstBuyWithSms/Controller/QVFirstBuyWithSmsLayerViewController.h"

#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVFirstBuyWithSms/Model/QVFirstBuyWithSmsRequests.h"
#include "QVWireErrorCodes.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextUtil.h"

using namespace platform::ui;

namespace {

// With this code the layer stays open for another try, whatever the business type: the tip appears
// and the field is emptied.
constexpr long KQVFirstBuyWrongCodeError = -20105;
// Matters just for types that do not submit by themselves: it turns a toast into a toast followed
// by a delayed close.
constexpr long KQVFirstBuyRetryLaterError = -10303;

// The frame is empty here, so the caller has to set one before the button can be seen or tapped.
std::shared_ptr<Button> firstBuyLayerButton(const std::string& title,
                                            const std::string& identifier) {
    auto button = View::make<Button>(Rect{});
    button->setTitle(title, ControlStateNormal);
    button->setTitleColor(QVColor::colorWithValue(0xFF333333), ControlStateNormal);
    button->setTitleColor(QVColor::colorWithValue(0xFFCCCCCC), ControlStateDisabled);
    button->titleLabel()->setFont(QVFont::fontSize(16));
    button->setAccessibilityIdentifier(identifier);
    return button;
}

std::string secondsTitle(long seconds) { return std::to_string(seconds) + "秒"; }

// For these two types the confirm request is itself the purchase: success hands the reply data to
// firstBuyCompletionBlock_, and an error other than a wrong code closes the layer. Other types
// just check the code and pass a payToken to completionBlock_.
bool submitsItself(QVFirstBuyBusinessType type) {
    return type == QVFirstBuyBusinessTypeBuy || type == QVFirstBuyBusinessTypeSevenDays;
}

}  // namespace

// The timer and both requests may still be pending when the layer goes, so they are stopped here
// rather than left to call back into nothing.
QVFirstBuyWithSmsLayerViewController::~QVFirstBuyWithSmsLayerViewController() {
    if (delayedCloseTask_) platform::RunLoop::main().cancel(delayedCloseTask_);
    if (timer_) timer_->invalidate();
    if (smsRequest_) smsRequest_->invalidateCompletionBlock();
    if (confirmRequest_) confirmRequest_->invalidateCompletionBlock();
}

// A null item is accepted: the requests then use the Buy type, and the phone line keeps its
// general wording. Set the item before setTitleText, which loads the view and with it the first
// phone line.
void QVFirstBuyWithSmsLayerViewController::setBuyFirstParameterItem(
    std::shared_ptr<QVFirstBuyParameterItem> item) {
    item_ = std::move(item);
}

void QVFirstBuyWithSmsLayerViewController::setTitleText(const std::string& title) {
    // Loads the view first, because titleLabel_ does not exist until viewDidLoad has run.
    view();
    titleLabel_->setText(title);
}

void QVFirstBuyWithSmsLayerViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    view()->setBackgroundColor(Color{0, 0, 0, 0.6});
    // shared_from_this needs a shared_ptr that already owns the layer, so the view must not be
    // loaded from a constructor. The button handlers capture the weak pointer: a strong one would
    // make a cycle from layer to button to handler and back.
    auto self = std::static_pointer_cast<QVFirstBuyWithSmsLayerViewController>(shared_from_this());
    std::weak_ptr<QVFirstBuyWithSmsLayerViewController> weak = self;
    const auto bounds = view()->bounds();
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    const double boxWidth = type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S ? 240
                            : type == KQVDeviceScreenSize6Plus                             ? 288
                                                                                           : 261;
    constexpr double kBoxHeight = 230;
    // The box starts raised for the keyboard that opens at once.
    const double centerY = bounds.size.height / 2 - bounds.size.height / 8;
    // With a view 640 high, centerY is 320 - 80 = 240, so the box runs from 125 to 355.
    containView_ = View::make<View>(
        Rect{(bounds.size.width - boxWidth) / 2, centerY - kBoxHeight / 2, boxWidth, kBoxHeight});
    containView_->setBackgroundColor(Color::white());
    containView_->layer().setCornerRadius(6);
    containView_->setClipsToBounds(true);
    view()->addSubview(containView_);

    titleLabel_ = View::make<Label>(Rect{10, 18, boxWidth - 20, 22});
    titleLabel_->setText("本次交易需要短信确认");
    titleLabel_->setFont(QVFont::fontSize(17));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setAccessibilityIdentifier("firstBuySmsTitle");
    containView_->addSubview(titleLabel_);
    phoneNumDescLabel_ = View::make<Label>(Rect{10, 46, boxWidth - 20, 20});
    phoneNumDescLabel_->setText("验证码将发送至您的预留手机");
    phoneNumDescLabel_->setFont(QVFont::fontSize(13));
    phoneNumDescLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
    phoneNumDescLabel_->setTextAlignment(TextAlignment::Center);
    phoneNumDescLabel_->setAccessibilityIdentifier("firstBuySmsPhone");
    containView_->addSubview(phoneNumDescLabel_);
    // Said sent only once the server answered that it went.
    if (const std::string phone = decodedPhone(); !phone.empty())
        phoneNumDescLabel_->setText(QVSmsCodeWords::kWillSendTo + phone);
    // The field and send button share one row. For a box 261 wide the field spans 20 to 161 and
    // the button 166 to 246, which leaves 15 at the right edge; change the two widths together.
    inputTextField_ = View::make<TextField>(Rect{20, 80, boxWidth - 120, 40});
    inputTextField_->setPlaceholder("请输入验证码");
    inputTextField_->setFont(Font::systemFont(14));
    inputTextField_->setKeyboardType(KeyboardType::NumberPad);
    inputTextField_->setDelegate(self);
    inputTextField_->setAccessibilityIdentifier("firstBuySmsCodeField");
    containView_->addSubview(inputTextField_);
    sendButton_ = firstBuyLayerButton(secondsTitle(kCountDownSeconds), "firstBuySmsSendButton");
    sendButton_->setFrame(Rect{boxWidth - 95, 80, 80, 40});
    sendButton_->addTarget(
        std::weak_ptr<const void>(self),
        [weak](Control& sender) {
            if (auto strong = weak.lock()) strong->handleRepeatSentEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    containView_->addSubview(sendButton_);
    tipsView_ = View::make<View>(Rect{20, 124, boxWidth - 40, 24});
    tipsView_->setHidden(true);
    tipsLabel_ = View::make<Label>(Rect{0, 0, boxWidth - 40, 24});
    tipsLabel_->setFont(QVFont::fontSize(12));
    tipsLabel_->setTextColor(QVColor::colorWithValue(0xFFFF5A5A));
    tipsLabel_->setAccessibilityIdentifier("firstBuySmsTips");
    tipsView_->addSubview(tipsLabel_);
    containView_->addSubview(tipsView_);
    cancelButton_ = firstBuyLayerButton("取消", "firstBuySmsCancelButton");
    cancelButton_->setFrame(Rect{0, kBoxHeight - 50, boxWidth / 2, 50});
    cancelButton_->addTarget(
        std::weak_ptr<const void>(self),
        [weak](Control& sender) {
            if (auto strong = weak.lock()) strong->handleCancelEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    containView_->addSubview(cancelButton_);
    confirmButton_ = firstBuyLayerButton("确定", "firstBuySmsConfirmButton");
    confirmButton_->setFrame(Rect{boxWidth / 2, kBoxHeight - 50, boxWidth / 2, 50});
    confirmButton_->addTarget(
        std::weak_ptr<const void>(self),
        [weak](Control& sender) {
            if (auto strong = weak.lock()) strong->handleConfirmEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    containView_->addSubview(confirmButton_);
    // Gets the same eighth of the height that centerY was raised by, negative because up is
    // negative, so the two must change together. The editing callbacks use codeBox_ without a
    // check; it has to exist before the field can take the keyboard, which viewDidAppear gives it.
    codeBox_ = std::make_unique<QVSmsCodeBox>(view(), containView_, -bounds.size.height / 8);
    countDownNum_ = kCountDownSeconds;
}

void QVFirstBuyWithSmsLayerViewController::textFieldDidBeginEditing(TextField& textField) {
    (void)textField;
    codeBox_->editingBegan();
}

void QVFirstBuyWithSmsLayerViewController::textFieldDidEndEditing(TextField& textField) {
    (void)textField;
    codeBox_->editingEnded();
}

void QVFirstBuyWithSmsLayerViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // A running countdown guards the resend: showing the layer again asks nothing new.
    if (!isCountingDown()) handleRequestSmsEvent();
}

void QVFirstBuyWithSmsLayerViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    if (inputTextField_) inputTextField_->becomeFirstResponder();
}

void QVFirstBuyWithSmsLayerViewController::showInViewController(
    const std::shared_ptr<ViewController>& viewController) {
    // A null parent leaves the layer unshown, and no code is requested.
    if (!viewController) return;
    viewController->addChildViewController(shared_from_this());
    view()->setFrame(viewController->view()->frame());
    // Over a screen already on view the layer gets its appearance calls here; otherwise
    // the screen forwards them.
    const bool appearNow = viewController->isAppeared();
    // This leads to viewWillAppear and so to the first code request; the matching end call leads
    // to viewDidAppear, which opens the keyboard. Begin and end must stay paired under the same
    // flag, even if adding the view changes the parent's state.
    if (appearNow) beginAppearanceTransition(true, false);
    viewController->view()->addSubview(view());
    didMoveToParentViewController(viewController.get());
    if (appearNow) endAppearanceTransition();
}

// ---- Code request and countdown

void QVFirstBuyWithSmsLayerViewController::handleRequestSmsEvent() {
    // Success starts the full countdown. With no server answer, or a "too soon" refusal, a
    // countdown of the server's gap starts instead. A lock disables both buttons, and other
    // refusals enable them for an immediate retry. Without an item the request goes out as a Buy
    // with no amount or date.
    showLoadingAnimation();
    auto request = QVFirstBuyWithSmsSendRequest::initWithBusinessType(
        item_ ? item_->businessType : QVFirstBuyBusinessTypeBuy,
        item_ ? std::optional(item_->amount) : std::nullopt,
        item_ ? std::optional(item_->date) : std::nullopt);
    // Kept so that the destructor can detach the completion block.
    smsRequest_ = request;
    std::weak_ptr<QVFirstBuyWithSmsLayerViewController> weak =
        std::static_pointer_cast<QVFirstBuyWithSmsLayerViewController>(shared_from_this());
    request->startRequestWithCompletionBlock(
        [weak](bool failed, std::shared_ptr<QVBaseResponse>, std::optional<QVRequestError> error) {
            auto self = weak.lock();
            if (!self || self->closed_) return;
            self->hiddenLoadingAnimation();
            if (!failed) {
                self->handleHiddenTipsViewEvent();
                if (const std::string phone = self->decodedPhone(); !phone.empty())
                    self->phoneNumDescLabel_->setText(QVSmsCodeWords::kSentTo + phone);
                self->handleStartCountdownEvent();
                return;
            }
            // A failure that brings no error object is treated as code -1, so the branches below
            // have an error to read.
            const auto err = error.value_or(QVRequestError::errorWithCode(-1, std::nullopt));
            if (QVPortMgr::isKickedOffline(err.code())) return;
            // No answer: the code may have gone, and the server holds a resend for its gap.
            if (err.domain() != KQVRequestErrorServerDomain) {
                self->phoneNumDescLabel_->setText(QVSmsCodeWords::kMaybeSent);
                self->showTextToastView(err.messageForError());
                self->handleStartCountdownEvent(QVSmsCodeWords::kServerResendGapSeconds);
                return;
            }
            self->phoneNumDescLabel_->setText(QVSmsCodeWords::kNotSent);
            // This case is recognised by its message, not its code. If the constant and the
            // server's wording drift apart, it falls through to the general branch, which enables
            // resending at once.
            if (err.messageForError() == QVSmsCodeWords::kTooSoonMessage) {
                self->showTextToastView(err.messageForError());
                self->handleStartCountdownEvent(QVSmsCodeWords::kServerResendGapSeconds);
                return;
            }
            if (err.code() == KQVErrorCodeSmsLocked) {
                self->showTips(err.messageForError());
                self->sendButton_->setEnabled(false);
                self->confirmButton_->setEnabled(false);
                // Stops typing from hiding the lock message; the textField check reads this flag.
                self->isBeyondLimitTime_ = true;
            } else {
                self->handleHiddenTipsViewEvent();
                self->showTextToastView(err.messageForError());
                self->sendButton_->setEnabled(true);
                self->confirmButton_->setEnabled(true);
            }
            self->sendButton_->setTitle(kResendTitle, ControlStateNormal);
        });
}

std::string QVFirstBuyWithSmsLayerViewController::decodedPhone() const {
    // A missing item, an empty number and text that is not valid Base64 all give an empty string,
    // and callers then leave the phone line as it was.
    if (!item_ || item_->phoneNumber.empty()) return {};
    return platform::base64Decode(item_->phoneNumber).value_or("");
}

void QVFirstBuyWithSmsLayerViewController::handleStartCountdownEvent(long seconds) {
    // A running countdown wins: a second call neither restarts nor lengthens it. The title is set
    // below at once because the first tick comes a second later.
    if (timer_) return;
    countDownStartedAt_ = platform::RunLoop::main().now();
    countDownTotal_ = seconds;
    sendButton_->setTitle(secondsTitle(seconds), ControlStateNormal);
    sendButton_->setEnabled(false);
    std::weak_ptr<QVFirstBuyWithSmsLayerViewController> weak =
        std::static_pointer_cast<QVFirstBuyWithSmsLayerViewController>(shared_from_this());
    timer_ = platform::Timer::scheduledTimer(1, true, [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->handleTimerEvent();
    });
}

void QVFirstBuyWithSmsLayerViewController::handleTimerEvent() {
    // Counted from the start, not by ticks: no tick comes while the app is away.
    const double elapsed = platform::RunLoop::main().now() - countDownStartedAt_;
    // Rounding absorbs small timer drift: with a total of 30, ticks at 3.98 s and 4.02 s both show
    // 26. Returning to the app after 12.4 s shows 18, and from 29.5 s the result is 0, which ends
    // the countdown.
    countDownNum_ = countDownTotal_ - std::lround(elapsed);
    if (countDownNum_ >= 1) {
        sendButton_->setTitle(secondsTitle(countDownNum_), ControlStateNormal);
        return;
    }
    countDownNum_ = kCountDownSeconds;
    // Must come before a resend is possible, since handleStartCountdownEvent does nothing while
    // timer_ is set.
    timerInvalidate();
    sendButton_->setEnabled(true);
    sendButton_->setTitle(kResendTitle, ControlStateNormal);
}

void QVFirstBuyWithSmsLayerViewController::timerInvalidate() {
    if (timer_) timer_->invalidate();
    // Clearing the pointer matters as much as stopping the timer: a null timer_ is what lets the
    // next countdown start. Calling this with no timer is harmless.
    timer_.reset();
}

void QVFirstBuyWithSmsLayerViewController::handleRepeatSentEvent(QVSender) {
    handleHiddenTipsViewEvent();
    handleRequestSmsEvent();
    // Emptied when the resend is asked for, not when its answer arrives, so digits typed while the
    // request runs are kept.
    inputTextField_->setText("");
}

// ---- Typing and tips

bool QVFirstBuyWithSmsLayerViewController::textField(TextField& textField, TextRange range,
                                                     const std::string& string) {
    // Measures the text as it would be after the edit, so replacing characters does not count as
    // adding them: "1234" with its last two replaced by "56" is still 4 long. Length is in UTF-16
    // units, and a paste that would exceed the limit is refused whole, not cut.
    const std::string after =
        platform::utf16Replace(textField.text(), range.location, range.length, string);
    if (platform::utf16Length(after) > kCodeMaxLength) return false;
    if (!isBeyondLimitTime_) handleHiddenTipsViewEvent();
    return true;
}

void QVFirstBuyWithSmsLayerViewController::showTips(const std::string& text) {
    tipsLabel_->setText(text);
    tipsView_->setHidden(false);
}

void QVFirstBuyWithSmsLayerViewController::handleHiddenTipsViewEvent() {
    // The tips view is created in viewDidLoad, so before that there is nothing to hide.
    if (!tipsView_) return;
    tipsView_->setHidden(true);
    tipsLabel_->setText("");
}

// ---- Confirm

void QVFirstBuyWithSmsLayerViewController::handleConfirmEvent(QVSender) {
    // An empty field ends here, before the loading animation starts and without a request.
    if (inputTextField_->text().empty()) {
        showTips(kEmptyCodeTip);
        return;
    }
    handleVerifySmsEvent();
}

void QVFirstBuyWithSmsLayerViewController::handleVerifySmsEvent() {
    // Shown once for all three branches and hidden in handleResponse, which they reach through the
    // shared confirmCompletion block.
    showLoadingAnimation();
    switch (item_ ? item_->businessType : QVFirstBuyBusinessTypeBuy) {
        case QVFirstBuyBusinessTypeBuy:
            handleFirstBuyBusinessTypeBuy();
            break;
        case QVFirstBuyBusinessTypeSevenDays:
            handleFirstBuyBusinessTypeSevenDays();
            break;
        default:
            handleFirstBuyBusinessTypeDefault();
            break;
    }
}

// Gives the confirm requests one common ending. The closed_ test makes a reply that arrives after
// cancel do nothing, so the paying page does not hear a result on top of the cancellation.
QVRequestCompletionBlock QVFirstBuyWithSmsLayerViewController::confirmCompletion() {
    std::weak_ptr<QVFirstBuyWithSmsLayerViewController> weak =
        std::static_pointer_cast<QVFirstBuyWithSmsLayerViewController>(shared_from_this());
    return [weak](bool failed, std::shared_ptr<QVBaseResponse> response,
                  std::optional<QVRequestError> error) {
        auto self = weak.lock();
        if (!self || self->closed_) return;
        self->handleResponse(failed, response ? response->data() : std::nullopt, error);
    };
}

void QVFirstBuyWithSmsLayerViewController::handleFirstBuyBusinessTypeBuy() {
    // The sign is the account token encrypted with RSA; if encryption fails, the request still
    // goes out with an empty sign.
    const auto sign =
        QVAppSign::encryptWithRSA(QVUserAccount::sharedUserAccount().token()).value_or("");
    confirmRequest_ = QVFirstBuyWithSmsSubmitRequest::initWithSmsCode(
        inputTextField_->text(), item_ ? item_->amount : std::string(), sign,
        QVFirstBuyBusinessTypeBuy, item_ ? item_->buyToken : std::string());
    confirmRequest_->startRequestWithCompletionBlock(confirmCompletion());
}

// Unlike the Buy request, this one carries the experienceGoldId and the business type as a 64-bit
// integer, with no sign or buyToken.
void QVFirstBuyWithSmsLayerViewController::handleFirstBuyBusinessTypeSevenDays() {
    confirmRequest_ = QVFirstBuySevenDaysRequest::initWithAmount(
        item_ ? item_->amount : std::string(), item_ ? item_->experienceGoldId : std::string(),
        static_cast<std::int64_t>(QVFirstBuyBusinessTypeSevenDays), inputTextField_->text());
    confirmRequest_->startRequestWithCompletionBlock(confirmCompletion());
}

// Sends just the code and the type. No purchase is made here: the caller continues with the
// payToken from the reply.
void QVFirstBuyWithSmsLayerViewController::handleFirstBuyBusinessTypeDefault() {
    confirmRequest_ = QVFirstBuyWithSmsVerifyRequest::initWithSmsCode(
        inputTextField_->text(), item_ ? item_->businessType : QVFirstBuyBusinessTypeAddRate);
    confirmRequest_->startRequestWithCompletionBlock(confirmCompletion());
}

void QVFirstBuyWithSmsLayerViewController::handleResponse(
    bool failed, const std::optional<nlohmann::json>& data,
    const std::optional<QVRequestError>& error) {
    hiddenLoadingAnimation();
    if (failed) {
        handleErrorrResponse(error.value_or(QVRequestError::errorWithCode(-1, std::nullopt)));
        return;
    }
    handleHiddenTipsViewEvent();
    timerInvalidate();
    // Set before closing and before the blocks run, so a reportError call made from inside them is
    // ignored.
    reported_ = true;
    const auto type = item_ ? item_->businessType : QVFirstBuyBusinessTypeBuy;
    // Leaving the parent may release the last owner, and the members used below would go with it;
    // this reference holds the layer until the method returns.
    auto keep = shared_from_this();
    closeLayer();
    if (submitsItself(type)) {
        if (firstBuyCompletionBlock_)
            firstBuyCompletionBlock_(data.value_or(nlohmann::json::object()));
    } else {
        // Stays empty when the data is absent, is not an object, or holds a payToken that is not a
        // string. For example {"payToken": 5} calls completionBlock_ with "".
        std::string payToken;
        if (data && data->is_object()) {
            if (auto it = data->find("payToken"); it != data->end() && it->is_string())
                payToken = it->get<std::string>();
        }
        if (completionBlock_) completionBlock_(payToken);
    }
}

void QVFirstBuyWithSmsLayerViewController::handleErrorrResponse(const QVRequestError& error) {
    if (QVPortMgr::isKickedOffline(error.code())) return;
    // Tested before the business type, so a mistyped code does not close a layer that submits by
    // itself.
    if (error.code() == KQVFirstBuyWrongCodeError) {
        showTips(error.messageForError());
        inputTextField_->setText("");
        return;
    }
    handleHiddenTipsViewEvent();
    const auto type = item_ ? item_->businessType : QVFirstBuyBusinessTypeBuy;
    if (submitsItself(type)) {
        // Holds the layer through closeLayer, because reportError still needs its members and
        // error block.
        auto keep = shared_from_this();
        closeLayer();
        reportError(error);
        return;
    }
    showTextToastView(error.messageForError());
    // The task id doubles as a flag: while a close is pending, a repeat of this error shows its
    // toast but schedules nothing more.
    if (error.code() == KQVFirstBuyRetryLaterError && !delayedCloseTask_) {
        // The layer closes by itself later; the paying page hears the error then.
        auto keep =
            std::static_pointer_cast<QVFirstBuyWithSmsLayerViewController>(shared_from_this());
        // The task owns the layer through keep, so the layer lives until the delay ends even if
        // its parent lets it go, and the error can still be delivered.
        delayedCloseTask_ =
            platform::RunLoop::main().postDelayed(kCloseAfterErrorDelay, [keep, error] {
                // Zeroed first, as the task is already running and its id no longer names anything
                // to cancel.
                keep->delayedCloseTask_ = 0;
                // The user may have cancelled, or a later confirm succeeded, during the delay; the
                // paying page has its result by then.
                if (keep->closed_) return;
                keep->closeLayer();
                keep->reportError(error);
            });
    }
}

void QVFirstBuyWithSmsLayerViewController::reportError(const QVRequestError& error) {
    // The first result wins. The flag is set before the block is called, so a block that leads
    // back here cannot report twice.
    if (reported_) return;
    reported_ = true;
    if (errorCompletionBlock_) errorCompletionBlock_(error);
}

// ---- Closing

void QVFirstBuyWithSmsLayerViewController::closeLayer() {
    // Safe to call repeatedly: the flag is set before the teardown, so a nested call returns at
    // once and late replies are already shut out while the views are being removed.
    if (closed_) return;
    closed_ = true;
    timerInvalidate();
    hiddenLoadingAnimation();
    if (inputTextField_ && inputTextField_->isFirstResponder())
        inputTextField_->resignFirstResponder();
    // A layer that has no parent skips the removal but is still marked closed.
    if (parentViewController()) {
        view()->removeFromSuperview();
        removeFromParentViewController();
    }
}

void QVFirstBuyWithSmsLayerViewController::handleCancelEvent(QVSender) {
    auto keep = shared_from_this();
    // Read before closeLayer, which sets closed_. A second tap on cancel, or one after the layer
    // has closed, therefore reports nothing.
    const bool wasOpen = !closed_;
    closeLayer();
    // The paying page hears that the confirmation ended without a payment.
    if (wasOpen)
        reportError(QVRequestError::errorWithCode(KQVFirstBuyWithSmsCancelCode, kCancelMessage));
}
