#include "server/routes/OperationKeyRoutes.h"

#include "server/ErrorCodes.h"
#include "server/OperationKeys.h"
#include "server/Router.h"
#include "server/Store.h"

namespace qvserver {
namespace {

OperationKeyRecord abandonedBy(const std::string& userId) {
    OperationKeyRecord record;
    record.userId = userId;
    record.abandoned = true;
    return record;
}

Reply operationKeyStatus(RequestContext& ctx) {
    const std::string key = ctx.text(kOperationKeyParam).value_or("");
    if (!isOperationKey(key) || !ctx.userId)
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    Database& db = ctx.store->database();
    if (!forgetExpiredOperationKeys(db, ctx.nowMs))
        throw std::runtime_error("expired operation keys could not be removed");
    auto seen = findOperationKey(db, key, ctx.nowMs);
    if (seen && seen->userId != *ctx.userId)
        return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    nlohmann::json data = {{kOperationKeyParam, key}};
    if (!seen || seen->abandoned) {
        // Never received: from now on a try with it is refused, in this same transaction.
        // A user asking about more unknown keys than any app keeps is told that this
        // outcome cannot be settled now (not that the server is busy: it is not).
        if (!seen && abandonedOperationKeyCount(db, *ctx.userId) >= kAbandonedKeysPerUser)
            return Reply::fail(KQVErrorCodeOperationAsksUsedUp, kMessageOperationAsksUsedUp);
        if (!seen && !recordOperationKey(db, key, abandonedBy(*ctx.userId), ctx.nowMs))
            throw std::runtime_error("the operation key could not be recorded");
        data["operationStatus"] = static_cast<std::int64_t>(OperationKeyState::NotReceived);
        return Reply::ok(std::move(data));
    }
    const auto state = seen->error == 0 ? OperationKeyState::Done : OperationKeyState::Failed;
    data["operationStatus"] = static_cast<std::int64_t>(state);
    data["result"] = {{"error", seen->error}, {"message", seen->message}, {"data", seen->data}};
    return Reply::ok(std::move(data));
}

}  // namespace

void registerOperationKeyRoutes(Router& router) {
    router.add({.method = "GET",
                .path = kOperationKeyQueryPath,
                .auth = Auth::Required,
                .handler = operationKeyStatus});
}

}  // namespace qvserver
