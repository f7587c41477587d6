// Events and page views as they land in the local tables.
#include <cmath>

#include "QVBuriedPointTestEnvironment.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/ProcessState.h"
#include "platform/ui/Screen.h"

namespace {

using Record = nlohmann::json;

// Checks what the recording calls write into the local tables, with no network involved, and the
// device facts that go into each event. Tests record through QVBuriedPoint, read the rows back
// with rows() and compare them with whole JSON values. Events need their module enabled first
// through enableModules(), while page views are stored without that. Time comes from the manual
// run loop clock, cut to whole milliseconds, so an expected time computed after a call still
// matches as long as the clock has not been advanced. The device fact tests at the end call static
// helpers and need no fixture.
std::int64_t nowMs() {
    return static_cast<std::int64_t>(std::floor(platform::RunLoop::main().now() * 1000.0));
}

class QVBuriedPointRecordTest : public QVBuriedPointLocalTest {};

TEST_F(QVBuriedPointRecordTest, EventWaitsForItsModuleToBeEnabled) {
    QVBuriedPoint::event(std::string("buy"), std::string("buy001"));
    // The number 1 and the text "1" enable a module just as true does. "buy" has a row that says
    // no, and "account" has none; both must block recording.
    enableModules({{"buy", false}, {"mine", 1}, {"plan", "1"}});
    QVBuriedPoint::event(std::string("buy"), std::string("buy002"));
    QVBuriedPoint::event(std::string("account"), std::string("account001"));  // no row at all
    EXPECT_TRUE(rows(KQVBuriedPointDataUploadTable).empty());

    QVBuriedPoint::event(std::string("mine"), std::string("mine01002"));
    QVBuriedPoint::event(std::string("plan"), std::string("plan01001"));
    // An absent module and an empty event name each write nothing, so only two of these four calls
    // leave a row.
    QVBuriedPoint::event(std::nullopt, std::string("mine01003"));
    QVBuriedPoint::event(std::string("mine"), std::string(""));
    auto stored = rows(KQVBuriedPointDataUploadTable);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].value["activityType"], "mine01002");
    EXPECT_EQ(stored[1].value["module"], "plan");
}

TEST_F(QVBuriedPointRecordTest, EventRecordCarriesTheDeviceAndSession) {
    enableModules({{"buy", true}});
    auto& config = QVBuriedPointConfig::sharedInstance();
    config.setUserId("10086");
    config.setNetType("wifi");
    config.setTranceId("ABCDEF");
    platform::Bundle::mainBundle().setInfoValue(platform::kBundleIdentifierKey, "cn.example.app");
    platform::Bundle::mainBundle().setInfoValue(platform::kBundleShortVersionStringKey, "5.3.0");
    platform::DeviceIdentifiers::setIdentifierForVendor("11111111-2222-3333-4444-555555555555");
    platform::Device::currentDevice().setSystemVersion("11.2");
    // The 12.5 ms step leaves a part of a millisecond to cut: from a whole-millisecond start, a
    // time of x.5 ms must be stored as x, not rounded up.
    platform::RunLoop::main().advance(0.0125);

    QVBuriedPoint::event(std::string("buy"), std::string("buy019"), std::string("product-7"));
    auto stored = rows(KQVBuriedPointDataUploadTable);
    ASSERT_EQ(stored.size(), 1u);
    const Record& r = stored[0].value;
    EXPECT_EQ(r.size(), 23u);
    // The comparison is exact, so value types count too: version is the number 2.3 here and not a
    // text. The address and the model depend on the machine running the test and are asked from
    // the client. A logged-in user fills userId, while tempUid and deviceId still carry the
    // advertising identifier.
    const Record expected = {
        {"module", "buy"},
        {"activityType", "buy019"},
        {"userId", "10086"},
        {"tempUid", kTestAdvertisingId},
        {"occurrenceTime", nowMs()},
        {"latitude", 0.0},
        {"longitude", 0.0},
        {"ipAddress", client()->handleGetIPAddress(true)},
        {"appVersion", "5.3.0"},
        {"packageName", "cn.example.app"},
        {"deviceId", kTestAdvertisingId},
        {"model", client()->handleGetDeveiceInfoEvent()},
        {"platform", "iOS"},
        {"netType", "wifi"},
        {"openApp", ""},
        {"version", 2.3},
        {"channel", "App Store"},
        {"content", "product-7"},
        {"operSystem", "11.2"},
        {"idfa", kTestAdvertisingId},
        {"idfv", "11111111-2222-3333-4444-555555555555"},
        {"screen", "750X1334"},
        {"tranceId", "ABCDEF"},
    };
    EXPECT_EQ(r, expected);
}

