#pragma once
// The rows of the pay-way sheet: the head row (QVAddRateTopCell: title, announcement, the
// amount and a close button) and one row per pay way (QVAddRateTurnInWayCell: icon, title
// and subtitle from "title##subtitle", an optional warning, the check mark, and a button
// over the row that reports the row's item). Both build their views in code and are
// registered as interface files under their class names.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVAddRate/Model/TurnIn/QVAddRateTurnInWayItem.h"
#include "QVBaseUI/QVTargetAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QVAddRateTopCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVAddRateTopCell";
    using platform::ui::TableViewCell::TableViewCell;
    static void registerNib();
    void init() override;
    void layoutSubviews() override;
    static double cellHeight() { return 160; }

    std::shared_ptr<QVAddRateTurnInWayTopItem> topItem() const { return topItem_; }
    void setTopItem(std::shared_ptr<QVAddRateTurnInWayTopItem> item);
    const std::function<void()>& topCellCloseBlock() const { return topCellCloseBlock_; }
    void setTopCellCloseBlock(std::function<void()> block) {
        topCellCloseBlock_ = std::move(block);
    }
    void hideActionSheetClicked(QVSender sender);

    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> announcementLabel;
    std::shared_ptr<platform::ui::Label> moneyLabel;
    // The amount label's offset from its place (-10 on the seven-days plan's sheet).
    double selectedMoneyLabelConstraint = 0;
    std::shared_ptr<platform::ui::Button> closeButton;

  private:
    std::shared_ptr<QVAddRateTurnInWayTopItem> topItem_;
    std::function<void()> topCellCloseBlock_;
};

class QVAddRateTurnInWayCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVAddRateTurnInWayCell";
    using ClickBlock = std::function<void(const std::shared_ptr<QVAddRateTurnInWayItem>&)>;
    using platform::ui::TableViewCell::TableViewCell;
    static void registerNib();
    void init() override;
    void layoutSubviews() override;
    // 80 without a description; 70 plus the description's measured height (system font
    // 12, width screen - 118, line spacing 3) otherwise.
    static double cellHeightWithWarningLabelHeight(const std::string& description);

    std::shared_ptr<QVAddRateTurnInWayItem> addRateTurnInWayItem() const { return item_; }
    void setAddRateTurnInWayItem(std::shared_ptr<QVAddRateTurnInWayItem> item) {
        item_ = std::move(item);
    }
    const ClickBlock& addRateTurnInWayCellClickBlock() const { return clickBlock_; }
    void setAddRateTurnInWayCellClickBlock(ClickBlock block) { clickBlock_ = std::move(block); }
    void handleNextEvent(QVSender sender);

    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::ImageView> titleImageView;
    std::shared_ptr<platform::ui::Label> subTitleLabel;
    std::shared_ptr<platform::ui::ImageView> bankCardNewImageView;
    std::shared_ptr<platform::ui::ImageView> warningImageView;
    std::shared_ptr<platform::ui::Label> warningLabel;
    std::shared_ptr<platform::ui::ImageView> nextImageView;  // the check mark
    std::shared_ptr<platform::ui::Button> nextButton;
    std::shared_ptr<platform::ui::ImageView> lineImageView;
    double titleLabelCenterYConstraint = 0;
    double titleImageViewTopLayoutConstraint = 0;
    double titleLableTopLayoutConstraint = 0;

  private:
    std::shared_ptr<QVAddRateTurnInWayItem> item_;
    ClickBlock clickBlock_;
};
