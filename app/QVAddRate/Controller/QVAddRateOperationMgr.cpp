/*
 * Puts a promotion card over a given view and takes it away again. The manager builds the overlay
 * screen on demand, hooks its two buttons and drives its appearance by hand; the screen then takes
 * a picture of the window top, slides the card in and loads the card image under a progress view.
 * A tap on either button slides the card out first, and only when that animation ends does the
 * manager remove the view and drop the screen. The look-detail path then runs the stored block,
 * while the cancel path ends there. Callbacks hold weak references, so a late image or animation
 * does not keep either object alive.
 */
#include "QVAddRate/Controller/QVAddRateOperationMgr.h"

#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVCommon/QVImage.h"
#include "QVBaseUI/QVImageLoader.h"
#include "platform/foundation/ProcessState.h"
#include "platform/media/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

using namespace platform::ui;
using platform::media::Image;

namespace {
// Points left free on each side of the card, so its width is the view width minus 60.
constexpr double kOperationCardMargin = 30;
// Card height over width, 1.4125: a 320 point wide view gives a card 260 wide and 367.25 high.
constexpr double kOperationCardRatio = 904.0 / 640.0;
// Added to one full card height to get how far above the middle the card starts and ends its
// slide.
constexpr double kOperationCardRise = 10;
}  // namespace

// ---- The overlay screen

QVAddRateOperationViewController::~QVAddRateOperationViewController() {
    // The progress view is still set here if the screen goes away before the image callback or a
    // hide has cleared it.
    if (progressView) {
        progressView->stopProgressAnimating();
        progressView->removeFromSuperview();
    }
}

// Heights are in points. The result is used both for the band and for the picture cut out for it,
// so the two must come from the same call to match.
double QVAddRateOperationViewController::heightForClipImageView() {
    switch (QVDeviceInfo::deviceScreenSizeType()) {
        case KQVDeviceScreenSize4S:
            return 56;
        case KQVDeviceScreenSize5S:
            return 100;
        case KQVDeviceScreenSize6Plus:
            return 118;
        default:
            return 111;
    }
}

// Returns null when there is no key window, no picture or nothing to cut; viewWillAppear hands
// that result straight to the image view.
ImagePtr QVAddRateOperationViewController::clipImage(double height) {
    auto window = Application::sharedApplication().keyWindow();
    if (!window) return nullptr;
    auto shot = QVImage::shotView(window);
    if (!shot) return nullptr;
    const double scale = static_cast<double>(Image::preferredScale());
    const int width = shot->pixelWidth();
    // The picture is measured in pixels, so points are scaled first: 111 points at scale 2 give
    // 222 rows. The minimum keeps the cut inside a picture that is shorter than the band.
    const int rows = std::min(shot->pixelHeight(), static_cast<int>(std::lround(height * scale)));
    if (width <= 0 || rows <= 0) return nullptr;
    return shot->cropped(platform::media::PixelRect{0, 0, width, rows});
}

void QVAddRateOperationViewController::viewDidLoad() {
    QVBaseViewController::viewDidLoad();
    setIsHiddenNavigationBar(true);
    view()->setBackgroundColor(Color::clear());
    topView = View::make<View>(Rect{});
    view()->addSubview(topView);
    topImageView = View::make<ImageView>(Rect{});
    topView->addSubview(topImageView);
    bottomView = View::make<View>(Rect{});
    view()->addSubview(bottomView);
    contentView = View::make<View>(Rect{});
    contentView->setBackgroundColor(Color::white());
    contentView->layer().setCornerRadius(6);
    // Clipping keeps the image and the button inside the rounded corners.
    contentView->setClipsToBounds(true);
    contentView->setAccessibilityIdentifier("addRateOperationCard");
    view()->addSubview(contentView);
    imageView = View::make<ImageView>(Rect{});
    imageView->setAccessibilityIdentifier("addRateOperationImage");
    contentView->addSubview(imageView);
    lookDetailButton = View::make<Button>(Rect{});
    lookDetailButton->setTitle(std::string("查看详情"), ControlStateNormal);
    lookDetailButton->setTitleColor(QVColor::colorWithValue(0xFFFFFFFF), ControlStateNormal);
    lookDetailButton->setBackgroundColor(QVColor::colorWithValue(0xFFC8A556));
    lookDetailButton->setAccessibilityIdentifier("addRateOperationDetail");
    contentView->addSubview(lookDetailButton);
    cancelButton = View::make<Button>(Rect{});
    cancelButton->setImage(Image::named("operation_close"), ControlStateNormal);
    cancelButton->setTitle(std::string("×"), ControlStateNormal);
    // Stays hidden until the card has landed, because its place is derived from the card's frame.
    cancelButton->setHidden(true);
    cancelButton->setAccessibilityIdentifier("addRateOperationClose");
    // Added to the screen's view and not to the card: it sits 40 points above the card's top edge,
    // where the card's clipping would cut it off.
    view()->addSubview(cancelButton);
}

