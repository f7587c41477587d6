/*
 * Checks the values the app derives from its edition, bundle, device and screen, along with the
 * device identifier and the fingerprint client. The tests change process-wide platform objects and
 * then read the outcome through static calls. For that reason the fixture resets the application,
 * the screen and the edition override around them. Work such as opening addresses or starting the
 * fingerprint client is checked after the main run loop has been drained.
 */
#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVFMDeviceMgr.h"
#include "QVBuildSettings.h"
#include "QVCoreTestEnvironment.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace {

class QVAppInfoTest : public QVCoreTest {
  protected:
    void SetUp() override {
        QVCoreTest::SetUp();
        platform::ui::Application::sharedApplication().reset(true);
        platform::ui::Screen::mainScreen().reset();
    }
    void TearDown() override {
        // The override is static and outlives the fixture, so without this a later test would run
        // under the last edition set, such as the unknown 7.
        QVAppInfo::setEditionForTesting(std::nullopt);
        platform::ui::Screen::mainScreen().reset();
        QVCoreTest::TearDown();
    }
    // Returns the shared service object, so a call made by the device manager can be looked up
    // here and its failures can be switched on.
    platform::services::DeviceFingerprintStandIn& fingerprint() {
        return platform::services::Services::shared().deviceFingerprint();
    }
};

TEST_F(QVAppInfoTest, EditionSelectsClientSettings) {
    // Two settings columns are needed because an unknown edition mixes them: 7 takes its push, APM
    // and share values from edition 2, its analytics values from edition 1, and is not production
    // for push.
    struct Case {
        long edition;
        const QVEditionSettings& main;  // the edition's own values
        bool production;
        const QVEditionSettings& analytics;  // analytics id and collector
    };
    const Case cases[] = {
        {1, KQVEdition1Settings, false, KQVEdition1Settings},
        {2, KQVEdition2Settings, true, KQVEdition2Settings},
        {3, KQVEdition3Settings, true, KQVEdition3Settings},
        {7, KQVEdition2Settings, false, KQVEdition1Settings},  // unknown edition
    };
    for (const auto& c : cases) {
        QVAppInfo::setEditionForTesting(c.edition);
        SCOPED_TRACE(c.edition);
        EXPECT_EQ(QVAppInfo::quillMoorAppType(), c.edition);
        EXPECT_EQ(QVAppInfo::apsForProduction(), c.production);
        EXPECT_EQ(QVAppInfo::analyticsAppID(), c.analytics.analyticsAppID);
        EXPECT_EQ(QVAppInfo::buriedPointAppKey(), c.analytics.buriedPointAppKey);
        EXPECT_EQ(QVAppInfo::buriedPointSDKURL(), c.analytics.buriedPointSDKURL);
        EXPECT_EQ(QVAppInfo::jPushAppKey(), c.main.pushAppKey);
        EXPECT_EQ(QVAppInfo::oneAPMAppKey(), c.main.apmAppKey);
        EXPECT_EQ(QVAppInfo::weCahtAppId(), c.main.weCahtAppId);
        EXPECT_EQ(QVAppInfo::sinaAppSecret(), c.main.sinaAppSecret);
        EXPECT_EQ(QVAppInfo::appleID(), c.main.appleID);
    }
}

TEST_F(QVAppInfoTest, ShareKitSettingsGoIntoTheInfoDictionary) {
    // The edition is chosen first, since the two calls below write the settings of the edition in
    // force when they run.
    QVAppInfo::setEditionForTesting(3);
    QVAppInfo::setSocialShareAppKey();
    QVAppInfo::setShareAppSecret();
    auto& bundle = platform::Bundle::mainBundle();
    EXPECT_EQ(bundle.stringForInfoDictionaryKey(platform::services::kShareKitAppKeyInfoKey),
              KQVEdition3Settings.shareAppKey);
    EXPECT_EQ(bundle.stringForInfoDictionaryKey(platform::services::kShareKitAppSecretInfoKey),
              KQVEdition3Settings.shareAppSecret);
}

TEST_F(QVAppInfoTest, VersionAndPackageComeFromTheBundle) {
    EXPECT_EQ(QVAppInfo::appChannel(), "AppStore");
    EXPECT_EQ(QVAppInfo::appVersion(), KQVShortVersion);
    platform::Bundle::mainBundle().setInfoDictionary(
        {{"CFBundleShortVersionString", "9.1.0"}, {"CFBundleIdentifier", "cn.example.app"}});
    // The version is read from the bundle again at this call: a value remembered from the check
    // above would still be the build's short version.
    EXPECT_EQ(QVAppInfo::appVersion(), "9.1.0");
    EXPECT_EQ(QVAppInfo::packageName(), "cn.example.app");
}

TEST_F(QVAppInfoTest, OpenNoticeShowsOncePerVersionWhileNotificationsAreOff) {
    auto& device = platform::Device::currentDevice();
    EXPECT_FALSE(QVAppInfo::isShowOpenNotice());  // notifications allowed
    device.setAllowedNotificationTypes(platform::UserNotificationTypeNone);
    EXPECT_TRUE(QVAppInfo::isShowOpenNotice());
    // Storing the current version under this key marks the notice as shown for that version,
    // although notifications are still off.
    platform::UserDefaults::standardUserDefaults().setObject(QVAppInfo::appVersion(),
                                                             QVAppInfo::openNoticeKey());
    EXPECT_FALSE(QVAppInfo::isShowOpenNotice());
    // The stored mark belongs to the earlier version, so the notice is due again after an update.
    platform::Bundle::mainBundle().setInfoValue("CFBundleShortVersionString", "99.0.0");
    EXPECT_TRUE(QVAppInfo::isShowOpenNotice());
}

