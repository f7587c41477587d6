/*
 * Turns the reset's inputs into form bodies and reads the holder's name out of a reply. Each
 * builder fixes its path on construction, then joins the session fragment and its own fields with
 * "&" and stores the result as post data. Instances are shared, so a build replaces the previous
 * body and callers read it straight away.
 */
#include "QVFindPassword/Model/QVFindPasswordRequests.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCache/QVCacheMgr.h"
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVJsonProtocol/QVFormText.h"
#include "platform/foundation/Base64.h"

QVForgetPayPwdJsonBuilder::QVForgetPayPwdJsonBuilder() {
    setRequestPath(KQVForgetPaymentPasswordPath);
}

std::shared_ptr<QVForgetPayPwdJsonBuilder> QVForgetPayPwdJsonBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVForgetPayPwdJsonBuilder>();
}

void QVForgetPayPwdJsonBuilder::buildPostData(const std::string& identityCard,
                                              const std::string& name) {
    // The field groups the number with spaces; none of them reaches the server.
    std::string bare;
    // Spaces go before the encoding, since Base64 would carry them along: "12 34" becomes "1234"
    // and is sent as "MTIzNA==".
    for (char c : identityCard)
        if (c != ' ') bare += c;
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&" + formPair("identityCard", platform::base64Encode(bare));
    body += "&" + QVFormTextPair("name", name);
    body += "&" + QVBaseLibCommon::statistics();
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    setPostData(std::move(body));
}

QVCheckPayPasswordCodeBuilder::QVCheckPayPasswordCodeBuilder() {
    setRequestPath(KQVCheckPaymentPwdAuthCodePath);
}

std::shared_ptr<QVCheckPayPasswordCodeBuilder>
QVCheckPayPasswordCodeBuilder::jsonBuilderWithSelfClass() {
    return jsonBuilderWithClass<QVCheckPayPasswordCodeBuilder>();
}

void QVCheckPayPasswordCodeBuilder::buildPostDataWithAuthCode(const std::string& authCode,
                                                              std::uint64_t type) {
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&" + QVBaseLibCommon::statistics();
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    body += "&" + formPair("authCode", authCode);
    // Decimal digits need no form escaping, so the pair is appended directly; 6 gives "&type=6".
    body += "&type=" + std::to_string(type);
    setPostData(std::move(body));
}

// The cached instance keeps its last item, so set new data before reading.
std::shared_ptr<QVHomeLoadGetEmailParser> QVHomeLoadGetEmailParser::jsonParserWithSelfClass() {
    return QVCacheMgr::sharedCacheMgr().objectFromCache<QVHomeLoadGetEmailParser>(
        KQVJsonParserCacheIdentifier);
}

// A fresh item replaces the old one: no value survives from an earlier reply, and a caller still
// holding the old item keeps it unchanged.
void QVHomeLoadGetEmailParser::setDataDictionary(const nlohmann::json& data) {
    auto item = std::make_shared<QVHomeTotalAssetsDownloadProtocolItem>();
    item->email = QVSafety::stringValueForKey(data, "email", std::nullopt);
    item->name = QVSafety::stringValueForKey(data, "name", std::nullopt);
    downloadProtocolItem_ = std::move(item);
}
