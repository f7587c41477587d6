/*
 * Takes a typed SMS code and turns it into a login or a phone binding. viewDidLoad lays out
 * rowTypes_; the table callbacks build cells from it and keep the ones later code must reach.
 * Showing row 2 leads to the input focus and the countdown. The sixth character sends a request,
 * whose connection type brings the reply back through qvConnectionItem to its handler. timer_
 * doubles as the sign that a countdown is running, so handleCloseTimerEvent both stops and drops
 * it. A successful login goes to the session manager and then the gesture set-up; going back
 * passes through leave().
 */
#include "QVLogin/Controller/QVSecondRegistViewController.h"

#include <cmath>
#include <cstdio>

#include "QVBaseLib/QVBuriedPoint/QVBuriedPoint.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVJsonProtocol/QVAuthCodeRequestBuilder.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVGestureView/QVGestureAndTouchMgr.h"
#include "QVLogin/Model/QVLoginBuilder.h"
#include "QVLogin/Model/QVLoginParser.h"
#include "QVLogin/Model/QVOneRegisterParser.h"
#include "QVLogin/QVThirdPartyLogin/QVThirdPartyLoginRequests.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "QVLogin/View/QVRegistPhotoCell.h"
#include "QVLogin/View/QVSecondRegistCells.h"
#include "QVWireErrorCodes.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

using namespace platform::ui;

namespace {

constexpr double kCodeSentToastDelay = 1.5;
constexpr double kFocusDelay = 1.5;
// Upper bound for the waiting toast: qvConnectionItem hides it as soon as a reply or an error
// arrives.
constexpr double kLoadingToastDelay = 30;
constexpr double kMessageLoginToastDelay = 1.5;
constexpr double kCountdownLimit = 30.0;
constexpr long kMessageLoginButtonSecondsLeft = 14;
constexpr double kPhoneLeadingWithMessageLogin = 45;
constexpr long kCodeLength = 6;
// The server refused to send further codes to this number.
constexpr long kCodeRowIndex = 2;

constexpr const char kCodeSentText[] = "验证码已发送";
constexpr const char kRegisterModule[] = "register";
constexpr const char kLeaveAlertTitle[] = "验证码马上就到，请稍加等待";

std::string secondsTitle(long seconds) {
    // 32 bytes are enough for any value: a 64-bit long prints at most 20 characters, the UTF-8
    // suffix takes 3 bytes and the terminator 1.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld秒", seconds);
    return buffer;
}

// The number of characters (not bytes) of a UTF-8 text.
std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts
        // characters. "验证" is 6 bytes, of which 4 are continuation bytes, giving 2.
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

}  // namespace

QVSecondRegistViewController::QVSecondRegistViewController() = default;

QVSecondRegistViewController::~QVSecondRegistViewController() {
    // A raw pointer is passed because self() can no longer be made during destruction. The cast
    // selects the delegate base, whose address may differ from that of the whole object under
    // multiple inheritance.
    QVNetInterface::sharedNetInterface().removeConnectionItem(
        static_cast<const QVConnectionItemDelegate*>(this));
    // A running SMS-up login of this screen (whose screen is now gone) ends without a result;
    // one another screen started since is left alone.
    if (messageLoginMgr_ && !messageLoginMgr_->contentViewController())
        messageLoginMgr_->handleCancelMessageLoginActionEvent();
}

std::shared_ptr<QVSecondRegistViewController> QVSecondRegistViewController::self() {
    // Needs the screen to be owned by a shared_ptr already, so it must not be called from the
    // constructor. That is why the observer is registered in init().
    return std::static_pointer_cast<QVSecondRegistViewController>(shared_from_this());
}

void QVSecondRegistViewController::init() {
    QVTableViewController::init();
    // The code cell does not exist yet: listen to every field and pick the code field's
    // notifications.
    std::weak_ptr<QVSecondRegistViewController> weak = self();
    textChangeObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
        TextFieldTextDidChangeNotification, [weak](const platform::Notification& note) {
            if (auto screen = weak.lock()) screen->handleTextFieldTextDidChange(note);
        });
}

// ---- Lifecycle

void QVSecondRegistViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    QVRegisterSecondRegistCellNibs();
    QVRegistPhotoCell::registerNib();

    // rowTypes_ runs parallel to the item list: each push to one is matched by a push to the
    // other, and the table callbacks look kinds up here by row index.
    rowTypes_.clear();
    QVItemList items;
    if (isBindMode()) {
        // Without a bind item an empty one fills the slot, so the bind row exists in bind mode
        // either way and the rows below keep their places.
        items.push_back(thirdPartyBindItem_ ? thirdPartyBindItem_
                                            : std::make_shared<QVThirdPartyBindItem>());
        // 0 marks the bind row; the kinds of the enum start at 1, so the two cannot clash.
        rowTypes_.push_back(0);
    }
    // In login mode these land on rows 0, 1 and 2; in bind mode the bind row pushes them to 1, 2
    // and 3. Row 2 is therefore the warning row in one mode and the password row in the other.
    std::vector<long> kinds = {QVSecondRegistViewUITypeSendMsg, QVSecondRegistViewUITypePassword,
                               QVSecondRegistViewUITypeWarning};
    // The new-account row appears just for this user type, which is why later code asks
    // rowOfUIType whether it is there.
    if (oneRegisterItem_ && oneRegisterItem_->registerUserType == 1)
        kinds.push_back(QVSecondRegistViewUITypeNewAccount);
    kinds.push_back(QVSecondRegistViewUITypeInfomation);
    kinds.push_back(QVSecondRegistViewUITypeBottom);
    for (long kind : kinds) {
        items.push_back(
            std::make_shared<nlohmann::json>(nlohmann::json{{KQVFSecondRegistViewUIType, kind}}));
        rowTypes_.push_back(kind);
    }
    setItemList(std::move(items));

    // The animated login background behind the flow shows through.
    view()->setBackgroundColor(Color::white().withAlpha(0));
    if (auto table = tableView()) {
        table->setBackgroundColor(Color::clear());
        table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
        std::weak_ptr<QVSecondRegistViewController> weak = self();
        // Captured weakly: the screen holds the recognizer, so a strong capture would form a cycle
        // and keep both alive.
        endEditingTap_ = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
            if (auto screen = weak.lock()) endEditing(*screen->view(), true);
        });
        // Touches still reach the cells, so a tap on a button works as well as closing the
        // keyboard.
        endEditingTap_->setCancelsTouchesInView(false);
        table->addGestureRecognizer(endEditingTap_);
    }
    if (auto bar = navigationBar()) {
        bar->setBarTitle(isBindMode() ? KQVThirdPartyBindPhone : KQVVerificationCode);
        bar->setBackgroundColor(Color::clear());
    }
    setTitle(isBindMode() ? KQVThirdPartyBindPhone : KQVVerificationCode);

    // 0 lets the resend button become usable when a countdown closes, 1 keeps it disabled.
    // handleCloseTimerEvent gets this value as its status.
    verifiCodeButtonStatus_ = 0;
    currentTime_ = KQVVerifyCodeTime;
    verifyCodeTextFieldResponderStatus_ = true;
    if (codeSendRefused_) {
        // No code is coming: no countdown, no focus, resend stays off; the SMS-up road is open.
        verifiCodeButtonStatus_ = 1;
        verifyCodeTextFieldResponderStatus_ = false;
        if (!isBindMode()) messageLoginButtonShown_ = true;
        // Returns before the toast below, which would announce a code that was not sent.
        return;
    }
    QVToastView::sharedToastViewWithText(kCodeSentText)->showInView(view(), kCodeSentToastDelay);
}

void QVSecondRegistViewController::viewDidAppear(bool animated) {
    QVTableViewController::viewDidAppear(animated);
    auto nav = navigationController();
    auto pop = nav ? nav->interactivePopGestureRecognizer() : nullptr;
    // Without a navigation controller there is no swipe to guard, and popGesture_ stays empty, so
    // viewWillDisappear has nothing to give back.
    if (!pop) return;
    // The swipe asks this screen first; the earlier delegate is given back on leaving.
    if (pop->delegate().get() != static_cast<GestureRecognizerDelegate*>(this))
        previousPopDelegate_ = pop->delegate();
    popGesture_ = pop;
    // The guard above keeps this screen from being saved as its own predecessor if it appears
    // again while still the delegate; the saved one would otherwise be lost.
    pop->setDelegate(std::static_pointer_cast<GestureRecognizerDelegate>(self()));
}

void QVSecondRegistViewController::viewWillDisappear(bool animated) {
    QVTableViewController::viewWillDisappear(animated);
    if (auto pop = popGesture_.lock()) {
        // The delegate is put back only if it is still this screen, so one installed by someone
        // else in the meantime is not overwritten. If the earlier delegate has died, lock() gives
        // null and the gesture is left without one.
        if (pop->delegate().get() == static_cast<GestureRecognizerDelegate*>(this))
            pop->setDelegate(previousPopDelegate_.lock());
    }
    popGesture_.reset();
    if (isViewLoaded()) endEditing(*view(), true);
}

