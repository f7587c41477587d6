#pragma once
// What screens opened by class name (QVAppRoutes::makeScreen) are given when the opener
// sits below the feature that owns the screen. The shell's factory for each name reads the
// record and calls the screen's own setters; a name made without its record gets none.
//
// Plain values; any thread.

#include <string>

// A plan page: "QVRentOrMortgagePlanSettingViewController" and
// "QVSalaryPlanSettingViewController" read planId and planSettingType (1: set up a plan),
// "QVSalaryPlanAlreadySettingViewController" reads planId and detailPlanId.
struct QVPlanScreenParams {
    std::string planId;
    std::string detailPlanId;
    long planSettingType = 0;

    bool operator==(const QVPlanScreenParams&) const = default;
};

// The add-rate buy page ("QVAddRateInfoViewController") opened on an experience-gold
// coupon: the coupon's texts as the page sent them, and where it was opened from
// (1: an activated coupon, 2: a limited add-rate offer).
struct QVExperienceGoldScreenParams {
    std::string experienceGoldId;
    std::string experienceGoldBuyAmount;
    std::string experienceGoldPeriod;
    std::string experienceGoldMoney;
    long fromWhichViewController = 0;

    bool operator==(const QVExperienceGoldScreenParams&) const = default;
};

// The seven-days purchase page ("QVSevenDaysPlanPurchaseInfoViewController"): the amount
// and the experience-gold coupon to buy with.
struct QVSevenDaysPurchaseScreenParams {
    std::string amount;
    std::string experienceGoldId;

    bool operator==(const QVSevenDaysPurchaseScreenParams&) const = default;
};
