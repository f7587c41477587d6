/*
 * Fills the repayment readers from their replies. The page reader splits one reply into several
 * records, some read from nested objects and some from the top level, and joins card and bill in a
 * lasting wrapper. The submit reader gathers typed result lines and a coupon record, and the mark
 * reader keeps only the new bill.
 */
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardRepayment/CreditCardRepay/QVCreditCardRepayRequests.h"

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

namespace {

// The result lines of a reply: object entries only, each typed by its place in the whole
// list (0 first, 2 last, 1 between), so a skipped entry still counts.
void repayRequestsReadLines(const nlohmann::json& data, QVAddRateHandleResultItemList& lines) {
    // Clearing first means that data without a usable list leaves no lines of an earlier reply.
    lines.clear();
    if (!data.is_object()) return;
    const auto list = arrayValueForKey(data, "descriptionList");
    if (!list) return;
    const std::size_t n = list->size();
    for (std::size_t i = 0; i < n; ++i) {
        auto item = QVAddRateHandleResultItem::fromJSON((*list)[i]);
        if (!item) continue;
        // The first test wins, so a single entry gets 0, not 2. Of four entries with the third
        // skipped, the lines carry 0, 1, 2; with the fourth skipped they carry 0, 1, 1.
        item->cellType = i == 0 ? 0 : (i == n - 1 ? 2 : 1);
        lines.push_back(item);
    }
}

std::int64_t repayRequestsInteger(const nlohmann::json& data, const char* key) {
    return integerValueForKey(data, key, 0);
}

}  // namespace

// Gives other sources access to the same line reading the submit reader uses, so both type their
// lines alike.
void QVCreditCardRepaymentReadResultLines(const nlohmann::json& data,
                                          QVAddRateHandleResultItemList& lines) {
    repayRequestsReadLines(data, lines);
}

void QVCreditCardRepaymentLoadInfoParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    const auto& d = *data;
    const auto cardInfo = dictionaryValueForKey(d, "creditCardInfo");
    // A missing nested object is passed on as JSON null, so the record is read anew instead of
    // staying from the last reply.
    repaymentCouponListDataItem_ = QVCreditCardRepaymentCouponListDataItem::fromJSON(
        dictionaryValueForKey(d, "repayCouponData").value_or(nlohmann::json()));
    protocolInfoItem_ = QVCreditCardRepaymentProtocolInfoItem::fromJSON(
        dictionaryValueForKey(d, "repayProtocolInfo").value_or(nlohmann::json()));
    reserveItem_ = QVCreditCardRepaymentReserveRepayDataItem::fromJSON(
        dictionaryValueForKey(d, "reserveRepayData").value_or(nlohmann::json()));
    // These three take the whole data object, as their fields are not looked up under a nested key
    // here.
    payInfoItem_ = QVCreditCardRepaymentPayInfoItem::fromJSON(d);
    tipsItem_ = QVCreditCardRepaymentTipsItem::fromJSON(d);
    billInfoItem_ = QVCreditCardRepaymentBillInfoItem::fromJSON(d);
    restrictInfoItem_ = QVRestrictInfoItem::fromJSON(
        dictionaryValueForKey(d, "restrictInfo").value_or(nlohmann::json()));
    cardInfoItem_->bankInfoItem =
        cardInfo ? QVCreditCardRepaymentBankInfoFromJSON(*cardInfo) : nullptr;
    // Must follow the reading of billInfoItem_ above, or the card would hold the previous reply's
    // bill. Both pointers then share one object.
    cardInfoItem_->billInfoItem = billInfoItem_;
    paidOffStatus_ = repayRequestsInteger(d, "paidOffStatus");
    repayment_ = QVCreditCardRepaymentTextForKey(d, "repayment");
    reserveFailedDesc_ = QVCreditCardRepaymentTextForKey(d, "reserveFailedDesc");
}

void QVCreditCardImmediatelyRepaymentParser::parseData(const std::optional<nlohmann::json>& data) {
    // Cleared ahead of the guard, while couponInfoItem_ keeps its last value when the data is not
    // an object.
    descriptionList_.clear();
    if (!data || !data->is_object()) return;
    repayRequestsReadLines(*data, descriptionList_);
    couponInfoItem_ = QVCreditCardCouponInfoItem::fromJSON(*data);
}

void QVCreditCardBillMarkStatusParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    // The new bill stays in this reader; the page reader's own bill and card wrapper are not
    // touched.
    billInfoItem_ = QVCreditCardRepaymentBillInfoItem::fromJSON(*data);
}
