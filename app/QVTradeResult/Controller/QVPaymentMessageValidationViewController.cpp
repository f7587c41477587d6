/*
 * Runs the box that confirms a payment by text message: it asks for a code, counts down to the
 * next resend, and submits or hands over the typed code. The type chooses the path. Buy and
 * add-rate requests go through connection items answered in qvConnectionItem, seven-day requests
 * through request objects with completion blocks. Each code reply stores an order number and a
 * quick code, which later resends and submits send back. Final outcomes close the box before
 * calling the caller's block, while a wrong code leaves it open for another try.
 */
#include "QVTradeResult/Controller/QVPaymentMessageValidationViewController.h"

#include <cmath>
#include <cstdio>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVSmsCodeBox.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "QVTradeResult/Model/QVPaymentSmsRequests.h"
#include "QVWireErrorCodes.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextUtil.h"

using namespace platform::ui;

namespace {

// The two submit refusals with their own handling: the first closes the box and passes the message
// to the caller, the second keeps it open and shows the message under the field.
constexpr long KQVPaySmsSubmitToastError = -4;
constexpr long KQVPaySmsSubmitWrongCodeError = -5;
// The bank's wrong-code answer, shared with the server.
constexpr long KQVSevenDayWrongCodeError = KQVErrorCodeBankSmsCodeWrong;

std::string paySmsSeconds(long seconds) { return std::to_string(seconds) + "秒"; }

// Writes six decimals whatever the amount, so 1000.5 becomes "1000.500000". A text longer than 63
// characters would be cut by snprintf.
std::string paySmsDecimals(double amount) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", amount);
    return text;
}

// Gives four server codes a result of their own, for example -6003, and folds the rest into one
// general result. The caller deals with the wrong-code answer and -10303 before it gets here.
QVSevenDaySmsPayResult sevenDayResultForError(long code) {
    switch (code) {
        case -30302:
            return QVSevenDaySmsPayResult30302;
        case -30303:
            return QVSevenDaySmsPayResult30303;
        case -6003:
            return QVSevenDaySmsPayResult6003;
        case -30108:
            return QVSevenDaySmsPayResult30108;
        default:
            return QVSevenDaySmsPayResultOtherError;
    }
}

}  // namespace

// Takes this object off the network layer as a delegate and stops the timer, so neither calls into
// a destroyed box. The cast selects the delegate base, whose address may differ from that of the
// whole object.
QVPaymentMessageValidationViewController::~QVPaymentMessageValidationViewController() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(
        static_cast<const QVConnectionItemDelegate*>(this));
    if (countTimeTimer_) countTimeTimer_->setIsOpen(false);
}

void QVPaymentMessageValidationViewController::setPaymentMessageValidationType(
    QVPaymentMessageValidationType type) {
    type_ = type;
    // Covers a type set after the view has loaded; one set earlier is picked up when viewDidLoad
    // chooses the title.
    if (titleLabel_ && type_ == QVPaymentMessageValidationTypeSevenDays)
        titleLabel_->setText(kSevenDaysTitle);
}

// The check info carries the phone number in Base64. A missing number and one that can't be
// decoded both come back as an empty string.
std::string QVPaymentMessageValidationViewController::decodedPhoneNumber() const {
    if (!payCheckInfo_ || payCheckInfo_->phoneNumber.empty()) return {};
    return platform::base64Decode(payCheckInfo_->phoneNumber).value_or("");
}

void QVPaymentMessageValidationViewController::setPayCheckInfo(
    std::shared_ptr<QVPayCheckInfo> info) {
    payCheckInfo_ = std::move(info);
    // Loads the view so that the description label exists before its text is set.
    view();
    // Said sent only once the server answered that it went.
    if (payCheckInfo_ && !payCheckInfo_->phoneNumber.empty())
        descriptionLabel_->setText(kWillSendTo + decodedPhoneNumber());
    vCodeNumber_ = payCheckInfo_ ? static_cast<long>(payCheckInfo_->smsCountDownTime) : 0;
}

void QVPaymentMessageValidationViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    view()->setBackgroundColor(Color{0, 0, 0, 0.6});
    auto self =
        std::static_pointer_cast<QVPaymentMessageValidationViewController>(shared_from_this());
    std::weak_ptr<QVPaymentMessageValidationViewController> weak = self;
    const auto bounds = view()->bounds();
    const auto sizeType = QVDeviceInfo::deviceScreenSizeType();
    // The box has one of three fixed widths by screen class. At 261 the code field runs from 20 to
    // 151 and the send button from 156 to 246, which leaves 15 at the right edge.
    const double width = sizeType == KQVDeviceScreenSize4S || sizeType == KQVDeviceScreenSize5S
                             ? 240
                         : sizeType == KQVDeviceScreenSize6Plus ? 288
                                                                : 261;
    constexpr double kBoxHeight = 230;
    contentView_ = View::make<View>(Rect{(bounds.size.width - width) / 2,
                                         (bounds.size.height - kBoxHeight) / 2, width, kBoxHeight});
    contentView_->setBackgroundColor(Color::white());
    contentView_->layer().setCornerRadius(6);
    contentView_->setClipsToBounds(true);
    view()->addSubview(contentView_);
    titleLabel_ = View::make<Label>(Rect{10, 18, width - 20, 22});
    titleLabel_->setText(type_ == QVPaymentMessageValidationTypeSevenDays ? kSevenDaysTitle
                                                                          : "本次交易需要短信确认");
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setFont(QVFont::fontSize(17));
    titleLabel_->setAccessibilityIdentifier("paySmsTitle");
    contentView_->addSubview(titleLabel_);
    descriptionLabel_ = View::make<Label>(Rect{10, 46, width - 20, 20});
    descriptionLabel_->setText("验证码将发送至银行预留手机");
    descriptionLabel_->setFont(QVFont::fontSize(13));
    descriptionLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
    descriptionLabel_->setTextAlignment(TextAlignment::Center);
    descriptionLabel_->setAccessibilityIdentifier("paySmsPhone");
    contentView_->addSubview(descriptionLabel_);
    verifyCodeTextField_ = View::make<TextField>(Rect{20, 80, width - 130, 40});
    verifyCodeTextField_->setPlaceholder("请输入验证码");
    verifyCodeTextField_->setFont(Font::systemFont(14));
    verifyCodeTextField_->setKeyboardType(KeyboardType::NumberPad);
    verifyCodeTextField_->setDelegate(self);
    verifyCodeTextField_->setAccessibilityIdentifier("paySmsCodeField");
    contentView_->addSubview(verifyCodeTextField_);
    // Shared by the three buttons of the box. The handler holds the controller weakly, since the
    // controller owns the buttons, and passes the tapped control on as the sender.
    auto button = [&](const std::string& title, const std::string& identifier, Rect frame,
                      void (QVPaymentMessageValidationViewController::*action)(QVSender)) {
        auto b = View::make<Button>(frame);
        b->setTitle(title, ControlStateNormal);
        b->setTitleColor(QVColor::colorWithValue(0xFF333333), ControlStateNormal);
        b->setTitleColor(QVColor::colorWithValue(0xFFCCCCCC), ControlStateDisabled);
        b->titleLabel()->setFont(QVFont::fontSize(16));
        b->setAccessibilityIdentifier(identifier);
        b->addTarget(
            std::weak_ptr<const void>(self),
            [weak, action](Control& sender) {
                if (auto strong = weak.lock()) ((*strong).*action)(sender.shared_from_this());
            },
            ControlEventTouchUpInside);
        contentView_->addSubview(b);
        return b;
    };
    verifyCodeButton_ =
        // Wide enough for the five characters at the largest screens' font.
        button("获取验证码", "paySmsSendButton", Rect{width - 105, 80, 90, 40},
               &QVPaymentMessageValidationViewController::handleGetVerifyCodeButtonClickEvent);
    warningIndexImageView_ = View::make<ImageView>(Rect{20, 128, 14, 14});
    // The icon starts hidden to match the warning label, which has no text yet;
    // handleWarningLabelContentEvent keeps the two in step from then on.
    warningIndexImageView_->setHidden(true);
    contentView_->addSubview(warningIndexImageView_);
    warningLabel_ = View::make<Label>(Rect{38, 124, width - 58, 22});
    warningLabel_->setFont(QVFont::fontSize(12));
    warningLabel_->setTextColor(QVColor::colorWithValue(0xFFFF5A5A));
    warningLabel_->setAccessibilityIdentifier("paySmsWarning");
    contentView_->addSubview(warningLabel_);
    cancelButton_ = button("取消", "paySmsCancelButton", Rect{0, kBoxHeight - 50, width / 2, 50},
                           &QVPaymentMessageValidationViewController::handleCancelButtonClickEvent);
    certainButton_ =
        button("确定", "paySmsConfirmButton", Rect{width / 2, kBoxHeight - 50, width / 2, 50},
               &QVPaymentMessageValidationViewController::handleCertainButtonClickEvent);
    // Created last because it takes the finished content view. The begin and end editing callbacks
    // use it without a null check, so it must exist before the field can be edited.
    codeBox_ = std::make_unique<QVSmsCodeBox>(view(), contentView_);
}

