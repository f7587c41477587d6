// The key of a money operation on the app's side: made for the first try of a money path,
// the same for every try while the outcome is unknown (a relaunch too), dropped once the
// server has answered, and settled by asking; both protocols carry it, other requests none.
#include <gtest/gtest.h>

#include <algorithm>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetWork/QVOperationKey.h"
#include "QVBaseLib/QVNetworkLib/QVConnectionItem.h"
#include "QVBaseLib/QVNetworkLib/QVNetInterface.h"
#include "QVNetTestEnvironment.h"
#include "QVWireErrorCodes.h"
#include "server/OperationKeys.h"
#include "server/QVTestServer.h"
#include "server/Store.h"
#include "server/routes/WithdrawalRoutes.h"
#include "tests/app/QVBaseLib/QVPointAtServer.h"

using nlohmann::json;

namespace {

// The smallest request that can be sent: the caller chooses path and parameters. The path decides
// whether an operation key goes along, so one class serves both money and other requests.
class PostRequest : public QVBaseRequest {
  public:
    PostRequest(std::string path, json parameters)
        : path_(std::move(path)), parameters_(std::move(parameters)) {}
    std::string requestUrl() const override { return path_; }
    std::optional<json> requestParameters() const override { return parameters_; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }

  private:
    std::string path_;
    json parameters_;
};

}  // namespace

// Sends the app's real requests to a QVTestServer with one signed-in user, so a test can compare
// the app's open keys with the key the server received and with the money that moved in its
// ledger.
class QVOperationKeyTest : public QVNetTest {
  protected:
    void SetUp() override {
        QVNetTest::SetUp();
        server = std::make_unique<QVTestServer>();
        ASSERT_TRUE(server->isRunning()) << server->error();
        pointAtServer();
        auto session = server->createUserWithSession("13800138000", {{"paymentPasswordStatus", 1}});
        ASSERT_TRUE(session);
        userId = session->userId;
        // Signs the same user in on the app's side. Without an account no key is made, even for a
        // money path.
        QVUserAccount::sharedUserAccount().saveUserAccount(session->userId, session->token,
                                                           session->phone);
        std::string error;
        // Starts the user with 100000 fen, that is 1000.00, so one default withdrawal of 300.00
        // leaves 70000. The balances expected below count down from here.
        ASSERT_TRUE(qvserver::applyAccountMoney(
            server->core().store(), server->core().ledger(), userId,
            {{"demandFen", 100000},
             {"debitCard", {{"bankName", "招商银行"}, {"cardNo", "6225880012345678"}}}},
            &error))
            << error;
    }
    void TearDown() override {
        server.reset();
        QVNetTest::TearDown();
    }
    // Kept apart from SetUp because a relaunch needs the app to be pointed at the server again.
    void pointAtServer() { qvPointAppAtServer(*server); }

    // A withdrawal (300.00 unless told) with a fresh pay token, as the page sends it after
    // the password.
    struct Outcome {
        bool answered = false;
        bool failed = false;
        // Filled only when the request failed; answered tells a finished request from one that
        // never called back.
        std::optional<QVRequestError> error;
    };
    // Sends one withdrawal and pumps until its completion has run. Each call uses a new pay token,
    // T1, T2 and so on, so a second try differs in its token and yet must go out under the same
    // operation key.
    Outcome withdraw(const std::string& amount = "300.00") {
        const std::string token = "T" + std::to_string(++tokens);
        // A withdrawal's token is bound to the amount its verify passed ("300.00": 30000 fen).
        std::string digits = amount;
        // Taking out the point turns yuan into fen only when the amount has two decimals: "300.00"
        // becomes 30000, but "300" would become 300 fen and not match the amount asked for.
        digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
        EXPECT_TRUE(
            server->setUserState(userId, {{"payToken", token},
                                          {"payTokenCheckType", 3},
                                          {"payTokenIssuedMs", server->core().clock().nowMs()},
                                          {"payTokenFen", std::stoll(digits)}}));
        Outcome outcome;
        auto request = std::make_shared<PostRequest>(
            "v1/cash/apply",
            json{{"cashAmount", amount}, {"payToken", token}, {"passwordType", 0}});
        request->startRequestWithCompletionBlock([&](bool failed, auto, auto error) {
            outcome.answered = true;
            outcome.failed = failed;
            outcome.error = error;
        });
        EXPECT_TRUE(pumpUntil([&] { return outcome.answered; }));
        return outcome;
    }
    // Looks at the last request the server got, whatever its path, so it must be read before
    // anything else is sent. No request and no key header both give an empty string.
    std::string sentKey() {
        auto last = server->lastRequest();
        return last ? last->header(KQVOperationKeyHeader).value_or("") : "";
    }
    // Read from the server's ledger and not from the app, so it shows whether money moved even
    // when the answer was lost.
    std::int64_t holding() { return server->core().ledger().holdingFen(userId, "demand"); }
    // The optional tells "not called back yet" from "called back with no answers", which is what
    // happens when no key is open.
    std::vector<QVOperationKeyAnswer> ask() {
        std::optional<std::vector<QVOperationKeyAnswer>> answers;
        QVOperationKey::askPending([&](auto a) { answers = std::move(a); });
        EXPECT_TRUE(pumpUntil([&] { return answers.has_value(); }));
        return answers.value_or(std::vector<QVOperationKeyAnswer>{});
    }

