// Face verification, card OCR, device fingerprint, chat, analytics, monitoring, SMS composer
// and the rating prompt.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "tests/support/QVLoopbackWait.h"

using namespace platform::services;
using svc_test::ServicesTest;

namespace {

// Takes the kits through start, scripted answer and end, checking which callback fires, in what
// order and how often. A test usually queues an answer, makes the call and turns the main loop,
// because results for a delegate, overlay or completion arrive from the loop. FaceScreen and
// ScanOverlay play the app's side of the two camera flows, and their event lists show the order in
// which the kit calls them. Kits that keep a state, such as fingerprint, chat and analytics, are
// checked before and after their start. Apart from the colour parsing, the tests share the
// services that the fixture resets.
struct FaceScreen : FaceVerificationDelegate {
    std::vector<std::string> events;
    std::vector<FaceVerifyResult> results;
    // An int behind a pointer is enough for a screen: the tests care whether it is there, not what
    // it holds.
    PresentingScreen screen = std::make_shared<int>(0);
    PresentingScreen presentingScreenForFaceVerify() override {
        events.push_back("present");
        return screen;
    }
    FaceVerifyExternalParams externalParamsForFaceVerify() override {
        events.push_back("params");
        // The start test compares lastExternalParams() with these same flags, so the delegate's
        // choice has to reach the kit unchanged.
        return FaceVerifyExternalParams{false, false, true};
    }
    void faceVerifyDidFinish(const FaceVerifyResult& r) override {
        events.push_back("finish");
        results.push_back(r);
    }
};

class FaceTest : public ServicesTest {
  protected:
    void SetUp() override {
        // Goes first because it resets the services; the delegate is registered on the fresh kit.
        ServicesTest::SetUp();
        kit().setDelegate(screen);
    }
    FaceVerificationStandIn& kit() { return services().faceVerification(); }
    // A complete order that the kit accepts. The bad-order test copies it and empties a single
    // field.
    static FaceVerifyStartRequest order() {
        return FaceVerifyStartRequest{
            "api-user", "nonce-1", "sign-1", "app-1", {"张三", "110101199001011234", "T-100", "01"},
            "1.0.0",    0};
    }
    // Both outcomes are logged in the screen's own event list, next to the delegate's calls, so
    // one vector shows how they interleave. The lambdas go through the screen member when they
    // run, so it must still be set by then.
    void start() {
        kit().start(
            order(), [this] { screen->events.push_back("started"); },
            [this](const platform::Error& e) {
                screen->events.push_back("failed");
                failures.push_back(e);
            });
    }
    std::shared_ptr<FaceScreen> screen = std::make_shared<FaceScreen>();
    std::vector<platform::Error> failures;
};

TEST_F(FaceTest, AStartAsksTheDelegateThenFinishesWithTheConfiguredResult) {
    // The first field is the result code: 1 comes back as FaceVerifyPassedForReview.
    kit().answers().enqueue(Answer<FaceVerifyResult>::success({1, "fc", "review", "sg"}));
    start();
    EXPECT_TRUE(screen->events.empty());
    runLoop();
    // A second turn of the loop, so that a finish reported twice would show up as an extra event.
    runLoop();
    EXPECT_EQ(screen->events, (std::vector<std::string>{"present", "params", "started", "finish"}));
    EXPECT_EQ(screen->results[0].resultCode, FaceVerifyPassedForReview);
    EXPECT_EQ(kit().lastExternalParams(), (FaceVerifyExternalParams{false, false, true}));
    auto call = kit().lastCall("start");
    EXPECT_EQ(call->args["userInfo"]["orderNo"], "T-100");
    EXPECT_EQ(call->args["apiVersion"], "1.0.0");
}

TEST_F(FaceTest, CancelFinishesWithTheCancelCodeAndFailureOnlyCallsFailure) {
    kit().answers().enqueue(Answer<FaceVerifyResult>::cancel());
    kit().answers().enqueue(
        Answer<FaceVerifyResult>::failure(serviceError(kFaceVerifyErrorDomain, 7, "network")));
    start();
    start();
    runLoop();
    // The two starts take the two answers in order. The cancelled one still runs through "started"
    // and ends in "finish", with the cancel code in its result. The failing one adds "failed"
    // alone: the delegate is asked for neither a screen nor parameters.
    EXPECT_EQ(screen->events,
              (std::vector<std::string>{"present", "params", "started", "finish", "failed"}));
    EXPECT_EQ(screen->results[0].resultCode, FaceVerifyUserCancelled);
    EXPECT_EQ(failures[0].code, 7);
}

TEST_F(FaceTest, NoDelegateOrABadOrderMakesTheStartFail) {
    FaceVerifyStartRequest bad = order();
    // The delegate is still in place for this start, so its failure comes from the missing order
    // number and not from a missing screen.
    bad.userInfo.orderNo.clear();
    kit().start(
        bad, [this] { screen->events.push_back("started"); },
        [this](const platform::Error& e) { failures.push_back(e); });
    screen.reset();  // the screen went away before the kit answered
    // Passes its own callbacks instead of using start(), whose lambdas would go through the screen
    // pointer that is now null.
    kit().start(
        order(), [] { ADD_FAILURE() << "started without a screen"; },
        [this](const platform::Error& e) { failures.push_back(e); });
    runLoop();
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].domain, kFaceVerifyErrorDomain);
}

