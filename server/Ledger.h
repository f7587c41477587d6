#pragma once
// qv-server's money: each user's bank cards, holdings per product, trades and daily incomes,
// in the state folder's database, beside the store's rows (<state folder>/qv-server.sqlite),
// so an operation's store and ledger writes are one transaction (Store::transaction()). Amounts are
// whole fen (int64); the routes turn them into the wire's "100.00" texts.
//
// A trade is one user action, one entry: it moves its amount from one account to another.
// It changes its holding by its signed delta and, when it names a counter holding, that one
// by the opposite delta, in the same transaction that records it (a move between two of the
// user's holdings conserves the sum; without a counter holding the other side lies outside the
// ledger: a bank card, the bank). A holding never goes below zero (such a trade is refused and
// nothing is written). A trade that fails later gives both sides back.
//
// Thread-safe: the store's connection behind its mutex; every call is one transaction, or
// part of the caller's. Times come from the server clock. All SQL is prepared with bound values.

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/Database.h"

struct sqlite3;

namespace qvserver {

class ServerClock;

struct CardRecord {
    std::int64_t id = 0;
    std::string userId;
    std::string bankCode;  // the bank's code in "v1/banks"
    std::string bankName;
    std::string cardNo;  // all digits; replies show only the last four
    std::string phone;   // the phone the bank holds for the card
    // 0 bound, 1 under review, 2 review refused, 3 unbound.
    int status = 0;
    std::int64_t createdMs = 0;
    nlohmann::json extra = nlohmann::json::object();  // route-specific members
};

enum class TradeStatus { Processing = 0, Succeeded = 1, Failed = 2 };

struct TradeRecord {
    std::int64_t id = 0;
    std::string orderNo;  // assigned by post(): "QV" + 18 digits
    std::string userId;
    // What happened, as the trade-record routes name it: "buy", "withdraw", "planBuy", ...
    std::string kind;
    std::string product;         // the holding it moves: "demand", a plan id, ...
    std::int64_t amountFen = 0;  // the amount the user moved (positive)
    std::int64_t feeFen = 0;
    std::int64_t holdingDeltaFen = 0;  // signed change of the product's holding
    // The other side of the move inside the ledger ("demand" for money paid from the
    // balance), changed by -holdingDeltaFen; empty when the other side is outside.
    std::string counterProduct;
    TradeStatus status = TradeStatus::Succeeded;
    std::int64_t cardId = 0;  // 0 when no card took part
    std::int64_t createdMs = 0;
    nlohmann::json extra = nlohmann::json::object();
};

struct IncomeRecord {
    std::string userId;
    std::string product;
    std::string date;  // "yyyy-MM-dd"
    std::int64_t amountFen = 0;
};

// Which trades a page or a sum looks at.
struct TradeFilter {
    std::vector<std::string> kinds{};           // empty = every kind
    std::vector<std::string> otherThanKinds{};  // kinds left out
    std::string product{};                      // empty = every product
    // The trades that move this holding on either side (as their product or their counter
    // holding); empty = no such narrowing. With it, totals' holdingDeltaFen is this
    // holding's change.
    std::string holding{};
    std::int64_t fromMs = std::numeric_limits<std::int64_t>::min();   // createdMs >= fromMs
    std::int64_t untilMs = std::numeric_limits<std::int64_t>::max();  // createdMs < untilMs
    std::int64_t beforeId = 0;  // > 0: only trades older than this id (the next page)
    std::int64_t afterId = 0;   // > 0: only trades newer than this id
    bool skipFailed = false;
    bool skipSeeded = false;              // leave out what the admin seeding posted
    std::vector<TradeStatus> statuses{};  // empty = every status
    // A text member of extra (a date, say) against a bound; an empty key sets none. after:
    // the member is missing, empty or sorts after value; else it is there and at most value.
    struct ExtraText {
        std::string key;
        std::string value;
        bool after = true;
    } extraText{};
};

struct TradeTotals {
    std::int64_t amountFen = 0;
    std::int64_t count = 0;
    std::int64_t holdingDeltaFen = 0;  // of the trades that moved their holding (not failed)
};

class Ledger {
  public:
    static constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

    enum class PostResult { Posted, InsufficientHolding, Invalid };

    static std::unique_ptr<Ledger> open(const std::string& stateDir, const ServerClock& clock,
                                        std::string* error = nullptr);
    ~Ledger();
    Ledger(const Ledger&) = delete;
    Ledger& operator=(const Ledger&) = delete;

    // Begins one operation over the ledger (and the store): see Store::transaction().
    Database::Transaction transaction() { return Database::Transaction(*database_); }

    // Cards. addCard returns the new id (and fills createdMs).
    std::int64_t addCard(CardRecord card);
    std::vector<CardRecord> cards(const std::string& userId);
    std::optional<CardRecord> card(std::int64_t id);
    // Every user's records of one card number, oldest first.
    std::vector<CardRecord> cardsWithNumber(const std::string& cardNo);
    bool setCardStatus(std::int64_t id, int status);
    bool setCardExtra(std::int64_t id, const nlohmann::json& extra);

