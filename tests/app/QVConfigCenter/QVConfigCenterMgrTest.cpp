// The config center: the request's wire form, a successful reply setting the rate-app
// switch, the advert strip and the web domain allow-list, and every other reply changing
// nothing (an error reply in particular never replaces the allow-list).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVH5DomainNameMgr.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVConfigCenter/Model/QVConfigCenterParser.h"
#include "QVConfigCenter/QVConfigCenterMgr.h"
#include "QVLayerMgr/QVGiveMePraise/QVGiveMePraiseMgr.h"
#include "QVLayerMgr/QVVersionUpdate/QVLayerVersionUpdateMgr.h"
#include "QVLayerMgr/QVVersionUpdate/QVVerstionUpdateMgr.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Reachability.h"
#include "platform/foundation/UserDefaults.h"
#include "server/QVTestServer.h"
#include "server/routes/ShellEntriesRoutes.h"
#include "tests/app/QVBaseLib/QVPush/QVEntriesTestEnvironment.h"
#include "tests/support/QVLoopbackWait.h"

namespace {

using nlohmann::json;

// Runs main-loop turns until done() or a real deadline: only loopback I/O is waited for.
bool pumpUntil(const std::function<bool()>& done) { return qvRunLoopUntil(done); }
// Used on both sides of a test because the net interface, the cache, the reachability state and
// the offline flag are shared and outlive it. A request or cached reply left by one test could
// otherwise answer the next one.
void resetNetworkState() {
    QVNetInterface::sharedNetInterface().cancelAllConnectionItems();
    QVCacheMgr::sharedCacheMgr().clearAllCacheData();
    platform::Reachability::setNetworkStatus(platform::ReachableViaWiFi);
    platform::HttpClient::setOffline(false);
}

// Feeds hand-built replies straight into handleLoadConfigCenterResponse(), so no server is needed
// here. The results are read back from three places: user defaults for the praise switch, main_
// for the banner, and the domain name manager for the allow-list.
class QVConfigCenterTest : public QVEntriesTest {
  protected:
    void SetUp() override {
        QVEntriesTest::SetUp();
        resetNetworkState();
        // Pins the app's own version. The banner cases compare a latest version with this text:
        // "5.3.0" lets the banner show, while "5.3" does not.
        platform::Bundle::mainBundle().setInfoValue(platform::kBundleShortVersionStringKey,
                                                    "5.3.0");
        // Starts the allow-list from a known entry, so that a list left alone can be told from one
        // that was emptied or replaced.
        QVH5DomainNameMgr::shareInstancetype()->handleSaveLatestH5DomainNameListEvent(
            json::array({"old.test"}));
    }
    void TearDown() override {
        resetNetworkState();
        qvserver::setShellConfig({});
        // Pending writes of the list are waited for before the base fixture is torn down, so that
        // none of them lands during a later test.
        QVH5DomainNameMgr::waitForPendingWrites();
        QVEntriesTest::TearDown();
    }

