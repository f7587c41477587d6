#pragma once
// The app shell's config-center endpoint ("loadAppConfigration", older protocol, type 320).
// Its answer is the switchboard below, kept for the whole server; tests and the simulator
// change it with setShellConfig before or between requests (thread-safe).

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qvserver {

class Router;

struct ShellConfig {
    long showPraise = 1;         // rate-app layer allowed
    long showAdvertisement = 0;  // advert strip of the main frame
    // The web domains the app's web container may open.
    std::vector<std::string> h5DomainNameList = {"127.0.0.1", "localhost", "qvwealth.test",
                                                 "qvwealth-h5.test"};
};

void setShellConfig(const ShellConfig& config);
ShellConfig shellConfig();

void registerShellEntriesRoutes(Router& router);

}  // namespace qvserver