    std::unique_ptr<QVTestServer> server;
    std::string userId;
    int tokens = 0;
};

TEST_F(QVOperationKeyTest, AKeyLastsFromTheFirstTryUntilTheServerAnswers) {
    // The answer is lost after the server acted: the key stays, across a relaunch too.
    server->injectFault({.kind = qvserver::Fault::Kind::Drop, .path = "v1/cash/apply"});
    auto lost = withdraw();
    ASSERT_TRUE(lost.failed);
    const std::string key = sentKey();
    ASSERT_FALSE(key.empty());
    ASSERT_EQ(QVOperationKey::pendingKeys().size(), 1u);
    EXPECT_EQ(QVOperationKey::pendingKeys()[0].key, key);
    // The app saw a failure, but the server had already taken 30000 of the 100000 fen. This is the
    // case the key exists for.
    EXPECT_EQ(holding(), 70000);

    env_.relaunch();
    pointAtServer();
    // The open key outlives the relaunch, so the next try can still be recognised as the same
    // operation.
    ASSERT_EQ(QVOperationKey::pendingKeys().size(), 1u);
    EXPECT_EQ(QVOperationKey::pendingKeys()[0].key, key);

    // The second try is the same operation: the server tells its first outcome, moves
    // nothing more, and the answer settles the key.
    auto again = withdraw();
    EXPECT_FALSE(again.failed) << (again.error ? again.error->messageForError() : "");
    EXPECT_EQ(sentKey(), key);
    EXPECT_EQ(holding(), 70000);
    EXPECT_TRUE(QVOperationKey::pendingKeys().empty());

    // The next confirmation is a new operation.
    EXPECT_FALSE(withdraw().failed);
    EXPECT_NE(sentKey(), key);
    // Only now does a second 30000 leave the account, because the settled key was replaced by a
    // new one.
    EXPECT_EQ(holding(), 40000);
    EXPECT_TRUE(QVOperationKey::pendingKeys().empty());
}

TEST_F(QVOperationKeyTest, AnErrorOfTheServersOwnSettlesTheKey) {
    server->injectFault({.kind = qvserver::Fault::Kind::Error,
                         .errorCode = -30201,
                         .message = "余额不足",
                         .path = "v1/cash/apply"});
    auto refused = withdraw();
    EXPECT_TRUE(refused.failed);
    EXPECT_FALSE(sentKey().empty());
    // A failed request may still settle its key: the server's own error code is an answer, so the
    // outcome is known. A lost reply leaves it open.
    EXPECT_TRUE(QVOperationKey::pendingKeys().empty());
}

