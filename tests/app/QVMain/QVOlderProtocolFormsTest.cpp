// The older protocol's form bodies the features build, field for field in the order the
// server reads them: RSA values (Base64), tokens, ids and digits go as they are, never
// percent-escaped. (The bodies with tests of their own are not repeated here.)

#include <gtest/gtest.h>

#include "QVBaseLib/QVBuriedPoint/QVBuriedPointAuthenticationBuilder.h"
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBindCards/Model/QVBindCardRequests.h"
#include "QVConfigCenter/Model/QVConfigCenterBuilder.h"
#include "QVDiscovery/Model/MediaReports/QVMediaReportsRequests.h"
#include "QVDreamPlan/Model/QVDreamPlanListRequests.h"
#include "QVHome/Model/QVHomeTotalAssetsRequests.h"
#include "QVLogin/QVMessageLogin/QVMessageLoginRequests.h"
#include "QVRentOrMortgagePlan/Model/ProtocolModel/QVRentOrMortgagePlanProtocolRequests.h"
#include "QVTouchID/Model/QVTouchIDPaymentBuilder.h"
#include "platform/foundation/UUID.h"
#include "tests/app/QVBaseLib/QVCoreTestEnvironment.h"
#include "tests/support/QVFormBody.h"

namespace {

// Builds nine form bodies for a logged-in user and compares each one as a whole string, so a field
// that is missing, renamed, moved or escaped makes its case fail. The builders are filled first,
// then a table pairs their bodies with the expected text and one loop compares them.
// qvFormBodyMasked puts marks such as <sign> and <rsa> in place of signed or encrypted values,
// which leaves the rest to be compared literally.
class QVOlderProtocolFormsTest : public QVCoreTest {
  protected:
    void SetUp() override {
        QVCoreTest::SetUp();
        // Must run before any builder is filled: the u1 and t1 saved here are the values expected
        // in the shared user part.
        QVUserAccount::sharedUserAccount().saveUserAccount("u1", "t1", "13800001234");
    }
};

TEST_F(QVOlderProtocolFormsTest, EveryFormGoesAsTheServerReadsIt) {
    const std::string user = "userId=u1&token=t1&verificationSign=<sign>";
    // Taken from the app's own function, so the cases check where this block stands in a body, not
    // what it contains.
    const std::string statistics = QVBaseLibCommon::statistics();
    const std::string package = "packageName=" + QVAppInfo::packageName();

    auto collector = QVBuriedPointAuthenticationBuilder::jsonBuilderWithSelfClass();
    // The number 2.3 is written with six decimals, as 2.300000, and the key keeps its +, / and =
    // unescaped.
    collector->buildPostData("https://collector/", "u1", "Ab+c/=", 7, 2.3);
    auto config = QVConfigCenterBuilder::jsonBuilderWithSelfClass();
    config->buildPostData();
    auto dreams = QVDreamPlanListBuilder::jsonBuilderWithSelfClass();
    dreams->buildPostData();
    auto assets = QVHomeLoadTotalAssetsBuilder::jsonBuilderWithSelfClass();
    assets->buildPostData();
    auto bindInfo = QVLoadBindCardInfoBuilder::jsonBuilderWithSelfClass();
    bindInfo->buildPostData();
    auto loginSms = QVLoadLoginSmsBuilder::jsonBuilderWithSelfClass();
    loginSms->buildPostData("13800001234");
    auto reports = QVLoadOperationPageBuilder::jsonBuilderWithSelfClass();
    reports->buildPostData("OP7", "20", 10);
    auto rents = QVRentOrMortgagePlanListBuilder::jsonBuilderWithSelfClass();
    rents->buildPostData();
    auto touchId = QVTouchIDCheckPaymentPwdBuilder::jsonBuilderWithSelfClass();
    // The 3 becomes checkType, while passwordType=1 comes from the builder itself. The password is
    // not named for masking, so its +, / and = are compared as they are.
    touchId->buildPostData("Zm9v+YmFy/==", 3);

    struct Case {
        const char* name;
        std::string body;
        std::string expected;
    };
    // The order of the common blocks is part of each form: total assets has the package before the
    // statistics, dream plans the reverse. Do not bring them into line with each other.
    const Case cases[] = {
        {"analytics collector access", collector->postData(),
         "userid=u1&appKey=Ab+c/=&rid=7&version=2.300000"},
        {"configuration centre", qvFormBodyMasked(config->postData(), {}),
         user + "&" + package + "&" + statistics + "&appId=" + QVAppInfo::appleID() +
             "&idfa=" + platform::DeviceIdentifiers::advertisingIdentifier()},
        {"dream plans", qvFormBodyMasked(dreams->postData(), {}),
         user + "&" + statistics + "&" + package},
        {"total assets", qvFormBodyMasked(assets->postData(), {}),
         user + "&" + package + "&" + statistics},
        {"binding information", qvFormBodyMasked(bindInfo->postData(), {}),
         user + "&" + statistics + "&" + package},
        {"login SMS", qvFormBodyMasked(loginSms->postData(), {"phoneNumber"}),
         user + "&" + statistics + "&" + package + "&phoneNumber=<rsa>"},
        {"media reports", qvFormBodyMasked(reports->postData(), {}),
         user + "&eventOperationId=OP7&startIndex=20&count=10&" + statistics + "&" + package},
        {"rent plans", qvFormBodyMasked(rents->postData(), {}),
         user + "&" + statistics + "&" + package},
        {"biometric payment check", qvFormBodyMasked(touchId->postData(), {}),
         user + "&password=Zm9v+YmFy/==&checkType=3&passwordType=1&" + statistics + "&" + package},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A mismatch does not stop the loop, so one run reports every form that differs, each
        // under its name.
        EXPECT_EQ(c.body, c.expected);
    }
}

}  // namespace
