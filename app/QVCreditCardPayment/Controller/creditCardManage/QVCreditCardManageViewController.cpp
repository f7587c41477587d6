/*
 * Shows one credit card's settings as a single-section table and sends the user's changes of the
 * monthly reminder, or the card's deletion, to the server. A load turns the reply into two
 * parallel lists, itemList with the row data and rowKinds_ with the row types, which choose each
 * height and cell. Drawing the cells also stores the reminder switch and day label, and the
 * reminder handlers then read and write these controls directly. A reminder change moves the
 * screen first and is copied into manageInfoModel_ once the server agrees; a refusal puts the
 * switch back, and a lost reply loads everything again.
 */
#include "QVCreditCardPayment/Controller/creditCardManage/QVCreditCardManageViewController.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCreditCardPayment/Controller/QVCreditCardListViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardPageReply.h"
#include "QVCreditCardPayment/Controller/QVCreditCardPageSetUp.h"
#include "QVCreditCardPayment/Controller/creditCardManage/QVCreditCardRemindDateViewController.h"
#include "QVCreditCardPayment/View/creditCardManage/QVCreditCardManageCells.h"
#include "QVCreditCardPayment/View/creditCardRepayment/QVCreditCardRepaymentCardInfoCell.h"
#include "QVTradeResult/Controller/QVTradeOutcomeUnknown.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

constexpr double kCreditCardManageSpaceHeight = 10;

// A reused cell of class T from the table, else a new one under T's identifier.
template <class T>
std::shared_ptr<T> manageCellFrom(TableView& tableView) {
    // The cast gives null both when the table has no cell to reuse and when the cell is of another
    // class, so both cases end in a new cell.
    auto cell = std::dynamic_pointer_cast<T>(
        tableView.dequeueReusableCellWithIdentifier(T::kReuseIdentifier));
    if (!cell) cell = View::make<T>(TableViewCellStyle::Default, std::string(T::kReuseIdentifier));
    return cell;
}

}  // namespace

// Cells and the day picker keep their blocks, and the page keeps them in turn; a strong pointer in
// such a block would be a cycle that holds the page for good.
std::weak_ptr<QVCreditCardManageViewController> QVCreditCardManageViewController::weakSelf() {
    return std::static_pointer_cast<QVCreditCardManageViewController>(shared_from_this());
}

std::shared_ptr<QVBaseViewController> QVCreditCardManageViewController::hostScreen() {
    return std::static_pointer_cast<QVBaseViewController>(shared_from_this());
}

void QVCreditCardManageViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    setupSubviews();
    loadCreditCardMgrInfoRequest();
}

void QVCreditCardManageViewController::setupSubviews() {
    QVCreditCardSetUpTablePage(*this, kTitle, "creditCardManageTable");
    // Day 1 is also what a switch change sends, and the reply handler copies this field into the
    // record, so the two have to agree from the start.
    newChangedDay_ = 1;
}

void QVCreditCardManageViewController::handleFailure(const QVRequestError& error) {
    QVCreditCardShowRequestError(*this, error);
}

// ---- Loading

void QVCreditCardManageViewController::loadCreditCardMgrInfoRequest() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    QVCreditCardLoadPage(*this, QVCreditCardManageInfoRequest::initWithCreditCardId(creditCardId_),
                         &QVCreditCardManageViewController::handleCreditCardManageInfo,
                         &QVCreditCardManageViewController::loadCreditCardMgrInfoRequest);
}

