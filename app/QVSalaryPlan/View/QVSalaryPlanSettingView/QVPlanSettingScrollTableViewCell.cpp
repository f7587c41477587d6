/*
 * Lays out the salary plan set-up row: a top strip with numbered steps and a back button, over a
 * pager whose pages are supplied from outside. The progress bar redraws its dots from two clamped
 * numbers, while the cell creates its views in init and sizes them again in layoutSubviews. The
 * back button only calls the block it was given. The dots move through handleGoToStepEvent or the
 * bar's own setters, so whoever scrolls the pager has to keep the two in step.
 */
#include "QVSalaryPlan/View/QVSalaryPlanSettingView/QVPlanSettingScrollTableViewCell.h"

#include <algorithm>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVFont.h"

using namespace platform::ui;

// Draws the default two steps, so the bar is filled even if no setter is called.
void QVSteppedProgressBar::init() {
    View::init();
    rebuild();
}

void QVSteppedProgressBar::setNumberOfSteps(long n) {
    // At least one step is kept, so the upper limit of the next clamp cannot fall below 0. Going
    // from five steps to three while on step 4 moves the current step to 2.
    numberOfSteps_ = std::max(1L, n);
    currentStep_ = std::clamp(currentStep_, 0L, numberOfSteps_ - 1);
    rebuild();
}

void QVSteppedProgressBar::setCurrentStep(long step) {
    // The clamp lets nextStep and previousStep be called at either end without leaving the range.
    currentStep_ = std::clamp(step, 0L, numberOfSteps_ - 1);
    rebuild();
}

void QVSteppedProgressBar::rebuild() {
    // A copy of the list is walked because removing a view changes the parent's own list.
    const auto old = subviews();
    for (const auto& sub : old) sub->removeFromSuperview();
    const double width = bounds().size.width;
    const double side = bounds().size.height;
    // Spreads the dots so that the last one ends at the right edge: 40 by 20 points with two steps
    // puts them at 0 and 20. A single step would divide by zero, so its gap is 0.
    const double gap =
        numberOfSteps_ > 1 ? (width - side) / static_cast<double>(numberOfSteps_ - 1) : 0;
    for (long i = 0; i < numberOfSteps_; ++i) {
        auto dot = View::make<Label>(Rect{gap * static_cast<double>(i), 0, side, side});
        dot->setText(std::to_string(i + 1));
        dot->setTextAlignment(TextAlignment::Center);
        dot->setFont(QVFont::fontSize(11));
        dot->setTextColor(QVColor::colorWithValue(0xFFFFFFFF));
        dot->setBackgroundColor(
            QVColor::colorWithValue(i <= currentStep_ ? 0xFF976A01 : 0xFFCCCCCC));
        // Half the side as radius makes the square label a circle.
        dot->layer().setCornerRadius(side / 2);
        dot->setClipsToBounds(true);
        addSubview(dot);
    }
}

QVPlanSettingScrollTableViewCell::QVPlanSettingScrollTableViewCell()
    : TableViewCell(TableViewCellStyle::Default, kIdentifier) {}

void QVPlanSettingScrollTableViewCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    auto content = contentView();
    // This width may not be the final one, so layoutSubviews repeats the frames that depend on it;
    // a change to those numbers has to be made in both places.
    const double width = content->bounds().size.width;
    topView_ = View::make<View>(Rect{15, 0, width - 30, kTopHeight});
    topView_->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    content->addSubview(topView_);
    captionLabel_ = View::make<Label>(Rect{15, 12, 120, 20});
    captionLabel_->setText("工资计划设置");
    captionLabel_->setFont(QVFont::fontSize(13));
    captionLabel_->setTextColor(QVColor::colorWithValue(0xFF999999));
    topView_->addSubview(captionLabel_);
    steppedProgressBar_ = View::make<QVSteppedProgressBar>(Rect{(width - 30 - 40) / 2, 12, 40, 20});
    steppedProgressBar_->setNumberOfSteps(2);
    steppedProgressBar_->setStepAnimationDuration(0.2);
    topView_->addSubview(steppedProgressBar_);
    previousButton_ = View::make<Button>(Rect{width - 30 - 80, 8, 70, 28});
    previousButton_->setTitle("上一步", ControlStateNormal);
    previousButton_->setTitleColor(QVColor::colorWithValue(0xFF976A01), ControlStateNormal);
    previousButton_->setAccessibilityIdentifier("salaryPreviousButton");
    // Hidden from the start, and nothing in this class shows it again; that is left to the owner,
    // through previousButton().
    previousButton_->setHidden(true);
    std::weak_ptr<QVPlanSettingScrollTableViewCell> weak =
        std::static_pointer_cast<QVPlanSettingScrollTableViewCell>(shared_from_this());
    previousButton_->addTarget(
        [weak](Control&) {
            if (auto cell = weak.lock()) cell->handlePreviousButtonEvent();
        },
        ControlEventTouchUpInside);
    topView_->addSubview(previousButton_);
    scrollView_ = View::make<ScrollView>(Rect{0, kTopHeight, width, kCellHeight - kTopHeight});
    scrollView_->setPagingEnabled(true);
    // Swiping is off, so the pager moves only when code scrolls it and the user cannot drift away
    // from the step shown above.
    scrollView_->setScrollEnabled(false);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setAccessibilityIdentifier("salarySettingPager");
    content->addSubview(scrollView_);
}

void QVPlanSettingScrollTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().size.width;
    topView_->setFrame(Rect{15, 0, width - 30, kTopHeight});
    previousButton_->setFrame(Rect{width - 30 - 80, 8, 70, 28});
    steppedProgressBar_->setFrame(Rect{(width - 30 - 40) / 2, 12, 40, 20});
    scrollView_->setFrame(Rect{0, kTopHeight, width, kCellHeight - kTopHeight});
    // The two pages stand side by side, each as large as the pager.
    const auto size = scrollView_->bounds().size;
    // Each subview of the pager is treated as a page, in the order added, so anything else put
    // there would get a page's width too. Two pages at a width of 375 land at x 0 and 375, with a
    // content width of 750.
    const auto& pages = scrollView_->subviews();
    double x = 0;
    for (const auto& page : pages) {
        page->setFrame(Rect{x, 0, size.width, size.height});
        x += size.width;
    }
    scrollView_->setContentSize(Size{x, size.height});
}

void QVPlanSettingScrollTableViewCell::handlePreviousButtonEvent() {
    if (previousBlock_) previousBlock_();
}

// Only the direction is taken from index, so a distant index still moves one step. From step 0,
// index 1 leads to step 1; from step 1, index 0 leads back.
void QVPlanSettingScrollTableViewCell::handleGoToStepEvent(long index) {
    if (index > steppedProgressBar_->currentStep())
        steppedProgressBar_->nextStep();
    else
        steppedProgressBar_->previousStep();
}