void QVPaymentMessageValidationViewController::textFieldDidBeginEditing(TextField& textField) {
    (void)textField;
    codeBox_->editingBegan();
}

void QVPaymentMessageValidationViewController::textFieldDidEndEditing(TextField& textField) {
    (void)textField;
    codeBox_->editingEnded();
}

void QVPaymentMessageValidationViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    const long seconds = payCheckInfo_ ? static_cast<long>(payCheckInfo_->smsCountDownTime) : 0;
    verifyCodeButton_->setTitle(paySmsSeconds(seconds), ControlStateNormal);
    // The first code is requested without a tap. A timer object exists only while a countdown
    // runs, so coming back to the box during one does not send another code.
    if (payCheckInfo_ && !payCheckInfo_->phoneNumber.empty() && !countTimeTimer_)
        handleLoadPaySmsNetRequest();
}

void QVPaymentMessageValidationViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    verifyCodeTextField_->becomeFirstResponder();
}

// ---- Code request

void QVPaymentMessageValidationViewController::handleLoadPaySmsNetRequest() {
    // An empty order number marks the first request and goes out with resend 0. Once a reply has
    // supplied an order number, later requests carry it with resend 1, which ties them to the same
    // order.
    const std::string phone = decodedPhoneNumber();
    const long resend = orderNoString_.empty() ? 0 : 1;
    showLoadingAnimation();
    auto self =
        std::static_pointer_cast<QVPaymentMessageValidationViewController>(shared_from_this());
    // Used by the two older-protocol types. The reply comes back to qvConnectionItem, which tells
    // requests apart only by the connection type set here.
    auto send = [&](const std::string& url, const std::string& body, QVConnectionType type) {
        auto item = QVConnectionItem::connectionItem(
            url, body, std::static_pointer_cast<QVConnectionItemDelegate>(self));
        item->setConnectionType(type).setHttpHeaders(QVBaseLibCommon::httpStatistics());
        QVNetInterface::sharedNetInterface().addConnectionItem(item);
    };
    switch (type_) {
        case QVPaymentMessageValidationTypeBuy: {
            auto builder = QVLoadPaySmsBuilder::jsonBuilderWithSelfClass();
            builder->buildPostData(rechargeAmount_, payCheckInfo_ ? payCheckInfo_->buyToken : "",
                                   phone, 1, orderNoString_, resend);
            send(builder->requestURL(), builder->postData(), QVConnectionTypeLoadPaySms);
            break;
        }
        case QVPaymentMessageValidationTypeAddRate: {
            auto builder = QVPreRechargeSmsBuilder::jsonBuilderWithSelfClass();
            builder->buildPostData(rechargeAmount_, phone, orderNoString_, resend, 1);
            send(builder->requestURL(), builder->postData(), QVConnectionTypePreRechargeSms);
            break;
        }
        // This type answers through a completion block instead of the delegate, but ends in the
        // same success and error methods as the other two. The block holds the controller
        // strongly, so the controller stays alive for as long as the block does.
        case QVPaymentMessageValidationTypeSevenDays: {
            auto request = std::make_shared<QVSevenDaysQuickSendRequest>(
                paySmsDecimals(rechargeAmount_), resend, orderNoString_, 3);
            request_ = request;
            request->startRequestWithCompletionBlock(
                [self](bool failed, std::shared_ptr<QVBaseResponse> response,
                       std::optional<QVRequestError> error) {
                    self->hiddenLoadingAnimation();
                    if (!failed) {
                        auto parser = QVSevenDayPaySmsParser::jsonParserWithSelfClass();
                        parser->setDataDictionary(response ? response->data() : std::nullopt);
                        self->handleCodeReplySuccess(parser->orderNo(), parser->quickCode());
                        return;
                    }
                    // A failure without details is treated as code -1, so the error path still
                    // gets a code and a message.
                    const auto err =
                        error.value_or(QVRequestError::errorWithCode(-1, std::nullopt));
                    self->handleCodeRequestError(err.code(), err.messageForError());
                });
            break;
        }
    }
}

