/*
 * Shows a modal card that orders an SMS code, counts down to the next permitted resend and hands
 * the typed code to a delegate. Attaching the sheet builds its views; half a second later it
 * creates the timer and, for a non-zero code type, sends the first request. A send restarts the
 * countdown, timer ticks repaint the resend button, and replies change the status line alone, so
 * the two run independently. The sheet neither verifies the code nor closes itself: the delegate
 * does the check and calls the removal method.
 */
#include "QVFindPassword/View/PayActionViewController.h"

#include <algorithm>
#include <cmath>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVJsonProtocol/QVAuthCodeRequestBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVImage.h"
#include "QVBaseUI/QVSmsCodeBox.h"
#include "QVBaseUI/QVToastView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextUtil.h"
#include "platform/ui/Keyboard.h"

using namespace platform::ui;

namespace {
constexpr std::uint32_t kPayActionGold = 0xFF976A01;
constexpr double kPayActionCardWidth = 300;
constexpr double kPayActionCardHeight = 220;
constexpr double kPayActionKeyboardGap = 6;

std::shared_ptr<PayActionViewController> payActionSelf(PayActionViewController* sheet) {
    return std::static_pointer_cast<PayActionViewController>(sheet->shared_from_this());
}

// Connects a control event to a sheet action; the control holds the sheet weakly.
void connectPayAction(Control& control, PayActionViewController* sheet,
                      void (PayActionViewController::*action)(QVSender), unsigned events) {
    // The sheet owns these controls, so a strong capture in their handlers would keep both alive
    // for good.
    std::weak_ptr<PayActionViewController> weak = payActionSelf(sheet);
    control.addTarget(
        std::weak_ptr<const void>(weak.lock()),
        [weak, action](Control& sender) {
            // The strong pointer must last through the call: cancelling makes the delegate drop
            // its reference, which could otherwise destroy the sheet in the middle of its own
            // action.
            if (auto strong = weak.lock())
                ((*strong).*action)(std::static_pointer_cast<View>(sender.shared_from_this()));
        },
        events);
}

std::string countDownTitle(long seconds) { return std::to_string(seconds) + "秒后重发"; }
}  // namespace

// The timer is null if the sheet goes before its delayed start. It is switched off explicitly,
// because dropping this reference stops nothing while someone else holds the timer.
PayActionViewController::~PayActionViewController() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(this);
    if (timer_) timer_->setIsOpen(false);
    timer_.reset();
}

std::shared_ptr<PayActionViewController> PayActionViewController::initAndShowInParentViewController(
    const std::shared_ptr<ViewController>& parentViewController,
    std::weak_ptr<PayActionViewControllerDelegate> delegate, std::uint64_t codeType,
    std::optional<std::string> title) {
    auto sheet = ViewController::make<PayActionViewController>();
    // The fields are filled before the first view() call, because that call loads the view and
    // setupSubviews reads the title.
    sheet->title_ = std::move(title);
    sheet->codeType_ = codeType;
    sheet->delegate_ = std::move(delegate);
    // Without a parent the caller gets a configured sheet whose view has not been loaded or shown.
    if (!parentViewController) return sheet;
    auto parentView = parentViewController->view();
    sheet->view()->setFrame(parentView->frame());
    sheet->view()->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Containment order matters: the child is registered before its view is added, and didMove
    // closes the sequence once the appearance calls have run.
    parentViewController->addChildViewController(sheet);
    parentView->addSubview(sheet->view());
    sheet->beginAppearanceTransition(true, false);
    sheet->endAppearanceTransition();
    sheet->didMoveToParentViewController(parentViewController.get());
    return sheet;
}

void PayActionViewController::removePayActionViewFromParentViewController() {
    // A sheet that is not attached has nothing to undo, so a repeated call does nothing. The steps
    // below mirror the attachment in reverse.
    if (!parentViewController()) return;
    willMoveToParentViewController(nullptr);
    view()->removeFromSuperview();
    removeFromParentViewController();
}

void PayActionViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setupSubviews();
}