void QVSecondRegistViewController::handleBackEvent(QVSender sender) {
    (void)sender;
    handleBackButtonClickEvent();
}

bool QVSecondRegistViewController::gestureRecognizerShouldBegin(GestureRecognizer& g) {
    (void)g;
    // The swipe never pops by itself: it leaves the way the back item does.
    handleBackButtonClickEvent();
    // Refusing the gesture leaves the pop to leave(), so the return block runs and the countdown
    // is closed, or the alert gets its chance first.
    return false;
}

// ---- Table

long QVSecondRegistViewController::uiTypeAtRow(long row) const {
    // -1 matches no row kind, so an index out of range ends in the default branches: a space cell
    // and height 0.
    if (row < 0 || static_cast<std::size_t>(row) >= rowTypes_.size()) return -1;
    return rowTypes_[static_cast<std::size_t>(row)];
}

// Returns -1 when the kind has no row, which callers use as a presence test, for example for the
// new-account row.
long QVSecondRegistViewController::rowOfUIType(long type) const {
    for (std::size_t i = 0; i < rowTypes_.size(); ++i) {
        if (rowTypes_[i] == type) return static_cast<long>(i);
    }
    return -1;
}

long QVSecondRegistViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                   long section) {
    (void)tableView;
    return section == 0 ? static_cast<long>(rowTypes_.size()) : 0;
}

std::shared_ptr<TableViewCell> QVSecondRegistViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    // The parameter hides the member function of the same name, hence this->; the cell lookup
    // takes what the member returns.
    auto table = this->tableView();
    std::weak_ptr<QVSecondRegistViewController> weak = self();
    switch (uiTypeAtRow(indexPath.row)) {
        case 0: {
            auto cell = std::dynamic_pointer_cast<QVRegistPhotoCell>(
                QVBaseUICommon::cellFromIdentifier(QVRegistPhotoCell::kReuseIdentifier, table));
            if (cell && thirdPartyBindItem_) cell->setThirdPartyBindItem(*thirdPartyBindItem_);
            if (cell) return cell;
            break;
        }
        case QVSecondRegistViewUITypeSendMsg: {
            auto cell = std::dynamic_pointer_cast<QVSecondRegistSendMsgCell>(
                QVBaseUICommon::cellFromIdentifier(QVSecondRegistSendMsgCell::kReuseIdentifier,
                                                   table));
            if (!cell) break;
            if (!phoneNumber_.empty()) cell->phoneNumberLabel->setText(phoneNumber_);
            // The button's state is applied from the flag on each build, because the button may
            // have been unlocked before this cell existed. The constraint needs no reset branch,
            // as the flag does not go back to false once set.
            cell->messageLoginButton->setHidden(!messageLoginButtonShown_);
            if (messageLoginButtonShown_)
                cell->phoneNumberLabelLeadingConstraint->setConstant(kPhoneLeadingWithMessageLogin);
            // The screen keeps this cell in secondRegistSendMsgCell_, so the blocks hold the
            // screen weakly to avoid a cycle.
            cell->verifyCodeButtonEventBlock = [weak] {
                if (auto screen = weak.lock()) screen->handleVerifyCodeButtonEvent();
            };
            cell->messageLoginButtonEventBlock = [weak] {
                if (auto screen = weak.lock()) screen->handleMessageLoginButtonEvent();
            };
            secondRegistSendMsgCell_ = cell;
            // With a refused send viewDidLoad arranges no countdown, so the button is put straight
            // into its closed state: status 1, resend title, disabled. This must follow the
            // assignment above, since handleCloseTimerEvent works on the stored cell.
            if (codeSendRefused_ && !timer_) handleCloseTimerEvent(verifiCodeButtonStatus_);
            return cell;
        }
        case QVSecondRegistViewUITypePassword: {
            auto cell = std::dynamic_pointer_cast<QVSecondRegistPasswordCell>(
                QVBaseUICommon::cellFromIdentifier(QVSecondRegistPasswordCell::kReuseIdentifier,
                                                   table));
            if (!cell) break;
            secondRegistPasswordCell_ = cell;
            return cell;
        }
        case QVSecondRegistViewUITypeWarning: {
            auto cell = std::dynamic_pointer_cast<QVSecondRegistWarningCell>(
                QVBaseUICommon::cellFromIdentifier(QVSecondRegistWarningCell::kReuseIdentifier,
                                                   table));
            if (!cell) break;
            secondRegistWarningCell_ = cell;
            // Works on the stored cell, so the assignment has to come first.
            updateWarningCell();
            return cell;
        }
        case QVSecondRegistViewUITypeNewAccount: {
            auto cell = std::dynamic_pointer_cast<QVSecondRegistNewAccountCell>(
                QVBaseUICommon::cellFromIdentifier(QVSecondRegistNewAccountCell::kReuseIdentifier,
                                                   table));
            if (!cell) break;
            cell->descriptionLabel->setText(descriptionString_);
            return cell;
        }
        case QVSecondRegistViewUITypeInfomation: {
            auto cell = QVBaseUICommon::cellFromIdentifier(
                QVSecondRegistInfomationCell::kReuseIdentifier, table);
            if (cell) return cell;
            break;
        }
        case QVSecondRegistViewUITypeBottom: {
            auto cell = QVBaseUICommon::cellFromIdentifier(
                QVSecondRegistBottomCell::kReuseIdentifier, table);
            if (cell) return cell;
            break;
        }
        default:
            break;
    }
    // Reached for an unknown row and for any kind whose cell could not be created or cast, so the
    // table gets a cell in those cases too.
    return cellForSpace(tableView);
}

