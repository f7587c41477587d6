// The SMS-up login: the message request, the SMS composer, the status polling on the
// manual clock against qv-server, and every way a run ends.

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVLogin/Model/QVLoginBuilder.h"
#include "QVLogin/QVMessageLogin/QVMessageLoginRequests.h"
#include "platform/foundation/ProcessState.h"
#include "server/routes/LoginSmsRoutes.h"
#include "tests/app/QVLogin/QVSecondRegistTestFixture.h"

namespace {

using platform::services::Answer;
using platform::services::NoValue;

// Two ways into a run are used here. Tests that check the screen's reaction open step two and tap
// its SMS-up button; tests that check the bare results call startRun(), which goes straight to the
// manager and collects the block's calls in results_.
class QVMessageLoginTest : public QVSecondRegistTest {
  protected:
    // One call of the result block, flattened for comparison: message is "" when the call carried
    // no error.
    struct Result {
        long type;
        std::string message;
        bool hasLoginInfo;
    };

    // A run on a plain screen of the login flow whose results are recorded.
    void startRun() {
        host_ = platform::ui::ViewController::make<QVBaseViewController>();
        flow_ = platform::ui::ViewController::make<QVNavigationController>(host_);
        root_->presentViewController(flow_, false);
        // Lets the work queued by the presentation run before the manager is handed the host
        // screen.
        platform::RunLoop::main().runUntilIdle();
        // The block captures the fixture and appends to results_, so a run must not outlive the
        // test that started it.
        QVMessageLoginMgr::shareInstance()->handleMessageLoginEvent(
            host_, kPhone,
            [this](QVMessageLoginResultType type, const std::optional<QVLoginInfo>& info,
                   const std::optional<platform::Error>& error) {
                results_.push_back({type, error ? error->message : "", info.has_value()});
                // The error code is the same for the failures reported here; what tells them apart
                // is the type and the message.
                if (error) {
                    EXPECT_EQ(error->code, KQVMessageLoginErrorCode);
                }
            });
    }
    // The message has arrived, the composer answered, and the first check went out and came
    // back.
    void untilPolling() {
        // The order matters: the message reply brings up the composer, the turn of the loop
        // delivers its answer, and then 0.1 s on the manual clock sends the first check. A failing
        // ASSERT in here leaves this helper, not the calling test.
        ASSERT_TRUE(waitForReplies());
        platform::RunLoop::main().runUntilIdle();
        advance(0.1);
        ASSERT_TRUE(waitForReplies());
    }
    // Gives "" both when the manager has no toast and when it has one that is not on screen, so a
    // test comparing with "" accepts either.
    std::string managerToastText() const {
        auto mgr = QVMessageLoginMgr::shareInstance();
        if (!mgr->hasToastView()) return "";
        auto toast = mgr->toastView();
        return toast->superview() ? toast->text() : "";
    }

    std::shared_ptr<QVBaseViewController> host_;
    std::vector<Result> results_;
};

TEST_F(QVMessageLoginTest, StepTwoLogsInOnceTheServerHasReceivedTheText) {
    auto& server = startServer();
    openStepTwo();
    // The countdown starts 1.5 s after the screen opens, and 16 s of its 30 leave 14, the second
    // at which the SMS-up button appears.
    advance(1.5 + 16);
    ASSERT_FALSE(messageLoginButton()->isHidden());
    ASSERT_FALSE(driver().tap(messageLoginButton()));
    ASSERT_TRUE(waitForReplies());

    auto& composer = platform::services::Services::shared().smsComposer();
    // The reply may still be on its way on a slow machine.
    // What the run saw, should the composer never come.
    auto seen = [&] {
        // gtest evaluates a streamed message when its assertion fails, so this text describes the
        // state at the moment the wait gave up, not at the tap.
        std::string said = "toast \"" + toastText() + "\", alert \"" +
                           (alert() ? alert()->message() : std::string()) + "\"";
        for (const auto& r : server.core().requests())
            if (r.path == "/app/loadLoginSms")
                said += ", loadLoginSms answered " + std::to_string(r.httpStatus) + " error " +
                        std::to_string(r.error);
        return said;
    };
    ASSERT_TRUE(waitFor([&] { return composer.shownRequest().has_value(); })) << seen();
    auto shown = composer.shownRequest();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->recipients, std::vector<std::string>{qvserver::kLoginSmsServiceNumber});
    // value_or("-") makes a server without a pending message show up as a plain mismatch instead
    // of reading an empty optional.
    EXPECT_EQ(shown->body, qvserver::pendingLoginSmsMessage(server.core(), kPhone).value_or("-"));

