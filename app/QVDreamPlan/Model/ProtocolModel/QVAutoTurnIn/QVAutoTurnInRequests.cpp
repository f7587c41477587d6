/*
 * Builds the parameter objects of the six automatic turn-in requests and maps the replies' data
 * into records. Each parseData first leaves on missing or non-object data; past that check it
 * assigns all its parser's values anew, from the reply or from a fallback. Nested objects go
 * through autoTurnInObject, and a new record is filled completely before it takes the member's
 * place, so whoever still holds the earlier record keeps its old values. The restriction notice
 * differs: its one item is rewritten in place, so its holders see the new values.
 */
#include "QVDreamPlan/Model/ProtocolModel/QVAutoTurnIn/QVAutoTurnInRequests.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

namespace {

using QVSafety::Json;

// The nested object under a key, or nothing when it is missing or not an object.
const Json* autoTurnInObject(const Json& data, const char* key) {
    auto it = data.find(key);
    // A JSON null, a text or an array under the key counts as missing too, so the callers have a
    // single case to handle.
    if (it == data.end() || !it->is_object()) return nullptr;
    // The pointer leads into the caller's document and owns nothing; it must not outlive that
    // document.
    return &*it;
}

// A mapped record's number: a number or a numeric text; 0 otherwise.
std::uint64_t autoTurnInUnsigned(const Json& info, const char* key) {
    // The fallback 0 lies outside the pay way and availability codes, which start at 1, so a
    // missing value does not pass for one of them.
    return QVSafety::unsignedIntegerValueForKey(info, key, 0);
}

// Serves the add parser and the modify and stop parser. Null means the reply had no result object;
// the parsers store that null, so the result of an earlier operation is not taken for the current
// one.
std::shared_ptr<QVAutoTurnInResultInfo> autoTurnInResultFrom(const Json& data) {
    const Json* info = autoTurnInObject(data, "resultInfo");
    if (!info) return nullptr;
    auto result = std::make_shared<QVAutoTurnInResultInfo>();
    result->title = QVSafety::stringValueForKey(*info, "title");
    result->subTitle = QVSafety::stringValueForKey(*info, "subTitle");
    result->followLinkUrl = QVSafety::stringValueForKey(*info, "followLinkUrl");
    return result;
}

// A day of 0 travels as the first day.
std::int64_t autoTurnInDayOrFirst(std::int64_t day) { return day == 0 ? 1 : day; }

}  // namespace

std::optional<nlohmann::json> QVAutoTurnInSettingRequest::requestParameters() const {
    // The double braces are needed even for one parameter: a list of key and value pairs becomes a
    // JSON object, while single braces would give the array ["dreamPlanId", id].
    return nlohmann::json{{"dreamPlanId", dreamPlanId_}};
}

std::optional<nlohmann::json> QVAutoTurnInComputeRequest::requestParameters() const {
    // The pay way travels as "paymentType" here but as "payType" in the add and modify requests;
    // the day's key differs too, "turnInDate" against "date".
    return nlohmann::json{{"dreamPlanId", dreamPlanId_},
                          {"turnInDate", autoTurnInDayOrFirst(turnInDate_)},
                          {"periodsType", periodsType_},
                          {"paymentType", paymentType_}};
}

std::optional<nlohmann::json> QVDreamPlanAutoTurnInAddRequest::requestParameters() const {
    return nlohmann::json{{"dreamPlanId", dreamPlanId_},
                          {"date", date_},
                          {"periodsType", periodsType_},
                          {"payType", payType_},
                          {"payToken", payToken_}};
}

std::optional<nlohmann::json> QVAutoTurnInModifyRequest::requestParameters() const {
    // The same five keys as the add request, but the day passes through autoTurnInDayOrFirst: day
    // 0 of a weekly turn-in goes out as 1, Monday.
    return nlohmann::json{{"dreamPlanId", dreamPlanId_},
                          {"payToken", payToken_},
                          {"date", autoTurnInDayOrFirst(turnInDate_)},
                          {"periodsType", periodsType_},
                          {"payType", payType_}};
}

std::optional<nlohmann::json> QVAutoTurnInDeleteRequest::requestParameters() const {
    return nlohmann::json{{"dreamPlanId", dreamPlanId_}, {"payToken", payToken_}};
}

std::optional<nlohmann::json> QVDreamPlanAutoTurnInRequest::requestParameters() const {
    return nlohmann::json{{"dreamPlanId", dreamPlanId_}, {"imageType", imageType_}};
}

void QVAutoTurnInSettingInfoParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    const Json& d = *data;
    if (const Json* info = autoTurnInObject(d, "dreamInfo")) {
        auto dream = std::make_shared<QVAutoTurnInDreamInfo>();
        dream->dreamTitle = QVSafety::stringValueForKey(*info, "dreamTitle");
        dream->dreamTips = QVSafety::stringValueForKey(*info, "dreamTips");
        dream->backgroundImageUrl = QVSafety::stringValueForKey(*info, "backgroundImageUrl");
        dreamInfo_ = std::move(dream);
    } else {
        // The parser is reused for other plans, so a record kept here could show another plan's
        // title and picture.
        dreamInfo_ = nullptr;
    }
    if (const Json* info = autoTurnInObject(d, "protocolInfo")) {
        auto protocol = std::make_shared<QVAutoTurnInProtocolInfo>();
        protocol->protocolTitle = QVSafety::stringValueForKey(*info, "protocolTitle");
        protocol->protocolLinkUrl = QVSafety::stringValueForKey(*info, "protocolLinkUrl");
        protocolInfo_ = std::move(protocol);
    } else {
        protocolInfo_ = nullptr;
    }
    // These fallbacks give a missing field the value a new parser has: title "--", day 1, weekly,
    // paid from the balance.
    turnInTitle_ = QVSafety::stringValueForKey(d, "turnInTitle", "--");
    turnInDate_ = QVSafety::intValueForKey(d, "turnInDate", 1);
    periodsType_ = static_cast<std::uint64_t>(QVSafety::intValueForKey(d, "periodsType", 1));
    selectedPaymentType_ =
        static_cast<std::uint64_t>(QVSafety::intValueForKey(d, "selectedPaymentType", 1));
}

void QVAutoTurnInComputeParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    const Json& d = *data;
    // Cleared whether or not the reply has a list: without this the ways would pile up reply after
    // reply, and a reply lacking the list would keep the old ones.
    paymentInfoArray_.clear();
    auto list = d.find("paymentInfo");
    if (list != d.end() && list->is_array()) {
        for (const auto& entry : *list) {
            // A stray entry is skipped and the rest keep their order: [object, null, object] gives
            // two ways, at positions 0 and 1.
            if (!entry.is_object()) continue;
            auto way = std::make_shared<QVAutoTurnInPaymentInfo>();
            way->paymentType = autoTurnInUnsigned(entry, "paymentType");
            way->paymentTitle = QVSafety::stringValueForKey(entry, "paymentTitle");
            way->paymentSubTitle = QVSafety::stringValueForKey(entry, "paymentSubTitle");
            way->paymentIconImageUrl = QVSafety::stringValueForKey(entry, "paymentIconImageUrl");
            // A missing availability becomes 0, which does not equal
            // QVAutoTurnInPaymentUnavailable (2).
            way->paymentAvailable = autoTurnInUnsigned(entry, "paymentAvailable");
            paymentInfoArray_.push_back(std::move(way));
        }
    }
    // The amount stays text, so a caller that calculates with it has to convert it first.
    autoTurnInAmount_ = QVSafety::stringValueForKey(d, "autoTurnInAmount", "0");
    dreamRealizedDesc_ = QVSafety::stringValueForKey(d, "dreamRealizedDesc", "--");
    bankStatus_ = static_cast<std::uint64_t>(QVSafety::intValueForKey(d, "bankStatus", 1));
    selectedPaymentType_ =
        static_cast<std::uint64_t>(QVSafety::intValueForKey(d, "selectedPaymentType", 1));
}

void QVDreamPlanAutoTurnInAddParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    // A null result is stored as well, replacing the empty record the parser started with.
    resultInfo_ = autoTurnInResultFrom(*data);
}

void QVAutoTurnInUpdateParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    resultInfo_ = autoTurnInResultFrom(*data);
}

void QVAutoTurnInManageParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    const Json& d = *data;
    // The sections are mapped independently: one that is missing becomes null and does not stop
    // the others.
    if (const Json* info = autoTurnInObject(d, "nextTurnInInfo")) {
        auto next = std::make_shared<QVAutoTurnInNextTurnInInfo>();
        next->title = QVSafety::stringValueForKey(*info, "title");
        next->descriptionTips = QVSafety::stringValueForKey(*info, "description");
        nextTurnInInfo_ = std::move(next);
    } else {
        nextTurnInInfo_ = nullptr;
    }
    if (const Json* info = autoTurnInObject(d, "turnInInfo")) {
        auto turnIn = std::make_shared<QVAutoTurnInInfo>();
        turnIn->title = QVSafety::stringValueForKey(*info, "title");
        turnIn->dateDescription = QVSafety::stringValueForKey(*info, "dateDescription");
        turnIn->detailDescription = QVSafety::stringValueForKey(*info, "detailDescription");
        turnIn->backgroundImageUrl = QVSafety::stringValueForKey(*info, "backgroundImageUrl");
        turnIn->tip = QVSafety::stringValueForKey(*info, "tip");
        // A missing status becomes 0 and so does not read as 2, a turn-in being processed.
        turnIn->turnInStatus = autoTurnInUnsigned(*info, "turnInStatus");
        turnInInfo_ = std::move(turnIn);
    } else {
        turnInInfo_ = nullptr;
    }
    if (const Json* info = autoTurnInObject(d, "recordInfo")) {
        auto record = std::make_shared<QVAutoTurnInRecordInfo>();
        record->periods = QVSafety::stringValueForKey(*info, "periods");
        record->successTimes = QVSafety::stringValueForKey(*info, "successTimes");
        record->totalAmount = QVSafety::stringValueForKey(*info, "totalAmount");
        auto list = info->find("recordList");
        // A record without a usable list is still kept, with its totals and no rows; just a
        // missing "recordInfo" gives null.
        if (list != info->end() && list->is_array()) {
            for (const auto& entry : *list) {
                if (!entry.is_object()) continue;
                auto row = std::make_shared<QVAutoTurnInRecordListInfo>();
                row->date = QVSafety::stringValueForKey(entry, "date");
                row->amount = QVSafety::stringValueForKey(entry, "amount");
                record->recordList.push_back(std::move(row));
            }
        }
        recordInfo_ = std::move(record);
    } else {
        recordInfo_ = nullptr;
    }
    // The notice is never mapped away: the one item is refilled, emptied without a notice.
    const Json restriction = QVSafety::dictionaryValueForKey(d, "restrictionInfo", Json::object());
    // Without a notice the object is empty, so the message is emptied and the status falls to 0,
    // which hides a notice left by the previous reply.
    restrictionInfo_->restrictionMsg = QVSafety::stringValueForKey(restriction, "restrictionMsg");
    restrictionInfo_->restrictionStatus =
        QVSafety::integerValueForKey(restriction, "restrictionStatus", 0);
}
