#pragma once
// A scroll view: a window onto content larger than itself. The content offset is the
// bounds origin, so subviews are placed in content coordinates.
//
// Guarantees:
//  - Main thread only. The delegate is held weakly.
//  - Changing the offset (setContentOffset, or setBounds with a new origin) takes effect at
//    once; then the subclass re-tiles (contentOffsetDidChange), the refresh header and
//    footer look at it, and scrollViewDidScroll runs once. An unchanged offset calls nothing.
//  - Programmatic offsets are not clamped (as on the phone); offsets made by a drag are.
//  - Animated offsets are set at once; scrollViewDidEndScrollingAnimation follows
//    kScrollAnimationDuration later on the run loop clock. A later programmatic offset or a
//    drag replaces a glide that has not ended: only the last glide reports its end.
//  - A drag (beginDragging, dragBy..., endDragging; or simulateDrag, or touches that move)
//    reports in this order: scrollViewWillBeginDragging; scrollViewDidScroll per move;
//    scrollViewWillEndDragging (the delegate may move the target, except when paging); the
//    refresh header/footer react to the release; scrollViewDidEndDragging(willDecelerate);
//    when decelerating, scrollViewWillBeginDecelerating at once, then after
//    kDecelerationDuration on the clock the offset reaches the target (scrollViewDidScroll)
//    and scrollViewDidEndDecelerating runs. A programmatic offset or a new drag stops a
//    deceleration without its end call.
//  - Dragging past an edge needs bounces (and, on an axis whose content fits, the matching
//    alwaysBounce flag); the release then glides back inside. With paging the target is a
//    multiple of the bounds size: the nearest page, or the next page in the direction of a
//    non-zero velocity.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

namespace platform::ui {

class ScrollView;
class RefreshHeader;
class RefreshFooter;

class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewWillBeginDragging(ScrollView& scrollView) { (void)scrollView; }
    // velocity: offset change per millisecond at release; targetContentOffset may be changed.
    virtual void scrollViewWillEndDragging(ScrollView& scrollView, Point velocity,
                                           Point& targetContentOffset) {
        (void)scrollView, (void)velocity, (void)targetContentOffset;
    }
    virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
        (void)scrollView, (void)willDecelerate;
    }
    virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) { (void)scrollView; }
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) { (void)scrollView; }
    virtual bool scrollViewShouldScrollToTop(ScrollView& scrollView) {
        (void)scrollView;
        return true;
    }
    virtual void scrollViewDidScrollToTop(ScrollView& scrollView) { (void)scrollView; }
};

enum class ScrollViewContentInsetAdjustmentBehavior { Automatic, ScrollableAxes, Never, Always };
enum class ScrollViewKeyboardDismissMode { None, OnDrag, Interactive };
enum class ScrollViewIndicatorStyle { Default, Black, White };

