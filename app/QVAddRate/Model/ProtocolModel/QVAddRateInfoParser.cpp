/*
 * Asks for the add-rate page information and spreads one flat reply object over the records that
 * the page's sections read. Steps late in parseData revise earlier ones: the experience-gold step
 * overwrites or clears picker fields filled near the top, so it must stay after the picker and the
 * coupon list are read. Banner, status and picker records are replaced, so a pointer taken before
 * a reply keeps the old values; the others change in place under whoever holds them.
 */
#include "QVAddRate/Model/ProtocolModel/QVAddRateInfoParser.h"

#include "QVBaseLib/QVCommon/QVSafety.h"
#include "platform/ui/Screen.h"

using namespace QVSafety;

namespace {
// The mapper's text: a text as is, a number as its decimal text, else empty.
std::string addRateInfoText(const nlohmann::json& dict, const char* key) {
    return stringValueForKey(dict, key);
}
}  // namespace

std::optional<nlohmann::json> QVAddRateInfoRequest::requestParameters() const {
    // The cast drops the fraction after adding 1: a scale of 2 sends 3, and 2.6 sends 3 as well.
    const auto scale = static_cast<long>(platform::ui::Screen::mainScreen().scale() + 1);
    return nlohmann::json{{"imageType", scale}};
}

QVAddRateInfoParser::QVAddRateInfoParser()
    : bannerItem_(std::make_shared<QVAddRateInfoBannerItem>()),
      currentStatusItem_(std::make_shared<QVAddRateInfoCurrentStatusItem>()),
      pickerItem_(std::make_shared<QVAddRateInfoPickerItem>()),
      joinBtnItem_(std::make_shared<QVAddRateInfoJoinBtnItem>()),
      tipsItem_(std::make_shared<QVAddRateInfoTipsItem>()),
      operationItem_(std::make_shared<QVAddRateInfoOperationItem>()),
      experienceGoldItem_(std::make_shared<QVAddRateInfoExperienceGoldItem>()),
      complianceLayerItem_(std::make_shared<QVComplianceLayerItem>()) {}

