/*
 * Reads the management reply into the reader's three parts: card, reminder with delete text, and
 * raw reservation data.
 */
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardManage/QVCreditCardManageRequests.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

std::shared_ptr<QVCreditCardManageInfoModel> QVCreditCardManageInfoModel::fromJSON(
    const nlohmann::json& json) {
    if (!json.is_object()) return nullptr;
    auto model = std::make_shared<QVCreditCardManageInfoModel>();
    // The empty default lets a reply without "repayRemind" still give a model, with switch and day
    // both 0.
    const auto remind = dictionaryValueForKey(json, "repayRemind", nlohmann::json::object());
    model->remindSwitchStatus = unsignedIntegerValueForKey(remind, "isRemind", 0);
    model->remindDate = integerValueForKey(remind, "remindDate", 0);
    model->deleteTips = stringValueForKey(json, "deleteTips");
    return model;
}

void QVCreditCardManageInfoParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    auto card = dictionaryValueForKey(*data, "creditCardInfo");
    // Only the inner record changes; the wrapper stays the same object, and a reply without a card
    // clears the old one.
    cardInfoItem_->bankInfoItem = card ? QVCreditCardBankInfoItem::fromJSON(*card) : nullptr;
    creditCardManageInfoModel_ = QVCreditCardManageInfoModel::fromJSON(*data);
    autoReserveInfo_ = dictionaryValueForKey(*data, "autoReserveInfo");
}
