// The one place the repayment pages read the card record of the credit-card list.

#include "QVCreditCardPayment/Model/ItemModel/CreditCardList/QVCreditCardBankInfoItem.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardRepayment/CreditCardRepay/QVCreditCardRepayRequests.h"

std::shared_ptr<QVCreditCardBankInfoItem> QVCreditCardRepaymentBankInfoFromJSON(
    const nlohmann::json& data) {
    return QVCreditCardBankInfoItem::fromJSON(data);
}

QVCreditCardRepaymentBankTexts QVCreditCardRepaymentBankTextsOf(
    const std::shared_ptr<QVCreditCardBankInfoItem>& item) {
    if (!item) return {};
    return {item->bankName, item->creditCardCategory, item->creditCardNo, item->bankIconUrl,
            item->creditCardId};
}
