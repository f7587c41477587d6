// A backlog of events a phone kept while it was offline, in a database an earlier version
// of the app wrote: it still reads, it drains batch by batch in the order recorded, and
// neither the first event nor a batch reads more of it than it needs.
#include <sqlite3.h>

#include <algorithm>

#include "QVBuriedPointTestEnvironment.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/TextUtil.h"

namespace {

class QVBuriedPointBacklogTest : public QVBuriedPointTest {
  protected:
    // The database file as an earlier version left it, written with plain SQLite and the
    // store's own statements: the module switch for "buy" on, and the event rows given
    // (id, JSON text), in that order.
    static void writeEarlierStore(const std::vector<std::pair<std::string, std::string>>& events) {
        platform::FileUtil::createDirectories(platform::Sandbox::documentsPath());
        const std::string path = platform::FileUtil::join(platform::Sandbox::documentsPath(),
                                                          KQVBuriedPointDatabaseName);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        auto exec = [db](const std::string& sql) {
            EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        };
        for (const char* table :
             {KQVBuriedPointAuthenticationParameterTable, KQVBuriedPointAuthenticationTable,
              KQVBuriedPointDataUploadTable, KQVBuriedPointViewTable}) {
            exec(std::string("CREATE TABLE IF NOT EXISTS ") + table +
                 " ( id TEXT NOT NULL, json TEXT NOT NULL, createdTime TEXT NOT NULL, "
                 "PRIMARY KEY(id)) ");
        }
        exec("BEGIN");
        auto put = [db](const char* table, const std::string& id, const std::string& json) {
            sqlite3_stmt* s = nullptr;
            const std::string sql =
                std::string("REPLACE INTO ") + table + " (id, json, createdTime) values (?, ?, ?)";
            ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK);
            sqlite3_bind_text(s, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 2, json.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 3, "1767225600.000", -1, SQLITE_STATIC);
            EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
            sqlite3_finalize(s);
        };
        put(KQVBuriedPointAuthenticationTable, "buy", "[1]");
        for (const auto& [id, json] : events) put(KQVBuriedPointDataUploadTable, id, json);
        exec("COMMIT");
        sqlite3_close(db);
    }
    static std::string eventText(const std::string& activity) {
        return nlohmann::json{{"module", "buy"}, {"activityType", activity}}.dump();
    }
    std::vector<std::string> arrivedActivities() {
        std::vector<std::string> activities;
        for (const auto& event : collector_.service().events())
            activities.push_back(event.value("activityType", ""));
        return activities;
    }
};

TEST_F(QVBuriedPointBacklogTest, AnEarlierStoreStillReadsAndUploadsInTheOrderWritten) {
    // Rows 1 and 4 went out before; row 5 cannot be read; one row has an id the client never
    // gives, so the client looks at every id before numbering.
    writeEarlierStore({{"2", eventText("buy2")},
                       {"3", eventText("buy3")},
                       {"5", "{not json"},
                       {"6", eventText("buy6")},
                       {"legacy", eventText("legacy")}});
    QVBuriedPoint::event(std::string("buy"), std::string("buy7"));
    EXPECT_EQ(rows(KQVBuriedPointDataUploadTable).back().id, "7");  // one past the largest

    startAndSettle();
    EXPECT_EQ(arrivedActivities(),
              (std::vector<std::string>{"buy2", "buy3", "buy6", "legacy", "buy7"}));
    // Only the unreadable row stays; it never takes a place in a batch.
    auto left = rows(KQVBuriedPointDataUploadTable);
    EXPECT_TRUE(left.empty());
    EXPECT_EQ(store().count(KQVBuriedPointDataUploadTable), 1u);
}

