/*
 * Builds three kinds of table row: a centred header, a title and description row with an optional
 * tip, and a progress bar with dates. Each init() creates the subviews and constraints that the
 * other methods later change, so it must have run first. In the information row setTipText and
 * resetTitlePosition share one top constraint for the title. In the progress row setProgress
 * places the marker and draws the bar from the same clamped fraction, so the two agree.
 */
#include "QVAddRate/View/QVAddRateDetailCells.h"

#include <algorithm>
#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"
#include "QVBaseUI/QVCommon/QVViewNib.h"
#include "platform/media/Image.h"

using namespace platform::ui;
using platform::media::Image;

namespace {

constexpr std::uint32_t kAddRateDetailRowTitleColour = 0xFF333333;
constexpr std::uint32_t kAddRateDetailRowCaptionColour = 0xFF999999;
constexpr double kAddRateDetailRowTitleTop = 16;

// Shared by the init() of all three cells. The width is read from the screen once, when the cell
// is set up, and the white goes on both the cell and its content view.
void addRateDetailRowLook(TableViewCell& cell, double height) {
    cell.setSelectionStyle(TableViewCellSelectionStyle::None);
    cell.setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), height});
    cell.setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    cell.contentView()->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
}

}  // namespace

// ---- Header

QVAddRateDetailHeaderCell::QVAddRateDetailHeaderCell(TableViewCellStyle style,
                                                     std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVAddRateDetailHeaderCell::registerNib() {
    QVRegisterViewNib<QVAddRateDetailHeaderCell>(kReuseIdentifier);
}

void QVAddRateDetailHeaderCell::init() {
    TableViewCell::init();
    addRateDetailRowLook(*this, cellHeight());
    auto content = contentView();
    addRateTitleImageView = View::make<ImageView>();
    addRateTitleImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    addRateTitleImageView->setAccessibilityIdentifier("addRateTitleImageView");
    content->addSubview(addRateTitleImageView);
    amountLabel =
        QVBaseUICommon::addLabel(content, 25, kAddRateDetailRowTitleColour, "amountLabel");
    amountLabel->setTextAlignment(TextAlignment::Center);
    statusLabel =
        QVBaseUICommon::addLabel(content, 14, kAddRateDetailRowCaptionColour, "statusLabel");
    statusLabel->setTextAlignment(TextAlignment::Center);
    // From top to bottom: the image ends at 24 + 60 = 84, the amount starts 16 lower at 100, and
    // the status follows 10 below the amount, so it shifts with the amount's height.
    LayoutConstraint::activateConstraints({
        addRateTitleImageView->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
        addRateTitleImageView->topAnchor().constraintEqualToAnchor(content->topAnchor(), 24),
        addRateTitleImageView->widthAnchor().constraintEqualToConstant(60),
        addRateTitleImageView->heightAnchor().constraintEqualToConstant(60),
        amountLabel->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
        amountLabel->topAnchor().constraintEqualToAnchor(addRateTitleImageView->bottomAnchor(), 16),
        statusLabel->centerXAnchor().constraintEqualToAnchor(content->centerXAnchor()),
        statusLabel->topAnchor().constraintEqualToAnchor(amountLabel->bottomAnchor(), 10),
    });
}

// ---- Information row

QVAddRateDetailInfoCell::QVAddRateDetailInfoCell(TableViewCellStyle style,
                                                 std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void QVAddRateDetailInfoCell::registerNib() {
    QVRegisterViewNib<QVAddRateDetailInfoCell>(kReuseIdentifier);
}

void QVAddRateDetailInfoCell::init() {
    TableViewCell::init();
    addRateDetailRowLook(*this, cellHeight());
    auto content = contentView();
    titleLabel =
        QVBaseUICommon::addLabel(content, 14, kAddRateDetailRowCaptionColour, "titleLabel");
    descriptionLabel =
        QVBaseUICommon::addLabel(content, 15, kAddRateDetailRowTitleColour, "descriptionLabel");
    descriptionLabel->setTextAlignment(TextAlignment::Right);
    tipLabel = QVBaseUICommon::addLabel(content, 11, 0xFFB69751, "tipLabel");
    // The tip text, tip icon and bank image start hidden, so a fresh row shows just title and
    // description. setTipText reveals the text but not the icon.
    tipLabel->setHidden(true);
    tipImageView = View::make<ImageView>(Image::named("addrate_detail_tip"));
    tipImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    tipImageView->setAccessibilityIdentifier("tipImageView");
    tipImageView->setHidden(true);
    content->addSubview(tipImageView);
    bankImageView = View::make<ImageView>();
    bankImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    bankImageView->setAccessibilityIdentifier("bankImageView");
    bankImageView->setHidden(true);
    content->addSubview(bankImageView);
    // The tip control covers the icon and its neighbourhood, so the small icon is easy to hit.
    tipButton_ = View::make<Button>();
    tipButton_->setTranslatesAutoresizingMaskIntoConstraints(false);
    tipButton_->setAccessibilityIdentifier("addRateDetailTipButton");
    content->addSubview(tipButton_);
    std::weak_ptr<QVAddRateDetailInfoCell> weak =
        std::static_pointer_cast<QVAddRateDetailInfoCell>(shared_from_this());
    tipButton_->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->handleShowTipEvent(nullptr);
        },
        ControlEventTouchUpInside);
    auto line = View::make<View>();
    line->setTranslatesAutoresizingMaskIntoConstraints(false);
    line->setBackgroundColor(QVColor::colorWithValue(0xFFEEEEEE));
    content->addSubview(line);
    // Kept as a member because setTipText and resetTitlePosition move the title by changing its
    // constant. The tip icon, tip text, description and bank image are all tied to the title, so
    // they move with it.
    titleLabelTopLayoutConstraint = titleLabel->topAnchor().constraintEqualToAnchor(
        content->topAnchor(), kAddRateDetailRowTitleTop);
    // The tip control is 40 by 40 and centred on a 14 by 14 icon, so it reaches (40 - 14) / 2 = 13
    // points past the icon on each side.
    LayoutConstraint::activateConstraints({
        titleLabel->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        titleLabelTopLayoutConstraint,
        tipImageView->leadingAnchor().constraintEqualToAnchor(titleLabel->trailingAnchor(), 4),
        tipImageView->centerYAnchor().constraintEqualToAnchor(titleLabel->centerYAnchor()),
        tipImageView->widthAnchor().constraintEqualToConstant(14),
        tipImageView->heightAnchor().constraintEqualToConstant(14),
        tipButton_->centerXAnchor().constraintEqualToAnchor(tipImageView->centerXAnchor()),
        tipButton_->centerYAnchor().constraintEqualToAnchor(tipImageView->centerYAnchor()),
        tipButton_->widthAnchor().constraintEqualToConstant(40),
        tipButton_->heightAnchor().constraintEqualToConstant(40),
        tipLabel->leadingAnchor().constraintEqualToAnchor(titleLabel->leadingAnchor()),
        tipLabel->topAnchor().constraintEqualToAnchor(titleLabel->bottomAnchor(), 6),
        content->trailingAnchor().constraintEqualToAnchor(descriptionLabel->trailingAnchor(), 15),
        descriptionLabel->centerYAnchor().constraintEqualToAnchor(titleLabel->centerYAnchor()),
        descriptionLabel->trailingAnchor().constraintEqualToAnchor(bankImageView->trailingAnchor(),
                                                                   0),
        bankImageView->centerYAnchor().constraintEqualToAnchor(titleLabel->centerYAnchor()),
        bankImageView->widthAnchor().constraintEqualToConstant(18),
        bankImageView->heightAnchor().constraintEqualToConstant(18),
        line->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor(), 15),
        line->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        line->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
        line->heightAnchor().constraintEqualToConstant(0.5),
    });
}

