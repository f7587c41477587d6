#pragma once
// The media reports of one operation: older protocol "v4/loadOperationPage" (connection
// type 317), body "<user part>&eventOperationId=<id>&startIndex=<cursor>&count=<n>&
// <statistics>&packageName=<bundle id>", 20 articles a page; the cursor is "-1" for the
// first page, else the last shown article's operationId.
//
// The parser is the reused instance of the per-class cache; the cache empties it each time
// it hands it out, so every reply is read into an empty list. Main thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"

inline constexpr QVConnectionType QVConnectionTypeLoadOperationPage = 317;
inline constexpr const char KQVLoadOperationPagePath[] = "v4/loadOperationPage";
inline constexpr long KQVMediaReportsPageCount = 20;

// The list's element type marker.
class QVDiscoveryOperationInfoProtocol {
  public:
    virtual ~QVDiscoveryOperationInfoProtocol() = default;
};

// One article; every field as the reply gives it ("" when missing).
struct QVDiscoveryOperationInfo : QVDiscoveryOperationInfoProtocol {
    std::string operationId;
    std::string imageUrl;
    std::string linkUrl;
    std::string title;
    std::string summary;  // "description"
    std::string source;
    std::string date;
    static std::shared_ptr<QVDiscoveryOperationInfo> fromJSON(const nlohmann::json& json);
};
using QVDiscoveryOperationInfoList = std::vector<std::shared_ptr<QVDiscoveryOperationInfo>>;

class QVLoadOperationPageBuilder : public QVJsonBuilder {
  public:
    QVLoadOperationPageBuilder();
    static std::shared_ptr<QVLoadOperationPageBuilder> jsonBuilderWithSelfClass();
    using QVJsonBuilder::buildPostData;
    void buildPostData(const std::string& eventOperationId, const std::string& startIndex,
                       long count);
};

class QVLoadOperationPageParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVLoadOperationPageParser> jsonParserWithSelfClass();
    void parseData(const nlohmann::json& data) override;
    void clearData();
    const QVDiscoveryOperationInfoList& operationList() const { return operationList_; }

  private:
    QVDiscoveryOperationInfoList operationList_;
};
