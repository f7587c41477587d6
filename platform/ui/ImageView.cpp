/*
 * Picks the image to show from the run loop's clock each time it is asked, so no timer steps
 * through frames. startAnimating records a start time, and the frame index is later derived from
 * the time elapsed since then. The one scheduled task ends a run with a finite repeat count; its
 * id stays in stopTask_ while it is pending, and 0 means there is none. While animating_ is true,
 * animationImages_ is not empty, which the frame arithmetic relies on.
 */
#include "platform/ui/ImageView.h"

#include <cmath>
#include <cstdio>

#include "platform/foundation/RunLoop.h"

namespace platform::ui {

namespace {
constexpr double kDefaultFrameDuration = 1.0 / 30;

// %g drops trailing zeros, so 20.0 prints as "20" and 0.5 as "0.5".
std::string fmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}
}  // namespace

ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(ImagePtr image) : ImageView(std::move(image), nullptr) {}

ImageView::ImageView(ImagePtr image, ImagePtr highlightedImage) : ImageView() {
    highlightedImage_ = std::move(highlightedImage);
    // Virtual calls in a constructor stay in this class, so a subclass's setImage override does
    // not run here.
    setImage(std::move(image));
    if (image_) {
        auto s = image_->size();
        setFrame(Rect{0, 0, s.width, s.height});
    }
}

ImageView::~ImageView() {
    // The pending task holds a raw this, so it must not outlive the view.
    if (stopTask_) RunLoop::main().cancel(stopTask_);
}

void ImageView::setImage(ImagePtr image) {
    // Setting the same image again keeps imageSetAt_, so an animated image plays on instead of
    // restarting.
    if (image == image_) return;
    image_ = std::move(image);
    imageSetAt_ = RunLoop::main().now();
    invalidateIntrinsicContentSize();
}

void ImageView::setAnimationImages(std::vector<ImagePtr> images) {
    animationImages_ = std::move(images);
    // A non-empty replacement during a run keeps the start time and any stop already scheduled.
    if (animationImages_.empty()) stopAnimating();
}

void ImageView::startAnimating() {
    if (animationImages_.empty()) return;
    // Cancels the stop of an earlier run, which would otherwise cut the new one short.
    stopAnimating();
    animating_ = true;
    animationStart_ = RunLoop::main().now();
    if (animationRepeatCount_ > 0) {
        // Six images with no duration set make a cycle of 6/30 = 0.2 s, so three repeats stop
        // after 0.6 s. Duration and count are read here once; changing them later does not move
        // the stop.
        double cycle = animationDuration_ > 0
                           ? animationDuration_
                           : kDefaultFrameDuration * double(animationImages_.size());
        std::weak_ptr<View> weak = weak_from_this();
        stopTask_ = RunLoop::main().postDelayed(cycle * animationRepeatCount_, [this, weak] {
            if (!weak.lock()) return;
            stopTask_ = 0;
            animating_ = false;
        });
    }
}

void ImageView::stopAnimating() {
    if (stopTask_) RunLoop::main().cancel(stopTask_);
    stopTask_ = 0;
    animating_ = false;
}

bool ImageView::isAnimating() const { return animating_; }

std::size_t ImageView::frameIndexFor(std::size_t count, double frameDuration) const {
    if (count == 0 || frameDuration <= 0) return 0;
    double elapsed = RunLoop::main().now() - animationStart_;
    // The small addend keeps rounding from showing the previous frame at a boundary: a quotient of
    // 2.9999999 counts as 3. With 0.1 s frames and two images, 0.25 s gives n = 2, which wraps to
    // index 0.
    auto n = static_cast<long long>(std::floor(elapsed / frameDuration + 1e-6));
    if (n < 0) n = 0;
    return std::size_t(n) % count;
}

std::size_t ImageView::currentFrameIndex() const {
    if (!animating_) return 0;
    // Highlighted frames share the same cycle time, so a list of another length gets another time
    // per frame: over 1 s, four frames last 0.25 s each and two last 0.5 s.
    const auto& frames = (highlighted_ && !highlightedAnimationImages_.empty())
                             ? highlightedAnimationImages_
                             : animationImages_;
    double per =
        animationDuration_ > 0 ? animationDuration_ / double(frames.size()) : kDefaultFrameDuration;
    return frameIndexFor(frames.size(), per);
}

ImagePtr ImageView::displayedImage() const {
    if (animating_) {
        const auto& frames = (highlighted_ && !highlightedAnimationImages_.empty())
                                 ? highlightedAnimationImages_
                                 : animationImages_;
        if (!frames.empty()) return frames[currentFrameIndex() % frames.size()];
    }
    // Without a highlighted image the normal one stays. Setting a highlighted image records no
    // time, so its frames also count from imageSetAt_.
    ImagePtr still = (highlighted_ && highlightedImage_) ? highlightedImage_ : image_;
    if (still && !still->frames().empty()) {
        // An animated image plays on its own, looping, from when it was set.
        double total = still->duration();
        // A zero total would make the fmod below return NaN.
        if (total <= 0) return still->frames().front().image;
        double t = std::fmod(RunLoop::main().now() - imageSetAt_, total);
        // With frames of 0.1 s and 0.2 s, 0.45 s after setting gives t = 0.15; the first frame
        // takes off 0.1 and the remaining 0.05 falls in the second.
        for (auto& f : still->frames()) {
            if (t < f.duration) return f.image;
            t -= f.duration;
        }
        // Reached when rounding leaves t at or beyond the end of the last frame.
        return still->frames().back().image;
    }
    return still;
}

Size ImageView::sizeThatFits(Size size) const {
    (void)size;
    ImagePtr img =
        image_ ? image_ : (animationImages_.empty() ? nullptr : animationImages_.front());
    if (!img) return bounds().size;
    auto s = img->size();
    return {s.width, s.height};
}

Size ImageView::intrinsicContentSize() const {
    ImagePtr img =
        image_ ? image_ : (animationImages_.empty() ? nullptr : animationImages_.front());
    // Negative values mark the absence of a size, where sizeThatFits answers with the current
    // bounds instead.
    if (!img) return {-1, -1};
    auto s = img->size();
    return {s.width, s.height};
}

std::string ImageView::stateDescription() const {
    std::string s;
    auto add = [&](const std::string& w) {
        if (!s.empty()) s += ", ";
        s += w;
    };
    ImagePtr img = displayedImage();
    if (img) {
        auto sz = img->size();
        add("image " + fmt(sz.width) + "x" + fmt(sz.height));
        if (img->isResizable()) {
            auto c = img->capInsets();
            add("caps " + fmt(c.top) + "," + fmt(c.left) + "," + fmt(c.bottom) + "," +
                fmt(c.right));
        }
    }
    if (animating_) {
        // Frames are numbered from 1 in the description.
        add("animating frame " + std::to_string(currentFrameIndex() + 1) + "/" +
            std::to_string(animationImages_.size()));
    }
    if (highlighted_) add("highlighted");
    return s;
}

}  // namespace platform::ui