// Shows or clears the small text under the title. A text also moves the title to kTitleTopWithTip;
// an empty one hides the label but leaves the title where it is, and resetTitlePosition puts it
// back to 16. A reused row that had a tip and now has none therefore needs both calls.
void QVAddRateDetailInfoCell::setTipText(const std::string& tipText) {
    tipText_ = tipText;
    if (tipText.empty()) {
        tipLabel->setText("");
        tipLabel->setHidden(true);
        return;
    }
    tipLabel->setText(tipText);
    tipLabel->setHidden(false);
    titleLabelTopLayoutConstraint->setConstant(kTitleTopWithTip);
}

void QVAddRateDetailInfoCell::resetTitlePosition() {
    titleLabelTopLayoutConstraint->setConstant(kAddRateDetailRowTitleTop);
}

void QVAddRateDetailInfoCell::handleShowTipEvent(QVSender sender) {
    (void)sender;
    // A hidden icon offers no tip, though its control still lies over the row.
    if (tipImageView->isHidden()) return;
    if (addRateDetailInfoTipsEventBlock) addRateDetailInfoTipsEventBlock();
}

// ---- Progress row

QVAddRateDetailProgressCell::QVAddRateDetailProgressCell(TableViewCellStyle style,
                                                         std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)),
      progressColor_(QVColor::colorWithValue(0xFFB69751)) {}

void QVAddRateDetailProgressCell::registerNib() {
    QVRegisterViewNib<QVAddRateDetailProgressCell>(kReuseIdentifier);
}

// Never negative: on a screen narrower than kTrackInset the track has length 0, and the marker
// then stays at kTrackStart whatever the progress.
double QVAddRateDetailProgressCell::trackLength(double screenWidth) {
    return std::max(0.0, screenWidth - kTrackInset);
}

// Maps any double into 0..1: 1.3 gives 1, -0.2 gives 0, plus infinity gives 1, minus infinity and
// NaN give 0. NaN needs its own branch because its comparisons are all false: std::clamp would
// hand it back, and it would reach the marker's constraint and the bar's width.
double QVAddRateDetailProgressCell::clampedProgress(double p) {
    if (!std::isfinite(p)) return std::isnan(p) ? 0.0 : (p > 0 ? 1.0 : 0.0);
    return std::clamp(p, 0.0, 1.0);
}

