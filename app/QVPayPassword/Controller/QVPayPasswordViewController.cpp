/*
 * Shows a payment password dialog as a child of another screen and turns six typed digits into a
 * pay token, a hash handed to the caller, or an alert. The text view's change block starts
 * payPasswordNetRequest, which hashes and clears the digits, then either calls the buy callback or
 * sends an RSA-encrypted check whose reply returns through qvConnectionItem to handleCheckReply.
 * The check type set before the view loads steers the title, the amount rows, the route of the
 * hash and the analytics events. Blocks given to views, alerts, notifications and the run loop
 * hold the dialog weakly, while handlers that run callbacks or remove the dialog keep a strong
 * reference until they end.
 */
#include "QVPayPassword/Controller/QVPayPasswordViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVPayPassword/Model/QVCheckPaymentPwdRequests.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

using namespace platform::ui;

namespace {

constexpr double kWaitingToastDelay = 1.5;
constexpr double kMessageToastDelay = 1.5;
constexpr double kNoResponseToastDelay = 3;
constexpr double kDismissAfterForgetDelay = 0.2;
// Panel geometry.
constexpr double kPanelMargin = 27;
constexpr double kTitleHeight = 50;
constexpr double kBoxMargin = 15;
constexpr double kBottomSpace = 20;

// Picks the tighter gaps and smaller title font in applyCheckTypeLayout and layoutPanel; only the
// two listed size types count as small.
bool isSmallScreen() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    return type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S;
}

// Check types whose dialog shows the identity title and no amount.
bool showsVerifyTitle(QVCheckPaymentPwdType type) {
    // The numbers are QVCheckPaymentPwdType values. A type added here loses its action, amount and
    // fee rows as well, because applyCheckTypeLayout marks it amountless.
    switch (type) {
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 22:
        case 23:
        case 24:
        case 29:
            return true;
        default:
            return false;
    }
}

// The dialog's own view: the panel follows every change of its size.
class QVPayPasswordDialogRootView : public View {
  public:
    using View::View;
    // Set by loadView to call layoutPanel; while it is empty, a layout pass does only the base
    // class work.
    std::function<void()> onLayout;
    void layoutSubviews() override {
        View::layoutSubviews();
        if (onLayout) onLayout();
    }
};

// The controller must already be owned by a shared_ptr, since shared_from_this throws otherwise;
// so this can't be called from the constructor or destructor.
std::weak_ptr<QVPayPasswordViewController> weakPayPasswordDialog(QVPayPasswordViewController* vc) {
    return std::static_pointer_cast<QVPayPasswordViewController>(vc->shared_from_this());
}

}  // namespace

QVPayPasswordViewController::QVPayPasswordViewController() = default;

// The connection item is removed by raw delegate pointer because shared_from_this no longer works
// during destruction. The cast picks the delegate base, whose address may differ from that of the
// controller itself.
QVPayPasswordViewController::~QVPayPasswordViewController() {
    QVNetInterface::sharedNetInterface().removeConnectionItem(
        static_cast<const QVConnectionItemDelegate*>(this));
}

// Attaches the dialog in the usual child controller order: add the child, add its view, then
// report the move. A null screen leaves everything untouched.
void QVPayPasswordViewController::showInViewController(
    const std::shared_ptr<ViewController>& screen) {
    if (!screen) return;
    // Keeps the dialog alive through the call and hands shared ownership to the screen, which
    // holds it until dismissSelfViewController removes it.
    auto self = shared_from_this();
    screen->addChildViewController(self);
    view()->setFrame(screen->view()->bounds());
    view()->setBackgroundColor(Color::clear());
    // Over a screen already on view the dialog gets its appearance calls here, as the phone
    // gives them when the view joins a window; otherwise the screen forwards them.
    const bool appearNow = screen->isAppeared();
    // The begin and end calls must enclose addSubview and be skipped together, or the appearance
    // state would be left half way. The parent is set before the end call, so the analytics in
    // viewDidAppear can already look it up.
    if (appearNow) beginAppearanceTransition(true, false);
    screen->view()->addSubview(view());
    didMoveToParentViewController(screen.get());
    if (appearNow) endAppearanceTransition();
    // Lays out at once, so the panel has its frame for this screen's bounds when the method
    // returns.
    view()->layoutIfNeeded();
}

