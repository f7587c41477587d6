/*
 * Exercises the SQLite-backed key-value store on a real database file in a temporary folder made
 * for each test. Rows go in singly, in batches or from several threads, and come back as parsed
 * JSON in the order they were last written. Much of the checking rests on that order and on the
 * difference between an empty table, a missing one and a refused name. A hand-set clock supplies
 * the creation times, so they can be compared exactly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/foundation/KeyValueStore.h"
#include "platform/foundation/RunLoop.h"

using namespace platform;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* kTable = "buriedPointDataUploadTable";

class KeyValueStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id keeps parallel test processes apart, and the counter keeps the tests of
        // one process apart.
        dir = fs::temp_directory_path() /
              ("qv-kvtest-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        clock = RunLoop::main().useManualClock(1767225600.0);
        store = KeyValueStore::open(dir / "database.sqlite");
        // A fatal failure here makes GoogleTest skip the test body, so the tests use the store
        // without checking it again.
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->createTable(kTable));
    }
    void TearDown() override {
        // The store is let go before its folder is deleted, so the database file is not removed
        // under an open store.
        store.reset();
        RunLoop::main().reset();
        fs::remove_all(dir);
    }
    // The ids in the order the store returns them, which is what the ordering tests compare.
    std::vector<std::string> ids() {
        std::vector<std::string> out;
        for (const auto& item : store->getAllItems(kTable)) out.push_back(item.id);
        return out;
    }

    fs::path dir;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<KeyValueStore> store;
};

TEST_F(KeyValueStoreTest, PutReplacesReadsBackAndCounts) {
    EXPECT_TRUE(store->putObject(kTable, "1", {{"module", "buy"}, {"version", 2.3}}));
    EXPECT_TRUE(store->putObject(kTable, "2", json::array({1, "two"})));
    EXPECT_EQ(store->getObject(kTable, "1"), (json{{"module", "buy"}, {"version", 2.3}}));
    EXPECT_EQ(store->count(kTable), 2u);

    // Moves the clock on by 60.5 seconds, so the time of the replacement differs from that of the
    // first write. The replaced row must carry the new time, as text with three decimals.
    clock->set(1767225660.5);
    EXPECT_TRUE(store->putObject(kTable, "1", {{"module", "sell"}}));
    EXPECT_EQ(store->count(kTable), 2u);
    auto item = store->getItem(kTable, "1");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->value, (json{{"module", "sell"}}));
    EXPECT_EQ(item->createdTime, "1767225660.500");

    EXPECT_EQ(store->getObject(kTable, "absent"), std::nullopt);
    // The stored text is compact JSON.
    EXPECT_EQ(store->getItem(kTable, "2")->value.dump(), "[1,\"two\"]");
}

TEST_F(KeyValueStoreTest, RowsComeBackInWriteOrderAndAReplacedRowMovesToTheEnd) {
    // The ids are written unsorted, so a result ordered by id would be 1, 2, 3 and fail.
    for (const char* id : {"3", "1", "2"}) store->putObject(kTable, id, {{"id", id}});
    EXPECT_EQ(ids(), (std::vector<std::string>{"3", "1", "2"}));
    store->putObject(kTable, "3", {{"id", "3 again"}});
    EXPECT_EQ(ids(), (std::vector<std::string>{"1", "2", "3"}));
    // Write order holds even when the clock goes back.
    clock->set(1000.0);
    // This row's time lies far before the others. It still comes last, so order cannot depend on
    // the creation time.
    store->putObject(kTable, "0", json::object());
    EXPECT_EQ(ids().back(), "0");
}

TEST_F(KeyValueStoreTest, StringsAndNumbersAreStoredAsOneElementArrays) {
    EXPECT_TRUE(store->putString(kTable, "ticket", "T-1"));
    EXPECT_TRUE(store->putNumber(kTable, "rid", 7));
    // A boolean is accepted as a number and reads back as true, not as 1.
    EXPECT_TRUE(store->putNumber(kTable, "buy", true));
    // Text is refused even when it looks like a number, and the read at the end shows that nothing
    // was stored for it.
    EXPECT_FALSE(store->putNumber(kTable, "bad", "7"));
    EXPECT_EQ(store->getObject(kTable, "ticket"), json::array({"T-1"}));
    EXPECT_EQ(store->getString(kTable, "ticket"), "T-1");
    EXPECT_EQ(store->getNumber(kTable, "rid"), json(7));
    EXPECT_EQ(store->getNumber(kTable, "buy"), json(true));
    // Reading with the wrong getter gives nothing and converts nothing, although both rows exist.
    EXPECT_EQ(store->getNumber(kTable, "ticket"), std::nullopt);
    EXPECT_EQ(store->getString(kTable, "rid"), std::nullopt);
    EXPECT_EQ(store->getNumber(kTable, "bad"), std::nullopt);
}

TEST_F(KeyValueStoreTest, DeletesExactlyTheListedIdsEvenOddOnes) {
    // This id contains quotes and a condition that holds for every row. Rows 2 and 3 survive the
    // deletion only if the id is compared as a plain value and never becomes part of the
    // statement.
    const std::string odd = "1' OR '1'='1";
    for (const std::string& id : {std::string("1"), std::string("2"), std::string("3"), odd}) {
        store->putObject(kTable, id, json::object());
    }
    // An id that was never stored does not make the deletion fail.
    EXPECT_TRUE(store->deleteIds(kTable, {"1", odd, "never stored"}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"2", "3"}));
    // An empty list succeeds and deletes nothing; it must not be taken to mean all rows.
    EXPECT_TRUE(store->deleteIds(kTable, {}));
    EXPECT_TRUE(store->deleteId(kTable, "2"));
    EXPECT_EQ(ids(), std::vector<std::string>{"3"});
    EXPECT_TRUE(store->clearTable(kTable));
    EXPECT_EQ(store->count(kTable), 0u);
    EXPECT_TRUE(store->tableExists(kTable));
}

TEST_F(KeyValueStoreTest, TableNamesOtherThanPlainIdentifiersAreRefused) {
    store->putObject(kTable, "keep", json::object());
    for (const char* name :
         {"", "a b", "t; DROP TABLE buriedPointDataUploadTable", "1abc", "\"t\"", "t--", "表"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(KeyValueStore::isValidTableName(name));
        EXPECT_FALSE(store->createTable(name));
        EXPECT_FALSE(store->putObject(name, "x", json::object()));
        EXPECT_EQ(store->count(name), std::nullopt);
        // The id "keep" does exist in the real table, so a deletion that went to the wrong table
        // would show in the count below.
        EXPECT_FALSE(store->deleteIds(name, {"keep"}));
    }
    EXPECT_EQ(store->count(kTable), 1u);
    EXPECT_TRUE(KeyValueStore::isValidTableName("kQVLaunchDayDataTable"));
}

TEST_F(KeyValueStoreTest, MissingTableFailsWithoutCreatingIt) {
    EXPECT_FALSE(store->putObject("notCreated", "1", json::object()));
    // A missing table has no count, while an empty one counts 0. Reading all items does not tell
    // the two apart: it returns an empty list for a missing table.
    EXPECT_EQ(store->count("notCreated"), std::nullopt);
    EXPECT_TRUE(store->getAllItems("notCreated").empty());
    EXPECT_FALSE(store->tableExists("notCreated"));
}

TEST_F(KeyValueStoreTest, BatchPutWritesAllRowsInOrder) {
    std::vector<std::pair<std::string, json>> batch;
    for (int i = 1; i <= 1000; ++i) batch.emplace_back(std::to_string(i), json{{"n", i}});
    EXPECT_TRUE(store->putObjects(kTable, batch));
    EXPECT_EQ(store->count(kTable), 1000u);
    auto all = store->getAllItems(kTable);
    ASSERT_EQ(all.size(), 1000u);
    EXPECT_EQ(all.front().id, "1");
    // Sorted as text, the last id would be "999"; finding 1000 here shows that the batch kept its
    // order.
    EXPECT_EQ(all.back().value, (json{{"n", 1000}}));
    EXPECT_TRUE(store->putObjects(kTable, {}));
}

// A job that needs the oldest rows reads those rows, however long the table.
TEST_F(KeyValueStoreTest, OldestRowsAreReadUpToTheLimitAndNoFurther) {
    std::vector<KeyValueRow> rows;
    // Row 2 holds text that is not JSON. putRows takes the text as it is, so the table has 5000
    // rows of which 4999 can be read.
    for (int i = 1; i <= 5000; ++i)
        rows.push_back({kTable, std::to_string(i), i == 2 ? "{broken" : json{{"n", i}}.dump()});
    ASSERT_TRUE(store->putRows(rows));

    // The statistics keep adding up, so each check below compares two readings.
    const auto before = store->readStatistics();
    auto oldest = store->getItems(kTable, 3);
    const auto after = store->readStatistics();
    ASSERT_EQ(oldest.size(), 3u);  // the unreadable row takes no place
    EXPECT_EQ(oldest[0].id, "1");
    EXPECT_EQ(oldest[1].id, "3");
    EXPECT_EQ(oldest[2].value, (json{{"n", 4}}));
    // Three results cost four rows: 1, the unreadable 2, 3 and 4.
    EXPECT_EQ(after.rows - before.rows, 4u);
    // A small bound in place of an exact number: it is enough to show that the other thousands of
    // rows were not walked through.
    EXPECT_LT(after.scanSteps - before.scanSteps, 10u);

    // The whole table for comparison: the statistics see every row of it.
    EXPECT_EQ(store->getAllItems(kTable).size(), 4999u);
    const auto all = store->readStatistics();
    // The unreadable row counts as read here although it is missing from the result, hence 5000
    // against 4999.
    EXPECT_EQ(all.rows - after.rows, 5000u);
    EXPECT_GE(all.scanSteps - after.scanSteps, 4999u);

    EXPECT_EQ(store->lastId(kTable), "5000");
    store->putObject(kTable, "7", json::object());  // a replaced row is written last
    EXPECT_EQ(store->lastId(kTable), "7");
    EXPECT_EQ(store->getItems(kTable, 2).front().id, "1");
    EXPECT_TRUE(store->getItems(kTable, 0).empty());
    // A limit beyond the table's length returns every readable row. The count is still 4999
    // because writing "7" again replaced a row and added none.
    EXPECT_EQ(store->getItems(kTable, 10000).size(), 4999u);

    store->clearTable(kTable);
    EXPECT_EQ(store->lastId(kTable), std::nullopt);
    EXPECT_EQ(store->lastId("no such table"), std::nullopt);
    EXPECT_TRUE(store->getItems("notCreated", 5).empty());
}

// A batched write keeps every row of every run, in order, whatever the run's length; a
// repeated id keeps its last text and its last place; a bad table writes nothing.
TEST_F(KeyValueStoreTest, BatchedRowsAreAllWrittenInOrder) {
    ASSERT_TRUE(store->createTable("other"));
    std::vector<KeyValueRow> rows;
    std::vector<std::string> expected;
    // The rows for the main table come in two runs, 257 and then 103 long, split by one row for
    // another table. The split must neither lose rows nor disturb the order on either side of it.
    for (int i = 0; i < 257; ++i) {
        rows.push_back({kTable, std::to_string(i), json{{"n", i}}.dump()});
        expected.push_back(std::to_string(i));
    }
    rows.push_back({"other", "x", "{}"});
    for (int i = 257; i < 360; ++i) {
        rows.push_back({kTable, std::to_string(i), json{{"n", i}}.dump()});
        expected.push_back(std::to_string(i));
    }
    // Within one statement's rows, and across statements.
    rows.push_back({kTable, "5", json{{"n", "last"}}.dump()});
    rows.push_back({kTable, "150", json{{"n", "again"}}.dump()});
    // The expected list follows the same rule as the store: a repeated id leaves its old place and
    // goes to the end, so it finishes with "5", "150".
    std::erase(expected, "5");
    std::erase(expected, "150");
    expected.push_back("5");
    expected.push_back("150");
    ASSERT_TRUE(store->putRows(rows));
    EXPECT_EQ(ids(), expected);
    EXPECT_EQ(store->getObject(kTable, "5"), (json{{"n", "last"}}));
    EXPECT_EQ(store->getObject(kTable, "359"), (json{{"n", 359}}));
    EXPECT_EQ(store->count("other"), 1u);

    rows.push_back({"no such table", "y", "{}"});
    // The table is emptied first, so any row found after the failed call must have come from that
    // call. The bad row is the last one, which means the good rows before it have to be undone.
    store->clearTable(kTable);
    EXPECT_FALSE(store->putRows(rows));
    EXPECT_EQ(store->count(kTable), 0u) << "one transaction";
}

TEST_F(KeyValueStoreTest, RowsSurviveReopeningAndAreSharedBetweenStores) {
    store->putObject(kTable, "1", {{"a", 1}});
    // A second store on the same file while the first is still open; each must see what the other
    // has written.
    auto second = KeyValueStore::open(dir / "database.sqlite");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->getObject(kTable, "1"), (json{{"a", 1}}));
    second->putObject(kTable, "2", {{"b", 2}});
    EXPECT_EQ(store->count(kTable), 2u);

    // Both stores are closed before the file is opened again, so the rows can only come from the
    // disk.
    second.reset();
    store.reset();
    store = KeyValueStore::open(dir / "database.sqlite");
    ASSERT_TRUE(store);
    EXPECT_EQ(ids(), (std::vector<std::string>{"1", "2"}));
    // Opening does not create missing parent folders; it returns null.
    EXPECT_EQ(KeyValueStore::open(dir / "no" / "such" / "folder" / "db.sqlite"), nullptr);
}

TEST_F(KeyValueStoreTest, PutsFromSeveralThreadsAllLand) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop changes it while the threads
        // run. It also starts each id, so no two threads write the same row and all 400 must
        // remain.
        threads.emplace_back([this, t] {
            for (int i = 0; i < 100; ++i) {
                store->putObject(kTable, std::to_string(t) + "-" + std::to_string(i), {{"i", i}});
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(store->count(kTable), 400u);
}

}  // namespace
