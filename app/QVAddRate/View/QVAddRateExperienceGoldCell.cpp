/*
 * Builds a one-line row by hand, with a caption on the left, a right-aligned value the caller
 * fills and an arrow, all under a transparent button that covers the whole row. init creates the
 * views and wires the button, layoutSubviews places them from the current bounds, and a tap goes
 * through buttonAction to the stored block. Asking for the row height also registers the row, so a
 * table that asks for it first can then create the row by identifier.
 */
#include "QVAddRate/View/QVAddRateExperienceGoldCell.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

QVAddRateExperienceGoldCell::QVAddRateExperienceGoldCell(TableViewCellStyle style,
                                                         std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVAddRateExperienceGoldCell::registerNib() {
    // Repeated calls stop here, which lets cellHeight call this each time it is asked.
    if (QVBaseUICommon::hasNib(kIdentifier)) return;
    QVBaseUICommon::registerNib(kIdentifier, [] {
        std::vector<std::shared_ptr<View>> objects;
        objects.push_back(View::make<QVAddRateExperienceGoldCell>());
        return objects;
    });
}

double QVAddRateExperienceGoldCell::cellHeight() {
    registerNib();
    return 50 * QVDeviceInfo::uiScale();
}

void QVAddRateExperienceGoldCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
    titleLabel = View::make<Label>(Rect{});
    titleLabel->setFont(QVFont::fontSize(15));
    titleLabel->setTextColor(QVColor::colorWithValue(0xFF333333));
    titleLabel->setText("体验金");
    contentView()->addSubview(titleLabel);
    experienceGoldLabel = View::make<Label>(Rect{});
    experienceGoldLabel->setFont(QVFont::fontSize(15));
    experienceGoldLabel->setTextColor(QVColor::colorWithValue(0xFFB69751));
    experienceGoldLabel->setTextAlignment(TextAlignment::Right);
    experienceGoldLabel->setAccessibilityIdentifier("experienceGoldLabel");
    contentView()->addSubview(experienceGoldLabel);
    arrowImageView = View::make<ImageView>(Rect{});
    arrowImageView->setImage(Image::named("arrow_right"));
    contentView()->addSubview(arrowImageView);
    button = View::make<Button>(Rect{});
    button->setAccessibilityIdentifier("experienceGoldButton");
    contentView()->addSubview(button);
    // The row owns the button and the button keeps this handler, so a strong pointer here would
    // keep the row alive for good. shared_from_this needs an owning shared_ptr, which does not
    // exist yet in the constructor, so the wiring is done in init.
    std::weak_ptr<QVAddRateExperienceGoldCell> weak =
        std::static_pointer_cast<QVAddRateExperienceGoldCell>(shared_from_this());
    button->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->buttonAction(self->button);
        },
        ControlEventTouchUpInside);
}

void QVAddRateExperienceGoldCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto bounds = contentView()->bounds();
    const double width = bounds.size.width;
    const double height = bounds.size.height;
    titleLabel->setFrame(Rect{15, 0, 100, height});
    // The right-hand views are measured from the right edge. At a width of 375 the value spans 140
    // to 340 and the arrow 348 to 355.
    experienceGoldLabel->setFrame(Rect{width - 235, 0, 200, height});
    arrowImageView->setFrame(Rect{width - 27, (height - 13) / 2, 7, 13});
    button->setFrame(bounds);
}

void QVAddRateExperienceGoldCell::buttonAction(QVSender) {
    if (clickBlock_) clickBlock_();
}
