#pragma once
// The records of the add-rate page information ("v2/regular/info"), as its reader
// (QVAddRateInfoParser) fills them and the buy page's rows show them. Amounts and rates stay
// the server's texts; every comparison of an amount goes through QVMoney (whole fen).
//
// Plain records; main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVAddRate/Model/QVAddRateExperienceGoldListItem.h"

// The banner on top of the page.
struct QVAddRateInfoBannerItem {
    std::string imageUrl;      // "addRateImageUrl"
    std::string introduceUrl;  // "addRateIntroduceUrl"
};

// Current-assets tip; held by the reader, not shown.
struct QVAddRateInfoCurrentStatusItem {
    std::string currenAssetsTips;
    std::int64_t currentAssetsStatus = 0;
};

// One holding period. Created empty, every field is absent.
struct QVAddRateInfoPickerInfo {
    std::optional<std::string> holdingPeriodId;     // "addRatePeriodId"
    std::optional<std::string> holdingPeriodMonth;  // months as text
    std::optional<std::string> rate;                // the ordinary add rate in percent
    std::optional<std::string> expirationDate;      // shown unchanged
    std::int64_t isActivity = 0;                    // 1: activityAddRate replaces rate
    std::optional<std::string> activityAddRate;
};
using QVAddRateInfoPickerInfoList = std::vector<std::shared_ptr<QVAddRateInfoPickerInfo>>;

// The period and amount picker's data.
struct QVAddRateInfoPickerItem {
    std::int64_t currentAssetsStatus = 0;
    std::string minAmount;  // yuan, decimal text; the amount choices are its multiples
    std::string maxAmount;
    std::string annualYieldText;
    // The preset coupon's minimum buy amount and months, when coupons are offered.
    std::optional<std::string> buyExperienceAmount;
    std::optional<std::string> buyExperienceMonth;
    QVAddRateInfoPickerInfoList itemList;  // reply order
};

// The join button. addRateBuyStatus: 1 join, 2 reserve the coming sale, 3 reserved.
struct QVAddRateInfoJoinBtnItem {
    std::int64_t addRateBuyStatus = 0;  // "buyStatus"
    std::int64_t currentAssetsStatus = 0;
    std::string addRateServiceUrl;
    std::string announcements;
    std::int64_t showStatus = 0;  // 1 shows the new-user reward picture
    std::optional<std::string> userRewardImageUrl;
};

inline constexpr const char KQVAddRateJoinTitle[] = "加 入 计 划";
inline constexpr const char KQVAddRateOrderTitle[] = "开 始 预 约";
inline constexpr const char KQVAddRateOrderedTitle[] = "预 约 成 功";

// The tips block under the join button.
struct QVAddRateInfoTipsItem {
    std::string tips;  // "addRateTips" joined with two line breaks
    std::string turnOntRuleUrl;
    std::int64_t turnOutRuleButtonShowType = 0;
};

// The promotion overlay's data ("addRateOperation").
struct QVAddRateInfoOperationItem {
    std::int64_t isOperation = 0;
    std::string linkUrl;
    std::string imageUrl;
    std::string operationId;
};

using QVAddRateExperienceGoldList = std::vector<std::shared_ptr<QVAddRateExperienceGoldListItem>>;

// The coupon row: the coupons and the preset (first) coupon's money and id.
struct QVAddRateInfoExperienceGoldItem {
    std::string experienceGoldMoney;
    std::string experienceGoldId;
    std::int64_t showExperienceGoldType = 0;  // 1: coupons offered, the first is preset
    QVAddRateExperienceGoldList experienceGoldList;

    void clearList() { experienceGoldList.clear(); }
};
