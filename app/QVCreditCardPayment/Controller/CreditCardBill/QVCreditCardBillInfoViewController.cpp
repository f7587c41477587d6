/*
 * Turns the answer of one bill query into a flat list of typed rows and lets that list drive the
 * whole table. The query goes out from viewDidLoad, and its answer rebuilds rows_, imageSuccess_
 * and matchingInfo_ before the table reloads. The cell and height callbacks then work from those
 * fields and viewType_. Card id, task id and view type therefore have to be set before the view
 * loads. From the rows the user either moves on to another import page, which is pushed, or leaves
 * for the card list, which is popped to.
 */
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillInfoViewController.h"

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillEbankVerifyViewController.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillMailVerifyViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardListViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardPageReply.h"
#include "QVCreditCardPayment/Controller/QVCreditCardPageSetUp.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardBill/QVCreditCardBillRequests.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

void QVCreditCardBillInfoViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    QVCreditCardBillCells::registerInterfaceFiles();
    setUpSubviews();
    loadBillQueryRequest();
}

void QVCreditCardBillInfoViewController::setUpSubviews() {
    QVCreditCardSetUpTablePage(*this, KQVCreditCardBillListVerify, "billInfoTable");
    tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // The block is handed to the page's own view, so it holds the page weakly; a strong pointer
    // could keep page and view alive through each other.
    std::weak_ptr<QVCreditCardBillInfoViewController> weak =
        std::static_pointer_cast<QVCreditCardBillInfoViewController>(shared_from_this());
    QVCreditCardAddBackgroundTap(view(), [weak] {
        if (auto page = weak.lock()) page->handleTapGestureEvent(nullptr);
    });
}

void QVCreditCardBillInfoViewController::handleTapGestureEvent(QVSender sender) {
    (void)sender;
    endEditing(*view(), true);
}

void QVCreditCardBillInfoViewController::loadBillQueryRequest() {
    // The last argument names this same method as the retry, so a retry builds a new request from
    // the current creditCardId_ and taskIdString_.
    QVCreditCardLoadPage(
        *this, QVCreditCardBillQueryRequest::initWithCreditCardId(creditCardId_, taskIdString_),
        &QVCreditCardBillInfoViewController::handleCreditCardBillQueryRequest,
        &QVCreditCardBillInfoViewController::loadBillQueryRequest);
}

void QVCreditCardBillInfoViewController::handleCreditCardBillQueryRequest(
    const std::optional<nlohmann::json>& data) {
    auto parser = QVCreditCardBillQueryParser::jsonParserWithSelfClass();
    parser->setDataDictionary(data);
    auto model = parser->billListModel();
    // Rows are rebuilt from nothing, so the answer to a retry replaces the earlier rows instead of
    // adding to them.
    rows_.clear();
    // A missing model and an empty bill list are treated alike: both lead to the failure state.
    if (model && !model->billList.empty()) {
        rows_.push_back({kRowImageTips, nullptr});
        rows_.push_back({kRowDescription, nullptr});
        // Bill rows carry type 0 and their item. Two bills give the types 1, 2, 0, 0, 3, which is
        // five rows.
        for (const auto& bill : model->billList) rows_.push_back({0, bill});
        rows_.push_back({kRowComplete, nullptr});
        imageSuccess_ = true;
    } else {
        imageSuccess_ = false;
        // After a mailbox import the failure state has the types 1, 2, 11, 12, 3, where 11 and 12
        // stand for import ways 1 and 2.
        if (viewType_ == 1) {
            rows_ = {{kRowImageTips, nullptr},
                     {kRowDescription, nullptr},
                     {kRowChangeWayBase + 1, nullptr},
                     {kRowChangeWayBase + 2, nullptr},
                     {kRowComplete, nullptr}};
        } else if (viewType_ == 2) {
            // View type 2 gets just the state and the complete button. With another view type no
            // branch applies and the table stays empty.
            rows_ = {{kRowImageTips, nullptr}, {kRowComplete, nullptr}};
        }
    }
    // Set before the reload because cellForIntroduction reads it; without a model the text is
    // empty.
    matchingInfo_ = model ? model->matchingInfo : "";
    tableView()->reloadData();
}

void QVCreditCardBillInfoViewController::handleBackEvent(QVSender sender) {
    (void)sender;
    popToCreditCardListViewController();
}

void QVCreditCardBillInfoViewController::popToCreditCardListViewController() {
    auto nav = navigationController();
    if (!nav) return;
    // The stack is searched from its bottom, and the first card list found becomes the top page,
    // so everything above it goes in one step. The method returns right after the pop and does not
    // walk on through a stack that has just changed.
    for (const auto& page : nav->viewControllers()) {
        if (std::dynamic_pointer_cast<QVCreditCardListViewController>(page)) {
            nav->popToViewController(page, true);
            return;
        }
    }
}

