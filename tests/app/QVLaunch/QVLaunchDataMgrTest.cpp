/*
 * Tests how the launch picture is chosen from stored adverts and how those adverts are refreshed
 * from a server. Rows live in day, month and birthday tables of a key-value store; getLaunchImage
 * picks one and leaves its duration, skip status and birthday flag on the manager, where the tests
 * read them. launchDataRequest fills the same tables, with downloads that finish later, so the
 * refresh tests have to drive the background queues and the run loop. The manager is one instance
 * per process: resetting it plays a restart, while the database and pictures stay on disk.
 */
#include <algorithm>
#include <chrono>
#include <thread>

#include "QVBaseLib/QVNetWork/QVNetworkConfig.h"
#include "platform/foundation/ProcessState.h"
#include "server/QVTestServer.h"
#include "server/routes/ShellLaunchRoutes.h"
#include "tests/app/QVBaseLib/QVPointAtServer.h"
#include "tests/app/QVLaunch/QVLaunchTestFixture.h"
#include "tests/support/QVLoopbackWait.h"

using QVLaunchDataMgrTest = QVLaunchTest;

TEST_F(QVLaunchDataMgrTest, DayAdvertWinsOverMonthAndEarlierStoredDayAdvertWins) {
    const double now = nowMs();
    // Every row gets its own duration, so the number read back tells which advert won: 7 month, 9
    // expired, 4 for d1, 5 for d2.
    storeAdvert(kQVLaunchMonthDataTable, "m1", now - 1000, now + 1000, 7, 0);
    storeAdvert(kQVLaunchDayDataTable, "expired", now - 5000, now - 1, 9, 1);
    storeAdvert(kQVLaunchDayDataTable, "d1", now, now + 1000, 4, 1);  // starts exactly now
    storeAdvert(kQVLaunchDayDataTable, "d2", now - 1000, now, 5, 0);  // ends exactly now
    auto image = data()->getLaunchImage();
    ASSERT_TRUE(image);
    // Both ends of the period count as inside it, so d1 and d2 both qualify and the one stored
    // first wins, although d2 started earlier.
    EXPECT_EQ(data()->duration(), 4);
    EXPECT_EQ(data()->jumpOverStatus(), 1);
    EXPECT_FALSE(data()->isBirthday());
}

// The store opened ahead at launch is the one the choice reads: adverts stored by the
// earlier process are there, and rows written through it are seen again.
TEST_F(QVLaunchDataMgrTest, AStorePreparedAheadServesTheChoice) {
    const double now = nowMs();
    storeAdvert(kQVLaunchDayDataTable, "d1", now - 1000, now + 1000, 4, 1);
    platform::ProcessState::resetInstance("QVLaunchDataMgr");  // a new process
    data()->prepareStore();
    ASSERT_TRUE(data()->getLaunchImage());
    EXPECT_EQ(data()->duration(), 4);
    // Compared as the same object: a second prepareStore must not replace a store that others may
    // already hold.
    auto store = data()->keyValueStoreMgr();
    data()->prepareStore();  // already open: the same store stays
    EXPECT_EQ(data()->keyValueStoreMgr(), store);
}

TEST_F(QVLaunchDataMgrTest, MonthAdvertWhenNoDayAdvertQualifiesAndDefaultWhenNone) {
    const double now = nowMs();
    // Starts one millisecond from now, so it doesn't qualify yet and the choice moves on to the
    // month table.
    storeAdvert(kQVLaunchDayDataTable, "future", now + 1, now + 1000, 9, 1);
    storeAdvert(kQVLaunchMonthDataTable, "m1", now - 1000, now + 1000, 7, 0);
    data()->getLaunchImage();
    EXPECT_EQ(data()->duration(), 7);
    EXPECT_EQ(data()->jumpOverStatus(), 0);

    // The manager goes first and its database second, so the next call opens a new, empty store
    // instead of using the one already open.
    platform::ProcessState::resetInstance("QVLaunchDataMgr");
    platform::FileUtil::removeItem(
        platform::FileUtil::join(platform::Sandbox::documentsPath(), "database.sqlite"));
    // Nothing stored: the default picture and the values of a fresh process.
    auto image = data()->getLaunchImage();
    EXPECT_TRUE(image) << "shipped default picture";
    EXPECT_EQ(data()->duration(), 0);
    EXPECT_EQ(data()->jumpOverStatus(), 0);
}

TEST_F(QVLaunchDataMgrTest, ChosenAdvertWithoutItsFileGivesNoPicture) {
    const double now = nowMs();
    storeAdvert(kQVLaunchDayDataTable, "gone", now - 1, now + 1);
    // Leaves the row but takes its picture away. The choice goes by the row alone: the advert
    // still wins and its duration of 3 is reported, with no fallback to the default picture.
    platform::FileUtil::removeItem(picturePath("gone"));
    EXPECT_FALSE(data()->getLaunchImage());
    EXPECT_EQ(data()->duration(), 3);
}