TEST_F(QVBuriedPointRecordTest, MissingFactsAreEmptyTexts) {
    enableModules({{"open", true}});
    // Without tracking there is no advertising identifier, which empties not only idfa but also
    // the fields filled from it: userId, tempUid and deviceId.
    platform::DeviceIdentifiers::setAdvertisingTrackingEnabled(false);
    platform::DeviceIdentifiers::setIdentifierForVendor(std::nullopt);
    QVBuriedPoint::event(std::string("open"), std::string("open001"), std::string(""));
    // Leaving the content out must give the same empty text as passing an empty one.
    QVBuriedPoint::event(std::string("open"), std::string("open002"));
    auto stored = rows(KQVBuriedPointDataUploadTable);
    ASSERT_EQ(stored.size(), 2u);
    for (const auto& row : stored) {
        for (const char* key :
             {"userId", "tempUid", "deviceId", "idfa", "idfv", "netType", "content", "tranceId"}) {
            EXPECT_EQ(row.value[key], "") << key;
        }
        // The count stays at 23 because a missing fact keeps its key with an empty text; the key
        // is not left out.
        EXPECT_EQ(row.value.size(), 23u);
    }
    EXPECT_EQ(client()->handleGetPublicDataNSDictionary(),
              Record({{"userId", ""}, {"tranceId", ""}, {"tempUid", ""}}));
}

TEST_F(QVBuriedPointRecordTest, LoggedOutUserIsTheAdvertisingIdentifier) {
    enableModules({{"open", true}});
    // An empty user id means logged out, and both the event and the public record then carry the
    // advertising identifier in its place.
    QVBuriedPoint::setUserId("");
    QVBuriedPoint::event(std::string("open"), std::string("open001"));
    EXPECT_EQ(rows(KQVBuriedPointDataUploadTable)[0].value["userId"], kTestAdvertisingId);
    EXPECT_EQ(client()->handleGetPublicDataNSDictionary()["userId"], kTestAdvertisingId);
}

TEST_F(QVBuriedPointRecordTest, PageOpensOnceAndClosesWithItsOptionId) {
    QVBuriedPointConfig::sharedInstance().setTranceId("T1");
    QVBuriedPoint::addViewDataToWareHouseOpen("QVHomeViewController", 0);
    // Read before the clock moves, because the close row must repeat this opening time in its
    // optionId.
    const std::string openMs = std::to_string(nowMs());
    platform::RunLoop::main().advance(2);
    // Two seconds later the page is still open, so this call adds no row and does not restart its
    // time. Otherwise the close row's optionId would end in the later time.
    QVBuriedPoint::addViewDataToWareHouseOpen("QVHomeViewController", 0);  // already open
    QVBuriedPoint::addViewDataToWareHouseClose("QVHomeViewController", 0);
    QVBuriedPoint::addViewDataToWareHouseClose("QVHomeViewController", 0);  // nothing open
    QVBuriedPoint::addViewDataToWareHouseClose("QVNeverOpened", 0);

    auto stored = rows(KQVBuriedPointViewTable);
    // Six calls leave two rows: the repeated open, the second close and the close of a page that
    // was never opened are ignored.
    ASSERT_EQ(stored.size(), 2u);
    // optionId is the advertising identifier followed by the opening time. A page opened at 1000
    // and closed at 3000 gives two rows that both end in 1000, which is what ties them together.
    // The open row leaves closeTime empty and the close row leaves openTime empty; both times are
    // stored as texts.
    EXPECT_EQ(stored[0].value, Record({{"optionId", std::string(kTestAdvertisingId) + openMs},
                                       {"pageName", "QVHomeViewController"},
                                       {"type", "1"},
                                       {"openTime", openMs},
                                       {"closeTime", ""},
                                       {"tranceId", "T1"}}));
    EXPECT_EQ(stored[1].value, Record({{"optionId", std::string(kTestAdvertisingId) + openMs},
                                       {"pageName", "QVHomeViewController"},
                                       {"type", "1"},
                                       {"openTime", ""},
                                       {"closeTime", std::to_string(nowMs())},
                                       {"tranceId", "T1"}}));
    // Closing also takes the page off the list of open pages, so it can be opened again later.
    EXPECT_TRUE(QVBuriedPointConfig::sharedInstance().buriedPointArray().empty());
}

TEST_F(QVBuriedPointRecordTest, PageTypeByNameOrNumber) {
    // Type 0 derives the text from the page name: alert, dialog and version update pages give "2",
    // the web page "3" and the home page "1". A type from 1 to 3 overrides the name, so the web
    // page with type 1 gives "1". The number 7 is outside that range and gives an empty text.
    struct Case {
        const char* name;
        std::uint64_t type;
        const char* text;
    } cases[] = {
        {"UIAlertController", 0, "2"},
        {"QVDialogViewController", 0, "2"},
        {"QVVersionUpdateViewController", 0, "2"},
        {"QVWKWebViewController", 0, "3"},
        {"QVHomeViewController", 0, "1"},
        {"QVHomeViewController", 2, "2"},
        {"https://m.example.test/a", 3, "3"},
        {"QVWKWebViewController", 1, "1"},
        {"QVAnything", 7, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QVBuriedPoint::viewTypeText(c.name, c.type), c.text) << c.name << " " << c.type;
    }
}

