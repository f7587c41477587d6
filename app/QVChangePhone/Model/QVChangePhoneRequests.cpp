/*
 * Builds the JSON bodies of the phone-change requests and copies reply fields into their parsers.
 * The constructors do the conversion work: absent inputs become "", some numbers are encrypted and
 * the password is hashed. requestParameters() then packs what is held, so calling it again gives
 * the same body. On the reply side, parseData() first checks that it has an object and otherwise
 * leaves the parser as it was. The two verification parsers write through a shared pointer, so
 * their results reach whoever already holds the record.
 */
#include "QVChangePhone/Model/QVChangePhoneRequests.h"

#include "QVBaseLib/QVCommon/QVSafety.h"
#include "QVBaseLib/QVNetWork/QVPortMgr.h"
#include "QVBaseLib/QVSecurity/QVAppSign.h"

namespace {

// Takes its argument by value so that a caller's string can be moved through into the member. An
// absent value and an empty one both end as "", and the request can no longer tell them apart.
std::string orEmpty(std::optional<std::string> text) { return text ? std::move(*text) : ""; }

// The number as the server's private key opens it; "" when encryption gives nothing.
std::string sealed(const std::optional<std::string>& number) {
    // There are two fallbacks. An absent number still goes into the encryption, as empty text, and
    // a failed encryption becomes "". A failure is therefore not reported here: the request is
    // still built, with an empty number field.
    return QVAppSign::encryptWithRSA(number.value_or("")).value_or("");
}

// The presence test comes first, so an absent value is not dereferenced. JSON null, arrays and
// plain strings count as no object.
bool isObject(const std::optional<nlohmann::json>& data) { return data && data->is_object(); }

// A value "as it comes": a string stays, a number gives its text, anything else is absent.
std::optional<std::string> rawText(const nlohmann::json& data, const char* key) {
    // The iterator is used for the checks, while the number branch goes back to the object with
    // the key.
    auto it = data.find(key);
    // A missing key and an explicit JSON null both give no value.
    if (it == data.end() || it->is_null()) return std::nullopt;
    // An empty string is still a value: "" comes back as "", not as absent.
    if (it->is_string()) return it->get<std::string>();
    // The number 12345 gives its text, while true, a list or a nested object falls through to no
    // value.
    if (it->is_number()) return QVSafety::stringValueForKey(data, key);
    return std::nullopt;
}

}  // namespace

// ---- Number check

QVCheckInputPhoneNumberRequest::QVCheckInputPhoneNumberRequest(
    std::optional<std::string> oldPhoneNumber, std::optional<std::string> newPhoneNumber)
    : oldPhoneNumber_(orEmpty(std::move(oldPhoneNumber))),
      newPhoneNumber_(orEmpty(std::move(newPhoneNumber))) {}

std::optional<nlohmann::json> QVCheckInputPhoneNumberRequest::requestParameters() const {
    // A list made up of pairs that each start with a string becomes a JSON object in nlohmann, not
    // an array of arrays. Keep that shape when adding a key.
    return nlohmann::json{{"oldPhoneNumber", oldPhoneNumber_}, {"newPhoneNumber", newPhoneNumber_}};
}

void QVCheckInputPhoneNumberParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!isObject(data)) return;
    // Both fields are written on each object reply, with 0 and "" as fallbacks, so a status from
    // an earlier reply does not linger beside a new message.
    phoneStatus_ = QVSafety::integerValueForKey(*data, "phoneStatus", 0);
    phoneErrorMessage_ = QVSafety::stringValueForKey(*data, "phoneErrorMessage", "");
}

// ---- SMS send

QVVerificationPhoneNumberRequest::QVVerificationPhoneNumberRequest(
    std::optional<std::string> phoneNumber, QVChangePhoneNumberType phoneNumberType,
    std::optional<std::string> imageValidateCode, std::optional<std::string> openId)
    : phoneNumber_(orEmpty(std::move(phoneNumber))),
      phoneNumberType_(phoneNumberType),
      imageValidateCode_(orEmpty(std::move(imageValidateCode))),
      openId_(orEmpty(std::move(openId))) {}

std::optional<nlohmann::json> QVVerificationPhoneNumberRequest::requestParameters() const {
    // The type goes out as a JSON number, 1 or 2 for the two named constants, while the other
    // three values are strings.
    return nlohmann::json{{"phoneNumber", phoneNumber_},
                          {"type", phoneNumberType_},
                          {"imageValidateCode", imageValidateCode_},
                          {"openId", openId_}};
}

void QVVerificationPhoneNumberParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!isObject(data)) return;
    // The fallback "" replaces the previous reply's text when this one brings none.
    authCodeHaveSentDesc_ = QVSafety::stringValueForKey(*data, "authCodeHaveSentDesc", "");
}

// ---- SMS verify

QVCheckAuthCodeRequest::QVCheckAuthCodeRequest(std::optional<std::string> phoneNumber,
                                               QVChangePhoneNumberType phoneNumberType,
                                               std::optional<std::string> authCode)
    : phoneNumber_(orEmpty(std::move(phoneNumber))),
      phoneNumberType_(phoneNumberType),
      authCode_(orEmpty(std::move(authCode))),
      deviceSign_(QVPortMgr::deviceSign()) {}