double QVSecondRegistViewController::tableView_heightForRowAtIndexPath(TableView& tableView,
                                                                       const IndexPath& indexPath) {
    (void)tableView;
    switch (uiTypeAtRow(indexPath.row)) {
        case 0:
            return QVRegistPhotoCell::cellHeight();
        case QVSecondRegistViewUITypeSendMsg:
            return QVSecondRegistSendMsgCell::cellHeight();
        case QVSecondRegistViewUITypePassword:
            return QVSecondRegistPasswordCell::cellHeight();
        case QVSecondRegistViewUITypeWarning:
            return QVSecondRegistWarningCell::cellHeight(warningString_);
        case QVSecondRegistViewUITypeNewAccount:
            return QVSecondRegistNewAccountCell::cellHeight();
        case QVSecondRegistViewUITypeInfomation:
            return QVSecondRegistInfomationCell::cellHeight();
        case QVSecondRegistViewUITypeBottom: {
            // The last row fills what the other rows and the bars leave of the screen. A row added
            // in viewDidLoad must be added to this sum as well, or the content grows past the
            // screen by its height.
            double used = QVSecondRegistSendMsgCell::cellHeight() +
                          QVSecondRegistPasswordCell::cellHeight() +
                          QVSecondRegistInfomationCell::cellHeight() +
                          QVDeviceInfo::navigationAndStatusBarHeight();
            if (isBindMode()) used += QVRegistPhotoCell::cellHeight();
            if (rowOfUIType(QVSecondRegistViewUITypeNewAccount) >= 0)
                used += QVSecondRegistNewAccountCell::cellHeight();
            used += QVSecondRegistWarningCell::cellHeight(warningString_);
            // Clamped for small screens: with 800 of height and 700 used the row gets 100, with
            // 850 used it gets 0 instead of -50.
            return std::max(0.0, QVDeviceInfo::screenHeight() - used);
        }
        default:
            return 0;
    }
}

