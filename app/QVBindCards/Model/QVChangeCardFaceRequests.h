#pragma once
// The requests of a bound-card replacement's last steps, sent by the face-check screen and
// the photo review (newer protocol):
//   face order   POST "v1/bankCard/change/face/tradeNo"   "cardNo"
//   face result  POST "v1/bankCard/change/face/auth"      "tradeNo"
//   photo        multipart "v1/bankCard/change/image/upload", form field "userInfo" and the
//                JPEG as "file"
//
// Guarantees:
//  - Main thread only (the upload's completion excepted, as QVBaseRequest says).
//  - The face-order reply's "tradeInfo" values arrive AES-encrypted under the body key and
//    are decrypted here; a value that does not decrypt reads as empty.
//  - A face-result reply whose data is not an object leaves the parser's last item.
//  - Card and ID numbers and names are never logged.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"
#include "QVBindCards/Model/QVFaceSignUpPassby.h"

inline constexpr const char KQVChangeCardFaceOrderPath[] = "v1/bankCard/change/face/tradeNo";
inline constexpr const char KQVChangeCardFaceAuthPath[] = "v1/bankCard/change/face/auth";
inline constexpr const char KQVChangeCardImageUploadPath[] = "v1/bankCard/change/image/upload";

class QVChangeCardVerifyRequest : public QVBaseRequest {
  public:
    explicit QVChangeCardVerifyRequest(std::optional<std::string> cardNo)
        : cardNo_(cardNo.value_or("")) {}
    static std::shared_ptr<QVChangeCardVerifyRequest> initWithCardNo(
        std::optional<std::string> cardNo) {
        return std::make_shared<QVChangeCardVerifyRequest>(std::move(cardNo));
    }
    std::string requestUrl() const override { return KQVChangeCardFaceOrderPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string cardNo_;
};

// The face order of a reply's data; a reply without "tradeInfo" gives empty order fields.
QVFaceOrder changeCardFaceOrderFromData(const std::optional<nlohmann::json>& data);

class QVChangeCardFaceAuthRequest : public QVBaseRequest {
  public:
    explicit QVChangeCardFaceAuthRequest(std::optional<std::string> tradeNo)
        : tradeNo_(tradeNo.value_or("")) {}
    static std::shared_ptr<QVChangeCardFaceAuthRequest> initWithTradeNo(
        std::optional<std::string> tradeNo) {
        return std::make_shared<QVChangeCardFaceAuthRequest>(std::move(tradeNo));
    }
    std::string requestUrl() const override { return KQVChangeCardFaceAuthPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodPost; }
    std::optional<nlohmann::json> requestParameters() const override;

  private:
    std::string tradeNo_;
};

struct QVChangeCardFaceAuthItem {
    // 1: the change needs a photo review; anything else: it is done.
    std::uint64_t securityLevel = 0;
};

class QVChangeCardFaceAuthParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVChangeCardFaceAuthParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVChangeCardFaceAuthParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    std::shared_ptr<QVChangeCardFaceAuthItem> faceAuthItem() const { return faceAuthItem_; }

  private:
    std::shared_ptr<QVChangeCardFaceAuthItem> faceAuthItem_ =
        std::make_shared<QVChangeCardFaceAuthItem>();
};

// Only ever sent with startUploadImageDataRequest (a multipart POST whatever the method).
class QVChangeCardUploadImageRequest : public QVBaseRequest {
  public:
    explicit QVChangeCardUploadImageRequest(std::optional<std::string> userInfo)
        : userInfo_(userInfo.value_or("")) {}
    static std::shared_ptr<QVChangeCardUploadImageRequest> initWithUserInfo(
        std::optional<std::string> userInfo) {
        return std::make_shared<QVChangeCardUploadImageRequest>(std::move(userInfo));
    }
    std::string requestUrl() const override { return KQVChangeCardImageUploadPath; }
    std::optional<nlohmann::json> requestParameters() const override;
    const std::string& userInfo() const { return userInfo_; }

  private:
    std::string userInfo_;
};
