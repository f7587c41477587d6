// The web container's share entries: the share data after "##" in the address, the "分享"
// item it brings, and the page-defined share item, both ending in the share manager.

#include <gtest/gtest.h>

#include "QVBaseLib/QVH5DomainNameMgr.h"
#include "QVBaseLib/QVWebView/QVWKWebViewController.h"
#include "QVBaseUI/QVNavigationBar.h"
#include "QVShare/QVShareMgr.h"
#include "QVShare/View/QVShareSheetViewController.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/URL.h"
#include "platform/services/Services.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

using nlohmann::json;
using platform::services::Services;

constexpr const char kOwnPage[] = "https://m.qvwealth.test/act/index.html?newVersion=5.3.0";

class QVWebContainerShareTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        QVShareMgr::handleSetupShareSetting();
        // Pages answer at once with an empty page; nothing leaves the process.
        platform::ui::WebView::setPageLoader(
            [](const platform::ui::URLRequest& request, const std::string&,
               std::function<void(platform::ui::PageLoadResult)> done) {
                platform::ui::PageLoadResult result;
                result.statusCode = 200;
                result.finalURL = request.url;
                result.contentType = "text/html";
                result.body = "<html><head><title>页</title></head></html>";
                platform::RunLoop::main().post([done, result] { done(result); });
            });
    }
    void TearDown() override {
        platform::ui::WebView::resetSharedState();
        QVEntriesTest::TearDown();
    }

    std::shared_ptr<QVWKWebViewController> open(const std::string& url) {
        auto model = std::make_shared<QVWebViewModel>();
        model->requestUrl = url;
        auto vc = QVWKWebViewController::initWithNibName();
        vc->setWebViewModel(model);
        root_->pushViewController(vc, false);
        settle();
        return vc;
    }
    static std::size_t shares() { return Services::shared().shareKit().callCount("share"); }
};

TEST_F(QVWebContainerShareTest, ShareDataAfterTheMarkBringsTheShareItem) {
    struct Row {
        std::string suffix;
        bool item;
        long showType;
    };
    const Row rows[] = {
        {R"(##{"shareShowType":1,"shareActionType":1,"shareTitle":"T","wechatShareLinkUrl":"https://w.test/"})",
         true, 1},
        {R"(##{"shareShowType":0,"shareActionType":1})", false, 0},
        {R"(##not json)", false, -1},
        {R"(##{"shareShowType":1}##x)", false, -1},
        {"", false, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.suffix);
        auto web = open(kOwnPage + row.suffix);
        auto item = web->navigationBar()->rightBarItem();
        EXPECT_EQ(
            item && !item->isHidden() && item->currentTitle() == std::optional<std::string>("分享"),
            row.item);
        if (row.showType < 0) {
            EXPECT_FALSE(web->shareInfo());
        } else {
            ASSERT_TRUE(web->shareInfo());
            EXPECT_EQ(web->shareInfo()->shareShowType, row.showType);
        }
        // The address loaded is the part before the mark.
        ASSERT_TRUE(web->mutableURLRequest());
        EXPECT_EQ(web->mutableURLRequest()->url.find("##"), std::string::npos);
        EXPECT_EQ(web->mutableURLRequest()->url.find("shareShowType"), std::string::npos);
    }
}

TEST_F(QVWebContainerShareTest, ShareItemHandsTheRecordToTheShareManager) {
    auto web = open(
        std::string(kOwnPage) +
        R"(##{"shareShowType":1,"shareActionType":1,"shareTitle":"T","wechatShareLinkUrl":"https://w.test/"})");
    web->handleShareInfoEvent(web->navigationBar()->rightBarItem());
    EXPECT_EQ(QVShareMgr::sharedInstance().shareInfo(), web->shareInfo());
    ASSERT_EQ(shares(), 1u);
    auto call = *Services::shared().shareKit().lastCall("share");
    EXPECT_EQ(call.args["platform"], 22);
    EXPECT_EQ(call.args["params"]["title"], "T");
    EXPECT_EQ(call.args["params"]["url"], "https://w.test/");
}

TEST_F(QVWebContainerShareTest, PageDefinedShareItemSharesItsContent) {
    auto web = open("");
    platform::ui::NavigationAction action;
    action.request.url =
        "qvapp::rightItems::" +
        platform::percentEncode(
            R"([{"type":1,"text":"分享","content":{"shareShowType":2,"shareActionType":0,"shareTitle":"P"}}])");
    action.sourceFrame = platform::ui::FrameInfo{true, platform::ui::URLRequest(kOwnPage)};
    web->webView_decidePolicyForNavigationAction_decisionHandler(*web->webView(), action,
                                                                 [](auto) {});
    auto item = web->navigationBar()->rightBarItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->tag(), 1);
    web->handleRightItemEvent(item);
    auto info = QVShareMgr::sharedInstance().shareInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->shareTitle, "P");
    // Action type 0: the sheet comes up with the second panel over the container.
    auto sheet = QVShareMgr::sharedInstance().shareSheetViewController();
    EXPECT_EQ(sheet->view()->superview(), web->view());
    EXPECT_FALSE(sheet->twoSahreSheetView()->isHidden());
    EXPECT_EQ(shares(), 0u);
}

TEST_F(QVWebContainerShareTest, ContainerStateAfterTheFirstPage) {
    auto web = open(kOwnPage);
    EXPECT_TRUE(web->backFinishedBlock());
    EXPECT_FALSE(web->firstIn());  // cleared once the first page finished
    ASSERT_TRUE(web->mutableURLRequest());
    ASSERT_EQ(web->requestArray().size(), 1u);
    EXPECT_EQ(web->mutableURLRequest()->url, web->requestArray().back().url);
    EXPECT_EQ(web->firstUrlString(), web->requestArray().front().url);
}

}  // namespace
