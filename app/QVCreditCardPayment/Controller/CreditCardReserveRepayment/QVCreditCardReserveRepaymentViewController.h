#pragma once
// QVCreditCardReserveRepaymentViewController
// Books a credit card's repayment for a chosen day ("预约还款"): reloaded each time it is
// shown, it lists the card row, the bill, the available assets, the amount with the day
// chooser, the automatic-reservation switch (when offered), a warning line, the submit row
// with the agreement, and the tips. The submit button is enabled exactly while the
// agreement is ticked, 1.00 ≤ amount ≤ the largest booking (exact, in fen) and a day is
// chosen; booking asks for the payment password (check type 20) and ends on the shared
// success page. The bill's paid-off mark and the bill import work as on the repayment page.
//
// Main thread only. Request completions, cell blocks and the picker's block hold the page
// weakly; only the switch dialog's button keeps it until the dialog closes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVCreditCardPayment/Controller/CreditCardRepayment/QVCreditCardRepaymentPageController.h"
#include "QVCreditCardPayment/Model/ItemModel/ReserveRepayment/QVCreditCardReserveRepaymentItems.h"
#include "QVCreditCardPayment/View/ReserveRepayment/QVCreditCardReserveRepaymentAutoSwitchCell.h"
#include "QVTradeResult/Model/QVTradeResultRecords.h"

class QVCreditCardReserveRepaymentAmountCell;
class QVCreditCardRepaymentWarningCell;
class QVCreditCardRepaymentImmediatelyPayCell;
class QVDatePickerViewController;

inline constexpr const char KQVCreditCardPaymentOrderRePaymentTitle[] = "预约还款";
inline constexpr const char KQVCreditCardReserveRepaymentUIType[] =
    "QVCreditCardReserveRepaymentUIType";
inline constexpr const char KQVCreditCardReserveSubmitTitle[] = "预 约 还 款";
inline constexpr const char KQVCreditCardReserveDatePickerTitle[] = "还款日期";
inline constexpr std::int64_t KQVCreditCardReserveCheckType = 20;

enum class QVCreditCardReserveRowKind {
    CardInfo,
    Bill,
    Spacer,   // kind 1
    Assets,   // kind 2
    Amount,   // kind 3
    Warning,  // kind 4
    Submit,   // kind 5
    Tips,     // kind 6
    AutoSwitch,
};

class QVCreditCardReserveRepaymentViewController
    : public QVCreditCardRepaymentPageController,
      public QVCreditCardReserveRepaymentAutoSwitchHost {
  public:
    void viewDidLoad() override;
    void keepRowsWholeAboveKeyboard();
    void viewWillAppear(bool animated) override;

    std::string creditCardId() const override { return creditCardId_; }
    void setCreditCardId(std::string id) { creditCardId_ = std::move(id); }

    // ---- Steps
    void loadCreditCardReserveRepaymentInfo();
    void handleReserveRepaymentData(const std::shared_ptr<QVBaseResponse>& response);
    void updateWarningView();
    void showWarningView(const std::string& text);
    void updateSubmitEnabled(std::optional<bool> agreed = std::nullopt);
    void showDatePickerViewController();
    void handleOKBlock(const std::optional<std::string>& displayText,
                       const std::string& dateString);
    static std::string formartDateString(const std::string& monthDay);
    void showPaymentMgr();
    void handlePaymentPasswordStringCompletion(const std::string& payToken) override;
    void loadSubmitRequest(const std::string& payToken);
    void handleReserveSubmitData(const std::optional<nlohmann::json>& data);
    void showTradeResultSuccessViewController(const QVAddRateHandleResultItemList& lines);
    void showNetWorkBadView();
    void handleMarkStatusButtonEvent();
    void handleMarkStatusChanged();
    void loadMarkStatusRequest();
    void handleBillMarkStatus(const std::optional<nlohmann::json>& data);
    void showCheckBillLayerInViewController();

    // ---- Table
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    // ---- Text field
    void textFieldDidBeginEditing(platform::ui::TextField& textField) override;
    void textFieldDidChange(QVSender sender) override;

    // ---- State
    std::vector<QVCreditCardReserveRowKind> rowKinds() const;
    const std::string& dateString() const { return dateString_; }
    std::string amountText() const;
    std::string dateLabelText() const;
    std::string warningText() const;
    bool isSubmitEnabled() const;
    bool repaymentChanged() const { return repaymentChanged_; }
    bool repayDateChanged() const { return repayDateChanged_; }
    double serverTime() const { return serverTime_; }
    std::shared_ptr<QVDatePickerViewController> datePickerViewController() const {
        return datePicker_;
    }
    std::shared_ptr<QVCreditCardReserveRepaymentAmountCell> amountCell() const {
        return amountCell_;
    }
    std::shared_ptr<QVCreditCardRepaymentImmediatelyPayCell> submitCell() const {
        return submitCell_;
    }

  protected:
    std::shared_ptr<QVBaseViewController> hostScreen() override;

  private:
    std::weak_ptr<QVCreditCardReserveRepaymentViewController> weakSelf();
    std::optional<QVMoney> amount() const;
    bool amountInRange() const;

    std::string creditCardId_;
    std::shared_ptr<QVCreditCardReserveRepaymentRestrictInfoItem> restrictInfoItem_;
    std::string repayment_;
    std::string repayDate_;
    bool repaymentChanged_ = false;
    bool repayDateChanged_ = false;
    double serverTime_ = 0;
    double serverTimeReadAt_ = 0;  // the run loop clock's time the server's time was read
    std::string dateString_;
    double totalHeight_ = 0;
    std::shared_ptr<QVDatePickerViewController> datePicker_;
    std::shared_ptr<QVCreditCardReserveRepaymentAmountCell> amountCell_;
    std::shared_ptr<QVCreditCardRepaymentWarningCell> warningCell_;
    std::shared_ptr<QVCreditCardRepaymentImmediatelyPayCell> submitCell_;
    // What keepRowsWholeAboveKeyboard scrolled and added below the rows, undone as the keys go.
    double keyboardLift_ = 0;
    double keyboardInset_ = 0;
};
