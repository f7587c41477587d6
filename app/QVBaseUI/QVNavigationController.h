#pragma once
// The app's navigation stack: the window's root stack and the stacks presented modally.
// Every screen draws its own top bar, so the platform's bar stays hidden. Two
// process-wide switches: one turns every push and pop animation off, one forbids the
// edge-swipe back gesture. The back swipe never starts during a push and never on the
// screen class that is the root of the app.
//
// Guarantees:
//  - Main thread only. The switches live for the process (animation-disable starts NO,
//    pop-gesture-enable starts YES) and are kept in memory only.
//  - The back-swipe recogniser is disabled on every push and set again each time a
//    screen has been shown: off for a screen of rootViewControllerClass or while the
//    pop-gesture switch is NO, on otherwise. setInteractivePopGestureRecognizerEnable
//    changes it at once.

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"

// A screen class as a value: answers whether a screen is of the class (or a subclass).
using QVViewControllerClass = std::function<bool(const platform::ui::ViewController&)>;

template <class T>
QVViewControllerClass QVClassOf() {
    return [](const platform::ui::ViewController& vc) {
        return dynamic_cast<const T*>(&vc) != nullptr;
    };
}

class QVNavigationController : public platform::ui::NavigationController,
                               public platform::ui::NavigationControllerDelegate,
                               public platform::ui::GestureRecognizerDelegate {
  public:
    using platform::ui::NavigationController::NavigationController;

    // ---- Process-wide switches
    static void setNavigationTransitionAnimationDisable(bool disable);
    static bool navigationTransitionAnimationDisable();
    // Takes effect at the next screen shown.
    static void setNavigationInteractivePopGestureRecognizerEnable(bool enable);
    static bool navigationInteractivePopGestureRecognizerEnable();

    // Enables or disables this controller's back swipe at once.
    void setInteractivePopGestureRecognizerEnable(bool enable);

    const QVViewControllerClass& rootViewControllerClass() const { return rootClass_; }
    void setRootViewControllerClass(QVViewControllerClass cls) { rootClass_ = std::move(cls); }
    template <class T>
    void setRootViewControllerClass() {
        setRootViewControllerClass(QVClassOf<T>());
    }

    void viewDidLoad() override;
    void pushViewController(const std::shared_ptr<platform::ui::ViewController>& vc,
                            bool animated) override;
    std::shared_ptr<platform::ui::ViewController> popViewControllerAnimated(bool animated) override;
    std::vector<std::shared_ptr<platform::ui::ViewController>> popToViewController(
        const std::shared_ptr<platform::ui::ViewController>& vc, bool animated) override;
    std::vector<std::shared_ptr<platform::ui::ViewController>> popToRootViewControllerAnimated(
        bool animated) override;

    // ---- Navigation delegate
    void navigationController_didShowViewController_animated(
        platform::ui::NavigationController& nav,
        const std::shared_ptr<platform::ui::ViewController>& vc, bool animated) override;

    // ---- Back-swipe delegate
    // Not on the first screen of the stack, nor while a transition runs.
    bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer& g) override;
    // The back swipe may run together with any other gesture.
    bool gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(
        platform::ui::GestureRecognizer& g, platform::ui::GestureRecognizer& other) override;
    // YES when the first is a screen-edge pan (the back swipe): others wait for it to fail.
    bool gestureRecognizer_shouldBeRequiredToFailByGestureRecognizer(
        platform::ui::GestureRecognizer& g, platform::ui::GestureRecognizer& other);

  private:
    static bool animate(bool animated);

    QVViewControllerClass rootClass_;
};

// The system alert controller keeps to portrait (orientation mask 2); the platform's
// alert answers the same, this names the rule where the app states it.
struct UIAlertController_SupportedInterfaceOrientations {
    static unsigned supportedInterfaceOrientations() { return 2; }
};