void QVSecondRegistViewController::tableView_willDisplayCell_forRowAtIndexPath(
    TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {
    (void)tableView;
    (void)cell;
    // This runs each time row 2 is displayed, not just the first time. In login mode that is the
    // row reloadWarningRow reloads, so displaying it again comes through here too; clearing the
    // flag is what stops the focus and the restart.
    if (indexPath.row != kCodeRowIndex || !verifyCodeTextFieldResponderStatus_) return;
    // The delayed focus keeps the screen alive until it has run.
    auto screen = self();
    platform::RunLoop::main().postDelayed(kFocusDelay, [screen] {
        // The cell is looked up when the delay ends, not when it is set, so the current one gets
        // the focus. The countdown starts even if there is none.
        if (auto cell = screen->secondRegistPasswordCell_) cell->loginPasswordView->beginInput();
        screen->handleBeginTimerEvent();
    });
}

void QVSecondRegistViewController::updateWarningCell() {
    auto cell = secondRegistWarningCell_;
    if (!cell) return;
    // A text set by step one or by a reply wins; the record's text fills in when there is none.
    // Emptying warningString_ alone therefore does not blank the row while the record still has
    // showOver at 1.
    if (warningString_.empty() && oneRegisterItem_ && oneRegisterItem_->showOver == 1)
        warningString_ = oneRegisterItem_->showOverMsm;
    const bool show = !warningString_.empty();
    cell->noticeIcon->setHidden(!show);
    cell->noticeLabel->setHidden(!show);
    cell->noticeLabel->setText(warningString_);
}

void QVSecondRegistViewController::reloadWarningRow() {
    const long row = rowOfUIType(QVSecondRegistViewUITypeWarning);
    auto table = tableView();
    // Until the warning cell has been built there is nothing to refresh; its first build reads the
    // current warningString_ anyway.
    if (!table || row < 0 || !secondRegistWarningCell_) return;
    // The row is reloaded rather than just given a new text because its height also depends on
    // warningString_, as does that of the bottom row, which is computed from the same string.
    table->reloadRowsAtIndexPaths({IndexPath::indexPathForRow(row, 0)},
                                  TableViewRowAnimation::None);
}

// ---- Countdown

void QVSecondRegistViewController::handleBeginTimerEvent() {
    // The old timer is stopped before it is replaced, so two countdowns do not run side by side.
    // Calling this during a countdown starts again from 30.
    if (timer_) timer_->setIsOpen(false);
    timer_ = std::make_shared<QVCountTimeTimer>();
    timer_->setDelegate(std::static_pointer_cast<QVCountTimeTimerDelegate>(self()));
    // The seconds are set as the title of the disabled state, so the button has to be disabled for
    // them to show.
    if (auto cell = secondRegistSendMsgCell_) cell->verifyCodeButton->setEnabled(false);
    timer_->setIsOpen(true);
    // Reports offset 0 at once, so the button reads 30 seconds without waiting for the first tick.
    notifyCountTimeCallBack(*timer_, 0);
}

void QVSecondRegistViewController::notifyCountTimeCallBack(QVCountTimeTimer& timer,
                                                           double timeOffset) {
    // Drops ticks of a timer that has been replaced or closed. After a close timer_ is null, which
    // matches no timer.
    if (&timer != timer_.get()) return;
    // Rounds up, so an offset of 15.5 leaves 14.5 and shows 15, and 16 shows 14. The narrowing to
    // float absorbs tiny timing errors: 14.0000000001 becomes 14 and is not rounded up to 15.
    const long secondsLeft =
        static_cast<long>(std::ceil(static_cast<float>(kCountdownLimit - timeOffset)));
    // At 14 s left, or later when the app was away as that second passed.
    if (secondsLeft <= kMessageLoginButtonSecondsLeft) showMessageLoginButton();
    // Strictly greater: an offset of exactly 30 still shows 0 seconds, and the next later tick
    // closes the countdown.
    if (timeOffset > kCountdownLimit) {
        // This drops timer_, which may destroy the timer passed in, so it must not be touched
        // afterwards.
        handleCloseTimerEvent(verifiCodeButtonStatus_);
        return;
    }
    currentTime_ = secondsLeft;
    if (auto cell = secondRegistSendMsgCell_)
        cell->verifyCodeButton->setTitle(secondsTitle(secondsLeft), ControlStateDisabled);
}

// Once shown it stays for the life of the screen.
void QVSecondRegistViewController::showMessageLoginButton() {
    if (messageLoginButtonShown_ || isBindMode()) return;
    // Set before looking for the cell: if the cell does not exist yet,
    // tableView_cellForRowAtIndexPath reads the flag when it builds it.
    messageLoginButtonShown_ = true;
    if (auto cell = secondRegistSendMsgCell_) {
        cell->messageLoginButton->setHidden(false);
        cell->phoneNumberLabelLeadingConstraint->setConstant(kPhoneLeadingWithMessageLogin);
    }
}

void QVSecondRegistViewController::handleCloseTimerEvent(long status) {
    // May run with no timer, as it does when the screen opens after a refused send or is left
    // after the countdown; the button part below still applies. An empty timer_ also tells
    // handleBackButtonClickEvent to leave without asking.
    if (timer_) {
        timer_->setIsOpen(false);
        timer_.reset();
    }
    auto cell = secondRegistSendMsgCell_;
    if (!cell) return;
    cell->verifyCodeButton->setTitle(KQVResendTitle, ControlStateNormal);
    if (status == 1) {
        cell->verifyCodeButton->setEnabled(false);
        // The disabled state still carries the last seconds title, so it needs the resend title
        // too. In the other branch enabling the button brings up the normal title set above.
        cell->verifyCodeButton->setTitle(KQVResendTitle, ControlStateDisabled);
    } else {
        cell->verifyCodeButton->setEnabled(true);
    }
}

// ---- Events

void QVSecondRegistViewController::handleVerifyCodeButtonEvent() {
    auto cell = secondRegistSendMsgCell_;
    if (cell) {
        // Read before handleBeginTimerEvent, which disables the button and gives it a seconds
        // title. The event is logged only when the button was offering a resend.
        const std::string title = cell->verifyCodeButton->currentTitle().value_or("");
        if (title.find(KQVResendTitle) != std::string::npos)
            QVBuriedPointTool::buriedPointEvent(std::string(kRegisterModule),
                                                std::string("register003"));
    }
    // The countdown starts with the tap and not with the reply. It also disables the button, so
    // further taps cannot send more requests until it closes.
    handleBeginTimerEvent();
    auto builder = QVAuthCodeRequestBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(phoneNumber_, std::nullopt, std::nullopt, 1, 1);
    sendRequest(builder->requestURL(), builder->postData(), QVConnectionTypeSendAuthCode);
}

void QVSecondRegistViewController::handleTextFieldTextDidChange(
    const platform::Notification& note) {
    auto cell = secondRegistPasswordCell_;
    if (!cell) return;
    auto sender = note.objectAs<std::shared_ptr<TextField>>();
    auto field = cell->loginPasswordView->passwordTextField();
    // The observer hears every text field, so the sender is compared by identity with the code
    // field; edits elsewhere are ignored.
    if (!sender || sender->get() != field.get()) return;
    const std::string code = field->text();
    // Counts characters, not bytes, and wants exactly six: at five nothing happens, and the change
    // that makes six sends the request without a button.
    if (characterCount(code) != static_cast<std::size_t>(kCodeLength)) return;
    cell->loginPasswordView->endInput();
    if (isBindMode()) {
        QVBuriedPointTool::registerModuleBuriedPointEvent("register019");
        sendBindRequest(code);
    } else {
        QVBuriedPointTool::registerModuleBuriedPointEvent("register007");
        sendLoginRequest(code);
    }
}

void QVSecondRegistViewController::sendLoginRequest(const std::string& authCode) {
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(), kLoadingToastDelay);
    auto builder = QVLoginBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(phoneNumber_, authCode);
    sendRequest(builder->requestURL(), builder->postData(), QVConnectionTypeLogin);
}

