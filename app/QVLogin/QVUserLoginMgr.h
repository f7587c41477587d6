#pragma once
// The session manager of the login flow. For now only the part the base library relies
// on: the server's "kicked offline" codes end the session.
//
// Threading and ordering (main thread):
//  - The shared instance observes KQVNetworkAbnormalNotification from its creation on.
//  - For "errorCode" -101 or -20401 it logs the user out at once (unless a manager alert
//    is showing) and, one short moment later on the main loop, shows "登录提示" with the
//    server's message and the single button "确定" on the root stack's top screen.

#include <string>

#include "platform/foundation/NotificationCenter.h"

// The short moment between the logout and its alert, in seconds.
inline constexpr double KQVKickOfflineAlertDelay = 0.5;

class QVUserLoginMgr {
  public:
    static QVUserLoginMgr& sharedInstance();

    void handleNetworkAbnormalNotification(const platform::Notification& notification);
    void handleKickOfflineEvent(const std::string& message);
    // Clears the session (file included) and the per-user in-memory state.
    void handleUserExitLoginEvent();

  private:
    QVUserLoginMgr();
    platform::ObserverToken abnormalObserver_;
};
