// Payment-password hashing holds nothing other requests wait for: while every hash is held
// at its start (a hook stands in for a slow machine), a bystander's requests are answered,
// so none waits behind a hash whatever the machine's speed. The gate's bounds (hashes at
// once, waiting, one at a time per session) answer busy at once, and the checks done after
// the hash see what changed while it ran.

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "server/ErrorCodes.h"
#include "server/Sealing.h"
#include "server/SecretWork.h"
#include "server/Store.h"
#include "server/routes/ChangePhoneRoutes.h"
#include "server/routes/PaymentPasswordRoutes.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

constexpr int kHashWorkers = 2;
constexpr int kHashQueue = 30;
constexpr int kLoopers = kHashWorkers + kHashQueue;  // 32: every one admitted
constexpr const char kLooperPassword[] = "246813";

// Holds every PBKDF2 at its start until opened. The state outlives the hold, since a held
// thread may still be leaving the hook when the hold is gone.
class HashHold {
  public:
    HashHold() : state_(std::make_shared<State>()) {
        setSecretHashHookForTesting([state = state_] {
            std::unique_lock lock(state->mutex);
            const int mine = ++state->entered;
            state->opened.wait(lock, [&] { return state->open || state->allowed.count(mine); });
        });
    }
    ~HashHold() {
        open();
        setSecretHashHookForTesting(nullptr);
    }
    HashHold(const HashHold&) = delete;
    HashHold& operator=(const HashHold&) = delete;
    void open() {
        {
            std::lock_guard lock(state_->mutex);
            state_->open = true;
        }
        state_->opened.notify_all();
    }
    int entered() {
        std::lock_guard lock(state_->mutex);
        return state_->entered;
    }
    // Lets the n-th hash to start (counting from 1) run on.
    void allow(int n) {
        {
            std::lock_guard lock(state_->mutex);
            state_->allowed.insert(n);
        }
        state_->opened.notify_all();
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        int entered = 0;
        std::set<int> allowed;
    };
    std::shared_ptr<State> state_;
};

class SecretHashOutsideStoreTest : public ServerTest {
  protected:
    void SetUp() override {
        ServerTest::SetUp();
        // The same state, served with a small gate so its bounds show on any machine.
        core_.reset();
        core_ = std::make_unique<ServerCore>(ServerOptions{
            .stateDir = dir_, .secretHashWorkers = kHashWorkers, .secretHashQueue = kHashQueue});
        core_->router().add({.method = "ANY",
                             .path = "test/echo",
                             .auth = Auth::Optional,
                             .handler = [](RequestContext& ctx) {
                                 return Reply::ok({{"userId", ctx.userId.value_or("")}});
                             }});
        core_->clock().setFixedMs(kNow);
        std::string error;
        ASSERT_TRUE(core_->start(&error)) << error;
        looperHash_ = hashSecret(md5Upper(kLooperPassword));
    }

    NewUserSession newUser(int n, bool withPassword = true) {
        auto user = core_->createUserWithSession("1370000" + std::to_string(1000 + n));
        EXPECT_TRUE(user);
        if (user && withPassword) {
            EXPECT_TRUE(core_->store().updateUserState(
                user->userId, {{"paymentPasswordStatus", 1}, {"paymentPasswordMd5", looperHash_}}));
        }
        return user.value_or(NewUserSession{});
    }
    static platform::QueryItems oldFormOf(const NewUserSession& user,
                                          const platform::QueryItems& fields) {
        platform::QueryItems form{{"userId", user.userId},
                                  {"token", user.token},
                                  {"verificationSign", verificationSign(kNow)}};
        form.insert(form.end(), fields.begin(), fields.end());
        return form;
    }
    HttpRequest oldCallOf(const NewUserSession& user, const std::string& path,
                          const platform::QueryItems& fields) {
        return oldRequest(path, oldFormOf(user, fields));
    }
    static platform::QueryItems checkFieldsOf(const std::string& digits) {
        return {
            {"password", rsaField(md5Upper(digits))}, {"checkType", "3"}, {"passwordType", "0"}};
    }
    HttpRequest checkOf(const NewUserSession& user, const std::string& digits) {
        return oldCallOf(user, "password/v3/checkPaymentPassword", checkFieldsOf(digits));
    }
    // A password check from another loopback address on a connection of its own (kept
    // alive), answered on the calling thread; its envelope error (1: no envelope).
    class CheckerFrom {
      public:
        CheckerFrom(int port, const std::string& address, const NewUserSession& user,
                    const std::string& digits)
            : http_("127.0.0.1", port),
              form_(platform::buildFormBody(oldFormOf(user, checkFieldsOf(digits)))) {
            http_.set_interface(address);
            http_.set_keep_alive(true);
            http_.set_read_timeout(60);
        }
        long check() {
            auto reply = http_.Post("/app/password/v3/checkPaymentPassword", form_,
                                    "application/x-www-form-urlencoded");
            if (!reply || reply->status != 200) return 1;
            auto json = platform::Json::parse(reply->body);
            return json && json->is_object() ? (*json)["control"].value("error", 1L) : 1L;
        }