void QVSecondRegistViewController::sendBindRequest(const std::string& authCode) {
    QVToastView::sharedToastViewWWithIndicatorAndText("")->showInView(view(), kLoadingToastDelay);
    auto builder = QVThirdPartyBindAccountBuilder::jsonBuilderWithSelfClass();
    // Without a bind item the token is sent empty; the request itself still goes out.
    builder->buildPostData(thirdPartyBindItem_ ? thirdPartyBindItem_->bindToken : std::string(),
                           phoneNumber_, authCode);
    sendRequest(builder->requestURL(), builder->postData(), QVConnectionTypeThirdPartyBindAccount);
}

void QVSecondRegistViewController::sendRequest(const std::string& url, const std::string& body,
                                               QVConnectionType type) {
    auto item = QVConnectionItem::connectionItem(
        url, body, std::static_pointer_cast<QVConnectionItemDelegate>(self()));
    // qvConnectionItem chooses the reply handler by this type, so it is set before the item is
    // queued.
    item->setConnectionType(type);
    item->setHttpHeaders(QVBaseLibCommon::httpStatistics());
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
}

void QVSecondRegistViewController::handleMessageLoginButtonEvent() {
    QVBuriedPointTool::buriedPointEvent(std::string(kRegisterModule), std::string("register008"));
    if (auto cell = secondRegistPasswordCell_) cell->loginPasswordView->endInput();
    std::weak_ptr<QVSecondRegistViewController> weak = self();
    // Kept as a member so that the destructor can cancel a login started here. The callback holds
    // the screen weakly, so a result arriving after the screen is gone is dropped.
    messageLoginMgr_ = QVMessageLoginMgr::shareInstance();
    messageLoginMgr_->handleMessageLoginEvent(
        self(), phoneNumber_,
        [weak](QVMessageLoginResultType type, const std::optional<QVLoginInfo>& loginInfo,
               const std::optional<platform::Error>& error) {
            if (auto screen = weak.lock())
                screen->handleMessageLoginResultEvent(type, loginInfo, error);
        });
}