// ---- Appearance

void QVPayPasswordViewController::loadView() {
    auto root = View::make<QVPayPasswordDialogRootView>(Screen::mainScreen().bounds());
    root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    auto weak = weakPayPasswordDialog(this);
    // The controller owns the root view and the view owns this block, so a strong capture would
    // form a cycle and neither would be freed.
    root->onLayout = [weak] {
        if (auto self = weak.lock()) self->layoutPanel();
    };
    setView(root);
}

void QVPayPasswordViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    buildViews();
    applyCheckTypeLayout();

    auto weak = weakPayPasswordDialog(this);
    // The text view's block is the only trigger of the password check here; there is no confirm
    // button.
    payPasswordTextView_->setTextInputChangeBlock([weak](const std::string&) {
        if (auto self = weak.lock()) self->payPasswordNetRequest();
    });
    // Puts the input field away when the app goes to the background. Only the field is touched:
    // the dialog stays attached and isShowPopPasswordView_ keeps its value.
    backgroundObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
        ApplicationDidEnterBackgroundNotification, [weak](const platform::Notification&) {
            auto self = weak.lock();
            if (self && self->payPasswordTextView_) {
                self->payPasswordTextView_->setIsShowTextField(false);
            }
        });
}

// Creates the views with mostly empty frames and fixed styles. Texts that depend on the check type
// come from applyCheckTypeLayout and positions from layoutPanel, so viewDidLoad must call this
// before either of them.
void QVPayPasswordViewController::buildViews() {
    const auto bounds = view()->bounds();
    // Dim the screen below; the dialog's own view stays clear.
    backgroundView_ = View::make<View>(bounds);
    backgroundView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    backgroundView_->setBackgroundColor(Color{0, 0, 0, 0.5});
    view()->addSubview(backgroundView_);

    passwordView_ = View::make<View>(Rect{});
    passwordView_->setBackgroundColor(Color::white());
    passwordView_->layer().setCornerRadius(5);
    passwordView_->setClipsToBounds(true);
    passwordView_->setAccessibilityIdentifier("payPasswordPanel");
    view()->addSubview(passwordView_);

    titleLabel_ = View::make<Label>(Rect{});
    titleLabel_->setText(kDefaultTitle);
    titleLabel_->setFont(Font::systemFont(17));
    titleLabel_->setTextColor(QVColor::colorWithValue(0xFF333333));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setAccessibilityIdentifier("payPasswordTitleLabel");
    passwordView_->addSubview(titleLabel_);

    closeButton_ = View::make<Button>(Rect{});
    closeButton_->setTitle("✕", ControlStateNormal);
    closeButton_->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateNormal);
    closeButton_->titleLabel()->setFont(Font::systemFont(18));
    closeButton_->setAccessibilityIdentifier("payPasswordCloseButton");
    auto weak = weakPayPasswordDialog(this);
    // The target is passed as a weak pointer and the block captures weakly too, so the button,
    // which the dialog owns, doesn't keep the dialog alive.
    closeButton_->addTarget(
        std::weak_ptr<const void>(shared_from_this()),
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleCloseButtonEvent(sender.shared_from_this());
        },
        ControlEventTouchUpInside);
    passwordView_->addSubview(closeButton_);

    lineView_ = View::make<View>(Rect{});
    lineView_->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    passwordView_->addSubview(lineView_);

    actionLabel_ = View::make<Label>(Rect{});
    actionLabel_->setFont(Font::systemFont(14));
    actionLabel_->setTextColor(QVColor::colorWithValue(0xFF666666));
    actionLabel_->setTextAlignment(TextAlignment::Center);
    actionLabel_->setAccessibilityIdentifier("payPasswordActionLabel");
    passwordView_->addSubview(actionLabel_);

    amountLabel_ = View::make<Label>(Rect{});
    amountLabel_->setFont(Font::systemFont(28));
    amountLabel_->setTextColor(QVColor::colorWithValue(0xFF333333));
    amountLabel_->setTextAlignment(TextAlignment::Center);
    amountLabel_->setAccessibilityIdentifier("payPasswordAmountLabel");
    passwordView_->addSubview(amountLabel_);

    feeLabel_ = View::make<Label>(Rect{});
    feeLabel_->setFont(Font::systemFont(12));
    feeLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
    feeLabel_->setTextAlignment(TextAlignment::Center);
    feeLabel_->setAccessibilityIdentifier("payPasswordFeeLabel");
    // Hidden by default, because layoutPanel reserves a row for the fee only when the label is
    // visible; applyCheckTypeLayout shows it for withdrawals.
    feeLabel_->setHidden(true);
    passwordView_->addSubview(feeLabel_);

    const double panelWidth = bounds.size.width - 2 * kPanelMargin;
    const double boxWidth = panelWidth - 2 * kBoxMargin;
    // A height of one sixth of the width makes each of the six boxes square. layoutPanel repeats
    // the same sums whenever the size changes, so both places must stay in step.
    payPasswordTextView_ = View::make<QVPayPasswordTextView>(Rect{0, 0, boxWidth, boxWidth / 6});
    payPasswordTextView_->setAccessibilityIdentifier("payPasswordTextView");
    passwordView_->addSubview(payPasswordTextView_);
}

