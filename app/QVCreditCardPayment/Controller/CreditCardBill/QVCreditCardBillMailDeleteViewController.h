#pragma once
// QVCreditCardBillMailDeleteViewController
// The known mailboxes with a tick each and a delete button: the ticked mailboxes are
// forgotten by the server ("v1/creditCard/bill/deleteMail", their ids joined by "|") after
// a confirmation that lists their names. A success shows "删除成功", then returns to the
// mailbox import page and makes it load its list again.
//
// Guarantees:
//  - mailIds and mailNames keep the ticked mailboxes in the order they were ticked; the
//    delete button is enabled exactly when one is ticked.
//  - A failed deletion keeps the page and its ticks.
//
// Main thread only; the request's completion, the row blocks and the toast's block hold the
// page weakly.

#include <memory>
#include <optional>
#include <string>

#include "QVBaseUI/QVTableViewController.h"
#include "QVCreditCardPayment/View/CreditCardBill/QVCreditCardBillCells.h"

inline constexpr const char KQVCreditCardBillMailDeleteUIType[] =
    "QVCreditCardBillMailDeleteUIType";
inline constexpr const char KQVCreditCardBillMailDelete[] = "邮箱删除";

class QVCreditCardBillMailDeleteViewController : public QVTableViewController {
  public:
    void viewDidLoad() override;

    void prepareDatas();
    // The list after one tick (selected) or untick of an entry; separator "|" or "\n".
    static std::string handleFinalMailString(bool selected, const std::string& mailString,
                                             const std::string& formatString,
                                             const std::string& current);
    void handleSelectedMail(bool selected, const std::string& mailId, const std::string& mailName);
    bool isMailSelected(const std::string& mailId) const;
    void showDeleteDialogViewController();
    void loadMailDeleteRequest();
    void handleMailDeleteRequest(const std::optional<nlohmann::json>& data);
    void showMaskToastViewController();
    void showQVCrediCardBillMailVerifyViewController();

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForMailInfo(
        const std::shared_ptr<QVCreditCardBillMailItem>& mailItem);
    std::shared_ptr<platform::ui::TableViewCell> cellForSubmit();

    // ---- Properties
    // The mailboxes handed over by the opener, before the view loads.
    void setMailItems(QVCreditCardBillMailItemList items) { mailItems_ = std::move(items); }
    const QVCreditCardBillMailItemList& mailItems() const { return mailItems_; }
    const std::string& mailIds() const { return mailIds_; }
    const std::string& mailNames() const { return mailNames_; }
    std::shared_ptr<QVCreditCardBillMailDeleteSubmitCell> submitCell() const { return submitCell_; }

  private:
    QVCreditCardBillMailItemList mailItems_;
    std::string mailIds_, mailNames_;
    std::shared_ptr<QVCreditCardBillMailDeleteSubmitCell> submitCell_;
};
