// Replies to new-protocol requests are decoded where they arrive, off the main loop; what
// the main loop then runs must still follow the order the replies came in, and a reply
// whose request was cancelled or whose screen went away in between reaches no one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVNetTestEnvironment.h"
#include "platform/foundation/Base64.h"
#include "tests/support/QVLoopbackWait.h"

using nlohmann::json;

namespace {

class OrderPathRequest : public QVBaseRequest {
  public:
    explicit OrderPathRequest(std::string path, QVRequestMethod method = QVRequestMethodGet)
        : path_(std::move(path)), method_(method) {}
    std::string requestUrl() const override { return path_; }
    QVRequestMethod requestMethod() const override { return method_; }
    std::optional<json> requestParameters() const override {
        if (method_ == QVRequestMethodPost) return json{{"page", 1}};
        return std::nullopt;
    }

  private:
    std::string path_;
    QVRequestMethod method_;
};

// Each path answers with its own name, encrypted as the service does.
void answerWithThePath(QVLoopbackServer& server) {
    server.setRespond([](const std::string& path) {
        json envelope = {{"control", {{"error", 0}}}, {"data", {{"path", path}}}};
        return QVLoopbackServer::Reply{
            200, "application/encrypt+json",
            platform::base64Encode(QVAppSign::encryptAES128Data(envelope.dump()).value())};
    });
}

class QVBaseRequestOrderTest : public QVNetTest {
  protected:
    void SetUp() override {
        QVNetTest::SetUp();
        answerWithThePath(server);
        QVNetworkConfig::sharedInstance().setBaseUrl(server.url("app/"));
    }
    void TearDown() override {
        server.release();
        QVNetTest::TearDown();
    }

    QVRequestCompletionBlock logInto(std::vector<std::string>& log, const std::string& name) {
        return [&log, name](bool failed, std::shared_ptr<QVBaseResponse> response,
                            std::optional<QVRequestError> error) {
            if (failed) {
                log.push_back(name + " failed " + std::to_string(error ? error->code() : 0));
            } else {
                log.push_back(name + " " + (*response->data())["path"].get<std::string>());
            }
        };
    }

    // Waits, without turning the main loop, until a delivery has been posted to it: the
    // reply is in and decoded, its completion not run yet.
    static bool waitForDeliveryPosted(std::size_t before) {
        return qvtest::waitWithoutRunning(
            [&] { return platform::RunLoop::main().pendingCount() > before; });
    }

    QVLoopbackServer server;
};

TEST_F(QVBaseRequestOrderTest, CompletionsFollowTheOrderRepliesArriveIn) {
    struct Case {
        QVRequestMethod method;
        const char* name;
    };
    for (const Case c : {Case{QVRequestMethodGet, "GET"}, Case{QVRequestMethodPost, "POST"}}) {
        SCOPED_TRACE(c.name);
        QVLoopbackServer holding;  // a fresh hold for each case
        answerWithThePath(holding);
        QVNetworkConfig::sharedInstance().setBaseUrl(holding.url("app/"));
        std::vector<std::string> log;
        // The first request's reply is held back until the second's has come in.
        auto held = std::make_shared<OrderPathRequest>("slow/first", c.method);
        auto quick = std::make_shared<OrderPathRequest>("v1/second", c.method);
        held->startRequestWithCompletionBlock(logInto(log, "first"));
        quick->startRequestWithCompletionBlock(logInto(log, "second"));
        ASSERT_TRUE(pumpUntil([&] { return log.size() == 1; }));
        holding.release();
        ASSERT_TRUE(pumpUntil([&] { return log.size() == 2; }));
        EXPECT_EQ(log,
                  (std::vector<std::string>{"second /app/v1/second", "first /app/slow/first"}));
    }
}

TEST_F(QVBaseRequestOrderTest, AReplyDecodedBeforeItsRequestEndedReachesNoOneOrReportsTheCancel) {
    struct Case {
        const char* name;
        bool cancel;  // else the screen drops its block, as when it closes
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"screen closed", false, {}},
        {"cancelled", true, {"reply failed -999"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply is held until the loop has nothing else to run, so its delivery is the
        // one task the wait sees posted.
        QVLoopbackServer holding;
        answerWithThePath(holding);
        QVNetworkConfig::sharedInstance().setBaseUrl(holding.url("app/"));
        std::vector<std::string> log;
        auto request = std::make_shared<OrderPathRequest>("slow/late");
        request->startRequestWithCompletionBlock(logInto(log, "reply"));
        ASSERT_TRUE(pumpUntil([&] { return holding.hits() == 1; }));
        platform::RunLoop::main().runUntilIdle();
        const auto before = platform::RunLoop::main().pendingCount();
        holding.release();
        ASSERT_TRUE(waitForDeliveryPosted(before));
        if (c.cancel)
            request->cancel();
        else
            request->invalidateCompletionBlock();
        EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
        EXPECT_EQ(log, c.expected);
    }
}

}  // namespace
