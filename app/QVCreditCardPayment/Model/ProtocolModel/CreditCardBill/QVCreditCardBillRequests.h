/*
 * Holds both ends of a bill import: request objects that name a path, a method and parameters, and
 * parsers that keep the last usable reply for a getter to hand out. A taskId ties the steps
 * together: a mailbox login, a known mailbox or an online-bank login starts a task,
 * QVCreditCardBillVerifyParser keeps its identifier, and the status query and the bill query both
 * send it. The start must therefore be answered before either query can name its task. Parsers are
 * reused per class, so their results outlive the requests that produced them.
 */
#pragma once
// The requests and reply readers of a credit card's bill import (new protocol):
//  - GET "v1/creditCard/bill/mode/query" {creditCardId}: the import ways of the card's bank;
//  - GET "v1/creditCard/bill/status/query" {verifyCode, taskId, useWay, searchWay,
//    codeType}: what an import task needs next;
//  - GET "v1/creditCard/bill/mail/list" {creditCardId}: the user's known mailboxes;
//  - POST "v1/creditCard/bill/mail/login" {creditCardId, account, password},
//    "v1/creditCard/bill/mail/verify" {mailId, creditCardId} and
//    "v1/creditCard/bill/mail/password/update" {mailId, mailCode, creditCardId}: start a
//    mailbox import task (reply "taskId");
//  - GET "v1/creditCard/bill/searchWays" {creditCardId}: the online-bank login ways;
//  - POST "v1/creditCard/bill/eBank/verify" {searchWay, account, password, savePwd,
//    creditCardId}: start an online-bank import task (reply "taskId");
//  - GET "v1/creditCard/bill/list" {creditCardId, taskId}: the bills a task brought in;
//  - GET "v1/creditCard/bill/deleteMail" {mailIds}: forget mailboxes ("|"-joined ids).
//
// Every parameter is always present (an absent text travels as ""). Passwords and codes
// travel only in the request: no request keeps a copy beyond its own life, and none is
// logged (a POST body is encrypted as a whole).
// Each reader is the reused instance of its class; a reply whose data is no object leaves
// what it read before. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVCreditCardPayment/Model/ItemModel/CreditCardBill/QVCreditCardBillItems.h"

// The paths are relative, and each is returned by exactly one requestUrl below. inline gives these
// header-defined arrays a single definition across all translation units.
inline constexpr const char KQVCreditCardBillModeQueryPath[] = "v1/creditCard/bill/mode/query";
inline constexpr const char KQVCreditCardBillStatusQueryPath[] = "v1/creditCard/bill/status/query";
inline constexpr const char KQVCreditCardBillMailListPath[] = "v1/creditCard/bill/mail/list";
inline constexpr const char KQVCreditCardBillMailLoginPath[] = "v1/creditCard/bill/mail/login";
inline constexpr const char KQVCreditCardBillMailVerifyPath[] = "v1/creditCard/bill/mail/verify";
inline constexpr const char KQVCreditCardBillMailPasswordPath[] =
    "v1/creditCard/bill/mail/password/update";
inline constexpr const char KQVCreditCardBillSearchWaysPath[] = "v1/creditCard/bill/searchWays";
inline constexpr const char KQVCreditCardBillEbankVerifyPath[] = "v1/creditCard/bill/eBank/verify";
inline constexpr const char KQVCreditCardBillListPath[] = "v1/creditCard/bill/list";
inline constexpr const char KQVCreditCardBillDeleteMailPath[] = "v1/creditCard/bill/deleteMail";

// ---- Import ways

class QVCreditCardBillCheckRequest : public QVBaseRequest {
  public:
    // The text is taken by value and moved into the member, so the request owns its parameter and
    // does not depend on the caller's string afterwards. explicit keeps a bare string from turning
    // into a request by itself.
    explicit QVCreditCardBillCheckRequest(std::string creditCardId)
        : creditCardId_(std::move(creditCardId)) {}
    // For callers that may have no identifier: nullopt becomes "", while a present text, even an
    // empty one, passes unchanged, so the server cannot tell absent from empty. The other initWith
    // factories treat their optional texts the same way.
    static std::shared_ptr<QVCreditCardBillCheckRequest> initWithCreditCardId(
        std::optional<std::string> creditCardId) {
        return std::make_shared<QVCreditCardBillCheckRequest>(creditCardId.value_or(""));
    }
    // requestMethod is not overridden here, so the base class's method applies; only the requests
    // that start a task override it with POST.
    std::string requestUrl() const override { return KQVCreditCardBillModeQueryPath; }
    std::optional<nlohmann::json> requestParameters() const override;
    const std::string& creditCardId() const { return creditCardId_; }

