// The web container never ends on a blank page: each failed load stops the indicator and
// shows the network-error view or the empty-link state with its reason, and back leads out.

#include <gtest/gtest.h>

#include <map>

#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVH5DomainNameMgr.h"
#include "QVBaseLib/QVWebView/QVWKWebViewController.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVBaseUI/QVNetWorkBadView.h"
#include "QVBaseUI/QVToastView.h"
#include "platform/foundation/Reachability.h"
#include "platform/ui/Label.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

using nlohmann::json;
using platform::ui::PageLoadResult;
using platform::ui::URLRequest;

constexpr const char kPartner[] = "http://pages.test";

class QVWebContainerFailureTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        QVApplicationSteps::shared().requestConfigCenterInfo = [] {};
        QVWKWebViewController::registerWebViewControllerFactory();
        QVH5DomainNameMgr::shareInstancetype()->handleSaveLatestH5DomainNameListEvent(
            json::array({"pages.test"}));
        platform::Reachability::setNetworkStatus(platform::ReachableViaWiFi);
        serve("/good.html", 200, "<title>好页面</title><p>正文</p>");
        serve("/other.html", 200, "<title>另一页</title><p>另一页正文</p>");
        serve("/broken.html", 500, "<title>Server Error</title>");
        platform::ui::WebView::setPageLoader([this](const URLRequest& request, const std::string&,
                                                    std::function<void(PageLoadResult)> done) {
            requested_.push_back(request.url);
            PageLoadResult r;
            r.finalURL = request.url;
            r.contentType = "text/html; charset=utf-8";
            if (offline_) {
                r.error = platform::Error{platform::kURLErrorDomain,
                                          platform::URLErrorNotConnectedToInternet, "offline"};
            } else if (request.url == std::string(kPartner) + "/timeout.html") {
                r.error = platform::Error{platform::kURLErrorDomain, platform::URLErrorTimedOut,
                                          "timed out"};
            } else if (auto it = pages_.find(request.url); it != pages_.end()) {
                r.statusCode = it->second.first;
                r.body = it->second.second;
            } else {
                r.statusCode = 404;
                r.body = "<title>404 Not Found</title><h1>Not Found</h1>";
            }
            platform::RunLoop::main().post([done, r] { done(r); });
        });
    }
    void TearDown() override {
        QVNetWorkBadView::sharedNetWorkBadView()->hide();
        QVApplicationSteps::shared().requestConfigCenterInfo = nullptr;
        QVEntriesTest::TearDown();
    }

    void serve(const std::string& path, long status, const std::string& body) {
        pages_[kPartner + path] = {status, body};
    }

    std::shared_ptr<QVWKWebViewController> open(const std::string& url) {
        QVBaseUICommon::showWebViewControllerWithUrl(url);
        settle();
        return topAs<QVWKWebViewController>();
    }

    static bool networkErrorShownIn(QVWKWebViewController& vc) {
        auto bad = QVNetWorkBadView::sharedNetWorkBadView();
        return bad->superview() == vc.view();
    }
    static bool unopenableShownIn(QVWKWebViewController& vc) {
        return !vc.emptyLinkLabel()->isHidden() && vc.emptyLinkLabel()->text() == "页面无法打开";
    }

    std::map<std::string, std::pair<long, std::string>> pages_;
    std::vector<std::string> requested_;
    bool offline_ = false;
};

