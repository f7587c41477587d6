#pragma once
// An experience-gold coupon (trial money), shared by the add-rate and seven-days plans.
// Every field is the text the server sends, shown or compared without client formatting,
// except the choose status. The web bridge fills the id, buy amount, period and money of
// one before it opens the add-rate buy page; the page data may overwrite its id and money.
//
// A plain record; main thread.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

// experienceGoldChooseStauts: 1 the coupon may be chosen, 2 it may not.
inline constexpr std::uint64_t KQVExperienceGoldChooseStatusAvailable = 1;
inline constexpr std::uint64_t KQVExperienceGoldChooseStatusUnavailable = 2;

struct QVAddRateExperienceGoldListItem {
    std::string experienceGoldId;
    std::string experienceGoldName;
    std::string experienceGoldDescription;
    std::string experienceGoldPeriod;     // holding period in months the coupon requires
    std::string experienceGoldBuyAmount;  // minimum buy amount in yuan
    std::string experienceGoldMoney;      // trial money as display text ("88.88元")
    std::string experienceGoldAccrualDay;
    std::string receiveExperienceGoldDate;
    std::string experienceGoldIndate;
    std::uint64_t experienceGoldChooseStauts = 0;  // "chosenStatus"

    void setExperienceGoldId(std::string v) { experienceGoldId = std::move(v); }
    void setExperienceGoldBuyAmount(std::string v) { experienceGoldBuyAmount = std::move(v); }
    void setExperienceGoldPeriod(std::string v) { experienceGoldPeriod = std::move(v); }
    void setExperienceGoldMoney(std::string v) { experienceGoldMoney = std::move(v); }

    // A grey coupon may not go with a purchase: the server refuses it.
    bool mayBeChosen() const {
        return experienceGoldChooseStauts != KQVExperienceGoldChooseStatusUnavailable;
    }
    // The add-rate plan's server names every coupon's status: only a 1 goes with a purchase.
    bool mayGoWithAddRate() const {
        return experienceGoldChooseStauts == KQVExperienceGoldChooseStatusAvailable;
    }
    // The first coupon of the user's own list with the id that may be chosen; nullptr when
    // the user holds none such (a web page may name a coupon that is used or not given).
    static std::shared_ptr<QVAddRateExperienceGoldListItem> heldCoupon(
        const std::vector<std::shared_ptr<QVAddRateExperienceGoldListItem>>& list,
        const std::string& id);

    // One entry of "experienceGoldList": the texts under the field names (a number as its
    // decimal text, anything else empty) and "chosenStatus". nullptr for a non-object.
    static std::shared_ptr<QVAddRateExperienceGoldListItem> fromJSON(const nlohmann::json& data);
};
