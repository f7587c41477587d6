// Rows recorded wait in a short queue (and its journal) before the client's writer puts them
// into the database together: by count, by time, at background and terminate, and after a
// crash from the journal; always in the order recorded. The address and the module switches are
// looked up once and refreshed when they change.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "QVBaseLib/QVBuriedPoint/QVBuriedPointJournal.h"
#include "QVBuriedPointTestEnvironment.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Reachability.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"

namespace {

class QVBuriedPointBufferTest : public QVBuriedPointLocalTest {
  protected:
    void SetUp() override {
        QVBuriedPointLocalTest::SetUp();
        enableModules({{"buy", true}});
    }

    static std::string databasePath() {
        return platform::FileUtil::join(platform::Sandbox::documentsPath(),
                                        KQVBuriedPointDatabaseName);
    }
    // The tables as another reader of the file sees them: only rows written into the
    // database, none of those waiting in the client.
    static std::vector<platform::KeyValueItem> written(const char* table) {
        client()->waitUntilWritten();  // batches already handed to the writer
        auto reader = platform::KeyValueStore::open(databasePath());
        return reader ? reader->getAllItems(table) : std::vector<platform::KeyValueItem>{};
    }
    static void record(int from, int to) {
        for (int i = from; i <= to; ++i)
            QVBuriedPoint::event(std::string("buy"), "buy" + std::to_string(i));
    }
    // Row ids and event ids of the written events, which must match one for one.
    static void expectWrittenInOrder(int count) {
        auto rows = written(KQVBuriedPointDataUploadTable);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(rows[i].id, std::to_string(i + 1));
            EXPECT_EQ(rows[i].value["activityType"], "buy" + std::to_string(i + 1));
        }
    }
};

