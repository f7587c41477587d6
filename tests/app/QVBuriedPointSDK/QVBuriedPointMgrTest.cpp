// The analytics facade: configuration, session renewal, page pairing across the app's
// lifecycle, the module shortcuts and the app-analytics kit.
#include <cmath>
#include <cstdio>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVBuriedPointSDK/QVAppAnalyticsMgr.h"
#include "QVBuriedPointSDK/QVBuriedPointTool.h"
#include "QVBuriedPointSDK/QVViewController.h"
#include "QVBuriedPointTestEnvironment.h"
#include "platform/services/Services.h"
#include "platform/ui/Application.h"

// A pop-up screen on the page-recording base, as the dialog screen is.
class QVDialogViewController : public QVViewController {};
// The page-recording base writes the class name as pageName and the tests compare it literally, so
// renaming either screen class means changing the expected texts. This one is recorded with type
// "1", the dialog with type "2".
class QVSettingViewController : public QVViewController {};

namespace {

// The run loop's time in whole milliseconds, as decimal text. A session id is a digest over this
// text, so a test must call it before the loop's clock moves on from the moment the session was
// made.
std::string msText() {
    char text[32];
    // "%.f" rounds to the nearest integer, so the floor comes first: 1.9996 seconds is 1999.6 ms
    // and gives "1999", where rounding alone would give "2000".
    std::snprintf(text, sizeof text, "%.f", std::floor(platform::RunLoop::main().now() * 1000.0));
    return text;
}

platform::services::AppAnalyticsStandIn& kit() {
    return platform::services::Services::shared().appAnalytics();
}

// The calls the app's delegate makes into analytics at each lifecycle step.
class AnalyticsAppDelegate : public platform::ui::ApplicationDelegate {
  public:
    // The exit event is stored only while the "exit" module is switched on, so a test that counts
    // it has to enable that module first.
    void applicationDidEnterBackground(platform::ui::Application&) override {
        QVBuriedPointTool::buriedPointEvent(std::string("exit"), std::string("exit002"));
        QVBuriedPointMgr::sharedBuriedPointMgr().handleAppEnterBackgroundEvent();
    }
    void applicationWillEnterForeground(platform::ui::Application&) override {
        QVBuriedPointMgr::sharedBuriedPointMgr().handleAppWillEnterForeground();
    }
    void applicationWillTerminate(platform::ui::Application&) override {
        QVBuriedPointMgr::sharedBuriedPointMgr().handleBuriedPointAppWillTerminateEvent();
    }
};

class QVBuriedPointMgrTest : public QVBuriedPointTest {
  protected:
    // Configures as start-up does, then points the client at the test collector before
    // its first request leaves.
    void configure(const std::optional<std::string>& userId = std::nullopt) {
        QVBuriedPointMgr::sharedBuriedPointMgr().configBuriedPointSettings(userId);
        // Has to follow configBuriedPointSettings, which fills the address and key from QVAppInfo
        // and would overwrite these two. The loop runs only afterwards, so the queued start-up
        // work already sees the test collector.
        QVBuriedPointConfig::sharedInstance().setRootUrl(collector_.rootUrl());
        QVBuriedPointConfig::sharedInstance().setAppKey(kTestCollectorAppKey);
        platform::RunLoop::main().runUntilIdle();
        // A failure here is recorded but returns from configure() alone; the calling test carries
        // on.
        ASSERT_TRUE(settle());
    }
    // Finds only events still in the upload table. Once the collector has accepted a batch its
    // rows are deleted, so a sent event must be looked for in the collector's own list.
    std::vector<nlohmann::json> events(const std::string& module) {
        std::vector<nlohmann::json> found;
        for (auto& row : rows(KQVBuriedPointDataUploadTable))
            if (row.value["module"] == module) found.push_back(row.value);
        return found;
    }
};

TEST_F(QVBuriedPointMgrTest, ConfigurationFillsTheSharedConfig) {
    QVBuriedPointMgr::sharedBuriedPointMgr().configBuriedPointSettings();
    auto& config = QVBuriedPointConfig::sharedInstance();
    EXPECT_EQ(config.rootUrl(), QVAppInfo::buriedPointSDKURL());
    EXPECT_EQ(config.appKey(), QVAppInfo::buriedPointAppKey());
    EXPECT_EQ(config.userId(), "");
    EXPECT_EQ(config.channelId(), "App Store");
    // The digest covers the advertising id directly followed by the millisecond text. It is
    // compared before the loop runs below, while the clock still stands where the configuration
    // read it.
    EXPECT_EQ(config.tranceId(), QVAppSign::md5Hash(std::string(kTestAdvertisingId) + msText()));
    EXPECT_EQ(config.tempUid(), kTestAdvertisingId);
    platform::HttpClient::setOffline(true);  // the build's collector is not reachable here
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(config.netType(), "wifi");

    platform::Reachability::setNetworkStatus(platform::NotReachable);
    // The new status is pumped for, not read straight away. An unreachable network shows as an
    // empty text, not as a missing value.
    ASSERT_TRUE(pumpUntil([&] { return config.netType() == ""; }));
    platform::Reachability::setNetworkStatus(platform::ReachableViaWWAN);
    ASSERT_TRUE(pumpUntil([&] { return config.netType() == "2G/3G"; }));
}

TEST_F(QVBuriedPointMgrTest, LimitedAdTrackingSessionIsTheDigestOfTheTimeAlone) {
    platform::DeviceIdentifiers::setAdvertisingTrackingEnabled(false);
    QVBuriedPointMgr::sharedBuriedPointMgr().makeSessionIds();
    // Without tracking the advertising id adds nothing in front of the time, and tempUid below
    // becomes an empty text.
    EXPECT_EQ(QVBuriedPointConfig::sharedInstance().tranceId(), QVAppSign::md5Hash(msText()));
    EXPECT_EQ(QVBuriedPointConfig::sharedInstance().tempUid(), "");
}

TEST_F(QVBuriedPointMgrTest, SessionRenewsOnlyAfterMoreThanSixtySeconds) {
    auto& mgr = QVBuriedPointMgr::sharedBuriedPointMgr();
    auto& config = QVBuriedPointConfig::sharedInstance();
    mgr.handleAppWillEnterForeground();  // never in the background: nothing
    mgr.makeSessionIds();
    const auto first = config.tranceId();

    mgr.handleAppEnterBackgroundEvent();
    // Exactly sixty seconds is the last value that keeps the session; the 61 seconds of the second
    // stay are past the limit.
    platform::RunLoop::main().advance(60);
    mgr.handleAppWillEnterForeground();
    EXPECT_EQ(config.tranceId(), first);

    mgr.handleAppEnterBackgroundEvent();
    platform::RunLoop::main().advance(61);
    mgr.handleAppWillEnterForeground();
    EXPECT_NE(config.tranceId(), first);
    // The renewed id is built from the time of the return to the foreground, not from the time the
    // app left it.
    EXPECT_EQ(config.tranceId(), QVAppSign::md5Hash(std::string(kTestAdvertisingId) + msText()));
}

TEST_F(QVBuriedPointMgrTest, PagesPairAcrossBackgroundForegroundAndTermination) {
    auto& app = platform::ui::Application::sharedApplication();
    auto delegate = std::make_shared<AnalyticsAppDelegate>();
    auto previous = app.delegate();
    app.setDelegate(delegate);
    app.launch();
    enableModules({{"exit", true}});
    QVBuriedPointMgr::sharedBuriedPointMgr().makeSessionIds();
    const auto firstSession = *QVBuriedPointConfig::sharedInstance().tranceId();

    // The second argument ends up as the recorded type: 1 here gives "1", and 0 for the dialog
    // below gives "2".
    QVBuriedPoint::addViewDataToWareHouseOpen("QVHomeViewController", 1);
    platform::RunLoop::main().advance(1);
    QVBuriedPoint::addViewDataToWareHouseOpen("QVDialogViewController", 0);
    app.enterBackground();
    // Long enough to renew the session while both pages are open, so the closes written at
    // termination carry another session than their opens.
    platform::RunLoop::main().advance(61);
    app.enterForeground();
    const auto secondSession = *QVBuriedPointConfig::sharedInstance().tranceId();
    EXPECT_NE(secondSession, firstSession);
    app.terminate();
    // The application object is shared, so the earlier delegate goes back before the first ASSERT
    // below, which could leave the test early.
    app.setDelegate(previous);

    auto views = rows(KQVBuriedPointViewTable);
    // Two opens and two closes; going to the background and coming back adds no page rows.
    ASSERT_EQ(views.size(), 4u);
    // Opens, then closes oldest first with the opens' option ids and the current session.
    EXPECT_EQ(views[2].value["pageName"], "QVHomeViewController");
    EXPECT_EQ(views[2].value["optionId"], views[0].value["optionId"]);
    EXPECT_EQ(views[2].value["type"], "1");
    EXPECT_EQ(views[3].value["pageName"], "QVDialogViewController");
    EXPECT_EQ(views[3].value["optionId"], views[1].value["optionId"]);
    EXPECT_EQ(views[3].value["type"], "2");
    EXPECT_EQ(views[0].value["tranceId"], firstSession);
    EXPECT_EQ(views[3].value["tranceId"], secondSession);
    EXPECT_TRUE(QVBuriedPointConfig::sharedInstance().buriedPointArray().empty());
    // Only entering the background records the exit event; termination adds no second one.
    EXPECT_EQ(events("exit").size(), 1u);

    // Nothing open: termination writes nothing.
    QVBuriedPointMgr::sharedBuriedPointMgr().handleBuriedPointAppWillTerminateEvent();
    EXPECT_EQ(rows(KQVBuriedPointViewTable).size(), 4u);
}

TEST_F(QVBuriedPointMgrTest, BaseScreenRecordsItsPageUnderItsClassName) {
    auto dialog = platform::ui::ViewController::make<QVDialogViewController>();
    auto setting = platform::ui::ViewController::make<QVSettingViewController>();
    dialog->viewDidAppear(false);
    setting->viewDidAppear(false);
    dialog->viewDidDisappear(false);
    auto views = rows(KQVBuriedPointViewTable);
    // Two opens and one close, since the setting screen stays open. The close belongs to the
    // dialog although the setting screen opened later, so pairing goes by page and not by the
    // latest open.
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[0].value["pageName"], "QVDialogViewController");
    EXPECT_EQ(views[0].value["type"], "2");
    EXPECT_EQ(views[1].value["pageName"], "QVSettingViewController");
    EXPECT_EQ(views[1].value["type"], "1");
    EXPECT_EQ(views[2].value["closeTime"].get<std::string>().empty(), false);
    EXPECT_EQ(views[2].value["optionId"], views[0].value["optionId"]);
}

