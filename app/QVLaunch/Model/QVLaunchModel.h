#pragma once
// The records of the launch-advert reply ("v1/operate/launch/info") and its request.
//
// Pure data; any thread. Records map from and to JSON by field name, so the keys of the
// reply and of the stored rows are the field names.

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "QVBaseLib/QVNetWork/QVBaseRequest.h"

struct QVLaunchListItem {
    std::optional<std::string> launchId;
    std::string imageUrl;
    std::int64_t startDate = 0;
    std::int64_t endDate = 0;
    std::int64_t duration = 0;
    std::int64_t jumpOverStatus = 0;

    static QVLaunchListItem fromJson(const nlohmann::json& json);
    nlohmann::json toJson() const;
    // The resize query of the current screen-size class, appended to imageUrl as it is.
    static std::string getImageUrlFormat();
};

struct QVLaunchBirthdayInfoItem {
    std::string userId;
    std::string birthdayDate;  // "MMdd"
    std::string birthdayLaunchDesc;
    std::int64_t duration = 0;
    std::int64_t jumpOverStatus = 0;

    static QVLaunchBirthdayInfoItem fromJson(const nlohmann::json& json);
    nlohmann::json toJson() const;
};

struct QVLaunchModel {
    std::vector<QVLaunchListItem> dayLaunchList;
    std::vector<QVLaunchListItem> monthLaunchList;
    std::optional<QVLaunchBirthdayInfoItem> birthdayInfo;

    static QVLaunchModel fromJson(const nlohmann::json& data);
};

// GET "v1/operate/launch/info", no parameters.
class QVLaunchReqeuest : public QVBaseRequest {
  public:
    std::string requestUrl() const override { return "v1/operate/launch/info"; }
};