    // Holdings in fen; 0 for a product never bought.
    std::int64_t holdingFen(const std::string& userId, const std::string& product);
    // Every holding of the user, product to fen.
    std::vector<std::pair<std::string, std::int64_t>> holdings(const std::string& userId);
    // The sum of every holding of the user: what total assets show.
    std::int64_t totalHoldingFen(const std::string& userId);
    // The sum of the holdings whose product starts with prefix ("dreamPlan:").
    std::int64_t holdingFenWithPrefix(const std::string& userId, const std::string& prefix);

    // Records the trade and applies its delta unless it is Failed. Fills id, orderNo and
    // createdMs of *trade on success.
    PostResult post(TradeRecord& trade);
    // One entry of kind that moves amountFen from one of the user's holdings to another
    // ("demand" for the balance); refused when `from` holds less.
    PostResult postMove(const std::string& userId, const std::string& kind, const std::string& from,
                        const std::string& to, std::int64_t amountFen,
                        nlohmann::json extra = nlohmann::json::object());
    // Processing -> Succeeded or Failed (Failed gives the delta back). False for an unknown
    // order or one already settled.
    bool settle(const std::string& orderNo, TradeStatus status);
    std::optional<TradeRecord> trade(const std::string& orderNo);
    // Newest first; kinds empty = all kinds; every matching trade unless limit says fewer.
    std::vector<TradeRecord> trades(const std::string& userId,
                                    const std::vector<std::string>& kinds = {},
                                    std::size_t offset = 0, std::size_t limit = kAll);
    // One page, newest first: at most limit matching trades. With filter.beforeId as the
    // cursor a page costs its own size, however long the history.
    std::vector<TradeRecord> tradePage(const std::string& userId, const TradeFilter& filter,
                                       std::size_t limit);
    // Trades the list and page queries have handed out, for tests of what a page costs.
    std::uint64_t tradesRead() const { return tradesRead_; }
    // What moved each of the user's holdings from fromMs on (trades not failed, either side):
    // the whole change, and the part of it that left during [fromMs, untilMs). With the
    // holding's fen now, what it held at fromMs, at the cost of what came after, however long
    // the history before. nullopt when it cannot be read.
    struct HoldingMoves {
        std::int64_t changeFen = 0;
        std::int64_t leftFen = 0;  // <= 0
    };
    std::optional<std::vector<std::pair<std::string, HoldingMoves>>> holdingMovesSince(
        const std::string& userId, std::int64_t fromMs, std::int64_t untilMs);
    // Amount and count of every matching trade (a day's limits sum the whole day).
    TradeTotals totals(const std::string& userId, const TradeFilter& filter);
    // The same over every user (a product's sales of the day).
    TradeTotals totalsOfAllUsers(const TradeFilter& filter);

    // Incomes: one row per user, product and date (adding again replaces it).
    void setIncome(const IncomeRecord& income);
    // Newest date first.
    std::vector<IncomeRecord> incomes(const std::string& userId, std::size_t offset = 0,
                                      std::size_t limit = kAll);
    std::int64_t totalIncomeFen(const std::string& userId);
    // The incomes of the dates fromDate to toDate ("yyyy-MM-dd", both included), all of them.
    std::int64_t incomeFen(const std::string& userId, const std::string& fromDate,
                           const std::string& toDate);

    // Earnings: the day's earnings of one product, as the income row of (user, product, date)
    // and an entry of kind kEarningsKind that adds them to the product's holding, in one
    // transaction, dated by the clock. False, writing nothing, when that row exists already
    // (a day earns once) or the amount is not positive. A holding named apart from the
    // income's product takes the entry instead (a coupon's earnings paid onto the balance).
    static constexpr const char* kEarningsKind = "earnings";
    bool postEarning(const IncomeRecord& income, const std::string& holding = {});

    // What breaks the ledger's rules, one line each; empty when they hold: no holding below
    // zero, every holding equal to the sum of its trades' deltas on either side (money neither
    // made nor lost outside a trade), one trade per order number, no negative amount, no trade
    // moving money from a holding to itself. userId empty: every user.
    std::vector<std::string> invariantViolations(const std::string& userId = {});

    // Tests: runs after each trade is written, inside its transaction (a throw undoes the
    // operation, as a crash between two writes would).
    void setAfterPostHook(std::function<void(const TradeRecord&)> hook);

  private:
    Ledger(std::shared_ptr<Database> database, const ServerClock& clock)
        : database_(std::move(database)), db_(database_->handle()), clock_(clock) {}
    std::vector<TradeRecord> selectTrades(const std::string& userId, const TradeFilter& filter,
                                          std::size_t offset, std::size_t limit);
    TradeTotals sumTrades(const std::string* userId, const TradeFilter& filter);

    std::shared_ptr<Database> database_;
    sqlite3* db_;
    std::function<void(const TradeRecord&)> afterPost_;
    const ServerClock& clock_;
    std::atomic<std::uint64_t> tradesRead_{0};
};

// "123.45" from 12345; "-0.05" from -5.
std::string fenText(std::int64_t fen);
// Exact decimal text to fen: "100", "100.5", "100.50"; nullopt for more than two decimals,
// signs other than a leading "-", or anything else.
std::optional<std::int64_t> fenFromText(const std::string& text);

}  // namespace qvserver