void PayActionViewController::setupSubviews() {
    auto root = view();
    root->setBackgroundColor(Color::darkGray().withAlpha(0.4));
    root->setAccessibilityIdentifier("payActionView");
    const auto bounds = root->bounds();
    // Centred across and 60 points above the middle: in a 375 by 667 view the card starts at x
    // 37.5 and y 163.5. The flexible side margins keep it centred when the frame is set after
    // loading.
    backgroundView_ = View::make<View>(Rect{(bounds.size.width - kPayActionCardWidth) / 2,
                                            (bounds.size.height - kPayActionCardHeight) / 2 - 60,
                                            kPayActionCardWidth, kPayActionCardHeight});
    backgroundView_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin);
    backgroundView_->setBackgroundColor(Color::white());
    backgroundView_->layer().setCornerRadius(5);
    backgroundView_->layer().setMasksToBounds(true);
    root->addSubview(backgroundView_);

    textTitle_ = View::make<Label>(Rect{15, 15, kPayActionCardWidth - 30, 24});
    textTitle_->setText(title_.value_or(KQVPayActionDefaultTitle));
    textTitle_->setFont(QVFont::fontBoldSize(17));
    textTitle_->setTextColor(QVColor::colorWithValue(0xFF333333));
    textTitle_->setTextAlignment(TextAlignment::Center);
    textTitle_->setAccessibilityIdentifier("payActionTitle");
    backgroundView_->addSubview(textTitle_);

    textTelTitle_ = View::make<Label>(Rect{15, 48, kPayActionCardWidth - 30, 20});
    // Said sent only once the server answered that it went.
    textTelTitle_->setText(std::string(QVSmsCodeWords::kWillSendTo) + "您手机号 " +
                           maskedPhoneNumber(QVUserAccount::sharedUserAccount().phoneNumber()));
    textTelTitle_->setFont(QVFont::fontSize(13));
    textTelTitle_->setTextColor(QVColor::colorWithValue(0xFF999999));
    textTelTitle_->setTextAlignment(TextAlignment::Center);
    backgroundView_->addSubview(textTelTitle_);

    imgCodeBg_ = View::make<ImageView>(Rect{15, 84, 170, 44});
    imgCodeBg_->layer().setCornerRadius(3);
    imgCodeBg_->layer().setMasksToBounds(true);
    imgCodeBg_->layer().setBorderWidth(0.5);
    imgCodeBg_->layer().setBorderColor(Color::lightGray());
    backgroundView_->addSubview(imgCodeBg_);

    // Inset ten points on each side of the bordered box behind it, so typed text does not touch
    // the border.
    textFieldCode_ = View::make<TextField>(Rect{25, 84, 150, 44});
    textFieldCode_->setPlaceholder("请输入验证码");
    textFieldCode_->setKeyboardType(KeyboardType::NumberPad);
    textFieldCode_->setAccessibilityIdentifier("payActionCodeField");
    textFieldCode_->setDelegate(payActionSelf(this));
    backgroundView_->addSubview(textFieldCode_);

    btnSentCode_ = View::make<Button>(Rect{195, 84, kPayActionCardWidth - 210, 44});
    btnSentCode_->layer().setCornerRadius(3);
    btnSentCode_->layer().setMasksToBounds(true);
    btnSentCode_->layer().setBorderWidth(0.5);
    btnSentCode_->layer().setBorderColor(Color::lightGray());
    btnSentCode_->setTitle(countDownTitle(kCountDownSeconds), ControlStateNormal);
    btnSentCode_->setTitleColor(Color::lightGray(), ControlStateNormal);
    btnSentCode_->setTitleColor(Color::white(), ControlStateHighlighted);
    btnSentCode_->titleLabel()->setFont(QVFont::fontSize(13));
    btnSentCode_->setBackgroundImage(QVImage::imageWithColor(Color::white()), ControlStateNormal);
    btnSentCode_->setBackgroundImage(
        QVImage::imageWithColor(QVColor::colorWithValue(kPayActionGold)), ControlStateHighlighted);
    // Starts disabled with a full countdown on it because the first code is ordered automatically,
    // not by a tap.
    btnSentCode_->setEnabled(false);
    btnSentCode_->setAccessibilityIdentifier("payActionSendCodeButton");
    connectPayAction(*btnSentCode_, this, &PayActionViewController::btnSentCode,
                     ControlEventTouchUpInside);
    backgroundView_->addSubview(btnSentCode_);

    const double half = kPayActionCardWidth / 2;
    btnCancel_ = View::make<Button>(Rect{0, kPayActionCardHeight - 50, half, 50});
    btnCancel_->setTitle("取消", ControlStateNormal);
    btnCancel_->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateNormal);
    btnCancel_->setAccessibilityIdentifier("payActionCancelButton");
    connectPayAction(*btnCancel_, this, &PayActionViewController::btnCancel,
                     ControlEventTouchUpInside);
    backgroundView_->addSubview(btnCancel_);

    btnSelectB_ = View::make<Button>(Rect{half, kPayActionCardHeight - 50, half, 50});
    btnSelectB_->setTitle("确定", ControlStateNormal);
    btnSelectB_->setTitleColor(QVColor::colorWithValue(kPayActionGold), ControlStateNormal);
    btnSelectB_->setTitleColor(Color::lightGray(), ControlStateDisabled);
    btnSelectB_->setEnabled(false);
    btnSelectB_->setAccessibilityIdentifier("payActionConfirmButton");
    connectPayAction(*btnSelectB_, this, &PayActionViewController::btnSelect,
                     ControlEventTouchUpInside);
    backgroundView_->addSubview(btnSelectB_);

    // The number pad has no return key, so this bar supplies one. Its right item calls btnSelect
    // directly and ignores the confirm button's disabled state, which is why btnSelect checks for
    // an empty code itself.
    textInputBar_ = View::make<QVTextInputBar>(Rect{0, 0, bounds.size.width, 35});
    auto self = payActionSelf(this);
    textInputBar_->setLeftBarItemText("取消", self,
                                      &PayActionViewController::handleTextInputBarCancelEvent);
    textInputBar_->setRightBarItemText("确定", self, &PayActionViewController::btnSelect);
    textInputBar_->setTextField(textFieldCode_);
    textFieldCode_->setInputAccessoryView(textInputBar_);
    connectPayAction(*textFieldCode_, this, &PayActionViewController::textFieldCodeChange,
                     ControlEventEditingChanged);

    // Recorded before any keyboard move, so later placements start from the resting position and
    // do not add up.
    cardRestY_ = backgroundView_->frame().y();
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver<PayActionViewController>(
        self, KeyboardWillShowNotification,
        [](PayActionViewController& sheet, const platform::Notification& note) {
            // The notification is posted for other fields' keyboards too, so the card moves just
            // for its own.
            if (!sheet.textFieldCode_ || !sheet.textFieldCode_->isFirstResponder()) return;
            const Rect keyboard =
                keyboardRectFromUserInfo(note.userInfo, KeyboardFrameEndUserInfoKey);
            if (!keyboard.isEmpty()) sheet.placeCardForKeyboard(keyboard.minY());
        });
    center.addObserver<PayActionViewController>(
        self, KeyboardWillHideNotification,
        [](PayActionViewController& sheet, const platform::Notification&) {
            // A negative top stands for no keyboard and returns the card to rest.
            sheet.placeCardForKeyboard(-1);
        });

    std::weak_ptr<PayActionViewController> weak = self;
    // Holding the sheet weakly means that one closed within the half second orders no SMS. Until
    // this runs timer_ is null, hence the checks elsewhere, and it must be set before btnSentCode,
    // which starts it.
    platform::RunLoop::main().postDelayed(0.5, [weak] {
        auto sheet = weak.lock();
        if (!sheet) return;
        sheet->timer_ = std::make_shared<QVCountTimeTimer>();
        sheet->timer_->setDelegate(std::static_pointer_cast<QVCountTimeTimerDelegate>(sheet));
        sheet->timer_->setTimeInterval(1);
        if (sheet->codeType_ != 0) {
            sheet->btnSentCode(nullptr);
            sheet->textFieldCode_->becomeFirstResponder();
        }
    });
}

