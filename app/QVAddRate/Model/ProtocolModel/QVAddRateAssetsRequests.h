#pragma once
// The older-protocol requests of the add-rate holdings and an investment's detail:
//  - "v3/loadAddRateAssets" (connection type 169): one page of a holdings list;
//  - "v4/loadAddRateInvestmentDetail" (connection type 170): one investment.
// Builders and parsers are the reused instances of the per-class cache. Values the body
// takes from outside (cursor, investment id) are form-escaped. Main thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QVAddRate/Model/QVAddRateAssetsItem.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"

inline constexpr QVConnectionType QVConnectionTypeLoadAddRateAssets = 169;
inline constexpr QVConnectionType QVConnectionTypeLoadAddRateDetail = 170;
inline constexpr const char KQVLoadAddRateAssetsPath[] = "v3/loadAddRateAssets";
inline constexpr const char KQVLoadAddRateDetailPath[] = "v4/loadAddRateInvestmentDetail";

class QVAddRateAssetsBuilder : public QVJsonBuilder {
  public:
    QVAddRateAssetsBuilder();
    static std::shared_ptr<QVAddRateAssetsBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVAddRateAssetsBuilder>();
    }
    // "%@&dataType=%ld&startIndex=%@&count=%ld&packageName=%@&%@": the user fields, the data
    // type (1 holding, 2 matured), the cursor ("" for the first page), the count, the
    // package name and the statistics.
    void buildPostData(const std::string& startIndex, long count, long dataType);
    using QVJsonBuilder::buildPostData;
};

class QVAddRateAssetsParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVAddRateAssetsParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVAddRateAssetsParser>();
    }
    // A fresh list from "addRateAssetsList": object entries only, in order.
    void parseData(const nlohmann::json& data) override;
    void clearData() { itemList_.clear(); }
    const std::vector<std::shared_ptr<QVAddRateAssetsItem>>& itemList() const { return itemList_; }

  private:
    std::vector<std::shared_ptr<QVAddRateAssetsItem>> itemList_;
};

class QVAddRateDetailBuilder : public QVJsonBuilder {
  public:
    QVAddRateDetailBuilder();
    static std::shared_ptr<QVAddRateDetailBuilder> jsonBuilderWithSelfClass() {
        return jsonBuilderWithClass<QVAddRateDetailBuilder>();
    }
    // "%@&&addRateId=%@&packageName=%@&%@" (the doubled "&" is the server's format).
    void buildPostData(const std::string& addRateId);
    using QVJsonBuilder::buildPostData;
};

// Reads one investment. The header and progress records live as long as the parser and
// are refilled field by field (a reply without "progressInfo" keeps the last progress);
// the information rows are new for every reply.
class QVAddRateDetailParser : public QVJsonParser {
  public:
    QVAddRateDetailParser();
    static std::shared_ptr<QVAddRateDetailParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVAddRateDetailParser>();
    }
    void parseData(const nlohmann::json& data) override;

    std::shared_ptr<QVAddRateDetailHeaderItem> headerItem() const { return headerItem_; }
    const std::vector<std::shared_ptr<QVAddRateDetailInfoItem>>& infoItemList() const {
        return infoItemList_;
    }
    std::shared_ptr<QVAddRateDetailProgressItem> progressItem() const { return progressItem_; }
    // Whether the last reply held a "progressInfo" object.
    bool hasProgressInfo() const { return hasProgressInfo_; }
    const std::string& investProtocolUrl() const { return investProtocolUrl_; }
    std::int64_t isShowInvest() const { return isShowInvest_; }

  private:
    std::shared_ptr<QVAddRateDetailHeaderItem> headerItem_;
    std::vector<std::shared_ptr<QVAddRateDetailInfoItem>> infoItemList_;
    std::shared_ptr<QVAddRateDetailProgressItem> progressItem_;
    bool hasProgressInfo_ = false;
    std::string investProtocolUrl_;
    std::int64_t isShowInvest_ = 0;
};
