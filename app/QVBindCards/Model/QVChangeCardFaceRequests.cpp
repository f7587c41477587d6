/*
 * Builds the JSON parameters for the last steps of replacing a bound card and turns the replies
 * into plain records. The card number goes out first, and changeCardFaceOrderFromData makes a
 * QVFaceOrder of the answer. A trade number goes out with the face result, whose reply the parser
 * keeps as an item read through faceAuthItem().
 */
#include "QVBindCards/Model/QVChangeCardFaceRequests.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"

using namespace QVSafety;

namespace {

// A missing key and a value that fails to decrypt both end as "", so callers cannot tell them
// apart.
std::string sealedOrderField(const nlohmann::json& order, const char* key) {
    const std::string cipher = stringValueForKey(order, key);
    if (cipher.empty()) return "";
    return QVAppSign::decryptAES128String(cipher).value_or("");
}

}  // namespace

std::optional<nlohmann::json> QVChangeCardVerifyRequest::requestParameters() const {
    return nlohmann::json{{"cardNo", cardNo_}};
}

QVFaceOrder changeCardFaceOrderFromData(const std::optional<nlohmann::json>& data) {
    QVFaceOrder order;
    if (!data || !data->is_object()) return order;
    // Only the four values inside tradeInfo are decrypted; the four below are read as plain text
    // and are filled even when tradeInfo is absent.
    if (auto trade = dictionaryValueForKey(*data, "tradeInfo")) {
        order.name = sealedOrderField(*trade, "name");
        order.identity = sealedOrderField(*trade, "identity");
        order.tradeNo = sealedOrderField(*trade, "tradeNo");
        order.appId = sealedOrderField(*trade, "appId");
    }
    order.encodedName = stringValueForKey(*data, "encodedName");
    order.apiUserId = stringValueForKey(*data, "apiUserId");
    order.apiNonce = stringValueForKey(*data, "apiNonce");
    order.apiSign = stringValueForKey(*data, "apiSign");
    return order;
}

std::optional<nlohmann::json> QVChangeCardFaceAuthRequest::requestParameters() const {
    return nlohmann::json{{"tradeNo", tradeNo_}};
}

void QVChangeCardFaceAuthParser::parseData(const std::optional<nlohmann::json>& data) {
    // The parser is shared: a reply without data must not hand on the last answer.
    auto item = std::make_shared<QVChangeCardFaceAuthItem>();
    if (data && data->is_object())
        item->securityLevel = unsignedIntegerValueForKey(*data, "securityLevel", 0);
    // Swapping the pointer leaves an item that a caller still holds from an earlier reply
    // unchanged.
    faceAuthItem_ = std::move(item);
}

std::optional<nlohmann::json> QVChangeCardUploadImageRequest::requestParameters() const {
    return nlohmann::json{{"userInfo", userInfo_}};
}