  private:
    std::string creditCardId_;
};

// Keeps the import ways of the last usable reply. The getter gives nullptr until a first reply
// with an object has been parsed.
class QVCreditCardBillCheckParser : public QVBaseParser {
  public:
    // Callers that start the query and callers that read its result must both come through here; a
    // parser made with make_shared would hold a separate model of its own.
    static std::shared_ptr<QVCreditCardBillCheckParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCreditCardBillCheckParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    // Returns a copy of the shared pointer, so the model a caller holds stays alive when a later
    // reply replaces the stored one.
    std::shared_ptr<QVCreditCardBillCheckModel> creditCardBillCheckModel() const {
        return creditCardBillCheckModel_;
    }

  private:
    std::shared_ptr<QVCreditCardBillCheckModel> creditCardBillCheckModel_;
};

// ---- Task status

// useWay: 1 mailbox, 2 online bank. codeType: 0 none, 1 SMS code, 2 picture code, 3 answer.
class QVCreditCardBillQueryStatusRequest : public QVBaseRequest {
  public:
    // Three numbers of the same type follow the two texts, so a swapped useWay and codeType still
    // compiles; the order is useWay, searchWay, codeType.
    QVCreditCardBillQueryStatusRequest(std::string verifyCode, std::string taskId,
                                       std::int32_t useWay, std::int32_t searchWay,
                                       std::int32_t codeType)
        : verifyCode_(std::move(verifyCode)),
          taskId_(std::move(taskId)),
          useWay_(useWay),
          searchWay_(searchWay),
          codeType_(codeType) {}
    // Asking after a mailbox task with no code to hand in would pass nullopt, the taskId, useWay 1
    // and codeType 0, and sends "verifyCode": "". Answering an SMS prompt of the same task would
    // pass the code with codeType 1.
    static std::shared_ptr<QVCreditCardBillQueryStatusRequest> initWithVerifyCode(
        std::optional<std::string> verifyCode, std::optional<std::string> taskId,
        std::int32_t useWay, std::int32_t searchWay, std::int32_t codeType) {
        return std::make_shared<QVCreditCardBillQueryStatusRequest>(
            verifyCode.value_or(""), taskId.value_or(""), useWay, searchWay, codeType);
    }
    std::string requestUrl() const override { return KQVCreditCardBillStatusQueryPath; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string verifyCode_;
    std::string taskId_;
    std::int32_t useWay_, searchWay_, codeType_;
};

// Each parsed status replaces the previous item whole, so nothing from an earlier phase, such as
// its picture text or message, carries over into the next.
class QVCreditCardBillQueryStatusParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVCreditCardBillQueryStatusParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCreditCardBillQueryStatusParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::shared_ptr<QVCreditCardBillQueryStatusItem> queryStatusItem() const {
        return queryStatusItem_;
    }

  private:
    std::shared_ptr<QVCreditCardBillQueryStatusItem> queryStatusItem_;
};

// The task identifier of a start reply ("taskId": a text, a number as its text, else "").
class QVCreditCardBillVerifyParser : public QVBaseParser {
  public:
    // The ways of starting a task share this one instance, so a second start reply overwrites the
    // identifier of the first.
    static std::shared_ptr<QVCreditCardBillVerifyParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCreditCardBillVerifyParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    // Returns a reference into the reused parser, whose text changes with the next start reply.
    // The status and bill requests copy it when they are built; other code that follows one task
    // needs its own copy.
    const std::string& taskId() const { return taskId_; }

  private:
    std::string taskId_;
};

// ---- Mailbox

