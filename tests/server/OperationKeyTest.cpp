// Money requests under an operation key: a repeat answers the first outcome and moves
// nothing, alone or many at once, on both protocols; asking about a key settles it, and a
// key asked about before its request arrives is refused when the request comes; a key
// serves the one operation it first carried, so a request under it that would move something
// else is refused; a request without a key is served as before.

#include <algorithm>
#include <set>

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/OperationKeys.h"
#include "server/SqlStatement.h"
#include "server/Store.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// Each key is bound to the user, route and money fields it is first used with, so a test that
// needs two independent operations uses both constants.
constexpr const char kKey[] = "8d1c3b4e-5f60-4a7b-9c8d-0e1f2a3b4c5d";
constexpr const char kOtherKey[] = "1f2e3d4c-5b6a-4978-8695-a4b3c2d1e0f9";

// The fixture registers one deposit handler under both protocols, and the tests judge each
// exchange twice: by the envelope that comes back, and by holding() and trades(), which read the
// ledger directly. An answer that looks right while money moved twice therefore still fails. The
// helpers build requests from user_ at the moment of the call, so a test changes the sender by
// assigning user_.
class OperationKeyTest : public ServerTest {
  protected:
    // One deposit into the demand product a call, of "amount" (1.00 when not sent); while
    // refuse_ is set it answers an error instead.
    void addRoutes(Router& router) override {
        // Capturing this lets the handler read refuse_ on each call, so a test can change the
        // outcome between two requests.
        Handler deposit = [this](RequestContext& ctx) {
            // Returning before the post keeps a refused try out of the ledger, so trades() stays
            // at 0.
            if (refuse_) return Reply::fail(KQVErrorCodeWithdrawalRefused, "不可以");
            TradeRecord trade;
            trade.userId = *ctx.userId;
            trade.kind = "buy";
            trade.product = "demand";
            // "3.00" becomes 300 fen; a request without the field deposits 100, which is the step
            // the balance checks of the plain tests count in.
            trade.amountFen = ctx.fen("amount").value_or(100);
            trade.holdingDeltaFen = trade.amountFen;
            // The post also fills in trade.orderNo, which the answer below reads; throwing here
            // keeps a deposit that was not posted from being answered as a success.
            if (ctx.ledger->post(trade) != Ledger::PostResult::Posted)
                throw std::runtime_error("not posted");
            return Reply::ok({{"orderNo", trade.orderNo}});
        };
        router.add(
            {.method = "POST", .path = "test/deposit", .auth = Auth::Required, .handler = deposit});
        // The same handler has its own path here, so a key used on one of the two routes counts as
        // used for another operation on the other.
        router.add({.protocol = Protocol::Old,
                    .method = "POST",
                    .path = "test/oldDeposit",
                    .auth = Auth::Required,
                    .connectionType = 151,
                    .handler = deposit});
    }

    bool refuse_ = false;

    std::int64_t holding() { return core_->ledger().holdingFen(user_.userId, "demand"); }
    std::size_t trades() { return core_->ledger().trades(user_.userId).size(); }

    // Takes the request by value so that callers can move a freshly built one in and get it back
    // with the header set.
    HttpRequest keyed(HttpRequest request, const std::string& key) {
        request.headers.set(kOperationKeyHeader, key);
        return request;
    }
    // An empty key means the header is left out altogether, not sent empty. The older protocol
    // carries the user, token and signature as form fields, while the newer one sends `extra` as
    // its parameters.
    HttpRequest deposit(bool oldProtocol, const std::string& key,
                        const nlohmann::json& extra = nlohmann::json::object()) {
        if (oldProtocol) {
            platform::QueryItems form{{"userId", user_.userId},
                                      {"token", user_.token},
                                      {"verificationSign", verificationSign(kNow)}};
            for (const auto& [name, value] : extra.items()) form.emplace_back(name, "1");
            auto request = oldRequest("test/oldDeposit", form);
            return key.empty() ? request : keyed(std::move(request), key);
        }
        auto request = newRequest(HttpMethod::Post, "test/deposit", extra);
        return key.empty() ? request : keyed(std::move(request), key);
    }
    // The status in the answer is 1 for an operation that succeeded, 2 for one that ran and
    // failed, and 3 for a key never received. Asking is not a pure read: a 3 is recorded and
    // blocks the key from then on.
    nlohmann::json ask(const std::string& key) {
        return envelopeOf(
            send(newRequest(HttpMethod::Get, kOperationKeyQueryPath, {{kOperationKeyParam, key}})));
    }
    // A missing error field reads as 1, so an incomplete envelope is not mistaken for success,
    // which is 0.
    static long error(const nlohmann::json& envelope) {
        return envelope["control"].value("error", 1L);
    }
};

