// The web container: the domain allow-list (by host), the bridge commands landing on their
// screens, the navigation policy refusing commands from pages off the list, the page-script
// digest, and a page of qv-server loaded with its title read.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "QVAddRate/Controller/QVAddRateInfoViewController.h"
#include "QVBaseLib/QVApplication/QVApplicationSteps.h"
#include "QVBaseLib/QVH5DomainNameMgr.h"
#include "QVBaseLib/QVWebView/QVWKWebViewController.h"
#include "QVBaseLib/QVWebView/QVWebViewJSCallBack.h"
#include "QVBaseLib/QVWebView/QVWebviewLoadJsRequest.h"
#include "QVBindCards/Controller/QVBindCardViewController.h"
#include "QVBuildSettings.h"
#include "QVCreditCardPayment/Controller/QVCreditCardBindViewController.h"
#include "QVCreditCardPayment/Controller/QVCreditCardListViewController.h"
#include "QVCurrentBaby/Controller/QVCurrentBabyViewController.h"
#include "QVDreamPlan/Controller/QVDreamPlanSettingViewController.h"
#include "QVHome/Controller/QVHomeTotalAssetsCurrentViewController.h"
#include "QVLogin/Controller/QVFirstRegistViewController.h"
#include "QVLogin/QVUserLoginMgr.h"
#include "QVSalaryPlan/Controller/QVSalaryPlanSettingViewController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanDetailViewController.h"
#include "QVSevenDaysPlan/Controller/QVSevenDaysPlanPurchaseInfoViewController.h"
#include "QVTradeRecords/Controller/QVTradeRecordsViewController.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/URL.h"
#include "server/QVTestServer.h"
#include "server/routes/ShellWebRoutes.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"
#include "tests/support/QVLoopbackWait.h"

namespace {

using nlohmann::json;
using platform::ui::NavigationAction;
using platform::ui::NavigationActionPolicy;

bool pumpUntil(const std::function<bool()>& done) { return qvRunLoopUntil(done); }

class QVWebContainerTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        QVApplicationSteps::shared().requestConfigCenterInfo = [this] { ++refreshes_; };
        QVWKWebViewController::registerWebViewControllerFactory();
    }
    void TearDown() override {
        QVApplicationSteps::shared().requestConfigCenterInfo = nullptr;
        QVEntriesTest::TearDown();
    }

    // A web container with no address (nothing loads) on top of the main frame.
    std::shared_ptr<QVWKWebViewController> openEmptyContainer() {
        auto vc = QVWKWebViewController::initWithNibName();
        vc->setWebViewModel(std::make_shared<QVWebViewModel>());
        vc->view();
        root_->pushViewController(vc, false);
        settle();
        return vc;
    }

    // Asks the policy about a URL sent by a page; returns the one answer it gave.
    static std::optional<NavigationActionPolicy> decide(QVWKWebViewController& vc,
                                                        const std::string& url,
                                                        const std::string& page) {
        NavigationAction action;
        action.request.url = url;
        action.sourceFrame = platform::ui::FrameInfo{true, platform::ui::URLRequest(page)};
        std::optional<NavigationActionPolicy> answer;
        int answers = 0;
        vc.webView_decidePolicyForNavigationAction_decisionHandler(*vc.webView(), action,
                                                                   [&](NavigationActionPolicy p) {
                                                                       answer = p;
                                                                       ++answers;
                                                                   });
        EXPECT_EQ(answers, 1) << url;
        return answer;
    }

    // The login type of the login flow presented over the root stack, if one is up.
    std::vector<long> presentedLogins() const {
        auto flow =
            std::dynamic_pointer_cast<QVNavigationController>(root_->presentedViewController());
        if (!flow || flow->viewControllers().empty() ||
            !std::dynamic_pointer_cast<QVFirstRegistViewController>(flow->viewControllers()[0]))
            return {};
        return {QVUserLoginMgr::sharedUserLoginMgr().loginEnterType()};
    }

    int refreshes_ = 0;
};

constexpr const char kContainerOwnPage[] =
    "https://m.qvwealth.test/act/index.html?newVersion=5.3.0";

