#pragma once
// The SMS-up login's two requests of the older protocol: the message to send
// ("loadLoginSms", connection type 183) and whether it has arrived ("v2/checkLoginSmsStatus",
// 184). Builders and parsers are one reused instance per class. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVLogin/Model/QVLoginInfo.h"

inline constexpr QVConnectionType QVConnectionTypeLoadLoginSms = 183;
inline constexpr QVConnectionType QVConnectionTypeCheckLoginSmsStatus = 184;
inline constexpr const char KQVLoadLoginSmsPath[] = "loadLoginSms";
inline constexpr const char KQVCheckLoginSmsStatusPath[] = "v2/checkLoginSmsStatus";

// "loginStatus" of the status reply; any other value ends the asking.
enum QVLoginSmsStatus : std::int64_t {
    QVLoginSmsStatusWaiting = 1,
    QVLoginSmsStatusSuccess = 2,
    QVLoginSmsStatusRefused = 3,
};

// The message the user is to send; every field empty when the reply lacks it.
struct QVLoadLoginSmsItem {
    std::string smsCode;     // identifies this attempt in the status check
    std::string smsNumber;   // the service number the message goes to
    std::string smsMessage;  // the text to send
};

class QVLoadLoginSmsBuilder : public QVJsonBuilder {
  public:
    QVLoadLoginSmsBuilder();
    static std::shared_ptr<QVLoadLoginSmsBuilder> jsonBuilderWithSelfClass();
    // "%@&%@&packageName=%@&phoneNumber=%@": the session prefix, the statistics, the package
    // and the encrypted phone number; values escaped.
    void buildPostData(const std::string& phoneNumber);
    using QVJsonBuilder::buildPostData;
};

class QVCheckLoginSmsStatusBuilder : public QVJsonBuilder {
  public:
    QVCheckLoginSmsStatusBuilder();
    static std::shared_ptr<QVCheckLoginSmsStatusBuilder> jsonBuilderWithSelfClass();
    // "%@&%@&packageName=%@&phoneNumber=%@&smsCode=%@&idfa=%@&registrationID=%@&sign=%@&longitude=%@&latitude=%@&deviceSign=%@":
    // the session prefix, the statistics, the package, the encrypted number, the attempt
    // code, the advertising id, the push registration id, the login sign over number and
    // code, empty longitude and latitude, the encrypted device sign; values escaped.
    void buildPostData(const std::string& phoneNumber, const std::string& smsCode);
    using QVJsonBuilder::buildPostData;
};

class QVLoadLoginSmsParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVLoadLoginSmsParser> jsonParserWithSelfClass();
    void parseData(const nlohmann::json& data) override;
    // The cache calls it when handing the parser out again: a reply without "data" must
    // not hand on the previous reply's message.
    void clearData();
    const QVLoadLoginSmsItem& loginSmsItem() const { return loginSmsItem_; }

  private:
    QVLoadLoginSmsItem loginSmsItem_;
};

class QVCheckLoginSmsStatusParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVCheckLoginSmsStatusParser> jsonParserWithSelfClass();
    void parseData(const nlohmann::json& data) override;
    // Forgets the status and message (never a stale "received"); the record stays, as
    // every reused login record does.
    void clearData();
    QVLoginSmsStatus loginStatus() const { return loginStatus_; }
    const std::string& checkMessage() const { return checkMessage_; }
    const QVLoginInfo& loginInfo() const { return loginInfo_; }

  private:
    QVLoginSmsStatus loginStatus_{};
    std::string checkMessage_;
    QVLoginInfo loginInfo_;
};
