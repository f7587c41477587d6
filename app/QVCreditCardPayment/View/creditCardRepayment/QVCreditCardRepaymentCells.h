#pragma once
// The rows of the repayment and reservation pages below the card row: the bill in its three
// forms (unpaid with its figures, paid off, not imported), the restriction notice, the
// available assets, the arrival date, the amount with its coupon line, the entry to booking
// a repayment with its warning line, an existing booking with its cancel button, the pay
// row with the agreement check box, and the reservation page's warning line.
//
// Each cell answers its row height, fills its controls from the record given to it (every
// setter sets all the state it changes, so a reused cell shows only its new record) and
// reports taps through blocks its page sets; what a tap does is the page's business.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QVBaseLib/QVUtils/QVMoney.h"
#include "QVBaseUI/QVMarqueeView/QVMarqueeView.h"
#include "QVBaseUI/QVTargetAction.h"
#include "QVBaseUI/QVTextField/QVTextField.h"
#include "QVCommonUI/QVCommonButton/QVCommonButton.h"
#include "QVCreditCardPayment/Model/ItemModel/CreditCardRepayment/QVCreditCardRepaymentItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

// A reused cell of class T from the table (its identifier is its class name), else a new one.
// A money figure of the repayment pages: grouped by thousands with two decimals ("2,000.00")
// whatever the phone's locale, whose currency pattern with an empty symbol may put a blank
// before the figure and leave it ungrouped.
std::string QVCreditCardRepaymentMoneyText(const QVMoney& money);

template <class T>
std::shared_ptr<T> QVCreditCardRepaymentCellFrom(platform::ui::TableView& tableView) {
    auto cell =
        std::dynamic_pointer_cast<T>(tableView.dequeueReusableCellWithIdentifier(T::kIdentifier));
    if (!cell)
        cell = platform::ui::View::make<T>(platform::ui::TableViewCellStyle::Default,
                                           std::string(T::kIdentifier));
    return cell;
}

class QVCreditCardRepaymentBillUnpaidCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVCreditCardRepaymentBillUnpaidCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 70; }
    void setBillInfoItem(std::shared_ptr<QVCreditCardRepaymentBillInfoItem> item);
    std::shared_ptr<QVCreditCardRepaymentBillInfoItem> billInfoItem() const { return item_; }
    std::shared_ptr<platform::ui::Label> leaveAssetsLabel() const { return leave_; }
    std::shared_ptr<platform::ui::Label> totalAssetsLabel() const { return total_; }
    std::shared_ptr<platform::ui::Label> repayDayLabel() const { return day_; }
    std::shared_ptr<platform::ui::Label> minRepayLabel() const { return min_; }
    std::vector<std::shared_ptr<platform::ui::Label>> titleLabels() const {
        return {leaveTitle_, totalTitle_, dayTitle_, minTitle_};
    }

  private:
    std::shared_ptr<QVCreditCardRepaymentBillInfoItem> item_;
    std::shared_ptr<platform::ui::Label> leave_, total_, day_, min_;
    std::shared_ptr<platform::ui::Label> leaveTitle_, totalTitle_, dayTitle_, minTitle_;
};

class QVCreditCardRepaymentBillPaidOffCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVCreditCardRepaymentBillPaidOffCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 45; }
    void setBillInfoItem(std::shared_ptr<QVCreditCardRepaymentBillInfoItem> item);
    std::shared_ptr<platform::ui::Label> billPaidOffDescLabel() const { return desc_; }

  private:
    std::shared_ptr<QVCreditCardRepaymentBillInfoItem> item_;
    std::shared_ptr<platform::ui::Label> desc_;
};

class QVCreditCardRepaymentBillUncheckCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVCreditCardRepaymentBillUncheckCell";
    static constexpr const char* kTitle = "账单未导入，导入账单查看本期应还";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 50; }
    void setClickBlock(std::function<void()> block) { clickBlock_ = std::move(block); }
    const std::function<void()>& clickBlock() const { return clickBlock_; }
    void handleClickEvent(QVSender sender);

  private:
    std::function<void()> clickBlock_;
    std::shared_ptr<platform::ui::Label> title_;
    std::shared_ptr<platform::ui::Button> button_;
};

class QVRestrictCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVRestrictCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 35; }
    void setRestrictInfoItem(std::shared_ptr<QVRestrictInfoItem> item);
    std::shared_ptr<QVRestrictInfoItem> restrictInfoItem() const { return item_; }
    void setRestrictButtonEventBlock(std::function<void(const std::string&)> block) {
        restrictBlock_ = std::move(block);
    }
    const std::function<void(const std::string&)>& restrictButtonEventBlock() const {
        return restrictBlock_;
    }
    void handleRestrictButtonEvent(QVSender sender);
    std::shared_ptr<QVMarqueeView> marqueeView() const { return marquee_; }

  private:
    std::shared_ptr<QVRestrictInfoItem> item_;
    std::function<void(const std::string&)> restrictBlock_;
    std::shared_ptr<QVMarqueeView> marquee_;
    std::shared_ptr<platform::ui::Button> button_;
};

// One caption and one value on a white row: the assets and the arrival-date rows.
class QVCreditCardRepaymentTextRowCell : public platform::ui::TableViewCell {
  public:
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 50; }

  protected:
    std::shared_ptr<platform::ui::Label> caption_;
    std::shared_ptr<platform::ui::Label> value_;
};

class QVCreditCardRepaymentCurrentAssetsCell : public QVCreditCardRepaymentTextRowCell {
  public:
    static constexpr const char* kIdentifier = "QVCreditCardRepaymentCurrentAssetsCell";
    using QVCreditCardRepaymentTextRowCell::QVCreditCardRepaymentTextRowCell;
    void init() override;
    void setCurrentAssets(const std::string& text);
    std::string currentAssets() const { return value_->text(); }
    std::shared_ptr<platform::ui::Label> currentAssetsAmountLabel() const { return value_; }
};

class QVCreditCardRepaymentArriveDateCell : public QVCreditCardRepaymentTextRowCell {
  public:
    static constexpr const char* kIdentifier = "QVCreditCardRepaymentArriveDateCell";
    using QVCreditCardRepaymentTextRowCell::QVCreditCardRepaymentTextRowCell;
    void init() override;
    void setArriveTime(const std::string& text);
    std::string arriveTime() const { return value_->text(); }
    std::shared_ptr<platform::ui::Label> estimateArrivalTimeLabel() const { return value_; }
};

class QVCreditCardRepaymentAmountCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVCreditCardRepaymentAmountCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 100; }

    // Status 1: the line opens the chooser (text from HTML, dark); else grey plain text, no
    // arrow, not tappable.
    void setCouponItem(std::shared_ptr<QVCreditCardRepaymentCouponListDataItem> item);
    std::shared_ptr<QVCreditCardRepaymentCouponListDataItem> couponItem() const { return item_; }
    void setCouponButtonEventBlock(std::function<void()> block) { couponBlock_ = std::move(block); }
    const std::function<void()>& couponButtonEventBlock() const { return couponBlock_; }
    void handleCouponButtonEvent(QVSender sender);

    std::shared_ptr<QVTextField> moneyTextField() const { return field_; }
    std::shared_ptr<platform::ui::Label> couponLabel() const { return couponLabel_; }
    std::shared_ptr<platform::ui::Button> couponButton() const { return couponButton_; }
    std::shared_ptr<platform::ui::Button> arrowButton() const { return arrowButton_; }
    double couponLabelRightLayoutConstraint() const { return couponLabelRight_; }

    QVCreditCardRepaymentCouponList availableCouponList;
    std::optional<std::string> couponId;
    // The coupon line's HTML buffer.
    platform::ui::AttributedString couponAttributedString;

  private:
    std::shared_ptr<QVCreditCardRepaymentCouponListDataItem> item_;
    std::function<void()> couponBlock_;
    std::shared_ptr<platform::ui::Label> title_;
    std::shared_ptr<platform::ui::Label> yuan_;
    std::shared_ptr<QVTextField> field_;
    std::shared_ptr<platform::ui::Label> couponTitle_;
    std::shared_ptr<platform::ui::Label> couponLabel_;
    std::shared_ptr<platform::ui::Button> couponButton_;
    std::shared_ptr<platform::ui::Button> arrowButton_;
    double couponLabelRight_ = 35;
};

class QVCreditCardRepaymentReserveCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVCreditCardRepaymentReserveCell";
    static constexpr const char* kReserveTitle = "预约还款";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 43; }
    // A booking (status 1 or 3) hides the entry's button and arrow; otherwise both show.
    void setReserveItem(std::shared_ptr<QVCreditCardRepaymentReserveRepayDataItem> item);
    void setReservationPaymentButtonEventBlock(std::function<void()> block) {
        reserveBlock_ = std::move(block);
    }
    const std::function<void()>& reservationPaymentButtonEventBlock() const {
        return reserveBlock_;
    }
    void handleReserePaymentEvent(QVSender sender);

    std::shared_ptr<platform::ui::Button> reserveButton() const { return reserveButton_; }
    std::shared_ptr<platform::ui::ImageView> reserveImageView() const { return arrow_; }
    std::shared_ptr<platform::ui::ImageView> tipsImageView() const { return tipsImage_; }
    std::shared_ptr<platform::ui::Label> tipsLabel() const { return tipsLabel_; }

  private:
    std::shared_ptr<QVCreditCardRepaymentReserveRepayDataItem> item_;
    std::function<void()> reserveBlock_;
    std::shared_ptr<platform::ui::Button> reserveButton_;
    std::shared_ptr<platform::ui::ImageView> arrow_;
    std::shared_ptr<platform::ui::ImageView> tipsImage_;
    std::shared_ptr<platform::ui::Label> tipsLabel_;
};

class QVCreditCardRepaymentReserveRepayDataCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVCreditCardRepaymentReserveRepayDataCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 50; }
    // Status 3: the cancel button is grey (0x333333) and disabled; else gold and enabled.
    void setReserveRepayDataItem(std::shared_ptr<QVCreditCardRepaymentReserveRepayDataItem> item);
    std::shared_ptr<QVCreditCardRepaymentReserveRepayDataItem> reserveRepayDataItem() const {
        return item_;
    }
    void setCancelRepaymentButtonEventBlock(std::function<void()> block) {
        cancelBlock_ = std::move(block);
    }
    const std::function<void()>& cancelRepaymentButtonEventBlock() const { return cancelBlock_; }
    void handleCancelRepayEvent(QVSender sender);

    std::shared_ptr<platform::ui::ImageView> reserveImageView() const { return icon_; }
    std::shared_ptr<platform::ui::Label> reserveInfoLabel() const { return info_; }
    std::shared_ptr<platform::ui::Button> reserveCancelButton() const { return cancel_; }

  private:
    std::shared_ptr<QVCreditCardRepaymentReserveRepayDataItem> item_;
    std::function<void()> cancelBlock_;
    std::shared_ptr<platform::ui::ImageView> icon_;
    std::shared_ptr<platform::ui::Label> info_;
    std::shared_ptr<platform::ui::Button> cancel_;
};