// Common end of all three code requests. The order number and quick code are stored first because
// resends and submits read them. Only now does the description say the code was sent, and the
// countdown starts from the wait given in the check info; with no check info it is 0, and the
// first timer callback frees the button again.
void QVPaymentMessageValidationViewController::handleCodeReplySuccess(const std::string& orderNo,
                                                                      std::int64_t quickCode) {
    orderNoString_ = orderNo;
    quickCode_ = quickCode;
    descriptionLabel_->setText(QVSmsCodeWords::kSentTo + decodedPhoneNumber());
    handleWarningLabelContentEvent("");
    verifyCodeTextField_->becomeFirstResponder();
    handleStartCountdown(payCheckInfo_ ? static_cast<long>(payCheckInfo_->smsCountDownTime) : 0);
}

// Being kicked offline ends here without a toast or a change to the box; other refusals go on to
// the failure handling.
void QVPaymentMessageValidationViewController::handleCodeRequestError(long code,
                                                                      const std::string& message) {
    if (QVPortMgr::isKickedOffline(code)) return;
    handleCodeRequestFailed(message);
}

void QVPaymentMessageValidationViewController::handleCodeRequestFailed(const std::string& message) {
    // No code went: the box says so (the toast why), and the user may ask again at once, or once
    // the server's gap is over when it refused a resend as too soon.
    if (countTimeTimer_) countTimeTimer_->setIsOpen(false);
    // The timer must be stopped and dropped before the button is set up below, as another tick
    // would disable it again. Dropping it also lets viewWillAppear ask for a code again.
    countTimeTimer_.reset();
    showTextToastView(message);
    descriptionLabel_->setText(kNotSent);
    // The refusal is recognised by its text, not by a code, so kTooSoonMessage must equal the
    // server's wording exactly.
    if (message == kTooSoonMessage) return handleStartCountdown(kServerResendGapSeconds);
    verifyCodeButton_->setEnabled(true);
    // The title depends on whether a code request has ever succeeded: without an order number it
    // offers a first send, with one a resend.
    verifyCodeButton_->setTitle(orderNoString_.empty() ? kSendTitle : kResendTitle,
                                ControlStateNormal);
}

// Differs from a refusal in that a code may be on its way. The button therefore stays locked for
// the server's gap instead of being freed at once, and the order number is left as it was, so the
// next request repeats the same resend value.
void QVPaymentMessageValidationViewController::handleCodeRequestUnanswered(
    const std::string& message) {
    showTextToastView(message);
    descriptionLabel_->setText(kMaybeSent);
    handleStartCountdown(kServerResendGapSeconds);
}

// ---- Countdown

void QVPaymentMessageValidationViewController::handleStartCountdown(long seconds) {
    // Stored before the timer opens, because each tick works out the remaining time from this
    // total. The title is set here as well, so the full count shows without waiting for the first
    // tick.
    countdownTotal_ = seconds;
    verifyCodeButton_->setEnabled(false);
    verifyCodeButton_->setTitle(paySmsSeconds(seconds), ControlStateDisabled);
    handleStartCountTimeTimerEvent();
}

void QVPaymentMessageValidationViewController::handleStartCountTimeTimerEvent() {
    // An earlier timer is closed before it is replaced; otherwise both could tick and write
    // different counts. The delegate is set before the new timer opens, so no tick is lost for
    // want of a receiver.
    if (countTimeTimer_) countTimeTimer_->setIsOpen(false);
    countTimeTimer_ = std::make_shared<QVCountTimeTimer>();
    countTimeTimer_->setTimeInterval(1);
    countTimeTimer_->setIsTimerLoopRepeate(true);
    countTimeTimer_->setDelegate(std::static_pointer_cast<QVCountTimeTimerDelegate>(
        std::static_pointer_cast<QVPaymentMessageValidationViewController>(shared_from_this())));
    countTimeTimer_->setIsOpen(true);
}

