/*
 * Builds a one-row strip in code and passes its two taps on to blocks set from outside.
 * viewDidLoad creates the views, and layoutLabels then shares the width between title and tip,
 * again after each layout pass and each new title. The text setters may be called before the
 * screen is shown, since they load the view first.
 */
#include "QVHome/Controller/QVCommonRestrictionBuyTipsController.h"

#include <algorithm>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/media/Image.h"
#include "platform/ui/Font.h"

using namespace platform::ui;

std::shared_ptr<QVCommonRestrictionBuyTipsController>
QVCommonRestrictionBuyTipsController::fromInterfaceFile() {
    return ViewController::make<QVCommonRestrictionBuyTipsController>();
}

void QVCommonRestrictionBuyTipsController::buildViews() {
    auto root = view();
    const double width = root->bounds().size.width;
    constexpr double kStripHeight = 40;
    restrictionBuyView_ = View::make<View>(Rect{10, 5, width - 20, kStripHeight});
    restrictionBuyView_->setAutoresizingMask(FlexibleWidth);
    restrictionBuyView_->setBackgroundColor(QVColor::colorWithValue(0xFFFFF4E5));
    restrictionBuyView_->setAccessibilityIdentifier("restrictionBuyView");
    root->addSubview(restrictionBuyView_);

    // The label widths below are only first values, replaced by layoutLabels at the end of this
    // method. The close button keeps its frame and follows the right edge through its flexible
    // left margin.
    const double stripWidth = width - 20;
    titleLabel_ = View::make<Label>(Rect{12, 0, 64, kStripHeight});
    titleLabel_->setText("限购提示");
    titleLabel_->setFont(Font::boldSystemFont(13));
    titleLabel_->setTextColor(QVColor::colorWithValue(0xFF976A01));
    restrictionBuyView_->addSubview(titleLabel_);

    tipsLabel_ = View::make<Label>(Rect{80, 0, stripWidth - 80 - 40, kStripHeight});
    tipsLabel_->setText("今日额度已满，查看详情");
    tipsLabel_->setFont(Font::systemFont(12));
    tipsLabel_->setTextColor(QVColor::colorWithValue(0xFF666666));
    restrictionBuyView_->addSubview(tipsLabel_);

    // The tip's tap area lies over its label.
    tipsButton_ = View::make<Button>(tipsLabel_->frame());
    tipsButton_->setAccessibilityIdentifier("restrictionBuyTipsButton");
    restrictionBuyView_->addSubview(tipsButton_);

    closeButton_ = View::make<Button>(Rect{stripWidth - 36, 5, 30, 30});
    closeButton_->setAutoresizingMask(FlexibleLeftMargin);
    closeButton_->setTitle("×", ControlStateNormal);
    closeButton_->setTitleColor(QVColor::colorWithValue(0xFF999999), ControlStateNormal);
    closeButton_->setAccessibilityIdentifier("restrictionBuyCloseButton");
    restrictionBuyView_->addSubview(closeButton_);

    // The buttons belong to this controller, so handlers holding it strongly would form a cycle
    // and keep it alive.
    auto weak = std::weak_ptr<QVCommonRestrictionBuyTipsController>(
        std::static_pointer_cast<QVCommonRestrictionBuyTipsController>(shared_from_this()));
    tipsButton_->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleRestrictionBuyButtonEvent(&sender);
        },
        ControlEventTouchUpInside);
    closeButton_->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->handleRestrictionBuyCloseButtonEvent(&sender);
        },
        ControlEventTouchUpInside);
    layoutLabels();
}

void QVCommonRestrictionBuyTipsController::layoutLabels() {
    const double stripWidth = restrictionBuyView_->bounds().size.width;
    const double height = restrictionBuyView_->bounds().size.height;
    // On a 355-point strip the close button starts at 319. A title measuring 54 puts the tip at 74
    // with a width of 241; one measuring 300 is cut to 177.5, leaving the tip 117.5 from 197.5.
    const double titleWidth =
        std::min(titleLabel_->sizeThatFits({stripWidth, height}).width, stripWidth / 2);
    titleLabel_->setFrame({12, 0, titleWidth, height});
    const double tipsX = 12 + titleWidth + 8;
    // On a very narrow strip the remainder can fall below zero, so the width stops at 0.
    const Rect tips{tipsX, 0, std::max(0.0, closeButton_->frame().origin.x - 4 - tipsX), height};
    tipsLabel_->setFrame(tips);
    tipsButton_->setFrame(tips);
}

// The strip stretches with the root view but its labels have no resizing mask, so they are placed
// again after every layout pass.
void QVCommonRestrictionBuyTipsController::viewDidLayoutSubviews() {
    QVBaseViewController::viewDidLayoutSubviews();
    layoutLabels();
}

void QVCommonRestrictionBuyTipsController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    view()->setBackgroundColor(Color::clear());
    // The strip is created here, so the rounding and clipping below must come after it.
    buildViews();
    restrictionBuyView_->layer().setCornerRadius(8);
    restrictionBuyView_->setClipsToBounds(true);
}

void QVCommonRestrictionBuyTipsController::setRestrictionTitle(
    const std::string& restrictionTitle) {
    if (restrictionTitle.empty()) return;
    view();  // the labels come with the view
    titleLabel_->setText(restrictionTitle);
    layoutLabels();
}

// No new layout is needed, unlike for the title: the tip's frame depends on the title's width and
// the close button, not on its own text.
void QVCommonRestrictionBuyTipsController::setRestrictionTips(const std::string& restrictionTips) {
    if (restrictionTips.empty()) return;
    view();  // the labels come with the view
    tipsLabel_->setText(restrictionTips);
}

void QVCommonRestrictionBuyTipsController::handleRestrictionBuyButtonEvent(Control*) {
    if (restrictionBuyTipsButtonBlock_) restrictionBuyTipsButtonBlock_();
}

// The tap does not remove the bar; that is left to the block, and without one the tap does
// nothing.
void QVCommonRestrictionBuyTipsController::handleRestrictionBuyCloseButtonEvent(Control*) {
    if (restrictionBuyTipsCloseButtonBlock_) restrictionBuyTipsCloseButtonBlock_();
}
