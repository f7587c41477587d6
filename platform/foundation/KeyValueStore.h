#pragma once
// A small key-value store over SQLite: tables of (id TEXT PRIMARY KEY, json TEXT,
// createdTime TEXT), each row one JSON value under a text id.
//
// Threading: every call may come from any thread; calls are serialized inside the store
// and each returns after its statement finished (a put is written when it returns).
// Several stores (even in one process) may open the same file: it runs in WAL mode and
// waits for the other's write lock instead of failing at once.
//
// Ordering: getAllItems, getItems and lastId follow the order rows were written; a put that
// replaces a row moves it to the end.
//
// Safety: ids and values are always bound as parameters. Table names cannot be bound, so
// a name is used only when it is a plain identifier ([A-Za-z_][A-Za-z0-9_]*, at most 128
// characters); any other name makes the call fail without touching the database.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A row already serialized: json must be valid JSON text (written as it is).
struct KeyValueRow {
    std::string table;
    std::string id;
    std::string json;
};

// The same, of texts the caller keeps alive until the put returns.
struct KeyValueRowView {
    std::string_view table;
    std::string_view id;
    std::string_view json;
};

struct KeyValueItem {
    std::string id;
    nlohmann::json value;
    std::string createdTime;  // seconds since 1970 as decimal text, from the run loop clock
};

class KeyValueStore {
  public:
    // Opens or creates the database file; nullptr when it cannot be opened.
    static std::shared_ptr<KeyValueStore> open(const std::filesystem::path& file);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    static bool isValidTableName(std::string_view table);

    // Creates the table when it does not exist.
    bool createTable(std::string_view table);
    bool tableExists(std::string_view table);

    // Stores the value as compact JSON text under the id, replacing a row of that id.
    bool putObject(std::string_view table, std::string_view id, const nlohmann::json& value);
    // Many rows in one transaction through one prepared statement; all or none.
    bool putObjects(std::string_view table,
                    const std::vector<std::pair<std::string, nlohmann::json>>& items);
    // Rows of any tables in one transaction, in the given order; all or none.
    bool putRows(const std::vector<KeyValueRow>& rows);
    // The same without copying the texts.
    bool putRows(std::span<const KeyValueRowView> rows);
    // A single text or number is stored as a JSON array holding it: ["text"], [12].
    bool putString(std::string_view table, std::string_view id, std::string_view text);
    // A JSON number or boolean; false for anything else.
    bool putNumber(std::string_view table, std::string_view id, const nlohmann::json& number);

    // nullopt when there is no such row (or its JSON cannot be read).
    std::optional<nlohmann::json> getObject(std::string_view table, std::string_view id);
    std::optional<KeyValueItem> getItem(std::string_view table, std::string_view id);
    // The first element of a stored array, when it is a text (a number or boolean).
    std::optional<std::string> getString(std::string_view table, std::string_view id);
    std::optional<nlohmann::json> getNumber(std::string_view table, std::string_view id);

    // Every row in write order; rows whose JSON cannot be read are left out.
    std::vector<KeyValueItem> getAllItems(std::string_view table);
    // The oldest rows in write order, at most `limit` of them: the read stops there, so it
    // costs what those rows cost however long the table is. Rows whose JSON cannot be read
    // are left out and not counted.
    std::vector<KeyValueItem> getItems(std::string_view table, std::size_t limit);
    // The id of the row written last; nullopt when the table is empty or cannot be read.
    std::optional<std::string> lastId(std::string_view table);
    // nullopt when the table cannot be read.
    std::optional<std::size_t> count(std::string_view table);

    // Deletes the rows of the given ids in one transaction; ids without a row are fine.
    bool deleteIds(std::string_view table, const std::vector<std::string>& ids);
    bool deleteId(std::string_view table, std::string_view id);
    // Deletes every row of the table (the table stays).
    bool clearTable(std::string_view table);

    // What the reads cost since the store opened, for tests that check a job reads only
    // what it needs: rows handed back, and the steps SQLite took through a table or index
    // without a search (a scan).
    struct ReadStatistics {
        std::uint64_t rows = 0;
        std::uint64_t scanSteps = 0;
    };
    ReadStatistics readStatistics() const;

  private:
    struct State;
    explicit KeyValueStore(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace platform
