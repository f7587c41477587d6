// Login step two on a phone that typed too many wrong codes: the server's wait reaches the
// user as a toast with the code kept, and a resend that needs a picture code goes back to step
// one, where the captcha row is.

#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "platform/foundation/RunLoop.h"
#include "server/Store.h"
#include "server/routes/LoginRoutes.h"
#include "server/routes/SmsSendRules.h"
#include "tests/app/QVLogin/QVSecondRegistTestFixture.h"

namespace {

TEST_F(QVSecondRegistTest, AGuessingPhoneIsToldToWaitThenSentBackForAPictureCode) {
    auto& server = startServer();
    const std::string code = server.store().issueSmsCode(kPhone, qvserver::kLoginSmsPurpose);
    std::string wrong = code;
    wrong[0] = code[0] == '1' ? '2' : '1';
    openStepTwo();
    advance(1.5);
    for (int i = 0; i < qvserver::Store::kSmsGuesserFreeTries; ++i) {
        codeBoxes()->beginInput();
        typeCode(wrong);
        ASSERT_TRUE(waitForReplies());
        EXPECT_EQ(toastText(), qvserver::kMessageLoginAuthCode) << "try " << i + 1;
        advance(1.1);  // a repeat of the same request within 1 s is dropped
    }

    // The next try waits: the toast says how long, and what was typed stays.
    codeBoxes()->beginInput();
    typeCode(code);
    ASSERT_TRUE(waitForReplies());
    const std::string toast = toastText();
    EXPECT_TRUE(toast.starts_with("验证码错误次数过多，请") && toast.ends_with("秒后再试"))
        << toast;
    EXPECT_EQ(codeBoxes()->password(), code);
    EXPECT_FALSE(QVUserAccount::sharedUserAccount().isLoginned());

    // After the wait a new code needs a picture code: step two hands back to step one.
    advance(qvserver::Store::kSmsGuessDelayMs / 1000.0 + 1);
    ASSERT_TRUE(resendButton()->isEnabled());
    screen_->handleVerifyCodeButtonEvent();
    ASSERT_TRUE(waitForReplies());
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(toastText(), qvserver::kMessageCaptchaNeeded);
    EXPECT_EQ(returnBackCalls_, 1) << "step one shows its captcha row";
    EXPECT_NE(flow_->topViewController(), screen_);
}

}  // namespace
