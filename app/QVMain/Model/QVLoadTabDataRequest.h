#pragma once
// The tab-icon pack request ("home/tab/activity", older protocol, connection type 325): the
// id of the current activity icon pack and where its zip archive is downloaded from.
// Builder and parser are reused per class through QVCacheMgr. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"

inline constexpr QVConnectionType KQVLoadTabDataConnectionType = 325;

class QVLoadTabDataBuilder : public QVJsonBuilder {
  public:
    QVLoadTabDataBuilder();
    static std::shared_ptr<QVLoadTabDataBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVLoadTabDataBuilder>();
    }
    // "<session>&packageName=<bundle id>&<statistics>&imageType=<screen scale + 1>".
    void buildPostData() override;
};

class QVLoadTabDataParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVLoadTabDataParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVLoadTabDataParser>();
    }
    void parseData(const nlohmann::json& data) override;
    void clearData();

    // Empty when no pack is to be shown.
    const std::optional<std::string>& tabId() const { return tabId_; }
    const std::optional<std::string>& tabImageDownloadUrl() const { return tabImageDownloadUrl_; }

  private:
    std::optional<std::string> tabId_;
    std::optional<std::string> tabImageDownloadUrl_;
};
