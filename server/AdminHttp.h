#pragma once
// The "/_admin/" endpoints of qv-server (only with ServerOptions::adminHttp): plain JSON
// in and out, for the simulator and end-to-end scripts that drive a separate process.
//
//   POST /_admin/users            {"phone", "state"?}         → {"userId", "token", "phone"}
//   POST /_admin/users/state      {"userId", "patch"}         → {"state"}
//   POST /_admin/sessions/start   {"userId"}                  → {"token"}
//   POST /_admin/sessions/end     {"token", "how"?: "ended" | "replaced"}
//   GET  /_admin/sms/last?phone=  → {"code"}
//   POST /_admin/clock            {"offsetMs"} | {"fixedMs"} | {"advanceMs"} | {"reset": true}
//                                 → {"nowMs"}; what fell due meanwhile runs first
//   POST /_admin/fault            {"kind": "status" | "delay" | "garbage" | "error" | "drop",
//                                  "httpStatus", "delaySeconds", "errorCode", "message",
//                                  "path", "count"}
//   POST /_admin/banners          {"bannerType", "imageUrl", "linkUrl", "bannerStatus"}
// Unknown operations answer 404; unreadable input 400 with {"error": text}.

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

#include <nlohmann/json_fwd.hpp>

namespace qvserver {

class ServerCore;

// A plain JSON answer, for the side channels that speak JSON rather than the app's protocols.
void answerJson(httplib::Response& response, int status, const nlohmann::json& body);

void serveAdmin(ServerCore& core, const httplib::Request& request, httplib::Response& response);

}  // namespace qvserver
