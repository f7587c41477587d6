#include "server/Ledger.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Json.h"
#include "server/ServerClock.h"
#include "server/SqlStatement.h"

namespace qvserver {
namespace {

const char kLedgerSchema[] = R"sql(
PRAGMA journal_mode=WAL;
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
    extra TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS tradesByUser ON trades(userId, id);
CREATE TABLE IF NOT EXISTS incomes (
    userId TEXT NOT NULL,
    product TEXT NOT NULL,
    date TEXT NOT NULL,
    fen INTEGER NOT NULL,
    PRIMARY KEY (userId, product, date));
)sql";

nlohmann::json jsonObject(const std::string& text) {
    auto parsed = platform::Json::parse(text);
    return parsed && parsed->is_object() ? *parsed : nlohmann::json::object();
}

CardRecord cardFrom(const Statement& row) {
    CardRecord card;
    card.id = row.integer(0);
    card.userId = row.text(1);
    card.bankCode = row.text(2);
    card.bankName = row.text(3);
    card.cardNo = row.text(4);
    card.phone = row.text(5);
    card.status = static_cast<int>(row.integer(6));
    card.createdMs = row.integer(7);
    card.extra = jsonObject(row.text(8));
    return card;
}

constexpr const char* kCardColumns =
    "SELECT id, userId, bankCode, bankName, cardNo, phone, status, createdMs, extra FROM cards ";
constexpr const char* kTradeColumns =
    "SELECT id, orderNo, userId, kind, product, amountFen, feeFen, deltaFen, status, cardId, "
    "createdMs, extra FROM trades ";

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
    return trade;
}

// Holding read and change inside the caller's transaction.
std::int64_t holdingIn(sqlite3* db, const std::string& userId, const std::string& product) {
    Statement select(db, "SELECT fen FROM holdings WHERE userId = ? AND product = ?");
    select.bindText(1, userId).bindText(2, product);
    return select.step() ? select.integer(0) : 0;
}

bool addToHolding(sqlite3* db, const std::string& userId, const std::string& product,
                  std::int64_t delta) {
    Statement upsert(db,
                     "INSERT INTO holdings (userId, product, fen) VALUES (?, ?, ?) "
                     "ON CONFLICT(userId, product) DO UPDATE SET fen = fen + excluded.fen");
    upsert.bindText(1, userId).bindText(2, product).bind(3, delta);
    return upsert.run();
}

// Rolls back unless committed.
class Transaction {
  public:
    explicit Transaction(sqlite3* db) : db_(db) { ok_ = exec(db_, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (ok_ && !done_) exec(db_, "ROLLBACK");
    }
    bool ok() const { return ok_; }
    bool commit() {
        done_ = true;
        return ok_ && exec(db_, "COMMIT");
    }

  private:
    sqlite3* db_;
    bool ok_ = false;
    bool done_ = false;
};

}  // namespace

std::string fenText(std::int64_t fen) {
    bool negative = fen < 0;
    // Magnitude as unsigned so INT64_MIN does not overflow.
    std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-(fen + 1)) + 1 : static_cast<std::uint64_t>(fen);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%llu.%02llu", negative ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 100),
                  static_cast<unsigned long long>(magnitude % 100));
    return buffer;
}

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
        if (decimals == 1) cents *= 10;
    }
    if (i != text.size()) return std::nullopt;
    std::int64_t fen = whole * 100 + cents;
    return negative ? -fen : fen;
}

std::unique_ptr<Ledger> Ledger::open(const std::string& stateDir, const ServerClock& clock,
                                     std::string* error) {
    std::string path = platform::FileUtil::join(stateDir, "qv-ledger.sqlite");
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK || !exec(db, kLedgerSchema)) {
        if (error)
            *error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    return std::unique_ptr<Ledger>(new Ledger(db, clock));
}

Ledger::~Ledger() { sqlite3_close(db_); }

