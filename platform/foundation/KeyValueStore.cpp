/*
 * Keeps JSON values in SQLite tables through one connection guarded by one mutex. A call checks
 * the table name, takes the lock and asks State for a prepared statement, which is cached by its
 * SQL text. Writes bind texts and step the statement, with batches wrapped in a transaction; reads
 * pass stored JSON through the bounded parser and end in finishRead, which feeds the statistics.
 * State's own methods never lock, and the mutex is not recursive, so code holding it must call
 * State and not another locking method of the store.
 */
#include "platform/foundation/KeyValueStore.h"

#include <sqlite3.h>

#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

// Outside the anonymous namespace: KeyValueStore::State holds statements.
struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// The table name inside double quotes; only called after isValidTableName.
// Rows a batched write puts in one statement (three parameters each, well inside SQLite's
// limit on parameters).
constexpr std::size_t kRowsPerInsert = 100;

// Nothing is escaped here: the name check has already ruled out a quote inside the name. The
// quotes let an SQL keyword such as order serve as a table name.
std::string quoted(std::string_view table) { return "\"" + std::string(table) + "\""; }

std::string nowText() {
    char buffer[64];
    // Three decimals keep milliseconds: 12.5 becomes "12.500".
    std::snprintf(buffer, sizeof buffer, "%.3f", RunLoop::main().now());
    return buffer;
}

std::string columnText(sqlite3_stmt* s, int column) {
    // The text is fetched before its length, because fetching may convert the column and so change
    // its byte count. A NULL column gives a null pointer, returned as an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
                : std::string();
}

// Stored rows are outside input like any file: read through the bounded reader.
std::optional<nlohmann::json> parseJson(const std::string& text) { return Json::parse(text); }

std::string dumpJson(const nlohmann::json& value) { return Json::dump(value); }

}  // namespace

struct KeyValueStore::State {
    sqlite3* db = nullptr;
    std::mutex mutex;
    // Keyed by the whole SQL text, so each table has its own entry for each form of statement.
    // Entries stay until the store closes.
    std::unordered_map<std::string, Statement> statements;
    ReadStatistics statistics;

    ~State() {
        // Statements must be finalized first: sqlite3_close refuses a connection that still has
        // some and would leave it open. The map itself would be destroyed only after this body.
        statements.clear();
        if (db) sqlite3_close(db);
    }

