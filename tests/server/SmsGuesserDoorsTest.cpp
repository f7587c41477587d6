// A stranger who guesses SMS codes for someone else's number, from other devices and
// addresses, never locks the number's owner out: the owner's own code still logs in, pays by
// bank SMS and binds a card, while the guesser's own channel waits and answers a captcha.
// Every road that sends a code meets the same send limits, and requests without a device id
// are bucketed by their address.

#include <QVBuildSettings.h>
#include <httplib.h>

#include <algorithm>
#include <iostream>
#include <map>

#include "server/ErrorCodes.h"
#include "server/Ledger.h"
#include "server/Protocol.h"
#include "server/Store.h"
#include "server/routes/BindCardRoutes.h"
#include "server/routes/SmsSendRules.h"
#include "tests/server/ServerTestFixture.h"

namespace qvserver::fixture {
namespace {

constexpr char kVictim[] = "13900007777";  // the owner's bank phone, as the stand-in bank knows it
constexpr char kGuesserOne[] = "127.0.0.2";
constexpr char kGuesserTwo[] = "127.0.0.3";

class SmsGuesserDoorsTest : public ServerTest {
  protected:
    // The older protocol's statistics field as the app builds it; an empty device sends none.
    static std::string statistics(const std::string& device) {
        return "iOS|AppStore|1.0|" + device + "|iPhone|no|no|wifi|5.3.0";
    }
    static platform::QueryItems sendForm(const std::string& phone, const std::string& device,
                                         const std::string& captcha = "",
                                         const std::string& openId = "") {
        const std::string time = "2026-01-01 08:00:00";
        return {{"phoneNumber", rsaField(phone)},
                {"type", "1"},
                {"channel", "1"},
                {"statistics", statistics(device)},
                {"packageName", KQVBundleIdentifier},
                {"validateCode", captcha},
                {"openId", openId},
                {"sign", platform::toHex(platform::md5(phone + time.substr(5)), true)},
                {"time", time}};
    }
    static platform::QueryItems loginForm(const std::string& phone, const std::string& code,
                                          const std::string& device) {
        return {{"phoneNumber", rsaField(phone)},
                {"authCode", code},
                {"sign", platform::toHex(platform::md5(phone + code + KQVAppSignSalt), true)},
                {"deviceSign", rsaField(kDeviceSign)},
                {"statistics", statistics(device)},
                {"packageName", KQVBundleIdentifier}};
    }
    // An older-protocol request from another loopback address; its envelope.
    nlohmann::json fromAddress(const char* address, const std::string& path,
                               const platform::QueryItems& form) {
        httplib::Client client("127.0.0.1", core_->port());
        client.set_interface(address);
        auto reply = client.Post(("/app/" + path).c_str(), platform::buildFormBody(form),
                                 "application/x-www-form-urlencoded");
        EXPECT_TRUE(reply) << "no reply from " << address;
        if (!reply) return nlohmann::json::object();
        auto plain = decodeReply(reply->body, reply->get_header_value("Content-Type"));
        auto json = plain ? platform::Json::parse(*plain) : std::nullopt;
        return json && json->is_object() ? *json : nlohmann::json::object();
    }
    // The same from the fixture's own client (127.0.0.1), the owner's phone.
    nlohmann::json fromOwner(const std::string& path, const platform::QueryItems& form) {
        return envelopeOf(send(oldRequest(path, form)));
    }
    static long error(const nlohmann::json& envelope) {
        return envelope["control"].value("error", 1L);
    }
    static std::string message(const nlohmann::json& envelope) {
        return envelope["control"].value("message", "");
    }
    std::string lastCode(const std::string& phone) {
        return core_->store().lastSmsCode(phone).value_or("");
    }
    static std::string wrongCode(const std::string& right) {
        return right == "000000" ? "111111" : "000000";
    }
    void advance(std::int64_t ms) { core_->clock().advanceMs(ms); }

