// The launch adverts with their pictures, and the announcements.

#include "server/routes/ShellLaunchRoutes.h"

#include <cstdint>
#include <string>
#include <vector>

#include "server/Router.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {
namespace {

// The function-local static is built on the first call and starts with the defaults of
// ShellLaunchConfig. The setter, the getter and so both handlers share this one value.
GuardedValue<ShellLaunchConfig>& launchConfig() {
    static GuardedValue<ShellLaunchConfig> config;
    return config;
}

// ---- A plain one-colour PNG for the advert pictures.

std::string advertPng(const std::string& launchId) {
    // Colour from the id, so different adverts look different.
    const std::uint32_t rgb = crc32(launchId) & 0xFFFFFF;
    const int w = 30, h = 60;
    std::string raw;
    for (int y = 0; y < h; ++y) {
        // A PNG row starts with a filter byte, and 0 means the row is stored as it is. With 30
        // pixels of 3 bytes a row takes 91 bytes, so raw must end at 60 x 91 = 5460 bytes to match
        // the size given to pngFile.
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            // The casts keep the low eight bits, which gives red, green, blue: 0x123456 is written
            // as 12, 34, 56.
            raw.push_back(static_cast<char>(rgb >> 16));
            raw.push_back(static_cast<char>(rgb >> 8));
            raw.push_back(static_cast<char>(rgb));
        }
    }
    return pngFile(w, h, 2, raw);  // 8-bit RGB
}

// The picture path must stay the same as the one registerShellLaunchRoutes registers, or the app
// gets a dead imageUrl.
nlohmann::json advertJson(const ShellLaunchAdvert& advert, const std::string& origin) {
    return {{"launchId", advert.launchId},
            {"imageUrl", origin + "/h5/launch/" + advert.launchId + ".png"},
            {"startDate", advert.startDate},
            {"endDate", advert.endDate},
            {"duration", advert.duration},
            {"jumpOverStatus", advert.jumpOverStatus}};
}

// Works on one copy of the config, so the lists and the birthday of a reply belong together even
// if a test changes the config meanwhile. A guest, or an empty birthdayDate, gets a reply without
// the birthdayInfo key.
Reply launchInfo(RequestContext& ctx) {
    const ShellLaunchConfig config = shellLaunchConfig();
    nlohmann::json day = nlohmann::json::array(), month = nlohmann::json::array();
    for (const auto& advert : config.dayLaunchList) day.push_back(advertJson(advert, ctx.origin));
    for (const auto& advert : config.monthLaunchList)
        month.push_back(advertJson(advert, ctx.origin));
    nlohmann::json data = {{"dayLaunchList", day}, {"monthLaunchList", month}};
    if (ctx.userId && !config.birthdayDate.empty())
        data["birthdayInfo"] = {{"birthdayDate", config.birthdayDate},
                                {"birthdayLaunchDesc", config.birthdayLaunchDesc},
                                {"duration", 3},
                                {"jumpOverStatus", 1}};
    return Reply::ok(std::move(data));
}

// Builds a notice from its index alone, so paging needs no stored list. Ids fall as the index
// rises: index 0 is "1000", the newest and the sticky one, and index 24 is "976", dated 24 days
// before nowMs.
nlohmann::json announcement(int index, std::int64_t nowMs) {
    const std::string id = std::to_string(1000 - index);
    nlohmann::json item = {{"type", 1},
                           {"announcementId", id},
                           {"noticeId", 5000 - index},
                           {"topTitle", "平台公告"},
                           {"title", "公告 " + id},
                           {"content", "关于平台服务升级的第 " + id + " 号公告。"},
                           {"headImageUrl", ""},
                           {"nameAndPosition", "王敏 · 运营总监"},
                           {"time", nowMs - static_cast<std::int64_t>(index) * 86400000LL},
                           {"stickStatus", index == 0 ? 1 : 0}};
    // Every third notice has no link.
    item["url"] = index % 3 == 2 ? "" : "/h5/notice/" + id + ".html";
    return item;
}

Reply announcements(RequestContext& ctx) {
    const ShellLaunchConfig config = shellLaunchConfig();
    const std::string start = ctx.text("startIndex").value_or("");
    std::int64_t count = ctx.integer("count").value_or(20);
    // A count outside 1 to 100 falls back to 20 rather than to the nearest limit, so 0, -5 and 101
    // all give 20.
    if (count <= 0 || count > 100) count = 20;
    int first = 0;
    if (!start.empty()) {
        // An id that matches no notice leaves first at the end of the list, so the page comes back
        // empty instead of starting over. For "996", index 4, first becomes 5 and the page begins
        // with "995".
        first = config.announcementCount;
        for (int i = 0; i < config.announcementCount; ++i)
            if (announcement(i, 0)["announcementId"] == start) first = i + 1;
    }
    nlohmann::json list = nlohmann::json::array();
    for (int i = first;
         i < config.announcementCount && list.size() < static_cast<std::size_t>(count); ++i) {
        auto item = announcement(i, ctx.nowMs);
        if (!item["url"].get<std::string>().empty())
            item["url"] = ctx.origin + item["url"].get<std::string>();
        list.push_back(std::move(item));
    }
    return Reply::ok({{"listData", list}});
}

}  // namespace

void setShellLaunchConfig(const ShellLaunchConfig& config) { launchConfig().set(config); }

ShellLaunchConfig shellLaunchConfig() { return launchConfig().get(); }

void registerShellLaunchRoutes(Router& router) {
    router.add({.path = "v1/operate/launch/info", .auth = Auth::Optional, .handler = launchInfo});
    router.add({.path = "v1/notification/announcements",
                .auth = Auth::Optional,
                .handler = announcements});
    // Pictures and notice pages are made once, from the config as it stands here. Adverts or a
    // larger announcementCount set afterwards add no content.
    const ShellLaunchConfig config = shellLaunchConfig();
    std::vector<std::string> ids = {"day01", "day02", "day03", "month01", "month02"};
    for (const auto& a : config.dayLaunchList) ids.push_back(a.launchId);
    for (const auto& a : config.monthLaunchList) ids.push_back(a.launchId);
    // The build draws the standing adverts; one a test names itself gets a plain picture.
    for (const auto& id : ids)
        router.addContent("/h5/launch/" + id + ".png",
                          {"image/png", servedPicture("h5/launch/" + id + ".png", advertPng(id))});
    // The ids repeat the 1000 - index rule of announcement(), which the links depend on.
    for (int i = 0; i < config.announcementCount; ++i) {
        const std::string id = std::to_string(1000 - i);
        router.addContent(
            "/h5/notice/" + id + ".html",
            {"text/html; charset=utf-8",
             "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>平台公告</title>"
             "</head><body><h1>公告 " +
                 id + "</h1><p>平台服务升级说明。</p></body></html>"});
    }
}

}  // namespace qvserver
