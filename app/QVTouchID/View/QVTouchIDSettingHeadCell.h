#pragma once
// The head row of the biometric settings: that biometric data stays on this device, and a
// link to the biometric agreement. Its marker item has no fields: its presence in the row
// list makes the head row.
//
// Main thread only.

#include <memory>

#include "QVBaseUI/QVTargetAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

struct QVTouchIDSettingHeadItem {};

// Registers the head cell's interface file (also done when the cell is linked).
void QVRegisterTouchIDSettingHeadCellNib();

class QVTouchIDSettingHeadCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVTouchIDSettingHeadCell";

    explicit QVTouchIDSettingHeadCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    // Small screens get smaller texts; the title gets the device's biometric word.
    void awakeFromNib();

    static double cellHeight() { return 250; }

    // Opens the biometric agreement in the in-app web screen.
    void handlePolicyButtonClickEvent(QVSender sender);

    std::shared_ptr<platform::ui::ImageView> iconImageView;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> subTitleLabel;
    std::shared_ptr<platform::ui::Button> policyButton;
    platform::ui::LayoutConstraintPtr policyButtonCenterXConstraint;
};
