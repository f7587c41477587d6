/*
 * Builds two table cells: a row with an icon, a title and either an arrow or a version text, and a
 * header with a picture above the app's name. In both, init creates the subviews once and
 * layoutSubviews places them from the content view's size, so init has to run before any layout.
 * The row gets its content from setupIconImage, which decides by the title what shows; the
 * header's content is fixed in init.
 */
#include "QVSetting/View/QVAboutCell.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBuildSettings.h"
#include "platform/media/Image.h"

using namespace platform::ui;

namespace {
constexpr double kAboutRedTipSize = 8;
constexpr double kAboutIconSize = 22;
}  // namespace

QVAboutCell::QVAboutCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVAboutCell::init() {
    TableViewCell::init();
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});
    setBackgroundColor(Color::white());
    iconImageView_ = View::make<ImageView>();
    contentView()->addSubview(iconImageView_);
    titleLabel_ = View::make<Label>();
    titleLabel_->setFont(QVFont::fontSize(15));
    titleLabel_->setTextColor(QVColor::colorWithValue(0xff333333));
    contentView()->addSubview(titleLabel_);
    versionLabel_ = View::make<Label>();
    versionLabel_->setFont(QVFont::fontSize(13));
    versionLabel_->setTextColor(QVColor::colorWithValue(0xff999999));
    versionLabel_->setTextAlignment(TextAlignment::Right);
    versionLabel_->setAccessibilityIdentifier("aboutVersionLabel");
    contentView()->addSubview(versionLabel_);
    redTipView_ = View::make<View>();
    redTipView_->setBackgroundColor(QVColor::colorWithValue(0xffF25A5A));
    // Half the side as radius, 8 / 2 = 4, turns the square view into a round dot.
    redTipView_->layer().setCornerRadius(kAboutRedTipSize / 2);
    redTipView_->setAccessibilityIdentifier("aboutRedTipView");
    contentView()->addSubview(redTipView_);
    arrowImageView_ = View::make<ImageView>();
    arrowImageView_->setImage(platform::media::Image::named("common_arrow"));
    contentView()->addSubview(arrowImageView_);
    lineView_ = View::make<View>();
    lineView_->setBackgroundColor(QVColor::colorWithValue(0xffe5e5e5));
    contentView()->addSubview(lineView_);
}

void QVAboutCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto size = contentView()->bounds().size;
    iconImageView_->setFrame(
        {15, (size.height - kAboutIconSize) / 2, kAboutIconSize, kAboutIconSize});
    // The title starts at 47: 15 for the icon's margin, 22 for the icon and a gap of 10.
    titleLabel_->setFrame({47, 0, size.width / 2, size.height});
    // The arrow ends at width - 23 + 8 = width - 15, the same right edge as the version text. They
    // can share the place because setupIconImage hides one or the other.
    arrowImageView_->setFrame({size.width - 23, (size.height - 13) / 2, 8, 13});
    versionLabel_->setFrame({size.width / 2, 0, size.width / 2 - 15, size.height});
    redTipView_->setFrame({47 + 62, size.height / 2 - 10, kAboutRedTipSize, kAboutRedTipSize});
    lineView_->setFrame({15, size.height - 0.5, size.width - 15, 0.5});
}

// Sets every visibility on each call, so a reused cell that was the version row turns back into an
// ordinary one. The version row is recognised by its exact title, so a row with any other text
// gets the arrow and the line.
void QVAboutCell::setupIconImage(const std::string& iconImageName, const std::string& titleText) {
    iconImageView_->setImage(iconImageName.empty() ? nullptr
                                                   : platform::media::Image::named(iconImageName));
    titleLabel_->setText(titleText);
    const bool isVersionRow = titleText == KQVAboutVersionUpdateTitle;
    lineView_->setHidden(isVersionRow);
    arrowImageView_->setHidden(isVersionRow);
    versionLabel_->setHidden(!isVersionRow);
    versionLabel_->setText("当前版本" + QVAppInfo::appVersion());
    // A true status hides the dot. The status is asked for the version row only, since the ||
    // stops early for the others.
    redTipView_->setHidden(!isVersionRow || QVAppRoutes::shared().checkVersionUpdateRedTipStatus());
    setNeedsLayout();
}

QVAboutHeadCell::QVAboutHeadCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

double QVAboutHeadCell::cellHeight() {
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
        case KQVDeviceScreenSize5S:
            return 190;
        case KQVDeviceScreenSize6Plus:
            return 255;
        default:
            return 215;
    }
}

void QVAboutHeadCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    const auto sizeType = QVDeviceInfo::deviceScreenSizeType();
    // Only these two sizes get a margin; elsewhere it stays 0, which layoutSubviews takes as the
    // sign to use a side of 90.
    if (sizeType == KQVDeviceScreenSize4S || sizeType == KQVDeviceScreenSize5S)
        sideConstraint_ = 105;
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});
    logoImageView_ = View::make<ImageView>();
    logoImageView_->layer().setCornerRadius(12);
    // Without clipping the image would be drawn over the rounded corners.
    logoImageView_->setClipsToBounds(true);
    logoImageView_->setBackgroundColor(QVColor::mainColor());
    logoImageView_->setImage(platform::media::Image::named("about_logo"));
    contentView()->addSubview(logoImageView_);
    nameLabel_ = View::make<Label>();
    nameLabel_->setText(KQVDisplayName);
    nameLabel_->setFont(QVFont::fontSize(17));
    nameLabel_->setTextColor(QVColor::colorWithValue(0xff333333));
    nameLabel_->setTextAlignment(TextAlignment::Center);
    contentView()->addSubview(nameLabel_);
}

void QVAboutHeadCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const auto size = contentView()->bounds().size;
    // The picture keeps its side margins on the small screens and is square.
    const double side = sideConstraint_ > 0 ? size.width - 2 * sideConstraint_ : 90;
    // The cap of 45% of the height leaves room for the name below. At 320 by 190 the side is 320 -
    // 210 = 110, but the cap of 85.5 wins; at a height of 215 the cap is 96.75, so 90 stays.
    const double logo = std::min(side, size.height * 0.45);
    logoImageView_->setFrame({(size.width - logo) / 2, size.height * 0.2, logo, logo});
    nameLabel_->setFrame({0, size.height * 0.2 + logo + 12, size.width, 24});
}