// Example for a full-screen sheet with the card resting at 163.5: a keyboard top of 350 gives 350
// - 6 - 220 = 124, so the card rises to 124. A top of 400 gives 174, below the rest position, so
// it stays. A top of 220 gives -6, and the status bar limit of 20 applies.
void PayActionViewController::placeCardForKeyboard(double keyboardTop) {
    if (!backgroundView_) return;
    Rect card = backgroundView_->frame();
    double y = cardRestY_;
    if (keyboardTop >= 0) {
        // In the sheet's view: the keyboard's top (window coordinates) and the status bar.
        const double top = view()->convertRectFromView(Rect{0, keyboardTop, 1, 1}, nullptr).y();
        const double statusBar = view()->convertRectFromView(Rect{0, 20, 1, 1}, nullptr).y();
        const double fit = top - kPayActionKeyboardGap - card.height();
        y = std::min(cardRestY_, std::max(statusBar, fit));
    }
    // Repeated keyboard notifications with the same result start no new animation.
    if (y == card.y()) return;
    card.origin.y = y;
    View::animateWithDuration(0.25, [box = backgroundView_, card] { box->setFrame(card); });
}

// On the first appearance the timer does not exist yet; the delayed start opens it through
// btnSentCode.
void PayActionViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (timer_) timer_->setIsOpen(true);
}

