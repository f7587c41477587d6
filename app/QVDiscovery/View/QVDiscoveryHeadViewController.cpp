/*
 * Runs a paging strip of banner pictures that seems endless. setBannerItems rebuilds the views,
 * with a copy of the far banner at each end when there are two or more, and parks the strip on the
 * first real one. A timer tick or a finger then moves the strip, and scrollViewDidScroll reads the
 * offset, swaps a copy for its original and sets the dots. The page control's current page is thus
 * the shared record of where the strip stands; the next tick and a resize compute their offsets
 * from it.
 */
#include "QVDiscovery/View/QVDiscoveryHeadViewController.h"

#include <cmath>

#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVImageLoader.h"
#include "platform/media/Image.h"
#include "platform/ui/Gestures.h"

using namespace platform::ui;

namespace {

// Tag minus this base is the index into bannerItems_, so tag 102 means bannerItems_[2].
constexpr long kDiscoveryBannerTagBase = 100;

}  // namespace

// Reads the field instead of calling countTimeTimer(), which would build a missing timer and call
// shared_from_this() during destruction, where it throws std::bad_weak_ptr.
QVDiscoveryHeadViewController::~QVDiscoveryHeadViewController() {
    if (countTimeTimer_) countTimeTimer_->setIsOpen(false);
}

void QVDiscoveryHeadViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(QVColor::colorWithValue(0xFF373737));
    root->setAccessibilityIdentifier("discoveryHeadView");
    bannerScrollView_ = View::make<ScrollView>(root->bounds());
    bannerScrollView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    bannerScrollView_->setPagingEnabled(true);
    bannerScrollView_->setShowsHorizontalScrollIndicator(false);
    bannerScrollView_->setAccessibilityIdentifier("discoveryBannerScrollView");
    // The delegate is held weakly, so the scroll view, itself owned by the head, forms no
    // ownership cycle with it.
    bannerScrollView_->setDelegate(std::static_pointer_cast<ScrollViewDelegate>(
        std::static_pointer_cast<QVDiscoveryHeadViewController>(shared_from_this())));
    root->addSubview(bannerScrollView_);
    const auto b = root->bounds();
    // The dots start 24 above the bottom and are 20 high, which leaves 4 points free below them.
    bannerPageControl_ = View::make<PageControl>(Rect{0, b.height() - 24, b.width(), 20});
    bannerPageControl_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    bannerPageControl_->setAccessibilityIdentifier("discoveryBannerPageControl");
    root->addSubview(bannerPageControl_);
}

// Builds the timer on first use. shared_from_this() needs the head to be owned by a shared_ptr
// already, so this must not run in a constructor.
QVCountTimeTimer& QVDiscoveryHeadViewController::countTimeTimer() {
    if (!countTimeTimer_) {
        countTimeTimer_ = std::make_unique<QVCountTimeTimer>();
        countTimeTimer_->setTimeInterval(KQVDiscoveryBannerInterval);
        countTimeTimer_->setIsTimerLoopRepeate(true);
        std::weak_ptr<QVDiscoveryHeadViewController> weak =
            std::static_pointer_cast<QVDiscoveryHeadViewController>(shared_from_this());
        countTimeTimer_->setCountTimeCallBackBlock([weak](QVCountTimeTimer&, double) {
            if (auto head = weak.lock()) head->bannerChangeEvent();
        });
    }
    return *countTimeTimer_;
}

