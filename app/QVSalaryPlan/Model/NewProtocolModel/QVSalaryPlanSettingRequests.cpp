/*
 * Fills the set-up page's records from the setting reply, and builds and reads the exchange that
 * adds a plan. One setting reply is spread over four records, with the card's status written to
 * two of them and its description derived here. Both parsers leave their stored values alone when
 * the reply is not an object.
 */
#include "QVSalaryPlan/Model/NewProtocolModel/QVSalaryPlanSettingRequests.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

// The search resumes one character on, just behind the inserted break, so "####" gives two breaks
// and "###" gives a break followed by "#".
std::string QVSalaryPlanLineBreaks(std::string text) {
    for (auto at = text.find("##"); at != std::string::npos; at = text.find("##", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

std::string QVSalaryPlanSettingBankCardItem::checkDescriptionForStatus(std::uint64_t status) {
    switch (status) {
        case QVSalaryPlanBankCardStatusNone:
            return "设置计划前请先绑卡";
        case QVSalaryPlanBankCardStatusToVerify:
            return "待验证";
        case QVSalaryPlanBankCardStatusReviewing:
        case QVSalaryPlanBankCardStatusReviewingOther:
            return "审核中";
        // A usable card (2), a missing status (0) and an unknown code all give an empty text.
        default:
            return "";
    }
}

void QVSalaryPlanSettingParser::parseData(const std::optional<nlohmann::json>& data) {
    // Returning before the first write keeps the values of the last good reply. Once past this
    // check every field is rewritten, so a key missing from the reply does not keep its old value.
    if (!data || !data->is_object()) return;
    const Json& d = *data;
    // A sub-object of another kind reads as empty: its fields are cleared.
    auto object = [&d](const char* key) {
        return dictionaryValueForKey(d, key).value_or(Json::object());
    };
    const Json card = object("bankCardInfo");
    // Written through a reference to the existing record. Putting a new object in the pointer
    // would cut off the pages that hold the old one.
    auto& setting = *settingItem_;
    setting.salaryPlanIntroduceUrl = stringValueForKey(d, "salaryPlanIntroduceUrl");
    setting.backgroundImageUrl = stringValueForKey(d, "backgroundImageUrl");
    setting.backgroundImageLinkUrl = stringValueForKey(d, "backgroundImageLinkUrl");
    setting.dealTime = stringValueForKey(d, "dealTime");
    setting.bankCardStatus = unsignedIntegerValueForKey(card, "bankCardStatus", 0);
    setting.bankCardTips = stringValueForKey(card, "bankCardTips");
    setting.singleLimitAmount = stringValueForKey(card, "singleLimitAmount");
    setting.singleLimitAmountDescription = stringValueForKey(card, "singleLimitAmountDesc");
    setting.bottomSettingDescription = stringValueForKey(d, "bottomSettingDescription");
    setting.bottomModifyDescription = stringValueForKey(d, "bottomModifyDescription");
    setting.historicalPaymentRate = stringValueForKey(d, "historicalPaymentRate");
    setting.inputLimitAmount = stringValueForKey(d, "inputLimitAmount");

    auto& bank = *bankCardItem_;
    // Copied from the setting record, so it must follow the assignment above. With status 4 both
    // records hold 4 and the description reads "审核中"; without card info both hold 0 and the
    // description is empty.
    bank.bankCardStatus = setting.bankCardStatus;
    bank.bankNameNumber = stringValueForKey(card, "bankNameNumber");
    bank.bankIconImageUrl = stringValueForKey(card, "bankIconImageUrl");
    bank.checkDescription =
        QVSalaryPlanSettingBankCardItem::checkDescriptionForStatus(bank.bankCardStatus);

    const Json service = object("salaryPlanServiceInfo");
    auto& add = *addPlanItem_;
    add.salaryPlanServiceName = stringValueForKey(service, "salaryPlanServiceName");
    add.salaryPlanServiceUrl = stringValueForKey(service, "salaryPlanServiceUrl");
    add.jdPayServiceName = stringValueForKey(service, "jdPayServiceName");
    add.jdPayServiceUrl = stringValueForKey(service, "jdPayServiceUrl");

    const Json restriction = object("restrictionInfo");
    auto& window = *restrictionItem_;
    window.restrictionDescription = stringValueForKey(restriction, "description");
    window.startDate = stringValueForKey(restriction, "startDate");
    window.endDate = stringValueForKey(restriction, "endDate");
}

std::optional<nlohmann::json> QVSalaryPlanAddPlanRequest::requestParameters() const {
    // All four values travel as JSON strings, the amount included. One the caller left out was
    // already turned into "" by initWithTurnInSalary, so its key is still sent.
    return nlohmann::json{{"turnInSalary", turnInSalary_},
                          {"planId", planId_},
                          {"turnInDate", turnInDate_},
                          {"payToken", payToken_}};
}

void QVSalaryPlanAddPlanParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    addSuccessTips_ = QVSalaryPlanLineBreaks(stringValueForKey(*data, "addSuccessTips"));
    planDetailId_ = stringValueForKey(*data, "planDetailId");
}
