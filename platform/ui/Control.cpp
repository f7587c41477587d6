/*
 * Keeps a control's actions by event bits, its state flags and the tracking of one touch. The
 * touch handlers turn a touch into highlight changes, tracking hooks and event bits, then hand the
 * bits to sendActionsForControlEvents, which calls the registered actions. The addTarget overloads
 * end in add, so entries have one shape with or without an owner. Actions may change the control
 * while a handler runs, so targets are looked up again by id and tracking_ is read again after a
 * send.
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/ui/Touch.h"

namespace platform::ui {

Control::Control() = default;

Control::Control(const Rect& frame) : View(frame) {}

// ---- Target/action

Control::TargetId Control::add(std::weak_ptr<const void> owner, bool owned, EventAction action,
                               unsigned events) {
    // Ids count up from 1 and are not reused, so a stale id matches nothing in removeTarget or in
    // a running send.
    TargetId id = nextId_++;
    // The key must be taken before owner is moved on the next line. It is kept for comparing
    // addresses and is not dereferenced; an owner already gone gives a null key.
    const void* key = owned ? owner.lock().get() : nullptr;
    targets_.push_back(Target{id, events, owned, std::move(owner), key, std::move(action)});
    return id;
}

Control::TargetId Control::addTarget(Action action, unsigned events) {
    return add(
        {}, false, [a = std::move(action)](Control& c, unsigned) { a(c); }, events);
}

Control::TargetId Control::addTarget(EventAction action, unsigned events) {
    return add({}, false, std::move(action), events);
}

Control::TargetId Control::addTarget(std::weak_ptr<const void> owner, Action action,
                                     unsigned events) {
    return add(
        std::move(owner), true, [a = std::move(action)](Control& c, unsigned) { a(c); }, events);
}

Control::TargetId Control::addTarget(std::weak_ptr<const void> owner, EventAction action,
                                     unsigned events) {
    return add(std::move(owner), true, std::move(action), events);
}

void Control::removeTarget(TargetId id) {
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                  [&](const Target& t) { return t.id == id; }),
                   targets_.end());
}

void Control::removeTarget(const void* owner, unsigned events) {
    for (auto& t : targets_) {
        // Clears bits rather than dropping the entry: a target for 0x41 (touch down, touch up
        // inside) removed for 0x40 keeps 0x1, its id and its place in the order. Entries left with
        // no bits are erased below.
        if (owner == nullptr || (t.owned && t.ownerKey == owner)) t.events &= ~events;
    }
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                  [](const Target& t) { return t.events == 0; }),
                   targets_.end());
}

void Control::removeAllTargets() { targets_.clear(); }

std::size_t Control::actionCount(unsigned events) const {
    return std::size_t(std::count_if(targets_.begin(), targets_.end(), [&](const Target& t) {
        // Entries of dead owners stay in the list until the next send, so they are left out of the
        // count here.
        return (t.events & events) != 0 && (!t.owned || !t.owner.expired());
    }));
}

void Control::sendActionsForControlEvents(unsigned events) {
    // An action may release the last outside reference to this control. If no shared_ptr owns the
    // control the lock is null, and the caller has to keep it alive.
    auto keepAlive = weak_from_this().lock();
    // Owners that went away take their actions with them.
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                  [](const Target& t) { return t.owned && t.owner.expired(); }),
                   targets_.end());
    // Events 0x2040 send 0x40 first, then 0x2000, so an action registered for both runs twice,
    // told a single bit each time. With no bits set the loop does not run.
    for (unsigned bit = 1; bit != 0 && bit <= events; bit <<= 1) {
        if (!(events & bit)) continue;
        // Ids are collected anew for each bit: an action added while a bit is sent misses that bit
        // but can still get a later one of the same call.
        std::vector<TargetId> ids;
        for (auto& t : targets_) {
            if (t.events & bit) ids.push_back(t.id);
        }
        for (TargetId id : ids) {
            // The lookup is repeated because an action may have added or removed targets, which
            // would invalidate iterators and references into the vector.
            auto it = std::find_if(targets_.begin(), targets_.end(),
                                   [&](const Target& t) { return t.id == id; });
            if (it == targets_.end() || !(it->events & bit)) continue;  // removed meanwhile
            // Holds the owner until its action has returned, even if the action drops the last
            // other reference.
            std::shared_ptr<const void> owner;
            if (it->owned) {
                owner = it->owner.lock();
                if (!owner) continue;
            }
            EventAction action = it->action;  // the action may remove itself
            action(*this, bit);
        }
        if (bit == 0x80000000u) break;
    }
}

// ---- State

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Both flags are cleared directly, before the one stateDidChange call, so that call sees the
    // final state. With tracking_ false, further moves of a running touch are ignored.
    if (!enabled) {
        highlighted_ = false;
        tracking_ = false;
    }
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    // touchesMoved calls this on every tracked move; the early return keeps stateDidChange to real
    // changes.
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    stateDidChange();
}

unsigned Control::state() const {
    // Normal is zero, not a bit to test for. A disabled, selected control gives 2 | 4 = 6.
    unsigned s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

std::string Control::stateDescription() const {
    std::string s;
    auto add = [&](const char* w) {
        if (!s.empty()) s += ", ";
        s += w;
    };
    if (selected_) add("selected");
    if (highlighted_) add("highlighted");
    if (!enabled_) add("disabled");
    return s;
}

// ---- Tracking

std::shared_ptr<View> Control::hitTest(Point p) {
    // Returning before the View search hides the subviews of a disabled control from this search
    // too.
    if (!enabled_) return nullptr;
    return View::hitTest(p);
}

bool Control::beginTracking(Point) { return true; }
bool Control::continueTracking(Point) { return true; }
void Control::endTracking(Point) {}
void Control::cancelTracking() {}

void Control::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty() || !enabled_) return;
    auto keepAlive = weak_from_this().lock();
    const Touch& t = touches.front();
    // The flags are set before sending, so touch down actions already see the control tracking and
    // highlighted.
    tracking_ = true;
    touchInside_ = true;
    setHighlighted(true);
    unsigned events = ControlEventTouchDown;
    // A second tap gives 0x3, sent as touch down and then touch down repeat.
    if (t.tapCount > 1) events |= ControlEventTouchDownRepeat;
    sendActionsForControlEvents(events);
    // An action may have disabled the control and so ended tracking; beginTracking is then not
    // asked.
    if (tracking_ && !beginTracking(t.locationInView(this))) tracking_ = false;
}

void Control::touchesMoved(const std::vector<Touch>& touches) {
    if (touches.empty() || !tracking_) return;
    auto keepAlive = weak_from_this().lock();
    Point p = touches.front().locationInView(this);
    bool inside = pointInside(p);
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Enter and exit come from comparing with the previous position. Leaving sends 0x28, outside
    // and then exit; the next move outside sends 0x8 alone.
    if (inside && !touchInside_) events |= ControlEventTouchDragEnter;
    if (!inside && touchInside_) events |= ControlEventTouchDragExit;
    touchInside_ = inside;
    setHighlighted(inside);
    sendActionsForControlEvents(events);
    if (tracking_ && !continueTracking(p)) tracking_ = false;
}

void Control::touchesEnded(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    auto keepAlive = weak_from_this().lock();
    // Saved before the flag is cleared, so endTracking runs just for a touch still tracked, and
    // isTracking() is already false inside it.
    bool wasTracking = tracking_;
    Point p = touches.front().locationInView(this);
    bool inside = pointInside(p);
    touchInside_ = inside;
    tracking_ = false;
    setHighlighted(false);
    if (!enabled_) return;
    if (wasTracking) endTracking(p);
    unsigned events = inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside;
    if (inside && triggersPrimaryActionOnTouchUpInside())
        events |= ControlEventPrimaryActionTriggered;
    sendActionsForControlEvents(events);
}

void Control::touchesCancelled(const std::vector<Touch>& touches) {
    (void)touches;
    // The touches are not read, so an empty list also resets the flags and sends the cancel event.
    auto keepAlive = weak_from_this().lock();
    bool wasTracking = tracking_;
    tracking_ = false;
    touchInside_ = false;
    setHighlighted(false);
    if (wasTracking) cancelTracking();
    sendActionsForControlEvents(ControlEventTouchCancel);
}

}  // namespace platform::ui
