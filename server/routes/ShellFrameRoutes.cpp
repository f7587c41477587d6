// The main frame's red dots, its activity icon pack and the advert strip's page.

#include "server/routes/ShellFrameRoutes.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/Zip.h"
#include "server/Router.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {
namespace {

// One configuration for the whole process, shared by every router, unlike state kept per server.
GuardedValue<ShellFrameConfig>& frameConfig() {
    static GuardedValue<ShellFrameConfig> config;
    return config;
}

// A size × size RGBA icon: a ring in the colour, filled when selected, with `bars` short
// bars inside so the four tabs differ.
std::string iconPng(int size, std::uint32_t rgb, bool selected, int bars) {
    std::string raw;
    // Radii are measured from the pixel grid's centre: for 50 px the centre is 24.5, the outer
    // radius 22.5 and the inner 16.5.
    const double c = (size - 1) / 2.0, outer = size * 0.45, inner = size * 0.33;
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c);
            bool on = d <= outer && (selected || d >= inner);
            const double barWidth = size * 0.08, gap = size * 0.06;
            // Bars and the gaps between them, centred as one block. At 50 px a bar is 4 wide and a
            // gap 3, so four bars take 4 × 4 + 3 × 3 = 25 and start at x = 12.
            const double barsWidth = bars * barWidth + (bars - 1) * gap;
            const double left = c - barsWidth / 2;
            if (d < inner && y > c - size * 0.15 && y < c + size * 0.15 && x >= left &&
                x < left + barsWidth) {
                // Position within one bar-plus-gap period of 7 px: offsets 0 to 3 are bar, 4 to 6
                // are gap. Bars are coloured in an unselected icon and cut out as transparent in a
                // selected one, where the disc around them is already filled.
                const double within = std::fmod(x - left, barWidth + gap);
                if (within < barWidth) on = !selected;
            }
            // Pixels that are off are written as zero in all four channels, so the background is
            // fully transparent.
            const std::uint32_t colour = on ? rgb : 0;
            raw.push_back(static_cast<char>((colour >> 16) & 0xFF));
            raw.push_back(static_cast<char>((colour >> 8) & 0xFF));
            raw.push_back(static_cast<char>(colour & 0xFF));
            raw.push_back(static_cast<char>(on ? 0xFF : 0));
        }
    }
    // Each row of raw is one filter byte plus four bytes per pixel, 201 bytes at 50 px; a change
    // to the pixel layout has to keep this in step.
    return pngFile(static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size), 6, raw);
}

// The pack's eight icons (50 px: 25 points at the 2× scale the app asks for).
std::vector<std::pair<std::string, std::string>> packEntries() {
    // The order matters: the four default icons come first, then the four pressed ones.
    // registerShellFrameRoutes renames entry 0 and cuts the list after entry 4.
    std::vector<std::pair<std::string, std::string>> entries;
    for (int tab = 1; tab <= 4; ++tab) {
        const std::string name = "tab" + std::to_string(tab) + "_default.png";
        entries.emplace_back(name,
                             servedPicture("h5/tabbar/" + name, iconPng(50, 0x8A8A8A, false, tab)));
    }
    for (int tab = 1; tab <= 4; ++tab) {
        const std::string name = "tab" + std::to_string(tab) + "_press.png";
        entries.emplace_back(name,
                             servedPicture("h5/tabbar/" + name, iconPng(50, 0xD0312D, true, tab)));
    }
    return entries;
}

// Builds the archive through a temporary file, since zipCreate writes to a path, and returns its
// bytes. Any failure gives an empty string.
std::string zipBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The UUID keeps servers starting at the same time from writing to the same file.
    const fs::path path =
        fs::temp_directory_path(ec) / ("qv-tabpack-" + platform::UUID::UUIDString() + ".zip");
    if (ec || !platform::zipCreate(path, entries).ok()) return {};
    auto bytes = platform::FileUtil::readFile(path.string());
    // The error-code overload does not throw, so a failed removal still returns the bytes already
    // read.
    fs::remove(path, ec);
    return bytes.value_or("");
}

constexpr const char* kAdvertPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>橙木舟 · 精选活动</title></head>
<body><h1>精选活动</h1><p>新用户专享加息，稳健理财从这里开始。</p>
<p><a href="/extend/veveZoru/index.html">刷新活动</a></p></body></html>
)";

Reply loadRedDotStatus(RequestContext& ctx) {
    ShellFrameConfig config = shellFrameConfig();
    nlohmann::json data = {{"event", {{"eventId", config.eventId}}},
                           {"plan", {{"updateTagId", config.updateTagId}}},
                           {"announcement", {{"announcementId", config.announcementId}}}};
    // The account dot is sent only for a signed-in caller; visitors get an answer without that
    // member.
    if (ctx.userId) data["account"] = {{"experienceGoldId", config.experienceGoldId}};
    return Reply::ok(std::move(data));
}

Reply loadTabActivity(RequestContext& ctx) {
    ShellFrameConfig config = shellFrameConfig();
    // An empty tabId means no activity, and the answer then carries no download address.
    if (config.tabId.empty()) return Reply::ok({{"tabId", ""}});
    // The tabId doubles as the archive's file name: "qvtabpack01" leads to
    // /h5/tabbar/qvtabpack01.zip. It has to match a pack registered below for the address to lead
    // to one.
    return Reply::ok({{"tabId", config.tabId},
                      {"tabImageDownloadUrl", ctx.origin + "/h5/tabbar/" + config.tabId + ".zip"}});
}

}  // namespace

// Replaces the whole configuration; to change one field, start from the value shellFrameConfig
// returns.
void setShellFrameConfig(const ShellFrameConfig& config) { frameConfig().set(config); }

ShellFrameConfig shellFrameConfig() { return frameConfig().get(); }

void registerShellFrameRoutes(Router& router) {
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "v3/loadRedDotStatus",
                .auth = Auth::Optional,
                .connectionType = 322,
                .handler = loadRedDotStatus});
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "home/tab/activity",
                .auth = Auth::Optional,
                .connectionType = 325,
                .handler = loadTabActivity});

    // The packs are built once, at registration, and served as fixed content; the configured tabId
    // picks which one the app is pointed to.
    auto entries = packEntries();
    router.addContent("/h5/tabbar/qvtabpack01.zip", {"application/zip", zipBytes(entries)});
    auto hostile = entries;
    // Gives this pack an entry name that leads out of the folder it is unpacked into, the case an
    // app must refuse.
    hostile[0].first = "../tab1_default.png";
    router.addContent("/h5/tabbar/qvtabpackbad.zip", {"application/zip", zipBytes(hostile)});
    // Keeps only the four default icons, so this pack lacks every pressed one.
    auto partial = std::vector(entries.begin(), entries.begin() + 4);
    router.addContent("/h5/tabbar/qvtabpackpart.zip", {"application/zip", zipBytes(partial)});
    router.addContent("/extend/veveZoru/index.html", {"text/html; charset=utf-8", kAdvertPage});
}

}  // namespace qvserver
