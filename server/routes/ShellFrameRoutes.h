#pragma once
// The main frame's endpoints: the red-dot status ("v3/loadRedDotStatus", older protocol,
// type 322), the tab-bar activity icon pack ("home/tab/activity", type 325) with the pack's
// zip archive served at "/h5/tabbar/<pack id>.zip" (made with zipCreate when the routes are
// registered), and the advert strip's own-site page "/extend/veveZoru/index.html".
//
// The answers come from the switchboard below, kept for the whole server; tests and the
// simulator change it with setShellFrameConfig (thread-safe).
//
// Packs served: "qvtabpack01" (the eight icons) and two that the app must refuse:
// "qvtabpackbad" (an entry named "../tab1_default.png") and "qvtabpackpart" (only the four
// normal icons, a pack that installs but leaves the built-in icons).

#include <string>

namespace qvserver {

class Router;

struct ShellFrameConfig {
    // Red-dot ids; the experience-gold id only goes to a signed-in user.
    std::string eventId = "event-20190101";
    std::string updateTagId = "plan-20190101";
    std::string announcementId = "announcement-20190101";
    std::string experienceGoldId = "gold-20190101";
    // The current icon pack; "" names none.
    std::string tabId = "qvtabpack01";
};

void setShellFrameConfig(const ShellFrameConfig& config);
ShellFrameConfig shellFrameConfig();

void registerShellFrameRoutes(Router& router);

}  // namespace qvserver
