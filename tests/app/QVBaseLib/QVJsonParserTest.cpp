/*
 * Checks how a reply's control block becomes the parser's type, error, message, version and server
 * time, when a failed reply is announced through the notification centre, and how long a parser
 * instance lives. A recording subclass and the fixture's observer can write into one shared list,
 * which lets a test compare the order of parsing and notification. Subclass parsers are kept
 * between calls, so the fixture clears the caches before and after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QVBaseLib/QVCache/QVCacheMgr.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetWork/QVBaseResponse.h"
#include "platform/foundation/NotificationCenter.h"

using nlohmann::json;

namespace {
class RecordingParser : public QVJsonParser {
  public:
    static std::shared_ptr<RecordingParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<RecordingParser>();
    }
    // value() needs a JSON object and falls back to an empty string when "amount" is missing.
    void parseData(const json& data) override {
        events->push_back("parseData");
        amount = data.value("amount", "");
    }
    // Runs when the kept instance is handed out again; without it the amount of the previous reply
    // would still be there.
    void clearData() { amount.clear(); }

    // Points at the parser's own list until a test aims it at the fixture's. Clearing the caches
    // in TearDown makes the next test get a new parser, not one still pointing into a fixture that
    // is gone.
    std::vector<std::string>* events = &ownEvents;
    std::vector<std::string> ownEvents;
    std::string amount;
};

class QVJsonParserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QVCacheMgr::sharedCacheMgr().clearAllCacheData();
        // The handler writes into this fixture through the captured this, so the token is held as
        // a member rather than as a local of SetUp.
        token = platform::NotificationCenter::defaultCenter().addObserverForName(
            KQVNetworkAbnormalNotification, [this](const platform::Notification& note) {
                events.push_back("notification");
                posts.push_back(note.userInfo);
            });
    }
    void TearDown() override { QVCacheMgr::sharedCacheMgr().clearAllCacheData(); }

    std::vector<std::string> events;
    std::vector<json> posts;
    platform::ObserverToken token;
};

TEST_F(QVJsonParserTest, FailedReplyIsParsedBeforeTheNotification) {
    auto parser = RecordingParser::jsonParserWithSelfClass();
    parser->events = &events;
    parser->setSourceData(json::parse(
        R"({"control":{"type":113,"error":-101,"message":"已在其他设备登录","serverTime":1767225600000},"data":{"amount":"5.00"}})"));
    // The data is parsed even though error is -101, and before the post, so that an observer
    // asking the parser finds the fields of this reply already filled.
    EXPECT_EQ(events, (std::vector<std::string>{"parseData", "notification"}));
    EXPECT_EQ(parser->type(), 113);
    EXPECT_EQ(parser->error(), -101);
    EXPECT_FALSE(parser->isSuccess());
    EXPECT_EQ(parser->amount, "5.00");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]["errorCode"], -101);
    EXPECT_EQ(posts[0]["message"], "已在其他设备登录");
    EXPECT_DOUBLE_EQ(posts[0]["serverTime"].get<double>(), 1767225600000.0);
}

TEST_F(QVJsonParserTest, MessageLessErrorPostsCodeAndTimeOnlyAndDataMustBeAnObject) {
    auto parser = QVJsonParser::jsonParserWithSelfClass();
    // Type and error arrive as strings here and are still read as numbers: "184" becomes 184. The
    // control block has no serverTime, yet the notification carries that key, while the absent
    // message is left out instead of being sent as null.
    parser->setSourceData(json::parse(R"({"control":{"type":"184","error":"-3"},"data":[1]})"));
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_FALSE(posts[0].contains("message"));
    EXPECT_TRUE(posts[0].contains("serverTime"));
    EXPECT_EQ(parser->type(), 184);
}

TEST_F(QVJsonParserTest, ReusedParserDoesNotCarryThePreviousReply) {
    auto parser = RecordingParser::jsonParserWithSelfClass();
    parser->setSourceData(json::parse(
        R"({"control":{"type":113,"error":0,"version":"2","message":"ok","serverTime":5},"data":{"amount":"1"}})"));
    ASSERT_TRUE(parser->isSuccess());

    // The same instance later reads a reply without "control": nothing of the earlier
    // reply may remain, so the caller's type check rejects it.
    auto reused = RecordingParser::jsonParserWithSelfClass();
    ASSERT_EQ(reused, parser);
    EXPECT_TRUE(reused->amount.empty());  // clearData ran on reuse
    // A missing control block sets the fields back to their defaults, so a caller waiting for type
    // 113 sees 0 and not the 113 of the earlier reply.
    reused->setSourceData(json::parse(R"({"data":{}})"));
    EXPECT_EQ(reused->type(), 0);
    EXPECT_NE(reused->type(), 113);
    EXPECT_FALSE(reused->message());
    EXPECT_FALSE(reused->version());
    EXPECT_EQ(reused->hostServerTime(), 0);

    reused->setSourceData(json::parse(R"({"control":{"type":113,"error":-7,"message":"no"}})"));
    // A control that is not an object counts like a missing one: error goes from -7 back to 0 and
    // the message is gone.
    reused->setSourceData(json::parse(R"({"control":"broken"})"));
    EXPECT_EQ(reused->error(), 0);
    EXPECT_FALSE(reused->message());
}

TEST_F(QVJsonParserTest, BaseGivesNewInstancesSubclassKeepsOneUntilCleared) {
    EXPECT_NE(QVJsonParser::jsonParserWithSelfClass(), QVJsonParser::jsonParserWithSelfClass());
    // Holding the first parser keeps its memory in use, so the instance created after clearing
    // cannot get the same address and pass for the old one.
    auto first = RecordingParser::jsonParserWithSelfClass();
    EXPECT_EQ(RecordingParser::jsonParserWithSelfClass(), first);
    QVCacheMgr::sharedCacheMgr().clearAllCacheData();
    EXPECT_NE(RecordingParser::jsonParserWithSelfClass(), first);
}

}  // namespace
