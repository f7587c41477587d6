/*
 * Builds the wizard's row once in init and fits it to the cell's real width in layoutSubviews. The
 * step bar and the scroll area are not tied together here: handleGoToStepEvent moves only the bar,
 * and whoever holds the cell moves the pages through scrollView(). A tap on the previous button is
 * passed on to goPreviousBlock_ and changes nothing in the cell itself.
 */
#include "QVDreamPlan/View/QVDreamPlanSettingScrollCell.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"

using namespace platform::ui;

namespace {

constexpr double kDreamScrollCellSide = 15;
constexpr double kDreamScrollBarWidth = 65;
constexpr double kDreamScrollBarHeight = 20;

}  // namespace

void QVDreamPlanSettingScrollCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView()->setBackgroundColor(Color::clear());
    // A first width taken from the screen; layoutSubviews replaces it with one from the cell's
    // bounds.
    const double width = QVDeviceInfo::screenWidth() - 2 * kDreamScrollCellSide;

    dreamPlanScrollCellTopView_ =
        View::make<View>(Rect{kDreamScrollCellSide, 0, width, kTopViewHeight});
    dreamPlanScrollCellTopView_->setBackgroundColor(QVColor::colorWithValue(0xFFEDAE2F));
    dreamPlanScrollCellTopView_->layer().setCornerRadius(5);
    // Needed with the corner radius, so that subviews are cut off at the rounded corners too.
    dreamPlanScrollCellTopView_->setClipsToBounds(true);
    contentView()->addSubview(dreamPlanScrollCellTopView_);

    steppedProgressBar_ = View::make<SteppedProgressBar>(
        Rect{(width - kDreamScrollBarWidth) / 2, 10, kDreamScrollBarWidth, kDreamScrollBarHeight});
    steppedProgressBar_->setNumberOfSteps(kSteps);
    steppedProgressBar_->setAnimationDuration(0.2);
    steppedProgressBar_->setAnimationCurve(SteppedProgressBarCurve::Linear);
    steppedProgressBar_->setAccessibilityIdentifier("dreamSettingStepBar");
    dreamPlanScrollCellTopView_->addSubview(steppedProgressBar_);

    previousButton_ = View::make<Button>(Rect{0, 0, 70, kTopViewHeight});
    previousButton_->setTitle("上一步", ControlStateNormal);
    previousButton_->setTitleColor(QVColor::colorWithValue(0xFFFFFFFF), ControlStateNormal);
    previousButton_->titleLabel()->setFont(QVFont::fontSize(14));
    previousButton_->setAccessibilityIdentifier("dreamSettingPreviousButton");
    previousButton_->setHidden(true);
    previousButton_->addTarget(
        [this](Control& sender) { handlePreviousButtonEvent(sender.shared_from_this()); },
        ControlEventTouchUpInside);
    dreamPlanScrollCellTopView_->addSubview(previousButton_);

    scrollView_ = View::make<ScrollView>(
        Rect{kDreamScrollCellSide, kTopViewHeight, width, cellHeight() - kTopViewHeight});
    scrollView_->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    scrollView_->setPagingEnabled(true);
    // The wizard moves the steps by code only.
    scrollView_->setScrollEnabled(false);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setAccessibilityIdentifier("dreamSettingSteps");
    contentView()->addSubview(scrollView_);
}

// The previous button is left out because its frame is fixed at the strip's left edge and does not
// depend on the width.
void QVDreamPlanSettingScrollCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = bounds().size.width - 2 * kDreamScrollCellSide;
    dreamPlanScrollCellTopView_->setFrame(Rect{kDreamScrollCellSide, 0, width, kTopViewHeight});
    steppedProgressBar_->setFrame(
        Rect{(width - kDreamScrollBarWidth) / 2, 10, kDreamScrollBarWidth, kDreamScrollBarHeight});
    scrollView_->setFrame(
        Rect{kDreamScrollCellSide, kTopViewHeight, width, bounds().size.height - kTopViewHeight});
}

// Includes the 40-point strip, so the step pages get 370 or 420 points. The row's height in the
// table should agree with it.
double QVDreamPlanSettingScrollCell::cellHeight() {
    const auto type = QVDeviceInfo::deviceScreenSizeType();
    return (type == KQVDeviceScreenSize4S || type == KQVDeviceScreenSize5S) ? 410 : 460;
}

// Moves one step per call, however far the index is: from step 0, index 2 leads to step 1. An
// index equal to the current step moves back, so call it only for a real change.
void QVDreamPlanSettingScrollCell::handleGoToStepEvent(long index) {
    if (index > steppedProgressBar_->currentStep())
        steppedProgressBar_->nextStep();
    else
        steppedProgressBar_->previousStep();
}

void QVDreamPlanSettingScrollCell::handlePreviousButtonEvent(QVSender) {
    // Without a block the tap does nothing.
    if (goPreviousBlock_) goPreviousBlock_();
}
