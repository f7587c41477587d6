/*
 * Lets the user switch biometric unlock and biometric payment on or off. Loading the view builds
 * the row items together with kinds_, a parallel list that the table callbacks consult to pick a
 * head cell or a switch cell. A switch cell reports a change through its block, which goes by the
 * item's type to the unlock or the payment handler. Unlock ends in a stored flag, while payment
 * passes through QVTouchID and a password screen before the user's entry is saved. A refused or
 * failed step sets the switch back.
 */
#include "QVTouchID/Controller/QVTouchIDSettingController.h"

#include <any>

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVUtils/QVAlertViewMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVToastView.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVTouchID/Model/QVSettingItem.h"
#include "QVTouchID/QVTouchID.h"
#include "QVTouchID/View/QVSettingCell.h"
#include "QVTouchID/View/QVTouchIDSettingHeadCell.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

constexpr const char kTouchIDSettingKey[] = "QVTouchIDKey";
constexpr const char kTouchIDSettingGestureKey[] = "QVGestureCodeKey";

// Puts the biometric word in place of each "%@". With the word "指纹", "%@解锁" becomes "指纹解锁".
std::string touchIDSettingText(const char* format) {
    std::string text = format;
    const std::string word = QVTouchID::titleWord();
    // The search goes on behind the inserted word, so a word that itself held "%@" would not be
    // replaced again without end.
    for (auto at = text.find("%@"); at != std::string::npos; at = text.find("%@", at + word.size()))
        text.replace(at, 2, word);
    return text;
}

void touchIDSettingToast(const std::shared_ptr<ViewController>& screen, const std::string& text) {
    if (screen) QVToastView::sharedToastViewWithText(text)->showInView(screen->view(), 1.5);
}

}  // namespace

QVTouchIDSettingController::QVTouchIDSettingController() = default;

QVTouchIDSettingController::~QVTouchIDSettingController() = default;

// The head cell is registered before the rows are loaded, because addTouchIDSettingHeadItem looks
// it up by its reuse identifier. The payment-password status has to be set before this runs, since
// the rows are built here and the setter only stores its value.
void QVTouchIDSettingController::viewDidLoad() {
    QVRegisterTouchIDSettingHeadCellNib();
    QVTableViewController::viewDidLoad();
    // The switches show the stored states again after a trip to the background.
    std::weak_ptr<QVTouchIDSettingController> weak =
        std::static_pointer_cast<QVTouchIDSettingController>(shared_from_this());
    // The token is kept in a member for the screen's lifetime. A notification that finds the
    // screen gone fails the lock and does nothing.
    backgroundObserver_ = platform::NotificationCenter::defaultCenter().addObserverForName(
        ApplicationDidEnterBackgroundNotification,
        [weak](const platform::Notification& notification) {
            if (auto self = weak.lock())
                self->handleApplicationDidEnterBackgroundEvent(notification);
        });
    setupSubviews();
    setupSubviewsData();
}

void QVTouchIDSettingController::setupSubviews() {
    const std::string word = QVTouchID::titleWord();
    setTitle(word);
    navigationBar()->setBarTitle(word);
    tableView()->setBackgroundColor(Color::fromARGB(0xfff5f5f5));
    tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
}

// Builds two rows, or three when the status is 1. Any other status, including the default 0,
// leaves out the payment row.
void QVTouchIDSettingController::setupSubviewsData() {
    QVItemList items;
    items.push_back(std::make_shared<QVTouchIDSettingHeadItem>());
    items.push_back(
        QVSettingItem::itemWithTitle(touchIDSettingText("%@解锁"), QVSettingUITypeTouchIDUnlock));
    if (paymentPasswordStatus_ == 1) {
        items.push_back(QVSettingItem::itemWithTitle(touchIDSettingText("%@支付"),
                                                     QVSettingUITypeTouchIDPayment));
    }
    // kinds_ is filled while items still has its contents, because the move below empties it.
    // Three items give {0, 1, 1}. Both lists must stay the same length and order, as the row count
    // comes from one and the cell choice from the other.
    kinds_.clear();
    for (std::size_t i = 0; i < items.size(); ++i) kinds_.push_back(i == 0 ? 0 : 1);
    setItemList(std::move(items));
    tableView()->reloadData();
}

void QVTouchIDSettingController::handleBackEvent(QVSender) {
    if (auto root = QVAppRoutes::shared().rootNavigationCotroller())
        root->popViewControllerAnimated(true);
}

