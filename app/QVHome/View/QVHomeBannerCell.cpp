/*
 * Fills the banner row and keeps it looping. setBannerItems rebuilds the pictures, sizes the
 * scroller and starts the timer; a tick runs bannerChangeEvent, which scrolls one picture on, and
 * scrollViewDidScroll turns the offset back into a page and leaves the end copies. The offset, the
 * page dots and bannerItems_ must therefore agree: with two or more banners, page p is picture p +
 * 1. init has to run before a fill, since it makes the scroller and the page dots.
 */
#include "QVHome/View/QVHomeBannerCell.h"

#include <cmath>

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVBaseUI/QVCommon/QVBaseUICommon.h"
#include "QVBaseUI/QVCommon/QVColor.h"
#include "QVBaseUI/QVImageLoader.h"
#include "QVHome/Model/QVHomeRecords.h"
#include "platform/media/Image.h"
#include "platform/ui/Gestures.h"

using namespace platform::ui;

namespace {
// A picture's tag: 100 plus the index of the banner it shows.
constexpr long kBannerTagBase = 100;
}  // namespace

QVHomeBannerCell::QVHomeBannerCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

// Tests the field directly: countTimeTimer() would make a timer just to stop it, and
// shared_from_this() inside it throws once the cell is being destroyed.
QVHomeBannerCell::~QVHomeBannerCell() {
    if (countTimeTimer_) countTimeTimer_->setIsOpen(false);
}

// The interface file: the paged scroller over the whole row, the page dots centred at
// its bottom.
void QVHomeBannerCell::init() {
    TableViewCell::init();
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setFrame(Rect{0, 0, QVDeviceInfo::screenWidth(), cellHeight()});
    auto content = contentView();
    content->setFrame(bounds());
    bannerScrollView = View::make<ScrollView>(content->bounds());
    bannerScrollView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    bannerScrollView->setPagingEnabled(true);
    bannerScrollView->setShowsHorizontalScrollIndicator(false);
    bannerScrollView->setAccessibilityIdentifier("homeBannerScrollView");
    content->addSubview(bannerScrollView);
    bannerPageControl =
        View::make<PageControl>(Rect{0, bounds().size.height - 20, bounds().size.width, 20});
    bannerPageControl->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
    bannerPageControl->setAccessibilityIdentifier("homeBannerPageControl");
    bannerPageControl->setCurrentPageIndicatorTintColor(QVColor::colorWithValue(0xFFC8A556));
    content->addSubview(bannerPageControl);
    // Shares the cell's ownership while pointing at its ScrollViewDelegate base. This has to wait
    // for init, as shared_from_this() does not work in the constructor.
    std::shared_ptr<ScrollViewDelegate> self(
        std::static_pointer_cast<QVHomeBannerCell>(shared_from_this()),
        static_cast<ScrollViewDelegate*>(this));
    bannerScrollView->setDelegate(self);
}

void QVHomeBannerCell::registerNib() {
    if (QVBaseUICommon::hasNib(kReuseIdentifier)) return;
    QVBaseUICommon::registerNib(kReuseIdentifier, [] {
        return std::vector<std::shared_ptr<View>>{View::make<QVHomeBannerCell>()};
    });
}

double QVHomeBannerCell::cellHeight() {
    if (QVDeviceInfo::deviceScreenSizeType() == KQVDeviceScreenSize4S) return 152;
    return std::ceil(198 * QVDeviceInfo::uiScaleForWidth());
}

QVCountTimeTimer& QVHomeBannerCell::countTimeTimer() {
    if (!countTimeTimer_) {
        countTimeTimer_ = std::make_unique<QVCountTimeTimer>();
        countTimeTimer_->setTimeInterval(kAdvanceInterval);
        // The cell owns the timer and the timer holds this block, so a strong capture would be a
        // cycle keeping both alive.
        std::weak_ptr<QVHomeBannerCell> weak =
            std::static_pointer_cast<QVHomeBannerCell>(shared_from_this());
        countTimeTimer_->setCountTimeCallBackBlock([weak](QVCountTimeTimer&, double) {
            if (auto self = weak.lock()) self->bannerChangeEvent();
        });
    }
    return *countTimeTimer_;
}

