/*
 * An on/off control pinned to one size: the constructors and setFrame keep just the origin they
 * are given, and a touch lifted inside flips the state.
 */
#include "platform/ui/Switch.h"

namespace platform::ui {

namespace {
constexpr Size kSwitchSize{51, 31};
}

// The phone's switch has one fixed size whatever frame it is given.
Switch::Switch() { Control::setFrame(Rect{{0, 0}, kSwitchSize}); }

Switch::Switch(const Rect& frame) { Control::setFrame(Rect{frame.origin, kSwitchSize}); }

void Switch::setFrame(const Rect& frame) { Control::setFrame(Rect{frame.origin, kSwitchSize}); }

void Switch::setOn(bool on, bool animated) {
    (void)animated;
    on_ = on;
}

void Switch::endTracking(Point location) {
    if (!pointInside(location)) return;
    // Flipped before sending, so a handler reads the new state from isOn.
    on_ = !on_;
    sendActionsForControlEvents(ControlEventValueChanged);
}

Size Switch::sizeThatFits(Size) const { return kSwitchSize; }

std::string Switch::stateDescription() const {
    std::string s = on_ ? "on" : "off";
    std::string c = Control::stateDescription();
    return c.empty() ? s : s + ", " + c;
}

}  // namespace platform::ui