// Rebuilds both lists from nothing, so a reload can follow any earlier state. With the reminder on
// and auto-reserve shown the rows are card, switch, date, space, auto-reserve, delete, six in all;
// with neither they are card, switch, delete.
void QVCreditCardManageViewController::handleCreditCardManageInfo(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVCreditCardManageInfoParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    itemList().clear();
    rowKinds_.clear();
    manageInfoModel_ = parser->creditCardManageInfoModel();
    // A reply without a record gets an empty one, since the lines below and the row drawing read
    // its fields.
    if (!manageInfoModel_) manageInfoModel_ = std::make_shared<QVCreditCardManageInfoModel>();
    // The only way rows are added during a load: one entry goes to each list, so the same index
    // means the same row in both.
    auto push = [this](long kind, std::shared_ptr<void> entry) {
        itemList().push_back(std::move(entry));
        rowKinds_.push_back(kind);
    };
    // The card takes index 0 and the switch index 1 on every load, which fixes the date row at
    // index 2; handleShowRemindDateCellEvent relies on that position.
    push(QVCreditCardManageRowKindCard, parser->cardInfoItem());
    push(QVCreditCardManageRowKindRemindSwitch,
         std::make_shared<long>(QVCreditCardManageRowKindRemindSwitch));
    if (manageInfoModel_->remindSwitchStatus == 1)
        push(QVCreditCardManageRowKindRemindDate,
             std::make_shared<long>(QVCreditCardManageRowKindRemindDate));
    // The space row comes and goes with the auto-reserve row, so a hidden auto-reserve setting
    // leaves no gap above the delete row.
    if (auto autoReserve = parser->autoReserveInfoItem();
        autoReserve && autoReserve->showSwitchStatus == 1) {
        push(QVCreditCardManageRowKindSpace,
             std::make_shared<long>(QVCreditCardManageRowKindSpace));
        push(QVCreditCardManageRowKindAutoReserve, autoReserve);
    }
    // A day of 0 or less becomes 1, while 15 stays 15. This has to come before reloadData, as the
    // date row and the picker take their day from here.
    manageInfoModel_->remindDate = std::max<std::int64_t>(1, manageInfoModel_->remindDate);
    // Lets the next drawing of the switch row take its position from the new record, even if the
    // user had moved the switch before.
    syncRemindSwitch_ = true;
    push(QVCreditCardManageRowKindDelete, std::make_shared<long>(QVCreditCardManageRowKindDelete));
    tableView()->reloadData();
    // Set when the reply to a reminder change was lost. The normal reply handler did not run then,
    // so the picker it would have closed is closed here, and the toast tells the user that the
    // rows were read again.
    if (rereadAfterLostReply_) {
        rereadAfterLostReply_ = false;
        if (remindDateViewController_) {
            remindDateViewController_->handleHiddenEvent();
            remindDateViewController_.reset();
        }
        showTextToastView(kRereadText);
    }
}

// An index past the end gives the unknown kind, for which the table uses a height of 44 and a
// blank cell.
long QVCreditCardManageViewController::rowKindAt(std::size_t index) const {
    return index < rowKinds_.size() ? rowKinds_[index] : QVCreditCardManageRowKindUnknown;
}

// ---- Reminder

void QVCreditCardManageViewController::handleRemindSwitchClickEvent(bool isOn) {
    QVBuriedPointTool::creditCardRepaymentModuleBuriedPointEvent("creditcard02002");
    handleShowRemindDateCellEvent();
    isChangeSwitchStatus_ = true;
    loadCreditCardRemindSetRequestWithRemindDate(1, isOn ? 1 : 2);
}

// Brings the date row in line with the switch on screen, and does nothing when they already agree.
// That lets the tap and the undo after a refusal share it: each moves the switch first and then
// calls this.
void QVCreditCardManageViewController::handleShowRemindDateCellEvent() {
    if (!remindSwitch_) return;
    const bool shown = rowKinds_.size() > 2 && rowKinds_[2] == QVCreditCardManageRowKindRemindDate;
    if (remindSwitch_->isOn() && !shown) {
        // Both lists change before the table is told, because the table checks its new row count
        // against the inserted row: three rows before must be four when the update ends.
        itemList().insert(itemList().begin() + 2,
                          std::make_shared<long>(QVCreditCardManageRowKindRemindDate));
        rowKinds_.insert(rowKinds_.begin() + 2, QVCreditCardManageRowKindRemindDate);
        tableView()->beginUpdates();
        tableView()->insertRowsAtIndexPaths({IndexPath::indexPathForRow(2, 0)},
                                            TableViewRowAnimation::Fade);
        tableView()->endUpdates();
    } else if (!remindSwitch_->isOn() && shown) {
        itemList().erase(itemList().begin() + 2);
        rowKinds_.erase(rowKinds_.begin() + 2);
        // The label leaves with its row; keeping it would let a later reply write a day into a
        // cell no longer in use.
        remindDateLabel_.reset();
        tableView()->beginUpdates();
        tableView()->deleteRowsAtIndexPaths({IndexPath::indexPathForRow(2, 0)},
                                            TableViewRowAnimation::Fade);
        tableView()->endUpdates();
    }
}

// The picker opens on the recorded day, or on 1 without a record. It is kept in
// remindDateViewController_ so that the reply handler can close it once the server has accepted
// the day.
void QVCreditCardManageViewController::handleChangeRemindDateEvent() {
    auto picker = ViewController::make<QVCreditCardRemindDateViewController>();
    picker->setRemindDay(manageInfoModel_ ? static_cast<long>(manageInfoModel_->remindDate) : 1);
    auto weak = weakSelf();
    picker->setCompletionBlock([weak](long day) {
        if (auto self = weak.lock()) self->handleChangeRemindDateCallBackEvent(day);
    });
    picker->showInViewController(shared_from_this());
    remindDateViewController_ = picker;
}