TEST_F(QVWebContainerTest, AllowListMatchesTheHostOnly) {
    auto mgr = QVH5DomainNameMgr::shareInstancetype();
    mgr->handleSaveLatestH5DomainNameListEvent(json::array({"partner.test"}));
    struct Row {
        const char* url;
        bool allowed;
    };
    const Row rows[] = {
        {"https://qvwealth.test/a", true},
        {"https://m.qvwealth.test/a", true},
        {"https://M.QVWEALTH.TEST/a", true},
        {"https://www.partner.test/x", true},
        {"https://evilqvwealth.test/a", false},
        {"https://evil.test/?r=qvwealth.test", false},
        {"https://evil.test/qvwealth.test/", false},
        {"https://qvwealth.test.evil.test/", false},
        {"tel:10086", false},
        {"about:blank", false},
        {"not a url", false},
    };
    for (const auto& row : rows) {
        refreshes_ = 0;
        EXPECT_EQ(mgr->handleH5WebviewLinkUrlCanJumpEvent(row.url), row.allowed) << row.url;
        // A refused page asks the config center for a fresh list.
        EXPECT_EQ(refreshes_, row.allowed ? 0 : 1) << row.url;
    }
    EXPECT_TRUE(mgr->isOwnDomainUrl("https://m.qvwealth.test/"));
    EXPECT_FALSE(mgr->isOwnDomainUrl("https://www.partner.test/"));
}

TEST_F(QVWebContainerTest, ServerListPersistsAndAnEmptyListRemovesIt) {
    auto mgr = QVH5DomainNameMgr::shareInstancetype();
    mgr->handleSaveLatestH5DomainNameListEvent(json::array({"a.test", 7, "b.test"}));
    QVH5DomainNameMgr::waitForPendingWrites();
    EXPECT_TRUE(platform::FileUtil::exists(mgr->domainNameListPath()));
    EXPECT_TRUE(platform::FileUtil::isExcludedFromBackup(mgr->domainNameListPath()));

    // Something that is not an array changes nothing.
    mgr->handleSaveLatestH5DomainNameListEvent(json("c.test"));
    platform::ProcessState::resetInstance("QVH5DomainNameMgr");  // a new start reads the file
    mgr = QVH5DomainNameMgr::shareInstancetype();
    EXPECT_EQ(json(mgr->h5DomainNameList()), json::array({"a.test", "b.test"}));
    EXPECT_TRUE(mgr->isAllowedUrl("https://x.b.test/"));

    mgr->handleSaveLatestH5DomainNameListEvent(json::array());
    platform::ProcessState::resetInstance("QVH5DomainNameMgr");
    mgr = QVH5DomainNameMgr::shareInstancetype();
    EXPECT_FALSE(platform::FileUtil::exists(mgr->domainNameListPath()));
    EXPECT_FALSE(mgr->isAllowedUrl("https://x.b.test/"));
    EXPECT_EQ(mgr->domainNameDefaultArray().size(), 4u);
}