      private:
        httplib::Client http_;
        std::string form_;
    };
    HttpRequest setOf(const NewUserSession& user, const std::string& digits) {
        return oldCallOf(user, "password/setPaymentPassword",
                         {{"paymentPassword", rsaField(md5Upper(digits))}});
    }

    // Sends the requests at once; their replies land in the slots as they come.
    void sendAll(std::vector<HttpRequest> requests,
                 std::vector<std::optional<HttpResponse>>& replies) {
        replies.assign(requests.size(), std::nullopt);
        for (std::size_t i = 0; i < requests.size(); ++i) {
            client_.send(std::move(requests[i]),
                         [&replies, i](HttpResponse r) { replies[i] = std::move(r); });
        }
    }
    static bool allIn(const std::vector<std::optional<HttpResponse>>& replies) {
        for (const auto& r : replies)
            if (!r) return false;
        return true;
    }
    static int answered(const std::vector<std::optional<HttpResponse>>& replies) {
        int n = 0;
        for (const auto& r : replies) n += r.has_value();
        return n;
    }
    std::string looperHash_;  // kept as made, so no user made under a hold hashes
    long errorIn(const std::optional<HttpResponse>& reply) { return reply ? errorOf(*reply) : 1L; }

    // A bystander's requests, each answered before the next is sent: a signed-in read and a
    // write of the store (an outcome check).
    void bystanderIsServed(const std::vector<std::optional<HttpResponse>>& held) {
        for (int i = 0; i < 5; ++i) {
            auto echo = send(newRequest(HttpMethod::Get, "test/echo"));
            EXPECT_EQ(envelopeOf(echo)["data"]["userId"], user_.userId);
            auto status =
                send(newRequest(HttpMethod::Get, "v1/operation/key/status",
                                {{"operationKey", "bystander-key-000000000" + std::to_string(i)}}));
            EXPECT_EQ(errorOf(status), 0);
        }
        EXPECT_EQ(answered(held), 0) << "no hash has finished meanwhile";
    }
};

TEST_F(SecretHashOutsideStoreTest, BystandersAreServedWhileEveryHashIsHeld) {
    struct Case {
        const char* name;
        bool withPassword;
        std::function<HttpRequest(const NewUserSession&)> request;
        // Holds once every request has passed.
        std::function<void(const NewUserSession&)> after;
    } cases[] = {
        {"right passwords checked", true,
         [this](const NewUserSession& u) { return checkOf(u, kLooperPassword); },
         [this](const NewUserSession& u) {
             auto user = core_->store().userById(u.userId);
             ASSERT_TRUE(user);
             EXPECT_FALSE(user->state.value("payToken", "").empty());
         }},
        {"first passwords set", false,
         [this](const NewUserSession& u) { return setOf(u, "975310"); },
         [this](const NewUserSession& u) {
             auto user = core_->store().userById(u.userId);
             ASSERT_TRUE(user);
             const std::string stored = user->state.value("paymentPasswordMd5", "");
             EXPECT_TRUE(isSecretHash(stored));
             EXPECT_TRUE(secretMatches(stored, md5Upper("975310")));
         }},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<NewUserSession> users;
        std::vector<HttpRequest> requests;
        for (int i = 0; i < kLoopers; ++i) {
            users.push_back(newUser(made++, c.withPassword));
            requests.push_back(c.request(users.back()));
        }
        std::vector<std::optional<HttpResponse>> replies;
        {
            HashHold hold;
            sendAll(std::move(requests), replies);
            ASSERT_TRUE(pumpUntil([&] {
                return hold.entered() == kHashWorkers &&
                       core_->secretHashesRunning() == kHashWorkers &&
                       core_->secretHashesWaiting() == kHashQueue;
            })) << "hashes running "
                << core_->secretHashesRunning() << ", waiting " << core_->secretHashesWaiting();
            bystanderIsServed(replies);
            // One more is past the gate's bounds: refused at once, hashing nothing.
            auto extra = newUser(made++, c.withPassword);
            EXPECT_EQ(errorOf(send(c.request(extra))), KQVErrorCodeServerBusy);
        }
        ASSERT_TRUE(pumpUntil([&] { return allIn(replies); }));
        for (std::size_t i = 0; i < replies.size(); ++i) {
            EXPECT_EQ(errorIn(replies[i]), 0) << "request " << i;
            c.after(users[i]);
        }
    }
}