TEST_F(OperationKeyTest, ARepeatAnswersTheFirstOutcomeAndMovesNothingOnBothProtocols) {
    for (bool oldProtocol : {false, true}) {
        SCOPED_TRACE(oldProtocol ? "older protocol" : "new protocol");
        // Each pass needs its own key: the second pass goes to another route, where the first
        // pass's key would be refused.
        const std::string key = oldProtocol ? kOtherKey : kKey;
        // The balance carries over between passes, so the second starts from 100 and must end at
        // 200.
        const auto before = holding();
        auto first = envelopeOf(send(deposit(oldProtocol, key)));
        auto again = envelopeOf(send(deposit(oldProtocol, key)));
        ASSERT_EQ(error(first), 0);
        EXPECT_EQ(error(again), 0);
        EXPECT_EQ(again["data"]["orderNo"], first["data"]["orderNo"]);
        EXPECT_EQ(holding(), before + 100) << "the repeat moved money";
        if (oldProtocol) {
            EXPECT_EQ(again["control"]["type"], 151);
        }
    }
    // Four requests were sent, two for each protocol, and only the first of each pair posted.
    EXPECT_EQ(trades(), 2u);
}

TEST_F(OperationKeyTest, AFirstFailureIsTheAnswerToItsRepeats) {
    refuse_ = true;
    auto first = envelopeOf(send(deposit(false, kKey)));
    // From here the handler would succeed, so a refusal of the repeat can only come from the
    // outcome kept for the key.
    refuse_ = false;
    auto again = envelopeOf(send(deposit(false, kKey)));
    EXPECT_EQ(error(first), KQVErrorCodeWithdrawalRefused);
    EXPECT_EQ(error(again), KQVErrorCodeWithdrawalRefused);
    EXPECT_EQ(trades(), 0u);
    auto answer = ask(kKey);
    EXPECT_EQ(answer["data"]["operationStatus"], 2);
    EXPECT_EQ(answer["data"]["result"]["error"], KQVErrorCodeWithdrawalRefused);
    EXPECT_EQ(answer["data"]["result"]["message"], "不可以");
}

TEST_F(OperationKeyTest, RequestsWithoutAKeyAreServedAsBefore) {
    for (bool oldProtocol : {false, true}) {
        EXPECT_EQ(error(envelopeOf(send(deposit(oldProtocol, "")))), 0);
        EXPECT_EQ(error(envelopeOf(send(deposit(oldProtocol, "")))), 0);
    }
    // Two protocols with two requests each, at 100 a deposit: without a key, identical requests
    // are separate operations.
    EXPECT_EQ(holding(), 400);
}

TEST_F(OperationKeyTest, ManyAtOnceWithOneKeyActOnce) {
    constexpr int kAtOnce = 8;
    // Sized in advance so that each callback writes its own slot and no slot moves while answers
    // are arriving.
    std::vector<std::optional<HttpResponse>> responses(kAtOnce);
    std::vector<HttpRequest> requests;
    // All the requests are built before the first is sent, so that they go out close together.
    for (int i = 0; i < kAtOnce; ++i) requests.push_back(deposit(false, kKey));
    for (int i = 0; i < kAtOnce; ++i)
        client_.send(std::move(requests[i]),
                     [&responses, i](HttpResponse r) { responses[i] = std::move(r); });
    ASSERT_TRUE(pumpUntil([&] {
        return std::all_of(responses.begin(), responses.end(),
                           [](const auto& r) { return r.has_value(); });
    }));
    std::set<std::string> orders;
    for (int i = 0; i < kAtOnce; ++i) {
        auto envelope = envelopeOf(*responses[i]);
        // Only successes are collected, so the test does not demand that all eight succeed; it
        // demands that those that do name the same order.
        if (error(envelope) == 0) orders.insert(envelope["data"].value("orderNo", ""));
    }
    EXPECT_EQ(orders.size(), 1u);
    EXPECT_EQ(holding(), 100);
    EXPECT_EQ(trades(), 1u);
}

