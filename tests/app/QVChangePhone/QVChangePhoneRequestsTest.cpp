// The phone-change requests against qv-server: their wire form, the parsers, the road's
// order and its refusals.

#include <gtest/gtest.h>

#include "QVChangePhone/Model/QVChangePhoneRequests.h"
#include "server/routes/ChangePhoneRoutes.h"
#include "tests/app/QVChangePhone/QVChangePhoneTestFixture.h"

namespace {

// Sends the phone-change requests straight to the in-process server and reads the replies with the
// app's own parsers, without driving a screen. The helpers build one request and return when its
// reply is in, so a test reads as a plain sequence of steps. The server remembers how far the road
// has come, which makes the order matter: the number check, the new number's SMS and code, then
// the old number's code or the payment password, and last the upload with the pay token.
class QVChangePhoneRequestsTest : public QVChangePhoneTest {
  protected:
    // A refused pair of numbers still comes back as a successful request with phoneStatus 0 in its
    // data, so callers look at the data and not just at failed.
    QVChangePhoneReply check(const std::string& oldPhone, const std::string& newPhone) {
        return send(QVCheckInputPhoneNumberRequest::initWithOldPhoneNumber(oldPhone, newPhone));
    }
    // With a fresh captcha of the server unless told not to send one.
    QVChangePhoneReply sendSms(const std::string& phone, QVChangePhoneNumberType type,
                               bool withCaptcha = true) {
        // freshCaptcha sets the text in the server's store, so the answer is known without reading
        // a picture. The pair is {openId, text}, while the request takes the text first and the id
        // after it; without a captcha both go out as empty strings.
        auto [openId, text] = withCaptcha ? freshCaptcha() : std::pair<std::string, std::string>();
        return send(
            QVVerificationPhoneNumberRequest::initWithPhoneNumber(phone, type, text, openId));
    }
    QVChangePhoneReply verify(const std::string& phone, QVChangePhoneNumberType type,
                              const std::string& code) {
        return send(QVCheckAuthCodeRequest::initWithPhoneNumber(phone, type, code));
    }
    QVChangePhoneReply checkPassword(const std::string& password) {
        // A new captcha for every call, since an answered one may not serve twice: repeated
        // password tries must be judged by the password and not by a spent captcha.
        auto [openId, text] = freshCaptcha();
        return send(std::make_shared<QVCheckPaymentPasswordAndSendSmsRequest>(
            kOldPhone, kNewPhone, password, text, openId));
    }
    // Check and the new number's SMS step, as the start without login does them.
    void proveNewNumber() {
        // ASSERT_ macros need a void function and return from this helper alone, so after a
        // failure here the calling test still runs on. The default 0 makes a reply without
        // phoneStatus fail as well.
        ASSERT_EQ(check(kOldPhone, kNewPhone).data().value("phoneStatus", 0), 1);
        ASSERT_FALSE(sendSms(kNewPhone, QVChangePhoneNumberTypeNew).failed);
        ASSERT_FALSE(verify(kNewPhone, QVChangePhoneNumberTypeNew, smsCode(kNewPhone)).failed);
    }
};

TEST_F(QVChangePhoneRequestsTest, WholeRoadWithoutLoginEndsUnderReview) {
    auto user = makeUser(false);
    proveNewNumber();

    auto status = send(QVUnloginGetBasicInfoRequest::initWithPhoneNumber(kOldPhone));
    ASSERT_FALSE(status.failed);
    // The number travels only RSA-encrypted in the query string.
    auto logged = server_->lastRequest();
    ASSERT_TRUE(logged);
    EXPECT_EQ(logged->method, "GET");
    EXPECT_EQ(logged->query.find(kOldPhone), std::string::npos);
    auto statusParser = QVUnloginGetBasicInfoParser::jsonParserWithSelfClass();
    statusParser->setDataDictionary(status.data());
    EXPECT_EQ(statusParser->paymentPasswordStatus(), 1);

    auto checked = checkPassword(kPassword);
    ASSERT_FALSE(checked.failed) << checked.code();
    logged = server_->lastRequest();
    // The password leaves the app as an MD5 digest in hex, made with the same toHex flag as the
    // paymentPasswordMd5 that makeUser stores; a change on one side alone would make the two
    // differ.
    EXPECT_EQ(logged->params.value("password", ""),
              platform::toHex(platform::md5(kPassword), true));
    auto parser = QVCheckPaymentPasswordAndSendSmsParser::jsonParserWithSelfClass();
    parser->setDataDictionary(checked.data());
    auto info = parser->changePhoneNumberInfo();
    ASSERT_TRUE(info->paytoken);
    EXPECT_FALSE(info->paytoken->empty());
    EXPECT_EQ(info->userName, "张*");
    EXPECT_EQ(info->identityCard, "1101**********1234");

    auto uploaded = upload(QVUnLoginUploadPhoneNumberWithImageDataRequest::initWithPayToken(
        info->paytoken, kNewPhone, kOldPhone));
    ASSERT_FALSE(uploaded.failed) << uploaded.code();
    logged = server_->lastRequest();
    EXPECT_EQ(logged->body.find(kNewPhone), std::string::npos) << "numbers go RSA-encrypted";
    auto record = server_->core().store().userById(user.userId);
    ASSERT_TRUE(record);
    // In the stored user state 3 stands for a change under review. This is not the phoneStatus of
    // the number check, where 1 accepts the pair and 0 refuses it.
    EXPECT_EQ(record->state.value("phoneStatus", 0), 3);
    EXPECT_EQ(record->state.value("examiningPhoneNumber", ""), kNewPhone);
    EXPECT_EQ(record->phone, kOldPhone) << "the number changes only after the review";
    auto stored = server_->core().store().lastUpload();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->fileBytes, "jpeg-bytes");
    EXPECT_EQ(stored->filename, "filename.jpg");
}

