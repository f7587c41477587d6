#include "QVLogin/Model/QVLoginInfo.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

QVLoginInfo QVLoginInfo::modelWithJSON(const nlohmann::json& data) {
    QVLoginInfo info;
    if (!data.is_object()) return info;
    using namespace QVSafety;
    info.userId = stringValueForKey(data, "userId");
    info.token = stringValueForKey(data, "token");
    info.phoneNumber = stringValueForKey(data, "phoneNumber");
    info.headImageUrl = stringValueForKey(data, "headImageUrl");
    info.dreamPlanJumpType = unsignedIntegerValueForKey(data, "dreamPlanJumpType", 0);
    info.salaryPlanJumpType = unsignedIntegerValueForKey(data, "salaryPlanJumpType", 0);
    info.salaryPlanId = stringValueForKey(data, "salaryPlanId");
    info.salaryPlanDetailId = stringValueForKey(data, "salaryPlanDetailId");
    info.rentOrMortgagePlanJumpType =
        unsignedIntegerValueForKey(data, "rentOrMortgagePlanJumpType", 0);
    info.rentOrMortgagePlanId = stringValueForKey(data, "rentOrMortgagePlanId");
    info.creditCardJumpType = unsignedIntegerValueForKey(data, "creditCardJumpType", 0);
    return info;
}
