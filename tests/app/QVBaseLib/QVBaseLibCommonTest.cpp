/*
 * Checks server selection, the stored state, the statistics strings, version comparison and the
 * parameters added to web addresses. Most results depend on shared state (the edition, stored
 * values, the signed-in account, the bundle), so a test sets that state and then reads the outcome
 * through static calls. The fixture signs the user out and removes the overrides so that tests
 * start alike. The web fixture extends it with advertising tracking turned off, which makes the
 * expected address endings predictable.
 */
#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVFMDeviceMgr.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetworkLib/QVReachabilityMgr.h"
#include "QVBuildSettings.h"
#include "QVCoreTestEnvironment.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/ProcessState.h"
#include "platform/ui/Application.h"

namespace {

using nlohmann::json;

class QVBaseLibCommonTest : public QVCoreTest {
  protected:
    void SetUp() override {
        QVCoreTest::SetUp();
        // The account is a singleton, and the signed-out tests expect empty userId and token
        // values.
        QVUserAccount::sharedUserAccount().clearUserAccount();
        // By edition, as on a phone.
        QVBaseLibCommon::setEnvironmentSwitchAvailableOverride(std::nullopt);
    }
    void TearDown() override {
        QVUserAccount::sharedUserAccount().clearUserAccount();
        QVAppInfo::setEditionForTesting(std::nullopt);
        QVCoreTest::TearDown();
    }
    // Read at the time of the call because tests may change the bundle version.
    static std::string version() { return QVAppInfo::appVersion(); }
    // Repeats the fallback expected in the statistics strings when there is no network type, so
    // the tests do not depend on the machine's connection.
    static std::string netType() {
        return QVReachabilityMgr::sharedReachabilityMgr().netType().value_or("NotReachable");
    }
};

TEST_F(QVBaseLibCommonTest, EnvironmentSelectsBaseAddresses) {
    QVAppInfo::setEditionForTesting(QVAppEditionTypeTest);
    struct Case {
        std::optional<json> stored;
        const char* api;
        const char* h5;
    };
    // Test server 4 is the fallback for a missing, empty, unrecognised or non-string value. "生产"
    // is not recognised and lands there too, while "UAT" selects the online servers.
    const Case cases[] = {
        {std::nullopt, KQVRootURLTest4, KQVRootH5URLTest4},
        {json(""), KQVRootURLTest4, KQVRootH5URLTest4},
        {json("日常"), KQVRootURLDaily, KQVRootH5URLDaily},
        {json("测试1"), KQVRootURLTest1, KQVRootH5URLTest1},
        {json("测试2"), KQVRootURLTest2, KQVRootH5URLTest2},
        {json("测试3"), KQVRootURLTest3, KQVRootH5URLTest3},
        {json("测试4"), KQVRootURLTest4, KQVRootH5URLTest4},
        {json("UAT"), KQVRootURLOnline, KQVRootH5URLOnline},
        {json("自定义环境"), KQVRootURLTest4, KQVRootH5URLTest4},  // nothing stored
        {json("生产"), KQVRootURLTest4, KQVRootH5URLTest4},
        {json(3), KQVRootURLTest4, KQVRootH5URLTest4},  // not a string
    };
    for (const auto& c : cases) {
        // Saving a null value does nothing, so the row without a value has to remove the key;
        // otherwise an earlier row's value would remain.
        if (c.stored) {
            QVBaseLibCommon::saveStateValue(*c.stored, KQVEnvironmentKey);
        } else {
            QVBaseLibCommon::clearStateValueWithKey(KQVEnvironmentKey);
        }
        SCOPED_TRACE(c.stored ? c.stored->dump() : "none");
        EXPECT_EQ(QVBaseLibCommon::baseURL(), c.api);
        EXPECT_EQ(QVBaseLibCommon::baseH5URL(), c.h5);
    }
}

TEST_F(QVBaseLibCommonTest, ReleaseEditionsKeepTheirOwnServers) {
    // Whatever is stored (a custom plain-http server, a test environment, nothing), a shipped
    // edition talks to the build settings' servers.
    QVBaseLibCommon::saveStateValue("http://198.51.100.7/app/", KQVEnvironmentInterfaceKey);
    // Both custom addresses are stored before the loop, so an edition that wrongly followed the
    // stored environment would show one of them.
    QVBaseLibCommon::saveStateValue("http://198.51.100.7/", KQVEnvironmentH5Key);
    for (long edition : {QVAppEditionTypeDefault, QVAppEditionTypeSecond}) {
        QVAppInfo::setEditionForTesting(edition);
        for (const char* stored : {"自定义环境", "测试1", ""}) {
            SCOPED_TRACE(std::to_string(edition) + " " + stored);
            QVBaseLibCommon::saveStateValue(stored, KQVEnvironmentKey);
            // This switch decides whether the stored environment is looked at; when it is off, the
            // three stored names all lead to the online servers.
            EXPECT_FALSE(QVBaseLibCommon::isEnvironmentSwitchAvailable());
            EXPECT_EQ(QVBaseLibCommon::baseURL(), KQVRootURLOnline);
            EXPECT_EQ(QVBaseLibCommon::baseH5URL(), KQVRootH5URLOnline);
        }
    }
    // A host that allows re-pointing (the simulator) reads the stored environment.
    QVBaseLibCommon::saveStateValue("自定义环境", KQVEnvironmentKey);
    // The override outranks the edition: the shipped edition set last in the loop is still in
    // force, yet the stored address is now used.
    QVBaseLibCommon::setEnvironmentSwitchAvailableOverride(true);
    EXPECT_EQ(QVBaseLibCommon::baseURL(), "http://198.51.100.7/app/");
    QVBaseLibCommon::setEnvironmentSwitchAvailableOverride(std::nullopt);
}

TEST_F(QVBaseLibCommonTest, CustomEnvironmentUsesStoredAddressesUnchanged) {
    QVAppInfo::setEditionForTesting(QVAppEditionTypeTest);
    QVBaseLibCommon::saveStateValue("自定义环境", KQVEnvironmentKey);
    QVBaseLibCommon::saveStateValue("http://127.0.0.1:8080/app/", KQVEnvironmentInterfaceKey);
    EXPECT_EQ(QVBaseLibCommon::baseURL(), "http://127.0.0.1:8080/app/");
    // The two addresses fall back separately. With just the interface address stored, the H5 one
    // still comes from test server 4.
    EXPECT_EQ(QVBaseLibCommon::baseH5URL(), KQVRootH5URLTest4);
    // An empty stored address differs from a missing one: it is used as it stands and does not
    // trigger the fallback.
    QVBaseLibCommon::saveStateValue("", KQVEnvironmentInterfaceKey);
    QVBaseLibCommon::saveStateValue("http://127.0.0.1:8080/", KQVEnvironmentH5Key);
    EXPECT_EQ(QVBaseLibCommon::baseURL(), "");
    EXPECT_EQ(QVBaseLibCommon::baseH5URL(), "http://127.0.0.1:8080/");
}

TEST_F(QVBaseLibCommonTest, StateStoreWritesThroughAndSurvivesRelaunch) {
    QVBaseLibCommon::saveStateValue(json{{"a", 1}}, "KQVSomeKey");
    // Saving null does not erase the earlier value; removal needs clearStateValueWithKey().
    QVBaseLibCommon::saveStateValue(nullptr, "KQVSomeKey");  // no value: nothing happens
    QVBaseLibCommon::saveStateValue(true, "");               // no key: nothing happens
    // The reads below must find the value again after the relaunch, so a save has to reach storage
    // by itself without a separate flush.
    relaunchDefaults();
    EXPECT_EQ(QVBaseLibCommon::stateObjectForKey("KQVSomeKey"), json({{"a", 1}}));
    EXPECT_EQ(QVBaseLibCommon::stateObjectForKey(""), std::nullopt);
    EXPECT_EQ(QVBaseLibCommon::stateObjectForKey("missing"), std::nullopt);
    QVBaseLibCommon::clearStateValueWithKey("KQVSomeKey");
    relaunchDefaults();
    EXPECT_EQ(QVBaseLibCommon::stateObjectForKey("KQVSomeKey"), std::nullopt);
}

TEST_F(QVBaseLibCommonTest, StatisticsStrings) {
    std::string uuid = *QVDeviceInfo::deviceUUID();
    // The fields are separated by "|" and their order is part of the format. The third one is the
    // fixed text "1.0"; the app's own version is added after the base string.
    std::string base = "iOS|AppStore|1.0|" + uuid + "|iPhone|no|no";
    EXPECT_EQ(QVBaseLibCommon::statisticsBaseString(), base);
    EXPECT_EQ(QVBaseLibCommon::statistics(),
              "statistics=" + base + "|" + netType() + "|" + version());
    // The header form drops the "statistics=" prefix and adds the package name at the end.
    EXPECT_EQ(QVBaseLibCommon::statisticsForHttpsHeader(),
              base + "|" + netType() + "|" + version() + "|" + QVAppInfo::packageName());

    // The base string is kept for the life of the process.
    platform::Device::currentDevice().setModel("iPad");
    EXPECT_EQ(QVBaseLibCommon::statisticsBaseString(), base);
}

TEST_F(QVBaseLibCommonTest, HttpStatisticsCarryTheFingerprintOnlyWhenThereIsOne) {
    auto headers = QVBaseLibCommon::httpStatistics();
    // The size is checked before the lookup, because operator[] on a map inserts a missing key and
    // would hide an absent header.
    EXPECT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers["Statistics"], QVBaseLibCommon::statisticsForHttpsHeader());