TEST_F(QVWebContainerFailureTest, EveryFailedFirstPageEndsOnAnErrorWithItsTitleAndBackCloses) {
    enum class Shown { NetworkError, Unopenable };
    struct Case {
        const char* name;
        std::string url;
        Shown shown;
        const char* text;  // the network-error view's text
    } cases[] = {
        {"a page the server does not have", std::string(kPartner) + "/missing.html",
         Shown::Unopenable, ""},
        {"a host off the allow-list", "http://elsewhere.test/page.html", Shown::Unopenable, ""},
        {"a relative address", "/h5/about.html", Shown::Unopenable, ""},
        {"no web page at all", "tel:4008001234", Shown::Unopenable, ""},
        {"a server failure", std::string(kPartner) + "/broken.html", Shown::NetworkError,
         "您的网络信号不给力，请稍后重试。"},
        {"a transport failure", std::string(kPartner) + "/timeout.html", Shown::NetworkError,
         "您的网络信号不给力，请稍后重试。"},
    };
    for (const auto& c : cases) {
        auto web = open(c.url);
        ASSERT_TRUE(web) << c.name;
        // No loading toast is left up (the home tab behind may toast its own failed request).
        const auto toast = QVToastView::sharedToastView();
        EXPECT_FALSE(toast->superview() && toast->showIndicatorView()) << c.name;
        EXPECT_TRUE(web->isShowingLoadFailure()) << c.name;
        EXPECT_EQ(web->webView()->alpha(), 0) << c.name;
        if (c.shown == Shown::NetworkError) {
            EXPECT_TRUE(networkErrorShownIn(*web)) << c.name;
            EXPECT_EQ(QVNetWorkBadView::sharedNetWorkBadView()->textLabel()->text(), c.text)
                << c.name;
        } else {
            EXPECT_TRUE(unopenableShownIn(*web)) << c.name;
            EXPECT_FALSE(networkErrorShownIn(*web)) << c.name;
        }
        // The bar stays in front with a title, and back leaves the screen.
        EXPECT_EQ(web->view()->subviews().back(), web->navigationBar()) << c.name;
        EXPECT_EQ(web->navigationBar()->barTitle(), KQVQuillmoor) << c.name;
        web->handleBarBackEvent(nullptr);
        settle();
        EXPECT_EQ(top(), main_) << c.name;
    }
    // A refused host is never asked for.
    for (const auto& url : requested_) EXPECT_EQ(url.find("elsewhere.test"), std::string::npos);
}

TEST_F(QVWebContainerFailureTest, WithoutANetworkTheReloadBringsThePageBack) {
    platform::Reachability::setNetworkStatus(platform::NotReachable);
    offline_ = true;
    serve("/later.html", 200, "<title>稍后</title><p>稍后</p>");
    auto web = open(std::string(kPartner) + "/later.html");
    ASSERT_TRUE(web);
    ASSERT_TRUE(networkErrorShownIn(*web));
    EXPECT_EQ(QVNetWorkBadView::sharedNetWorkBadView()->textLabel()->text(), "");

    // The reload does nothing until the network is back; then the page loads.
    QVNetWorkBadView::sharedNetWorkBadView()->handleReloadButtonEvent(nullptr);
    settle();
    EXPECT_TRUE(networkErrorShownIn(*web));
    platform::Reachability::setNetworkStatus(platform::ReachableViaWiFi);
    offline_ = false;
    QVNetWorkBadView::sharedNetWorkBadView()->handleReloadButtonEvent(nullptr);
    settle();
    EXPECT_FALSE(web->isShowingLoadFailure());
    EXPECT_FALSE(networkErrorShownIn(*web));
    EXPECT_EQ(web->webView()->alpha(), 1);
    EXPECT_EQ(web->navigationBar()->barTitle(), "稍后");
}

TEST_F(QVWebContainerFailureTest, BackAfterALaterPageFailedReturnsToThePageBefore) {
    auto web = open(std::string(kPartner) + "/good.html");
    ASSERT_TRUE(web);
    ASSERT_EQ(web->navigationBar()->barTitle(), "好页面");
    ASSERT_FALSE(web->isShowingLoadFailure());

    // The page's right item opens an address that is no page.
    web->webViewModel()->requestUrl = "/h5/about.html";
    web->handleUrlAppendParameters();
    settle();
    ASSERT_TRUE(unopenableShownIn(*web));

    web->handleBarBackEvent(nullptr);
    settle();
    EXPECT_EQ(top(), web);
    EXPECT_FALSE(web->isShowingLoadFailure());
    EXPECT_TRUE(web->emptyLinkLabel()->isHidden());
    EXPECT_EQ(web->webView()->alpha(), 1);
    EXPECT_EQ(web->navigationBar()->barTitle(), "好页面");
    EXPECT_EQ(web->requestArray().size(), 1u);

    // A page that loads after a failure clears it.
    web->webViewModel()->requestUrl = std::string(kPartner) + "/missing.html";
    web->handleUrlAppendParameters();
    settle();
    ASSERT_TRUE(web->isShowingLoadFailure());
    web->webViewModel()->requestUrl = std::string(kPartner) + "/other.html";
    web->handleUrlAppendParameters();
    settle();
    EXPECT_FALSE(web->isShowingLoadFailure());
    EXPECT_EQ(web->webView()->alpha(), 1);
    EXPECT_EQ(web->navigationBar()->barTitle(), "另一页");
}

}  // namespace
