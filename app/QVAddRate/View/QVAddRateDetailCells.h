#pragma once
// The three rows of an investment's detail, shared by the add-rate investment detail and
// the seven-days record detail: the header (amount, status words, state picture), an
// information row (title, description, optional tip line, tip icon, bank icon) and the
// term's progress bar between its start and end dates. Each is made from its interface
// file, registered under its class name (also its reuse identifier).
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "QVBaseUI/QVTargetAction.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

class QVAddRateDetailHeaderCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVAddRateDetailHeaderCell";
    explicit QVAddRateDetailHeaderCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 190; }

    std::shared_ptr<platform::ui::Label> amountLabel;
    std::shared_ptr<platform::ui::Label> statusLabel;
    std::shared_ptr<platform::ui::ImageView> addRateTitleImageView;
};

class QVAddRateDetailInfoCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVAddRateDetailInfoCell";
    static constexpr double kTitleTopWithTip = 10;
    explicit QVAddRateDetailInfoCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 50; }
    // 65 with a tip line, else 50.
    static double cellHeight(const std::string& tipText) { return tipText.empty() ? 50 : 65; }

    const std::string& tipText() const { return tipText_; }
    // A non-empty text shows the tip line and moves the title up to 10; an empty one hides
    // the line and leaves the title where it is.
    void setTipText(const std::string& tipText);
    // Puts the title back where a row without a tip line has it.
    void resetTitlePosition();
    // The tip icon's action: runs addRateDetailInfoTipsEventBlock when set.
    void handleShowTipEvent(QVSender sender);
    void setAddRateDetailInfoTipsEventBlock(std::function<void()> block) {
        addRateDetailInfoTipsEventBlock = std::move(block);
    }

    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> descriptionLabel;
    std::shared_ptr<platform::ui::ImageView> tipImageView;
    std::shared_ptr<platform::ui::ImageView> bankImageView;
    std::shared_ptr<platform::ui::Label> tipLabel;
    platform::ui::LayoutConstraintPtr titleLabelTopLayoutConstraint;
    std::function<void()> addRateDetailInfoTipsEventBlock;

  private:
    std::shared_ptr<platform::ui::Button> tipButton_;
    std::string tipText_;
};

class QVAddRateDetailProgressCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVAddRateDetailProgressCell";
    // The marker's left edge at no progress, and the screen width the bar leaves out.
    static constexpr double kTrackStart = 52;
    static constexpr double kTrackInset = 116;
    static constexpr double kBarHeight = 8;
    explicit QVAddRateDetailProgressCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    static void registerNib();
    static double cellHeight() { return 90; }

    // The bar's full length for a screen width: width - 116 (never below 0).
    static double trackLength(double screenWidth);
    // The drawn fraction: p clamped to 0..1 (a value that is not a number draws nothing).
    static double clampedProgress(double p);

    const platform::ui::Color& progressColor() const { return progressColor_; }
    // Set before setProgress: the bar takes the colour current when the progress is set.
    void setProgressColor(const platform::ui::Color& color) { progressColor_ = color; }
    double progress() const { return progress_; }
    // Stores p, places the marker at 52 + L x f and draws the bar L x f wide (L the track
    // length, f the clamped fraction), replacing the bar of an earlier value.
    void setProgress(double p);
    // The bar layer last drawn (none before the first setProgress).
    std::shared_ptr<platform::ui::Layer> progressLayer() const { return progressLayer_; }

    std::shared_ptr<platform::ui::Label> currentDateLabel;
    std::shared_ptr<platform::ui::Label> startDateLabel;
    std::shared_ptr<platform::ui::Label> endDateLabel;
    std::shared_ptr<platform::ui::ImageView> trackImageView;
    std::shared_ptr<platform::ui::View> triangleView;
    platform::ui::LayoutConstraintPtr triangleLeftConstraint;

  private:
    platform::ui::Color progressColor_;
    double progress_ = 0;
    std::shared_ptr<platform::ui::Layer> progressLayer_;
};
