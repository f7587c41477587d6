// The bridge's own actions: the four tab events, the share event reaching the share
// manager, the feedback chat opened with the app's chat-screen style, and logins going to
// the session manager's presenter.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCustomerService/QVChatScreenStyle.h"
#include "QVBaseLib/QVWebView/QVWKWebViewController.h"
#include "QVBaseLib/QVWebView/QVWebViewJSCallBack.h"
#include "QVLogin/Controller/QVFirstRegistViewController.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "QVShare/QVShareMgr.h"
#include "platform/foundation/ProcessState.h"
#include "platform/services/Services.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"

namespace {

using nlohmann::json;

class QVWebViewJSCallBackTest : public QVEntriesTest {
  protected:
    void SetUp() override { QVEntriesTest::SetUp(); }
    void TearDown() override { QVEntriesTest::TearDown(); }

    // The main frame with a web container on top, as a page's command finds the stack.
    std::shared_ptr<QVWKWebViewController> openContainer() {
        auto web = QVWKWebViewController::initWithNibName();
        web->setWebViewModel(std::make_shared<QVWebViewModel>());
        root_->pushViewController(web, false);
        settle();
        return web;
    }

    static void fire(QVWebBridgeEvent event, const std::optional<json>& info = std::nullopt) {
        QVWebViewJSCallBack::sharedWebViewJSCallBack().webViewJSCallBack(event, info);
        settle();
    }
};

TEST_F(QVWebViewJSCallBackTest, TabEventsSelectTheirTabThenCloseTheWebScreen) {
    for (long tab : {1, 2, 3, 4}) {
        root_->setViewControllers({main_}, false);
        main_->updateBaseViewType(tab == 1 ? 2 : 1);
        openContainer();
        pushOtherScreen();  // a deeper stack still pops to the main frame
        fire(static_cast<QVWebBridgeEvent>(3 + tab));
        EXPECT_EQ(top(), main_) << tab;
        EXPECT_EQ(main_->selectBaseViewType(), tab) << tab;
    }
    // A web screen shown over something other than the main frame: nothing.
    auto other = platform::ui::ViewController::make<QVBaseViewController>();
    root_->setViewControllers({other}, false);
    main_->updateBaseViewType(1);
    fire(7);
    EXPECT_EQ(top(), other);
    EXPECT_EQ(main_->selectBaseViewType(), 1);
}

TEST_F(QVWebViewJSCallBackTest, ShareEventHandsTheFilledRecordToTheShareManager) {
    openContainer();
    fire(1);  // no user info: nothing
    EXPECT_FALSE(QVShareMgr::sharedInstance().shareInfo());
    fire(1, json{{"shareTitle", "钱包"}, {"shareShowType", 0}});  // show type 0 shares nothing
    EXPECT_FALSE(QVShareMgr::sharedInstance().shareInfo());

    fire(1, json{{"shareTitle", "钱包"},
                 {"shareLinkUrl", "https://m.qvwealth.test/s"},
                 {"shareShowType", 1},
                 {"shareActionType", 1},
                 {"shareType", 2}});
    auto info = QVShareMgr::sharedInstance().shareInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->shareTitle, "钱包");
    EXPECT_EQ(info->shareLinkUrl, "https://m.qvwealth.test/s");
    EXPECT_EQ(info->shareContentType, 2u);
    // Action type 1 shares to a WeChat friend at once.
    EXPECT_GE(platform::services::Services::shared().shareKit().calls().size(), 1u);
}

TEST_F(QVWebViewJSCallBackTest, FeedbackOpensTheChatWithTheChatScreenStyle) {
    auto& chat = platform::services::Services::shared().customerServiceChat();
    chat.initWithOrganization({"chat.qvwealth.test", "key", "app"}, {"token"});
    fire(8);  // only the main frame: nothing
    EXPECT_FALSE(chat.isChatShowing());

    openContainer();
    fire(8);
    auto shown = chat.shownChat();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(std::dynamic_pointer_cast<const QVChatScreenStyle>(shown->style));
    EXPECT_EQ(shown->fromScreen, "QVWKWebViewController");
    EXPECT_EQ(shown->presentation, platform::services::ChatPresentation::Push);
}

TEST_F(QVWebViewJSCallBackTest, LoginEventsPresentTheLoginFlowWithTheirType) {
    struct Row {
        QVWebBridgeEvent event;
        std::optional<json> info;
        long type;
        bool webStays;
    };
    const Row rows[] = {
        {2, std::nullopt, 16, false},  // [main, web]: the web screen goes first
        {13, std::nullopt, 17, true},        {9, std::nullopt, 5, false},
        {10, std::nullopt, 5, true},         {11, json{{"addrate", 11}}, 17, true},
        {19, json{{"goType", 2}}, 6, true},  {19, json{{"goType", 4}}, 8, true},
        {19, json{{"goType", 6}}, 19, true},
    };
    for (const auto& row : rows) {
        if (root_->presentedViewController()) root_->dismissViewControllerAnimated(false);
        root_->setViewControllers({main_}, false);
        auto web = openContainer();
        fire(row.event, row.info);
        auto flow =
            std::dynamic_pointer_cast<QVNavigationController>(root_->presentedViewController());
        ASSERT_TRUE(flow) << row.event;
        EXPECT_TRUE(
            std::dynamic_pointer_cast<QVFirstRegistViewController>(flow->viewControllers().at(0)));
        EXPECT_EQ(QVUserLoginMgr::sharedUserLoginMgr().loginEnterType(), row.type) << row.event;
        EXPECT_EQ(top() == web, row.webStays) << row.event;
    }
}

}  // namespace
