#pragma once
// A screen: owns its root view, loaded on first access, and receives the lifecycle
// calls in the platform's order: loadView, viewDidLoad, viewWillAppear,
// viewWillLayoutSubviews/viewDidLayoutSubviews, viewDidAppear, and on leaving
// viewWillDisappear, viewDidDisappear. Containers (navigation, tabs, modal
// presentation) drive appearance calls; a child forwards them per containment rules.
//
// Screens are made with ViewController::make<T>(args...) so that shared_from_this works.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

namespace platform::ui {

class NavigationController;
class TabBarController;
class NavigationItem;
class TabBarItem;

enum class ModalPresentationStyle {
    FullScreen,
    PageSheet,
    FormSheet,
    CurrentContext,
    Custom,
    OverFullScreen,
    OverCurrentContext,
    None
};
enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };
enum class StatusBarStyle { Default, LightContent };

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
  public:
    template <class T = ViewController, class... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        auto vc = std::make_shared<T>(std::forward<Args>(args)...);
        vc->init();
        return vc;
    }

    ViewController();
    ~ViewController() override;
    // Set-up after construction (shared_from_this available). Subclasses call the base.
    virtual void init() {}

    std::string className() const;

    // ---- View
    std::shared_ptr<View> view();  // loads on first access
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> v);
    virtual void loadView();  // default: a plain full-screen view
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}

    // Appearance driving, used by containers: calls the hooks once per transition and
    // forwards them to the children that childViewControllersForAppearance() names.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    bool isAppeared() const { return appeared_; }
    // True while appearing or disappearing (between begin and end).
    bool isInAppearanceTransition() const { return transition_ != 0; }

    // ---- Title and bars
    const std::string& title() const { return title_; }
    virtual void setTitle(const std::string& t);
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }
    virtual bool prefersStatusBarHidden() const { return false; }
    void setNeedsStatusBarAppearanceUpdate() {}
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool v) { hidesBottomBarWhenPushed_ = v; }
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool v) { adjustsInsets_ = v; }
    // The items the navigation bar and the tab bar show for this screen (made on first use;
    // the navigation item's title follows setTitle until set itself).
    std::shared_ptr<NavigationItem> navigationItem();
    std::shared_ptr<TabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item);

    // ---- Containment
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const {
        return children_;
    }
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    // Adds the child and lays its view over this screen's whole view (the child's frame
    // becomes this view's frame), ending with didMoveToParentViewController. Appearance is
    // forwarded only through containers here, so a child laid over a screen on show gets
    // its appearance calls now, as a view joining the phone's window would.
    void layChildOver(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) { (void)parent; }
    virtual void didMoveToParentViewController(ViewController* parent) { (void)parent; }
    // The nearest navigation controller / tab controller up the parent chain (a presented
    // screen's chain starts at its own parent, not at its presenter).
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // ---- Modal presentation
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle s) { presentationStyle_ = s; }
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle s) { transitionStyle_ = s; }
    bool definesPresentationContext() const { return definesContext_; }
    void setDefinesPresentationContext(bool v) { definesContext_ = v; }
    virtual void presentViewController(const std::shared_ptr<ViewController>& vc, bool animated,
                                       std::function<void()> completion = nullptr);
    virtual void dismissViewControllerAnimated(bool animated,
                                               std::function<void()> completion = nullptr);
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    // The last screen of the presentation chain that starts here (this when none).
    std::shared_ptr<ViewController> topPresentedViewController();
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    bool isMovingToParentViewController() const { return movingToParent_; }
    bool isMovingFromParentViewController() const { return movingFromParent_; }

    std::shared_ptr<Responder> nextResponder() const override;

  protected:
    // For containers (navigation, tabs) to mark moves.
    void setMovingToParent(bool v) { movingToParent_ = v; }
    void setMovingFromParent(bool v) { movingFromParent_ = v; }
    // The children that receive this screen's appearance calls: by default every child
    // whose view is loaded and inside this screen's view. Containers narrow it (a
    // navigation controller forwards only to its top screen).
    virtual std::vector<std::shared_ptr<ViewController>> childViewControllersForAppearance() const;
    // Called after this screen's own will/did hooks and the forwarding to children.
    virtual void appearanceTransitionBegan(bool isAppearing, bool animated) {
        (void)isAppearing;
        (void)animated;
    }
    virtual void appearanceTransitionEnded(bool appeared) { (void)appeared; }
    // Drops a begun transition without calling the did-hook (a container that swaps its
    // screens before it has appeared itself).
    void abandonAppearanceTransition() { transition_ = 0; }

  private:
    friend class NavigationController;
    friend class TabBarController;
    friend class Application;

    std::shared_ptr<View> view_;
    std::string title_;
    bool appeared_ = false;
    int transition_ = 0;  // 0 none, 1 appearing, -1 disappearing
    bool transitionAnimated_ = false;
    bool hidesBottomBarWhenPushed_ = false;
    bool adjustsInsets_ = true;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
    bool definesContext_ = false;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    bool beingPresented_ = false, beingDismissed_ = false;
    bool movingToParent_ = false, movingFromParent_ = false;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<TabBarItem> tabBarItem_;
    // The screen whose view a full-screen presentation took out; weak, as the presenter owns
    // the presented screen.
    std::weak_ptr<ViewController> hiddenPresenterRoot_;
};

}  // namespace platform::ui
