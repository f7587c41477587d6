// Push messages and deep links: what arrives from outside reaches the app's handlers.

#include <memory>
#include <string>
#include <vector>

#include "ServicesFixture.h"

using namespace platform::services;
using svc_test::ServicesTest;

namespace {

// Drives the push and deep-link services from outside and checks what the app's handlers get, in
// which order and when. Injecting a message or link queues work on the main run loop, so a test
// makes its calls, turns the loop and then reads a log. Push events go to a CenterLog, a delegate
// that can count its own destruction; link results go to a LinkLog, whose handler splits errors
// from parameters. The fixture resets the services and the loop around each test, so a scripted
// answer or a registered handler belongs to one test.
struct CenterLog : PushNotificationCenterDelegate {
    ~CenterLog() override {
        // The counter is optional: with deaths left null the destructor does nothing. A test that
        // sets it must let the last owner go while its counter is still in scope, since this
        // writes through the pointer.
        if (deaths) ++*deaths;
    }
    int* deaths = nullptr;
    std::vector<std::string> events;
    std::vector<nlohmann::json> messages;
    void willPresentNotification(const PushNotification& n,
                                 std::function<void(int)> completion) override {
        events.push_back(n.isRemote ? "present remote" : "present local");
        messages.push_back(n.userInfo);
        // Completes at once with the three options together; their bits add up to the 7 that the
        // order test reads back from the recorded completion.
        completion(PushNotificationBadge | PushNotificationSound | PushNotificationAlert);
    }
    void didReceiveNotificationResponse(const PushNotification& n,
                                        std::function<void()> completion) override {
        if (deaths && *deaths > 0) ADD_FAILURE() << "called after destruction";
        events.push_back("response");
        messages.push_back(n.userInfo);
        completion();
    }
};

class PushTest : public ServicesTest {
  protected:
    PushServiceStandIn& push() { return services().push(); }
    void setup(const std::string& appKey = "0123456789abcdef01234567") {
        push().setupWithOption(nlohmann::json::object(), appKey, "AppStore", false, std::nullopt);
    }
};

TEST_F(PushTest, SignInGivesTheRegistrationIdAndThenTheLoginNotice) {
    std::vector<std::string> seen;
    // Reading the id inside the notice shows that it is stored before the notice goes out; a check
    // after the loop could not show that order.
    push().setNetworkDidLoginHandler([&] { seen.push_back(push().registrationID()); });
    push().signInAnswers().enqueue(Answer<std::string>::success("reg-42"));
    setup();
    EXPECT_EQ(push().registrationID(), "") << "not signed in inside the call";
    runLoop();
    EXPECT_EQ(seen, std::vector<std::string>{"reg-42"});
    EXPECT_EQ(push().registrationID(), "reg-42");

    auto call = push().lastCall("setupWithOption");
    EXPECT_EQ(call->args["channel"], "AppStore");
    EXPECT_EQ(call->args["apsForProduction"], false);
    // The nullopt that setup() passes is recorded as JSON null, so the key is present even without
    // an identifier.
    EXPECT_TRUE(call->args["advertisingIdentifier"].is_null());
}

TEST_F(PushTest, AFailedSignInLeavesNoIdAndSendsNoNotice) {
    int notices = 0;
    push().setNetworkDidLoginHandler([&] { ++notices; });
    push().signInAnswers().setDefault(
        Answer<std::string>::failure(serviceError(kPushErrorDomain, 1005, "no network")));
    setup();
    runLoop();
    EXPECT_EQ(push().registrationID(), "");
    EXPECT_EQ(notices, 0);

    // Switches the script to success first, so that the count staying at 0 is due to the empty key
    // and not to the earlier failure.
    push().signInAnswers().setDefault(Answer<std::string>::success("reg"));
    setup("");  // no key: the client cannot sign in whatever the script says
    runLoop();
    EXPECT_EQ(notices, 0);
}

TEST_F(PushTest, AliasAndTagsAreKeptAndAnsweredOnlyWhenAsked) {
    // A null completion is accepted. Alias and tags can be read back at once, without turning the
    // loop.
    push().setAlias("reg-42", nullptr, 0);
    push().setTags({"ALLUSER", "LOGINUSER", "reg-42"}, nullptr, 0);
    EXPECT_EQ(push().alias(), "reg-42");
    EXPECT_EQ(push().tags(), (std::set<std::string>{"ALLUSER", "LOGINUSER", "reg-42"}));
    EXPECT_EQ(push().lastCall("setTags")->args["hasCompletion"], false);

    // Queued once the two calls above are made, so that the next setTags meets the failure: its
    // completion gets 6002 and the three earlier tags stay.
    push().tagAliasAnswers().enqueue(
        Answer<NoValue>::failure(serviceError(kPushErrorDomain, 6002, "timeout")));
    std::vector<int> codes;
    push().setTags(
        {"NOTRECEIVE"}, [&](int code, const std::set<std::string>&, int) { codes.push_back(code); },
        7);
    runLoop();
    EXPECT_EQ(codes, std::vector<int>{6002});
    EXPECT_EQ(push().tags(), (std::set<std::string>{"ALLUSER", "LOGINUSER", "reg-42"}))
        << "a failed set changes nothing";
}

TEST_F(PushTest, InjectedMessagesReachTheRegisteredDelegateInOrder) {
    auto center = std::make_shared<CenterLog>();
    push().registerForRemoteNotificationConfig(
        PushNotificationBadge | PushNotificationSound | PushNotificationAlert, center);
    push().deliverForegroundNotification({{"type", 1}, {"url", "https://example.com"}});
    push().deliverNotificationResponse({{"type", 3}});
    push().deliverForegroundNotification({{"type", 2}}, /*isRemote=*/false);
    // The three injections are only queued so far. The loop then delivers them in the order they
    // were injected, remote and local alike.
    EXPECT_TRUE(center->events.empty());
    runLoop();
    EXPECT_EQ(center->events,
              (std::vector<std::string>{"present remote", "response", "present local"}));
    // messages grows in step with events, so index 1 is the response, whose payload had type 3.
    EXPECT_EQ(center->messages[1]["type"], 3);
    EXPECT_EQ(push().lastCall("willPresentNotification.completion")->args["options"], 7);
    EXPECT_EQ(push().callCount("didReceiveNotificationResponse.completion"), 1u);
    EXPECT_EQ(push().lastCall("registerForRemoteNotificationConfig")->args["types"], 7);
}

TEST_F(PushTest, MessagesToAGoneDelegateOrAfterResetAreDropped) {
    auto center = std::make_shared<CenterLog>();
    push().registerForRemoteNotificationConfig(7, center);
    push().deliverNotificationResponse({{"type", 3}});
    // The delegate is still alive here, so its empty log shows that the reset itself dropped the
    // queued response.
    services().reset();
    runLoop();
    EXPECT_TRUE(center->events.empty());

    int deaths = 0;
    center->deaths = &deaths;
    push().registerForRemoteNotificationConfig(7, center);
    push().deliverNotificationResponse({{"type", 3}});
    // Lets go of the test's reference while the response is still queued. One death shows that
    // neither the registration nor the queued message kept the delegate alive; no recorded
    // completion shows that the response was dropped.
    center.reset();
    runLoop();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(push().callCount("didReceiveNotificationResponse.completion"), 0u);
}

struct LinkLog {
    std::vector<nlohmann::json> params;
    std::vector<long> errors;
    // The returned function captures this, so the log must outlive the session it is given to. As
    // a fixture member it does: it is destroyed after TearDown() has reset the services.
    DeepLinkHandler handler() {
        return [this](const nlohmann::json& p, const std::optional<platform::Error>& e) {
            // Each call adds to exactly one list. When there is an error, whatever parameters come
            // with it are ignored.
            if (e) {
                errors.push_back(e->code);
            } else {
                params.push_back(p);
            }
        };
    }
};

class DeepLinkTest : public ServicesTest {
  protected:
    DeepLinkStandIn& links() { return services().deepLink(); }
    LinkLog log;
};

TEST_F(DeepLinkTest, SessionStartAnswersOnceWithTheLaunchLink) {
    links().sessionAnswers().enqueue(
        Answer<nlohmann::json>::success({{"$control", {{"view", "detail"}}}, {"a", 1}, {"b", 2}}));
    links().initSession({{"url", "qvapp://x"}}, true, log.handler());
    EXPECT_TRUE(log.params.empty());
    runLoop();
    // The second turn would bring out a launch link delivered twice; the size check expects one.
    runLoop();
    ASSERT_EQ(log.params.size(), 1u);
    EXPECT_EQ(log.params[0]["$control"]["view"], "detail");
    EXPECT_EQ(links().lastCall("initSession")->args["automaticallyDisplayDeepLinkController"],
              true);
}

TEST_F(DeepLinkTest, InjectedLinksAndErrorsReachTheHandler) {
    // With nothing scripted, the session start still calls the handler once, with an empty object.
    // That answer takes index 0, so the link injected below is at index 1.
    links().initSession(nlohmann::json::object(), true, log.handler());
    runLoop();
    ASSERT_EQ(log.params.size(), 1u);
    EXPECT_TRUE(log.params[0].empty()) << "no launch link";

    links().openLink({{"$control", {{"view", "h5"}, {"url", "https://example.com"}}}});
    // Reaches the same handler through its error argument: params grows from 1 to 2 for the link
    // alone, and errors gets the 3.
    links().failLink(serviceError(kDeepLinkErrorDomain, 3, "resolve failed"));
    runLoop();
    ASSERT_EQ(log.params.size(), 2u);
    EXPECT_EQ(log.params[1]["$control"]["url"], "https://example.com");
    EXPECT_EQ(log.errors, std::vector<long>{3});
}

TEST_F(DeepLinkTest, URLsTheServiceTakesAreResolvedThroughTheHandler) {
    links().initSession(nlohmann::json::object(), true, log.handler());
    runLoop();
    links().linkAnswers().enqueue(
        Answer<nlohmann::json>::success({{"$control", {{"view", "event"}}}}));
    // The return value says at once that the service takes the URL; the resolved parameters follow
    // through the session's handler when the loop runs.
    EXPECT_TRUE(links().handleURL("qvapp://open?click_id=abc"));
    runLoop();
    ASSERT_EQ(log.params.size(), 2u);
    EXPECT_EQ(log.params[1]["$control"]["view"], "event");

    // Once URLs are refused the call returns false and params stays at 2; a link resolved all the
    // same would make it 3.
    links().setTakesURLs(false);
    EXPECT_FALSE(links().continueUserActivity("https://lkme.cc/x"));
    runLoop();
    EXPECT_EQ(log.params.size(), 2u);
}

TEST_F(DeepLinkTest, NothingArrivesWithoutASession) {
    links().openLink({{"$control", {{"view", "event"}}}});
    runLoop();
    links().initSession(nlohmann::json::object(), true, log.handler());
    // The session's own answer is still queued, so the reset drops that too: not even the empty
    // "no launch link" call arrives.
    services().reset();
    runLoop();
    EXPECT_TRUE(log.params.empty());
}

}  // namespace
