// The result pages' older-protocol bodies, field for field in the order the server reads
// them: RSA values (Base64) and tokens go as they are, never percent-escaped.

#include <QVBuildSettings.h>
#include <gtest/gtest.h>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "QVTradeResult/Model/QVPaymentSmsRequests.h"
#include "QVTradeResult/Model/QVTradeResultRequests.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"
#include "tests/support/QVFormBody.h"

namespace {

// Builds four request bodies without sending them and compares each as one whole string, so a
// moved, missing, extra or escaped field fails. Values that cannot be written down beforehand are
// masked first: the fields named in the call become <rsa>, and verificationSign becomes <sign>.
// The saved user must be in place before any body is built, since its ID and token open every one.
class QVTradeResultRequestsTest : public QVCoreTest {
  protected:
    void SetUp() override {
        QVCoreTest::SetUp();
        QVUserAccount::sharedUserAccount().saveUserAccount("u1", "t1", "13800001234");
    }
    static std::string user() { return "userId=u1&token=t1&verificationSign=<sign>"; }
    // Package name and statistics come from the app's own functions, so the test pins their place
    // in the body and not their content.
    static std::string tail() {
        return "&packageName=" + QVAppInfo::packageName() + "&" + QVBaseLibCommon::statistics();
    }
};

TEST_F(QVTradeResultRequestsTest, FormBodiesGoAsTheServerReadsThem) {
    // Base64 with "+", "/" and "=" stands for the RSA values the real-name page hands over.
    const std::string rsaName = "Zm9v+YmFy/YmF6==";
    // Percent-escaping would turn "+", "/" and "=" into %2B, %2F and %3D, so any escaping shows up
    // in the comparison.
    const std::string rsaId = "cXV4+/==";
    auto authentication = QVAuthenticationBuilder::jsonBuilderWithSelfClass();
    authentication->buildPostData(rsaName, rsaId);

    auto paySms = QVLoadPaySmsBuilder::jsonBuilderWithSelfClass();
    // The amount 100 goes out as "100.000000" here but as "100.00" in the purchase below. The
    // empty order number still sends "orderNo=".
    paySms->buildPostData(100, "BT+1/=", "13800001234", 1, "", 0);
    auto preRecharge = QVPreRechargeSmsBuilder::jsonBuilderWithSelfClass();
    // This body differs in shape from the others: statistics follow the user fields directly, and
    // it has neither a sign nor a package name.
    preRecharge->buildPostData(12.5, "13800001234", "SMS9", 1, 1);
    auto submit = QVSubmitSmsBuyBuilder::jsonBuilderWithSelfClass();
    submit->buildPostData(100, "BT+1/=", "13800001234", "123456", 1, "SMS9", 7);

    struct Case {
        const char* name;
        std::string body;
        std::string expected;
    };
    const Case cases[] = {
        {"real-name check", qvFormBodyMasked(authentication->postData(), {"sign"}),
         user() + "&realName=" + rsaName + "&idNumber=" + rsaId + "&sign=<rsa>" + tail()},
        {"bank SMS of a purchase (229)",
         qvFormBodyMasked(paySms->postData(), {"sign", "phoneNumber"}),
         user() +
             "&rechargeAmount=100.000000&sign=<rsa>&buyToken=BT+1/=&phoneNumber=<rsa>"
             "&phoneNumberType=1&orderNo=&isResendSms=0" +
             tail()},
        {"purchase by bank SMS (230)",
         qvFormBodyMasked(submit->postData(), {"sign", "phoneNumber"}),
         user() +
             "&rechargeAmount=100.00&sign=<rsa>&buyToken=BT+1/=&phoneNumber=<rsa>"
             "&smsCode=123456&phoneNumberType=1&orderNo=SMS9&projectId=" +
             KQVCurrentProductProjectId + "&quickCode=7" + tail()},
        {"bank SMS of an add-rate pre-recharge (442)",
         qvFormBodyMasked(preRecharge->postData(), {"phoneNumber"}),
         user() + "&" + QVBaseLibCommon::statistics() +
             "&phoneNumber=<rsa>&isResendSms=1&phoneNumberType=1&rechargeAmount=12.500000"
             "&orderNo=SMS9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.body, c.expected);
    }
    // Both addresses are the base URL followed by the request's own path constant.
    EXPECT_EQ(paySms->requestURL(), QVBaseLibCommon::baseURL() + KQVLoadPaySmsPath);
    EXPECT_EQ(submit->requestURL(), QVBaseLibCommon::baseURL() + KQVSubmitSmsBuyPath);
}

}  // namespace
