#include "platform/ui/Window.h"

#include "platform/ui/ViewController.h"

namespace platform::ui {

void Window::setRootViewController(std::shared_ptr<ViewController> vc) {
    if (root_ == vc) return;
    if (root_ && root_->isViewLoaded()) root_->view()->removeFromSuperview();
    root_ = std::move(vc);
    if (root_) {
        auto v = root_->view();
        v->setFrame(bounds());
        addSubview(v);
    }
}

void Window::makeKeyAndVisible() {
    key_ = true;
    setHidden(false);
}

}  // namespace platform::ui
