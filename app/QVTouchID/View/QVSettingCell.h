#pragma once
// One settings row. setSettingItem gives the row the common look (white, 15 pt #333333
// title, divider shown, right-hand button hidden) and then the look of its kind:
//  1      group title: 13 pt #666666 on clear, no divider, no highlight, no accessory view;
//  2-5, 7 disclosure arrow, default highlight;
//  6      the right-hand text button (its title set by the screen), no arrow, no divider;
//  8-12   a switch as accessory view showing the kind's stored state (8 gesture, 9 shake,
//         10 push with no divider, 11 biometric unlock, 12 biometric payment);
//  above 12 plain, default highlight.
// Kind 0 keeps what a reused cell had beyond the common look. The cell only reads the
// stored states: a flip calls switchChangeBolck with the new state, and the screen writes.
//
// Main thread only.

#include <functional>
#include <memory>

#include "QVTouchID/Model/QVSettingItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

class QVSettingCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "settingCell";
    using SwitchChangeBlock = std::function<void(bool isOn)>;
    using RightDescButtonBlock = std::function<void()>;

    explicit QVSettingCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;

    // A reused cell of the table, or a new one.
    static std::shared_ptr<QVSettingCell> cellWithTableView(platform::ui::TableView& tableView);
    static double cellHeight() { return 55; }
    // The height of a group-title row.
    static double cellHeightForTipItem() { return 40; }

    std::shared_ptr<QVSettingItem> settingItem() const { return settingItem_; }
    void setSettingItem(std::shared_ptr<QVSettingItem> item);
    void setSwitchChangeBolck(SwitchChangeBlock block) { switchChangeBlock_ = std::move(block); }
    const SwitchChangeBlock& switchChangeBolck() const { return switchChangeBlock_; }
    const RightDescButtonBlock& rightDescButtonBolck() const { return rightDescButtonBlock_; }
    void setRightDescButtonBolck(RightDescButtonBlock block) {
        rightDescButtonBlock_ = std::move(block);
    }

    std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
    // Made on first use.
    std::shared_ptr<platform::ui::Switch> rightSwitch();
    std::shared_ptr<platform::ui::Button> rightDescButton() const { return rightDescButton_; }
    std::shared_ptr<platform::ui::View> divider() const { return divider_; }

    // Targets of the switch and the right-hand button.
    void handleSwitchValueChanged();
    void handleRightDescButtonEvent();

  private:
    std::shared_ptr<QVSettingItem> settingItem_;
    SwitchChangeBlock switchChangeBlock_;
    RightDescButtonBlock rightDescButtonBlock_;
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::Switch> rightSwitch_;
    std::shared_ptr<platform::ui::Button> rightDescButton_;
    std::shared_ptr<platform::ui::View> divider_;
};
