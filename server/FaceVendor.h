#pragma once
// The face vendor's verdicts, as its back end reports them on its own path
// (platform/services/FaceVendorVerdict.h): POST kFaceVendorVerdictPath with the signed JSON
// report. A report whose sign does not hold under the installation's verdict key
// (ServerSecrets.h) is refused (403),
// an unreadable one too (400); an accepted one answers 200 {"ok": true}.
//
// The first verdict on an order stands: a later report for the same order changes nothing.
// Verdicts are kept with the user the vendor names, under "faceVerdicts" in the user's
// state, and are dropped a day after they came.

#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace qvserver {

class Store;
class ServerClock;

enum class FaceVerdict { None, Passed, NotPassed };

void serveFaceVendorVerdict(Store& store, const ServerClock& clock, const httplib::Request& request,
                            httplib::Response& response);

// The vendor's verdict on the order for that user; None when it has reported none.
FaceVerdict faceVerdictFor(Store& store, const std::string& userId, const std::string& orderNo);
// Forgets the verdict once it has been used (call inside the operation that uses it).
void dropFaceVerdict(Store& store, const std::string& userId, const std::string& orderNo);

}  // namespace qvserver
