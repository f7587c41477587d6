/*
 * Turns the set-up reply into four records and holds the money conversion used for its limits.
 * parseData writes through pointers made in the constructor, so pages that hold a record stay
 * connected to it over reloads. Amounts become whole fen as they are read, and the card's
 * description is derived from its status here rather than taken from the reply.
 */
#include "QVRentOrMortgagePlan/Model/NewProtocolModel/QVRentOrMortgagePlanSettingRequests.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVUtils/QVDecimalFen.h"

using namespace QVSafety;

namespace {

// Keeps "not sent" apart from "sent empty": a missing key, null, bool, array or object gives
// nullopt, while "" stays an empty text. A number is accepted and turned into text.
std::optional<std::string> rentOptionalText(const nlohmann::json& data, const char* key) {
    auto it = data.find(key);
    if (it == data.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return stringValueForKey(data, key);
    return std::nullopt;
}

}  // namespace

// Picks the route by JSON type, so that text and whole numbers never pass through a double. A
// missing key, null, unreadable text or another type gives a default QVMoney.
QVMoney QVRentOrMortgagePlanMoneyForKey(const nlohmann::json& data, const char* key) {
    if (!data.is_object()) return {};
    auto it = data.find(key);
    if (it == data.end() || it->is_null()) return {};
    if (it->is_string()) {
        if (auto fen = QVFenFromDecimalText(it->get<std::string>())) return QVMoney::fromFen(*fen);
        return {};
    }
    // A whole number is in yuan too and goes through the same decimal parser as text: 50 becomes
    // "50" and then 5000 fen.
    if (it->is_number_integer() || it->is_number_unsigned()) {
        if (auto fen = QVFenFromDecimalText(stringValueForKey(data, key)))
            return QVMoney::fromFen(*fen);
        return {};
    }
    if (it->is_number_float()) {
        const double yuan = it->get<double>();
        // The isfinite test is needed for NaN, which would pass the range comparison. The bound
        // keeps the product within 64 bits: 9.0e15 yuan is 9.0e17 fen, below the limit of about
        // 9.2e18.
        if (!std::isfinite(yuan) || std::fabs(yuan) > 9.0e15) return {};
        // Rounds rather than truncates: 19.99 * 100 is slightly under 1999 in binary, and a plain
        // cast would give 1998.
        return QVMoney::fromFen(static_cast<std::int64_t>(std::llround(yuan * 100.0)));
    }
    return {};
}

// Statuses without a text of their own, such as 0 and 2, give an empty string.
std::string QVRentOrMortgagePlanSettingBankInfoItem::checkDescriptionForStatus(
    std::uint64_t status) {
    switch (status) {
        case 1:
            return "添加银行卡";
        case 3:
            return "验证银行卡";
        case 4:
        case 5:
            return "银行卡审核中";
        default:
            return "";
    }
}

QVRentOrMortgagePlanLoadSettingDataParser::QVRentOrMortgagePlanLoadSettingDataParser()
    : basicItem_(std::make_shared<QVRentOrMortageSettingBasicItem>()),
      protocolItem_(std::make_shared<QVRentOrMortageSettingProtocolItem>()),
      limitDateItem_(std::make_shared<QVRentOrMortgagePlanLimitDateItem>()),
      bankInfoItem_(std::make_shared<QVRentOrMortgagePlanSettingBankInfoItem>()) {}

void QVRentOrMortgagePlanLoadSettingDataParser::parseData(
    const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    const auto& d = *data;
    basicItem_->introduceUrl = stringValueForKey(d, "introduceUrl");
    basicItem_->backgroundImageUrl = stringValueForKey(d, "backgroundImageUrl");
    basicItem_->serverTime = doubleValueForKey(d, "serverTime", 0);
    basicItem_->minLimitAmount = QVRentOrMortgagePlanMoneyForKey(d, "minLimitAmount");
    basicItem_->maxLimitAmount = QVRentOrMortgagePlanMoneyForKey(d, "maxLimitAmount");

    protocolItem_->rentPlanServiceName = stringValueForKey(d, "rentPlanServiceName");
    protocolItem_->rentPlanServiceUrl = stringValueForKey(d, "rentPlanServiceUrl");
    protocolItem_->mortgagePlanServiceName = stringValueForKey(d, "mortgagePlanServiceName");
    protocolItem_->mortgagePlanServiceUrl = stringValueForKey(d, "mortgagePlanServiceUrl");

    // Null or a value of another type counts as missing. The reset assigns into the existing
    // record instead of making a new one, so pointers already handed out stay valid.
    if (auto restriction = d.find("restrictionInfo");
        restriction != d.end() && restriction->is_object()) {
        limitDateItem_->startDate = stringValueForKey(*restriction, "startDate");
        limitDateItem_->endDate = stringValueForKey(*restriction, "endDate");
        limitDateItem_->limitDescription = stringValueForKey(*restriction, "description");
        limitDateItem_->dealTime = stringValueForKey(*restriction, "dealTime");
    } else {
        *limitDateItem_ = QVRentOrMortgagePlanLimitDateItem{};
    }

    if (auto bank = d.find("bankInfo"); bank != d.end() && bank->is_object()) {
        auto status = bank->find("bankCardStatus");
        // Only a positive JSON integer counts. A missing key, a text such as "3", a fraction or a
        // negative number gives 0, and the sign is tested before the unsigned read so that -1
        // cannot become a huge status.
        bankInfoItem_->bankCardStatus =
            status != bank->end() && status->is_number_integer() && status->get<std::int64_t>() > 0
                ? status->get<std::uint64_t>()
                : 0;
        // Must follow the status assignment, as it reads the new value; status 3, for example,
        // gives "验证银行卡".
        bankInfoItem_->checkDescription =
            QVRentOrMortgagePlanSettingBankInfoItem::checkDescriptionForStatus(
                bankInfoItem_->bankCardStatus);
        bankInfoItem_->bankIconImageUrl = rentOptionalText(*bank, "bankIconImageUrl");
        bankInfoItem_->rentBankCardTips = rentOptionalText(*bank, "rentBankCardTips");
        bankInfoItem_->mortgageBankCardTips = rentOptionalText(*bank, "mortgageBankCardTips");
        bankInfoItem_->bankInfo = rentOptionalText(*bank, "bankInfo");
    }
}
