// The config center: one older-protocol request at every start and foreground of the app.

#include "server/routes/ShellEntriesRoutes.h"

#include "server/Router.h"
#include "server/routes/RouteSupport.h"

namespace qvserver {
namespace {

GuardedValue<ShellConfig>& entriesConfig() {
    static GuardedValue<ShellConfig> config;
    return config;
}

Reply loadAppConfiguration(RequestContext&) {
    ShellConfig config = shellConfig();
    return Reply::ok({{"showPraise", config.showPraise},
                      {"showAdvertisement", config.showAdvertisement},
                      {"h5DomainNameList", config.h5DomainNameList}});
}

}  // namespace

void setShellConfig(const ShellConfig& config) { entriesConfig().set(config); }

ShellConfig shellConfig() { return entriesConfig().get(); }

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
