#pragma once
// An on/off switch. A tap flips it and sends ControlEventValueChanged; setOn (the app's
// own change) sends nothing, as on the phone.
//
// Guarantees: main thread only; animated changes take effect at once.

#include "platform/ui/Control.h"

namespace platform::ui {

class Switch : public Control {
  public:
    Switch();
    explicit Switch(const Rect& frame);

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    const Color& onTintColor() const { return onTint_; }
    void setOnTintColor(const Color& c) { onTint_ = c; }
    const Color& thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(const Color& c) { thumbTint_ = c; }

    // The switch keeps its own size; only the origin is taken.
    void setFrame(const Rect& frame) override;
    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override { return sizeThatFits({}); }
    std::string stateDescription() const override;

  protected:
    void endTracking(Point location) override;

  private:
    bool on_ = false;
    Color onTint_ = Color::fromRGB(0x4CD964);
    Color thumbTint_ = Color::white();
};

}  // namespace platform::ui
