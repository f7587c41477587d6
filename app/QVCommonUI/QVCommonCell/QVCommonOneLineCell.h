#pragma once
// A one-line table row: a title on the left, a description on the right, an optional
// arrow, top and bottom separator lines and a full-row background button that takes the
// tap. Laid out as its interface file "QVCommonOneLineCell" describes.
//
// Main thread only. Style 0 hides the arrow (description 15 points from the right edge),
// style 1 shows it (25 points); other values change nothing. Selected style 0 removes the
// pressed-row images, 1 sets "button_dot"; the cell starts with 1.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

class QVCommonOneLineCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVCommonOneLineCell";

    explicit QVCommonOneLineCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    // Registers the interface file "QVCommonOneLineCell" (done once, also on first use).
    static void registerNib();

    static double cellHeight() { return 50; }

    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Label> descriptionLabel;
    std::shared_ptr<platform::ui::ImageView> topImageView;
    std::shared_ptr<platform::ui::ImageView> bottomImageView;
    std::shared_ptr<platform::ui::LayoutConstraint> bottomImageViewLeftConstraint;
    std::shared_ptr<platform::ui::Button> backgroundButton;
    std::shared_ptr<platform::ui::ImageView> arrowImageView;
    std::shared_ptr<platform::ui::LayoutConstraint> descriptionLabelRightConstraint;

    long commonOneLineCellStyle() const { return commonOneLineCellStyle_; }
    void setCommonOneLineCellStyle(long style);
    long commonOneLinesCellSelectedStyle() const { return commonOneLinesCellSelectedStyle_; }
    void setCommonOneLinesCellSelectedStyle(long style);
    const std::function<void()>& commonOneLineCellSelectedBlock() const { return selectedBlock_; }
    void setCommonOneLineCellSelectedBlock(std::function<void()> b) {
        selectedBlock_ = std::move(b);
    }

    void handleCommonOneLineCellSelectedEvent(platform::ui::Control& sender);

  private:
    long commonOneLineCellStyle_ = 0;
    long commonOneLinesCellSelectedStyle_ = 0;
    std::function<void()> selectedBlock_;
};