// The chosen day waits in newChangedDay_ and reaches the record only on success. With the switch
// flag cleared, a refusal leaves the switch and the date row alone. The status sent is 1, since a
// day can only be picked while the reminder is on.
void QVCreditCardManageViewController::handleChangeRemindDateCallBackEvent(long day) {
    isChangeSwitchStatus_ = false;
    newChangedDay_ = day;
    loadCreditCardRemindSetRequestWithRemindDate(day, 1);
}

void QVCreditCardManageViewController::loadCreditCardRemindSetRequestWithRemindDate(
    std::int64_t remindDate, std::int64_t switchStatus) {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    using Page = QVCreditCardManageViewController;
    showLoadingAnimation();
    QVCreditCardManageRemindRequest::initWithCreditCardId(creditCardId_, switchStatus, remindDate)
        ->startRequestWithCompletionBlock(QVCreditCardPageReply(
            *this, &Page::handleCreditCardRemindSet, [](Page& self, const QVRequestError& error) {
                // A reply lost on the way (not the server's own refusal): the server may
                // have taken the change, so the rows are read again from it.
                if (QVTradeOutcomeUnknown::isUnknown(error)) {
                    // Set before the load starts, because the handler of that load reads it. If
                    // the load fails too, the flag stays for the next one that succeeds.
                    self.rereadAfterLostReply_ = true;
                    self.loadCreditCardMgrInfoRequest();
                    return;
                }
                // Undoes a switch change before the message shows; after a day change this call
                // does nothing.
                self.handleRequestFailedResetStatusEvent();
                self.handleFailure(error);
            }));
}

// Takes the new state from the switch and the waiting day, not from the reply. Switch on with day
// 12 waiting records status 1 and day 12; switch off records status 2 and day 1.
void QVCreditCardManageViewController::handleCreditCardRemindSet(
    const std::optional<nlohmann::json>& data) {
    QVCreditCardManageRemindParser::jsonParserWithSelfClass()->setDataDictionary(data);
    if (!manageInfoModel_) return;
    manageInfoModel_->remindSwitchStatus = remindSwitch_ && remindSwitch_->isOn() ? 1 : 2;
    // Turning the reminder off forgets the picked day, so that the next turning on, which sends
    // day 1, also records day 1.
    if (manageInfoModel_->remindSwitchStatus != 1) newChangedDay_ = 1;
    manageInfoModel_->remindDate = newChangedDay_;
    if (remindDateViewController_) {
        remindDateViewController_->handleHiddenEvent();
        remindDateViewController_.reset();
    }
    if (!isChangeSwitchStatus_ && remindDateLabel_)
        remindDateLabel_->setText(QVCreditCardRemindDayText(manageInfoModel_->remindDate));
}

// If the user turned the reminder on and the server refused, the switch slides back to off and the
// date row just added goes again.
void QVCreditCardManageViewController::handleRequestFailedResetStatusEvent() {
    if (!isChangeSwitchStatus_ || !remindSwitch_) return;
    remindSwitch_->setOn(!remindSwitch_->isOn(), true);
    handleShowRemindDateCellEvent();
}

// ---- Deleting

void QVCreditCardManageViewController::handleDeleteEvent() {
    QVBuriedPointTool::creditCardRepaymentModuleBuriedPointEvent("creditcard02003");
    auto weak = weakSelf();
    showDialogViewWithController(
        shared_from_this(), std::string("提示"),
        manageInfoModel_ ? manageInfoModel_->deleteTips : std::string(), TextAlignment::Left,
        std::string("确定删除"), std::string("取消"),
        [weak] {
            QVBuriedPointTool::creditCardRepaymentModuleBuriedPointEvent("creditcard02004");
            if (auto self = weak.lock()) self->loadCreditCardDeleteRequest();
        },
        [] { QVBuriedPointTool::creditCardRepaymentModuleBuriedPointEvent("creditcard02005"); });
}

void QVCreditCardManageViewController::loadCreditCardDeleteRequest() {
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    showLoadingAnimation();
    QVCreditCardManageDeleteRequest::initWithCreditCardId(creditCardId_)
        ->startRequestWithCompletionBlock(
            QVCreditCardPageReply(*this, &QVCreditCardManageViewController::handleCreditCardDelete,
                                  &QVCreditCardManageViewController::handleFailure));
}