// Fills the texts and decides which rows exist, using the check type, action, amount and fee as
// they stand when viewDidLoad runs.
void QVPayPasswordViewController::applyCheckTypeLayout() {
    const bool small = isSmallScreen();
    actionLabel_->setText(actionType_);
    if (!amountText_.empty()) {
        AttributedString amount(amountText_, TextAttributes{.font = amountLabel_->font()});
        if (auto pos = amountText_.find("元"); pos != std::string::npos) {
            // find gives a byte offset, but text ranges count UTF-16 units. For "1万元" the unit
            // sign is at byte 4, since 万 takes three bytes, yet at UTF-16 offset 2; the range is
            // then start 2, length 1.
            const std::size_t start = utf16OffsetForUtf8(amountText_, pos);
            amount.addAttributes(TextAttributes{.font = Font::boldSystemFont(16)},
                                 TextRange{start, utf16Length("元")});
        }
        amountLabel_->setAttributedText(amount);
    }

    isAmountless_ = false;
    // Tested before showsVerifyTitle, so this type drops the amount rows but keeps the default
    // title and font.
    if (checkPaymentPwdType_ == QVCheckPaymentPwdTypeCreditCardRepayCancel) {
        isAmountless_ = true;
    } else if (showsVerifyTitle(checkPaymentPwdType_)) {
        titleLabel_->setText(kVerifyTitle);
        titleLabel_->setFont(Font::systemFont(small ? 13 : 15));
        isAmountless_ = true;
    }
    if (checkPaymentPwdType_ == QVCheckPaymentPwdTypeWithdrawal) {
        feeLabel_->setText(feeDescription_);
        feeLabel_->setHidden(false);
    }

    // Must come after the texts and the fee label are set, since it overrides both: an amountless
    // type shows no fee whatever the steps above did.
    if (isAmountless_) {
        actionLabel_->setText("");
        amountLabel_->setText("");
        actionLabel_->setHidden(true);
        amountLabel_->setHidden(true);
        feeLabel_->setHidden(true);
    }
    // Comes last because the height depends on isAmountless_ and on whether the fee label is
    // hidden, both settled just above.
    layoutPanel();
}