TEST_F(SecretHashOutsideStoreTest, ASessionsHashesRunOneAtATime) {
    auto user = newUser(0);
    std::vector<std::optional<HttpResponse>> replies;
    HashHold hold;
    std::vector<HttpRequest> requests;
    for (int i = 0; i < kSecretWorkPerKey; ++i) requests.push_back(checkOf(user, kLooperPassword));
    sendAll(std::move(requests), replies);
    ASSERT_TRUE(pumpUntil([&] {
        return hold.entered() == 1 &&
               core_->secretHashesRunning() + core_->secretHashesWaiting() == kSecretWorkPerKey;
    }));
    // One runs, the rest wait for it although another worker is free.
    EXPECT_EQ(core_->secretHashesRunning(), 1);
    EXPECT_EQ(hold.entered(), 1);
    // Past the session's bound: busy at once; another session's hash still runs.
    EXPECT_EQ(errorOf(send(checkOf(user, kLooperPassword))), KQVErrorCodeServerBusy);
    auto other = newUser(1);
    std::vector<std::optional<HttpResponse>> otherReply;
    sendAll({checkOf(other, kLooperPassword)}, otherReply);
    ASSERT_TRUE(pumpUntil([&] { return hold.entered() == 2; }));
    hold.open();
    ASSERT_TRUE(pumpUntil([&] { return allIn(replies) && allIn(otherReply); }));
    for (const auto& reply : replies) EXPECT_EQ(errorIn(reply), 0);
    EXPECT_EQ(errorIn(otherReply[0]), 0);
}

