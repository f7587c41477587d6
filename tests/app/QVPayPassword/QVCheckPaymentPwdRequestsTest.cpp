// The payment-password check's body and reply reading.

#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVPayPassword/Model/QVCheckPaymentPwdRequests.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"

namespace {

// Fixture with one fixed signed-in account, so the session fragment at the head of the built body
// has known values: userId=u1 and token=t1.
class QVCheckPaymentPwdRequestsTest : public QVCoreTest {
  protected:
    // The base set-up runs first and the account is saved after it, so nothing the base does can
    // replace u1 and t1.
    void SetUp() override {
        QVCoreTest::SetUp();
        QVUserAccount::sharedUserAccount().saveUserAccount("u1", "t1", "13800001234");
    }
};

TEST_F(QVCheckPaymentPwdRequestsTest, BodyCarriesThePasswordAsItsTypeWants) {
    auto builder = QVCheckPaymentPwdJsonBuilder::jsonBuilderWithSelfClass();
    EXPECT_EQ(builder->requestURL(),
              QVBaseLibCommon::baseURL() + "password/v3/checkPaymentPassword");

    struct Row {
        QVCheckPaymentPwdPasswordType passwordType;
        std::string given;
        std::string field;  // as it appears in the body
    };
    // Taken from the app's own hash, not written out, so the type 1 row states a relation: the
    // field must equal md5Hash of what was given.
    const std::string md5 = QVAppSign::md5Hash("135790");
    const Row rows[] = {
        // Type 0: already protected by the caller, put in as it is ("+", "/", "=" too).
        {QVCheckPaymentPwdPasswordTypePassword, "ab+c/d==", "ab+c/d=="},
        // Type 1: the builder hashes the credential.
        {QVCheckPaymentPwdPasswordTypeTouchID, "135790", md5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.passwordType);
        builder->buildPostData(row.given, 18, row.passwordType);
        // The session fragment first (its sign changes with every call), then the rest.
        const std::string body = builder->postData();
        // rfind with position 0 can match only at index 0, which makes this a starts-with test.
        // The sign's value after the last "=" is left open.
        EXPECT_EQ(body.rfind("userId=u1&token=t1&verificationSign=", 0), 0u) << body;
        const std::string expected =
            "&password=" + row.field +
            "&checkType=18&passwordType=" + std::to_string(row.passwordType) + "&" +
            QVBaseLibCommon::statistics() + "&" +
            QVJsonBuilder::formPair("packageName", QVAppInfo::packageName());
        // The comparison starts here because the sign before it has no fixed value. The ASSERT
        // matters: substr(npos) would throw instead of failing the row.
        const auto at = body.find("&password=");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(body.substr(at), expected);
    }
    builder->clearData();
    EXPECT_EQ(builder->postData(), "") << "the protected password is not kept";
}

TEST_F(QVCheckPaymentPwdRequestsTest, ParserReadsThePayTokenAndForgetsIt) {
    auto parser = QVCheckPaymentPwdJsonParser::jsonParserWithSelfClass();
    parser->setSourceData(
        {{"control", {{"type", 153}, {"error", 0}}}, {"data", {{"payToken", "pt1"}}}});
    EXPECT_EQ(parser->type(), 153);
    EXPECT_EQ(parser->payToken(), "pt1");
    // A number in place of the text must also push out the "pt1" read before, so a stale token
    // cannot pass for the new one.
    parser->setSourceData(
        {{"control", {{"type", 153}, {"error", 0}}}, {"data", {{"payToken", 7}}}});
    EXPECT_EQ(parser->payToken(), "") << "a token that is not text is no token";
    // "pt2" is set and left unread, so the parser holds a real token just before it is asked for
    // again. Without it, the empty result below could come from the numeric token above.
    parser->setSourceData(
        {{"control", {{"type", 153}, {"error", 0}}}, {"data", {{"payToken", "pt2"}}}});
    EXPECT_EQ(QVCheckPaymentPwdJsonParser::jsonParserWithSelfClass()->payToken(), "")
        << "handed out again, the parser starts empty";

    for (long code : {-11L, -10401L})
        EXPECT_TRUE(QVCheckPaymentPwdJsonParser::isWrongPasswordCode(code));
    for (long code : {-12L, -10402L})
        EXPECT_TRUE(QVCheckPaymentPwdJsonParser::isLockedPasswordCode(code));
    // The two groups must not overlap: -12 is locked and so not wrong, while -400 stands for a
    // code outside the locked group.
    EXPECT_FALSE(QVCheckPaymentPwdJsonParser::isWrongPasswordCode(-12));
    EXPECT_FALSE(QVCheckPaymentPwdJsonParser::isLockedPasswordCode(-400));
}

}  // namespace