    // Sent: polling starts 0.1 s later, one request at a time, 1 s after each "not yet".
    platform::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(composer.isShowing());
    // Still zero before the clock moves: the first check waits for its 0.1 s even though the
    // composer has already closed.
    EXPECT_EQ(requestsTo(server, "v2/checkLoginSmsStatus"), 0);
    advance(0.1);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(requestsTo(server, "v2/checkLoginSmsStatus"), 1);
    EXPECT_EQ(managerToastText(), "正在登录");
    // The reply has to be in before the clock moves, because the next wait is counted from it. One
    // second then brings exactly one more check, from 1 to 2.
    advance(1.0);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(requestsTo(server, "v2/checkLoginSmsStatus"), 2);
    EXPECT_FALSE(QVUserAccount::sharedUserAccount().isLoginned());

    // A text to another number or with other words does not count.
    EXPECT_FALSE(qvserver::receiveLoginSms(server.core(), kPhone, "10086", shown->body));
    EXPECT_FALSE(qvserver::receiveLoginSms(server.core(), kPhone, qvserver::kLoginSmsServiceNumber,
                                           "hello"));
    // The two refused texts must leave the attempt pending, since the right text for the same
    // phone is still accepted here.
    ASSERT_TRUE(qvserver::receiveLoginSms(server.core(), kPhone, qvserver::kLoginSmsServiceNumber,
                                          shown->body));
    advance(1.0);
    ASSERT_TRUE(waitForReplies());
    // Time for what follows the login reply: the gesture set-up is shown in a later turn of the
    // loop, not by the reply itself.
    advance(1);
    EXPECT_TRUE(QVUserAccount::sharedUserAccount().isLoginned());
    EXPECT_EQ(QVUserAccount::sharedUserAccount().phoneNumber(), kPhone);
    // The opposite of the test below, which expects true once a run has given up.
    EXPECT_FALSE(screen_->verifyCodeTextFieldResponderStatus());
    EXPECT_FALSE(QVMessageLoginMgr::shareInstance()->isPolling());
    EXPECT_EQ(managerToastText(), "");
    EXPECT_TRUE(gestureSetUpShown());
}

TEST_F(QVMessageLoginTest, PollingGivesUpAtTheFirstTickAfterThirtySeconds) {
    auto& server = startServer();
    openStepTwo();
    advance(1.5 + 16);
    ASSERT_FALSE(driver().tap(messageLoginButton()));
    ASSERT_TRUE(waitForReplies());
    platform::RunLoop::main().runUntilIdle();
    advance(0.1);
    // After pass n the polling has lasted n seconds. At 30 the limit is reached but not exceeded,
    // so the run is still alive; the 31st second, after the loop, ends it.
    for (int second = 1; second <= 30; ++second) {
        // Replies travel in real time while the waits run on the manual clock. Moving the clock
        // before a reply is in would skip a check and spoil the count below.
        ASSERT_TRUE(waitForReplies());
        advance(1);
        EXPECT_TRUE(QVMessageLoginMgr::shareInstance()->isPolling()) << second;
    }
    ASSERT_TRUE(waitForReplies());
    advance(1);  // the first tick above 30 s
    EXPECT_FALSE(QVMessageLoginMgr::shareInstance()->isPolling());
    EXPECT_EQ(toastText(), "登录失败，请稍后再试！");
    EXPECT_TRUE(screen_->verifyCodeTextFieldResponderStatus());
    // Every check went out, none dropped as a repeat of the one before.
    EXPECT_GE(requestsTo(server, "v2/checkLoginSmsStatus"), 30);
    const int asked = requestsTo(server, "v2/checkLoginSmsStatus");
    // Five times the polling interval, so a timer left behind would show up as a higher count.
    advance(5);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(requestsTo(server, "v2/checkLoginSmsStatus"), asked);
    EXPECT_FALSE(QVUserAccount::sharedUserAccount().isLoginned());
}