TEST_F(SecretHashOutsideStoreTest, TheCheckAfterTheHashSeesWhatChangedMeanwhile) {
    struct Case {
        const char* name;
        nlohmann::json meanwhile;  // written while the check's hash runs
        long expected;
        std::int64_t errorsAfter;
    } cases[] = {
        {"nothing changed", nlohmann::json::object(), 0, 0},
        {"locked by wrong tries meanwhile",
         {{"paymentPasswordErrorCount", kPayPasswordTries}},
         KQVErrorCodePayPasswordLocked,
         kPayPasswordTries},
        // Derived again against the new hash, never trusted from the old one.
        {"changed to another password",
         {{"paymentPasswordMd5", hashSecret(md5Upper("111111"))}},
         KQVErrorCodePayPasswordWrong,
         1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto user = newUser(n++);
        std::vector<std::optional<HttpResponse>> reply;
        {
            HashHold hold;
            sendAll({checkOf(user, kLooperPassword)}, reply);
            ASSERT_TRUE(pumpUntil([&] { return hold.entered() == 1; }));
            if (!c.meanwhile.empty()) {
                ASSERT_TRUE(core_->store().updateUserState(user.userId, c.meanwhile));
            }
        }
        ASSERT_TRUE(pumpUntil([&] { return allIn(reply); }));
        EXPECT_EQ(errorIn(reply[0]), c.expected);
        auto state = core_->store().userById(user.userId)->state;
        EXPECT_EQ(state.value("paymentPasswordErrorCount", std::int64_t{0}), c.errorsAfter);
        EXPECT_EQ(state.value("payToken", "").empty(), c.expected != 0);
    }
}

TEST_F(SecretHashOutsideStoreTest, WrongTriesAtOnceCountEachOnce) {
    auto user = newUser(0);
    std::vector<HttpRequest> requests;
    constexpr int kAtOnce = kPayPasswordTries + 2;
    for (int i = 0; i < kAtOnce; ++i) requests.push_back(checkOf(user, "000000"));
    std::vector<std::optional<HttpResponse>> replies;
    sendAll(std::move(requests), replies);
    ASSERT_TRUE(pumpUntil([&] { return allIn(replies); }));
    std::set<std::string> messages;
    int wrong = 0, locked = 0;
    for (const auto& reply : replies) {
        auto envelope = envelopeOf(*reply);
        const long error = envelope["control"].value("error", 1L);
        if (error == KQVErrorCodePayPasswordWrong) {
            ++wrong;
            messages.insert(envelope["control"].value("message", ""));
        }
        locked += error == KQVErrorCodePayPasswordLocked;
    }
    // Tries left counted down once each: 4, 3, 2, 1; then locked.
    EXPECT_EQ(wrong, kPayPasswordTries - 1);
    EXPECT_EQ(messages.size(), static_cast<std::size_t>(kPayPasswordTries - 1));
    EXPECT_EQ(locked, kAtOnce - wrong);
    EXPECT_EQ(core_->store().userById(user.userId)->state.value("paymentPasswordErrorCount", 0),
              kPayPasswordTries);
}

// One address fills the gate with its accounts' checks; a check from another address still
// gets a place, and its hash is the next to run once one of the running ones ends.
TEST_F(SecretHashOutsideStoreTest, AnotherAddressGetsInAndIsServedNextWhileOneFillsTheGate) {
    constexpr int kRefused = 8;
    std::vector<HttpRequest> requests;
    for (int i = 0; i < kLoopers + kRefused; ++i)
        requests.push_back(checkOf(newUser(i), kLooperPassword));
    auto bystander = newUser(kLoopers + kRefused);
    CheckerFrom fromElsewhere(core_->port(), "127.0.0.2", bystander, kLooperPassword);
    std::vector<std::optional<HttpResponse>> replies;
    HashHold hold;
    sendAll(std::move(requests), replies);
    ASSERT_TRUE(pumpUntil([&] {
        return hold.entered() == kHashWorkers && core_->secretHashesWaiting() == kHashQueue &&
               answered(replies) == kRefused;
    })) << "hashes running "
        << core_->secretHashesRunning() << ", waiting " << core_->secretHashesWaiting();
    std::atomic<long> bystanderError{1};
    std::atomic<bool> bystanderAnswered{false};
    std::thread check([&] {
        bystanderError = fromElsewhere.check();
        bystanderAnswered = true;
    });
    ASSERT_TRUE(pumpUntil(
        [&] { return core_->secretHashesWaiting() == kHashQueue + 1 || bystanderAnswered; }));
    EXPECT_FALSE(bystanderAnswered) << "answered " << bystanderError << " at once";
    // One running hash ends: the hash that takes its worker is the only one to start, and
    // only it may run on.
    hold.allow(1);
    ASSERT_TRUE(pumpUntil([&] { return hold.entered() == kHashWorkers + 1; }));
    hold.allow(kHashWorkers + 1);
    EXPECT_TRUE(pumpUntil([&] { return bystanderAnswered.load(); }));
    hold.open();
    check.join();
    EXPECT_EQ(bystanderError, 0);
    ASSERT_TRUE(pumpUntil([&] { return allIn(replies); }));
    int passed = 0;
    for (const auto& reply : replies) passed += errorIn(reply) == 0;
    EXPECT_EQ(passed, kLoopers);
}

// A request the gate will refuse is refused before anything is done for it: while the store
// is held elsewhere, one more check from the address that fills the gate is answered busy.
TEST_F(SecretHashOutsideStoreTest, ARequestTheGateRefusesIsAnsweredWithoutTheStore) {
    ASSERT_EQ(errorOf(send(checkOf(newUser(0), kLooperPassword))), 0) << "the route hashes";
    std::vector<HttpRequest> requests;
    for (int i = 1; i <= kLoopers; ++i) requests.push_back(checkOf(newUser(i), kLooperPassword));
    auto extra = checkOf(newUser(kLoopers + 1), kLooperPassword);
    std::vector<std::optional<HttpResponse>> replies;
    HashHold hold;
    sendAll(std::move(requests), replies);
    ASSERT_TRUE(pumpUntil([&] {
        return hold.entered() == kHashWorkers && core_->secretHashesWaiting() == kHashQueue;
    }));
    std::vector<std::optional<HttpResponse>> extraReply;
    {
        Database::Transaction storeHeld(core_->store().database());
        sendAll({std::move(extra)}, extraReply);
        ASSERT_TRUE(pumpUntil([&] { return allIn(extraReply); }));
    }
    EXPECT_EQ(errorIn(extraReply[0]), KQVErrorCodeServerBusy);
    hold.open();
    ASSERT_TRUE(pumpUntil([&] { return allIn(replies); }));
    for (const auto& reply : replies) EXPECT_EQ(errorIn(reply), 0);
}

// 128 accounts from four addresses check their password in a loop, with real hashes; a
// bystander's password purchases all pass, and their median wait is short. The waits are
// recorded; the bound asserted is generous for a loaded machine.
TEST_F(SecretHashOutsideStoreTest, ABystandersPurchasesPassWhileAccountsLoop) {
    constexpr int kLoopingAccounts = 128;
    constexpr int kAddresses = 4;
    constexpr int kPurchases = 12;
    std::vector<std::unique_ptr<CheckerFrom>> loopers;
    for (int i = 0; i < kLoopingAccounts; ++i) {
        loopers.push_back(std::make_unique<CheckerFrom>(
            core_->port(), "127.0.0." + std::to_string(2 + i % kAddresses), newUser(i),
            kLooperPassword));
    }
    std::string error;
    ASSERT_TRUE(applyAccountMoney(
        core_->store(), core_->ledger(), user_.userId,
        {{"demandFen", 0},
         {"debitCard", {{"bankName", "招商银行"}, {"cardNo", "6225880012345678"}}}},
        &error))
        << error;
    ASSERT_TRUE(core_->store().updateUserState(
        user_.userId, {{"paymentPasswordStatus", 1}, {"paymentPasswordMd5", looperHash_}}));

    std::atomic<bool> stop{false};
    std::atomic<int> loops{0};
    std::vector<std::thread> threads;
    for (auto& looper : loopers) {
        threads.emplace_back([&, checker = looper.get()] {
            while (!stop) {
                checker->check();
                ++loops;
            }
        });
    }
    ASSERT_TRUE(pumpUntil([&] { return loops >= kLoopingAccounts; }));
    std::vector<long> errors;
    std::vector<std::int64_t> waitsMs;
    for (int i = 0; i < kPurchases; ++i) {
        ASSERT_TRUE(
            core_->store().updateUserState(user_.userId, {{"rechargeBuyToken", "RT"},
                                                          {"rechargeBuyTokenType", 1},
                                                          {"rechargeBuyTokenFen", 10000},
                                                          {"rechargeBuyTokenIssued", kNow}}));
        auto purchase = newRequest(HttpMethod::Post, "v2/recharge/agent/submit",
                                   {{"rechargeAmount", "100.00"},
                                    {"passwordType", 1},
                                    {"sign", "s"},
                                    {"password", md5Upper(kLooperPassword)},
                                    {"buyToken", "RT"}});
        const auto started = std::chrono::steady_clock::now();
        auto reply = send(std::move(purchase));
        waitsMs.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - started)
                              .count());
        errors.push_back(envelopeOf(reply)["control"].value("error", 1L));
    }
    stop = true;
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < kPurchases; ++i) EXPECT_EQ(errors[i], 0) << "purchase " << i;
    std::sort(waitsMs.begin(), waitsMs.end());
    const std::int64_t median = waitsMs[waitsMs.size() / 2];
    RecordProperty("bystanderPurchaseMedianMs", std::to_string(median));
    RecordProperty("bystanderPurchaseMaxMs", std::to_string(waitsMs.back()));
    std::printf("bystander purchases: median %lld ms, max %lld ms, looper requests %d\n",
                static_cast<long long>(median), static_cast<long long>(waitsMs.back()),
                loops.load());
    EXPECT_LT(median, 500);
}
}  // namespace
