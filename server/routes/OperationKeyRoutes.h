#pragma once
// The question about a money operation's key (OperationKeys.h): GET
// "v1/operation/key/status" with "operationKey", signed in. It answers "operationStatus" 1
// done or 2 failed, with "result" ({"error", "message", "data"}: the operation's first
// answer), or 3 never received, which it records so the key is refused from then on.

namespace qvserver {

class Router;

void registerOperationKeyRoutes(Router& router);

}  // namespace qvserver
