/*
 * Checks how replies and request errors are read, from raw bytes to parsed objects. A response
 * takes a whole reply through setSourceData, reads the control fields leniently, exposes the data
 * object, and posts a notification when the error is not zero. The remaining tests cover the error
 * values built from codes or platform errors, the adapter that turns plain or gzipped bytes into
 * an object, and the parser base class that stores data before parsing it. The notification center
 * and the parser cache are shared by the whole process, so a recorder must exist before the reply
 * is set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "QVBaseLib/QVNetWork/QVRequestError.h"
#include "QVBaseLib/QVNetWork/QVResponseDataAdapter.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkPrivate/QVGzip.h"
#include "platform/foundation/NotificationCenter.h"

using nlohmann::json;

namespace {
// Records KQVNetworkAbnormalNotification while alive.
struct AbnormalRecorder {
    // The callback keeps a raw pointer to this recorder, so it must stay at one address while
    // registered and must not be copied or moved. As token is declared after posts, it is
    // destroyed first, while the vector still exists.
    AbnormalRecorder() {
        token = platform::NotificationCenter::defaultCenter().addObserverForName(
            KQVNetworkAbnormalNotification,
            [this](const platform::Notification& note) { posts.push_back(note.userInfo); });
    }
    std::vector<json> posts;
    platform::ObserverToken token;
};
}  // namespace

TEST(QVBaseResponseTest, ReadsTheEnvelopeFieldsByTheirRules) {
    struct Case {
        const char* name;
        json reply;
        std::int64_t type, error;
        std::optional<std::string> message;
        double serverTime;
        bool hasData;
    };
    // Each row fixes one reading rule. Numeric strings count as numbers ("-50302" gives -50302), a
    // whole float gives its integer (-101.0 gives -101), and null, text that is no number or a
    // wrong type falls back to 0. A message that is not a string (5) reads as none, and data that
    // is an array or a string counts as no data.
    const std::vector<Case> cases = {
        {"numbers",
         json::parse(
             R"({"control":{"version":"1.0","type":3,"error":0,"message":"ok","serverTime":1700000000123},"data":{"a":1}})"),
         3, 0, "ok", 1700000000123.0, true},
        {"numeric strings",
         json::parse(R"({"control":{"type":"7","error":"-50302","serverTime":"1700000000"}})"), 7,
         -50302, std::nullopt, 1700000000.0, false},
        {"null and junk",
         json::parse(
             R"({"control":{"type":null,"error":"abc","message":5,"serverTime":[1]},"data":[1,2]})"),
         0, 0, std::nullopt, 0, false},
        {"no control", json::parse(R"({"data":{"x":true}})"), 0, 0, std::nullopt, 0, true},
        {"control not an object", json::parse(R"({"control":"oops","data":"x"})"), 0, 0,
         std::nullopt, 0, false},
        {"float error", json::parse(R"({"control":{"error":-101.0,"message":"kicked"}})"), 0, -101,
         "kicked", 0, false},
    };
    for (const auto& c : cases) {
        // A new recorder for each row, made before setSourceData because the post happens during
        // that call; its count therefore belongs to this row alone.
        AbnormalRecorder recorder;
        auto response = QVBaseResponse::baseResponseWithSelfClass();
        response->setSourceData(c.reply);
        EXPECT_EQ(response->type(), c.type) << c.name;
        EXPECT_EQ(response->error(), c.error) << c.name;
        EXPECT_EQ(response->message(), c.message) << c.name;
        EXPECT_DOUBLE_EQ(response->hostServerTime(), c.serverTime) << c.name;
        EXPECT_EQ(response->data().has_value(), c.hasData) << c.name;
        EXPECT_EQ(response->isSuccess(), c.error == 0) << c.name;
        EXPECT_EQ(response->sourceData(), c.reply) << c.name;
        // An error of 0 posts nothing and any other error in the table posts exactly once,
        // including -50302, which arrived as a string.
        EXPECT_EQ(recorder.posts.size(), c.error == 0 ? 0u : 1u) << c.name;
    }
}

// The data is handed over from the reply, not copied; the whole reply still reads as sent,
// whatever data is set afterwards.
TEST(QVBaseResponseTest, TheWholeReplyKeepsItsDataWhateverIsSetLater) {
    const json reply = json::parse(R"({"control":{"error":0},"data":{"list":[1,2],"n":"x"}})");
    auto response = QVBaseResponse::baseResponseWithSelfClass();
    // The extra json(reply) makes a temporary the response may take apart, so the local reply
    // stays whole for the comparisons below.
    response->setSourceData(json(reply));
    ASSERT_TRUE(response->data());
    EXPECT_EQ(*response->data(), reply["data"]);
    response->setData(json{{"other", 1}});
    EXPECT_EQ(response->sourceData(), reply);
    EXPECT_EQ(*response->data(), (json{{"other", 1}}));
    // Setting a new reply discards the data set by hand: data() goes from {"other":1} back to the
    // reply's own object. This time a const reply is passed, which cannot be moved from.
    response->setSourceData(reply);
    EXPECT_EQ(*response->data(), reply["data"]);
    EXPECT_EQ(response->sourceData(), reply);
}

TEST(QVBaseResponseTest, BroadcastCarriesCodeMessageAndUnscaledServerTime) {
    AbnormalRecorder recorder;
    QVBaseResponse response;
    response.setSourceData(
        json::parse(R"({"control":{"error":"-50302","serverTime":1700000000}})"));
    // ASSERT rather than EXPECT, because indexing an empty vector below would be undefined.
    ASSERT_EQ(recorder.posts.size(), 1u);
    EXPECT_EQ(recorder.posts[0]["errorCode"], -50302);
    EXPECT_FALSE(recorder.posts[0].contains("message"));  // no message: key left out
    EXPECT_DOUBLE_EQ(recorder.posts[0]["serverTime"].get<double>(), 1700000000.0);

    QVBaseResponse withMessage;
    withMessage.setSourceData(
        json::parse(R"({"control":{"error":-101,"message":"您已在其他设备登录"}})"));
    // The same recorder sees both responses, as they post through the one default center; the
    // second post is therefore at index 1.
    ASSERT_EQ(recorder.posts.size(), 2u);
    EXPECT_EQ(recorder.posts[1]["message"], "您已在其他设备登录");
}

TEST(QVBaseResponseTest, RequestErrorDomainsMessagesAndNetError) {
    struct Case {
        QVRequestError error;
        std::string domain;
        long code;
        std::string message;
        bool netError;
    };
    // Of these rows, only NSURLErrorDomain with -1009 is a net error; the timeout -1001 in the
    // same domain is not. The text shown to the user is the message given with a code, or else one
    // fixed sentence: the platform's own "offline" or "timed out" is never shown. A missing
    // platform error still yields an error, with code -1.
    const std::vector<Case> cases = {
        {QVRequestError::errorWithNSError(std::nullopt), "com.marrowind", -1,
         "网络连接失败，请稍后重试", false},
        {QVRequestError::errorWithCode(-10503, std::string("余额不足")), "com.tolvar", -10503,
         "余额不足", false},
        {QVRequestError::errorWithCode(-10503, std::nullopt), "com.tolvar", -10503,
         "网络连接失败，请稍后重试", false},
        {QVRequestError::errorWithNSError(platform::Error{"NSURLErrorDomain", -1009, "offline"}),
         "NSURLErrorDomain", -1009, "网络连接失败，请稍后重试", true},
        {QVRequestError::errorWithNSError(platform::Error{"NSURLErrorDomain", -1001, "timed out"}),
         "NSURLErrorDomain", -1001, "网络连接失败，请稍后重试", false},
        {QVRequestError::errorWithNSError(platform::Error{"NSPOSIXErrorDomain", 54, ""}),
         "NSPOSIXErrorDomain", 54, "网络连接失败，请稍后重试", false},
        {QVRequestError::errorWithNSError(platform::Error{"NSCocoaErrorDomain", 3840, "bad"}),
         "NSCocoaErrorDomain", 3840, "网络连接失败，请稍后重试", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.domain(), c.domain);
        EXPECT_EQ(c.error.code(), c.code) << c.domain;
        EXPECT_EQ(c.error.messageForError(), c.message) << c.domain << c.code;
        EXPECT_EQ(c.error.isNetError(), c.netError) << c.domain << c.code;
    }
    auto server = QVRequestError::errorWithCode(-20401, std::string("登录失效"));
    // The code is kept in userInfo as text, not as a number.
    EXPECT_EQ(server.userInfo()["code"], "-20401");
    EXPECT_EQ(server.userInfo()["msg"], "登录失效");
}

TEST(QVBaseResponseTest, DataAdapterReadsObjectsAndReportsWhyNot) {
    std::optional<platform::Error> error;
    // The same error variable is passed to all the calls below, so each check also shows whether a
    // call sets or clears what the previous one left.
    EXPECT_FALSE(QVResponseDataAdapter::jsonDictionaryWithData("", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "QVResponseDataAdapter");
    EXPECT_EQ(error->code, -1);
    EXPECT_EQ(error->message, " responseData is null");

    // A gzipped body is inflated before parsing, and success resets the error left by the empty
    // input.
    auto gz = QVGzipCompress(R"({"control":{"type":208},"data":{}})").value();
    auto object = QVResponseDataAdapter::jsonDictionaryWithData(gz, &error);
    ASSERT_TRUE(object);
    EXPECT_FALSE(error);
    EXPECT_EQ((*object)["control"]["type"], 208);

    EXPECT_FALSE(QVResponseDataAdapter::jsonDictionaryWithData("[1,2]", &error));
    EXPECT_FALSE(error);  // valid JSON that is not an object: no error

    EXPECT_FALSE(QVResponseDataAdapter::jsonDictionaryWithData("<html>", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "NSCocoaErrorDomain");

    // Starts with gzip's two magic bytes, but no valid stream follows: the result is none, with an
    // error.
    EXPECT_FALSE(QVResponseDataAdapter::jsonDictionaryWithData("\x1f\x8b garbage", &error));
    EXPECT_TRUE(error);
}

namespace {
// Counts the calls and keeps the last argument, which shows that setDataDictionary runs parseData
// each time, even when there is no data.
class CountingParser : public QVBaseParser {
  public:
    void parseData(const std::optional<nlohmann::json>& data) override {
        ++calls;
        last = data;
    }
    int calls = 0;
    std::optional<nlohmann::json> last;
};
}  // namespace

TEST(QVBaseResponseTest, BaseParserStoresThenParsesAndReusesPerClass) {
    auto parser = QVBaseParser::jsonParserWithClass<CountingParser>();
    parser->setDataDictionary(json{{"k", 1}});
    parser->setDataDictionary(std::nullopt);  // none is handed on too
    EXPECT_EQ(parser->calls, 2);
    EXPECT_FALSE(parser->last);
    EXPECT_FALSE(parser->dataDictionary());
    EXPECT_EQ(QVBaseParser::jsonParserWithClass<CountingParser>(), parser);
    // Asking for the base class itself gives a new parser per call, unlike the reuse checked
    // above.
    EXPECT_NE(QVBaseParser::jsonParserWithSelfClass(), QVBaseParser::jsonParserWithSelfClass());
    // The cache outlives the test, so it is emptied to keep this parser from being handed to a
    // later one.
    QVCacheMgr::sharedCacheMgr().clearAllCacheData();
}
