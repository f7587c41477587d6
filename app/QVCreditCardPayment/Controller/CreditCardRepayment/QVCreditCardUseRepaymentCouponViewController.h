#pragma once
// QVCreditCardUseRepaymentCouponViewController
// The repayment coupon chooser ("使用还款券"): the coupons usable for the entered amount under
// "可使用" (with a no-coupon row after them once a coupon is in use or was turned down), the
// others greyed under "不可使用" without a choose button. Choosing hands (deduction, coupon
// id or none) to the repayment page on the navigation stack and pops 0.3 s later; back hands
// nothing. It makes no requests.
//
// Main thread only; the delayed pop holds the screen weakly.

#include <memory>
#include <optional>
#include <string>

#include "QVBaseUI/QVTableViewController.h"
#include "QVCreditCardPayment/Model/ItemModel/CreditCardRepayment/QVCreditCardRepaymentItems.h"

inline constexpr const char KQVCreditCardUseRepaymentCoupon[] = "使用还款券";
inline constexpr double KQVCreditCardUseRepaymentCouponPopDelay = 0.3;

// Group headers (0 "可使用", 1 "不可使用") and the no-coupon row (2).
enum class QVCreditCardRepaymentCouponRowKind {
    UsableHeader = 0,
    UnusableHeader = 1,
    NoCoupon = 2,
    Coupon = 3
};

class QVCreditCardUseRepaymentCouponViewController : public QVTableViewController {
  public:
    void viewDidLoad() override;

    void setAvailableCouponList(QVCreditCardRepaymentCouponList list) {
        availableCouponList_ = std::move(list);
    }
    const QVCreditCardRepaymentCouponList& availableCouponList() const {
        return availableCouponList_;
    }
    void setNotAvailableCouponList(QVCreditCardRepaymentCouponList list) {
        notAvailableCouponList_ = std::move(list);
    }
    const QVCreditCardRepaymentCouponList& notAvailableCouponList() const {
        return notAvailableCouponList_;
    }
    void setCouponId(std::optional<std::string> id) { couponId_ = std::move(id); }
    const std::optional<std::string>& couponId() const { return couponId_; }
    void setIsShowNoUseCoupon(bool v) { isShowNoUseCoupon_ = v; }
    bool isShowNoUseCoupon() const { return isShowNoUseCoupon_; }

    // The rows in order, and the coupon of each coupon row (none for the others).
    std::vector<QVCreditCardRepaymentCouponRowKind> rowKinds() const;
    std::shared_ptr<QVCreditCardRepaymentCouponItem> couponAt(std::size_t row) const;

    std::shared_ptr<platform::ui::TableViewCell> cellForCouponType(
        platform::ui::TableView& tableView,
        const std::shared_ptr<QVCreditCardRepaymentCouponItem>& couponItem);
    std::shared_ptr<platform::ui::TableViewCell> cellForNoUseType(
        platform::ui::TableView& tableView, QVCreditCardRepaymentCouponRowKind uiType);
    std::shared_ptr<platform::ui::TableViewCell> cellForNoCoupon(
        platform::ui::TableView& tableView);
    void handleChooseCoupon(const std::shared_ptr<QVCreditCardRepaymentCouponItem>& coupon);
    void handleChooseNoCoupon();
    void delayBackEvent();

    long tableView_numberOfRowsInSection(platform::ui::TableView& tableView, long section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableView_cellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableView_heightForRowAtIndexPath(platform::ui::TableView& tableView,
                                             const platform::ui::IndexPath& indexPath) override;

  private:
    void handOver(QVMoney amount, std::optional<std::string> couponId);

    QVCreditCardRepaymentCouponList availableCouponList_;
    QVCreditCardRepaymentCouponList notAvailableCouponList_;
    std::optional<std::string> couponId_;
    bool isShowNoUseCoupon_ = false;
};
