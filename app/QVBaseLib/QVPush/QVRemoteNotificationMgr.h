#pragma once
// Routes a push message to a screen by its "type": 1 a web page ("url"), 2 the add-rate
// buy page, 3 the home tab, 4 a dream plan ("businessId"); 2 and 4 only for a logged-in
// user. A message that arrives while the app is in use first asks in a dialog laid over
// the main frame ("立即查看" / "忽略").
//
// Main thread only. Keeps no state; each foreground message adds its own dialog.

#include <memory>
#include <nlohmann/json.hpp>

class QVDialogViewController;

class QVRemoteNotificationMgr : public std::enable_shared_from_this<QVRemoteNotificationMgr> {
  public:
    static std::shared_ptr<QVRemoteNotificationMgr> sharedInstance();

    // Routes at once; an empty message is ignored.
    void handleRemoteNotificationEvent(const nlohmann::json& userInfo);
    // A message received while active: type 1 (and 2, 4 for a logged-in user) shows the
    // dialog; anything else shows nothing.
    void handleRemoteNotificationEventInApplicationStateActive(const nlohmann::json& userInfo);
    // The dialog for the message, over the main frame.
    std::shared_ptr<QVDialogViewController>
    showRemoteNotificationDialogViewInApplicationStateActive(const nlohmann::json& userInfo);
};