TEST_F(QVLaunchDataMgrTest, BirthdayCoverOnTheDayAndTheDayBeforeOnly) {
    struct Case {
        // Unix time in seconds. Each value below falls on noon UTC, which keeps the calendar day
        // the same in nearly every time zone.
        double clock;
        std::string date;
        bool birthday;
    } cases[] = {
        {1773489600, "0315", true},   // 14 March
        {1773576000, "0315", true},   // 15 March
        {1773662400, "0315", false},  // 16 March
        {1798718400, "0101", false},  // 31 December: next year's birthday is not counted
        {1773576000, "", false},      // no birthday date
    };
    for (const auto& c : cases) {
        platform::RunLoop::main().useManualClock(c.clock);
        // Each case starts with a new manager, so the flag and duration of the case before can't
        // be mistaken for its own result.
        platform::ProcessState::resetInstance("QVLaunchDataMgr");
        logIn("u1");
        QVLaunchBirthdayInfoItem item;
        item.userId = "u1";
        item.birthdayDate = c.date;
        item.birthdayLaunchDesc = "生日快乐##第二行";
        item.duration = 5;
        item.jumpOverStatus = 1;
        // Written straight into the table under the user's id, which is the key the choice uses
        // for the signed-in user; no server is involved.
        data()->keyValueStoreMgr()->putObject(kQVLaunchBirthdayDataTable, "u1", item.toJson());
        data()->getLaunchImage();
        EXPECT_EQ(data()->isBirthday(), c.birthday) << c.date << " at " << c.clock;
        if (c.birthday) {
            EXPECT_EQ(data()->duration(), 5);
        }
    }
    // A visitor never gets the birthday cover.
    QVUserAccount::sharedUserAccount().clearUserAccount();
    platform::RunLoop::main().useManualClock(1773576000);
    data()->getLaunchImage();
    EXPECT_FALSE(data()->isBirthday());
}

TEST_F(QVLaunchDataMgrTest, AdvertIdsThatAreNotPlainNamesNeverBecomeFiles) {
    // The last id is built with an explicit length of 3 to keep the NUL inside it; as a plain
    // literal it would end up as "a", an acceptable name.
    for (const std::string& bad : std::vector<std::string>{"", ".", "..", "../x", "a/b", "a\\b",
                                                           "/etc/passwd", std::string("a\0b", 3)}) {
        EXPECT_FALSE(QVLaunchDataMgr::isPlainLaunchId(bad)) << bad;
        EXPECT_FALSE(data()->createImagePatch(bad)) << bad;
    }
    EXPECT_TRUE(QVLaunchDataMgr::isPlainLaunchId("day01"));
    // Leading dots are allowed; only names that are "." or ".." as a whole are refused.
    EXPECT_TRUE(QVLaunchDataMgr::isPlainLaunchId("..x"));
}

// The refresh against qv-server: download, diff, limits, deletion and the birthday row.
class QVLaunchRefreshTest : public QVLaunchTest {
  protected:
    // The server's launch configuration is shared by the whole process, so it is saved here and
    // put back in TearDown. These tests need real requests, so HTTP is switched on, and the queues
    // go into test mode to be drained by hand.
    void SetUp() override {
        QVLaunchTest::SetUp();
        saved_ = qvserver::shellLaunchConfig();
        platform::HttpClient::setOffline(false);
        platform::BackgroundQueues::setTestMode(true);
    }
    void TearDown() override {
        qvserver::setShellLaunchConfig(saved_);
        QVLaunchTest::TearDown();
    }
    void useServer(QVTestServer& server) {
        ASSERT_TRUE(server.isRunning()) << server.error();
        qvPointAppAtServer(server);
    }
    // Runs the refresh until its downloads have been written.
    void refresh(std::size_t expectedDay, std::size_t expectedMonth) {
        // Only starts the work. The expected counts are totals in the tables after the refresh,
        // not the number of rows added.
        data()->launchDataRequest();
        auto store = data()->keyValueStoreMgr();
        EXPECT_TRUE(qvtest::waitUntil(
            [&] {
                // The counts alone could match too early, as with a month table that stays at 2
                // throughout, so the model must be there and the network idle as well.
                return data()->launchModel() &&
                       store->count(kQVLaunchDayDataTable) == expectedDay &&
                       store->count(kQVLaunchMonthDataTable) == expectedMonth &&
                       platform::HttpClient::networkActivityCount() == 0;
            },
            [] {
                // Each turn moves both sides on, background work and main loop, since a download
                // passes through both; the sum covers work done on either.
                return platform::BackgroundQueues::drain() + platform::RunLoop::main().runOnce();
            }));
        // Finishes whatever is still queued once the condition holds, so that files and rows can
        // be checked straight away.
        platform::BackgroundQueues::drain();
    }
    static std::vector<std::string> ids(const char* table) {
        std::vector<std::string> out;
        for (const auto& row : data()->keyValueStoreMgr()->getAllItems(table))
            out.push_back(row.id);
        // Rows are written in the order their downloads finish.
        std::sort(out.begin(), out.end());
        return out;
    }
    qvserver::ShellLaunchConfig saved_;
};

