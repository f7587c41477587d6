#pragma once
// A slider: a value between a minimum and a maximum set by dragging the thumb.
//
// Guarantees:
//  - Main thread only. The value is always clamped to [minimumValue, maximumValue].
//  - setValue (the app's change) sends nothing. Touches move the value to the finger and
//    send ControlEventValueChanged on every change while continuous (the default), or
//    once on lift otherwise.

#include <map>
#include <optional>

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"

namespace platform::ui {

class Slider : public Control {
  public:
    Slider();
    explicit Slider(const Rect& frame);

    double value() const { return value_; }
    void setValue(double v, bool animated = false);
    double minimumValue() const { return min_; }
    void setMinimumValue(double v);
    double maximumValue() const { return max_; }
    void setMaximumValue(double v);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool c) { continuous_ = c; }

    std::optional<Color> minimumTrackTintColor() const { return minTrackTint_; }
    void setMinimumTrackTintColor(std::optional<Color> c) { minTrackTint_ = c; }
    std::optional<Color> maximumTrackTintColor() const { return maxTrackTint_; }
    void setMaximumTrackTintColor(std::optional<Color> c) { maxTrackTint_ = c; }
    std::optional<Color> thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(std::optional<Color> c) { thumbTint_ = c; }
    void setThumbImage(ImagePtr image, unsigned state);
    ImagePtr thumbImageForState(unsigned state) const;
    void setMinimumTrackImage(ImagePtr image, unsigned state);
    void setMaximumTrackImage(ImagePtr image, unsigned state);

    // Where the thumb is drawn for the current value (in bounds).
    Rect thumbRect() const;
    // The value for a point in this slider's coordinates.
    double valueForLocation(Point p) const;

    Size sizeThatFits(Size size) const override;
    std::string stateDescription() const override;

  protected:
    bool beginTracking(Point location) override;
    bool continueTracking(Point location) override;
    void endTracking(Point location) override;

  private:
    void track(Point location);
    double thumbWidth() const;

    double value_ = 0, min_ = 0, max_ = 1;
    bool continuous_ = true;
    bool changedWhileTracking_ = false;
    std::optional<Color> minTrackTint_, maxTrackTint_, thumbTint_;
    std::map<unsigned, ImagePtr> thumbImages_, minTrackImages_, maxTrackImages_;
};

}  // namespace platform::ui
