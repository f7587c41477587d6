/*
 * Runs a child screen through being attached to a host and removed again, sending the appearance
 * calls by hand where needed. Both directions tolerate null arguments, and showing a child already
 * attached to the host does not attach it twice.
 */
#include "QVBindCards/Controller/QVBindCardOverlay.h"

#include "platform/ui/View.h"

void QVBindCardOverlay::showInViewController(
    const std::shared_ptr<platform::ui::ViewController>& child,
    const std::shared_ptr<platform::ui::ViewController>& host) {
    if (!child || !host) return;
    if (child->parentViewController() != host) host->addChildViewController(child);
    auto hostView = host->view();
    auto childView = child->view();
    hostView->addSubview(childView);
    childView->setFrame(hostView->frame());
    child->didMoveToParentViewController(host.get());
    // Skipped if the child has already appeared, so it is not told twice.
    if (host->isAppeared() && !child->isAppeared()) {
        child->beginAppearanceTransition(true, false);
        child->endAppearanceTransition();
    }
}

void QVBindCardOverlay::hide(const std::shared_ptr<platform::ui::ViewController>& child) {
    if (!child) return;
    // Read before the view is removed, so that both halves of the transition are sent or neither.
    const bool wasOnShow = child->isAppeared();
    if (wasOnShow) child->beginAppearanceTransition(false, false);
    if (child->isViewLoaded()) child->view()->removeFromSuperview();
    if (wasOnShow) child->endAppearanceTransition();
    child->willMoveToParentViewController(nullptr);
    child->removeFromParentViewController();
}
