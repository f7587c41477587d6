/*
 * Keeps a window's root screen, its view and its appearance calls in step with whether the window
 * is on screen. onScreen_ steers this: showing and removing the window flip it and send the root a
 * begin/end pair, while a root swap sends such pairs only when it is set. The shared_from_this()
 * calls need the window to be owned by a shared_ptr already.
 */
#include "platform/ui/Window.h"

#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

Window::~Window() = default;

void Window::setRootViewController(std::shared_ptr<ViewController> vc) {
    if (root_ == vc) return;
    // Keeps the replaced screen alive past the reassignment of root_, since its end call is still
    // to come.
    auto old = root_;
    std::shared_ptr<ViewController> oldPresented;
    if (old && onScreen_) old->beginAppearanceTransition(false, false);
    if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
    root_ = std::move(vc);
    if (root_) {
        auto v = root_->view();
        v->setFrame(bounds());
        v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        insertSubview(v, 0);
        if (onScreen_) root_->beginAppearanceTransition(true, false);
    }
    if (old && onScreen_) old->endAppearanceTransition();
    if (root_ && onScreen_) root_->endAppearanceTransition();
}

void Window::makeKeyAndVisible() {
    makeVisible();
    Application::sharedApplication().setKeyWindow(
        std::static_pointer_cast<Window>(shared_from_this()));
}

void Window::makeVisible() {
    // Ahead of the early return, so a window that is on screen but hidden shows again.
    setHidden(false);
    if (onScreen_) return;
    onScreen_ = true;
    Application::sharedApplication().addWindow(
        std::static_pointer_cast<Window>(shared_from_this()));
    if (root_) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

void Window::removeFromScreen() {
    if (!onScreen_) return;
    endEditing(true);
    onScreen_ = false;
    if (root_) {
        root_->beginAppearanceTransition(false, false);
        root_->endAppearanceTransition();
    }
    Application::sharedApplication().removeWindow(this);
}

bool Window::endEditing(bool force) {
    auto* r = Responder::currentFirstResponder();
    auto* v = dynamic_cast<View*>(r);
    // Also true when the first responder is no view or sits outside this window: nothing here
    // needs ending.
    if (!v || !v->isDescendantOfView(this)) return true;
    if (r->resignFirstResponder()) return true;
    if (!force) return false;
    Application::sharedApplication().forceResignFirstResponder();
    return true;
}

std::shared_ptr<ViewController> Window::topViewController() const {
    return root_ ? root_->topPresentedViewController() : nullptr;
}

}  // namespace platform::ui