    // The About copy learns of a latest version from a layer reply.
    static void latestVersionKnown(const std::string& version) {
        // The item has to be set on the layer manager before updateVersionUpdateInfo() runs, since
        // that call takes no argument and picks up what has been stored by then.
        auto item = std::make_shared<QVLayerVersionUpdateItem>();
        item->setData({{"latestVersion", version}, {"updateType", 1}, {"updateInfo", "a"}});
        QVLayerVersionUpdateMgr::shareInstance().setVersionUpdateItem(item);
        QVVerstionUpdateMgr::sharedInstance().updateVersionUpdateInfo();
    }
    // Builds the envelope the handler looks at before the data. The tests below treat type 320
    // with error 0 as the accepted pair; a different type or a non-zero error must be ignored.
    static json reply(long type, long error, json data) {
        return {{"control", {{"type", type}, {"error", error}, {"message", ""}}},
                {"data", std::move(data)}};
    }
    static std::int64_t praiseSwitch() {
        return platform::UserDefaults::standardUserDefaults().integerForKey(KQVShowPraiseKey);
    }
    static json allowList() {
        return json(QVH5DomainNameMgr::shareInstancetype()->h5DomainNameList());
    }
};

TEST_F(QVConfigCenterTest, SuccessSetsTheSwitchesAndTheAllowList) {
    struct Row {
        const char* name;
        const char* latest;  // "" before any layer reply
        json data;
        std::int64_t praise;
        bool banner;
    };
    // The banner needs two things at once: showAdvertisement equal to 1 and a latest version that
    // matches the app's own. The praise switch needs neither, so "no latest version yet" expects
    // praise 1 with no banner. With missing keys both end up off.
    const Row rows[] = {
        {"all on", "5.3.0", {{"showPraise", 1}, {"showAdvertisement", 1}}, 1, true},
        {"numbers as text", "5.3.0", {{"showPraise", "1"}, {"showAdvertisement", "1"}}, 1, true},
        {"no latest version yet", "", {{"showPraise", 1}, {"showAdvertisement", 1}}, 1, false},
        {"latest differs as text", "5.3", {{"showPraise", 0}, {"showAdvertisement", 1}}, 0, false},
        {"advert off", "5.3.0", {{"showPraise", 1}, {"showAdvertisement", 2}}, 1, false},
        {"missing keys", "5.3.0", json::object(), 0, false},
    };
    for (const Row& row : rows) {
        // Drops the latest version learned in the row before. The two rows ahead of "no latest
        // version yet" both set "5.3.0", which would otherwise still be known and would show the
        // banner.
        platform::ProcessState::resetInstance("QVVerstionUpdateMgr");
        if (*row.latest) latestVersionKnown(row.latest);
        // Begins from the opposite of the expected value, so a handler that leaves the banner
        // untouched fails the row.
        main_->setIsShowAppleBanner(!row.banner);
        QVConfigCenterMgr::sharedInstance()->handleLoadConfigCenterResponse(
            reply(320, 0, row.data));
        EXPECT_EQ(praiseSwitch(), row.praise) << row.name;
        EXPECT_EQ(main_->isShowAppleBanner(), row.banner) << row.name;
    }

    QVConfigCenterMgr::sharedInstance()->handleLoadConfigCenterResponse(
        reply(320, 0, {{"h5DomainNameList", {"a.test", "b.test"}}}));
    EXPECT_EQ(allowList(), json::array({"a.test", "b.test"}));
    // A list that is not an array leaves it as it was.
    QVConfigCenterMgr::sharedInstance()->handleLoadConfigCenterResponse(
        reply(320, 0, {{"h5DomainNameList", "c.test"}}));
    EXPECT_EQ(allowList(), json::array({"a.test", "b.test"}));
}

TEST_F(QVConfigCenterTest, ErrorOrForeignRepliesChangeNothing) {
    // The three starting values differ from what the data below would set: praise 1 against 0,
    // banner on against off, and "old.test" against the list in the reply. Applying any one of
    // them is therefore noticed.
    platform::UserDefaults::standardUserDefaults().setInteger(1, KQVShowPraiseKey);
    latestVersionKnown("5.3.0");
    main_->setIsShowAppleBanner(true);
    const json data = {
        {"showPraise", 0}, {"showAdvertisement", 0}, {"h5DomainNameList", {"evil.test"}}};
    // Two error replies of the right type, one reply without an error but of a foreign type, and
    // one with no control part at all.
    for (const json& r : {reply(320, -50301, data), reply(320, -1, data), reply(323, 0, data),
                          json{{"data", data}}}) {
        QVConfigCenterMgr::sharedInstance()->handleLoadConfigCenterResponse(r);
        EXPECT_EQ(praiseSwitch(), 1) << r.dump();
        EXPECT_TRUE(main_->isShowAppleBanner()) << r.dump();
        EXPECT_EQ(allowList(), json::array({"old.test"})) << r.dump();
    }
}

// Adds a loopback server to the fixture and points the app's interface address at it, so that
// requestConfigCenterInfo() makes the full round trip.
class QVConfigCenterServerTest : public QVConfigCenterTest {
  protected:
    void SetUp() override {
        QVConfigCenterTest::SetUp();
        server_ = std::make_unique<QVTestServer>();
        // A fatal failure in SetUp() makes gtest skip the test body, so no request is made against
        // a server that did not start.
        ASSERT_TRUE(server_->isRunning()) << server_->error();
        QVBaseLibCommon::setEnvironmentSwitchAvailableOverride(true);
        QVBaseLibCommon::saveStateValue("自定义环境", KQVEnvironmentKey);
        QVBaseLibCommon::saveStateValue(server_->baseURL(), KQVEnvironmentInterfaceKey);
        QVCacheMgr::sharedCacheMgr().clearAllCacheData();  // builders take the new root URL
    }
    void TearDown() override {
        // Open connections are cancelled while the server still exists. The base TearDown()
        // cancels again, but by then the server is gone.
        QVNetInterface::sharedNetInterface().cancelAllConnectionItems();
        server_.reset();
        QVConfigCenterTest::TearDown();
    }
    std::unique_ptr<QVTestServer> server_;
};

TEST_F(QVConfigCenterServerTest, RequestTravelsAndTheReplyIsApplied) {
    qvserver::ShellConfig config;
    config.showPraise = 1;
    config.showAdvertisement = 1;
    config.h5DomainNameList = {"127.0.0.1", "m.qvwealth.test"};
    qvserver::setShellConfig(config);
    latestVersionKnown("5.3.0");
    logIn();

    QVConfigCenterMgr::sharedInstance()->requestConfigCenterInfo();
    // The reply arrives through the main loop, so the test has to turn it. The praise switch is
    // the first sign that the reply was handled; the banner gets its own wait because it may
    // follow in a later turn.
    ASSERT_TRUE(pumpUntil([] { return praiseSwitch() == 1; }));
    pumpUntil([this] { return main_->isShowAppleBanner(); });
    EXPECT_TRUE(main_->isShowAppleBanner());
    EXPECT_EQ(allowList(), json::array({"127.0.0.1", "m.qvwealth.test"}));

    auto request = server_->lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->path, "/app/loadAppConfigration");
    EXPECT_EQ(request->method, "POST");
    // value() with an empty default turns a missing parameter into a failed comparison instead of
    // an exception. The id is that of the user logged in above.
    EXPECT_EQ(request->params.value("userId", ""), "10001");
    EXPECT_EQ(request->params.value("packageName", ""), QVAppInfo::packageName());
    EXPECT_EQ(request->params.value("appId", ""), QVAppInfo::appleID());
    EXPECT_TRUE(request->params.contains("idfa"));
    EXPECT_TRUE(request->params.contains("statistics"));
    EXPECT_TRUE(request->header("Statistics"));
}