void QVAddRateInfoParser::parseData(const std::optional<nlohmann::json>& data) {
    // Returning before the first assignment keeps every record as the last good reply left it.
    if (!data || !data->is_object()) return;
    const nlohmann::json& d = *data;

    bannerItem_ = std::make_shared<QVAddRateInfoBannerItem>();
    bannerItem_->imageUrl = addRateInfoText(d, "addRateImageUrl");
    bannerItem_->introduceUrl = addRateInfoText(d, "addRateIntroduceUrl");
    currentStatusItem_ = std::make_shared<QVAddRateInfoCurrentStatusItem>();
    currentStatusItem_->currenAssetsTips = addRateInfoText(d, "currenAssetsTips");
    currentStatusItem_->currentAssetsStatus = integerValueForKey(d, "currentAssetsStatus");
    pickerItem_ = std::make_shared<QVAddRateInfoPickerItem>();
    // The same status is copied into the status, picker and join-button records, so each can be
    // read alone; a change to how it is read has to be made in all three places.
    pickerItem_->currentAssetsStatus = integerValueForKey(d, "currentAssetsStatus");
    pickerItem_->minAmount = addRateInfoText(d, "minAmount");
    pickerItem_->maxAmount = addRateInfoText(d, "maxAmount");
    pickerItem_->annualYieldText = addRateInfoText(d, "annualYieldText");
    // The key is tested first so that an absent value stays unset, while a present value of the
    // wrong type becomes empty text.
    if (d.contains("buyExperienceAmount"))
        pickerItem_->buyExperienceAmount = addRateInfoText(d, "buyExperienceAmount");
    if (d.contains("buyExperienceMonth"))
        pickerItem_->buyExperienceMonth = addRateInfoText(d, "buyExperienceMonth");

    // No clearing is needed here, because the picker record was created a few lines above and its
    // list starts with no periods of an earlier reply.
    if (const auto periods = arrayValueForKey(d, "holdingPeriod")) {
        for (const auto& entry : *periods) {
            if (!entry.is_object()) continue;
            auto info = std::make_shared<QVAddRateInfoPickerInfo>();
            info->holdingPeriodId = stringValueForKey(entry, "addRatePeriodId");
            info->holdingPeriodMonth = stringValueForKey(entry, "holdingPeriodMonth");
            info->rate = stringValueForKey(entry, "rate");
            info->isActivity = integerValueForKey(entry, "isActivity");
            info->activityAddRate = stringValueForKey(entry, "activityAddRate");
            info->expirationDate = stringValueForKey(entry, "expirationDate");
            pickerItem_->itemList.push_back(std::move(info));
        }
    }

    const auto reward = dictionaryValueForKey(d, "newUserRewardInfo");
    // Unlike the optional groups further down, a missing reward object is written out as status 0
    // and no image, so an earlier reply's reward does not linger.
    joinBtnItem_->showStatus = reward ? integerValueForKey(*reward, "showStatus") : 0;
    joinBtnItem_->userRewardImageUrl =
        reward ? std::optional<std::string>(stringValueForKey(*reward, "newUserRewardImageUrl"))
               : std::nullopt;
    joinBtnItem_->announcements = stringValueForKey(d, "announcements");
    joinBtnItem_->addRateServiceUrl = stringValueForKey(d, "addRateServiceUrl");
    joinBtnItem_->addRateBuyStatus = integerValueForKey(d, "buyStatus");
    joinBtnItem_->currentAssetsStatus = integerValueForKey(d, "currentAssetsStatus");

    if (const auto tips = arrayValueForKey(d, "addRateTips")) {
        std::string joined;
        for (std::size_t i = 0; i < tips->size(); ++i) {
            // The separator depends on the position, not on the text so far, so an entry that is
            // neither text nor number still adds its blank line. Numbers are kept as their JSON
            // text: "A" and 5 give "A", a blank line, then "5".
            if (i) joined += "\n\n";
            const auto& tip = (*tips)[i];
            if (tip.is_string())
                joined += tip.get<std::string>();
            else if (tip.is_number())
                joined += tip.dump();
        }
        tipsItem_->tips = std::move(joined);
    }
    tipsItem_->turnOntRuleUrl = stringValueForKey(d, "turnOutRuleUrl");
    tipsItem_->turnOutRuleButtonShowType = integerValueForKey(d, "showTurnOutRuleButton");

    if (const auto operation = dictionaryValueForKey(d, "addRateOperation")) {
        operationItem_->isOperation = integerValueForKey(*operation, "isOperation");
        operationItem_->linkUrl = stringValueForKey(*operation, "linkUrl");
        operationItem_->imageUrl = stringValueForKey(*operation, "imageUrl");
        operationItem_->operationId = stringValueForKey(*operation, "operationId");
    }

    encodeName_ = stringValueForKey(d, "encodeName");
    addRateAssets_ = stringValueForKey(d, "addRateAssets");

    if (const auto coupons = arrayValueForKey(d, "experienceGoldList")) {
        // Cleared only when the array is present: an empty array removes the coupons, while a
        // missing one keeps those of the earlier reply.
        experienceGoldItem_->clearList();
        for (const auto& entry : *coupons) {
            if (auto coupon = QVAddRateExperienceGoldListItem::fromJSON(entry))
                experienceGoldItem_->experienceGoldList.push_back(std::move(coupon));
        }
    }
    experienceGoldItem_->showExperienceGoldType = integerValueForKey(d, "showExperienceGoldType");
    // Type 1 preselects the first coupon, and its period and buy amount replace the values read
    // from the top-level keys. With type 1 and no coupons those top-level values stand. With any
    // other type both are unset, even if the reply carried them. The list tested here may be an
    // earlier reply's when this one had no "experienceGoldList".
    if (experienceGoldItem_->showExperienceGoldType == 1) {
        if (!experienceGoldItem_->experienceGoldList.empty()) {
            const auto& first = experienceGoldItem_->experienceGoldList.front();
            experienceGoldItem_->experienceGoldMoney = first->experienceGoldMoney;
            experienceGoldItem_->experienceGoldId = first->experienceGoldId;
            pickerItem_->buyExperienceMonth = first->experienceGoldPeriod;
            pickerItem_->buyExperienceAmount = first->experienceGoldBuyAmount;
        }
    } else {
        pickerItem_->buyExperienceAmount.reset();
        pickerItem_->buyExperienceMonth.reset();
    }

    if (const auto layer = dictionaryValueForKey(d, "complianceLayer")) {
        complianceLayerItem_->status = integerValueForKey(*layer, "status");
        complianceLayerItem_->imageUrl = stringValueForKey(*layer, "imageUrl");
        complianceLayerItem_->desc = stringValueForKey(*layer, "desc");
        complianceLayerItem_->duration = doubleValueForKey(*layer, "duration");
    }
}
