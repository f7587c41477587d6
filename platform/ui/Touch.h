#pragma once
// One finger on the screen, as delivered to responders and gesture recognizers.

#include <memory>

#include "platform/ui/Geometry.h"

namespace platform::ui {

class View;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    Point locationInWindow;
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
    double timestamp = 0;
    std::weak_ptr<View> view;  // the hit-tested view the touch started in
    // Location in the given view's coordinates (nullptr: the window's).
    Point locationInView(const View* v) const;
};

}  // namespace platform::ui
