/*
 * Keeps the user's ticks as two joined strings, one of ids and one of names, and edits both
 * together whenever a row is toggled. The ids go to the delete request as they stand, while the
 * names, one per line, are the text of the confirmation dialog. A tick updates the strings and the
 * submit button; the button opens the dialog, whose confirmation sends the request. A successful
 * reply shows a toast, and the toast's block pops back to the mailbox page with its refresh flag
 * set. The mailbox items supply the rows and are not changed by ticking.
 */
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillMailDeleteViewController.h"

#include <vector>

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseUI/QVCheckMarkView/QVMarkToastViewController.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillMailVerifyViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardPageReply.h"
#include "QVCreditCardPayment/Controller/QVCreditCardPageSetUp.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardBill/QVCreditCardBillRequests.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

namespace {

// Cuts a joined list at each separator: "a|b" gives "a" and "b", and "a||b" gives an empty part in
// the middle. The separator must not be empty, because the scan moves on by its length.
std::vector<std::string> mailDeleteSplit(const std::string& list, const std::string& separator) {
    std::vector<std::string> parts;
    // An empty list means no entries; without this test it would come back as one empty entry.
    if (list.empty()) return parts;
    std::size_t start = 0;
    for (;;) {
        const auto at = list.find(separator, start);
        if (at == std::string::npos) {
            parts.push_back(list.substr(start));
            break;
        }
        parts.push_back(list.substr(start, at - start));
        start = at + separator.size();
    }
    return parts;
}

}  // namespace

void QVCreditCardBillMailDeleteViewController::viewDidLoad() {
    QVTableViewController::viewDidLoad();
    QVCreditCardBillCells::registerInterfaceFiles();
    QVCreditCardSetUpTablePage(*this, KQVCreditCardBillMailDelete, "billMailDeleteTable");
    tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    prepareDatas();
}

// Clears the ticks before reloading, since each mailbox row takes its tick from mailIds_.
void QVCreditCardBillMailDeleteViewController::prepareDatas() {
    mailIds_.clear();
    mailNames_.clear();
    tableView()->reloadData();
}

std::string QVCreditCardBillMailDeleteViewController::handleFinalMailString(
    bool selected, const std::string& mailString, const std::string& formatString,
    const std::string& current) {
    // A tick appends at the end, so the order of ticking is kept: "a|b" and "c" give "a|b|c". An
    // empty list takes the entry without a leading separator.
    if (selected) return current.empty() ? mailString : current + formatString + mailString;
    // An untick takes out that entry (whole, never a part of a longer one) and one separator.
    auto parts = mailDeleteSplit(current, formatString);
    // Removal stops at the first match. The iterator is invalid after the erase, and when two
    // ticked mailboxes share a name, the other one's line has to stay.
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        if (*it == mailString) {
            parts.erase(it);
            break;
        }
    }
    // Joining afresh puts separators just between entries: taking "b" out of "a|b|c" gives "a|c",
    // and taking out the last entry gives an empty string.
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) joined += formatString;
        joined += parts[i];
    }
    return joined;
}

// Compares whole entries, so id "1" is not found in "12|3" as a plain text search would do.
bool QVCreditCardBillMailDeleteViewController::isMailSelected(const std::string& mailId) const {
    for (const auto& id : mailDeleteSplit(mailIds_, "|"))
        if (id == mailId) return true;
    return false;
}

void QVCreditCardBillMailDeleteViewController::handleSelectedMail(bool selected,
                                                                  const std::string& mailId,
                                                                  const std::string& mailName) {
    // Both strings get the same edit in the same call, so the names in the dialog match the ids
    // that are sent.
    mailIds_ = handleFinalMailString(selected, mailId, "|", mailIds_);
    mailNames_ = handleFinalMailString(selected, mailName, "\n", mailNames_);
    // The submit cell is unknown until the table has asked for its row. Ticks made before that are
    // not lost, as cellForSubmit works out the same state from mailIds_.
    if (submitCell_) submitCell_->submitButton()->setEnabled(!mailIds_.empty());
}

void QVCreditCardBillMailDeleteViewController::showDeleteDialogViewController() {
    std::weak_ptr<QVCreditCardBillMailDeleteViewController> weak =
        std::static_pointer_cast<QVCreditCardBillMailDeleteViewController>(shared_from_this());
    showDialogViewWithTitle(std::string("确定要删除下列邮箱?"), mailNames_, TextAlignment::Center,
                            std::string("确定"), std::string("取消"), [weak] {
                                if (auto page = weak.lock()) page->loadMailDeleteRequest();
                            });
}

void QVCreditCardBillMailDeleteViewController::loadMailDeleteRequest() {
    // Both checks come before the loading animation starts, so an early return leaves none
    // running.
    if (!QVUserAccount::sharedUserAccount().isLoginned()) return;
    if (mailIds_.empty()) return;
    showLoadingAnimation();
    QVCreditCardBillMailDeleteRequest::initWithMailIds(mailIds_)->startRequestWithCompletionBlock(
        QVCreditCardPageReply(*this,
                              &QVCreditCardBillMailDeleteViewController::handleMailDeleteRequest));
}

