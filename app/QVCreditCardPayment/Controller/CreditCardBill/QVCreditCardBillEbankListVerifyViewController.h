#pragma once
// QVCreditCardBillEbankListVerifyViewController
// The online-bank login for one way of the card's bank: account and password, keep the
// password on the server, the agreement and submit. Submitting
// ("v1/creditCard/bill/eBank/verify") starts an import task that the page follows under
// "网银登录中..." (asking for codes through the pop-up) until it opens the imported bills
// page. The page lives inside the ways page's scroll view, so its messages, pop-up and the
// bills page go over the app's root navigation stack.
//
// Guarantees:
//  - The online-bank password goes into the login request only: it is never logged, kept
//    by the page or shown back. A password the server keeps is stood for by "******"; that
//    exact text is sent as "" (use the kept one).
//  - The account is sent without its grouping blanks; savePwd follows the keep-password mark
//    (1 keep, 2 do not).
//  - The submit button is enabled exactly when both fields hold text and the agreement is
//    accepted.
//  - cancelPolling (the ways page going off screen) stops a pending wait for good.
//
// Main thread only; request completions and cell blocks hold the page weakly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseUI/QVTableViewController.h"
#include "QVCreditCardPayment/Controller/CreditCardBill/QVCreditCardBillStatusPolling.h"
#include "QVCreditCardPayment/View/CreditCardBill/QVCreditCardBillCells.h"

inline constexpr const char KQVCreditCardBillEbankUIType[] = "QVCreditCardBillEbankUIType";

class QVCreditCardBillEbankListVerifyViewController : public QVTableViewController,
                                                      public platform::ui::TextFieldDelegate {
  public:
    static constexpr const char* kLoadingText = "网银登录中...";
    static constexpr const char* kKeptPasswordMask = "******";

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void loadEbankVerifyRequest();
    void handleEbankVerifyRequest(const std::optional<nlohmann::json>& data);
    void showCreditCardBillInfoViewController();
    void handleSubmitEvent();
    void handleCheckBoxEvent(bool checked);
    // Stops a pending status query and hides the loading message.
    void cancelPolling();
    void updateSubmitEnabled(bool checked, bool onlyEnable);

    // ---- Text fields
    void textFieldDidBeginEditing(platform::ui::TextField& textField) override;
    bool textField(platform::ui::TextField& textField, platform::ui::TextRange range,
                   const std::string& string) override;

    // ---- Table
    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForUserLogin();
    std::shared_ptr<platform::ui::TableViewCell> cellForWarning();
    std::shared_ptr<platform::ui::TableViewCell> cellForSubmit();

    // ---- Properties
    std::shared_ptr<QVCreditCardBillSupportSearchWayItem> supportSearchWayItem() const {
        return supportSearchWayItem_;
    }
    void setSupportSearchWayItem(std::shared_ptr<QVCreditCardBillSupportSearchWayItem> item) {
        supportSearchWayItem_ = std::move(item);
    }
    const std::string& bankProtocolUrl() const { return bankProtocolUrl_; }
    void setBankProtocolUrl(std::string v) { bankProtocolUrl_ = std::move(v); }
    const std::string& creditCardId() const { return creditCardId_; }
    void setCreditCardId(std::string v) { creditCardId_ = std::move(v); }
    const std::string& bankName() const { return bankName_; }
    void setBankName(std::string v) { bankName_ = std::move(v); }
    long rememberCode() const { return rememberCode_; }
    std::shared_ptr<QVCreditCardBillEbankInputCell> loginCell() const { return loginCell_; }
    std::shared_ptr<QVCreditCardBillEbankWarningCell> warningCell() const { return warningCell_; }
    std::shared_ptr<QVCreditCardBillEbankSubmitCell> submitCell() const { return submitCell_; }
    std::shared_ptr<QVCreditCardBillStatusPolling> polling() const { return polling_; }

  private:
    void handleStatusFailure(const QVRequestError& error);
    void handleAnswered(long kind);
    std::int32_t searchWay() const;

    std::shared_ptr<QVCreditCardBillSupportSearchWayItem> supportSearchWayItem_;
    std::string bankProtocolUrl_, creditCardId_, bankName_;
    long rememberCode_ = 2;           // 1 keep the bank password on the server, 2 not
    bool keptPasswordShown_ = false;  // the field still shows the mask of a kept password
    std::shared_ptr<QVCreditCardBillEbankInputCell> loginCell_;
    std::shared_ptr<QVCreditCardBillEbankWarningCell> warningCell_;
    std::shared_ptr<QVCreditCardBillEbankSubmitCell> submitCell_;
    std::shared_ptr<QVCreditCardBillStatusPolling> polling_;
};
