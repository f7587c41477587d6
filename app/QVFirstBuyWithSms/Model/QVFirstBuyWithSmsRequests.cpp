/*
 * Turns the fields of each first-purchase SMS request into its JSON body. The text fields were
 * defaulted when the request was created, so each key is present even when its text is empty.
 */
#include "QVFirstBuyWithSms/Model/QVFirstBuyWithSmsRequests.h"

std::optional<nlohmann::json> QVFirstBuyWithSmsSendRequest::requestParameters() const {
    // Every inner pair starts with a string, so nlohmann builds an object and not an array: type 1
    // with "100" and no date gives {"businessType":1,"amount":"100","date":""}.
    return nlohmann::json{{"businessType", businessType_}, {"amount", amount_}, {"date", date_}};
}

std::optional<nlohmann::json> QVFirstBuyWithSmsVerifyRequest::requestParameters() const {
    return nlohmann::json{{"smsCode", smsCode_}, {"businessType", businessType_}};
}

std::optional<nlohmann::json> QVFirstBuyWithSmsSubmitRequest::requestParameters() const {
    return nlohmann::json{{"smsCode", smsCode_},
                          {"rechargeAmount", rechargeAmount_},
                          {"sign", sign_},
                          {"businessType", businessType_},
                          {"buyToken", buyToken_}};
}

std::optional<nlohmann::json> QVFirstBuySevenDaysRequest::requestParameters() const {
    return nlohmann::json{{"amount", amount_},
                          {"experienceGoldId", experienceGoldId_},
                          {"smsCode", smsCode_},
                          {"businessType", businessType_}};
}
