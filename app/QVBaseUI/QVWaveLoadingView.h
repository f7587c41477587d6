#pragma once
// The wave loading indicator of the toasts: a 36 × 36-point circle with a filled wave
// that rolls while loading.
//
// Main thread only. The wave's motion is a repeating layer animation under the key
// "wave"; stopping removes it.

#include <memory>

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

class QVWaveLoadingView : public platform::ui::View {
  public:
    static constexpr double kSide = 36;
    static constexpr const char* kWaveAnimationKey = "wave";

    QVWaveLoadingView();
    void init() override;

    void startLoading();
    void stopLoading();
    bool isLoading() const;

  private:
    std::shared_ptr<platform::ui::ShapeLayer> ringLayer_;
    std::shared_ptr<platform::ui::ShapeLayer> waveLayer_;
};
