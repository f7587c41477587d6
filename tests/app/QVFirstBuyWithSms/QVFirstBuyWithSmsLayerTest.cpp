// The first-purchase SMS layer as the payment manager opens it: the code request on
// showing, the 60 s countdown and its resend guard on the manual clock, each confirm
// outcome reaching the paying page, and the cancel.

#include <gtest/gtest.h>

#include "QVFirstBuyWithSms/Controller/QVFirstBuyWithSmsLayerViewController.h"
#include "QVWireErrorCodes.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "server/Router.h"
#include "server/ServerCore.h"
#include "tests/app/QVPayPassword/QVPaymentTestFixture.h"

namespace {

using platform::ui::ViewController;

constexpr const char* kSendPath = "/app/v1/recharge/sms/send";

class QVFirstBuyWithSmsLayerTest : public QVPaymentTest {
  protected:
    void SetUp() override {
        QVPaymentTest::SetUp();
        // Stand-in answers of the purchase's SMS routes (before any request travels).
        auto& router = server_->core().router();
        using qvserver::Reply;
        using qvserver::RequestContext;
        router.add({.method = "POST",
                    .path = "v1/recharge/sms/send",
                    .auth = qvserver::Auth::Required,
                    .handler = [](RequestContext&) { return Reply::ok(); }});
        router.add({.method = "POST",
                    .path = "v2/recharge/sms/verify",
                    .auth = qvserver::Auth::Required,
                    .handler = [](RequestContext&) {
                        return Reply::ok({{"payToken", "PT-1"}});
                    }});
        for (const char* path : {"v1/recharge/sms/submit", "v1/plan/sevenDay/sms/submit"}) {
            router.add({.method = "POST",
                        .path = path,
                        .auth = qvserver::Auth::Required,
                        .handler = [](RequestContext& ctx) {
                            return Reply::ok({{"tradeStatus", 1},
                                              {"code", ctx.text("smsCode").value_or("")},
                                              {"buyToken", ctx.text("buyToken").value_or("")}});
                        }});
        }
        makeUser();
        screen_ = push(ViewController::make<QVRecordingPaymentScreen>());
        mgr_ = std::make_shared<QVPaymentMgr>();
        mgr_->setDelegate(screen_);
    }

    std::shared_ptr<QVFirstBuyWithSmsLayerViewController> open(QVFirstBuyBusinessType type) {
        auto item = std::make_shared<QVFirstBuyParameterItem>();
        item->businessType = type;
        item->amount = "100.00";
        item->phoneNumber = platform::base64Encode("13800001234");
        item->buyToken = "BT-9";
        mgr_->handleShowFirstBuyWithSmsEvent(item, screen_);
        settle(0.1);
        for (auto& child : screen_->childViewControllers())
            if (auto layer = std::dynamic_pointer_cast<QVFirstBuyWithSmsLayerViewController>(child))
                return layer;
        return nullptr;
    }
    // Waits for the code request's reply and the countdown it starts.
    bool waitForCountdown(const std::shared_ptr<QVFirstBuyWithSmsLayerViewController>& layer) {
        return waitFor([&] { return layer->isCountingDown(); });
    }
    static std::string sendTitle(const QVFirstBuyWithSmsLayerViewController& layer) {
        return layer.sendButton()->titleForState(0).value_or("");
    }
    void confirm(const std::shared_ptr<QVFirstBuyWithSmsLayerViewController>& layer,
                 const std::string& code) {
        layer->inputTextField()->setText(code);
        layer->handleConfirmEvent(nullptr);
    }

