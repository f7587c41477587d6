#pragma once
// The two requests of a graphic captcha (older protocol): the identifier
// ("v3/captcha/getOpenId", type 197) and the picture of an identifier
// ("v4/captcha/getCode", type 198), with their reply parsers.
//
// Builders and parsers are one reused instance per class. A parser keeps its field when a
// later reply lacks it (the picture parser keeps the previous picture). Main thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "platform/media/Image.h"

inline constexpr const char KQVGetOpenIdPath[] = "v3/captcha/getOpenId";
inline constexpr const char KQVGetCodePath[] = "v4/captcha/getCode";

class QVGetOpenIdBuilder : public QVJsonBuilder {
  public:
    QVGetOpenIdBuilder();
    static std::shared_ptr<QVGetOpenIdBuilder> jsonBuilderWithSelfClass();

    // The session fragment (empty user id and token when logged out), the package and the
    // statistics.
    void buildPostData() override;
};

class QVGetCodeBuilder : public QVJsonBuilder {
  public:
    QVGetCodeBuilder();
    static std::shared_ptr<QVGetCodeBuilder> jsonBuilderWithSelfClass();

    // As the identifier request, followed by the identifier.
    void buildPostDataWithOpenId(const std::string& openId);
};

class QVGetOpenIdParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVGetOpenIdParser> jsonParserWithSelfClass();
    // "openId", the empty string when missing.
    void parseData(const nlohmann::json& data) override;

    const std::string& openId() const { return openId_; }

  private:
    std::string openId_;
};

class QVGetCodeParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVGetCodeParser> jsonParserWithSelfClass();
    // "imageData": Base64 of the picture; an empty or missing value keeps the earlier
    // picture, undecodable text gives no picture.
    void parseData(const nlohmann::json& data) override;

    const platform::media::ImagePtr& authCodeImage() const { return authCodeImage_; }

  private:
    platform::media::ImagePtr authCodeImage_;
};
