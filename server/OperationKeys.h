#pragma once
// The keys of money operations: the app makes one when the user confirms an operation and
// sends it with every try of it ("X-QV-Operation-Key"). The key is stored with the
// operation's outcome in the operation's own transaction, so a repeat of it answers the
// first outcome and moves nothing, however many arrive at once (Router runs operations one
// at a time). Asking about a key settles it: a key never received is recorded as
// abandoned in the same transaction, so a try carrying it that arrives later is refused.
// A key serves one operation: it is kept with a fingerprint of what the request moves, and
// a request under a seen key that would move something else (another amount, card or plan)
// is refused rather than told the first outcome, since that outcome is not its own.
//
// A key settled as never received stays refused for kAbandonedKeyLifetimeMs, far past the
// last moment a try of it could still arrive: the app gives up on a reply after 60 s, and a
// request's verification sign is good for 5 minutes either side of the server's time. Then
// its row goes. A user has at most kAbandonedKeysPerUser such keys at once; a question past
// that is refused as what it is (KQVErrorCodeOperationAsksUsedUp, kMessageOperationAsksUsedUp):
// the outcome cannot be settled now, the app keeps the key and asks again later.
//
// Every function runs inside the caller's transaction on the store's connection.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace qvserver {

class Database;
struct Reply;

inline constexpr const char kOperationKeyHeader[] = "X-QV-Operation-Key";
// The question's route and parameter (new protocol, GET, signed-in user).
inline constexpr const char kOperationKeyQueryPath[] = "v1/operation/key/status";
inline constexpr const char kOperationKeyParam[] = "operationKey";

// What the question answers in "operationStatus".
enum class OperationKeyState : std::int64_t {
    Done = 1,         // acted; "result" holds the first answer
    Failed = 2,       // answered with an error; "result" holds it
    NotReceived = 3,  // never arrived; now refused for good
};

struct OperationKeyRecord {
    std::string userId{};
    std::string path{};  // empty for a key abandoned by the question
    // operationFingerprint() of the request that used the key; empty when abandoned (and
    // in rows kept before fingerprints were), which matches any request.
    std::string fingerprint{};
    bool abandoned = false;
    long error = 0;
    std::string message{};
    nlohmann::json data = nlohmann::json::object();
};

inline constexpr std::int64_t kAbandonedKeyLifetimeMs = 24LL * 60 * 60 * 1000;
inline constexpr int kAbandonedKeysPerUser = 64;
inline constexpr const char kMessageOperationAsksUsedUp[] =
    "24小时内查询交易结果的次数已达上限，本次交易结果暂无法确认，请勿重复操作，可稍后在交易记录中查"
    "看";

// 16 to 64 letters, digits and '-': what the app makes (a UUID) and nothing that could
// steer anything.
bool isOperationKey(const std::string& key);

// What a request moves: its route and every parameter except those that change from one
// try of the same operation to the next (one-use tokens, codes, passwords, signatures,
// times, the session). A digest, so card and identity numbers are not kept in the clear.
std::string operationFingerprint(const std::string& path, const nlohmann::json& params);

bool ensureOperationKeyTable(Database& db);
// The key's row; a key abandoned longer than kAbandonedKeyLifetimeMs before nowMs reads as
// never seen.
std::optional<OperationKeyRecord> findOperationKey(Database& db, const std::string& key,
                                                   std::int64_t nowMs);
// Removes the rows of keys abandoned longer than kAbandonedKeyLifetimeMs before nowMs.
bool forgetExpiredOperationKeys(Database& db, std::int64_t nowMs);
// The user's abandoned keys still kept.
int abandonedOperationKeyCount(Database& db, const std::string& userId);
// False when it could not be written (the caller's transaction then fails).
bool recordOperationKey(Database& db, const std::string& key, const OperationKeyRecord& record,
                        std::int64_t nowMs);

// The handler run under the key: the first outcome again for a key seen before with the
// same fingerprint (a key of another user or operation, one used for a request that moves
// something else, or one abandoned, is refused), else the handler's reply, recorded with the
// key. Called inside the operation's transaction.
Reply runOnceUnderKey(Database& db, const std::string& key, const std::string& userId,
                      const std::string& path, const std::string& fingerprint, std::int64_t nowMs,
                      const std::function<Reply()>& handler);

}  // namespace qvserver
