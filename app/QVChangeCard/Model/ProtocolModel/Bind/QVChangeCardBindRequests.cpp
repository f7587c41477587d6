/*
 * Builds the bodies of the two SMS steps of a card replacement and reads their answers. The send
 * step's reply yields a token, which the verification request takes back together with the code
 * the user received, the bank code and the card number. The verification's reply then fills a
 * small record that the caller reads. Each parser resets its result before looking at the data.
 */
#include "QVChangeCard/Model/ProtocolModel/Bind/QVChangeCardBindRequests.h"

#include <nlohmann/json.hpp>

#include "QVBaseLib/QVCommon/QVSafety.h"

using namespace QVSafety;

// Absent values become "" here, so the body carries all eight keys as strings and never a JSON
// null.
QVChangeCardSendSmsRequest::QVChangeCardSendSmsRequest(Text realName, Text idNo, Text cardNo,
                                                       Text bankProvince, Text bankCity,
                                                       Text bankName, Text bankSimpleCode,
                                                       Text phoneNumber)
    : realName_(realName.value_or("")),
      idNo_(idNo.value_or("")),
      cardNo_(cardNo.value_or("")),
      bankProvince_(bankProvince.value_or("")),
      bankCity_(bankCity.value_or("")),
      bankName_(bankName.value_or("")),
      bankSimpleCode_(bankSimpleCode.value_or("")),
      phoneNumber_(phoneNumber.value_or("")) {}

std::optional<nlohmann::json> QVChangeCardSendSmsRequest::requestParameters() const {
    nlohmann::json parameters{{"realName", realName_},
                              {"idNo", idNo_},
                              {"cardNo", cardNo_},
                              {"bankProvince", bankProvince_},
                              {"bankCity", bankCity_},
                              {"bankName", bankName_},
                              {"bankSimpleCode", bankSimpleCode_},
                              {"phoneNumber", phoneNumber_}};
    // The picture code decides for both keys: with an empty code a set openId is left out too, and
    // with a code "openId" is sent even when empty.
    if (!validateCode_.empty()) {
        parameters["validateCode"] = validateCode_;
        parameters["openId"] = openId_;
    }
    return parameters;
}

void QVChangeCardSendSmsParser::parseData(const std::optional<nlohmann::json>& data) {
    // A reply without a token must not leave the previous send's token to be verified.
    checkPowerId_.clear();
    if (!data || !data->is_object()) return;
    checkPowerId_ = stringValueForKey(*data, "checkPowerId");
}

QVChangeCardBindAuthRequest::QVChangeCardBindAuthRequest(Text phoneVerCode, Text checkPowerId,
                                                         Text bankSimpleCode, Text cardNo)
    : phoneVerCode_(phoneVerCode.value_or("")),
      checkPowerId_(checkPowerId.value_or("")),
      bankSimpleCode_(bankSimpleCode.value_or("")),
      cardNo_(cardNo.value_or("")) {}

// The token and code must belong to the same send, since a later send's parse replaces the token
// held by its parser.
std::optional<nlohmann::json> QVChangeCardBindAuthRequest::requestParameters() const {
    return nlohmann::json{{"phoneVerCode", phoneVerCode_},
                          {"checkPowerId", checkPowerId_},
                          {"bankSimpleCode", bankSimpleCode_},
                          {"cardNo", cardNo_}};
}

void QVChangeCardBindAuthParser::parseData(const std::optional<nlohmann::json>& data) {
    // A new record rather than cleared fields: a caller still holding the pointer from an earlier
    // bindAuthItem() keeps its values unchanged, and the pointer handed out after a parse is never
    // null.
    bindAuthItem_ = std::make_shared<QVChangeCardBindAuthItem>();
    if (!data || !data->is_object()) return;
    bindAuthItem_->assetsStatus = unsignedIntegerValueForKey(*data, "assetsStatus", 0);
    bindAuthItem_->encodedName = stringValueForKey(*data, "encodedName");
}
