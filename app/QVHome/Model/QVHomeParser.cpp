/*
 * Copies the sections of a home reply into records that the parser holds through shared pointers.
 * parseData picks one of two readers, by the shape set beforehand or else by the account's login
 * state. Both readers write into the same set of records and share the helpers for the notice and
 * the activity button. A field that one shape does not read therefore keeps what an earlier parse
 * put there until resetRecords runs.
 */
#include "QVHome/Model/QVHomeParser.h"

#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"

using namespace QVSafety;

namespace {

// Every "##" of the template replaced by the text.
std::string replacingHomePlaceholder(const std::string& text, const std::string& with) {
    // Each pass copies the text before a marker, adds the replacement and steps past the marker.
    // For "a##b##" and "5", out grows to "a5" and then to "a5b5".
    std::string out;
    std::size_t from = 0;
    // The search goes on in the template and not in the output, so a "##" inside the replacement
    // is not expanded again.
    for (std::size_t at = text.find("##"); at != std::string::npos; at = text.find("##", from)) {
        out.append(text, from, at - from);
        out += with;
        from = at + 2;
    }
    // Adds what follows the last marker, or the whole text when there was none. After a marker at
    // the very end, from equals text.size(), which append accepts and copies nothing.
    out.append(text, from, std::string::npos);
    return out;
}

// Used for both reply shapes. The title and the link together decide the notice's
// isDataAvailable(), so an empty value for either makes the record report no data.
void readHomeNotice(const Json& info, QVHomeNoticeItem& item) {
    item.title = stringValueForKey(info, "announcementDescription");
    item.linkUrl = stringValueForKey(info, "announcementLinkUrl");
    // The reply's announcementStatus lands in announcementShowType, which isDataAvailable() does
    // not look at.
    item.announcementShowType = unsignedIntegerValueForKey(info, "announcementStatus", 0);
    item.announcementJumpType = integerValueForKey(info, "jumpType", 0);
}

// The jump numbers differ from the notice's, although both come from a key named "jumpType": 2 is
// the add-rate plan here and the current product there. The record's theme and major-activity
// fields are filled by the parse methods from other places in the reply.
void readHomeActivity(const Json& info, QVHomeActivityItem& item) {
    item.homeActivityJumpType = integerValueForKey(info, "jumpType", 0);
    item.homeActivityButtonStatus = integerValueForKey(info, "isShowActivity", 0);
    item.activityIconUrl = stringValueForKey(info, "activityIconUrl");
    item.activityLinkUrl = stringValueForKey(info, "activityLinkUrl");
}

}  // namespace

// The parse methods dereference their records without a null check, so the records have to exist
// before the first reply. Only the guide record may be null.
QVHomeParser::QVHomeParser() { resetRecords(); }

// Puts new objects in place instead of clearing the old ones, so code that still holds an earlier
// pointer keeps the old values and does not see later replies. The shape set with
// setReadsLoginnedShape() is left alone.
void QVHomeParser::resetRecords() {
    noticeItem_ = std::make_shared<QVHomeNoticeItem>();
    banners_.clear();
    earningsItem_ = std::make_shared<QVHomeEarningsItem>();
    tradeItem_ = std::make_shared<QVHomeTradeItem>();
    detailItem_ = std::make_shared<QVHomeDetailItem>();
    sevenDayYieldItem_ = std::make_shared<QVHomeSevenDayYieldItem>();
    activityItem_ = std::make_shared<QVHomeActivityItem>();
    securityItem_ = std::make_shared<QVHomeSecurityItem>();
    restrictionBuyItem_ = std::make_shared<QVHomeRestrictionBuyItem>();
    planLayerItem_ = std::make_shared<QVHomePlanLayerItem>();
    rookieUserAwardItem_ = std::make_shared<QVHomeNewUserAwardItem>();
    awardSecImageUrl_.reset();
    homeAddRateItem_ = std::make_shared<QVHomeAddRateItem>();
    // After a reset the guide record exists with zero statuses, unlike after a logged-in reply
    // without that section, which leaves a null pointer.
    transformInfoItem_ = std::make_shared<QVNewUserTransformInfoItem>();
    // Parsing does not set the owner; it stays none until setRecordsOwner() is called.
    recordsOwner_.reset();
}

void QVHomeParser::parseData(const nlohmann::json& data) {
    // Data that is not an object changes nothing, not even the lists a visitor parse would
    // rebuild.
    if (!data.is_object()) return;
    // value_or tests whether a shape was set, not what it is, so a set false selects the visitor
    // shape even while the account is logged in. The setting is not used up here: it holds for
    // later parses until it is set again.
    const bool loginned =
        readsLoginnedShape_.value_or(QVUserAccount::sharedUserAccount().isLoginned());
    if (loginned) {
        parseLoginnedData(data);
    } else {
        parseUnloginData(data);
    }
}

