#include "platform/ui/Responder.h"

#include "platform/ui/Touch.h"

namespace platform::ui {

namespace {
Responder* gFirstResponder = nullptr;
}

Responder* Responder::currentFirstResponder() { return gFirstResponder; }
void Responder::setCurrentFirstResponder(Responder* r) { gFirstResponder = r; }

bool Responder::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    if (gFirstResponder == this) return true;
    if (gFirstResponder && !gFirstResponder->resignFirstResponder()) return false;
    gFirstResponder = this;
    return true;
}

bool Responder::resignFirstResponder() {
    if (gFirstResponder != this) return true;
    if (!canResignFirstResponder()) return false;
    gFirstResponder = nullptr;
    return true;
}

bool Responder::isFirstResponder() const { return gFirstResponder == this; }

void Responder::touchesBegan(const std::vector<Touch>& t) { if (auto n = nextResponder()) n->touchesBegan(t); }
void Responder::touchesMoved(const std::vector<Touch>& t) { if (auto n = nextResponder()) n->touchesMoved(t); }
void Responder::touchesEnded(const std::vector<Touch>& t) { if (auto n = nextResponder()) n->touchesEnded(t); }
void Responder::touchesCancelled(const std::vector<Touch>& t) { if (auto n = nextResponder()) n->touchesCancelled(t); }
void Responder::motionBegan(MotionType m) { if (auto n = nextResponder()) n->motionBegan(m); }
void Responder::motionEnded(MotionType m) { if (auto n = nextResponder()) n->motionEnded(m); }

}  // namespace platform::ui
