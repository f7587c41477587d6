#pragma once
// QVTradeRecordTableViewCell
// One trade-record row: title, date, amount, status text, arrow and bottom separator. It
// has no filling logic of its own: each list that shows it fills the parts with its own
// colours. Made from its interface file (registered under "QVTradeRecordTableViewCell").
//
// Main thread only.

#include <memory>
#include <optional>

#include "platform/ui/AttributedString.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QVTradeRecordTableViewCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "QVTradeRecordTableViewCell";
    static constexpr const char* kReuseIdentifier = "QVTradeRecordTableViewCellIdentifier";

    explicit QVTradeRecordTableViewCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;
    static void registerNib();
    // Every row is 60 high.
    static double cellHeight() { return 60; }

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Label> timeLabel() const { return timeLabel_; }
    std::shared_ptr<platform::ui::Label> moneyLabel() const { return moneyLabel_; }
    std::shared_ptr<platform::ui::Label> descriptionLabel() const { return descriptionLabel_; }
    std::shared_ptr<platform::ui::ImageView> rightArrowImageView() const {
        return rightArrowImageView_;
    }
    std::shared_ptr<platform::ui::ImageView> lineView() const { return lineView_; }
    // Created empty on first use.
    platform::ui::AttributedString& tradeStatusTitleMutableAttributedString();

  private:
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Label> timeLabel_;
    std::shared_ptr<platform::ui::Label> moneyLabel_;
    std::shared_ptr<platform::ui::Label> descriptionLabel_;
    std::shared_ptr<platform::ui::ImageView> rightArrowImageView_;
    std::shared_ptr<platform::ui::ImageView> lineView_;
    std::optional<platform::ui::AttributedString> tradeStatusTitleMutableAttributedString_;
};