// Each section is looked up on its own, so a missing one does not stop the others. The banners,
// the security entries and awardSecImageUrl_ are not touched here.
void QVHomeParser::parseLoginnedData(const nlohmann::json& data) {
    if (auto info = dictionaryValueForKey(data, "announcementInfo"))
        readHomeNotice(*info, *noticeItem_);
    if (auto info = dictionaryValueForKey(data, "activitysInfo"))
        readHomeActivity(*info, *activityItem_);
    if (auto info = dictionaryValueForKey(data, "operationInfo")) {
        auto& item = *homeAddRateItem_;
        item.operationImageUrl = stringValueForKey(*info, "operationImageUrl");
        item.operationDescription = stringValueForKey(*info, "operationDescription");
        item.linkDescription = stringValueForKey(*info, "linkDescription");
        item.operationLinkUrl = stringValueForKey(*info, "operationLinkUrl");
        item.jumpStatus = unsignedIntegerValueForKey(*info, "jumpType", 0);
    }
    // Kept outside the if because the experience-gold block below reads the same section.
    const auto earnings = dictionaryValueForKey(data, "earningsInfo");
    if (earnings) {
        auto& item = *earningsItem_;
        item.yesterdayEarnings = stringValueForKey(*earnings, "yesterdayEarnings");
        item.totalEarnings = stringValueForKey(*earnings, "totalEarnings");
        item.totalAssets = stringValueForKey(*earnings, "totalAssets");
        item.earningsStatus = unsignedIntegerValueForKey(*earnings, "earningsStatus", 0);
        item.arrivalDescription = stringValueForKey(*earnings, "arrivalDescription");
        // The field is optional, and nullopt is passed as the fallback so that a missing amount
        // can be told from an empty text.
        item.earningsExpectedAmount =
            stringValueForKey(*earnings, "earningsExpectedAmount", std::nullopt);
        item.earningsStatusTitle = stringValueForKey(*earnings, "earningsStatusTitle");
        item.earningsStatusDescription = stringValueForKey(*earnings, "earningsStatusDescription");
        item.homeAddRateType = unsignedIntegerValueForKey(*earnings, "showAddRate", 0);
        item.totalAssetsLinkUrl = stringValueForKey(*earnings, "totalAssetsLinkUrl");
        item.yesterdayEarningsLinkUrl = stringValueForKey(*earnings, "yesterdayEarningsLinkUrl");
    }
    // The experience-gold line: read as empty when the section is missing.
    {
        const Json none = Json::object();
        // With an empty object in place of a missing section, the block still runs and resets the
        // texts. Skipping it would leave the previous reply's amount in the record.
        const Json& section = earnings ? *earnings : none;
        const std::string amount = stringValueForKey(section, "exprsGoldAmount");
        const std::string description = stringValueForKey(section, "exprsGoldDescription");
        auto& gold = earningsItem_->experienceGoldItem;
        // An existing nested record is refilled, so its holders see the new texts; one is made
        // only when the pointer is null.
        if (!gold) gold = std::make_shared<QVHomeExperienceGlodItem>();
        if (!amount.empty() && !description.empty()) {
            // For the description "Gold: ##" and the amount "100" the normal text is "Gold: 100"
            // and the hidden one "Gold: ****". A description without the marker gives the same
            // text in both.
            gold->experienceGoldDescriptionNormal = replacingHomePlaceholder(description, amount);
            gold->experienceGoldDescriptionHidden = replacingHomePlaceholder(description, "****");
        } else {
            gold->resetValues();
        }
    }
    // One section feeds four records: yield, activity, detail and trade. Without it these fields
    // stay as they were, while other fields of the same records may still change.
    if (auto info = dictionaryValueForKey(data, "demandInfo")) {
        sevenDayYieldItem_->sevenDayYield = stringValueForKey(*info, "sevenDayYield");
        sevenDayYieldItem_->bubbleImageUrl = stringValueForKey(*info, "sevenDayYieldImageUrl");
        activityItem_->majorActivityType = integerValueForKey(*info, "majorActivityType", 0);
        activityItem_->majorActivityUrl = stringValueForKey(*info, "majorActivityUrl");
        detailItem_->earningsDescription = stringValueForKey(*info, "earningsDescription");
        detailItem_->arriveTimeTitle = stringValueForKey(*info, "arriveTimeTitle");
        tradeItem_->demandBottomDescription = stringValueForKey(*info, "demandBottomDescription");
    }
    // Several record fields are named differently from their keys, such as planDetailId for
    // detailId and planPopStatus for layerShowType.
    if (auto info = dictionaryValueForKey(data, "planPopInfo")) {
        auto& item = *planLayerItem_;
        item.planDescription = stringValueForKey(*info, "planDescription");
        item.planId = stringValueForKey(*info, "planId");
        item.detailId = stringValueForKey(*info, "planDetailId");
        item.imageUrl = stringValueForKey(*info, "planImageUrl");
        item.mainButtonJumpType = intValueForKey(*info, "planMainBtnJumpType", 0);
        item.mainButtonText = stringValueForKey(*info, "planMainButtonText");
        item.layerShowType = intValueForKey(*info, "planPopStatus", 0);
        item.recordId = stringValueForKey(*info, "planRecordId");
        item.secondBtnText = stringValueForKey(*info, "planSecondaryBtnText");
        item.secondButtonJumpType = intValueForKey(*info, "planSecondaryBtnJumpType", 0);
    }
    if (auto info = dictionaryValueForKey(data, "restrictionBuyInfo")) {
        auto& item = *restrictionBuyItem_;
        item.restrictionBuyShowType = integerValueForKey(*info, "restrictionBuyShowType", 0);
        item.restrictionBuyTitle = stringValueForKey(*info, "restrictionBuyTitle");
        item.restrictionBuyTips = stringValueForKey(*info, "restrictionBuyTips");
        item.restrictionBuyLinkUrl = stringValueForKey(*info, "restrictionBuyLinkUrl");
    }
    // These three values sit at the top level of data, so no section check guards them and each
    // logged-in parse writes them, with 0 as the fallback for the numbers.
    tradeItem_->experienceGlodUserType = integerValueForKey(data, "userType", 0);
    tradeItem_->awardImageUrl = stringValueForKey(data, "awardImageUrl");
    activityItem_->demandThemeType = integerValueForKey(data, "demandThemeType", 0);
    if (auto info = dictionaryValueForKey(data, "newUserTransformInfo")) {
        // The guide is built as a new object and swapped in when complete, so a pointer taken
        // earlier keeps the previous reply's values.
        auto item = std::make_shared<QVNewUserTransformInfoItem>();
        item->demandStatus = integerValueForKey(*info, "demandStatus", 0);
        item->status = integerValueForKey(*info, "status", 0);
        item->showType = integerValueForKey(*info, "showType", 0);
        item->selfDescription = stringValueForKey(*info, "selfDescription");
        item->linkedUrl = stringValueForKey(*info, "linkedUrl");
        if (auto steps = arrayValueForKey(*info, "statusDescriptionArray")) {
            // Steps that are not strings are skipped, so positions can shift against the reply:
            // ["a", 5, "b"] becomes "a", "b".
            for (const auto& step : *steps)
                if (step.is_string())
                    item->statusDescriptionArray.push_back(step.get<std::string>());
        }
        transformInfoItem_ = std::move(item);
    } else {
        // Readers of transformInfoItem() must expect null after this. A visitor parse does not
        // bring the record back; resetRecords or a later reply with the section does.
        transformInfoItem_.reset();
    }
}

