/*
 * Builds the form body that changes an existing plan and reads the success text from the reply.
 * The constructor sets the path, so a caller only has to supply the plan's values before sending.
 */
#include "QVSalaryPlan/Model/ProtocolModel/QVSalaryPlanModifyPlanBuilder.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"

QVSalaryPlanModifyPlanBuilder::QVSalaryPlanModifyPlanBuilder() {
    setRequestPath(KQVSalaryPlanModifyPath);
}

void QVSalaryPlanModifyPlanBuilder::buildPostDataWithPlanId(
    const std::string& planId, const std::string& planDetailId, const std::string& turnInSalary,
    const std::string& turnInDate, const std::string& payToken, long startType) {
    // The first two parts are complete form texts and are joined as they are; passing them through
    // formPair would escape their own separators.
    setPostData(
        QVUserAccount::sharedUserAccount().postDataWithUserInfo() + "&" +
        QVBaseLibCommon::statistics() + "&" + formPair("packageName", QVAppInfo::packageName()) +
        "&" + formPair("planId", planId) + "&" + formPair("planDetailId", planDetailId) + "&" +
        formPair("turnInSalary", turnInSalary) + "&" + formPair("turnInDate", turnInDate) + "&" +
        formPair("payToken", payToken) + "&" + formPair("startType", std::to_string(startType)));
}

void QVSalaryPlanModifyPlanParser::parseData(const nlohmann::json& data) {
    // A reply of another kind leaves the earlier text in place.
    if (!data.is_object()) return;
    modifySuccessTips_ = QVSafety::stringValueForKey(data, "modifySuccessTips");
}