TEST_F(QVWebContainerTest, BridgeCommandsLandOnTheirScreens) {
    struct Row {
        const char* url;
        bool loggedIn;
        std::function<bool(const std::shared_ptr<platform::ui::ViewController>&)> landed;
    };
    auto is = [](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        return [](const std::shared_ptr<platform::ui::ViewController>& vc) {
            return std::dynamic_pointer_cast<T>(vc) != nullptr;
        };
    };
    const Row rows[] = {
        {"qvapp::addrate", true, is((QVAddRateInfoViewController*)nullptr)},
        {"qvapp::goAddRate", true, is((QVAddRateInfoViewController*)nullptr)},
        {"qvapp::addrate::g1::1000::3::50", false, is((QVAddRateInfoViewController*)nullptr)},
        {"qvapp::currentAssets", false, is((QVHomeTotalAssetsCurrentViewController*)nullptr)},
        {"qvapp::dreamPlan", false, is((QVDreamPlanSettingViewController*)nullptr)},
        {"qvapp::tradeRecord::{}", true, is((QVTradeRecordsViewController*)nullptr)},
        {"qvapp::bindCreditCard", false, is((QVCreditCardBindViewController*)nullptr)},
        {"qvapp::creditCardList", false, is((QVCreditCardListViewController*)nullptr)},
        {"qvapp::sevenDaysPlanDetail", false, is((QVSevenDaysPlanDetailViewController*)nullptr)},
        {"qvapp::sevenDaysPlanPurchase::%7B%22amount%22%3A%22100%22%7D", true,
         is((QVSevenDaysPlanPurchaseInfoViewController*)nullptr)},
        {"qvapp::salaryPlan::%7B%22planId%22%3A%22p1%22%7D", false,
         [](const std::shared_ptr<platform::ui::ViewController>& vc) {
             auto s = std::dynamic_pointer_cast<QVSalaryPlanSettingViewController>(vc);
             return s && s->planId() == "p1" && s->salaryPlanSettingType() == 1;
         }},
        {"qvapp::bindCard", false,
         [](const std::shared_ptr<platform::ui::ViewController>& vc) {
             auto s = std::dynamic_pointer_cast<QVBindCardViewController>(vc);
             return s && s->bindBankcardType() == 1008;
         }},
        {"qvapp::invest", false, is((QVCurrentBabyViewController*)nullptr)},
        {"qvapp::home::a::b", false, is((QVMainViewController*)nullptr)},
        {"qvapp::backAll", false, is((QVMainViewController*)nullptr)},
    };
    for (const auto& row : rows) {
        platform::ProcessState::resetInstance("QVUserAccount");
        if (row.loggedIn) logIn();
        root_->setViewControllers({main_}, false);
        settle();
        auto web = openEmptyContainer();
        EXPECT_EQ(decide(*web, row.url, kContainerOwnPage), NavigationActionPolicy::Cancel)
            << row.url;
        settle();
        EXPECT_TRUE(row.landed(top())) << row.url;
    }
}

TEST_F(QVWebContainerTest, TabsLoginAndNothingCommands) {
    auto web = openEmptyContainer();
    decide(*web, "qvapp::account", kContainerOwnPage);
    settle();
    EXPECT_EQ(top(), main_);
    EXPECT_EQ(main_->selectBaseViewType(), 4);

    struct Row {
        const char* url;
        std::vector<long> logins;
    };
    const Row rows[] = {
        {"qvapp::login", {16}},
        {"qvapp::h5Login", {17}},
        {"qvapp::addrate", {5}},  // visitor
        {"qvapp::actionLogin::%7B%22goType%22%3A3%7D", {7}},
        {"qvapp::actionLogin::%7B%22goType%22%3A5%7D", {}},
        {"qvapp::sevenDaysPlanPurchase::{}", {}},  // visitor: nothing
        {"qvapp::tradeRecord::{}", {12}},          // visitor: login first
        {"qvapp::share", {}},
        {"qvapp::unknown", {}},
        {"qvapp::home%FF", {}},  // not UTF-8
    };
    for (const auto& row : rows) {
        if (root_->presentedViewController()) root_->dismissViewControllerAnimated(false);
        root_->setViewControllers({main_}, false);
        settle();
        web = openEmptyContainer();
        EXPECT_EQ(decide(*web, row.url, kContainerOwnPage), NavigationActionPolicy::Cancel)
            << row.url;
        settle();
        EXPECT_EQ(presentedLogins(), row.logins) << row.url;
    }
}

TEST_F(QVWebContainerTest, CommandsFromPagesOffTheListAreRefused) {
    for (const char* page : {"https://evil.test/x?u=qvwealth.test", "about:blank", ""}) {
        root_->setViewControllers({main_}, false);
        settle();
        auto web = openEmptyContainer();
        main_->updateBaseViewType(1);
        EXPECT_EQ(decide(*web, "qvapp::account", page), NavigationActionPolicy::Cancel) << page;
        EXPECT_EQ(decide(*web, "qvapp::bindCard", page), NavigationActionPolicy::Cancel) << page;
        settle();
        EXPECT_EQ(top(), web) << page;
        EXPECT_EQ(main_->selectBaseViewType(), 1) << page;
    }
    // A page of a domain that is not allowed is cancelled.
    auto web = openEmptyContainer();
    EXPECT_EQ(decide(*web, "https://evil.test/", kContainerOwnPage),
              NavigationActionPolicy::Cancel);
}