TEST_F(QVBuriedPointRecordTest, NewRowsNeverTakeTheIdOfAWaitingRow) {
    enableModules({{"buy", true}});
    for (int i = 1; i <= 4; ++i)
        QVBuriedPoint::event(std::string("buy"), "buy00" + std::to_string(i));
    // Rows 3 and 4 remain. An id taken from the row count would be 2 + 1 = 3 and collide with a
    // waiting row, which would then be lost or mixed up.
    store().deleteIds(KQVBuriedPointDataUploadTable, {"1", "2"});
    QVBuriedPoint::event(std::string("buy"), std::string("buy005"));
    auto stored = rows(KQVBuriedPointDataUploadTable);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].id, "3");
    EXPECT_EQ(stored[0].value["activityType"], "buy003");
    EXPECT_EQ(stored[1].id, "4");
    EXPECT_EQ(stored[1].value["activityType"], "buy004");
    // Only a clash is ruled out; the exact id of the new row is left open.
    EXPECT_NE(stored[2].id, "3");
    EXPECT_NE(stored[2].id, "4");
}

TEST_F(QVBuriedPointRecordTest, ReopenedDatabaseKeepsUnsentRows) {
    enableModules({{"buy", true}});
    QVBuriedPoint::event(std::string("buy"), std::string("buy001"));
    QVBuriedPoint::event(std::string("buy"), std::string("buy002"));
    QVBuriedPoint::addViewDataToWareHouseOpen("QVBuyViewController", 0);
    auto before = rows(KQVBuriedPointDataUploadTable);

    // A new process: fresh client and configuration over the same app home.
    for (const char* name : {"QVBuriedPoint", "QVBuriedPointConfig", "QVBuriedPointMgr"})
        platform::ProcessState::resetInstance(name);
    // The first access after the reset creates a new client, which must find the same rows in the
    // database.
    auto after = rows(KQVBuriedPointDataUploadTable);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].value, before[0].value);
    EXPECT_EQ(rows(KQVBuriedPointViewTable).size(), 1u);
    // The list of open pages lives in memory only, so it starts empty although the page's open row
    // was kept.
    EXPECT_TRUE(QVBuriedPointConfig::sharedInstance().buriedPointArray().empty());
    // The module row survived too, and numbering goes on after the kept rows.
    QVBuriedPoint::event(std::string("buy"), std::string("buy003"));
    auto grown = rows(KQVBuriedPointDataUploadTable);
    ASSERT_EQ(grown.size(), 3u);
    // Rows 1 and 2 were kept, so the next id is 3 and not a fresh start at 1, which would hit a
    // waiting row.
    EXPECT_EQ(grown[2].id, "3");
}

TEST(QVBuriedPointDeviceFacts, ModelNames) {
    // Both simulator architectures share one name. An identifier that is not in the table comes
    // back unchanged, as "iPhone11,2" does, and an empty one stays empty.
    struct Case {
        const char* machine;
        const char* name;
    } cases[] = {
        {"iPhone9,2", "iPhone 7Plus"},  {"iPhone9,3", "美版、台版iPhone 7"},
        {"iPhone10,6", "美版iPhone X"}, {"iPad6,12", "iPad 5(Cellular)"},
        {"iPad4,9", "iPad mini 3"},     {"iPod7,1", "iPod Touch 6G"},
        {"x86_64", "iPhoneSimulator"},  {"i386", "iPhoneSimulator"},
        {"iPhone11,2", "iPhone11,2"},   {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(QVBuriedPoint::deviceModelName(c.machine), c.name);
}

TEST(QVBuriedPointDeviceFacts, AddressPrefersWifiIPv4) {
    const std::map<std::string, std::string> both = {
        {"en0/ipv4", "192.168.1.5"}, {"en0/ipv6", "fe80::1"}, {"pdp_ip0/ipv4", "10.0.0.9"}};
    EXPECT_EQ(QVBuriedPoint::ipAddressFromAddresses(both, true), "192.168.1.5");
    EXPECT_EQ(QVBuriedPoint::ipAddressFromAddresses(both, false), "fe80::1");
    EXPECT_EQ(QVBuriedPoint::ipAddressFromAddresses({{"pdp_ip0/ipv4", "10.0.0.9"}}, true),
              "10.0.0.9");
    EXPECT_EQ(QVBuriedPoint::ipAddressFromAddresses({{"lo/ipv4", "127.0.0.1"}}, true), "0.0.0.0");
    EXPECT_EQ(QVBuriedPoint::ipAddressFromAddresses({}, true), "0.0.0.0");
}

TEST(QVBuriedPointDeviceFacts, ScreenInPixels) {
    auto& screen = platform::ui::Screen::mainScreen();
    screen.setSizeClass(4);
    EXPECT_EQ(QVBuriedPoint::screenText(), "1242X2208");
    screen.setSizeClass(3);
    EXPECT_EQ(QVBuriedPoint::screenText(), "750X1334");
    // The screen object is shared by the whole process, so the changed size class must not reach
    // later tests that expect the usual size.
    screen.reset();
}

}  // namespace