void QVTouchIDSettingController::handleApplicationDidEnterBackgroundEvent(
    const platform::Notification&) {
    // Reloading asks for the cells again, which hands each switch cell its item anew. The table
    // may not exist yet, hence the test.
    if (tableView()) tableView()->reloadData();
}

// ---- Table

long QVTouchIDSettingController::tableView_numberOfRowsInSection(TableView&, long) {
    return static_cast<long>(itemList().size());
}

double QVTouchIDSettingController::tableView_heightForRowAtIndexPath(TableView&,
                                                                     const IndexPath& indexPath) {
    // A negative row turns into a very large unsigned number, so the one upper-bound test below
    // rejects it too.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= kinds_.size()) return 0;
    return kinds_[row] == 0 ? QVTouchIDSettingHeadCell::cellHeight() : QVSettingCell::cellHeight();
}

std::shared_ptr<TableViewCell> QVTouchIDSettingController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row >= kinds_.size()) return nullptr;
    if (kinds_[row] == 0) return addTouchIDSettingHeadItem(tableView);
    return addSwitchCellItem(tableView, indexPath.row);
}

std::shared_ptr<TableViewCell> QVTouchIDSettingController::addTouchIDSettingHeadItem(TableView&) {
    return QVBaseUICommon::cellFromIdentifier(QVTouchIDSettingHeadCell::kReuseIdentifier,
                                              this->tableView());
}

// Sets up a switch cell for the row. The caller has checked through kinds_ that the item is a
// QVSettingItem, which itemAt needs because the list is type-erased.
std::shared_ptr<TableViewCell> QVTouchIDSettingController::addSwitchCellItem(TableView& tableView,
                                                                             long row) {
    auto cell = QVSettingCell::cellWithTableView(tableView);
    cell->setSettingItem(itemAt<QVSettingItem>(static_cast<std::size_t>(row)));
    // The block belongs to the cell, so a strong pointer to the cell inside it would keep the cell
    // alive through itself.
    std::weak_ptr<QVSettingCell> weakCell = cell;
    std::weak_ptr<QVTouchIDSettingController> weakSelf =
        std::static_pointer_cast<QVTouchIDSettingController>(shared_from_this());
    // The block's own argument is ignored, and the handlers read the switch instead. The item is
    // looked up when the block runs, so the choice follows the item the cell holds at that moment.
    cell->setSwitchChangeBolck([weakCell, weakSelf](bool) {
        auto self = weakSelf.lock();
        auto strongCell = weakCell.lock();
        if (!self || !strongCell || !strongCell->settingItem()) return;
        if (strongCell->settingItem()->settingUIType == QVSettingUITypeTouchIDUnlock) {
            self->handleTouchIDUnlockSwitchEvent(strongCell);
        } else if (strongCell->settingItem()->settingUIType == QVSettingUITypeTouchIDPayment) {
            self->handleTouchIDPaymentSwitchEvent(strongCell);
        }
    });
    // The last row has no divider: with three rows, row 2 gives 2 + 1 == 3 and hides it.
    cell->divider()->setHidden(static_cast<std::size_t>(row) + 1 == itemList().size());
    return cell;
}

// ---- Switches

void QVTouchIDSettingController::handleTouchIDUnlockSwitchEvent(
    const std::shared_ptr<QVSettingCell>& cell) {
    // Reported before the state is looked at, so turning on, turning off and a change that is
    // later cancelled all count.
    QVBuriedPointTool::fingerprintModuleBuriedPointEvent("fingerprint01001");
    const bool on = cell->rightSwitch()->isOn();
    // Only turning on while the gesture flag is set needs a question. Turning off, or turning on
    // without a gesture, goes straight to the save at the end.
    if (on && QVBaseLibCommon::stateBoolForKey(kTouchIDSettingGestureKey)) {
        std::weak_ptr<QVSettingCell> weakCell = cell;
        // Nothing is stored until the user answers. Both answers write the flag, and the cancel
        // block writes false even when the cell has gone in the meantime.
        QVAlertViewMgr::showAlertView(
            shared_from_this(), touchIDSettingText("开启后将默认使用%@解锁"), "", "继续",
            [] { QVBaseLibCommon::saveStateValue(true, kTouchIDSettingKey); }, "取消",
            [weakCell] {
                if (auto strongCell = weakCell.lock()) strongCell->rightSwitch()->setOn(false);
                QVBaseLibCommon::saveStateValue(false, kTouchIDSettingKey);
            });
        return;
    }
    QVBaseLibCommon::saveStateValue(on, kTouchIDSettingKey);
}

