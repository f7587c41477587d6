/*
 * Reads purchase replies and the list of pay ways into records for the buy pages. Both turn-in
 * readers pass their data to the shared parseTurnInData, so a change there affects the new and the
 * older protocol alike. Besides filling its own fields, that method passes the task flag on to the
 * shared QVAppRoutes object. The pay-way reader is separate and prepares rows for the sheet,
 * adding display values that the reply doesn't contain.
 */
#include "QVAddRate/Model/ProtocolModel/TurnIn/QVAddRateTurnInParsers.h"

#include "QVBaseLib/QVCommon/QVAppRoutes.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVShareInfo.h"

using namespace QVSafety;

QVAddRateTurnInData::QVAddRateTurnInData()
    : failedInfo_(std::make_shared<QVBuyFailedInfo>()),
      payCheckInfo_(std::make_shared<QVPayCheckInfo>()),
      activityItem_(std::make_shared<QVBuyActivityItem>()) {}

void QVAddRateTurnInData::parseTurnInData(const nlohmann::json& data) {
    if (!data.is_object()) return;
    // Emptied before the array is looked for, so a reply without "descriptionList" leaves no rows
    // of an earlier purchase.
    handleResultItemList_ = {};
    tradeStatus_ = unsignedIntegerValueForKey(data, "tradeStatus", 0);
    taskStatus_ = unsignedIntegerValueForKey(data, "isNewUserTaskFirstCompleted", 0);
    // Runs for every object reply, failed trades included; a missing flag is passed on as 0, which
    // replaces the one set before.
    QVAppRoutes::shared().setLayerTaskStatus(taskStatus_);

    if (const auto failed = dictionaryValueForKey(data, "failedInfo")) {
        failedInfo_->failedTitle = stringValueForKey(*failed, "failedTitle", std::nullopt);
        failedInfo_->failedDescription =
            stringValueForKey(*failed, "failedDescription", std::nullopt);
        failedInfo_->failedButtonStr = stringValueForKey(*failed, "failedButtonStr", std::nullopt);
    }
    if (const auto payCheck = dictionaryValueForKey(data, "payCheck")) {
        payCheckInfo_->payCheckType = integerValueForKey(*payCheck, "payCheckType");
        payCheckInfo_->phoneNumber = stringValueForKey(*payCheck, "phoneNumber");
        payCheckInfo_->smsPrompt = stringValueForKey(*payCheck, "smsPrompt");
        payCheckInfo_->buyToken = stringValueForKey(*payCheck, "buyToken");
        payCheckInfo_->smsCountDownTime = integerValueForKey(*payCheck, "smsCountDownTime");
        payCheckInfo_->payAmount = doubleValueForKey(*payCheck, "payAmount");
    }
    if (const auto rows = arrayValueForKey(data, "descriptionList")) {
        // The place in the reply decides the row's look: an entry skipped for not being an
        // object still counts as the first or the last.
        const std::size_t count = rows->size();
        for (std::size_t i = 0; i < count; ++i) {
            auto row = QVAddRateHandleResultItem::fromJSON((*rows)[i]);
            if (!row) continue;
            row->subTitleColorType = 0;
            // Three entries get 0, 1 and 2. The first position is tested before the last, so a
            // single entry gets 0. If the first entry is skipped, no row gets 0.
            row->cellType = i == 0 ? 0 : (i + 1 == count ? 2 : 1);
            handleResultItemList_.push_back(std::move(row));
        }
    }
    if (const auto activity = dictionaryValueForKey(data, "activityInfo")) {
        activityItem_->showActivityType = integerValueForKey(*activity, "showActivity");
        activityItem_->activityJumpType = integerValueForKey(*activity, "jumpType");
        activityItem_->activityImageUrl = stringValueForKey(*activity, "activityImageUrl");
        activityItem_->activityTitle = stringValueForKey(*activity, "activityTitle");
        activityItem_->activityDescription = stringValueForKey(*activity, "activityDescription");
        activityItem_->activityButtonTitle = stringValueForKey(*activity, "activityButtonTitle");
        activityItem_->activityLinkUrl = stringValueForKey(*activity, "activityLinkUrl");
        // The share details are read from the same "activityInfo" object, not from one nested in
        // it.
        activityItem_->shareInfo()->setData(*activity);
    }
    if (const auto button = dictionaryValueForKey(data, "sevenDayBtnInfo"))
        sevenDayBtnInfo_ = QVSevenDayBtnInfo::fromJSON(*button);
    businessId_ = stringValueForKey(data, "businessId");
}

void QVAddRateTurnInParser::parseData(const std::optional<nlohmann::json>& data) {
    // An absent data value leaves the previous reply's result in place, including its tradeStatus.
    if (data) parseTurnInData(*data);
}

void QVTurnInAddRateParser::parseData(const nlohmann::json& data) { parseTurnInData(data); }

void QVAddRateTurnInWayParser::parseData(const nlohmann::json& data) {
    if (!data.is_object()) return;
    announcement_ = stringValueForKey(data, "announcement");
    // Cleared before "paymentInfo" is looked for, so a reply without it offers no pay ways instead
    // of the old ones.
    turnInWayItemList_.clear();
    const auto ways = arrayValueForKey(data, "paymentInfo");
    if (!ways) return;
    for (std::size_t i = 0; i < ways->size(); ++i) {
        const auto& entry = (*ways)[i];
        if (!entry.is_object()) continue;
        auto item = std::make_shared<QVAddRateTurnInWayItem>();
        item->paymentStyle = unsignedIntegerValueForKey(entry, "paymentMethod", 0);
        item->paymentTitle = stringValueForKey(entry, "paymentTitle");
        // A missing or unreadable value becomes 0, and the sheet greys any row whose status is not
        // 1, so such a pay way can't be chosen.
        item->paymentStatus = unsignedIntegerValueForKey(entry, "paymentAvailable", 0);
        item->paymentIconImageUrl = stringValueForKey(entry, "paymentIconImageUrl");
        item->paymentDescription = stringValueForKey(entry, "paymentDescription");
        item->bankInfoStatus = unsignedIntegerValueForKey(entry, "bankInfoStatus", 0);
        // Follows the position in the reply: the first entry gets 2 and later ones 1, so if the
        // first is skipped no row gets 2.
        item->lineShowType = i == 0 ? 2 : 1;
        // Set here rather than read from the reply; it marks the row as coming from the add-rate
        // page, which decides whether the sheet records its usage events.
        item->fromeStyle = KQVTurnInWayFromAddRate;
        turnInWayItemList_.push_back(std::move(item));
    }
}