std::optional<nlohmann::json> QVCheckAuthCodeRequest::requestParameters() const {
    // The device sign was read when the request was created, so a request that is kept and sent
    // later carries the sign from that moment.
    return nlohmann::json{{"phoneNumber", phoneNumber_},
                          {"authCode", authCode_},
                          {"deviceSign", deviceSign_},
                          {"type", phoneNumberType_}};
}

QVCheckAuthCodeParser::QVCheckAuthCodeParser()
    : changePhoneNumberInfo_(std::make_shared<QVChangePhoneNumberInfo>()) {}

void QVCheckAuthCodeParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!isObject(data)) return;
    // These three fields are refilled in place. The record's two phone numbers are not touched, so
    // whatever a screen stored there survives the next reply. The fallback here is "", whereas the
    // password-check parser leaves an absent field without a value.
    changePhoneNumberInfo_->paytoken = QVSafety::stringValueForKey(*data, "paytoken", "");
    changePhoneNumberInfo_->userName = QVSafety::stringValueForKey(*data, "userName", "");
    changePhoneNumberInfo_->identityCard = QVSafety::stringValueForKey(*data, "identityCard", "");
}

// ---- Password status

QVUnloginGetBasicInfoRequest::QVUnloginGetBasicInfoRequest(std::optional<std::string> phoneNumber)
    : phoneNumber_(sealed(phoneNumber)) {}

std::optional<nlohmann::json> QVUnloginGetBasicInfoRequest::requestParameters() const {
    // The number was sealed in the constructor; encrypting it again here would give the server a
    // doubly wrapped value.
    return nlohmann::json{{"phoneNumber", phoneNumber_}};
}

void QVUnloginGetBasicInfoParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!isObject(data)) return;
    // 0 is the fallback as well as the starting value, so a status of 0 can also mean that no
    // status came.
    paymentPasswordStatus_ = QVSafety::integerValueForKey(*data, "paymentPasswordStatus", 0);
}

// ---- Password check

QVCheckPaymentPasswordAndSendSmsRequest::QVCheckPaymentPasswordAndSendSmsRequest(
    std::optional<std::string> oldPhoneNumber, std::optional<std::string> newPhoneNumber,
    std::optional<std::string> password, std::optional<std::string> imageValidateCode,
    std::optional<std::string> openId)
    : oldPhoneNumber_(orEmpty(std::move(oldPhoneNumber))),
      newPhoneNumber_(orEmpty(std::move(newPhoneNumber))),
      passwordHash_(QVAppSign::md5Hash(password.value_or(""))),
      imageValidateCode_(orEmpty(std::move(imageValidateCode))),
      openId_(orEmpty(std::move(openId))),
      deviceSign_(QVPortMgr::deviceSign()) {}

std::optional<nlohmann::json> QVCheckPaymentPasswordAndSendSmsRequest::requestParameters() const {
    // "password" carries the hash made at creation. An absent password is hashed as empty text, so
    // the field is not simply left empty in that case.
    return nlohmann::json{{"oldPhoneNumber", oldPhoneNumber_},
                          {"newPhoneNumber", newPhoneNumber_},
                          {"password", passwordHash_},
                          {"imageValidateCode", imageValidateCode_},
                          {"openId", openId_},
                          {"deviceSign", deviceSign_}};
}

QVCheckPaymentPasswordAndSendSmsParser::QVCheckPaymentPasswordAndSendSmsParser()
    : changePhoneNumberInfo_(std::make_shared<QVChangePhoneNumberInfo>()) {}

void QVCheckPaymentPasswordAndSendSmsParser::parseData(const std::optional<nlohmann::json>& data) {
    if (!isObject(data)) return;
    // Assigning the optional directly also clears: if one reply has a userName and the next has
    // none, the field goes back to no value instead of keeping the old name.
    changePhoneNumberInfo_->paytoken = rawText(*data, "paytoken");
    changePhoneNumberInfo_->userName = rawText(*data, "userName");
    changePhoneNumberInfo_->identityCard = rawText(*data, "identityCard");
}

// ---- Uploads

QVLoginUploadPhoneNumberWithImageDataRequest::QVLoginUploadPhoneNumberWithImageDataRequest(
    std::optional<std::string> payToken, std::optional<std::string> newPhoneNumber)
    : payToken_(orEmpty(std::move(payToken))), newPhoneNumber_(sealed(newPhoneNumber)) {}

std::optional<nlohmann::json> QVLoginUploadPhoneNumberWithImageDataRequest::requestParameters()
    const {
    // The key here is "payToken", with a capital T, while the verification replies spell it
    // "paytoken". The two spellings are not interchangeable.
    return nlohmann::json{{"payToken", payToken_}, {"newPhoneNumber", newPhoneNumber_}};
}

QVUnLoginUploadPhoneNumberWithImageDataRequest::QVUnLoginUploadPhoneNumberWithImageDataRequest(
    std::optional<std::string> payToken, std::optional<std::string> newPhoneNumber,
    std::optional<std::string> oldPhoneNumber)
    : payToken_(orEmpty(std::move(payToken))),
      newPhoneNumber_(sealed(newPhoneNumber)),
      oldPhoneNumber_(sealed(oldPhoneNumber)) {}

std::optional<nlohmann::json> QVUnLoginUploadPhoneNumberWithImageDataRequest::requestParameters()
    const {
    // Both numbers were sealed one by one at creation; the token goes as given.
    return nlohmann::json{{"payToken", payToken_},
                          {"oldPhoneNumber", oldPhoneNumber_},
                          {"newPhoneNumber", newPhoneNumber_}};
}
