// Outcome questions leave no row for good: a key asked about and found never received stays
// refused for kAbandonedKeyLifetimeMs (far past any late try of it) and its row then goes;
// the outcomes of operations that ran stay; a user holds a bounded number of such keys.

#include <mutex>

#include "server/Database.h"
#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/OperationKeys.h"
#include "server/SqlStatement.h"
#include "server/Store.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

constexpr const char kAskedKey[] = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
constexpr const char kUsedKey[] = "9f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a";
constexpr std::int64_t kMinuteMs = 60 * 1000;

class OperationKeyExpiryTest : public ServerTest {
  protected:
    void addRoutes(Router& router) override {
        router.add({.method = "POST",
                    .path = "test/expiryDeposit",
                    .auth = Auth::Required,
                    .handler = [](RequestContext& ctx) {
                        TradeRecord trade;
                        trade.userId = *ctx.userId;
                        trade.kind = "buy";
                        trade.product = "demand";
                        trade.amountFen = 100;
                        trade.holdingDeltaFen = 100;
                        if (ctx.ledger->post(trade) != Ledger::PostResult::Posted)
                            throw std::runtime_error("not posted");
                        return Reply::ok({{"orderNo", trade.orderNo}});
                    }});
    }

    std::int64_t now() { return core_->clock().nowMs(); }
    void advance(std::int64_t ms) { core_->clock().setFixedMs(now() + ms); }

    nlohmann::json ask(const std::string& key) {
        return envelopeOf(send(newRequest(HttpMethod::Get, kOperationKeyQueryPath,
                                          {{kOperationKeyParam, key}}, now())));
    }
    long deposit(const std::string& key) {
        auto request =
            newRequest(HttpMethod::Post, "test/expiryDeposit", nlohmann::json::object(), now());
        request.headers.set(kOperationKeyHeader, key);
        return errorOf(send(std::move(request)));
    }
    static std::int64_t stateOf(const nlohmann::json& envelope) {
        return envelope["data"].value("operationStatus", std::int64_t{0});
    }
    int rowsOf(const std::string& key) {
        Database& db = core_->store().database();
        std::lock_guard lock(db.mutex());
        Statement count(db.handle(), "SELECT COUNT(*) FROM operationKeys WHERE key = ?");
        count.bindText(1, key);
        return count.step() ? static_cast<int>(count.integer(0)) : -1;
    }
    static std::string keyNumber(int n) {
        std::string digits = std::to_string(n);
        return "bound-key-" + std::string(12 - digits.size(), '0') + digits;
    }
};

TEST_F(OperationKeyExpiryTest, AnAskedKeyStaysRefusedForItsLifetimeThenItsRowGoes) {
    ASSERT_EQ(deposit(kUsedKey), 0);
    EXPECT_EQ(stateOf(ask(kAskedKey)), static_cast<std::int64_t>(OperationKeyState::NotReceived));
    EXPECT_EQ(rowsOf(kAskedKey), 1);

    // Until the lifetime ends, a late try under the key is refused and moves nothing.
    advance(kAbandonedKeyLifetimeMs - kMinuteMs);
    EXPECT_EQ(deposit(kAskedKey), KQVErrorCodeOperationKeyRefused);
    EXPECT_EQ(stateOf(ask(kAskedKey)), static_cast<std::int64_t>(OperationKeyState::NotReceived));
    EXPECT_EQ(core_->ledger().trades(user_.userId).size(), 1u);

    // Past it the row is gone with the next question; an operation's own outcome stays.
    advance(2 * kMinuteMs);
    EXPECT_EQ(stateOf(ask(kUsedKey)), static_cast<std::int64_t>(OperationKeyState::Done));
    EXPECT_EQ(rowsOf(kAskedKey), 0);
    EXPECT_EQ(rowsOf(kUsedKey), 1);
}

TEST_F(OperationKeyExpiryTest, AUserHoldsABoundedNumberOfAskedKeys) {
    for (int i = 0; i < kAbandonedKeysPerUser; ++i) {
        ASSERT_EQ(stateOf(ask(keyNumber(i))),
                  static_cast<std::int64_t>(OperationKeyState::NotReceived))
            << i;
    }
    // One more new key: its outcome cannot be settled now, and the answer says so rather
    // than that the server is busy; the keys asked before are still settled.
    auto refused = ask(keyNumber(kAbandonedKeysPerUser));
    EXPECT_EQ(refused["control"].value("error", 0L), KQVErrorCodeOperationAsksUsedUp);
    EXPECT_EQ(refused["control"].value("message", ""), kMessageOperationAsksUsedUp);
    EXPECT_FALSE(refused["data"].contains("operationStatus")) << "no outcome was settled";
    EXPECT_EQ(rowsOf(keyNumber(kAbandonedKeysPerUser)), 0);
    EXPECT_EQ(stateOf(ask(keyNumber(0))),
              static_cast<std::int64_t>(OperationKeyState::NotReceived));
    EXPECT_EQ(deposit(keyNumber(1)), KQVErrorCodeOperationKeyRefused);

    // Another user's questions are their own.
    auto other = core_->createUserWithSession("13900002222");
    ASSERT_TRUE(other);
    std::swap(user_, *other);
    EXPECT_EQ(stateOf(ask(keyNumber(kAbandonedKeysPerUser))),
              static_cast<std::int64_t>(OperationKeyState::NotReceived));
    std::swap(user_, *other);

    // Once the first ones have expired there is room again.
    advance(kAbandonedKeyLifetimeMs + kMinuteMs);
    EXPECT_EQ(stateOf(ask("late-key-000000000001")),
              static_cast<std::int64_t>(OperationKeyState::NotReceived));
}

}  // namespace
