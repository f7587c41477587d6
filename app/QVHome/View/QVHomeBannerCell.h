#pragma once
// QVHomeBannerCell
// The visitor's advertising row: a paged, endlessly looping carousel of banner pictures
// that advances every 3 s, pauses while dragged, keeps its page dots in step and reports
// a tap with the banner's link and jump goal.
//
// Layout for n banners (w, h: the cell's bounds): n = 0 one default picture and no tap;
// n = 1 the banner (tag 100); n >= 2 n + 2 pictures, copies of the last and the first
// banner at either end (tags n + 99, 100, ..., n + 99, 100). Picture k sits at x = k × w.
//
// Guarantees:
//  - Main thread only. Made from its interface file ("QVHomeBannerCell", registerNib); the
//    cell is its scroller's delegate.
//  - The advance timer is made on first need and ticks on the main run loop; a fill with
//    two or more banners (re)starts it, a drag stops it and the drag's end restarts it, so
//    the next advance comes 3 s later. A tick with fewer than two pages does nothing.
//  - Scrolling onto a copy at either end jumps, without animation, to the real banner.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QVHome/Model/QVHomeRows.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

class QVCountTimeTimer;

class QVHomeBannerCell : public platform::ui::TableViewCell,
                         public platform::ui::ScrollViewDelegate {
  public:
    static constexpr const char* kReuseIdentifier = "QVHomeBannerCell";
    static constexpr const char* kDefaultImageName = "home_bannerDefault";
    static constexpr double kAdvanceInterval = 3;
    // (link, jump goal)
    using HomeBannerClickBlock =
        std::function<void(const std::string& linkUrl, std::int64_t jumpGoal)>;

    explicit QVHomeBannerCell(
        platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
        std::string reuseIdentifier = kReuseIdentifier);
    ~QVHomeBannerCell() override;
    void init() override;
    static void registerNib();
    // 152 on class 1, else ceil(198 × W).
    static double cellHeight();

    const QVHomeBannerList& bannerItems() const { return bannerItems_; }
    void setBannerItems(const QVHomeBannerList& bannerItems);
    const HomeBannerClickBlock& homeBannerClickBlock() const { return homeBannerClickBlock_; }
    void setHomeBannerClickBlock(HomeBannerClickBlock block) {
        homeBannerClickBlock_ = std::move(block);
    }

    void handleBannerTapEvent(const std::shared_ptr<platform::ui::View>& tappedView);
    void bannerChangeEvent();

    void layoutSubviews() override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView,
                                  bool willDecelerate) override;

    // Made on first use (interval 3 s).
    QVCountTimeTimer& countTimeTimer();
    const std::vector<std::shared_ptr<platform::ui::ImageView>>& bannerItemViewList() const {
        return bannerItemViewList_;
    }

    std::shared_ptr<platform::ui::ScrollView> bannerScrollView;
    std::shared_ptr<platform::ui::PageControl> bannerPageControl;

  private:
    void layoutBannerViews();

    QVHomeBannerList bannerItems_;
    std::vector<std::shared_ptr<platform::ui::ImageView>> bannerItemViewList_;
    std::unique_ptr<QVCountTimeTimer> countTimeTimer_;
    HomeBannerClickBlock homeBannerClickBlock_;
};