TEST_F(QVAppInfoTest, OpensStoreSettingsAndHotline) {
    auto& app = platform::ui::Application::sharedApplication();
    app.clearOpenedURLs();
    QVAppInfo::goToAppStore();
    QVAppInfo::callUpCustomService();
    QVAppInfo::goToAppSystemSetting();
    // The addresses are checked after the run loop is idle, so opens that were queued on it are
    // counted; the list also keeps their order.
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(app.openedURLs().size(), 3u);
    EXPECT_EQ(app.openedURLs()[0], "https://itunes.apple.com/cn/app/id" + QVAppInfo::appleID());
    EXPECT_EQ(app.openedURLs()[1], std::string("tel://") + KQVCustomerServiceHotline);
    EXPECT_EQ(app.openedURLs()[2], platform::ui::ApplicationOpenSettingsURLString);

    app.clearOpenedURLs();
    // With no handler for the settings scheme, the call must open nothing at all.
    app.removeOpenableScheme("app-settings");
    QVAppInfo::goToAppSystemSetting();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(app.openedURLs().empty());
    // The application object is shared, so the scheme is put back for code that runs later in the
    // process.
    app.addOpenableScheme("app-settings");
}

TEST_F(QVAppInfoTest, ScreenClassesAndScales) {
    struct Case {
        int sizeClass;
        QVDeviceScreenSizeType type;
        // The last figure is the status bar plus the 44-point navigation bar: 64 means a 20-point
        // status bar, and 88 on the 375 by 812 screen means 44.
        double width, height, statusAndBar;
    };
    const Case cases[] = {
        {1, KQVDeviceScreenSize4S, 320, 480, 64}, {2, KQVDeviceScreenSize5S, 320, 568, 64},
        {3, KQVDeviceScreenSize6, 375, 667, 64},  {4, KQVDeviceScreenSize6Plus, 414, 736, 64},
        {5, KQVDeviceScreenSizeX, 375, 812, 88},
    };
    for (const auto& c : cases) {
        platform::ui::Screen::mainScreen().setSizeClass(c.sizeClass);
        SCOPED_TRACE(c.sizeClass);
        EXPECT_EQ(QVDeviceInfo::deviceScreenSizeType(), c.type);
        EXPECT_DOUBLE_EQ(QVDeviceInfo::screenWidth(), c.width);
        EXPECT_DOUBLE_EQ(QVDeviceInfo::screenHeight(), c.height);
        // Scales are relative to a 375 by 667 screen and the two axes are independent. For 375 by
        // 812 the width scale is 1.0 while uiScale() is 812 / 667, about 1.217.
        EXPECT_DOUBLE_EQ(QVDeviceInfo::uiScaleForWidth(), c.width / 375.0);
        EXPECT_DOUBLE_EQ(QVDeviceInfo::uiScale(), c.height / 667.0);
        EXPECT_DOUBLE_EQ(QVDeviceInfo::navigationBarHeight(), 44);
        EXPECT_DOUBLE_EQ(QVDeviceInfo::navigationAndStatusBarHeight(), c.statusAndBar);
    }
    // Sizes are matched exactly and in portrait order: a known size turned on its side is unknown,
    // and so is a height missing from the table.
    EXPECT_EQ(QVDeviceInfo::screenSizeTypeForSize({812, 375}), KQVDeviceScreenSizeUnknown);
    EXPECT_EQ(QVDeviceInfo::screenSizeTypeForSize({414, 896}), KQVDeviceScreenSizeUnknown);
}

TEST_F(QVAppInfoTest, SystemVersionCheck) {
    struct Case {
        const char* version;
        bool later9;
    };
    // "10.0" guards against comparing versions as text, where it would sort before "9.0". An empty
    // version counts as older.
    for (const Case& c : {Case{"8.4", false}, Case{"9.0", true}, Case{"10.0", true},
                          Case{"11.2", true}, Case{"", false}}) {
        platform::Device::currentDevice().setSystemVersion(c.version);
        EXPECT_EQ(QVDeviceInfo::laterIOS9(), c.later9) << c.version;
    }
}

TEST_F(QVAppInfoTest, DeviceIdentifierIsMadeOnceAndSurvivesRelaunch) {
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // An empty stored string is treated as no identifier, so a new one has to be made.
    defaults.setObject("", KQVDeviceUUIDKey);
    auto first = QVDeviceInfo::deviceUUID();
    ASSERT_TRUE(first);
    EXPECT_TRUE(platform::UUID::isValid(*first));
    EXPECT_EQ(first->find_first_of("abcdef"), std::string::npos);  // upper-case digits
    EXPECT_EQ(QVDeviceInfo::deviceUUID(), first);
    relaunchDefaults();
    EXPECT_EQ(QVDeviceInfo::deviceUUID(), first);
}

TEST_F(QVAppInfoTest, FingerprintBoxOnlyAfterTheClientStarted) {
    EXPECT_FALSE(QVFMDeviceMgr::getBlackBox());  // not started: "uninit"
    QVFMDeviceMgr::handleFMDeviceManagerInit();
    auto call = fingerprint().lastCall("initWithOptions");
    ASSERT_TRUE(call);
    // The whole options object is compared, so an added or missing option fails the test too.
    EXPECT_EQ(call->args["options"],
              nlohmann::json({{"allowd", "allowd"}, {"partner", KQVPartnerCode}}));
    EXPECT_FALSE(QVFMDeviceMgr::getBlackBox());  // the start answers later
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(QVFMDeviceMgr::getBlackBox(), "stand-in-black-box");
    // A client that raises must lead to no value, even though a box was available a moment ago.
    fingerprint().setRaises(true);
    EXPECT_FALSE(QVFMDeviceMgr::getBlackBox());
}

}  // namespace