    // A cached prepared statement, reset and with its bindings cleared; nullptr on error.
    sqlite3_stmt* prepare(const std::string& sql) {
        auto it = statements.find(sql);
        if (it != statements.end()) {
            // A reset rewinds the statement but keeps its bindings, so those are cleared
            // separately; otherwise an old value could reach the next run.
            sqlite3_reset(it->second.get());
            sqlite3_clear_bindings(it->second.get());
            return it->second.get();
        }
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(raw);
            return nullptr;
        }
        // The pointer handed out stays good when the map grows, since the map owns the statement
        // through a unique_ptr and only that moves.
        return statements.emplace(sql, Statement(raw)).first->second.get();
    }

    // Ends a read statement: its rows and scan steps go to the statistics.
    void finishRead(sqlite3_stmt* s, std::uint64_t rows) {
        statistics.rows += rows;
        // The counter is zeroed as it is read. The statement is cached and runs again, so without
        // this its earlier steps would be added a second time.
        statistics.scanSteps += static_cast<std::uint64_t>(
            sqlite3_stmt_status(s, SQLITE_STMTSTATUS_FULLSCAN_STEP, /*reset=*/1));
        // Ends the read even when rows remain; a SELECT left open would hold its snapshot and keep
        // the WAL file from being fully checkpointed.
        sqlite3_reset(s);
    }

    bool exec(const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    static bool bind(sqlite3_stmt* s, int index, std::string_view text) {
        // SQLite takes its own copy here, so the text may go before the statement runs, unlike in
        // bindRow.
        return sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }

    // Runs a statement that returns no rows to its end.
    static bool step(sqlite3_stmt* s) {
        // The result is kept before the reset, which also runs after a failure: a statement that
        // has been stepped refuses new bindings until it is reset.
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE;
    }

    // The texts are bound without a copy: they outlive the step, and the bindings are
    // cleared before the call returns.
    bool putRow(sqlite3_stmt* s, std::string_view id, std::string_view json,
                std::string_view time) {
        sqlite3_reset(s);
        const bool done = stepRow(s, id, json, time);
        sqlite3_clear_bindings(s);
        return done;
    }

    // Binds a row's texts to the parameters after `offset` (the caller keeps them alive).
    static bool bindRow(sqlite3_stmt* s, int offset, std::string_view id, std::string_view json,
                        std::string_view time) {
        // SQLite numbers parameters from 1. With offset 3, the second row of a batch, the three
        // texts go to parameters 4, 5 and 6.
        const auto bindStatic = [s, offset](int index, std::string_view text) {
            return sqlite3_bind_text(s, offset + index, text.data(), static_cast<int>(text.size()),
                                     SQLITE_STATIC) == SQLITE_OK;
        };
        return bindStatic(1, id) && bindStatic(2, json) && bindStatic(3, time);
    }

    // The same for a statement already reset (as step() leaves it), leaving the texts bound:
    // the caller clears the bindings before they go.
    static bool stepRow(sqlite3_stmt* s, std::string_view id, std::string_view json,
                        std::string_view time) {
        return bindRow(s, 0, id, json, time) && step(s);
    }

    // Runs body inside one transaction; rolls back when it fails.
    template <typename Body>
    bool transaction(Body&& body) {
        // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here,
        // before body has done any work, and not halfway through it.
        if (!exec("BEGIN IMMEDIATE")) return false;
        if (!body()) {
            exec("ROLLBACK");
            return false;
        }
        if (exec("COMMIT")) return true;
        // A failed COMMIT can leave the transaction open, and the next BEGIN on this connection
        // would then fail.
        exec("ROLLBACK");
        return false;
    }

    std::optional<KeyValueItem> readItem(std::string_view table, std::string_view id) {
        auto* s = prepare("SELECT json, createdTime FROM " + quoted(table) + " WHERE id = ?");
        if (s == nullptr || !bind(s, 1, id)) return std::nullopt;
        std::optional<KeyValueItem> item;
        std::uint64_t rows = 0;
        if (sqlite3_step(s) == SQLITE_ROW) {
            ++rows;
            // A row whose JSON is refused gives the same nullopt as a missing row, but it still
            // counts as read in the statistics.
            if (auto value = parseJson(columnText(s, 0))) {
                item = KeyValueItem{std::string(id), std::move(*value), columnText(s, 1)};
            }
        }
        finishRead(s, rows);
        return item;
    }
};