void PayActionViewController::touchesBegan(const std::vector<Touch>& touches) {
    ViewController::touchesBegan(touches);
    if (textFieldCode_) textFieldCode_->resignFirstResponder();
}

std::string PayActionViewController::maskedPhoneNumber(const std::string& phoneNumber) {
    // Session numbers have eleven digits; a shorter one is shown as it is.
    if (phoneNumber.size() < 7) return phoneNumber;
    std::string masked = phoneNumber;
    // Keeps the first three characters and hides the next four, which is why seven is the shortest
    // length masked: "12345678901" becomes "123****8901".
    masked.replace(3, 4, "****");
    return masked;
}

// ---- Sending and the countdown

void PayActionViewController::showSendButtonCounting(long seconds) {
    // Colours are set again on each tick because the previous countdown may have ended in the gold
    // resend state.
    btnSentCode_->setTitleColor(Color::lightGray(), ControlStateNormal);
    btnSentCode_->layer().setBorderColor(Color::lightGray());
    btnSentCode_->setTitle(countDownTitle(seconds), ControlStateNormal);
    btnSentCode_->setEnabled(false);
}

// Serves both the resend tap and the automatic first send, which passes a null sender. The button
// is disabled before the request is queued, so a quick second tap cannot order another code.
void PayActionViewController::btnSentCode(QVSender) {
    view();
    ++vCodeTimes_;
    showSendButtonCounting(kCountDownSeconds);
    if (timer_) timer_->setIsOpen(true);
    netQVAuthCodeRequestBuilder();
}

void PayActionViewController::notifyCountTimeCallBack(QVCountTimeTimer& timer, double timeOffset) {
    // Rounding the elapsed time down keeps each number up for its full second: with a 60-second
    // countdown, 12.7 elapsed leaves 48. A late tick that lands past the end gives zero or less
    // and also finishes the countdown.
    vCodeNumber_ = kCountDownSeconds - static_cast<long>(std::floor(timeOffset));
    if (vCodeNumber_ > 0) {
        showSendButtonCounting(vCodeNumber_);
        return;
    }
    vCodeNumber_ = kCountDownSeconds;
    btnSentCode_->setTitle("重发验证码", ControlStateNormal);
    btnSentCode_->setTitleColor(QVColor::colorWithValue(kPayActionGold), ControlStateNormal);
    btnSentCode_->layer().setBorderColor(QVColor::colorWithValue(kPayActionGold));
    btnSentCode_->setEnabled(true);
    timer.setIsOpen(false);
}