void QVPaymentMessageValidationViewController::notifyCountTimeCallBack(QVCountTimeTimer& timer,
                                                                       double timeOffset) {
    const long total = countdownTotal_;
    vCodeNumber_ = total - static_cast<long>(std::floor(timeOffset));
    if (vCodeNumber_ > 0) {
        verifyCodeButton_->setEnabled(false);
        verifyCodeButton_->setTitle(paySmsSeconds(vCodeNumber_), ControlStateDisabled);
        return;
    }
    // Closed through the reference first, because the reset on the next line may destroy the timer
    // that the reference names; it must not be used after that.
    timer.setIsOpen(false);
    countTimeTimer_.reset();
    vCodeNumber_ = payCheckInfo_ ? static_cast<long>(payCheckInfo_->smsCountDownTime) : 0;
    verifyCodeButton_->setEnabled(true);
    verifyCodeButton_->setTitle(orderNoString_.empty() ? kSendTitle : kResendTitle,
                                ControlStateNormal);
}

// ---- Buttons and typing

void QVPaymentMessageValidationViewController::handleGetVerifyCodeButtonClickEvent(QVSender) {
    // The button's own title tells a resend from a first send, so only resends are logged as
    // buy003.
    if (verifyCodeButton_->titleForState(ControlStateNormal).value_or("").find(kResendTitle) !=
        std::string::npos)
        QVBuriedPointTool::buriedPointEvent("buy", "buy003");
    if (!payCheckInfo_ || payCheckInfo_->phoneNumber.empty()) return;
    // The typed digits and any warning belong to the earlier code, so they are cleared before a
    // new one is requested.
    verifyCodeTextField_->setText("");
    handleWarningLabelContentEvent("");
    handleLoadPaySmsNetRequest();
}

// Works out the text as it would be after the edit and refuses the edit when that is too long, so
// an overlong paste is rejected whole, not cut. Positions and length are counted in UTF-16 units:
// replacing location 1, length 2 of "1234" with "9" gives "194". An accepted edit also clears the
// warning.
bool QVPaymentMessageValidationViewController::textField(TextField& textField, TextRange range,
                                                         const std::string& string) {
    const std::string after =
        platform::utf16Replace(textField.text(), range.location, range.length, string);
    if (platform::utf16Length(after) > kCodeMaxLength) return false;
    handleWarningLabelContentEvent("");
    return true;
}

// Sets the text and shows the icon only when there is some, so passing an empty string clears the
// whole warning.
void QVPaymentMessageValidationViewController::handleWarningLabelContentEvent(
    const std::string& text) {
    warningLabel_->setText(text);
    warningIndexImageView_->setHidden(text.empty());
}

// Does nothing when the box is not attached to a parent. The keyboard is put away while the field
// is still in the view tree, before the view is removed.
void QVPaymentMessageValidationViewController::handleDismissSelfViewControllerEvent() {
    if (!parentViewController()) return;
    if (verifyCodeTextField_->isFirstResponder()) verifyCodeTextField_->resignFirstResponder();
    view()->removeFromSuperview();
    removeFromParentViewController();
}

// Closes the box first and reports second, so the caller's block can show its own page or message
// without the box in the way. Detaching may release the last owner, and keep holds the object
// until the report, which may use members, has returned.
void QVPaymentMessageValidationViewController::closeAndReport(std::function<void()> report) {
    auto keep = shared_from_this();
    handleDismissSelfViewControllerEvent();
    if (report) report();
}

void QVPaymentMessageValidationViewController::handleCancelButtonClickEvent(QVSender) {
    QVBuriedPointTool::buriedPointEvent("buy", "buy004");
    // The caller always hears that the confirmation ended without a payment.
    closeAndReport([this] {
        switch (type_) {
            case QVPaymentMessageValidationTypeBuy:
                if (toastCompletion_) toastCompletion_(kCancelMessage);
                break;
            case QVPaymentMessageValidationTypeAddRate:
                // An empty code is how the caller recognises a cancel, since the confirm button
                // refuses to pass on an empty one.
                if (inputSmsCodeCompletion_) inputSmsCodeCompletion_("", orderNoString_, "");
                break;
            case QVPaymentMessageValidationTypeSevenDays:
                if (sevenDayCompletion_)
                    sevenDayCompletion_(QVSevenDaySmsPayResultCancelled,
                                        std::string(kCancelMessage));
                break;
        }
    });
}

