#include "server/routes/OperationKeyRoutes.h"

#include <stdexcept>
#include <string>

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

// "askedOperationKeys": N keys the user has already asked about and that were never
// received, as after N lost operations that day.
bool seedAskedKeys(RequestContext& ctx, const nlohmann::json& members, std::string* error) {
    auto it = members.find("askedOperationKeys");
    if (it == members.end()) return true;
    if (!it->is_number_integer() || it->get<std::int64_t>() < 0 ||
        it->get<std::int64_t>() > kAbandonedKeysPerUser || !ctx.userId) {
        if (error)
            *error = "askedOperationKeys must be a whole number up to " +
                     std::to_string(kAbandonedKeysPerUser);
        return false;
    }
    const auto count = it->get<std::int64_t>();
    for (std::int64_t i = 0; i < count; ++i) {
        if (!recordOperationKey(ctx.store->database(),
                                "asked-" + *ctx.userId + "-" + std::to_string(1000 + i),
                                abandonedBy(*ctx.userId), ctx.nowMs)) {
            if (error) *error = "the asked operation keys could not be recorded";
            return false;
        }
    }
    return true;
}

}  // namespace

void registerOperationKeyRoutes(Router& router) {
    router.addAccountSeeder(seedAskedKeys);
    router.add({.method = "GET",
                .path = kOperationKeyQueryPath,
                .auth = Auth::Required,
                .handler = operationKeyStatus});
}

}  // namespace qvserver
