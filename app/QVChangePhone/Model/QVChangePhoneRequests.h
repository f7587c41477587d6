/*
 * Declares request and parser pairs for the steps of a phone-number change. A request is filled by
 * its constructor and then queried for its path, method and parameters; the matching parser
 * receives the reply's data through parseData() and is read through its accessors. The steps are
 * linked by the verification parsers' record: its paytoken is what an upload request takes as its
 * first argument. The uploads have no parser of their own here. Because parsers are shared
 * instances, results should be read or copied before the next reply of the same kind arrives.
 */
#pragma once
// The new-protocol requests of the phone-number change and their reply parsers: the
// number check, the SMS code to either number and its verification, the payment-password
// status of an account named by its number, the payment-password check and the two
// ID-photo uploads.
//
// Requests keep their inputs as strings (none becomes "" at creation). Parsers are one
// reused instance per class (jsonParserWithSelfClass); a reply whose "data" is not an
// object changes nothing, so the parser keeps the previous reply's values. Each of the two
// verification parsers owns one context record, made with the parser, which every reply
// refills. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVChangePhone/Model/QVChangePhoneNumberInfo.h"

// The paths have neither a host nor a leading slash, so the code that joins them to a base address
// has to supply the separator.
inline constexpr const char KQVPhoneChangeCheckPath[] = "v1/phoneNumber/change/check";
inline constexpr const char KQVPhoneChangeSmsSendPath[] = "v1/phoneNumber/change/sms/send";
inline constexpr const char KQVPhoneChangeSmsVerifyPath[] = "v1/phoneNumber/change/sms/verify";
// The password status and the password check are separate endpoints: the first takes a single
// number, the second the whole set of inputs with the password hash.
inline constexpr const char KQVPhoneChangePasswordStatusPath[] =
    "v1/phoneNumber/change/password/status";
inline constexpr const char KQVPhoneChangePasswordCheckPath[] =
    "v1/phoneNumber/change/password/check";
// The two uploads differ in more than the "unLogin" part: this path ends in "image/upload", the
// next in "imageData/upload". One can't be derived from the other.
inline constexpr const char KQVPhoneChangeImageUploadPath[] = "v1/phoneNumber/change/image/upload";
inline constexpr const char KQVPhoneChangeUnLoginImageUploadPath[] =
    "v1/phoneNumber/change/unLogin/imageData/upload";

// ---- Number check: old and new number accepted?
class QVCheckInputPhoneNumberRequest : public QVBaseRequest {
  public:
    // The order is old number, then new. Both have the same type, so swapped arguments still
    // compile.
    QVCheckInputPhoneNumberRequest(std::optional<std::string> oldPhoneNumber,
                                   std::optional<std::string> newPhoneNumber);
    // A static factory despite its "init" name: it makes a new request on each call and hands over
    // shared ownership.
    static std::shared_ptr<QVCheckInputPhoneNumberRequest> initWithOldPhoneNumber(
        std::optional<std::string> oldPhoneNumber, std::optional<std::string> newPhoneNumber) {
        return std::make_shared<QVCheckInputPhoneNumberRequest>(std::move(oldPhoneNumber),
                                                                std::move(newPhoneNumber));
    }
    // Returns a fresh string built from the constant, so the caller may change it freely.
    std::string requestUrl() const override { return KQVPhoneChangeCheckPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    // Plain strings rather than optionals: the constructor has already turned an absent number
    // into "".
    std::string oldPhoneNumber_;
    std::string newPhoneNumber_;
};

// Holds the verdict on the two numbers, a status together with the message that came in the same
// reply.
class QVCheckInputPhoneNumberParser : public QVBaseParser {
  public:
    // The template argument selects the instance, so it must name this class; with another class
    // the return type would not match.
    static std::shared_ptr<QVCheckInputPhoneNumberParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCheckInputPhoneNumberParser>();
    }
    // Runs again on the same instance for later replies, so an override has to assign its fields
    // afresh rather than add to them.
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::int64_t phoneStatus() const { return phoneStatus_; }  // 1: accepted
    // A reference into the reused parser: a later reply changes the text behind it, so copy it if
    // it must outlast this reply.
    const std::string& phoneErrorMessage() const { return phoneErrorMessage_; }

  private:
    // Starts at 0, so before any reply has been read the numbers do not count as accepted.
    std::int64_t phoneStatus_ = 0;
    std::string phoneErrorMessage_;
};

