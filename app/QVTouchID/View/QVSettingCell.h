#pragma once
// A settings row with a title, a switch on the right and a divider at the bottom. For the
// biometric kinds the switch shows the stored state when the item is set: kind 11 on when
// "QVTouchIDKey" holds YES, kind 12 on when biometric payment is on for the user here.
// A flip by the user calls the switch-change block; setting the item calls nothing.
//
// Main thread only.

#include <functional>
#include <memory>

#include "QVTouchID/Model/QVSettingItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class QVSettingCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVSettingCell";
    using SwitchChangeBlock = std::function<void()>;

    explicit QVSettingCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;

    // A reused cell of the table, or a new one.
    static std::shared_ptr<QVSettingCell> cellWithTableView(platform::ui::TableView& tableView);
    static double cellHeight() { return 55; }

    std::shared_ptr<QVSettingItem> settingItem() const { return settingItem_; }
    void setSettingItem(std::shared_ptr<QVSettingItem> item);
    void setSwitchChangeBolck(SwitchChangeBlock block) { switchChangeBlock_ = std::move(block); }

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<platform::ui::Switch> rightSwitch() const { return rightSwitch_; }
    std::shared_ptr<platform::ui::View> divider() const { return divider_; }

  private:
    void handleSwitchValueChanged();

    std::shared_ptr<QVSettingItem> settingItem_;
    SwitchChangeBlock switchChangeBlock_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Switch> rightSwitch_;
    std::shared_ptr<platform::ui::View> divider_;
};
