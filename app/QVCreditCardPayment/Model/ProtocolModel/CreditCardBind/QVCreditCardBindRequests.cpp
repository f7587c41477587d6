/*
 * Builds the parameters of the card-adding requests and turns their replies into records the page
 * reads back through getters. Two shapes of reply handling sit side by side: the form and bank
 * readers replace whole records through static fromJSON calls, while the verify reader refills one
 * lasting order record, deciphering its fields on the way. The remaining reply texts are copied
 * into plain string members.
 */
#include "QVCreditCardPayment/Model/ProtocolModel/CreditCardBind/QVCreditCardBindRequests.h"

#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"

using namespace QVSafety;

namespace {

// An enciphered order field: a text (a number as its text) deciphered to UTF-8; "" when it
// is missing, of another kind or does not decipher.
std::string creditCardOrderField(const std::optional<nlohmann::json>& order, const char* key) {
    // An absent order yields "" for each field asked of it, so the caller needs no check of its
    // own.
    if (!order) return "";
    auto it = order->find(key);
    // The kind is tested before the text is taken, so a null, boolean, array or object under the
    // key ends here and is never handed to the cipher.
    if (it == order->end() || !(it->is_string() || it->is_number())) return "";
    const std::string cipher = stringValueForKey(*order, key);
    auto plain = QVAppSign::decryptAES128String(cipher);
    // A failed decipher and a missing field end in the same "", so a caller cannot tell them
    // apart.
    return plain.value_or("");
}

}  // namespace

std::shared_ptr<QVCreditCardAddInfoItem> QVCreditCardAddInfoItem::fromJSON(
    const nlohmann::json& json) {
    if (!json.is_object()) return nullptr;
    auto item = std::make_shared<QVCreditCardAddInfoItem>();
    item->userRealName = stringValueForKey(json, "userRealName");
    item->tips = stringValueForKey(json, "tips");
    item->identifierNo = stringValueForKey(json, "identifierNo");
    return item;
}

std::shared_ptr<QVCreditCardBankListModel> QVCreditCardBankListModel::fromJSON(
    const nlohmann::json& json) {
    if (!json.is_object()) return nullptr;
    auto model = std::make_shared<QVCreditCardBankListModel>();
    // Without a "bankList" array the model is still created, with an empty list; nullptr is
    // returned only for JSON that is not an object.
    if (auto banks = arrayValueForKey(json, "bankList"))
        model->bankList = QVCreditCardBankInfoItemListFromJSON(*banks);
    return model;
}

void QVCreditCardAddInfoParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    // Both records are read from the same object and replace the earlier pointers, so a page still
    // holding an old record keeps it unchanged.
    addInfoItem_ = QVCreditCardAddInfoItem::fromJSON(*data);
    bankListModel_ = QVCreditCardBankListModel::fromJSON(*data);
}

std::optional<nlohmann::json> QVCreditCardBinInfoRequest::requestParameters() const {
    // Both brace pairs matter: a list of key and value pairs becomes a JSON object, while a single
    // pair of braces would give an array of two texts.
    return nlohmann::json{{"creditCardNo", creditCardNo_}};
}

void QVCreditCardRecognizeBankParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    bankInfoItem_ = QVCreditCardBankInfoItem::fromJSON(*data);
}

std::optional<nlohmann::json> QVCreditCardVerifyRequest::requestParameters() const {
    return nlohmann::json{{"bankSimpleCode", bankSimpleCode_},
                          {"bankCardNo", bankCardNo_},
                          {"cardOwner", cardOwner_},
                          {"identifierNo", identifierNo_}};
}

void QVCreditCardVerifyParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    // When "tradeInfo" is missing, order is empty and the four fields below become "", so nothing
    // of an earlier order survives in this reused reader.
    std::optional<nlohmann::json> order = dictionaryValueForKey(*data, "tradeInfo");
    // The record is written in place, so a pointer taken from tradeInfoItem() earlier shows the
    // new values too.
    tradeInfoItem_->name = creditCardOrderField(order, "name");
    tradeInfoItem_->identity = creditCardOrderField(order, "identity");
    tradeInfoItem_->tradeNo = creditCardOrderField(order, "tradeNo");
    tradeInfoItem_->appId = creditCardOrderField(order, "appId");
    // These four come from the reply's top level and are stored as sent, without deciphering.
    encodedName_ = stringValueForKey(*data, "encodedName");
    apiUserId_ = stringValueForKey(*data, "apiUserId");
    apiNonce_ = stringValueForKey(*data, "apiNonce");
    apiSign_ = stringValueForKey(*data, "apiSign");
}

std::optional<nlohmann::json> QVCreditCardAddRequest::requestParameters() const {
    return nlohmann::json{{"tradeNo", tradeNo_},
                          {"repaymentRemind", repaymentRemind_},
                          {"repaymentDate", repaymentDate_}};
}

void QVCreditCardAddParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!data || !data->is_object()) return;
    cardListLinkUrl_ = stringValueForKey(*data, "cardListLinkUrl");
    repaymentRecordLinkUrl_ = stringValueForKey(*data, "repaymentRecordLinkUrl");
}
