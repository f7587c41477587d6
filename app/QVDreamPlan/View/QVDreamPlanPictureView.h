#pragma once
// QVDreamPlanPictureView
// A dream plan's picture with white texts over it (the detail page's header, a list card):
// the picture as an aspect-filled image, and over it a black scrim as dark as the picture's
// light parts need for white letters to stand out (none over a dark picture, about half
// over a pale photograph). Subviews added after creation lie over the scrim.
//
// Main thread only.

#include <memory>

#include "platform/ui/ImageView.h"

class QVDreamPlanPictureView : public platform::ui::ImageView {
  public:
    using platform::ui::ImageView::ImageView;

    void init() override;
    void setImage(platform::ui::ImagePtr image) override;
    void layoutSubviews() override;

    // The scrim's opacity (0 to 1) that a picture needs: from the luminance its lightest
    // tenth reaches.
    static double scrimAlphaFor(const platform::media::Image& image);
    double scrimAlpha() const;

  private:
    std::shared_ptr<platform::ui::View> scrim_;
};