// Reaching this handler counts as success; no field of the data decides whether the toast is
// shown.
void QVCreditCardBillMailDeleteViewController::handleMailDeleteRequest(
    const std::optional<nlohmann::json>& data) {
    QVBaseParser::jsonParserWithSelfClass()->setDataDictionary(data);
    showMaskToastViewController();
}

void QVCreditCardBillMailDeleteViewController::showMaskToastViewController() {
    std::weak_ptr<QVCreditCardBillMailDeleteViewController> weak =
        std::static_pointer_cast<QVCreditCardBillMailDeleteViewController>(shared_from_this());
    // The way back is taken from the toast's block, not directly after this call, so the message
    // gets its time on screen.
    QVMarkToastViewController::showMarkToastInViewController(
        shared_from_this(), "删除成功", true, [weak] {
            if (auto page = weak.lock()) page->showQVCrediCardBillMailVerifyViewController();
        });
}

void QVCreditCardBillMailDeleteViewController::showQVCrediCardBillMailVerifyViewController() {
    auto nav = navigationController();
    if (!nav) return;
    for (const auto& page : nav->viewControllers()) {
        if (auto mail = std::dynamic_pointer_cast<QVCreditCardBillMailVerifyViewController>(page)) {
            // The flag has to be set before the pop, because the mailbox page reads it in
            // viewWillAppear to decide whether to load its list again.
            mail->setIsRefresh(true);
            nav->popToViewController(mail, true);
            return;
        }
    }
}

long QVCreditCardBillMailDeleteViewController::tableView_numberOfRowsInSection(TableView& tableView,
                                                                               long section) {
    (void)tableView, (void)section;
    // One extra row holds the submit button, which is there even when no mailboxes were handed
    // over.
    return static_cast<long>(mailItems_.size()) + 1;
}

std::shared_ptr<TableViewCell>
QVCreditCardBillMailDeleteViewController::tableView_cellForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (index < mailItems_.size()) return tableView_cellForMailInfo(mailItems_[index]);
    // With three mailboxes, rows 0 to 2 show them and row 3 is the submit button; anything beyond
    // gives no cell.
    if (index == mailItems_.size()) return cellForSubmit();
    return nullptr;
}

std::shared_ptr<TableViewCell> QVCreditCardBillMailDeleteViewController::tableView_cellForMailInfo(
    const std::shared_ptr<QVCreditCardBillMailItem>& mailItem) {
    auto cell = std::dynamic_pointer_cast<QVCreditCardBillMailDeleteCell>(
        QVBaseUICommon::cellFromIdentifier("QVCreditCardBillMailDeleteCell", tableView()));
    if (!cell) return nullptr;
    // The tick is worked out from mailIds_ on every call, so a reused cell shows the state of its
    // new mailbox. A null item counts as not ticked and is not dereferenced here.
    cell->setMailItem(mailItem, mailItem && isMailSelected(mailItem->mailId));
    std::weak_ptr<QVCreditCardBillMailDeleteViewController> weak =
        std::static_pointer_cast<QVCreditCardBillMailDeleteViewController>(shared_from_this());
    cell->setSelectedButtonBlock(
        [weak](bool selected, const std::string& mailId, const std::string& mailName) {
            if (auto page = weak.lock()) page->handleSelectedMail(selected, mailId, mailName);
        });
    return cell;
}

std::shared_ptr<TableViewCell> QVCreditCardBillMailDeleteViewController::cellForSubmit() {
    auto cell = std::dynamic_pointer_cast<QVCreditCardBillMailDeleteSubmitCell>(
        QVBaseUICommon::cellFromIdentifier("QVCreditCardBillMailDeleteSubmitCell", tableView()));
    if (!cell) return nullptr;
    // Kept so that handleSelectedMail can switch the button without reloading the table.
    submitCell_ = cell;
    // A cell fetched again after ticking gets the current state instead of its old one.
    cell->submitButton()->setEnabled(!mailIds_.empty());
    std::weak_ptr<QVCreditCardBillMailDeleteViewController> weak =
        std::static_pointer_cast<QVCreditCardBillMailDeleteViewController>(shared_from_this());
    cell->setDeleteButtonBlock([weak] {
        if (auto page = weak.lock()) page->showDeleteDialogViewController();
    });
    return cell;
}

// Splits the rows at mailItems_.size() just as the cell callback does; the two have to change
// together.
double QVCreditCardBillMailDeleteViewController::tableView_heightForRowAtIndexPath(
    TableView& tableView, const IndexPath& indexPath) {
    (void)tableView;
    const auto index = static_cast<std::size_t>(indexPath.row);
    if (index < mailItems_.size()) return QVCreditCardBillMailDeleteCell::cellHeight();
    if (index == mailItems_.size()) return QVCreditCardBillMailDeleteSubmitCell::cellHeight();
    return 0;
}
