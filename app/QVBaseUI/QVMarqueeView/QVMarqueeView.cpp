/*
 * Scrolls one line of text by animating two copies of it side by side. calculateTextSize measures
 * the text, sets both start rectangles and fills labelArray_, whose length decides what follows:
 * two labels scroll, one stands still. After the delayed start, startMarqueeAnimation runs a pass
 * whose completion swaps the labels and calls it again, until endAnimations clears running_.
 * textGeneration_ ties a pass to its text, so a completion from an older text leaves the newer
 * positions alone.
 */
#include "QVBaseUI/QVMarqueeView/QVMarqueeView.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasure.h"

using namespace platform::ui;

QVMarqueeView::QVMarqueeView() = default;

QVMarqueeView::QVMarqueeView(const Rect& frame) : View(frame) {}

QVMarqueeView::~QVMarqueeView() {
    if (startTask_) platform::RunLoop::main().cancel(startTask_);
}

void QVMarqueeView::init() {
    View::init();
    font_ = Font::systemFont(12);
    textColor_ = Color::red_();
    stringSpace_ = 140;
    setBackgroundColor(Color::clear());
    setClipsToBounds(true);
}

std::shared_ptr<Label> QVMarqueeView::makeLabel() {
    auto label = View::make<Label>();
    if (font_) label->setFont(*font_);
    label->setTextColor(textColor_);
    addSubview(label);
    return label;
}

std::shared_ptr<Label> QVMarqueeView::leftLabel() {
    if (!leftLabel_) leftLabel_ = makeLabel();
    return leftLabel_;
}

std::shared_ptr<Label> QVMarqueeView::rightLabel() {
    if (!rightLabel_) rightLabel_ = makeLabel();
    return rightLabel_;
}

void QVMarqueeView::setText(const std::string& text) {
    text_ = text;
    calculateTextSize();
}

void QVMarqueeView::calculateTextSize() {
    if (!font_) return;
    // Raised before the animations are removed below, so a completion they trigger already sees a
    // newer generation and skips the swap.
    ++textGeneration_;
    // A pass still running belongs to the old text: end it (its completion goes on with
    // the new labels).
    if (passRunning_) {
        if (leftLabel_) leftLabel_->layer().removeAllAnimations();
        if (rightLabel_) rightLabel_->layer().removeAllAnimations();
    }
    const double threshold = Screen::mainScreen().bounds().width() - kScreenInset;
    textSize_ = measureText(text_, *font_).size;
    // A text 400 points wide gives 10 seconds, and with the gap of 140 the second copy starts at x
    // = 540.
    timeInterval_ = textSize_.width / kPointsPerSecond;
    const double h = bounds().height();
    firstStartRect_ = Rect{0, 0, textSize_.width, h};
    secondStartRect_ = Rect{textSize_.width + stringSpace_, 0, textSize_.width, h};

    auto left = leftLabel();
    left->setFrame(firstStartRect_);
    left->setText(text_);
    labelArray_ = {left};
    auto right = rightLabel();
    // On a screen 375 points wide the threshold is 314: a text of 313 leaves one entry in
    // labelArray_ and stands still, one of 314 gets both.
    if (textSize_.width < threshold) {
        right->setText("");
    } else {
        right->setFrame(secondStartRect_);
        right->setText(text_);
        labelArray_.push_back(right);
    }
}

void QVMarqueeView::startMarqueeAnimationAfterDelay(double seconds) {
    // Only this call sets running_, so startMarqueeAnimation on its own does nothing before it.
    running_ = true;
    auto& loop = platform::RunLoop::main();
    // One waiting start at a time: a repeated request (a reused cell) moves it.
    if (startTask_) loop.cancel(startTask_);
    std::weak_ptr<QVMarqueeView> weak = std::static_pointer_cast<QVMarqueeView>(shared_from_this());
    startTask_ = loop.postDelayed(seconds, [weak] {
        if (auto self = weak.lock()) {
            self->startTask_ = 0;
            self->startMarqueeAnimation();
        }
    });
}

void QVMarqueeView::startMarqueeAnimation() {
    if (!running_ || labelArray_.size() != 2) return;
    // Passes already running keep going; a second loop would fight over the labels.
    if (passRunning_) return;
    passRunning_ = true;
    auto lead = labelArray_[0];
    auto follow = labelArray_[1];
    const Rect first = firstStartRect_, second = secondStartRect_;
    // Both labels move by the same distance, so the gap holds: with a width of 400 the lead goes
    // from 0 to -540 and the follower from 540 to 0.
    const double distance = textSize_.width + stringSpace_;
    const unsigned generation = textGeneration_;
    std::weak_ptr<QVMarqueeView> weak = std::static_pointer_cast<QVMarqueeView>(shared_from_this());
    View::animateWithDuration(
        timeInterval_, 0, ViewAnimationOptionCurveLinear,
        [lead, follow, first, second, distance] {
            lead->setFrame(Rect{-distance, first.y(), first.width(), first.height()});
            follow->setFrame(Rect{0, second.y(), second.width(), second.height()});
        },
        [weak, generation](bool) {
            auto self = weak.lock();
            if (!self) return;
            self->passRunning_ = false;
            if (generation == self->textGeneration_ && self->labelArray_.size() == 2) {
                // The copy that has scrolled out goes back behind the other, which already stands
                // at the first start position and becomes the next lead through the swap.
                auto gone = self->labelArray_[0];
                auto other = self->labelArray_[1];
                gone->setFrame(self->secondStartRect_);
                other->setFrame(self->firstStartRect_);
                std::swap(self->labelArray_[0], self->labelArray_[1]);
            }
            self->startMarqueeAnimation();
        });
}

void QVMarqueeView::endAnimations() {
    // Cleared before the animations are removed, so the completion's call to startMarqueeAnimation
    // returns at once instead of beginning another pass.
    if (running_) running_ = false;
    if (leftLabel_) leftLabel_->layer().removeAllAnimations();
    if (rightLabel_) rightLabel_->layer().removeAllAnimations();
    if (startTask_) {
        platform::RunLoop::main().cancel(startTask_);
        startTask_ = 0;
    }
}