// With a session on the phone both SMS requests pass without a captcha, which
// CaptchaAndSmsLimitWithoutLogin shows being refused to a caller without one.
TEST_F(QVChangePhoneRequestsTest, LoggedInRoadByOldNumberSms) {
    makeUser(true);
    ASSERT_EQ(check(kOldPhone, kNewPhone).data().value("phoneStatus", 0), 1);
    ASSERT_FALSE(sendSms(kNewPhone, QVChangePhoneNumberTypeNew, false).failed);
    ASSERT_FALSE(verify(kNewPhone, QVChangePhoneNumberTypeNew, smsCode(kNewPhone)).failed);
    auto sent = sendSms(kOldPhone, QVChangePhoneNumberTypeOld, false);
    ASSERT_FALSE(sent.failed) << sent.code();
    auto smsParser = QVVerificationPhoneNumberParser::jsonParserWithSelfClass();
    smsParser->setDataDictionary(sent.data());
    // The old number is shown masked, its first three and last four digits kept: 13800001234
    // becomes 138****1234.
    EXPECT_EQ(smsParser->authCodeHaveSentDesc(), "验证码已发送至138****1234");
    auto verified = verify(kOldPhone, QVChangePhoneNumberTypeOld, smsCode(kOldPhone));
    ASSERT_FALSE(verified.failed);
    auto parser = QVCheckAuthCodeParser::jsonParserWithSelfClass();
    parser->setDataDictionary(verified.data());
    auto token = parser->changePhoneNumberInfo()->paytoken;
    ASSERT_TRUE(token && !token->empty());
    auto uploaded =
        upload(QVLoginUploadPhoneNumberWithImageDataRequest::initWithPayToken(token, kNewPhone));
    EXPECT_FALSE(uploaded.failed) << uploaded.code();
}

