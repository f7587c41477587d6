#pragma once
// The page script of the web container: the request that fetches a script by id
// ("v1/resource/creditCard/js", new protocol, GET) and its reply reader. The script comes
// AES-128-CBC encrypted and Base64-encoded under "data"."encryptCode"; reading the item's
// script decrypts it. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

inline constexpr const char KQVWebviewLoadJsPath[] = "v1/resource/creditCard/js";

class QVWebviewLoadJsRequest : public QVBaseRequest {
  public:
    explicit QVWebviewLoadJsRequest(std::string jsId) : jsId_(std::move(jsId)) {}
    static std::shared_ptr<QVWebviewLoadJsRequest> initWithJsId(std::string jsId) {
        return std::make_shared<QVWebviewLoadJsRequest>(std::move(jsId));
    }
    std::string requestUrl() const override { return KQVWebviewLoadJsPath; }
    QVRequestMethod requestMethod() const override { return QVRequestMethodGet; }
    std::optional<nlohmann::json> requestParameters() const override {
        return nlohmann::json{{"jsId", jsId_}};
    }

  private:
    std::string jsId_;
};

struct QVWebViewLoadJsItem {
    std::string encryptCode;  // as received
    // The decrypted script; none when it does not decrypt.
    std::optional<std::string> script() const;
};

class QVWebViewLoadJsParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVWebViewLoadJsParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVWebViewLoadJsParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    void clearData() { loadJsItem_.reset(); }
    std::shared_ptr<QVWebViewLoadJsItem> loadJsItem() const { return loadJsItem_; }

  private:
    std::shared_ptr<QVWebViewLoadJsItem> loadJsItem_;
};

// The digest a page names for its script: MD5 (upper-case hex) of the script's UTF-8 bytes
// in Base64 followed by the web-script salt.
std::string QVWebScriptDigest(const std::string& script);