TEST_F(QVBuriedPointBufferTest, RowsReachTheDatabaseTogetherInTheOrderRecorded) {
    struct Case {
        const char* name;
        int waiting;  // recorded before the trigger
        void (*trigger)();
    };
    const Case cases[] = {
        {"count", static_cast<int>(KQVBuriedPointFlushCount) - 1,
         [] { record(KQVBuriedPointFlushCount, KQVBuriedPointFlushCount); }},
        {"time", 3, [] { platform::RunLoop::main().advance(0.01); }},
        {"background", 3,
         [] {
             platform::NotificationCenter::defaultCenter().postNotificationName(
                 platform::ui::ApplicationDidEnterBackgroundNotification);
         }},
        {"terminate", 3,
         [] {
             platform::NotificationCenter::defaultCenter().postNotificationName(
                 platform::ui::ApplicationWillTerminateNotification);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ProcessState::resetInstance("QVBuriedPoint");
        store().clearTable(KQVBuriedPointDataUploadTable);

        record(1, c.waiting);
        platform::RunLoop::main().advance(KQVBuriedPointFlushDelay - 0.01);
        EXPECT_TRUE(written(KQVBuriedPointDataUploadTable).empty());
        c.trigger();
        const int total = c.waiting + (std::string(c.name) == "count" ? 1 : 0);
        expectWrittenInOrder(total);
        EXPECT_EQ(client()->pendingRowCount(), 0u);
    }
}

// A burst queues many batches behind a running transaction; the writer takes those that
// waited together, and every row still lands once, in order.
TEST_F(QVBuriedPointBufferTest, ABurstOfBatchesIsWrittenCompleteAndInOrder) {
    const int total = static_cast<int>(9 * KQVBuriedPointFlushCount) + 5;
    record(1, total);
    platform::NotificationCenter::defaultCenter().postNotificationName(
        platform::ui::ApplicationDidEnterBackgroundNotification);
    expectWrittenInOrder(total);
    EXPECT_EQ(client()->pendingRowCount(), 0u);
}

// A process that ends without writing its queue (a crash) leaves the rows in the journal;
// the next client writes them before anything else and numbers on after them.
TEST_F(QVBuriedPointBufferTest, RowsOfACrashedProcessAreWrittenByTheNextOne) {
    record(1, 4);
    QVBuriedPoint::addViewDataToWareHouseOpen("QVHomeViewController", 0);
    ASSERT_TRUE(written(KQVBuriedPointDataUploadTable).empty());
    platform::ProcessState::resetInstance("QVBuriedPoint");  // no flush: the process is gone

    record(5, 6);  // the new client plays the journal into the database first
    EXPECT_EQ(rows(KQVBuriedPointViewTable).size(), 1u);
    expectWrittenInOrder(6);
}

// A burst larger than both journals together: recording goes on in one journal while the
// writer empties the other, and no row is lost or reordered on the way.
TEST_F(QVBuriedPointBufferTest, ABurstBeyondBothJournalsKeepsEveryRowInOrder) {
    const std::size_t rowBytes = client()->eventRecordText("buy", "buy1", "").size();
    const int total = static_cast<int>(5 * KQVBuriedPointJournalCapacity / rowBytes);
    record(1, total);
    platform::NotificationCenter::defaultCenter().postNotificationName(
        platform::ui::ApplicationDidEnterBackgroundNotification);
    expectWrittenInOrder(total);
    EXPECT_EQ(client()->pendingRowCount(), 0u);
}

// A crash may leave rows in both journals, the older ones in either file: the next client
// writes them in the order they were recorded.
TEST_F(QVBuriedPointBufferTest, RowsLeftInBothJournalsAreWrittenInTheOrderRecorded) {
    platform::ProcessState::resetInstance("QVBuriedPoint");  // the process is gone
    const auto fill = [](const char* name, int from, int to) {
        auto journal = QVBuriedPointJournal::open(
            platform::FileUtil::join(platform::Sandbox::documentsPath(), name),
            KQVBuriedPointJournalCapacity);
        ASSERT_TRUE(journal);
        for (int i = from; i <= to; ++i) {
            const nlohmann::json row = {{"activityType", "buy" + std::to_string(i)}};
            ASSERT_TRUE(
                journal->append(KQVBuriedPointDataUploadTable, std::to_string(i), row.dump()));
        }
    };
    // The second journal filled first, then recording went back to the first one.
    fill(KQVBuriedPointSecondJournalName, 1, 12);
    fill(KQVBuriedPointJournalName, 13, 15);

    record(16, 16);                // the new client plays both journals into the database first
    client()->keyValueStoreMgr();  // and the new row after them
    expectWrittenInOrder(16);
}

// The store opened ahead on its own thread gates events by the switches stored before, and
// a setting saved before the first event still wins over what that thread read.
TEST_F(QVBuriedPointBufferTest, AStorePreparedAheadGatesByTheLatestSwitches) {
    struct Case {
        const char* name;
        nlohmann::json savedBeforeEvent;  // null: nothing saved
        std::size_t stored;
    };
    const Case cases[] = {
        {"switches stored earlier", nullptr, 1},
        {"turned off after preparing", {{"buy", 0}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enableModules({{"buy", true}});
        store().clearTable(KQVBuriedPointDataUploadTable);
        platform::ProcessState::resetInstance("QVBuriedPoint");
        client()->prepareStore();
        if (!c.savedBeforeEvent.is_null())
            client()->handleSaveBuriedPointSettingEvent(c.savedBeforeEvent);
        record(1, 1);
        client()->prepareStore();  // the store is open: nothing to prepare
        EXPECT_EQ(rows(KQVBuriedPointDataUploadTable).size(), c.stored);
    }
}

// Everything that reads the store sees every row recorded, without waiting.
TEST_F(QVBuriedPointBufferTest, ReadersOfTheStoreSeeTheWaitingRows) {
    record(1, 2);
    auto batch = client()->handleGetUploadDataArray();
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch[1]["activityType"], "buy2");
    EXPECT_EQ(client()->dataForKeyArray(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(QVBuriedPointBufferTest, TheAddressIsLookedUpOnceAndAgainAfterANetworkChange) {
    struct Case {
        const char* name;
        void (*change)();
    };
    const Case cases[] = {
        {"reachability",
         [] {
             platform::NotificationCenter::defaultCenter().postNotificationName(
                 platform::kReachabilityChangedNotification);
         }},
        {"network type", [] { QVBuriedPoint::setNetType("2G/3G"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int lookups = 0;
        std::string address = "10.0.0.1";
        client()->setAddressSource([&] {
            ++lookups;
            return std::optional<std::map<std::string, std::string>>({{"en0/ipv4", address}});
        });
        record(1, 2);
        address = "10.0.0.2";
        record(3, 3);
        EXPECT_EQ(lookups, 1);
        c.change();
        record(4, 4);
        EXPECT_EQ(lookups, 2);
        auto stored = rows(KQVBuriedPointDataUploadTable);
        ASSERT_GE(stored.size(), 4u);
        const auto last = stored.size() - 1;
        EXPECT_EQ(stored[last - 1].value["ipAddress"], "10.0.0.1");
        EXPECT_EQ(stored[last].value["ipAddress"], "10.0.0.2");
        client()->setAddressSource(nullptr);
    }
}

// The gate reads the module table once; an accepted authentication keeps it in step.
TEST_F(QVBuriedPointBufferTest, ModuleSwitchesFollowEachAuthentication) {
    record(1, 1);
    enableModules({{"buy", 0}, {"mine", "1"}});
    record(2, 2);
    QVBuriedPoint::event(std::string("mine"), std::string("mine001"));
    enableModules({{"buy", true}});
    record(3, 3);
    auto stored = rows(KQVBuriedPointDataUploadTable);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].value["activityType"], "buy1");
    EXPECT_EQ(stored[1].value["activityType"], "mine001");
    EXPECT_EQ(stored[2].value["activityType"], "buy3");
}

// The record text written per event is the same JSON the store would write for the record.
TEST_F(QVBuriedPointBufferTest, EventTextIsTheStoredFormOfTheRecord) {
    const std::string contents[] = {
        "",
        "plain-7",
        "quote \" and back\\slash",
        "tab\tnew\nline\x01",
        "中文内容",
        std::string("bad \xff utf8"),
        "emoji 😀 and del \x7f",
        std::string("overlong \xc0\x80"),
        std::string("surrogate \xed\xa0\x80"),
        std::string("cut at the end \xe4\xb8"),
        std::string("beyond U+10FFFF \xf4\x90\x80\x80"),
        std::string("\x1f\b\f\r"),
    };
    auto& config = QVBuriedPointConfig::sharedInstance();
    config.setLatitude(31.25);
    config.setLongitude(-0.5);
    config.setUserId("u\"1");
    for (const auto& content : contents) {
        SCOPED_TRACE(content);
        const auto text = client()->eventRecordText("buy", "buy019", content);
        const auto record = client()->eventRecord("buy", "buy019", content);
        EXPECT_EQ(text, record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
}

// The text around an event's own fields is kept from one event to the next: every fact the
// record shows, changed between two events, still reaches the next record.
TEST_F(QVBuriedPointBufferTest, EventTextFollowsEachChangeOfWhatTheRecordShows) {
    auto& config = QVBuriedPointConfig::sharedInstance();
    std::string address = "10.0.0.1";
    client()->setAddressSource([&] {
        return std::optional<std::map<std::string, std::string>>({{"en0/ipv4", address}});
    });
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* key;  // a key whose value the change alters
    };
    const Case cases[] = {
        {"user", [&] { config.setUserId("user-2"); }, "userId"},
        {"signed out", [&] { config.setUserId(""); }, "userId"},
        {"network type", [&] { config.setNetType("wifi"); }, "netType"},
        {"session", [&] { config.setTranceId("trance \"9\""); }, "tranceId"},
        {"latitude", [&] { config.setLatitude(30.5); }, "latitude"},
        {"longitude", [&] { config.setLongitude(120.25); }, "longitude"},
        {"negative zero", [&] { config.setLongitude(-0.0); }, "longitude"},
        {"advertising id",
         [] {
             platform::DeviceIdentifiers::setAdvertisingIdentifier(
                 "abcdef01-2345-6789-abcd-ef0123456789");
         },
         "idfa"},
        {"tracking limited",
         [] { platform::DeviceIdentifiers::setAdvertisingTrackingEnabled(false); }, "idfa"},
        {"tracking allowed",
         [] { platform::DeviceIdentifiers::setAdvertisingTrackingEnabled(true); }, "idfa"},
        {"vendor id", [] { platform::DeviceIdentifiers::setIdentifierForVendor("vendor-7"); },
         "idfv"},
        {"no vendor id", [] { platform::DeviceIdentifiers::setIdentifierForVendor(std::nullopt); },
         "idfv"},
        {"address",
         [&] {
             address = "10.0.0.2";
             platform::NotificationCenter::defaultCenter().postNotificationName(
                 platform::kReachabilityChangedNotification);
         },
         "ipAddress"},
    };
    const auto expectStoredForm = [&](const std::string& content) {
        const auto text = client()->eventRecordText("buy", "buy019", content);
        const auto record = client()->eventRecord("buy", "buy019", content);
        EXPECT_EQ(text, record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        return nlohmann::json::parse(text);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = expectStoredForm("before");
        c.change();
        const auto after = expectStoredForm("after");
        EXPECT_NE(before[c.key], after[c.key]);
        EXPECT_EQ(after["content"], "after");
    }
    client()->setAddressSource(nullptr);
}

TEST_F(QVBuriedPointBufferTest, TheJournalKeepsCompleteRecordsInOrderAcrossReopening) {
    const std::string path = platform::FileUtil::join(home_, "journal");
    {
        auto journal = QVBuriedPointJournal::open(path, 256);
        ASSERT_TRUE(journal);
        const auto kept = journal->append("t1", "1", R"({"a":1})");
        ASSERT_TRUE(kept);
        EXPECT_TRUE(journal->append("t2", "9", R"(["x"])"));
        EXPECT_FALSE(journal->append("t1", "2", std::string(300, 'x')));  // does not fit
        // The texts handed back are the record's own, still there after later appends.
        EXPECT_EQ(kept->table, "t1");
        EXPECT_EQ(kept->id, "1");
        EXPECT_EQ(kept->json, R"({"a":1})");
    }
    auto journal = QVBuriedPointJournal::open(path, 256);
    ASSERT_TRUE(journal);
    auto records = journal->records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].table, "t1");
    EXPECT_EQ(records[0].json, R"({"a":1})");
    EXPECT_EQ(records[1].id, "9");
    journal->clear();
    EXPECT_TRUE(journal->append("t3", "3", "[]"));  // shorter than what was there
    journal.reset();
    auto reopened = QVBuriedPointJournal::open(path, 256);
    ASSERT_EQ(reopened->records().size(), 1u);
    EXPECT_EQ(reopened->records()[0].table, "t3");
}

// The collector's answer (its ticket and module switches) is saved without waiting for a
// writer still busy with rows: the gate follows it at once and a later read finds it stored.
TEST_F(QVBuriedPointBufferTest, SavingTheCollectorsAnswerDoesNotWaitForTheWriter) {
    struct Hold {
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false, released = false, gaveUp = false;
    };
    auto hold = std::make_shared<Hold>();
    client()->writeInTurn([hold](platform::KeyValueStore&) {
        std::unique_lock lock(hold->mutex);
        hold->holding = true;
        hold->changed.notify_all();
        // A guard only: the test lets go long before.
        hold->gaveUp =
            !hold->changed.wait_for(lock, std::chrono::seconds(60), [&] { return hold->released; });
    });
    {
        std::unique_lock lock(hold->mutex);
        hold->changed.wait(lock, [&] { return hold->holding; });
    }

    client()->handleSaveBuriedPointParameterEvent({{"ticket", "T-1"}, {"rid", 7}});
    client()->handleSaveBuriedPointSettingEvent({{"buy", 0}, {"sell", "1"}});
    EXPECT_FALSE(client()->isModuleEnabled("buy"));
    EXPECT_TRUE(client()->isModuleEnabled("sell"));
    {
        std::lock_guard lock(hold->mutex);
        EXPECT_FALSE(hold->gaveUp) << "the saves waited for the writer";
        hold->released = true;
    }
    hold->changed.notify_all();

    EXPECT_EQ(store().getString(KQVBuriedPointAuthenticationParameterTable, "ticket"), "T-1");
    EXPECT_EQ(store().getNumber(KQVBuriedPointAuthenticationParameterTable, "rid"),
              nlohmann::json(7));
    EXPECT_EQ(store().getNumber(KQVBuriedPointAuthenticationTable, "buy"), nlohmann::json(0));
    EXPECT_EQ(store().getNumber(KQVBuriedPointAuthenticationTable, "sell"), nlohmann::json(1));
}

}  // namespace