// ---- SMS code to the old (type 1) or new (type 2) number.
class QVVerificationPhoneNumberRequest : public QVBaseRequest {
  public:
    // The captcha text and the openId are neighbours of the same type, and the compiler won't
    // notice if they are swapped.
    QVVerificationPhoneNumberRequest(std::optional<std::string> phoneNumber,
                                     QVChangePhoneNumberType phoneNumberType,
                                     std::optional<std::string> imageValidateCode,
                                     std::optional<std::string> openId);
    // Passes its arguments on in the constructor's order; the two parameter lists have to be kept
    // in step.
    static std::shared_ptr<QVVerificationPhoneNumberRequest> initWithPhoneNumber(
        std::optional<std::string> phoneNumber, QVChangePhoneNumberType phoneNumberType,
        std::optional<std::string> imageValidateCode, std::optional<std::string> openId) {
        return std::make_shared<QVVerificationPhoneNumberRequest>(
            std::move(phoneNumber), phoneNumberType, std::move(imageValidateCode),
            std::move(openId));
    }
    std::string requestUrl() const override { return KQVPhoneChangeSmsSendPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string phoneNumber_;
    // An alias of long, not an enum: values other than 1 and 2 are accepted and sent unchanged.
    QVChangePhoneNumberType phoneNumberType_;
    // "" when no captcha was given; the key is still sent, with an empty value.
    std::string imageValidateCode_;
    std::string openId_;
};

// Keeps one piece of text from the reply, and a reply without a data object leaves the earlier
// text standing.
class QVVerificationPhoneNumberParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVVerificationPhoneNumberParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVVerificationPhoneNumberParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    // Like the other string accessors here, this returns a reference whose content changes with
    // the next object reply.
    const std::string& authCodeHaveSentDesc() const { return authCodeHaveSentDesc_; }

  private:
    std::string authCodeHaveSentDesc_;
};

// ---- Verification of an SMS code.
class QVCheckAuthCodeRequest : public QVBaseRequest {
  public:
    // There is no device sign parameter: the constructor fetches it itself, so callers can't pass
    // a different one.
    QVCheckAuthCodeRequest(std::optional<std::string> phoneNumber,
                           QVChangePhoneNumberType phoneNumberType,
                           std::optional<std::string> authCode);
    static std::shared_ptr<QVCheckAuthCodeRequest> initWithPhoneNumber(
        std::optional<std::string> phoneNumber, QVChangePhoneNumberType phoneNumberType,
        std::optional<std::string> authCode) {
        return std::make_shared<QVCheckAuthCodeRequest>(std::move(phoneNumber), phoneNumberType,
                                                        std::move(authCode));
    }
    std::string requestUrl() const override { return KQVPhoneChangeSmsVerifyPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    // Held as given, unlike the encrypted member of the same name in the password-status request.
    std::string phoneNumber_;
    QVChangePhoneNumberType phoneNumberType_;
    std::string authCode_;
    std::string deviceSign_;  // read at creation
};

// Exposes the verification result as a shared record rather than as separate accessors.
class QVCheckAuthCodeParser : public QVBaseParser {
  public:
    // Creates the record up front, so changePhoneNumberInfo() is non-null even before the first
    // reply; its fields are then still without values.
    QVCheckAuthCodeParser();
    static std::shared_ptr<QVCheckAuthCodeParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCheckAuthCodeParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    // Copies the pointer, not the record. A screen that needs the values of one particular reply
    // must copy the struct, as a later reply rewrites the same object.
    QVChangePhoneNumberInfoPtr changePhoneNumberInfo() const { return changePhoneNumberInfo_; }

  private:
    // Set in the constructor and not reassigned by parseData(). Replacing it with a new record
    // would cut off the screens that hold the old one.
    QVChangePhoneNumberInfoPtr changePhoneNumberInfo_;
};

// ---- Payment-password status of the account of a number (without login).
class QVUnloginGetBasicInfoRequest : public QVBaseRequest {
  public:
    // Marked explicit so that a bare string is not silently turned into a request. The plain
    // number is a constructor argument only; the member holds the encrypted form.
    explicit QVUnloginGetBasicInfoRequest(std::optional<std::string> phoneNumber);
    static std::shared_ptr<QVUnloginGetBasicInfoRequest> initWithPhoneNumber(
        std::optional<std::string> phoneNumber) {
        return std::make_shared<QVUnloginGetBasicInfoRequest>(std::move(phoneNumber));
    }
    // This class doesn't override requestMethod(), so the base class's method applies; the other
    // requests here choose POST explicitly.
    std::string requestUrl() const override { return KQVPhoneChangePasswordStatusPath; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string phoneNumber_;  // RSA-encrypted, Base64
};

// Reduces the reply to a single status number.
class QVUnloginGetBasicInfoParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVUnloginGetBasicInfoParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVUnloginGetBasicInfoParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    // The value is handed on uninterpreted; what each status means is decided by the caller.
    std::int64_t paymentPasswordStatus() const { return paymentPasswordStatus_; }