// A table of endings, each run through the manager from a fresh state. It checks the reported
// results, whether polling was reached, and that nothing follows later.
TEST_F(QVMessageLoginTest, EveryEndingReportsOnceWithItsTextAndKind) {
    auto& composer = platform::services::Services::shared().smsComposer();
    struct Case {
        std::string name;
        // Runs before the login starts, because a fault on the message request or a queued
        // composer answer must be in place by then. Null means the run starts undisturbed.
        std::function<void(QVTestServer&)> arrange;
        // After the composer: the server's side of the check.
        std::function<void(QVTestServer&)> whilePolling;
        // The complete list of results as type and message. An empty list means the run must end
        // silently.
        std::vector<std::pair<long, std::string>> expected;
        // Whether at least one status check reached the server; the exact number is not compared.
        bool polls;
    };
    qvserver::Fault loadError;
    loadError.kind = qvserver::Fault::Kind::Error;
    loadError.errorCode = -3000;
    loadError.message = "短信登录暂停服务";
    loadError.path = "loadLoginSms";
    // The copies keep what they do not set: kicked is still of kind Error, and otherType below
    // still aims at loadLoginSms with only its kind changed.
    qvserver::Fault kicked = loadError;
    kicked.errorCode = -20401;
    kicked.message = "您的登录已失效";
    kicked.path = "v2/checkLoginSmsStatus";
    qvserver::Fault otherType = loadError;
    otherType.kind = qvserver::Fault::Kind::Garbage;

    // Network and server failures are expected as type 0, a missing or failed composer as type 1.
    // A cancelled composer, an unreadable message reply and an ended session report nothing. The
    // lambdas refer to the composer and the faults above by reference.
    const std::vector<Case> cases = {
        {"no network",
         [](QVTestServer&) { platform::HttpClient::setOffline(true); },
         nullptr,
         {{0, KQVNetErrorMessage}},
         false},
        {"cannot send text",
         [&](QVTestServer&) { composer.setCanSendText(false); },
         nullptr,
         {{1, "设备没有短信功能"}},
         false},
        {"composer failed",
         [&](QVTestServer&) { composer.answers().enqueue(Answer<NoValue>::failure({})); },
         nullptr,
         {{1, "短信发送失败"}},
         false},
        {"composer cancelled",
         [&](QVTestServer&) { composer.answers().enqueue(Answer<NoValue>::cancel()); },
         nullptr,
         {},
         false},
        {"server error on the message",
         [&](QVTestServer& s) { s.injectFault(loadError); },
         nullptr,
         {{0, "短信登录暂停服务"}},
         false},
        {"unreadable message reply",
         [&](QVTestServer& s) { s.injectFault(otherType); },
         nullptr,
         {},
         false},
        {"refused with a reason",
         nullptr,
         [](QVTestServer& s) {
             // The reason given here must reach the block word for word; the next case leaves it
             // empty and gets the general text instead.
             qvserver::refuseLoginSms(s.core(), kPhone, "该号码暂不支持短信登录");
         },
         {{0, "该号码暂不支持短信登录"}},
         true},
        {"refused without a reason",
         nullptr,
         [](QVTestServer& s) { qvserver::refuseLoginSms(s.core(), kPhone, ""); },
         {{0, "短信登录失败"}},
         true},
        {"session ended while asking",
         nullptr,
         [&](QVTestServer& s) { s.injectFault(kicked); },
         {},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case arranged, so it has to come before c.arrange. The composer
        // reference taken at the top is used across this call, so the test relies on reset()
        // keeping that object.
        platform::services::Services::shared().reset();
        platform::HttpClient::setOffline(false);
        // The manager is a shared instance; without this a case would start with the state left by
        // the one before.
        platform::ProcessState::resetInstance("QVMessageLoginMgr");
        results_.clear();
        auto& server = startServer();
        if (c.arrange) c.arrange(server);
        startRun();
        ASSERT_TRUE(waitForReplies());
        platform::RunLoop::main().runUntilIdle();
        // Also done for cases that should not poll: a check sent by mistake would go out here and
        // be counted.
        advance(0.1);
        ASSERT_TRUE(waitForReplies());
        if (c.whilePolling) {
            // The first check has already been answered "not yet", so it is the second one, a
            // second later, that meets the change.
            c.whilePolling(server);
            advance(1.0);
            ASSERT_TRUE(waitForReplies());
        }
        platform::HttpClient::setOffline(false);
        std::vector<std::pair<long, std::string>> got;
        for (const auto& r : results_) {
            got.emplace_back(r.type, r.message);
            EXPECT_FALSE(r.hasLoginInfo);
        }
        // Comparing whole lists catches a missing result as well as a doubled one.
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(requestsTo(server, "v2/checkLoginSmsStatus") > 0, c.polls);
        // Whatever ended the run, nothing of it is left running or reports later.
        EXPECT_FALSE(QVMessageLoginMgr::shareInstance()->isPolling());
        EXPECT_EQ(managerToastText(), "");
        // Longer than the 30 s limit, so a run still alive would report its timeout now and
        // results_ would grow.
        advance(31);
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(results_.size(), c.expected.size());
        root_->dismissViewControllerAnimated(false);
        platform::RunLoop::main().runUntilIdle();
        // The next case starts its own server, free of this one's faults and request log. The
        // server reference is not to be used past this point.
        server_.reset();
    }
}

TEST_F(QVMessageLoginTest, StepTwoGoingAwayEndsItsSmsUpLogin) {
    auto& server = startServer();
    openStepTwo();
    advance(1.5 + 16);
    ASSERT_FALSE(driver().tap(messageLoginButton()));
    untilPolling();
    ASSERT_TRUE(QVMessageLoginMgr::shareInstance()->isPolling());
    root_->dismissViewControllerAnimated(false);
    platform::RunLoop::main().runUntilIdle();
    // The fixture's own pointers would keep the dismissed screen alive, and the test is about what
    // happens once it is gone.
    flow_.reset();
    screen_.reset();
    advance(2);  // the delayed focus of the screen has run; nothing holds it now
    EXPECT_FALSE(QVMessageLoginMgr::shareInstance()->isPolling());
    const int asked = requestsTo(server, "v2/checkLoginSmsStatus");
    // Covers both the 1 s interval and the 30 s limit, so neither another check nor a late timeout
    // can hide.
    advance(40);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(requestsTo(server, "v2/checkLoginSmsStatus"), asked);
}

TEST_F(QVMessageLoginTest, ClosingTheLoadingToastStopsAtOnceWithoutAResult) {
    auto& server = startServer();
    startRun();
    untilPolling();
    ASSERT_EQ(managerToastText(), "正在登录");
    auto toast = QVMessageLoginMgr::shareInstance()->toastView();
    toast->handleCancelEvent(toast->closeButton());
    EXPECT_FALSE(QVMessageLoginMgr::shareInstance()->isPolling());
    EXPECT_EQ(managerToastText(), "");
    const int asked = requestsTo(server, "v2/checkLoginSmsStatus");
    advance(40);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(requestsTo(server, "v2/checkLoginSmsStatus"), asked);
    // Closing the toast is the user's own choice, so not even an error is reported.
    EXPECT_TRUE(results_.empty());

    // A new run works again, and its toast can be closed again.
    startRun();
    untilPolling();
    ASSERT_EQ(managerToastText(), "正在登录");
    // This is the toast fetched during the first run, so closing it must still reach the manager
    // after it has been closed once.
    toast->handleCancelEvent(toast->closeButton());
    EXPECT_FALSE(QVMessageLoginMgr::shareInstance()->isPolling());
}

TEST_F(QVMessageLoginTest, TheStatusCheckIsSignedAndTheServerChecksIt) {
    auto& server = startServer();
    startRun();
    untilPolling();
    auto last = server.lastRequest();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->path, "/app/v2/checkLoginSmsStatus");
    // Taken from the request itself, so the expected sign covers the same code the client sent.
    // The "" default lets a missing field fail the next line.
    const std::string smsCode = last->params.value("smsCode", "");
    ASSERT_FALSE(smsCode.empty());
    EXPECT_EQ(last->params.value("sign", ""), QVLoginBuilder::loginSign(kPhone, smsCode));
    EXPECT_EQ(last->error, 0);

    // The same check with a sign over another code is refused, and so the attempt cannot be
    // polled by someone who only knows the number.
    auto builder = QVCheckLoginSmsStatusBuilder::jsonBuilderWithSelfClass();
    builder->buildPostData(kPhone, smsCode);
    std::string body = builder->postData();
    const std::string goodSign = "sign=" + QVLoginBuilder::loginSign(kPhone, smsCode);
    // The sign is the sole difference from a good request. Were it not found, find() would give
    // npos and replace() would throw, so an unaltered body cannot slip through.
    body.replace(body.find(goodSign), goodSign.size(),
                 "sign=" + QVLoginBuilder::loginSign(kPhone, "000000"));
    // No delegate receives the reply; the outcome is read from the server's log.
    auto item = QVConnectionItem::connectionItem(builder->requestURL(), body,
                                                 std::weak_ptr<QVConnectionItemDelegate>());
    item->setConnectionType(QVConnectionTypeCheckLoginSmsStatus);
    item->setIsLimitTime(false);
    QVNetInterface::sharedNetInterface().addConnectionItem(item);
    ASSERT_TRUE(waitForReplies());
    // The manual clock has stood still since untilPolling(), so the manager has sent no check of
    // its own in between and the last request is the altered one.
    EXPECT_EQ(server.lastRequest()->error, KQVErrorCodeBadRequest);
}

}  // namespace
