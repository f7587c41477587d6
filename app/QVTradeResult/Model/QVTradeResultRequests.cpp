/*
 * Builds the parameters and bodies the result pages send and reads the replies into parser
 * members. Because a parser is reused, each parse clears or overwrites its members before anyone
 * reads them, so callers should take the results before the next reply arrives.
 */
#include "QVTradeResult/Model/QVTradeResultRequests.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"

// The inner braces are one key and value, which nlohmann turns into an object rather than an
// array.
std::optional<nlohmann::json> QVRegularDisplayRequest::requestParameters() const {
    return nlohmann::json{{"businessId", businessId_}};
}

void QVRegularDisplayParser::parseData(const std::optional<nlohmann::json>& data) {
    // Cleared before the check, so an unusable reply leaves both null. An object without
    // "descriptionList" still gives a list model, with no rows; the activity stays null unless
    // "activityInfo" is an object.
    listModel_.reset();
    activityItem_.reset();
    if (!data || !data->is_object()) return;
    listModel_ = std::make_shared<QVTradeDescriptionListModel>();
    listModel_->descriptionList = QVResultItemsFromDescriptionList(*data);
    if (auto activity = QVSafety::dictionaryValueForKey(*data, "activityInfo")) {
        activityItem_ = QVBuyActivityItem::fromJSON(*activity);
    }
}

std::optional<nlohmann::json> QVWithDrawRemarksRequest::requestParameters() const {
    return nlohmann::json{{"tradeRecordId", tradeRecordId_}, {"labelContent", labelContent_}};
}

void QVSevenDaysPlanStatusParser::parseData(const std::optional<nlohmann::json>& data) {
    sevenDaysPlanStatus_ = 0;
    if (!data || !data->is_object()) return;
    sevenDaysPlanStatus_ = QVSafety::integerValueForKey(*data, "saleStatus", 0);
}

QVAuthenticationBuilder::QVAuthenticationBuilder() { setRequestPath(KQVLoadCertificationPath); }

void QVAuthenticationBuilder::buildPostData(const std::string& realName,
                                            const std::string& cardNumber) {
    auto& account = QVUserAccount::sharedUserAccount();
    // If encryption gives no value, "sign" is still sent, with an empty text, so the body keeps
    // its full set of keys.
    const std::string sign = QVAppSign::encryptWithRSA(account.token()).value_or("");
    std::string body = account.postDataWithUserInfo();
    // Both arrive RSA-encrypted: Base64 goes as it is.
    body += "&" + formPair("realName", realName);
    body += "&" + formPair("idNumber", cardNumber);
    body += "&" + formPair("sign", sign);
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    body += "&" + QVBaseLibCommon::statistics();
    setPostData(std::move(body));
}

void QVAuthenticationParser::parseData(const nlohmann::json& data) {
    errorMessage_ = QVSafety::stringValueForKey(data, "errorMessage");
    gotoBindCardMessage_ = QVSafety::stringValueForKey(data, "gotoBindCardMessage");
}
