#pragma once
// The account tab's requests: the signed-in user's account data (new protocol, GET
// "v1/account/login/info"), the visitor's (older protocol "unloginAccount", connection type
// 186) and the head image upload (multipart "uploadHeadImageByStream"). Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"

inline constexpr QVConnectionType QVConnectionTypeUpdateAccountWithOutLogin = 186;
inline constexpr const char KQVUpdateAccountPath[] = "v1/account/login/info";
inline constexpr const char KQVUpdateAccountWithOutLoginPath[] = "unloginAccount";
inline constexpr const char KQVUploadHeadImagePath[] = "uploadHeadImageByStream";

// The picture size class the server should answer for: the integer part of the main
// screen's scale plus 1 (3 on a 2x screen, 4 on a 3x one).
std::int64_t QVAccountImageType();

class QVUpdateAccountRequest : public QVBaseRequest {
  public:
    QVUpdateAccountRequest(std::string registrationID, std::int64_t imageType);
    static std::shared_ptr<QVUpdateAccountRequest> initWithRegistrationID(
        std::string registrationID, std::int64_t imageType) {
        return std::make_shared<QVUpdateAccountRequest>(std::move(registrationID), imageType);
    }

    std::string requestUrl() const override;
    // {"imageType": imageType, "registrationID": registrationID}.
    std::optional<nlohmann::json> requestParameters() const override;

    const std::string& registrationID() const { return registrationID_; }
    std::int64_t imageType() const { return imageType_; }

  private:
    std::string registrationID_;
    std::int64_t imageType_ = 0;
};

class QVUpdateAccountWithOutLoginBuilder : public QVJsonBuilder {
  public:
    QVUpdateAccountWithOutLoginBuilder();
    static std::shared_ptr<QVUpdateAccountWithOutLoginBuilder> jsonBuilderWithSelfClass();
    // "<statistics>&packageName=<package>&imageType=<n>": no user fields.
    void buildPostData() override;
};

// Started with startUploadImageDataRequest(jpeg, block): a multipart form whose one part
// "file" ("filename.jpg") is the picture.
class QVUploadHeadImageRequest : public QVBaseRequest {
  public:
    std::string requestUrl() const override;
};
