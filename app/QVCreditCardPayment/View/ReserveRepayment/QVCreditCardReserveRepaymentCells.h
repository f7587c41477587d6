/*
 * Declares two table rows that expose only what their page has to reach: the amount field, the
 * date label and a block for date taps. Labels and buttons that never change after init stay
 * private.
 */
#pragma once
// The reservation page's own rows: the amount field with the day chooser, and the tips.
//
// Main thread only.

#include <functional>
#include <memory>

#include "QVBaseUI/QVTargetAction.h"
#include "QVBaseUI/QVTextField/QVTextField.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// The views are created in init, so the accessors return null until it has run.
class QVCreditCardReserveRepaymentAmountCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVCreditCardReserveRepaymentAmountCell";
    static constexpr const char* kDatePlaceholder = "请选择还款日期";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    // Must match the two bands of 50 that layoutSubviews places.
    static double cellHeight() { return 100; }

    std::shared_ptr<QVTextField> amountTextField() const { return field_; }
    std::shared_ptr<platform::ui::Label> dateLabel() const { return dateLabel_; }
    // Replaces the earlier block, so a reused cell can be bound again without piling up handlers.
    void setDateButtonEventBlock(std::function<void()> block) { dateBlock_ = std::move(block); }
    const std::function<void()>& dateButtonEventBlock() const { return dateBlock_; }
    void handleDateButtonEvent(QVSender sender);

  private:
    // Empty until set; handleDateButtonEvent checks for that before calling.
    std::function<void()> dateBlock_;
    std::shared_ptr<platform::ui::Label> title_;
    std::shared_ptr<QVTextField> field_;
    std::shared_ptr<platform::ui::Label> dateTitle_;
    std::shared_ptr<platform::ui::Label> dateLabel_;
    std::shared_ptr<platform::ui::Button> dateButton_;
};

class QVCreditCardReserveRepaymentTipsCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVCreditCardReserveRepaymentTipsCell";
    using platform::ui::TableViewCell::TableViewCell;
    void init() override;
    void layoutSubviews() override;
    // Static, so a table can ask for the height without having a cell.
    static double cellHeight() { return 70; }

  private:
    std::shared_ptr<platform::ui::Label> tips_;
};