TEST_F(QVChangePhoneRequestsTest, StepsOutOfOrderAreRefused) {
    makeUser(false);
    // Nothing checked yet: no SMS, no password check.
    EXPECT_EQ(sendSms(kNewPhone, QVChangePhoneNumberTypeNew).code(),
              KQVErrorCodePhoneChangeOutOfOrder);
    // The right password is sent, so the refusal can come from the missing steps alone.
    EXPECT_EQ(checkPassword(kPassword).code(), KQVErrorCodePhoneChangeOutOfOrder);

    ASSERT_EQ(check(kOldPhone, kNewPhone).data().value("phoneStatus", 0), 1);
    // The old number and the password come only after the new number is proved.
    EXPECT_EQ(sendSms(kOldPhone, QVChangePhoneNumberTypeOld).code(),
              KQVErrorCodePhoneChangeOutOfOrder);
    EXPECT_EQ(checkPassword(kPassword).code(), KQVErrorCodePhoneChangeOutOfOrder);
    // The SMS goes only to the checked number.
    EXPECT_EQ(sendSms("13700000000", QVChangePhoneNumberTypeNew).code(),
              KQVErrorCodePhoneChangeOutOfOrder);
    // The upload needs the pay token of a proved ownership.
    EXPECT_EQ(upload(QVUnLoginUploadPhoneNumberWithImageDataRequest::initWithPayToken(
                         "guess", kNewPhone, kOldPhone))
                  .code(),
              KQVErrorCodePayTokenRefused);

    ASSERT_FALSE(sendSms(kNewPhone, QVChangePhoneNumberTypeNew).failed);
    EXPECT_EQ(verify(kNewPhone, QVChangePhoneNumberTypeNew, "000000").code(),
              KQVLoginAuthCodeErrorCode);
    // No new SMS was sent after the wrong try, so this passing shows that a wrong code leaves the
    // issued one usable.
    ASSERT_FALSE(verify(kNewPhone, QVChangePhoneNumberTypeNew, smsCode(kNewPhone)).failed);
    // Proved new number, but no ownership yet: a guessed token is still refused.
    EXPECT_EQ(upload(QVUnLoginUploadPhoneNumberWithImageDataRequest::initWithPayToken("", kNewPhone,
                                                                                      kOldPhone))
                  .code(),
              KQVErrorCodePayTokenRefused);
    auto record = server_->core().store().userByPhone(kOldPhone);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->state.contains("examiningPhoneNumber"));
}

TEST_F(QVChangePhoneRequestsTest, NumberCheckRefusals) {
    makeUser(false);
    server_->createUserWithSession("13966667777");
    // Without login the check refuses only what the numbers themselves show: whether either
    // is registered is told once the caller has proved it.
    struct Case {
        const char* oldPhone;
        const char* newPhone;
        long status;
    } cases[] = {
        {"13000000000", kNewPhone, 1},  // old number not registered: not told here
        {kOldPhone, kOldPhone, 0},      // same number
        {kOldPhone, "13966667777", 1},  // new number taken: not told here
        {kOldPhone, "23911112222", 0},  // not a mobile number
    };
    for (const auto& c : cases) {
        auto reply = check(c.oldPhone, c.newPhone);
        ASSERT_FALSE(reply.failed) << c.oldPhone << " " << c.newPhone;
        auto parser = QVCheckInputPhoneNumberParser::jsonParserWithSelfClass();
        parser->setDataDictionary(reply.data());
        EXPECT_EQ(parser->phoneStatus(), c.status) << c.oldPhone << " " << c.newPhone;
        EXPECT_EQ(parser->phoneErrorMessage().empty(), c.status == 1);
    }
}

TEST_F(QVChangePhoneRequestsTest, WrongPasswordsLockThePassword) {
    makeUser(false);
    proveNewNumber();
    // Runs one try short of the limit, so the next wrong password is the one that locks. With a
    // limit of 3, i would take 1 and 2, both answered as wrong, and the third try would be
    // answered as locked.
    for (int i = 1; i < qvserver::kPayPasswordTries; ++i) {
        EXPECT_EQ(checkPassword("000000").code(), KQVErrorCodePayPasswordWrong) << i;
    }
    EXPECT_EQ(checkPassword("000000").code(), KQVErrorCodePayPasswordLocked);
    EXPECT_EQ(checkPassword(kPassword).code(), KQVErrorCodePayPasswordLocked)
        << "a locked password stays locked";
}

