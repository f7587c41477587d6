/*
 * Turns touch callbacks into gesture states, one small state machine per recognizer. A touch going
 * down records a start point, moves and lifts are measured against it, and setState publishes the
 * outcome to the actions. A recognizer that has finished ignores new touches until reset puts it
 * back to Possible. Tap and long press also depend on delayed tasks on the main run loop, whose
 * ids are kept with 0 meaning none pending. Those tasks check a weak pointer first, so both
 * recognizers must be owned by a shared_ptr for their timeouts to work.
 */
#include "platform/ui/Gestures.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/TouchDispatch.h"
#include "platform/ui/View.h"

namespace platform::ui {

namespace {
constexpr double kTapSlop = 10;
constexpr double kTapWait = 0.35;
constexpr double kPanHysteresis = 10;
constexpr double kEdgeZone = 20;
constexpr double kSwipeDistance = 50;

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool isActive(GestureState s) { return s == GestureState::Began || s == GestureState::Changed; }
}  // namespace

// ---- Tap

TapGestureRecognizer::~TapGestureRecognizer() {
    if (waitTask_) RunLoop::main().cancel(waitTask_);
}

// Drops the pending wait and the tap count together, so neither leaks into the next attempt. The
// state check keeps an already finished gesture from being changed to Failed.
void TapGestureRecognizer::fail() {
    if (waitTask_) RunLoop::main().cancel(waitTask_);
    waitTask_ = 0;
    taps_ = 0;
    if (state() == GestureState::Possible) setState(GestureState::Failed);
}

// The wait is cancelled before returning to Possible; otherwise an old timeout could fail the next
// touch sequence.
void TapGestureRecognizer::reset() {
    if (waitTask_) RunLoop::main().cancel(waitTask_);
    waitTask_ = 0;
    taps_ = 0;
    GestureRecognizer::reset();
}

void TapGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    if (state() != GestureState::Possible || touches.empty()) return;
    // The next finger is down in time, so the countdown stops. Only the gap between taps is timed,
    // not how long a finger rests.
    if (waitTask_) RunLoop::main().cancel(waitTask_);
    waitTask_ = 0;
    Point p = touches.front().locationInWindow;
    if (int(touches.size()) < touchesRequired_) return;
    // start_ stays at the first tap, and later taps are measured from it. With a first tap at x
    // 100, a second at 108 is accepted and one at 112 fails.
    if (taps_ == 0)
        start_ = p;
    else if (distance(p, start_) > kTapSlop)
        return fail();
    location_ = p;
}

void TapGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    if (state() != GestureState::Possible || touches.empty()) return;
    if (distance(touches.front().locationInWindow, start_) > kTapSlop) fail();
}

void TapGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    if (state() != GestureState::Possible || touches.empty()) return;
    if (int(touches.size()) < touchesRequired_) return fail();
    location_ = touches.front().locationInWindow;
    if (distance(location_, start_) > kTapSlop) return fail();
    // With two taps required, the first lift makes the count 1 and falls through to the wait
    // below; the second makes it 2 and ends the gesture.
    if (++taps_ >= tapsRequired_) {
        taps_ = 0;
        if (!delegateAllowsBegin()) return fail();
        setState(GestureState::Ended);
        return;
    }
    // Wait a little for the next tap.
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    waitTask_ = RunLoop::main().postDelayed(kTapWait, [this, weak] {
        if (!weak.lock()) return;
        // This task is already running, so its id is cleared before fail() could try to cancel it.
        waitTask_ = 0;
        fail();
    });
}

void TapGestureRecognizer::touchesCancelled(const std::vector<Touch>&) {
    if (state() == GestureState::Possible) fail();
}

// ---- Long press

LongPressGestureRecognizer::~LongPressGestureRecognizer() { cancelTimer(); }

void LongPressGestureRecognizer::cancelTimer() {
    if (timer_) RunLoop::main().cancel(timer_);
    timer_ = 0;
}

