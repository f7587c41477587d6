#pragma once
// The empty-list picture list screens place in their interface files: a background
// picture with a magnifier animation playing over it.
//
// Main thread only. Made as the interface file makes it (the coder initialiser: init()).
// Each layout pass sizes the magnifier to the bounds and restarts its six-frame loop
// (1 s per cycle, forever).

#include <memory>

#include "platform/ui/ImageView.h"

class QVNoRecordsView : public platform::ui::ImageView {
  public:
    static constexpr int kMagnifierFrameCount = 6;

    QVNoRecordsView();
    explicit QVNoRecordsView(const platform::ui::Rect& frame);
    void init() override;
    void layoutSubviews() override;

    std::shared_ptr<platform::ui::ImageView> mirrorImageView() const { return mirrorImageView_; }

  private:
    std::shared_ptr<platform::ui::ImageView> mirrorImageView_;
};