TEST_F(QVConfigCenterServerTest, ForegroundRefreshReplacesTheSwitchesAndErrorsKeepThem) {
    qvserver::ShellConfig config;
    config.showPraise = 1;
    config.h5DomainNameList = {"first.test"};
    qvserver::setShellConfig(config);
    QVConfigCenterMgr::sharedInstance()->requestConfigCenterInfo();
    ASSERT_TRUE(pumpUntil([] { return praiseSwitch() == 1; }));

    // The next foreground: the server has switched the rate-app layer off.
    config.showPraise = 0;
    config.h5DomainNameList = {"second.test"};
    qvserver::setShellConfig(config);
    QVConfigCenterMgr::sharedInstance()->requestConfigCenterInfo();
    // Waiting for 0 after an asserted 1 proves that the second reply was applied. The list is then
    // waited for separately, so the check does not depend on the order in which the two are
    // stored.
    ASSERT_TRUE(pumpUntil([] { return praiseSwitch() == 0; }));
    pumpUntil([] { return allowList() == json::array({"second.test"}); });
    EXPECT_EQ(allowList(), json::array({"second.test"}));

    // A server error and a transport failure keep what the last success set.
    server_->injectFault({.kind = qvserver::Fault::Kind::Error,
                          .errorCode = -50301,
                          .message = "请升级",
                          .path = "loadAppConfigration"});
    QVConfigCenterMgr::sharedInstance()->requestConfigCenterInfo();
    // Seeing the request on the server does not mean the app has handled the reply. The next line
    // waits for delivery; without it the final checks could pass simply because nothing had
    // arrived yet.
    pumpUntil([this] { return server_->lastRequest() && server_->lastRequest()->error == -50301; });
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    server_->injectFault({.kind = qvserver::Fault::Kind::HttpStatus,
                          .httpStatus = 502,
                          .path = "loadAppConfigration"});
    QVConfigCenterMgr::sharedInstance()->requestConfigCenterInfo();
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    EXPECT_EQ(praiseSwitch(), 0);
    EXPECT_EQ(allowList(), json::array({"second.test"}));
}

}  // namespace
