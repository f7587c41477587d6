#pragma once
// The rows of the total-earnings page: the head row with the total and the last week's and
// month's earnings (also the head of the wait-to-be-matched page, where it shows the
// allowance badge), the tips row and one entry row. Each is made from its interface file
// (registered under its class name, which is also its reuse identifier). Main thread only.

#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

class QVHomeTotalEarningsInfoCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeTotalEarningsInfoCell";
    explicit QVHomeTotalEarningsInfoCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    // The background shows "graduallyChangeImage", stretched.
    void awakeFromNib();
    static void registerNib();
    static double cellHeight() { return 205; }

    // A tap on the badge runs homeTotalAssetsJumpToHaveMatchEventBlock when set.
    void handleActivityEvent(platform::ui::Control& sender);
    std::function<void()> homeTotalAssetsJumpToHaveMatchEventBlock;

    std::shared_ptr<platform::ui::ImageView> backgroundImage;
    std::shared_ptr<platform::ui::Label> toalEarningsLabel;
    std::shared_ptr<platform::ui::Label> toalEarningsDescriptionLabel;
    std::shared_ptr<platform::ui::Label> nearWeekEarningsLabel;
    std::shared_ptr<platform::ui::Label> nearWeekDescriptionLabel;
    std::shared_ptr<platform::ui::Label> nearMonthEarningsLabel;
    std::shared_ptr<platform::ui::Label> nearMonthDescriptionLabel;
    // The allowance badge (hidden unless a page shows it) and its tap area.
    std::shared_ptr<platform::ui::ImageView> activityImageView;
    std::shared_ptr<platform::ui::Button> activityButton;
    platform::ui::LayoutConstraintPtr activityRightConstraint;
};

class QVHomeTotalEarningsTipsCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeTotalEarningsTipsCell";
    explicit QVHomeTotalEarningsTipsCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 30; }

    std::shared_ptr<platform::ui::Label> tipsLabel;
};

class QVHomeTotalEarningsCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeTotalEarningsCell";
    explicit QVHomeTotalEarningsCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 60; }

    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> dateLabel;
    std::shared_ptr<platform::ui::Label> earninsLabel;
};