// The earnings, trade, plan, restriction and guide records are not touched, so they still hold a
// logged-in user's values unless resetRecords ran in between.
void QVHomeParser::parseUnloginData(const nlohmann::json& data) {
    if (auto info = dictionaryValueForKey(data, "announcementInfo"))
        readHomeNotice(*info, *noticeItem_);
    if (auto info = dictionaryValueForKey(data, "activitysInfo"))
        readHomeActivity(*info, *activityItem_);
    // Cleared before the lookup, so a reply without a banner array empties the list instead of
    // keeping the old banners.
    banners_.clear();
    if (auto list = arrayValueForKey(data, "banners")) {
        for (const auto& element : *list) {
            // Elements that are not objects are dropped, so the list can be shorter than the
            // array.
            if (!element.is_object()) continue;
            auto banner = std::make_shared<QVHomeBannerItem>();
            banner->imageUrl = stringValueForKey(element, "imageUrl");
            banner->linkUrl = stringValueForKey(element, "linkUrl");
            banner->jumpGoal = integerValueForKey(element, "jumpGoal", 0);
            banners_.push_back(std::move(banner));
        }
    }
    if (auto info = dictionaryValueForKey(data, "demandInfo")) {
        sevenDayYieldItem_->sevenDayYield = stringValueForKey(*info, "sevenDayYield");
        detailItem_->descriptionText = stringValueForKey(*info, "learnMoreDesc");
    }
    // Only the list inside the record is emptied, so holders of the security record see the new
    // entries.
    securityItem_->securityInfoList.clear();
    if (auto list = arrayValueForKey(data, "securityInfo")) {
        for (const auto& element : *list) {
            if (!element.is_object()) continue;
            auto entry = std::make_shared<QVHomeSecurityInfo>();
            entry->imageUrl = stringValueForKey(element, "securityImageUrl");
            entry->linkH5Url = stringValueForKey(element, "securityH5Url");
            securityItem_->securityInfoList.push_back(std::move(entry));
        }
    }
    rookieUserAwardItem_->rookieUserAwardImageUrl = stringValueForKey(data, "newUserAwardImageUrl");
    // From here on the optional holds a value, possibly an empty text; resetRecords makes it none
    // again.
    awardSecImageUrl_ = stringValueForKey(data, "awardSecImageUrl");
    activityItem_->demandThemeType = integerValueForKey(data, "demandThemeType", 0);
}
