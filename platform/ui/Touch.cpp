#include "platform/ui/Touch.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

namespace platform::ui {

Point Touch::locationInView(const View* v) const {
    return v ? v->convertPointFromView(locationInWindow, nullptr) : locationInWindow;
}

Point GestureRecognizer::locationInView(const View* v) const {
    return v ? v->convertPointFromView(location_, nullptr) : location_;
}

void GestureRecognizer::setState(GestureState s) {
    state_ = s;
    // As on the phone, a continuous gesture's target also hears about its cancellation.
    if (s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended ||
        s == GestureState::Cancelled) {
        auto actions = actions_;
        for (auto& a : actions) a(*this);
    }
}

}  // namespace platform::ui
