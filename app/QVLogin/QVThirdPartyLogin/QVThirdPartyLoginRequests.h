#pragma once
// The WeChat login ("v2/thirdPartyLogin", connection type 187) and the binding of a phone
// number to a WeChat account ("v2/thirdPartyBindAccount", 188). The binding's reply is a
// login record read by QVLoginParser.
//
// Builders and the parser are one reused instance per class; the parser's record and bind
// item are refilled by every parse, so a part missing from a later reply keeps the earlier
// values. Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVLogin/Model/QVLoginInfo.h"
#include "QVLogin/QVThirdPartyLogin/QVThirdPartyBindItem.h"

inline constexpr QVConnectionType QVConnectionTypeThirdPartyLogin = 187;
inline constexpr QVConnectionType QVConnectionTypeThirdPartyBindAccount = 188;
inline constexpr const char KQVThirdPartyLoginPath[] = "v2/thirdPartyLogin";
inline constexpr const char KQVThirdPartyBindAccountPath[] = "v2/thirdPartyBindAccount";

// "bindStatus" of the WeChat-login reply.
enum QVThirdPartyLoginBindStatus : std::int64_t {
    QVThirdPartyLoginBindStatusBound = 1,
    QVThirdPartyLoginBindStatusUnbound = 2,
};

class QVThirdPartyLoginBuilder : public QVJsonBuilder {
  public:
    QVThirdPartyLoginBuilder();
    static std::shared_ptr<QVThirdPartyLoginBuilder> jsonBuilderWithSelfClass();

    // "%@&packageName=%@&%@&tokenCode=%@&thirdType=%ld&deviceSign=%@": the session prefix,
    // the package, the statistics, the authorization code, the type and the encrypted
    // device sign; every value escaped.
    void buildPostData(const std::string& tokenCode, long thirdType);
    using QVJsonBuilder::buildPostData;
};

class QVThirdPartyBindAccountBuilder : public QVJsonBuilder {
  public:
    QVThirdPartyBindAccountBuilder();
    static std::shared_ptr<QVThirdPartyBindAccountBuilder> jsonBuilderWithSelfClass();

    // "%@&packageName=%@&%@&latitude=%@&longitude=%@&bindToken=%@&phoneNumber=%@&authCode=%@&sign=%@&deviceSign=%@":
    // the session prefix, the package, the statistics, empty latitude and longitude, the
    // bind token (an empty one gives "bindToken="), the encrypted phone number, the code,
    // the login sign over number and code, and the encrypted device sign; values escaped.
    void buildPostData(const std::string& bindToken, const std::string& phoneNumber,
                       const std::string& authCode);
    using QVJsonBuilder::buildPostData;
};

class QVThirdPartyLoginParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVThirdPartyLoginParser> jsonParserWithSelfClass();

    void parseData(const nlohmann::json& data) override;
    // Called by the cache when the parser is handed out again: a reply without "data"
    // must not report the previous reply's status.
    void clearData();

    QVThirdPartyLoginBindStatus thirdPartyLoginBindStatus() const {
        return thirdPartyLoginBindStatus_;
    }
    const QVLoginInfo& loginInfo() const { return loginInfo_; }
    const QVThirdPartyBindItem& thirdPartyBindItem() const { return thirdPartyBindItem_; }

  private:
    QVThirdPartyLoginBindStatus thirdPartyLoginBindStatus_{};
    QVLoginInfo loginInfo_;
    QVThirdPartyBindItem thirdPartyBindItem_;
};
