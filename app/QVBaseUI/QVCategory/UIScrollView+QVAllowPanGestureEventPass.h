#pragma once
// Lets the navigation stack's edge-swipe back gesture work over scroll views: a scroll
// view's pan recognizer runs together with a screen-edge pan recognizer, so a swipe from
// the left edge both scrolls and drives the interactive back gesture.
// Main thread only.

#include <memory>

#include "platform/ui/GestureRecognizer.h"

class UIScrollViewQVAllowPanGestureEventPass : public platform::ui::GestureRecognizerDelegate {
  public:
    // The delegate scroll views give their pan recognizers.
    static std::shared_ptr<UIScrollViewQVAllowPanGestureEventPass> sharedDelegate();

    // YES exactly when the first is a pan recognizer (of any pan kind) and the other a
    // screen-edge pan recognizer.
    static bool shouldRecognizeSimultaneously(platform::ui::GestureRecognizer& gestureRecognizer,
                                              platform::ui::GestureRecognizer& other);

    bool gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(
        platform::ui::GestureRecognizer& gestureRecognizer,
        platform::ui::GestureRecognizer& other) override;
};
