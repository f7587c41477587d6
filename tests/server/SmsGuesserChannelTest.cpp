// The lock of SMS guessing falls on the channel that guesses: a device past its free wrong
// codes waits, longer each time, and answers a captcha for its next code, while the number's
// owner on another phone logs in as ever; and a day's guessing on one number stays small.

#include <QVBuildSettings.h>

#include "server/ErrorCodes.h"
#include "server/Store.h"
#include "server/routes/SmsSendRules.h"
#include "tests/server/ServerTestFixture.h"

namespace qvserver::fixture {
namespace {

constexpr char kTarget[] = "13900005555";

class SmsGuesserChannelTest : public ServerTest {
  protected:
    nlohmann::json call(const std::string& path, const platform::QueryItems& form) {
        return envelopeOf(send(oldRequest(path, form)));
    }
    static std::string statistics(const std::string& device) {
        return "iOS|AppStore|1.0|" + device + "|iPhone|no|no|wifi|5.3.0";
    }
    nlohmann::json sendCode(const std::string& device, const std::string& captcha = "",
                            const std::string& openId = "") {
        const std::string time = "2026-01-01 08:00:00";
        return call("v5/sendAuthCode?",
                    {{"phoneNumber", rsaField(kTarget)},
                     {"type", "1"},
                     {"statistics", statistics(device)},
                     {"packageName", KQVBundleIdentifier},
                     {"validateCode", captcha},
                     {"openId", openId},
                     {"sign", platform::toHex(platform::md5(kTarget + time.substr(5)), true)},
                     {"time", time}});
    }
    nlohmann::json login(const std::string& code, const std::string& device) {
        return call("v5/regLoginAccount",
                    {{"phoneNumber", rsaField(kTarget)},
                     {"authCode", code},
                     {"sign", platform::toHex(platform::md5(kTarget + code + KQVAppSignSalt), true)},
                     {"deviceSign", rsaField(kDeviceSign)},
                     {"statistics", statistics(device)},
                     {"packageName", KQVBundleIdentifier}});
    }
    // A drawn captcha's id and text.
    std::pair<std::string, std::string> captcha() {
        const std::string openId = core_->store().issueCaptchaId();
        EXPECT_TRUE(core_->store().setCaptchaText(openId, "2468"));
        return {openId, "2468"};
    }
    static long error(const nlohmann::json& envelope) {
        return envelope["control"].value("error", 1L);
    }
    static std::string message(const nlohmann::json& envelope) {
        return envelope["control"].value("message", "");
    }
    std::string lastCode() { return core_->store().lastSmsCode(kTarget).value_or(""); }
    static std::string wrongCode(const std::string& right) {
        return right == "000000" ? "111111" : "000000";
    }
    void advance(std::int64_t ms) { core_->clock().advanceMs(ms); }
};

TEST_F(SmsGuesserChannelTest, AGuessingDeviceWaitsLongerEachTryAndAnswersACaptcha) {
    ASSERT_EQ(error(sendCode("GUESSER")), 0);
    const std::string wrong = wrongCode(lastCode());
    for (int i = 0; i < Store::kSmsGuesserFreeTries; ++i)
        EXPECT_EQ(error(login(wrong, "GUESSER")), KQVLoginAuthCodeErrorCode);

    // Past its free tries the device waits; it is told how long, and sent no code meanwhile.
    const auto waiting = login(wrong, "GUESSER");
    EXPECT_EQ(error(waiting), KQVErrorCodeSmsLocked);
    EXPECT_EQ(message(waiting), smsGuessWaitMessage(Store::kSmsGuessDelayMs));
    EXPECT_EQ(message(waiting), "验证码错误次数过多，请30秒后再试");
    advance(Store::kSmsResendGapMs);
    const std::string before = lastCode();
    const auto held = sendCode("GUESSER");
    EXPECT_EQ(error(held), KQVErrorCodeSendCodeRefused);
    EXPECT_EQ(message(held), smsGuessWaitMessage(Store::kSmsGuessDelayMs - Store::kSmsResendGapMs));
    EXPECT_EQ(lastCode(), before);

    // After the wait its next code needs a captcha, and each wrong try doubles the wait.
    advance(Store::kSmsGuessDelayMs);
    EXPECT_EQ(error(sendCode("GUESSER")), KQVErrorCodeCaptchaInvalid);
    auto [openId, text] = captcha();
    ASSERT_EQ(error(sendCode("GUESSER", text, openId)), 0);
    const std::string code = lastCode();
    EXPECT_EQ(error(login(wrongCode(code), "GUESSER")), KQVLoginAuthCodeErrorCode);
    EXPECT_EQ(message(login(code, "GUESSER")), smsGuessWaitMessage(2 * Store::kSmsGuessDelayMs));
    advance(2 * Store::kSmsGuessDelayMs);
    EXPECT_EQ(error(login(code, "GUESSER")), 0) << "a right code after the wait still works";
}

TEST_F(SmsGuesserChannelTest, TheOwnersPhoneIsNotTheGuessersChannel) {
    ASSERT_EQ(error(sendCode("GUESSER")), 0);
    const std::string wrong = wrongCode(lastCode());
    for (int i = 0; i <= Store::kSmsGuesserFreeTries; ++i) login(wrong, "GUESSER");
    ASSERT_GT(core_->store().smsGuesserWaitMs({"id:GUESSER", "", ""}), 0);
    advance(Store::kSmsResendGapMs);
    ASSERT_EQ(error(sendCode("OWNER")), 0);
    const auto owner = login(lastCode(), "OWNER");
    EXPECT_EQ(error(owner), 0) << message(owner);
}

// The arithmetic of the guessing bound: kSmsNumberWrongTries wrong codes on a number, then
// one per code sent, and kSmsSendsPerNumber codes a day, whichever devices ask.
TEST_F(SmsGuesserChannelTest, ADaysGuessingOnOneNumberStaysSmall) {
    int sends = 0;
    int guesses = 0;
    for (;; ++sends) {
        const std::string device = "GUESSER-" + std::to_string(sends);
        auto [openId, text] = captcha();
        if (error(sendCode(device, text, openId)) != 0) break;
        const std::string wrong = wrongCode(lastCode());
        const SmsCaller caller{"id:" + device, "", ""};
        Store::SmsCodeCheck check;
        do {
            check = core_->store().checkSmsCode(kTarget, 1, wrong, caller);
            ++guesses;
        } while (check == Store::SmsCodeCheck::Wrong);
        ASSERT_EQ(check, Store::SmsCodeCheck::Spent);
        advance(Store::kSmsResendGapMs);
    }
    EXPECT_EQ(sends, Store::kSmsSendsPerNumber);
    constexpr int kFullCodes = Store::kSmsNumberWrongTries / Store::kSmsCodeWrongTries;
    EXPECT_EQ(guesses, Store::kSmsNumberWrongTries + (Store::kSmsSendsPerNumber - kFullCodes));
    EXPECT_LE(guesses, 20) << "a day's chance to hit a six-digit code stays about 1 in 50,000";
}

}  // namespace
}  // namespace qvserver::fixture