class QVCreditCardBillQueryMailListRequest : public QVBaseRequest {
  public:
    explicit QVCreditCardBillQueryMailListRequest(std::string creditCardId)
        : creditCardId_(std::move(creditCardId)) {}
    static std::shared_ptr<QVCreditCardBillQueryMailListRequest> initWithCreditCardId(
        std::optional<std::string> creditCardId) {
        return std::make_shared<QVCreditCardBillQueryMailListRequest>(creditCardId.value_or(""));
    }
    std::string requestUrl() const override { return KQVCreditCardBillMailListPath; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string creditCardId_;
};

// The list is a snapshot of one reply: QVCreditCardBillMailDeleteRequest does not touch it, so a
// deleted mailbox stays in the model until a new list reply is parsed.
class QVCreditCardBillQueryMailListParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVCreditCardBillQueryMailListParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCreditCardBillQueryMailListParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::shared_ptr<QVCreditCardBillQueryMailListModel> queryMailListModel() const {
        return queryMailListModel_;
    }

  private:
    std::shared_ptr<QVCreditCardBillQueryMailListModel> queryMailListModel_;
};

// The mailbox login; the password goes only into this request.
class QVCreditCardBillMailVerifyRequest : public QVBaseRequest {
  public:
    QVCreditCardBillMailVerifyRequest(std::string creditCardId, std::string mailAccount,
                                      std::string mailPwd)
        : creditCardId_(std::move(creditCardId)),
          mailAccount_(std::move(mailAccount)),
          mailPwd_(std::move(mailPwd)) {}
    // The three arguments have the same type, so a swap compiles; the order is card, account,
    // password. The card comes first here but last in the two requests for a known mailbox.
    static std::shared_ptr<QVCreditCardBillMailVerifyRequest> initWithCreditCardId(
        std::optional<std::string> creditCardId, std::optional<std::string> mailAccount,
        std::optional<std::string> mailPwd) {
        return std::make_shared<QVCreditCardBillMailVerifyRequest>(
            creditCardId.value_or(""), mailAccount.value_or(""), mailPwd.value_or(""));
    }
    std::string requestUrl() const override { return KQVCreditCardBillMailLoginPath; }
    // Needed because a POST body is encrypted as a whole; without the override the password would
    // travel by the base class's method.
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string creditCardId_, mailAccount_, mailPwd_;
};

// An import from a mailbox the server knows.
class QVCreditCardMailVerifyRequest : public QVBaseRequest {
  public:
    QVCreditCardMailVerifyRequest(std::string mailId, std::string creditCardId)
        : mailId_(std::move(mailId)), creditCardId_(std::move(creditCardId)) {}
    // No password is passed here: the mailbox is named by the mailId that the mail list gave for
    // it.
    static std::shared_ptr<QVCreditCardMailVerifyRequest> initWithMailId(
        std::optional<std::string> mailId, std::optional<std::string> creditCardId) {
        return std::make_shared<QVCreditCardMailVerifyRequest>(mailId.value_or(""),
                                                               creditCardId.value_or(""));
    }
    std::string requestUrl() const override { return KQVCreditCardBillMailVerifyPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string mailId_, creditCardId_;
};

// The mailbox password once more, for a known mailbox.
class QVCreditCardBillPasswordVerifyRequest : public QVBaseRequest {
  public:
    QVCreditCardBillPasswordVerifyRequest(std::string mailId, std::string mailCode,
                                          std::string creditCardId)
        : mailId_(std::move(mailId)),
          mailCode_(std::move(mailCode)),
          creditCardId_(std::move(creditCardId)) {}
    // The password goes out under the key "mailCode", not under "password" as in the mailbox
    // login.
    static std::shared_ptr<QVCreditCardBillPasswordVerifyRequest> initWithMailId(
        std::optional<std::string> mailId, std::optional<std::string> mailCode,
        std::optional<std::string> creditCardId) {
        return std::make_shared<QVCreditCardBillPasswordVerifyRequest>(
            mailId.value_or(""), mailCode.value_or(""), creditCardId.value_or(""));
    }
    std::string requestUrl() const override { return KQVCreditCardBillMailPasswordPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string mailId_, mailCode_, creditCardId_;
};

// Takes ids the caller has already joined and sends them unchanged as one text: a single mailbox
// is just its id, such as "7", and two are "7|9". nullopt gives an empty text, which names no
// mailbox.
class QVCreditCardBillMailDeleteRequest : public QVBaseRequest {
  public:
    explicit QVCreditCardBillMailDeleteRequest(std::string mailIds)
        : mailIds_(std::move(mailIds)) {}
    static std::shared_ptr<QVCreditCardBillMailDeleteRequest> initWithMailIds(
        std::optional<std::string> mailIds) {
        return std::make_shared<QVCreditCardBillMailDeleteRequest>(mailIds.value_or(""));
    }
    std::string requestUrl() const override { return KQVCreditCardBillDeleteMailPath; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string mailIds_;
};

// ---- Online bank

class QVCreditCardBillSearchWaysRequest : public QVBaseRequest {
  public:
    // The card is the only parameter, as in the mode and mail list queries; the path alone makes
    // the reply a list of login ways.
    explicit QVCreditCardBillSearchWaysRequest(std::string creditCardId)
        : creditCardId_(std::move(creditCardId)) {}
    static std::shared_ptr<QVCreditCardBillSearchWaysRequest> initWithCreditCardId(
        std::optional<std::string> creditCardId) {
        return std::make_shared<QVCreditCardBillSearchWaysRequest>(creditCardId.value_or(""));
    }
    std::string requestUrl() const override { return KQVCreditCardBillSearchWaysPath; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string creditCardId_;
};

// Keeps the login ways and the bank's protocol link in one model, so both come from the same reply
// and are replaced together.
class QVCreditCardBillSearchWaysParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVCreditCardBillSearchWaysParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCreditCardBillSearchWaysParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::shared_ptr<QVCreditCardBillSearchWaysListModel> searchWaysListModel() const {
        return searchWaysListModel_;
    }

