// The config center: one older-protocol request at every start and foreground of the app.

#include "server/routes/ShellEntriesRoutes.h"

#include <mutex>

#include "server/Router.h"

namespace qvserver {
namespace {

std::mutex& configMutex() {
    static std::mutex mutex;
    return mutex;
}

ShellConfig& currentConfig() {
    static ShellConfig config;
    return config;
}

Reply loadAppConfiguration(RequestContext&) {
    ShellConfig config = shellConfig();
    return Reply::ok({{"showPraise", config.showPraise},
                      {"showAdvertisement", config.showAdvertisement},
                      {"h5DomainNameList", config.h5DomainNameList}});
}

}  // namespace

void setShellConfig(const ShellConfig& config) {
    std::lock_guard lock(configMutex());
    currentConfig() = config;
}

ShellConfig shellConfig() {
    std::lock_guard lock(configMutex());
    return currentConfig();
}

void registerShellEntriesRoutes(Router& router) {
    // The path keeps the service's own spelling.
    router.add({.protocol = Protocol::Old,
                .method = "POST",
                .path = "loadAppConfigration",
                .auth = Auth::Optional,
                .connectionType = 320,
                .handler = loadAppConfiguration});
}

}  // namespace qvserver
