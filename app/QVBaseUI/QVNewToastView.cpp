/*
 * Covers a host with a white panel, a frame animation and one line of text, and reports when the
 * showing ends. Each showInView() overload builds on the shorter one: the plain one hides and
 * places the view, the next posts a timed hide, the last stores a completion. Every ending goes
 * through hide(), which cancels the timer, leaves the host and runs the completion, so a new
 * showing first finishes the old one.
 */
#include "QVBaseUI/QVNewToastView.h"

#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/foundation/ProcessState.h"
#include "platform/media/Image.h"

using namespace platform::ui;

QVNewToastView::QVNewToastView() = default;

QVNewToastView::QVNewToastView(const Rect& frame) : View(frame) {}

void QVNewToastView::init() {
    View::init();
    setBackgroundColor(Color::clear());
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);

    whiteBgView_ = View::make<View>();
    whiteBgView_->setBackgroundColor(Color::white());

    loadingAnimationView_ = View::make<ImageView>();
    std::vector<ImagePtr> frames;
    for (int i = 1; i <= 16; ++i) {
        if (auto image = platform::media::Image::named("refresh_animation_" + std::to_string(i)))
            frames.push_back(image);
    }
    loadingAnimationView_->setAnimationImages(frames);
    // One cycle of all 16 frames takes 0.6 s, or 0.0375 s a frame.
    loadingAnimationView_->setAnimationDuration(0.6);
    loadingAnimationView_->setAnimationRepeatCount(0);

    textLabel_ = View::make<Label>();
    textLabel_->setTextAlignment(TextAlignment::Center);
    textLabel_->setFont(Font::systemFont(12));
    textLabel_->setTextColor(QVColor::colorWithValue(0xFFBB9B53));

    addSubview(whiteBgView_);
    addSubview(loadingAnimationView_);
    addSubview(textLabel_);
}

std::shared_ptr<QVNewToastView> QVNewToastView::sharedNewToastView() {
    return platform::sharedInstance<QVNewToastView>(
        "QVNewToastView", [] { return View::make<QVNewToastView>(Rect{}); });
}

std::shared_ptr<QVNewToastView> QVNewToastView::sharedNewToastViewWithText(
    const std::string& text) {
    auto toast = sharedNewToastView();
    // Ends the previous showing first, so its completion runs before the text is replaced.
    toast->hide();
    toast->textLabel_->setText(text);
    toast->showLoadingAnimationView_ = true;
    return toast;
}

std::shared_ptr<QVNewToastView> QVNewToastView::newToastViewWithText(const std::string& text) {
    auto toast = View::make<QVNewToastView>(Rect{});
    toast->textLabel_->setText(text);
    toast->showLoadingAnimationView_ = true;
    return toast;
}

void QVNewToastView::showInView(const std::shared_ptr<View>& host) {
    if (host.get() == this) return;
    hide();
    if (!host) return;
    setFrame(host->bounds());
    host->addSubview(shared_from_this());
    layoutView();
}

void QVNewToastView::showInView(const std::shared_ptr<View>& host, double delay) {
    // Repeated in this overload because the inner call's early return would not prevent a timer
    // from being posted for a showing that never began.
    if (host.get() == this) return;
    showInView(host);
    std::weak_ptr<View> weak = weak_from_this();
    // One second is added to the caller's delay: 2 gives a hide after 3 s. The weak pointer lets
    // the toast be freed while the timer waits.
    hideTask_ = platform::RunLoop::main().postDelayed(delay + 1, [weak] {
        if (auto self = std::static_pointer_cast<QVNewToastView>(weak.lock())) {
            // Cleared first, so hide() does not try to cancel the task that is now running.
            self->hideTask_ = 0;
            self->hide();
        }
    });
}

void QVNewToastView::showInView(const std::shared_ptr<View>& host, double delay,
                                CompletionBlock completion) {
    if (host.get() == this) return;
    showInView(host, delay);
    // Must come after the showing has started: showInView() calls hide(), which would run a block
    // stored earlier at once.
    completionBlock_ = std::move(completion);
}

bool QVNewToastView::hasPendingHide() const {
    return hideTask_ != 0 && platform::RunLoop::main().isScheduled(hideTask_);
}

void QVNewToastView::hide() {
    if (hideTask_) {
        platform::RunLoop::main().cancel(hideTask_);
        hideTask_ = 0;
    }
    // Removal may release the last other owner, and the members are still used below.
    auto keep = shared_from_this();
    removeFromSuperview();
    if (completionBlock_) {
        // Taken out of the member before it runs, so a block that hides or shows the toast again
        // does not run itself a second time and may store a new completion. The explicit null is
        // needed because a moved-from std::function has no specified content.
        auto block = std::move(completionBlock_);
        completionBlock_ = nullptr;
        block(true);
    }
}

void QVNewToastView::layoutView() {
    const double W = bounds().width(), H = bounds().height();
    // A fixed 64 points, also where the bar is taller.
    whiteBgView_->setFrame(Rect{0, 64, W, H - 64});
    if (showLoadingAnimationView_) {
        loadingAnimationView_->setHidden(false);
        loadingAnimationView_->setFrame(Rect{0, 0, 56, 20});
        // Centred on the whole bounds, not on the white panel: at 320 x 568 the animation centres
        // at y 274 and the text at y 308, while the panel runs from 64 to 568.
        loadingAnimationView_->setCenter(Point{W / 2, H / 2 - 10});
        loadingAnimationView_->startAnimating();
    } else {
        loadingAnimationView_->setHidden(true);
        loadingAnimationView_->stopAnimating();
    }
    textLabel_->setFrame(Rect{0, 0, W, 20});
    textLabel_->setCenter(Point{W / 2, H / 2 + 24});
}
