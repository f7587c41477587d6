#pragma once
// An image view: shows an image (or its highlighted image) with the view's content mode,
// or cycles through animation images on the run loop clock.
//
// Guarantees:
//  - Main thread only.
//  - Animation frames follow the run loop clock: displayedImage() is the frame for the
//    time elapsed since startAnimating (frame duration = animationDuration / count, or
//    1/30 s per frame when the duration is 0). With animationRepeatCount > 0 the
//    animation stops on its own after that many cycles (on the clock) and shows image().
//  - An animated image set as image() (a GIF) plays the same way without startAnimating.
//  - The intrinsic size is the image's size in points; resizable cap insets are shown in
//    the description.

#include <memory>
#include <string>
#include <vector>

#include "platform/media/Image.h"
#include "platform/ui/View.h"

namespace platform::ui {

using ImagePtr = std::shared_ptr<platform::media::Image>;

class ImageView : public View {
  public:
    ImageView();
    explicit ImageView(const Rect& frame);
    explicit ImageView(ImagePtr image);
    ImageView(ImagePtr image, ImagePtr highlightedImage);
    ~ImageView() override;

    ImagePtr image() const { return image_; }
    virtual void setImage(ImagePtr image);
    ImagePtr highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(ImagePtr image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { highlighted_ = h; }

    const std::vector<ImagePtr>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<ImagePtr> images);
    const std::vector<ImagePtr>& highlightedAnimationImages() const {
        return highlightedAnimationImages_;
    }
    void setHighlightedAnimationImages(std::vector<ImagePtr> images) {
        highlightedAnimationImages_ = std::move(images);
    }
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    int animationRepeatCount() const { return animationRepeatCount_; }  // 0: forever
    void setAnimationRepeatCount(int n) { animationRepeatCount_ = n; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;

    // What is drawn now: the current animation frame, the highlighted image or the image.
    ImagePtr displayedImage() const;
    // Index of the current animation frame (0 when not animating).
    std::size_t currentFrameIndex() const;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    std::string stateDescription() const override;

  private:
    std::size_t frameIndexFor(std::size_t count, double frameDuration) const;

    ImagePtr image_;
    ImagePtr highlightedImage_;
    bool highlighted_ = false;
    std::vector<ImagePtr> animationImages_;
    std::vector<ImagePtr> highlightedAnimationImages_;
    double animationDuration_ = 0;
    int animationRepeatCount_ = 0;
    bool animating_ = false;
    double animationStart_ = 0;
    double imageSetAt_ = 0;
    std::uint64_t stopTask_ = 0;
};

}  // namespace platform::ui