void QVPaymentMessageValidationViewController::handleCertainButtonClickEvent(QVSender) {
    QVBuriedPointTool::buriedPointEvent("buy", "buy005");
    // Checked before anything is sent: an empty field only raises the warning, and the box stays
    // as it is.
    const std::string code = verifyCodeTextField_->text();
    if (code.empty()) {
        handleWarningLabelContentEvent(kEmptyCodeWarning);
        return;
    }
    verifyCodeTextField_->resignFirstResponder();
    switch (type_) {
        case QVPaymentMessageValidationTypeBuy:
            handleSubmitSmsBuyNetRequest();
            break;
        case QVPaymentMessageValidationTypeAddRate:
            // For this type the box submits nothing itself and stays open. The caller gets the
            // code, the order number and the phone number still in Base64, unlike the requests
            // above, which send it decoded.
            if (inputSmsCodeCompletion_)
                inputSmsCodeCompletion_(code, orderNoString_,
                                        payCheckInfo_ ? payCheckInfo_->phoneNumber : "");
            break;
        case QVPaymentMessageValidationTypeSevenDays:
            handleQuickBankCardValidationRequest();
            break;
    }
}

// ---- Submits

void QVPaymentMessageValidationViewController::handleSubmitSmsBuyNetRequest() {
    showLoadingAnimation();
    auto builder = QVSubmitSmsBuyBuilder::jsonBuilderWithSelfClass();
    // Repeats the order number and quick code from the last successful code reply, so the server
    // can match the typed code to the message it sent.
    builder->buildPostData(rechargeAmount_, payCheckInfo_ ? payCheckInfo_->buyToken : "",
                           decodedPhoneNumber(), verifyCodeTextField_->text(), 1, orderNoString_,
                           quickCode_);
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(
            std::static_pointer_cast<QVPaymentMessageValidationViewController>(
                shared_from_this())));
    item->setConnectionType(QVConnectionTypeSubmitSmsBuy)
        .setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVPaymentMessageValidationViewController::handleQuickBankCardValidationRequest() {
    // The request takes the quick code as text. 32 bytes hold a 64-bit number with its sign and
    // terminator.
    char quick[32];
    std::snprintf(quick, sizeof quick, "%ld", static_cast<long>(quickCode_));
    auto request = QVSevenDayQuickSubmitValidRequest::initProjectWithAmount(
        paySmsDecimals(rechargeAmount_), experienceGoldId_, verifyCodeTextField_->text(),
        orderNoString_, quick);
    request_ = request;
    auto self =
        std::static_pointer_cast<QVPaymentMessageValidationViewController>(shared_from_this());
    request->startRequestWithCompletionBlock([self](bool failed,
                                                    std::shared_ptr<QVBaseResponse> response,
                                                    std::optional<QVRequestError> error) {
        self->hiddenLoadingAnimation();
        // A reference to the member, not a copy. It stays valid because the completion holds self,
        // and closeAndReport holds the object again while it reports.
        auto& report = self->sevenDayCompletion_;
        if (!failed) {
            const auto data = response && response->data() ? *response->data() : nlohmann::json();
            // Fields are taken only when present with the expected type; otherwise the struct's
            // defaults stand, so an odd reply does not throw.
            QVSevenDayQuickSubmitResult info;
            if (data.is_object()) {
                if (auto it = data.find("tradeStatus"); it != data.end() && it->is_number())
                    info.tradeStatus = it->get<std::int64_t>();
                if (auto it = data.find("failedDesc"); it != data.end() && it->is_string())
                    info.failedDesc = it->get<std::string>();
                if (auto it = data.find("businessId"); it != data.end() && it->is_string())
                    info.businessId = it->get<std::string>();
            }
            // Status 1 reports success with the full result, 4 reports failure with only its
            // description, and any other value is passed on as neither, again with the full
            // result.
            self->closeAndReport([&report, info] {
                if (!report) return;
                if (info.tradeStatus == 1)
                    report(QVSevenDaySmsPayResultSuccess, info);
                else if (info.tradeStatus == 4)
                    report(QVSevenDaySmsPayResultFailed, info.failedDesc);
                else
                    report(QVSevenDaySmsPayResultOther, info);
            });
            return;
        }
        const auto err = error.value_or(QVRequestError::errorWithCode(-1, std::nullopt));
        // A network error says nothing about the code itself, so the message is shown and the box
        // stays open without a report to the caller.
        if (err.isNetError()) {
            QVToastView::sharedToastViewWithText(err.messageForError())
                ->showInView(self->view(), 1.5);
            return;
        }
        if (QVPortMgr::isKickedOffline(err.code())) return;
        const std::string message = err.messageForError();
        // The order number and quick code are kept, so the user can type another code for the same
        // order without asking for a new message.
        if (err.code() == KQVSevenDayWrongCodeError) {
            self->handleWarningLabelContentEvent(message);
            self->verifyCodeTextField_->setText("");
            self->verifyCodeTextField_->becomeFirstResponder();
            return;
        }
        // This code is reported twice with the same message, as the early result after 0.1 seconds
        // and as the late one after 1.5, and the box is not closed here. Both tasks hold the
        // controller, which therefore lives at least until the second has run. The block is looked
        // up when each task fires.
        if (err.code() == -10303) {
            platform::RunLoop::main().postDelayed(0.1, [self, message] {
                if (self->sevenDayCompletion_)
                    self->sevenDayCompletion_(QVSevenDaySmsPayResultRetryEarly, message);
            });
            platform::RunLoop::main().postDelayed(1.5, [self, message] {
                if (self->sevenDayCompletion_)
                    self->sevenDayCompletion_(QVSevenDaySmsPayResultRetryLate, message);
            });
            return;
        }
        const auto result = sevenDayResultForError(err.code());
        self->closeAndReport([&report, result, message] {
            if (report) report(result, message);
        });
    });
}

