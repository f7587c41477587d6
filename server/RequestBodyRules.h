#pragma once
// How large a body each of qv-server's paths reads, and the reply, in the path's own protocol,
// to a request its connection loop refuses at the head (HttpConnections.h): 413 for a body
// above the limit, 503 when there is no room for it now.
//
//  - a route that takes an upload (Route::upload): kUploadBodyLimit;
//  - the analytics collector: its batches' bound (CollectorService::bodyLimit);
//  - the admin paths, when served: the server's payload limit;
//  - everything else (encrypted JSON, forms, pages): kPlainBodyLimit.
// A new-protocol route's refusal is its envelope encoded as its Accept header asks, an
// old-protocol route's its plain JSON envelope, the collector's its own JSON refusal.

#include <cstddef>

#include "server/HttpConnections.h"

namespace qvserver {

class Router;
class ServerClock;
namespace collector {
class CollectorService;
}

// The app's encrypted JSON and form bodies are a few kilobytes; this leaves room for a large
// one.
inline constexpr std::size_t kPlainBodyLimit = 4u * 1024 * 1024;
// A picture the app uploads is at most 1.5 MB.
inline constexpr std::size_t kUploadBodyLimit = 8u * 1024 * 1024;

// The rules read the router, the collector and the clock, which must outlive the server.
BodyRules requestBodyRules(const Router& router, const collector::CollectorService& collector,
                           const ServerClock& clock, bool adminHttp);

}  // namespace qvserver
