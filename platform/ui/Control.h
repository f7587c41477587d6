#pragma once
// The base of buttons, switches, sliders, text fields: control state and target/action
// per control event.
//
// Guarantees:
//  - Main thread only.
//  - Actions of one event run in the order they were added. An action added while
//    actions are being sent waits for the next send; one removed before its turn is not
//    called.
//  - A target added with an owner runs only while the owner lives (weak), as the phone's
//    targets are not retained; removeTarget(owner, events) drops its actions.
//  - Touch tracking comes from the responder touches (TouchDispatch): touch down on begin,
//    drag inside/outside/enter/exit on move, then touch up inside (with primary action
//    triggered) or touch up outside on end, touch cancel when cancelled. A disabled control
//    gets no touches (hit testing skips it) and sends nothing.
//  - sendActionsForControlEvents sends whatever it is asked, enabled or not.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {

// Control states (bits, as the phone's).
enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
    ControlStateFocused = 1 << 3,
};

// Control events (bits, as the phone's).
enum ControlEvents : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventPrimaryActionTriggered = 1u << 13,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
    ControlEventAllTouchEvents = 0x00000FFFu,
    ControlEventAllEditingEvents = 0x000F0000u,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

enum class ControlContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ControlContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
  public:
    using Action = std::function<void(Control& sender)>;
    // The single event being sent is passed as the second argument.
    using EventAction = std::function<void(Control& sender, unsigned event)>;
    using TargetId = std::uint64_t;

    Control();
    explicit Control(const Rect& frame);

    // ---- Target/action
    TargetId addTarget(Action action, unsigned events);
    TargetId addTarget(EventAction action, unsigned events);
    // Runs only while `owner` lives.
    TargetId addTarget(std::weak_ptr<const void> owner, Action action, unsigned events);
    TargetId addTarget(std::weak_ptr<const void> owner, EventAction action, unsigned events);
    void removeTarget(TargetId id);
    // Removes the owner's actions for the events (ControlEventAllEvents: all of them);
    // nullptr removes every action for the events.
    void removeTarget(const void* owner, unsigned events);
    void removeAllTargets();
    // Live actions registered for any of the events.
    std::size_t actionCount(unsigned events) const;
    // Sends each event bit in ascending order to its actions.
    void sendActionsForControlEvents(unsigned events);

    // ---- State
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    // Bits of ControlState for the flags above.
    unsigned state() const;
    ControlContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(ControlContentHorizontalAlignment a) {
        hAlign_ = a;
        setNeedsLayout();
    }
    ControlContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ControlContentVerticalAlignment a) {
        vAlign_ = a;
        setNeedsLayout();
    }

    // ---- Tracking
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    std::shared_ptr<View> hitTest(Point p) override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

    std::string stateDescription() const override;

  protected:
    // Tracking hooks, as the phone's; the location is in this control's coordinates.
    // Returning false from begin/continue stops tracking for the touch.
    virtual bool beginTracking(Point location);
    virtual bool continueTracking(Point location);
    virtual void endTracking(Point location);
    virtual void cancelTracking();
    // Called when state flags change (buttons refresh their look).
    virtual void stateDidChange() {}
    // Whether touch up inside also sends ControlEventPrimaryActionTriggered (buttons).
    virtual bool triggersPrimaryActionOnTouchUpInside() const { return false; }

  private:
    struct Target {
        TargetId id;
        unsigned events;
        bool owned;
        std::weak_ptr<const void> owner;
        const void* ownerKey;
        EventAction action;
    };
    TargetId add(std::weak_ptr<const void> owner, bool owned, EventAction action, unsigned events);

    std::vector<Target> targets_;
    TargetId nextId_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    ControlContentHorizontalAlignment hAlign_ = ControlContentHorizontalAlignment::Center;
    ControlContentVerticalAlignment vAlign_ = ControlContentVerticalAlignment::Center;
};

}  // namespace platform::ui
