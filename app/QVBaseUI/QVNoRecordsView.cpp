/*
 * Lays a second image view over its own background picture and plays the magnifier frames in it.
 * init() must run before the first layout pass, which uses that inner view without a check.
 */
#include "QVBaseUI/QVNoRecordsView.h"

#include "platform/media/Image.h"

using namespace platform::ui;

QVNoRecordsView::QVNoRecordsView() = default;

QVNoRecordsView::QVNoRecordsView(const Rect& frame) : ImageView(frame) {}

void QVNoRecordsView::init() {
    ImageView::init();
    mirrorImageView_ = View::make<ImageView>();
    addSubview(mirrorImageView_);
    setImage(platform::media::Image::named("no_records_background"));
}

void QVNoRecordsView::layoutSubviews() {
    ImageView::layoutSubviews();
    mirrorImageView_->setFrame(bounds());
    std::vector<ImagePtr> frames;
    for (long i = 1; i <= kMagnifierFrameCount; ++i) {
        auto image = platform::media::Image::named("no_records_magnifier-" + std::to_string(i));
        if (!image) continue;
        // Each frame found replaces the still picture, so the last one remains when the animation
        // stops; missing frames are skipped.
        mirrorImageView_->setImage(image);
        frames.push_back(image);
    }
    mirrorImageView_->setAnimationImages(frames);
    mirrorImageView_->setAnimationDuration(1.0);
    mirrorImageView_->setAnimationRepeatCount(0);
    mirrorImageView_->startAnimating();
}
