// Payment-password hashing holds nothing other requests wait for: while every hash is held
// at its start (a hook stands in for a slow machine), a bystander's requests are answered,
// so none waits behind a hash whatever the machine's speed. The gate's bounds (hashes at
// once, waiting, one at a time per session) answer busy at once, and the checks done after
// the hash see what changed while it ran.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

#include "server/ErrorCodes.h"
#include "server/Sealing.h"
#include "server/SecretWork.h"
#include "server/Store.h"
#include "server/routes/ChangePhoneRoutes.h"
#include "server/routes/PaymentPasswordRoutes.h"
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
            ++state->entered;
            state->opened.wait(lock, [&] { return state->open; });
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

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        int entered = 0;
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
    HttpRequest oldCallOf(const NewUserSession& user, const std::string& path,
                          const platform::QueryItems& fields) {
        platform::QueryItems form{{"userId", user.userId},
                                  {"token", user.token},
                                  {"verificationSign", verificationSign(kNow)}};
        form.insert(form.end(), fields.begin(), fields.end());
        return oldRequest(path, form);
    }
    HttpRequest checkOf(const NewUserSession& user, const std::string& digits) {
        return oldCallOf(
            user, "password/v3/checkPaymentPassword",
            {{"password", rsaField(md5Upper(digits))}, {"checkType", "3"}, {"passwordType", "0"}});
    }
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

}  // namespace