// Sizes everything from the current bounds and topViewConstraint. It runs from viewWillAppear and
// again on each layout pass, so it must stay repeatable and must not decide where the card sits.
void QVAddRateOperationViewController::layoutOverlay() {
    const auto bounds = view()->bounds();
    const double width = bounds.size.width;
    topView->setFrame(Rect{0, 0, width, topViewConstraint});
    topImageView->setFrame(topView->bounds());
    bottomView->setFrame(
        Rect{0, topViewConstraint, width, std::max(0.0, bounds.size.height - topViewConstraint)});
    const double cardWidth = width - 2 * kOperationCardMargin;
    const double cardHeight = cardWidth * kOperationCardRatio;
    // Only the size is replaced. The origin is kept because the slide animations own the card's
    // position, and a layout pass must not reset it.
    auto frame = contentView->frame();
    frame.size = Size{cardWidth, cardHeight};
    contentView->setFrame(frame);
    // The bottom 44 points belong to the button: a card 367.25 high leaves 323.25 for the image.
    imageView->setFrame(Rect{0, 0, cardWidth, cardHeight - 44});
    lookDetailButton->setFrame(Rect{0, cardHeight - 44, cardWidth, 44});
}

void QVAddRateOperationViewController::viewDidLayoutSubviews() {
    QVBaseViewController::viewDidLayoutSubviews();
    layoutOverlay();
    const auto card = contentView->frame();
    // Follows the card's right edge and sits above it, with 10 points between the 30 point button
    // and the card.
    cancelButton->setFrame(Rect{card.origin.x + card.size.width - 30, card.origin.y - 40, 30, 30});
}

void QVAddRateOperationViewController::viewWillAppear(bool animated) {
    QVBaseViewController::viewWillAppear(animated);
    // Must precede layoutOverlay, which reads this value for the band and for the area below it.
    topViewConstraint = heightForClipImageView();
    layoutOverlay();
    // On a first show the manager has not yet added this view to its parent, so the picture holds
    // the screen without the overlay.
    topImageView->setImage(clipImage(topViewConstraint));
    const auto dim = Color::rgba(0, 0, 0, 0.4);
    topView->setBackgroundColor(dim);
    bottomView->setBackgroundColor(dim);
    handleAddQVProgressEvent();
    const auto bounds = view()->bounds();
    // Read after layoutOverlay, which gives the card its height; before that the start position
    // would be computed from a stale or zero size.
    const double cardHeight = contentView->frame().size.height;
    // The card starts above its place and slides down to the middle.
    contentView->setCenter(
        Point{bounds.size.width / 2, bounds.size.height / 2 - cardHeight - kOperationCardRise});
    std::weak_ptr<QVAddRateOperationViewController> weakSelf =
        std::static_pointer_cast<QVAddRateOperationViewController>(shared_from_this());
    // The card lands after 0.8 seconds, the delay plus the duration. Only then are the close
    // button and the progress view revealed.
    View::animateWithDuration(
        kShowDuration, kShowDelay, ViewAnimationOptionLayoutSubviews,
        [weakSelf] {
            auto self = weakSelf.lock();
            if (!self) return;
            const auto b = self->view()->bounds();
            self->contentView->setCenter(Point{b.size.width / 2, b.size.height / 2});
        },
        [weakSelf](bool) {
            auto self = weakSelf.lock();
            if (!self) return;
            const auto card = self->contentView->frame();
            self->cancelButton->setFrame(
                Rect{card.origin.x + card.size.width - 30, card.origin.y - 40, 30, 30});
            self->cancelButton->setHidden(false);
            // The image may have arrived during the slide, in which case the progress view is
            // already gone.
            if (self->progressView) {
                self->progressView->setHidden(false);
                self->progressView->startProgressAnimating();
            }
        });
}

void QVAddRateOperationViewController::viewDidAppear(bool animated) {
    QVBaseViewController::viewDidAppear(animated);
    std::weak_ptr<QVAddRateOperationViewController> weakSelf =
        std::static_pointer_cast<QVAddRateOperationViewController>(shared_from_this());
    // The result flag is ignored: whenever the callback runs, the progress view goes, whether or
    // not an image was loaded.
    QVImageLoader::setImageWithURL(imageView, imageUrl_, {}, [weakSelf](bool) {
        if (auto self = weakSelf.lock()) self->handleHideAndRemoveProgress();
    });
}

// Repeats the card size formula of layoutOverlay so that the progress view covers the whole card.
// It is added last, above the image and the button, and stays hidden until the slide-in ends.
void QVAddRateOperationViewController::handleAddQVProgressEvent() {
    const double width = view()->bounds().size.width - 2 * kOperationCardMargin;
    progressView = View::make<QVProgressView>(Rect{0, 0, width, width * kOperationCardRatio});
    progressView->setStrokeColor(QVColor::colorWithValue(0xffc8a556));
    progressView->setCenterImage(Image::named(kLoadingLogo));
    progressView->setHidden(true);
    contentView->addSubview(progressView);
}