TEST_F(OperationKeyTest, AskingSettlesAKey) {
    // Done: the first answer comes back with it.
    auto done = envelopeOf(send(deposit(false, kKey)));
    auto answer = ask(kKey);
    ASSERT_EQ(error(answer), 0);
    EXPECT_EQ(answer["data"]["operationStatus"], 1);
    EXPECT_EQ(answer["data"]["result"]["error"], 0);
    EXPECT_EQ(answer["data"]["result"]["data"]["orderNo"], done["data"]["orderNo"]);

    // Never received: recorded, so the request that comes later is refused and moves nothing.
    EXPECT_EQ(ask(kOtherKey)["data"]["operationStatus"], 3);
    // The question was asked over the newer protocol and the late request comes over the older
    // one, so the refusal holds across both.
    auto late = envelopeOf(send(deposit(true, kOtherKey)));
    EXPECT_EQ(error(late), KQVErrorCodeOperationKeyRefused);
    EXPECT_EQ(ask(kOtherKey)["data"]["operationStatus"], 3) << "the answer stays";
    EXPECT_EQ(holding(), 100);
}

TEST_F(OperationKeyTest, ARequestHeldPastTheQuestionIsRefusedWhenItLands) {
    // The delay is far longer than the test runs, so the request stays held until releaseDelays()
    // lets it go.
    core_->injectFault({.kind = Fault::Kind::Delay, .delaySeconds = 3600, .path = "test/deposit"});
    std::optional<HttpResponse> held;
    client_.send(deposit(false, kKey), [&](HttpResponse r) { held = std::move(r); });
    // Asking before the request is known to be held would leave the order of the two to chance.
    ASSERT_TRUE(pumpUntil([&] { return core_->delayedInFlight() == 1; }));
    // A held request has not claimed its key yet, so the question finds nothing and settles the
    // key as never received.
    EXPECT_EQ(ask(kKey)["data"]["operationStatus"], 3);
    core_->releaseDelays();
    ASSERT_TRUE(pumpUntil([&] { return held.has_value(); }));
    EXPECT_EQ(error(envelopeOf(*held)), KQVErrorCodeOperationKeyRefused);
    EXPECT_EQ(holding(), 0);
}

TEST_F(OperationKeyTest, AKeyServesOnlyItsOwnUserAndOperation) {
    ASSERT_EQ(error(envelopeOf(send(deposit(false, kKey)))), 0);
    // The same key on another route is no repeat of the deposit.
    EXPECT_EQ(error(envelopeOf(send(deposit(true, kKey)))), KQVErrorCodeOperationKeyRefused);

    auto other = core_->createUserWithSession("13800004321");
    ASSERT_TRUE(other);
    // holding(), deposit() and ask() all follow user_, so the owner is kept aside and put back
    // before the owner's balance is checked.
    const auto owner = user_;
    user_ = *other;
    EXPECT_EQ(error(envelopeOf(send(deposit(false, kKey)))), KQVErrorCodeOperationKeyRefused);
    EXPECT_EQ(error(ask(kKey)), KQVErrorCodeBadRequest) << "another user's outcome is not told";
    // This is the second user's balance; the owner's 100 is checked after the switch back.
    EXPECT_EQ(holding(), 0);
    user_ = owner;
    EXPECT_EQ(holding(), 100);
}

