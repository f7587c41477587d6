/*
 * Keeps users' bank cards, holdings, trades and incomes in SQLite tables, counting money in whole
 * fen, a hundred to the printed unit. Opening a ledger first brings an older file up to the
 * present columns, merges a separate ledger file and seals card numbers. Money moves through post,
 * which checks balances, writes the trade and changes the holdings in one transaction; settle
 * later closes a processing trade and takes its money back if it failed. A holding should
 * therefore equal the sum of its trades that did not fail, which invariantViolations recomputes.
 * The queries share one connection, used under the database's mutex.
 */
#include "server/Ledger.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Json.h"
#include "server/Sealing.h"
#include "server/ServerClock.h"
#include "server/SqlStatement.h"

namespace qvserver {
namespace {

// Runs at each open, so every statement has to be harmless on a file that already has the tables.
// IF NOT EXISTS leaves an existing table as it is: a column added here reaches older files only
// through an ALTER TABLE of its own, as in addCounterColumn. The cardKey column is absent here and
// comes from sealCardNumbers, for new files too. The primary keys of holdings and incomes are what
// the ON CONFLICT clauses below rely on.
const char kLedgerSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS cards (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    userId TEXT NOT NULL,
    bankCode TEXT NOT NULL,
    bankName TEXT NOT NULL,
    cardNo TEXT NOT NULL,
    phone TEXT NOT NULL,
    status INTEGER NOT NULL,
    createdMs INTEGER NOT NULL,
    extra TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS cardsByUser ON cards(userId);
CREATE TABLE IF NOT EXISTS holdings (
    userId TEXT NOT NULL,
    product TEXT NOT NULL,
    fen INTEGER NOT NULL,
    PRIMARY KEY (userId, product));
CREATE TABLE IF NOT EXISTS trades (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    orderNo TEXT NOT NULL UNIQUE,
    userId TEXT NOT NULL,
    kind TEXT NOT NULL,
    product TEXT NOT NULL,
    amountFen INTEGER NOT NULL,
    feeFen INTEGER NOT NULL,
    deltaFen INTEGER NOT NULL,
    status INTEGER NOT NULL,
    cardId INTEGER NOT NULL,
    createdMs INTEGER NOT NULL,
    extra TEXT NOT NULL,
    counterProduct TEXT NOT NULL DEFAULT '');
CREATE INDEX IF NOT EXISTS tradesByUser ON trades(userId, id);
CREATE INDEX IF NOT EXISTS tradesByUserKind ON trades(userId, kind, id);
CREATE INDEX IF NOT EXISTS tradesByUserKindTime ON trades(userId, kind, createdMs);
CREATE INDEX IF NOT EXISTS tradesByUserTime ON trades(userId, createdMs);
CREATE TABLE IF NOT EXISTS incomes (
    userId TEXT NOT NULL,
    product TEXT NOT NULL,
    date TEXT NOT NULL,
    fen INTEGER NOT NULL,
    PRIMARY KEY (userId, product, date));
)sql";

// Text that does not parse, or parses to something other than an object, reads as an empty object,
// so one damaged extra neither fails the row nor surprises code that looks up members.
nlohmann::json jsonObject(const std::string& text) {
    auto parsed = platform::Json::parse(text);
    return parsed && parsed->is_object() ? *parsed : nlohmann::json::object();
}

// A card's number and bank phone rest sealed (Sealing.h); one that does not open reads as "".
CardRecord cardFrom(const Statement& row) {
    // The indexes follow the column order of kCardColumns and count from 0, while bound parameters
    // count from 1. Changing that list means changing these numbers with it.
    CardRecord card;
    card.id = row.integer(0);
    card.userId = row.text(1);
    card.bankCode = row.text(2);
    card.bankName = row.text(3);
    card.cardNo = unseal(row.text(4)).value_or("");
    card.phone = unseal(row.text(5)).value_or("");
    card.status = static_cast<int>(row.integer(6));
    card.createdMs = row.integer(7);
    card.extra = jsonObject(row.text(8));
    return card;
}

// Queries append to a copy of these: gcc 12 -O1 takes `std::string(k) + "..."` for an overflow.
constexpr const char* kCardColumns =
    "SELECT id, userId, bankCode, bankName, cardNo, phone, status, createdMs, extra FROM cards ";
// The card columns a ledger file had before card numbers rested sealed.
constexpr const char* kFirstCardColumns =
    "id, userId, bankCode, bankName, cardNo, phone, status, createdMs, extra";
// tradeFrom reads these columns by position, so a new one belongs at the end, with its own line
// there. The trailing space lets a WHERE clause be appended directly.
constexpr const char* kTradeColumns =
    "SELECT id, orderNo, userId, kind, product, amountFen, feeFen, deltaFen, status, cardId, "
    "createdMs, extra, counterProduct FROM trades ";
// The trade columns a ledger file had before trades named their counter holding.
constexpr const char* kFirstTradeColumns =
    "id, orderNo, userId, kind, product, amountFen, feeFen, deltaFen, status, cardId, "
    "createdMs, extra";

TradeRecord tradeFrom(const Statement& row) {
    TradeRecord trade;
    trade.id = row.integer(0);
    trade.orderNo = row.text(1);
    trade.userId = row.text(2);
    trade.kind = row.text(3);
    trade.product = row.text(4);
    trade.amountFen = row.integer(5);
    trade.feeFen = row.integer(6);
    trade.holdingDeltaFen = row.integer(7);
    trade.status = static_cast<TradeStatus>(row.integer(8));
    trade.cardId = row.integer(9);
    trade.createdMs = row.integer(10);
    trade.extra = jsonObject(row.text(11));
    trade.counterProduct = row.text(12);
    return trade;
}

// Holding read and change inside the caller's transaction.
std::int64_t holdingIn(sqlite3* db, const std::string& userId, const std::string& product) {
    // A user who never held the product has no row, which reads as 0. The answer stays true only
    // while the caller holds its transaction, so a check and the change that depends on it belong
    // in the same one.
    Statement select(db, "SELECT fen FROM holdings WHERE userId = ? AND product = ?");
    select.bindText(1, userId).bindText(2, product);
    return select.step() ? select.integer(0) : 0;
}

// Files made before card numbers rested sealed gain the lookup column, and their numbers and
// bank phones are sealed (again, where a retired key sealed them).
bool sealCardNumbers(sqlite3* db) {
    // SQLite's ADD COLUMN has no IF NOT EXISTS and fails on a column already there, hence the look
    // at the table's own description first.
    Statement columns(db, "SELECT COUNT(*) FROM pragma_table_info('cards') WHERE name = 'cardKey'");
    if (!(columns.step() && columns.integer(0) > 0) &&
        !exec(db, "ALTER TABLE cards ADD COLUMN cardKey TEXT NOT NULL DEFAULT ''"))
        return false;
    // Has to follow the ALTER above, since the index names the column it adds. It serves
    // cardsWithNumber.
    if (!exec(db, "CREATE INDEX IF NOT EXISTS cardsByKey ON cards(cardKey)")) return false;
    // Rows in clear, sealed under a retired key or found by an older digest are written again
    // under the current keys; a number that opens under no key is left as it is.
    Statement select(db, "SELECT id, cardNo, phone, cardKey FROM cards");
    struct Row {
        std::int64_t id;
        std::string cardNo, phone;
    };
    // Rows are gathered first and written after the reading has ended, so the updates do not
    // change the table under a running SELECT. What is kept here is the text as stored, not the
    // opened number.
    std::vector<Row> stale;
    while (select.step()) {
        const std::string cardNo = select.text(1), phone = select.text(2), key = select.text(3);
        // An empty card number needs no digest, so the digest is judged only when there is a
        // number. Otherwise a row with an empty number and an outdated digest would be picked for
        // its digest alone.
        const bool rewrite = needsSealing(cardNo) || needsSealing(phone) ||
                             (!cardNo.empty() && !isCurrentDigest(key));
        // Opened only when it is to be written again, so a start decrypts nothing else.
        if (rewrite && unseal(cardNo).has_value() && unseal(phone).has_value())
            stale.push_back({select.integer(0), cardNo, phone});
    }
    for (const auto& row : stale) {
        const std::string cardNo = unseal(row.cardNo).value_or("");
        const std::string phone = unseal(row.phone).value_or("");
        Statement update(db, "UPDATE cards SET cardNo = ?, phone = ?, cardKey = ? WHERE id = ?");
        // Number, phone and digest are written together, so a row never has its number under the
        // current key and its digest under an older one, which would hide the card from
        // cardsWithNumber.
        update.bindText(1, seal(cardNo))
            .bindText(2, seal(phone))
            .bindText(3, lookupDigest(cardNo))
            .bind(4, row.id);
        // Stopping here makes open fail rather than run with part of the cards still to be
        // rewritten. The next open looks at all rows again and picks those that still need it.
        if (!update.run()) return false;
    }
    return true;
}

// Files made before trades had two sides get the column (every old trade has one side).
bool addCounterColumn(sqlite3* db) {
    Statement columns(db,
                      "SELECT COUNT(*) FROM pragma_table_info('trades') "
                      "WHERE name = 'counterProduct'");
    // A new file has the column from kLedgerSchema and returns here; only a file whose trades
    // table is older goes on to the ALTER. The empty default marks a one-sided trade, which is how
    // applyTrade and the sums read it.
    if (columns.step() && columns.integer(0) > 0) return true;
    return exec(db, "ALTER TABLE trades ADD COLUMN counterProduct TEXT NOT NULL DEFAULT ''");
}

// Applies a trade's delta to its holding and the opposite to its counter holding.
bool applyTrade(sqlite3* db, const TradeRecord& trade, std::int64_t sign);

// Checks no balance: the caller must already know that the result may stand. With 7000 fen held, a
// delta of -3000 leaves 4000; with no row yet, the delta itself becomes the balance.
bool addToHolding(sqlite3* db, const std::string& userId, const std::string& product,
                  std::int64_t delta) {
    // In the DO UPDATE part, fen is the stored balance and excluded.fen the delta that could not
    // be inserted, so the addition happens inside SQLite in one statement.
    Statement upsert(db,
                     "INSERT INTO holdings (userId, product, fen) VALUES (?, ?, ?) "
                     "ON CONFLICT(userId, product) DO UPDATE SET fen = fen + excluded.fen");
    upsert.bindText(1, userId).bindText(2, product).bind(3, delta);
    return upsert.run();
}

// State folders from before the ledger shared the store's file keep their money in
// qv-ledger.sqlite: it moves over once, in one transaction, and the old file is set aside.
bool mergeSeparateLedger(Database& database, const std::string& oldPath) {
    // The usual case: a new folder has no old file, and a merged one has been renamed, so there is
    // nothing to do.
    if (!platform::FileUtil::exists(oldPath)) return true;
    sqlite3* db = database.handle();
    Statement attach(db, "ATTACH DATABASE ? AS separate");
    attach.bindText(1, oldPath);
    if (!attach.run()) return false;
    bool merged = false;
    {
        // The block ends the transaction before the DETACH below, because SQLite does not detach a
        // database that a transaction still uses.
        Database::Transaction tx(database);
        merged = tx.ok();
        // A separate ledger file predates sealed card numbers: its cards come over in clear
        // and are sealed next (sealCardNumbers).
        const std::string cards = std::string("INSERT OR IGNORE INTO main.cards (") +
                                  kFirstCardColumns + ") SELECT " + kFirstCardColumns +
                                  " FROM separate.cards";
        // Each step runs only if those before it succeeded, and the commit comes last, so a failed
        // copy leaves nothing half merged. OR IGNORE skips rows whose key is already in the main
        // file, which makes a repeated merge harmless to rows copied earlier.
        merged = merged && exec(db, cards.c_str());
        // SELECT * matches columns by position, so it holds only while these two tables have the
        // same columns in both files. A column added to either needs a named list, as cards and
        // trades have.
        for (const char* table : {"holdings", "incomes"}) {
            const std::string sql = std::string("INSERT OR IGNORE INTO main.") + table +
                                    " SELECT * FROM separate." + table;
            merged = merged && exec(db, sql.c_str());
        }
        const std::string trades = std::string("INSERT OR IGNORE INTO main.trades (") +
                                   kFirstTradeColumns + ") SELECT " + kFirstTradeColumns +
                                   " FROM separate.trades";
        merged = merged && exec(db, trades.c_str());
        merged = merged && tx.commit();
    }
    exec(db, "DETACH DATABASE separate");
    // The rename is what marks the merge as done. If it fails after the commit, open fails too,
    // and the next start finds the old file again and repeats the copy, whose rows are then
    // ignored as duplicates.
    return merged && std::rename(oldPath.c_str(), (oldPath + ".merged").c_str()) == 0;
}

// A sign of 1 posts the trade and -1 takes it back. With a delta of 5000, product "b" and counter
// "a", posting gives b +5000 and a -5000, so the user's total is unchanged. The two sides are
// separate statements: if the second fails the first has already been written, so callers need a
// transaction around this.
bool applyTrade(sqlite3* db, const TradeRecord& trade, std::int64_t sign) {
    if (trade.holdingDeltaFen == 0) return true;
    if (!addToHolding(db, trade.userId, trade.product, sign * trade.holdingDeltaFen)) return false;
    return trade.counterProduct.empty() ||
           addToHolding(db, trade.userId, trade.counterProduct, -sign * trade.holdingDeltaFen);
}

}  // namespace

// Writes fen with two decimals: 1250 becomes "12.50" and -5 becomes "-0.05". The sign is printed
// on its own because -5 / 100 is 0 and would lose it.
std::string fenText(std::int64_t fen) {
    bool negative = fen < 0;
    // Magnitude as unsigned so INT64_MIN does not overflow.
    std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-(fen + 1)) + 1 : static_cast<std::uint64_t>(fen);
    // Ample room: the longest result has a sign, 17 digits, the point and two decimals, 21
    // characters before the terminator.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%llu.%02llu", negative ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100),
                  static_cast<unsigned long long>(magnitude % 100));
    return buffer;
}

