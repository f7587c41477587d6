#pragma once
// One coupon of the experience-gold list: a card with the name, description, money
// ("88" large, ".88" and "元" smaller, then " x7(计息)"), receive time and deadline, and a
// round choice mark. Choose status 1 gives the gold style and takes taps; 2 the grey style,
// no mark and no taps; any other status leaves the colours as they are.
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "QVAddRate/Model/QVAddRateExperienceGoldListItem.h"
#include "QVBaseUI/QVTargetAction.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QVAddRateExperienceGoldListCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kIdentifier = "QVAddRateExperienceGoldListCell";
    using platform::ui::TableViewCell::TableViewCell;
    static void registerNib();
    void init() override;
    void layoutSubviews() override;
    // 140 on screen classes 1 and 2, 150 × uiScale on class 4, else 150.
    static double cellHeight();

    std::shared_ptr<QVAddRateExperienceGoldListItem> item() const { return item_; }
    void setItem(std::shared_ptr<QVAddRateExperienceGoldListItem> item);
    void handleListStatus(std::uint64_t status);
    static void changBtnStatus(const std::shared_ptr<platform::ui::Button>& button,
                               bool isSelected);
    // {"integerPart", "pointPart", "yuanPart"} of a money text.
    static std::map<std::string, std::string> getIntegerAndPointPart(const std::string& money);
    void handleExperienceMoneyAttribute(
        const std::shared_ptr<QVAddRateExperienceGoldListItem>& item,
        std::optional<platform::ui::Color> experienceMoneyColor,
        std::optional<platform::ui::Color> accrualDayColor);
    void addAttributeWithFont(const platform::ui::Font& font, platform::ui::TextRange range,
                              std::optional<platform::ui::Color> color);
    void selectedButtonAction(QVSender sender);
    void setExperienceGoldSelectedBlock(std::function<void()> block) {
        experienceGoldSelectedBlock_ = std::move(block);
    }

    std::shared_ptr<platform::ui::Button> selectedButton;
    std::shared_ptr<platform::ui::Label> experienceGoldTitleLabel;
    std::shared_ptr<platform::ui::Label> experienceGoldDescriptionLabel;
    std::shared_ptr<platform::ui::Label> experienceGoldMoneyLabel;
    std::shared_ptr<platform::ui::Label> receiveTimeLabel;
    std::shared_ptr<platform::ui::Label> deadlineLabel;
    std::shared_ptr<platform::ui::View> experienceBackgroundView;
    std::shared_ptr<platform::ui::ImageView> topLineImageVeiw;
    std::shared_ptr<platform::ui::ImageView> experienceGoldQieTu;
    platform::ui::AttributedString& experienceGoldAttributedString();

  private:
    std::shared_ptr<QVAddRateExperienceGoldListItem> item_;
    std::optional<platform::ui::AttributedString> experienceGoldAttributedString_;
    std::function<void()> experienceGoldSelectedBlock_;
};