void QVTouchIDSettingController::handleTouchIDPaymentSwitchEvent(
    const std::shared_ptr<QVSettingCell>& cell) {
    QVBuriedPointTool::fingerprintModuleBuriedPointEvent("fingerprint01002");
    std::weak_ptr<QVSettingCell> weakCell = cell;
    std::weak_ptr<QVTouchIDSettingController> weakSelf =
        std::static_pointer_cast<QVTouchIDSettingController>(shared_from_this());
    // The switch has already moved when this runs, so on means that the user is asking to enable
    // payment.
    if (cell->rightSwitch()->isOn()) {
        // The check type is a mere filler here, because QVTouchID reads it on the payment road and
        // not on the setting road.
        QVTouchID::sharedInstance().handleTouchIDEvent(
            QVTouchIDActionTypeSetting, static_cast<QVCheckPaymentPwdType>(0),
            [weakCell, weakSelf](bool success, QVTouchIDFailureType failureType,
                                 const std::optional<std::string>&) {
                // The switch is touched on the main loop only.
                platform::RunLoop::main().post([weakCell, weakSelf, success, failureType] {
                    auto self = weakSelf.lock();
                    auto strongCell = weakCell.lock();
                    if (!self || !strongCell) return;
                    // Success here covers the prompt and the server registration only. The
                    // password check comes next, and the user's entry is not saved before it
                    // passes.
                    if (success) return self->handleTouchIDSettingSuccessEvent(strongCell);
                    // Each failure turns the switch back, but only a biometric that did not match
                    // gets a message here.
                    strongCell->rightSwitch()->setOn(false);
                    if (failureType == QVTouchIDFailureTypeNotMatch)
                        touchIDSettingToast(self, touchIDSettingText("%@不匹配"));
                });
            });
        return;
    }
    // The switch already shows off while the question is open. The entry is removed on
    // confirmation, and cancelling moves the switch back on without touching the list.
    QVAlertViewMgr::showAlertView(
        shared_from_this(), touchIDSettingText("确定关闭%@支付"), "", "关闭",
        [] {
            QVBuriedPointTool::fingerprintModuleBuriedPointEvent("fingerprint01006");
            QVTouchID::handleClearCurrentUserTouchIDPaymentIndexEvent();
        },
        "取消",
        [weakCell] {
            QVBuriedPointTool::fingerprintModuleBuriedPointEvent("fingerprint01007");
            if (auto strongCell = weakCell.lock()) strongCell->rightSwitch()->setOn(true);
        });
}

// Opens the password screen and leaves the outcome to its completion block, which either saves the
// user's entry or turns the switch off.
void QVTouchIDSettingController::handleTouchIDSettingSuccessEvent(
    const std::shared_ptr<QVSettingCell>& cell) {
    std::weak_ptr<QVSettingCell> weakCell = cell;
    std::weak_ptr<QVTouchIDSettingController> weakSelf =
        std::static_pointer_cast<QVTouchIDSettingController>(shared_from_this());
    QVTouchIDPasswordCheckParams params;
    params.modifyPasswordType = 1;
    params.completionBlock = [weakCell, weakSelf](bool success, std::uint64_t reason) {
        auto self = weakSelf.lock();
        if (!self) return;
        auto strongCell = weakCell.lock();
        // Saving depends on the screen being alive, not on the cell: a cell that has gone only
        // skips the switch update.
        if (success) {
            if (strongCell && !strongCell->rightSwitch()->isOn())
                strongCell->rightSwitch()->setOn(true);
            QVTouchID::handleSaveCurrentUserTouchIDPaymentIndexEvent();
            return;
        }
        if (strongCell) strongCell->rightSwitch()->setOn(false);
        // Reason 1 brings up the mismatch message. Other reasons, such as the 2 passed below, turn
        // the switch off silently.
        if (reason == 1) touchIDSettingToast(self, touchIDSettingText("%@不匹配"));
    };
    // std::any receives a copy of the parameters, so the local block can still be called below
    // when the screen cannot be shown.
    auto check = QVAppRoutes::makeScreen("QVModifyPasswordController", std::any(params));
    auto root = QVAppRoutes::shared().rootNavigationCotroller();
    if (!check || !root) {
        // Without the check the payment switch cannot be turned on.
        params.completionBlock(false, 2);
        return;
    }
    root->pushViewController(check, true);
}