// Stacks the rows by moving y down, then uses the final y as the panel height. For a view 375 wide
// on a larger screen, the panel is 321 wide and the boxes 291 by 48.5. With an amount and no fee,
// y runs 50, 65, 93, 137 and ends at 205.5; an amountless dialog ends at 148.5.
void QVPayPasswordViewController::layoutPanel() {
    // The root view may be laid out before buildViews has run, when there is no panel yet to
    // place.
    if (!passwordView_) return;
    const bool small = isSmallScreen();
    const double width = view()->bounds().size.width;
    const double panelWidth = width - 2 * kPanelMargin;
    const double boxWidth = panelWidth - 2 * kBoxMargin;
    const double boxHeight = boxWidth / 6;
    // Title row, then action, amount and fee, then the boxes.
    double y = 0;
    // The title leaves 44 points free on both sides, not just beside the close button, so its
    // centred text is centred in the whole panel.
    titleLabel_->setFrame(Rect{44, y, panelWidth - 88, kTitleHeight});
    closeButton_->setFrame(Rect{0, y, 44, kTitleHeight});
    y += kTitleHeight;
    lineView_->setFrame(Rect{0, y, panelWidth, 0.5});
    if (isAmountless_) {
        y += small ? 20 : 30;
    } else {
        y += small ? 10 : 15;
        actionLabel_->setFrame(Rect{kBoxMargin, y, boxWidth, 20});
        y += 20 + (small ? 5 : 8);
        amountLabel_->setFrame(Rect{kBoxMargin, y, boxWidth, 34});
        y += 34 + (small ? 5 : 10);
        // A hidden fee label takes no space; a visible one makes the panel 26 points taller, or 21
        // on a small screen.
        if (!feeLabel_->isHidden()) {
            feeLabel_->setFrame(Rect{kBoxMargin, y, boxWidth, 16});
            y += 16 + (small ? 5 : 10);
        }
    }
    payPasswordTextView_->setFrame(Rect{kBoxMargin, y, boxWidth, boxHeight});
    y += boxHeight + kBottomSpace;

    // The panel sits in the space the number pad leaves above it.
    const double height = view()->bounds().size.height;
    const double keyboardHeight = 216 + (isIPhoneX() ? 34 : 0);
    // Halves the space left over above the number pad. With a height of 667 and y of 205.5, top is
    // (667 - 216 - 205.5) / 2 = 122.75. With a height of 812 where isIPhoneX holds, it is (812 -
    // 250 - 205.5) / 2 + 23 = 201.25.
    double top = (height - keyboardHeight - y) / 2;
    if (isIPhoneX()) top += 46 / 2.0;
    // The floor of 20 matters when the view is low or the panel tall: top could then be small or
    // negative and push the title row and close button off the screen.
    passwordView_->setFrame(Rect{kPanelMargin, std::max(20.0, top), panelWidth, y});
}

// Runs at each appearance, so the shown event is sent again if the dialog reappears with its
// screen.
void QVPayPasswordViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    recordBuriedPoint(BuriedPointAction::Shown);
}

// Opens the input field only on a change from false to true; repeated true calls do nothing.
// Passing false just records the state and doesn't close the field, which callers do through
// setIsShowTextField. If the view isn't loaded yet, the flag changes but no field opens.
void QVPayPasswordViewController::setIsShowPopPasswordView(bool show) {
    if (show && !isShowPopPasswordView_ && payPasswordTextView_) {
        payPasswordTextView_->setIsShowTextField(true);
    }
    isShowPopPasswordView_ = show;
}

// ---- Six digits typed

void QVPayPasswordViewController::payPasswordNetRequest() {
    if (!payPasswordTextView_) return;
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(), kWaitingToastDelay);
    // Only the hash leaves this function; the digits go at once.
    const std::string md5 = QVAppSign::md5Hash(payPasswordTextView_->text());
    // Must follow the hashing, which reads the text, and precede the returns below, so the boxes
    // are empty whichever way the method ends.
    payPasswordTextView_->clearText();
    // Without a logged-in user the entry is dropped: no callback runs and no request is made.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;

    // These types send no check from here. The caller receives the MD5 hash through the buy
    // callback, and the dialog stays attached until something else dismisses it.
    if (QVCheckPaymentPwdTypeHandsBackHash(checkPaymentPwdType_)) {
        if (payPasswordBuyCallBackBlock_) payPasswordBuyCallBackBlock_(md5);
        return;
    }
    const auto protectedPassword = QVAppSign::encryptWithRSA(md5);
    if (!protectedPassword) {
        // Never send the hash in clear.
        showToast(KQVNetResponseErrorMessage, kMessageToastDelay);
        return;
    }
    auto builder = QVCheckPaymentPwdJsonBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(*protectedPassword, checkPaymentPwdType_,
                           QVCheckPaymentPwdPasswordTypePassword);
    auto self = std::static_pointer_cast<QVPayPasswordViewController>(shared_from_this());
    auto item =
        QVConnectionItem::connectionItem(builder->requestURL(), builder->postData(),
                                         std::static_pointer_cast<QVConnectionItemDelegate>(self));
    // Cleared only once the connection item has been built from the builder's URL and post data.
    builder->clearData();
    // qvConnectionItem ignores replies whose item doesn't carry this type, so it has to be set
    // before the item is added.
    item->setConnectionType(QVConnectionTypeCheckPaymentPassword);
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