// The strict reverse of fenText: an optional minus, at least one digit, then optionally a point
// with one or two decimals. "12.5" gives 1250 and "-0.05" gives -5, while "", "-", ".5", "1.",
// "1.234", "+1" and " 1" give nullopt. A third decimal is refused rather than rounded, so no
// amount changes silently.
std::optional<std::int64_t> fenFromText(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    std::int64_t whole = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        // Tested before the multiplication, as signed overflow is undefined. The bound works out
        // at 9223372036854774, so the largest whole part is 92233720368547749, and times 100 plus
        // 99 cents still fits in 64 bits.
        if (whole > (INT64_MAX / 100 - 9) / 10) return std::nullopt;
        whole = whole * 10 + (text[i] - '0');
    }
    if (digits == 0) return std::nullopt;
    std::int64_t cents = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        std::size_t decimals = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++decimals) {
            if (decimals == 2) return std::nullopt;
            cents = cents * 10 + (text[i] - '0');
        }
        if (decimals == 0) return std::nullopt;
        // A single decimal counts tenths: the 5 of "12.5" is 50 fen.
        if (decimals == 1) cents *= 10;
    }
    // Whatever follows the number, even a space, makes the whole text invalid.
    if (i != text.size()) return std::nullopt;
    std::int64_t fen = whole * 100 + cents;
    return negative ? -fen : fen;
}

