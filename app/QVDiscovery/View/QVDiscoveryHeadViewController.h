#pragma once
// QVDiscoveryHeadViewController
// The discovery tab's banner head: a strip as wide as the head that pages by whole widths,
// advances by itself every 3 seconds and loops endlessly both ways; the dots show the banner
// in view. For n >= 2 banners the strip holds a copy of the last banner, the n banners and a
// copy of the first (views tagged 100 + the banner's index); one banner is one view; none is
// one placeholder without tap. A tap hands the banner's record to the click block.
//
// Every opening of the timer starts a fresh 3-second interval. Neither the timer nor its
// tick keeps the head alive. Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "QVBaseLib/QVUtils/QVCountTimeTimer.h"
#include "QVDiscovery/Model/QVDiscoveryRequests.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

inline constexpr double KQVDiscoveryBannerInterval = 3;
inline constexpr const char KQVDiscoveryBannerPlaceholder[] = "discovery_banner_default";

class QVDiscoveryHeadViewController : public platform::ui::ViewController,
                                      public platform::ui::ScrollViewDelegate {
  public:
    using BannerClickBlock = std::function<void(const std::shared_ptr<QVDiscoveryBannerItem>&)>;

    ~QVDiscoveryHeadViewController() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    const QVDiscoveryBannerItemList& bannerItems() const { return bannerItems_; }
    void setBannerItems(QVDiscoveryBannerItemList items);
    const BannerClickBlock& discoveryBannerClickBlock() const { return discoveryBannerClickBlock_; }
    void setDiscoveryBannerClickBlock(BannerClickBlock block) {
        discoveryBannerClickBlock_ = std::move(block);
    }
    void handleSetCountTimeTimerIsOpen(bool isOpen);
    void handleSetBannerScrollviewContentOffset(double width);
    void handleResetBannerScrollviewPosition();
    void bannerChangeEvent();
    void handleBannerTapEvent(long tag);

    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

    std::shared_ptr<platform::ui::ScrollView> bannerScrollView() const { return bannerScrollView_; }
    std::shared_ptr<platform::ui::PageControl> bannerPageControl() const {
        return bannerPageControl_;
    }
    const std::vector<std::shared_ptr<platform::ui::ImageView>>& bannerItemViewList() const {
        return bannerItemViewList_;
    }
    QVCountTimeTimer& countTimeTimer();

  private:
    std::shared_ptr<platform::ui::ImageView> makeBannerView(long index);
    void layoutBannerViews();

    QVDiscoveryBannerItemList bannerItems_;
    BannerClickBlock discoveryBannerClickBlock_;
    std::vector<std::shared_ptr<platform::ui::ImageView>> bannerItemViewList_;
    std::unique_ptr<QVCountTimeTimer> countTimeTimer_;
    std::shared_ptr<platform::ui::ScrollView> bannerScrollView_;
    std::shared_ptr<platform::ui::PageControl> bannerPageControl_;
};
