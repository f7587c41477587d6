#pragma once
// Pull-to-refresh header and load-more footer attached to a scroll view
// (ScrollView::setRefreshHeader / setRefreshFooter).
//
// Guarantees:
//  - Main thread only. A component knows its scroll view weakly; the scroll view owns it.
//  - States: Idle 1, Pulling 2 (dragged past the trigger point), Refreshing 3,
//    WillRefresh 4, NoMoreData 5 (the footer's end of list).
//  - Header: while the user drags it goes Idle -> Pulling once the content is pulled
//    down by more than the header's height below the top inset, and back when pushed up
//    again. Releasing while Pulling, or beginRefreshing(), enters Refreshing: the top inset
//    grows by the header height, the offset moves to show the header, and the refreshing
//    block runs kFastAnimationDuration later on the run loop clock (only if still
//    refreshing then). endRefreshing() goes back to Idle: the inset is restored at once,
//    the offset follows when it is past the new top, and the end block runs
//    kSlowAnimationDuration later.
//  - Automatic footer: while attached and shown it adds its height to the bottom inset and
//    sits below the content. In Idle it begins refreshing by itself when the user scrolls
//    down to the end of content longer than the view, or releases a drag at the end (or,
//    when the content is shorter than the view, releases a drag that was not a pull down).
//    Its refreshing block runs at once. A hidden footer, or one in NoMoreData, asks
//    nothing. Hiding a footer returns it to Idle.
//  - Operations on a component that has no scroll view only change its state.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace platform::ui {

class ScrollView;

enum class RefreshState { Idle = 1, Pulling = 2, Refreshing = 3, WillRefresh = 4, NoMoreData = 5 };

class RefreshComponent : public View {
  public:
    using RefreshingBlock = std::function<void()>;
    static constexpr double kFastAnimationDuration = 0.25;
    static constexpr double kSlowAnimationDuration = 0.4;

    void init() override;

    void setRefreshingBlock(RefreshingBlock block) { refreshingBlock_ = std::move(block); }
    void setBeginRefreshingCompletionBlock(std::function<void()> b) {
        beginCompletion_ = std::move(b);
    }
    void setEndRefreshingCompletionBlock(std::function<void()> b) { endCompletion_ = std::move(b); }

    RefreshState state() const { return state_; }
    virtual void setState(RefreshState state);
    bool isRefreshing() const {
        return state_ == RefreshState::Refreshing || state_ == RefreshState::WillRefresh;
    }
    void beginRefreshing();
    void endRefreshing();
    // 0 when hidden behind the content, 1 when fully pulled into view.
    double pullingPercent() const { return pullingPercent_; }
    virtual void setPullingPercent(double p) { pullingPercent_ = p; }
    std::shared_ptr<ScrollView> scrollView() const { return scrollView_.lock(); }

    // Called by the scroll view.
    virtual void attachToScrollView(ScrollView* scrollView);
    virtual void scrollViewContentOffsetDidChange(Point oldOffset) { (void)oldOffset; }
    virtual void scrollViewContentSizeDidChange() {}
    virtual void scrollViewPanStateDidChange() {}

    void layoutSubviews() override;
    std::string stateDescription() const override;

  protected:
    // Builds the parts; subclasses call the base first.
    virtual void prepare() {}
    // Places the parts in the current bounds.
    virtual void placeSubviews() {}
    void executeRefreshingCallback();
    static const char* stateName(RefreshState s);

    std::weak_ptr<ScrollView> scrollView_;

  private:
    RefreshState state_ = RefreshState::Idle;
    double pullingPercent_ = 0;
    RefreshingBlock refreshingBlock_;
    std::function<void()> beginCompletion_, endCompletion_;
};

// ---- Header

class RefreshHeader : public RefreshComponent {
  public:
    static constexpr double kHeight = 54;

    // Makes a header of class T (RefreshHeader or a subclass) with the block.
    template <class T = RefreshHeader>
    static std::shared_ptr<T> headerWithRefreshingBlock(RefreshingBlock block) {
        auto h = View::make<T>();
        h->setRefreshingBlock(std::move(block));
        return h;
    }

    void setState(RefreshState state) override;
    std::optional<double> lastUpdatedTime() const { return lastUpdatedTime_; }