// ---- Older-protocol replies

void QVPaymentMessageValidationViewController::qvConnectionItem(
    const std::shared_ptr<QVConnectionItem>& item, const std::optional<QVNetworkError>& error) {
    // Done first because every path below, including the early returns, ends the wait.
    hiddenLoadingAnimation();
    std::optional<nlohmann::json> reply;
    if (!error && item) reply = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    const bool purchaseSubmit = item && item->connectionType() == QVConnectionTypeSubmitSmsBuy;
    // Tested before the general error handling, since a submit whose result can't be known must
    // not be shown as a plain network failure: the purchase may have gone through. Without a block
    // for this case the reply takes the ordinary paths below.
    if (purchaseSubmit && outcomeUnknownCompletion_ &&
        QVTradeOutcomeUnknown::isUnknown(error, reply)) {
        closeAndReport([this] { outcomeUnknownCompletion_(); });
        return;
    }
    // Both code requests share the handling of a lost or unreadable answer. A readable one goes on
    // to the switch, where a refusal by the server is told apart from success.
    const bool codeRequest = item && (item->connectionType() == QVConnectionTypeLoadPaySms ||
                                      item->connectionType() == QVConnectionTypePreRechargeSms);
    if (codeRequest && (error || !reply)) {
        // Dropped, late or unreadable: the server may have sent the code all the same.
        handleCodeRequestUnanswered(error && error->isNetError() ? error->errorMessage()
                                                                 : KQVRequestErrorNetMessage);
        return;
    }
    // Code requests have already returned by now, so this is left for the submit. Only network
    // errors show a message.
    if (error) {
        if (error->isNetError())
            QVToastView::sharedToastViewWithText(error->errorMessage())->showInView(view(), 1.5);
        return;
    }
    if (!item || !reply) return;
    switch (item->connectionType()) {
        case QVConnectionTypeLoadPaySms:
            handleLoadPaySmsSuccessEvent(*reply);
            break;
        case QVConnectionTypePreRechargeSms:
            handlePreRechargeSmsSuccessEvent(*reply);
            break;
        case QVConnectionTypeSubmitSmsBuy:
            handleSubmitSmsBuySuccessEvent(*reply);
            break;
        default:
            break;
    }
}

