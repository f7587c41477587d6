/*
 * Copies the "data" object of a login reply into one flat record. A single pass takes the
 * top-level values first and then one nested object after another, and an object that is absent is
 * skipped together with its fields. Inside an object that is present, its fields are overwritten,
 * a missing key giving the default. The order counts for the card flag, which is worked out from
 * bankCard once the account block is done.
 */
#include "QVLogin/Model/QVLoginInfo.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

// This merges and does not reset. If one reply brings a rent plan with jumpType 3 and the next has
// no such object, the record still says 3 afterwards; a caller that needs a clean record must
// start from a new one.
void QVLoginInfo::setData(const nlohmann::json& data) {
    if (!data.is_object()) return;
    using namespace QVSafety;

    serverTime = unsignedIntegerValueForKey(data, "serverTime", 0);
    qvNewTaskLinkUrl = stringValueForKey(data, "qvNewTaskLinkUrl");

    if (const auto account = dictionaryValueForKey(data, "account")) {
        const auto& a = *account;
        url = stringValueForKey(a, "url");
        name = stringValueForKey(a, "name");
        demand = doubleValueForKey(a, "demand", 0);
        userId = stringValueForKey(a, "userId");
        balance = doubleValueForKey(a, "balance", 0);
        nickName = stringValueForKey(a, "nickName");
        bankCard = stringValueForKey(a, "bankCard");
        bankName = stringValueForKey(a, "bankName");
        phoneNumber = stringValueForKey(a, "phoneNumber");
        identityCard = stringValueForKey(a, "identityCard");
        verifyStatus = integerValueForKey(a, "verifyStatus", 0);
        headImageUrl = stringValueForKey(a, "headImageUrl");
        privilegePrincipal = doubleValueForKey(a, "privilegePrincipal", 0);
        balanceDescription = stringValueForKey(a, "balanceDescription");
        paymentPasswordStatus = integerValueForKey(a, "paymentPasswordStatus", 0);
        loginUserType = integerValueForKey(a, "loginUserType", 0);
        tqUrl = stringValueForKey(a, "tqUrl");
        // With bankCard "" and a wire flag of true the record still ends up false, because the
        // assignment after this block decides.
        isBindCard = boolValueForKey(a, "isBindCard", false);
        totalAssets = doubleValueForKey(a, "totalAssets", 0);
        myCashUrl = stringValueForKey(a, "myCashUrl");
        myMessage = stringValueForKey(a, "myMessage");
        encodeName = stringValueForKey(a, "encodeName");
        messageCount = integerValueForKey(a, "messageCount", 0);
        myInvitation = stringValueForKey(a, "myInvitation");
        commonProblem = stringValueForKey(a, "commonProblem");
        dealRecordUrl = stringValueForKey(a, "dealRecordUrl");
        totalAssetsLinkUrl = stringValueForKey(a, "totalAssetsLinkUrl");
        privilegePrincipalShowFlg = integerValueForKey(a, "privilegePrincipalShowFlg", 0);
        privilegePrincipalEventId = stringValueForKey(a, "privilegePrincipalEventId");
    }
    // Whether a card is bound is what the card field shows, not what the flag says.
    isBindCard = !bankCard.empty();

    if (const auto tokenInfo = dictionaryValueForKey(data, "tokenInfo")) {
        token = stringValueForKey(*tokenInfo, "token");
        // Read as a yes/no flag despite its name; no date or duration is kept.
        expirationTime = boolValueForKey(*tokenInfo, "expirationTime", false);
    }
    if (const auto dream = dictionaryValueForKey(data, "dreamPlanObject")) {
        dreamPlanJumpType = unsignedIntegerValueForKey(*dream, "jumpType", 0);
    }
    if (const auto rent = dictionaryValueForKey(data, "rentOrMortgagePlanObject")) {
        rentOrMortgagePlanJumpType = unsignedIntegerValueForKey(*rent, "jumpType", 0);
        rentOrMortgagePlanId = stringValueForKey(*rent, "planId");
    }
    if (const auto salary = dictionaryValueForKey(data, "salaryPlanObject")) {
        salaryPlanId = stringValueForKey(*salary, "planId");
        salaryPlanDetailId = stringValueForKey(*salary, "planDetailId");
        salaryPlanJumpType = unsignedIntegerValueForKey(*salary, "jumpType", 0);
    }
    if (const auto card = dictionaryValueForKey(data, "creditCardObject")) {
        // Signed, unlike the jump types of the other plan objects, which matters when they are
        // compared or passed on.
        creditCardJumpType = integerValueForKey(*card, "jumpType", 0);
    }
}
