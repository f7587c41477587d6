// Golden picture of a web page in the container: headings, paragraphs with inline styles, a
// list, a link and a picture of the page's own host, drawn under the bar. Rendered at scale 2
// on the default screen. QV_UPDATE_GOLDEN=1 writes the picture anew (look at it before keeping).

#include <gtest/gtest.h>

#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVH5DomainNameMgr.h"
#include "QVBaseLib/QVWebView/QVWKWebViewController.h"
#include "QVSourcePaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/Image.h"
#include "platform/render/Renderer.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"
#include "tests/support/GoldenImage.h"

namespace {

using platform::ui::PageLoadResult;
using platform::ui::URLRequest;

constexpr const char kPage[] =
    "<html><head><title>活动说明</title></head><body>"
    "<p style=\"text-align:center\"><img src=\"/badge.png\" width=\"40\" height=\"40\"></p>"
    "<h2 style=\"text-align:center\">新手专享加息</h2>"
    "<p>活动期间首次投资，即可获得<b style=\"color:#E64340\">1.5%</b>加息。</p>"
    "<ol><li>注册并绑定银行卡</li><li>投资任意定期计划</li></ol>"
    "<p><font size=\"2\" color=\"#999999\">最终解释权归钱包理财所有</font></p>"
    "<p><a href=\"/rules.html\">查看活动规则</a></p></body></html>";

class QVWebPageGoldenTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        QVApplicationSteps::shared().requestConfigCenterInfo = [] {};
        QVWKWebViewController::registerWebViewControllerFactory();
        // Holds the same host that the test opens.
        QVH5DomainNameMgr::shareInstancetype()->handleSaveLatestH5DomainNameListEvent(
            nlohmann::json::array({"pages.test"}));
        // 40 by 40 at scale 1 gives 40 pixels a side, the size the page's img tag asks for.
        auto badge = platform::media::Image::imageWithColor(
            platform::media::Rgba{0.96, 0.55, 0.12, 1}, {40, 40}, 1);
        const auto png = badge->pngData();
        // The bytes are captured by value because the loader runs after SetUp has returned and its
        // locals are gone.
        platform::ui::WebView::setPageLoader([png](const URLRequest& request, const std::string&,
                                                   std::function<void(PageLoadResult)> done) {
            PageLoadResult r;
            r.statusCode = 200;
            r.finalURL = request.url;
            // Every address without this ending gets the same page, whatever its path.
            if (request.url.ends_with(".png")) {
                r.contentType = "image/png";
                r.body.assign(png.begin(), png.end());
            } else {
                r.contentType = "text/html; charset=utf-8";
                r.body = kPage;
            }
            // The answer comes in a later turn of the main loop, not inside the loader's own call.
            // Both values are copied, as the request's stack frame has ended by then.
            platform::RunLoop::main().post([done, r] { done(r); });
        });
    }
    void TearDown() override {
        QVApplicationSteps::shared().requestConfigCenterInfo = nullptr;
        QVEntriesTest::TearDown();
    }
};

TEST_F(QVWebPageGoldenTest, APageIsDrawnUnderTheBar) {
    QVBaseUICommon::showWebViewControllerWithUrl("http://pages.test/activity.html");
    // The page, then its picture (decoded off the main loop).
    for (int i = 0; i < 5; ++i) {
        // Each round runs the main loop, then empties the background queues. Work that a
        // background job posts back is picked up by the next round's settle, so one pass would not
        // be enough.
        settle();
        if (platform::BackgroundQueues::isTestMode())
            platform::BackgroundQueues::drain();
        else
            platform::BackgroundQueues::waitUntilIdle(60);
    }
    auto web = topAs<QVWKWebViewController>();
    ASSERT_TRUE(web);
    // Stops the test before the picture is compared or written if the page's title never reached
    // the bar.
    ASSERT_EQ(web->navigationBar()->barTitle(), "活动说明");
    window_->layoutIfNeeded();
    const std::string path =
        std::string(KQVSourceDir) + "/tests/app/QVBaseLib/QVWebView/golden/web_page.png";
    qvtest::expectMatchesGoldenPNG(platform::render::renderToPNGData(*window_, 2), path,
                                   "web_page");
}

}  // namespace