// Takes the banner's index, not the view's place in the strip, so a copy at either end carries the
// same tag and picture as its original and a tap on it yields the same record.
std::shared_ptr<ImageView> QVDiscoveryHeadViewController::makeBannerView(long index) {
    auto imageView = View::make<ImageView>();
    imageView->setContentMode(ContentMode::ScaleAspectFill);
    imageView->setClipsToBounds(true);
    imageView->setTag(kDiscoveryBannerTagBase + index);
    imageView->setUserInteractionEnabled(true);
    imageView->setAccessibilityIdentifier("discoveryBanner" + std::to_string(index));
    std::weak_ptr<QVDiscoveryHeadViewController> weak =
        std::static_pointer_cast<QVDiscoveryHeadViewController>(shared_from_this());
    const long tag = kDiscoveryBannerTagBase + index;
    imageView->addGestureRecognizer(
        std::make_shared<TapGestureRecognizer>([weak, tag](GestureRecognizer&) {
            if (auto head = weak.lock()) head->handleBannerTapEvent(tag);
        }));
    // The index must lie within bannerItems_; a null record is allowed and loads with an empty
    // URL.
    const auto& item = bannerItems_[static_cast<std::size_t>(index)];
    QVImageLoader::setImageWithURL(imageView, item ? item->imageUrl : std::string(),
                                   KQVDiscoveryBannerPlaceholder);
    return imageView;
}

void QVDiscoveryHeadViewController::setBannerItems(QVDiscoveryBannerItemList items) {
    // Forces the view to load, because viewDidLoad creates the scroll view and page control used
    // below.
    view();
    bannerItems_ = std::move(items);
    for (auto& old : bannerItemViewList_) old->removeFromSuperview();
    bannerItemViewList_.clear();
    const long n = static_cast<long>(bannerItems_.size());
    if (n <= 1) {
        for (long i = 0; i < n; ++i) bannerItemViewList_.push_back(makeBannerView(i));
    } else {
        // Three banners give the views 2, 0, 1, 2, 0: paging past either end first shows a copy,
        // which looks the same as the banner the strip then jumps to.
        bannerItemViewList_.push_back(makeBannerView(n - 1));
        for (long i = 0; i < n; ++i) bannerItemViewList_.push_back(makeBannerView(i));
        bannerItemViewList_.push_back(makeBannerView(0));
    }
    for (auto& v : bannerItemViewList_) bannerScrollView_->addSubview(v);
    // Zero pages for a single banner also makes bannerChangeEvent return without moving the strip.
    bannerPageControl_->setNumberOfPages(n >= 2 ? n : 0);
    if (n == 0) {
        auto placeholder = View::make<ImageView>();
        placeholder->setContentMode(ContentMode::ScaleAspectFill);
        placeholder->setImage(platform::media::Image::named(KQVDiscoveryBannerPlaceholder));
        bannerScrollView_->addSubview(placeholder);
        // Listed with the banner views so that layoutBannerViews sizes it and the next
        // setBannerItems removes it.
        bannerItemViewList_.push_back(placeholder);
    }
    const double w = view()->bounds().width();
    if (n >= 2) {
        countTimeTimer().setIsOpen(true);
        bannerPageControl_->setCurrentPage(0);
        // View 0 is the copy of the last banner, so the first banner stands one width in.
        bannerScrollView_->setContentOffset(Point{w, 0}, false);
    }
    // The new views were made without a frame and get their place here.
    layoutBannerViews();
}

void QVDiscoveryHeadViewController::viewWillLayoutSubviews() {
    ViewController::viewWillLayoutSubviews();
    layoutBannerViews();
}

// The head's view is not a child screen's: whoever resizes it lays the strip out too.
void QVDiscoveryHeadViewController::layoutBannerViews() {
    const double w = view()->bounds().width();
    const double h = view()->bounds().height();
    // Three banners at width 375 make five views and a content width of 1875.
    bannerScrollView_->setContentSize(Size{static_cast<double>(bannerItemViewList_.size()) * w, h});
    for (std::size_t i = 0; i < bannerItemViewList_.size(); ++i)
        bannerItemViewList_[i]->setFrame(Rect{static_cast<double>(i) * w, 0, w, h});
}

// Stops or resumes the head as a whole: ticks, dragging and scroll callbacks. With the delegate
// gone, offset changes no longer reach scrollViewDidScroll, so the current page holds still until
// handleSetBannerScrollviewContentOffset restores the strip from it.
void QVDiscoveryHeadViewController::handleSetCountTimeTimerIsOpen(bool isOpen) {
    countTimeTimer().setIsOpen(isOpen);
    bannerScrollView_->setScrollEnabled(isOpen);
    if (isOpen)
        bannerScrollView_->setDelegate(std::static_pointer_cast<ScrollViewDelegate>(
            std::static_pointer_cast<QVDiscoveryHeadViewController>(shared_from_this())));
    else
        bannerScrollView_->setDelegate(std::weak_ptr<ScrollViewDelegate>());
}