    QVFMDeviceMgr::handleFingerprintInit();
    // The fingerprint client answers through the run loop, so the box is not there until the loop
    // has been drained.
    platform::RunLoop::main().runUntilIdle();
    headers = QVBaseLibCommon::httpStatistics();
    EXPECT_EQ(headers["TD_BlackBox"], "stand-in-black-box");
    // X-Device carries the same box with "td:" in front, encoded as Base64.
    EXPECT_EQ(platform::base64Decode(headers["X-Device"]), "td:stand-in-black-box");
}

TEST_F(QVBaseLibCommonTest, CompareAppVersionByNumbers) {
    platform::Bundle::mainBundle().setInfoValue("CFBundleShortVersionString", "5.9.0");
    struct Case {
        const char* other;
        QVComparisonResult result;
    };
    // The result places the installed 5.9.0 relative to the argument, so Ascending means the
    // installed app is older. Parts are compared as numbers: 10 is above 9, and "09" equals 9.
    // Missing parts are not filled with zeros, so 5.9 ranks below 5.9.0.
    const Case cases[] = {
        {"5.10.0", QVComparisonResult::Ascending}, {"5.9.0", QVComparisonResult::Same},
        {"5.8.9", QVComparisonResult::Descending}, {"6.0", QVComparisonResult::Ascending},
        {"5.9", QVComparisonResult::Descending},   {"5.9.0.1", QVComparisonResult::Ascending},
        {"5.09.0", QVComparisonResult::Same},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QVBaseLibCommon::compareAppVersion(c.other), c.result) << c.other;
    }
}

