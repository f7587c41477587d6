/*
 * Runs a bottom sheet as a child screen whose position hangs on one number, the constant of the
 * bottom constraint. Loading the view builds the tree, lays out the rows and parks them below the
 * edge; viewDidAppear animates the constant up, and hiddenWithCompletion animates it back before
 * detaching the screen. The rows are read while the view loads, so the item array must be set
 * before anything calls view(). Row taps and background taps both end in handleSelectedEvent,
 * which passes an index to the caller's block.
 */
#include "QVBaseUI/QVActionSheetView/QVActionSheetViewController.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"

using namespace platform::ui;

namespace {
// Space kept under the sheet on the 375 × 812 class (home indicator).
constexpr double kBottomInsetX = 34;
// The dimmed background behind the rows.
const Color kBackgroundColor = Color::black().withAlpha(0.4);
}  // namespace

std::shared_ptr<QVActionSheetViewController> QVActionSheetViewController::fromInterfaceFile() {
    return ViewController::make<QVActionSheetViewController>();
}

void QVActionSheetViewController::loadView() {
    auto root = View::make<View>(Screen::mainScreen().bounds());
    root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    root->setBackgroundColor(Color::clear());

    backgroundButton_ = Button::buttonWithType(ButtonType::Custom);
    backgroundButton_->setFrame(root->bounds());
    backgroundButton_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    backgroundButton_->setBackgroundColor(kBackgroundColor);
    backgroundButton_->setAccessibilityIdentifier("QVActionSheetBackground");
    // The controller owns the button and the button owns this handler, so a strong capture would
    // form a cycle and the sheet would never be freed.
    std::weak_ptr<QVActionSheetViewController> weak =
        std::static_pointer_cast<QVActionSheetViewController>(shared_from_this());
    backgroundButton_->addTarget(
        [weak](Control& sender) {
            if (auto self = weak.lock()) self->buttonClickAction(sender);
        },
        ControlEventTouchUpInside);
    root->addSubview(backgroundButton_);

    actionSheetView_ = View::make<QVActionSheetView>();
    actionSheetView_->setBackgroundColor(Color::white());
    actionSheetView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The rows' white continues under them, over the space kept at the bottom of the
    // tall class, and slides with them.
    auto underlay = View::make<View>();
    underlay->setBackgroundColor(Color::white());
    underlay->setTranslatesAutoresizingMaskIntoConstraints(false);
    underlay->setUserInteractionEnabled(false);
    // Subview order is drawing order: background, then underlay, then rows. Added after the rows,
    // the white underlay would cover them.
    root->addSubview(underlay);
    root->addSubview(actionSheetView_);
    // The interface file's own values until the rows are laid out.
    constexpr double kFileHeight = 200;
    actionSheetViewHeightConstraint_ =
        actionSheetView_->heightAnchor().constraintEqualToConstant(kFileHeight);
    // Written as root bottom = sheet bottom + constant, so a positive constant lifts the sheet and
    // a negative one pushes it down. With 34 the sheet ends 34 points above the root's bottom
    // edge; with -200 it ends 200 points below it.
    actionSheetViewBottomConstraint_ =
        root->bottomAnchor().constraintEqualToAnchor(actionSheetView_->bottomAnchor(), 0);
    // The underlay shares the sheet's top and is 34 points taller. With the bottom constant at 34
    // it ends exactly on the root's bottom edge; with 0 its extra 34 points lie below the edge.
    LayoutConstraint::activateConstraints({
        actionSheetView_->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        actionSheetView_->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        actionSheetViewHeightConstraint_,
        actionSheetViewBottomConstraint_,
        underlay->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        underlay->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        underlay->topAnchor().constraintEqualToAnchor(actionSheetView_->topAnchor()),
        underlay->heightAnchor().constraintEqualToAnchor(actionSheetView_->heightAnchor(),
                                                         kBottomInsetX),
    });
    setView(root);
}

void QVActionSheetViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    handleActionSheetDataAndSelectedEvent();
}

