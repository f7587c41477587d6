#include "platform/ui/ViewController.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "platform/ui/Window.h"

namespace platform::ui {

ViewController::ViewController() = default;
ViewController::~ViewController() = default;

std::string ViewController::className() const {
    int status = 0;
    char* out = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string n = (status == 0 && out) ? out : typeid(*this).name();
    std::free(out);
    const std::string prefix = "platform::ui::";
    if (n.rfind(prefix, 0) == 0) n = n.substr(prefix.size());
    return n;
}

std::shared_ptr<View> ViewController::view() {
    if (!view_) {
        loadView();
        if (!view_) view_ = View::make<View>(Rect{0, 0, 375, 667});
        view_->setOwningViewController(shared_from_this());
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> v) {
    view_ = std::move(v);
    if (view_) view_->setOwningViewController(weak_from_this().lock());
}

void ViewController::loadView() {
    auto v = View::make<View>(Rect{0, 0, 375, 667});
    v->setBackgroundColor(Color::white());
    setView(v);
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    if (isAppearing) {
        if (appeared_ || transition_ == 1) return;
        transition_ = 1;
        transitionAnimated_ = animated;
        view();
        viewWillAppear(animated);
    } else {
        if (!appeared_ || transition_ == -1) return;
        transition_ = -1;
        transitionAnimated_ = animated;
        viewWillDisappear(animated);
    }
}

void ViewController::endAppearanceTransition() {
    if (transition_ == 1) {
        transition_ = 0;
        appeared_ = true;
        viewDidAppear(transitionAnimated_);
    } else if (transition_ == -1) {
        transition_ = 0;
        appeared_ = false;
        viewDidDisappear(transitionAnimated_);
    }
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this) return;
    if (auto old = child->parentViewController(); old.get() == this) return;
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = weak_from_this();
}

void ViewController::removeFromParentViewController() {
    auto p = parent_.lock();
    if (!p) return;
    auto self = shared_from_this();
    auto& c = p->children_;
    c.erase(std::remove(c.begin(), c.end(), self), c.end());
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& vc, bool animated,
                                           std::function<void()> completion) {
    // A screen presents from the top of its presentation chain.
    if (presented_) {
        presented_->presentViewController(vc, animated, std::move(completion));
        return;
    }
    if (!vc) return;
    presented_ = vc;
    vc->presenting_ = weak_from_this();
    vc->beingPresented_ = true;
    auto host = view()->window();
    auto v = vc->view();
    if (host) {
        v->setFrame(host->bounds());
        host->addSubview(v);
    }
    vc->beginAppearanceTransition(true, animated);
    vc->endAppearanceTransition();
    vc->beingPresented_ = false;
    if (completion) completion();
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    // Dismissing a presenter dismisses what it presents; a presented screen asks its presenter.
    auto target = presented_ ? shared_from_this() : presenting_.lock();
    if (!target || !target->presented_) {
        if (completion) completion();
        return;
    }
    auto vc = target->presented_;
    if (vc->presented_) vc->dismissViewControllerAnimated(false, nullptr);
    vc->beingDismissed_ = true;
    vc->beginAppearanceTransition(false, animated);
    if (vc->isViewLoaded()) vc->view()->removeFromSuperview();
    vc->endAppearanceTransition();
    vc->beingDismissed_ = false;
    vc->presenting_.reset();
    target->presented_.reset();
    if (completion) completion();
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // Filled in by NavigationController.cpp's lookup once it exists.
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const { return nullptr; }

std::shared_ptr<Responder> ViewController::nextResponder() const {
    if (view_) {
        if (auto s = view_->superview()) return s;
    }
    if (auto p = parent_.lock()) return p;
    return nullptr;
}

}  // namespace platform::ui
