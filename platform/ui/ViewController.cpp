/*
 * Runs a screen's life: the root view is loaded on first access, appearance is a begin/end pair
 * that calls the will and did hooks and hands them on to children, and containment and modal
 * presentation build on both. Parents own children and presenters own what they present, while the
 * links back are weak, so no cycle keeps screens alive. When a view is taken out of the window
 * here, that happens between begin and end, so its will hook still finds it in place and its did
 * hook runs after it has left.
 */
#include "platform/ui/ViewController.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "platform/foundation/MainThread.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

// Styles after which the presenter's screen is covered completely and leaves the window.
bool coversPresenter(ModalPresentationStyle s) {
    return s == ModalPresentationStyle::FullScreen || s == ModalPresentationStyle::PageSheet ||
           s == ModalPresentationStyle::FormSheet || s == ModalPresentationStyle::CurrentContext;
}

}  // namespace

ViewController::ViewController() = default;
ViewController::~ViewController() = default;

std::string ViewController::className() const {
    int status = 0;
    // typeid on *this gives the dynamic class, so a subclass reports its own name. The demangler
    // allocates its text with malloc, hence the free below; on failure it returns null and the raw
    // name is used.
    char* out = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    std::string n = (status == 0 && out) ? out : typeid(*this).name();
    std::free(out);
    const std::string prefix = "platform::ui::";
    if (n.rfind(prefix, 0) == 0) n = n.substr(prefix.size());
    return n;
}

std::shared_ptr<View> ViewController::view() {
    platform::assertIsMainThread();
    if (!view_) {
        loadView();
        // An override of loadView may leave view_ unset; a plain view then takes its place, so the
        // caller always gets one.
        if (!view_) view_ = View::make<View>(Screen::mainScreen().bounds());
        // shared_from_this throws while no shared pointer owns the screen, so view() cannot be
        // called from a constructor. view_ is set before viewDidLoad, so a call to view() inside
        // that hook returns at once instead of loading again.
        view_->setOwningViewController(shared_from_this());
        viewDidLoad();
    }
    return view_;
}

// A view set before the first view() call counts as loaded, and neither loadView nor viewDidLoad
// runs for it. Setting null makes the next view() load afresh.
void ViewController::setView(std::shared_ptr<View> v) {
    view_ = std::move(v);
    if (view_) view_->setOwningViewController(weak_from_this().lock());
}

void ViewController::loadView() {
    // As on the phone, a screen's view starts at the screen's size, so pages that lay out
    // from their bounds in viewDidLoad fit the phone before they are placed.
    auto v = View::make<View>(Screen::mainScreen().bounds());
    v->setBackgroundColor(Color::white());
    setView(v);
}

void ViewController::setTitle(const std::string& t) {
    title_ = t;
    // Items that exist get the title here; one made later reads title_ when it is created, so
    // either order gives the same result.
    if (navigationItem_) navigationItem_->setTitleFromScreen(t);
    if (tabBarItem_) tabBarItem_->setTitle(t);
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = std::make_shared<NavigationItem>();
        navigationItem_->setTitleFromScreen(title_);
    }
    return navigationItem_;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
    if (!tabBarItem_) {
        tabBarItem_ = std::make_shared<TabBarItem>();
        tabBarItem_->setTitle(title_);
    }
    return tabBarItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) {
    tabBarItem_ = std::move(item);
    if (auto tab = tabBarController()) tab->reloadTabBar();
}

std::vector<std::shared_ptr<ViewController>> ViewController::childViewControllersForAppearance()
    const {
    std::vector<std::shared_ptr<ViewController>> out;
    if (!view_) return out;
    for (auto& c : children_) {
        // isViewLoaded comes first because c->view_ may be null. The fields are read directly, as
        // view() would load a screen merely to ask about it.
        if (c->isViewLoaded() && c->view_->isDescendantOfView(view_.get())) out.push_back(c);
    }
    return out;
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    platform::assertIsMainThread();
    if (isAppearing) {
        // appeared_ changes in endAppearanceTransition, not here. A repeated begin is therefore
        // ignored, and so is one in the opposite direction before the end: after begin(true)
        // appeared_ is still false, and begin(false) returns.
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
    // The list is taken after the hook, so a child added in viewWillAppear is included. It is a
    // copy, so hooks may change children_ during the loop.
    for (auto& c : childViewControllersForAppearance())
        c->beginAppearanceTransition(isAppearing, animated);
    appearanceTransitionBegan(isAppearing, animated);
}

void ViewController::endAppearanceTransition() {
    platform::assertIsMainThread();
    if (transition_ == 0) return;
    const bool appearing = transition_ == 1;
    // State is settled before the hooks, so isAppeared() is already right inside them. A child
    // laid over in viewDidAppear gets its begin and end at once; the end forwarded below then
    // finds transition_ at 0 and does nothing.
    transition_ = 0;
    appeared_ = appearing;
    if (appearing) {
        viewDidAppear(transitionAnimated_);
    } else {
        viewDidDisappear(transitionAnimated_);
    }
    for (auto& c : childViewControllersForAppearance()) c->endAppearanceTransition();
    appearanceTransitionEnded(appearing);
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    platform::assertIsMainThread();
    if (!child || child.get() == this) return;
    if (auto old = child->parentViewController(); old.get() == this) return;
    // A screen sits in one children_ list at a time, so the old parent lets go first. The child
    // thus hears didMove with null before willMove with this screen; the didMove for the new
    // parent is left to the caller.
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = weak_from_this();
}

void ViewController::layChildOver(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this) return;
    addChildViewController(child);
    child->view()->setFrame(view()->frame());
    view()->addSubview(child->view());
    child->didMoveToParentViewController(this);
    // If this screen has not appeared yet, its own later transition reaches the child, whose view
    // is now inside this one.
    if (isAppeared()) {
        child->beginAppearanceTransition(true, false);
        child->endAppearanceTransition();
    }
}

