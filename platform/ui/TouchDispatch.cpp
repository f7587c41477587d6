/*
 * Routes one finger at a time from a window to the view it hits and to the gesture recognizers on
 * that view and its ancestors. A press builds the global sequence gSeq, moves and the lift run
 * through it, and finish() clears it. In each phase recognizers are served before the view, and
 * settle() lets one that has recognized drop its rivals and take the touch from the view.
 * Callbacks can re-enter this code, so lists are copied and gSeq is checked again after them.
 */
#include "platform/ui/TouchDispatch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Gestures.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

namespace platform::ui {

namespace {

// Measured from the previous lift to the new press, not from press to press.
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapSlop = 10;

struct Sequence {
    bool active = false;
    std::shared_ptr<View> hit;  // kept alive for the sequence
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    // Used only for comparing addresses, so that each recognizer is acted on once in a sequence.
    std::vector<GestureRecognizer*> settled;  // recognized ones already acted on
    bool viewBegan = false;
    // May be set before the view has seen the press; the view then gets no part of the sequence.
    bool viewCancelled = false;
    Point last;
    double lastTime = 0;
    int tapCount = 1;
};

struct LastTap {
    std::weak_ptr<View> view;
    Point point;
    double time = -1;
    int count = 0;
};

Sequence gSeq;
LastTap gLastTap;

double now() { return RunLoop::main().now(); }

Touch makeTouch(Point p, TouchPhase phase, double timestamp) {
    Touch t;
    t.locationInWindow = p;
    t.phase = phase;
    t.tapCount = gSeq.tapCount;
    t.timestamp = timestamp;
    t.view = gSeq.hit;
    return t;
}

bool hasRecognized(const GestureRecognizer& g) {
    auto s = g.state();
    return s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended;
}

bool simultaneousAllowed(GestureRecognizer& a, GestureRecognizer& b) {
    // One delegate saying yes is enough for the pair.
    if (auto d = a.delegate();
        d && d->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(a, b))
        return true;
    if (auto d = b.delegate();
        d && d->gestureRecognizer_shouldRecognizeSimultaneouslyWithGestureRecognizer(b, a))
        return true;
    return false;
}

// A control's own tap beats a single-tap recognizer on one of its ancestors.
bool controlOwnsTap(const View& hit, const GestureRecognizer& g) {
    if (!dynamic_cast<const Control*>(&hit)) return false;
    auto* tap = dynamic_cast<const TapGestureRecognizer*>(&g);
    if (!tap || tap->numberOfTapsRequired() != 1 || tap->numberOfTouchesRequired() != 1)
        return false;
    // A recognizer attached to the control itself still gets the touch.
    return g.view().get() != &hit;
}

// Acts on recognizers that have just recognized: fails their rivals and takes the
// touches from the view when they cancel touches in view.
void settle(const Touch& touch) {
    // Cancelling rivals runs their code and replaces the list, so the scan starts over after each
    // recognizer handled. It ends because every pass adds one to settled.
    bool again = true;
    while (again) {
        again = false;
        for (auto& r : std::vector<std::shared_ptr<GestureRecognizer>>(gSeq.recognizers)) {
            if (!hasRecognized(*r)) continue;
            if (std::find(gSeq.settled.begin(), gSeq.settled.end(), r.get()) != gSeq.settled.end())
                continue;
            gSeq.settled.push_back(r.get());
            std::vector<std::shared_ptr<GestureRecognizer>> keep;
            for (auto& o : gSeq.recognizers) {
                // Only rivals still undecided are dropped; one that has already begun stays in the
                // sequence.
                if (o != r && o->state() == GestureState::Possible &&
                    !simultaneousAllowed(*r, *o)) {
                    Touch c = touch;
                    c.phase = TouchPhase::Cancelled;
                    o->touchesCancelled({c});
                    o->reset();
                    continue;
                }
                keep.push_back(o);
            }
            gSeq.recognizers = std::move(keep);
            if (r->cancelsTouchesInView() && !gSeq.viewCancelled) {
                gSeq.viewCancelled = true;
                // The view is told of a cancellation only if it was told of the press.
                if (gSeq.viewBegan && gSeq.hit) {
                    Touch c = touch;
                    c.phase = TouchPhase::Cancelled;
                    gSeq.hit->touchesCancelled({c});
                }
            }
            again = true;
            break;
        }
    }
}

template <class F>
void toRecognizers(const Touch& t, F&& deliver) {
    // Works on a copy, since settle() replaces the list during the loop; the check below skips
    // recognizers dropped meanwhile.
    for (auto& g : std::vector<std::shared_ptr<GestureRecognizer>>(gSeq.recognizers)) {
        if (std::find(gSeq.recognizers.begin(), gSeq.recognizers.end(), g) ==
            gSeq.recognizers.end())
            continue;
        if (!g->isEnabled()) continue;
        deliver(*g, std::vector<Touch>{t});
        // Settle at once, so a rival that has been made to fail does not see this phase.
        settle(t);
    }
    settle(t);
}

void finish() { gSeq = Sequence{}; }

std::shared_ptr<View> down(View& window, Point p, double timestamp) {
    // A new press ends an unfinished sequence with a cancellation, so its receivers are not left
    // waiting for a lift.
    if (gSeq.active) touchCancel();
    gSeq = Sequence{};
    gSeq.active = true;
    gSeq.last = p;
    gSeq.lastTime = timestamp;
    gSeq.hit = window.hitTest(p);

    auto lastView = gLastTap.view.lock();
    // A press 0.2 s after the last lift, 5 points away on the same view, counts as tap 2; after
    // 0.5 s it would be tap 1 again.
    if (gSeq.hit && lastView == gSeq.hit && timestamp - gLastTap.time <= kMultiTapInterval &&
        std::hypot(p.x - gLastTap.point.x, p.y - gLastTap.point.y) <= kMultiTapSlop) {
        gSeq.tapCount = gLastTap.count + 1;
    }
    Touch t = makeTouch(p, TouchPhase::Began, timestamp);
    // The sequence stays active without a view, so the later lift still clears it.
    if (!gSeq.hit) return nullptr;

    // Runs from the hit view outwards, so an inner recognizer gets each phase first and can shut
    // out those of its ancestors.
    for (View* v = gSeq.hit.get(); v; v = v->superview().get()) {
        for (auto& g : v->gestureRecognizers()) {
            if (!g->isEnabled()) continue;
            auto s = g->state();
            // Recognizers left in a final state by an earlier touch are made ready before they
            // join this one.
            if (s == GestureState::Ended || s == GestureState::Failed ||
                s == GestureState::Cancelled)
                g->reset();
            if (controlOwnsTap(*gSeq.hit, *g)) continue;
            if (auto d = g->delegate(); d && !d->gestureRecognizer_shouldReceiveTouch(*g, t))
                continue;
            gSeq.recognizers.push_back(g);
        }
    }
    auto hit = gSeq.hit;
    toRecognizers(t,
                  [](GestureRecognizer& g, const std::vector<Touch>& ts) { g.touchesBegan(ts); });
    // A recognizer's action may have ended or replaced the sequence; the view then must not see
    // this press.
    if (!gSeq.viewCancelled && gSeq.hit == hit) {
        gSeq.viewBegan = true;
        hit->touchesBegan({t});
    }
    return hit;
}

void move(Point p, double timestamp) {
    if (!gSeq.active) return;
    gSeq.last = p;
    gSeq.lastTime = timestamp;
    if (!gSeq.hit) return;
    auto hit = gSeq.hit;
    Touch t = makeTouch(p, TouchPhase::Moved, timestamp);
    toRecognizers(t,
                  [](GestureRecognizer& g, const std::vector<Touch>& ts) { g.touchesMoved(ts); });
    // Active is tested again because an action run above may have cancelled the touch.
    if (gSeq.active && !gSeq.viewCancelled && gSeq.viewBegan) hit->touchesMoved({t});
}

void up(Point p, double timestamp) {
    if (!gSeq.active) return;
    gSeq.last = p;
    auto hit = gSeq.hit;
    if (!hit) {
        finish();
        return;
    }
    Touch t = makeTouch(p, TouchPhase::Ended, timestamp);
    // Saved here because finish() sets the count back to 1.
    int tapCount = gSeq.tapCount;
    toRecognizers(t,
                  [](GestureRecognizer& g, const std::vector<Touch>& ts) { g.touchesEnded(ts); });
    bool deliver = gSeq.active && !gSeq.viewCancelled && gSeq.viewBegan;
    // Cleared before the view is called, so its handler finds no active touch and can start a new
    // one.
    finish();
    gLastTap = LastTap{hit, p, timestamp, tapCount};
    if (deliver) hit->touchesEnded({t});
}

}  // namespace

std::shared_ptr<View> touchDown(View& window, Point p) { return down(window, p, now()); }

void touchMove(Point p) { move(p, now()); }

void touchUp(Point p) { up(p, now()); }

void touchUp() { up(gSeq.last, now()); }

void touchCancel() {
    if (!gSeq.active) return;
    auto hit = gSeq.hit;
    // Worked out before finish() wipes the flags it depends on.
    bool deliver = !gSeq.viewCancelled && gSeq.viewBegan && hit;
    if (hit) {
        Touch t = makeTouch(gSeq.last, TouchPhase::Cancelled, now());
        for (auto& g : std::vector<std::shared_ptr<GestureRecognizer>>(gSeq.recognizers))
            g->touchesCancelled({t});
        finish();
        if (deliver) hit->touchesCancelled({t});
    }
    finish();
}

bool isTouchActive() { return gSeq.active; }

std::shared_ptr<View> tapAt(View& window, Point p) {
    auto hit = touchDown(window, p);
    touchUp(p);
    return hit;
}

void dragFrom(View& window, Point p0, Point p1, int steps, double duration) {
    // At least one step, so the drag always includes a move to its end point.
    steps = std::max(1, steps);
    double t0 = now();
    down(window, p0, t0);
    for (int i = 1; i <= steps; ++i) {
        // With 4 steps over 0.2 s from x 0 to 100, the first move is at x 25, stamped t0 + 0.05.
        // The stamps are computed; nothing waits for them.
        double f = double(i) / steps;
        move(Point{p0.x + (p1.x - p0.x) * f, p0.y + (p1.y - p0.y) * f}, t0 + duration * f);
    }
    up(p1, t0 + duration);
}

std::shared_ptr<View> pressAt(View& window, Point p, double seconds) {
    auto hit = touchDown(window, p);
    // With a manual clock the press is over on return; otherwise the finger is still down and the
    // lift comes later from the main loop.
    if (RunLoop::main().clock().isManual()) {
        RunLoop::main().advance(seconds);
        touchUp(p);
    } else {
        RunLoop::main().postDelayed(seconds, [p] { touchUp(p); });
    }
    return hit;
}

namespace detail {
void gestureRecognized(GestureRecognizer& g) {
    if (!gSeq.active) return;
    bool ours =
        std::any_of(gSeq.recognizers.begin(), gSeq.recognizers.end(),
                    [&](const std::shared_ptr<GestureRecognizer>& r) { return r.get() == &g; });
    // Serves recognizers that succeed between touch events; the finger has not moved, so the last
    // point is used.
    if (ours) settle(makeTouch(gSeq.last, TouchPhase::Stationary, now()));
}
}  // namespace detail

}  // namespace platform::ui