// The app keeps one open key per money path, so a second, different operation confirmed while
// the first's outcome is unknown carries the first one's key.
TEST_F(OperationKeyTest, ARepeatThatWouldMoveSomethingElseIsRefused) {
    // `second` holds the fields sent after a fixed first request of 3.00 to one card with pay
    // token T1; `sameOperation` says whether it must count as a repeat of that request.
    struct Case {
        const char* name;
        nlohmann::json second;
        bool sameOperation;
    };
    // The pay token, code, signature and time may differ, or be absent as in the first case,
    // without making a new operation, since a retry may carry fresh ones. The amount, the card and
    // an added planId do make one.
    const Case cases[] = {
        {"the same fields", {{"amount", "3.00"}, {"cardNo", "6225880012345678"}}, true},
        {"a new pay token, code and signature",
         {{"amount", "3.00"},
          {"cardNo", "6225880012345678"},
          {"payToken", "T2"},
          {"smsCode", "654321"},
          {"sign", "other"},
          {"time", "20261219120001"}},
         true},
        {"another amount", {{"amount", "5.00"}, {"cardNo", "6225880012345678"}}, false},
        {"another card", {{"amount", "3.00"}, {"cardNo", "6225880087654321"}}, false},
        {"a field more",
         {{"amount", "3.00"}, {"cardNo", "6225880012345678"}, {"planId", "7"}},
         false},
    };
    const std::string keys[] = {
        "0a1b2c3d-0000-4000-8000-000000000001", "0a1b2c3d-0000-4000-8000-000000000002",
        "0a1b2c3d-0000-4000-8000-000000000003", "0a1b2c3d-0000-4000-8000-000000000004",
        "0a1b2c3d-0000-4000-8000-000000000005"};
    // Each case needs an unused key, or its first request would be judged against an earlier
    // case's operation.
    static_assert(std::size(cases) == std::size(keys));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto before = holding();
        auto first = envelopeOf(send(
            deposit(false, keys[i],
                    {{"amount", "3.00"}, {"cardNo", "6225880012345678"}, {"payToken", "T1"}})));
        ASSERT_EQ(error(first), 0);
        auto again = envelopeOf(send(deposit(false, keys[i], cases[i].second)));
        if (cases[i].sameOperation) {
            // The whole envelopes are compared, so the repeat must match in its control part too,
            // not just in the order number.
            EXPECT_EQ(again, first);
        } else {
            EXPECT_EQ(error(again), KQVErrorCodeOperationKeyRefused);
            EXPECT_FALSE(again["control"].value("message", "").empty());
            EXPECT_FALSE(again["data"].contains("orderNo")) << "told the first outcome";
        }
        // Only the first request's 3.00 may arrive; a second deposit of 5.00 would make it 800
        // more instead of 300.
        EXPECT_EQ(holding(), before + 300) << "the second moved money";
        // The key still tells the first operation's outcome.
        EXPECT_EQ(ask(keys[i])["data"]["result"]["data"]["orderNo"], first["data"]["orderNo"]);
    }
}

// The first try is held past the app's wait; the user confirms another amount, which takes
// the key and acts; the first landing late is refused, so one operation moves, not two.
TEST_F(OperationKeyTest, AFirstTryLandingAfterADifferentSecondIsRefused) {
    core_->injectFault({.kind = Fault::Kind::Delay, .delaySeconds = 3600, .path = "test/deposit"});
    std::optional<HttpResponse> held;
    client_.send(deposit(false, kKey, {{"amount", "3.00"}}),
                 [&](HttpResponse r) { held = std::move(r); });
    ASSERT_TRUE(pumpUntil([&] { return core_->delayedInFlight() == 1; }));
    // This answer must arrive while the first try is still held, so the test counts on the delay
    // catching only that first request.
    auto second = envelopeOf(send(deposit(false, kKey, {{"amount", "5.00"}})));
    ASSERT_EQ(error(second), 0);
    core_->releaseDelays();
    ASSERT_TRUE(pumpUntil([&] { return held.has_value(); }));
    EXPECT_EQ(error(envelopeOf(*held)), KQVErrorCodeOperationKeyRefused);
    // The 5.00 alone; had the late 3.00 acted as well, this would be 800 with two trades.
    EXPECT_EQ(holding(), 500);
    EXPECT_EQ(trades(), 1u);
}

