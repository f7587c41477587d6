#pragma once
// The current product's leaderboard: its request ("v1/project/leaderboard", GET), the
// reused parser and its records.
//
// The parser is one instance per process (the parser cache), shared by both tabs of the
// ranking page; each tab keeps its own header record, chosen by isLeft.
// Main thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

// The request's dataType and the page's tab.
enum QVRankingListType : long {
    QVRankingListTypeYesterday = 1,   // the left tab
    QVRankingListTypeAccumulate = 2,  // the right tab
};

inline constexpr long KQVRankingListPageCount = 20;

// The logged-in user's own row above the list.
struct QVRankHeaderInfo {
    std::string headImageUrl;
    std::vector<std::string> leaderboardDescription;
    std::string rankingDescription;
    std::string rankingSubDescription;
};

class QVLoadRankingListInfoProtocal {
  public:
    virtual ~QVLoadRankingListInfoProtocal() = default;
};

// One row. leaderboardId is the row's position counted from 0 and the paging cursor.
struct QVLoadRankingListInfo : QVLoadRankingListInfoProtocal {
    std::string leaderboardId;
    std::string userMobile;         // masked for display (QVSecondDetailsFormat)
    std::string leaderboardAmount;  // yuan, as sent
};

class QVLoadRankingListRequest : public QVBaseRequest {
  public:
    // Keeps the cursor only when given, count and type only when not 0.
    static std::shared_ptr<QVLoadRankingListRequest> initWithStartIndex(
        std::optional<std::string> startIndex, int count, QVRankingListType dataType);

    std::string requestUrl() const override { return "v1/project/leaderboard"; }
    std::optional<nlohmann::json> requestParameters() const override;

    const std::optional<std::string>& startIndex() const { return startIndex_; }
    int count() const { return count_; }
    long dataType() const { return dataType_; }

  private:
    std::optional<std::string> startIndex_;
    int count_ = 0;
    long dataType_ = 0;
};

class QVLoadRankingListParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVLoadRankingListParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVLoadRankingListParser>();
    }

    void parseData(const std::optional<nlohmann::json>& data) override;

    bool isLeft() const { return isLeft_; }
    void setIsLeft(bool v) { isLeft_ = v; }
    // The header record of the tab isLeft names.
    std::shared_ptr<QVRankHeaderInfo> headerInfo() const {
        return isLeft_ ? leftRankHeaderInfo_ : rankHeaderInfo_;
    }
    std::shared_ptr<QVRankHeaderInfo> leftRankHeaderInfo() const { return leftRankHeaderInfo_; }
    std::shared_ptr<QVRankHeaderInfo> rankHeaderInfo() const { return rankHeaderInfo_; }
    const std::vector<std::shared_ptr<QVLoadRankingListInfo>>& listData() const {
        return listData_;
    }

  private:
    bool isLeft_ = false;
    std::shared_ptr<QVRankHeaderInfo> leftRankHeaderInfo_ = std::make_shared<QVRankHeaderInfo>();
    std::shared_ptr<QVRankHeaderInfo> rankHeaderInfo_ = std::make_shared<QVRankHeaderInfo>();
    std::vector<std::shared_ptr<QVLoadRankingListInfo>> listData_;
};