std::int64_t Ledger::addCard(CardRecord card) {
    std::lock_guard lock(mutex_);
    Statement insert(db_,
                     "INSERT INTO cards (userId, bankCode, bankName, cardNo, phone, status, "
                     "createdMs, extra) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bindText(1, card.userId)
        .bindText(2, card.bankCode)
        .bindText(3, card.bankName)
        .bindText(4, card.cardNo)
        .bindText(5, card.phone)
        .bind(6, static_cast<std::int64_t>(card.status))
        .bind(7, clock_.nowMs())
        .bindText(8, platform::Json::dump(card.extra.is_object() ? card.extra
                                                                 : nlohmann::json::object()));
    if (!insert.run()) return 0;
    return sqlite3_last_insert_rowid(db_);
}

std::vector<CardRecord> Ledger::cards(const std::string& userId) {
    std::lock_guard lock(mutex_);
    Statement select(db_, (std::string(kCardColumns) + "WHERE userId = ? ORDER BY id").c_str());
    select.bindText(1, userId);
    std::vector<CardRecord> out;
    while (select.step()) out.push_back(cardFrom(select));
    return out;
}

std::optional<CardRecord> Ledger::card(std::int64_t id) {
    std::lock_guard lock(mutex_);
    Statement select(db_, (std::string(kCardColumns) + "WHERE id = ?").c_str());
    select.bind(1, id);
    if (!select.step()) return std::nullopt;
    return cardFrom(select);
}

std::vector<CardRecord> Ledger::cardsWithNumber(const std::string& cardNo) {
    std::lock_guard lock(mutex_);
    Statement select(db_, (std::string(kCardColumns) + "WHERE cardNo = ? ORDER BY id").c_str());
    select.bindText(1, cardNo);
    std::vector<CardRecord> out;
    while (select.step()) out.push_back(cardFrom(select));
    return out;
}

bool Ledger::setCardStatus(std::int64_t id, int status) {
    std::lock_guard lock(mutex_);
    Statement update(db_, "UPDATE cards SET status = ? WHERE id = ?");
    update.bind(1, static_cast<std::int64_t>(status)).bind(2, id);
    return update.run() && sqlite3_changes(db_) == 1;
}

bool Ledger::setCardExtra(std::int64_t id, const nlohmann::json& extra) {
    std::lock_guard lock(mutex_);
    Statement update(db_, "UPDATE cards SET extra = ? WHERE id = ?");
    update.bindText(1, platform::Json::dump(extra.is_object() ? extra : nlohmann::json::object()))
        .bind(2, id);
    return update.run() && sqlite3_changes(db_) == 1;
}

std::int64_t Ledger::holdingFen(const std::string& userId, const std::string& product) {
    std::lock_guard lock(mutex_);
    return holdingIn(db_, userId, product);
}

std::vector<std::pair<std::string, std::int64_t>> Ledger::holdings(const std::string& userId) {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT product, fen FROM holdings WHERE userId = ? ORDER BY product");
    select.bindText(1, userId);
    std::vector<std::pair<std::string, std::int64_t>> out;
    while (select.step()) out.emplace_back(select.text(0), select.integer(1));
    return out;
}

Ledger::PostResult Ledger::post(TradeRecord& trade) {
    if (trade.userId.empty() || trade.kind.empty() || trade.amountFen < 0 || trade.feeFen < 0)
        return PostResult::Invalid;
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    if (!tx.ok()) return PostResult::Invalid;
    bool applies = trade.status != TradeStatus::Failed && trade.holdingDeltaFen != 0;
    if (applies && holdingIn(db_, trade.userId, trade.product) + trade.holdingDeltaFen < 0)
        return PostResult::InsufficientHolding;

    std::int64_t now = clock_.nowMs();
    Statement next(db_, "SELECT COALESCE(MAX(id), 0) + 1 FROM trades");
    std::int64_t id = next.step() ? next.integer(0) : 1;
    char orderNo[40];
    std::snprintf(orderNo, sizeof orderNo, "QV%013lld%05lld", static_cast<long long>(now),
                  static_cast<long long>(id % 100000));
    Statement insert(db_,
                     "INSERT INTO trades (id, orderNo, userId, kind, product, amountFen, feeFen, "
                     "deltaFen, status, cardId, createdMs, extra) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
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
                                                                   : nlohmann::json::object()));
    if (!insert.run()) return PostResult::Invalid;
    if (applies && !addToHolding(db_, trade.userId, trade.product, trade.holdingDeltaFen))
        return PostResult::Invalid;
    if (!tx.commit()) return PostResult::Invalid;
    trade.id = id;
    trade.orderNo = orderNo;
    trade.createdMs = now;
    return PostResult::Posted;
}

