#pragma once
// The rows of the rent or mortgage plan list: the summary (total amount with its "元" set
// smaller, the description) and one card per plan (its background by kind, name, schedule
// and amount, paying card, next payment; the whole card is one button).
//
// Main thread only.

#include <functional>
#include <memory>

#include "QVRentOrMortgagePlan/Model/QVRentOrMortgagePlanListModel/QVRentOrMortgagePlanListItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QVRentOrMortgagePlanListHeadCell : public platform::ui::TableViewCell {
  public:
    using platform::ui::TableViewCell::TableViewCell;
    static double cellHeight() { return 130; }
    void init() override;
    void setItem(const std::shared_ptr<QVRentOrMortgagePlanListInfoItem>& item);
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> descriptionLabel;
};

class QVReneOrMortgagePlanListCell : public platform::ui::TableViewCell {
  public:
    using platform::ui::TableViewCell::TableViewCell;
    static double cellHeight() { return 172; }
    void init() override;
    void setItem(const std::shared_ptr<QVRentOrMortgagePlanListItem>& item);
    void handleWholeButtonClickEvent(platform::ui::Control& sender);
    void setRentOrMortgagePlanListCellBlock(std::function<void()> b) { block_ = std::move(b); }
    const std::function<void()>& rentOrMortgagePlanListCellBlock() const { return block_; }
    std::shared_ptr<platform::ui::ImageView> backgroundImageView;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> amountLabel;
    std::shared_ptr<platform::ui::Label> bankLabel;
    std::shared_ptr<platform::ui::Label> dateLabel;
    std::shared_ptr<platform::ui::Button> wholeButton;

  private:
    std::function<void()> block_;
};
