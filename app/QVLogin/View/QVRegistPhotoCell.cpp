/*
 * Builds a table row with a round picture on the left and a title and description beside it, then
 * fills it from a bind item. A factory for the row is registered under its class name while the
 * program loads, so the row can be created by identifier. init() creates the views and their
 * constraints, and setThirdPartyBindItem() writes into those views, so init() has to run first.
 * The screen-size class sets the row height and the vertical offsets.
 */
#include "QVLogin/View/QVRegistPhotoCell.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVImageLoader.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {
// Runs registerNib() during static initialisation; the comma operator drops its void result and
// stores true. Calling registerNib() again does nothing, because hasNib() ends it early.
const bool kRegistPhotoCellRegistered = (QVRegistPhotoCell::registerNib(), true);
constexpr double kHeadSize = 40;
}  // namespace

void QVRegistPhotoCell::registerNib() {
    if (QVBaseUICommon::hasNib(kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(kReuseIdentifier, [] {
        std::vector<std::shared_ptr<View>> objects;
        objects.push_back(View::make<QVRegistPhotoCell>());
        return objects;
    });
}

QVRegistPhotoCell::QVRegistPhotoCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVRegistPhotoCell::init() {
    TableViewCell::init();
    (void)kRegistPhotoCellRegistered;
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView()->setBackgroundColor(Color::clear());
    setFrame(Rect{0, 0, 375, cellHeight()});
    auto content = contentView();

    bindHeadImageView = View::make<ImageView>(Image::named("defaultHeadPicture"));
    bindHeadImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Half of the 40-point side gives a radius of 20, a full circle. The picture is cut to that
    // circle only because masksToBounds is set as well.
    bindHeadImageView->layer().setCornerRadius(kHeadSize / 2);
    bindHeadImageView->layer().setMasksToBounds(true);
    content->addSubview(bindHeadImageView);

    bindTitleLabel = View::make<Label>();
    bindTitleLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    bindTitleLabel->setFont(Font::systemFont(15));
    bindTitleLabel->setTextColor(QVColor::colorWithValue(0xFFFFFFFF));
    content->addSubview(bindTitleLabel);

    bindDescriptionLabel = View::make<Label>();
    bindDescriptionLabel->setTranslatesAutoresizingMaskIntoConstraints(false);
    bindDescriptionLabel->setFont(Font::systemFont(12));
    bindDescriptionLabel->setTextColor(QVColor::colorWithValue(0x99FFFFFF));
    bindDescriptionLabel->setNumberOfLines(2);
    content->addSubview(bindDescriptionLabel);

    const long type = static_cast<long>(QVDeviceInfo::deviceScreenSizeType());
    const bool small = type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S;
    // With the 32-point offset the picture spans 32 to 72 of the 82-point row. Its centre is then
    // at 52, so an offset of -10 puts the title's centre at 42 and leaves space for the
    // description below.
    headImageViewTopConstraint = bindHeadImageView->topAnchor().constraintEqualToAnchor(
        content->topAnchor(), type == KQVDeviceScreenSize4S ? 28 : 32);
    titleLabelCenterYConstraint = bindTitleLabel->centerYAnchor().constraintEqualToAnchor(
        bindHeadImageView->centerYAnchor(), small ? -7 : -10);
    descriptionLabelTopConstraint = bindDescriptionLabel->topAnchor().constraintEqualToAnchor(
        bindTitleLabel->bottomAnchor(), small ? 2 : 4);
    // The trailing limits are written from the content edge to the label, so 30 is a minimum gap:
    // short text keeps its own width and long text stops 30 points before the edge.
    LayoutConstraint::activateConstraints({
        headImageViewTopConstraint,
        bindHeadImageView->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 30),
        bindHeadImageView->widthAnchor().constraintEqualToConstant(kHeadSize),
        bindHeadImageView->heightAnchor().constraintEqualToConstant(kHeadSize),
        titleLabelCenterYConstraint,
        bindTitleLabel->leadingAnchor().constraintEqualToAnchor(bindHeadImageView->trailingAnchor(),
                                                                12),
        content->trailingAnchor().constraintGreaterThanOrEqualToAnchor(
            bindTitleLabel->trailingAnchor(), 30),
        descriptionLabelTopConstraint,
        bindDescriptionLabel->leadingAnchor().constraintEqualToAnchor(
            bindTitleLabel->leadingAnchor()),
        content->trailingAnchor().constraintGreaterThanOrEqualToAnchor(
            bindDescriptionLabel->trailingAnchor(), 30),
    });
}

double QVRegistPhotoCell::cellHeight() {
    return QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize4S ? 66 : 82;
}

// Both texts are overwritten on each call, so a reused row keeps none from the previous item.
void QVRegistPhotoCell::setThirdPartyBindItem(const QVThirdPartyBindItem& item) {
    bindTitleLabel->setText(item.bindTitle);
    bindDescriptionLabel->setText(item.bindDescription);
    QVImageLoader::setImageWithURL(bindHeadImageView, item.bindHeadImageUrl, "defaultHeadPicture");
}
