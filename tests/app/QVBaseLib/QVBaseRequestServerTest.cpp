// New-protocol requests against qv-server in this process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVNetTestEnvironment.h"
#include "platform/foundation/NotificationCenter.h"
#include "server/QVTestServer.h"
#include "tests/app/QVBaseLib/QVPointAtServer.h"

using nlohmann::json;

namespace {
// Leaves requestMethod() to the base class, so a test chooses only the path and the parameters.
// Without parameters the request carries none at all, rather than an empty object.
class PathRequest : public QVBaseRequest {
  public:
    PathRequest(std::string path, std::optional<json> parameters = std::nullopt)
        : path_(std::move(path)), parameters_(std::move(parameters)) {}
    std::string requestUrl() const override { return path_; }
    std::optional<json> requestParameters() const override { return parameters_; }

  private:
    std::string path_;
    std::optional<json> parameters_;
};

// What one completion call handed over. While calls is 0 the block has not run and the other
// fields mean nothing.
struct Outcome {
    int calls = 0;
    bool failed = false;
    std::shared_ptr<QVBaseResponse> response;
    std::optional<QVRequestError> error;
};

class QVBaseRequestServerTest : public QVNetTest {
  protected:
    // A fatal assertion leaves SetUp at once, so the app is never pointed at a server that did not
    // start.
    void SetUp() override {
        QVNetTest::SetUp();
        server = std::make_unique<QVTestServer>();
        ASSERT_TRUE(server->isRunning()) << server->error();
        qvPointAppAtServer(*server);
    }
    // Undoes SetUp in reverse: the server goes first, then the base fixture's state.
    void TearDown() override {
        server.reset();
        QVNetTest::TearDown();
    }
    // Starts the request and turns the main loop until the block has filled outcome. A wait that
    // runs out is recorded with EXPECT, because ASSERT cannot be used in a function that returns a
    // value; the caller then gets calls at 0.
    Outcome run(const std::shared_ptr<QVBaseRequest>& request) {
        Outcome outcome;
        request->startRequestWithCompletionBlock(
            [&outcome](bool failed, std::shared_ptr<QVBaseResponse> response,
                       std::optional<QVRequestError> error) {
                ++outcome.calls;
                outcome.failed = failed;
                outcome.response = std::move(response);
                outcome.error = std::move(error);
            });
        EXPECT_TRUE(pumpUntil([&] { return outcome.calls > 0; }));
        return outcome;
    }

    std::unique_ptr<QVTestServer> server;
};

TEST_F(QVBaseRequestServerTest, GetWithQueryRoundTrip) {
    auto outcome =
        run(std::make_shared<PathRequest>("v1/operation/banners", json{{"bannerType", 1}}));
    ASSERT_FALSE(outcome.failed) << (outcome.error ? outcome.error->messageForError() : "");
    // Both the response and its data are tested before the lines below dereference them.
    ASSERT_TRUE(outcome.response && outcome.response->data());
    EXPECT_TRUE(outcome.response->data()->contains("imageUrl"));
    EXPECT_GT(outcome.response->hostServerTime(), 0);
}

TEST_F(QVBaseRequestServerTest, SessionIsCarriedAndAnEndedSessionIsBroadcast) {
    // The user is created with isBindCard 1, and reading that same 1 back below shows that the
    // server matched the request to this session.
    auto session = server->createUserWithSession("13800138000", {{"isBindCard", 1}});
    ASSERT_TRUE(session);
    QVUserAccount::sharedUserAccount().saveUserAccount(session->userId, session->token,
                                                       session->phone);
    auto ok = run(std::make_shared<PathRequest>("v1/cash/withdrawals"));
    ASSERT_FALSE(ok.failed) << (ok.error ? ok.error->messageForError() : "");
    EXPECT_EQ((*ok.response->data())["isBindCard"], 1);

    // Observed only from here on, so posts counts what the second request causes and not the
    // first.
    std::vector<json> posts;
    auto token = platform::NotificationCenter::defaultCenter().addObserverForName(
        KQVNetworkAbnormalNotification,
        [&](const platform::Notification& note) { posts.push_back(note.userInfo); });
    // Ends the session on the server alone. The app still holds the token and sends it once more.
    ASSERT_TRUE(server->endSession(session->token));
    auto ended = run(std::make_shared<PathRequest>("v1/cash/withdrawals"));
    EXPECT_TRUE(ended.failed);
    // A failure reported by the service still comes with its decoded response, unlike one where no
    // reply could be read.
    ASSERT_TRUE(ended.response);
    EXPECT_EQ(ended.error->code(), -20401);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]["errorCode"], -20401);
}

TEST_F(QVBaseRequestServerTest, ImageUploadIsByteExactAndStored) {
    class UploadRequest : public QVBaseRequest {
      public:
        std::string requestUrl() const override { return "uploadHeadImageByStream"; }
        std::optional<json> requestParameters() const override { return json{{"kind", "head"}}; }
    };
    auto session = server->createUserWithSession("13800138001");
    ASSERT_TRUE(session);
    QVUserAccount::sharedUserAccount().saveUserAccount(session->userId, session->token,
                                                       session->phone);
    // The explicit length keeps the zero byte, where a plain C string would stop after three
    // bytes. The 16 bytes are 4 of header, "jpeg", CR LF and "--byte"; the line break and dashes
    // resemble a delimiter on purpose.
    const std::string image("\xFF\xD8\xFF\x00jpeg\r\n--bytes", 16);
    Outcome outcome;
    auto request = std::make_shared<UploadRequest>();
    request->startUploadImageDataRequest(image, [&](bool failed, auto, auto error) {
        ++outcome.calls;
        outcome.failed = failed;
        outcome.error = error;
    });
    ASSERT_TRUE(pumpUntil([&] { return outcome.calls > 0; }));
    EXPECT_FALSE(outcome.failed) << (outcome.error ? outcome.error->messageForError() : "");

    // Parameters come before the file part, and the closing delimiter has two more dashes and no
    // line break after it.
    const std::string expected =
        "----WebKitFormBoundaryqRL9PfS8f0kLqJF0\r\n"
        "Content-Disposition: form-data; name=\"kind\"\r\n\r\n"
        "head\r\n"
        "----WebKitFormBoundaryqRL9PfS8f0kLqJF0\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"filename.jpg\"\r\n"
        "Content-Type: image/jpg,image/png, image/jpeg, image/pjpeg, image/pjpeg\r\n\r\n" +
        image + "\r\n----WebKitFormBoundaryqRL9PfS8f0kLqJF0--";
    auto seen = server->lastRequest();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->body, expected);
    // The boundary itself starts with two dashes and each delimiter adds two, hence the four in
    // the body above.
    EXPECT_EQ(seen->header("Content-Type").value_or(""),
              "multipart/form-data; boundary=--WebKitFormBoundaryqRL9PfS8f0kLqJF0");
    EXPECT_EQ(seen->header("Content-Length").value_or(""), std::to_string(expected.size()));
    EXPECT_EQ(seen->header("Accept").value_or(""), "application/gzip+encrypt+json");
    auto upload = server->store().lastUpload();
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->filename, "filename.jpg");
    // The server's own parsing of the form must give back the same 16 bytes, zero byte and inner
    // line break included.
    EXPECT_EQ(upload->fileBytes, image);
}

}  // namespace
