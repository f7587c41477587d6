#pragma once
// QVAddRateExperienceGoldCell
// The experience-gold coupon row of the add-rate buy page and of the seven-days join page:
// a line of text the caller fills (experienceGoldLabel) and a tap that runs
// experienceGoldClickBlock when set. Registered under its class name as an interface file
// (QVBaseUICommon::cellFromIdentifier).
//
// Main thread only.

#include <functional>
#include <memory>

#include "QVBaseUI/QVTargetAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QVAddRateExperienceGoldCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVAddRateExperienceGoldCell";

    explicit QVAddRateExperienceGoldCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kIdentifier);
    void init() override;
    void layoutSubviews() override;
    // Registers the interface file (done once, also on first use of cellHeight).
    static void registerNib();

    static double cellHeight();  // 50 × uiScale

    const std::function<void()>& experienceGoldClickBlock() const { return clickBlock_; }
    void setExperienceGoldClickBlock(std::function<void()> block) {
        clickBlock_ = std::move(block);
    }
    void buttonAction(QVSender sender = nullptr);

    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> experienceGoldLabel;
    std::shared_ptr<platform::ui::ImageView> arrowImageView;
    std::shared_ptr<platform::ui::Button> button;

  private:
    std::function<void()> clickBlock_;
};
