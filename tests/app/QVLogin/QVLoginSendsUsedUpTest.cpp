// A phone whose login codes for the day are used up (its address asked for its whole share):
// it is not locked out. Step two opens with the refusal, which names the SMS-up login, and
// offers it at once; the server starts it for that number.

#include "QVLogin/Controller/QVSecondRegistViewController.h"
#include "QVLogin/View/QVSecondRegistCells.h"
#include "server/Store.h"
#include "server/routes/LoginSmsRoutes.h"
#include "tests/app/QVLogin/QVFirstRegistTestFixture.h"

namespace {

constexpr char kUsedUpPhone[] = "13800001234";

TEST_F(QVFirstRegistTest, UsedUpCodesOpenStepTwoWithTheSmsUpLogin) {
    auto& server = startServer();
    for (int i = 0; i < qvserver::Store::kSmsSendsPerAddress; ++i)
        server.core().store().recordSmsSend(
            kUsedUpPhone, 1, qvserver::SmsCaller{"id:OTHER-" + std::to_string(i), "127.0.0.1", ""});
    settle(qvserver::Store::kSmsResendGapMs / 1000.0);
    presentLogin();
    type(kUsedUpPhone, "firstRegistPhoneNumber");
    tap("firstRegistSendButton");
    ASSERT_TRUE(waitFor([&] {
        return std::dynamic_pointer_cast<QVSecondRegistViewController>(flowTop()) != nullptr;
    })) << "step one kept the refusal: \""
        << warningText() << "\"";
    settle(1);
    window_->layoutIfNeeded();
    auto second = std::dynamic_pointer_cast<QVSecondRegistViewController>(flowTop());
    EXPECT_EQ(second->warningString(), "验证码获取次数过多，可发送短信登录");
    EXPECT_FALSE(server.lastSmsCode(kUsedUpPhone)) << "no code went";
    EXPECT_NE(toastText(), "验证码已发送");

    auto warning = second->secondRegistWarningCell();
    ASSERT_TRUE(warning);
    EXPECT_FALSE(warning->noticeLabel->isHidden());
    EXPECT_EQ(warning->noticeLabel->text(), "验证码获取次数过多，可发送短信登录");
    auto cell = second->secondRegistSendMsgCell();
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->messageLoginButton->isHidden());
    EXPECT_FALSE(cell->verifyCodeButton->isEnabled()) << "no resend while the limit holds";
    settle(2);
    EXPECT_FALSE(second->timer()) << "no countdown for a code that never went";

    // The SMS-up login starts for the number: the composer gets the server's text, and the
    // text from the phone counts.
    window_->layoutIfNeeded();
    ASSERT_FALSE(driver().tap(cell->messageLoginButton));
    auto& composer = platform::services::Services::shared().smsComposer();
    ASSERT_TRUE(waitFor([&] { return composer.shownRequest().has_value(); }));
    EXPECT_EQ(composer.shownRequest()->body,
              qvserver::pendingLoginSmsMessage(server.core(), kUsedUpPhone).value_or("-"));
    EXPECT_TRUE(qvserver::receiveLoginSms(server.core(), kUsedUpPhone,
                                          qvserver::kLoginSmsServiceNumber,
                                          composer.shownRequest()->body));
}

}  // namespace