void QVSecondRegistViewController::handleMessageLoginResultEvent(
    QVMessageLoginResultType type, const std::optional<QVLoginInfo>& loginInfo,
    const std::optional<platform::Error>& error) {
    const std::string description = error ? error->message : std::string();
    switch (type) {
        case QVMessageLoginResultTypeToast:
            if (!description.empty()) showTextToastView(description, kMessageLoginToastDelay);
            // After a failed attempt the user may still type a code, so showing row 2 again may
            // take the focus and restart the countdown. The success branch turns this off.
            verifyCodeTextFieldResponderStatus_ = true;
            break;
        case QVMessageLoginResultTypeAlert:
            if (!description.empty())
                QVAlertViewMgr::showAlertView(self(), "提示", description, "我知道了", nullptr);
            verifyCodeTextFieldResponderStatus_ = true;
            break;
        case QVMessageLoginResultTypeSuccess:
            // A success without a login record is ignored: no session is stored and the gesture
            // set-up is not opened.
            if (!loginInfo) return;
            // The session is stored before the gesture set-up takes over; the code login in
            // handleLoginReply keeps the same order.
            QVUserLoginMgr::sharedUserLoginMgr().handleLoginSuccessEvent(*loginInfo);
            verifyCodeTextFieldResponderStatus_ = false;
            handleGestureViewControllerEvent();
            break;
    }
}

void QVSecondRegistViewController::handleGestureViewControllerEvent() {
    QVUserLoginMgr::handOverToGestureSetUp(self(), gestureAndTouchMgr());
}

std::shared_ptr<QVGestureAndTouchMgr> QVSecondRegistViewController::gestureAndTouchMgr() {
    // Created on first use and then reused, so each hand-over from this screen works with the same
    // manager.
    if (!gestureAndTouchMgr_) gestureAndTouchMgr_ = std::make_shared<QVGestureAndTouchMgr>();
    return gestureAndTouchMgr_;
}

// ---- Leaving

void QVSecondRegistViewController::handleBackButtonClickEvent() {
    QVBuriedPointTool::buriedPointEvent(std::string(kRegisterModule), std::string("register005"));
    if (auto cell = secondRegistPasswordCell_) cell->loginPasswordView->endInput();
    // No running countdown means nothing to wait for, as after the 30 seconds have passed or a
    // refused send, so the screen closes without the alert.
    if (!timer_) {
        leave();
        return;
    }
    std::weak_ptr<QVSecondRegistViewController> weak = self();
    QVAlertViewMgr::showAlertView(
        self(), kLeaveAlertTitle, "", "算了",
        [weak] {
            QVBuriedPointTool::registerModuleBuriedPointEvent("register010");
            if (auto screen = weak.lock()) screen->leave();
        },
        "等待",
        [weak] {
            QVBuriedPointTool::registerModuleBuriedPointEvent("register011");
            // The user stays for the code: the boxes take the keyboard back to type it.
            if (auto screen = weak.lock())
                if (auto cell = screen->secondRegistPasswordCell_)
                    cell->loginPasswordView->beginInput();
        });
}