// The first withdrawal's answer is lost and the user confirms another amount: it goes under
// the open key, so the server refuses it; that refusal settles the key, and the user's next
// confirmation is a new operation.
TEST_F(QVOperationKeyTest, AnotherOperationUnderAnOpenKeyIsRefusedAndSettlesIt) {
    server->injectFault({.kind = qvserver::Fault::Kind::Drop, .path = "v1/cash/apply"});
    ASSERT_TRUE(withdraw().failed);
    const std::string key = sentKey();
    ASSERT_EQ(holding(), 70000);

    // Another amount does not make a new key while one is open for this path, so the server
    // receives 500.00 under the key of the 300.00 withdrawal.
    auto other = withdraw("500.00");
    EXPECT_EQ(sentKey(), key);
    ASSERT_TRUE(other.failed);
    ASSERT_TRUE(other.error);
    EXPECT_EQ(other.error->domain(), KQVRequestErrorServerDomain);
    EXPECT_EQ(other.error->code(), KQVErrorCodeOperationKeyRefused);
    EXPECT_FALSE(other.error->messageForError().empty());
    EXPECT_EQ(holding(), 70000) << "the refused try moved money";
    EXPECT_TRUE(QVOperationKey::pendingKeys().empty());

    EXPECT_FALSE(withdraw("500.00").failed);
    EXPECT_NE(sentKey(), key);
    // 70000 less the 50000 of this new operation; the refused try took nothing.
    EXPECT_EQ(holding(), 20000);
}

TEST_F(QVOperationKeyTest, AskingSettlesEachOpenKeyWithTheServersAnswer) {
    struct Case {
        const char* name;
        qvserver::Fault::Kind fault;
        QVOperationKeyState state;
        // A running balance, not a change: the rows share one user and build on each other. The
        // first takes 100000 down to 70000, and the second is refused and leaves it there, so
        // their order matters.
        std::int64_t holdingAfter;
    };
    const Case cases[] = {
        {"acted, answer lost", qvserver::Fault::Kind::Drop, QVOperationKeyState::Done, 70000},
        {"refused before acting", qvserver::Fault::Kind::HttpStatus,
         QVOperationKeyState::NotReceived, 70000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->injectFault({.kind = c.fault, .path = "v1/cash/apply"});
        ASSERT_TRUE(withdraw().failed);
        const std::string key = sentKey();
        // Asking both reports the state and closes the key. Were it left open, the next row's
        // withdrawal would go out under it and not as an operation of its own.
        auto answers = ask();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].key, key);
        EXPECT_EQ(answers[0].path, "v1/cash/apply");
        EXPECT_EQ(answers[0].state, c.state);
        EXPECT_TRUE(QVOperationKey::pendingKeys().empty());
        EXPECT_EQ(holding(), c.holdingAfter);
    }
    EXPECT_TRUE(ask().empty()) << "nothing open, nothing asked";
}

TEST_F(QVOperationKeyTest, AQuestionWithoutAnAnswerKeepsTheKey) {
    server->injectFault({.kind = qvserver::Fault::Kind::Drop, .path = "v1/cash/apply"});
    ASSERT_TRUE(withdraw().failed);
    // This fault hits the question about the key and not the withdrawal. The app then learns
    // nothing about the outcome, so the state is Unknown and the key has to stay for a later try.
    server->injectFault(
        {.kind = qvserver::Fault::Kind::HttpStatus, .path = KQVOperationKeyStatusPath});
    auto answers = ask();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].state, QVOperationKeyState::Unknown);
    EXPECT_EQ(QVOperationKey::pendingKeys().size(), 1u);
}

// The user has asked about as many unknown operations as the server keeps in a day: the
// question about the next one is refused as what it is, the app keeps its key, and the
// answer carries the server's words (never success, never a busy server).
TEST_F(QVOperationKeyTest, AQuestionTheServerCannotSettleNowKeepsTheKeyAndSaysWhy) {
    auto& db = server->core().store().database();
    // The entries are stamped with the server's own clock, so they fall into the period the limit
    // is counted over.
    const auto now = server->core().clock().nowMs();
    // Writes the records straight into the database to use up the user's allowance without sending
    // that many questions. The running number gives each record a key of its own.
    for (int i = 0; i < qvserver::kAbandonedKeysPerUser; ++i) {
        qvserver::OperationKeyRecord asked;
        asked.userId = userId;
        asked.abandoned = true;
        ASSERT_TRUE(qvserver::recordOperationKey(db, "asked-before-" + std::to_string(1000 + i),
                                                 asked, now));
    }
    // Here the withdrawal is refused before the server acts, which is why the balance stays at
    // 100000. With room left, asking would have settled this key as NotReceived.
    server->injectFault({.kind = qvserver::Fault::Kind::HttpStatus, .path = "v1/cash/apply"});
    ASSERT_TRUE(withdraw().failed);
    auto answers = ask();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].state, QVOperationKeyState::Unknown);
    EXPECT_EQ(answers[0].message, qvserver::kMessageOperationAsksUsedUp);
    EXPECT_EQ(QVOperationKey::pendingKeys().size(), 1u);
    EXPECT_EQ(holding(), 100000);
}

