/*
 * Keeps a stack of screens and carries each change through a transition in two halves. The push,
 * pop and set calls work out a new stack and hand it to changeStack, which swaps stack_, refreshes
 * the bar, puts in the incoming view and starts the appearance calls. completeTransition does the
 * second half: inside the same call when not animated, from a delayed run loop task when animated,
 * or early through finishTransition when another change arrives. transition_ holds the one running
 * change and is what both halves and the back swipe check.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/Screen.h"

namespace platform::ui {

// The record of one stack change, shared by both halves. It owns its screens, so popped ones live
// until the end. from is null for the first stack, and equals to when only lower screens change. A
// task of 0 means nothing is scheduled.
struct NavigationController::Transition {
    std::shared_ptr<ViewController> from, to;
    std::vector<std::shared_ptr<ViewController>> added, removed;
    bool animated = false;
    bool onScreen = false;
    RunLoop::TaskId task = 0;
};

namespace {
bool contains(const std::vector<std::shared_ptr<ViewController>>& v,
              const std::shared_ptr<ViewController>& x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}
}  // namespace

// The back swipe's own delegate until the app sets another: it refuses on the root screen
// and during a transition.
class NavigationController::PopGestureDelegate : public GestureRecognizerDelegate {
  public:
    explicit PopGestureDelegate(NavigationController* nav) : nav_(nav) {}
    bool gestureRecognizerShouldBegin(GestureRecognizer& g) override {
        (void)g;
        return nav_->viewControllers().size() >= 2 && !nav_->isTransitioning();
    }

  private:
    // Not owning: the controller holds this object, so a shared pointer back would make a cycle.
    NavigationController* nav_;
};

NavigationController::NavigationController() = default;

NavigationController::NavigationController(std::shared_ptr<ViewController> rootViewController)
    : initialRoot_(std::move(rootViewController)) {}

void NavigationController::init() {
    ViewController::init();
    // The root waits in initialRoot_ because changeStack needs shared_from_this, which does not
    // work inside a constructor.
    if (initialRoot_) {
        auto root = std::move(initialRoot_);
        initialRoot_.reset();
        setViewControllers({root}, false);
    }
}

void NavigationController::loadView() {
    auto v = View::make<View>(Screen::mainScreen().bounds());
    v->setBackgroundColor(Color::white());
    // Set before the calls below, since contentFrame, layoutContent and the gesture setup use the
    // view only once isViewLoaded() is true.
    setView(v);
    navigationBar();
    bar_->setHidden(barHidden_);
    v->addSubview(bar_);
    // Screens pushed before the view existed were only recorded in stack_; the top one's view goes
    // in here.
    if (auto top = topViewController()) {
        auto tv = top->view();
        tv->setFrame(contentFrame());
        tv->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        v->insertSubviewBelow(tv, bar_);
    }
    layoutContent();
    interactivePopGestureRecognizer();
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    if (!bar_) {
        bar_ = View::make<NavigationBar>();
        bar_->setAutoresizingMask(FlexibleWidth);
        std::weak_ptr<ViewController> weak = weak_from_this();
        bar_->setBackAction([weak] {
            if (auto self = std::static_pointer_cast<NavigationController>(weak.lock()))
                self->popViewControllerAnimated(true);
        });
        // The bar can be asked for after screens were pushed, and changeStack updates only an
        // existing bar, so a new one is filled from the stack.
        std::vector<std::shared_ptr<NavigationItem>> items;
        for (auto& vc : stack_) items.push_back(vc->navigationItem());
        bar_->setItems(items);
    }
    return bar_;
}

std::shared_ptr<ScreenEdgePanGestureRecognizer>
NavigationController::interactivePopGestureRecognizer() {
    if (!popGesture_) {
        popDelegate_ = std::make_shared<PopGestureDelegate>(this);
        std::weak_ptr<ViewController> weak = weak_from_this();
        popGesture_ =
            std::make_shared<ScreenEdgePanGestureRecognizer>([weak](GestureRecognizer& g) {
                if (auto self = std::static_pointer_cast<NavigationController>(weak.lock()))
                    self->handlePopGesture(g);
            });
        popGesture_->setEdges(RectEdgeLeft);
        popGesture_->setDelegate(popDelegate_);
    }
    // The recognizer may be requested before the view loads; it is then created unattached, and
    // the call from loadView attaches it.
    if (isViewLoaded() && popGesture_->view() != view()) view()->addGestureRecognizer(popGesture_);
    return popGesture_;
}

void NavigationController::handlePopGesture(GestureRecognizer& g) {
    if (g.state() != GestureState::Ended) return;
    // A swipe the delegate let begin may still end on the root or during a transition.
    if (stack_.size() < 2 || isTransitioning() || !isViewLoaded()) return;
    auto& pan = static_cast<PanGestureRecognizer&>(g);
    const double width = view()->bounds().width();
    // On a view 320 wide, a drag of 160 pops at any speed, while a drag of 100 pops only when
    // faster than 500 to the right.
    const bool farEnough = pan.translationInView(view().get()).x >= width / 2;
    const bool flicked = pan.velocityInView(view().get()).x > 500;
    if (!farEnough && !flicked) return;
    popViewControllerAnimated(true);
    finishTransition();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    (void)animated;
    // Remembered even without a bar; loadView applies it later.
    barHidden_ = hidden;
    if (bar_) bar_->setHidden(hidden);
    layoutContent();
}

Rect NavigationController::contentFrame() {
    // Content runs under the (translucent) bar, as on the phone.
    return isViewLoaded() ? view()->bounds() : Screen::mainScreen().bounds();
}

void NavigationController::layoutContent() {
    if (!isViewLoaded() || !bar_) return;
    const double w = view()->bounds().width();
    bar_->setFrame(Rect{0, Screen::mainScreen().statusBarHeight(), w, NavigationBar::kHeight});
    // Laid out at once because the title view and right items are placed from the bar's width.
    bar_->layoutSubviews();
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    // What the top screen presents wins over what this controller presents itself.
    if (top && top->presentedViewController()) return top->topPresentedViewController();
    if (auto p = presentedViewController()) {
        auto last = p;
        while (last->presentedViewController()) last = last->presentedViewController();
        return last;
    }
    return top;
}

void NavigationController::setViewControllers(
    std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    // Drop empty entries and repeats (a screen is on a stack once).
    std::vector<std::shared_ptr<ViewController>> clean;
    for (auto& vc : controllers) {
        // The first occurrence keeps its place: A, null, B, A becomes A, B. The controller itself
        // is dropped too.
        if (vc && vc.get() != this && !contains(clean, vc)) clean.push_back(vc);
    }
    // An empty result is ignored. Since the pops also keep at least one screen, the stack never
    // becomes empty again once it has a root, and changeStack can rely on stack.back().
    if (clean.empty()) return;
    changeStack(std::move(clean), animated);
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& vc,
                                              bool animated) {
    if (!vc || vc.get() == this || contains(stack_, vc)) return;
    // A screen being popped still has this controller as parent until its transition ends. It may
    // be pushed again, because changeStack ends that transition before adding it.
    if (auto p = vc->parentViewController(); p && p.get() != this) return;
    auto next = stack_;
    next.push_back(vc);
    changeStack(std::move(next), animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    if (stack_.size() < 2) return nullptr;
    auto top = stack_.back();
    auto next = stack_;
    next.pop_back();
    changeStack(std::move(next), animated);
    return top;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(
    const std::shared_ptr<ViewController>& vc, bool animated) {
    auto it = std::find(stack_.begin(), stack_.end(), vc);
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    // Copied before changeStack replaces stack_ and invalidates the iterator. From A, B, C, D,
    // popping to B returns C, D and leaves A, B.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
    changeStack(std::vector<std::shared_ptr<ViewController>>(stack_.begin(), it + 1), animated);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(
    bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front(), animated);
}

void NavigationController::changeStack(std::vector<std::shared_ptr<ViewController>> stack,
                                       bool animated) {
    // Must come first: the running change still has screens to remove from their parent, and its
    // second half has to finish before a new record takes its place.
    finishTransition();
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    auto t = std::make_shared<Transition>();
    t->from = topViewController();
    t->to = stack.back();
    for (auto& vc : stack)
        if (!contains(stack_, vc)) t->added.push_back(vc);
    for (auto& vc : stack_)
        if (!contains(stack, vc)) t->removed.push_back(vc);

    // Added screens become children before their views go in. Removed ones are only told here and
    // keep their parent until completeTransition, so they still have it during their disappearance
    // calls.
    for (auto& vc : t->added) addChildViewController(vc);
    for (auto& vc : t->removed) vc->willMoveToParentViewController(nullptr);
    stack_ = std::move(stack);
    if (bar_) {
        std::vector<std::shared_ptr<NavigationItem>> items;
        for (auto& vc : stack_) items.push_back(vc->navigationItem());
        bar_->setItems(items);
    }

    // There are three cases: settled on screen, on the way in, and the rest, where views are
    // swapped without appearance calls. Only the first can animate, so an animated push off screen
    // still completes within the call.
    const bool appearing = isInAppearanceTransition() && !isAppeared();
    t->onScreen = isAppeared() && !isInAppearanceTransition();
    t->animated = animated && t->onScreen;

    // Going from A, B, C to A, C leaves the top as it was, so only the parents and the bar's items
    // change.
    if (t->from != t->to && isViewLoaded()) {
        auto tv = t->to->view();  // loads the incoming screen first, as on the phone
        tv->setFrame(contentFrame());
        tv->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        if (bar_ && bar_->superview() == view()) {
            view()->insertSubviewBelow(tv, bar_);
        } else {
            view()->addSubview(tv);
        }
        if (t->onScreen) {
            if (t->from) {
                // True only when the screen really leaves the stack. Pushing B over A leaves it
                // false for A; popping B sets it for B.
                t->from->setMovingFromParent(contains(t->removed, t->from));
                t->from->beginAppearanceTransition(false, t->animated);
            }
            t->to->setMovingToParent(contains(t->added, t->to));
            t->to->beginAppearanceTransition(true, t->animated);
            if (auto d = delegate())
                d->navigationController_willShowViewController_animated(*this, t->to, t->animated);
        } else if (appearing) {
            // The controller is on its way in: the new top appears with it instead.
            if (t->from && t->from->isInAppearanceTransition())
                t->from->abandonAppearanceTransition();
            // completeTransition sends no matching end call here, as onScreen is false; the new
            // top finishes together with the controller.
            t->to->beginAppearanceTransition(true, animated);
        }
    }

    // Stored before either branch, because completeTransition ignores a record that is not the
    // current one.
    transition_ = t;
    if (t->animated && t->from != t->to) {
        // Weak, so a pending task does not keep a dropped controller alive.
        std::weak_ptr<NavigationController> weak = self;
        t->task = RunLoop::main().postDelayed(kTransitionDuration, [weak, t] {
            if (auto s = weak.lock()) s->completeTransition(t);
        });
    } else {
        completeTransition(t);
    }
}

void NavigationController::finishTransition() {
    // The local copy matters: completeTransition takes a reference and resets transition_, which
    // could otherwise destroy the record in use.
    if (auto t = transition_) completeTransition(t);
}

void NavigationController::completeTransition(const std::shared_ptr<Transition>& t) {
    if (transition_ != t) return;
    // Cleared before any callback, so a screen or delegate that changes the stack from one starts
    // a new transition instead of ending this one twice.
    transition_.reset();
    if (t->task) RunLoop::main().cancel(t->task);
    auto self = shared_from_this();  // the delegate may drop the last owner
    // isViewLoaded() is asked first so that view() does not load a screen just to remove it.
    if (t->from && t->from != t->to && t->from->isViewLoaded() &&
        t->from->view()->superview() == view_) {
        t->from->view()->removeFromSuperview();
    }
    if (t->onScreen && t->from != t->to) {
        if (t->from) t->from->endAppearanceTransition();
        t->to->endAppearanceTransition();
    }
    // Reset only after the end calls, so screens can still read the flags in viewDidDisappear and
    // viewDidAppear.
    if (t->from) t->from->setMovingFromParent(false);
    t->to->setMovingToParent(false);
    for (auto& vc : t->removed) vc->removeFromParentViewController();
    for (auto& vc : t->added) vc->didMoveToParentViewController(this);
    if (t->onScreen && t->from != t->to) {
        if (auto d = delegate())
            d->navigationController_didShowViewController_animated(*this, t->to, t->animated);
    }
}

std::vector<std::shared_ptr<ViewController>>
NavigationController::childViewControllersForAppearance() const {
    // Covered screens are left out: they get their own calls from changeStack when a pop uncovers
    // them.
    if (auto top = topViewController()) return {top};
    return {};
}

void NavigationController::appearanceTransitionBegan(bool isAppearing, bool animated) {
    if (!isAppearing) return;
    if (auto top = topViewController(); top) {
        // Covers the controller's own appearance; changeStack tells the delegate only about
        // changes made while on screen, so the two do not overlap.
        if (auto d = delegate())
            d->navigationController_willShowViewController_animated(*this, top, animated);
    }
}

void NavigationController::appearanceTransitionEnded(bool appeared) {
    if (!appeared) return;
    if (auto top = topViewController(); top) {
        // This hook is not told whether the appearance was animated, so didShow reports false
        // here.
        if (auto d = delegate())
            d->navigationController_didShowViewController_animated(*this, top, false);
    }
}

}  // namespace platform::ui
