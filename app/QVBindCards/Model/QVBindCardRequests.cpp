/*
 * Builds what card binding sends and turns the replies into records. The older builders assemble a
 * whole form body and store it with setPostData; the newer requests take their values when
 * constructed and only pack them in requestParameters. Parsers reset their results first and then
 * leave early when the data is not an object, so the getters describe the latest reply alone.
 * Record objects are replaced rather than emptied, so a pointer fetched earlier keeps the values
 * of its own reply.
 */
#include "QVBindCards/Model/QVBindCardRequests.h"

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVJsonProtocol/QVFormText.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"

using namespace QVSafety;

namespace {

// A help text of the holder-data reply: a string only, every "##" a line break.
std::string bindCardHelpText(const nlohmann::json& data, const char* key) {
    // A missing key or a value of another type gives an empty text; the type check comes first
    // because get<std::string>() throws on a non-string.
    auto it = data.find(key);
    if (it == data.end() || !it->is_string()) return {};
    std::string text = it->get<std::string>();
    std::string out;
    // The input's size is exactly enough, since "##" and the line break are both two characters
    // long.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Near the end compare() sees only what is left, so a single last "#" doesn't match and is
        // copied. Pairs are taken from the left: "a###b" becomes "a", a line break, then "#b".
        if (text.compare(i, 2, "##") == 0) {
            out += "\r\n";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Drops only the plain space character; tabs and other separators stay. "6222 0212" becomes
// "62220212".
std::string withoutSpaces(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

}  // namespace

// ---- Holder data

QVLoadBindCardInfoBuilder::QVLoadBindCardInfoBuilder() { setRequestPath(KQVLoadBindCardInfoPath); }

void QVLoadBindCardInfoBuilder::buildPostData() {
    // The session fragment opens the body, so it has no "&" before it; each later part brings its
    // own.
    std::string body = QVUserAccount::sharedUserAccount().postDataWithUserInfo();
    body += "&" + QVBaseLibCommon::statistics();
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    setPostData(std::move(body));
}

void QVLoadBindCardInfoParser::clearData() {
    // New objects instead of cleared fields: a page still holding the earlier records doesn't see
    // them change under it.
    bindCardInfoItem_ = std::make_shared<QVBindCardInfoItem>();
    bindCardNewUserRewardItem_ = std::make_shared<QVBindCardNewUserRewardItem>();
}

void QVLoadBindCardInfoParser::parseData(const nlohmann::json& data) {
    // Must come before the object check, otherwise a reply without data would leave the previous
    // holder's name and identity card readable.
    clearData();
    if (!data.is_object()) return;
    auto& info = *bindCardInfoItem_;
    info.cardHolderDesc = bindCardHelpText(data, "cardHolderDesc");
    info.notReceiveCheckCodeDesc = bindCardHelpText(data, "notReceiveCheckCodeDesc");
    info.phoneNumDesc = bindCardHelpText(data, "phoneNumDesc");
    info.showCertification = integerValueForKey(data, "showCertification", 0);
    // With std::nullopt as the default, an absent name or identity card stays none instead of
    // turning into an empty text.
    info.realName = stringValueForKey(data, "realName", std::nullopt);
    info.identityCard = stringValueForKey(data, "identityCard", std::nullopt);
    // Without this object the fresh item keeps showStatus 0, which hides the reward row.
    if (auto reward = dictionaryValueForKey(data, "newUserRewardInfo")) {
        auto& item = *bindCardNewUserRewardItem_;
        item.showStatus = integerValueForKey(*reward, "showStatus", 0);
        item.rewardImageUrl = stringValueForKey(*reward, "newUserRewardImageUrl");
        item.rewardContent = stringValueForKey(*reward, "newUserRewardContent");
    }
}

// ---- Check power

CmbcBindcardBuilder::CmbcBindcardBuilder() { setRequestPath(KQVCmbcBindcardPath); }

void CmbcBindcardBuilder::buildPostData(const std::string& realName, const std::string& idNo,
                                        const std::string& cardNo, const std::string& bankProvince,
                                        const std::string& bankCity, const std::string& bankName,
                                        const std::string& bankSimpleCode,
                                        const std::string& phoneNumber,
                                        const std::string& validateCode,
                                        const std::string& openId) {
    auto& account = QVUserAccount::sharedUserAccount();
    // When encryption gives nothing, the field is sent empty; the plain number or token is not put
    // in its place.
    const std::string phone = QVAppSign::encryptWithRSA(phoneNumber).value_or("");
    const std::string sign = QVAppSign::encryptWithRSA(account.token()).value_or("");
    std::string body = account.postDataWithUserInfo();
    // The name is converted by QVFormNameText instead of formPair, so its key and "=" are written
    // out here.
    body += "&realName=" + QVFormNameText(realName);
    body += "&" + formPair("idNo", idNo);
    body += "&" + formPair("cardNo", cardNo);
    body += "&" + formPair("bankProvince", bankProvince);
    body += "&" + formPair("bankCity", bankCity);
    body += "&" + formPair("bankName", bankName);
    body += "&" + formPair("bankSimpleCode", bankSimpleCode);
    body += "&" + formPair("phoneNumber", phone);
    body += "&" + QVBaseLibCommon::statistics();
    body += "&" + formPair("sign", sign);
    body += "&" + formPair("packageName", QVAppInfo::packageName());
    // The two picture-code fields travel together: an openId passed with an empty validateCode is
    // left out.
    if (!validateCode.empty())
        body += "&" + formPair("validateCode", validateCode) + "&" + formPair("openId", openId);
    setPostData(std::move(body));
}

void CmbcBindcardParser::parseData(const nlohmann::json& data) {
    // Cleared before any early return, so an id from an earlier check can't be taken for this
    // reply's.
    checkPowerId_.reset();
    if (!data.is_object()) return;
    auto it = data.find("checkPowerId");
    if (it == data.end()) return;
    // The two types need different calls: dump() turns the number 12345 into "12345" but would
    // leave quotation marks around a string. Null or any other type leaves the id none.
    if (it->is_string())
        checkPowerId_ = it->get<std::string>();
    else if (it->is_number())
        checkPowerId_ = it->dump();
}

// ---- SMS verification

QVBindCardSmsVerifyRequest::QVBindCardSmsVerifyRequest(std::string checkPowerId,
                                                       std::string phoneVerCode,
                                                       std::string bankSimpleCode, std::string sign)
    : checkPowerId_(std::move(checkPowerId)),
      phoneVerCode_(std::move(phoneVerCode)),
      bankSimpleCode_(std::move(bankSimpleCode)),
      sign_(std::move(sign)) {}

// The values go out as the caller gave them. Unlike the face requests, nothing is encrypted here,
// so any encryption of sign has to happen before construction.
std::optional<nlohmann::json> QVBindCardSmsVerifyRequest::requestParameters() const {
    return nlohmann::json{{"checkPowerId", checkPowerId_},
                          {"phoneVerCode", phoneVerCode_},
                          {"bankSimpleCode", bankSimpleCode_},
                          {"sign", sign_}};
}

void QVBindCardSmsVerifyParser::parseData(const std::optional<nlohmann::json>& data) {
    bankFaceVerify_ = 0;
    encodedName_.clear();
    if (!data || !data->is_object()) return;
    bankFaceVerify_ = integerValueForKey(*data, "isFaceVerify", 0);
    encodedName_ = stringValueForKey(*data, "encodedName");
}

// ---- Banks

void QVBankListParser::parseData(const std::optional<nlohmann::json>& data) {
    bankListItem_ = std::make_shared<QVBankListItem>();
    if (!data || !data->is_object()) return;
    // No "bankList" array leaves the list none, while an empty array gives a list with no banks,
    // so a caller can tell the two apart.
    auto list = arrayValueForKey(*data, "bankList");
    if (!list) return;
    QVBankInfoList banks;
    // Entries that are not objects become empty records and are not skipped: three entries, one of
    // them null, still give three banks.
    for (const auto& entry : *list) banks.push_back(QVBankInfo::bankInfoWithDictionary(entry));
    bankListItem_->bankList = std::move(banks);
}

// No prefix is stored as an empty text, and the parameter is then still sent, with an empty value.
QVLoadBankInfoRequest::QVLoadBankInfoRequest(std::optional<std::string> bankCardPreNum)
    : bankCardPreNum_(bankCardPreNum.value_or("")) {}

std::optional<nlohmann::json> QVLoadBankInfoRequest::requestParameters() const {
    return nlohmann::json{{"bankCardPreNum", bankCardPreNum_}};
}

void QVLoadBankInfoParser::parseData(const std::optional<nlohmann::json>& data) {
    bankInfo_ = std::make_shared<QVBankInfo>();
    if (!data || !data->is_object()) return;
    if (auto bank = dictionaryValueForKey(*data, "bankInfo"))
        bankInfo_ = QVBankInfo::bankInfoWithDictionary(*bank);
    // Has to follow the mapping, which replaces the whole record. The top-level values win even
    // when absent: a status of 1 inside "bankInfo" with none beside it ends up as 0.
    bankInfo_->tips = stringValueForKey(*data, "tips");
    bankInfo_->bankInfoStatus = integerValueForKey(*data, "bankInfoStatus", 0);
}

// ---- Face check of a risky card

QVBankCardWithFaceOrderRequest::QVBankCardWithFaceOrderRequest(const std::string& cardNo,
                                                               std::string simpleBankCode)
    : encryptedCardNo_(QVAppSign::encryptWithRSA(withoutSpaces(cardNo)).value_or("")),
      simpleBankCode_(std::move(simpleBankCode)) {}

// The constructor encrypted the card number once, so repeated calls return the same text; it is
// empty if that encryption gave nothing.
std::optional<nlohmann::json> QVBankCardWithFaceOrderRequest::requestParameters() const {
    return nlohmann::json{{"cardNo", encryptedCardNo_}, {"simpleBankCode", simpleBankCode_}};
}

void QVBindCardWithFaceOrderParser::parseData(const std::optional<nlohmann::json>& data) {
    bindCardWithFaceOrderItem_ = std::make_shared<QVBindCardWithFaceOrderItem>();
    apiUserId_.clear();
    apiNonce_.clear();
    apiSign_.clear();
    if (!data || !data->is_object()) return;
    // Only the order's four fields depend on "tradeInfo". The api values lie beside it in the
    // reply and are read even when it is missing, leaving an empty order item.
    if (auto trade = dictionaryValueForKey(*data, "tradeInfo")) {
        auto& item = *bindCardWithFaceOrderItem_;
        item.name = stringValueForKey(*trade, "name");
        item.identity = stringValueForKey(*trade, "identity");
        item.tradeNo = stringValueForKey(*trade, "tradeNo");
        item.appId = stringValueForKey(*trade, "appId");
    }
    apiUserId_ = stringValueForKey(*data, "apiUserId");
    apiNonce_ = stringValueForKey(*data, "apiNonce");
    apiSign_ = stringValueForKey(*data, "apiSign");
}

QVBindCarWithFaceAuthRequest::QVBindCarWithFaceAuthRequest(const std::string& tradeNo)
    : encryptedTradeNo_(QVAppSign::encryptWithRSA(tradeNo).value_or("")) {}

// Sends the text encrypted at construction, or an empty tradeNo when encryption gave nothing.
std::optional<nlohmann::json> QVBindCarWithFaceAuthRequest::requestParameters() const {
    return nlohmann::json{{"tradeNo", encryptedTradeNo_}};
}