// Sorts out transport errors and unreadable JSON with a toast, and passes only a parsed dictionary
// on to handleCheckReply. The dialog stays open after these failures, so the user can type again.
void QVPayPasswordViewController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                                   const std::optional<QVNetworkError>& error) {
    // The waiting toast is hidden before anything else, so that a result toast shown further down
    // isn't the one taken away.
    QVToastView::sharedToastView()->hide();
    if (!item) return;
    if (error) {
        // Every failed check says so; the boxes are empty for a new try.
        showToast(error->isNetError() && !error->errorMessage().empty()
                      ? error->errorMessage()
                      : KQVNetResponseErrorMessage,
                  kMessageToastDelay);
        return;
    }
    if (item->connectionType() != QVConnectionTypeCheckPaymentPassword) return;
    auto dictionary = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!dictionary) {
        showToast(KQVNetResponseErrorMessage, kMessageToastDelay);
        return;
    }
    handleCheckReply(*dictionary);
}

// Decides the outcome in a fixed order: reply of another type, success, wrong password, locked
// password, then other failures. Only a success with a token closes the dialog from here; wrong
// and locked passwords leave the next step to the alert's buttons.
void QVPayPasswordViewController::handleCheckReply(const nlohmann::json& dictionary) {
    auto parser = QVCheckPaymentPwdJsonParser::jsonParserWithSelfClass();
    parser->setSourceData(dictionary);
    if (parser->type() != QVConnectionTypeCheckPaymentPassword) {
        showToast(kNoResponseMessage, kNoResponseToastDelay);
        return;
    }
    // Code and message are copied out first, as is the token below, because clearData empties the
    // parser on the success path.
    const long code = static_cast<long>(parser->error());
    const std::string message = parser->message().value_or("");
    if (parser->isSuccess()) {
        const std::string payToken = parser->payToken();
        parser->clearData();
        // A success without a token is no success.
        if (payToken.empty()) {
            showToast(kNoResponseMessage, kNoResponseToastDelay);
            return;
        }
        // The callback may release the last outside reference to the dialog, and dismissal removes
        // it from its parent; this reference keeps the object valid until the method ends.
        auto keepAlive = shared_from_this();
        if (payPasswordCheckCallBackBlock_) {
            // The token travels as a std::string inside std::any, so the receiver has to cast to
            // exactly that type. The callback runs before the dismissal, while the dialog still
            // has its parent.
            payPasswordCheckCallBackBlock_(QVPayPasswordCheckResultTypeChecked, std::any(payToken));
        }
        dismissSelfViewController();
    } else if (QVCheckPaymentPwdJsonParser::isWrongPasswordCode(code)) {
        showAlertView(QVPayPasswordAlertViewTypeWrong, message);
    } else if (QVCheckPaymentPwdJsonParser::isLockedPasswordCode(code)) {
        showAlertView(QVPayPasswordAlertViewTypeLocked, message);
    } else if (!QVPortMgr::isKickedOffline(code)) {
        showToast(message.empty() ? std::string(kNoResponseMessage) : message, kMessageToastDelay);
    }
}

// ---- Alerts and closing

void QVPayPasswordViewController::showAlertView(QVPayPasswordAlertViewType type,
                                                const std::string& message) {
    if (payPasswordTextView_) payPasswordTextView_->setIsShowTextField(false);
    payPasswordAlertViewType_ = type;
    auto weak = weakPayPasswordDialog(this);
    QVAlertViewMgr::showAlertView(
        shared_from_this(), message, "", kForgetButtonTitle,
        [weak] {
            if (auto self = weak.lock()) self->handleForgetButtonEvent();
        },
        type == QVPayPasswordAlertViewTypeWrong ? kRetryButtonTitle : kCancelButtonTitle,
        [weak, type] {
            if (auto self = weak.lock()) self->handleSecondAlertButtonEvent(type);
        });
    // Reset so that a retry, which passes true to setIsShowPopPasswordView, counts as a change and
    // opens the field again.
    isShowPopPasswordView_ = false;
}

