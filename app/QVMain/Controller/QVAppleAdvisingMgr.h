#pragma once
// The advert strip above the main frame's tab bar: two built-in advert images side by side,
// one strip width each, that open their advert page when tapped. The main frame hands the
// strip over (setScrollView, then setIsShowAppleBanner) when the config center turns the
// banner on.
//
// Guarantees:
//  - Main thread only. The two buttons are made once, with the manager; switching on again
//    re-places them (never duplicates them) and sets the content size to two widths.
//  - Switching off removes the strip from its superview.
//  - A swipe settles on the page its offset falls in, truncated toward zero (a stop between
//    two adverts settles on the left one).
//  - A tap opens the link (with the user's public parameters on the service's own domains,
//    then "&idfa=" and the advertising identifier) in the push message's web screen,
//    presented from the root navigation stack.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"

class QVAppleAdvisingMgr : public platform::ui::ScrollViewDelegate,
                           public std::enable_shared_from_this<QVAppleAdvisingMgr> {
  public:
    static std::shared_ptr<QVAppleAdvisingMgr> sharedInstance();

    bool isShowAppleBanner() const { return isShowAppleBanner_; }
    void setIsShowAppleBanner(bool isShowAppleBanner);
    std::shared_ptr<platform::ui::ScrollView> scrollView() const { return scrollView_.lock(); }
    void setScrollView(const std::shared_ptr<platform::ui::ScrollView>& scrollView);

    const std::vector<std::string>& appleBannerImageNames() const { return imageNames_; }
    const std::vector<std::string>& appleBannerImageUrls() const { return imageUrls_; }
    const std::vector<std::shared_ptr<platform::ui::Button>>& appleAdviseButtonList() const {
        return buttons_;
    }

    void handleShowAdvisingEvent(platform::ui::Control& sender);
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;

    // The request the advert page is opened with.
    static platform::ui::URLRequest advertRequestForLink(const std::string& link);

  private:
    QVAppleAdvisingMgr();
    void makeButtons();

    bool isShowAppleBanner_ = false;
    std::weak_ptr<platform::ui::ScrollView> scrollView_;
    std::vector<std::string> imageNames_;
    std::vector<std::string> imageUrls_;
    std::vector<std::shared_ptr<platform::ui::Button>> buttons_;
};
