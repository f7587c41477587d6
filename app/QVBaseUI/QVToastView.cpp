/*
 * Shows a message, a loading indicator or both in a box laid over a host view, and takes it away
 * by timer, by cancel tap or by the next showing. The factories hide the toast and set its text
 * and flags; showInView then sizes it to the host, adds it and calls layoutView, which measures
 * the text and lets placeBox choose the position. Keyboard notices and a repeating timer call
 * placeBox again while the toast has a host. All ways out end in hide, which cancels both timers
 * and runs the completion.
 */
#include "QVBaseUI/QVToastView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProcessState.h"
#include "platform/media/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

namespace {
const Color kBoxColor = Color::black().withAlpha(0.7);
}  // namespace

QVToastView::QVToastView() = default;

void QVToastView::init() {
    View::init();
    setBackgroundColor(Color::clear());
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);

    foregroundView_ = View::make<View>();
    foregroundView_->setBackgroundColor(kBoxColor);
    foregroundView_->layer().setCornerRadius(10);
    foregroundView_->setClipsToBounds(true);
    // With all four margins flexible the box keeps its relative place when the toast is resized,
    // until placeBox next runs.
    foregroundView_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin |
                                         FlexibleTopMargin | FlexibleBottomMargin);
    addSubview(foregroundView_);

    waveLoadingView_ = View::make<QVWaveLoadingView>();
    waveLoadingView_->setHidden(true);
    foregroundView_->addSubview(waveLoadingView_);

    textLabel_ = View::make<Label>();
    textLabel_->setBackgroundColor(Color::clear());
    textLabel_->setFont(Font::systemFont(12));
    textLabel_->setNumberOfLines(0);
    textLabel_->setTextColor(QVColor::colorWithValue(0xFFCCCCCC));
    foregroundView_->addSubview(textLabel_);

    closeButton_ = Button::buttonWithType(ButtonType::Custom);
    closeButton_->setImage(platform::media::Image::named("icon_cancel_new"), ControlStateNormal);
    std::weak_ptr<View> weak = weak_from_this();
    closeButton_->addTarget(
        [weak](Control& sender) {
            // The locked pointer also keeps the toast alive through the whole handler, since hide
            // may drop the host's reference before the cancel block has run.
            if (auto self = std::static_pointer_cast<QVToastView>(weak.lock()))
                self->handleCancelEvent(std::static_pointer_cast<View>(sender.shared_from_this()));
        },
        ControlEventTouchUpInside);
    closeButton_->setHidden(true);
    foregroundView_->addSubview(closeButton_);

    // A toast on show follows the keyboard. The place is taken on the next turn, once every
    // observer of the same notification has run: the shared avoidance may move the screen
    // that hosts the toast.
    auto self = std::static_pointer_cast<QVToastView>(shared_from_this());
    for (const char* name : {KeyboardWillShowNotification, KeyboardWillHideNotification}) {
        platform::NotificationCenter::defaultCenter().addObserver<QVToastView>(
            self, name, [](QVToastView& toast, const platform::Notification&) {
                // By the next turn the toast may have been destroyed or hidden, so the task holds
                // it weakly and checks for a host before moving the box.
                std::weak_ptr<View> later = toast.weak_from_this();
                platform::RunLoop::main().post([later] {
                    auto shown = std::static_pointer_cast<QVToastView>(later.lock());
                    if (shown && shown->superview()) shown->placeBox();
                });
            });
    }
}

// ---- Shared and private toasts

std::shared_ptr<QVToastView> QVToastView::sharedToastView() {
    return platform::sharedInstance<QVToastView>("QVToastView",
                                                 [] { return View::make<QVToastView>(); });
}

// Hiding comes first so that the completion of the previous showing runs while its text is still
// set. The two flags take visible effect at the next layoutView, that is, when the toast is shown.
void QVToastView::prepare(const std::string& text, bool indicator, bool closeButton) {
    hide();
    setText(text);
    showIndicatorView_ = indicator;
    showCloseButton_ = closeButton;
}

std::shared_ptr<QVToastView> QVToastView::sharedToastViewWithText(const std::string& text) {
    auto toast = sharedToastView();
    toast->prepare(text, false, false);
    return toast;
}

std::shared_ptr<QVToastView> QVToastView::sharedToastViewWWithIndicatorAndText(
    const std::string& text) {
    return sharedToastViewWWithIndicatorAndText(text, false);
}

std::shared_ptr<QVToastView> QVToastView::sharedToastViewWWithIndicatorAndText(
    const std::string& text, bool showCloseButton) {
    auto toast = sharedToastView();
    toast->prepare(text, true, showCloseButton);
    return toast;
}

