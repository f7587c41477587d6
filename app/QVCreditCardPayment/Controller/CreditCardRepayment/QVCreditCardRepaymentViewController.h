#pragma once
// QVCreditCardRepaymentViewController
// The repayment page of one credit card ("信用卡还款"): reloaded from the server each time it
// is shown, it lists the restriction notice, the card row, the bill, a booked repayment,
// the available assets, the arrival date, the amount with its coupon line, the entry to
// booking, the pay row and the tips. The user repays now from the balance (payment
// password, check type 16) and lands on the shared success page; cancels a booking (check
// type 21); flips the bill's paid-off mark; opens the management, reservation and coupon
// pages and the bill import.
//
// Amount rules are exact (whole fen): at least 1.00; above the largest repayment only while
// the coupon in use covers the excess; the coupon with the lowest place in the server's
// order among those whose use limit the amount reaches is applied by default.
// A repayment refused with -10503 shows its message for 3 s and reloads 3 s later; a refused
// cancellation (-10504) shows a dialog whose button reloads.
//
// Main thread only. Request completions, cell blocks and the delayed reload hold the page
// weakly and do nothing once it has gone.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "QVCreditCardPayment/Controller/CreditCardRepayment/QVCreditCardRepaymentPageController.h"

class QVRestrictCell;
class QVCreditCardRepaymentAmountCell;
class QVCreditCardRepaymentReserveCell;
class QVCreditCardRepaymentImmediatelyPayCell;

inline constexpr const char KQVCreditCardRepayment[] = "信用卡还款";
inline constexpr const char KQVCreditCardRepaymentUIType[] = "QVCreditCardRepaymentUIType";
inline constexpr const char KQVCreditCardRepaymentManageTitle[] = "管理";
inline constexpr const char KQVCreditCardRepaymentMinimumWarning[] = "最少还款金额1.00元";
inline constexpr const char KQVCreditCardRepaymentNoCoupon[] = "不使用";
inline constexpr std::int64_t KQVCreditCardRepaymentCheckType = 16;
inline constexpr std::int64_t KQVCreditCardRepaymentCancelCheckType = 21;
inline constexpr long KQVCreditCardRepaymentBankcardType = 1007;
inline constexpr double KQVCreditCardRepaymentReloadDelay = 3;

// What a row of the page shows.
enum class QVCreditCardRepaymentRowKind {
    Restrict,
    ReserveFailed,  // a booked repayment that failed
    CardInfo,
    Bill,
    Reserve,
    Spacer,        // kind 1
    Assets,        // kind 2
    Arrival,       // kind 3
    Amount,        // kind 4
    ReserveEntry,  // kind 5
    Pay,           // kind 6
    Tips,
};

struct QVCreditCardRepaymentRowEntry {
    QVCreditCardRepaymentRowKind kind = QVCreditCardRepaymentRowKind::Spacer;
    std::shared_ptr<void> record;  // the row's record, none for the kinds 1 to 6
};

class QVCreditCardRepaymentViewController : public QVCreditCardRepaymentPageController {
  public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- Set by the opener
    const std::string& creditCardId() const { return creditCardId_; }
    void setCreditCardId(std::string id) { creditCardId_ = std::move(id); }

    // ---- The coupon chooser's answer
    bool chooseCoupon() const { return chooseCoupon_; }
    void setChooseCoupon(bool v) { chooseCoupon_ = v; }
    void updateCouponLabelDataWithAmount(QVMoney amount, std::optional<std::string> couponId,
                                         bool fromCreditCardUseRepaymentCouponViewController);

    // ---- Steps
    void loadCreditCardRepayInfo();
    void handleRepayInfo(const std::optional<nlohmann::json>& data);
    void handleSplitCoupons();
    void handleDefaultCoupon(bool keepChoice = false);
    void updateWarningView();
    void updatePayButtonEnabled(std::optional<bool> checkBoxSelected = std::nullopt);
    void showCouponViewController();
    void showPaymentPassword(std::int64_t checkType);
    void handlePaymentPasswordStringCompletion(const std::string& payToken) override;
    void loadSubmitRequest(const std::string& payToken);
    void handleCancelReservation();
    void loadCancelReservationRequest(const std::string& payToken);
    void handleMarkStatusButtonEvent();
    void showCheckBillLayer();
    void handleManageEvent(QVSender sender);
    void showReserveViewController();

