/*
 * Builds a button for each title, a bottom line and, for two or more titles, an indicator bar, and
 * keeps the chosen index that drives them. setTitleArray rebuilds everything through setupView. A
 * touch or setSelectedIndex stores the index and calls moveBackgroundView, which tells the
 * delegate, colours the chosen button and moves the bar. A layout pass ends in the same function,
 * so the bar follows a change of size.
 */
#include "QVBaseUI/QVSegmentControl.h"

#include <algorithm>
#include <cmath>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "platform/ui/Animation.h"

using namespace platform::ui;

namespace {
constexpr std::uint32_t kControlBackground = 0xFFF5F5F5;
constexpr std::uint32_t kSegmentTitleColor = 0xFF999999;
constexpr std::uint32_t kChosenColor = 0xFFC8A556;
constexpr std::uint32_t kSegmentLineColor = 0xFFE5E5E5;
constexpr double kDefaultFontSize = 15;
// Further titles would still get buttons, but touches on the fifth and later ones are ignored.
constexpr long kMaxIndex = 3;
}  // namespace

QVSegmentControl::QVSegmentControl() = default;

QVSegmentControl::QVSegmentControl(const Rect& frame) : Control(frame) {}

void QVSegmentControl::init() {
    Control::init();
    // Without titles this makes only the background and the bottom line.
    setupView();
}

void QVSegmentControl::setTitleArray(const std::vector<std::string>& titles) {
    titles_ = titles;
    setupView();
}

void QVSegmentControl::setupView() {
    // A second set of titles replaces what the first built.
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    if (lineView_) lineView_->removeFromSuperview();
    if (selectedView_) selectedView_->removeFromSuperview();
    // One title or none builds no new bar, and the code below takes a null bar to mean there is
    // nothing to move.
    selectedView_.reset();

    setBackgroundColor(QVColor::colorWithValue(kControlBackground));
    const double W = frame().width(), H = frame().height();
    const std::size_t n = titles_.size();
    double x = 0;
    // The control owns its buttons, so their handlers hold it weakly; a strong pointer would form
    // a cycle that keeps both alive.
    std::weak_ptr<QVSegmentControl> weak =
        std::static_pointer_cast<QVSegmentControl>(shared_from_this());
    for (std::size_t i = 0; i < n; ++i) {
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setBackgroundColor(Color::white());
        button->setAutoresizingMask(FlexibleWidth | FlexibleLeftMargin | FlexibleRightMargin);
        button->setTitle(titles_[i], ControlStateNormal);
        button->setTitle(titles_[i], ControlStateHighlighted);
        // A font of the owner's also turns the segments from white to the control's grey. It is
        // read only here, so it has to be set before the titles.
        if (font_) {
            button->titleLabel()->setFont(*font_);
            button->setBackgroundColor(QVColor::colorWithValue(kControlBackground));
        } else {
            button->titleLabel()->setFont(Font::systemFont(kDefaultFontSize));
        }
        button->setTitleColor(QVColor::colorWithValue(kSegmentTitleColor), ControlStateNormal);
        button->setTitleColor(QVColor::colorWithValue(kChosenColor), ControlStateHighlighted);
        button->setTitleColor(QVColor::colorWithValue(kChosenColor), ControlStateSelected);
        // Whole-point widths; the last segment stops at the edge rather than hang past it.
        double w = std::ceil(W / double(n));
        // Three titles in 320 points get 107, 107 and 106. The lower limit of 0 matters in a very
        // narrow control, where the rounded-up widths before the last one already pass the edge.
        if (i + 1 == n && n > 1) w = std::max(0.0, W - x);
        button->setFrame(Rect{x, 0, w, H - kLineHeight});
        x += w;
        button->addTarget(
            [weak](Control& sender) {
                if (auto self = weak.lock()) self->buttonClickEvent(sender);
            },
            ControlEventTouchDown);
        // The tag carries the index, and buttonClickEvent subtracts the base again: the third
        // button has tag 10002 and selects 2.
        button->setTag(kSegmentTagBase + long(i));
        addSubview(button);
        buttons_.push_back(button);
    }

    lineView_ = View::make<View>(Rect{0, H - kLineHeight, W, kLineHeight});
    lineView_->setBackgroundColor(QVColor::colorWithValue(kSegmentLineColor));
    addSubview(lineView_);

    if (n > 1) {
        // The bar starts without width; the layout pass requested below sizes it and puts it under
        // the chosen segment.
        selectedView_ = View::make<View>(Rect{0, H - kIndicatorHeight, 0, kIndicatorHeight});
        selectedView_->setBackgroundColor(QVColor::colorWithValue(kChosenColor));
        addSubview(selectedView_);
    }
    setNeedsLayout();
}

