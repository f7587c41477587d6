#pragma once
// An experience-gold coupon of the add-rate plan, as the web bridge fills it before it opens
// the add-rate buy page. Texts as the server sends them.

#include <string>

struct QVAddRateExperienceGoldListItem {
    std::string experienceGoldId;
    std::string experienceGoldBuyAmount;  // minimum buy amount
    std::string experienceGoldPeriod;     // holding period in months
    std::string experienceGoldMoney;      // trial money

    void setExperienceGoldId(std::string v) { experienceGoldId = std::move(v); }
    void setExperienceGoldBuyAmount(std::string v) { experienceGoldBuyAmount = std::move(v); }
    void setExperienceGoldPeriod(std::string v) { experienceGoldPeriod = std::move(v); }
    void setExperienceGoldMoney(std::string v) { experienceGoldMoney = std::move(v); }
};