TEST_F(QVChangePhoneRequestsTest, CaptchaAndSmsLimitWithoutLogin) {
    makeUser(false);
    ASSERT_EQ(check(kOldPhone, kNewPhone).data().value("phoneStatus", 0), 1);
    EXPECT_EQ(sendSms(kNewPhone, QVChangePhoneNumberTypeNew, false).code(),
              KQVErrorCodeCaptchaWrong);
    auto [openId, text] = freshCaptcha("1111");
    EXPECT_EQ(send(QVVerificationPhoneNumberRequest::initWithPhoneNumber(
                       kNewPhone, QVChangePhoneNumberTypeNew, "2222", openId))
                  .code(),
              KQVErrorCodeCaptchaWrong);
    EXPECT_EQ(send(QVVerificationPhoneNumberRequest::initWithPhoneNumber(
                       kNewPhone, QVChangePhoneNumberTypeNew, text, openId))
                  .code(),
              KQVErrorCodeCaptchaWrong)
        << "a captcha is used up by a wrong answer";
    // sendSms brings a new captcha each time, so the count of sends is what runs out. The whole
    // allowance still goes through here, so the captcha refusals above were not counted against
    // it.
    for (int i = 0; i < qvserver::kPhoneChangeSmsSends; ++i) {
        ASSERT_FALSE(sendSms(kNewPhone, QVChangePhoneNumberTypeNew).failed) << i;
    }
    EXPECT_EQ(sendSms(kNewPhone, QVChangePhoneNumberTypeNew).code(), KQVErrorCodeSmsLocked);
    // Checking again does not lift the limit.
    ASSERT_EQ(check(kOldPhone, kNewPhone).data().value("phoneStatus", 0), 1);
    EXPECT_EQ(sendSms(kNewPhone, QVChangePhoneNumberTypeNew).code(), KQVErrorCodeSmsLocked);
}

TEST_F(QVChangePhoneRequestsTest, ParsersKeepValuesWithoutDataAndShareOneRecord) {
    auto check = QVCheckInputPhoneNumberParser::jsonParserWithSelfClass();
    check->setDataDictionary(nlohmann::json{{"phoneStatus", 1}, {"phoneErrorMessage", "x"}});
    // No dictionary is not the same as an empty one: nullopt leaves the 1 from the parse above in
    // place, the empty object below resets it to 0.
    check->setDataDictionary(std::nullopt);
    EXPECT_EQ(check->phoneStatus(), 1);
    check->setDataDictionary(nlohmann::json::object());
    EXPECT_EQ(check->phoneStatus(), 0) << "a missing key gives the default";

    auto verify = QVCheckAuthCodeParser::jsonParserWithSelfClass();
    // Taken before the first parse: the assertions read through this pointer, so the parser has to
    // fill the existing record and not put a new one in its place.
    auto first = verify->changePhoneNumberInfo();
    verify->setDataDictionary(nlohmann::json{{"paytoken", "t1"}, {"userName", "a"}});
    // A numeric token is accepted and turned into text, 42 into "42"; the missing userName
    // overwrites the "a" from the parse before.
    verify->setDataDictionary(nlohmann::json{{"paytoken", 42}});
    EXPECT_EQ(QVCheckAuthCodeParser::jsonParserWithSelfClass()->changePhoneNumberInfo(), first);
    EXPECT_EQ(first->paytoken, "42");
    EXPECT_EQ(first->userName, "") << "an absent key reads as the empty default";

    auto password = QVCheckPaymentPasswordAndSendSmsParser::jsonParserWithSelfClass();
    password->setDataDictionary(nlohmann::json{{"paytoken", "t2"}});
    EXPECT_EQ(password->changePhoneNumberInfo()->paytoken, "t2");
    // An optional holding "" would count as true here. So userName is truly unset, and this
    // parser's record is a different one from first, whose userName holds "" by now.
    EXPECT_FALSE(password->changePhoneNumberInfo()->userName) << "an absent key writes nothing";
}

TEST_F(QVChangePhoneRequestsTest, RequestsSendTheirFields) {
    auto sms = QVVerificationPhoneNumberRequest::initWithPhoneNumber(std::nullopt, 2, std::nullopt,
                                                                     std::nullopt);
    // Compared as a whole: missing values go out as empty strings instead of being dropped, and an
    // extra field would fail the test too.
    EXPECT_EQ(*sms->requestParameters(),
              (nlohmann::json{
                  {"phoneNumber", ""}, {"type", 2}, {"imageValidateCode", ""}, {"openId", ""}}));
    EXPECT_EQ(sms->requestMethod(), QVRequestMethodPost);
    auto status = QVUnloginGetBasicInfoRequest::initWithPhoneNumber(kOldPhone);
    EXPECT_EQ(status->requestMethod(), QVRequestMethodGet);
    // The number is already encrypted in the parameters, before the request is sent.
    EXPECT_NE(status->requestParameters()->value("phoneNumber", ""), kOldPhone);
    auto code = QVCheckAuthCodeRequest::initWithPhoneNumber(kNewPhone, 2, "123456");
    EXPECT_EQ(code->requestParameters()->value("authCode", ""), "123456");
    EXPECT_TRUE(code->requestParameters()->contains("deviceSign"));
}

}  // namespace