// With a verdict channel, the vendor reports its verdict before the screen hears the end: as
// the check ended (0 and 1 pass), or as a test tells it; a cancelled check is not reported.
// Nothing listens on the channel here: a report that fails still lets the check end.
TEST_F(FaceTest, TheVendorReportsItsVerdictBeforeTheScreenHearsTheEnd) {
    using Verdict = FaceVerificationStandIn::VendorVerdict;
    struct Case {
        const char* name;
        Answer<FaceVerifyResult> answer;
        Verdict vendor;
        // The value of "passed" expected in the report. nullopt expects no report at all, which
        // differs from a report of false.
        std::optional<bool> reported;
    };
    const std::vector<Case> cases = {
        {"passed", Answer<FaceVerifyResult>::success({0, "", "", ""}), Verdict::AsTheCheckEnded,
         true},
        {"passed for review", Answer<FaceVerifyResult>::success({1, "", "", ""}),
         Verdict::AsTheCheckEnded, true},
        {"not passed", Answer<FaceVerifyResult>::success({2, "", "", ""}), Verdict::AsTheCheckEnded,
         false},
        {"the phone says passed, the vendor not",
         Answer<FaceVerifyResult>::success({0, "", "", ""}), Verdict::NotPassed, false},
        {"the vendor stays silent", Answer<FaceVerifyResult>::success({0, "", "", ""}),
         Verdict::Silent, std::nullopt},
        {"cancelled", Answer<FaceVerifyResult>::cancel(), Verdict::AsTheCheckEnded, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The wait below ends when the last event is "finish", so the one left by the previous
        // case has to go first.
        screen->events.clear();
        // The services are not reset between cases, so the call count keeps growing and each case
        // measures from its own starting point.
        const auto before = kit().callCount("vendorVerdict");
        kit().setVerdictChannel("http://127.0.0.1:1/_vendor/face/verdict", "key");
        kit().setNextVendorVerdict(c.vendor);
        kit().answers().enqueue(c.answer);
        start();
        // The report is an HTTP call, so the end of the check has to wait for its outcome; this
        // keeps the loop turning until the screen hears "finish".
        ASSERT_TRUE(qvRunLoopUntil(
            [&] { return !screen->events.empty() && screen->events.back() == "finish"; }));
        // Asks whether a report is expected, not whether it passed: "not passed" holds false and
        // still adds 1, while "cancelled" holds nullopt and adds 0.
        ASSERT_EQ(kit().callCount("vendorVerdict"), before + (c.reported ? 1 : 0));
        if (c.reported) {
            EXPECT_EQ(kit().lastCall("vendorVerdict")->args["passed"], *c.reported);
            EXPECT_EQ(kit().lastCall("vendorVerdict")->args["orderNo"], "T-100");
        }
    }
}

struct ScanOverlay : BankCardOcrOverlay {
    // Set by the fixture's SetUp(), and needed before a card is recognised, because
    // recognitionCompleted() calls through it.
    BankCardOcrStandIn* kit = nullptr;
    std::vector<std::string> events;
    std::vector<std::string> cards;
    OcrRect guideRectForOrientation(int) override {
        events.push_back("guide");
        // The same rectangle whatever the orientation, so that the test can find it again in
        // lastGuideRect().
        return OcrRect{20, 217, 335, 211.2};
    }
    void refreshForOrientation(int code) override {
        events.push_back("refresh " + std::to_string(code));
    }
    void recognitionCompleted(const BankCardOcrResult& r) override {
        // Closing the camera is the overlay's job, and it happens inside the kit's own callback.
        // The card number is read afterwards, so the result has to stay valid through the
        // dismissal.
        kit->dismissCameraScreen(false);
        cards.push_back(r.cardNumber);
    }
};

class OcrTest : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        overlay->kit = &kit();
    }
    BankCardOcrStandIn& kit() { return services().bankCardOcr(); }
    // Kept out of SetUp() so that a test can also try a start with nothing bound.
    void prepare() {
        kit().bindPresentingScreen(screen);
        kit().setHandlesNavigationBar(false);
        kit().setCustomOverlay(overlay);
    }
    PresentingScreen screen = std::make_shared<int>(0);
    std::shared_ptr<ScanOverlay> overlay = std::make_shared<ScanOverlay>();
};

