/*
 * Keeps the outcome of each operation in a table under its key and uses it to answer repeats.
 * runOnceUnderKey ties this together: it checks the key's form, looks the key up, then refuses,
 * replays the stored reply, or runs the handler and records what it answered. The functions that
 * read or write rows first call ensureOperationKeyTable, so the table needs no separate setup.
 * They share the database's mutex and take it again in that call, so it must be one that the same
 * thread can lock twice.
 */
#include "server/OperationKeys.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Json.h"
#include "server/Database.h"
#include "server/ErrorCodes.h"
#include "server/Router.h"
#include "server/SqlStatement.h"

namespace qvserver {
namespace {

// The key alone is the primary key, so it is unique across users and paths, and a second insert of
// it fails. A new column needs a step like addFingerprintColumn too, since IF NOT EXISTS leaves an
// existing table as it is.
constexpr const char kOperationKeySchema[] =
    "CREATE TABLE IF NOT EXISTS operationKeys (key TEXT PRIMARY KEY, userId TEXT NOT NULL, "
    "path TEXT NOT NULL, abandoned INTEGER NOT NULL, error INTEGER NOT NULL, message TEXT NOT "
    "NULL, data TEXT NOT NULL, atMs INTEGER NOT NULL, fingerprint TEXT NOT NULL DEFAULT '')";

// Abandoned keys by age (their expiry) and by user (their bound).
constexpr const char kAbandonedAtIndex[] =
    "CREATE INDEX IF NOT EXISTS operationKeysAbandonedAt ON operationKeys (atMs) "
    "WHERE abandoned = 1";
// Serves the query in abandonedOperationKeyCount, whose WHERE clause repeats the index's own
// condition; SQLite can use a partial index only when the query implies that condition.
constexpr const char kAbandonedByUserIndex[] =
    "CREATE INDEX IF NOT EXISTS operationKeysAbandonedByUser ON operationKeys (userId) "
    "WHERE abandoned = 1";

constexpr const char kMessageKeyAbandoned[] = "本次交易已失效，未扣款，请重新操作";
// Also given for another user's abandoned key, so the reply is the same whether that key was used
// or abandoned.
constexpr const char kMessageKeyNotThisOperation[] = "交易信息有误，请重新操作";
constexpr const char kMessageKeyOtherOperation[] =
    "上一笔交易的结果尚未确认，本次未受理，请先查看最新结果";

// Parameters that differ between tries of one operation without changing what it moves.
constexpr std::string_view kPerTryParams[] = {
    // Session and device.
    "userId", "token", "deviceSign", "verificationSign",
    // One-use tokens a check hands out before the operation.
    "payToken", "buyToken", "bindToken", "checkPowerId",
    // How the user confirmed: password, biometrics, SMS or picture codes.
    "password", "paymentPassword", "touchIdPayPwd", "passwordType", "checkType", "smsCode",
    "verifyCode", "validateCode", "phoneVerCode", "authCode", "imageValidateCode",
    // Signatures and the times they seal.
    "sign", "time"};

// The match is exact and minds case: a parameter spelled differently from the list counts towards
// the fingerprint.
bool isPerTryParam(const std::string& name) {
    return std::find(std::begin(kPerTryParams), std::end(kPerTryParams), name) !=
           std::end(kPerTryParams);
}

// Rows written before fingerprints were kept gain the column.
bool addFingerprintColumn(Database& db) {
    Statement columns(db.handle(),
                      "SELECT COUNT(*) FROM pragma_table_info('operationKeys') "
                      "WHERE name = 'fingerprint'");
    if (columns.step() && columns.integer(0) > 0) return true;
    return Statement(db.handle(),
                     "ALTER TABLE operationKeys ADD COLUMN fingerprint TEXT NOT NULL DEFAULT ''")
        .run();
}

}  // namespace

bool isOperationKey(const std::string& key) {
    // A UUID with its hyphens has 36 characters and fits.
    if (key.size() < 16 || key.size() > 64) return false;
    for (unsigned char c : key)
        if (!std::isalnum(c) && c != '-') return false;
    return true;
}

// Two tries that differ only in smsCode give the same digest; a changed amount gives another one.
// Value types count as well: the text "10" and the number 10 dump differently. Adding a name to
// kPerTryParams changes the digest of requests that carry it, so they no longer match rows stored
// earlier.
std::string operationFingerprint(const std::string& path, const nlohmann::json& params) {
    // Starts as an empty object, so params that are not an object give the same digest as no
    // parameters.
    nlohmann::json moved = nlohmann::json::object();
    if (params.is_object())
        for (const auto& [name, value] : params.items())
            if (!isPerTryParam(name)) moved[name] = value;
    // Object members dump in name order, so equal requests give equal text.
    return platform::sha256Hex(path + "\n" + platform::Json::dump(moved));
}

bool ensureOperationKeyTable(Database& db) {
    std::lock_guard lock(db.mutex());
    // The order matters: the table must exist before a column is added or an index is built. The
    // first failure stops the chain and gives false.
    return Statement(db.handle(), kOperationKeySchema).run() && addFingerprintColumn(db) &&
           Statement(db.handle(), kAbandonedAtIndex).run() &&
           Statement(db.handle(), kAbandonedByUserIndex).run();
}

// nullopt stands for a key not seen, an expired one, and a table that could not be made.
std::optional<OperationKeyRecord> findOperationKey(Database& db, const std::string& key,
                                                   std::int64_t nowMs) {
    std::lock_guard lock(db.mutex());
    if (!ensureOperationKeyTable(db)) return std::nullopt;
    // Only abandoned keys expire; the row of a used key is found at any age. The comparison is
    // strict, so a key abandoned exactly 24 hours ago is still found.
    Statement select(db.handle(),
                     "SELECT userId, path, abandoned, error, message, data, fingerprint FROM "
                     "operationKeys "
                     "WHERE key = ? AND NOT (abandoned = 1 AND atMs < ?)");
    select.bindText(1, key).bind(2, nowMs - kAbandonedKeyLifetimeMs);
    if (!select.step()) return std::nullopt;
    OperationKeyRecord record;
    record.userId = select.text(0);
    record.path = select.text(1);
    record.abandoned = select.integer(2) != 0;
    record.error = static_cast<long>(select.integer(3));
    record.message = select.text(4);
    // Text that does not parse to an object leaves record.data as the empty object it starts with.
    auto data = platform::Json::parse(select.text(5));
    if (data && data->is_object()) record.data = std::move(*data);
    record.fingerprint = select.text(6);
    return record;
}

// Uses the same cutoff as findOperationKey, so it removes only rows that already read as not seen.
// Until it runs, such a row still holds its primary key, and recording that key again fails.
bool forgetExpiredOperationKeys(Database& db, std::int64_t nowMs) {
    std::lock_guard lock(db.mutex());
    if (!ensureOperationKeyTable(db)) return false;
    Statement remove(db.handle(), "DELETE FROM operationKeys WHERE abandoned = 1 AND atMs < ?");
    remove.bind(1, nowMs - kAbandonedKeyLifetimeMs);
    return remove.run();
}

// Age is not looked at here, so expired rows count until forgetExpiredOperationKeys removes them.
// A failed query gives 0 as well.
int abandonedOperationKeyCount(Database& db, const std::string& userId) {
    std::lock_guard lock(db.mutex());
    if (!ensureOperationKeyTable(db)) return 0;
    Statement count(db.handle(),
                    "SELECT COUNT(*) FROM operationKeys WHERE userId = ? AND abandoned = 1");
    count.bindText(1, userId);
    return count.step() ? static_cast<int>(count.integer(0)) : 0;
}

// A plain INSERT, so a key that already has a row gives false and the first outcome is not
// overwritten. For an abandoned key, nowMs starts its lifetime.
bool recordOperationKey(Database& db, const std::string& key, const OperationKeyRecord& record,
                        std::int64_t nowMs) {
    std::lock_guard lock(db.mutex());
    if (!ensureOperationKeyTable(db)) return false;
    Statement insert(db.handle(),
                     "INSERT INTO operationKeys (key, userId, path, abandoned, error, message, "
                     "data, atMs, fingerprint) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bindText(1, key)
        .bindText(2, record.userId)
        .bindText(3, record.path)
        .bind(4, std::int64_t(record.abandoned ? 1 : 0))
        .bind(5, std::int64_t(record.error))
        .bindText(6, record.message)
        .bindText(7, platform::Json::dump(record.data))
        .bind(8, nowMs)
        .bindText(9, record.fingerprint);
    return insert.run();
}

// The lookup, the handler and the insert must share one transaction: the throw below relies on the
// caller rolling back what the handler did.
Reply runOnceUnderKey(Database& db, const std::string& key, const std::string& userId,
                      const std::string& path, const std::string& fingerprint, std::int64_t nowMs,
                      const std::function<Reply()>& handler) {
    // A malformed key is refused before the database is touched.
    if (!isOperationKey(key)) return Reply::fail(KQVErrorCodeBadRequest, kMessageBadRequest);
    if (auto seen = findOperationKey(db, key, nowMs)) {
        // The path is not compared here, because a key abandoned by the question has an empty one.
        if (seen->abandoned && seen->userId == userId)
            return Reply::fail(KQVErrorCodeOperationKeyRefused, kMessageKeyAbandoned);
        if (seen->abandoned || seen->userId != userId || seen->path != path)
            return Reply::fail(KQVErrorCodeOperationKeyRefused, kMessageKeyNotThisOperation);
        // Another operation under the key: its first outcome is not this one's answer.
        if (!seen->fingerprint.empty() && seen->fingerprint != fingerprint)
            return Reply::fail(KQVErrorCodeOperationKeyRefused, kMessageKeyOtherOperation);
        // Errors are replayed like successes: if the first try was answered with an error, a
        // repeat gets that error and the handler does not run again.
        Reply first;
        first.error = seen->error;
        first.message = seen->message;
        first.data = seen->data;
        return first;
    }
    // If the handler throws, nothing is recorded and the key stays unseen.
    Reply reply = handler();
    // abandoned is left at its default, false, which marks the key as used. Designated
    // initializers must keep the order of the struct's fields.
    OperationKeyRecord record{.userId = userId,
                              .path = path,
                              .fingerprint = fingerprint,
                              .error = reply.error,
                              .message = reply.message,
                              .data = reply.data};
    // An outcome that cannot be kept with its key must not stand without it.
    if (!recordOperationKey(db, key, record, nowMs))
        throw std::runtime_error("the operation key could not be recorded");
    return reply;
}

}  // namespace qvserver