TEST_F(QVBuriedPointMgrTest, FirstCollectorAnswerRecordsOpenOnceAndLoginPassesTheUser) {
    configure();                          // start-up
    EXPECT_TRUE(events("open").empty());  // no upload answered yet
    QVBuriedPoint::event(std::string("buy"), std::string("buy001"));
    tick();  // the first upload answer
    ASSERT_EQ(events("open").size(), 1u);
    EXPECT_EQ(events("open")[0]["activityType"], "open001");

    QVUserAccount::sharedUserAccount().saveUserAccount("10086", "token", "13800000000");
    configure("10086");  // a login
    EXPECT_EQ(QVBuriedPointConfig::sharedInstance().userId(), "10086");
    EXPECT_EQ(collector_.service().accessRequests().back().userId, "10086");
    QVBuriedPoint::setUserId("");
    // Gives the next tick something to upload; it is the collector's answer to that upload that
    // sets the user again from the saved account.
    QVBuriedPoint::event(std::string("buy"), std::string("buy002"));
    tick();
    EXPECT_EQ(QVBuriedPointConfig::sharedInstance().userId(), "10086");  // each answer passes it

    // A logout: later answers no longer bring the previous user back.
    QVUserAccount::sharedUserAccount().clearUserAccount();
    QVBuriedPoint::setUserId("");
    QVBuriedPoint::event(std::string("buy"), std::string("buy003"));
    tick();
    EXPECT_EQ(QVBuriedPointConfig::sharedInstance().userId(), "");
    // open001 went out with the first batch; no second one was recorded.
    int opens = 0;
    // The event may have been sent or may still wait in the store, so both places are added up;
    // each match counts as 1.
    for (const auto& event : collector_.service().events()) opens += event["module"] == "open";
    EXPECT_EQ(opens + static_cast<int>(events("open").size()), 1);
}