void QVToastView::sharedToastViewWWithIndicatorAndText_showCloseButton(const std::string& text,
                                                                       bool showCloseButton) {
    prepare(text, true, showCloseButton);
}

// The timers refer to the toast weakly, so they do not keep a private one alive; the caller or the
// host view has to.
std::shared_ptr<QVToastView> QVToastView::toastViewWithText(const std::string& text) {
    auto toast = View::make<QVToastView>();
    toast->prepare(text, false, false);
    return toast;
}

std::shared_ptr<QVToastView> QVToastView::toastViewWithIndicatorAndText(const std::string& text) {
    auto toast = View::make<QVToastView>();
    toast->prepare(text, true, false);
    return toast;
}

// ---- Showing

void QVToastView::showInView(const std::shared_ptr<View>& host) {
    if (host.get() == this) return;
    // Hiding before the null check means that a null host simply takes the toast away.
    hide();
    if (!host) return;
    const Rect b = host->bounds();
    const double bar = QVNavigationBar::navigationBarHeight();
    setFrame(Rect{b.origin.x, bar, b.width(), b.height() - bar});
    host->addSubview(shared_from_this());
    // Layout has to follow addSubview: placeBox looks for controls through the superview, and
    // visibleArea needs the window to find the keyboard.
    layoutView();
}

void QVToastView::showInView(const std::shared_ptr<View>& host, double delay) {
    if (host.get() == this) return;
    showInView(host);
    std::weak_ptr<View> weak = weak_from_this();
    // A delay of 1.5 keeps the toast up for 2.5 s. The id is cleared before hide runs, so hide
    // does not try to cancel the task that is calling it.
    hideTask_ = platform::RunLoop::main().postDelayed(delay + 1, [weak] {
        if (auto self = std::static_pointer_cast<QVToastView>(weak.lock())) {
            self->hideTask_ = 0;
            self->hide();
        }
    });
    keepBoxClear();
}

// The page under a message can change while it shows (a list reloads, a pop-up comes up):
// the box takes its place again now and then until it goes.
void QVToastView::keepBoxClear() {
    if (replaceTask_) platform::RunLoop::main().cancel(replaceTask_);
    replaceTask_ = 0;
    // Loading toasts and those with a close button stay in the middle, so they need no repeated
    // placing. A toast without a host ends the chain here.
    if (showIndicatorView_ || showCloseButton_ || !superview()) return;
    std::weak_ptr<View> weak = weak_from_this();
    // Each task runs once and schedules the next through keepBoxClear, so at most one is pending,
    // 0.25 s ahead.
    replaceTask_ = platform::RunLoop::main().postDelayed(kReplaceInterval, [weak] {
        if (auto self = std::static_pointer_cast<QVToastView>(weak.lock())) {
            self->replaceTask_ = 0;
            if (!self->superview()) return;
            self->placeBox();
            self->keepBoxClear();
        }
    });
}

void QVToastView::showInView(const std::shared_ptr<View>& host, double delay,
                             CompletionBlock completion) {
    if (host.get() == this) return;
    showInView(host, delay);
    // Stored only after the toast is on show: the call above begins with hide, which would run a
    // block set earlier at once. With a null host the timer is still set, so the completion runs
    // after the delay all the same.
    completionBlock_ = std::move(completion);
}

bool QVToastView::hasPendingHide() const {
    return hideTask_ != 0 && platform::RunLoop::main().isScheduled(hideTask_);
}

void QVToastView::hide() {
    waveLoadingView_->stopLoading();
    if (hideTask_) {
        platform::RunLoop::main().cancel(hideTask_);
        hideTask_ = 0;
    }
    if (replaceTask_) {
        platform::RunLoop::main().cancel(replaceTask_);
        replaceTask_ = 0;
    }
    auto keep = shared_from_this();  // the host may hold the last reference
    removeFromSuperview();
    if (completionBlock_) {
        // The block is taken out of the member before it runs. It may then show this toast again
        // or set a new completion without that being wiped afterwards, and a second hide finds
        // nothing to run.
        auto block = std::move(completionBlock_);
        completionBlock_ = nullptr;
        block(true);
    }
}

void QVToastView::handleCancelEvent(QVSender sender) {
    (void)sender;
    // The completion of the showing runs inside hide, so it comes before the cancel block. Hide
    // leaves the cancel block alone: it stays set through other hides until a cancel uses it or a
    // setter replaces it.
    hide();
    if (toastViewCancelBlock_) {
        auto block = std::move(toastViewCancelBlock_);
        toastViewCancelBlock_ = nullptr;
        block();
    }
}