void QVHomeBannerCell::setBannerItems(const QVHomeBannerList& bannerItems) {
    // Stored first, because addBannerView below reads its banner from this list by index.
    bannerItems_ = bannerItems;
    for (const auto& view : bannerItemViewList_) view->removeFromSuperview();
    bannerItemViewList_.clear();

    const long n = static_cast<long>(bannerItems_.size());
    std::weak_ptr<QVHomeBannerCell> weak =
        std::static_pointer_cast<QVHomeBannerCell>(shared_from_this());
    auto addBannerView = [&](long index) {
        auto view = View::make<ImageView>();
        view->setTag(kBannerTagBase + index);
        view->setContentMode(ContentMode::ScaleAspectFill);
        view->setClipsToBounds(true);
        view->setUserInteractionEnabled(true);
        view->setAccessibilityIdentifier("homeBanner" + std::to_string(index));
        const auto& item = bannerItems_[static_cast<std::size_t>(index)];
        QVImageLoader::setImageWithURL(view, item ? item->imageUrl : std::string(),
                                       kDefaultImageName);
        std::weak_ptr<ImageView> weakView = view;
        view->addGestureRecognizer(
            std::make_shared<TapGestureRecognizer>([weak, weakView](GestureRecognizer&) {
                auto self = weak.lock();
                auto tapped = weakView.lock();
                if (self && tapped) self->handleBannerTapEvent(tapped);
            }));
        bannerScrollView->addSubview(view);
        bannerItemViewList_.push_back(view);
    };
    if (n == 0) {
        auto view = View::make<ImageView>();
        view->setImage(platform::media::Image::named(kDefaultImageName));
        view->setContentMode(ContentMode::ScaleAspectFill);
        view->setClipsToBounds(true);
        bannerScrollView->addSubview(view);
        bannerItemViewList_.push_back(view);
    } else if (n == 1) {
        addBannerView(0);
    } else {
        // Three banners give the order 2, 0, 1, 2, 0. A copy carries its banner's own tag, so a
        // tap on it reports that same banner.
        addBannerView(n - 1);
        for (long i = 0; i < n; ++i) addBannerView(i);
        addBannerView(0);
    }
    // Zero pages for a lone banner or none makes bannerChangeEvent return at once, even when the
    // timer of an earlier fill still ticks.
    bannerPageControl->setNumberOfPages(n >= 2 ? n : 0);
    layoutBannerViews();
    if (n >= 2) {
        countTimeTimer().setIsOpen(true);
        // Picture 0 is the copy of the last banner, so the row opens one width in, on the first
        // banner. layoutBannerViews has to come before, as it sets the content size this offset
        // lies in.
        bannerScrollView->setContentOffset(Point{bounds().size.width, 0}, false);
    }
}

void QVHomeBannerCell::layoutBannerViews() {
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    for (std::size_t k = 0; k < bannerItemViewList_.size(); ++k)
        bannerItemViewList_[k]->setFrame(Rect{static_cast<double>(k) * w, 0, w, h});
    bannerScrollView->setContentSize(Size{static_cast<double>(bannerItemViewList_.size()) * w, h});
}

void QVHomeBannerCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    layoutBannerViews();
}

void QVHomeBannerCell::bannerChangeEvent() {
    if (bannerPageControl->numberOfPages() <= 1) return;
    const double w = bounds().size.width;
    // Page p is picture p + 1, so the next one is p + 2. With three banners, page 2 scrolls to
    // picture 4, the copy of the first, and scrollViewDidScroll then moves to picture 1.
    bannerScrollView->setContentOffset(
        Point{static_cast<double>(bannerPageControl->currentPage() + 2) * w, 0}, true);
}

void QVHomeBannerCell::scrollViewDidScroll(ScrollView& scrollView) {
    const long n = static_cast<long>(bannerItems_.size());
    const double w = frame().size.width;
    if (n <= 0 || w <= 0) return;
    const double x = scrollView.contentOffset().x;
    // With three banners 375 wide, x = 1500 gives k = 4, hence page 0 and offset 375; x = 0 gives
    // page 2 and offset 1125. Between 0 and 375 the dots already show the last page, but the jump
    // waits until the copy is fully in view.
    const long k = static_cast<long>(std::floor(x / w));
    if (k == 0) {
        if (x <= 0) scrollView.setContentOffset(Point{static_cast<double>(n) * w, 0}, false);
        bannerPageControl->setCurrentPage(n - 1);
    } else if (k == n + 1) {
        bannerPageControl->setCurrentPage(0);
        scrollView.setContentOffset(Point{w, 0}, false);
    } else {
        bannerPageControl->setCurrentPage(k - 1);
    }
}

void QVHomeBannerCell::scrollViewWillBeginDragging(ScrollView&) {
    countTimeTimer().setIsOpen(false);
}

void QVHomeBannerCell::scrollViewDidEndDragging(ScrollView&, bool) {
    countTimeTimer().setIsOpen(true);
}

void QVHomeBannerCell::handleBannerTapEvent(const std::shared_ptr<View>& tappedView) {
    if (!tappedView) return;
    const long n = static_cast<long>(bannerItems_.size());
    const long tag = tappedView->tag();
    // Three banners accept tags 100 to 102; the check keeps the index below within the list.
    if (tag < kBannerTagBase || tag >= n + kBannerTagBase) return;
    const auto& item = bannerItems_[static_cast<std::size_t>(tag - kBannerTagBase)];
    if (item && homeBannerClickBlock_) homeBannerClickBlock_(item->linkUrl, item->jumpGoal);
}