void QVActionSheetViewController::handleActionSheetDataAndSelectedEvent() {
    // Without items the sheet keeps the height of 200 and bottom constant of 0 from loadView, and
    // no row handler is set.
    if (actionSheetItemArray_.empty()) return;
    actionSheetView_->configureUIWithWidth(QVDeviceInfo::screenWidth(), actionSheetItemArray_);
    // Read only after the rows are configured, because the height depends on them.
    double h = actionSheetView_->height();
    actionSheetViewHeightConstraint_->setConstant(h);
    // Moves the sheet down by its own height: at h = 150 its bottom is 150 points below the
    // root's, so its top edge sits right on the root's bottom edge.
    actionSheetViewBottomConstraint_->setConstant(-h);
    // Settles the parked position now, so that the slide in viewDidAppear starts from below the
    // edge and not from an older layout.
    view()->layoutIfNeeded();
    std::weak_ptr<QVActionSheetViewController> weak =
        std::static_pointer_cast<QVActionSheetViewController>(shared_from_this());
    actionSheetView_->setClickButtonAtIndexBlock([weak](unsigned long index) {
        if (auto self = weak.lock()) self->handleSelectedEvent(long(index));
    });
}

void QVActionSheetViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    double bottom =
        QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSizeX ? kBottomInsetX : 0;
    auto root = view();
    auto constraint = actionSheetViewBottomConstraint_;
    // Changing the constant moves nothing by itself; the layout pass inside the block is what
    // turns the change into animated frames.
    View::animateWithDuration(kAnimationDuration, [root, constraint, bottom] {
        constraint->setConstant(bottom);
        root->layoutIfNeeded();
    });
}

void QVActionSheetViewController::showInViewController(
    const std::shared_ptr<ViewController>& host) {
    if (!host) return;
    auto self = shared_from_this();
    // From here the host holds the sheet, which the manager only points at weakly. The first call
    // of view() below loads the view, and so lays out the rows.
    host->addChildViewController(self);
    auto hostView = host->view();
    view()->setFrame(hostView->frame());
    // A child added to a screen already on view gets its appearance calls here, as the
    // phone gives them when the view joins a window; otherwise the host forwards them.
    bool appearNow = host->isAppeared();
    // The begin and end calls bracket the insertion into the host's view, so viewDidAppear, and
    // with it the slide up, comes when the view is already in place.
    if (appearNow) beginAppearanceTransition(true, false);
    hostView->addSubview(view());
    didMoveToParentViewController(host.get());
    if (appearNow) endAppearanceTransition();
}

void QVActionSheetViewController::hiddenWithCompletion(std::function<void()> completion) {
    auto self = std::static_pointer_cast<QVActionSheetViewController>(shared_from_this());
    // Must come before the height is read: view() loads the view if needed, and actionSheetView_
    // is null until then.
    auto root = view();
    double h = actionSheetView_->height();
    // Both blocks hold the sheet strongly, so it outlives its removal from the host and is still
    // there when the completion runs.
    View::animateWithDuration(
        kAnimationDuration,
        [self, root, h] {
            self->actionSheetViewBottomConstraint_->setConstant(-h);
            self->backgroundButton_->setAlpha(0);
            root->layoutIfNeeded();
        },
        [self, completion = std::move(completion)](bool) {
            // Read once before the transition begins, so that the begin and end calls stay paired
            // even though the state changes in between.
            bool wasAppeared = self->isAppeared();
            if (wasAppeared) self->beginAppearanceTransition(false, false);
            self->willMoveToParentViewController(nullptr);
            self->removeFromParentViewController();
            self->view()->removeFromSuperview();
            if (wasAppeared) self->endAppearanceTransition();
            // Runs last, when the sheet has left its parent and the view tree, so the caller can
            // show another screen from here.
            if (completion) completion();
        });
}

// Looks the block up at tap time, so it may be set after the sheet is shown. Without a block the
// tap is dropped.
void QVActionSheetViewController::handleSelectedEvent(long index) {
    if (clickButtonAtIndexBlock_) clickButtonAtIndexBlock_(index);
}

void QVActionSheetViewController::buttonClickAction(Control& sender) {
    (void)sender;
    // No rows, no cancel row to report.
    if (actionSheetItemArray_.empty()) return;
    // Three rows report index 2. The check above keeps an empty sheet from reporting -1.
    handleSelectedEvent(long(actionSheetItemArray_.size()) - 1);
}