TEST_F(QVBaseLibCommonTest, SmallHelpers) {
    // Percent escapes are decoded as UTF-8, but "+" stays a plus sign and does not become a space.
    EXPECT_EQ(QVBaseLibCommon::URLDecodedString("a%20b%E4%B8%AD+c"), "a b中+c");
    // An incomplete escape makes the function return its input unchanged.
    EXPECT_EQ(QVBaseLibCommon::URLDecodedString("100%"), "100%");

    std::string file = platform::FileUtil::join(home_, "Documents/userInfo.dat");
    ASSERT_TRUE(platform::FileUtil::writeAtomically(file, std::string_view("x")));
    EXPECT_TRUE(QVBaseLibCommon::addSkipBackupAttributeToItemAtPath(file));
    EXPECT_TRUE(platform::FileUtil::isExcludedFromBackup(file));
    // The attribute belongs to a file on disk, so a path with no file must report failure.
    EXPECT_FALSE(QVBaseLibCommon::addSkipBackupAttributeToItemAtPath(file + ".missing"));

    auto& app = platform::ui::Application::sharedApplication();
    app.unregisterForRemoteNotifications();
    EXPECT_FALSE(QVBaseLibCommon::systemCanReceiverNotification());
}

class QVWebParametersTest : public QVBaseLibCommonTest {
  protected:
    void SetUp() override {
        QVBaseLibCommonTest::SetUp();
        // With tracking off, tempSign stays empty, which lets tail_ end right after the equals
        // sign.
        platform::DeviceIdentifiers::setAdvertisingTrackingEnabled(false);
        tail_ = "newVersion=" + version() + "&tempSign=";
    }
    std::string tail_;
};