// Getting here already means success, so the way out does not depend on the data. The card no
// longer exists, and any page between this one and the card list is dropped too.
void QVCreditCardManageViewController::handleCreditCardDelete(
    const std::optional<nlohmann::json>& data) {
    QVCreditCardManageDeleteParser::jsonParserWithSelfClass()->setDataDictionary(data);
    auto nav = navigationController();
    if (!nav) return;
    for (const auto& page : nav->viewControllers()) {
        if (std::dynamic_pointer_cast<QVCreditCardListViewController>(page)) {
            nav->popToViewController(page, true);
            // Leaves the pop to the root for stacks that hold no card list.
            return;
        }
    }
    nav->popToRootViewControllerAnimated(true);
}

// ---- Table

long QVCreditCardManageViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                       long section) {
    (void)tableView, (void)section;
    return static_cast<long>(rowKinds_.size());
}

// Has to cover the same kinds as the cell switch below; a new kind added to one only would get a
// height of 44 or a blank cell.
double QVCreditCardManageViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    switch (rowKindAt(static_cast<std::size_t>(indexPath.row))) {
        case QVCreditCardManageRowKindCard:
            return QVCreditCardRepaymentCardInfoCell::cellHeight();
        case QVCreditCardManageRowKindRemindSwitch:
            return QVCreditCardManageRemindSwitchCell::cellHeight();
        case QVCreditCardManageRowKindRemindDate:
            return QVCreditCardManageRemindDateCell::cellHeight();
        case QVCreditCardManageRowKindSpace:
            return kCreditCardManageSpaceHeight;
        case QVCreditCardManageRowKindAutoReserve:
            return QVCreditCardReserveRepaymentAutoSwitchCell::cellHeight();
        case QVCreditCardManageRowKindDelete:
            return QVCreditCardManageDeleteCell::cellHeight();
        default:
            return 44;
    }
}

std::shared_ptr<TableViewCell> QVCreditCardManageViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    auto weak = weakSelf();
    // The kind also tells the type of the entry: the card and auto-reserve rows hold their models,
    // the others a plain number. itemAt must therefore name the type that was pushed with that
    // kind.
    switch (rowKindAt(row)) {
        case QVCreditCardManageRowKindCard: {
            auto cell = QVCreditCardRepaymentCardInfoCell::cellFromTableView(tableView);
            cell->setCardInfoItem(itemAt<QVCreditCardRepaymentCardInfoItem>(row));
            return cell;
        }
        case QVCreditCardManageRowKindRemindSwitch: {
            auto cell = manageCellFrom<QVCreditCardManageRemindSwitchCell>(tableView);
            // The record sets the switch once per load; later drawings keep the user's move.
            if (syncRemindSwitch_ || cell->remindSwitch != remindSwitch_)
                cell->remindSwitch->setOn(manageInfoModel_ &&
                                          manageInfoModel_->remindSwitchStatus == 1);
            syncRemindSwitch_ = false;
            // The reminder handlers read the user's choice from this control, so it must be the
            // one on show. Until this row is first drawn it is null, and they leave the rows as
            // they are.
            remindSwitch_ = cell->remindSwitch;
            cell->setSwitchBlock([weak](bool isOn) {
                if (auto self = weak.lock()) self->handleRemindSwitchClickEvent(isOn);
            });
            return cell;
        }
        case QVCreditCardManageRowKindRemindDate: {
            auto cell = manageCellFrom<QVCreditCardManageRemindDateCell>(tableView);
            cell->remindDatelabel->setText(QVCreditCardRemindDayText(
                manageInfoModel_ ? static_cast<long>(manageInfoModel_->remindDate) : 1));
            // Kept so that an accepted day can be written straight into the row without a reload.
            remindDateLabel_ = cell->remindDatelabel;
            cell->setRemindDateBlock([weak] {
                if (auto self = weak.lock()) self->handleChangeRemindDateEvent();
            });
            return cell;
        }
        case QVCreditCardManageRowKindSpace:
            return cellForSpace(tableView);
        case QVCreditCardManageRowKindAutoReserve:
            return tableView_cellForAutoReserveInfoItem(
                tableView, itemAt<QVCreditCardReserveRepaymentAutoReserveInfoItem>(row));
        case QVCreditCardManageRowKindDelete: {
            auto cell = manageCellFrom<QVCreditCardManageDeleteCell>(tableView);
            cell->setDeleteBlock([weak] {
                if (auto self = weak.lock()) self->handleDeleteEvent();
            });
            return cell;
        }
        default:
            return View::make<TableViewCell>();
    }
}