namespace {

// Reads a code reply into its parser; false (after the toast) when it is another type's.
template <class Parser>
bool readPaySmsCodeReply(QVPaymentMessageValidationViewController& screen, Parser& parser,
                         const nlohmann::json& reply, QVConnectionType type) {
    // The data has to be set before the type is read, as the check compares the type found in this
    // reply with the one requested.
    parser.setSourceData(reply);
    if (parser.type() == type) return true;
    screen.showConnectTypeNotMatchToastView();
    return false;
}

}  // namespace

void QVPaymentMessageValidationViewController::handleLoadPaySmsSuccessEvent(
    const nlohmann::json& reply) {
    // A reply of the wrong type has already been announced by the helper, so it just stops here.
    // Success and refusal join the path shared with the seven-day request; a refusal without a
    // message is passed on with an empty text.
    auto parser = QVLoadPaySmsParser::jsonParserWithSelfClass();
    if (!readPaySmsCodeReply(*this, *parser, reply, QVConnectionTypeLoadPaySms)) return;
    if (parser->isSuccess()) return handleCodeReplySuccess(parser->orderNo(), parser->quickCode());
    handleCodeRequestError(static_cast<long>(parser->error()), parser->message().value_or(""));
}

void QVPaymentMessageValidationViewController::handlePreRechargeSmsSuccessEvent(
    const nlohmann::json& reply) {
    // Same steps as the buy type with this type's own parser, so both end in the same stored order
    // number, quick code and countdown.
    auto parser = QVPreRechargeSmsParser::jsonParserWithSelfClass();
    if (!readPaySmsCodeReply(*this, *parser, reply, QVConnectionTypePreRechargeSms)) return;
    if (parser->isSuccess()) return handleCodeReplySuccess(parser->orderNo(), parser->quickCode());
    handleCodeRequestError(static_cast<long>(parser->error()), parser->message().value_or(""));
}

void QVPaymentMessageValidationViewController::handleSubmitSmsBuySuccessEvent(
    const nlohmann::json& reply) {
    auto parser = QVSubmitSmsBuyParser::jsonParserWithSelfClass();
    parser->setSourceData(reply);
    // A reply that names another type can't be read as a result of this purchase, so the box
    // closes and the caller gets the no-response text.
    if (parser->type() != QVConnectionTypeSubmitSmsBuy) {
        closeAndReport([this] {
            if (toastCompletion_) toastCompletion_(kNoResponseMessage);
        });
        return;
    }
    if (parser->isSuccess()) {
        // Copied into locals and captured by value, so the report does not depend on the parser.
        auto rows = parser->handleResultItemList;
        auto activity = parser->activityItem;
        auto share = parser->buySubmitBuyResultShareInfo;
        auto result = parser->resultItem;
        auto sevenDays = parser->sevenDayBtnInfo;
        closeAndReport([this, rows, activity, share, result, sevenDays] {
            if (successCompletion_) successCompletion_(rows, activity, share, result, sevenDays);
        });
        return;
    }
    const auto code = parser->error();
    const std::string message = parser->message().value_or("");
    // Three kinds of refusal: this one closes the box and hands the message over as a toast, a
    // wrong code keeps the box open with an emptied field, and the rest close it with a failure
    // title. Being kicked offline matches none of them and changes nothing here.
    if (code == KQVPaySmsSubmitToastError) {
        closeAndReport([this, message] {
            if (toastCompletion_) toastCompletion_(message);
        });
    } else if (code == KQVPaySmsSubmitWrongCodeError) {
        handleWarningLabelContentEvent(message);
        verifyCodeTextField_->setText("");
        verifyCodeTextField_->becomeFirstResponder();
    } else if (!QVPortMgr::isKickedOffline(code)) {
        // The failure page always has a text: the first row's title, else the server's.
        const auto& rows = parser->handleResultItemList;
        // The first row is checked for null and for an empty title before it is used. With no
        // rows, or a first row without a title, the server's message becomes the title.
        const std::string title = !rows.empty() && rows.front() && !rows.front()->title.empty()
                                      ? rows.front()->title
                                      : message;
        closeAndReport([this, title] {
            if (failureCompletion_) failureCompletion_(title);
        });
    }
}