TEST_F(QVWebParametersTest, SignedOutAddressesGetThePlaceholder) {
    // An address without a query gets "?", an open query gets "&", and a trailing "&" is not
    // doubled.
    EXPECT_EQ(QVBaseLibCommon::addPublicParagrams("https://m.qvwealth.test/a.html"),
              "https://m.qvwealth.test/a.html?userId=&token=&" + tail_);
    EXPECT_EQ(QVBaseLibCommon::addPublicParagrams("https://m.qvwealth.test/a?x=1&"),
              "https://m.qvwealth.test/a?x=1&userId=&token=&" + tail_);
    EXPECT_EQ(QVBaseLibCommon::addPublicParagrams("https://m.qvwealth.test/a?x=1"),
              "https://m.qvwealth.test/a?x=1&userId=&token=&" + tail_);
    // Parameters already present keep their values. The existing userId also stops an empty token
    // from being added, so just tempSign is missing.
    EXPECT_EQ(
        QVBaseLibCommon::addPublicParagrams("https://m.qvwealth.test/a?userId=9&newVersion=1"),
        "https://m.qvwealth.test/a?userId=9&newVersion=1&tempSign=");
}

TEST_F(QVWebParametersTest, PlaceholderIsReplacedAfterLoginWithoutDuplicates) {
    // Built while signed out, so the address carries the empty "userId=&token=&" pair that the
    // login has to fill in.
    std::string first = QVBaseLibCommon::addPublicParagrams("https://m.qvwealth.test/p");
    QVUserAccount::sharedUserAccount().saveUserAccount("10086", "tok", "13800000000");
    std::string again = QVBaseLibCommon::addPublicParagrams(first);
    EXPECT_EQ(again, "https://m.qvwealth.test/p?userId=10086&token=tok&" + tail_);
    // Adding the parameters twice must change nothing, since an address may pass through this
    // function more than once.
    EXPECT_EQ(QVBaseLibCommon::addPublicParagrams(again), again);
}

TEST_F(QVWebParametersTest, TemporarySignIsTheAdvertisingIdWhenTrackingIsAllowed) {
    platform::DeviceIdentifiers::setAdvertisingTrackingEnabled(true);
    platform::DeviceIdentifiers::setAdvertisingIdentifier("11111111-2222-3333-4444-555555555555");
    // The userId already given is kept, no token is added, and the "&" at the end is reused.
    EXPECT_EQ(QVBaseLibCommon::addPublicParagrams("https://m.qvwealth.test/p?userId=1&"),
              "https://m.qvwealth.test/p?userId=1&newVersion=" + version() +
                  "&tempSign=11111111-2222-3333-4444-555555555555");
}

TEST_F(QVWebParametersTest, OnlyTheServiceHostsGetUserParameters) {
    struct Case {
        const char* url;
        bool own;
    };
    // The user's id and token go into the address, so the real host decides, not text found
    // somewhere in it. A match ignores case and port and must begin at a dot or at the start of
    // the host: "evilqvwealth.test" fails. A service name in the query, in the path or before "@"
    // does not count, and the address with a backslash is refused as well.
    const Case cases[] = {
        {"https://m.qvwealth.test/a", true},
        {"http://QVWEALTH.test:8080/a", true},
        {"https://m.test2.qvwealth-h5.test/a", true},
        {"https://evil.example/?next=m.qvwealth.test", false},
        {"https://qvwealth.test.evil.example/a", false},
        {"https://evilqvwealth.test/a", false},
        {"https://m.qvwealth.test@evil.example/a", false},
        {"https://evil.example\\@m.qvwealth.test/a", false},
        {"https://evil.example/m.qvwealth.test", false},
    };
    for (const auto& c : cases) {
        std::string out = QVBaseLibCommon::appendingUserInfoByUrlstring(c.url);
        // The expected text comes from addPublicParagrams(), whose output the tests above compare
        // with literal addresses.
        if (c.own) {
            EXPECT_EQ(out, QVBaseLibCommon::addPublicParagrams(c.url)) << c.url;
        } else {
            EXPECT_EQ(out, c.url);
        }
    }
    EXPECT_EQ(QVBaseLibCommon::appendingUserInfoByUrlstring("m.qvwealth.test/a"),
              "https://m.qvwealth.test/a?userId=&token=&" + tail_);
    // A foreign address is returned exactly as given, without even a scheme added.
    EXPECT_EQ(QVBaseLibCommon::appendingUserInfoByUrlstring("example.com/m.qvwealth.test"),
              "example.com/m.qvwealth.test");
}

}  // namespace
