/*
 * Turns the replies about booking a card repayment into records and formats the amount and day
 * that go with a booking. The info parser rebuilds its items from one reply object and hangs the
 * bank and bill records on a card item that outlives the reply. The submit parser hands its reply
 * to a shared reader of result lines.
 */
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardRepayment/ReserveRepayment/QVCreditCardReserveRepaymentRequests.h"

#include <cstdlib>

#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardRepayment/CreditCardRepay/QVCreditCardRepayRequests.h"

using namespace QVSafety;

void QVCreditCardReserveRepaymentInfoParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    const auto& d = *data;
    billInfoItem_ = QVCreditCardRepaymentBillInfoItem::fromJSON(d);
    const auto cardInfo = dictionaryValueForKey(d, "creditCardInfo");
    // A reply without creditCardInfo clears the bank record, so a card read earlier cannot stay
    // beside the new bill.
    cardInfoItem_->bankInfoItem =
        cardInfo ? QVCreditCardRepaymentBankInfoFromJSON(*cardInfo) : nullptr;
    // Shares the bill object built above rather than a copy, so this must come after billInfoItem_
    // is replaced.
    cardInfoItem_->billInfoItem = billInfoItem_;
    protocolInfoItem_ = QVCreditCardRepaymentProtocolInfoItem::fromJSON(
        dictionaryValueForKey(d, "repayProtocolInfo").value_or(nlohmann::json()));
    payInfoItem_ = QVCreditCardRepaymentPayInfoItem::fromJSON(d);
    restrictInfoItem_ = QVCreditCardReserveRepaymentRestrictInfoItem::fromJSON(
        dictionaryValueForKey(d, "restrictInfo").value_or(nlohmann::json()));
    autoReserveInfoItem_ = QVCreditCardReserveRepaymentAutoReserveInfoItem::fromJSON(
        dictionaryValueForKey(d, "autoReserveInfo").value_or(nlohmann::json()));
    paidOffStatus_ = integerValueForKey(d, "paidOffStatus", 0);
    repayment_ = QVCreditCardRepaymentTextForKey(d, "repayment");
    repayDate_ = QVCreditCardRepaymentTextForKey(d, "repayDate");
}

void QVCreditCardReserveRepaymentParser::parseData(const std::optional<nlohmann::json>& data) {
    QVCreditCardRepaymentReadResultLines(data.value_or(nlohmann::json()), descriptionList_);
}

std::string QVCreditCardReserveMoneyText(QVMoney amount) {
    // "%f" of the yuan value, formed from the exact fen: six decimals, the last four zero.
    return amount.text() + "0000";
}

// Takes the month before the first dash and the day after the last; atol drops leading zeros, so
// "03-05" gives 3 and 5.
std::string QVCreditCardReserveDisplayDate(const std::string& monthDay) {
    const auto dash = monthDay.find('-');
    if (dash == std::string::npos) return "";
    const long month = std::atol(monthDay.substr(0, dash).c_str());
    const long day = std::atol(monthDay.substr(monthDay.rfind('-') + 1).c_str());
    return std::to_string(month) + "月" + std::to_string(day) + "日";
}