void QVAddRateDetailProgressCell::init() {
    TableViewCell::init();
    addRateDetailRowLook(*this, cellHeight());
    auto content = contentView();
    const double width = QVDeviceInfo::screenWidth();
    const double length = trackLength(width);
    // The 6 is half the marker's width of 12. With the marker's leading edge at kTrackStart, its
    // centre lies exactly over the track's left end.
    const double trackLeft = kTrackStart + 6;
    // The row is stacked by fixed numbers: this label takes 12 to 28, the marker 30 to 36, the
    // track starts at 40 and the two dates at 58. Changing one means checking its neighbours. The
    // label spans the full width with centred text, so it does not follow the marker.
    currentDateLabel = View::make<Label>(Rect{0, 12, width, 16});
    currentDateLabel->setFont(QVFont::fontSize(11));
    currentDateLabel->setTextColor(QVColor::colorWithValue(0xFF999999));
    currentDateLabel->setTextAlignment(TextAlignment::Center);
    currentDateLabel->setAccessibilityIdentifier("currentDateLabel");
    content->addSubview(currentDateLabel);
    triangleView = View::make<View>();
    triangleView->setTranslatesAutoresizingMaskIntoConstraints(false);
    triangleView->setBackgroundColor(QVColor::colorWithValue(0xFFB69751));
    triangleView->layer().setCornerRadius(2);
    triangleView->setAccessibilityIdentifier("progressMarker");
    content->addSubview(triangleView);
    // The caps keep their size while the middle stretches to the track's length. If no image is
    // found the view gets none, and its grey background still shows the track.
    auto track = Image::named("addrate_progress_track");
    trackImageView =
        View::make<ImageView>(track ? track->resizableImageWithCapInsets(
                                          {4, 6, 4, 6}, platform::media::ResizingMode::Stretch)
                                    : nullptr);
    trackImageView->setFrame(Rect{trackLeft, 40, length, kBarHeight});
    trackImageView->setBackgroundColor(QVColor::colorWithValue(0xFFEEEEEE));
    trackImageView->layer().setCornerRadius(4);
    // Clips the bar layer that setProgress adds to the track's rounded corners; without it the
    // bar's square ends would stick out.
    trackImageView->layer().setMasksToBounds(true);
    trackImageView->setAccessibilityIdentifier("trackImageView");
    content->addSubview(trackImageView);
    // The two dates meet at the middle and leave 15 at each side: on a width of 320 the start date
    // covers 15 to 160 and the end date 160 to 305.
    startDateLabel = View::make<Label>(Rect{15, 58, width / 2 - 15, 16});
    startDateLabel->setFont(QVFont::fontSize(11));
    startDateLabel->setTextColor(QVColor::colorWithValue(0xFF999999));
    startDateLabel->setAccessibilityIdentifier("startDateLabel");
    content->addSubview(startDateLabel);
    endDateLabel = View::make<Label>(Rect{width / 2, 58, width / 2 - 15, 16});
    endDateLabel->setFont(QVFont::fontSize(11));
    endDateLabel->setTextColor(QVColor::colorWithValue(0xFF999999));
    endDateLabel->setTextAlignment(TextAlignment::Right);
    endDateLabel->setAccessibilityIdentifier("endDateLabel");
    content->addSubview(endDateLabel);
    // Kept so that setProgress can slide the marker by changing the constant. Until its first call
    // the marker stands at the start and there is no bar.
    triangleLeftConstraint = triangleView->leadingAnchor().constraintEqualToAnchor(
        content->leadingAnchor(), kTrackStart);
    LayoutConstraint::activateConstraints({
        triangleLeftConstraint,
        triangleView->topAnchor().constraintEqualToAnchor(content->topAnchor(), 30),
        triangleView->widthAnchor().constraintEqualToConstant(12),
        triangleView->heightAnchor().constraintEqualToConstant(6),
    });
}

// Moves the marker and redraws the bar; progress_ keeps the value as given, and just the drawing
// uses the clamped one. For p = 0.5 on a track 300 long the bar is 150 wide and the marker's
// leading edge sits at kTrackStart + 150. Its centre is 6 further right, which is the track's left
// end + 150, right over the end of the bar.
void QVAddRateDetailProgressCell::setProgress(double p) {
    progress_ = p;
    // A reply outside 0..1 must not push the marker off the track nor the bar past it.
    const double fraction = clampedProgress(p);
    const double length = trackLength(QVDeviceInfo::screenWidth());
    triangleLeftConstraint->setConstant(kTrackStart + length * fraction);
    // Each call adds a fresh layer, so the old one has to go first; otherwise a drop from 0.8 to
    // 0.3 would leave the longer bar visible.
    if (progressLayer_) progressLayer_->removeFromSuperlayer();
    progressLayer_ = std::make_shared<Layer>();
    progressLayer_->setFrame(Rect{0, 0, length * fraction, kBarHeight});
    progressLayer_->setBackgroundColor(progressColor_);
    trackImageView->layer().addSublayer(progressLayer_);
    // The bar and the marker take the same colour here, replacing the one init() gave the marker.
    triangleView->setBackgroundColor(progressColor_);
}
