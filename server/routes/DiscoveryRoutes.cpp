/*
 * Answers requests for the discovery tab's page, its article list and the shake screen, mostly
 * with fixed content whose addresses are built on the request's origin. The page hands out an
 * operation id that the article list later compares with the same constant. Both lists are paged
 * by a cursor, but in opposite directions: events continue below the given id, articles after it.
 * The shake answer alone reads user data, the ledger's income for one day, so it is registered
 * with required authentication while the other two leave it optional. No handler stores anything.
 */
#include "server/routes/DiscoveryRoutes.h"

#include <algorithm>
#include <string>

#include "platform/foundation/Json.h"
#include "server/Ledger.h"
#include "server/Router.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {

namespace {

// Handed to the router as the connection type of eventPage/info; the handler itself does not read
// it.
constexpr long kDiscoveryEventPageType = 330;
constexpr long kDiscoveryOperationPageType = 317;
// The events the page lists, newest first: ids 1005 down to 1001.
constexpr std::int64_t kDiscoveryNewestEventId = 1005;
// Sets the lower end of the event loop together with the newest id: ids above 1005 - 5 = 1000 are
// listed. Changing either constant also shifts the cursors that return events.
constexpr std::int64_t kDiscoveryEventCount = 5;
// Articles of the media reports operation "1".
constexpr int kDiscoveryMediaReportCount = 45;
// Sent in the page's first "eventOperation" entry and expected back by discoveryOperationPage. It
// is text, so the comparison there is by characters, not by number.
constexpr const char kDiscoveryMediaOperationId[] = "1";

// The name comes without directory or extension: "banner1" becomes the origin followed by
// /home/img/banner1.png.
std::string discoveryPicture(const RequestContext& ctx, const char* name) {
    return ctx.origin + "/home/img/" + name + ".png";
}

// Same scheme as discoveryPicture, but under /home/page/ and with .html, so one name such as
// "banner1" can stand for both a picture and a page.
std::string discoveryPage(const RequestContext& ctx, const char* name) {
    return ctx.origin + "/home/page/" + name + ".html";
}

// Only "eventList" depends on the paging fields. The banners, activities, safeguards and
// operations are sent whole with each page, whatever the cursor.
Reply discoveryEventPage(RequestContext& ctx) {
    // A missing cursor becomes -1, which the loop treats as "from the newest".
    const std::int64_t start = ctx.integer("startIndex").value_or(-1);
    // A missing count gives 100 and a negative one becomes 0, which yields an empty list rather
    // than an error.
    const std::int64_t count = std::clamp<std::int64_t>(ctx.integer("count").value_or(100), 0, 100);
    nlohmann::json events = nlohmann::json::array();
    // Events older than the start (all for -1).
    for (std::int64_t id = kDiscoveryNewestEventId;
         id > kDiscoveryNewestEventId - kDiscoveryEventCount &&
         static_cast<std::int64_t>(events.size()) < count;
         --id) {
        // The cursor itself is left out, so a client can pass the last id it holds: start 1003
        // returns 1002 and 1001. Skipped events do not use up the count, since the loop condition
        // looks at the size of the list. A start of 0 is a real cursor and leaves nothing.
        if (start >= 0 && id >= start) continue;
        // Counted from the newest event, so id 1005 gives 1 and id 1001 gives 5.
        const auto n = std::to_string(kDiscoveryNewestEventId - id + 1);
        events.push_back({{"eventId", id},
                          {"eventTitle", "理财活动第" + n + "期"},
                          {"eventSummary", "活动期间完成投资即可领取奖励"},
                          {"imageUrl", discoveryPicture(ctx, "banner1")},
                          {"linkUrl", discoveryPage(ctx, "activity")},
                          {"jumpGoal", id == kDiscoveryNewestEventId ? 1 : 0}});
    }
    // Single-purpose lists are built with an explicit array() because nlohmann::json otherwise
    // decides between object and array from the shape of the braces. "eventSafeguard" starts empty
    // and is filled below.
    nlohmann::json data = {
        {"eventBanner",
         nlohmann::json::array({{{"imageUrl", discoveryPicture(ctx, "discoveryBanner1")},
                                 {"linkUrl", discoveryPage(ctx, "banner1")},
                                 {"jumpGoal", 0}},
                                {{"imageUrl", discoveryPicture(ctx, "discoveryBanner3")},
                                 {"linkUrl", discoveryPage(ctx, "banner3")},
                                 {"jumpGoal", 1}},
                                {{"imageUrl", discoveryPicture(ctx, "discoveryBanner")},
                                 {"linkUrl", ""},
                                 {"jumpGoal", 2}}})},
        {"hotActivityData",
         {{"moreActivityH5Url", discoveryPage(ctx, "activity")},
          {"hotActivityList",
           nlohmann::json::array({{{"imageUrl", discoveryPicture(ctx, "discoveryHotNewUser")},
                                   {"linkUrl", discoveryPage(ctx, "activity")},
                                   {"isShowHot", 1}},
                                  {{"imageUrl", discoveryPicture(ctx, "discoveryHotInvite")},
                                   {"linkUrl", discoveryPage(ctx, "invite")},
                                   {"isShowHot", 0}},
                                  {{"imageUrl", discoveryPicture(ctx, "discoveryHotGold")},
                                   {"linkUrl", discoveryPage(ctx, "gold")},
                                   {"isShowHot", 0}}})},
          {"eventOperate",
           {{"isShow", 1},
            {"imageUrl", discoveryPicture(ctx, "discoveryOperate")},
            {"linkUrl", discoveryPage(ctx, "operation")}}}}},
        {"eventSafeguard", nlohmann::json::array()},
        {"eventOperation",
         nlohmann::json::array({{{"title", "媒体报道"},
                                 {"redPointId", "m1"},
                                 {"imageUrl", discoveryPicture(ctx, "discoveryMedia")},
                                 {"linkUrl", ""},
                                 {"eventOperationId", kDiscoveryMediaOperationId},
                                 {"jumpGoal", 1}},
                                {{"title", "平台公告"},
                                 {"redPointId", "n1"},
                                 {"imageUrl", discoveryPicture(ctx, "discoveryNotice")},
                                 {"linkUrl", ""},
                                 {"eventOperationId", ""},
                                 {"jumpGoal", 2}},
                                {{"title", "信用卡还款"},
                                 {"redPointId", "c1"},
                                 {"imageUrl", discoveryPicture(ctx, "discoveryCreditCard")},
                                 {"linkUrl", ""},
                                 {"eventOperationId", ""},
                                 {"jumpGoal", 3}},
                                {{"title", "运营报告"},
                                 {"redPointId", "r1"},
                                 {"imageUrl", discoveryPicture(ctx, "discoveryReport")},
                                 {"linkUrl", discoveryPage(ctx, "notice")},
                                 {"eventOperationId", ""},
                                 {"jumpGoal", 0}}})},
        {"eventList", events}};
    // Each safeguard's picture carries its own name.
    const char* safeguards[][3] = {{"s1", "银行存管", "safeguardBank"},
                                   {"s2", "风控体系", "safeguardRisk"},
                                   {"s3", "信息安全", "safeguardData"},
                                   {"s4", "法律保障", "safeguardLaw"}};
    // The three columns are the id, the title and the picture name that discoveryPicture expands;
    // the link is the same for all four rows.
    for (const auto& s : safeguards)
        data["eventSafeguard"].push_back({{"safeguardId", s[0]},
                                          {"title", s[1]},
                                          {"imageUrl", discoveryPicture(ctx, s[2])},
                                          {"linkUrl", discoveryPage(ctx, "security1")},
                                          {"jumpGoal", 0}});
    return Reply::ok(data);
}

// An operation id other than the media one, or none at all, is answered with success and an empty
// list; its cursor is then not even parsed.
Reply discoveryOperationPage(RequestContext& ctx) {
    const std::string operationId = ctx.text("eventOperationId").value_or("");
    // Kept as text because the cursor is an article's "operationId", which is sent as a string.
    const std::string start = ctx.text("startIndex").value_or("-1");
    // A missing count gives 20, and larger requests are cut to 50.
    const std::int64_t count = std::clamp<std::int64_t>(ctx.integer("count").value_or(20), 0, 50);
    nlohmann::json list = nlohmann::json::array();
    if (operationId == kDiscoveryMediaOperationId) {
        // Articles 1..45 in order; a page starts after the article named by the cursor.
        int first = 1;
        if (start != "-1") {
            // std::stoi throws both for text without a leading number, the empty string included,
            // and for a number too large for int; either way the client gets a parameter error
            // instead of an exception leaving the handler.
            try {
                // The named article was already delivered, so the page begins one later: "20" with
                // a count of 20 gives articles 21 to 40, and "40" then gives 41 to 45.
                first = std::stoi(start) + 1;
            } catch (...) {
                return Reply::fail(-1, "参数错误");
            }
        }
        // Negative cursors are raised to the first article: "-5" gives -4 and therefore 1. A
        // cursor of "45" starts at 46, so the loop does not run and the empty list marks the end.
        for (int id = std::max(first, 1);
             id <= kDiscoveryMediaReportCount && static_cast<std::int64_t>(list.size()) < count;
             ++id) {
            const auto n = std::to_string(id);
            list.push_back({{"operationId", n},
                            {"imageUrl", discoveryPicture(ctx, "operation")},
                            {"linkUrl", discoveryPage(ctx, "notice")},
                            {"title", "媒体报道第" + n + "篇"},
                            {"description", "平台运营稳健，获得媒体关注。"},
                            {"source", "财经日报"},
                            {"date", "2026-12-01"}});
        }
    }
    return Reply::ok({{"operationList", list}});
}

// Dereferences the user id and the ledger without testing them, so it depends on the route being
// registered with Auth::Required.
Reply discoveryShake(RequestContext& ctx) {
    // The same date is passed as both ends of the range, which limits the income to that single
    // day.
    const std::string yesterday = chinaDate(ctx.nowMs, 1);
    const std::int64_t fen = ctx.ledger->incomeFen(*ctx.userId, yesterday, yesterday);
    // The client reads the number's text exactly; whole fen print as at most two decimals.
    const auto earnings = platform::Json::parse(fenText(fen)).value_or(nlohmann::json(0));
    // "yesterdayEarnings" goes out as a JSON number, not a string, because the amount's text was
    // parsed first; should parsing fail, 0 is sent.
    return Reply::ok({{"eventStatus", 1},
                      {"soundType", 1},
                      {"yesterdayIncomeTitle", "昨日收益"},
                      {"yesterdayEarnings", earnings},
                      {"eventTitle", "摇一摇有礼"},
                      {"eventDescription", "本月活动进行中，了解详情领取奖励"},
                      {"eventLinkUrl", discoveryPage(ctx, "activity")},
                      {"eventImgUrl", discoveryPicture(ctx, "gold")}});
}

}  // namespace

// Adds the routes to the router and keeps no reference to it.
void registerDiscoveryRoutes(Router& router) {
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "eventPage/info",
                .auth = Auth::Optional,
                .connectionType = kDiscoveryEventPageType,
                .handler = discoveryEventPage});
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "v4/loadOperationPage",
                .auth = Auth::Optional,
                .connectionType = kDiscoveryOperationPageType,
                .handler = discoveryOperationPage});
    // Leaves protocol and connection type out, so the route's defaults apply, unlike the two Old
    // routes above.
    router.add({.method = "GET",
                .path = "v1/operation/shake",
                .auth = Auth::Required,
                .handler = discoveryShake});
}

}  // namespace qvserver
