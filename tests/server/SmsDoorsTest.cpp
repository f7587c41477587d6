// The doors a stranger reaches without a session: SMS codes (how many, how often, to whom,
// and what guessing earns) and the phone change without login (what it tells before the
// caller proved the account).

#include <QVBuildSettings.h>

#include "server/Store.h"
#include "tests/server/ServerTestFixture.h"

namespace qvserver::fixture {
namespace {

constexpr char kStranger[] = "13900002222";  // nobody's number
constexpr std::int64_t kSecond = 1000;

// Sends codes and logs in as a signed-out app would, with the phone number and the device as the
// two things the limits count by. A typical path is to send a code, read it from the store, and
// use it in a login. The store keeps its counts for the whole test, and the fixture's clock moves
// only when a test advances it, so a test must step past the resend gap before sending to the same
// number again.
class SmsDoorsTest : public ServerTest {
  protected:
    // The login page's send-code form, as the app builds it, from a device.
    platform::QueryItems sendForm(const std::string& phone, const std::string& type,
                                  const std::string& device = "DEVICE-A",
                                  const std::string& captcha = "", const std::string& openId = "") {
        // The signature covers the phone and the time without its first five characters, "01-01
        // 08:00:00" here. The time sent along must be the one that was signed, so both come from
        // this variable.
        const std::string time = "2026-01-01 08:00:00";
        return {{"phoneNumber", rsaField(phone)},
                {"type", type},
                {"channel", "1"},
                {"statistics", "iOS|AppStore|1.0|" + device + "|iPhone|no|no|wifi|5.3.0"},
                {"packageName", KQVBundleIdentifier},
                {"validateCode", captcha},
                {"openId", openId},
                {"sign", platform::toHex(platform::md5(phone + time.substr(5)), true)},
                {"time", time}};
    }
    // With the default empty captcha and openId the request carries no captcha answer, which is
    // how the tests find out whether one is asked for.
    nlohmann::json sendCode(const std::string& phone, const std::string& type = "1",
                            const std::string& device = "DEVICE-A", const std::string& captcha = "",
                            const std::string& openId = "") {
        return envelopeOf(
            send(oldRequest("v5/sendAuthCode?", sendForm(phone, type, device, captcha, openId))));
    }
    static long error(const nlohmann::json& envelope) {
        return envelope["control"].value("error", 1L);
    }
    // The login request of step two with a code.
    HttpResponse loginReply(const std::string& phone, const std::string& code,
                            const std::string& device = "DEVICE-A") {
        // The login is signed over phone, code and salt, unlike the send form, which signs phone
        // and time. The device travels in the fourth field of the statistics; deviceSign is the
        // same for every device name used here.
        const std::string sign =
            platform::toHex(platform::md5(phone + code + KQVAppSignSalt), true);
        return send(oldRequest("v5/regLoginAccount",
                               {{"phoneNumber", rsaField(phone)},
                                {"authCode", code},
                                {"sign", sign},
                                {"deviceSign", rsaField(kDeviceSign)},
                                {"statistics", "iOS|AppStore|1.0|" + device + "|iPhone"},
                                {"packageName", KQVBundleIdentifier}}));
    }
    long login(const std::string& phone, const std::string& code,
               const std::string& device = "DEVICE-A") {
        return errorOf(loginReply(phone, code, device));
    }
    // Gives the latest code sent to the number, whichever device asked for it, or empty text if
    // there is none. A test that needs an earlier code must keep it before the next send.
    std::string lastCode(const std::string& phone) {
        return core_->store().lastSmsCode(phone).value_or("");
    }
    // A code that is not the one sent.
    static std::string wrongCode(const std::string& right) {
        return right == "000000" ? "111111" : "000000";
    }
    // A drawn captcha: its id and its text.
    std::pair<std::string, std::string> drawCaptcha() {
        // The text is set by the test, so no picture has to be read. The tests draw a new pair for
        // each answer they send.
        const std::string openId = core_->store().issueCaptchaId();
        EXPECT_TRUE(core_->store().setCaptchaText(openId, "4321"));
        return {openId, "4321"};
    }
    void advance(std::int64_t ms) { core_->clock().advanceMs(ms); }
};

TEST_F(SmsDoorsTest, GuessingRunSpendsCodesButNeverLocksTheNumber) {
    // Each code voids after its wrong tries, from whichever device guesses.
    int wrong = 0;
    // Counts wrong tries rather than rounds: each round sends one code and uses up its tries,
    // until the number has taken kSmsNumberWrongTries in all. The guesser takes a new device name
    // each time, so that no single device's limit ends the run.
    for (int round = 0; wrong < Store::kSmsNumberWrongTries; ++round) {
        const std::string device = "GUESSER-" + std::to_string(round);
        // Sent without a captcha, so this also shows that none is asked for until the run is over.
        ASSERT_EQ(error(sendCode(kStranger, "1", device)), 0)
            << "after " << wrong << " wrong codes";
        const std::string code = lastCode(kStranger);
        for (int i = 0; i < Store::kSmsCodeWrongTries; ++i, ++wrong)
            EXPECT_EQ(login(kStranger, wrongCode(code), device), KQVLoginAuthCodeErrorCode);
        // Even the right code is now refused, with the same error as a wrong one.
        EXPECT_EQ(login(kStranger, code, "CHECKER"), KQVLoginAuthCodeErrorCode) << "spent";
        // Without this step the next round's send would fall within the resend gap and be refused.
        advance(Store::kSmsResendGapMs);
    }
    // The number is not locked: the next code sent (behind a captcha, on a number guessed at
    // so often) works for whoever asked for it, and neither a guesser's send nor its tries
    // reach that live code.
    auto [ownerId, ownerText] = drawCaptcha();
    // The guesses have brought the captcha on, so the owner answers one to get a code.
    ASSERT_EQ(error(sendCode(kStranger, "1", "OWNER", ownerText, ownerId)), 0);
    // Kept now, because the guesser's send below makes lastCode return another code for the same
    // number.
    const std::string owners = lastCode(kStranger);
    advance(Store::kSmsResendGapMs);
    // The gap has passed, so the missing captcha is the reason for this refusal.
    EXPECT_EQ(error(sendCode(kStranger, "1", "GUESSER-X")), KQVErrorCodeCaptchaInvalid);
    auto [guesserId, guesserText] = drawCaptcha();
    ASSERT_EQ(error(sendCode(kStranger, "1", "GUESSER-X", guesserText, guesserId)), 0);
    const std::string guessers = lastCode(kStranger);
    // Uses up the guesser's own code. The owner's code has its own tries and must not lose any of
    // them.
    for (int i = 0; i < Store::kSmsCodeWrongTries; ++i)
        EXPECT_EQ(login(kStranger, wrongCode(guessers), "GUESSER-X"), KQVLoginAuthCodeErrorCode);
    EXPECT_EQ(login(kStranger, owners, "GUESSER-Y"), KQVLoginAuthCodeErrorCode)
        << "another's code is not the guesser's to try";
    EXPECT_EQ(login(kStranger, owners, "OWNER"), 0) << "the owner's code outlived it all";
    // The number belonged to nobody, so the login that just succeeded also created its account.
    EXPECT_TRUE(core_->store().userByPhone(kStranger));
}

TEST_F(SmsDoorsTest, TheLoginRecordCarriesTheHolderMasked) {
    // The identity number keeps its first and last four characters around ten stars. The card
    // number has 19 digits but is shown as four groups of four, so its mask gives the last four
    // digits and not the length.
    ASSERT_TRUE(core_->store().updateUserState(
        user_.userId,
        {{"identityCard", "11010119900307777X"}, {"bankCard", "6222020200112233445"}}));
    ASSERT_EQ(error(sendCode(kPhone)), 0);
    // The masks are checked on the reply to a complete login, the one place in this test where the
    // account record is returned.
    const auto reply = envelopeOf(loginReply(kPhone, lastCode(kPhone)));
    ASSERT_EQ(error(reply), 0) << reply.dump();
    const auto& account = reply["data"]["account"];
    EXPECT_EQ(account.value("identityCard", ""), "1101**********777X");
    EXPECT_EQ(account.value("bankCard", ""), "**** **** **** 3445");
}

TEST_F(SmsDoorsTest, SendsToOneNumberAreSpacedAndBoundedAndAskACaptchaNearTheLimit) {
    ASSERT_EQ(error(sendCode(kStranger)), 0);
    const std::string first = lastCode(kStranger);
    // The clock has not moved since the first send, so this one falls within the resend gap.
    EXPECT_EQ(error(sendCode(kStranger)), KQVErrorCodeSendCodeRefused) << "within the gap";
    EXPECT_EQ(lastCode(kStranger), first) << "a refused send leaves the code that went";
    advance(Store::kSmsResendGapMs);
    // Starts at 1 for the code already sent. The advance sits in the loop's step, so the gap has
    // also passed after the last send, and the refusals that follow have another cause.
    int sent = 1;
    for (; sent < Store::kSmsSendsBeforeCaptcha; ++sent, advance(Store::kSmsResendGapMs))
        ASSERT_EQ(error(sendCode(kStranger)), 0) << "send " << sent + 1;

    // Near the limit an empty captcha answer is no answer, a wrong one no better.
    EXPECT_EQ(error(sendCode(kStranger)), KQVErrorCodeCaptchaInvalid);
    // A real captcha id with a text other than the drawn one; a valid id alone must not be enough.
    auto [wrongId, wrongText] = drawCaptcha();
    EXPECT_EQ(error(sendCode(kStranger, "1", "DEVICE-A", "9999", wrongId)),
              KQVErrorCodeCaptchaInvalid);
    // Goes on from the same count. The refused sends in between did not raise it, and the loop can
    // reach kSmsSendsPerNumber only if the server did not count them either.
    for (; sent < Store::kSmsSendsPerNumber; ++sent, advance(Store::kSmsResendGapMs)) {
        auto [openId, text] = drawCaptcha();
        ASSERT_EQ(error(sendCode(kStranger, "1", "DEVICE-A", text, openId)), 0)
            << "send " << sent + 1;
    }
    // The gap has passed and the captcha is right, which leaves the day's limit as the reason for
    // the refusal.
    auto [openId, text] = drawCaptcha();
    EXPECT_EQ(error(sendCode(kStranger, "1", "DEVICE-A", text, openId)),
              KQVErrorCodeSendCodeRefused)
        << "the day's limit holds with a right captcha";
    // Another device is not refused for what DEVICE-A spent: it answers a captcha for each
    // code, as everyone past the number's first few sends does.
    EXPECT_EQ(error(sendCode(kStranger, "1", "DEVICE-B")), KQVErrorCodeCaptchaInvalid);
    auto [otherId, otherText] = drawCaptcha();
    EXPECT_EQ(error(sendCode(kStranger, "1", "DEVICE-B", otherText, otherId)), 0);

    // Once the window has passed the captcha is no longer asked for either: this send carries
    // none.
    advance(Store::kSmsWindowMs);
    EXPECT_EQ(error(sendCode(kStranger)), 0) << "a day later the number is open again";
}

TEST_F(SmsDoorsTest, OneDeviceGetsABoundedNumberOfCodes) {
    // Spread over many numbers, as a script spraying codes would.
    for (int i = 0; i < Store::kSmsSendsPerDevice; ++i)
        ASSERT_EQ(error(sendCode("1390000" + std::to_string(3000 + i))), 0) << "send " << i + 1;
    EXPECT_EQ(error(sendCode("13900004000")), KQVErrorCodeSendCodeRefused);
    // The same number works at once from another device. The limit belongs to the device, and the
    // refused send just before did not start the number's resend gap.
    EXPECT_EQ(error(sendCode("13900004000", "1", "DEVICE-B")), 0);
}

TEST_F(SmsDoorsTest, OnlyTheAppsTypesAndAccountCodesOnlyToAnAccountsNumber) {
    // Besides numbers the app doesn't use, the list has texts that a loose parser might accept,
    // such as "1e300" and "true". Each must be refused as a bad request.
    for (const char* type : {"0", "4", "5", "9", "99", "-1", "1e300", "true"}) {
        EXPECT_EQ(error(sendCode(kStranger, type)), KQVErrorCodeBadRequest) << "type " << type;
    }
    // Shows that the refused types stored no code, not merely that they were answered with an
    // error.
    EXPECT_FALSE(core_->store().lastSmsCode(kStranger));

    // The payment password's codes: a stranger's number is answered as sent, and gets none.
    for (const char* type : {"6", "7"}) {
        const auto reply = sendCode(kStranger, type);
        EXPECT_EQ(error(reply), 0) << "type " << type;
        EXPECT_FALSE(core_->store().lastSmsCode(kStranger)) << "type " << type;
        advance(Store::kSmsResendGapMs);
    }
    // The same type that gave the stranger nothing stores a code for the fixture user's number, so
    // it is the account that makes the difference.
    EXPECT_EQ(error(sendCode(kPhone, "7")), 0);
    EXPECT_TRUE(core_->store().lastSmsCode(kPhone)) << "the account's own number gets its code";
}

// ---- The phone change without login

class PhoneChangeDoorTest : public SmsDoorsTest {
  protected:
    // Gives the account a name, an identity number and a payment password, so that there is
    // something to mask and a second way to prove the account.
    void SetUp() override {
        SmsDoorsTest::SetUp();
        ASSERT_TRUE(core_->store().updateUserState(user_.userId,
                                                   {{"userName", "张三"},
                                                    {"identityCard", "11010119900307777X"},
                                                    {"paymentPasswordStatus", 1},
                                                    {"paymentPasswordMd5", md5Upper("135790")}}));
    }
    // A new-protocol call without a session, from the fixture's device.
    nlohmann::json call(const std::string& path, const nlohmann::json& params) {
        // newRequest builds a request with the session's Authorization header; it is removed so
        // that the call arrives as one from an app that is not logged in.
        auto request = newRequest(HttpMethod::Post, path, params);
        request.headers.remove("Authorization");
        return envelopeOf(send(std::move(request)));
    }
    // Starts the change for a pair of numbers. The tests call it before they send or verify codes.
    nlohmann::json check(const std::string& oldPhone, const std::string& newPhone) {
        return call("v1/phoneNumber/change/check",
                    {{"oldPhoneNumber", oldPhone}, {"newPhoneNumber", newPhone}});
    }
    // Answers a new captcha with each send. Type 1 is used for the old number and type 2 for the
    // new one, and verify must be given the same type.
    nlohmann::json sendTo(const std::string& phone, int type) {
        auto [openId, text] = drawCaptcha();
        return call("v1/phoneNumber/change/sms/send", {{"phoneNumber", phone},
                                                       {"type", type},
                                                       {"imageValidateCode", text},
                                                       {"openId", openId}});
    }
    nlohmann::json verify(const std::string& phone, int type, const std::string& code) {
        return call("v1/phoneNumber/change/sms/verify",
                    {{"phoneNumber", phone}, {"type", type}, {"authCode", code}});
    }
    // Proves the new number of a checked road; the verify reply.
    nlohmann::json proveNew(const std::string& newPhone) {
        // A failed send is recorded but doesn't stop the helper, so callers still get the verify
        // reply. When a caller expects an error, it is the error of the verify step.
        EXPECT_EQ(error(sendTo(newPhone, 2)), 0);
        return verify(newPhone, 2, lastCode(newPhone));
    }
};

TEST_F(PhoneChangeDoorTest, HolderIsToldOnlyAfterTheAccountIsProvedAndThenMasked) {
    ASSERT_EQ(check(kPhone, kStranger)["data"].value("phoneStatus", 0), 1);
    const auto provedNew = proveNew(kStranger);
    ASSERT_EQ(error(provedNew), 0);
    // The default "?" tells a missing field from an empty one: the reply must carry the fields,
    // but with nothing in them.
    EXPECT_EQ(provedNew["data"].value("userName", "?"), "");
    EXPECT_EQ(provedNew["data"].value("identityCard", "?"), "");
    EXPECT_EQ(provedNew["data"].value("paytoken", "?"), "");

    // Each row is one way to prove the account. Both must lead to the same masked name and
    // identity number and to a pay token.
    struct Proof {
        const char* name;
        std::function<nlohmann::json()> prove;
    };
    const Proof proofs[] = {
        {"old number",
         [this] {
             // No wait is needed before this send, because the code sent earlier went to another
             // number and the resend gap is kept per number.
             EXPECT_EQ(error(sendTo(kPhone, 1)), 0);
             return verify(kPhone, 1, lastCode(kPhone));
         }},
        {"payment password",
         [this] {
             auto [openId, text] = drawCaptcha();
             return call("v1/phoneNumber/change/password/check", {{"oldPhoneNumber", kPhone},
                                                                  {"newPhoneNumber", kStranger},
                                                                  {"password", md5Upper("135790")},
                                                                  {"imageValidateCode", text},
                                                                  {"openId", openId}});
         }},
    };
    for (const auto& proof : proofs) {
        const auto proved = proof.prove();
        ASSERT_EQ(error(proved), 0) << proof.name;
        // Here the default is empty text, so a missing field fails as well as an unmasked one.
        EXPECT_EQ(proved["data"].value("userName", ""), "张*") << proof.name;
        EXPECT_EQ(proved["data"].value("identityCard", ""), "1101**********777X") << proof.name;
        EXPECT_FALSE(proved["data"].value("paytoken", "").empty()) << proof.name;
    }
}

TEST_F(PhoneChangeDoorTest, CheckWithoutLoginDoesNotTellWhoIsRegistered) {
    constexpr char kOtherUser[] = "13700003333";
    // A second account, so that the new number of the last row is really taken.
    ASSERT_TRUE(core_->createUserWithSession(kOtherUser));
    struct Case {
        const char* name;
        const char* oldPhone;
        const char* newPhone;
    };
    const Case cases[] = {
        {"registered old number", kPhone, kStranger},
        {"nobody's old number", "13600004444", kStranger},
        {"registered new number", "13600004444", kOtherUser},
    };
    // Stays null until the first reply fills it. The later replies must then equal it as a whole,
    // so a field that differs or is added in one case fails the test.
    nlohmann::json first;
    for (const auto& c : cases) {
        const auto reply = check(c.oldPhone, c.newPhone);
        EXPECT_EQ(error(reply), 0) << c.name;
        if (first.is_null()) first = reply["data"];
        EXPECT_EQ(reply["data"], first) << c.name;
    }
    // A number that is nobody's gets no code, answered as one that does.
    ASSERT_EQ(error(check("13600004444", kStranger)), 0);
    // The new number is proved first, as in the test above; the old number's code comes after it.
    ASSERT_EQ(error(proveNew(kStranger)), 0);
    EXPECT_EQ(error(sendTo("13600004444", 1)), 0);
    // The send was answered with 0 although no code exists; only the store shows the difference.
    EXPECT_FALSE(core_->store().lastSmsCode("13600004444"));

    // The caller who proved a registered new number is told it is taken.
    advance(Store::kSmsResendGapMs);
    ASSERT_EQ(error(check(kPhone, kOtherUser)), 0);
    // The check and the send both succeed for the taken number. The refusal comes from the verify
    // step, after the right code was given.
    EXPECT_EQ(error(proveNew(kOtherUser)), KQVErrorCodePhoneChangeOutOfOrder);
}

}  // namespace
}  // namespace qvserver::fixture