TEST_F(OcrTest, ARecognisedCardReachesTheOverlayOnce) {
    prepare();
    kit().recognitionAnswers().enqueue(
        Answer<BankCardOcrResult>::success({"6217000010002000300", "建设银行", {}}));
    // nullopt means that no error stopped the start. The camera shows at once, while the card
    // waits for the loop.
    EXPECT_EQ(kit().startRecognitionFromCamera(), std::nullopt);
    EXPECT_TRUE(kit().isCameraScreenShowing());
    EXPECT_TRUE(overlay->cards.empty());
    runLoop();
    runLoop();
    // The overlay is told the orientation first and asked for its guide rectangle second, once
    // each, even after two turns of the loop.
    EXPECT_EQ(overlay->events, (std::vector<std::string>{"refresh 1", "guide"}));
    EXPECT_EQ(overlay->cards, std::vector<std::string>{"6217000010002000300"});
    EXPECT_EQ(kit().lastGuideRect(), (OcrRect{20, 217, 335, 211.2}));
    EXPECT_FALSE(kit().isCameraScreenShowing());
    EXPECT_EQ(kit().lastCall("dismissCameraScreen")->args["animated"], false);
}

TEST_F(OcrTest, StartFailsWithoutCameraScreenOrOverlay) {
    EXPECT_TRUE(kit().startRecognitionFromCamera().has_value()) << "nothing bound";
    prepare();
    kit().setCameraAvailable(false);
    EXPECT_TRUE(kit().startRecognitionFromCamera().has_value());
    // Puts the camera back, so that the next failure is due to the screen alone. The kit does not
    // keep the screen alive, so dropping the fixture's pointer is enough.
    kit().setCameraAvailable(true);
    screen.reset();
    EXPECT_TRUE(kit().startRecognitionFromCamera().has_value()) << "the screen has gone";
    runLoop();
    EXPECT_TRUE(overlay->events.empty());
}

TEST_F(OcrTest, BackBeforeTheResultDropsItAndAFailedReadNeverCompletes) {
    prepare();
    // Holds the result back, which makes room for the user's "back" between the start and the
    // answer.
    kit().setHoldsAnswers(true);
    ASSERT_EQ(kit().startRecognitionFromCamera(), std::nullopt);
    kit().setTorchOn(true);
    EXPECT_TRUE(kit().isTorchOn());
    kit().dismissCameraScreen(true);  // the overlay's back button
    EXPECT_FALSE(kit().isTorchOn());
    // The answer is let go only after the dismissal, which has already put the torch out; with no
    // camera screen left, no card reaches the overlay.
    kit().releaseAllAnswers();
    runLoop();
    EXPECT_TRUE(overlay->cards.empty());

    kit().setHoldsAnswers(false);
    kit().recognitionAnswers().enqueue(Answer<BankCardOcrResult>::cancel());
    ASSERT_EQ(kit().startRecognitionFromCamera(), std::nullopt);
    runLoop();
    EXPECT_TRUE(overlay->cards.empty());
    // A read that ends without a card leaves the camera up, since the overlay closes it only in
    // recognitionCompleted().
    EXPECT_TRUE(kit().isCameraScreenShowing());
}