std::shared_ptr<KeyValueStore> KeyValueStore::open(const std::filesystem::path& file) {
    auto state = std::make_unique<State>();
    int rc = sqlite3_open_v2(file.c_str(), &state->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    // A failed open can still leave a handle behind; destroying state closes it.
    if (rc != SQLITE_OK) return nullptr;
    sqlite3_busy_timeout(state->db, 5000);
    // WAL lets a reader and a writer (the analytics buffer, the launch cache) overlap.
    if (!state->exec("PRAGMA journal_mode=WAL") || !state->exec("PRAGMA synchronous=NORMAL"))
        return nullptr;
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<KeyValueStore>(new KeyValueStore(std::move(state)));
}

KeyValueStore::KeyValueStore(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because State is incomplete in the header, and unique_ptr needs the full type to
// delete it.
KeyValueStore::~KeyValueStore() = default;

// Compares ASCII ranges directly, so the locale plays no part and bytes of non-ASCII letters are
// refused. "log_2" passes; "2log" fails on its first character. This check is what makes quoted()
// sound, so widening it means escaping there.
bool KeyValueStore::isValidTableName(std::string_view table) {
    if (table.empty() || table.size() > 128) return false;
    auto isLetter = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    if (!isLetter(table.front())) return false;
    for (char c : table) {
        if (!isLetter(c) && !(c >= '0' && c <= '9')) return false;
    }
    return true;
}

bool KeyValueStore::createTable(std::string_view table) {
    if (!isValidTableName(table)) return false;
    std::lock_guard lock(state_->mutex);
    // The primary key on id is what makes REPLACE drop the old row. The table keeps SQLite's
    // implicit rowid, on which the ordered reads depend: with a at 1 and b at 2, putting a again
    // gives it 3, so the order becomes b, a.
    std::string sql =
        "CREATE TABLE IF NOT EXISTS " + quoted(table) +
        " ( id TEXT NOT NULL, json TEXT NOT NULL, createdTime TEXT NOT NULL, PRIMARY KEY(id)) ";
    return state_->exec(sql.c_str());
}

bool KeyValueStore::tableExists(std::string_view table) {
    if (!isValidTableName(table)) return false;
    std::lock_guard lock(state_->mutex);
    auto* s =
        state_->prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    if (s == nullptr || !State::bind(s, 1, table)) return false;
    bool exists = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int64(s, 0) > 0;
    // count(*) hands back one row even when nothing matches.
    state_->finishRead(s, 1);
    return exists;
}

bool KeyValueStore::putObject(std::string_view table, std::string_view id,
                              const nlohmann::json& value) {
    if (!isValidTableName(table)) return false;
    std::lock_guard lock(state_->mutex);
    auto* s = state_->prepare("REPLACE INTO " + quoted(table) +
                              " (id, json, createdTime) values (?, ?, ?)");
    // Both temporary strings live until this full expression ends, which covers putRow's binding
    // without a copy.
    return s != nullptr && state_->putRow(s, id, dumpJson(value), nowText());
}

bool KeyValueStore::putObjects(std::string_view table,
                               const std::vector<std::pair<std::string, nlohmann::json>>& items) {
    if (!isValidTableName(table)) return false;
    if (items.empty()) return true;
    std::lock_guard lock(state_->mutex);
    auto* s = state_->prepare("REPLACE INTO " + quoted(table) +
                              " (id, json, createdTime) values (?, ?, ?)");
    if (s == nullptr) return false;
    // One time for the whole batch, so createdTime cannot tell its rows apart; their rowids can.
    const std::string time = nowText();
    return state_->transaction([&] {
        for (const auto& [id, value] : items) {
            // Returning false makes transaction() roll back the rows already put. When an id
            // occurs twice in the batch, the later value replaces the earlier one.
            if (!state_->putRow(s, id, dumpJson(value), time)) return false;
        }
        return true;
    });
}

bool KeyValueStore::putRows(const std::vector<KeyValueRow>& rows) {
    std::vector<KeyValueRowView> views;
    views.reserve(rows.size());
    // The views borrow from rows, which outlives the call below.
    for (const auto& row : rows) views.push_back({row.table, row.id, row.json});
    return putRows(views);
}

bool KeyValueStore::putRows(std::span<const KeyValueRowView> rows) {
    if (rows.empty()) return true;
    // Rows come in runs of one table: each name is checked once per run.
    std::string_view checked;
    for (const auto& row : rows) {
        // An empty name must not match the initial empty value of checked; it goes on to the name
        // check and is refused. All names are checked before the transaction, so a bad one at the
        // end of the list writes nothing.
        if (!checked.empty() && checked == row.table) continue;
        if (!isValidTableName(row.table)) return false;
        checked = row.table;
    }
    std::lock_guard lock(state_->mutex);
    const std::string time = nowText();
    // The rows' texts stay bound through a run of one table, and are cleared when the run
    // ends: all of them outlive the transaction.
    sqlite3_stmt* s = nullptr;
    // Needed before s moves to another statement, because prepare() clears only the statement it
    // returns. The one left behind stays cached and would keep pointers to the caller's texts.
    const auto unbind = [&s] {
        if (s != nullptr) sqlite3_clear_bindings(s);
        s = nullptr;
    };
    const bool done = state_->transaction([&] {
        for (std::size_t first = 0; first < rows.size();) {
            const std::string_view table = rows[first].table;
            // Moves to one past the run. Tables A, A, B, A make three runs: rows are not
            // regrouped, which keeps the given order.
            std::size_t end = first;
            while (end < rows.size() && rows[end].table == table) ++end;
            // A statement of many rows costs SQLite one step for all of them; the rest of
            // the run goes one row a statement.
            const std::string head =
                "REPLACE INTO " + quoted(table) + " (id, json, createdTime) values (?, ?, ?)";
            std::string many;
            // A run of 250 rows takes two statements of 100 and then 50 single ones; a run of 99
            // never builds the long text.
            if (end - first >= kRowsPerInsert) {
                many = head;
                // Starts at 1 because head already holds the first group: 100 groups, 300
                // parameters.
                for (std::size_t i = 1; i < kRowsPerInsert; ++i) many += ", (?, ?, ?)";
            }
            if (!many.empty()) {
                unbind();
                s = state_->prepare(many);
                if (s == nullptr) return false;
            }
            // Each statement of the run binds every parameter again: no clearing between.
            for (; end - first >= kRowsPerInsert; first += kRowsPerInsert) {
                for (std::size_t i = 0; i < kRowsPerInsert; ++i) {
                    const auto& row = rows[first + i];
                    // Row i fills parameters 3i+1 to 3i+3, so the last one, i = 99, fills 298 to
                    // 300.
                    if (!State::bindRow(s, int(3 * i), row.id, row.json, time)) return false;
                }
                if (!State::step(s)) return false;
            }
            if (first < end) {
                unbind();
                s = state_->prepare(head);
                if (s == nullptr) return false;
                for (; first < end; ++first) {
                    if (!State::stepRow(s, rows[first].id, rows[first].json, time)) return false;
                }
            }
        }
        return true;
    });
    // Runs after success and failure alike, while time and the caller's texts still exist.
    unbind();
    return done;
}

bool KeyValueStore::putString(std::string_view table, std::string_view id, std::string_view text) {
    // The array wrapper is what getString looks for: hi is stored as ["hi"].
    return putObject(table, id, nlohmann::json::array({std::string(text)}));
}

bool KeyValueStore::putNumber(std::string_view table, std::string_view id,
                              const nlohmann::json& number) {
    if (!number.is_number() && !number.is_boolean()) return false;
    return putObject(table, id, nlohmann::json::array({number}));
}

std::optional<nlohmann::json> KeyValueStore::getObject(std::string_view table,
                                                       std::string_view id) {
    auto item = getItem(table, id);
    if (!item) return std::nullopt;
    return std::move(item->value);
}

std::optional<KeyValueItem> KeyValueStore::getItem(std::string_view table, std::string_view id) {
    if (!isValidTableName(table)) return std::nullopt;
    std::lock_guard lock(state_->mutex);
    return state_->readItem(table, id);
}

std::optional<std::string> KeyValueStore::getString(std::string_view table, std::string_view id) {
    auto value = getObject(table, id);
    // The order matters: the first element is looked at only once the value is known to be a
    // non-empty array. Further elements are ignored.
    if (!value || !value->is_array() || value->empty() || !(*value)[0].is_string())
        return std::nullopt;
    return (*value)[0].get<std::string>();
}

std::optional<nlohmann::json> KeyValueStore::getNumber(std::string_view table,
                                                       std::string_view id) {
    auto value = getObject(table, id);
    if (!value || !value->is_array() || value->empty()) return std::nullopt;
    const auto& first = (*value)[0];
    if (!first.is_number() && !first.is_boolean()) return std::nullopt;
    return first;
}

std::vector<KeyValueItem> KeyValueStore::getAllItems(std::string_view table) {
    std::vector<KeyValueItem> items;
    if (!isValidTableName(table)) return items;
    std::lock_guard lock(state_->mutex);
    // A replacing put deletes and inserts, so the rowid order is the order of writing.
    auto* s =
        state_->prepare("SELECT id, json, createdTime FROM " + quoted(table) + " ORDER BY rowid");
    if (s == nullptr) return items;
    std::uint64_t rows = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        // Counted before parsing, so the statistics include rows that are then left out.
        ++rows;
        if (auto value = parseJson(columnText(s, 1))) {
            items.push_back(KeyValueItem{columnText(s, 0), std::move(*value), columnText(s, 2)});
        }
    }
    state_->finishRead(s, rows);
    return items;
}

std::vector<KeyValueItem> KeyValueStore::getItems(std::string_view table, std::size_t limit) {
    std::vector<KeyValueItem> items;
    if (!isValidTableName(table) || limit == 0) return items;
    std::lock_guard lock(state_->mutex);
    // No LIMIT in the statement: a row that cannot be read must not take a place, so the
    // rows are stepped through in rowid order until enough were read.
    auto* s =
        state_->prepare("SELECT id, json, createdTime FROM " + quoted(table) + " ORDER BY rowid");
    if (s == nullptr) return items;
    std::uint64_t rows = 0;
    // The size is tested before stepping, so no row past the last one needed is read. With limit 2
    // and an unreadable first row, three rows are stepped and the second and third returned.
    while (items.size() < limit && sqlite3_step(s) == SQLITE_ROW) {
        ++rows;
        if (auto value = parseJson(columnText(s, 1))) {
            items.push_back(KeyValueItem{columnText(s, 0), std::move(*value), columnText(s, 2)});
        }
    }
    state_->finishRead(s, rows);
    return items;
}

std::optional<std::string> KeyValueStore::lastId(std::string_view table) {
    if (!isValidTableName(table)) return std::nullopt;
    std::lock_guard lock(state_->mutex);
    // Walks the rowid order from its end, so one row is enough. The JSON is not looked at: the id
    // may belong to a row that getAllItems leaves out.
    auto* s = state_->prepare("SELECT id FROM " + quoted(table) + " ORDER BY rowid DESC LIMIT 1");
    if (s == nullptr) return std::nullopt;
    std::optional<std::string> id;
    if (sqlite3_step(s) == SQLITE_ROW) id = columnText(s, 0);
    state_->finishRead(s, id ? 1 : 0);
    return id;
}

std::optional<std::size_t> KeyValueStore::count(std::string_view table) {
    if (!isValidTableName(table)) return std::nullopt;
    std::lock_guard lock(state_->mutex);
    auto* s = state_->prepare("SELECT count(*) FROM " + quoted(table));
    if (s == nullptr) return std::nullopt;
    std::optional<std::size_t> n;
    // Includes rows whose JSON cannot be read, so the number can exceed the size of getAllItems.
    // An empty table gives 0, not nullopt.
    if (sqlite3_step(s) == SQLITE_ROW) n = static_cast<std::size_t>(sqlite3_column_int64(s, 0));
    state_->finishRead(s, 1);
    return n;
}

bool KeyValueStore::deleteIds(std::string_view table, const std::vector<std::string>& ids) {
    if (!isValidTableName(table)) return false;
    if (ids.empty()) return true;
    std::lock_guard lock(state_->mutex);
    auto* s = state_->prepare("DELETE FROM " + quoted(table) + " WHERE id = ?");
    if (s == nullptr) return false;
    return state_->transaction([&] {
        for (const auto& id : ids) {
            sqlite3_reset(s);
            // A DELETE that matches no row still ends in SQLITE_DONE, so an unknown id does not
            // roll back the others.
            if (!State::bind(s, 1, id) || !State::step(s)) return false;
        }
        return true;
    });
}

bool KeyValueStore::deleteId(std::string_view table, std::string_view id) {
    return deleteIds(table, {std::string(id)});
}

bool KeyValueStore::clearTable(std::string_view table) {
    if (!isValidTableName(table)) return false;
    std::lock_guard lock(state_->mutex);
    // A single statement is atomic by itself, so no explicit transaction is opened.
    auto* s = state_->prepare("DELETE FROM " + quoted(table));
    return s != nullptr && State::step(s);
}

KeyValueStore::ReadStatistics KeyValueStore::readStatistics() const {
    std::lock_guard lock(state_->mutex);
    // Returned by value, so the copy is complete before the lock is released.
    return state_->statistics;
}

}  // namespace platform
