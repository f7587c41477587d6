#pragma once
// QVCreditCardBillInfoViewController
// The bills a finished import task brought in ("v1/creditCard/bill/list"): a success state
// with one row per bill, or a failure state that after a mailbox import (viewType 1) offers
// the online bank or another mailbox. The complete button and the back button both return
// to the credit-card list in one step.
//
// Guarantees:
//  - One load when the view loads, again only through the network-error view's retry.
//  - Leaving never goes one step back: it pops to the first card list on the stack, and
//    stays when there is none.
//
// Main thread only; the request's completion and the row blocks hold the page weakly.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseUI/QVTableViewController.h"
#include "QVCreditCardPayment/View/CreditCardBill/QVCreditCardBillCells.h"

inline constexpr const char KQVCreditCardBillInfoUIType[] = "QVCreditCardBillInfoUIType";
inline constexpr const char KQVCreditCardBillListVerify[] = "账单导入";

// One row: 1 state, 2 description, 3 complete, 10 + n another import way n, or 0 with a bill.
struct QVCreditCardBillInfoRow {
    long type = 0;
    std::shared_ptr<QVCreditCardBillItem> billItem;
};

class QVCreditCardBillInfoViewController : public QVTableViewController {
  public:
    static constexpr long kRowImageTips = 1;
    static constexpr long kRowDescription = 2;
    static constexpr long kRowComplete = 3;
    static constexpr long kRowChangeWayBase = 10;

    void viewDidLoad() override;
    void handleBackEvent(QVSender sender) override;

    void setUpSubviews();
    void loadBillQueryRequest();
    void handleCreditCardBillQueryRequest(const std::optional<nlohmann::json>& data);
    void handleTapGestureEvent(QVSender sender);
    void popToCreditCardListViewController();
    void showCreditCardBillEbankVerifyViewController();
    void showCreditCardBillMailVerifyViewController();
    void handleCompleteEvent();

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    // ---- Properties
    const std::string& creditCardId() const { return creditCardId_; }
    void setCreditCardId(std::string v) { creditCardId_ = std::move(v); }
    const std::string& taskIdString() const { return taskIdString_; }
    void setTaskIdString(std::string v) { taskIdString_ = std::move(v); }
    const std::string& bankName() const { return bankName_; }
    void setBankName(std::string v) { bankName_ = std::move(v); }
    long viewType() const { return viewType_; }
    void setViewType(long v) { viewType_ = v; }
    const std::string& matchingInfo() const { return matchingInfo_; }
    bool imageSuccess() const { return imageSuccess_; }
    const std::vector<QVCreditCardBillInfoRow>& rows() const { return rows_; }

  private:
    std::string creditCardId_, taskIdString_, bankName_, matchingInfo_;
    long viewType_ = 0;
    bool imageSuccess_ = false;
    std::vector<QVCreditCardBillInfoRow> rows_;
};