TEST_F(QVLaunchRefreshTest, NewAdvertsAreStoredTwoDayAndOneMonthPerRefresh) {
    qvserver::ShellLaunchConfig config;
    // Three day and two month adverts are one more of each than a single refresh takes, so one of
    // each has to wait.
    config.dayLaunchList = {{"day01", 0, 4102444800000LL, 3, 1},
                            {"day02", 0, 4102444800000LL, 3, 1},
                            {"day03", 0, 4102444800000LL, 3, 1}};
    config.monthLaunchList = {{"month01", 0, 4102444800000LL, 4, 0},
                              {"month02", 0, 4102444800000LL, 4, 0}};
    qvserver::setShellLaunchConfig(config);
    QVTestServer server;
    useServer(server);

    refresh(2, 1);
    EXPECT_EQ(ids(kQVLaunchDayDataTable), (std::vector<std::string>{"day01", "day02"}));
    EXPECT_EQ(ids(kQVLaunchMonthDataTable), (std::vector<std::string>{"month01"}));
    EXPECT_TRUE(platform::FileUtil::exists(picturePath("day01")));
    auto row = data()->keyValueStoreMgr()->getObject(kQVLaunchDayDataTable, "day01");
    ASSERT_TRUE(row);
    EXPECT_NE((*row)["imageUrl"].get<std::string>().find("?x-oss-process=image/"),
              std::string::npos);

    // The next refresh takes the ones that waited.
    refresh(3, 2);
    // Adverts already stored don't use up the limit, so this refresh has room for day03 and
    // month02.
    EXPECT_EQ(ids(kQVLaunchDayDataTable), (std::vector<std::string>{"day01", "day02", "day03"}));

    // An empty day list deletes every day advert and its file; the month table is its own.
    config.dayLaunchList.clear();
    qvserver::setShellLaunchConfig(config);
    refresh(0, 2);
    EXPECT_TRUE(ids(kQVLaunchDayDataTable).empty());
    EXPECT_FALSE(platform::FileUtil::exists(picturePath("day01")));
    EXPECT_EQ(ids(kQVLaunchMonthDataTable).size(), 2u);
}

TEST_F(QVLaunchRefreshTest, AnAdvertIdWithAPathIsIgnoredAndAFailedRefreshKeepsEverything) {
    qvserver::ShellLaunchConfig config;
    // The first id would climb out of the documents folder. It is skipped by itself, and day01
    // after it is still stored.
    config.dayLaunchList = {{"../../escape", 0, 4102444800000LL, 3, 1},
                            {"day01", 0, 4102444800000LL, 3, 1}};
    config.monthLaunchList = {};
    qvserver::setShellLaunchConfig(config);
    QVTestServer server;
    useServer(server);
    refresh(1, 0);
    EXPECT_EQ(ids(kQVLaunchDayDataTable), (std::vector<std::string>{"day01"}));
    // This is where the picture would have landed had the id been joined into a path as it stands.
    EXPECT_FALSE(platform::FileUtil::exists(
        platform::FileUtil::join(platform::Sandbox::documentsPath(), "../../escapelaunch.jpg")));

    platform::HttpClient::setOffline(true);
    // A restart with no network: the rows checked below can only come from what is already on
    // disk.
    platform::ProcessState::resetInstance("QVLaunchDataMgr");
    // Called directly, because refresh() waits for a model that a failed request doesn't bring.
    data()->launchDataRequest();
    platform::RunLoop::main().runUntilIdle();
    // A failed request isn't taken for an empty list, which would have deleted day01 and its
    // picture.
    EXPECT_EQ(ids(kQVLaunchDayDataTable), (std::vector<std::string>{"day01"}));
    EXPECT_TRUE(platform::FileUtil::exists(picturePath("day01")));
}

TEST_F(QVLaunchRefreshTest, ASignedInRefreshStoresTheBirthdayRowUnderTheUser) {
    QVTestServer server;
    useServer(server);
    auto session = server.createUserWithSession("13800001234");
    ASSERT_TRUE(session);
    // The account has to be in place before the refresh, which stores the birthday row under the
    // signed-in user's id.
    QVUserAccount::sharedUserAccount().saveUserAccount(session->userId, session->token,
                                                       "13800001234");
    // No configuration is set in this test, so one day and one month advert come from the one
    // already in place.
    refresh(1, 1);
    auto row = data()->keyValueStoreMgr()->getObject(kQVLaunchBirthdayDataTable, session->userId);
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["birthdayDate"], "0315");
    EXPECT_EQ((*row)["userId"], session->userId);
}
