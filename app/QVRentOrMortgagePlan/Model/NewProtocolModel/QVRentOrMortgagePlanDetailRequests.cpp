/*
 * Copies the replies for one plan's detail and for its stop from JSON into records that the
 * parsers already own. Values are written into the existing objects, so a holder of a record
 * pointer sees the new reply without fetching the record again. A reply that is absent or not an
 * object changes nothing.
 */
#include "QVRentOrMortgagePlan/Model/NewProtocolModel/QVRentOrMortgagePlanDetailRequests.h"

#include <cstdlib>

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

// Splits one flat object over two records: infoItem_ and detailItem_ read different keys of the
// same level. The texts are overwritten, but the period list is only appended to, so clearData has
// to run before each parse.
void QVRentOrMortgagePlanDetailParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    const auto& d = *data;
    auto& info = *infoItem_;
    info.planIntroduceUrl = stringValueForKey(d, "planIntroduceUrl");
    info.rentCycleType = integerValueForKey(d, "rentCycleType", 0);
    info.planDateForModify = stringValueForKey(d, "planDateForModify");
    info.planAmount = stringValueForKey(d, "planAmount");
    info.stopPlanTitle = stringValueForKey(d, "stopPlanTitle");
    info.stopPlanAbnormalTips = stringValueForKey(d, "stopPlanAbnormalTips");
    info.stopPlanContent = stringValueForKey(d, "stopPlanContent");
    info.cancelStopPlanText = stringValueForKey(d, "cancelStopPlanText");
    info.updatePlanAbnormalTips = stringValueForKey(d, "updatePlanAbnormalTips");
    auto& detail = *detailItem_;
    detail.currentAssetsTitle = stringValueForKey(d, "currentAssetsTitle");
    detail.planDate = stringValueForKey(d, "planDate");
    detail.planAmountDescription = stringValueForKey(d, "planAmountDescription");
    detail.bankCardInfo = stringValueForKey(d, "bankCardInfo");
    detail.successTurnOutTimes = stringValueForKey(d, "successTurnOutTimes");
    detail.successTurnOutTitle = stringValueForKey(d, "successTurnOutTitle");
    detail.accumulateTurnOutTitle = stringValueForKey(d, "accumulateTurnOutTitle");
    detail.accumulateTurnOutAmount = stringValueForKey(d, "accumulateTurnOutAmount");
    detail.nextTurnOutDate = stringValueForKey(d, "nextTurnOutDate");
    // The key is "showBuy" although the field is showBuyType; 0 is the default handed to the
    // reader.
    detail.showBuyType = integerValueForKey(d, "showBuy", 0);
    detail.restrictionPurchaseInfo = stringValueForKey(d, "restrictionPurchaseInfo");
    if (auto periods = arrayValueForKey(d, "nextPlanProgress")) {
        for (const auto& period : *periods) {
            // An entry that is not an object is skipped, so the list can be shorter than the array
            // sent: two objects and a null give two items.
            if (!period.is_object()) continue;
            auto item = std::make_shared<QVRentOrMortgagePlanDetailProgressItem>();
            item->title = stringValueForKey(period, "title");
            item->subTitle = stringValueForKey(period, "subTitle");
            detail.itemList.push_back(std::move(item));
        }
    }
}

// Fills the record that the stop result page shows; completeJumpType defaults to 0, which that
// page treats as a return to the root.
void QVRentOrMortgagePlanStopPlanParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    const auto& d = *data;
    stopPlanItem_->stopResultTitle = stringValueForKey(d, "stopResultTitle");
    stopPlanItem_->stopResultDescription = stringValueForKey(d, "stopResultDescription");
    stopPlanItem_->stopResultSubtitle = stringValueForKey(d, "stopResultSubtitle");
    stopPlanItem_->completeJumpType = integerValueForKey(d, "completeJumpType", 0);
}
