/*
 * Runs pull-to-refresh headers and load-more footers as a small state machine on a scroll view.
 * Reports of offset, drag and content size changes reach the scrollView methods, which compare
 * them with the insets and move the state; beginRefreshing and endRefreshing are the direct way in
 * and out. Each subclass's setState calls its base version before refreshing its own texts or
 * pictures. The header borrows top inset only while refreshing, whereas the auto footer holds
 * bottom inset as long as it is attached and visible, so every inset added must be taken back
 * once.
 */
#include "platform/ui/Refresh.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/DateTime.h"
#include "platform/ui/ScrollView.h"

namespace platform::ui {

namespace {

template <class T>
std::weak_ptr<T> weakSelf(T* self) {
    // Needs an object already owned by a shared_ptr. Delayed tasks keep only the weak result, so a
    // pending task neither prolongs the component's life nor touches it after its end.
    return std::static_pointer_cast<T>(self->shared_from_this());
}

}  // namespace

// ---- RefreshComponent

void RefreshComponent::init() {
    View::init();
    setBackgroundColor(Color::clear());
    setAutoresizingMask(FlexibleWidth);
    prepare();
}

const char* RefreshComponent::stateName(RefreshState s) {
    switch (s) {
        case RefreshState::Idle:
            return "idle";
        case RefreshState::Pulling:
            return "pulling";
        case RefreshState::Refreshing:
            return "refreshing";
        case RefreshState::WillRefresh:
            return "will refresh";
        case RefreshState::NoMoreData:
            return "no more data";
    }
    return "?";
}

void RefreshComponent::setState(RefreshState state) {
    state_ = state;
    setNeedsLayout();
}

void RefreshComponent::beginRefreshing() {
    if (isRefreshing()) return;
    pullingPercent_ = 1;
    setState(RefreshState::Refreshing);
}

void RefreshComponent::endRefreshing() {
    // Ends any state but Idle, NoMoreData included. A second call finds Idle and so does not
    // schedule the completion again.
    if (state_ == RefreshState::Idle) return;
    setState(RefreshState::Idle);
    if (endCompletion_) {
        std::weak_ptr<RefreshComponent> weak = weakSelf(this);
        RunLoop::main().postDelayed(kSlowAnimationDuration, [weak] {
            // Both the component and its completion are looked up when the delay is over, as
            // either may be gone by then.
            if (auto self = weak.lock(); self && self->endCompletion_) self->endCompletion_();
        });
    }
}

void RefreshComponent::executeRefreshingCallback() {
    if (refreshingBlock_) {
        auto block = refreshingBlock_;  // the block may replace itself
        block();
    }
    // Comes after the block, even when the block has already ended the refresh.
    if (beginCompletion_) beginCompletion_();
}

void RefreshComponent::attachToScrollView(ScrollView* scrollView) {
    if (scrollView) {
        scrollView_ = std::static_pointer_cast<ScrollView>(scrollView->shared_from_this());
    } else {
        scrollView_.reset();
    }
}

void RefreshComponent::layoutSubviews() { placeSubviews(); }

std::string RefreshComponent::stateDescription() const { return stateName(state_); }

// ---- RefreshHeader

void RefreshHeader::prepare() {
    RefreshComponent::prepare();
    // The negative y puts the header just above the content's top edge, out of sight until the
    // content is pulled down.
    setFrame(Rect{0, -kHeight, frame().width(), kHeight});
}

void RefreshHeader::placeSubviews() {}

void RefreshHeader::attachToScrollView(ScrollView* sv) {
    RefreshComponent::attachToScrollView(sv);
    if (sv) setFrame(Rect{0, -kHeight, sv->bounds().width(), kHeight});
}

void RefreshHeader::setState(RefreshState s) {
    RefreshState old = state();
    // A repeated state must stop here, or a second Refreshing would add the top inset twice.
    if (old == s) return;
    // Stored before the inset and offset change below: if the scroll view reports those moves
    // back, checkPull sees Refreshing and returns.
    RefreshComponent::setState(s);
    auto sv = scrollView();
    if (s == RefreshState::Refreshing) {
        if (sv) {
            EdgeInsets in = sv->contentInset();
            // Remembers exactly what was added, so leaving takes back the same amount. Without a
            // scroll view it stays 0 and nothing is taken back.
            insetTopDelta_ = kHeight;
            in.top += insetTopDelta_;
            sv->setContentInset(in);
            // Scrolls to the new top, so the whole header stays in view while refreshing.
            sv->setContentOffset(Point{sv->contentOffset().x, -in.top});
        }
        std::weak_ptr<RefreshHeader> weak = weakSelf(this);
        beginTask_ = RunLoop::main().postDelayed(kFastAnimationDuration, [weak] {
            auto self = weak.lock();
            if (!self) return;
            // Forgets the id before the callback, which may end the refresh at once; the branch
            // below then does not try to cancel the task that is running.
            self->beginTask_ = 0;
            if (self->state() == RefreshState::Refreshing) self->executeRefreshingCallback();
        });
    } else if (old == RefreshState::Refreshing) {
        // An end within the short delay drops the pending callback. Left alone, it could fire
        // during a refresh begun right afterwards and run that callback a second time.
        if (beginTask_) RunLoop::main().cancel(beginTask_);
        beginTask_ = 0;
        // Taken whenever Refreshing is left, whatever state follows; the base call in
        // RefreshStateHeader::setState returns before updateTexts reads it.
        lastUpdatedTime_ = RunLoop::main().now();
        setPullingPercent(0);
        if (sv) {
            EdgeInsets in = sv->contentInset();
            in.top -= insetTopDelta_;
            sv->setContentInset(in);
            // Only content resting above the restored top is moved. With the inset back at 20, an
            // offset of -60 goes to -20, while a user reading at 300 stays there.
            if (sv->contentOffset().y < -in.top)
                sv->setContentOffset(Point{sv->contentOffset().x, -in.top});
        }
        insetTopDelta_ = 0;
    }
}

// Serves both offset and drag reports. Dragging past the header's full height arms the header as
// Pulling, dragging back disarms it, and letting go while armed starts the refresh.
void RefreshHeader::checkPull() {
    auto sv = scrollView();
    if (!sv || state() == RefreshState::Refreshing || isHidden()) return;
    double insetTop = sv->contentInset().top;
    double offsetY = sv->contentOffset().y;
    // The offset at which the content sits at its top. With inset 20 and a header 50 high, this is
    // -20: an offset of -45 gives percent 0.5, and the header arms only below -70.
    double happen = -insetTop;
    if (offsetY > happen) {
        // The content is already past its top edge, so a Pulling state left over after the drag
        // returns to Idle without a refresh.
        if (state() == RefreshState::Pulling && !sv->isDragging()) setState(RefreshState::Idle);
        setPullingPercent(0);
        return;
    }
    double pullingOffset = happen - frame().height();
    double percent = frame().height() > 0 ? (happen - offsetY) / frame().height() : 0;
    if (sv->isDragging()) {
        setPullingPercent(percent);
        if (state() == RefreshState::Idle && offsetY < pullingOffset) {
            setState(RefreshState::Pulling);
        } else if (state() == RefreshState::Pulling && offsetY >= pullingOffset) {
            setState(RefreshState::Idle);
        }
    } else if (state() == RefreshState::Pulling) {
        // The drag has ended with the header still armed; this is the release that starts the
        // refresh.
        beginRefreshing();
    } else if (percent < 1) {
        // After a release short of the threshold the percent follows the content back, so pictures
        // tied to it run backwards too.
        setPullingPercent(percent);
    }
}

void RefreshHeader::scrollViewContentSizeDidChange() {
    // Fits the width to the scroll view again but keeps the header's own height, with its bottom
    // edge at content position 0.
    if (auto sv = scrollView())
        setFrame(Rect{0, -frame().height(), sv->bounds().width(), frame().height()});
}

void RefreshHeader::scrollViewContentOffsetDidChange(Point) { checkPull(); }

void RefreshHeader::scrollViewPanStateDidChange() { checkPull(); }

// ---- RefreshStateHeader

void RefreshStateHeader::prepare() {
    RefreshHeader::prepare();
    // WillRefresh and NoMoreData get no title here; titleForState gives an empty text for them
    // until setTitle adds one.
    titles_[RefreshState::Idle] = "下拉可以刷新";
    titles_[RefreshState::Pulling] = "松开立即刷新";
    titles_[RefreshState::Refreshing] = "正在刷新数据中...";
    stateLabel_ = View::make<Label>();
    stateLabel_->setFont(Font::boldSystemFont(14));
    stateLabel_->setTextColor(Color::fromRGB(0x5A5A5A));
    stateLabel_->setTextAlignment(TextAlignment::Center);
    lastUpdatedTimeLabel_ = View::make<Label>();
    lastUpdatedTimeLabel_->setFont(Font::boldSystemFont(14));
    lastUpdatedTimeLabel_->setTextColor(Color::fromRGB(0x5A5A5A));
    lastUpdatedTimeLabel_->setTextAlignment(TextAlignment::Center);
    addSubview(stateLabel_);
    addSubview(lastUpdatedTimeLabel_);
    updateTexts();
}

void RefreshStateHeader::placeSubviews() {
    RefreshHeader::placeSubviews();
    Rect b = bounds();
    bool timeShown = !lastUpdatedTimeLabel_->isHidden();
    // With the time label hidden, the state label takes the full height and the other frame
    // shrinks to height 0.
    double h = timeShown ? b.height() / 2 : b.height();
    stateLabel_->setFrame(Rect{0, 0, b.width(), h});
    lastUpdatedTimeLabel_->setFrame(Rect{0, h, b.width(), b.height() - h});
}

void RefreshStateHeader::setTitle(const std::string& title, RefreshState s) {
    titles_[s] = title;
    updateTexts();
}

std::string RefreshStateHeader::titleForState(RefreshState s) const {
    auto it = titles_.find(s);
    return it == titles_.end() ? std::string() : it->second;
}

void RefreshStateHeader::setState(RefreshState s) {
    RefreshHeader::setState(s);
    updateTexts();
}

void RefreshStateHeader::updateTexts() {
    // The labels are made in prepare; a state change before that has nothing to fill, and prepare
    // calls this again at its end.
    if (!stateLabel_) return;
    stateLabel_->setText(titleForState(state()));
    if (auto t = lastUpdatedTime()) {
        double now = RunLoop::main().now();
        // Compares calendar days, not elapsed time: an update at 23:50 is shown with its full date
        // from midnight on. The choice is made when the text is set, not while it stays on screen.
        bool today = formatDate(*t, "yyyy-MM-dd") == formatDate(now, "yyyy-MM-dd");
        lastUpdatedTimeLabel_->setText("最后更新：" + (today ? "今天 " + formatDate(*t, "HH:mm")
                                                             : formatDate(*t, "yyyy-MM-dd HH:mm")));
    } else {
        lastUpdatedTimeLabel_->setText("最后更新：无记录");
    }
}

// ---- RefreshGifHeader

void RefreshGifHeader::prepare() {
    RefreshStateHeader::prepare();
    gifView_ = View::make<ImageView>();
    gifView_->setContentMode(ContentMode::Center);
    addSubview(gifView_);
}

void RefreshGifHeader::placeSubviews() {
    RefreshStateHeader::placeSubviews();
    Rect b = bounds();
    bool textShown = !stateLabel()->isHidden() || !lastUpdatedTimeLabel()->isHidden();
    if (textShown) {
        // Leaves the picture the space left of the centred text: a width of 320 gives 160 - 70 =
        // 90, and the Right mode puts the picture against the text.
        gifView_->setFrame(Rect{0, 0, b.width() / 2 - 70, b.height()});
        gifView_->setContentMode(ContentMode::Right);
    } else {
        gifView_->setFrame(b);
        gifView_->setContentMode(ContentMode::Center);
    }
}

void RefreshGifHeader::setImages(std::vector<ImagePtr> images, double duration, RefreshState s) {
    // Missing pictures are skipped.
    images.erase(std::remove(images.begin(), images.end(), nullptr), images.end());
    images_[s] = std::move(images);
    durations_[s] = duration;
    // Pictures for the current state show at once; those for another state wait for the change to
    // it.
    if (s == state()) applyImages();
}

void RefreshGifHeader::setImages(std::vector<ImagePtr> images, RefreshState s) {
    // Worked out before the move empties the list: 12 entries give 1.2. Null entries count here,
    // although the call below drops them.
    double d = double(images.size()) * 0.1;
    setImages(std::move(images), d, s);
}

const std::vector<ImagePtr>& RefreshGifHeader::imagesForState(RefreshState s) const {
    // The shared empty list lets a reference be returned for a state without pictures, and the
    // lookup adds no entry to images_.
    static const std::vector<ImagePtr> none;
    auto it = images_.find(s);
    return it == images_.end() ? none : it->second;
}

void RefreshGifHeader::setState(RefreshState s) {
    RefreshStateHeader::setState(s);
    applyImages();
}

// Pulling and Refreshing show their own pictures, a single one as a still and more as an
// animation. If they have none, the view keeps what it was showing.
void RefreshGifHeader::applyImages() {
    if (!gifView_) return;
    RefreshState s = state();
    const auto& imgs = imagesForState(s);
    if ((s == RefreshState::Pulling || s == RefreshState::Refreshing) && !imgs.empty()) {
        gifView_->stopAnimating();
        if (imgs.size() == 1) {
            gifView_->setImage(imgs.front());
        } else {
            gifView_->setAnimationImages(imgs);
            gifView_->setAnimationDuration(durations_[s]);
            gifView_->startAnimating();
        }
    } else if (s == RefreshState::Idle) {
        gifView_->stopAnimating();
        // Sends the unchanged percent through the setter again, because that is where the idle
        // picture is chosen.
        setPullingPercent(pullingPercent());
    }
}

void RefreshGifHeader::setPullingPercent(double p) {
    RefreshStateHeader::setPullingPercent(p);
    // Only Idle ties the picture to the pull distance; in other states this would stop the running
    // animation.
    if (!gifView_ || state() != RefreshState::Idle) return;
    const auto& imgs = imagesForState(RefreshState::Idle);
    if (imgs.empty()) return;
    gifView_->stopAnimating();
    // Maps the pull to a picture: 10 pictures at 0.35 give index 3. A percent of 1 or more ends on
    // the last picture, a negative one on the first.
    auto index = std::size_t(std::max(0.0, std::floor(double(imgs.size()) * p)));
    gifView_->setImage(imgs[std::min(index, imgs.size() - 1)]);
}

// ---- RefreshFooter

void RefreshFooter::prepare() {
    RefreshComponent::prepare();
    setFrame(Rect{0, 0, frame().width(), kHeight});
}

// ---- RefreshAutoFooter

void RefreshAutoFooter::adjustBottomInset(double delta) {
    auto sv = scrollView();
    if (!sv) return;
    // Works on the current inset by a difference, so bottom space set by the app is kept.
    EdgeInsets in = sv->contentInset();
    in.bottom += delta;
    sv->setContentInset(in);
}

void RefreshAutoFooter::attachToScrollView(ScrollView* sv) {
    // Must run before the base call drops the scroll view. A hidden footer holds no inset, so it
    // has none to give back.
    if (!sv && scrollView() && !isHidden()) adjustBottomInset(-frame().height());
    RefreshFooter::attachToScrollView(sv);
    if (sv) {
        if (!isHidden()) adjustBottomInset(frame().height());
        scrollViewContentSizeDidChange();
    }
}

void RefreshAutoFooter::setHidden(bool hidden) {
    bool was = isHidden();
    RefreshFooter::setHidden(hidden);
    // Setting the same value again must not touch the inset; it changes by one footer height only
    // on a real switch.
    if (was == hidden) return;
    if (hidden) {
        // Back to Idle, since the triggers below work from no other state once the footer is shown
        // again.
        setState(RefreshState::Idle);
        adjustBottomInset(-frame().height());
    } else {
        adjustBottomInset(frame().height());
        scrollViewContentSizeDidChange();
    }
}

void RefreshAutoFooter::setState(RefreshState s) {
    RefreshState old = state();
    if (old == s) return;
    RefreshFooter::setState(s);
    // Called directly, without the header's delay, so a block that ends the refresh itself has
    // already changed the state when this returns.
    if (s == RefreshState::Refreshing) executeRefreshingCallback();
}

void RefreshAutoFooter::scrollViewContentSizeDidChange() {
    auto sv = scrollView();
    if (!sv) return;
    // Sits right below the content; the bottom inset added on attaching makes room to scroll it
    // into view.
    setFrame(Rect{0, sv->contentSize().height, sv->bounds().width(), frame().height()});
}

void RefreshAutoFooter::scrollViewContentOffsetDidChange(Point oldOffset) {
    auto sv = scrollView();
    // A y of 0 means the footer has not been placed below any content yet, so scrolling must not
    // start a load.
    if (!sv || state() != RefreshState::Idle || !automaticallyRefresh_ || isHidden() ||
        frame().y() == 0)
        return;
    double insetTop = sv->contentInset().top, insetBottom = sv->contentInset().bottom;
    double contentH = sv->contentSize().height, viewH = sv->bounds().height();
    if (insetTop + contentH <= viewH) return;  // fits: only a released drag asks (below)
    double y = sv->contentOffset().y;
    // The offset at which the wanted share of the footer is visible. With content 1000, view 600,
    // footer 44 and bottom inset 44, a triggerPercent_ of 1 gives 400 + 44 + 44 - 44 = 444, the
    // whole footer; 0 gives 400, its top edge.
    double trigger =
        contentH - viewH + frame().height() * triggerPercent_ + insetBottom - frame().height();
    // Asks only when the offset has grown, so scrolling back up through the trigger zone starts
    // nothing.
    if (y >= trigger && y > oldOffset.y) beginRefreshing();
}

// Handles the release of a drag, including content too short to scroll, which the offset check
// leaves out. automaticallyRefresh_ is not consulted, so a drag to the end loads even with it off.
void RefreshAutoFooter::scrollViewPanStateDidChange() {
    auto sv = scrollView();
    if (!sv || state() != RefreshState::Idle || isHidden() || sv->isDragging()) return;
    double insetTop = sv->contentInset().top, insetBottom = sv->contentInset().bottom;
    double contentH = sv->contentSize().height, viewH = sv->bounds().height();
    double y = sv->contentOffset().y;
    if (insetTop + contentH <= viewH) {
        // For short content any offset beyond the resting top counts as a pull up.
        if (y > -insetTop) beginRefreshing();
    } else if (y >= contentH + insetBottom - viewH) {
        beginRefreshing();
    }
}

// ---- RefreshAutoStateFooter

void RefreshAutoStateFooter::prepare() {
    RefreshAutoFooter::prepare();
    titles_[RefreshState::Idle] = "点击或上拉加载更多";
    titles_[RefreshState::Refreshing] = "正在加载更多的数据...";
    titles_[RefreshState::NoMoreData] = "已经全部加载完毕";
    stateLabel_ = View::make<Label>();
    stateLabel_->setFont(Font::boldSystemFont(14));
    stateLabel_->setTextColor(Color::fromRGB(0x5A5A5A));
    stateLabel_->setTextAlignment(TextAlignment::Center);
    addSubview(stateLabel_);
    // The state is unchanged, so the base returns early and this only fills the new label.
    setState(state());
}

void RefreshAutoStateFooter::placeSubviews() { stateLabel_->setFrame(bounds()); }

void RefreshAutoStateFooter::setTitle(const std::string& title, RefreshState s) {
    titles_[s] = title;
    // Passing the current state again updates the text without running the callback, even while
    // refreshing.
    if (s == state()) setState(s);
}

std::string RefreshAutoStateFooter::titleForState(RefreshState s) const {
    auto it = titles_.find(s);
    return it == titles_.end() ? std::string() : it->second;
}

void RefreshAutoStateFooter::setState(RefreshState s) {
    RefreshAutoFooter::setState(s);
    if (!stateLabel_) return;
    // Reads state(), not s: the callback run by the base call may already have ended the refresh,
    // and the label must show the state that holds now.
    bool hide = refreshingTitleHidden_ && state() == RefreshState::Refreshing;
    stateLabel_->setText(hide ? std::string() : titleForState(state()));
}

}  // namespace platform::ui