void PayActionViewController::netQVAuthCodeRequestBuilder() {
    auto builder = QVAuthCodeRequestBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(QVUserAccount::sharedUserAccount().phoneNumber(), std::nullopt,
                           std::nullopt, codeType_, 1);
    auto item = QVConnectionItem::connectionItem(
        builder->requestURL(), builder->postData(),
        std::static_pointer_cast<QVConnectionItemDelegate>(payActionSelf(this)));
    // The type marks the item so that qvConnectionItem can recognise its reply.
    item->setConnectionType(QVConnectionTypeSendAuthCode)
        .setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

// Translates the result into the status line: possibly sent when the outcome is unknown, sent on
// success, not sent on a refusal. It leaves the timer and the resend button alone.
void PayActionViewController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                               const std::optional<QVNetworkError>& error) {
    // No answer: the code may have gone; the countdown holds the resend past the server's gap.
    const bool codeRequest = item && item->connectionType() == QVConnectionTypeSendAuthCode;
    if (error) {
        if (codeRequest) textTelTitle_->setText(QVSmsCodeWords::kMaybeSent);
        if (error->isNetError())
            QVToastView::sharedToastViewWithText(error->errorMessage())->showInView(view(), 1.5);
        return;
    }
    // Also covers a null item, so the item can be dereferenced below.
    if (!codeRequest) return;
    auto reply = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    // The server answered but its verdict cannot be read, so the line says the same as after a
    // transport error.
    if (!reply) {
        textTelTitle_->setText(QVSmsCodeWords::kMaybeSent);
        return;
    }
    QVJsonParser parser;
    parser.setSourceData(*reply);
    if (parser.type() != QVConnectionTypeSendAuthCode) {
        QVToastView::sharedToastViewWithText("您请求的服务暂无响应")->showInView(view(), 3);
        return;
    }
    // A sent code is said sent; a refusal says none went and why, and the countdown goes on
    // either way.
    if (QVPortMgr::isKickedOffline(parser.error())) return;
    if (parser.isSuccess()) {
        textTelTitle_->setText("验证码已发送至您手机号 " +
                               maskedPhoneNumber(QVUserAccount::sharedUserAccount().phoneNumber()));
        return;
    }
    textTelTitle_->setText(QVSmsCodeWords::kNotSent);
    QVToastView::sharedToastViewWithText(parser.message().value_or(""))->showInView(view(), 1.5);
}

// ---- Typing and confirming

bool PayActionViewController::textField(TextField& field, TextRange range,
                                        const std::string& string) {
    // Works out the length the edit would produce: with 4 characters typed, replacing 2 by 3 gives
    // 5. An edit that goes over the limit is refused whole, not cut short.
    const std::size_t current = platform::utf16Length(field.text());
    // The clamp keeps the unsigned subtraction below from wrapping when the range is longer than
    // the text.
    const std::size_t removed = std::min(range.length, current);
    const std::size_t resulting = current - removed + platform::utf16Length(string);
    return resulting <= kCodeMaxLength;
}

// Any non-empty text enables confirming; the code's length is left to the server.
void PayActionViewController::textFieldCodeChange(QVSender) {
    btnSelectB_->setEnabled(!textFieldCode_->text().empty());
}

// The code is copied before the delegate runs, so later changes to the field cannot affect it. If
// the delegate is gone, nothing is sent.
void PayActionViewController::btnSelect(QVSender) {
    textFieldCode_->resignFirstResponder();
    const std::string code = textFieldCode_->text();
    if (code.empty()) return;
    if (auto d = delegate()) d->verificationCode(code);
}

// The delegate call stays last because it may detach the sheet; the keyboard has to be dropped
// while the field is still on screen.
void PayActionViewController::btnCancel(QVSender) {
    textFieldCode_->resignFirstResponder();
    if (auto d = delegate()) d->cancel();
}

// This cancel closes the keyboard and leaves the sheet open, unlike btnCancel. A null sender fails
// the cast and does nothing.
void PayActionViewController::handleTextInputBarCancelEvent(QVSender sender) {
    if (std::dynamic_pointer_cast<Button>(sender)) textFieldCode_->resignFirstResponder();
}
