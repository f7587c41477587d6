#pragma once
// The launch cover's and the announcements' endpoints (new protocol, GET):
//  - "v1/operate/launch/info": the day and month advert lists and, for a signed-in user, the
//    birthday cover; each advert's picture is served at "/h5/launch/<advert id>.png" (the
//    app appends a resize query, which the server ignores).
//  - "v1/notification/announcements": pages of "count" announcements after the one whose
//    announcementId is "startIndex" ("" for the first page).
//
// The answers come from the switchboard below; tests and the simulator change it with
// setShellLaunchConfig (thread-safe). Pictures exist for the advert ids of the default lists
// and for any id passed through setShellLaunchConfig before the server starts serving them.

#include <cstdint>
#include <string>
#include <vector>

namespace qvserver {

class Router;

struct ShellLaunchAdvert {
    std::string launchId;
    std::int64_t startDate = 0;  // ms since 1970
    std::int64_t endDate = 0;
    std::int64_t duration = 3;
    std::int64_t jumpOverStatus = 1;
};

struct ShellLaunchConfig {
    std::vector<ShellLaunchAdvert> dayLaunchList = {{"day01", 0, 4102444800000LL, 3, 1}};
    std::vector<ShellLaunchAdvert> monthLaunchList = {{"month01", 0, 4102444800000LL, 4, 0}};
    // "MMdd"; empty sends no birthday info.
    std::string birthdayDate = "0315";
    std::string birthdayLaunchDesc = "亲爱的用户，生日快乐##愿你的每一天都闪闪发光";
    // Announcements served (newest first).
    int announcementCount = 25;
};

void setShellLaunchConfig(const ShellLaunchConfig& config);
ShellLaunchConfig shellLaunchConfig();

void registerShellLaunchRoutes(Router& router);

}  // namespace qvserver