// Can be called repeatedly: the image callback and the hide both come here, and whichever is
// second finds a null pointer and returns.
void QVAddRateOperationViewController::handleHideAndRemoveProgress() {
    if (!progressView) return;
    progressView->stopProgressAnimating();
    progressView->removeFromSuperview();
    progressView.reset();
}

// The progress view and the close button go at once, before the card moves. The block runs after
// the slide without checking that this screen still exists, so it must guard its own captures.
void QVAddRateOperationViewController::hideAddRateOperationView(std::function<void()> completion) {
    handleHideAndRemoveProgress();
    cancelButton->setHidden(true);
    std::weak_ptr<QVAddRateOperationViewController> weakSelf =
        std::static_pointer_cast<QVAddRateOperationViewController>(shared_from_this());
    View::animateWithDuration(
        kHideDuration,
        [weakSelf] {
            auto self = weakSelf.lock();
            if (!self) return;
            const auto b = self->view()->bounds();
            const double cardHeight = self->contentView->frame().size.height;
            self->contentView->setCenter(
                Point{b.size.width / 2, b.size.height / 2 - cardHeight - kOperationCardRise});
        },
        [completion = std::move(completion)](bool) {
            if (completion) completion();
        });
}

// ---- The manager

std::shared_ptr<QVAddRateOperationMgr> QVAddRateOperationMgr::sharedInstance() {
    return platform::sharedInstance<QVAddRateOperationMgr>(
        "QVAddRateOperationMgr", [] { return std::make_shared<QVAddRateOperationMgr>(); });
}

// Reuses the overlay screen if one is still held, so the button targets are added once per screen.
// Each call replaces the stored block.
void QVAddRateOperationMgr::showAddRateOperationInView(const std::shared_ptr<View>& view,
                                                       const std::string& imageUrl,
                                                       std::function<void()> completion) {
    completion_ = std::move(completion);
    if (!view) return;
    if (!viewController_) {
        viewController_ = ViewController::make<QVAddRateOperationViewController>();
        // The buttons are created in viewDidLoad, so the view has to be loaded before the targets
        // below are added.
        viewController_->view()->setFrame(view->bounds());
        std::weak_ptr<QVAddRateOperationMgr> weakSelf = weak_from_this();
        viewController_->lookDetailButton->addTarget(
            [weakSelf](Control&) {
                if (auto self = weakSelf.lock()) self->handleLookDetailEvent();
            },
            ControlEventTouchUpInside);
        viewController_->cancelButton->addTarget(
            [weakSelf](Control&) {
                if (auto self = weakSelf.lock()) self->handleCancelEvent();
            },
            ControlEventTouchUpInside);
    }
    viewController_->setImageUrl(imageUrl);
    // The begin and end calls stand around addSubview because the view is added directly to a
    // parent view. viewWillAppear needs the image taken before the view is attached, and
    // viewDidAppear starts the load from the URL set just above.
    viewController_->beginAppearanceTransition(true, false);
    view->addSubview(viewController_->view());
    viewController_->view()->layoutIfNeeded();
    viewController_->endAppearanceTransition();
}

// Does nothing once the screen has been dropped. The real work waits in lookDetailEvent until the
// card has slid out.
void QVAddRateOperationMgr::handleLookDetailEvent(QVSender) {
    if (!viewController_) return;
    std::weak_ptr<QVAddRateOperationMgr> weakSelf = weak_from_this();
    viewController_->hideAddRateOperationView([weakSelf] {
        if (auto self = weakSelf.lock()) self->lookDetailEvent();
    });
}

void QVAddRateOperationMgr::lookDetailEvent() {
    if (viewController_) viewController_->view()->removeFromSuperview();
    // Dropped before the block runs, so a show call made inside the block builds a new screen and
    // does not reuse the one just removed.
    viewController_.reset();
    // Taken first: the block may show another overlay, which replaces it.
    auto completion = completion_;
    if (completion) completion();
}

void QVAddRateOperationMgr::handleCancelEvent(QVSender) {
    if (!viewController_) return;
    std::weak_ptr<QVAddRateOperationMgr> weakSelf = weak_from_this();
    viewController_->hideAddRateOperationView([weakSelf] {
        if (auto self = weakSelf.lock()) self->cancelEvent();
    });
}

// Same teardown as lookDetailEvent, but the stored block is not run; it stays in place until the
// next show call replaces it.
void QVAddRateOperationMgr::cancelEvent() {
    if (viewController_) viewController_->view()->removeFromSuperview();
    viewController_.reset();
}