void QVSegmentControl::layoutSubviews() {
    Control::layoutSubviews();
    const double W = bounds().width(), H = bounds().height();
    if (selectedView_ && !titles_.empty()) {
        // This puts the bar at the left edge on each pass; the unanimated move at the end brings
        // it back under the chosen segment.
        selectedView_->setFrame(
            Rect{0, H - kIndicatorHeight, W / double(titles_.size()), kIndicatorHeight});
    }
    if (lineView_) lineView_->setFrame(Rect{0, H - kLineHeight, W, kLineHeight});
    moveBackgroundView(false);
}

void QVSegmentControl::buttonClickEvent(Control& sender) {
    setSelectedIndex(sender.tag() - kSegmentTagBase, true);
}

void QVSegmentControl::setSelectedIndex(long index) { setSelectedIndex(index, true); }

void QVSegmentControl::setSelectedIndex(long index, bool animated) {
    if (index < 0 || index > kMaxIndex || index == selectedIndex_) return;
    // The chosen look is written into a button's normal-state colour by moveBackgroundView, so
    // each button has to go back to grey before another is chosen.
    for (auto& b : buttons_) {
        b->setTitleColor(QVColor::colorWithValue(kSegmentTitleColor), ControlStateNormal);
        b->setTitleColor(QVColor::mainColor(), ControlStateHighlighted);
        b->setTitleColor(QVColor::mainColor(), ControlStateSelected);
    }
    // Stored before the move, which reads it; a delegate that asks for selectedIndex() already
    // gets the new value.
    selectedIndex_ = index;
    moveBackgroundView(animated);
}

void QVSegmentControl::moveBackgroundView(bool animated) {
    if (selectedIndex_ < 0 || selectedIndex_ > kMaxIndex) return;
    // The delegate is told before anything is drawn. The index is read again below, so if the
    // delegate changes the selection, the bar ends up under its choice.
    if (auto d = segmentControlDelegate_.lock())
        d->notifySegmentControl(*this, selectedIndex_, animated);

    std::shared_ptr<Button> segment;
    for (auto& b : buttons_) {
        if (b->tag() == kSegmentTagBase + selectedIndex_) segment = b;
    }
    // No button carries this index, for example before the titles are set: the delegate has been
    // told, but there is nothing to draw.
    if (!segment) return;
    segment->setTitleColor(QVColor::colorWithValue(kChosenColor), ControlStateNormal);
    segment->setTitleColor(QVColor::colorWithValue(kChosenColor), ControlStateHighlighted);

    if (!selectedView_) return;
    // The centre lies half the bar's height above the bottom: 39.25 in a control 40 points high.
    Point target{segment->frame().midX(), bounds().height() - kIndicatorHeight / 2};
    if (selectedView_->center() == target) return;
    if (animated) {
        auto indicator = selectedView_;
        // Beginning from the current state lets a touch during a slide turn the bar from where it
        // is on screen.
        View::animateWithDuration(kSlideDuration, 0, ViewAnimationOptionBeginFromCurrentState,
                                  [indicator, target] { indicator->setCenter(target); });
    } else {
        selectedView_->setCenter(target);
    }
}

void QVSegmentControl::setBgColor(const std::optional<Color>& color) {
    if (!color) return;
    bgColor_ = color;
    setBackgroundColor(*color);
    if (lineView_) lineView_->setBackgroundColor(*color);
    for (auto& b : buttons_) b->setBackgroundColor(*color);
}