// Tells the caller that the password was forgotten and closes shortly after. The buy type reports
// through its own block; other types get the Forget result with an empty std::any, as there is no
// token.
void QVPayPasswordViewController::handleForgetButtonEvent() {
    recordBuriedPoint(BuriedPointAction::Forget);
    auto keepAlive = shared_from_this();
    if (checkPaymentPwdType_ == QVCheckPaymentPwdTypeBuy) {
        if (passwordForgetBlock_) passwordForgetBlock_();
    } else if (payPasswordCheckCallBackBlock_) {
        payPasswordCheckCallBackBlock_(QVPayPasswordCheckResultTypeForget, std::any());
    }
    auto weak = weakPayPasswordDialog(this);
    // The dialog may already be gone or detached when the delay ends: the weak pointer covers the
    // first case and the parent check in dismissSelfViewController the second.
    platform::RunLoop::main().postDelayed(kDismissAfterForgetDelay, [weak] {
        if (auto self = weak.lock()) self->dismissSelfViewController();
    });
}

// Handles both meanings of the second button: a wrong password clears the boxes and reopens the
// field, a locked one closes the dialog. The close callback gets 2 in either case, so 2 alone
// doesn't tell the caller that the dialog has gone.
void QVPayPasswordViewController::handleSecondAlertButtonEvent(QVPayPasswordAlertViewType type) {
    recordBuriedPoint(BuriedPointAction::Retry);
    auto keepAlive = shared_from_this();
    if (type == QVPayPasswordAlertViewTypeWrong) {
        payPasswordTextView_->clearText();
        setIsShowPopPasswordView(true);
    } else {
        dismissSelfViewController();
    }
    if (passwordCloseButtonEventCallBackBlock_)
        passwordCloseButtonEventCallBackBlock_(2, std::any());
}

void QVPayPasswordViewController::handleCloseButtonEvent(QVSender) {
    if (payPasswordTextView_) payPasswordTextView_->setIsShowTextField(false);
    // Recorded before the dismissal because check types 12, 13 and 14 choose their event from the
    // parent screen, which is unset afterwards.
    recordBuriedPoint(BuriedPointAction::Close);
    auto keepAlive = shared_from_this();
    dismissSelfViewController();
    // Runs after the dialog has left its parent, so the caller may present something else at once.
    // The value 1 marks the close button, as against 2 from the alert.
    if (passwordCloseButtonEventCallBackBlock_)
        passwordCloseButtonEventCallBackBlock_(1, std::any());
}

// Can be called more than once: the field is closed and cleared each time, but without a parent
// the rest is skipped.
void QVPayPasswordViewController::dismissSelfViewController() {
    if (payPasswordTextView_) {
        payPasswordTextView_->setIsShowTextField(false);
        payPasswordTextView_->clearText();
    }
    if (!parentViewController()) return;
    auto keepAlive = shared_from_this();
    // Read before the view is removed, so that the begin and end calls are either both made or
    // both left out, mirroring showInViewController.
    const bool wasOnShow = isAppeared();
    if (wasOnShow) beginAppearanceTransition(false, false);
    view()->removeFromSuperview();
    removeFromParentViewController();
    if (wasOnShow) endAppearanceTransition();
}

void QVPayPasswordViewController::showToast(const std::string& text, double delay) {
    QVToastView::sharedToastViewWithText(text)->showInView(view(), delay);
}

// ---- Analytics