  private:
    std::shared_ptr<QVCreditCardBillSearchWaysListModel> searchWaysListModel_;
};

// The online-bank login; savePwd 1 the server keeps the password, 2 it does not. An empty
// password asks the server to use the one it keeps.
class QVCreditCardBillEbankVerifyRequest : public QVBaseRequest {
  public:
    // savePwd has no 0: a bool passed straight in would convert to 1 for true, which fits, but to
    // 0 for false, where 2 is expected.
    QVCreditCardBillEbankVerifyRequest(std::int32_t searchWay, std::string account,
                                       std::string password, std::int32_t savePwd,
                                       std::string creditCardId)
        : searchWay_(searchWay),
          account_(std::move(account)),
          password_(std::move(password)),
          savePwd_(savePwd),
          creditCardId_(std::move(creditCardId)) {}
    // A nullopt password becomes "" and so has the same effect as an empty one: the server is
    // asked to use the password it keeps. A caller that requires a typed password must check for
    // it before calling.
    static std::shared_ptr<QVCreditCardBillEbankVerifyRequest> initWithSearchWay(
        std::int32_t searchWay, std::optional<std::string> account,
        std::optional<std::string> password, std::int32_t savePwd,
        std::optional<std::string> creditCardId) {
        return std::make_shared<QVCreditCardBillEbankVerifyRequest>(searchWay, account.value_or(""),
                                                                    password.value_or(""), savePwd,
                                                                    creditCardId.value_or(""));
    }
    std::string requestUrl() const override { return KQVCreditCardBillEbankVerifyPath; }
    // As with the mailbox login, the password relies on the encryption of the POST body.
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::int32_t searchWay_;
    std::string account_, password_;
    std::int32_t savePwd_;
    std::string creditCardId_;
};

// ---- Imported bills

class QVCreditCardBillQueryRequest : public QVBaseRequest {
  public:
    // The taskId is copied here and not looked up later, so the request must be built after the
    // start reply was parsed; built earlier, it would carry an older identifier or "".
    QVCreditCardBillQueryRequest(std::string creditCardId, std::string taskId)
        : creditCardId_(std::move(creditCardId)), taskId_(std::move(taskId)) {}
    static std::shared_ptr<QVCreditCardBillQueryRequest> initWithCreditCardId(
        std::optional<std::string> creditCardId, std::optional<std::string> taskId) {
        return std::make_shared<QVCreditCardBillQueryRequest>(creditCardId.value_or(""),
                                                              taskId.value_or(""));
    }
    std::string requestUrl() const override { return KQVCreditCardBillListPath; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string creditCardId_, taskId_;
};

// A non-null billListModel() alone does not show that the latest reply brought bills: the model
// may come from an earlier card or task, and its list may be empty.
class QVCreditCardBillQueryParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVCreditCardBillQueryParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVCreditCardBillQueryParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::shared_ptr<QVCreditCardBillListModel> billListModel() const { return billListModel_; }

  private:
    std::shared_ptr<QVCreditCardBillListModel> billListModel_;
};