    // The attack: from two addresses and two devices, a login code each for the number and
    // then wrong codes until each is spent (twelve requests, ten wrong codes).
    void guessAt(const std::string& victim) {
        const char* addresses[] = {kGuesserOne, kGuesserTwo};
        for (int i = 0; i < 2; ++i) {
            const std::string device = "STRANGER-" + std::to_string(i);
            ASSERT_EQ(
                error(fromAddress(addresses[i], "v5/sendAuthCode?", sendForm(victim, device))), 0);
            const std::string wrong = wrongCode(lastCode(victim));
            for (int t = 0; t < Store::kSmsCodeWrongTries; ++t)
                EXPECT_EQ(error(fromAddress(addresses[i], "v5/regLoginAccount",
                                            loginForm(victim, wrong, device))),
                          KQVLoginAuthCodeErrorCode);
            advance(Store::kSmsResendGapMs);
        }
    }
    // The owner's login from the owner's phone: the send's envelope (after the picture code,
    // where the login page asks for one), then the login's.
    std::pair<nlohmann::json, nlohmann::json> ownerLogsIn(const std::string& phone) {
        auto sent = fromOwner("v5/sendAuthCode?", sendForm(phone, "OWNER-PHONE"));
        if (error(sent) == KQVErrorCodeCaptchaInvalid) {
            const std::string openId = core_->store().issueCaptchaId();
            EXPECT_TRUE(core_->store().setCaptchaText(openId, "1357"));
            sent = fromOwner("v5/sendAuthCode?", sendForm(phone, "OWNER-PHONE", "1357", openId));
        }
        auto login =
            fromOwner("v5/regLoginAccount", loginForm(phone, lastCode(phone), "OWNER-PHONE"));
        return {sent, login};
    }
    // A signed-in older-protocol call of the fixture's user.
    nlohmann::json signedOld(const std::string& path, platform::QueryItems fields) {
        platform::QueryItems form{{"userId", user_.userId},
                                  {"token", user_.token},
                                  {"verificationSign", verificationSign(kNow)}};
        form.insert(form.end(), fields.begin(), fields.end());
        return fromOwner(path, form);
    }
    nlohmann::json post(const std::string& path, const nlohmann::json& params) {
        return envelopeOf(send(newRequest(HttpMethod::Post, path, params, core_->clock().nowMs())));
    }
    nlohmann::json get(const std::string& path, const nlohmann::json& params) {
        return envelopeOf(send(newRequest(HttpMethod::Get, path, params, core_->clock().nowMs())));
    }
    // The user's card whose bank phone is the victim's number.
    void addCardWithBankPhone(const std::string& phone) {
        CardRecord card;
        card.userId = user_.userId;
        card.bankCode = "ICBC";
        card.bankName = "工商银行";
        card.cardNo = "6222020200112233";
        card.phone = phone;
        core_->ledger().addCard(card);
        core_->store().updateUserState(user_.userId, {{"paymentPasswordStatus", 1},
                                                      {"paymentPasswordMd5", md5Upper("135790")}});
    }
    std::string buyToken(const std::string& amount) {
        auto routing = get("v2/recharge/routing/status", {{"rechargeAmount", amount},
                                                          {"longitude", "0.0"},
                                                          {"latitude", "0.0"},
                                                          {"rechargeType", "1"}});
        return routing["data"]["payCheck"].value("buyToken", "");
    }
    // The bank SMS of a purchase: the code's send for the amount.
    nlohmann::json bankSmsSend(const std::string& amount, const std::string& token) {
        return signedOld("rechargePayment/quick/verify", {{"rechargeAmount", amount},
                                                          {"buyToken", token},
                                                          {"phoneNumber", "x"},
                                                          {"orderNo", ""},
                                                          {"isResendSms", "0"}});
    }
};

TEST_F(SmsGuesserDoorsTest, AStrangersWrongCodesLeaveTheOwnerLoggingIn) {
    guessAt(kPhone);
    const auto [sent, login] = ownerLogsIn(kPhone);
    EXPECT_EQ(error(sent), 0) << message(sent);
    ASSERT_EQ(error(login), 0) << message(login);
    EXPECT_EQ(login["data"]["account"].value("phoneNumber", ""), kPhone);

    // The owner's later code works as well; nothing about the number stays shut.
    advance(Store::kSmsResendGapMs);
    const auto [again, relogin] = ownerLogsIn(kPhone);
    EXPECT_EQ(error(again), 0) << message(again);
    EXPECT_EQ(error(relogin), 0) << message(relogin);
}

TEST_F(SmsGuesserDoorsTest, AStrangersWrongCodesLeaveTheOwnerPayingByBankSms) {
    addCardWithBankPhone(kVictim);
    guessAt(kVictim);
    const std::string token = buyToken("200");
    const auto sms = bankSmsSend("200.000000", token);
    ASSERT_EQ(error(sms), 0) << message(sms);
    const auto bought =
        signedOld("rechargePayment/quick/v2/submit", {{"rechargeAmount", "200.00"},
                                                      {"buyToken", token},
                                                      {"smsCode", lastCode(kVictim)},
                                                      {"orderNo", sms["data"].value("orderNo", "")},
                                                      {"quickCode", "1"}});
    EXPECT_EQ(error(bought), 0) << message(bought);
    EXPECT_EQ(core_->ledger().holdingFen(user_.userId, "demand"), 20000);
}

TEST_F(SmsGuesserDoorsTest, AStrangersWrongCodesLeaveTheOwnerBindingACard) {
    guessAt(kVictim);
    auto checkPower = [&](const std::string& captcha, const std::string& openId) {
        return signedOld("cmbc/v5/bankCardCheckPower?",
                         {{"realName", "张三"},
                          {"idNo", "11010119900307777X"},
                          {"cardNo", "6222020200112233445"},
                          {"bankProvince", ""},
                          {"bankCity", ""},
                          {"bankName", "银行"},
                          {"bankSimpleCode", "ICBC"},
                          {"phoneNumber", rsaField(kVictim)},
                          {"statistics", "iPhone|375*667|wifi|5.3.0"},
                          {"sign", rsaField(user_.token)},
                          {"packageName", KQVBundleIdentifier},
                          {"validateCode", captcha},
                          {"openId", openId}});
    };
    // A number guessed at today asks everyone but its account a captcha for each code: the
    // binding page's picture code, and then the code goes.
    EXPECT_EQ(error(checkPower("", "")), KQVErrorCodeCaptchaInvalid);
    const std::string openId = core_->store().issueCaptchaId();
    ASSERT_TRUE(core_->store().setCaptchaText(openId, "9753"));
    const auto power = checkPower("9753", openId);
    ASSERT_EQ(error(power), 0) << message(power);
    const auto bound = post("v1/bankCard/bind/sms/verify",
                            {{"checkPowerId", power["data"].value("checkPowerId", "")},
                             {"phoneVerCode", lastCode(kVictim)},
                             {"bankSimpleCode", "ICBC"},
                             {"sign", rsaField(user_.token)}});
    EXPECT_EQ(error(bound), 0) << message(bound);
    EXPECT_EQ(core_->ledger().cards(user_.userId).size(), 1u);
}

TEST_F(SmsGuesserDoorsTest, RequestsWithoutADeviceIdAreBucketedByTheirAddress) {
    // One address without a device id spends a device's share of codes...
    for (int i = 0; i < Store::kSmsSendsPerDevice; ++i)
        ASSERT_EQ(error(fromAddress(kGuesserOne, "v5/sendAuthCode?",
                                    sendForm("1390000" + std::to_string(3000 + i), ""))),
                  0)
            << "send " << i + 1;
    EXPECT_EQ(error(fromAddress(kGuesserOne, "v5/sendAuthCode?", sendForm("13900004000", ""))),
              KQVErrorCodeSendCodeRefused);
    // ...and a stranger at another address still gets a code.
    EXPECT_EQ(error(fromAddress(kGuesserTwo, "v5/sendAuthCode?", sendForm("13900004000", ""))), 0);
}

TEST_F(SmsGuesserDoorsTest, PurchaseAndBillImportCodesMeetTheSendLimits) {
    addCardWithBankPhone(kPhone);
    std::string why;
    ASSERT_TRUE(core_->seedAccount(
        user_.userId,
        {{"creditCards", {{{"id", "cc1"}, {"bankSimpleCode", "CMB"}, {"lastFour", "5678"}}}},
         {"creditCardBill", {{"polls", 0}, {"ask", 2}}}},
        &why))
        << why;
    const std::string token = buyToken("100");
    ASSERT_EQ(error(bankSmsSend("100.000000", token)), 0);
    const std::string first = lastCode(kPhone);
    EXPECT_EQ(error(bankSmsSend("100.000000", token)), KQVErrorCodeSendCodeRefused)
        << "within the resend gap";
    EXPECT_EQ(lastCode(kPhone), first) << "a refused send sends nothing";

    // The number's day of codes, whatever road sends them.
    for (int sent = 1; sent < Store::kSmsSendsPerNumber; ++sent) {
        advance(Store::kSmsResendGapMs);
        ASSERT_EQ(error(bankSmsSend("100.000000", buyToken("100"))), 0) << "send " << sent + 1;
    }
    advance(Store::kSmsResendGapMs);
    const std::string last = lastCode(kPhone);
    const auto refused = bankSmsSend("100.000000", buyToken("100"));
    EXPECT_EQ(error(refused), KQVErrorCodeSendCodeRefused);
    EXPECT_FALSE(message(refused).empty());
    EXPECT_EQ(error(post("v1/recharge/sms/send", {{"businessType", 1}, {"amount", "100"}})),
              KQVErrorCodeSmsLocked)
        << "the first purchase's code counts with them";
    EXPECT_EQ(error(post("v1/recharge/quick/send", {{"rechargeAmount", "100"}, {"orderNo", ""}})),
              KQVErrorCodeSendCodeRefused);

    // The bill import asks for a code it may not send: it says so and sends none.
    const auto task = post("v1/creditCard/bill/eBank/verify", {{"creditCardId", "cc1"},
                                                               {"searchWay", 1},
                                                               {"account", "11010119900307777X"},
                                                               {"password", "secret"},
                                                               {"savePwd", 2}});
    ASSERT_EQ(error(task), 0) << task.dump();
    const auto status =
        get("v1/creditCard/bill/status/query", {{"taskId", task["data"].value("taskId", "")}});
    EXPECT_EQ(error(status), KQVErrorCodeSendCodeRefused) << status.dump();
    EXPECT_FALSE(message(status).empty());
    EXPECT_EQ(lastCode(kPhone), last) << "no code went";
}

// ---- A stranger's own account naming the owner's number: the road asks the stranger, not the
// owner. What each of the owner's requests answered is kept for the figures.

class SmsStrangersAccountTest : public SmsGuesserDoorsTest {
  protected:
    static constexpr char kNewNumber[] = "13900006666";
    void SetUp() override {
        SmsGuesserDoorsTest::SetUp();
        auto stranger = core_->createUserWithSession("13900008888");
        ASSERT_TRUE(stranger);
        stranger_ = *stranger;
    }
    // The fixture's calls as the stranger's account.
    template <class Call>
    auto asStranger(Call call) {
        std::swap(user_, stranger_);
        auto reply = call();
        std::swap(user_, stranger_);
        return reply;
    }
    nlohmann::json checkPower(const std::string& cardNo, const std::string& phone,
                              const platform::QueryItems& captcha = {}) {
        platform::QueryItems form{{"realName", "张三"},
                                  {"idNo", "11010119900307777X"},
                                  {"cardNo", cardNo},
                                  {"bankProvince", ""},
                                  {"bankCity", ""},
                                  {"bankName", "银行"},
                                  {"bankSimpleCode", "ICBC"},
                                  {"phoneNumber", rsaField(phone)},
                                  {"statistics", "iPhone|375*667|wifi|5.3.0"},
                                  {"sign", rsaField(user_.token)},
                                  {"packageName", KQVBundleIdentifier}};
        form.insert(form.end(), captcha.begin(), captcha.end());
        return signedOld("cmbc/v5/bankCardCheckPower?", form);
    }
    // A binding start that answers the captcha when asked for one, as a person would.
    nlohmann::json checkPowerAnswering(const std::string& cardNo, const std::string& phone) {
        auto reply = checkPower(cardNo, phone);
        if (error(reply) != KQVErrorCodeCaptchaInvalid) return reply;
        const std::string openId = core_->store().issueCaptchaId();
        EXPECT_TRUE(core_->store().setCaptchaText(openId, "8642"));
        return checkPower(cardNo, phone, {{"validateCode", "8642"}, {"openId", openId}});
    }
    nlohmann::json bindVerify(const nlohmann::json& power, const std::string& code) {
        return post("v1/bankCard/bind/sms/verify",
                    {{"checkPowerId", power["data"].value("checkPowerId", "")},
                     {"phoneVerCode", code},
                     {"bankSimpleCode", "ICBC"},
                     {"sign", rsaField(user_.token)}});
    }
    // The stranger's ten binding starts naming the owner's number, 11 s apart.
    int strangerStartsBindings(int starts) {
        int went = 0;
        for (int i = 0; i < starts; ++i, advance(Store::kSmsResendGapMs + 1000))
            if (error(asStranger([&] { return checkPowerAnswering(kStrangersCard, kPhone); })) == 0)
                ++went;
        return went;
    }
    static constexpr char kStrangersCard[] = "6222020200556677889";
    static constexpr char kOwnersCard[] = "6222020200112233445";
    NewUserSession stranger_;
};

TEST_F(SmsStrangersAccountTest, TenBindingStartsLeaveEveryOwnersRoadOpen) {
    EXPECT_EQ(strangerStartsBindings(10), 10) << "past the first few, each behind a captcha";
    EXPECT_EQ(error(asStranger([&] { return checkPowerAnswering(kStrangersCard, kPhone); })),
              KQVErrorCodeBindCardWarning)
        << "the stranger's own share of the number is spent, not the owner's";
    std::map<std::string, std::string> answered;
    auto note = [&](const char* road, const nlohmann::json& reply) {
        answered[road] = std::to_string(error(reply)) + " " + message(reply);
        return error(reply);
    };

    // The bank SMS of a purchase, and the first purchase's code.
    addCardWithBankPhone(kPhone);
    const std::string token = buyToken("200");
    const auto sms = bankSmsSend("200.000000", token);
    ASSERT_EQ(note("bank SMS", sms), 0) << message(sms);
    const auto bought =
        signedOld("rechargePayment/quick/v2/submit", {{"rechargeAmount", "200.00"},
                                                      {"buyToken", token},
                                                      {"smsCode", lastCode(kPhone)},
                                                      {"orderNo", sms["data"].value("orderNo", "")},
                                                      {"quickCode", "1"}});
    EXPECT_EQ(error(bought), 0) << message(bought);
    advance(Store::kSmsResendGapMs);
    EXPECT_EQ(note("first purchase SMS",
                   post("v1/recharge/sms/send", {{"businessType", 1}, {"amount", "100"}})),
              0);

    // Binding a card whose bank phone is the owner's number.
    advance(Store::kSmsResendGapMs);
    const auto power = checkPower(kOwnersCard, kPhone);
    ASSERT_EQ(note("binding", power), 0) << message(power);
    EXPECT_EQ(error(bindVerify(power, lastCode(kPhone))), 0);

    // The payment password's reset code.
    advance(Store::kSmsResendGapMs);
    const std::string beforeReset = lastCode(kPhone);
    EXPECT_EQ(note("password reset",
                   signedOld("v5/sendAuthCode?",
                             {{"phoneNumber", rsaField(kPhone)}, {"type", "6"}, {"channel", "1"}})),
              0);
    EXPECT_NE(lastCode(kPhone), beforeReset) << "a code went";

    // The phone change: the new number's code, then the owner's own number's.
    EXPECT_EQ(error(post("v1/phoneNumber/change/check",
                         {{"oldPhoneNumber", kPhone}, {"newPhoneNumber", kNewNumber}})),
              0);
    ASSERT_EQ(
        error(post("v1/phoneNumber/change/sms/send", {{"phoneNumber", kNewNumber}, {"type", 2}})),
        0);
    ASSERT_EQ(
        error(post("v1/phoneNumber/change/sms/verify",
                   {{"phoneNumber", kNewNumber}, {"authCode", lastCode(kNewNumber)}, {"type", 2}})),
        0);
    advance(Store::kSmsResendGapMs);
    EXPECT_EQ(note("phone change",
                   post("v1/phoneNumber/change/sms/send", {{"phoneNumber", kPhone}, {"type", 1}})),
              0);

    // The login from the owner's phone, signed out.
    advance(Store::kSmsResendGapMs);
    const auto [sent, login] = ownerLogsIn(kPhone);
    EXPECT_EQ(note("login send", sent), 0) << message(sent);
    EXPECT_EQ(error(login), 0) << message(login);

    for (const auto& [road, answer] : answered) std::cout << road << ": " << answer << "\n";
}

TEST_F(SmsStrangersAccountTest, AStrangersStartAndTriesLeaveTheOwnersBindingCodeLive) {
    const auto power = checkPower(kOwnersCard, kPhone);
    ASSERT_EQ(error(power), 0) << message(power);
    const std::string owners = lastCode(kPhone);
    // The stranger starts its own binding naming the number and guesses its code to the end.
    advance(Store::kSmsResendGapMs);
    asStranger([&] {
        const auto theirs = checkPowerAnswering(kStrangersCard, kPhone);
        EXPECT_EQ(error(theirs), 0) << message(theirs);
        const std::string wrong = wrongCode(lastCode(kPhone)) == owners
                                      ? wrongCode(owners) + "1"
                                      : wrongCode(lastCode(kPhone));
        for (int t = 0; t < Store::kSmsCodeWrongTries; ++t) bindVerify(theirs, wrong);
        EXPECT_NE(error(bindVerify(theirs, owners)), 0) << "the owner's code is not the stranger's";
        return theirs;
    });
    // The fixture's two accounts share one phone and address, whose wait the stranger's tries
    // started; the owner's code outlives it.
    advance(Store::kSmsGuessDelayMs);
    const auto bound = bindVerify(power, owners);
    EXPECT_EQ(error(bound), 0) << message(bound);
    EXPECT_EQ(core_->ledger().cards(user_.userId).size(), 1u);
}

// The signed-in phone change to a new number whose first few codes another account asked for:
// the road asks a picture code (never refuses), and takes the answer with the request.
TEST_F(SmsStrangersAccountTest, ThePhoneChangesNewNumberAsksAPictureCodeAndTakesIt) {
    for (int i = 0; i < Store::kSmsSendsBeforeCaptcha; ++i)
        core_->store().recordSmsSend(kNewNumber, 302,
                                     SmsCaller{"", "127.0.0.9", stranger_.userId, false});
    ASSERT_EQ(error(post("v1/phoneNumber/change/check",
                         {{"oldPhoneNumber", kPhone}, {"newPhoneNumber", kNewNumber}})),
              0);
    auto sendNew = [&](const std::string& answer, const std::string& openId) {
        return post("v1/phoneNumber/change/sms/send", {{"phoneNumber", kNewNumber},
                                                       {"type", 2},
                                                       {"imageValidateCode", answer},
                                                       {"openId", openId}});
    };
    EXPECT_EQ(error(sendNew("", "")), KQVErrorCodeCaptchaInvalid);
    const std::string openId = core_->store().issueCaptchaId();
    ASSERT_TRUE(core_->store().setCaptchaText(openId, "2580"));
    EXPECT_EQ(error(sendNew("1111", openId)), KQVErrorCodeCaptchaWrong);
    const std::string fresh = core_->store().issueCaptchaId();
    ASSERT_TRUE(core_->store().setCaptchaText(fresh, "2580"));
    const auto sent = sendNew("2580", fresh);
    EXPECT_EQ(error(sent), 0) << message(sent);
    EXPECT_TRUE(core_->store().lastSmsCode(kNewNumber));
}

TEST_F(SmsGuesserDoorsTest, StrangersWrongTriesLeaveTheOwnersLiveLoginCode) {
    // The owner asks for a code; then the number is guessed at (ten wrong codes), strangers ask
    // codes of their own, and one more tries from a fresh device and address.
    ASSERT_EQ(error(fromOwner("v5/sendAuthCode?", sendForm(kPhone, "OWNER-PHONE"))), 0);
    const std::string owners = lastCode(kPhone);
    advance(Store::kSmsResendGapMs);
    guessAt(kPhone);
    EXPECT_EQ(error(fromAddress(kGuesserTwo, "v5/regLoginAccount",
                                loginForm(kPhone, wrongCode(owners), "FRESH-DEVICE"))),
              KQVLoginAuthCodeErrorCode);
    EXPECT_EQ(error(fromAddress(kGuesserOne, "v5/regLoginAccount",
                                loginForm(kPhone, owners, "STRANGER-2"))),
              KQVLoginAuthCodeErrorCode)
        << "a stranger cannot use the owner's code";
    // The owner's own slip costs one of its code's tries, not the code.
    EXPECT_EQ(
        error(fromOwner("v5/regLoginAccount", loginForm(kPhone, wrongCode(owners), "OWNER-PHONE"))),
        KQVLoginAuthCodeErrorCode);
    const auto login = fromOwner("v5/regLoginAccount", loginForm(kPhone, owners, "OWNER-PHONE"));
    EXPECT_EQ(error(login), 0) << message(login);
}

// ---- The guesser's own channel: a device past its free wrong codes waits, longer each time,
// and answers a captcha for its next code; and a day's guessing on one number stays small.

class SmsGuesserChannelTest : public SmsGuesserDoorsTest {
  protected:
    static constexpr char kTarget[] = "13900005555";
    nlohmann::json sendCode(const std::string& device, const std::string& captcha = "",
                            const std::string& openId = "") {
        return fromOwner("v5/sendAuthCode?", sendForm(kTarget, device, captcha, openId));
    }
    nlohmann::json login(const std::string& code, const std::string& device) {
        return fromOwner("v5/regLoginAccount", loginForm(kTarget, code, device));
    }
    // A drawn captcha's id and text.
    std::pair<std::string, std::string> captcha() {
        const std::string openId = core_->store().issueCaptchaId();
        EXPECT_TRUE(core_->store().setCaptchaText(openId, "2468"));
        return {openId, "2468"};
    }
    std::string lastCode() { return SmsGuesserDoorsTest::lastCode(kTarget); }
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

// The arithmetic of the guessing bound: kSmsNumberWrongTries wrong codes on a number, then every
// code anyone but the owner asks for it costs a captcha and takes kSmsCodeWrongTries tries; the
// number gets kSmsSendsPerNumberFromOthers codes a day from its side, whichever devices and
// addresses ask, one address no more than kSmsSendsPerAddress (and its tries beyond its
// free ones wait, growing, which this count by the store leaves out). The owner's own code
// keeps its tries throughout, and no guesser's try reaches it.
TEST_F(SmsGuesserChannelTest, ADaysGuessingOnOneNumberStaysSmall) {
    int sends = 0;
    int guesses = 0;
    int captchas = 0;
    for (;; ++sends) {
        const std::string device = "GUESSER-" + std::to_string(sends);
        if (error(sendCode(device)) != 0) {
            auto [openId, text] = captcha();
            if (error(sendCode(device, text, openId)) != 0) break;
            ++captchas;
        }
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
    EXPECT_EQ(sends, std::min(Store::kSmsSendsPerAddress, Store::kSmsSendsPerNumberFromOthers));
    constexpr int kFreeCodes = Store::kSmsNumberWrongTries / Store::kSmsCodeWrongTries;
    EXPECT_EQ(captchas, sends - kFreeCodes);
    EXPECT_EQ(guesses, Store::kSmsNumberWrongTries + Store::kSmsCodeWrongTries * captchas)
        << "beyond the first few, every code tried cost a captcha";

    // The owner's code on the number guessed at all day: its own slip leaves it live.
    const SmsCaller owner{"", "", "OWNER-ACCOUNT", true};
    const std::string owners = core_->store().issueSmsCode(kTarget, 2, owner);
    EXPECT_EQ(core_->store().checkSmsCode(kTarget, 2, owners, {"id:LAST", "", ""}),
              Store::SmsCodeCheck::Spent)
        << "a guesser has no code of its own to try";
    EXPECT_EQ(core_->store().checkSmsCode(kTarget, 2, wrongCode(owners), owner),
              Store::SmsCodeCheck::Wrong);
    EXPECT_EQ(core_->store().checkSmsCode(kTarget, 2, owners, owner),
              Store::SmsCodeCheck::Accepted);
}

}  // namespace
}  // namespace qvserver::fixture
