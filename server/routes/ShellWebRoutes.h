#pragma once
// The app shell's web endpoints: the pop-up layer reply ("v3/loadLayerInfo", older
// protocol, type 323), the page scripts ("v1/resource/creditCard/js", new protocol) and
// the web pages the shell opens, under /h5/ (one of them, /h5/bridge.html, links every
// bridge command). The layer data and the scripts are set by tests and the simulator
// (thread-safe).

#include <nlohmann/json.hpp>
#include <string>

namespace qvserver {

class Router;

// The entry pages of the plans opened as web pages: each leads into the plan's screens.
inline constexpr const char kRentPlanEntryPagePath[] = "/h5/rentPlan.html";
inline constexpr const char kCreditCardEntryPagePath[] = "/h5/creditCard.html";

// The "data" object of the next layer replies (serverTime is filled in by the server).
void setShellLayerData(const nlohmann::json& data);
// The layer data the next replies carry (without serverTime).
nlohmann::json shellLayerData();
// A script the app may fetch by id; the reply carries it encrypted with the body key.
void setShellWebScript(const std::string& jsId, const std::string& script);

void registerShellWebRoutes(Router& router);

}  // namespace qvserver
