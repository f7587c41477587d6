/*
 * Builds the body of the total-assets request and spreads its reply over one header record, six
 * fixed rows and a variable list of other positions. The constructor creates the header and the
 * fixed rows, and parseData writes into those same objects, so pointers taken from the accessors
 * stay current. The other positions are rebuilt from scratch on each parse. Lookups go through the
 * QVSafety helpers with fallbacks, which lets a partial reply be read to the end.
 */
#include "QVHome/Model/QVHomeTotalAssetsRequests.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"

using namespace QVSafety;

QVHomeLoadTotalAssetsBuilder::QVHomeLoadTotalAssetsBuilder() {
    setRequestPath(KQVLoadTotalAssetsPath);
}

std::shared_ptr<QVHomeLoadTotalAssetsBuilder>
QVHomeLoadTotalAssetsBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVHomeLoadTotalAssetsBuilder>();
}

// The user fragment and the statistics already contain name=value pairs, so they are joined as
// they are; only the package name is a bare value and goes through formValue.
void QVHomeLoadTotalAssetsBuilder::buildPostData() {
    setPostData(QVUserAccount::sharedUserAccount().postDataWithUserInfo() + "&packageName=" +
                formValue(QVAppInfo::packageName()) + "&" + QVBaseLibCommon::statistics());
}

// parseData dereferences these records without a null check, so each must exist before the first
// reply arrives.
QVHomeLoadTotalAssetsParser::QVHomeLoadTotalAssetsParser()
    : matchStatusItem_(std::make_shared<QVHomeTotalAssetsMatchStatusItem>()),
      currentAssetsItem_(std::make_shared<QVHomeTotalAssetsItem>()),
      experienceGoldAssetsItem_(std::make_shared<QVHomeTotalAssetsItem>()),
      withdrawalAssetsItem_(std::make_shared<QVHomeTotalAssetsItem>()),
      addRatePlaningItem_(std::make_shared<QVHomeTotalAssetsItem>()),
      dreamPlanItem_(std::make_shared<QVHomeTotalAssetsItem>()),
      buyProcessingItem_(std::make_shared<QVHomeTotalAssetsItem>()) {}

std::shared_ptr<QVHomeLoadTotalAssetsParser>
QVHomeLoadTotalAssetsParser::jsonParserWithSelfClass() {
    return jsonParserWithClass<QVHomeLoadTotalAssetsParser>();
}

void QVHomeLoadTotalAssetsParser::parseData(const nlohmann::json& data) {
    // A missing or malformed object reads as an empty one, so every field it feeds empties.
    const nlohmann::json none = nlohmann::json::object();
    // The lambda hands back the nested object under a key, or the empty one. It captures data and
    // none by reference and is only used inside this call.
    auto object = [&](const char* key) { return dictionaryValueForKey(data, key, none); };
    const auto privilege = object("privilegePrincipalInfo");

    auto& status = *matchStatusItem_;
    status.totalAssets = stringValueForKey(data, "totalAssets");
    // The privilege object feeds two records: its amount goes into the header here, and its link
    // and invitation texts go into the experience gold row further down.
    status.experienceGoldAssets = stringValueForKey(privilege, "privilegePrincipal");
    status.waitMatchAssets = stringValueForKey(data, "waitMatchAssets");
    status.matchedAssets = stringValueForKey(data, "matchedAssets");
    status.matchedAssetsLinkUrl = stringValueForKey(data, "matchedAssetsLinkUrl");
    status.waitMatchAssetsSevenDayYield = stringValueForKey(data, "waitMatchAssetsSevenDayYield");
    status.matchedAssetsSevenDayYield = stringValueForKey(data, "matchedAssetsSevenDayYield");

    auto& current = *currentAssetsItem_;
    current.itemType = QVHomeTotalAssetsItemTypeCurrent;
    current.amountText = stringValueForKey(object("currentAssetsInfo"), "currentAssets");

    const auto addRate = object("addRateAssetsInfo");
    auto& addRateItem = *addRatePlaningItem_;
    addRateItem.itemType = QVHomeTotalAssetsItemTypeAddRate;
    addRateItem.amountText = stringValueForKey(addRate, "assets");
    // The fallback 0 counts as not joined, since only 1 means joined; a reply without the status
    // therefore never shows the plan as joined.
    addRateItem.joinPlanType = integerValueForKey(addRate, "joinAddRateStatus", 0);
    addRateItem.planIntroduceUrl = stringValueForKey(addRate, "addRateIntroduceUrl");

    const auto dream = object("dreamPlanInfo");
    auto& dreamItem = *dreamPlanItem_;
    dreamItem.itemType = QVHomeTotalAssetsItemTypeDreamPlan;
    dreamItem.joinPlanType = integerValueForKey(dream, "joinDreamPlanStatus", 0);
    dreamItem.amountText = stringValueForKey(dream, "assets");
    dreamItem.planIntroduceUrl = stringValueForKey(dream, "introduceH5Url");

    // This row gets no amountText here; the gold figure is in the header's experienceGoldAssets.
    auto& gold = *experienceGoldAssetsItem_;
    gold.itemType = QVHomeTotalAssetsItemTypeInvitation;
    gold.linkUrl = stringValueForKey(privilege, "linkUrl");
    gold.inviteDescription = stringValueForKey(privilege, "inviteDescription");
    gold.inviteUrl = stringValueForKey(privilege, "inviteUrl");

    auto& buying = *buyProcessingItem_;
    buying.itemType = QVHomeTotalAssetsItemTypeBuyProcessing;
    buying.amountText = stringValueForKey(data, "buyingAssets");

    const auto withdraw = object("withdrawInfo");
    auto& withdrawing = *withdrawalAssetsItem_;
    withdrawing.itemType = QVHomeTotalAssetsItemTypeWithdrawal;
    withdrawing.amountText = stringValueForKey(withdraw, "withdrawProcessing");
    withdrawing.linkUrl = stringValueForKey(withdraw, "withdrawProcessingLinkUrl");

    // Emptied before the list is looked up, so a reply without "otherAssetsList" leaves no rows
    // from the last one. References into the vector do not survive this, though a shared pointer
    // copied earlier keeps its old row.
    otherPositionItems_.clear();
    const auto others = data.is_object() ? data.find("otherAssetsList") : data.end();
    // The object test comes first, so the iterator is compared and read only when it came from a
    // lookup in an object.
    if (data.is_object() && others != data.end() && others->is_array()) {
        for (const auto& row : *others) {
            if (!row.is_object()) continue;
            auto item = std::make_shared<QVHomeTotalAssetsItem>();
            item->itemType = QVHomeTotalAssetsItemTypeOtherPosition;
            item->title = stringValueForKey(row, "title");
            item->amountText = stringValueForKey(row, "assets");
            item->pageName = stringValueForKey(row, "pageName");
            // The reply has no join state for these rows, so they are all marked 1, the value for
            // joined. Unlike the fixed rows, they also take their title from the reply.
            item->joinPlanType = 1;
            otherPositionItems_.push_back(std::move(item));
        }
    }
}
