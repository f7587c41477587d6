#include "QVRentOrMortgagePlan/Model/NewProtocolModel/QVRentOrMortgagePlanSettingRequests.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

namespace {

// Fen of a plain decimal text, halves rounded away from zero; nullopt for anything else.
std::optional<std::int64_t> rentFenFromDecimal(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t whole = 0;
    std::size_t i = 0;
    bool anyDigit = false;
    constexpr std::int64_t kWholeLimit = std::numeric_limits<std::int64_t>::max() / 1000;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        if (whole > kWholeLimit) return std::nullopt;
        whole = whole * 10 + (text[i] - '0');
        anyDigit = true;
    }
    int fraction[2] = {0, 0};
    bool roundUp = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (int d = 0; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
             ++i, ++d) {
            anyDigit = true;
            if (d < 2) fraction[d] = text[i] - '0';
            if (d == 2) roundUp = text[i] >= '5';
        }
    }
    if (!anyDigit || i != text.size()) return std::nullopt;
    const std::int64_t fen = whole * 100 + fraction[0] * 10 + fraction[1] + (roundUp ? 1 : 0);
    return negative ? -fen : fen;
}

std::optional<std::string> rentOptionalText(const nlohmann::json& data, const char* key) {
    auto it = data.find(key);
    if (it == data.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return stringValueForKey(data, key);
    return std::nullopt;
}

}  // namespace

QVMoney QVRentOrMortgagePlanMoneyForKey(const nlohmann::json& data, const char* key) {
    if (!data.is_object()) return {};
    auto it = data.find(key);
    if (it == data.end() || it->is_null()) return {};
    if (it->is_string()) {
        if (auto fen = rentFenFromDecimal(it->get<std::string>())) return QVMoney::fromFen(*fen);
        return {};
    }
    if (it->is_number_integer() || it->is_number_unsigned()) {
        if (auto fen = rentFenFromDecimal(stringValueForKey(data, key)))
            return QVMoney::fromFen(*fen);
        return {};
    }
    if (it->is_number_float()) {
        const double yuan = it->get<double>();
        if (!std::isfinite(yuan) || std::fabs(yuan) > 9.0e15) return {};
        return QVMoney::fromFen(static_cast<std::int64_t>(std::llround(yuan * 100.0)));
    }
    return {};
}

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
        bankInfoItem_->bankCardStatus =
            status != bank->end() && status->is_number_integer() && status->get<std::int64_t>() > 0
                ? status->get<std::uint64_t>()
                : 0;
        bankInfoItem_->checkDescription =
            QVRentOrMortgagePlanSettingBankInfoItem::checkDescriptionForStatus(
                bankInfoItem_->bankCardStatus);
        bankInfoItem_->bankIconImageUrl = rentOptionalText(*bank, "bankIconImageUrl");
        bankInfoItem_->rentBankCardTips = rentOptionalText(*bank, "rentBankCardTips");
        bankInfoItem_->mortgageBankCardTips = rentOptionalText(*bank, "mortgageBankCardTips");
        bankInfoItem_->bankInfo = rentOptionalText(*bank, "bankInfo");
    }
}
