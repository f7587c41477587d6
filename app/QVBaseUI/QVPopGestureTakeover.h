#pragma once
// A screen that answers the navigation controller's edge swipe itself while it is shown (its
// own back step instead of the system pop) and hands the swipe back to whoever had it when it
// leaves. Main thread only.

#include <memory>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"

class QVPopGestureTakeover {
  public:
    // Makes `self` (the screen) the delegate of its navigation controller's edge swipe,
    // remembering the one before it; taking it twice keeps the first one remembered.
    void take(platform::ui::ViewController& screen,
              const std::shared_ptr<platform::ui::GestureRecognizerDelegate>& self);
    // Hands the swipe back when the screen still holds it.
    void giveBack(platform::ui::ViewController& screen,
                  const platform::ui::GestureRecognizerDelegate* self);
    // Whether the recogniser is the screen's navigation controller's edge swipe.
    static bool isPopGesture(platform::ui::ViewController& screen,
                             const platform::ui::GestureRecognizer& recognizer);

  private:
    std::weak_ptr<platform::ui::GestureRecognizerDelegate> previous_;
};