TEST_F(QVBuriedPointMgrTest, ShortcutsReachTheKitAndTheCollector) {
    QVAppAnalyticsMgr::appAnalyticsSettings();
    ASSERT_TRUE(kit().isSessionStarted());
    // Six calls follow in all. This one reaches the kit but not the store, because the module gate
    // applies only to the collector's side; "buy020" does the reverse. Each side therefore ends
    // with five.
    QVBuriedPointTool::buyModuleBuriedPointEvent("buy019", std::string("fund-1"));  // module off
    enableModules({{"buy", true}, {"seven03", true}, {"startupscreen", true}, {"register", true}});
    QVBuriedPointTool::buyModuleBuriedPointEvent("buy019", std::string("fund-1"));
    QVBuriedPointTool::sevenDaysPlanWithdrawInfoModuleBuriedPointEvent("seven03002");
    QVBuriedPointTool::lauchShowModuleBuriedPointEvent("startupscreen001", std::string("ad-9"));
    QVBuriedPointTool::registerModuleBuriedPointEvent("register001");
    QVBuriedPointTool::buriedPointEvent(std::string("buy"),
                                        std::string("buy020"));  // collector only

    EXPECT_EQ(kit().acceptedEventIds(),
              (std::vector<std::string>{"buy019", "buy019", "seven03002", "startupscreen001",
                                        "register001"}));
    auto stored = rows(KQVBuriedPointDataUploadTable);
    ASSERT_EQ(stored.size(), 5u);
    struct Expect {
        const char* module;
        const char* eventId;
        const char* content;
    } expected[] = {{"buy", "buy019", "fund-1"},
                    {"seven03", "seven03002", ""},
                    {"startupscreen", "startupscreen001", "ad-9"},
                    {"register", "register001", ""},
                    {"buy", "buy020", ""}};
    // The size was asserted to be five above, so the index stays inside the expected array. A
    // shortcut called without content is stored with an empty text.
    for (std::size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i].value["module"], expected[i].module);
        EXPECT_EQ(stored[i].value["activityType"], expected[i].eventId);
        EXPECT_EQ(stored[i].value["content"], expected[i].content);
    }
}

}  // namespace