bool Ledger::settle(const std::string& orderNo, TradeStatus status) {
    if (status == TradeStatus::Processing) return false;
    std::lock_guard lock(mutex_);
    Transaction tx(db_);
    if (!tx.ok()) return false;
    Statement select(db_, (std::string(kTradeColumns) + "WHERE orderNo = ?").c_str());
    select.bindText(1, orderNo);
    if (!select.step()) return false;
    TradeRecord trade = tradeFrom(select);
    if (trade.status != TradeStatus::Processing) return false;
    Statement update(db_, "UPDATE trades SET status = ? WHERE orderNo = ?");
    update.bind(1, static_cast<std::int64_t>(status)).bindText(2, orderNo);
    if (!update.run()) return false;
    if (status == TradeStatus::Failed && trade.holdingDeltaFen != 0 &&
        !addToHolding(db_, trade.userId, trade.product, -trade.holdingDeltaFen))
        return false;
    return tx.commit();
}

std::optional<TradeRecord> Ledger::trade(const std::string& orderNo) {
    std::lock_guard lock(mutex_);
    Statement select(db_, (std::string(kTradeColumns) + "WHERE orderNo = ?").c_str());
    select.bindText(1, orderNo);
    if (!select.step()) return std::nullopt;
    return tradeFrom(select);
}

std::vector<TradeRecord> Ledger::trades(const std::string& userId,
                                        const std::vector<std::string>& kinds, std::size_t offset,
                                        std::size_t limit) {
    std::lock_guard lock(mutex_);
    // Kinds are filtered here rather than spliced into SQL.
    Statement select(db_,
                     (std::string(kTradeColumns) + "WHERE userId = ? ORDER BY id DESC").c_str());
    select.bindText(1, userId);
    std::vector<TradeRecord> out;
    std::size_t skipped = 0;
    while (out.size() < limit && select.step()) {
        TradeRecord trade = tradeFrom(select);
        if (!kinds.empty() && std::find(kinds.begin(), kinds.end(), trade.kind) == kinds.end())
            continue;
        if (skipped < offset) {
            ++skipped;
            continue;
        }
        out.push_back(std::move(trade));
    }
    return out;
}

void Ledger::setIncome(const IncomeRecord& income) {
    std::lock_guard lock(mutex_);
    Statement upsert(db_,
                     "INSERT INTO incomes (userId, product, date, fen) VALUES (?, ?, ?, ?) "
                     "ON CONFLICT(userId, product, date) DO UPDATE SET fen = excluded.fen");
    upsert.bindText(1, income.userId)
        .bindText(2, income.product)
        .bindText(3, income.date)
        .bind(4, income.amountFen);
    upsert.run();
}

std::vector<IncomeRecord> Ledger::incomes(const std::string& userId, std::size_t offset,
                                          std::size_t limit) {
    std::lock_guard lock(mutex_);
    Statement select(db_,
                     "SELECT userId, product, date, fen FROM incomes WHERE userId = ? "
                     "ORDER BY date DESC, product LIMIT ? OFFSET ?");
    select.bindText(1, userId)
        .bind(2, static_cast<std::int64_t>(limit))
        .bind(3, static_cast<std::int64_t>(offset));
    std::vector<IncomeRecord> out;
    while (select.step())
        out.push_back({select.text(0), select.text(1), select.text(2), select.integer(3)});
    return out;
}

std::int64_t Ledger::totalIncomeFen(const std::string& userId) {
    std::lock_guard lock(mutex_);
    Statement select(db_, "SELECT COALESCE(SUM(fen), 0) FROM incomes WHERE userId = ?");
    select.bindText(1, userId);
    return select.step() ? select.integer(0) : 0;
}

}  // namespace qvserver
