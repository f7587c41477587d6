/*
 * Reads the exit page's two replies and builds the submit body. The info parser fills its three
 * records from the same reply object, so they describe the same moment.
 */
#include "QVSevenDaysPlan/Model/ProtocolModel/WithdrawInfo/QVSevenDaysPlanWithdrawRequests.h"

#include <algorithm>

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

void QVWithdrawInfoParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    withdrawItem_ = QVWithdrawItem::fromJSON(*data);
    withdrawAmountItem_ = QVWithdrawAmountItem::fromJSON(*data);
    withdrawTipsItem_ = QVWithdrawTipsItem::fromJSON(*data);
}

QVSevenDaysPlanWithdrawSubmitRequest::~QVSevenDaysPlanWithdrawSubmitRequest() {
    // The password's hash lives no longer than the request.
    std::fill(password_.begin(), password_.end(), '\0');
}

std::optional<nlohmann::json> QVSevenDaysPlanWithdrawSubmitRequest::requestParameters() const {
    return nlohmann::json{
        {"amount", amount_}, {"password", password_}, {"passwordType", passwordType_}};
}

void QVSevenDaysWithdrawSubmitParser::parseData(const std::optional<nlohmann::json>& data) {
    // Cleared before the guard, so a reply without an object cannot leave the previous exit's id
    // in this reused parser.
    businessId_.clear();
    if (!data || !data->is_object()) return;
    businessId_ = stringValueForKey(*data, "businessId", "");
}