    void attachToScrollView(ScrollView* scrollView) override;
    void scrollViewContentOffsetDidChange(Point oldOffset) override;
    void scrollViewContentSizeDidChange() override;
    void scrollViewPanStateDidChange() override;

  protected:
    void prepare() override;
    void placeSubviews() override;

  private:
    void checkPull();
    double insetTopDelta_ = 0;
    std::optional<double> lastUpdatedTime_;
    RunLoop::TaskId beginTask_ = 0;
};

// A header with a state text and a last-updated text.
class RefreshStateHeader : public RefreshHeader {
  public:
    std::shared_ptr<Label> stateLabel() const { return stateLabel_; }
    std::shared_ptr<Label> lastUpdatedTimeLabel() const { return lastUpdatedTimeLabel_; }
    void setTitle(const std::string& title, RefreshState state);
    std::string titleForState(RefreshState state) const;
    void setState(RefreshState state) override;

  protected:
    void prepare() override;
    void placeSubviews() override;

  private:
    void updateTexts();
    std::shared_ptr<Label> stateLabel_;
    std::shared_ptr<Label> lastUpdatedTimeLabel_;
    std::map<RefreshState, std::string> titles_;
};

// A header that plays a picture sequence per state: Idle and Pulling show the frame for
// the pull distance, Refreshing loops the whole sequence.
class RefreshGifHeader : public RefreshStateHeader {
  public:
    std::shared_ptr<ImageView> gifView() const { return gifView_; }
    void setImages(std::vector<ImagePtr> images, double duration, RefreshState state);
    // Duration: 0.1 s per picture.
    void setImages(std::vector<ImagePtr> images, RefreshState state);
    const std::vector<ImagePtr>& imagesForState(RefreshState state) const;
    void setState(RefreshState state) override;
    void setPullingPercent(double p) override;

  protected:
    void prepare() override;
    void placeSubviews() override;

  private:
    void applyImages();
    std::shared_ptr<ImageView> gifView_;
    std::map<RefreshState, std::vector<ImagePtr>> images_;
    std::map<RefreshState, double> durations_;
};

// ---- Footer

class RefreshFooter : public RefreshComponent {
  public:
    static constexpr double kHeight = 44;

    template <class T = RefreshFooter>
    static std::shared_ptr<T> footerWithRefreshingBlock(RefreshingBlock block) {
        auto f = View::make<T>();
        f->setRefreshingBlock(std::move(block));
        return f;
    }

    void endRefreshingWithNoMoreData() { setState(RefreshState::NoMoreData); }
    void resetNoMoreData() { setState(RefreshState::Idle); }

  protected:
    void prepare() override;
};

// Asks for more by itself when the list is scrolled to its end.
class RefreshAutoFooter : public RefreshFooter {
  public:
    bool isAutomaticallyRefresh() const { return automaticallyRefresh_; }
    void setAutomaticallyRefresh(bool v) { automaticallyRefresh_ = v; }
    double triggerAutomaticallyRefreshPercent() const { return triggerPercent_; }
    void setTriggerAutomaticallyRefreshPercent(double p) { triggerPercent_ = p; }

    void setHidden(bool hidden) override;
    void setState(RefreshState state) override;
    void attachToScrollView(ScrollView* scrollView) override;
    void scrollViewContentOffsetDidChange(Point oldOffset) override;
    void scrollViewContentSizeDidChange() override;
    void scrollViewPanStateDidChange() override;

  private:
    void adjustBottomInset(double delta);
    bool automaticallyRefresh_ = true;
    double triggerPercent_ = 1.0;
};

// An automatic footer with a plain text title per state.
class RefreshAutoStateFooter : public RefreshAutoFooter {
  public:
    std::shared_ptr<Label> stateLabel() const { return stateLabel_; }
    void setTitle(const std::string& title, RefreshState state);
    std::string titleForState(RefreshState state) const;
    bool isRefreshingTitleHidden() const { return refreshingTitleHidden_; }
    void setRefreshingTitleHidden(bool v) {
        refreshingTitleHidden_ = v;
        setState(state());
    }
    void setState(RefreshState state) override;

  protected:
    void prepare() override;
    void placeSubviews() override;

  private:
    std::shared_ptr<Label> stateLabel_;
    std::map<RefreshState, std::string> titles_;
    bool refreshingTitleHidden_ = false;
};

}  // namespace platform::ui
