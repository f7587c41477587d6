// A state folder written before SMS sends kept their address opens with it, and its live code
// and its sends still count.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <vector>

#include "platform/foundation/FileUtil.h"
#include "server/ServerClock.h"
#include "server/Store.h"

namespace qvserver {
namespace {

// Writes a database in the older layout with raw SQL, then opens the same folder through Store and
// checks that the rows already there still govern sending and checking codes. Both rows are
// stamped with the instant the clock is fixed at, so the outcome doesn't depend on when the test
// runs.
constexpr std::int64_t kUpgradeNow = 1767225600000;

TEST(SmsStoreUpgradeTest, AnOlderStateFolderGainsTheAddressAndKeepsItsCodes) {
    std::string pattern = ::testing::TempDir() + "qv-sms-upgrade-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp fills in the X's in place, so it needs a writable buffer, and the copied range
    // brings no terminator of its own.
    buffer.push_back('\0');
    ASSERT_TRUE(mkdtemp(buffer.data()));
    const std::string dir = buffer.data();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(platform::FileUtil::join(dir, "qv-server.sqlite").c_str(), &db),
                  SQLITE_OK);
        // Neither table has an address column. The code's row leaves used and wrongTries at their
        // default of 0, and it expires 60000 ms after issue.
        const std::string old =
            "CREATE TABLE smsCodes (id INTEGER PRIMARY KEY AUTOINCREMENT, phone TEXT NOT NULL, "
            "purpose INTEGER NOT NULL, code TEXT NOT NULL, issuedMs INTEGER NOT NULL, "
            "expiresMs INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0, "
            "wrongTries INTEGER NOT NULL DEFAULT 0);"
            "CREATE TABLE smsSends (phone TEXT NOT NULL, purpose INTEGER NOT NULL, "
            "device TEXT NOT NULL, sentMs INTEGER NOT NULL);"
            "INSERT INTO smsCodes (phone, purpose, code, issuedMs, expiresMs) VALUES "
            "('13800001234', 1, '123456', " +
            std::to_string(kUpgradeNow) + ", " + std::to_string(kUpgradeNow + 60000) +
            ");"
            "INSERT INTO smsSends VALUES ('13800001234', 1, 'id:OLD', " +
            std::to_string(kUpgradeNow) + ");";
        ASSERT_EQ(sqlite3_exec(db, old.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    ServerClock clock;
    // At this instant the send is 0 ms old and the code has its full 60000 ms left.
    clock.setFixedMs(kUpgradeNow);
    auto store = Store::open(dir, clock);
    ASSERT_TRUE(store);
    const SmsCaller caller{"id:OLD", "127.0.0.1", ""};
    EXPECT_EQ(store->smsSendGate("13800001234", 1, caller), Store::SmsSendGate::TooSoon)
        << "the send before the upgrade counts";
    // This one wrong guess must leave the code usable for the check that follows.
    EXPECT_EQ(store->checkSmsCode("13800001234", 1, "000000", caller), Store::SmsCodeCheck::Wrong)
        << "the older code takes wrong tries as before";
    EXPECT_EQ(store->checkSmsCode("13800001234", 1, "123456", caller),
              Store::SmsCodeCheck::Accepted);
    // The store goes before the folder that holds its database.
    store.reset();
    platform::FileUtil::removeItem(dir);
}

}  // namespace
}  // namespace qvserver
