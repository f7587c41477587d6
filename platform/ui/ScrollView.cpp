/*
 * Keeps the content offset as the bounds origin and funnels each offset change through setBounds,
 * which compares old and new origin and then runs the hooks, the refresh controls and the delegate
 * in that order. Programmatic calls and drags both arrive there by way of applyContentOffset; the
 * touch handlers and the simulate calls are thin drivers over beginDragging, dragBy and
 * endDragging. Movement over time is not stepped: a run loop task stands for the end of a glide or
 * a deceleration, and a non-zero task id means one is pending. Starting a drag or setting an
 * offset first goes through stopScrolling, so an older movement cannot finish on top of a newer
 * one.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ui/Refresh.h"
#include "platform/ui/Touch.h"

namespace platform::ui {

namespace {

// The phone's normal deceleration: the speed keeps 0.998 of itself per millisecond, so a
// release at v points/ms travels v * 0.998 / 0.002 points.
constexpr double kDecelerationTravel = 0.998 / (1 - 0.998);
// Tolerance in points, and in pages inside pagedTarget, so that rounding noise neither reports a
// move nor makes content that fits scrollable.
constexpr double kEpsilon = 1e-6;

bool samePoint(Point a, Point b) {
    return std::fabs(a.x - b.x) < kEpsilon && std::fabs(a.y - b.y) < kEpsilon;
}

// %g drops trailing zeros, so 320.0 prints as 320, and keeps six significant digits.
std::string scrollFmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

ScrollView::ScrollView() { setClipsToBounds(true); }

ScrollView::ScrollView(const Rect& frame) : ScrollView() { setFrame(frame); }

ScrollView::~ScrollView() {
    auto& loop = RunLoop::main();
    if (glideTask_) loop.cancel(glideTask_);
    if (decelerationTask_) loop.cancel(decelerationTask_);
}

// ---- Content

void ScrollView::setBounds(const Rect& b) {
    // Origin and size must be read before View::setBounds replaces them; the comparisons below and
    // the refresh controls need the old values.
    Point old = bounds().origin;
    Size oldSize = bounds().size;
    View::setBounds(b);
    if (oldSize != b.size) layoutRefreshControls();
    if (samePoint(old, b.origin)) return;
    setNeedsLayout();
    contentOffsetDidChange();
    if (refreshHeader_) refreshHeader_->scrollViewContentOffsetDidChange(old);
    if (refreshFooter_) refreshFooter_->scrollViewContentOffsetDidChange(old);
    // The delegate comes last, so it sees the subclass and the refresh controls already updated.
    // It may set another offset from here, which re-enters this method.
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::applyContentOffset(Point offset) {
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
}

// Ids go back to 0 as well as being cancelled, because isScrollAnimating, setContentSize and the
// deceleration task read a non-zero id as a movement still pending.
void ScrollView::stopScrolling() {
    auto& loop = RunLoop::main();
    if (glideTask_) loop.cancel(glideTask_);
    glideTask_ = 0;
    if (decelerationTask_) loop.cancel(decelerationTask_);
    decelerationTask_ = 0;
    decelerating_ = false;
}

void ScrollView::setContentOffset(Point offset) { setContentOffset(offset, false); }

void ScrollView::setContentOffset(Point offset, bool animated) {
    // Has to be worked out before the offset is applied, since afterwards the two points would be
    // equal.
    bool moves = !samePoint(offset, contentOffset());
    stopScrolling();
    applyContentOffset(offset);
    // An animated call to the offset already shown schedules nothing, so no end-of-animation
    // report follows it. It has still stopped any earlier movement.
    if (!animated || !moves) return;
    std::weak_ptr<View> weak = weak_from_this();
    glideTask_ = RunLoop::main().postDelayed(kScrollAnimationDuration, [weak] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self) return;
        self->glideTask_ = 0;
        if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
    });
}

void ScrollView::setContentSize(Size size) {
    if (size == contentSize_) return;
    const Size before = contentSize_;
    contentSize_ = size;
    // Content that shrinks under an offset at rest (a filter changed low in a long list)
    // brings the view back to the new end instead of looking past the content at nothing.
    if ((size.width < before.width || size.height < before.height) && !tracking_ && !dragging_ &&
        !decelerating_ && !glideTask_) {
        // maxContentOffset already uses the new size here, as contentSize_ was assigned above.
        const Point at = contentOffset(), high = maxContentOffset();
        // A view looking into its content never lands in the inset before it: a list that
        // now fits rests with its first row where it first showed, not below the top inset
        // with the pull-to-refresh ring peeking out above it.
        auto end = [](double now, double last) {
            // With a top inset of 50 and a window 600 high, content shrinking to 300 gives a last
            // offset of -50: a view at 400 goes to 0, while one at -20 goes to -50. Content
            // shrinking to 1000 brings a view at 900 to 400.
            return std::min(now, now >= 0 ? std::max(last, 0.0) : last);
        };
        if (at.x > high.x || at.y > high.y)
            applyContentOffset(Point{end(at.x, high.x), end(at.y, high.y)});
    }
    setNeedsLayout();
    if (refreshHeader_) refreshHeader_->scrollViewContentSizeDidChange();
    if (refreshFooter_) refreshFooter_->scrollViewContentSizeDidChange();
}

// The offset stays where it is; only the resting range changes, since the minimum and maximum are
// computed from the inset on each call.
void ScrollView::setContentInset(const EdgeInsets& inset) {
    contentInset_ = inset;
    setNeedsLayout();
}

Point ScrollView::minContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// Never less than the minimum, so content that fits has exactly one resting offset, and std::clamp
// in clampToRest gets ordered limits.
Point ScrollView::maxContentOffset() const {
    Point min = minContentOffset();
    return {std::max(min.x, contentSize_.width + contentInset_.right - bounds().width()),
            std::max(min.y, contentSize_.height + contentInset_.bottom - bounds().height())};
}

void ScrollView::scrollRectToVisible(const Rect& r, bool animated) {
    Point o = contentOffset();
    Rect b = bounds();
    // The far edge is handled before the near one, so a rectangle larger than the window ends up
    // showing its start. With a window 100 high at 0 and a rectangle from 50 to 250, y first
    // becomes 150, then 50.
    if (r.maxX() > o.x + b.width()) o.x = r.maxX() - b.width();
    if (r.minX() < o.x) o.x = r.minX();
    if (r.maxY() > o.y + b.height()) o.y = r.maxY() - b.height();
    if (r.minY() < o.y) o.y = r.minY();
    setContentOffset(clampToRest(o), animated);
}

// ---- Drag arithmetic

bool ScrollView::canScrollHorizontally() const {
    return contentSize_.width + contentInset_.left + contentInset_.right >
           bounds().width() + kEpsilon;
}

bool ScrollView::canScrollVertically() const {
    return contentSize_.height + contentInset_.top + contentInset_.bottom >
           bounds().height() + kEpsilon;
}

bool ScrollView::bouncesHorizontally() const {
    return bounces_ && (alwaysBounceHorizontal_ || canScrollHorizontally());
}

bool ScrollView::bouncesVertically() const {
    return bounces_ && (alwaysBounceVertical_ || canScrollVertically());
}

Point ScrollView::clampToRest(Point p) const {
    Point min = minContentOffset(), max = maxContentOffset();
    return {std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y)};
}

// Decides each axis by itself: a bouncing axis follows the finger freely, a scrollable one without
// bounce is held to the resting range, and one that can do neither keeps its current offset.
Point ScrollView::clampToDragRange(Point p) const {
    Point rest = clampToRest(p);
    Point cur = contentOffset();
    Point out = p;
    if (!bouncesHorizontally()) out.x = canScrollHorizontally() ? rest.x : cur.x;
    if (!bouncesVertically()) out.y = canScrollVertically() ? rest.y : cur.y;
    return out;
}

Point ScrollView::pagedTarget(Point target, Point velocity) const {
    auto page = [](double offset, double v, double size) {
        if (size <= 0) return offset;
        double p = offset / size;
        // Pages count from offset 0. At width 320 and offset 400 the position is 1.25: a positive
        // velocity gives page 2 (640), a negative one page 1 (320), and none rounds to page 1. The
        // epsilon makes 1.9999999 count as page 2, so a forward flick from there goes on to page
        // 3.
        double n = v > 0   ? std::floor(p + kEpsilon) + 1
                   : v < 0 ? std::ceil(p - kEpsilon) - 1
                           : std::round(p);
        return n * size;
    };
    Point cur = contentOffset();
    Point out{page(cur.x, velocity.x, bounds().width()),
              page(cur.y, velocity.y, bounds().height())};
    (void)target;
    // The last page may be partial: content 700 wide in a 320 window, without insets, stops at 380
    // rather than 640.
    return clampToRest(out);
}

// ---- The user's hand

bool ScrollView::beginDragging() {
    if (!scrollEnabled_) return false;
    // Runs before the delegate hears of the drag, so a pending glide or deceleration cannot move
    // the content under the finger.
    stopScrolling();
    tracking_ = true;
    dragging_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
    if (refreshHeader_) refreshHeader_->scrollViewPanStateDidChange();
    if (refreshFooter_) refreshFooter_->scrollViewPanStateDidChange();
    return true;
}

void ScrollView::dragBy(double dx, double dy) {
    if (!dragging_) return;
    // Built from the current offset, not from where the drag began, so an offset set by the
    // delegate in mid-drag is carried on from.
    Point cur = contentOffset();
    Point next = clampToDragRange(Point{cur.x - dx, cur.y - dy});
    if (!samePoint(next, cur)) applyContentOffset(next);
}

void ScrollView::endDragging(Point velocity) {
    if (!dragging_) return;
    dragging_ = false;
    tracking_ = false;
    Point cur = contentOffset();
    // An axis that cannot move loses its velocity here, before paging or the delegate can act on
    // it.
    if (!bouncesHorizontally() && !canScrollHorizontally()) velocity.x = 0;
    if (!bouncesVertically() && !canScrollVertically()) velocity.y = 0;
    Point target;
    if (pagingEnabled_) {
        target = pagedTarget(cur, velocity);
    } else {
        // The travel factor is 499, so a release at 1 point per ms from offset 100 aims for 599,
        // limited to the resting range. Without velocity, an offset past an edge still gets that
        // edge as its target.
        target = clampToRest(Point{cur.x + velocity.x * kDecelerationTravel,
                                   cur.y + velocity.y * kDecelerationTravel});
    }
    if (auto d = delegate()) {
        Point proposed = target;
        d->scrollViewWillEndDragging(*this, velocity, proposed);
        if (!pagingEnabled_) target = proposed;
    }
    if (refreshHeader_) refreshHeader_->scrollViewPanStateDidChange();
    if (refreshFooter_) refreshFooter_->scrollViewPanStateDidChange();
    // A header that began refreshing has placed the content itself; otherwise its inset
    // change still bounds the rest.
    if (!samePoint(contentOffset(), cur)) {
        cur = contentOffset();
        target = cur;
    }
    // Clamped again because the delegate may have proposed a point outside the range, or a refresh
    // control may have changed the inset.
    target = clampToRest(target);
    bool decelerate = !samePoint(target, cur);
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
    if (!decelerate) return;
    decelerating_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    if (!decelerating_) return;  // stopped from the callback
    std::weak_ptr<View> weak = weak_from_this();
    decelerationTask_ = RunLoop::main().postDelayed(kDecelerationDuration, [weak, target] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self) return;
        // Cleared before the offset is applied, so a non-zero id after that call can only come
        // from a movement started in a callback.
        self->decelerationTask_ = 0;
        // The content size or inset may have changed during the delay, so the captured target is
        // fitted to the range as it is now.
        Point rest = self->clampToRest(target);
        self->applyContentOffset(rest);
        // A programmatic offset from didScroll stops the deceleration without its end.
        if (!self->decelerating_ || self->decelerationTask_ != 0 || self->glideTask_ != 0) return;
        self->decelerating_ = false;
        if (auto d = self->delegate()) d->scrollViewDidEndDecelerating(*self);
    });
}

bool ScrollView::simulateDrag(double dx, double dy, Point velocity) {
    if (!beginDragging()) return false;
    double dist = std::max(std::fabs(dx), std::fabs(dy));
    // A drag of 100 points becomes 3 moves of about 33. The minimum of 1 avoids dividing by zero
    // and lets an empty drag still report its begin and end.
    int steps = std::max(1, int(std::ceil(dist / 40.0)));
    for (int i = 0; i < steps; ++i) dragBy(dx / steps, dy / steps);
    endDragging(velocity);
    return true;
}

bool ScrollView::simulateScrollTo(Point offset) {
    Point cur = contentOffset();
    // The offset moves against the finger, hence current minus wanted: from 100 to 250 the finger
    // moves by -150.
    return simulateDrag(cur.x - offset.x, cur.y - offset.y);
}

void ScrollView::simulateScrollToTop() {
    if (!scrollsToTop_) return;
    auto d = delegate();
    if (d && !d->scrollViewShouldScrollToTop(*this)) return;
    setContentOffset(Point{contentOffset().x, -contentInset_.top}, true);
    // Reported as soon as the offset is set, before the glide's own end report. The delegate is
    // fetched again because the callbacks in between may have replaced it.
    if (auto d2 = delegate()) d2->scrollViewDidScrollToTop(*this);
}

// ---- Touches

void ScrollView::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    tracking_ = true;
    // Window coordinates, because a point in this view's own coordinates would shift as the
    // content scrolls under the finger.
    touchLast_ = touches.front().locationInWindow;
    touchLastTime_ = touches.front().timestamp;
    touchVelocity_ = {};
}

void ScrollView::touchesMoved(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    Point p = touches.front().locationInWindow;
    double dx = p.x - touchLast_.x, dy = p.y - touchLast_.y;
    if (dx == 0 && dy == 0) return;
    // The drag starts with the first real movement, not with the touch, which leaves a still touch
    // free to become a tap.
    if (!dragging_ && !beginDragging()) return;
    double dt = touches.front().timestamp - touchLastTime_;
    // Timestamps are in seconds and velocity is per millisecond, with the sign turned from finger
    // to offset: 12 points up in 0.016 s gives 0.75. Two events at the same time give zero instead
    // of a division by zero.
    touchVelocity_ = dt > 0 ? Point{-dx / (dt * 1000), -dy / (dt * 1000)} : Point{};
    touchLast_ = p;
    touchLastTime_ = touches.front().timestamp;
    dragBy(dx, dy);
}

void ScrollView::touchesEnded(const std::vector<Touch>& touches) {
    if (dragging_) {
        endDragging(touchVelocity_);
        return;
    }
    tracking_ = false;
    if (!touches.empty()) {
        Point p = touches.front().locationInView(this);
        if (handleTap(p)) return;
    }
    View::touchesEnded(touches);
}

void ScrollView::touchesCancelled(const std::vector<Touch>& touches) {
    if (dragging_) {
        // A cancelled drag ends without velocity, so it is not thrown onward, but it still settles
        // onto a page or back inside the edges.
        endDragging({});
        return;
    }
    tracking_ = false;
    View::touchesCancelled(touches);
}

// ---- Refresh controls

void ScrollView::setRefreshHeader(std::shared_ptr<RefreshHeader> header) {
    if (header == refreshHeader_) return;
    // The old header is detached before it leaves the view tree, and the new one enters the tree
    // before it is attached. Index 0 puts it ahead of the other subviews.
    if (refreshHeader_) {
        refreshHeader_->attachToScrollView(nullptr);
        refreshHeader_->removeFromSuperview();
    }
    refreshHeader_ = std::move(header);
    if (refreshHeader_) {
        insertSubview(refreshHeader_, 0);
        refreshHeader_->attachToScrollView(this);
    }
}

void ScrollView::setRefreshFooter(std::shared_ptr<RefreshFooter> footer) {
    if (footer == refreshFooter_) return;
    if (refreshFooter_) {
        refreshFooter_->attachToScrollView(nullptr);
        refreshFooter_->removeFromSuperview();
    }
    refreshFooter_ = std::move(footer);
    if (refreshFooter_) {
        insertSubview(refreshFooter_, 0);
        refreshFooter_->attachToScrollView(this);
    }
}

void ScrollView::layoutSubviews() { layoutRefreshControls(); }

// Shared by the layout pass and by setBounds on a size change; the content size hook doubles as
// the request to place the controls again.
void ScrollView::layoutRefreshControls() {
    if (refreshHeader_) refreshHeader_->scrollViewContentSizeDidChange();
    if (refreshFooter_) refreshFooter_->scrollViewContentSizeDidChange();
}

std::string ScrollView::stateDescription() const {
    Point o = contentOffset();
    std::string s = "offset=(" + scrollFmt(o.x) + "," + scrollFmt(o.y) + ") content=(" +
                    scrollFmt(contentSize_.width) + "," + scrollFmt(contentSize_.height) + ")";
    if (pagingEnabled_) s += " paging";
    if (!scrollEnabled_) s += " scroll-disabled";
    if (dragging_) s += " dragging";
    if (decelerating_) s += " decelerating";
    return s;
}

}  // namespace platform::ui
