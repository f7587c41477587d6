#pragma once
// qv-server's money: each user's bank cards, holdings per product, trades and daily incomes,
// in SQLite (<state folder>/qv-ledger.sqlite). Amounts are whole fen (int64); the routes turn
// them into the wire's "100.00" texts.
//
// A trade changes one holding by its signed delta in the same transaction that records it;
// a holding never goes below zero (such a trade is refused and nothing is written). A trade
// that fails later gives its delta back.
//
// Thread-safe: one connection behind one mutex; every call is one transaction. Times come
// from the server clock. All SQL is prepared with bound values.

#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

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

class Ledger {
  public:
    enum class PostResult { Posted, InsufficientHolding, Invalid };

    static std::unique_ptr<Ledger> open(const std::string& stateDir, const ServerClock& clock,
                                        std::string* error = nullptr);
    ~Ledger();
    Ledger(const Ledger&) = delete;
    Ledger& operator=(const Ledger&) = delete;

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

    // Records the trade and applies its delta unless it is Failed. Fills id, orderNo and
    // createdMs of *trade on success.
    PostResult post(TradeRecord& trade);
    // Processing -> Succeeded or Failed (Failed gives the delta back). False for an unknown
    // order or one already settled.
    bool settle(const std::string& orderNo, TradeStatus status);
    std::optional<TradeRecord> trade(const std::string& orderNo);
    // Newest first; kinds empty = all kinds.
    std::vector<TradeRecord> trades(const std::string& userId,
                                    const std::vector<std::string>& kinds = {},
                                    std::size_t offset = 0, std::size_t limit = 1000);

    // Incomes: one row per user, product and date (adding again replaces it).
    void setIncome(const IncomeRecord& income);
    // Newest date first.
    std::vector<IncomeRecord> incomes(const std::string& userId, std::size_t offset = 0,
                                      std::size_t limit = 1000);
    std::int64_t totalIncomeFen(const std::string& userId);

  private:
    Ledger(sqlite3* db, const ServerClock& clock) : db_(db), clock_(clock) {}

    std::mutex mutex_;
    sqlite3* db_;
    const ServerClock& clock_;
};

// "123.45" from 12345; "-0.05" from -5.
std::string fenText(std::int64_t fen);
// Exact decimal text to fen: "100", "100.5", "100.50"; nullopt for more than two decimals,
// signs other than a leading "-", or anything else.
std::optional<std::int64_t> fenFromText(const std::string& text);

}  // namespace qvserver