void QVPayPasswordViewController::recordBuriedPoint(BuriedPointAction action) {
    using A = BuriedPointAction;
    // Per check type: the event of each action ("" sends nothing).
    struct Events {
        // The sender differs per check type, as each module has its own event function; the ids
        // beside it belong to that module.
        void (*send)(const std::string&);
        const char* shown;
        const char* close;
        const char* forget;
        const char* retry;
    };
    auto pick = [action](const Events& e) -> std::string {
        switch (action) {
            case A::Shown:
                return e.shown;
            case A::Close:
                return e.close;
            case A::Forget:
                return e.forget;
            case A::Retry:
                return e.retry;
        }
        return "";
    };
    // An empty id stops here, so a check type can leave out single actions. Type 1, for example,
    // sends buy011 for Forget and buy010 for Retry, but nothing for Shown or Close.
    auto record = [&](const Events& e) {
        const std::string id = pick(e);
        if (!id.empty()) e.send(id);
    };
    switch (checkPaymentPwdType_) {
        case 1:
            record({QVBuriedPointTool::buyModuleBuriedPointEvent, "", "", "buy011", "buy010"});
            break;
        case 2:
            record({QVBuriedPointTool::redeemModuleBuriedPointEvent, "", "", "redeem005",
                    "redeem004"});
            break;
        case 7:
            record({QVBuriedPointTool::dream02ModuleBuriedPointEvent, "dream02008", "dream0209",
                    "dream02010", "dream02011"});
            break;
        case 8:
            record({QVBuriedPointTool::dream02ModuleBuriedPointEvent, "dream02020", "dream02021",
                    "dream02022", "dream02023"});
            break;
        case 9:
            record({QVBuriedPointTool::salary01ModuleBuriedPointEvent, "salary01009", "salary01010",
                    "salary01012", "salary01011"});
            break;
        case 10:
            record({QVBuriedPointTool::salary02ModuleBuriedPointEvent, "salary02006", "salary02007",
                    "salary02009", "salary02008"});
            break;
        case 11:
            record({QVBuriedPointTool::salary03ModuleBuriedPointEvent, "", "salary03015",
                    "salary03016", "salary03017"});
            break;
        case 18:
            record({QVBuriedPointTool::sevenDaysPlanPurchaseInfoModuleBuriedPointEvent, "",
                    "seven02002", "seven02004", "seven02003"});
            break;
        case 19:
            record({QVBuriedPointTool::sevenDaysPlanWithdrawInfoModuleBuriedPointEvent, "",
                    "seven03005", "seven03003", "seven03002"});
            break;
        case 22:
            record({QVBuriedPointTool::dream01ModuleBuriedPointEvent, "", "dream01029",
                    "dream01031", "dream01030"});
            break;
        case 23:
            record({QVBuriedPointTool::dream01ModuleBuriedPointEvent, "", "dream01036",
                    "dream01038", "dream01037"});
            break;
        case 12:
        // The braces are required: a jump to a later case label may not cross the initialised
        // locals declared here.
        case 13: {
            auto parent = parentViewController();
            auto info = std::dynamic_pointer_cast<QVPayPasswordPlanScreenInfo>(parent);
            // A missing parent makes the cast give null, so info is tested before parent is used.
            // A dialog over any other screen class records nothing.
            if (!info || parent->className() != "QVRentOrMortgagePlanSettingViewController") break;
            const bool rent = info->planType() == 1;
            // Shown is split by the screen's planSettingType, while the other actions are split by
            // check type 12 or 13. With planType 1 and planSettingType 1, Shown sends house01012;
            // closing under type 12 then sends house01013.
            if (action == A::Shown) {
                if (info->planSettingType() == 1) {
                    QVBuriedPointTool::house01ModuleBuriedPointEvent(rent ? "house01012"
                                                                          : "house01018");
                } else {
                    QVBuriedPointTool::house02ModuleBuriedPointEvent(rent ? "house02010"
                                                                          : "house02016");
                }
            } else if (checkPaymentPwdType_ == 12) {
                record({QVBuriedPointTool::house01ModuleBuriedPointEvent, "",
                        rent ? "house01013" : "house01019", rent ? "house01015" : "house01021",
                        rent ? "house01014" : "house01020"});
            } else {
                record({QVBuriedPointTool::house02ModuleBuriedPointEvent, "",
                        rent ? "house02011" : "house02017", rent ? "house02013" : "house02019",
                        rent ? "house02012" : "house02018"});
            }
            break;
        }
        case 14: {
            auto parent = parentViewController();
            auto info = std::dynamic_pointer_cast<QVPayPasswordPlanScreenInfo>(parent);
            // Same guard as for types 12 and 13, but for the plan detail screen.
            if (!info || parent->className() != "QVRentOrMortgagePlanDetailViewController") break;
            // The retry event follows a wrong-password alert only.
            if (action == A::Retry && payPasswordAlertViewType_ != QVPayPasswordAlertViewTypeWrong)
                break;
            if (info->planType() == 1) {
                record({QVBuriedPointTool::house05ModuleBuriedPointEvent, "", "house05011",
                        "house05012", "house05013"});
            } else {
                record({QVBuriedPointTool::house04ModuleBuriedPointEvent, "", "house04011",
                        "house04012", "house04013"});
            }
            break;
        }
        // Check types not listed above send no analytics for any action.
        default:
            break;
    }
}
