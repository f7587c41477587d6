#pragma once
// The SMS verification-code request of the older protocol: path "v5/sendAuthCode?",
// connection type 208. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"

inline constexpr QVConnectionType QVConnectionTypeSendAuthCode = 208;
inline constexpr const char KQVAuthCodeRequestPath[] = "v5/sendAuthCode?";

class QVAuthCodeRequestBuilder : public QVJsonBuilder {
  public:
    QVAuthCodeRequestBuilder();

    static std::shared_ptr<QVAuthCodeRequestBuilder> jsonBuilderWithSelfClass();

    // Request type 1 or 2 add the captcha answer and id (empty when absent), a sign over
    // the plain phone number and the device time, and that time; types 3, 6 and 7 add the
    // session fragment and the package a second time; other types add nothing.
    void buildPostData(const std::string& phoneNumber,
                       const std::optional<std::string>& validateCode,
                       const std::optional<std::string>& openId, std::uint64_t smsRequestType,
                       std::uint64_t authCodeChannelType);
    using QVJsonBuilder::buildPostData;
};
