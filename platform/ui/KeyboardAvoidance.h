#pragma once
// App-wide keyboard avoidance: when the keyboard shows for a text field or text view that
// it would cover, the field is brought up just enough that its bottom plus a distance sits
// above the keyboard's top; everything goes back when the keyboard hides. A field in a
// scrolling page (a table of form rows) is scrolled up inside it, so the screen's own top
// bar stays in place; any other field moves its whole screen.
//
// Guarantees:
//  - Main thread only. The shared manager listens to the keyboard notifications
//    (Keyboard.h) from its first use on; resetForTesting() makes it forget everything,
//    listening included, until it is used again.
//  - In a scroll view: the nearest scroll view around the field inside its screen (scroll
//    enabled, not paging) gets room below its content for the keyboard and the distance (its bottom
//    inset grows) and scrolls down by the move; the field's top is not scrolled above the
//    scroll view's top. When the keyboard hides the inset is put back and the offset goes
//    back by the same move (kept within the content, the user's own scrolling kept).
//  - Otherwise the view moved is the root view of the outermost screen holding the field
//    (the window's root stack, or a presented screen); only its y origin changes, never
//    downwards, and only while the keyboard is up for that field. The field's top is not
//    pushed above the top of the screen.
//  - No move when the manager is disabled, when the first responder is not a text field
//    or text view, when it is in no screen, or when any screen holding it has its class
//    name (ViewController::className, exact) in disabledDistanceHandlingClasses().
//  - Focus moving to another field recomputes from the unmoved position; disabling the
//    manager puts a moved screen back at once.
//  - enableAutoToolbar is kept as a setting only: this keyboard draws no toolbar.
//  - With shouldResignOnTouchOutside, while the keyboard is up for a field, a tap in its
//    window that no control takes (a control's own tap wins, as over any tap recognizer)
//    ends editing there; the touch still reaches the view it landed on.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

class ScrollView;
class TapGestureRecognizer;
class View;

class KeyboardAvoidance {
  public:
    static constexpr double kDefaultKeyboardDistanceFromTextField = 10;

    static KeyboardAvoidance& sharedManager();
    // Back to the defaults, the moved screen forgotten (not moved back), not listening.
    static void resetForTesting();

    bool enable() const { return enable_; }
    void setEnable(bool enable);
    bool enableAutoToolbar() const { return enableAutoToolbar_; }
    void setEnableAutoToolbar(bool enable) { enableAutoToolbar_ = enable; }
    bool shouldResignOnTouchOutside() const { return resignOnTouchOutside_; }
    void setShouldResignOnTouchOutside(bool resign) { resignOnTouchOutside_ = resign; }
    // The gap kept between a field and the keyboard when the field sets none (points, ≥ 0).
    double keyboardDistanceFromTextField() const { return defaultDistance_; }
    void setKeyboardDistanceFromTextField(double distance);
    // Class names of the screens that move their content for the keyboard themselves.
    std::set<std::string>& disabledDistanceHandlingClasses() { return disabledClasses_; }
    const std::set<std::string>& disabledDistanceHandlingClasses() const {
        return disabledClasses_;
    }

    // The screen view moved now and by how much (points up); nullptr and 0 when none.
    std::shared_ptr<View> movedView() const { return moved_.lock(); }
    double movedDistance() const { return moved_.expired() ? 0 : movedBy_; }
    // The scroll view scrolled now and by how much (points down); nullptr and 0 when none.
    std::shared_ptr<ScrollView> scrolledView() const { return scrolled_.lock(); }
    double scrolledDistance() const { return scrolled_.expired() ? 0 : scrolledBy_; }

  private:
    KeyboardAvoidance() = default;
    static KeyboardAvoidance& instance();
    void startListening();
    void keyboardWillShow(const Notification& note);
    void restore();
    void watchTouchesOutside(const std::shared_ptr<View>& window);
    void stopWatchingTouchesOutside();

    bool enable_ = true;
    bool enableAutoToolbar_ = true;
    bool resignOnTouchOutside_ = false;
    std::shared_ptr<TapGestureRecognizer> outsideTap_;
    std::weak_ptr<View> outsideTapWindow_;
    double defaultDistance_ = kDefaultKeyboardDistanceFromTextField;
    std::set<std::string> disabledClasses_;
    std::vector<ObserverToken> observers_;
    std::weak_ptr<View> moved_;
    double originalY_ = 0;
    double movedBy_ = 0;
    std::weak_ptr<ScrollView> scrolled_;
    EdgeInsets originalInset_;
    double scrolledBy_ = 0;
};

}  // namespace platform::ui
