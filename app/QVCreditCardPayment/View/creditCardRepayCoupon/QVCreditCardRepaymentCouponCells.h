/*
 * Declares three independent table cells that share one pattern: init() creates the views,
 * layoutSubviews() places them, and static cellHeight() lets a table ask for the height without
 * having a cell. Records and states come in through setters, and choices go out through a stored
 * block. The accessors return the live views, not copies, so a change made through them shows on
 * the row. Setters that touch views need init() to have run, because the view pointers are empty
 * before it.
 */
#pragma once
// The coupon chooser's rows: one coupon (its amount cut to whole yuan, the rules and the
// validity; an unusable one greyed on the "nouse" background without its choose button), a
// group header, and the no-coupon row.
//
// Main thread only.

#include <functional>
#include <memory>

#include "QVBaseUI/QVTargetAction.h"
#include "QVCreditCardPayment/Model/ItemModel/CreditCardRepayment/QVCreditCardRepaymentItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// Holds one coupon at a time. Its content and its usable look are set separately, and neither
// setter calls the other.
class QVCreditCardRepaymentCouponCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVCreditCardRepaymentCouponCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    // 127 × the width scale + 6.
    static double cellHeight();

    // Accepts null, which leaves the row without texts. The cell shares the record but reads it
    // only during this call, so later changes to it need another call.
    void setRepaymentCouponItem(std::shared_ptr<QVCreditCardRepaymentCouponItem> item);
    std::shared_ptr<QVCreditCardRepaymentCouponItem> repaymentCouponItem() const { return item_; }
    void setIsUseCoupon(bool usable);
    // Replaces the earlier block. Neither of the other setters touches it, so a reused cell keeps
    // its old block until a new one is set here.
    void setRepaymentCouponChooseButtonClickEventBlock(std::function<void()> block) {
        chooseBlock_ = std::move(block);
    }
    // Runs the block, if any, and ignores the sender; the block takes no argument, so it must know
    // by itself which coupon it stands for.
    void handleChooseCouponEvent(QVSender sender);

    std::shared_ptr<platform::ui::Button> chooseCouponButton() const { return choose_; }
    std::shared_ptr<platform::ui::Label> couponAmountLabel() const { return amount_; }
    std::shared_ptr<platform::ui::Label> couponNameLabel() const { return name_; }
    std::shared_ptr<platform::ui::ImageView> creditCardCouponBackgroundView() const {
        return background_;
    }
    std::shared_ptr<platform::ui::Label> amountUseRuleLabel() const { return amountRule_; }
    std::shared_ptr<platform::ui::Label> dateUseRuleLabel() const { return dateRule_; }
    std::shared_ptr<platform::ui::Label> periodOfValidityLabel() const { return validity_; }
    const std::function<void()>& repaymentCouponChooseButtonClickEventBlock() const {
        return chooseBlock_;
    }
    // The layout's places for the screen (points).
    static double couponNameLabelLeftLayoutConstraint();
    // Not static like its neighbours, because it depends on the rule text this cell shows.
    double amountUseRuleLabelLeftLayoutConstraint() const;
    static double amountViewTopLayoutConstraint();

  private:
    std::shared_ptr<QVCreditCardRepaymentCouponItem> item_;
    std::function<void()> chooseBlock_;
    std::shared_ptr<platform::ui::ImageView> background_;
    std::shared_ptr<platform::ui::Label> amount_, yuan_, amountRule_, name_, dateRule_, validity_;
    std::shared_ptr<platform::ui::Button> choose_;
};

// A single line of grey text with no block and no button.
class QVCreditCardRepayCouponNoUseCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVCreditCardRepayCouponNoUseCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 43; }
    std::shared_ptr<platform::ui::Label> useLabel() const { return useLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> useLabel_;
};

class QVCreditCardRepaymentCouponNoUseCouponCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVCreditCardRepaymentCouponNoUseCouponCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    // Includes the 10 points left free above the white card, which is therefore 63 high.
    static double cellHeight() { return 73; }
    void setRepaymentCouponChooseButtonClickEventBlock(std::function<void()> block) {
        chooseBlock_ = std::move(block);
    }
    // Same name and signature as in the coupon cell, which lets one template in the source file
    // connect both.
    void handleChooseCouponEvent(QVSender sender);
    std::shared_ptr<platform::ui::Button> chooseCouponButton() const { return choose_; }
    std::shared_ptr<platform::ui::View> backgroundCouponView() const {
        return backgroundCouponView_;
    }

  private:
    std::function<void()> chooseBlock_;
    std::shared_ptr<platform::ui::View> backgroundCouponView_;
    std::shared_ptr<platform::ui::Label> title_;
    std::shared_ptr<platform::ui::Button> choose_;
};