void QVCreditCardBillInfoViewController::showCreditCardBillEbankVerifyViewController() {
    auto page = ViewController::make<QVCreditCardBillEbankVerifyViewController>();
    page->setCreditCardId(creditCardId_);
    page->setBankName(bankName_);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void QVCreditCardBillInfoViewController::showCreditCardBillMailVerifyViewController() {
    auto page = ViewController::make<QVCreditCardBillMailVerifyViewController>();
    page->setCreditCardId(creditCardId_);
    page->setBankName(bankName_);
    // View type 1 makes the mailbox page load the known mailboxes first; type 2 would open its
    // login form at once.
    page->setViewType(1);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void QVCreditCardBillInfoViewController::handleCompleteEvent() {
    // The event code tells the two origins apart: view type 1 reports the first code, any other
    // value the second.
    QVBuriedPointTool::creditCardBillModuleBuriedPointEvent(viewType_ == 1 ? "creditcard03015"
                                                                           : "creditcard03020");
    popToCreditCardListViewController();
}

long QVCreditCardBillInfoViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                         long section) {
    (void)tableView, (void)section;
    return static_cast<long>(rows_.size());
}

std::shared_ptr<TableViewCell> QVCreditCardBillInfoViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    const auto index = static_cast<std::size_t>(indexPath.row);
    // The cast turns a negative row into a huge number, so this one test covers both ends of the
    // range.
    if (index >= rows_.size()) return nullptr;
    const auto& row = rows_[index];
    if (row.type == 0) return tableView_cellForBankInfo(row.billItem);
    if (row.type == kRowImageTips) return cellForImageTips();
    if (row.type == kRowDescription) return cellForIntroduction();
    if (row.type == kRowComplete) return cellForComplete();
    // Type 11 becomes way 1 and type 12 becomes way 2. Type 10 is just the base, matches nothing
    // and yields no cell.
    if (row.type > kRowChangeWayBase)
        return tableView_cellForChangeWay(row.type - kRowChangeWayBase);
    return nullptr;
}

std::shared_ptr<TableViewCell> QVCreditCardBillInfoViewController::tableView_cellForBankInfo(
    const std::shared_ptr<QVCreditCardBillItem>& billItem) {
    // If the identifier yields no cell, or one of another class, the cast gives null and the
    // caller gets null.
    auto cell = std::dynamic_pointer_cast<QVCreditCardBillInfoBankCell>(
        QVBaseUICommon::cellFromIdentifier("QVCreditCardBillInfoBankCell", this->tableView()));
    if (cell) cell->setBillItem(billItem);
    return cell;
}

std::shared_ptr<TableViewCell> QVCreditCardBillInfoViewController::cellForImageTips() {
    auto cell = std::dynamic_pointer_cast<QVCreditCardBillInfoImageTipsCell>(
        QVBaseUICommon::cellFromIdentifier("QVCreditCardBillInfoImageTipsCell", this->tableView()));
    // The picture follows the last answer, so the flag has to be set before the table is reloaded.
    if (cell) cell->setSuccessFlag(imageSuccess_);
    return cell;
}

std::shared_ptr<TableViewCell> QVCreditCardBillInfoViewController::cellForIntroduction() {
    auto cell = std::dynamic_pointer_cast<QVCreditCardBillInfoDescriptionCell>(
        QVBaseUICommon::cellFromIdentifier("QVCreditCardBillInfoDescriptionCell",
                                           this->tableView()));
    if (cell) cell->setDescriptionString(matchingInfo_);
    return cell;
}

std::shared_ptr<TableViewCell> QVCreditCardBillInfoViewController::cellForComplete() {
    auto cell = std::dynamic_pointer_cast<QVCreditCardBillInfoCompleteCell>(
        QVBaseUICommon::cellFromIdentifier("QVCreditCardBillInfoCompleteCell", this->tableView()));
    if (!cell) return nullptr;
    // The button sits at offset 0 when it directly follows the state row, as in the two-row
    // failure of view type 2. In the other cases it keeps a distance of 50.
    cell->setCompleteButtonTopConstraint(viewType_ == 2 && !imageSuccess_ ? 0 : 50);
    std::weak_ptr<QVCreditCardBillInfoViewController> weak =
        std::static_pointer_cast<QVCreditCardBillInfoViewController>(shared_from_this());
    cell->setCompleteButtonBlock([weak] {
        if (auto page = weak.lock()) page->handleCompleteEvent();
    });
    return cell;
}

std::shared_ptr<TableViewCell> QVCreditCardBillInfoViewController::tableView_cellForChangeWay(
    long way) {
    auto cell = std::dynamic_pointer_cast<QVCreditCardBillInfoChangeWayCell>(
        QVBaseUICommon::cellFromIdentifier("QVCreditCardBillInfoChangeWayCell", this->tableView()));
    if (!cell) return nullptr;
    cell->setChangeWayType(way);
    std::weak_ptr<QVCreditCardBillInfoViewController> weak =
        std::static_pointer_cast<QVCreditCardBillInfoViewController>(shared_from_this());
    // The way is captured by value and the block is set again on every call, so a reused cell
    // opens the page of the row it now shows. Ways other than 1 and 2 do nothing.
    cell->setChangeWayButtonBlock([weak, way] {
        auto page = weak.lock();
        if (!page) return;
        if (way == 1) page->showCreditCardBillEbankVerifyViewController();
        if (way == 2) page->showCreditCardBillMailVerifyViewController();
    });
    return cell;
}

// These tests mirror those that choose the cell. A new row type has to be added in both places, or
// it gets a height of 0 here or no cell there.
double QVCreditCardBillInfoViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (index >= rows_.size()) return 0;
    const long type = rows_[index].type;
    if (type == 0) return QVCreditCardBillInfoBankCell::cellHeight();
    if (type == kRowImageTips) return QVCreditCardBillInfoImageTipsCell::cellHeight();
    if (type == kRowDescription) return QVCreditCardBillInfoDescriptionCell::cellHeight();
    if (type == kRowComplete) return QVCreditCardBillInfoCompleteCell::cellHeight();
    if (type > kRowChangeWayBase) return QVCreditCardBillInfoChangeWayCell::cellHeight();
    return 0;
}
