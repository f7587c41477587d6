#pragma once
// The records of one rent or mortgage plan: its settings and the texts of the change and
// stop dialogs, what the page header shows with the upcoming periods, and the outcome of a
// stop. Every text as the server sent it ("" when missing). Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct QVRentOrMortgagePlanInfoItem {
    std::string planIntroduceUrl;
    std::int64_t rentCycleType = 0;
    std::string planDateForModify;
    std::string planAmount;
    std::string stopPlanTitle;
    std::string stopPlanAbnormalTips;
    std::string stopPlanContent;
    std::string cancelStopPlanText;
    std::string updatePlanAbnormalTips;
};

struct QVRentOrMortgagePlanDetailProgressItem {
    std::string title;
    std::string subTitle;
};

struct QVRentOrMortgagePlanDetailItem {
    std::string currentAssetsTitle;
    std::string planDate;
    std::string planAmountDescription;
    std::string bankCardInfo;
    std::string successTurnOutTimes;
    std::string successTurnOutTitle;
    std::string accumulateTurnOutTitle;
    std::string accumulateTurnOutAmount;
    std::string restrictionPurchaseInfo;
    // 1 shows the header's buy button.
    std::int64_t showBuyType = 0;
    std::string nextTurnOutDate;
    std::vector<std::shared_ptr<QVRentOrMortgagePlanDetailProgressItem>> itemList;
};

struct QVRentOrMortgagePlanStopPlanItem {
    std::string stopResultTitle;
    std::string stopResultDescription;
    std::string stopResultSubtitle;
    // 0 or 1: the finish button goes to the root; else to the plan list.
    std::int64_t completeJumpType = 0;
};
