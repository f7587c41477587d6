/*
 * Turns the server's repayment, coupon and reservation replies into records, one fromJSON per
 * type. Each returns null for a value that is not an object and otherwise a record, with defaults
 * for the keys that were not sent, so callers check the pointer and not the single fields. Amounts
 * to calculate with go through QVCreditCardRepaymentMoneyForKey and end up in fen; values kept as
 * text though they may arrive as numbers go through QVCreditCardRepaymentTextForKey. Line break
 * marks stay in the stored text and are replaced only when a display method is called.
 */
#include "QVCreditCardPayment/Model/ItemModel/CreditCardRepayment/QVCreditCardRepaymentItems.h"

#include <cmath>
#include <limits>

#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVCreditCardPayment/Model/ItemModel/ReserveRepayment/QVCreditCardReserveRepaymentItems.h"

using namespace QVSafety;

namespace {

// The search resumes behind the inserted text, so a replacement that contains the mark is not
// replaced again. The mark must not be empty: an empty one is found at every position and the loop
// would not end. "a####b" has two marks and gets two replacements.
std::string repayItemsReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// Reads a yuan amount sent as a string, an integer or a decimal number. A missing key, another
// type, an unreadable string and an amount out of range all give the default QVMoney(), so the
// caller cannot tell these cases apart.
QVMoney QVCreditCardRepaymentMoneyForKey(const nlohmann::json& dict, const char* key) {
    if (!dict.is_object()) return QVMoney();
    auto it = dict.find(key);
    if (it == dict.end()) return QVMoney();
    if (it->is_string()) return QVMoney::parse(it->get<std::string>()).value_or(QVMoney());
    // Has to come before the is_number test, which is true for integers too; whole yuan are thus
    // converted without passing through a double.
    if (it->is_number_integer()) {
        const auto yuan = it->get<std::int64_t>();
        // The bounds are checked before multiplying because signed overflow is undefined.
        // 92233720368547758 yuan is the largest amount whose hundredfold still fits in 64 bits; 12
        // yuan simply becomes 1200 fen.
        if (yuan > std::numeric_limits<std::int64_t>::max() / 100 ||
            yuan < std::numeric_limits<std::int64_t>::min() / 100)
            return QVMoney();
        return QVMoney::fromFen(yuan * 100);
    }
    if (it->is_number()) {
        // A yuan double holds its two decimals only approximately: the nearest fen is meant.
        const double fen = std::round(it->get<double>() * 100);
        // 19.99 * 100 comes out just under 1999, and rounding makes it 1999 where a plain cast
        // would give 1998. A huge value such as 1e307 overflows to infinity and is refused here.
        // Below 9e15 a double still holds each whole number exactly, and the cast to 64 bits is
        // defined.
        if (!std::isfinite(fen) || std::fabs(fen) > 9e15) return QVMoney();
        return QVMoney::fromFen(static_cast<std::int64_t>(fen));
    }
    return QVMoney();
}

// Keeps a value as text whether it was sent as a string or as a number; null, booleans, arrays and
// objects give "".
std::string QVCreditCardRepaymentTextForKey(const nlohmann::json& dict, const char* key) {
    if (!dict.is_object()) return "";
    auto it = dict.find(key);
    if (it == dict.end()) return "";
    if (it->is_string()) return it->get<std::string>();
    // Tested before the general number case so that 12 gives "12" and not "12.0"; 12.5 falls
    // through and gives "12.5".
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    if (it->is_number()) {
        // The shortest text of the number, as it was written on the wire.
        std::string text = nlohmann::json(it->get<double>()).dump();
        return text;
    }
    return "";
}

std::shared_ptr<QVCreditCardRepaymentBillInfoItem> QVCreditCardRepaymentBillInfoItem::fromJSON(
    const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVCreditCardRepaymentBillInfoItem>();
    item->billType = integerValueForKey(data, "billType", 0);
    item->markString = stringValueForKey(data, "markString");
    item->billPaidOffDesc = stringValueForKey(data, "billPaidOffDesc");
    item->overdueDesc = stringValueForKey(data, "overdueDesc");
    item->supportBankStatus = integerValueForKey(data, "supportBankStatus", 0);
    // The amounts and the repay day sit one level deeper than the other fields. Without a billInfo
    // object they keep their defaults, and the record is still returned.
    if (auto bill = dictionaryValueForKey(data, "billInfo")) {
        item->leaveAssets = QVCreditCardRepaymentMoneyForKey(*bill, "leaveAssets");
        item->totalAssets = QVCreditCardRepaymentMoneyForKey(*bill, "totalAssets");
        item->repayDay = stringValueForKey(*bill, "repayDay");
        item->minRepay = QVCreditCardRepaymentMoneyForKey(*bill, "minRepay");
    }
    return item;
}

std::shared_ptr<QVCreditCardRepaymentPayInfoItem> QVCreditCardRepaymentPayInfoItem::fromJSON(
    const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVCreditCardRepaymentPayInfoItem>();
    // Stays text, as sent, while maxRepayAmount below is parsed into money.
    item->currentAssets = QVCreditCardRepaymentTextForKey(data, "currentAssets");
    item->arrivalDateDesc = stringValueForKey(data, "arrivalDateDesc");
    item->maxRepayAmount = QVCreditCardRepaymentMoneyForKey(data, "maxRepayAmount");
    return item;
}

std::string QVCreditCardRepaymentTipsItem::displayTips() const {
    // "a##b" is shown as two paragraphs with an empty line between them; tips itself is left
    // unchanged.
    return repayItemsReplaceAll(tips, "##", "\n\n");
}

std::shared_ptr<QVCreditCardRepaymentTipsItem> QVCreditCardRepaymentTipsItem::fromJSON(
    const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVCreditCardRepaymentTipsItem>();
    item->tips = stringValueForKey(data, "tips");
    return item;
}

std::shared_ptr<QVCreditCardRepaymentProtocolInfoItem>
QVCreditCardRepaymentProtocolInfoItem::fromJSON(const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVCreditCardRepaymentProtocolInfoItem>();
    item->protocolName = stringValueForKey(data, "protocolName");
    item->protocolLinkUrl = stringValueForKey(data, "protocolLinkUrl");
    return item;
}

std::shared_ptr<QVCreditCardRepaymentReserveRepayDataItem>
QVCreditCardRepaymentReserveRepayDataItem::fromJSON(const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVCreditCardRepaymentReserveRepayDataItem>();
    // A missing status reads as 0, the same as a 0 that was sent.
    item->reserveStatus = unsignedIntegerValueForKey(data, "reserveStatus", 0);
    item->reserveIconUrl = stringValueForKey(data, "reserveIconUrl");
    item->reserveDesc = stringValueForKey(data, "reserveDesc");
    item->reservePrompt = stringValueForKey(data, "reservePrompt");
    item->cancelReserveDesc = stringValueForKey(data, "cancelReserveDesc");
    return item;
}

std::shared_ptr<QVRestrictInfoItem> QVRestrictInfoItem::fromJSON(const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVRestrictInfoItem>();
    item->restrictText = stringValueForKey(data, "restrictText");
    item->linkUrl = stringValueForKey(data, "linkUrl");
    item->linkStatus = integerValueForKey(data, "linkStatus", 0);
    return item;
}

std::shared_ptr<QVCreditCardRepaymentCouponItem> QVCreditCardRepaymentCouponItem::fromJSON(
    const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVCreditCardRepaymentCouponItem>();
    // An identifier sent as the number 4711 is kept as "4711".
    item->couponId = QVCreditCardRepaymentTextForKey(data, "couponId");
    item->couponName = stringValueForKey(data, "couponName");
    item->amountUseRule = stringValueForKey(data, "amountUseRule");
    item->dateUseRule = stringValueForKey(data, "dateUseRule");
    item->useLimit = QVCreditCardRepaymentMoneyForKey(data, "useLimit");
    item->couponAmount = QVCreditCardRepaymentMoneyForKey(data, "couponAmount");
    item->periodOfValidity = stringValueForKey(data, "periodOfValidity");
    return item;
}

std::shared_ptr<QVCreditCardRepaymentCouponListDataItem>
QVCreditCardRepaymentCouponListDataItem::fromJSON(const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVCreditCardRepaymentCouponListDataItem>();
    item->repayCouponStatus = unsignedIntegerValueForKey(data, "repayCouponStatus", 0);
    item->repayCouponDesc = stringValueForKey(data, "repayCouponDesc");
    // Without a list the coupons stay empty, yet status and description are still filled, so a
    // status says nothing about how many coupons follow. Elements that are not objects are skipped
    // and the rest keep the server's order.
    if (auto list = arrayValueForKey(data, "repayCouponList")) {
        for (const auto& element : *list)
            if (auto coupon = QVCreditCardRepaymentCouponItem::fromJSON(element))
                item->repayCouponList.push_back(coupon);
    }
    return item;
}

std::shared_ptr<QVCreditCardCouponInfoItem> QVCreditCardCouponInfoItem::fromJSON(
    const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVCreditCardCouponInfoItem>();
    item->isExpiredCoupon = unsignedIntegerValueForKey(data, "isExpiredCoupon", 0);
    item->couponExpiredTip = stringValueForKey(data, "couponExpiredTip");
    // Text and not money: a cashAmount of 5 is kept as "5", with no conversion to fen.
    item->cashAmount = QVCreditCardRepaymentTextForKey(data, "cashAmount");
    item->payToken = stringValueForKey(data, "payToken");
    return item;
}

// ---- Reservation records

std::string QVCreditCardReserveRepaymentAutoReserveInfoItem::displaySwitchMessage() const {
    // One line break per mark, where displayTips puts two, so the parts follow each other without
    // an empty line.
    return repayItemsReplaceAll(autoSwitchMsg, "##", "\n");
}

std::shared_ptr<QVCreditCardReserveRepaymentAutoReserveInfoItem>
QVCreditCardReserveRepaymentAutoReserveInfoItem::fromJSON(const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVCreditCardReserveRepaymentAutoReserveInfoItem>();
    // Both states are kept as the raw integers, 0 when missing; no value is checked or mapped
    // here.
    item->showSwitchStatus = integerValueForKey(data, "showSwitchStatus", 0);
    item->autoReserveStatus = integerValueForKey(data, "autoReserveStatus", 0);
    item->autoReserveTips = stringValueForKey(data, "autoReserveTips");
    item->autoSwitchMsg = stringValueForKey(data, "autoSwitchMsg");
    return item;
}

std::shared_ptr<QVCreditCardReserveRepaymentRestrictInfoItem>
QVCreditCardReserveRepaymentRestrictInfoItem::fromJSON(const nlohmann::json& data) {
    if (!data.is_object()) return nullptr;
    auto item = std::make_shared<QVCreditCardReserveRepaymentRestrictInfoItem>();
    item->restrictText = stringValueForKey(data, "restrictText");
    // The dates are not parsed or compared here; an unusual format or an end before the start
    // passes through as sent.
    item->startDate = stringValueForKey(data, "startDate");
    item->endDate = stringValueForKey(data, "endDate");
    return item;
}
