// The machinery every stand-in shares, shown through the SMS composer (the smallest service
// with an asynchronous answer) and the registry.

#include <string>
#include <vector>

#include "ServicesFixture.h"

using namespace platform::services;
using svc_test::ServicesTest;

namespace {

// Both helpers go through services(), so the answers a test queues, the calls it makes and the
// records it reads all belong to the same composer.
class StandInTest : public ServicesTest {
  protected:
    SmsComposerStandIn& sms() { return services().smsComposer(); }
    // The callback holds a reference to the vector, so results must outlive every delivery; the
    // tests declare it before presenting and run the loop while it is in scope.
    void present(std::vector<MessageComposeResult>& results) {
        sms().present(SmsComposeRequest{{"10690000"}, "LOGIN 1234"},
                      [&results](MessageComposeResult r) { results.push_back(r); });
    }
};

// The loop runs twice so that a second delivery posted during the first run would also be caught.
TEST_F(StandInTest, AnswerArrivesOnTheMainLoopNotInsideTheCallAndOnlyOnce) {
    std::vector<MessageComposeResult> results;
    present(results);
    EXPECT_TRUE(results.empty());
    runLoop();
    runLoop();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], MessageComposeResult::Sent);
}

// Two answers are queued for three calls: the failure becomes Failed, the success becomes Sent,
// and the third call finds the queue empty and takes the default, Cancelled.
TEST_F(StandInTest, ScriptedAnswersComeInOrderThenTheDefault) {
    sms().answers().setDefault(Answer<NoValue>::cancel());
    sms().answers().enqueue(Answer<NoValue>::failure(serviceError("sms", 1, "radio off")));
    sms().answers().enqueue(Answer<NoValue>::success());
    std::vector<MessageComposeResult> results;
    for (int i = 0; i < 3; ++i) present(results);
    runLoop();
    EXPECT_EQ(results, (std::vector<MessageComposeResult>{MessageComposeResult::Failed,
                                                          MessageComposeResult::Sent,
                                                          MessageComposeResult::Cancelled}));
}

// One cancel is queued for two calls, so the second held answer is the default, which is Sent when
// no test has changed it.
TEST_F(StandInTest, HeldAnswersWaitAndAreReleasedInOrder) {
    sms().setHoldsAnswers(true);
    sms().answers().enqueue(Answer<NoValue>::cancel());
    std::vector<MessageComposeResult> results;
    present(results);
    present(results);
    runLoop();
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(sms().heldAnswerCount(), 2u);

    EXPECT_TRUE(sms().releaseNextAnswer());
    EXPECT_TRUE(results.empty()) << "a released answer still goes through the main loop";
    runLoop();
    EXPECT_EQ(results, std::vector<MessageComposeResult>{MessageComposeResult::Cancelled});

    // The return value counts what was let go: two were held and one has gone already, so 1
    // remains. After that releaseNextAnswer has nothing to release and returns false.
    EXPECT_EQ(sms().releaseAllAnswers(), 1u);
    EXPECT_FALSE(sms().releaseNextAnswer());
    runLoop();
    EXPECT_EQ(results.back(), MessageComposeResult::Sent);
    EXPECT_EQ(results.size(), 2u);
}

// An answer can wait in two places, the run loop and the held list. Holding is switched on between
// the two calls so that one answer sits in each when reset comes.
TEST_F(StandInTest, ResetDropsRecordsConfigurationAndPendingAnswers) {
    std::vector<MessageComposeResult> results;
    sms().setCanSendText(false);
    present(results);  // posted, not yet run
    sms().setHoldsAnswers(true);
    present(results);  // held
    services().reset();
    runLoop();
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(sms().calls().empty());
    EXPECT_EQ(sms().heldAnswerCount(), 0u);
    EXPECT_FALSE(sms().holdsAnswers());
    EXPECT_TRUE(sms().canSendText());
}

TEST_F(StandInTest, CallsAreRecordedWithTheirArguments) {
    std::vector<MessageComposeResult> results;
    // Asking is recorded as a call too, which is why three records are expected and present is at
    // index 1.
    sms().canSendText();
    present(results);
    sms().dismiss(true);
    auto calls = sms().calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].name, "canSendText");
    EXPECT_EQ(calls[1].args["recipients"], nlohmann::json::array({"10690000"}));
    EXPECT_EQ(calls[1].args["body"], "LOGIN 1234");
    EXPECT_EQ(sms().lastCall("dismiss")->args["animated"], true);
    EXPECT_EQ(sms().callCount("present"), 1u);
    // A name that was not called gives an empty optional, so lastCall must be checked before it is
    // dereferenced unless the call is known to have happened.
    EXPECT_FALSE(sms().lastCall("never").has_value());
}

TEST(DescribeTest, HidesSecretsButKeepsTheRest) {
    ServiceCall call{"x",
                     {{"appKey", "k1"},
                      {"appSecret", "s1"},
                      {"deviceToken", "t1"},
                      {"channel", "AppStore"},
                      {"nested", {{"sign", "s2"}, {"orderNo", "o1"}}},
                      {"url", "wxabc://oauth?code=SECRET&state=QVMySettingViewController"}}};
    std::string text = describe(call);
    // The search is for values, not keys. Finding no s2 shows that nested objects are covered, and
    // SECRET that a code inside a URL query is hidden while the state beside it stays.
    for (const char* secret : {"k1", "s1", "t1", "s2", "SECRET"}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " leaked: " << text;
    }
    for (const char* kept :
         {"AppStore", "o1", "state=QVMySettingViewController", "wxabc://oauth"}) {
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " lost: " << text;
    }
}

TEST_F(StandInTest, OpenAppURLReachesTheHandlerOnTheLoopAndNotAfterReset) {
    std::vector<std::string> opened;
    services().setOpenAppURLHandler([&](const std::string& url) { opened.push_back(url); });
    services().openAppURL("qvapp://one");
    EXPECT_TRUE(opened.empty());
    runLoop();
    EXPECT_EQ(opened, std::vector<std::string>{"qvapp://one"});

    services().openAppURL("qvapp://two");
    services().reset();
    // The handler is set again after the reset; otherwise a missing handler could explain why the
    // second URL does not arrive.
    services().setOpenAppURLHandler([&](const std::string& url) { opened.push_back(url); });
    runLoop();
    EXPECT_EQ(opened.size(), 1u) << "a URL posted before the reset belongs to the old launch";
}

TEST_F(StandInTest, ClientAppSchemesFollowTheInstalledApps) {
    services().qq().setInstalled(false);
    // The answer is an optional bool, so it is compared with a value: an optional holding false
    // would still count as true in a plain condition. An address of no client app gives nullopt.
    EXPECT_EQ(services().canOpenClientAppURL("weixin://"), true);
    EXPECT_EQ(services().canOpenClientAppURL("mqq://"), false);
    EXPECT_EQ(services().canOpenClientAppURL("sinaweibo://"), true);
    EXPECT_EQ(services().canOpenClientAppURL("https://example.com"), std::nullopt);
    EXPECT_TRUE(services().wechat().calls().empty()) << "the system's check is not a WeChat call";
}

}  // namespace