// Puts the strip back on the current banner for a new width. The frames and content size are
// renewed first, then page 2 at width 375 goes to 3 * 375 = 1125, one view further because of the
// leading copy.
void QVDiscoveryHeadViewController::handleSetBannerScrollviewContentOffset(double width) {
    layoutBannerViews();
    if (bannerItems_.size() < 2) return;
    bannerScrollView_->setContentOffset(
        Point{static_cast<double>(bannerPageControl_->currentPage() + 1) * width, 0}, false);
}

void QVDiscoveryHeadViewController::handleResetBannerScrollviewPosition() {
    const double w = view()->bounds().width();
    // Content wider than one page means there are copies, so the first banner is at one width; a
    // lone view stays where it is.
    if (bannerScrollView_->contentSize().width > w)
        bannerScrollView_->setContentOffset(Point{w, 0}, false);
}

// One step forward: page p is shown by view p + 1, so the next is view p + 2. From the last of
// three banners that is view 4, the copy of the first, and scrollViewDidScroll then jumps back to
// view 1.
void QVDiscoveryHeadViewController::bannerChangeEvent() {
    if (bannerPageControl_->numberOfPages() <= 1) return;
    const double w = view()->bounds().width();
    bannerScrollView_->setContentOffset(
        Point{static_cast<double>(bannerPageControl_->currentPage() + 2) * w, 0}, true);
}

void QVDiscoveryHeadViewController::handleBannerTapEvent(long tag) {
    const long n = static_cast<long>(bannerItems_.size());
    const long index = tag - kDiscoveryBannerTagBase;
    // Drops tags outside the current list, which also keeps the cast to an unsigned index below
    // valid.
    if (index < 0 || index >= n || !discoveryBannerClickBlock_) return;
    discoveryBannerClickBlock_(bannerItems_[static_cast<std::size_t>(index)]);
}

// Turns the offset into a view number by truncation. With three banners at width 375, offset 1125
// is view 3 and page 2, while 1124 is already view 2 and page 1: leftwards the dot changes as the
// move starts, rightwards when it arrives.
void QVDiscoveryHeadViewController::scrollViewDidScroll(ScrollView& scrollView) {
    const double w = std::trunc(view()->bounds().width());
    const long n = static_cast<long>(bannerItems_.size());
    if (n == 0 || w <= 0) return;
    const double x = scrollView.contentOffset().x;
    const long p = static_cast<long>(x / w);
    if (p == 0) {
        // The dot shows the last banner as soon as the leading copy comes into view, but the jump
        // waits until that copy fills the head; jumping earlier would be visible.
        if (x <= 0) scrollView.setContentOffset(Point{static_cast<double>(n) * w, 0}, false);
        bannerPageControl_->setCurrentPage(n - 1);
    } else if (p == n + 1) {
        // The trailing copy of the first banner has reached the left edge, so the unanimated jump
        // to the original shows no change. At one width the offset reads as view 1 and page 0, so
        // a callback for the jump itself settles on the same dot.
        scrollView.setContentOffset(Point{w, 0}, false);
        bannerPageControl_->setCurrentPage(0);
    } else {
        bannerPageControl_->setCurrentPage(p - 1);
    }
}

// Stops the ticks so that none pages the strip under the finger.
void QVDiscoveryHeadViewController::scrollViewWillBeginDragging(ScrollView&) {
    countTimeTimer().setIsOpen(false);
}

// The strip has come to rest after a swipe, so automatic paging starts again with a full interval.
void QVDiscoveryHeadViewController::scrollViewDidEndDecelerating(ScrollView&) {
    countTimeTimer().setIsOpen(true);
}
