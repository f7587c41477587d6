#pragma once
// The rows of the current-assets list: the title row with the current total and one entry
// row (title, date, signed amount and, for entries with an agreement, the agreement
// button). Each is made from its interface file (registered under its class name, which
// is also its reuse identifier). Main thread only.

#include <functional>
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class QVHomeTotalAssetsCurrentTitleCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeTotalAssetsCurrentTitleCell";
    explicit QVHomeTotalAssetsCurrentTitleCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    // The background shows "graduallyChangeImage", stretched.
    void awakeFromNib();
    static void registerNib();
    static double cellHeight() { return 118; }

    std::shared_ptr<platform::ui::ImageView> backgroundImage;
    std::shared_ptr<platform::ui::Label> captionLabel;
    std::shared_ptr<platform::ui::Label> totalAssetsTitleLabel;
};

class QVHomeTotalAssetsCurrentCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeTotalAssetsCurrentCell";
    explicit QVHomeTotalAssetsCurrentCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 60; }

    // Runs homeTotalAssetsCurrentEventBlock when set.
    void handleInvestProtocolButtonEvent(platform::ui::Control& sender);
    std::function<void()> homeTotalAssetsCurrentEventBlock;

    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> dateLabel;
    std::shared_ptr<platform::ui::Label> amountLabel;
    std::shared_ptr<platform::ui::Button> investProtocolButton;
};
