/*
 * Turns payment SMS inputs into request data and reads the replies back. The three builders append
 * fields to the signed-in user's fragment and store the finished text through setPostData, while
 * the two seven-days requests return JSON objects instead. The code parsers keep an order number
 * and a quick code, the same two values the submit calls take along with the SMS code. The parsers
 * hold state between replies, so each parse overwrites or clears what the last one left.
 */
#include "QVTradeResult/Model/QVPaymentSmsRequests.h"

#include <QVBuildSettings.h>

#include <cstdio>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"

namespace {

// "%f" prints six digits after the point, so 100.5 becomes "100.500000". Text past 63 characters
// would be cut off.
std::string sixDecimals(double amount) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", amount);
    return text;
}

// Rounds to two digits, so 1234.567 becomes "1234.57".
std::string twoDecimals(double amount) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return text;
}

// When encryption gives no value the result is an empty string, and the body is still built.
std::string paySmsRsa(const std::string& text) {
    return QVAppSign::encryptWithRSA(text).value_or("");
}

}  // namespace

QVLoadPaySmsBuilder::QVLoadPaySmsBuilder() { setRequestPath(KQVLoadPaySmsPath); }

void QVLoadPaySmsBuilder::buildPostData(double amount, const std::string& buyToken,
                                        const std::string& phoneNumber, long phoneNumberType,
                                        const std::string& orderNo, long isResendSms) {
    // The user fragment has to come first: each later piece brings its own leading "&".
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&rechargeAmount=" + sixDecimals(amount);
    body += "&" + formPair("sign", paySmsRsa(QVUserAccount::sharedUserAccount().token()));
    body += "&" + formPair("buyToken", buyToken);
    body += "&" + formPair("phoneNumber", paySmsRsa(phoneNumber));
    body += "&phoneNumberType=" + std::to_string(phoneNumberType);
    body += "&" + formPair("orderNo", orderNo);
    body += "&isResendSms=" + std::to_string(isResendSms);
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    // Joined with only "&", so statistics() has to return ready name=value text.
    body += "&" + QVBaseLibCommon::statistics();
    setPostData(std::move(body));
}

QVPreRechargeSmsBuilder::QVPreRechargeSmsBuilder() { setRequestPath(KQVPreRechargeSmsPath); }

// The argument order differs from the QVLoadPaySmsBuilder method: isResendSms comes before
// phoneNumberType here. Both are long, so swapped values compile without an error.
void QVPreRechargeSmsBuilder::buildPostData(double amount, const std::string& phoneNumber,
                                            const std::string& orderNo, long isResendSms,
                                            long phoneNumberType) {
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&" + QVBaseLibCommon::statistics();
    body += "&" + formPair("phoneNumber", paySmsRsa(phoneNumber));
    body += "&isResendSms=" + std::to_string(isResendSms);
    body += "&phoneNumberType=" + std::to_string(phoneNumberType);
    body += "&rechargeAmount=" + sixDecimals(amount);
    body += "&" + formPair("orderNo", orderNo);
    setPostData(std::move(body));
}

QVSubmitSmsBuyBuilder::QVSubmitSmsBuyBuilder() { setRequestPath(KQVSubmitSmsBuyPath); }

void QVSubmitSmsBuyBuilder::buildPostData(double amount, const std::string& buyToken,
                                          const std::string& phoneNumber,
                                          const std::string& smsCode, long phoneNumberType,
                                          const std::string& orderNo, std::int64_t quickCode) {
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    // Two decimals here, against six in the SMS request: 100.5 goes out as "100.50", not
    // "100.500000".
    body += "&rechargeAmount=" + twoDecimals(amount);
    body += "&" + formPair("sign", paySmsRsa(QVUserAccount::sharedUserAccount().token()));
    body += "&" + formPair("buyToken", buyToken);
    body += "&" + formPair("phoneNumber", paySmsRsa(phoneNumber));
    body += "&" + formPair("smsCode", smsCode);
    body += "&phoneNumberType=" + std::to_string(phoneNumberType);
    body += "&" + formPair("orderNo", orderNo);
    // The project is a fixed constant, not an argument, so a caller can't choose another product
    // through this builder.
    body += "&" + formPair("projectId", KQVCurrentProductProjectId);
    body += "&quickCode=" + std::to_string(quickCode);
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    body += "&" + QVBaseLibCommon::statistics();
    setPostData(std::move(body));
}

// QVPreRechargeSmsParser inherits this. Both fields are assigned on every call, so no clearData is
// needed first.
void QVLoadPaySmsParser::parseData(const nlohmann::json& data) {
    orderNo_ = QVSafety::stringValueForKey(data, "orderNo");
    // The add-rate reply sends the quick code as text; both read as a number.
    quickCode_ = QVSafety::integerValueForKey(data, "quickCode", 0);
}

// Resetting drops only the parser's own references; a page that copied one of these shared
// pointers keeps its record.
void QVSubmitSmsBuyParser::clearData() {
    handleResultItemList.clear();
    activityItem.reset();
    buySubmitBuyResultShareInfo.reset();
    resultItem.reset();
    sevenDayBtnInfo.reset();
}

void QVSubmitSmsBuyParser::parseData(const nlohmann::json& data) {
    // The nested records below are assigned only when their key is present. Without this, a reply
    // lacking "shareInfo" would leave the previous purchase's share record in place.
    clearData();
    handleResultItemList = QVResultItemsFromDescriptionList(data);
    if (auto share = QVSafety::dictionaryValueForKey(data, "shareInfo")) {
        buySubmitBuyResultShareInfo = QVBuySubmitBuyResultShareInfo::fromJSON(*share);
    }
    if (auto button = QVSafety::dictionaryValueForKey(data, "sevenDayBtnInfo")) {
        sevenDayBtnInfo = QVSevenDayBtnInfo::fromJSON(*button);
    }
    if (auto activity = QVSafety::dictionaryValueForKey(data, "activityInfo")) {
        activityItem = QVBuyActivityItem::fromJSON(*activity);
    }
    // Read from the whole reply, not from a nested object.
    resultItem = QVBuySubmitBuyResultItem::fromJSON(data);
}

// Each inner pair starts with a string, which is what makes nlohmann build an object; one entry of
// another shape would turn the whole list into an array.
std::optional<nlohmann::json> QVSevenDaysQuickSendRequest::requestParameters() const {
    return nlohmann::json{{"tradeAmount", tradeAmount_},
                          {"isResendSms", isResendSms_},
                          {"orderNo", orderNo_},
                          {"tradeType", tradeType_}};
}

void QVSevenDayPaySmsParser::parseData(const std::optional<nlohmann::json>& data) {
    // Cleared before the early return, so an absent or non-object reply leaves an empty order
    // number and 0, not the last payment's values.
    orderNo_.clear();
    quickCode_ = 0;
    if (!data || !data->is_object()) return;
    orderNo_ = QVSafety::stringValueForKey(*data, "orderNo");
    quickCode_ = QVSafety::integerValueForKey(*data, "quickCode", 0);
}

// quickCode_ is text here, while the parser holds a number, so the caller converts it: 7 is sent
// as "7".
std::optional<nlohmann::json> QVSevenDayQuickSubmitValidRequest::requestParameters() const {
    return nlohmann::json{{"amount", amount_},
                          {"experienceGoldId", experienceGoldId_},
                          {"smsCode", smsCode_},
                          {"orderNo", orderNo_},
                          {"quickCode", quickCode_}};
}
