/*
 * Builds the two callbacks that decide, from a request's head alone, how large its body may be and
 * what a refused request is answered. Both ask the collector first and then look for a route below
 * /app/, so a path is refused in the protocol it would have been served in. The callbacks hold
 * references to the router, collector and clock, not copies.
 */
#include "server/RequestBodyRules.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/foundation/Json.h"
#include "server/ErrorCodes.h"
#include "server/Protocol.h"
#include "server/Router.h"
#include "server/ServerClock.h"
#include "server/collector/CollectorRoutes.h"

namespace qvserver {
namespace {

constexpr std::string_view kAppPrefix = "/app/";
constexpr std::string_view kAdminPrefix = "/_admin/";

// Null for a path outside /app/ or one with no route. The router's paths are relative, so
// "/app/v1/x" is looked up as "v1/x".
const Route* routeOf(const Router& router, const RequestHead& head) {
    if (head.path.substr(0, kAppPrefix.size()) != kAppPrefix) return nullptr;
    return router.find(head.method, head.path.substr(kAppPrefix.size()));
}

}  // namespace

BodyRules requestBodyRules(const Router& router, const collector::CollectorService& collector,
                           const ServerClock& clock, bool adminHttp) {
    BodyRules rules;
    rules.limit = [&router, &collector, adminHttp](const RequestHead& head) -> std::size_t {
        if (collector.handles(head.path)) return collector.bodyLimit(head.path);
        // SIZE_MAX means no bound from this rule. With adminHttp false, an admin path falls
        // through, finds no route and gets kPlainBodyLimit.
        if (adminHttp && head.path.substr(0, kAdminPrefix.size()) == kAdminPrefix) return SIZE_MAX;
        const Route* route = routeOf(router, head);
        return route && route->upload ? kUploadBodyLimit : kPlainBodyLimit;
    };
    rules.refusal = [&router, &collector, &clock](const RequestHead& head, int status) {
        HeadReply reply;
        // Any status other than 413 is answered as busy.
        const bool tooLarge = status == 413;
        if (collector.handles(head.path)) {
            reply.contentType = "application/json;charset=UTF-8";
            reply.body = collector::CollectorService::refusalText(tooLarge);
            return reply;
        }
        const Route* route = routeOf(router, head);
        // No route means no protocol to answer in, so the reply goes back as constructed.
        if (!route) return reply;
        const std::string json = platform::Json::dump(makeEnvelope(
            route->connectionType, tooLarge ? KQVErrorCodeBadRequest : KQVErrorCodeServerBusy,
            tooLarge ? kMessageBadRequest : kMessageServer, clock.nowMs(),
            nlohmann::json::object()));
        if (route->protocol == Protocol::Old) {
            reply.contentType = "application/json;charset=UTF-8";
            reply.body = json;
            return reply;
        }
        const ReplyForm form = replyFormForAccept(head.header("Accept").value_or(""));
        // The content type is set only together with the encoded body; if encoding fails, the
        // reply claims no form it does not have.
        if (auto bytes = encodeReply(json, form)) {
            reply.contentType = form.contentType;
            reply.body = std::move(*bytes);
        }
        return reply;
    };
    return rules;
}

}  // namespace qvserver
