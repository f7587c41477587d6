/*
 * Carries one page of notices from request to screen: the request names a start and a count, the
 * parser turns the reply into shared items, and the list and its cells use those same items, so a
 * change to isRead is seen by both.
 */
#pragma once
// The announcement list request ("v1/notification/announcements", GET, "startIndex" and
// "count"), one announcement record and the reply parser (reused through QVCacheMgr).
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseParser.h"
#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

struct QVAnnouncementItem {
    std::int64_t announcementItemType = 0;
    // Paging cursor: the list sends the last row's value as the next startIndex.
    std::string announcementId;
    // Key of the read marks in QVAnnouncementMgr, distinct from announcementId.
    std::string noticeId;
    std::string topTitle;
    std::string title;
    std::string content;
    std::string url;
    std::string headImageUrl;
    std::string nameAndPosition;
    std::string time;  // "yyyy-MM-dd HH:mm", device time zone
    // The cell treats 1 as pinned and any other value as not.
    std::int64_t stickStatus = 0;
    // Not taken from the reply; the parser and the list screen set it.
    bool isRead = false;
    nlohmann::json jsonDictionary;

    void setJsonDictionary(const nlohmann::json& json);
};

class QVLoadAnnouncementsRequest : public QVBaseRequest {
  public:
    QVLoadAnnouncementsRequest(std::string startIndex, std::int64_t count)
        : startIndex_(std::move(startIndex)), count_(count) {}
    static std::shared_ptr<QVLoadAnnouncementsRequest> initWithStartIndex(std::string startIndex,
                                                                          std::int64_t count) {
        return std::make_shared<QVLoadAnnouncementsRequest>(std::move(startIndex), count);
    }
    std::string requestUrl() const override { return "v1/notification/announcements"; }
    std::optional<nlohmann::json> requestParameters() const override {
        // The nested pairs become a JSON object, with startIndex as text (empty for the first
        // page) and count as a number.
        return nlohmann::json{{"startIndex", startIndex_}, {"count", count_}};
    }

  private:
    std::string startIndex_;
    std::int64_t count_;
};

class QVAnnouncementsJsonParser : public QVBaseParser {
  public:
    static std::shared_ptr<QVAnnouncementsJsonParser> jsonParserWithSelfClass() {
        return jsonParserWithClass<QVAnnouncementsJsonParser>();
    }
    void parseData(const std::optional<nlohmann::json>& data) override;
    // A reference into the reused parser: the next parseData empties it, so copy the list to keep
    // it.
    const std::vector<std::shared_ptr<QVAnnouncementItem>>& announcementlist() const {
        return announcementlist_;
    }

  private:
    std::vector<std::shared_ptr<QVAnnouncementItem>> announcementlist_;
};
