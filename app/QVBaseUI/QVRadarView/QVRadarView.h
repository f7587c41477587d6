#pragma once
// Two expanding, fading circles behind a control to draw the eye.
//
// Main thread only. From its set-up until it goes, the view restarts its pulse (filled
// style) each time the application becomes active, whether or not it was running.
// Each circle pulses in 1.5 s: scale 0.2 -> 1, opacity 1, 0.5, 1, 0 at 0, 0.25, 0.5, 1;
// the second trails the first by 0.75 s.

#include <memory>

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

class QVRadarView : public platform::ui::View {
  public:
    using platform::ui::View::View;
    // What the interface file's initWithCoder does: observes becoming active.
    void init() override;

    // Stops a running pulse and builds a new one; YES: white discs (alpha 0.7), NO: thin
    // gold rings (0xFFC8A556, width 1.5).
    void handleRararViewStartAnimation(bool filled);
    // Removes the animation layer from the view.
    void handleRararViewStopAnimation();
    // Builds the animation layer with its two circles and adds it to the view's layer.
    void handleSetupAnimationLayerEvent(bool filled);

    std::shared_ptr<platform::ui::Layer> animationLayer() const { return animationLayer_; }
    void setAnimationLayer(std::shared_ptr<platform::ui::Layer> layer) {
        animationLayer_ = std::move(layer);
    }

  private:
    std::shared_ptr<platform::ui::Layer> animationLayer_;
};