    std::shared_ptr<QVRecordingPaymentScreen> screen_;
    std::shared_ptr<QVPaymentMgr> mgr_;
};

// A code request refused, or left without an answer: the layer never says the code went. A
// refusal lets the user ask again; no answer (the code may have gone) counts the server's gap
// first.
TEST_F(QVFirstBuyWithSmsLayerTest, ARefusedOrUnansweredCodeIsNotSaidSent) {
    struct Case {
        qvserver::Fault::Kind kind;
        const char* said;
        bool counts;
    };
    for (const Case& c : {Case{qvserver::Fault::Kind::Error, QVSmsCodeWords::kNotSent, false},
                          Case{qvserver::Fault::Kind::Drop, QVSmsCodeWords::kMaybeSent, true}}) {
        qvserver::Fault fault;
        fault.kind = c.kind;
        fault.path = "v1/recharge/sms/send";
        fault.errorCode = KQVErrorCodeSendCodeRefused;
        fault.message = "验证码获取次数过多，请明天再试";
        server_->core().injectFault(std::move(fault));
        auto layer = open(QVFirstBuyBusinessTypeAddRate);
        ASSERT_TRUE(layer);
        ASSERT_TRUE(waitFor([&] { return layer->phoneNumDescLabel()->text() == c.said; }))
            << layer->phoneNumDescLabel()->text();
        EXPECT_EQ(layer->isCountingDown(), c.counts);
        if (c.counts) {
            EXPECT_EQ(sendTitle(*layer), "10秒");
            platform::RunLoop::main().advance(QVSmsCodeWords::kServerResendGapSeconds);
            EXPECT_TRUE(layer->sendButton()->isEnabled());
        }
        layer->view()->removeFromSuperview();
        layer->removeFromParentViewController();
    }
}

// Shown: a code is asked for at once, the button counts 60, 59 ... 1, then offers a resend.
TEST_F(QVFirstBuyWithSmsLayerTest, CountdownFromSixtyThenResend) {
    auto layer = open(QVFirstBuyBusinessTypeAddRate);
    ASSERT_TRUE(layer);
    ASSERT_TRUE(waitForCountdown(layer));
    EXPECT_EQ(layer->phoneNumDescLabel()->text(), "验证码已发送至13800001234")
        << "said sent once the server answered so";
    EXPECT_EQ(requestsTo(kSendPath).size(), 1u);
    EXPECT_EQ(sendTitle(*layer), "60秒");
    EXPECT_FALSE(layer->sendButton()->isEnabled());
    for (int tick = 1; tick < 60; ++tick) {
        platform::RunLoop::main().advance(1);
        ASSERT_EQ(sendTitle(*layer), std::to_string(60 - tick) + "秒") << tick;
    }
    platform::RunLoop::main().advance(1);
    EXPECT_EQ(sendTitle(*layer), QVFirstBuyWithSmsLayerViewController::kResendTitle);
    EXPECT_TRUE(layer->sendButton()->isEnabled());
    EXPECT_FALSE(layer->isCountingDown());
}

// Away while the countdown runs (the phone suspends the app, no tick comes): the first tick
// on the return shows the time really left, or the resend once it has run out.
TEST_F(QVFirstBuyWithSmsLayerTest, ACountdownLeftWhileAwayCountsTheTimeAway) {
    struct Case {
        double away;
        std::string title;
    };
    for (const Case& c :
         {Case{10, "44秒"}, Case{7200, QVFirstBuyWithSmsLayerViewController::kResendTitle}}) {
        SCOPED_TRACE(c.away);
        auto layer = open(QVFirstBuyBusinessTypeAddRate);
        ASSERT_TRUE(layer && waitForCountdown(layer));
        platform::RunLoop::main().advance(5);
        ASSERT_EQ(sendTitle(*layer), "55秒");
        auto& clock = dynamic_cast<platform::ManualClock&>(platform::RunLoop::main().clock());
        clock.set(clock.now() + c.away);
        platform::RunLoop::main().advance(1);
        EXPECT_EQ(sendTitle(*layer), c.title);
        EXPECT_EQ(layer->sendButton()->isEnabled(), c.away > 60);
        layer->handleCancelEvent(nullptr);
        settle(3);
    }
}

// Showing the layer again while the countdown runs asks nothing; after it ended it asks.
TEST_F(QVFirstBuyWithSmsLayerTest, ReappearingInsideTheCountdownAsksNoNewCode) {
    auto layer = open(QVFirstBuyBusinessTypeAddRate);
    ASSERT_TRUE(layer && waitForCountdown(layer));
    auto cover = ViewController::make<QVBaseViewController>();
    root_->pushViewController(cover, false);
    settle(10);
    root_->popViewControllerAnimated(false);
    settle(1);
    EXPECT_EQ(requestsTo(kSendPath).size(), 1u);
    root_->pushViewController(cover, false);
    settle(55);  // past the end of the countdown
    root_->popViewControllerAnimated(false);
    ASSERT_TRUE(waitFor([&] { return requestsTo(kSendPath).size() == 2; }));
}

// Every way a confirmation ends reaches the paying page, through the payment manager.
TEST_F(QVFirstBuyWithSmsLayerTest, EveryOutcomeReachesThePayingPage) {
    struct Case {
        const char* name;
        QVFirstBuyBusinessType type;
        std::optional<long> confirmError;  // injected on the confirm request
        double waitAfter;
        std::string heard;
        bool closed;
    };
    const std::vector<Case> cases{
        {"verified code", QVFirstBuyBusinessTypeAddRate, std::nullopt, 0, "sms:PT-1:BT-9", true},
        // The purchase goes with the routing check's buy token.
        {"submitted purchase", QVFirstBuyBusinessTypeBuy, std::nullopt, 0,
         R"(firstBuy:{"buyToken":"BT-9")", true},
        {"purchase refused", QVFirstBuyBusinessTypeBuy, -30001, 0, "error:-30001", true},
        {"seven days refused", QVFirstBuyBusinessTypeSevenDays, -30001, 0, "error:-30001", true},
        {"verify refused, layer stays", QVFirstBuyBusinessTypeSalaryPlan, -30001, 0, "", false},
        {"retry later closes after 2 s", QVFirstBuyBusinessTypeAutoTurnIn, -10303, 2.1,
         "error:-10303", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen_->calls.clear();
        auto layer = open(c.type);
        ASSERT_TRUE(layer && waitForCountdown(layer));
        const auto path = c.type == QVFirstBuyBusinessTypeBuy ? "v1/recharge/sms/submit"
                          : c.type == QVFirstBuyBusinessTypeSevenDays
                              ? "v1/plan/sevenDay/sms/submit"
                              : "v2/recharge/sms/verify";
        if (c.confirmError) {
            server_->injectFault({.kind = qvserver::Fault::Kind::Error,
                                  .errorCode = *c.confirmError,
                                  .message = "暂不可用",
                                  .path = path});
        }
        QVToastView::sharedToastView()->hide();
        confirm(layer, "123456");
        // The reply has come when the page heard something, the layer closed or a toast shows.
        ASSERT_TRUE(waitFor(
            [&] { return !screen_->calls.empty() || layer->isClosed() || !toastText().empty(); }));
        if (c.waitAfter > 0) {
            EXPECT_TRUE(screen_->calls.empty());
            settle(c.waitAfter);
        }
        const std::string heard = screen_->calls.empty() ? "" : screen_->calls.front();
        EXPECT_EQ(heard.substr(0, c.heard.size()), c.heard);
        EXPECT_LE(screen_->calls.size(), 1u);
        EXPECT_EQ(layer->isClosed(), c.closed);
        if (!c.closed) layer->handleCancelEvent(nullptr);
        settle(3);
    }
}

// A wrong code keeps the layer and says so; a cancel tells the paying page.
TEST_F(QVFirstBuyWithSmsLayerTest, WrongCodeStaysCancelIsHeard) {
    auto layer = open(QVFirstBuyBusinessTypeBuy);
    ASSERT_TRUE(layer && waitForCountdown(layer));
    confirm(layer, "");
    EXPECT_EQ(layer->tipsLabel()->text(), QVFirstBuyWithSmsLayerViewController::kEmptyCodeTip);
    server_->injectFault({.kind = qvserver::Fault::Kind::Error,
                          .errorCode = -20105,
                          .message = "验证码错误",
                          .path = "v1/recharge/sms/submit"});
    confirm(layer, "111111");
    ASSERT_TRUE(waitFor([&] { return layer->tipsLabel()->text() == "验证码错误"; }));
    EXPECT_EQ(layer->inputTextField()->text(), "");
    EXPECT_FALSE(layer->isClosed());
    EXPECT_TRUE(screen_->calls.empty());
    layer->handleCancelEvent(nullptr);
    EXPECT_TRUE(layer->isClosed());
    EXPECT_EQ(screen_->calls,
              (std::vector<std::string>{"error:" + std::to_string(KQVFirstBuyWithSmsCancelCode)}));
    layer->handleCancelEvent(nullptr);  // a second close tells nothing more
    EXPECT_EQ(screen_->calls.size(), 1u);
}

// A refused code request: -20102 blocks sending and confirming; others allow a resend.
TEST_F(QVFirstBuyWithSmsLayerTest, RefusedCodeRequests) {
    server_->injectFault({.kind = qvserver::Fault::Kind::Error,
                          .errorCode = KQVErrorCodeSmsLocked,
                          .message = "发送过于频繁",
                          .path = "v1/recharge/sms/send"});
    auto layer = open(QVFirstBuyBusinessTypeAddRate);
    ASSERT_TRUE(layer);
    ASSERT_TRUE(waitFor([&] { return !layer->tipsView()->isHidden(); }));
    EXPECT_EQ(layer->tipsLabel()->text(), "发送过于频繁");
    EXPECT_FALSE(layer->sendButton()->isEnabled());
    EXPECT_FALSE(layer->confirmButton()->isEnabled());
    EXPECT_EQ(sendTitle(*layer), QVFirstBuyWithSmsLayerViewController::kResendTitle);
    // Typing keeps the tip while sending is blocked.
    platform::ui::TextField& field = *layer->inputTextField();
    EXPECT_TRUE(layer->textField(field, {0, 0}, "1"));
    EXPECT_FALSE(layer->tipsView()->isHidden());
    // Seven characters are refused.
    field.setText("123456");
    EXPECT_FALSE(layer->textField(field, {6, 0}, "7"));
}

}  // namespace
