/*
 * Checks what a request puts on the wire and what its completion block receives, using a loopback
 * server in this process. The fixture points the shared network configuration at that server and
 * keeps a copy of each outgoing request; run() starts a request and turns the main loop until its
 * block is called. A test installs its reply before starting the request, since the server answers
 * with whatever responder is set at that time. Paths under "slow/" are held until release(), which
 * lets a test act while a request is still running. Blocks write into locals by reference, so
 * those locals must outlive the wait.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "QVBaseLib/QVCommon/QVFMDeviceMgr.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVGzip.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVNetTestEnvironment.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"

using nlohmann::json;

namespace {
// The method is a plain number so that tests can also pass one that is neither GET (0) nor POST
// (1).
class TestRequest : public QVBaseRequest {
  public:
    TestRequest(std::string path, long method = 0, std::optional<json> parameters = std::nullopt)
        : path_(std::move(path)), method_(method), parameters_(std::move(parameters)) {}
    std::string requestUrl() const override { return path_; }
    QVRequestMethod requestMethod() const override { return static_cast<QVRequestMethod>(method_); }
    std::optional<json> requestParameters() const override { return parameters_; }

  private:
    std::string path_;
    long method_;
    std::optional<json> parameters_;
};

// A count rather than a flag, so that a block called twice is noticed.
struct RequestOutcome {
    int calls = 0;
    bool failed = false;
    std::shared_ptr<QVBaseResponse> response;
    std::optional<QVRequestError> error;
};

// Replies as the service does: the envelope, encoded by the content type's tokens.
std::string encodeReply(std::string bytes, const std::string& contentType) {
    // Encryption comes before compression, so for "gzip+encrypt" the bytes go JSON, AES, Base64,
    // gzip, and the reader has to undo them from the gzip end. Tokens are searched for anywhere in
    // the string, so a bare "gzip+encrypt" works as well as a full content type.
    if (contentType.find("encrypt") != std::string::npos)
        bytes = platform::base64Encode(QVAppSign::encryptAES128Data(bytes).value());
    if (contentType.find("gzip") != std::string::npos) bytes = QVGzipCompress(bytes).value();
    return bytes;
}

class QVBaseRequestTest : public QVNetTest {
  protected:
    void SetUp() override {
        QVNetTest::SetUp();
        QVNetworkConfig::sharedInstance().setBaseUrl(server.url("app/"));
        // Records requests as the client built them, which shows values the server cannot see,
        // such as the timeout.
        QVHTTPSessionManager::shared().setRequestObserver(
            [this](const platform::HttpRequest& request) { sent.push_back(request); });
    }
    // Lets go of replies still held, for instance when a "slow/" test stopped at a failed
    // assertion before its own release.
    void TearDown() override {
        server.release();
        QVNetTest::TearDown();
    }

    // The block keeps a reference to outcome, so outcome must live until the block has run.
    QVRequestCompletionBlock recordInto(RequestOutcome& outcome) {
        return [&outcome](bool failed, std::shared_ptr<QVBaseResponse> response,
                          std::optional<QVRequestError> error) {
            ++outcome.calls;
            outcome.failed = failed;
            outcome.response = std::move(response);
            outcome.error = std::move(error);
        };
    }
    // Waits for the first call only. Tests that require exactly one call turn the loop further
    // themselves.
    RequestOutcome run(std::shared_ptr<QVBaseRequest> request) {
        RequestOutcome outcome;
        request->startRequestWithCompletionBlock(recordInto(outcome));
        EXPECT_TRUE(pumpUntil([&] { return outcome.calls > 0; }));
        return outcome;
    }
    // The responder runs later, when a request arrives, so it captures the envelope, type and
    // status by value. It stays in force until another is set.
    void replyWith(const json& envelope, const std::string& contentType, int status = 200) {
        server.setRespond([=](const std::string&) {
            return QVLoopbackServer::Reply{status, contentType,
                                           encodeReply(envelope.dump(), contentType)};
        });
    }

    QVLoopbackServer server;
    std::vector<platform::HttpRequest> sent;
};

// The plain success reply: error 0, a server time, and one value to read back.
const json kOk =
    json::parse(R"({"control":{"error":0,"serverTime":1767225600000},"data":{"x":"1"}})");

TEST_F(QVBaseRequestTest, HeadersOfASignedOutUserWithoutFingerprint) {
    auto outcome = run(std::make_shared<TestRequest>("v1/operation/banners"));
    // Stops here if nothing arrived, since the next line indexes the first request.
    ASSERT_EQ(server.hits(), 1u);
    auto seen = server.seen()[0];
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.path, "/app/v1/operation/banners");
    EXPECT_EQ(seen.header("Content-Type"), "application/encrypt+json");
    EXPECT_EQ(seen.header("Accept"), "application/gzip+encrypt+json");
    EXPECT_EQ(seen.header("Authorization"), "basic Og==");  // Base64 of ":"
    // Headers with nothing to say are left out altogether, not sent empty.
    EXPECT_FALSE(seen.hasHeader("Statistics"));
    EXPECT_FALSE(seen.hasHeader("TD_BlackBox"));
    EXPECT_FALSE(seen.hasHeader("X-Device"));
    const std::string sign = seen.header("DeviceSign");
    EXPECT_FALSE(sign.empty());
    // A header value cannot span lines, so the Base64 must come without the line breaks some
    // encoders insert. The signature's content is not compared, only its form.
    EXPECT_EQ(sign.find('\n'), std::string::npos);
    EXPECT_TRUE(platform::base64Decode(sign));
    EXPECT_NE(seen.header("User-Agent").find("iOS"), std::string::npos);
    EXPECT_TRUE(seen.hasHeader("Accept-Language"));
}

TEST_F(QVBaseRequestTest, HeadersOfASignedInUserWithStatisticsAndFingerprint) {
    QVUserAccount::sharedUserAccount().saveUserAccount("10086", "tok", "13800138000");
    QVNetworkConfig::sharedInstance().setStatistics("stats|wifi");
    QVFMDeviceMgr::handleFingerprintInit();
    // Lets the fingerprint set-up finish on the main loop, so that the value is there before the
    // request builds its headers.
    platform::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(QVFMDeviceMgr::getBlackBox());
    auto request = std::make_shared<TestRequest>("v1/a");
    run(request);
    auto seen = server.seen().at(0);
    EXPECT_EQ(seen.header("Authorization"), "basic " + platform::base64Encode("10086:tok"));
    EXPECT_EQ(seen.header("Statistics"), "stats|wifi");
    EXPECT_EQ(seen.header("TD_BlackBox"), *QVFMDeviceMgr::getBlackBox());
    // The same fingerprint goes out twice: bare in TD_BlackBox, and here behind "td:" in Base64.
    EXPECT_EQ(seen.header("X-Device"),
              platform::base64Encode("td:" + *QVFMDeviceMgr::getBlackBox()));
    EXPECT_EQ(request->requestHeaderFieldValueDictionary().count("TD_BlackBox"), 1u);
}

// Keys come out sorted, not in the order written here. An array repeats its key with "[]", a
// nested object puts the inner key in brackets, and true becomes 1. Within a value "/" and "?"
// stay as they are, while a space becomes %20 and the other reserved characters are escaped.
TEST_F(QVBaseRequestTest, GetQueryStringForm) {
    json parameters = {{"b", "x y/z?"},           {"a", 1},   {"arr", {1, 2}}, {"d", {{"k", "v"}}},
                       {"s", "&=:#[]@!$'()*+,;"}, {"f", 0.5}, {"t", true}};
    const std::string query =
        "a=1&arr%5B%5D=1&arr%5B%5D=2&b=x%20y/z?&d%5Bk%5D=v&f=0.5&"
        "s=%26%3D%3A%23%5B%5D%40%21%24%27%28%29%2A%2B%2C%3B&t=1";
    EXPECT_EQ(QVHTTPSessionManager::queryStringFromParameters(parameters), query);
    // On the wire (cpp-httplib refuses a second "?" in a target, so none here).
    parameters["b"] = "x y/z";
    run(std::make_shared<TestRequest>("v1/q", 0, parameters));
    std::string wire = query;
    // Makes the same change to the expected text: "b=x%20y/z?" becomes "b=x%20y/z".
    wire.replace(wire.find("z?"), 2, "z");
    EXPECT_EQ(server.seen().at(0).target, "/app/v1/q?" + wire);

    // A path that already has a query is extended with "&" instead of a second "?".
    run(std::make_shared<TestRequest>("v1/q?p=1", 0, json{{"a", "b"}}));
    EXPECT_EQ(server.seen().at(1).target, "/app/v1/q?p=1&a=b");
    // Without parameters no bare "?" is left at the end.
    run(std::make_shared<TestRequest>("v1/none"));
    EXPECT_EQ(server.seen().at(2).target, "/app/v1/none");
    EXPECT_TRUE(server.seen().at(2).body.empty());
}

TEST_F(QVBaseRequestTest, PostBodyIsTheEncryptedJsonOfTheParameters) {
    json parameters = {{"amount", "100.00"}, {"password", "secret"}, {"n", 3}};
    run(std::make_shared<TestRequest>("v1/p", 1, parameters));
    auto seen = server.seen().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.header("Content-Type"), "application/encrypt+json");
    EXPECT_EQ(seen.body.find("secret"), std::string::npos);
    // Undoes the body in reverse order, Base64 first and then AES, to compare the JSON underneath.
    auto cipher = platform::base64Decode(seen.body);
    ASSERT_TRUE(cipher);
    auto plain = QVAppSign::decryptAES128Data(*cipher);
    ASSERT_TRUE(plain);
    EXPECT_EQ(json::parse(*plain), parameters);
    // None of the values contains a space, so one found here could only come from formatting.
    EXPECT_EQ(plain->find(' '), std::string::npos);  // compact

    // A POST without parameters has an empty body, not an encrypted empty object.
    run(std::make_shared<TestRequest>("v1/empty", 1));
    EXPECT_TRUE(server.seen().at(1).body.empty());
}

TEST_F(QVBaseRequestTest, InvalidParametersSendNothingAndFailOnce) {
    RequestOutcome outcome;
    // JSON has no way to write NaN, so these parameters cannot become a body and the request fails
    // before reaching the network.
    auto request = std::make_shared<TestRequest>(
        "v1/bad", 1, json{{"v", std::numeric_limits<double>::quiet_NaN()}});
    request->startRequestWithCompletionBlock(recordInto(outcome));
    EXPECT_EQ(outcome.calls, 0);  // never inside start
    ASSERT_TRUE(pumpUntil([&] { return outcome.calls > 0; }));
    // Keeps the loop turning after the first call, so that a second one would show in the count.
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.failed);
    EXPECT_FALSE(outcome.response);
    EXPECT_EQ(outcome.error->code(), -1016);
    EXPECT_EQ(server.hits(), 0u);
}

TEST_F(QVBaseRequestTest, RepliesAreDecodedByTheirContentType) {
    // Covers each combination of gzip and encrypt, a type followed by a charset, and text/plain,
    // which is read as plain JSON.
    for (const std::string type : {"application/json", "application/gzip+json",
                                   "application/encrypt+json", "application/gzip+encrypt+json",
                                   "application/gzip+encrypt+json; charset=utf-8", "text/plain"}) {
        replyWith(kOk, type);
        auto outcome = run(std::make_shared<TestRequest>("v1/r"));
        ASSERT_EQ(outcome.calls, 1) << type;
        EXPECT_FALSE(outcome.failed) << type;
        ASSERT_TRUE(outcome.response) << type;
        EXPECT_EQ((*outcome.response->data())["x"], "1") << type;
        // The time is held as a double; this value is far below 2^53, so it is represented
        // exactly.
        EXPECT_DOUBLE_EQ(outcome.response->hostServerTime(), 1767225600000.0);
        EXPECT_FALSE(outcome.error);
    }
}

// Replies one after another, larger and smaller, sound and not: each reads as itself,
// nothing of the one before it carried over.
TEST_F(QVBaseRequestTest, RepliesInTurnReadAsThemselves) {
    const std::string type = "application/gzip+encrypt+json";
    // Sizes jump both ways, such as 30000 to 1 and 2000000 to 7, so bytes left from a longer reply
    // would spoil the shorter one after it. Zero covers an empty value.
    for (std::size_t size : {30000u, 1u, 0u, 5000u, 2000000u, 7u}) {
        SCOPED_TRACE(size);
        json envelope = kOk;
        envelope["data"]["x"] = std::string(size, 'v');
        replyWith(envelope, type);
        auto outcome = run(std::make_shared<TestRequest>("v1/r"));
        ASSERT_TRUE(outcome.response);
        EXPECT_EQ((*outcome.response->data())["x"], std::string(size, 'v'));

        // Encrypted and compressed correctly, with only the JSON cut short, so the failure comes
        // at the last decoding step. The next size then follows a failed reply as well as a sound
        // one.
        server.setRespond([&](const std::string&) {
            return QVLoopbackServer::Reply{200, type, encodeReply("{\"cut\":", type)};
        });
        auto broken = run(std::make_shared<TestRequest>("v1/r"));
        EXPECT_TRUE(broken.failed);
        EXPECT_FALSE(broken.response);
    }
}

TEST_F(QVBaseRequestTest, UnreadableRepliesAndRejectedResponses) {
    const std::string deep = R"({"control":{"error":0},"data":{"a":)" + std::string(50000, '[') +
                             std::string(50000, ']') + "}}";
    struct Case {
        QVLoopbackServer::Reply reply;
        std::string domain;
        long code;
    };
    // Two groups. A body that cannot be read as a JSON object gives 3840, and that includes
    // "[1,2]", which is valid JSON but an array. A response refused for its type gives -1016 and
    // for its status -1011, even where the body would parse, as with the 500 whose envelope says
    // error 0.
    const std::vector<Case> cases = {
        {{200, "application/encrypt+json", "not base64!"}, "NSCocoaErrorDomain", 3840},
        {{200, "application/gzip+json", "{\"not\":\"gzip\"}"}, "NSCocoaErrorDomain", 3840},
        {{200, "application/json", "<html>"}, "NSCocoaErrorDomain", 3840},
        {{200, "application/json", "[1,2]"}, "NSCocoaErrorDomain", 3840},
        // Nested 50,000 deep: refused by the reader, never built.
        {{200, "application/gzip+encrypt+json", encodeReply(deep, "gzip+encrypt")},
         "NSCocoaErrorDomain",
         3840},
        {{200, "application/xml", "{}"}, "NSURLErrorDomain", -1016},
        {{404, "application/json", "{}"}, "NSURLErrorDomain", -1011},
        {{500, "application/json", R"({"control":{"error":0}})"}, "NSURLErrorDomain", -1011},
    };
    for (const auto& c : cases) {
        server.setRespond([&](const std::string&) { return c.reply; });
        auto outcome = run(std::make_shared<TestRequest>("v1/u"));
        // Cuts the label to 40 bytes so that a failure message stays short.
        SCOPED_TRACE(c.reply.body.substr(0, 40));
        EXPECT_TRUE(outcome.failed);
        EXPECT_FALSE(outcome.response);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->domain(), c.domain);
        EXPECT_EQ(outcome.error->code(), c.code);
        // The user sees one general message whatever the technical cause.
        EXPECT_EQ(outcome.error->messageForError(), "网络连接失败，请稍后重试");
    }
}

TEST_F(QVBaseRequestTest, ServerErrorIsBroadcastBeforeTheBlockRuns) {
    // The observer and the block both write here, so the vector shows which ran first.
    std::vector<std::string> order;
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        KQVNetworkAbnormalNotification, [&](const platform::Notification& note) {
            order.push_back("notification " + note.userInfo["errorCode"].dump());
        });
    replyWith(
        json::parse(
            R"({"control":{"error":-101,"message":"您的账号已在其他设备登录"},"data":{"k":1}})"),
        "application/gzip+encrypt+json");
    RequestOutcome outcome;
    auto request = std::make_shared<TestRequest>("v1/k");
    request->startRequestWithCompletionBlock([&](bool failed,
                                                 std::shared_ptr<QVBaseResponse> response,
                                                 std::optional<QVRequestError> error) {
        order.push_back("block");
        ++outcome.calls;
        outcome.failed = failed;
        outcome.response = response;
        outcome.error = error;
    });
    ASSERT_TRUE(pumpUntil([&] { return outcome.calls > 0; }));
    EXPECT_EQ(order, (std::vector<std::string>{"notification -101", "block"}));
    EXPECT_TRUE(outcome.failed);
    // The envelope was readable, so its data is still handed over although the request counts as
    // failed.
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ((*outcome.response->data())["k"], 1);
    EXPECT_EQ(outcome.error->code(), -101);
    EXPECT_EQ(outcome.error->domain(), "com.tolvar");
    // An error sent by the service shows the service's own message in place of the general network
    // text.
    EXPECT_EQ(outcome.error->messageForError(), "您的账号已在其他设备登录");
    EXPECT_FALSE(request->completionBlock());  // dropped after the one call
}

TEST_F(QVBaseRequestTest, OtherMethodsAndEmptyUploadsSendNothing) {
    RequestOutcome outcome;
    // Method 2 is neither GET nor POST: nothing is sent and the block is not called, not even with
    // an error.
    auto other = std::make_shared<TestRequest>("v1/m", 2);
    other->startRequestWithCompletionBlock(recordInto(outcome));
    auto upload = std::make_shared<TestRequest>("v1/up");
    upload->startUploadImageDataRequest("", recordInto(outcome));
    // An empty image ends the upload before the block is stored, so nothing is kept waiting.
    EXPECT_FALSE(upload->completionBlock());
    // Turns the loop so that a late send or call would have happened before the counts are
    // checked.
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(server.hits(), 0u);
}

TEST_F(QVBaseRequestTest, CancelStopsEveryRunningRequestOfThePath) {
    RequestOutcome first, second, other;
    // The first two differ only in their parameters and share a path, which is what cancel goes
    // by; the third has a path of its own.
    auto a = std::make_shared<TestRequest>("slow/list", 0, json{{"page", 1}});
    auto b = std::make_shared<TestRequest>("slow/list", 0, json{{"page", 2}});
    auto c = std::make_shared<TestRequest>("slow/elsewhere");
    a->startRequestWithCompletionBlock(recordInto(first));
    b->startRequestWithCompletionBlock(recordInto(second));
    c->startRequestWithCompletionBlock(recordInto(other));
    // All three must have reached the server first, so that the cancel meets running requests.
    ASSERT_TRUE(pumpUntil([&] { return server.hits() == 3; }));
    a->cancel();
    // The task is dropped within cancel() itself, while the -999 reaches the blocks only as the
    // loop turns.
    EXPECT_FALSE(a->requestTask());
    ASSERT_TRUE(pumpUntil([&] { return first.calls > 0 && second.calls > 0; }));
    EXPECT_EQ(first.error->code(), -999);
    EXPECT_EQ(second.error->code(), -999);
    EXPECT_EQ(other.calls, 0) << (other.error ? other.error->code() : 0);
    // Releases the replies of the cancelled requests too; the last check shows that the first
    // block is not called again by one.
    server.release();
    ASSERT_TRUE(pumpUntil([&] { return other.calls > 0; }));
    EXPECT_FALSE(other.failed);
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    EXPECT_EQ(first.calls, 1);
}

// The timeout is state shared between requests: a POST raises it from 30 to 60 and later GETs keep
// the 60. The order of the three runs is therefore part of the test, and each finishes before the
// next starts.
TEST_F(QVBaseRequestTest, TimeoutsFollowTheSharedSerializer) {
    run(std::make_shared<TestRequest>("v1/g"));
    run(std::make_shared<TestRequest>("v1/p", 1, json{{"a", 1}}));
    run(std::make_shared<TestRequest>("v1/g"));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_DOUBLE_EQ(sent[0].timeout, 30.0);  // GET before any POST
    EXPECT_DOUBLE_EQ(sent[1].timeout, 60.0);  // POST
    EXPECT_DOUBLE_EQ(sent[2].timeout, 60.0);  // GET after a POST
}

TEST_F(QVBaseRequestTest, AddressFallsBackToTheEnvironmentWhenNoBaseIsSet) {
    QVNetworkConfig::sharedInstance().setBaseUrl(std::string());
    // With the base address cleared, the address has to come from the saved environment: the
    // switch is allowed, the custom environment chosen, and its address stored.
    QVBaseLibCommon::setEnvironmentSwitchAvailableOverride(true);
    QVBaseLibCommon::saveStateValue(KQVEnvironmentCustom, KQVEnvironmentKey);
    QVBaseLibCommon::saveStateValue(server.url("env/"), KQVEnvironmentInterfaceKey);
    auto request = std::make_shared<TestRequest>("v1/e");
    // The path is appended directly to the stored address, which brings its own slash: "env/" and
    // "v1/e" give "env/v1/e".
    EXPECT_EQ(request->httpsRequestUrl(), server.url("env/v1/e"));
    run(request);
    EXPECT_EQ(server.seen().at(0).path, "/env/v1/e");
}

// A reply on its way when the process state is torn down (the session manager made anew)
// still reaches its request, and nothing touches the manager that is gone.
TEST_F(QVBaseRequestTest, AReplyOutlivingTheSessionManagerStillArrives) {
    RequestOutcome outcome;
    auto request = std::make_shared<TestRequest>("slow/list");
    request->startRequestWithCompletionBlock(recordInto(outcome));
    // The request must be at the server before the manager is reset, so that its reply is truly
    // outstanding.
    ASSERT_TRUE(pumpUntil([&] { return server.hits() == 1; }));
    platform::ProcessState::resetInstance("QVHTTPSessionManager");
    // Released only after the reset, so the reply cannot arrive while the old manager still
    // exists.
    server.release();
    ASSERT_TRUE(pumpUntil([&] { return outcome.calls > 0; }));
    EXPECT_TRUE(qvRunLoopUntilRepliesDelivered());
    EXPECT_EQ(outcome.calls, 1);
}

}  // namespace