TEST_F(ServicesTest, FingerprintIsUninitUntilItsStartAnswers) {
    auto& fp = services().deviceFingerprint();
    EXPECT_EQ(fp.getInitStatus(), kFingerprintStatusUninit);
    fp.startAnswers().enqueue(Answer<std::string>::success("BOX-1"));
    fp.initWithOptions({{"allowd", "allowd"}, {"partner", "tolvar"}});
    // The start only begins here: status and device info change when the loop brings its answer.
    EXPECT_EQ(fp.getInitStatus(), kFingerprintStatusUninit);
    EXPECT_EQ(fp.getDeviceInfo(), std::nullopt);
    runLoop();
    EXPECT_EQ(fp.getInitStatus(), kFingerprintStatusSuccessful);
    EXPECT_EQ(fp.getDeviceInfo(), "BOX-1");
    EXPECT_EQ(fp.lastCall("initWithOptions")->args["options"]["partner"], "tolvar");

    // The start has succeeded, yet both getters now give nullopt. For the status that is a third
    // case, distinct from the Uninit value.
    fp.setRaises(true);
    EXPECT_EQ(fp.getInitStatus(), std::nullopt);
    EXPECT_EQ(fp.getDeviceInfo(), std::nullopt);
}

TEST_F(ServicesTest, AFingerprintStartThatFailsStaysUninit) {
    auto& fp = services().deviceFingerprint();
    fp.startAnswers().enqueue(
        Answer<std::string>::failure(serviceError("fingerprint", 1, "no network")));
    fp.initWithOptions(nlohmann::json::object());
    runLoop();
    // A failed start looks the same as one not made yet: Uninit and no device info, so the status
    // alone cannot tell them apart.
    EXPECT_EQ(fp.getInitStatus(), kFingerprintStatusUninit);
    EXPECT_EQ(fp.getDeviceInfo(), std::nullopt);
}

TEST_F(ServicesTest, ChatOpensOnlyOnceSetUpAndReportsItsOutcome) {
    auto& chat = services().customerServiceChat();
    ChatOpenRequest request{std::make_shared<ChatStyle>(), "智能小橙", ChatPresentation::Push,
                            "QVTradeResultFailViewController"};
    std::vector<std::optional<platform::Error>> outcomes;
    // An outcome that holds a value is an error; nullopt means that the chat opened.
    auto record = [&](const std::optional<platform::Error>& e) { outcomes.push_back(e); };

    chat.showChat(request, record);
    runLoop();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].has_value()) << "a kit never set up cannot open";
    EXPECT_FALSE(chat.isChatShowing());

    chat.initWithOrganization({"chat.example.com", std::string(32, 'a'), std::string(16, 'b')},
                              {"12345"});
    // One answer for two requests: the first takes the cancel and reports an error as outcomes[1],
    // the second has nothing scripted and opens, giving nullopt as outcomes[2].
    chat.openAnswers().enqueue(Answer<NoValue>::cancel());
    chat.showChat(request, record);
    chat.showChat(request, record);
    runLoop();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_TRUE(outcomes[1].has_value());
    EXPECT_FALSE(outcomes[2].has_value());
    EXPECT_TRUE(chat.isChatShowing());
    EXPECT_EQ(chat.shownChat()->robotNavigationTitle, "智能小橙");
    chat.closeChat();
    EXPECT_FALSE(chat.isChatShowing());
}

TEST(ChatStyleTest, ColorFromHex) {
    // The leading hash is optional, either letter case works, and the alpha byte is filled in as
    // FF: "c3cdd4" gives 0xFFC3CDD4.
    EXPECT_EQ(ChatStyle::colorFromHex("#313F48"), 0xFF313F48u);
    EXPECT_EQ(ChatStyle::colorFromHex("c3cdd4"), 0xFFC3CDD4u);
    // Five digits are one too few. The next string has six characters after its hash, so it is the
    // G and the space that get it refused.
    EXPECT_EQ(ChatStyle::colorFromHex("#31F48"), std::nullopt);
    EXPECT_EQ(ChatStyle::colorFromHex("#31G F4"), std::nullopt);
}

