#pragma once
// The start-up and lifecycle steps of the app, as class operations called each from one
// application callback. It is never instantiated and keeps no state.
//
// Ordering and threading:
//  - Synchronous start (main thread, inside the launch callback): navigation-bar look,
//    the new protocol's base URL and statistics header, analytics client, the deferred
//    start queued on the global queue, website data cleared, launch options to deep links,
//    device fingerprint, push set-up, quick actions when the screen has force touch.
//  - Deferred start (global queue, once; may overlap the after-visible start): WeChat
//    registration, share platforms, the chat client, then the own analytics collector and
//    the config center, which hand older-protocol requests to the dispatcher and therefore
//    go through the main queue, and last the server-status handler.
//  - After the window is visible (main thread): lock screen, guide, launch cover with the
//    red-dot request, pop-up layers, tab-bar activity icons, the new user's first-step key.
//  - Background, foreground and termination: see each operation. Each step runs whether or
//    not an earlier one did anything; start-up reports nothing to the user.
//
// The steps owned by other parts of the app are reached through QVApplicationSteps.

#include <nlohmann/json.hpp>

#include "platform/ui/Application.h"

// State key: a logged-in user's first step of the new-user guide.
inline constexpr const char KQVNewUserTransformFirstStepKey[] = "KQVNewUserTransformFirstStepKey";

class QVApplication {
  public:
    QVApplication() = delete;

    static void handleAppStartEventWithApplication(platform::ui::Application& application,
                                                   const nlohmann::json& Options);
    static void handleAsynchronousInitConfigEvent();
    static void handleAppStartEventWithAfterWindowIsVisibleEvent();
    static void handleAppEnterBackgroundEvent();
    static void handleAppEnterForegroundEvent();
    static void handleAppWillTerminateEvent();
};
