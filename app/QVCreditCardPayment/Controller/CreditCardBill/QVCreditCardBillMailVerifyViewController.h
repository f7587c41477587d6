#pragma once
// QVCreditCardBillMailVerifyViewController
// Imports a credit card's bills from the bank's bill mails in one of the user's mailboxes.
// viewType 1 lists the mailboxes the server knows (a tap imports from one; an add row opens
// a second copy of this page for another mailbox; the bar's delete button opens the
// mailbox management page), or shows the login form when there are none; viewType 2 shows
// the login form at once (adding a mailbox).
//
// Every import is a server task: a start request (a login, an import from a known mailbox,
// or the mailbox password once more) gives the task id, the page follows the task under
// "邮箱登录中..." and, when the bills are in, opens the imported bills page.
//
// Guarantees:
//  - The mailbox password goes into the login request only. It is dropped from the page once
//    sent and never shown back or stored; the password asked again through the pop-up
//    travels the same way.
//  - The submit button is enabled exactly when both fields hold text and the agreement is
//    accepted.
//  - A wait between status queries stops when the page goes off screen.
//
// Main thread only; request completions and cell blocks hold the page weakly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillStatusPolling.h"
#include "QVCreditCardPayment/View/CreditCardBill/QVCreditCardBillCells.h"

inline constexpr const char KQVCreditCardBillMailVerifyUIType[] =
    "QVCreditCardBillMailVerifyUIType";
inline constexpr const char KQVCreditCardBillMailVerify[] = "邮箱账单导入";

// One row: a kind (1 explanation, 2 account and password, 3 agreement and submit, 4 add a
// mailbox), or 0 with the known mailbox it shows.
struct QVCreditCardBillMailVerifyRow {
    long type = 0;
    std::shared_ptr<QVCreditCardBillMailItem> mailItem;
};

class QVCreditCardBillMailVerifyViewController : public QVTableViewController,
                                                 public platform::ui::TextFieldDelegate {
  public:
    static constexpr const char* kLoadingText = "邮箱登录中...";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void setUpSubviews();
    void prepareDatas();
    void loadMailListInfoRequest();
    void handleCreditCardBillQueryMailListRequest(const std::optional<nlohmann::json>& data);
    void loadMailVerifyRequest();
    void loadMailListVerifyRequest();
    void loadPasswordVerifyRequest(const std::string& mailCode);
    void handleMailVerifyRequest(const std::optional<nlohmann::json>& data);
    void showLoadingAnimationMessage(const std::string& text);
    void handleVerifyCodeData(long kind);
    void showCreditCardBillInfoViewController();
    void showBillMailVerifyAddViewController();
    void handleRightItemEvent(QVSender sender);
    void handleTapGestureEvent(QVSender sender);
    void textFieldDidChange(platform::ui::TextField& textField);
    // The submit block: reads the form and sends the login.
    void handleSubmitEvent();
    // A mailbox row's button.
    void handleMailListButton(const std::shared_ptr<QVCreditCardBillMailItem>& item);

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    // ---- Properties
    const std::string& creditCardId() const { return creditCardId_; }
    void setCreditCardId(std::string v) { creditCardId_ = std::move(v); }
    const std::string& bankName() const { return bankName_; }
    void setBankName(std::string v) { bankName_ = std::move(v); }
    long viewType() const { return viewType_; }
    void setViewType(long v) { viewType_ = v; }
    const std::string& mailProtocolUrl() const { return mailProtocolUrl_; }
    void setMailProtocolUrl(std::string v) { mailProtocolUrl_ = std::move(v); }
    bool isRefresh() const { return isRefresh_; }
    void setIsRefresh(bool v) { isRefresh_ = v; }
    const std::string& mailId() const { return mailId_; }
    const QVCreditCardBillMailItemList& mailList() const { return mailList_; }
    std::shared_ptr<QVCreditCardBillMailInputCell> inputCell() const { return inputCell_; }
    std::shared_ptr<QVCreditCardBillMailSubmitCell> submitCell() const { return submitCell_; }
    std::shared_ptr<QVCreditCardBillStatusPolling> polling() const { return polling_; }
    // Row kinds in order (0 for a mailbox), for tests and the simulator.
    std::vector<long> rowKinds() const;
    const std::vector<QVCreditCardBillMailVerifyRow>& rows() const { return rows_; }

  private:
    void startRequest(const std::shared_ptr<QVBaseRequest>& request);
    void handleStartFailure(const QVRequestError& error);
    void handleStatusFailure(const QVRequestError& error);
    void updateSubmitEnabled(bool checked);
    bool showsLoginForm() const;

    std::string creditCardId_, bankName_, mailProtocolUrl_, mailId_;
    long viewType_ = 0;
    bool isRefresh_ = false;
    QVCreditCardBillMailItemList mailList_;
    std::vector<QVCreditCardBillMailVerifyRow> rows_;
    std::shared_ptr<QVCreditCardBillMailInputCell> inputCell_;
    std::shared_ptr<QVCreditCardBillMailSubmitCell> submitCell_;
    std::shared_ptr<QVCreditCardBillStatusPolling> polling_;
};
