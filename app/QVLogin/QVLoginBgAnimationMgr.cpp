/*
 * Lays a wide picture and a dark veil behind the login screens and pans the picture from side to
 * side. Showing builds the views and works out the travel distance; starting animates to the left
 * end, and from then on each finished pass starts the opposite one. The loop has no timer of its
 * own: it goes on through the completions and stops when one finds the stop flag set or another
 * picture in place.
 */
#include "QVLogin/QVLoginBgAnimationMgr.h"

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVLogin/QVLoginBgPicture.h"
#include "platform/foundation/ProcessState.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"

using namespace platform::ui;

namespace {
constexpr double kPanDuration = 80.0;
constexpr double kVeilAlpha = 0.7;
}  // namespace

QVLoginBgAnimationMgr& QVLoginBgAnimationMgr::sharedLoginBgMgr() {
    return *platform::sharedInstance<QVLoginBgAnimationMgr>("QVLoginBgAnimationMgr", [] {
        return std::shared_ptr<QVLoginBgAnimationMgr>(new QVLoginBgAnimationMgr());
    });
}

void QVLoginBgAnimationMgr::showInView(const std::shared_ptr<View>& view) {
    isDismiss_ = false;
    const auto size = QVLoginBgPicture::size();
    const double screenHeight = QVDeviceInfo::screenHeight();
    const double screenWidth = QVDeviceInfo::screenWidth();
    double scaledWidth = screenWidth;
    // The height check avoids a division by zero; without a size the picture is as wide as the
    // screen and does not travel. Example: a 2000 x 1000 picture on a 400 x 800 screen becomes
    // 1600 wide, so the offset is 1200.
    if (size && size->height > 0) scaledWidth = size->width * screenHeight / size->height;
    bgImageView_ = View::make<ImageView>();
    bgImageView_->setFrame(Rect{0, 0, scaledWidth, screenHeight});
    std::weak_ptr<ImageView> picture = bgImageView_;
    // This may run inside load() itself when the picture is already decoded, or much later, when
    // the view may be gone.
    QVLoginBgPicture::load([picture](const platform::media::ImagePtr& image) {
        if (auto view = picture.lock()) view->setImage(image);
    });
    imageViewOffsetX_ = scaledWidth - screenWidth;

    bgView_ = View::make<View>(Screen::mainScreen().bounds());
    bgView_->setBackgroundColor(Color::black());
    bgView_->setAlpha(kVeilAlpha);

    if (!view) return;
    view->insertSubview(bgImageView_, 0);
    view->insertSubviewAbove(bgView_, bgImageView_);
}

void QVLoginBgAnimationMgr::startBgImageViewAnimation() {
    if (isDismiss_ || !bgImageView_) return;
    // The blocks hold this pointer, so the view outlives a replacement of the member and can be
    // compared with it at the end.
    auto imageView = bgImageView_;
    Rect frame = imageView->frame();
    frame.origin.x = -imageViewOffsetX_;
    View::animateWithDuration(
        kPanDuration, 0, ViewAnimationOptionCurveLinear,
        [imageView, frame] { imageView->setFrame(frame); },
        [imageView](bool) {
            // A newer background has its own loop; this one ends with its view.
            auto& manager = sharedLoginBgMgr();
            if (manager.bgImageView_ == imageView) manager.animateBack();
        });
}

void QVLoginBgAnimationMgr::animateBack() {
    if (isDismiss_ || !bgImageView_) return;
    auto imageView = bgImageView_;
    Rect frame = imageView->frame();
    frame.origin.x = 0;
    View::animateWithDuration(
        kPanDuration, 0, ViewAnimationOptionCurveLinear,
        [imageView, frame] { imageView->setFrame(frame); },
        [imageView](bool) {
            auto& manager = sharedLoginBgMgr();
            if (manager.bgImageView_ == imageView) manager.startBgImageViewAnimation();
        });
}

void QVLoginBgAnimationMgr::dismissAction() {
    // Must come before the animations are removed; otherwise the completion of the cut-off pass
    // would start the next one.
    isDismiss_ = true;
    if (bgImageView_) {
        // The pass in flight ends now; its completion finds the stop flag.
        bgImageView_->layer().removeAllAnimations();
        bgImageView_->removeFromSuperview();
    }
    if (bgView_) bgView_->removeFromSuperview();
}
