#pragma once
// The notice of the layer reply ("notificationInfo"). The layer queue's parser owns one
// record and refills it in place with every reply; the notification manager holds the very
// same object. Main thread only.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

struct QVPopupNotificationInfo {
    std::int64_t showStatus = 0;                // "showStatus": 1 shows the notice
    std::optional<std::string> notificationId;  // "notificationId"; empty: nothing to show
    std::uint64_t notificationType = 0;         // 1 web page, 2 picture, 3 full-screen picture
    std::optional<std::string> h5Url;           // "loadLinkUrl"
    std::optional<std::string> imageUrl;        // "imageUrl"
    std::optional<std::string> linkUrl;         // "jumpLinkUrl"
    std::uint64_t jumpType = 0;                 // 1 announcements, 3 discovery, 4 linkUrl
    double serverTime = 0;                      // not filled by the reply

    // Strings to none, numbers to 0.
    void clearData();
    // Fills every field from the object (safe getters: missing or mistyped keys give none or
    // 0, numbers sent as text are converted); anything but an object leaves the defaults.
    void setData(const nlohmann::json& notificationInfo);
};
