// The one place the repayment pages read the card record of the credit-card list.

#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardRepayment/CreditCardRepay/QVCreditCardRepayRequests.h"

std::shared_ptr<QVCreditCardBankInfoItem> QVCreditCardRepaymentBankInfoFromJSON(
    const nlohmann::json& data) {
    (void)data;
    return nullptr;
}

QVCreditCardRepaymentBankTexts QVCreditCardRepaymentBankTextsOf(
    const std::shared_ptr<QVCreditCardBankInfoItem>& item) {
    (void)item;
    return {};
}