void LongPressGestureRecognizer::reset() {
    cancelTimer();
    down_ = false;
    GestureRecognizer::reset();
}

void LongPressGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    if (state() != GestureState::Possible || touches.empty()) return;
    if (int(touches.size()) < touchesRequired_) return;
    start_ = location_ = touches.front().locationInWindow;
    down_ = true;
    cancelTimer();
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    // The finger may stay perfectly still and send no further callbacks, so the timer has to start
    // the gesture.
    timer_ = RunLoop::main().postDelayed(minimumPressDuration_, [this, weak] {
        // Holding a strong reference keeps the recognizer alive through setState, whose actions
        // might release the last other one.
        auto self = weak.lock();
        if (!self) return;
        timer_ = 0;
        if (state() != GestureState::Possible || !down_) return;
        if (!delegateAllowsBegin()) {
            setState(GestureState::Failed);
            return;
        }
        setState(GestureState::Began);
        // This Began comes from a timer, outside any touch callback, hence the explicit call; the
        // other recognizers here reach Began or Ended within one.
        detail::gestureRecognized(*this);
    });
}

// allowableMovement_ limits only the time before Began. Afterwards the finger may go any distance
// and each move reports Changed.
void LongPressGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    location_ = touches.front().locationInWindow;
    if (isActive(state())) {
        setState(GestureState::Changed);
    } else if (state() == GestureState::Possible &&
               distance(location_, start_) > allowableMovement_) {
        cancelTimer();
        setState(GestureState::Failed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    down_ = false;
    if (!touches.empty()) location_ = touches.front().locationInWindow;
    if (isActive(state())) {
        setState(GestureState::Ended);
    } else if (state() == GestureState::Possible) {
        cancelTimer();
        setState(GestureState::Failed);
    }
}

// A cancelled press that had begun reports Cancelled to its actions; one still waiting just fails,
// and no actions run.
void LongPressGestureRecognizer::touchesCancelled(const std::vector<Touch>&) {
    down_ = false;
    cancelTimer();
    if (isActive(state()))
        setState(GestureState::Cancelled);
    else if (state() == GestureState::Possible)
        setState(GestureState::Failed);
}

// ---- Pan

Point PanGestureRecognizer::translationInView(const View*) const {
    return {location_.x - origin_.x, location_.y - origin_.y};
}

void PanGestureRecognizer::setTranslation(Point t, const View*) {
    // Shifts the origin rather than storing an offset. With the finger at x 150, setting 0 moves
    // the origin to 150, so a move to 160 then reads as 10.
    origin_ = {location_.x - t.x, location_.y - t.y};
}

// Lifting doesn't update this, so in the Ended action it is still the speed of the last move.
Point PanGestureRecognizer::velocityInView(const View*) const { return velocity_; }

void PanGestureRecognizer::reset() {
    tracking_ = false;
    velocity_ = {};
    GestureRecognizer::reset();
}

void PanGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    if (state() != GestureState::Possible || touches.empty()) return;
    // A wrong finger count leaves tracking_ false and the state Possible, so the moves and lift
    // that follow are ignored.
    if (int(touches.size()) < minTouches_ || int(touches.size()) > maxTouches_) return;
    const Touch& t = touches.front();
    if (!acceptsStart(t.locationInWindow)) {
        setState(GestureState::Failed);
        return;
    }
    origin_ = last_ = location_ = t.locationInWindow;
    lastTime_ = t.timestamp;
    velocity_ = {};
    tracking_ = true;
}

void PanGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    if (!tracking_ || touches.empty()) return;
    const Touch& t = touches.front();
    Point p = t.locationInWindow;
    double dt = t.timestamp - lastTime_;
    // Two moves with the same timestamp keep the previous velocity instead of dividing by zero. 10
    // points in 0.02 s gives 500 points per second.
    if (dt > 0) velocity_ = {(p.x - last_.x) / dt, (p.y - last_.y) / dt};
    last_ = location_ = p;
    lastTime_ = t.timestamp;
    // Position and velocity are stored before any state change because the actions read them. The
    // origin isn't moved at Began, so the first translation already includes the 10 or more points
    // of hysteresis.
    if (state() == GestureState::Possible) {
        if (distance(p, origin_) < kPanHysteresis) return;
        setState(delegateAllowsBegin() ? GestureState::Began : GestureState::Failed);
        if (state() == GestureState::Failed) tracking_ = false;
    } else if (isActive(state())) {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    if (!tracking_) return;
    // Cleared before setState, so tracking is already over when the actions run.
    tracking_ = false;
    if (!touches.empty()) location_ = touches.front().locationInWindow;
    if (isActive(state()))
        setState(GestureState::Ended);
    else if (state() == GestureState::Possible)
        setState(GestureState::Failed);
}

void PanGestureRecognizer::touchesCancelled(const std::vector<Touch>&) {
    if (!tracking_) return;
    tracking_ = false;
    if (isActive(state()))
        setState(GestureState::Cancelled);
    else if (state() == GestureState::Possible)
        setState(GestureState::Failed);
}

// Climbs to the root view, since the point is in window coordinates. With a root 390 wide starting
// at 0, the left zone reaches x 20 and the right one starts at 370. A detached recognizer, or one
// with no edges set, accepts nothing.
bool ScreenEdgePanGestureRecognizer::acceptsStart(Point p) const {
    auto v = view();
    if (!v) return false;
    while (auto s = v->superview()) v = s;
    Rect b = v->bounds();
    return ((edges_ & RectEdgeLeft) && p.x - b.minX() <= kEdgeZone) ||
           ((edges_ & RectEdgeRight) && b.maxX() - p.x <= kEdgeZone) ||
           ((edges_ & RectEdgeTop) && p.y - b.minY() <= kEdgeZone) ||
           ((edges_ & RectEdgeBottom) && b.maxY() - p.y <= kEdgeZone);
}

// ---- Swipe

void SwipeGestureRecognizer::touchesBegan(const std::vector<Touch>& touches) {
    if (state() != GestureState::Possible || touches.empty()) return;
    if (int(touches.size()) < touchesRequired_) return;
    start_ = location_ = touches.front().locationInWindow;
}

void SwipeGestureRecognizer::touchesMoved(const std::vector<Touch>& touches) {
    if (state() != GestureState::Possible || touches.empty()) return;
    location_ = touches.front().locationInWindow;
    double dx = location_.x - start_.x, dy = location_.y - start_.y;
    // The caller flips the sign so that main is positive in the wanted direction. Moving 60 along
    // and 25 across passes (25 <= 30), but 35 across does not.
    auto along = [](double main, double across) {
        return main >= kSwipeDistance && std::fabs(across) <= main / 2;
    };
    bool hit = ((direction_ & SwipeGestureRecognizerDirectionRight) && along(dx, dy)) ||
               ((direction_ & SwipeGestureRecognizerDirectionLeft) && along(-dx, dy)) ||
               ((direction_ & SwipeGestureRecognizerDirectionDown) && along(dy, dx)) ||
               ((direction_ & SwipeGestureRecognizerDirectionUp) && along(-dy, dx));
    // A miss leaves the state Possible, so a path that strays can still qualify later: 80 along
    // and 35 across passes.
    if (hit) setState(delegateAllowsBegin() ? GestureState::Ended : GestureState::Failed);
}

void SwipeGestureRecognizer::touchesEnded(const std::vector<Touch>& touches) {
    if (state() != GestureState::Possible) return;
    // The lift point is judged as one last move, so a swipe that reaches its distance only there
    // still counts. With no touches nothing is judged and the gesture fails.
    touchesMoved(touches);
    if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void SwipeGestureRecognizer::touchesCancelled(const std::vector<Touch>&) {
    if (state() == GestureState::Possible) setState(GestureState::Failed);
}

}  // namespace platform::ui
