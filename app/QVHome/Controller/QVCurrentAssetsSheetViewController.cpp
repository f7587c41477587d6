/*
 * Gives a bottom sheet its dimmed backdrop, its white panel and its slide in and out.
 * loadSheetViews has to run before sheetConstraints, which only returns its list for the caller to
 * activate. showInViewController attaches the screen to a parent, viewDidAppear slides the panel
 * up, and slideSheetAway lowers it and detaches the screen. Both slides work by changing the
 * constant of the one bottom constraint.
 */
#include "QVHome/Controller/QVCurrentAssetsSheetViewController.h"

#include "QVBaseUI/QVCommon/QVColor.h"

using namespace platform::ui;

namespace {

constexpr double kSheetAnimation = 0.3;
constexpr double kSheetNotchedBottom = 34;

}  // namespace

std::shared_ptr<Button> QVCurrentAssetsSheetViewController::loadSheetViews(
    const char* backdropIdentifier, const char* sheetIdentifier, double bottom) {
    auto root = view();
    root->setBackgroundColor(Color{0, 0, 0, 0.4});

    auto backdrop = Button::buttonWithType(ButtonType::Custom);
    backdrop->setFrame(root->bounds());
    backdrop->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    backdrop->setAccessibilityIdentifier(backdropIdentifier);
    // The backdrop goes in before the sheet, so it lies beneath it and gets only the taps that
    // fall outside.
    root->addSubview(backdrop);

    containedView = View::make<View>();
    containedView->setTranslatesAutoresizingMaskIntoConstraints(false);
    containedView->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    containedView->setAccessibilityIdentifier(sheetIdentifier);
    root->addSubview(containedView);
    containedViewBottomConstraint =
        containedView->bottomAnchor().constraintEqualToAnchor(root->bottomAnchor(), bottom);
    // On a notched phone the sheet rests above the home indicator; this white strip under it
    // fills the gap down to the screen's edge.
    sheetFoot_ = View::make<View>();
    sheetFoot_->setTranslatesAutoresizingMaskIntoConstraints(false);
    sheetFoot_->setBackgroundColor(QVColor::colorWithValue(0xFFFFFFFF));
    sheetFoot_->setUserInteractionEnabled(false);
    root->addSubview(sheetFoot_);
    return backdrop;
}

// The foot hangs from the sheet's bottom edge and so moves with it. The sheet's own height is not
// set here and must come from its content or further constraints.
std::vector<LayoutConstraintPtr> QVCurrentAssetsSheetViewController::sheetConstraints() {
    auto root = view();
    return {
        containedViewBottomConstraint,
        containedView->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        containedView->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        sheetFoot_->topAnchor().constraintEqualToAnchor(containedView->bottomAnchor()),
        sheetFoot_->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        sheetFoot_->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        sheetFoot_->heightAnchor().constraintEqualToConstant(kSheetNotchedBottom),
    };
}

void QVCurrentAssetsSheetViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    View::animateWithDuration(kSheetAnimation, [this] {
        // On a notched phone the sheet stops 34 points above the bottom and the 34-point foot
        // fills that gap exactly; elsewhere the constant is 0 and the foot lies below the screen.
        // The layout call inside the block is what makes the change animate.
        containedViewBottomConstraint->setConstant(isIPhoneX() ? -kSheetNotchedBottom : 0);
        view()->layoutIfNeeded();
    });
}

void QVCurrentAssetsSheetViewController::showInViewController(
    const std::shared_ptr<ViewController>& controller) {
    if (!controller || parentViewController() == controller) return;
    controller->addChildViewController(shared_from_this());
    view()->setFrame(controller->view()->frame());
    // A parent already on screen will not send its appearance calls again, so they are sent by
    // hand around the insertion; viewDidAppear then starts the slide.
    const bool appearNow = controller->isAppeared();
    if (appearNow) beginAppearanceTransition(true, false);
    controller->view()->addSubview(view());
    didMoveToParentViewController(controller.get());
    if (appearNow) endAppearanceTransition();
}

void QVCurrentAssetsSheetViewController::slideSheetAway(double bottom) {
    std::weak_ptr<QVCurrentAssetsSheetViewController> weak =
        std::static_pointer_cast<QVCurrentAssetsSheetViewController>(shared_from_this());
    View::animateWithDuration(
        kSheetAnimation,
        [this, bottom] {
            containedViewBottomConstraint->setConstant(bottom);
            view()->layoutIfNeeded();
        },
        [weak](bool) {
            auto sheet = weak.lock();
            // If two slides overlap, the first to finish detaches the sheet and the second stops
            // here, so sheetDidSlideAway runs once. The strong pointer keeps the sheet alive after
            // its parent lets go.
            if (!sheet || !sheet->parentViewController()) return;
            sheet->removeFromParentViewController();
            sheet->view()->removeFromSuperview();
            sheet->sheetDidSlideAway();
        });
}
