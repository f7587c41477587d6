/*
 * Keeps one app-wide first responder as a raw pointer and sends changes of it through
 * changeFirstResponder, which tells the handler. The touch and motion defaults pass an event to
 * nextResponder(), so one that nobody overrides climbs until the chain ends and is dropped there.
 * The destructor clears the pointer, so it does not outlive its object.
 */
#include "platform/ui/Responder.h"

#include "platform/ui/Touch.h"

namespace platform::ui {

namespace {
Responder* gFirstResponder = nullptr;
std::function<void(Responder*, Responder*)> gChangeHandler;

void changeFirstResponder(Responder* r) {
    Responder* old = gFirstResponder;
    // Stored before the handler runs, so currentFirstResponder() already gives the new one inside
    // it.
    gFirstResponder = r;
    if (old != r && gChangeHandler) {
        // Runs a copy, because the handler may replace itself while it is running.
        auto h = gChangeHandler;
        h(old, r);
    }
}
}  // namespace

Responder::~Responder() {
    if (gFirstResponder == this) changeFirstResponder(nullptr);
}

Responder* Responder::currentFirstResponder() { return gFirstResponder; }
void Responder::setCurrentFirstResponder(Responder* r) { changeFirstResponder(r); }
void Responder::setFirstResponderChangeHandler(
    std::function<void(Responder*, Responder*)> handler) {
    gChangeHandler = std::move(handler);
}

bool Responder::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    if (gFirstResponder == this) return true;
    // The old holder may refuse, and then nothing changes. With the default resign, a handover
    // from A to B runs the handler twice: (A, null), then (null, B).
    if (gFirstResponder && !gFirstResponder->resignFirstResponder()) return false;
    changeFirstResponder(this);
    return true;
}

bool Responder::resignFirstResponder() {
    if (gFirstResponder != this) return true;
    if (!canResignFirstResponder()) return false;
    changeFirstResponder(nullptr);
    return true;
}

bool Responder::isFirstResponder() const { return gFirstResponder == this; }

void Responder::touchesBegan(const std::vector<Touch>& t) {
    if (auto n = nextResponder()) n->touchesBegan(t);
}
void Responder::touchesMoved(const std::vector<Touch>& t) {
    if (auto n = nextResponder()) n->touchesMoved(t);
}
void Responder::touchesEnded(const std::vector<Touch>& t) {
    if (auto n = nextResponder()) n->touchesEnded(t);
}
void Responder::touchesCancelled(const std::vector<Touch>& t) {
    if (auto n = nextResponder()) n->touchesCancelled(t);
}
void Responder::motionBegan(MotionType m) {
    if (auto n = nextResponder()) n->motionBegan(m);
}
void Responder::motionEnded(MotionType m) {
    if (auto n = nextResponder()) n->motionEnded(m);
}

}  // namespace platform::ui
