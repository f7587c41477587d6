#pragma once
// A table row with two lines of text (title and value above, date and remark below), an
// optional arrow, a bottom hairline and a full-row background button that takes the tap.
// Laid out as its interface file "QVCommonTwoLinesCell" describes; reused under that
// identifier through QVBaseUICommon::cellFromIdentifier.
//
// Main thread only. Styles act at once and are not stored: a reused cell keeps the style
// and block of its last use until its data source sets them again.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

class QVCommonTwoLinesCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCommonTwoLinesCell";

    explicit QVCommonTwoLinesCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;

    // 60 points.
    static double cellHeight() { return 60; }
    // Registers the interface file "QVCommonTwoLinesCell" (done once, on first use).
    static void registerNib();

    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> descriptionLabel;
    std::shared_ptr<platform::ui::Label> dateLabel;
    std::shared_ptr<platform::ui::Label> subDescriptionLabel;
    std::shared_ptr<platform::ui::ImageView> lineImageView;
    std::shared_ptr<platform::ui::ImageView> arrowImageView;
    std::shared_ptr<platform::ui::Button> backgroundButton;
    std::shared_ptr<platform::ui::LayoutConstraint> subDescriptionLabelRightConstraint;
    // The value keeps clear of the arrow as the remark does.
    std::shared_ptr<platform::ui::LayoutConstraint> descriptionLabelRightConstraint;
    std::shared_ptr<platform::ui::LayoutConstraint> descriptionLabelWidthConstraint;

    // 0: no arrow, remark 20 points from the right edge; 1: arrow, 30 points.
    void setCommonTwoLineCellStyle(long style);
    // 0: no pressed look; 1: "button_dot" when highlighted or selected.
    void setCommonTwoLinesCellSelectedStyle(long style);
    const std::function<void()>& commonTwoLineCellSelectedBlock() const { return selectedBlock_; }
    void setCommonTwoLineCellSelectedBlock(std::function<void()> block) {
        selectedBlock_ = std::move(block);
    }
    void handleCommonTwoLineCellSelectedEvent(platform::ui::Control& sender);

    // With a value text, the value label is as wide as that text in the system font of
    // 15 points plus 5.
    void layoutSubviews() override;

  private:
    std::function<void()> selectedBlock_;
};
