/*
 * Runs a two-page advert strip inside a scroll view that the caller supplies. The buttons are
 * built once with the shared manager, and switching the banner on sizes them to the strip and
 * attaches them. Image names, links and buttons are matched by index, and a button's tag carries
 * that index to the tap handler. A tap turns the link into a web request and presents the screen
 * that the application's registered factory makes from it.
 */
#include "QVMain/Controller/QVAppleAdvisingMgr.h"

#include <cmath>

#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVBuildSettings.h"
#include "QVMain/AppDelegate.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/UUID.h"
#include "platform/media/Image.h"
#include "platform/ui/Screen.h"

namespace {
// The own site's advert page lives under the web root of the chosen environment.
std::string ownSiteAdvertLink() {
    std::string root = QVBaseLibCommon::baseH5URL();
    std::string path = KQVAppleAdvertOwnSitePath;
    // Drops one slash when both sides have one, so a root ending in "/" and a path "/a" join with
    // a single "/". If neither side has one, none is added.
    if (!root.empty() && root.back() == '/' && !path.empty() && path.front() == '/')
        path.erase(0, 1);
    return root + path;
}
}  // namespace

std::shared_ptr<QVAppleAdvisingMgr> QVAppleAdvisingMgr::sharedInstance() {
    return platform::sharedInstance<QVAppleAdvisingMgr>("QVAppleAdvisingMgr", [] {
        std::shared_ptr<QVAppleAdvisingMgr> mgr(new QVAppleAdvisingMgr());
        // Must follow construction: weak_from_this() is empty until a shared_ptr owns the object,
        // so buttons made in the constructor would never reach the manager.
        mgr->makeButtons();
        return mgr;
    });
}

QVAppleAdvisingMgr::QVAppleAdvisingMgr()
    : imageNames_{"appleAd01.jpg", "appleAd02.jpg"},
      imageUrls_{ownSiteAdvertLink(), KQVAppleAdvertCinemaGuideURL} {}

void QVAppleAdvisingMgr::makeButtons() {
    // The manager owns the buttons and they hold this handler, so a strong capture would form a
    // cycle.
    std::weak_ptr<QVAppleAdvisingMgr> weak = weak_from_this();
    for (std::size_t i = 0; i < imageUrls_.size(); ++i) {
        auto button = platform::ui::Button::buttonWithType(platform::ui::ButtonType::Custom);
        button->setTag(static_cast<long>(i));
        button->setAccessibilityIdentifier("appleAdvise" + std::to_string(i));
        button->addTarget(
            [weak](platform::ui::Control& sender) {
                if (auto self = weak.lock()) self->handleShowAdvisingEvent(sender);
            },
            platform::ui::ControlEventTouchUpInside);
        buttons_.push_back(button);
    }
}

void QVAppleAdvisingMgr::setScrollView(
    const std::shared_ptr<platform::ui::ScrollView>& scrollView) {
    scrollView_ = scrollView;
}

void QVAppleAdvisingMgr::setIsShowAppleBanner(bool isShowAppleBanner) {
    // The flag is stored even when no strip is set or it has been destroyed, so it doesn't prove
    // that a banner is on screen.
    isShowAppleBanner_ = isShowAppleBanner;
    auto strip = scrollView_.lock();
    if (!strip) return;
    if (!isShowAppleBanner) {
        strip->removeFromSuperview();
        return;
    }
    // This unhides the strip but doesn't put it back in a superview; after a switch-off, the
    // caller has to add it again.
    strip->setHidden(false);
    strip->setDelegate(weak_from_this());
    const double w = strip->frame().size.width;
    const double h = strip->frame().size.height;
    const double scale = platform::ui::Screen::mainScreen().scale();
    for (std::size_t i = 0; i < imageNames_.size() && i < buttons_.size(); ++i) {
        auto& button = buttons_[i];
        if (button->superview()) button->removeFromSuperview();
        auto image = platform::media::Image::named(imageNames_[i]);
        if (image) image = image->withScale(scale);
        button->setBackgroundImage(image, platform::ui::ControlStateNormal);
        // With a strip 375 wide, the buttons start at x = 0 and 375 and the content is 750 wide.
        // The frame is read only here, so a later resize needs another switch-on.
        button->setFrame({static_cast<double>(i) * w, 0, w, h});
        strip->addSubview(button);
    }
    strip->setContentSize({w * static_cast<double>(buttons_.size()), h});
}

void QVAppleAdvisingMgr::scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) {
    const double width = scrollView.frame().size.width;
    if (width <= 0) return;
    // At width 375, an offset of 600 gives 1.6, so page 1 and a final offset of 375; an offset of
    // 300 goes back to 0.
    const double page = std::trunc(scrollView.contentOffset().x / width);
    auto strip = scrollView_.lock();
    const double stripWidth = strip ? strip->frame().size.width : width;
    (strip ? *strip : scrollView).setContentOffset({page * stripWidth, 0}, true);
}

platform::ui::URLRequest QVAppleAdvisingMgr::advertRequestForLink(const std::string& link) {
    const std::string url = QVBaseLibCommon::appendingUserInfoByUrlstring(link) +
                            "&idfa=" + platform::DeviceIdentifiers::advertisingIdentifier();
    platform::ui::URLRequest request(url);
    request.cachePolicy = platform::ui::URLRequestCachePolicy::ReloadIgnoringLocalCacheData;
    request.timeoutInterval = KQVNetworkTimeOutTime;
    request.headers.emplace_back("User-Agent", "iOS-webview");
    request.headers.emplace_back("packageName", QVAppInfo::packageName());
    if (auto version = QVAppInfo::appVersion(); !version.empty())
        request.headers.emplace_back("AppVersion", version);
    return request;
}

void QVAppleAdvisingMgr::handleShowAdvisingEvent(platform::ui::Control& sender) {
    // The tag is the index set in makeButtons(); one outside the link list is ignored.
    if (sender.tag() < 0 || static_cast<std::size_t>(sender.tag()) >= imageUrls_.size()) return;
    auto request = advertRequestForLink(imageUrls_[static_cast<std::size_t>(sender.tag())]);
    auto& make = QVApplicationSteps::shared().makeRemoteNotificationViewController;
    auto root = AppDelegate::rootNavigationCotroller();
    // Without a registered factory or a root controller, the tap does nothing.
    if (!make || !root) return;
    if (auto screen = make(request)) root->presentViewController(screen, true);
}