void QVSecondRegistViewController::leave() {
    if (returnBackEventBlock_) {
        // Runs a copy, so the callable stays alive even if the block replaces or clears
        // returnBackEventBlock_ while it runs.
        auto block = returnBackEventBlock_;
        block();
    }
    // Stops the countdown before the pop, so no tick reaches a screen that is on its way out.
    handleCloseTimerEvent(verifiCodeButtonStatus_);
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Replies

void QVSecondRegistViewController::showToast(const std::string& text, double delay) {
    if (text.empty() || !isViewLoaded()) return;
    QVToastView::sharedToastViewWithText(text)->showInView(view(), delay);
}

void QVSecondRegistViewController::qvConnectionItem(const std::shared_ptr<QVConnectionItem>& item,
                                                    const std::optional<QVNetworkError>& error) {
    // Hidden before anything else, so the waiting toast goes away on every outcome and does not
    // cover a message shown below.
    QVToastView::sharedToastView()->hide();
    if (!item) return;
    if (error) {
        // Only network errors are reported to the user; other errors end here without a message.
        if (error->isNetError()) {
            showTextToastView(error->errorMessage());
            warningString_.clear();
        }
        return;
    }
    auto response = QVResponseDataAdapter::jsonDictionaryWithData(item->responseData());
    if (!response) {
        showTextToastView(KQVNetResponseErrorMessage);
        warningString_.clear();
        return;
    }
    // This is the type sendRequest gave the request. The handlers then compare it with the type
    // the reply itself carries.
    switch (item->connectionType()) {
        case QVConnectionTypeSendAuthCode:
            hanldeSendSmsResponseDataSuccessEvent(*response);
            break;
        case QVConnectionTypeLogin:
            hanldeLoginResponseDataSuccessEvent(*response);
            break;
        case QVConnectionTypeThirdPartyBindAccount:
            hanldeThirdPartyBindResponseDataSuccessEvent(*response);
            break;
        default:
            break;
    }
}

void QVSecondRegistViewController::hanldeSendSmsResponseDataSuccessEvent(
    const nlohmann::json& dictionary) {
    auto parser = QVOneRegisterParser::jsonParserWithSelfClass();
    parser->setSourceData(dictionary);
    const std::string message = parser->message().value_or("");
    // The refused and captcha codes are tested before the reply type, so they take effect whatever
    // type the reply names.
    if (parser->error() == KQVErrorCodeSendCodeRefused) {
        warningString_ = message;
        // The countdown started by the tap may still be running. When it closes, this value keeps
        // the resend button disabled.
        verifiCodeButtonStatus_ = 1;
        // No new code will come: the SMS-up login is the way on, offered now.
        showMessageLoginButton();
    } else if (parser->error() == KQVErrorCodeCaptchaInvalid) {
        // The next code needs a picture code, which step one asks for: back there, where its
        // row appears, with the server's reason over it.
        if (auto nav = navigationController(); nav && !message.empty())
            QVToastView::sharedToastViewWithText(message)->showInView(nav->view(),
                                                                      kMessageLoginToastDelay);
        // The toast sits on the navigation controller's view, so it outlives the pop of this
        // screen. The return skips the row reload, which would be pointless here.
        leave();
        return;
    } else if (parser->type() != QVConnectionTypeSendAuthCode) {
        warningString_.clear();
        showConnectTypeNotMatchToastView();
        return;
    } else if (parser->isSuccess()) {
        // The record step one handed over follows the latest send-code reply.
        const auto& item = parser->oneRegisterItem();
        // Copies into the existing object instead of swapping the pointer, so whoever shares the
        // record with this screen sees the new values too.
        if (oneRegisterItem_ && item) *oneRegisterItem_ = *item;
        warningString_ = item && item->showOver == 1 ? item->showOverMsm : std::string();
    } else {
        // For these codes the method stops without a toast or a row reload of its own.
        if (QVPortMgr::isKickedOffline(static_cast<long>(parser->error()))) return;
        warningString_.clear();
        showTextToastView(message);
    }
    // Reached after a refusal, a success and an ordinary failure; this puts the changed
    // warningString_ on screen.
    reloadWarningRow();
}

void QVSecondRegistViewController::hanldeLoginResponseDataSuccessEvent(
    const nlohmann::json& dictionary) {
    handleLoginReply(dictionary, QVConnectionTypeLogin);
}

void QVSecondRegistViewController::hanldeThirdPartyBindResponseDataSuccessEvent(
    const nlohmann::json& dictionary) {
    handleLoginReply(dictionary, QVConnectionTypeThirdPartyBindAccount);
}

void QVSecondRegistViewController::handleLoginReply(const nlohmann::json& dictionary,
                                                    QVConnectionType type) {
    auto parser = QVLoginParser::jsonParserWithSelfClass();
    parser->setSourceData(dictionary);
    // The caller passes the type it expects, so a login reply is not taken for a bind reply or the
    // other way round.
    if (parser->type() != type) {
        showConnectTypeNotMatchToastView();
        return;
    }
    const std::string message = parser->message().value_or("");
    if (parser->isSuccess()) {
        // A success without a record would hand on the previous login's record (the parser
        // is reused): treat it as an unreadable reply.
        auto data = dictionary.find("data");
        if (data == dictionary.end() || !data->is_object() || !parser->loginInfo()) {
            showTextToastView(KQVNetResponseErrorMessage);
            return;
        }
        QVBuriedPoint::event(std::string("open"), std::string("open001"));
        // Stops the countdown before the hand-over, so neither ticks nor the leave alert belong to
        // a screen that has finished its login.
        handleCloseTimerEvent(verifiCodeButtonStatus_);
        QVUserLoginMgr::sharedUserLoginMgr().handleLoginSuccessEvent(*parser->loginInfo());
        handleGestureViewControllerEvent();
        return;
    }
    if (parser->error() == KQVLoginAuthCodeErrorCode) {
        // Emptying the boxes lets the user type again: the next request goes out when the text
        // reaches six characters once more. Other errors leave the typed code in place.
        if (auto cell = secondRegistPasswordCell_) cell->loginPasswordView->clearPassword();
        showTextToastView(message);
        return;
    }
    if (QVPortMgr::isKickedOffline(static_cast<long>(parser->error()))) return;
    showTextToastView(message);
}
