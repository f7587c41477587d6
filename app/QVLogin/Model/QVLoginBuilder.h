#pragma once
// The SMS-code login of the older protocol, "v5/regLoginAccount", connection type 150: logs
// a phone number in with its SMS code and registers the number first when it has no
// account yet. The reply (envelope type 150) is read by QVLoginParser; error -20103 is a
// wrong code.
//
// The body carries no session fragment (there is no session yet):
// "phoneNumber=<RSA>&authCode=<code>&sign=<MD5>&idfa=<uuid>&<statistics>&packageName=<id>
//  &longitude=&latitude=&deviceSign=<RSA>&appId=<App Store id>", where sign is the
// upper-case MD5 of phone, code and the login-sign salt in that order (no time in it).
// Values are form-escaped like every builder's, so the Base64 of the RSA fields arrives
// intact.
//
// One reused instance (jsonBuilderWithSelfClass); main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"
#include "QVWireErrorCodes.h"

inline constexpr QVConnectionType QVConnectionTypeLogin = 150;
inline constexpr const char KQVLoginRequestPath[] = "v5/regLoginAccount";
// The server's code for a wrong or used-up SMS code is KQVLoginAuthCodeErrorCode
// (QVWireErrorCodes.h).

class QVLoginBuilder : public QVJsonBuilder {
  public:
    QVLoginBuilder();
    static std::shared_ptr<QVLoginBuilder> jsonBuilderWithSelfClass();

    // Phone number and SMS code as typed; sets postData.
    void buildPostData(const std::string& phoneNumber, const std::string& authCode);
    using QVJsonBuilder::buildPostData;

    // The sign of the body: MD5 of phone, code and the login-sign salt.
    static std::string loginSign(const std::string& phoneNumber, const std::string& authCode);
};
