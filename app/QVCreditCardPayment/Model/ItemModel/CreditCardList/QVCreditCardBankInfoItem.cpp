/*
 * Copies a card's JSON fields into a record, for one object or a whole array; the array reader
 * passes each element to the object reader and keeps the records it gets back.
 */
#include "QVCreditCardPayment/Model/ItemModel/CreditCardList/QVCreditCardBankInfoItem.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

std::shared_ptr<QVCreditCardBankInfoItem> QVCreditCardBankInfoItem::fromJSON(
    const nlohmann::json& json) {
    // Null means the value was no object; an empty object still gives a record, with its defaults.
    if (!json.is_object()) return nullptr;
    auto item = std::make_shared<QVCreditCardBankInfoItem>();
    item->bankName = stringValueForKey(json, "bankName");
    item->creditCardNo = stringValueForKey(json, "creditCardNo");
    item->bankIconUrl = stringValueForKey(json, "bankIconUrl");
    item->creditCardId = stringValueForKey(json, "creditCardId");
    item->bankSimpleCode = stringValueForKey(json, "bankSimpleCode");
    item->repayInfoDesc = stringValueForKey(json, "repayInfoDesc");
    item->repayDateDesc = stringValueForKey(json, "repayDateDesc");
    item->creditCardCategory = stringValueForKey(json, "creditCardCategory");
    item->billDesc = stringValueForKey(json, "billDesc");
    item->billOverdueDesc = stringValueForKey(json, "billOverdueDesc");
    item->reserveFailedDesc = stringValueForKey(json, "reserveFailedDesc");
    item->billButtonStatus = integerValueForKey(json, "billButtonStatus", 0);
    return item;
}

QVCreditCardBankInfoItemList QVCreditCardBankInfoItemListFromJSON(const nlohmann::json& array) {
    QVCreditCardBankInfoItemList list;
    if (!array.is_array()) return list;
    // The list holds no null entries but can be shorter than the array: an object, a number and an
    // object give two records, so list positions need not match array positions.
    for (const auto& element : array)
        if (auto item = QVCreditCardBankInfoItem::fromJSON(element)) list.push_back(item);
    return list;
}