// Works in two steps: measure the text and fix the size of the box, then place the indicator, text
// and close button inside it. The children use the box's own coordinates, so they can be set after
// placeBox has moved it.
void QVToastView::layoutView() {
    const double M = kMargin, P = kPadding;
    // The standard look; the close-button variant below changes it for its showing only.
    foregroundView_->setBackgroundColor(kBoxColor);
    textLabel_->setFont(Font::systemFont(12));
    textLabel_->setTextColor(QVColor::colorWithValue(0xFFCCCCCC));

    waveLoadingView_->setHidden(true);
    const std::string& message = textLabel_->text();
    double w = 0, h = 0;
    if (!message.empty()) {
        TextLayoutParams params;
        // On a toast 375 wide the text wraps at 375 - 72 - 20 = 283. The height limit is only
        // there to be out of reach.
        params.width = bounds().width() - 2 * M - 2 * P;
        params.height = 9999;
        params.numberOfLines = 0;
        params.lineBreakMode = LineBreakMode::WordWrapping;
        const Size measured = measureText(message, textLabel_->font(), params).size;
        w = std::ceil(measured.width);
        h = std::ceil(measured.height);
        // An earlier showing with an indicator and no text leaves the label hidden, so it has to
        // be brought back here.
        textLabel_->setHidden(false);
    }
    textLabel_->setFrame(Rect{0, 0, w, h});

    // A text of 100 by 15 gives a box of 136 by 35. With the indicator the width stays 136, being
    // above the minimum of 120, and the height grows by 46 to 81. With indicator and close button
    // the size is fixed at 144 by 100, whatever the text.
    double boxW = w + M, boxH = h + 2 * P;
    closeButton_->setHidden(!showCloseButton_);
    if (showIndicatorView_) {
        boxW = std::max(boxW, 120.0);
        boxH += M + P;
        if (showCloseButton_) {
            boxW = 144;
            boxH = 100;
        }
        waveLoadingView_->setHidden(false);
        waveLoadingView_->startLoading();
    } else {
        textLabel_->setCenter(Point{boxW / 2, boxH / 2});
    }
    // Only the size matters here; placeBox reads it and sets the origin.
    foregroundView_->setFrame(Rect{0, 0, boxW, boxH});
    placeBox();

    if (!showIndicatorView_) return;
    const double side = QVWaveLoadingView::kSide;
    if (!message.empty()) {
        if (showCloseButton_) {
            waveLoadingView_->setFrame(Rect{(boxW - side) / 2, 2 * P, side, side});
            textLabel_->setFrame(Rect{(boxW - w) / 2, waveLoadingView_->frame().maxY() + P, w, h});
            const auto picture = closeButton_->imageForState(ControlStateNormal);
            const Size s =
                picture ? Size{picture->size().width, picture->size().height} : Size{0, 0};
            // The button takes the size of its picture and sits in the top right corner of the
            // box; without a picture its size is zero.
            closeButton_->setFrame(Rect{boxW - s.width, 0, s.width, s.height});
            textLabel_->setFont(Font::systemFont(12));
            textLabel_->setTextColor(QVColor::colorWithValue(0xFF666666));
            foregroundView_->setBackgroundColor(QVColor::colorWithValue(0xFF0C0C0C));
        } else {
            waveLoadingView_->setFrame(Rect{(boxW - side) / 2, P, side, side});
            textLabel_->setFrame(Rect{(boxW - w) / 2, waveLoadingView_->frame().maxY() + P, w, h});
        }
    } else {
        waveLoadingView_->setFrame(Rect{(boxW - side) / 2, (boxH - side) / 2, side, side});
        textLabel_->setHidden(true);
    }
}

Rect QVToastView::visibleArea() const {
    const Rect b = bounds();
    auto window = this->window();
    if (!window) return b;
    const Rect keyboard = Application::sharedApplication().coveringKeyboardFrame(*window);
    if (keyboard.isEmpty()) return b;
    const Rect w = window->bounds();
    // The strip above the keyboard is built in window coordinates and then converted to the
    // toast's. For a window 667 high, a keyboard starting at 407 and a toast starting at 64, the
    // visible part runs from 0 to 343 in the toast. If nothing of the toast is left above the
    // keyboard, its full bounds are used.
    const Rect above{w.x(), w.y(), w.width(), keyboard.minY() - w.y()};
    const Rect shown = b.intersection(convertRectFromView(above, nullptr));
    return shown.isEmpty() ? b : shown;
}