    // ---- Table
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

    // ---- Text field
    void textFieldDidBeginEditing(platform::ui::TextField& textField) override;
    void textFieldDidChange(QVSender sender) override;

    // ---- State (read by tests and the chooser)
    std::vector<QVCreditCardRepaymentRowKind> rowKinds() const;
    std::string amountText() const;
    // The entered amount; none while the field is empty or holds no amount.
    std::optional<QVMoney> amount() const;
    const std::optional<std::string>& couponId() const { return couponId_; }
    QVMoney couponAmount() const { return couponAmount_; }
    std::string warningText() const;
    bool isPayButtonEnabled() const;
    const QVCreditCardRepaymentCouponList& availableCouponList() const { return availableCoupons_; }
    const QVCreditCardRepaymentCouponList& notAvailableCouponList() const {
        return notAvailableCoupons_;
    }
    std::shared_ptr<QVCreditCardRepaymentCouponListDataItem> couponItem() const {
        return couponItem_;
    }
    std::uint64_t passwordType() const { return passwordType_; }
    std::uint64_t expiredCouponStatus() const { return expiredCouponStatus_; }
    bool repaymentChanged() const { return repaymentChanged_; }
    std::shared_ptr<QVCreditCardRepaymentAmountCell> amountCell() const { return amountCell_; }
    std::shared_ptr<QVCreditCardRepaymentReserveCell> reserveCell() const { return reserveCell_; }
    std::shared_ptr<QVCreditCardRepaymentImmediatelyPayCell> submitCell() const {
        return submitCell_;
    }
    std::shared_ptr<QVCreditCardRepaymentCardInfoCell> cardInfoCell() const {
        return cardInfoCell_;
    }
    std::shared_ptr<QVRestrictCell> restrictCell() const { return restrictCell_; }
    std::shared_ptr<QVCreditCardRepaymentCardInfoItem> cardInfoModel() const {
        return cardInfoModel_;
    }
    std::shared_ptr<QVCreditCardRepaymentReserveRepayDataItem> reserveItem() const {
        return reserveItem_;
    }

  private:
    std::weak_ptr<QVCreditCardRepaymentViewController> weakSelf();
    std::shared_ptr<QVCreditCardRepaymentAmountCell> amountCellFor(
        platform::ui::TableView& tableView);
    bool hasRestrictRow() const;

    std::string creditCardId_;
    std::optional<std::string> couponId_;
    bool chooseCoupon_ = false;
    std::shared_ptr<QVRestrictCell> restrictCell_;
    std::shared_ptr<QVCreditCardRepaymentAmountCell> amountCell_;
    std::shared_ptr<QVCreditCardRepaymentReserveCell> reserveCell_;
    std::shared_ptr<QVCreditCardRepaymentImmediatelyPayCell> submitCell_;
    std::shared_ptr<QVCreditCardRepaymentReserveRepayDataItem> reserveItem_;
    std::shared_ptr<QVCreditCardRepaymentCouponListDataItem> couponItem_;
    std::shared_ptr<QVRestrictInfoItem> restrictInfoItem_;
    QVCreditCardRepaymentCouponList repayCouponList_;
    QVCreditCardRepaymentCouponList availableCoupons_;
    QVCreditCardRepaymentCouponList notAvailableCoupons_;
    std::uint64_t passwordType_ = 0;
    std::uint64_t expiredCouponStatus_ = 0;
    std::string repayCouponDesc_;
    bool repaymentChanged_ = false;
    QVMoney couponAmount_;
    std::string cashAmount_;
    std::string repayment_;
    std::string toastAfterLoad_;
};
