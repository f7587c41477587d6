/*
 * Keeps one navigation stack in step with two process-wide flags held in this file. Pushes and
 * pops pass their animated argument through animate(), which applies the animation flag. The
 * gesture flag is read when a screen has been shown: a push switches the back swipe off, and the
 * did-show callback decides whether it comes back. That callback and the swipe's own questions
 * arrive here because viewDidLoad() makes the controller its own delegate.
 */
#include "QVBaseUI/QVNavigationController.h"

#include "platform/ui/Gestures.h"

using platform::ui::GestureRecognizer;
using platform::ui::ViewController;

namespace {
bool gTransitionAnimationDisable = false;
bool gPopGestureEnable = true;
}  // namespace

void QVNavigationController::setNavigationTransitionAnimationDisable(bool disable) {
    gTransitionAnimationDisable = disable;
}

bool QVNavigationController::navigationTransitionAnimationDisable() {
    return gTransitionAnimationDisable;
}

void QVNavigationController::setNavigationInteractivePopGestureRecognizerEnable(bool enable) {
    gPopGestureEnable = enable;
}

bool QVNavigationController::navigationInteractivePopGestureRecognizerEnable() {
    return gPopGestureEnable;
}

bool QVNavigationController::animate(bool animated) {
    // The switch can only take an animation away: a caller passing false gets false whatever the
    // flag says.
    return animated && !gTransitionAnimationDisable;
}

// The setting lasts until the next push or did-show callback, both of which overwrite it.
void QVNavigationController::setInteractivePopGestureRecognizerEnable(bool enable) {
    interactivePopGestureRecognizer()->setEnabled(enable);
}

void QVNavigationController::viewDidLoad() {
    NavigationController::viewDidLoad();
    setNavigationBarHidden(true, false);
    // shared_from_this() works only once a shared_ptr owns the controller, so this cannot move to
    // the constructor.
    auto self = std::static_pointer_cast<QVNavigationController>(shared_from_this());
    if (auto pop = interactivePopGestureRecognizer()) {
        pop->setDelegate(std::shared_ptr<platform::ui::GestureRecognizerDelegate>(self));
        setDelegate(std::weak_ptr<platform::ui::NavigationControllerDelegate>(
            std::shared_ptr<platform::ui::NavigationControllerDelegate>(self)));
    }
}

void QVNavigationController::pushViewController(const std::shared_ptr<ViewController>& vc,
                                                bool animated) {
    // Switched off before the base push starts, so no swipe can begin while the new screen slides
    // in. A push made before the view has loaded leaves the recogniser alone.
    if (isViewLoaded()) interactivePopGestureRecognizer()->setEnabled(false);
    NavigationController::pushViewController(vc, animate(animated));
}

std::shared_ptr<ViewController> QVNavigationController::popViewControllerAnimated(bool animated) {
    return NavigationController::popViewControllerAnimated(animate(animated));
}

std::vector<std::shared_ptr<ViewController>> QVNavigationController::popToViewController(
    const std::shared_ptr<ViewController>& vc, bool animated) {
    return NavigationController::popToViewController(vc, animate(animated));
}

std::vector<std::shared_ptr<ViewController>>
QVNavigationController::popToRootViewControllerAnimated(bool animated) {
    return NavigationController::popToRootViewControllerAnimated(animate(animated));
}

void QVNavigationController::navigationController_didShowViewController_animated(
    platform::ui::NavigationController& nav, const std::shared_ptr<ViewController>& vc,
    bool animated) {
    (void)nav, (void)animated;
    if (!isViewLoaded()) return;
    // With no root class set, or a null screen, isRoot is false and the process-wide flag alone
    // decides.
    const bool isRoot = vc && rootClass_ && rootClass_(*vc);
    interactivePopGestureRecognizer()->setEnabled(!isRoot && gPopGestureEnable);
}

bool QVNavigationController::gestureRecognizerShouldBegin(GestureRecognizer& g) {
    (void)g;
    // With one screen on the stack there is nothing to go back to, and a swipe during a transition
    // would start a second one on top of it.
    return viewControllers().size() >= 2 && !isTransitioning();
}

bool QVNavigationController::gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(
    GestureRecognizer& g, GestureRecognizer& other) {
    (void)g, (void)other;
    return true;
}

bool QVNavigationController::gestureRecognizer_shouldBeRequiredToFailByGestureRecognizer(
    GestureRecognizer& g, GestureRecognizer& other) {
    (void)other;
    return dynamic_cast<platform::ui::ScreenEdgePanGestureRecognizer*>(&g) != nullptr;
}
