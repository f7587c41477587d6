#pragma once
// Delivers one finger's touch sequence to a window, as the phone does: hit test, gesture
// recognizers of the hit view and its ancestors first, then the hit view's responder chain.
//
// Guarantees:
//  - Main thread only; one sequence at a time (a new touchDown cancels an active one).
//  - Points are in the window's (root view's) coordinates.
//  - Each phase goes to the sequence's recognizers first (deepest view's first, in the
//    order they were added), then to the hit view unless a recognizer has recognized with
//    cancelsTouchesInView: then the view gets touchesCancelled once and nothing more.
//  - Recognizers in Ended/Failed/Cancelled are reset when a new sequence starts; a
//    recognizer waiting for more taps keeps its state.
//  - When one recognizer recognizes, the others of the sequence that have not are made to
//    fail unless a delegate allows them to recognize simultaneously.
//  - As on the phone, a control's own tap wins over a single-tap recognizer on one of
//    its ancestors (a button inside a view with a tap recognizer still works).
//  - Tap count: a touch that starts within 0.35 s (clock) and 10 points of the previous
//    tap's end on the same view counts one more tap.
//  - Timestamps are the run loop clock's; dragFrom spreads the moves over `duration`
//    seconds of timestamps without moving the clock.

#include <memory>

#include "platform/ui/Geometry.h"

namespace platform::ui {

class View;
class GestureRecognizer;

// Starts a touch; returns the hit view (nullptr: nothing interactive there).
std::shared_ptr<View> touchDown(View& window, Point p);
void touchMove(Point p);
void touchUp(Point p);
// Lifts the finger where it is.
void touchUp();
void touchCancel();
bool isTouchActive();

// Down and up at one point; returns the hit view.
std::shared_ptr<View> tapAt(View& window, Point p);
// Down at p0, `steps` moves on the straight line to p1, up at p1.
void dragFrom(View& window, Point p0, Point p1, int steps = 10, double duration = 0.25);
// Down, advance the (manual) run loop clock by `seconds`, up. Needs a manual clock.
std::shared_ptr<View> pressAt(View& window, Point p, double seconds);

namespace detail {
// Recognizers that recognize outside a touch phase (a long press on its timer) report
// it here, so the touches of the view are cancelled at once.
void gestureRecognized(GestureRecognizer& g);
}  // namespace detail

}  // namespace platform::ui
