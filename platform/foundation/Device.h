#pragma once
// The phone itself: its model name and system version, and the notification types the
// user currently allows for the app (set in the system settings, outside the app).
//
// Guarantees:
//  - Thread-safe; values are plain copies. Defaults: model "iPhone", system "11.2",
//    notification types badge | sound | alert (7).
//  - Tests and the simulator set them; reset() restores the defaults.

#include <mutex>
#include <string>

namespace platform {

// Bit mask of allowed user-notification types: badge 1, sound 2, alert 4; 0 is none.
enum UserNotificationType : int {
    UserNotificationTypeNone = 0,
    UserNotificationTypeBadge = 1,
    UserNotificationTypeSound = 2,
    UserNotificationTypeAlert = 4,
};

class Device {
  public:
    static Device& currentDevice();

    std::string model() const;          // "iPhone"
    std::string systemName() const;     // "iOS"
    std::string systemVersion() const;  // "11.2"
    int allowedNotificationTypes() const;

    void setModel(const std::string& model);
    void setSystemVersion(const std::string& version);
    void setAllowedNotificationTypes(int types);
    void reset();

  private:
    Device() = default;
    mutable std::mutex mutex_;
    std::string model_ = "iPhone";
    std::string systemVersion_ = "11.2";
    int notificationTypes_ =
        UserNotificationTypeBadge | UserNotificationTypeSound | UserNotificationTypeAlert;
};

}  // namespace platform