TEST_F(QVOperationKeyTest, OnlyASignedInUsersMoneyRequestsCarryAKey) {
    // The user is signed in, so the missing key can only be due to the path, which is not a money
    // path.
    auto other = std::make_shared<PostRequest>("v1/withdraw/remarks/submit", json::object());
    bool answered = false;
    other->startRequestWithCompletionBlock([&](bool, auto, auto) { answered = true; });
    ASSERT_TRUE(pumpUntil([&] { return answered; }));
    EXPECT_EQ(sentKey(), "");

    // The reverse case: a money path but no user. No key is made, and none is listed as open.
    QVUserAccount::sharedUserAccount().clearUserAccount();
    EXPECT_EQ(QVOperationKey::keyForRequest("v1/cash/apply"), std::nullopt);
    EXPECT_TRUE(QVOperationKey::pendingKeys().empty());
}

TEST_F(QVOperationKeyTest, OlderProtocolItemsCarryTheKeyUntilAReadableAnswer) {
    class Delegate : public QVConnectionItemDelegate {
      public:
        void qvConnectionItem(const std::shared_ptr<QVConnectionItem>&,
                              const std::optional<QVNetworkError>&) override {
            ++finished;
        }
        int finished = 0;
    };
    QVLoopbackServer loopback;
    bool garbage = true;
    // Runs on the server's side for each request. The flag is changed only after the earlier reply
    // has arrived, so a request sees one value throughout; without garbage the default "{}" goes
    // back, which is readable.
    loopback.setRespond([&garbage](const std::string&) {
        QVLoopbackServer::Reply reply;
        if (garbage) reply.body = "<html>";
        return reply;
    });
    auto delegate = std::make_shared<Delegate>();
    QVNetwork network;
    // Sends one item, waits for one more end than before and returns the key the server saw.
    // Concurrent items skip the one-second repeat rule, so a second try can follow at once.
    auto send = [&](const std::string& url) {
        const int before = delegate->finished;
        network.addConcurrentConnectionItem(QVConnectionItem::connectionItem(url, "a=1", delegate));
        EXPECT_TRUE(pumpUntil([&] { return delegate->finished > before; }));
        return loopback.seen().back().header(KQVOperationKeyHeader);
    };
    // An unreadable answer keeps the key; the query string is no part of the path.
    const std::string unread = send(loopback.url("app/plan/addDreamPlan"));
    EXPECT_FALSE(unread.empty());
    EXPECT_EQ(QVOperationKey::pendingKeys().size(), 1u);
    garbage = false;
    // The added "?" changes the address but not the path, so the same key goes out again; this
    // time the answer can be read and the key is closed.
    EXPECT_EQ(send(loopback.url("app/plan/addDreamPlan?")), unread);
    EXPECT_TRUE(QVOperationKey::pendingKeys().empty());
    // Loading the list moves no money, so its request carries no key.
    EXPECT_EQ(send(loopback.url("app/plan/loadDreamPlanCurrentList")), "");
}

TEST(QVOperationKeyPathTest, RequestAddressesReadAsTheirPath) {
    struct Case {
        const char* url;
        const char* path;
        bool money;
    };
    // The part up to "/app/" and the query are cut off, while a bare path is returned as it
    // stands. The whole path must match: "v1/cash/apply/more" is no money path, and neither is an
    // address that names one only in its query. An address with no path gives an empty string.
    const Case cases[] = {
        {"http://127.0.0.1:8080/app/v1/cash/apply", "v1/cash/apply", true},
        {"https://host/app/plan/addDreamPlan?", "plan/addDreamPlan", true},
        {"v1/creditCard/repay/submit", "v1/creditCard/repay/submit", true},
        {"http://host/app/v1/cash/apply/more", "v1/cash/apply/more", false},
        {"http://host/app/v1/cash/withdrawals?x=v1/cash/apply", "v1/cash/withdrawals", false},
        {"http://host", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(QVOperationKey::pathOfRequest(c.url), c.path);
        EXPECT_EQ(QVOperationKey::isMoneyPath(QVOperationKey::pathOfRequest(c.url)), c.money);
    }
}