  private:
    std::int64_t paymentPasswordStatus_ = 0;
};

// ---- Payment-password check of the change.
class QVCheckPaymentPasswordAndSendSmsRequest : public QVBaseRequest {
  public:
    // The password is the six digits as typed; only their MD5 is kept and sent.
    QVCheckPaymentPasswordAndSendSmsRequest(std::optional<std::string> oldPhoneNumber,
                                            std::optional<std::string> newPhoneNumber,
                                            std::optional<std::string> password,
                                            std::optional<std::string> imageValidateCode,
                                            std::optional<std::string> openId);
    // This request has no initWith factory, so callers construct it directly.
    std::string requestUrl() const override { return KQVPhoneChangePasswordCheckPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string oldPhoneNumber_;
    std::string newPhoneNumber_;
    // The MD5 of the typed digits, computed in the constructor. The digits themselves are not
    // stored, so they can't be read back from the request.
    std::string passwordHash_;
    std::string imageValidateCode_;
    std::string openId_;
    // Read at creation, as in the SMS verification request.
    std::string deviceSign_;
};

// Gives the same kind of record as QVCheckAuthCodeParser but owns a separate one: a password check
// does not refresh the record obtained from an SMS verification.
class QVCheckPaymentPasswordAndSendSmsParser : public QVBaseParser {
  public:
    QVCheckPaymentPasswordAndSendSmsParser();
    static std::shared_ptr<QVCheckPaymentPasswordAndSendSmsParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCheckPaymentPasswordAndSendSmsParser>();
    }
    // Keeps the difference between "absent" and "empty": a field missing from the reply becomes no
    // value, so readers must test the optional before using it.
    void parseData(const std::optional<nlohmann::json>& data) override;
    // Shares the one record, which stays alive for as long as a screen keeps the pointer.
    QVChangePhoneNumberInfoPtr changePhoneNumberInfo() const { return changePhoneNumberInfo_; }

  private:
    QVChangePhoneNumberInfoPtr changePhoneNumberInfo_;
};

// ---- ID-photo uploads (multipart; the reply's data is not read).
class QVLoginUploadPhoneNumberWithImageDataRequest : public QVBaseRequest {
  public:
    // The token comes from a verification record, whose paytoken is an optional too and can be
    // passed straight in; no value becomes "".
    QVLoginUploadPhoneNumberWithImageDataRequest(std::optional<std::string> payToken,
                                                 std::optional<std::string> newPhoneNumber);
    // Takes the new number in plain form. Encryption happens in the constructor, so a caller must
    // not encrypt it beforehand.
    static std::shared_ptr<QVLoginUploadPhoneNumberWithImageDataRequest> initWithPayToken(
        std::optional<std::string> payToken, std::optional<std::string> newPhoneNumber) {
        return std::make_shared<QVLoginUploadPhoneNumberWithImageDataRequest>(
            std::move(payToken), std::move(newPhoneNumber));
    }
    std::string requestUrl() const override { return KQVPhoneChangeImageUploadPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string payToken_;
    std::string newPhoneNumber_;  // RSA-encrypted
};

// The variant for a user who is not logged in. It names the old number as well, which the
// logged-in upload leaves out.
class QVUnLoginUploadPhoneNumberWithImageDataRequest : public QVBaseRequest {
  public:
    // The new number comes before the old one here, the reverse of the number check and the
    // password check. Carrying their order over would compile and exchange the two.
    QVUnLoginUploadPhoneNumberWithImageDataRequest(std::optional<std::string> payToken,
                                                   std::optional<std::string> newPhoneNumber,
                                                   std::optional<std::string> oldPhoneNumber);
    static std::shared_ptr<QVUnLoginUploadPhoneNumberWithImageDataRequest> initWithPayToken(
        std::optional<std::string> payToken, std::optional<std::string> newPhoneNumber,
        std::optional<std::string> oldPhoneNumber) {
        return std::make_shared<QVUnLoginUploadPhoneNumberWithImageDataRequest>(
            std::move(payToken), std::move(newPhoneNumber), std::move(oldPhoneNumber));
    }
    std::string requestUrl() const override { return KQVPhoneChangeUnLoginImageUploadPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    // Sent as given; of the three values here, the two numbers are the encrypted ones.
    std::string payToken_;
    std::string newPhoneNumber_;  // RSA-encrypted
    std::string oldPhoneNumber_;  // RSA-encrypted
};