namespace {

// The controls a person can see and tap in `root` (the toast's own views left out), in the
// toast's coordinates.
void toastCollectControls(const View& root, const View& toast, std::vector<Rect>& out) {
    // Skipping a hidden or nearly transparent view skips everything inside it. An enabled control
    // is recorded whole and not searched further, while one that takes no touches is searched like
    // a plain view.
    for (const auto& child : root.subviews()) {
        if (child.get() == &toast || child->isHidden() || child->alpha() <= 0.01) continue;
        if (dynamic_cast<const Control*>(child.get()) && child->isUserInteractionEnabled()) {
            out.push_back(child->convertRectToView(child->bounds(), &toast));
            continue;
        }
        toastCollectControls(*child, toast, out);
    }
}

}  // namespace

void QVToastView::placeBox() {
    const Rect b = bounds();
    const Rect area = visibleArea();
    const Size box = foregroundView_->frame().size;
    const double x = (b.width() - box.width) / 2;
    // A box taller than the room left keeps its top (its first line) in sight.
    const double middle = area.minY() + std::max(0.0, (area.height() - box.height) / 2);
    double y = middle;
    // A message stays in the middle unless it would lie over a button or a field the person
    // is about to use (the keyboard leaves little room, and a form's button sits just above
    // it): then it moves to the top or the foot of what is in sight, whichever is clear.
    if (!showIndicatorView_ && !showCloseButton_) {
        std::vector<Rect> controls;
        if (auto host = superview()) toastCollectControls(*host, *this, controls);
        // A pop-up's backdrop (a button over the whole area that closes it) is no control to
        // keep clear of; the pop-up's own buttons are.
        controls.erase(std::remove_if(controls.begin(), controls.end(),
                                      [&](const Rect& c) {
                                          return c.minX() <= area.minX() &&
                                                 c.minY() <= area.minY() &&
                                                 c.maxX() >= area.maxX() && c.maxY() >= area.maxY();
                                      }),
                       controls.end());
        auto clear = [&](double top) {
            const Rect at{x, top, box.width, box.height};
            return std::none_of(controls.begin(), controls.end(),
                                [&](const Rect& c) { return c.intersects(at); });
        };
        const double gap = kPadding;
        // With the same numbers and a gap of 10, the top candidate is 10 and the foot candidate is
        // 343 - 10 - 35 = 298.
        std::vector<double> candidates = {middle, area.minY() + gap,
                                          area.maxY() - gap - box.height};
        // Then any other height in sight, nearest the middle first (a page of buttons may
        // leave room only between two rows of them).
        std::vector<double> others;
        for (double top = area.minY() + gap; top + box.height <= area.maxY() - gap; top += gap)
            others.push_back(top);
        // For a middle of 154 the order is 150, 160, 140, 170 and so on. The stable sort puts the
        // higher place first when two are equally far away.
        std::stable_sort(others.begin(), others.end(), [&](double a, double b) {
            return std::abs(a - middle) < std::abs(b - middle);
        });
        candidates.insert(candidates.end(), others.begin(), others.end());
        for (double top : candidates) {
            // In a low area the top or foot candidate can stick out of sight, so it is passed
            // over. If no candidate is accepted, y keeps the middle.
            if (top < area.minY() || top + box.height > area.maxY()) continue;
            if (clear(top)) {
                y = top;
                break;
            }
        }
    }
    foregroundView_->setFrame(Rect{x, y, box.width, box.height});
}

bool QVToastView::pointInside(Point p) const {
    // A loading toast holds the page while its request runs; a message alone leaves the page
    // under it to the finger (a tap meant for the form is not swallowed for 2.5 s).
    if (!passthroughTouches_ && showIndicatorView_) return View::pointInside(p);
    // The children's frames are already in the toast's coordinates, as is the point. Returning
    // false outside the box lets the touch go on to the views underneath.
    for (const auto& child : subviews()) {
        if (child->isHidden() || child->alpha() <= 0.01) continue;
        if (child->frame().contains(p)) return true;
    }
    return false;
}

std::shared_ptr<View> QVToastView::topView() {
    auto window = Application::sharedApplication().keyWindow();
    if (!window) return nullptr;
    std::shared_ptr<ViewController> top = window->rootViewController();
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(top))
        top = nav->topViewController();
    // Each pass goes one presented screen up, and to the top screen of its stack if it is a
    // navigation controller. A third presented level is not followed. Without a window or a top
    // screen the result is null, which showInView treats as a plain hide.
    for (int level = 0; top && level < 2; ++level) {
        auto presented = top->presentedViewController();
        if (!presented) break;
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(presented)) {
            top = nav->topViewController();
        } else {
            top = presented;
        }
    }
    return top ? top->view() : nullptr;
}
