#pragma once
// The phone's main screen: its size in points and its scale. Tests and the simulator pick
// one of five size classes:
//   1 = 320×480 @2x, 2 = 320×568 @2x, 3 = 375×667 @2x, 4 = 414×736 @3x, 5 = 375×812 @3x
// (class 5 has the taller status bar). The default is class 3.
//
// Main thread only. Changing the size class resizes every application window that
// covered the old screen (their views follow through autoresizing).

#include "platform/ui/Geometry.h"

namespace platform::ui {

class Screen {
  public:
    static Screen& mainScreen();

    Rect bounds() const;
    double scale() const;
    // Pixels: bounds times scale.
    Rect nativeBounds() const;
    int sizeClass() const { return sizeClass_; }
    // 1 to 5; other values are ignored.
    void setSizeClass(int sizeClass);
    // 20 points, or 44 on the class with the taller status bar.
    double statusBarHeight() const;
    // The force-touch capability the screen's traits report (on by default).
    bool isForceTouchAvailable() const { return forceTouch_; }
    void setForceTouchAvailable(bool v) { forceTouch_ = v; }

    // Back to class 3 with force touch (tests, simulator relaunch).
    void reset();

  private:
    Screen() = default;
    int sizeClass_ = 3;
    bool forceTouch_ = true;
};

}  // namespace platform::ui