TEST_F(QVWebContainerTest, RightItemsNeedExactlyOneItem) {
    auto web = openEmptyContainer();
    decide(*web,
           "qvapp::rightItems::" +
               platform::percentEncode(R"([{"type":2,"content":{"linkUrl":"x"},"text":"A"},)"
                                       R"({"type":1,"content":{},"text":"B"}])"),
           kContainerOwnPage);
    EXPECT_TRUE(web->contentDictionary().empty());
    decide(*web,
           "qvapp::rightItems::" +
               platform::percentEncode(R"([{"type":3,"content":{"investId":"i1"},"text":"协议"}])"),
           kContainerOwnPage);
    EXPECT_EQ(web->contentDictionary(), json({{"investId", "i1"}}));
    ASSERT_TRUE(web->navigationBar()->rightBarItem());
    EXPECT_EQ(web->navigationBar()->rightBarItem()->tag(), 3);
}

TEST_F(QVWebContainerTest, PageScriptDigestIsExactAndCaseSensitive) {
    auto web = openEmptyContainer();
    const std::string script = "document.title='x';";
    const std::string digest = QVWebScriptDigest(script);
    ASSERT_EQ(digest.size(), 32u);
    std::string lower = digest;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto cipher = platform::aesCbcEncrypt(script, platform::fitToLength(KQVBodyAESKey, 16),
                                          platform::fitToLength(KQVBodyAESIV, 16));
    ASSERT_TRUE(cipher.ok());
    const json data = {{"encryptCode", platform::base64Encode(cipher.bytes)}};

    struct Row {
        std::string expected;
        bool kept;
    };
    for (const Row& row : {Row{digest, true}, Row{lower, false}, Row{"", false}}) {
        web->webViewModel()->isLoadJs = false;
        decide(*web,
               "qvapp::loadJs::" + platform::percentEncode(json({{"jsId", ""},
                                                                 {"encryptCode", row.expected},
                                                                 {"urlHost", "bank.test"},
                                                                 {"linkUrl", ""}})
                                                               .dump()),
               kContainerOwnPage);
        web->handleLoadJsData(data);
        EXPECT_EQ(web->jsCode().has_value(), row.kept) << row.expected;
        EXPECT_EQ(web->webViewModel()->isLoadJs, row.kept) << row.expected;
    }
}

class QVWebContainerServerTest : public QVWebContainerTest {
  protected:
    void SetUp() override {
        QVWebContainerTest::SetUp();
        server_ = std::make_unique<QVTestServer>();
        ASSERT_TRUE(server_->isRunning()) << server_->error();
        origin_ = "http://127.0.0.1:" + std::to_string(server_->port());
        QVH5DomainNameMgr::shareInstancetype()->handleSaveLatestH5DomainNameListEvent(
            json::array({"127.0.0.1"}));
    }
    void TearDown() override {
        server_.reset();
        QVWebContainerTest::TearDown();
    }
    std::unique_ptr<QVTestServer> server_;
    std::string origin_;
};

TEST_F(QVWebContainerServerTest, LoadsAServerPageReadsItsTitleAndFollowsABridgeLink) {
    QVBaseUICommon::showWebViewControllerWithUrl(origin_ + "/h5/bridge.html");
    auto web = topAs<QVWKWebViewController>();
    ASSERT_TRUE(web);
    ASSERT_TRUE(pumpUntil([&] { return web->webView()->title() == "桥接测试"; }));
    EXPECT_EQ(web->navigationBar()->barTitle(), "桥接测试");
    EXPECT_NE(web->webView()->customUserAgent().find("|iOS-webview|"), std::string::npos);

    // The page's "计划" link selects the plans tab and closes the web screen.
    web->webView()->tapLink("计划");
    settle();
    EXPECT_EQ(top(), main_);
    EXPECT_EQ(main_->selectBaseViewType(), 2);
}

TEST_F(QVWebContainerServerTest, RefusedPageIsNeverLoaded) {
    QVH5DomainNameMgr::shareInstancetype()->handleSaveLatestH5DomainNameListEvent(
        json::array({"other.test"}));
    QVBaseUICommon::showWebViewControllerWithUrl(origin_ + "/h5/about.html");
    auto web = topAs<QVWKWebViewController>();
    ASSERT_TRUE(web);
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    EXPECT_EQ(web->webView()->title(), "");
    EXPECT_GE(refreshes_, 1);
}

}  // namespace
