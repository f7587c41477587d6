#pragma once
// The records of a rent or mortgage set-up: what the set-up data fills (limits, agreements,
// restriction window, card) and what an add or change reply fills (the success page's
// headline, steps and salary-plan offer).
//
// Records are shared: the parsers own them and refill them in place, so every holder sees
// the latest reply. Amount limits are exact money (QVMoney), read from a number or a
// numeric text. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVUtils/QVMoney.h"

struct QVRentOrMortageSettingBasicItem {
    std::string introduceUrl;
    std::string backgroundImageUrl;
    // Milliseconds since 1970, as sent.
    double serverTime = 0;
    QVMoney minLimitAmount;
    QVMoney maxLimitAmount;
};

struct QVRentOrMortageSettingProtocolItem {
    std::string rentPlanServiceName;
    std::string rentPlanServiceUrl;
    std::string mortgagePlanServiceName;
    std::string mortgagePlanServiceUrl;
};

struct QVRentOrMortgagePlanLimitDateItem {
    // Milliseconds since 1970 as decimal text; absent when the reply had no window.
    std::optional<std::string> startDate;
    std::optional<std::string> endDate;
    std::optional<std::string> limitDescription;
    // "HH:mm".
    std::optional<std::string> dealTime;
};

struct QVRentOrMortgagePlanSettingBankInfoItem {
    // 1 no card, 2 usable, 3 to be verified, 4 and 5 under review.
    std::uint64_t bankCardStatus = 0;
    std::string checkDescription;
    std::optional<std::string> bankIconImageUrl;
    std::optional<std::string> bankInfo;
    std::optional<std::string> rentBankCardTips;
    std::optional<std::string> mortgageBankCardTips;

    // The card row's action text for a status.
    static std::string checkDescriptionForStatus(std::uint64_t status);
};

// ---- The reply of an add or a change

struct QVPaymentDetailItem {
    std::string planSettingSuccess;
    std::string paymentAmountTitle;
    std::string paymentAmount;
    std::string nextPaymentDate;
};

struct QVSettingPlanProgressDetailItem {
    std::string title;
    std::string subTitle;
};
using QVSettingPlanProgressList = std::vector<std::shared_ptr<QVSettingPlanProgressDetailItem>>;

struct QVSettingJoinSalaryPlanItem {
    std::string currentAssets;
    // 1 no offer; 2 the offer opens the salary set-up page; else a web page.
    std::uint64_t salaryPlanType = 0;
    std::string salaryPlanTips;
    std::string guaranteeAfterwardJoinIn;
    std::string salaryPlanJumpUrl;
    std::string salaryPlanImageUrl;
    std::string salaryPlanId;
};