// A booked repayment that failed, told at the top of the page where it is in sight on every
// phone: what failed and why, on as many lines as it takes, and a way on to book again
// (paying now is the page's own button).
class QVCreditCardRepaymentReserveFailedCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVCreditCardRepaymentReserveFailedCell";
    static constexpr const char* kRebookTitle = "重新预约";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    // The row's height for the text at the screen's width.
    static double cellHeight(const std::string& text);
    void setFailedText(const std::string& text);
    void setRebookBlock(std::function<void()> block) { rebookBlock_ = std::move(block); }
    void handleRebookEvent(QVSender sender);

    std::shared_ptr<platform::ui::Label> failedLabel() const { return label_; }
    std::shared_ptr<platform::ui::Button> rebookButton() const { return rebook_; }

  private:
    std::function<void()> rebookBlock_;
    std::shared_ptr<platform::ui::ImageView> icon_;
    std::shared_ptr<platform::ui::Label> label_;
    std::shared_ptr<platform::ui::Button> rebook_;
};

class QVCreditCardRepaymentImmediatelyPayCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVCreditCardRepaymentImmediatelyPayCell";
    static constexpr const char* kPayTitle = "立即还款";
    static constexpr const char* kAgreeTitle = "我已阅读并同意";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    // ceil(59 × the width scale) + 28.
    static double cellHeight();
    void setProtocolItem(std::shared_ptr<QVCreditCardRepaymentProtocolInfoItem> item);
    std::shared_ptr<QVCreditCardRepaymentProtocolInfoItem> protocolItem() const { return item_; }

    void setImmediatelyPaymentButtonEventBlock(std::function<void()> block) {
        payBlock_ = std::move(block);
    }
    void setUpdatePaymentButtonEventBlock(std::function<void(bool)> block) {
        updateBlock_ = std::move(block);
    }
    void setProtocolLinkButtonEventBlock(std::function<void(const std::string&)> block) {
        protocolBlock_ = std::move(block);
    }
    const std::function<void()>& immediatelyPaymentButtonEventBlock() const { return payBlock_; }
    const std::function<void(bool)>& updatePaymentButtonEventBlock() const { return updateBlock_; }
    const std::function<void(const std::string&)>& protocolLinkButtonEventBlock() const {
        return protocolBlock_;
    }
    void handleImmediatelyRepayEvent(QVSender sender);
    void handleCheckBoxBtnEvent(QVSender sender);
    void handleClickProtocolBtnEvent(QVSender sender);

    std::shared_ptr<QVCommonButton> immediatelyRepayButton() const { return payButton_; }
    std::shared_ptr<platform::ui::Button> checkBoxButton() const { return checkBox_; }
    std::shared_ptr<platform::ui::Button> protocolNameButton() const { return protocolButton_; }

  private:
    std::shared_ptr<QVCreditCardRepaymentProtocolInfoItem> item_;
    std::function<void()> payBlock_;
    std::function<void(bool)> updateBlock_;
    std::function<void(const std::string&)> protocolBlock_;
    std::shared_ptr<QVCommonButton> payButton_;
    std::shared_ptr<platform::ui::Button> checkBox_;
    std::shared_ptr<platform::ui::Label> agree_;
    std::shared_ptr<platform::ui::Button> protocolButton_;
};

class QVCreditCardRepaymentWarningCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVCreditCardRepaymentWarningCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 34; }
    std::shared_ptr<platform::ui::ImageView> tipsImageView() const { return tipsImage_; }
    std::shared_ptr<platform::ui::Label> tipsLabel() const { return tipsLabel_; }

  private:
    std::shared_ptr<platform::ui::ImageView> tipsImage_;
    std::shared_ptr<platform::ui::Label> tipsLabel_;
};

// The bill row of the repayment and reservation pages, in the form the bill's billType names:
// its height and its cell, none (0, null) for another type. A tap on the not-imported form
// runs `onImport`.
double QVCreditCardRepaymentBillRowHeight(
    const std::shared_ptr<QVCreditCardRepaymentBillInfoItem>& bill);
std::shared_ptr<platform::ui::TableViewCell> QVCreditCardRepaymentBillRowCell(
    platform::ui::TableView& tableView,
    const std::shared_ptr<QVCreditCardRepaymentBillInfoItem>& bill, std::function<void()> onImport);
