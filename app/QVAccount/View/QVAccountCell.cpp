/*
 * Builds an entry row once at a width of 375 points and refits its right-hand parts whenever the
 * row is laid out. The title is a picture, so its view and the red dot beside it are placed by
 * updateTitleImageView from the picture's size, not by layoutSubviews. A tap goes from the
 * full-row button to handleNextButtonEvent and on to the owner's block. The red dot and the detail
 * text start hidden, and the owner shows them through the public fields.
 */
#include "QVAccount/View/QVAccountCell.h"

#include <algorithm>

#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVImage.h"

using namespace platform::ui;
using platform::media::Image;

QVAccountCell::QVAccountCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// Repeated calls are harmless, because a name that is already registered returns at once.
void QVAccountCell::registerNib() {
    if (QVBaseUICommon::hasNib(kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(kReuseIdentifier, [] {
        std::vector<std::shared_ptr<View>> objects;
        objects.push_back(View::make<QVAccountCell>());
        return objects;
    });
}

void QVAccountCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, 375, cellHeight()});
    setBackgroundColor(Color::white());
    auto content = contentView();
    content->setBackgroundColor(Color::white());

    // The row's button lies under the texts and takes every tap of the row.
    nextButton = View::make<Button>(Rect{0, 0, 375, cellHeight()});
    nextButton->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    nextButton->setAccessibilityIdentifier("accountCellButton");
    nextButton->setBackgroundImage(QVImage::imageWithColor(Color::fromRGB(0xD9D9D9)),
                                   ControlStateHighlighted);
    // The button belongs to the cell, so its action holds the cell weakly; a strong pointer would
    // form a cycle and keep both alive. shared_from_this needs the cell to be owned by a
    // shared_ptr already, which is why this is done here and not in the constructor.
    std::weak_ptr<QVAccountCell> weak = std::static_pointer_cast<QVAccountCell>(shared_from_this());
    nextButton->addTarget(
        std::weak_ptr<const void>(weak.lock()),
        [weak](Control& sender) {
            if (auto cell = weak.lock()) cell->handleNextButtonEvent(sender);
        },
        ControlEventTouchUpInside);
    content->addSubview(nextButton);

    iconImageView = View::make<ImageView>(Rect{15, 18, 24, 24});
    iconImageView->setUserInteractionEnabled(false);
    content->addSubview(iconImageView);

    titleImageView = View::make<ImageView>(Rect{51, 21, 0, 18});
    titleImageView->setUserInteractionEnabled(false);
    content->addSubview(titleImageView);

    redTipImageView = View::make<ImageView>(Rect{0, 20, 7, 7});
    redTipImageView->setBackgroundColor(QVColor::colorWithValue(0xFFF25A4A));
    redTipImageView->layer().setCornerRadius(3.5);
    redTipImageView->setHidden(true);
    content->addSubview(redTipImageView);

    descriptionLabel = View::make<Label>(Rect{150, 0, 195, cellHeight()});
    descriptionLabel->setAutoresizingMask(FlexibleWidth);
    descriptionLabel->setFont(QVFont::fontSize(13));
    descriptionLabel->setTextColor(QVColor::colorWithValue(0xFF999999));
    descriptionLabel->setTextAlignment(TextAlignment::Right);
    descriptionLabel->setAccessibilityIdentifier("accountCellDescription");
    descriptionLabel->setHidden(true);
    content->addSubview(descriptionLabel);

    arrowImageView_ = View::make<ImageView>(Image::named("common_arrow"));
    arrowImageView_->setFrame(Rect{353, 24, 7, 12});
    content->addSubview(arrowImageView_);

    lineImageView = View::make<ImageView>(Rect{15, cellHeight() - 0.5, 360, 0.5});
    lineImageView->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    lineImageView->setBackgroundColor(QVColor::colorWithValue(0xFFE5E5E5));
    content->addSubview(lineImageView);
}

// On a 414-point row the arrow starts at 392 and the detail text runs from 150 to 384, leaving 8
// points between them. The max calls keep widths from going negative while the row is still narrow
// or has no size.
void QVAccountCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The right-hand parts follow the row's width.
    const auto bounds = contentView()->bounds();
    const double width = bounds.size.width;
    nextButton->setFrame(bounds);
    arrowImageView_->setFrame(Rect{width - 22, (cellHeight() - 12) / 2, 7, 12});
    descriptionLabel->setFrame(Rect{150, 0, std::max(0.0, width - 180), cellHeight()});
    lineImageView->setFrame(Rect{15, cellHeight() - 0.5, std::max(0.0, width - 15), 0.5});
}

// A 70 by 18 picture puts the title at y 21 and the dot at x 125, y 19, which is 4 points right of
// the title and 2 above its top. A null picture clears the title and uses a default-made size. The
// dot keeps its own size and hidden state.
void QVAccountCell::updateTitleImageView(const platform::media::ImagePtr& image) {
    titleImageView->setImage(image);
    const auto size = image ? image->size() : platform::media::PointSize{};
    titleImageView->setFrame(Rect{51, (cellHeight() - size.height) / 2, size.width, size.height});
    // The red dot follows the title.
    auto dot = redTipImageView->frame();
    redTipImageView->setFrame(Rect{51 + size.width + 4, (cellHeight() - size.height) / 2 - 2,
                                   dot.size.width, dot.size.height});
}

void QVAccountCell::handleNextButtonEvent(Control&) {
    if (accountButtonEventBlock) accountButtonEventBlock();
}