TEST_F(ServicesTest, AnalyticsAcceptsEventsOnlyInAStartedSession) {
    auto& kit = services().appAnalytics();
    // Sent before any session, so it is recorded as a call but stays out of acceptedEventIds().
    kit.trackEvent("open001");
    kit.adTrackingInit("CPA", "AppStore");
    kit.sessionStarted("APPID", "AppStore");
    kit.trackEvent("buy019", "content-1");
    kit.trackEvent("share01001");
    kit.adTrackingOnLogin("u1");
    EXPECT_EQ(kit.acceptedEventIds(), (std::vector<std::string>{"buy019", "share01001"}));
    // Index 1 and not 0, because the early "open001" counts as a trackEvent call even though it
    // was not accepted.
    EXPECT_EQ(kit.calls("trackEvent")[1].args["label"], "content-1");
    EXPECT_EQ(kit.lastCall("adTrackingOnLogin")->args["accountId"], "u1");

    // Ends the first session and empties its accepted events, so that the empty list below speaks
    // for the failed start.
    kit.reset();
    kit.setStartFails(true);
    kit.sessionStarted("APPID", "AppStore");
    kit.trackEvent("buy019");
    EXPECT_FALSE(kit.isSessionStarted());
    EXPECT_TRUE(kit.acceptedEventIds().empty());
}

TEST_F(ServicesTest, MonitoringStartsOnlyWithATokenAndWhenNotToldToFail) {
    auto& apm = services().performanceMonitor();
    apm.startWithApplicationToken("");
    EXPECT_FALSE(apm.isStarted());
    apm.setStartFails(true);
    apm.startWithApplicationToken("TOKEN");
    EXPECT_FALSE(apm.isStarted());
    apm.setStartFails(false);
    apm.startWithApplicationToken("TOKEN");
    EXPECT_TRUE(apm.isStarted());
    // Refused starts are recorded too: three calls, of which only the last took effect.
    EXPECT_EQ(apm.callCount("startWithApplicationToken"), 3u);
}

TEST_F(ServicesTest, SmsComposerOnADeviceThatCannotTextFailsWithoutShowing) {
    auto& sms = services().smsComposer();
    sms.setCanSendText(false);
    EXPECT_FALSE(sms.canSendText());
    std::vector<MessageComposeResult> results;
    // Nothing is shown, but the completion still gets its one answer, Failed, so a caller waiting
    // for a result is not left hanging.
    sms.present({{"95588"}, "CXZD"}, [&](MessageComposeResult r) { results.push_back(r); });
    EXPECT_FALSE(sms.isShowing());
    runLoop();
    EXPECT_EQ(results, std::vector<MessageComposeResult>{MessageComposeResult::Failed});

    sms.setCanSendText(true);
    sms.present({{"95588"}, "CXZD"}, [&](MessageComposeResult r) { results.push_back(r); });
    EXPECT_TRUE(sms.isShowing());
    runLoop();
    EXPECT_TRUE(sms.isShowing()) << "the app dismisses the composer itself";
    sms.dismiss(true);
    EXPECT_FALSE(sms.isShowing());
    // No answer was scripted for the second composer, so this is the default outcome.
    EXPECT_EQ(results.back(), MessageComposeResult::Sent);
}

TEST_F(ServicesTest, RatingPromptShowsOnlyWhereTheSystemOffersIt) {
    auto& review = services().storeReview();
    review.requestReview();
    review.setShowsPrompt(false);
    review.requestReview();
    review.setAvailable(false);
    EXPECT_FALSE(review.isAvailable());
    review.requestReview();
    // The first request finds both settings untouched and prompts; the second is made with the
    // prompt switched off, the third with the feature unavailable. That makes one prompt for three
    // recorded calls.
    EXPECT_EQ(review.promptsShown(), 1u);
    EXPECT_EQ(review.callCount("requestReview"), 3u);
}

}  // namespace