TEST_F(QVBuriedPointBacklogTest, ABacklogDrainsInOrderReadingOneBatchAtATime) {
    const int backlog = 2 * static_cast<int>(KQVBuriedPointMaxBatchCount) + 499;
    std::vector<std::pair<std::string, std::string>> events;
    for (int i = 1; i <= backlog; ++i)
        events.emplace_back(std::to_string(i), eventText("buy" + std::to_string(i)));
    writeEarlierStore(events);

    // The first event after start: the store opens, the switches are read, the event is
    // numbered; a few rows read, none of the backlog's.
    QVBuriedPoint::event(std::string("buy"), "buy" + std::to_string(backlog + 1));
    auto& database = store();
    const auto opened = database.readStatistics();
    EXPECT_LE(opened.rows, 5u);
    EXPECT_LE(opened.scanSteps, 10u);
    EXPECT_EQ(database.getItem(KQVBuriedPointDataUploadTable, std::to_string(backlog + 1))
                  ->value["activityType"],
              "buy" + std::to_string(backlog + 1));

    // Each upload reads its own batch and nothing more. (store() waits for the writer, which
    // deletes what the collector accepted.)
    std::vector<std::size_t> sizes;
    auto last = database.readStatistics();
    startAndSettle();
    while (store().count(KQVBuriedPointDataUploadTable) != 0u && sizes.size() < 5) {
        const auto now = database.readStatistics();
        SCOPED_TRACE(sizes.size());
        EXPECT_LE(now.rows - last.rows, KQVBuriedPointMaxBatchCount + 2);
        EXPECT_LE(now.scanSteps - last.scanSteps, KQVBuriedPointMaxBatchCount + 10);
        sizes.push_back(collector_.service().batches().back().events.size());
        last = database.readStatistics();
        tick();
    }
    sizes.push_back(collector_.service().batches().back().events.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{KQVBuriedPointMaxBatchCount,
                                               KQVBuriedPointMaxBatchCount, 500}));
    EXPECT_EQ(store().count(KQVBuriedPointDataUploadTable), 0u);
    auto arrived = arrivedActivities();
    ASSERT_EQ(arrived.size(), static_cast<std::size_t>(backlog + 1));
    for (int i = 0; i <= backlog; ++i) EXPECT_EQ(arrived[i], "buy" + std::to_string(i + 1)) << i;
    EXPECT_EQ(std::count(outcomes_.begin(), outcomes_.end(), true), 3);
}

// Rows an earlier version kept with contents far longer than are recorded now, and rows
// whose thousand make more than the collector takes in one batch: each batch stays within
// the collector's bounds, so every one is taken and the backlog drains in order.
TEST_F(QVBuriedPointBacklogTest, LongRowsDrainInBatchesTheCollectorTakes) {
    const int backlog = static_cast<int>(KQVBuriedPointMaxBatchCount);
    std::string wide;  // 1,000 characters of 3 bytes each
    while (platform::utf16Length(wide) < KQVBuriedPointMaxContentLength) wide += "\xE6\xA2\xA6";
    std::vector<std::pair<std::string, std::string>> events;
    for (int i = 1; i <= backlog; ++i) {
        nlohmann::json row = {{"module", "buy"}, {"activityType", "buy" + std::to_string(i)}};
        row["content"] = i % 2 ? std::string(5 * KQVBuriedPointMaxContentLength, 'x') : wide;
        events.emplace_back(std::to_string(i), row.dump());
    }
    writeEarlierStore(events);
    startAndSettle();
    for (int ticks = 0; store().count(KQVBuriedPointDataUploadTable) != 0u && ticks < 10; ++ticks)
        tick();
    EXPECT_EQ(store().count(KQVBuriedPointDataUploadTable), 0u);
    const auto batches = collector_.service().batches();
    EXPECT_GT(batches.size(), 1u) << "split by bytes";
    for (const auto& batch : batches)
        EXPECT_LE(batch.events.dump().size(), qvserver::collector::kMaxEventsJsonBytes);
    EXPECT_EQ(std::count(outcomes_.begin(), outcomes_.end(), false), 0);
    auto arrived = arrivedActivities();
    ASSERT_EQ(arrived.size(), static_cast<std::size_t>(backlog));
    for (int i = 0; i < backlog; ++i) EXPECT_EQ(arrived[i], "buy" + std::to_string(i + 1)) << i;
    for (const auto& event : collector_.service().events())
        EXPECT_LE(platform::utf16Length(event.value("content", "")),
                  KQVBuriedPointMaxContentLength);
}

}  // namespace