// A state folder kept from before fingerprints: its keys still answer their repeats, and
// new keys get one.
TEST_F(OperationKeyTest, KeysKeptWithoutAFingerprintStillServe) {
    Database& db = core_->store().database();
    {
        // The lock covers only the direct table work and ends with the block, before requests are
        // sent that need the same database.
        std::lock_guard lock(db.mutex());
        ASSERT_TRUE(exec(db.handle(), "DROP TABLE IF EXISTS operationKeys"));
        // The table is rebuilt with no column for a fingerprint, while the server is already
        // running on this database.
        ASSERT_TRUE(exec(db.handle(),
                         "CREATE TABLE operationKeys (key TEXT PRIMARY KEY, userId TEXT NOT NULL, "
                         "path TEXT NOT NULL, abandoned INTEGER NOT NULL, error INTEGER NOT NULL, "
                         "message TEXT NOT NULL, data TEXT NOT NULL, atMs INTEGER NOT NULL)"));
        // The values follow the column order above: not abandoned, error 0, an empty message, then
        // the stored answer with order OLD1.
        Statement old(db.handle(),
                      "INSERT INTO operationKeys VALUES (?, ?, 'test/deposit', 0, 0, '', "
                      "'{\"orderNo\":\"OLD1\"}', 0)");
        old.bindText(1, kKey).bindText(2, user_.userId);
        ASSERT_TRUE(old.run());
    }
    // The kept row has nothing to compare the amount with, so the request is answered as a repeat
    // whatever it carries.
    auto repeat = envelopeOf(send(deposit(false, kKey, {{"amount", "5.00"}})));
    EXPECT_EQ(repeat["data"]["orderNo"], "OLD1");
    ASSERT_EQ(error(envelopeOf(send(deposit(false, kOtherKey, {{"amount", "3.00"}})))), 0);
    EXPECT_EQ(error(envelopeOf(send(deposit(false, kOtherKey, {{"amount", "5.00"}})))),
              KQVErrorCodeOperationKeyRefused);
    // Only the 3.00 under the new key was posted; the OLD1 repeat and the differing 5.00 moved
    // nothing.
    EXPECT_EQ(holding(), 300);
}

TEST_F(OperationKeyTest, AMalformedKeyIsRefused) {
    // One key is too short; the other is a well-formed key with a quote and dashes added. Both are
    // turned down as bad requests, a different error from that of a key already taken.
    for (const char* key : {"short", "8d1c3b4e-5f60-4a7b-9c8d-0e1f2a3b4c5d'--"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(error(envelopeOf(send(deposit(false, key)))), KQVErrorCodeBadRequest);
        EXPECT_EQ(error(ask(key)), KQVErrorCodeBadRequest);
    }
    EXPECT_EQ(holding(), 0);
}

// A real money route: the withdrawal's pay token is used once, yet the repeat of the same
// operation is told the first outcome, not refused as a second withdrawal.
TEST_F(OperationKeyTest, AWithdrawalRepeatedUnderItsKeyIsToldItsFirstOutcome) {
    ASSERT_TRUE(core_->store().updateUserState(user_.userId, {{"paymentPasswordStatus", 1}}));
    std::string message;
    // Puts 1,000.00 into the demand product and binds the card before the withdrawal is requested.
    ASSERT_TRUE(applyAccountMoney(
        core_->store(), core_->ledger(), user_.userId,
        {{"demandFen", 100000},
         {"debitCard", {{"bankName", "招商银行"}, {"cardNo", "6225880012345678"}}}},
        &message))
        << message;
    // The token matches the request below: the same text T1, and 30000 fen for its "300.00".
    ASSERT_TRUE(core_->store().updateUserState(
        user_.userId, {{"payToken", "T1"},
                       {"payTokenCheckType", 3},
                       {"payTokenIssuedMs", kNow},
                       // Bound to the amount its verify passed, as a withdrawal's token is.
                       {"payTokenFen", 30000}}));
    // Builds the identical request on each call, pay token included, so only the key can make the
    // second a repeat.
    auto apply = [&] {
        return envelopeOf(send(
            keyed(newRequest(HttpMethod::Post, "v1/cash/apply",
                             {{"cashAmount", "300.00"}, {"payToken", "T1"}, {"passwordType", 0}}),
                  kKey)));
    };
    auto first = apply();
    auto again = apply();
    ASSERT_EQ(error(first), 0) << first.dump();
    EXPECT_EQ(again, first);
    // 100000 less one withdrawal of 30000; a second one would leave 40000.
    EXPECT_EQ(holding(), 70000);
}

}  // namespace
