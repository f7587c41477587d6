// The payment password's routes as the app calls them: check with lock-out, set, change,
// reset by identity and SMS code, and biometric payment's credential.

#include "server/ErrorCodes.h"
#include "server/Store.h"
#include "server/routes/ChangePhoneRoutes.h"
#include "server/routes/PaymentPasswordRoutes.h"
#include "tests/server/ServerTestFixture.h"

using namespace qvserver;
using namespace qvserver::fixture;

namespace {

// Each helper sends one signed request and returns the whole reply envelope, so a test can read
// both the error in control and the fields in data. Proofs of the password or identity are held by
// the server between calls, which makes the order of calls in the tests below significant.
class PaymentPasswordTest : public ServerTest {
  protected:
    nlohmann::json call(const std::string& path, const platform::QueryItems& fields) {
        return signedOldCall(path, fields);
    }
    // A reply without an error field reads as 1, so a malformed envelope can't pass for success,
    // which is 0.
    static long error(const nlohmann::json& envelope) {
        return envelope["control"].value("error", 1L);
    }

    // The digits travel as an uppercase MD5 encrypted with RSA, the form that goes with
    // passwordType "0". checkType says what the proof is for: the default 3 does not allow a
    // password change, while 4 does.
    nlohmann::json check(const std::string& digits, int checkType = 3) {
        return call("password/v3/checkPaymentPassword", {{"password", rsaField(md5Upper(digits))},
                                                         {"checkType", std::to_string(checkType)},
                                                         {"passwordType", "0"}});
    }
    // The request carries no proof of its own. Whether it is accepted depends on what the server
    // already holds for the user, so the same call serves for a first password, a change and a
    // reset.
    nlohmann::json set(const std::string& digits) {
        return call("password/setPaymentPassword",
                    {{"paymentPassword", rsaField(md5Upper(digits))}});
    }
    // The code is issued straight into the store for the same type that is then presented. A
    // refusal therefore comes from the state of the account and not from a wrong code.
    nlohmann::json smsCheck(int type) {
        auto code = core_->store().issueSmsCode(kPhone, type);
        return call("password/checkPaymentPwdAuthCode",
                    {{"authCode", code}, {"type", std::to_string(type)}});
    }
    // The identity number goes as Base64 and the name as plain text.
    nlohmann::json forget(const std::string& identity, const std::string& name) {
        return call("password/forgetPaymentPassword",
                    {{"identityCard", platform::base64Encode(identity)}, {"name", name}});
    }
    // forget() can only succeed after this, since it compares what is sent with these two stored
    // fields.
    void giveIdentity() {
        core_->store().updateUserState(
            user_.userId, {{"userName", "张三"}, {"identityCard", "11010119900307777X"}});
    }
};

TEST_F(PaymentPasswordTest, WrongPasswordsCountDownToTheLock) {
    ASSERT_EQ(error(set("123456")), 0);  // a first password needs no proof
    auto ok = check("123456");
    EXPECT_EQ(ok["control"]["type"], 153);
    ASSERT_EQ(error(ok), 0);
    const std::string token = ok["data"]["payToken"];
    EXPECT_EQ(token.size(), 32u);

    // The loop makes one wrong try fewer than the limit, and each reply names the tries still
    // left. With a limit of 5 it would read 4, 3, 2, 1, and the next wrong try, after the loop,
    // would be the one that locks.
    for (int left = kPayPasswordTries - 1; left > 0; --left) {
        auto wrong = check("654321");
        EXPECT_EQ(error(wrong), KQVErrorCodePayPasswordWrong);
        EXPECT_EQ(wrong["control"]["message"],
                  "支付密码错误，您还可以输入" + std::to_string(left) + "次");
    }
    EXPECT_EQ(error(check("654321")), KQVErrorCodePayPasswordLocked);
    // Locked: even the right password is refused until a reset.
    EXPECT_EQ(error(check("123456")), KQVErrorCodePayPasswordLocked);

    // The token was issued before the lock and stays valid through it. It is spent with the same
    // check type, 3, that check() sent, and it works once.
    EXPECT_TRUE(consumePayToken(core_->store(), user_.userId, token, kNow, 3));
    EXPECT_FALSE(consumePayToken(core_->store(), user_.userId, token, kNow, 3));  // used up
}

// The first case is well formed, so its refusal comes from the account having no password. The
// other cases each break one field: a digest that is not encrypted, a missing check type and a
// password type the route doesn't know.
TEST_F(PaymentPasswordTest, BadInputAndNoPassword) {
    struct Case {
        const char* name;
        platform::QueryItems fields;
        long expected;
    } cases[] = {
        {"no password set",
         {{"password", rsaField(md5Upper("123456"))}, {"checkType", "3"}, {"passwordType", "0"}},
         KQVErrorCodeBadRequest},
        {"sent in clear",
         {{"password", md5Upper("123456")}, {"checkType", "3"}, {"passwordType", "0"}},
         KQVErrorCodeBadRequest},
        {"no check type",
         {{"password", rsaField(md5Upper("123456"))}, {"passwordType", "0"}},
         KQVErrorCodeBadRequest},
        {"unknown password type",
         {{"password", md5Upper("123456")}, {"checkType", "3"}, {"passwordType", "7"}},
         KQVErrorCodeBadRequest},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error(call("password/v3/checkPaymentPassword", c.fields)), c.expected) << c.name;

    // oldRequest is sent here without the user's session fields. The refusal must still carry this
    // route's own type, 155, beside the token error.
    auto noSession = envelopeOf(send(oldRequest(
        "password/setPaymentPassword", {{"paymentPassword", rsaField(md5Upper("123456"))}})));
    EXPECT_EQ(noSession["control"]["error"], KQVErrorCodeTokenInvalid);
    EXPECT_EQ(noSession["control"]["type"], 155);
}

// A change takes two calls: check() with type 4 leaves a proof on the server, and the next set()
// uses it up. A proof of another type doesn't count, and one proof allows one change.
TEST_F(PaymentPasswordTest, AChangeNeedsTheCurrentPasswordFirst) {
    ASSERT_EQ(error(set("123456")), 0);
    EXPECT_EQ(error(set("111111")), KQVErrorCodePayTokenRefused);  // no proof
    EXPECT_EQ(error(check("123456", 3)), 0);                       // not a change check
    EXPECT_EQ(error(set("111111")), KQVErrorCodePayTokenRefused);
    ASSERT_EQ(error(check("123456", 4)), 0);
    EXPECT_EQ(error(set("111111")), 0);
    EXPECT_EQ(error(set("222222")), KQVErrorCodePayTokenRefused);  // the proof is used up
    // The new digits pass and the old ones count as a wrong try, so the change replaced the
    // password and did not add a second one.
    EXPECT_EQ(error(check("111111")), 0);
    EXPECT_EQ(error(check("123456")), KQVErrorCodePayPasswordWrong);
    // A first password's SMS road is closed once one is set.
    EXPECT_EQ(error(smsCheck(7)), KQVErrorCodeBadRequest);
}

// The reset has a fixed order: forget() proves the identity, smsCheck(6) proves the phone, and
// then set() is accepted without the old password. The test tries steps too early or with wrong
// values before it takes the right road.
TEST_F(PaymentPasswordTest, AResetByIdentityAndSmsCodeUnlocks) {
    ASSERT_EQ(error(set("123456")), 0);
    for (int i = 0; i < kPayPasswordTries; ++i) check("000000");
    ASSERT_EQ(error(check("123456")), KQVErrorCodePayPasswordLocked);

    // These are the values giveIdentity() stores later. They are refused here because the account
    // has nothing to compare them with yet.
    EXPECT_EQ(error(forget("11010119900307777X", "张三")), KQVErrorCodeBadRequest);  // no identity
    giveIdentity();
    EXPECT_EQ(error(smsCheck(6)), KQVErrorCodePayTokenRefused);  // identity step first
    // One field is wrong in each of these two calls, so a match on the number alone or the name
    // alone is not enough.
    EXPECT_EQ(error(forget("110101199003070000", "张三")), KQVErrorCodeBadRequest);
    EXPECT_EQ(error(forget("11010119900307777X", "李四")), KQVErrorCodeBadRequest);
    ASSERT_EQ(error(forget("1101 0119 9003 0777 7x", "张三")), 0);  // spaces and case ignored

    // A wrong code doesn't undo the identity step: the next call passes with a good code although
    // forget() is not repeated.
    auto wrongCode =
        call("password/checkPaymentPwdAuthCode", {{"authCode", "000000"}, {"type", "6"}});
    EXPECT_EQ(error(wrongCode), KQVLoginAuthCodeErrorCode);
    ASSERT_EQ(error(smsCheck(6)), 0);
    // The account is still locked at this point. That check() passes afterwards shows that setting
    // the new password also lifts the lock.
    ASSERT_EQ(error(set("246810")), 0);
    EXPECT_EQ(error(check("246810")), 0);
}

// After five failures the sixth call sends the right number and name and is still refused, so the
// limit holds even for a correct answer.
TEST_F(PaymentPasswordTest, IdentityTriesAreLimited) {
    giveIdentity();
    for (int i = 0; i < 5; ++i) forget("110101199003070000", "张三");
    EXPECT_EQ(forget("11010119900307777X", "张三")["control"]["message"],
              "身份验证失败次数过多，请联系客服");
}

// Enrolment goes through three states: refused without a payment password, accepted but pending
// once there is one, and usable after the password has been checked. The secret alone can never
// pay before that last step.
TEST_F(PaymentPasswordTest, BiometricSecretCountsOnlyAfterThePasswordIsProved) {
    // The device's random secret travels as it is, in the registration and the check.
    const std::string secret = "0fabf4db4fc9e28984e52b5d08b5f9df";
    // passwordType "1" marks a biometric secret, which is sent without the MD5 and RSA steps that
    // a password goes through.
    auto touchCheck = [&](const std::string& sent) {
        return call("password/v3/checkPaymentPassword",
                    {{"password", sent}, {"checkType", "3"}, {"passwordType", "1"}});
    };
    auto enrol = [&] { return call("password/setTouchIdPayPwd", {{"touchIdPayPwd", secret}}); };
    EXPECT_EQ(error(enrol()), KQVErrorCodeBadRequest);  // no payment password yet
    ASSERT_EQ(error(set("123456")), 0);
    auto registered = enrol();
    EXPECT_EQ(registered["control"]["type"], 185);
    ASSERT_EQ(error(registered), 0);
    // Setting the password just before is no proof for this purpose, so the registered secret
    // stays pending and is refused.
    EXPECT_EQ(error(touchCheck(secret)), KQVErrorCodeTouchIdPayInvalid);  // not confirmed yet
    // No second enrolment follows. This password check alone turns the pending secret into a valid
    // one.
    ASSERT_EQ(error(check("123456", 4)), 0);
    auto ok = touchCheck(secret);
    ASSERT_EQ(error(ok), 0);
    EXPECT_FALSE(ok["data"].value("payToken", "").empty());
    auto stale = touchCheck(md5Upper("another device"));
    EXPECT_EQ(error(stale), KQVErrorCodeTouchIdPayInvalid);
    EXPECT_EQ(stale["control"]["message"], "指纹支付已失效，请使用支付密码");

    // The same secret passes when the store is asked directly, so routes that call this function
    // agree with the password check route.
    EXPECT_EQ(
        checkPaymentSecret(core_->store(), user_.userId, secret, PaymentSecretKind::Biometric),
        PaymentSecretCheck::Passed);
    // Biometric misses never lock the password.
    for (int i = 0; i < kPayPasswordTries; ++i) touchCheck(md5Upper("x"));
    EXPECT_EQ(error(check("123456")), 0);
}

TEST_F(PaymentPasswordTest, BiometricSecretCountsAtOnceRightAfterAPasswordProof) {
    const std::string secret = "00112233445566778899aabbccddeeff";
    auto touchCheck = [&] {
        return call("password/v3/checkPaymentPassword",
                    {{"password", secret}, {"checkType", "3"}, {"passwordType", "1"}});
    };
    ASSERT_EQ(error(set("123456")), 0);
    // A trade paid by password, then the offer to pay by biometrics within the grant time.
    ASSERT_EQ(checkPaymentSecret(core_->store(), user_.userId, md5Upper("123456"),
                                 PaymentSecretKind::PasswordMd5, kNow - kPasswordGrantMs),
              PaymentSecretCheck::Passed);
    // The proof is exactly kPasswordGrantMs old, and the limit itself still counts. The secret
    // therefore works at once, with no further password check.
    ASSERT_EQ(error(call("password/setTouchIdPayPwd", {{"touchIdPayPwd", secret}})), 0);
    EXPECT_EQ(error(touchCheck()), 0);

    // Later than the grant time, a new secret waits for a new proof.
    ASSERT_EQ(checkPaymentSecret(core_->store(), user_.userId, md5Upper("123456"),
                                 PaymentSecretKind::PasswordMd5, kNow - kPasswordGrantMs - 1),
              PaymentSecretCheck::Passed);
    // A different secret is used so that the one already confirmed can't make the check pass. The
    // proof just recorded is one millisecond too old, and it has to replace the newer time of the
    // first proof for this refusal to come about.
    const std::string later = "ffeeddccbbaa99887766554433221100";
    ASSERT_EQ(error(call("password/setTouchIdPayPwd", {{"touchIdPayPwd", later}})), 0);
    EXPECT_EQ(error(call("password/v3/checkPaymentPassword",
                         {{"password", later}, {"checkType", "3"}, {"passwordType", "1"}})),
              KQVErrorCodeTouchIdPayInvalid);
}

// The name comes back as giveIdentity() stored it, unmasked.
TEST_F(PaymentPasswordTest, HolderNameForTheReset) {
    giveIdentity();
    auto envelope = envelopeOf(send(newRequest(HttpMethod::Get, "v1/user/contract/emailAddress")));
    EXPECT_EQ(envelope["control"]["error"], 0);
    EXPECT_EQ(envelope["data"]["name"], "张三");
}

// The password is set first, so the later check() would succeed with a live session and its
// refusal can only come from the logout. The logout goes through the new protocol and check()
// through the old one, which shows that both rely on the same session.
TEST_F(PaymentPasswordTest, LogoutEndsTheSessionForBothProtocols) {
    ASSERT_EQ(error(set("123456")), 0);
    auto logout = envelopeOf(send(newRequest(HttpMethod::Get, "v1/logout")));
    ASSERT_EQ(logout["control"]["error"], 0);
    EXPECT_EQ(error(check("123456")), KQVErrorCodeTokenInvalid);
    auto again = envelopeOf(send(newRequest(HttpMethod::Get, "v1/user/contract/emailAddress")));
    EXPECT_EQ(again["control"]["error"], KQVErrorCodeTokenInvalid);
}

TEST_F(PaymentPasswordTest, AnEndedSessionIsRefusedWhereASessionIsOptional) {
    // The token is still sent below, but its session is gone. The server has to refuse it and must
    // not quietly treat the caller as a visitor.
    ASSERT_TRUE(core_->store().endSession(user_.token));
    // The SMS-code request takes a session when one is sent (type 3 carries it).
    auto form = platform::QueryItems{{"userId", user_.userId},
                                     {"token", user_.token},
                                     {"verificationSign", verificationSign(kNow)},
                                     {"phoneNumber", rsaField(kPhone)},
                                     {"type", "6"},
                                     {"channel", "1"}};
    EXPECT_EQ(errorOf(send(oldRequest("v5/sendAuthCode?", form))), KQVErrorCodeTokenInvalid);
    // This removes userId, token and verificationSign, which works only while they are the first
    // three fields of the form.
    form.erase(form.begin(), form.begin() + 3);  // as a visitor it goes through
    EXPECT_EQ(errorOf(send(oldRequest("v5/sendAuthCode?", form))), 0);
}

}  // namespace
