#pragma once
// A navigation stack: screens pushed on top of each other, the top one shown.
//
// Guarantees:
//  - Main thread only. The delegate is held weakly.
//  - Every change of the stack (push, the pops, setViewControllers, the back swipe) runs as
//    one transition, in the platform's order: the incoming screen's view loads
//    (viewDidLoad), the leaving screen's viewWillDisappear, the incoming screen's
//    viewWillAppear, the delegate's willShow; then, when the transition ends, the leaving
//    screen's viewDidDisappear, the incoming screen's viewDidAppear, the delegate's didShow.
//  - An animated transition ends kTransitionDuration seconds later on the main run loop's
//    clock; a non-animated one ends before the call returns. A change asked for while a
//    transition runs first ends the running one at once.
//  - The stack changes at once (viewControllers() and topViewController() answer the new
//    stack during the transition); screens removed leave their parent when it ends.
//  - While the controller is not on screen (not appeared) the stack changes without
//    appearance calls; the top screen appears with the controller.
//  - The system bar shows the top screen's navigation item; it can be hidden.
//  - The back swipe is an edge-pan recognizer on the controller's view. It begins only
//    when the stack holds two or more screens, no transition runs, and its delegate (if
//    any) agrees (its own delegate, until the app sets another, asks the first two); when
//    the finger lifts having moved half the screen's width, or flicks right, the top
//    screen is popped (animated; the finger has done the motion, so the transition ends
//    at once).

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

class NavigationController;
class GestureRecognizer;
class ScreenEdgePanGestureRecognizer;

class NavigationControllerDelegate {
  public:
    virtual ~NavigationControllerDelegate() = default;
    // navigationController:willShowViewController:animated:
    virtual void navigationController_willShowViewController_animated(
        NavigationController& nav, const std::shared_ptr<ViewController>& vc, bool animated) {
        (void)nav, (void)vc, (void)animated;
    }
    // navigationController:didShowViewController:animated:
    virtual void navigationController_didShowViewController_animated(
        NavigationController& nav, const std::shared_ptr<ViewController>& vc, bool animated) {
        (void)nav, (void)vc, (void)animated;
    }
};

class NavigationController : public ViewController {
  public:
    static constexpr double kTransitionDuration = 0.35;

    NavigationController();
    explicit NavigationController(std::shared_ptr<ViewController> rootViewController);
    void init() override;
    void loadView() override;

    // ---- The stack, bottom first
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    virtual void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                    bool animated = false);
    std::shared_ptr<ViewController> topViewController() const;
    // The top screen, or what it presents (the last of its presentation chain).
    std::shared_ptr<ViewController> visibleViewController() const;

    // A screen already on the stack, or one with another parent, is not pushed.
    virtual void pushViewController(const std::shared_ptr<ViewController>& vc, bool animated);
    // The popped screen; nullptr when only the root is left.
    virtual std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    // The popped screens, bottom first; empty when vc is not on the stack or is the top.
    virtual std::vector<std::shared_ptr<ViewController>> popToViewController(
        const std::shared_ptr<ViewController>& vc, bool animated);
    virtual std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(
        bool animated);

    bool isTransitioning() const { return transition_ != nullptr; }
    // Ends a running animated transition now (the driver's "wait for the screen").
    void finishTransition();

    // ---- Bar
    std::shared_ptr<NavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden) { setNavigationBarHidden(hidden, false); }
    void setNavigationBarHidden(bool hidden, bool animated);

    // ---- Back swipe
    std::shared_ptr<ScreenEdgePanGestureRecognizer> interactivePopGestureRecognizer();

    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { delegate_ = std::move(d); }

  protected:
    std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const override;
    void appearanceTransitionBegan(bool isAppearing, bool animated) override;
    void appearanceTransitionEnded(bool appeared) override;

  private:
    struct Transition;
    class PopGestureDelegate;
    void changeStack(std::vector<std::shared_ptr<ViewController>> stack, bool animated);
    void completeTransition(const std::shared_ptr<Transition>& t);
    void layoutContent();
    Rect contentFrame();
    void handlePopGesture(GestureRecognizer& g);

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    bool barHidden_ = false;
    std::shared_ptr<ScreenEdgePanGestureRecognizer> popGesture_;
    std::shared_ptr<PopGestureDelegate> popDelegate_;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
    std::shared_ptr<Transition> transition_;
    std::shared_ptr<ViewController> initialRoot_;
};

}  // namespace platform::ui