std::unique_ptr<Ledger> Ledger::open(const std::string& stateDir, const ServerClock& clock,
                                     std::string* error) {
    std::string path = platform::FileUtil::join(stateDir, "qv-server.sqlite");
    auto database = Database::open(path, error);
    if (!database) return nullptr;
    // Declared after the database, so on a failed open the lock is released before the database
    // and its mutex go. On success the database moves into the Ledger by pointer, so the mutex
    // being held stays where it is.
    std::lock_guard lock(database->mutex());
    // The order matters: the tables must exist before columns are added or rows merged, and the
    // merge must come before the sealing, because merged cards arrive in clear and are sealed in
    // this same open. The first step that fails ends the chain, and the message is taken from
    // SQLite at once.
    if (!exec(database->handle(), kLedgerSchema) || !addCounterColumn(database->handle()) ||
        !mergeSeparateLedger(*database, platform::FileUtil::join(stateDir, "qv-ledger.sqlite")) ||
        !sealCardNumbers(database->handle())) {
        if (error) *error = "cannot open " + path + ": " + sqlite3_errmsg(database->handle());
        return nullptr;
    }
    return std::unique_ptr<Ledger>(new Ledger(std::move(database), clock));
}

Ledger::~Ledger() = default;

// Returns the new id, or 0 when the insert fails; SQLite gives out ids from 1 here, so 0 is never
// a card. The record's own id and createdMs are not used: the table numbers the row and the clock
// dates it. The digest stored beside the sealed number is what cardsWithNumber searches by.
std::int64_t Ledger::addCard(CardRecord card) {
    std::lock_guard lock(database_->mutex());
    Statement insert(db_,
                     "INSERT INTO cards (userId, bankCode, bankName, cardNo, phone, status, "
                     "createdMs, extra, cardKey) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bindText(1, card.userId)
        .bindText(2, card.bankCode)
        .bindText(3, card.bankName)
        .bindText(4, seal(card.cardNo))
        .bindText(5, seal(card.phone))
        .bind(6, static_cast<std::int64_t>(card.status))
        .bind(7, clock_.nowMs())
        .bindText(
            8, platform::Json::dump(card.extra.is_object() ? card.extra : nlohmann::json::object()))
        .bindText(9, lookupDigest(card.cardNo));
    if (!insert.run()) return 0;
    return sqlite3_last_insert_rowid(db_);
}

std::vector<CardRecord> Ledger::cards(const std::string& userId) {
    std::lock_guard lock(database_->mutex());
    Statement select(db_, std::string(kCardColumns).append("WHERE userId = ? ORDER BY id").c_str());
    select.bindText(1, userId);
    std::vector<CardRecord> out;
    while (select.step()) out.push_back(cardFrom(select));
    return out;
}

std::optional<CardRecord> Ledger::card(std::int64_t id) {
    std::lock_guard lock(database_->mutex());
    Statement select(db_, std::string(kCardColumns).append("WHERE id = ?").c_str());
    select.bind(1, id);
    if (!select.step()) return std::nullopt;
    return cardFrom(select);
}

// Compares digests, so the search can use the cardsByKey index and opens only the cards it found.
// It may return several cards, since nothing in the table makes a number unique, even across
// users.
std::vector<CardRecord> Ledger::cardsWithNumber(const std::string& cardNo) {
    std::lock_guard lock(database_->mutex());
    Statement select(db_,
                     std::string(kCardColumns).append("WHERE cardKey = ? ORDER BY id").c_str());
    select.bindText(1, lookupDigest(cardNo));
    std::vector<CardRecord> out;
    while (select.step()) out.push_back(cardFrom(select));
    return out;
}

// False for an unknown id as well as for a failed statement. SQLite counts a matched row as
// changed even if it already had this status, so setting the same status again still succeeds.
bool Ledger::setCardStatus(std::int64_t id, int status) {
    std::lock_guard lock(database_->mutex());
    Statement update(db_, "UPDATE cards SET status = ? WHERE id = ?");
    update.bind(1, static_cast<std::int64_t>(status)).bind(2, id);
    return update.run() && sqlite3_changes(db_) == 1;
}

// Replaces the whole object instead of merging into it: to change one member, read the card,
// change its extra and pass all of it back. Anything but an object is stored as an empty one.
bool Ledger::setCardExtra(std::int64_t id, const nlohmann::json& extra) {
    std::lock_guard lock(database_->mutex());
    Statement update(db_, "UPDATE cards SET extra = ? WHERE id = ?");
    update.bindText(1, platform::Json::dump(extra.is_object() ? extra : nlohmann::json::object()))
        .bind(2, id);
    return update.run() && sqlite3_changes(db_) == 1;
}

std::int64_t Ledger::holdingFen(const std::string& userId, const std::string& product) {
    std::lock_guard lock(database_->mutex());
    return holdingIn(db_, userId, product);
}

// An empty prefix matches each product, since the first 0 characters of any name are the empty
// string.
std::int64_t Ledger::totalHoldingFen(const std::string& userId) {
    return holdingFenWithPrefix(userId, "");
}

// Both length and substr count characters, so a prefix of multi-byte characters compares
// correctly. With the prefix "ab", the holdings "ab" and "abc" are added up and "a" is not. The
// first, bare placeholder takes number 1, which is why the prefix is written ?2.
std::int64_t Ledger::holdingFenWithPrefix(const std::string& userId, const std::string& prefix) {
    std::lock_guard lock(database_->mutex());
    // A prefix match by substr, so no character of the prefix acts as a LIKE pattern.
    Statement select(db_,
                     "SELECT COALESCE(SUM(fen), 0) FROM holdings WHERE userId = ? "
                     "AND substr(product, 1, length(?2)) = ?2");
    select.bindText(1, userId).bindText(2, prefix);
    return select.step() ? select.integer(0) : 0;
}

std::vector<std::pair<std::string, std::int64_t>> Ledger::holdings(const std::string& userId) {
    std::lock_guard lock(database_->mutex());
    Statement select(db_, "SELECT product, fen FROM holdings WHERE userId = ? ORDER BY product");
    select.bindText(1, userId);
    std::vector<std::pair<std::string, std::int64_t>> out;
    while (select.step()) out.emplace_back(select.text(0), select.integer(1));
    return out;
}

// Records a trade and, unless it failed, changes its holdings at once, even while it is still
// processing. The early returns after the transaction opens leave without a commit and count on
// the transaction to undo what was written.
Ledger::PostResult Ledger::post(TradeRecord& trade) {
    // Amount and fee are magnitudes; the direction lies in holdingDeltaFen alone. Equal sides are
    // refused because the two changes would cancel out, and as two empty names are equal too, a
    // trade with no counter holding must name its product.
    if (trade.userId.empty() || trade.kind.empty() || trade.amountFen < 0 || trade.feeFen < 0 ||
        trade.counterProduct == trade.product)
        return PostResult::Invalid;
    std::lock_guard lock(database_->mutex());
    Database::Transaction tx(*database_);
    if (!tx.ok()) return PostResult::Invalid;
    bool applies = trade.status != TradeStatus::Failed && trade.holdingDeltaFen != 0;
    // Both sides are checked, since either can be the one that pays. Moving 5000 out of "a", which
    // holds 4000, into "b" has b as product with +5000 and a as counter with 4000 - 5000 = -1000,
    // so it is refused. Exactly 0 left over is allowed.
    if (applies &&
        (holdingIn(db_, trade.userId, trade.product) + trade.holdingDeltaFen < 0 ||
         (!trade.counterProduct.empty() &&
          holdingIn(db_, trade.userId, trade.counterProduct) - trade.holdingDeltaFen < 0)))
        return PostResult::InsufficientHolding;

    std::int64_t now = clock_.nowMs();
    // The id is chosen ahead of the insert because the order number contains it. The mutex and the
    // transaction keep another post on this ledger from choosing the same one in between.
    Statement next(db_, "SELECT COALESCE(MAX(id), 0) + 1 FROM trades");
    std::int64_t id = next.step() ? next.integer(0) : 1;
    char orderNo[40];
    // Time in milliseconds padded to 13 digits, then the last five digits of the id: at
    // 1700000000000, id 123456 gives "QV170000000000023456". Two numbers could only meet in the
    // same millisecond with ids a multiple of 100000 apart, and the UNIQUE column would then
    // reject the insert.
    std::snprintf(orderNo, sizeof orderNo, "QV%013lld%05lld", static_cast<long long>(now),
                  static_cast<long long>(id % 100000));
    Statement insert(db_,
                     "INSERT INTO trades (id, orderNo, userId, kind, product, amountFen, feeFen, "
                     "deltaFen, status, cardId, createdMs, extra, counterProduct) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, id)
        .bindText(2, orderNo)
        .bindText(3, trade.userId)
        .bindText(4, trade.kind)
        .bindText(5, trade.product)
        .bind(6, trade.amountFen)
        .bind(7, trade.feeFen)
        .bind(8, trade.holdingDeltaFen)
        .bind(9, static_cast<std::int64_t>(trade.status))
        .bind(10, trade.cardId)
        .bind(11, now)
        .bindText(12, platform::Json::dump(trade.extra.is_object() ? trade.extra
                                                                   : nlohmann::json::object()))
        .bindText(13, trade.counterProduct);
    if (!insert.run()) return PostResult::Invalid;
    if (applies && !applyTrade(db_, trade, 1)) return PostResult::Invalid;
    // Filled in before the hook so that it sees the trade as stored. For the caller these three
    // fields mean something only when the result is Posted, as the commit can still fail after
    // they are set.
    trade.id = id;
    trade.orderNo = orderNo;
    trade.createdMs = now;
    // Runs with the mutex held and the transaction open, so a slow hook holds up other users of
    // the database.
    if (afterPost_) afterPost_(trade);
    if (!tx.commit()) return PostResult::Invalid;
    return PostResult::Posted;
}

// Names the receiving side as product with a positive delta, so the counter side gives the same
// amount. Balance checks and the refusal of equal names are left to post; an amount of 0 is
// recorded without touching a holding.
Ledger::PostResult Ledger::postMove(const std::string& userId, const std::string& kind,
                                    const std::string& from, const std::string& to,
                                    std::int64_t amountFen, nlohmann::json extra) {
    TradeRecord move;
    move.userId = userId;
    move.kind = kind;
    move.product = to;
    move.counterProduct = from;
    move.amountFen = amountFen;
    move.holdingDeltaFen = amountFen;
    move.extra = std::move(extra);
    return post(move);
}

// Closes a trade once: only a processing trade can be settled, and never back to processing, so a
// repeated call returns false and cannot return the money twice.
bool Ledger::settle(const std::string& orderNo, TradeStatus status) {
    if (status == TradeStatus::Processing) return false;
    std::lock_guard lock(database_->mutex());
    Database::Transaction tx(*database_);
    if (!tx.ok()) return false;
    Statement select(db_, std::string(kTradeColumns).append("WHERE orderNo = ?").c_str());
    select.bindText(1, orderNo);
    if (!select.step()) return false;
    TradeRecord trade = tradeFrom(select);
    if (trade.status != TradeStatus::Processing) return false;
    Statement update(db_, "UPDATE trades SET status = ? WHERE orderNo = ?");
    update.bind(1, static_cast<std::int64_t>(status)).bindText(2, orderNo);
    if (!update.run()) return false;
    // post already applied the delta while the trade was processing, so success changes nothing
    // but the status, and only failure has to undo it. A trade of -3000 that took a holding from
    // 10000 to 7000 brings it back to 10000 here. Status and holding change in the same
    // transaction, which keeps the sums true.
    if (status == TradeStatus::Failed && !applyTrade(db_, trade, -1)) return false;
    return tx.commit();
}

std::optional<TradeRecord> Ledger::trade(const std::string& orderNo) {
    std::lock_guard lock(database_->mutex());
    Statement select(db_, std::string(kTradeColumns).append("WHERE orderNo = ?").c_str());
    select.bindText(1, orderNo);
    if (!select.step()) return std::nullopt;
    return tradeFrom(select);
}

namespace {

// " AND ..." for each part of the filter the query binds, in the order bindFilter binds them.
std::string filterSql(const TradeFilter& filter) {
    // Every condition added here needs its twin in bindFilter, under the same test and at the same
    // place. A mismatch would shift all later values onto the wrong placeholders. An empty list or
    // text, an extreme time bound or an id of 0 means no condition.
    std::string sql;
    if (!filter.kinds.empty()) {
        sql += " AND kind IN (?";
        for (std::size_t i = 1; i < filter.kinds.size(); ++i) sql += ", ?";
        sql += ")";
    }
    if (!filter.otherThanKinds.empty()) {
        sql += " AND kind NOT IN (?";
        for (std::size_t i = 1; i < filter.otherThanKinds.size(); ++i) sql += ", ?";
        sql += ")";
    }
    if (!filter.product.empty()) sql += " AND product = ?";
    if (!filter.holding.empty()) sql += " AND (product = ? OR counterProduct = ?)";
    if (filter.fromMs != std::numeric_limits<std::int64_t>::min()) sql += " AND createdMs >= ?";
    if (filter.untilMs != std::numeric_limits<std::int64_t>::max()) sql += " AND createdMs < ?";
    if (filter.beforeId > 0) sql += " AND id < ?";
    if (filter.afterId > 0) sql += " AND id > ?";
    // The 2 must remain the stored value of TradeStatus::Failed, here and in the other queries
    // that leave failed trades out of their sums.
    if (filter.skipFailed) sql += " AND status != 2";
    if (filter.skipSeeded) sql += " AND json_extract(extra, '$.admin') IS NULL";
    if (!filter.statuses.empty()) {
        sql += " AND status IN (?";
        for (std::size_t i = 1; i < filter.statuses.size(); ++i) sql += ", ?";
        sql += ")";
    }
    if (!filter.extraText.key.empty()) {
        // A number counts by its text, anything else (missing, null, true) as empty.
        const std::string member =
            "(CASE WHEN json_type(extra, ?) IN ('text', 'integer', 'real') "
            "THEN CAST(json_extract(extra, ?) AS TEXT) ELSE '' END)";
        // Compares as text, so "10" sorts before "9". With the value "m", the first form keeps "n"
        // and trades without the member, the second keeps "a" and "m" and drops trades without it.
        // Together the two split the trades with none in both.
        sql += filter.extraText.after ? " AND (" + member + " = '' OR " + member + " > ?)"
                                      : " AND " + member + " != '' AND " + member + " <= ?";
    }
    return sql;
}

// Binds the user (when one is named) and the filter from index 1; returns the next free index.
int bindFilter(Statement& statement, const std::string* userId, const TradeFilter& filter,
               int index = 1) {
    // The user, when named, comes first because callers write "userId = ?" ahead of the filter's
    // text.
    if (userId) statement.bindText(index++, *userId);
    for (const auto& kind : filter.kinds) statement.bindText(index++, kind);
    for (const auto& kind : filter.otherThanKinds) statement.bindText(index++, kind);
    if (!filter.product.empty()) statement.bindText(index++, filter.product);
    if (!filter.holding.empty()) {
        statement.bindText(index++, filter.holding);
        statement.bindText(index++, filter.holding);
    }
    if (filter.fromMs != std::numeric_limits<std::int64_t>::min())
        statement.bind(index++, filter.fromMs);
    if (filter.untilMs != std::numeric_limits<std::int64_t>::max())
        statement.bind(index++, filter.untilMs);
    if (filter.beforeId > 0) statement.bind(index++, filter.beforeId);
    if (filter.afterId > 0) statement.bind(index++, filter.afterId);
    for (auto status : filter.statuses) statement.bind(index++, static_cast<std::int64_t>(status));
    if (!filter.extraText.key.empty()) {
        // The member's path is bound like every other value, never spliced in.
        const std::string path = "$.\"" + filter.extraText.key + "\"";
        // The path is bound four times because the CASE text appears twice in the condition and
        // uses the path twice each time; the value to compare with follows.
        for (int i = 0; i < 4; ++i) statement.bindText(index++, path);
        statement.bindText(index++, filter.extraText.value);
    }
    return index;
}

// SQLite takes a negative LIMIT as no limit, so a size_t too large for its signed 64 bits, such as
// the maximum used to ask for everything, becomes -1 instead of failing to convert.
std::int64_t sqlLimit(std::size_t limit) {
    return limit > static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max())
               ? -1
               : static_cast<std::int64_t>(limit);
}

}  // namespace

std::vector<TradeRecord> Ledger::selectTrades(const std::string& userId, const TradeFilter& filter,
                                              std::size_t offset, std::size_t limit) {
    std::lock_guard lock(database_->mutex());
    // The kinds are bound, never spliced in: only the number of placeholders varies.
    const std::string sql = std::string(kTradeColumns) + "WHERE userId = ?" + filterSql(filter) +
                            " ORDER BY id DESC LIMIT ? OFFSET ?";
    Statement select(db_, sql.c_str());
    // LIMIT and OFFSET stand after the filter in the text, so they take the next two indexes,
    // whatever number of values the filter has bound.
    int index = bindFilter(select, &userId, filter);
    select.bind(index, sqlLimit(limit)).bind(index + 1, sqlLimit(offset));
    std::vector<TradeRecord> out;
    while (select.step()) out.push_back(tradeFrom(select));
    tradesRead_ += out.size();
    return out;
}

std::vector<TradeRecord> Ledger::trades(const std::string& userId,
                                        const std::vector<std::string>& kinds, std::size_t offset,
                                        std::size_t limit) {
    TradeFilter filter;
    filter.kinds = kinds;
    return selectTrades(userId, filter, offset, limit);
}

// Pages by id instead of by offset: passing the last id of one page as beforeId gives the next.
// After a page ending at id 41, the following one starts at 40 or below, and trades posted
// meanwhile do not shift it.
std::vector<TradeRecord> Ledger::tradePage(const std::string& userId, const TradeFilter& filter,
                                           std::size_t limit) {
    return selectTrades(userId, filter, 0, limit);
}

TradeTotals Ledger::totals(const std::string& userId, const TradeFilter& filter) {
    return sumTrades(&userId, filter);
}

TradeTotals Ledger::totalsOfAllUsers(const TradeFilter& filter) {
    return sumTrades(nullptr, filter);
}

// Splits each trade into one leg per holding, so a move of 5000 from "a" to "b" counts as b +5000
// and a -5000. The first sum is the net change from fromMs on with no upper end; only the second,
// of outgoing legs alone, stops before untilMs, and it is zero or negative.
std::optional<std::vector<std::pair<std::string, Ledger::HoldingMoves>>> Ledger::holdingMovesSince(
    const std::string& userId, std::int64_t fromMs, std::int64_t untilMs) {
    std::lock_guard lock(database_->mutex());
    Statement select(db_,
                     "WITH recent AS (SELECT product, counterProduct, deltaFen, createdMs "
                     "FROM trades INDEXED BY tradesByUserTime "
                     "WHERE userId = ?1 AND createdMs >= ?2 AND status != 2), "
                     "legs AS (SELECT product AS holding, deltaFen AS fen, createdMs FROM recent "
                     "UNION ALL SELECT counterProduct, -deltaFen, createdMs FROM recent "
                     "WHERE counterProduct != '') "
                     "SELECT holding, SUM(fen), "
                     "SUM(CASE WHEN fen < 0 AND createdMs < ?3 THEN fen ELSE 0 END) "
                     "FROM legs GROUP BY holding");
    select.bindText(1, userId).bind(2, fromMs).bind(3, untilMs);
    std::vector<std::pair<std::string, HoldingMoves>> out;
    while (select.step()) out.push_back({select.text(0), {select.integer(1), select.integer(2)}});
    // Tells a failed query from a user without recent trades, who gets an empty list. INDEXED BY
    // makes SQLite refuse the statement if that index is gone, rather than scan more slowly, and
    // that case ends here too.
    if (!select.ok()) return std::nullopt;
    return out;
}

TradeTotals Ledger::sumTrades(const std::string* userId, const TradeFilter& filter) {
    std::lock_guard lock(database_->mutex());
    // A trade moves the named holding by its delta as its product, by the opposite as its
    // counter holding.
    const bool side = !filter.holding.empty();
    // Amount and count take in whatever rows the filter lets through, failed ones included unless
    // it skips them; the delta sum leaves failed trades out in any case. For a trade of +5000 with
    // counter "a", asking about "a" adds -5000.
    const std::string sql =
        std::string(
            "SELECT COALESCE(SUM(amountFen), 0), COUNT(*), "
            "COALESCE(SUM(CASE WHEN status != 2 THEN ") +
        (side ? "(CASE WHEN product = ? THEN deltaFen ELSE -deltaFen END)" : "deltaFen") +
        " ELSE 0 END), 0) FROM trades WHERE " + std::string(userId ? "userId = ?" : "1") +
        filterSql(filter);
    Statement select(db_, sql.c_str());
    // The CASE stands before WHERE, so its placeholder is the first in the text and the filter's
    // values start at 2. The holding is bound again inside the filter, which limits the rows to
    // trades naming it on one side.
    if (side) select.bindText(1, filter.holding);
    bindFilter(select, userId, filter, side ? 2 : 1);
    // A sum without GROUP BY gives a row even when no trade matches, so having none means the
    // query failed.
    if (!select.step()) return {};
    return {select.integer(0), select.integer(1), select.integer(2)};
}

// Returns one line of text for each problem found, and an empty list when the checks find none. An
// empty userId checks all users.
std::vector<std::string> Ledger::invariantViolations(const std::string& userId) {
    std::lock_guard lock(database_->mutex());
    std::vector<std::string> out;
    // "?1 = ''" lets one statement serve one user or all of them.
    Statement negative(db_,
                       "SELECT userId, product, fen FROM holdings WHERE fen < 0 "
                       "AND (?1 = '' OR userId = ?1)");
    negative.bindText(1, userId);
    while (negative.step())
        out.push_back("holding below zero: " + negative.text(0) + " " + negative.text(1) + " " +
                      fenText(negative.integer(2)));
    // The keys come from both the sums and the holdings, so a holding without trades and trades
    // without a holding row are compared as well, the absent side counting as 0. A row of 4000
    // against trades of 5000 reports "holds 40.00, trades sum to 50.00".
    Statement drift(
        db_,
        "WITH legs AS (SELECT userId, product, deltaFen AS fen FROM trades WHERE status != 2 "
        "UNION ALL SELECT userId, counterProduct, -deltaFen FROM trades "
        "WHERE status != 2 AND counterProduct != ''), "
        "sums AS (SELECT userId, product, SUM(fen) AS fen FROM legs GROUP BY userId, product), "
        "keys AS (SELECT userId, product FROM sums UNION "
        "SELECT userId, product FROM holdings) "
        "SELECT k.userId, k.product, COALESCE(h.fen, 0), COALESCE(s.fen, 0) FROM keys k "
        "LEFT JOIN holdings h ON h.userId = k.userId AND h.product = k.product "
        "LEFT JOIN sums s ON s.userId = k.userId AND s.product = k.product "
        "WHERE COALESCE(h.fen, 0) != COALESCE(s.fen, 0) AND (?1 = '' OR k.userId = ?1)");
    drift.bindText(1, userId);
    while (drift.step())
        out.push_back("holding differs from its trades: " + drift.text(0) + " " + drift.text(1) +
                      " holds " + fenText(drift.integer(2)) + ", trades sum to " +
                      fenText(drift.integer(3)));
    // SQLite comparisons yield 0 or 1, so summing them counts the rows for which they are true.
    Statement orders(db_,
                     "SELECT COUNT(*) - COUNT(DISTINCT orderNo), "
                     "SUM(amountFen < 0 OR feeFen < 0), SUM(counterProduct = product) FROM trades "
                     "WHERE ?1 = '' OR userId = ?1");
    orders.bindText(1, userId);
    if (orders.step()) {
        if (orders.integer(2) != 0)
            out.push_back(std::to_string(orders.integer(2)) +
                          " trades moving money from a holding to itself");
        if (orders.integer(0) != 0)
            out.push_back(std::to_string(orders.integer(0)) + " repeated order numbers");
        if (orders.integer(1) != 0)
            out.push_back(std::to_string(orders.integer(1)) + " trades with a negative amount");
    }
    return out;
}

void Ledger::setAfterPostHook(std::function<void(const TradeRecord&)> hook) {
    // The lock keeps the hook from being replaced while post is calling it on another thread.
    std::lock_guard lock(database_->mutex());
    afterPost_ = std::move(hook);
}

// Overwrites the amount already recorded for that user, product and date, and leaves holdings and
// trades alone. Income that should also be paid into a holding goes through postEarning.
void Ledger::setIncome(const IncomeRecord& income) {
    std::lock_guard lock(database_->mutex());
    Statement upsert(db_,
                     "INSERT INTO incomes (userId, product, date, fen) VALUES (?, ?, ?, ?) "
                     "ON CONFLICT(userId, product, date) DO UPDATE SET fen = excluded.fen");
    upsert.bindText(1, income.userId)
        .bindText(2, income.product)
        .bindText(3, income.date)
        .bind(4, income.amountFen);
    upsert.run();
}

// Records an income and pays it into a holding, at most once for a user, product and date. Either
// both happen or neither does.
bool Ledger::postEarning(const IncomeRecord& income, const std::string& holding) {
    if (income.amountFen <= 0 || income.userId.empty() || income.product.empty()) return false;
    std::lock_guard lock(database_->mutex());
    // post below takes the same mutex and opens a transaction of its own within this one, so this
    // method depends on both being able to nest.
    Database::Transaction tx(*database_);
    if (!tx.ok()) return false;
    Statement insert(db_,
                     "INSERT INTO incomes (userId, product, date, fen) VALUES (?, ?, ?, ?) "
                     "ON CONFLICT(userId, product, date) DO NOTHING");
    insert.bindText(1, income.userId)
        .bindText(2, income.product)
        .bindText(3, income.date)
        .bind(4, income.amountFen);
    // DO NOTHING makes a duplicate succeed with no row changed, so the change count is what shows
    // it. An income recorded earlier by setIncome stops the payment in the same way.
    if (!insert.run() || sqlite3_changes(db_) != 1) return false;
    TradeRecord trade;
    trade.userId = income.userId;
    trade.kind = kEarningsKind;
    trade.product = holding.empty() ? income.product : holding;
    trade.amountFen = income.amountFen;
    trade.holdingDeltaFen = income.amountFen;
    // The inner pair starts with a string, so nlohmann::json builds an object with the member
    // "date" here, not an array.
    trade.extra = {{"date", income.date}};
    return post(trade) == PostResult::Posted && tx.commit();
}

// Newest date first and by product within a date, so the order is fixed and pages by offset do not
// overlap while the table is unchanged. Dates are ordered as text, which is true to time only for
// a fixed-width form with the year first.
std::vector<IncomeRecord> Ledger::incomes(const std::string& userId, std::size_t offset,
                                          std::size_t limit) {
    std::lock_guard lock(database_->mutex());
    Statement select(db_,
                     "SELECT userId, product, date, fen FROM incomes WHERE userId = ? "
                     "ORDER BY date DESC, product LIMIT ? OFFSET ?");
    select.bindText(1, userId).bind(2, sqlLimit(limit)).bind(3, sqlLimit(offset));
    std::vector<IncomeRecord> out;
    while (select.step())
        out.push_back({select.text(0), select.text(1), select.text(2), select.integer(3)});
    return out;
}

// Both end dates are included, so the same date twice gives that one day. The comparison is by
// text, under the same condition on the dates' form as in incomes.
std::int64_t Ledger::incomeFen(const std::string& userId, const std::string& fromDate,
                               const std::string& toDate) {
    std::lock_guard lock(database_->mutex());
    Statement select(db_,
                     "SELECT COALESCE(SUM(fen), 0) FROM incomes WHERE userId = ? AND date >= ? "
                     "AND date <= ?");
    select.bindText(1, userId).bindText(2, fromDate).bindText(3, toDate);
    return select.step() ? select.integer(0) : 0;
}

std::int64_t Ledger::totalIncomeFen(const std::string& userId) {
    std::lock_guard lock(database_->mutex());
    Statement select(db_, "SELECT COALESCE(SUM(fen), 0) FROM incomes WHERE userId = ?");
    select.bindText(1, userId);
    return select.step() ? select.integer(0) : 0;
}

}  // namespace qvserver
