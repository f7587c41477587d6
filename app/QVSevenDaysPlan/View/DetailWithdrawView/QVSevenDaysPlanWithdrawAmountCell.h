/*
 * Declares a table row that shows a caption and an amount, both taken from one record. The static
 * members let a table register the row and learn its height before any instance exists. An
 * instance has no labels until init has run, so the label getters return null before that and the
 * record must be set afterwards.
 */
#pragma once
// QVSevenDaysPlanWithdrawAmountCell
// The exit page's row of today's maximum: its caption and the amount as money text.
//
// Main thread only.

#include <memory>

#include "QVSevenDaysPlan/Model/ItemModel/WithdrawInfo/QVWithdrawItems.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QVSevenDaysPlanWithdrawAmountCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVSevenDaysPlanWithdrawAmountCell";

    explicit QVSevenDaysPlanWithdrawAmountCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;
    static void registerNib();
    static double cellHeight() { return 50; }

    void setWithdrawAmountItem(const QVWithdrawAmountItem& item);
    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Label> amountLabel() const { return amountLabel_; }

  private:
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> amountLabel_;
};
