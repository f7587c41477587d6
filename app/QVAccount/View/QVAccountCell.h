#pragma once
// QVAccountCell: one entry row of the account tab (60 points): icon, the title drawn as an
// image, a red dot, a detail text and a divider; the whole row is a button that turns grey
// while pressed and runs accountButtonEventBlock. Made from its interface file, registered
// under its class name (also its reuse identifier). Main thread only.

#include <functional>
#include <memory>

#include "platform/media/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableViewCell.h"

class QVAccountCell : public platform::ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "QVAccountCell";
    explicit QVAccountCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    void init() override;
    void layoutSubviews() override;
    static void registerNib();
    static double cellHeight() { return 60; }

    // Shows the title image and sizes the title view to it.
    void updateTitleImageView(const platform::media::ImagePtr& image);
    void handleNextButtonEvent(platform::ui::Control& sender);

    std::function<void()> accountButtonEventBlock;

    std::shared_ptr<platform::ui::ImageView> iconImageView;
    std::shared_ptr<platform::ui::ImageView> titleImageView;
    platform::ui::LayoutConstraintPtr titleImageViewWidthConstraint;
    platform::ui::LayoutConstraintPtr titleImageViewHeightConstraint;
    std::shared_ptr<platform::ui::ImageView> redTipImageView;
    std::shared_ptr<platform::ui::Label> descriptionLabel;
    std::shared_ptr<platform::ui::ImageView> lineImageView;
    std::shared_ptr<platform::ui::Button> nextButton;

  private:
    std::shared_ptr<platform::ui::ImageView> arrowImageView_;
};
