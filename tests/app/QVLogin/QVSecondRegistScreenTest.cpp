// Login step two: the countdown and the SMS-up button on the manual clock, the rows, the
// resend, the code entry with its login replies from qv-server, and leaving.

#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVGestureView/Model/GestureTool.h"
#include "QVLogin/Model/QVLoginBuilder.h"
#include "QVLogin/View/QVRegistPhotoCell.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "server/routes/LoginRoutes.h"
#include "tests/app/QVLogin/QVSecondRegistTestFixture.h"

namespace {

using platform::ui::IndexPath;

TEST_F(QVSecondRegistTest, CountdownRunsOnTheManualClockAndOffersSmsUpAtFourteenSecondsLeft) {
    openStepTwo();
    EXPECT_EQ(toastText(), "验证码已发送");
    EXPECT_EQ(screen_->navigationBar()->barTitle(), KQVVerificationCode);

    // The code entry takes focus and the countdown starts 1.5 s after the code row shows.
    advance(1.4);
    EXPECT_FALSE(screen_->timer());
    advance(0.1);
    ASSERT_TRUE(screen_->timer());
    EXPECT_TRUE(codeBoxes()->passwordTextField()->isFirstResponder());
    EXPECT_FALSE(resendButton()->isEnabled());
    EXPECT_EQ(resendTitle(), "30秒");
    advance(1);
    EXPECT_EQ(resendTitle(), "29秒");
    EXPECT_EQ(screen_->currentTime(), 29);

    advance(14);  // 15 s elapsed: 15 left
    EXPECT_EQ(resendTitle(), "15秒");
    EXPECT_TRUE(messageLoginButton()->isHidden());
    advance(1);  // 14 left
    EXPECT_EQ(resendTitle(), "14秒");
    EXPECT_FALSE(messageLoginButton()->isHidden());
    EXPECT_DOUBLE_EQ(
        screen_->secondRegistSendMsgCell()->phoneNumberLabelLeadingConstraint->constant(), 45);

    // Exactly 30.0 s is still counting; the first tick above it ends the countdown.
    advance(14);
    EXPECT_TRUE(screen_->timer());
    EXPECT_FALSE(resendButton()->isEnabled());
    advance(1);
    EXPECT_FALSE(screen_->timer());
    EXPECT_TRUE(resendButton()->isEnabled());
    EXPECT_EQ(resendTitle(), KQVResendTitle);
    // The SMS-up button stays for the life of the screen.
    EXPECT_FALSE(messageLoginButton()->isHidden());
}

// Away while the countdown runs (the phone suspends the app, no tick comes): on the return
// the first tick shows the SMS-up button once its second has passed, ended or not.
TEST_F(QVSecondRegistTest, SmsUpIsOfferedWhenItsSecondPassedWhileAway) {
    struct Case {
        double away;
        bool ended;
    };
    for (const Case c : {Case{12, false}, Case{7200, true}}) {
        SCOPED_TRACE(c.away);
        openStepTwo();
        advance(1.5);
        ASSERT_TRUE(screen_->timer());
        advance(5);
        ASSERT_TRUE(messageLoginButton()->isHidden());
        auto& clock = dynamic_cast<platform::ManualClock&>(platform::RunLoop::main().clock());
        clock.set(clock.now() + c.away);
        advance(1);
        EXPECT_FALSE(messageLoginButton()->isHidden());
        EXPECT_EQ(!screen_->timer(), c.ended);
        EXPECT_EQ(resendButton()->isEnabled(), c.ended);
        if (c.ended) {
            EXPECT_EQ(resendTitle(), KQVResendTitle);
        }
        root_->dismissViewControllerAnimated(false);
        platform::RunLoop::main().runUntilIdle();
    }
}

TEST_F(QVSecondRegistTest, BindModeShowsTheWeChatRowAndNeverOffersSmsUp) {
    auto bind = std::make_shared<QVThirdPartyBindItem>();
    bind->bindToken = "t";
    bind->bindTitle = "微信昵称";
    bind->bindDescription = "绑定手机号后即可使用微信登录";
    openStepTwo(bindMode(bind));
    EXPECT_EQ(screen_->navigationBar()->barTitle(), KQVThirdPartyBindPhone);
    auto table = screen_->tableView();
    auto photo = std::dynamic_pointer_cast<QVRegistPhotoCell>(
        table->cellForRowAtIndexPath(IndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->bindTitleLabel->text(), "微信昵称");

    // Row index 2 is the code row here; the countdown starts from it as well.
    advance(1.5);
    ASSERT_TRUE(screen_->timer());
    advance(20);
    EXPECT_EQ(resendTitle(), "10秒");
    EXPECT_TRUE(messageLoginButton()->isHidden());
}

TEST_F(QVSecondRegistTest, RowsFollowTheSendCodeRecord) {
    struct Case {
        std::int64_t registerUserType;
        std::string warning;
        std::size_t rows;
    };
    const Case cases[] = {{1, "", 6}, {0, "", 5}, {2, "今日剩余2次", 5}};
    double bottomWithNewAccount = 0;
    for (const auto& c : cases) {
        Opening opening;
        opening.registerUserType = c.registerUserType;
        opening.warning = c.warning;
        openStepTwo(opening);
        auto& table = *screen_->tableView();
        ASSERT_EQ(static_cast<std::size_t>(screen_->tableView_numberOfRowsInSection(table, 0)),
                  c.rows);
        const double warningHeight =
            screen_->tableView_heightForRowAtIndexPath(table, IndexPath::indexPathForRow(2, 0));
        const double bottom = screen_->tableView_heightForRowAtIndexPath(
            table, IndexPath::indexPathForRow(static_cast<long>(c.rows) - 1, 0));
        if (c.warning.empty()) {
            EXPECT_EQ(warningHeight, 0);
        } else {
            EXPECT_GT(warningHeight, 0);
            EXPECT_EQ(warningText(), c.warning);
        }
        if (c.registerUserType == 1) {
            bottomWithNewAccount = bottom;
            auto cell = std::dynamic_pointer_cast<QVSecondRegistNewAccountCell>(
                table.cellForRowAtIndexPath(IndexPath::indexPathForRow(3, 0)));
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->descriptionLabel->text(), "新用户将自动注册");
        } else if (c.warning.empty()) {
            // Without the new-account row the bottom row takes its 31 points.
            EXPECT_DOUBLE_EQ(bottom, bottomWithNewAccount + 31);
        }
        root_->dismissViewControllerAnimated(false);
        platform::RunLoop::main().runUntilIdle();
    }
}

TEST_F(QVSecondRegistTest, ResendRestartsTheCountdownAndARefusalKeepsTheButtonDisabled) {
    auto& server = startServer();
    openStepTwo();
    advance(1.5 + 31);
    ASSERT_TRUE(resendButton()->isEnabled());

    ASSERT_FALSE(driver().tap(resendButton()));
    // The countdown runs while the request travels.
    ASSERT_TRUE(screen_->timer());
    EXPECT_EQ(resendTitle(), "30秒");
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(server.lastRequest());
    EXPECT_EQ(server.lastRequest()->error, 0) << server.lastRequest()->path;
    EXPECT_TRUE(server.lastSmsCode(kPhone));
    EXPECT_EQ(warningText(), "");
    // The reply reloads the warning row (index 2 in login mode), which starts the countdown
    // afresh 1.5 s later.
    advance(1);
    EXPECT_EQ(resendTitle(), "29秒");
    advance(0.5);
    EXPECT_EQ(resendTitle(), "30秒");

    // The server refuses further codes: its message shows in the warning row, and the
    // button stays disabled once the countdown is over.
    advance(31);
    ASSERT_TRUE(resendButton()->isEnabled());
    qvserver::Fault refusal;
    refusal.kind = qvserver::Fault::Kind::Error;
    refusal.errorCode = -1003;
    refusal.message = "今日验证码发送次数已达上限";
    refusal.path = "v5/sendAuthCode";
    server.injectFault(refusal);
    ASSERT_FALSE(driver().tap(resendButton()));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(warningText(), "今日验证码发送次数已达上限");
    EXPECT_EQ(screen_->verifiCodeButtonStatus(), 1);
    advance(33);
    EXPECT_FALSE(screen_->timer());
    EXPECT_FALSE(resendButton()->isEnabled());
    EXPECT_EQ(resendTitle(), KQVResendTitle);
}

TEST_F(QVSecondRegistTest, WithoutNetworkTheResendShowsTheTransportMessageAndDropsTheWarning) {
    startServer();
    openStepTwo(Opening{QVSecondRegistViewControllerTypeLogin, 0, 1, "今日剩余2次", nullptr});
    advance(1.5 + 31);
    ASSERT_EQ(warningText(), "今日剩余2次");
    platform::HttpClient::setOffline(true);
    ASSERT_FALSE(driver().tap(resendButton()));
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(toastText(), KQVNetErrorMessage);
    EXPECT_TRUE(screen_->warningString().empty());
    platform::HttpClient::setOffline(false);
}

TEST_F(QVSecondRegistTest, SixthDigitLogsInAndHandsOverToTheGestureSetUp) {
    auto& server = startServer();
    const std::string code = server.store().issueSmsCode(kPhone, qvserver::kLoginSmsPurpose);
    openStepTwo();
    advance(1.5);
    typeCode(code.substr(0, 5));
    EXPECT_EQ(QVNetInterface::sharedNetInterface().runningItemCount(), 0u);
    EXPECT_TRUE(codeBoxes()->passwordTextField()->isFirstResponder());

    typeCode(code.substr(5));
    EXPECT_FALSE(codeBoxes()->passwordTextField()->isFirstResponder());
    ASSERT_TRUE(waitForReplies());
    advance(1);
    auto& account = QVUserAccount::sharedUserAccount();
    EXPECT_TRUE(account.isLoginned());
    EXPECT_EQ(account.phoneNumber(), kPhone);
    EXPECT_FALSE(screen_->timer());
    EXPECT_TRUE(gestureSetUpShown());
    EXPECT_EQ(GestureTool::getGestureType(), 1u);
    EXPECT_EQ(returnBackCalls_, 0);
}

// The reply's turn completes the session; the gesture set-up, which costs about as much to
// lay out, comes in the next turn, and the flow under it takes no tap in between.
// The shell's hold on the pop-up layers (the home's new-user step among them).
struct QVLayerHoldRoutes : QVAppRoutes {
    bool held = false;
    void setIsPreventedBirthdayLayerShow(bool value) override { held = value; }
    bool isPreventedBirthdayLayerShow() override { return held; }
};

TEST_F(QVSecondRegistTest, TheLoginReplyLeavesTheGestureSetUpToTheNextTurn) {
    auto routes = std::make_shared<QVLayerHoldRoutes>();
    QVAppRoutes::install(routes);
    openStepTwo();
    const nlohmann::json reply = {
        {"control", {{"type", QVConnectionTypeLogin}, {"error", 0}, {"message", ""}}},
        {"data",
         {{"account", {{"userId", "u-1"}, {"phoneNumber", kPhone}}},
          {"tokenInfo", {{"token", "t-1"}}}}}};
    screen_->hanldeLoginResponseDataSuccessEvent(reply);
    EXPECT_TRUE(QVUserAccount::sharedUserAccount().isLoginned());
    EXPECT_FALSE(gestureSetUpShown());
    EXPECT_FALSE(flow_->view()->isUserInteractionEnabled());
    // A reply landing before the set-up's turn finds the layers held back already.
    EXPECT_TRUE(routes->held);

    platform::RunLoop::main().runOnce();
    EXPECT_TRUE(gestureSetUpShown());
    EXPECT_TRUE(flow_->view()->isUserInteractionEnabled());
    EXPECT_EQ(GestureTool::getGestureType(), 1u);
    EXPECT_TRUE(routes->held) << "the set-up holds them while it is up";
    QVAppRoutes::install(nullptr);
}

TEST_F(QVSecondRegistTest, WrongCodeEmptiesTheBoxesAndOtherErrorsKeepTheCode) {
    auto& server = startServer();
    std::string code = server.store().issueSmsCode(kPhone, qvserver::kLoginSmsPurpose);
    std::string wrong = code;
    wrong[0] = code[0] == '1' ? '2' : '1';
    openStepTwo();
    advance(1.5);
    typeCode(wrong);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(toastText(), qvserver::kMessageLoginAuthCode);
    EXPECT_EQ(codeBoxes()->password(), "");
    EXPECT_FALSE(QVUserAccount::sharedUserAccount().isLoginned());

    qvserver::Fault busy;
    busy.kind = qvserver::Fault::Kind::Error;
    busy.errorCode = -5000;
    busy.message = "系统繁忙";
    busy.path = "v5/regLoginAccount";
    server.injectFault(busy);
    advance(1.1);  // a repeat of the same request within 1 s is dropped
    codeBoxes()->beginInput();
    typeCode(code);
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(toastText(), "系统繁忙");
    EXPECT_EQ(codeBoxes()->password(), code);
    EXPECT_FALSE(gestureSetUpShown());
}

TEST_F(QVSecondRegistTest, LeavingAsksWhileTheCountdownRunsAndTheSwipeNeverPopsByItself) {
    openStepTwo();
    advance(2);
    ASSERT_TRUE(screen_->timer());
    screen_->handleBackButtonClickEvent();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "验证码马上就到，请稍加等待");
    tapAlertButton(alert(), "等待");
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(flow_->topViewController(), screen_);
    EXPECT_TRUE(screen_->timer());
    EXPECT_EQ(returnBackCalls_, 0);
    // Staying to wait for the code: the code boxes have the keyboard again, to type it.
    EXPECT_TRUE(codeBoxes()->passwordTextField()->isFirstResponder());

    // The back swipe asks the screen, which refuses it and asks the same question.
    auto pop = flow_->interactivePopGestureRecognizer();
    ASSERT_TRUE(pop);
    ASSERT_TRUE(pop->delegate());
    EXPECT_FALSE(pop->delegate()->gestureRecognizerShouldBegin(*pop));
    ASSERT_TRUE(alert());
    tapAlertButton(alert(), "算了");
    advance(1);
    EXPECT_NE(flow_->topViewController(), screen_);
    EXPECT_EQ(returnBackCalls_, 1);
    EXPECT_FALSE(screen_->timer());
}

TEST_F(QVSecondRegistTest, LeavingAfterTheCountdownGoesAtOnce) {
    openStepTwo();
    advance(1.5 + 31);
    ASSERT_FALSE(screen_->timer());
    screen_->handleBackButtonClickEvent();
    EXPECT_FALSE(alert());
    advance(1);
    EXPECT_NE(flow_->topViewController(), screen_);
    EXPECT_EQ(returnBackCalls_, 1);
}

}  // namespace
