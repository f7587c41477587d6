/*
 * Checks the buy and withdrawal checks of QVUserStatusMgr by answering their requests from a
 * loopback server and recording the callbacks that follow. The fixture hooks five callbacks, and
 * each appends one line of text to a log, so comparing two lists covers which calls came, in what
 * order and with what values. A test sets the server's reply first, then runs a check, which waits
 * for the reply to be handled and returns the log. The server is shared by the whole suite, so
 * each test notes the hit count at its start and looks at its own requests from there.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QVBaseLib/QVJsonProtocol/QVUserStatusMgr.h"
#include "QVMain/AppDelegate.h"
#include "tests/app/QVBaseLib/QVNetTestEnvironment.h"

namespace {

using Json = nlohmann::json;

// Wraps the data in the envelope of a server reply. An error of 0 is success, and the tests pass
// negative codes to reach the failure paths.
std::string envelope(long error, const std::string& message, const Json& data) {
    return Json{{"control",
                 {{"version", "1"},
                  {"type", 0},
                  {"error", error},
                  {"message", message},
                  {"serverTime", 1767225600000LL}}},
                {"data", data}}
        .dump();
}

class QVUserStatusMgrTest : public QVNetTest {
  protected:
    // One server for the suite: stopping one waits for the client's kept-alive connection.
    static void SetUpTestSuite() { shared = new QVLoopbackServer(); }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }

    void SetUp() override {
        QVNetTest::SetUp();
        AppDelegate::installRoutes();  // the checks' requests come from their features
        // Without this the checks would go to the configured address instead of the loopback
        // server.
        QVNetworkConfig::sharedInstance().setBaseUrl(server.url());
        // The server's count runs on from test to test; this marks where the requests of this test
        // begin.
        hitsBefore = server.hits();
        QVUserStatusMgr& m = mgr();
        // The message is added only when there is one, so the log tells "event 2" without a
        // message from "event 1" followed by its text.
        m.setUserStatusEventCallBackBlock(
            [this](std::uint64_t e, const std::optional<std::string>& msg) {
                log.push_back("event " + std::to_string(e) + (msg ? " " + *msg : ""));
            });
        // Only the presence of the object is recorded. No expected log below contains "object", so
        // an unexpected one fails the comparison.
        m.setUserStatusCallBackBlock([this](std::uint64_t s, const std::optional<std::string>& o) {
            log.push_back("status " + std::to_string(s) + (o ? " object" : ""));
        });
        m.setTolvStatusCallBackBlock(
            [this](std::int64_t s) { log.push_back("tolv " + std::to_string(s)); });
        m.setBindAndPasswordStautsCallBackBlock([this](std::int64_t b, std::uint64_t p) {
            log.push_back("bind " + std::to_string(b) + " pwd " + std::to_string(p));
        });
        m.setUserStopPlanStatusCallBackBlock(
            [this](std::int64_t b, std::uint64_t c, std::uint64_t p) {
                log.push_back("stop " + std::to_string(b) + " " + std::to_string(c) + " " +
                              std::to_string(p));
            });
    }
    // The callbacks capture this fixture and the manager is shared, so they must be cleared before
    // the fixture goes; a late reply would otherwise write into a destroyed log.
    void TearDown() override {
        QVUserStatusMgr& m = mgr();
        m.setUserStatusEventCallBackBlock(nullptr);
        m.setUserStatusCallBackBlock(nullptr);
        m.setTolvStatusCallBackBlock(nullptr);
        m.setBindAndPasswordStautsCallBackBlock(nullptr);
        m.setUserStopPlanStatusCallBackBlock(nullptr);
        QVNetTest::TearDown();
    }
    static QVUserStatusMgr& mgr() { return QVUserStatusMgr::sharedInstance(); }

    // The server gives this reply to any request until the next call of answer. The body is
    // captured by value, because the server keeps the function after this call has returned.
    void answer(const std::string& body, int status = 200) {
        server.setRespond([body, status](const std::string&) {
            return QVLoopbackServer::Reply{status, "application/json", body};
        });
    }
    // Runs a buy-type check and waits for its first call.
    std::vector<std::string> runBuy(std::int64_t type) {
        log.clear();
        mgr().updateUserStatusNetRequestForBuy(type);
        // The first call need not be the last, as the table expects up to two, so the next line
        // lets the rest come in before the log is returned.
        EXPECT_TRUE(pumpUntil([this] { return !log.empty(); }));
        EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
        return log;
    }
    // Pass false when no callback is due; waiting for one would only run into the time limit. In
    // either case exactly one request must have reached the server.
    std::vector<std::string> runWithdrawal(bool expectsCall = true) {
        log.clear();
        std::size_t before = server.hits();
        mgr().updateUserStatusNetRequestForWithdrawal();
        // A call is awaited as long as a slow (sanitizer) build needs, so its reply never
        // spills into the next case; cases that call nothing wait until the reply has surely
        // been handled.
        pumpUntil([&] { return server.hits() > before; });
        if (expectsCall) pumpUntil([&] { return !log.empty(); });
        EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
        EXPECT_EQ(server.hits(), before + 1);
        return log;
    }

    // Requests this test sent.
    std::vector<QVLoopbackServer::Seen> seenHere() const {
        auto all = server.seen();
        // The server's list covers the whole suite, so the first hitsBefore entries belong to
        // earlier tests and are skipped.
        return {all.begin() + static_cast<long>(hitsBefore), all.end()};
    }

    static QVLoopbackServer* shared;
    // Bound when the fixture object is built, which is after SetUpTestSuite has made the server.
    QVLoopbackServer& server = *shared;
    std::size_t hitsBefore = 0;
    std::vector<std::string> log;
};

QVLoopbackServer* QVUserStatusMgrTest::shared = nullptr;

using Log = std::vector<std::string>;

// Each row gives a buy type, the data of a successful reply and the complete log. Event 2 comes
// first in each row and the type decides what follows: with type 0 and demandStatus 1, a bound
// card gives "tolv 1", while no card passes on verifyStatus 4 as "status 4".
TEST_F(QVUserStatusMgrTest, BuyCheckDecisionTable) {
    struct Case {
        const char* name;
        std::int64_t type;
        Json data;
        Log expected;
    };
    // Three rows share this data. Type 3 turns it into "stop 1 4 1", the card, verify and password
    // values in that order, while types 1 and 9 add nothing after event 2.
    const Json stopData = {{"isBindCard", 1}, {"verifyStatus", 4}, {"paymentPasswordStatus", 1}};
    // In the first row buyStatus 1 ends the check with event 1 and the message, before the
    // stop-plan result that type 3 would otherwise give. demandStatus counts both as the number 1
    // and as the string "1".
    const Case cases[] = {
        {"refused, any type",
         3,
         {{"buyStatus", 1}, {"isBindCard", 1}},
         {"event 2", "event 1 暂停购买"}},
        {"open with card", 0, {{"demandStatus", 1}, {"isBindCard", 1}}, {"event 2", "tolv 1"}},
        {"open without card",
         0,
         {{"demandStatus", "1"}, {"isBindCard", 0}, {"verifyStatus", 4}},
         {"event 2", "status 4"}},
        {"account not open", 0, {{"demandStatus", 2}}, {"event 2", "tolv 2"}},
        {"other product state", 0, {{"demandStatus", 0}}, {"event 2"}},
        {"bind and password",
         2,
         {{"isBindCard", 1}, {"paymentPasswordStatus", 0}},
         {"event 2", "bind 1 pwd 0"}},
        {"bind and password (4)",
         4,
         {{"isBindCard", 0}, {"paymentPasswordStatus", 1}},
         {"event 2", "bind 0 pwd 1"}},
        {"stop plan", 3, stopData, {"event 2", "stop 1 4 1"}},
        {"type 1", 1, stopData, {"event 2"}},
        {"unknown type", 9, stopData, {"event 2"}},
        {"data not an object", 0, Json::array({1, 2}), {"event 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVCacheMgr::sharedCacheMgr().clearAllCacheData();  // a fresh parser per case
        // Each row's reply carries this message, yet just the refused row expects to see it, so a
        // message on a successful check must not be reported.
        answer(envelope(0, "暂停购买", c.data));
        EXPECT_EQ(runBuy(c.type), c.expected);
    }
    // Every check asks GET v1/recharge/status with latitude and longitude "0".
    ASSERT_EQ(seenHere().size(), std::size(cases));
    for (const auto& seen : seenHere()) {
        EXPECT_EQ(seen.method, "GET");
        EXPECT_EQ(seen.path, "/v1/recharge/status");
        EXPECT_NE(seen.target.find("latitude=0"), std::string::npos);
        EXPECT_NE(seen.target.find("longitude=0"), std::string::npos);
    }
}

TEST_F(QVUserStatusMgrTest, BuyCheckFailures) {
    answer(envelope(-101, "您已在其他设备登录", Json::object()));
    EXPECT_EQ(runBuy(0), (Log{"event 2"}));  // the session-ending code is answered elsewhere

    // An ordinary error code is reported as event 1 with the server's message, for type 3 as well.
    answer(envelope(-30001, "银行维护中", Json::object()));
    EXPECT_EQ(runBuy(3), (Log{"event 2", "event 1 银行维护中"}));

    // This body holds no message to read, so the text after "event 1 " is left open and only the
    // beginning is compared.
    answer("not json at all", 500);
    auto failed = runBuy(0);
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0], "event 2");
    EXPECT_EQ(failed[1].rfind("event 1 ", 0), 0u);
}

TEST_F(QVUserStatusMgrTest, WithdrawalCheck) {
    // Logged out: nothing is sent, nothing is called.
    log.clear();
    mgr().updateUserStatusNetRequestForWithdrawal();
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    // Checked after the wait, so a request sent in spite of the missing login would have been
    // counted by now.
    EXPECT_EQ(server.hits(), hitsBefore);
    EXPECT_TRUE(log.empty());

    // From here on a user is logged in, which is what lets the check send its request.
    QVUserAccount::sharedUserAccount().saveUserAccount("7", "token", "13800138000");
    struct Case {
        const char* name;
        Json data;
        Log expected;
    };
    // A bound card gives status 5, ahead of the approvalStatus of 2. Without a card approvalStatus
    // is passed on, so 3 gives "status 3" and 0 gives "status 0"; a missing isBindCard counts as
    // no card. A value of 7 leads to no call at all.
    const Case cases[] = {
        {"bound card", {{"isBindCard", 1}, {"approvalStatus", 2}}, {"status 5"}},
        {"under review", {{"isBindCard", 0}, {"approvalStatus", 3}}, {"status 3"}},
        {"no card", {{"approvalStatus", 0}}, {"status 0"}},
        {"unexpected review state", {{"isBindCard", 0}, {"approvalStatus", 7}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer(envelope(0, "", c.data));
        EXPECT_EQ(runWithdrawal(!c.expected.empty()), c.expected);
    }
    EXPECT_EQ(server.seen().back().path, "/v1/cash/withdrawals");

    answer(envelope(-40001, "暂不可提现", Json::object()));
    EXPECT_EQ(runWithdrawal(), (Log{"event 1 暂不可提现"}));  // never an event 2
    // This code leads to no callback although it carries a message, unlike -40001 above, so the
    // run is told not to wait for one.
    answer(envelope(-20401, "登录已失效", Json::object()));
    EXPECT_EQ(runWithdrawal(false), Log{});
}

}  // namespace