class ScrollView : public View {
  public:
    static constexpr double kScrollAnimationDuration = 0.3;
    static constexpr double kDecelerationDuration = 0.5;

    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    // ---- Content
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset);
    void setContentOffset(Point offset, bool animated);
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    const EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset);
    // No safe areas here: the adjusted inset is the content inset.
    const EdgeInsets& adjustedContentInset() const { return contentInset_; }
    ScrollViewContentInsetAdjustmentBehavior contentInsetAdjustmentBehavior() const {
        return insetBehavior_;
    }
    void setContentInsetAdjustmentBehavior(ScrollViewContentInsetAdjustmentBehavior b) {
        insetBehavior_ = b;
    }
    const EdgeInsets& scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(const EdgeInsets& i) { indicatorInsets_ = i; }
    // The offsets a drag may rest at (insets included).
    Point minContentOffset() const;
    Point maxContentOffset() const;
    // Scrolls the least distance that shows the rectangle (content coordinates).
    void scrollRectToVisible(const Rect& rect, bool animated);

    // ---- Behaviour
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool v) { scrollEnabled_ = v; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool v) { pagingEnabled_ = v; }
    bool bounces() const { return bounces_; }
    void setBounces(bool v) { bounces_ = v; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool v) { alwaysBounceVertical_ = v; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool v) { alwaysBounceHorizontal_ = v; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool v) { showsVertical_ = v; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool v) { showsHorizontal_ = v; }
    ScrollViewIndicatorStyle indicatorStyle() const { return indicatorStyle_; }
    void setIndicatorStyle(ScrollViewIndicatorStyle s) { indicatorStyle_ = s; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool v) { delaysContentTouches_ = v; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool v) { scrollsToTop_ = v; }
    ScrollViewKeyboardDismissMode keyboardDismissMode() const { return keyboardDismissMode_; }
    void setKeyboardDismissMode(ScrollViewKeyboardDismissMode m) { keyboardDismissMode_ = m; }

    // ---- State
    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    // A glide started by setContentOffset(..., true) that has not ended yet.
    bool isScrollAnimating() const { return glideTask_ != 0; }

    // ---- Delegate
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // ---- Pull-to-refresh header and load-more footer (Refresh.h); nullptr removes.
    std::shared_ptr<RefreshHeader> refreshHeader() const { return refreshHeader_; }
    void setRefreshHeader(std::shared_ptr<RefreshHeader> header);
    std::shared_ptr<RefreshFooter> refreshFooter() const { return refreshFooter_; }
    void setRefreshFooter(std::shared_ptr<RefreshFooter> footer);

    // ---- The user's hand (driver and tests)
    // A finger goes down and starts dragging. False when scrolling is disabled.
    bool beginDragging();
    // The finger moves by (dx, dy) in screen points: the content follows it, so the
    // offset moves by (-dx, -dy) within what the axes and bounces allow.
    void dragBy(double dx, double dy);
    // The finger lifts with a velocity (offset change per ms; zero: it stops where it is).
    void endDragging(Point velocity = {});
    // Whole drag: begin, move in steps of at most 40 points, end. False when disabled.
    bool simulateDrag(double dx, double dy, Point velocity = {});
    // Drags so that the offset becomes `offset` (clamped to what a drag allows), releasing
    // without velocity. False when disabled.
    bool simulateScrollTo(Point offset);
    // A tap on the status bar.
    void simulateScrollToTop();

    // ---- View
    void setBounds(const Rect& bounds) override;
    void layoutSubviews() override;
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;
    std::string stateDescription() const override;

  protected:
    // Called after every offset change, before scrollViewDidScroll (tables re-tile here).
    virtual void contentOffsetDidChange() {}
    // A touch that lifted without dragging, at a point in content coordinates. Return true
    // when handled; otherwise it goes up the responder chain.
    virtual bool handleTap(Point location) {
        (void)location;
        return false;
    }
    // Shared by the offset paths: sets the offset, then hooks and didScroll.
    void applyContentOffset(Point offset);
    // Stops a glide or a deceleration without their end calls.
    void stopScrolling();

  private:
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    bool bouncesHorizontally() const;
    bool bouncesVertically() const;
    Point clampToDragRange(Point p) const;
    Point clampToRest(Point p) const;
    Point pagedTarget(Point target, Point velocity) const;
    void layoutRefreshControls();

    Size contentSize_;
    EdgeInsets contentInset_;
    EdgeInsets indicatorInsets_;
    ScrollViewContentInsetAdjustmentBehavior insetBehavior_ =
        ScrollViewContentInsetAdjustmentBehavior::Automatic;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    ScrollViewIndicatorStyle indicatorStyle_ = ScrollViewIndicatorStyle::Default;
    bool delaysContentTouches_ = true;
    bool scrollsToTop_ = true;
    ScrollViewKeyboardDismissMode keyboardDismissMode_ = ScrollViewKeyboardDismissMode::None;

    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    RunLoop::TaskId glideTask_ = 0;
    RunLoop::TaskId decelerationTask_ = 0;
    Point touchLast_;
    double touchLastTime_ = 0;
    Point touchVelocity_;

    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::shared_ptr<RefreshHeader> refreshHeader_;
    std::shared_ptr<RefreshFooter> refreshFooter_;
};

}  // namespace platform::ui
