#pragma once
// The discovery page: older protocol "eventPage/info" (connection type 330), body
// "<user part>&startIndex=<id>&count=<n>&imageType=<scale + 1>&packageName=<bundle id>&
// <statistics>", and the records its reply fills: banners, hot activities with the optional
// operation banner, safeguards, platform-information entries and one page of events.
//
// The parser is the reused instance of the per-class cache. Each section of "data" is read
// on its own, in order: a list that is missing or not a list leaves the parser's previous
// list as it was, except the safeguards, which are then emptied; an element that is not an
// object gives no record. The hot-activity model and the operation item are read afresh
// from every "data" object (none when missing). Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QVBaseLib/QVJsonProtocol/QVJsonBuilder.h"
#include "QVBaseLib/QVJsonProtocol/QVJsonParser.h"
#include "QVBaseLib/QVNetworkLib/QVNetworkDefines.h"

inline constexpr QVConnectionType QVConnectionTypeDiscoveryEventPage = 330;
inline constexpr const char KQVDiscoveryEventPagePath[] = "eventPage/info";
// Events asked for per page.
inline constexpr long KQVDiscoveryEventPageCount = 100;

// One banner of the head.
struct QVDiscoveryBannerItem {
    std::string imageUrl;
    std::string linkUrl;
    // 0 the link, 1 the link after login, 2 the home tab, 3 the current-product page.
    std::uint64_t jumpGoal = 0;
    static std::shared_ptr<QVDiscoveryBannerItem> fromJSON(const nlohmann::json& json);
};

struct QVDiscoveryHotActivityListItem {
    std::string imageUrl;
    std::string linkUrl;
    // 1: the item carries the hot tag.
    std::int64_t isShowHot = 0;
    static std::shared_ptr<QVDiscoveryHotActivityListItem> fromJSON(const nlohmann::json& json);
};

struct QVDiscoveryHotActivityModel {
    std::string moreActivityH5Url;
    std::vector<std::shared_ptr<QVDiscoveryHotActivityListItem>> hotActivityList;
    static std::shared_ptr<QVDiscoveryHotActivityModel> fromJSON(const nlohmann::json& json);
};

// The operation banner row, shown only with isShow 1.
struct QVDiscoveryHotActivityOperationItem {
    std::int64_t isShow = 0;
    std::string imageUrl;
    std::string linkUrl;
    static std::shared_ptr<QVDiscoveryHotActivityOperationItem> fromJSON(
        const nlohmann::json& json);
};

struct QVDiscoverySafeguardItem {
    std::string imageUrl;
    std::string linkUrl;
    std::string safeguardId;
    std::string title;
    // 0 the link, 1 the link after login.
    std::uint64_t jumpGoal = 0;
    // Set by the parser on the last safeguard of the list: its tile has no right divider.
    bool isHiddenRightLine = false;
    static std::shared_ptr<QVDiscoverySafeguardItem> fromJSON(const nlohmann::json& json);
};

struct QVDiscoveryPlatformInfoListItem {
    std::string title;
    // The entry's new-content mark shows while this differs from the id last seen at its
    // position.
    std::string redPointId;
    std::string imageUrl;
    std::string linkUrl;
    std::string eventOperationId;
    // 0 the link, 1 the media reports list, 2 the announcements, 3 the credit-card list.
    std::uint64_t jumpGoal = 0;
    static std::shared_ptr<QVDiscoveryPlatformInfoListItem> fromJSON(const nlohmann::json& json);
};

// One event row.
struct QVDiscoveryItem {
    std::string imageUrl;
    std::string linkUrl;
    // The last event's id starts the next page.
    std::int64_t eventId = 0;
    std::string eventTitle;
    std::string eventSummary;
    // 0 the link, 1 the link after login.
    std::uint64_t jumpGoal = 0;
    static std::shared_ptr<QVDiscoveryItem> fromJSON(const nlohmann::json& json);
};

using QVDiscoveryBannerItemList = std::vector<std::shared_ptr<QVDiscoveryBannerItem>>;
using QVDiscoverySafeguardItemList = std::vector<std::shared_ptr<QVDiscoverySafeguardItem>>;
using QVDiscoveryPlatformInfoList = std::vector<std::shared_ptr<QVDiscoveryPlatformInfoListItem>>;
using QVDiscoveryItemList = std::vector<std::shared_ptr<QVDiscoveryItem>>;

// The image type the page asks for: the main screen's scale plus 1.
std::int64_t QVDiscoveryImageType();

class QVDiscoveryBuilder : public QVJsonBuilder {
  public:
    QVDiscoveryBuilder();
    static std::shared_ptr<QVDiscoveryBuilder> jsonBuilderWithSelfClass();
    using QVJsonBuilder::buildPostData;
    // startId -1 asks for the first page.
    void buildPostData(std::int64_t startId, long count);
};

class QVDiscoveryParser : public QVJsonParser {
  public:
    static std::shared_ptr<QVDiscoveryParser> jsonParserWithSelfClass();
    void parseData(const nlohmann::json& data) override;

    const QVDiscoveryBannerItemList& discoveryBannerItemList() const {
        return discoveryBannerItemList_;
    }
    const QVDiscoverySafeguardItemList& discoverySafeguardItemList() const {
        return discoverySafeguardItemList_;
    }
    const QVDiscoveryPlatformInfoList& discoveryPlatformList() const {
        return discoveryPlatformList_;
    }
    const QVDiscoveryItemList& discoveryItemList() const { return discoveryItemList_; }
    std::shared_ptr<QVDiscoveryHotActivityModel> hotActivityModel() const {
        return hotActivityModel_;
    }
    std::shared_ptr<QVDiscoveryHotActivityOperationItem> hotActivityOperationItem() const {
        return hotActivityOperationItem_;
    }

  private:
    QVDiscoveryBannerItemList discoveryBannerItemList_;
    QVDiscoverySafeguardItemList discoverySafeguardItemList_;
    QVDiscoveryPlatformInfoList discoveryPlatformList_;
    QVDiscoveryItemList discoveryItemList_;
    std::shared_ptr<QVDiscoveryHotActivityModel> hotActivityModel_;
    std::shared_ptr<QVDiscoveryHotActivityOperationItem> hotActivityOperationItem_;
};