void ViewController::removeFromParentViewController() {
    platform::assertIsMainThread();
    auto p = parent_.lock();
    if (!p) return;
    // The parent's list may hold the last owner; self keeps this screen alive until the final hook
    // has run. The view stays in the view tree.
    auto self = shared_from_this();
    auto& c = p->children_;
    c.erase(std::remove(c.begin(), c.end(), self), c.end());
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

std::shared_ptr<ViewController> ViewController::topPresentedViewController() {
    auto top = shared_from_this();
    while (top->presented_) top = top->presented_;
    return top;
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& vc, bool animated,
                                           std::function<void()> completion) {
    platform::assertIsMainThread();
    // A screen presents from the top of its presentation chain.
    if (presented_) {
        presented_->presentViewController(vc, animated, std::move(completion));
        return;
    }
    // A null screen, one already presented or one inside a container is ignored, and completion is
    // not called.
    if (!vc || vc->presenting_.lock() || vc->parent_.lock()) return;
    presented_ = vc;
    vc->presenting_ = weak_from_this();
    vc->beingPresented_ = true;

    // The screen whose view sits in the window: this screen's outermost container.
    auto source = shared_from_this();
    while (auto p = source->parent_.lock()) source = p;
    const bool covers = coversPresenter(vc->presentationStyle_);

    // A presenter whose view is off the window (a page pushed over it, another tab on show)
    // presents in the window of its outermost container: what it presents comes in front of
    // whatever page of that container is on show.
    auto host = view()->window();
    if (!host && source->isViewLoaded()) host = source->view()->window();
    auto v = vc->view();
    if (host) {
        v->setFrame(host->bounds());
        v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        host->addSubview(v);
    }
    // The order of the hooks is fixed: viewWillDisappear on the covered container, viewWillAppear
    // on the new screen, removal of the covered view, then viewDidDisappear and viewDidAppear.
    if (covers) source->beginAppearanceTransition(false, animated);
    vc->beginAppearanceTransition(true, animated);
    if (covers && source->isViewLoaded() && source->view_->superview()) {
        source->view_->removeFromSuperview();
        // Remembered only when the view was really taken out, as dismissal uses this link to put
        // it back. With a style such as Custom it stays empty and the presenter gets no appearance
        // calls.
        vc->hiddenPresenterRoot_ = source;
    }
    if (covers) source->endAppearanceTransition();
    vc->endAppearanceTransition();
    vc->beingPresented_ = false;
    if (completion) completion();
}

void ViewController::dismissViewControllerAnimated(bool animated,
                                                   std::function<void()> completion) {
    platform::assertIsMainThread();
    // Dismissing a presenter dismisses what it presents; a presented screen asks its presenter.
    auto target = presented_ ? shared_from_this() : presenting_.lock();
    if (!target || !target->presented_) {
        if (completion) completion();
        return;
    }
    auto vc = target->presented_;
    // Screens further up go first: if A presents B and B presents C, dismissing from A makes B
    // drop C before B itself leaves.
    if (vc->presented_) vc->dismissViewControllerAnimated(false, nullptr);
    vc->beingDismissed_ = true;
    auto source = vc->hiddenPresenterRoot_.lock();
    vc->hiddenPresenterRoot_.reset();
    std::shared_ptr<Window> host;
    // The window must be read now, while the leaving view is still in it.
    if (vc->isViewLoaded()) host = vc->view_->window();
    if (source && host && source->isViewLoaded()) {
        // The covered screen comes back under the one leaving.
        source->view_->setFrame(host->bounds());
        host->insertSubviewBelow(source->view_, vc->view_);
    }
    vc->beginAppearanceTransition(false, animated);
    if (source) source->beginAppearanceTransition(true, animated);
    if (vc->isViewLoaded()) vc->view()->removeFromSuperview();
    vc->endAppearanceTransition();
    if (source) source->endAppearanceTransition();
    vc->beingDismissed_ = false;
    // The links are cleared after the did hooks, so presentingViewController() still answers
    // inside them, and before completion, which may therefore present another screen from the same
    // presenter.
    vc->presenting_.reset();
    target->presented_.reset();
    if (completion) completion();
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
        if (auto tab = std::dynamic_pointer_cast<TabBarController>(p)) return tab;
    }
    return nullptr;
}

std::shared_ptr<Responder> ViewController::nextResponder() const {
    if (view_) {
        // view_ is used directly so that routing an event never loads a view.
        if (auto s = view_->superview()) return s;
    }
    if (auto p = parent_.lock()) return p;
    if (auto p = presenting_.lock()) return p;
    return nullptr;
}

}  // namespace platform::ui
