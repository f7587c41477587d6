#include "server/Store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Json.h"
#include "server/Sealing.h"
#include "server/ServerClock.h"
#include "server/SqlStatement.h"

namespace qvserver {
namespace {

const char kSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS users (
    userId TEXT PRIMARY KEY,
    phone TEXT NOT NULL UNIQUE,
    state TEXT NOT NULL,
    createdMs INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sessions (
    token TEXT PRIMARY KEY,
    userId TEXT NOT NULL,
    status INTEGER NOT NULL,
    createdMs INTEGER NOT NULL,
    endedMs INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS sessionsByUser ON sessions(userId, status);
CREATE TABLE IF NOT EXISTS smsCodes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    phone TEXT NOT NULL,
    purpose INTEGER NOT NULL,
    code TEXT NOT NULL,
    issuedMs INTEGER NOT NULL,
    expiresMs INTEGER NOT NULL,
    used INTEGER NOT NULL DEFAULT 0,
    wrongTries INTEGER NOT NULL DEFAULT 0,
    requester TEXT NOT NULL DEFAULT '');
CREATE INDEX IF NOT EXISTS smsCodesByPhone ON smsCodes(phone, purpose);
CREATE TABLE IF NOT EXISTS smsSends (
    phone TEXT NOT NULL,
    purpose INTEGER NOT NULL,
    device TEXT NOT NULL,
    sentMs INTEGER NOT NULL,
    address TEXT NOT NULL DEFAULT '',
    requester TEXT NOT NULL DEFAULT '',
    account TEXT NOT NULL DEFAULT '',
    owner INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS smsSendsByPhone ON smsSends(phone, sentMs);
CREATE INDEX IF NOT EXISTS smsSendsByDevice ON smsSends(device, sentMs);
CREATE TABLE IF NOT EXISTS smsGuesses (
    channel TEXT NOT NULL,
    phone TEXT NOT NULL,
    triedMs INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS smsGuessesByChannel ON smsGuesses(channel, triedMs);
CREATE TABLE IF NOT EXISTS captchas (
    openId TEXT PRIMARY KEY,
    code TEXT NOT NULL DEFAULT '',
    drawnMs INTEGER NOT NULL DEFAULT 0,
    expiresMs INTEGER NOT NULL DEFAULT 0,
    used INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS secrets (
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS banners (
    bannerType INTEGER PRIMARY KEY,
    imageUrl TEXT NOT NULL,
    linkUrl TEXT NOT NULL,
    bannerStatus INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS uploads (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    userId TEXT NOT NULL,
    path TEXT NOT NULL,
    fields TEXT NOT NULL,
    fileField TEXT NOT NULL,
    filename TEXT NOT NULL,
    contentType TEXT NOT NULL,
    bytes BLOB NOT NULL,
    createdMs INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS uploadsByUser ON uploads(userId, path);
)sql";

std::string randomDigits(std::size_t count) {
    std::string digits;
    while (digits.size() < count) {
        auto bytes = platform::secureRandomBytes(count * 2);
        if (!bytes) continue;
        for (unsigned char b : *bytes) {
            if (b < 250 && digits.size() < count) digits.push_back(static_cast<char>('0' + b % 10));
        }
    }
    return digits;
}

// Members of a user's state that never rest in clear (Sealing.h): sealed ones are read back
// whole, hashed ones can only be compared (secretMatches). Holder and card numbers are sealed
// wherever they sit (pending orders, card tables, seeded cards); payment secrets are
// top-level members.
constexpr const char* kSealedStateMembers[] = {"identityCard", "idNo",     "cardNo",
                                               "creditCardNo", "bankCard", "phone"};
constexpr const char* kHashedStateMembers[] = {"paymentPasswordMd5", "touchIdPayPwdMd5",
                                               "touchIdPayPwdPendingMd5"};

bool inClear(const nlohmann::json& state, const char* member, bool (*isKept)(std::string_view)) {
    auto it = state.find(member);
    return it != state.end() && it->is_string() && !it->get_ref<const std::string&>().empty() &&
           !isKept(it->get_ref<const std::string&>());
}

bool sealedMember(const std::string& name) {
    for (const char* member : kSealedStateMembers)
        if (name == member) return true;
    return false;
}

// Runs visit(text) on every string held under a sealed member's name, at any depth; a
// member for which it returns false is removed.
template <typename Visit>
void forEachSealedText(nlohmann::json& value, const Visit& visit) {
    if (value.is_array()) {
        for (auto& element : value) forEachSealedText(element, visit);
        return;
    }
    if (!value.is_object()) return;
    for (auto it = value.begin(); it != value.end();) {
        if (it->is_string() && sealedMember(it.key()) && !visit(*it)) {
            it = value.erase(it);
            continue;
        }
        if (it->is_structured()) forEachSealedText(*it, visit);
        ++it;
    }
}

bool clearText(const nlohmann::json& text) {
    return needsSealing(text.get_ref<const std::string&>());
}

// Card digests ("digest" members at any depth) an older installation made, wrapped under the
// lookup key (Sealing.h); visit(text) says whether one needed it.
template <typename Visit>
void forEachCardDigest(nlohmann::json& value, const Visit& visit) {
    if (value.is_array()) {
        for (auto& element : value) forEachCardDigest(element, visit);
        return;
    }
    if (!value.is_object()) return;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (it->is_string() && it.key() == "digest") {
            visit(*it);
        } else if (it->is_structured()) {
            forEachCardDigest(*it, visit);
        }
    }
}

bool legacyDigest(const nlohmann::json& text) {
    const auto& value = text.get_ref<const std::string&>();
    return !value.empty() && !isCurrentDigest(value);
}

// The state as it is written: every such member sealed or hashed (the MD5s the app sends
// are compared upper-cased).
nlohmann::json stateAtRest(nlohmann::json state) {
    forEachSealedText(state, [](nlohmann::json& text) {
        if (clearText(text)) text = resealed(text.get_ref<const std::string&>());
        return true;
    });
    forEachCardDigest(state, [](nlohmann::json& text) {
        if (legacyDigest(text)) text = wrapLegacyDigest(text.get_ref<const std::string&>());
    });
    for (const char* member : kHashedStateMembers) {
        if (!inClear(state, member, isSecretHash)) continue;
        std::string md5 = state[member].get<std::string>();
        for (auto& c : md5) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        state[member] = hashSecret(md5);
    }
    return state;
}

// The state as the routes read it: sealed members opened (one that does not open reads as
// absent).
nlohmann::json stateInUse(nlohmann::json state) {
    forEachSealedText(state, [](nlohmann::json& text) {
        auto plain = unseal(text.get_ref<const std::string&>());
        if (plain) text = std::move(*plain);
        return plain.has_value();
    });
    return state;
}

bool stateNeedsSealing(nlohmann::json& state) {
    bool clear = false;
    forEachSealedText(state, [&clear](const nlohmann::json& text) {
        clear = clear || clearText(text);
        return true;
    });
    forEachCardDigest(
        state, [&clear](const nlohmann::json& text) { clear = clear || legacyDigest(text); });
    for (const char* member : kHashedStateMembers)
        if (inClear(state, member, isSecretHash)) return true;
    return clear;
}

std::string randomToken() {
    auto bytes = platform::secureRandomBytes(16);
    while (!bytes) bytes = platform::secureRandomBytes(16);
    return platform::toHex(*bytes, true);
}

}  // namespace

std::unique_ptr<Store> Store::open(const std::string& stateDir, const ServerClock& clock,
                                   std::string* error) {
    std::string path = platform::FileUtil::join(stateDir, "qv-server.sqlite");
    auto database = Database::open(path, error);
    if (!database) return nullptr;
    sqlite3* db = database->handle();
    std::lock_guard lock(database->mutex());
    // State folders written before codes counted their wrong tries and knew their requester,
    // or sends their address and requester, gain the columns (an error here only means a
    // column is there already).
    if (exec(db, kSchema)) {
        for (const char* column :
             {"ALTER TABLE smsCodes ADD COLUMN wrongTries INTEGER NOT NULL DEFAULT 0",
              "ALTER TABLE smsCodes ADD COLUMN requester TEXT NOT NULL DEFAULT ''",
              "ALTER TABLE smsSends ADD COLUMN address TEXT NOT NULL DEFAULT ''",
              "ALTER TABLE smsSends ADD COLUMN requester TEXT NOT NULL DEFAULT ''",
              "ALTER TABLE smsSends ADD COLUMN account TEXT NOT NULL DEFAULT ''",
              "ALTER TABLE smsSends ADD COLUMN owner INTEGER NOT NULL DEFAULT 0"})
            exec(db, column);
        // A send kept from before is its device's (a code from before is anyone's: requester
        // '' matches every caller until it expires).
        exec(db, "UPDATE smsSends SET requester = device WHERE requester = ''");
    }
    if (!exec(db, "SELECT wrongTries, requester FROM smsCodes LIMIT 0") ||
        !exec(db, "SELECT address, requester, account, owner FROM smsSends LIMIT 0")) {
        if (error) *error = "cannot open " + path + ": " + sqlite3_errmsg(db);
        return nullptr;
    }
    // State written before ID numbers and payment secrets rested sealed or hashed, or sealed
    // under a retired key, is rewritten under the current one, in one transaction.
    {
        Database::Transaction tx(*database);
        Statement select(db, "SELECT userId, state FROM users");
        std::vector<std::pair<std::string, nlohmann::json>> rewrites;
        while (select.step()) {
            auto state = platform::Json::parse(select.text(1));
            if (state && state->is_object() && stateNeedsSealing(*state))
                rewrites.emplace_back(select.text(0), stateAtRest(std::move(*state)));
        }
        for (const auto& [userId, state] : rewrites) {
            Statement update(db, "UPDATE users SET state = ? WHERE userId = ?");
            update.bindText(1, platform::Json::dump(state)).bindText(2, userId);
            if (!update.run()) {
                if (error) *error = "cannot seal the state in " + path;
                return nullptr;
            }
        }
        if (!rewrites.empty() && !tx.commit()) {
            if (error) *error = "cannot seal the state in " + path;
            return nullptr;
        }
    }
    return std::unique_ptr<Store>(new Store(std::move(database), clock));
}

Store::~Store() = default;

std::optional<UserRecord> Store::createUser(const std::string& phone, const nlohmann::json& state) {
    std::lock_guard lock(database_->mutex());
    Statement count(db_, "SELECT COUNT(*) FROM users");
    std::int64_t n = count.step() ? count.integer(0) : 0;
    UserRecord user;
    user.phone = phone;
    user.state = state.is_object() ? state : nlohmann::json::object();
    const nlohmann::json atRest = stateAtRest(user.state);
    // Ids are numeric text; skip ahead if an id is taken (rows are never deleted, but be safe).
    for (std::int64_t candidate = 10000001 + n;; ++candidate) {
        Statement taken(db_, "SELECT 1 FROM users WHERE userId = ?");
        taken.bindText(1, std::to_string(candidate));
        if (!taken.step()) {
            user.userId = std::to_string(candidate);
            break;
        }
    }
    Statement insert(db_,
                     "INSERT INTO users (userId, phone, state, createdMs) VALUES (?, ?, ?, ?)");
    insert.bindText(1, user.userId)
        .bindText(2, phone)
        .bindText(3, platform::Json::dump(atRest))
        .bind(4, clock_.nowMs());
    if (!insert.run()) return std::nullopt;  // phone already registered
    return user;
}

std::optional<UserRecord> Store::userWhere(const char* column, const std::string& value) {
    std::string sql =
        std::string("SELECT userId, phone, state FROM users WHERE ") + column + " = ?";
    Statement select(db_, sql.c_str());
    select.bindText(1, value);
    if (!select.step()) return std::nullopt;
    UserRecord user;
    user.userId = select.text(0);
    user.phone = select.text(1);
    auto state = platform::Json::parse(select.text(2));
    user.state =
        state && state->is_object() ? stateInUse(std::move(*state)) : nlohmann::json::object();
    return user;
}

std::optional<UserRecord> Store::userById(const std::string& userId) {
    std::lock_guard lock(database_->mutex());
    return userWhere("userId", userId);
}

std::optional<UserRecord> Store::userByPhone(const std::string& phone) {
    std::lock_guard lock(database_->mutex());
    return userWhere("phone", phone);
}

bool Store::updateUserState(const std::string& userId, const nlohmann::json& patch) {
    if (!patch.is_object()) return false;
    std::lock_guard lock(database_->mutex());
    auto user = userWhere("userId", userId);
    if (!user) return false;
    for (const auto& [key, value] : patch.items()) {
        if (value.is_null()) {
            user->state.erase(key);
        } else {
            user->state[key] = value;
        }
    }
    Statement update(db_, "UPDATE users SET state = ? WHERE userId = ?");
    update.bindText(1, platform::Json::dump(stateAtRest(std::move(user->state))))
        .bindText(2, userId);
    return update.run();
}

std::optional<std::string> Store::startSession(const std::string& userId) {
    std::lock_guard lock(database_->mutex());
    if (!userWhere("userId", userId)) return std::nullopt;
    std::int64_t now = clock_.nowMs();
    Database::Transaction tx(*database_);
    if (!tx.ok()) return std::nullopt;
    Statement replace(
        db_, "UPDATE sessions SET status = ?, endedMs = ? WHERE userId = ? AND status = ?");
    replace.bind(1, static_cast<std::int64_t>(SessionStatus::Replaced))
        .bind(2, now)
        .bindText(3, userId)
        .bind(4, static_cast<std::int64_t>(SessionStatus::Active));
    std::string token = randomToken();
    Statement insert(db_,
                     "INSERT INTO sessions (token, userId, status, createdMs) VALUES (?, ?, ?, ?)");
    insert.bindText(1, token)
        .bindText(2, userId)
        .bind(3, static_cast<std::int64_t>(SessionStatus::Active))
        .bind(4, now);
    if (!replace.run() || !insert.run() || !tx.commit()) return std::nullopt;
    return token;
}

std::optional<SessionRecord> Store::session(const std::string& token) {
    std::lock_guard lock(database_->mutex());
    Statement select(
        db_, "SELECT token, userId, status, createdMs, endedMs FROM sessions WHERE token = ?");
    select.bindText(1, token);
    if (!select.step()) return std::nullopt;
    SessionRecord record;
    record.token = select.text(0);
    record.userId = select.text(1);
    record.status = static_cast<SessionStatus>(select.integer(2));
    record.createdMs = select.integer(3);
    record.endedMs = select.integer(4);
    return record;
}

bool Store::endSession(const std::string& token, SessionStatus how) {
    if (how == SessionStatus::Active) return false;
    std::lock_guard lock(database_->mutex());
    Statement update(db_,
                     "UPDATE sessions SET status = ?, endedMs = ? WHERE token = ? AND status = ?");
    update.bind(1, static_cast<std::int64_t>(how))
        .bind(2, clock_.nowMs())
        .bindText(3, token)
        .bind(4, static_cast<std::int64_t>(SessionStatus::Active));
    return update.run() && sqlite3_changes(db_) > 0;
}

int Store::endSessionsOfUser(const std::string& userId, SessionStatus how) {
    if (how == SessionStatus::Active) return 0;
    std::lock_guard lock(database_->mutex());
    Statement update(db_,
                     "UPDATE sessions SET status = ?, endedMs = ? WHERE userId = ? AND status = ?");
    update.bind(1, static_cast<std::int64_t>(how))
        .bind(2, clock_.nowMs())
        .bindText(3, userId)
        .bind(4, static_cast<std::int64_t>(SessionStatus::Active));
    return update.run() ? sqlite3_changes(db_) : 0;
}

namespace {

// The channels a caller tries codes by, each with the wrong codes it may try in the window
// before every further try waits. Many people can share an address (a carrier's gateway), so
// it is allowed more.
struct GuesserChannel {
    std::string key;
    std::int64_t freeTries;
};

std::vector<GuesserChannel> guesserChannels(const SmsCaller& caller) {
    std::vector<GuesserChannel> channels;
    if (!caller.device.empty())
        channels.push_back({"device:" + caller.device, Store::kSmsGuesserFreeTries});
    if (!caller.address.empty())
        channels.push_back({"address:" + caller.address, Store::kSmsAddressFreeTries});
    if (!caller.userId.empty())
        channels.push_back({"user:" + caller.userId, Store::kSmsGuesserFreeTries});
    return channels;
}

// The send bucket of a caller: its device, else its address, so callers that send no
// device id do not share one bucket.
std::string sendBucket(const SmsCaller& caller) {
    return caller.device.empty() ? "address:" + caller.address : caller.device;
}

// Whose code a code is and whose send a send is: a signed-in caller's account (its requests
// may come by either protocol, whose device marks differ), else its send bucket; "" for no
// caller at all (a code the server gives itself, or one kept from before codes had
// requesters), which any caller may use.
std::string requesterKey(const SmsCaller& caller) {
    if (caller.device.empty() && caller.address.empty() && caller.userId.empty()) return {};
    return caller.userId.empty() ? sendBucket(caller) : "user:" + caller.userId;
}

}  // namespace

std::string Store::issueSmsCode(const std::string& phone, long purpose, const SmsCaller& caller) {
    std::lock_guard lock(database_->mutex());
    std::int64_t now = clock_.nowMs();
    std::string code = randomDigits(6);
    const std::string requester = requesterKey(caller);
    Database::Transaction tx(*database_);
    // A new code replaces the requester's own earlier one only: what someone else asked for
    // the number leaves the owner's live code as it was.
    Statement supersede(db_,
                        "UPDATE smsCodes SET used = 1 WHERE phone = ? AND purpose = ? AND "
                        "requester = ? AND used = 0");
    supersede.bindText(1, phone).bind(2, static_cast<std::int64_t>(purpose)).bindText(3, requester);
    supersede.run();
    Statement insert(db_,
                     "INSERT INTO smsCodes (phone, purpose, code, issuedMs, expiresMs, requester) "
                     "VALUES (?, ?, ?, ?, ?, ?)");
    insert.bindText(1, phone)
        .bind(2, static_cast<std::int64_t>(purpose))
        .bindText(3, code)
        .bind(4, now)
        .bind(5, now + kSmsCodeLifetimeMs)
        .bindText(6, requester);
    insert.run();
    (void)tx.commit();
    return code;
}

bool Store::consumeSmsCode(const std::string& phone, long purpose, const std::string& code,
                           const SmsCaller& caller) {
    return checkSmsCode(phone, purpose, code, caller) == SmsCodeCheck::Accepted;
}

Store::SmsCodeCheck Store::checkSmsCode(const std::string& phone, long purpose,
                                        const std::string& code, const SmsCaller& caller,
                                        std::int64_t* waitMs) {
    std::lock_guard lock(database_->mutex());
    const std::int64_t now = clock_.nowMs();
    if (code.empty()) return SmsCodeCheck::Wrong;  // nothing typed: no try
    // A caller that guessed too often waits before it may try again; the code stays as it was.
    if (const std::int64_t wait = guesserWaitMs(caller, now); wait > 0) {
        if (waitMs) *waitMs = wait;
        return SmsCodeCheck::Waiting;
    }
    // A caller tries only the codes it asked for: nobody else's try reaches the owner's code.
    const std::string requester = requesterKey(caller);
    Statement update(db_,
                     "UPDATE smsCodes SET used = 1 WHERE phone = ? AND purpose = ? AND code = ? "
                     "AND requester IN (?, '') AND used = 0 AND expiresMs > ?");
    update.bindText(1, phone)
        .bind(2, static_cast<std::int64_t>(purpose))
        .bindText(3, code)
        .bindText(4, requester)
        .bind(5, now);
    if (update.run() && sqlite3_changes(db_) > 0) return SmsCodeCheck::Accepted;
    // A wrong guess counts against the caller's live code (its last allowed one voids it, so a
    // 6-digit code can't be found by trying) and against the caller's channels. Nobody else's
    // guess reaches it, so it dies of its own tries only.
    Statement miss(db_,
                   "UPDATE smsCodes SET wrongTries = wrongTries + 1, "
                   "used = CASE WHEN wrongTries + 1 >= ? THEN 1 ELSE 0 END "
                   "WHERE phone = ? AND purpose = ? AND requester IN (?, '') AND used = 0 "
                   "AND expiresMs > ?");
    miss.bind(1, static_cast<std::int64_t>(kSmsCodeWrongTries))
        .bindText(2, phone)
        .bind(3, static_cast<std::int64_t>(purpose))
        .bindText(4, requester)
        .bind(5, now);
    if (!miss.run() || sqlite3_changes(db_) == 0) return SmsCodeCheck::Spent;
    for (const auto& channel : guesserChannels(caller)) {
        Statement guess(db_, "INSERT INTO smsGuesses (channel, phone, triedMs) VALUES (?, ?, ?)");
        guess.bindText(1, channel.key).bindText(2, phone).bind(3, now);
        guess.run();
    }
    Statement prune(db_, "DELETE FROM smsGuesses WHERE triedMs <= ?");
    prune.bind(1, now - kSmsWindowMs);
    prune.run();
    Statement live(db_,
                   "SELECT COUNT(*) FROM smsCodes WHERE phone = ? AND purpose = ? AND "
                   "requester IN (?, '') AND used = 0 AND expiresMs > ?");
    live.bindText(1, phone)
        .bind(2, static_cast<std::int64_t>(purpose))
        .bindText(3, requester)
        .bind(4, now);
    return live.step() && live.integer(0) > 0 ? SmsCodeCheck::Wrong : SmsCodeCheck::Spent;
}

std::int64_t Store::wrongSmsTries(const std::string& phone, std::int64_t now) {
    Statement select(db_,
                     "SELECT COALESCE(SUM(wrongTries), 0) FROM smsCodes WHERE phone = ? AND "
                     "issuedMs > ?");
    select.bindText(1, phone).bind(2, now - kSmsWindowMs);
    return select.step() ? select.integer(0) : 0;
}

std::int64_t Store::guesserWaitMs(const SmsCaller& caller, std::int64_t now, bool* suspect) {
    std::int64_t wait = 0;
    for (const auto& channel : guesserChannels(caller)) {
        Statement select(db_,
                         "SELECT COUNT(*), COALESCE(MAX(triedMs), 0) FROM smsGuesses "
                         "WHERE channel = ? AND triedMs > ?");
        select.bindText(1, channel.key).bind(2, now - kSmsWindowMs);
        if (!select.step()) continue;
        const std::int64_t tries = select.integer(0);
        if (tries < channel.freeTries) continue;
        if (suspect) *suspect = true;
        // 30 s after the first try beyond the free ones, doubling with each further try.
        const std::int64_t beyond = std::min<std::int64_t>(tries - channel.freeTries, 20);
        const std::int64_t delay = std::min(kSmsGuessDelayMs << beyond, kSmsGuessDelayMaxMs);
        wait = std::max(wait, select.integer(1) + delay - now);
    }
    return wait;
}

std::int64_t Store::smsGuesserWaitMs(const SmsCaller& caller) {
    std::lock_guard lock(database_->mutex());
    return std::max<std::int64_t>(0, guesserWaitMs(caller, clock_.nowMs()));
}

Store::SmsSendGate Store::smsSendGate(const std::string& phone, long purpose,
                                      const SmsCaller& caller, std::int64_t* waitMs) {
    std::lock_guard lock(database_->mutex());
    const std::int64_t now = clock_.nowMs();
    const std::int64_t since = now - kSmsWindowMs;
    auto count = [&](const char* where, const std::string& value) {
        Statement select(db_, (std::string("SELECT COUNT(*) FROM smsSends WHERE ") + where +
                               " = ? AND sentMs > ?")
                                  .c_str());
        select.bindText(1, value).bind(2, since);
        return select.step() ? select.integer(0) : 0;
    };
    // The caller's own day: its device (or address), its address and its account.
    if (count("device", sendBucket(caller)) >= kSmsSendsPerDevice) return SmsSendGate::DeviceLimit;
    if (!caller.address.empty() && count("address", caller.address) >= kSmsSendsPerAddress)
        return SmsSendGate::DeviceLimit;
    if (!caller.userId.empty() && count("account", caller.userId) >= kSmsSendsPerAccount)
        return SmsSendGate::DeviceLimit;
    // The number's sends as the caller's side sees them: the owner's own, other accounts', or
    // those asked without a session (where the owner logs in), so neither side spends
    // another's share; and the caller's own last send of the purpose for the resend gap.
    const std::string requester = requesterKey(caller);
    Statement byPhone(db_,
                      "SELECT COUNT(*), COALESCE(SUM(requester = ?), 0), "
                      "COALESCE(MAX(CASE WHEN purpose = ? AND requester = ? THEN sentMs END), 0) "
                      "FROM smsSends WHERE phone = ? AND owner = ? AND (account = '') = ? "
                      "AND sentMs > ?");
    byPhone.bindText(1, requester)
        .bind(2, static_cast<std::int64_t>(purpose))
        .bindText(3, requester)
        .bindText(4, phone)
        .bind(5, static_cast<std::int64_t>(caller.owner ? 1 : 0))
        .bind(6, static_cast<std::int64_t>(caller.userId.empty() ? 1 : 0))
        .bind(7, since);
    const bool counted = byPhone.step();
    const std::int64_t sends = counted ? byPhone.integer(0) : 0;
    const std::int64_t mine = counted ? byPhone.integer(1) : 0;
    const std::int64_t lastMs = counted ? byPhone.integer(2) : 0;
    if (caller.owner && sends >= kSmsSendsPerNumber) return SmsSendGate::NumberLimit;
    // Anyone else's share of the number is its own, counted as the number's day.
    if (!caller.owner && (mine >= kSmsSendsPerNumber || sends >= kSmsSendsPerNumberFromOthers))
        return SmsSendGate::DeviceLimit;
    // A caller that must wait before its next try is sent no code it could not use.
    bool suspect = false;
    if (const std::int64_t wait = guesserWaitMs(caller, now, &suspect); wait > 0) {
        if (waitMs) *waitMs = wait;
        return SmsSendGate::GuesserWaiting;
    }
    // Past the first few sends of the caller's side, from a caller past its free wrong tries,
    // or on a number guessed at today from anyone but its owner: a captcha for each code, so
    // a guesser pays one for every code it may try.
    if (suspect || sends >= kSmsSendsBeforeCaptcha ||
        (!caller.owner && wrongSmsTries(phone, now) >= kSmsNumberWrongTries))
        return SmsSendGate::CaptchaNeeded;
    if (lastMs > 0 && now - lastMs < kSmsResendGapMs) return SmsSendGate::TooSoon;
    return SmsSendGate::Open;
}

void Store::recordSmsSend(const std::string& phone, long purpose, const SmsCaller& caller) {
    std::lock_guard lock(database_->mutex());
    const std::int64_t now = clock_.nowMs();
    Statement insert(db_,
                     "INSERT INTO smsSends (phone, purpose, device, sentMs, address, requester, "
                     "account, owner) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bindText(1, phone)
        .bind(2, static_cast<std::int64_t>(purpose))
        .bindText(3, sendBucket(caller))
        .bind(4, now)
        .bindText(5, caller.address)
        .bindText(6, requesterKey(caller))
        .bindText(7, caller.userId)
        .bind(8, static_cast<std::int64_t>(caller.owner ? 1 : 0));
    insert.run();
    // Rows older than the window count for nothing.
    Statement prune(db_, "DELETE FROM smsSends WHERE sentMs <= ?");
    prune.bind(1, now - kSmsWindowMs);
    prune.run();
}

std::optional<std::string> Store::lastSmsCode(const std::string& phone) {
    std::lock_guard lock(database_->mutex());
    Statement select(db_, "SELECT code FROM smsCodes WHERE phone = ? ORDER BY id DESC LIMIT 1");
    select.bindText(1, phone);
    if (!select.step()) return std::nullopt;
    return select.text(0);
}

std::string Store::issueCaptchaId() {
    std::lock_guard lock(database_->mutex());
    std::string openId = randomToken();
    Statement insert(db_, "INSERT INTO captchas (openId) VALUES (?)");
    insert.bindText(1, openId);
    insert.run();
    return openId;
}

bool Store::setCaptchaText(const std::string& openId, const std::string& text) {
    std::lock_guard lock(database_->mutex());
    const std::int64_t now = clock_.nowMs();
    Statement update(db_,
                     "UPDATE captchas SET code = ?, drawnMs = ?, expiresMs = ?, used = 0 "
                     "WHERE openId = ?");
    update.bindText(1, text).bind(2, now).bind(3, now + kCaptchaLifetimeMs).bindText(4, openId);
    return update.run() && sqlite3_changes(db_) > 0;
}

bool Store::consumeCaptcha(const std::string& openId, const std::string& answer) {
    std::lock_guard lock(database_->mutex());
    Statement select(db_,
                     "SELECT code FROM captchas WHERE openId = ? AND used = 0 AND code != '' "
                     "AND expiresMs > ?");
    select.bindText(1, openId).bind(2, clock_.nowMs());
    if (!select.step()) return false;
    std::string code = select.text(0);
    Statement use(db_, "UPDATE captchas SET used = 1 WHERE openId = ?");
    use.bindText(1, openId);
    use.run();
    auto lower = [](std::string text) {
        for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    return !answer.empty() && lower(code) == lower(answer);
}

std::optional<std::string> Store::captchaText(const std::string& openId) {
    std::lock_guard lock(database_->mutex());
    Statement select(db_, "SELECT code FROM captchas WHERE openId = ? AND code != ''");
    select.bindText(1, openId);
    if (!select.step()) return std::nullopt;
    return select.text(0);
}

std::optional<std::string> Store::lastCaptchaText() {
    std::lock_guard lock(database_->mutex());
    Statement select(db_,
                     "SELECT code FROM captchas WHERE code != '' ORDER BY drawnMs DESC, rowid DESC "
                     "LIMIT 1");
    if (!select.step()) return std::nullopt;
    return select.text(0);
}

std::string Store::secret(const std::string& name) {
    std::lock_guard lock(database_->mutex());
    Statement insert(db_, "INSERT OR IGNORE INTO secrets (name, value) VALUES (?, ?)");
    insert.bindText(1, name).bindText(2, randomToken());
    insert.run();
    Statement select(db_, "SELECT value FROM secrets WHERE name = ?");
    select.bindText(1, name);
    return select.step() ? select.text(0) : std::string();
}

void Store::setBanner(long bannerType, const BannerRecord& banner) {
    std::lock_guard lock(database_->mutex());
    Statement upsert(db_,
                     "INSERT OR REPLACE INTO banners (bannerType, imageUrl, linkUrl, bannerStatus) "
                     "VALUES (?, ?, ?, ?)");
    upsert.bind(1, static_cast<std::int64_t>(bannerType))
        .bindText(2, banner.imageUrl)
        .bindText(3, banner.linkUrl)
        .bind(4, static_cast<std::int64_t>(banner.bannerStatus));
    upsert.run();
}

std::optional<BannerRecord> Store::banner(long bannerType) {
    std::lock_guard lock(database_->mutex());
    Statement select(db_,
                     "SELECT imageUrl, linkUrl, bannerStatus FROM banners WHERE bannerType = ?");
    select.bind(1, static_cast<std::int64_t>(bannerType));
    if (!select.step()) return std::nullopt;
    return BannerRecord{select.text(0), select.text(1), static_cast<long>(select.integer(2))};
}

UploadOutcome Store::addUpload(const UploadRecord& upload, const std::string& slotField) {
    Database::Transaction tx(*database_);
    // A write the disk refuses (or the file's page bound) says so; whatever else ends it, it
    // failed.
    auto notKept = [this] {
        const int code = sqlite3_errcode(db_);
        return UploadOutcome{code == SQLITE_FULL ? UploadKept::StorageFull : UploadKept::Failed};
    };
    if (!tx.ok()) return notKept();
    std::string slot;
    if (auto it = upload.fields.find(slotField); it != upload.fields.end() && it->is_string())
        slot = it->get<std::string>();
    Statement replaced(db_,
                       "DELETE FROM uploads WHERE userId = ? AND path = ? AND "
                       "(? = '' OR json_extract(fields, '$.' || ?) = ?)");
    replaced.bindText(1, upload.userId)
        .bindText(2, upload.path)
        .bindText(3, slotField)
        .bindText(4, slotField)
        .bindText(5, slot);
    if (!replaced.run()) return notKept();
    const auto [count, bytes] = uploadsOf(upload.userId);
    if (count + 1 > kUploadsPerAccount ||
        bytes + static_cast<std::int64_t>(upload.fileBytes.size()) > kUploadBytesPerAccount)
        return {UploadKept::AccountFull};
    // Written as a SELECT so that SQLite keeps a statement journal for it: a write the disk
    // refuses then undoes this statement alone, not the whole open transaction (and with it
    // what other requests wrote beside this one).
    Statement insert(db_,
                     "INSERT INTO uploads (userId, path, fields, fileField, filename, contentType, "
                     "bytes, createdMs) "
                     "SELECT ?, ?, ?, ?, ?, ?, ?, ?");
    insert.bindText(1, upload.userId)
        .bindText(2, upload.path)
        .bindText(3, platform::Json::dump(upload.fields))
        .bindText(4, upload.fileField)
        .bindText(5, upload.filename)
        .bindText(6, upload.fileContentType)
        .bind(7, upload.fileBytes)
        .bind(8, clock_.nowMs());
    if (!insert.run()) return notKept();
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    if (!tx.commit()) return notKept();
    return {UploadKept::Kept, id};
}

std::pair<std::int64_t, std::int64_t> Store::uploadsOf(const std::string& userId) {
    std::lock_guard lock(database_->mutex());
    Statement select(db_,
                     "SELECT COUNT(*), COALESCE(SUM(LENGTH(bytes)), 0) FROM uploads "
                     "WHERE userId = ?");
    select.bindText(1, userId);
    if (!select.step()) return {0, 0};
    return {select.integer(0), select.integer(1)};
}

namespace {

std::optional<UploadRecord> readStoredUpload(Statement& select) {
    if (!select.step()) return std::nullopt;
    UploadRecord upload;
    upload.id = select.integer(0);
    upload.userId = select.text(1);
    upload.path = select.text(2);
    auto fields = platform::Json::parse(select.text(3));
    upload.fields = fields ? *fields : nlohmann::json::object();
    upload.fileField = select.text(4);
    upload.filename = select.text(5);
    upload.fileContentType = select.text(6);
    upload.fileBytes = select.text(7);
    return upload;
}

}  // namespace

std::optional<UploadRecord> Store::lastUpload() {
    std::lock_guard lock(database_->mutex());
    Statement select(
        db_,
        "SELECT id, userId, path, fields, fileField, filename, contentType, bytes FROM uploads "
        "ORDER BY id DESC LIMIT 1");
    return readStoredUpload(select);
}

std::optional<UploadRecord> Store::uploadById(std::int64_t id) {
    std::lock_guard lock(database_->mutex());
    Statement select(
        db_,
        "SELECT id, userId, path, fields, fileField, filename, contentType, bytes FROM uploads "
        "WHERE id = ?");
    select.bind(1, id);
    return readStoredUpload(select);
}

std::optional<UploadRecord> Store::uploadByServedKey(const std::string& path,
                                                     const std::string& key) {
    std::lock_guard lock(database_->mutex());
    Statement select(
        db_,
        "SELECT id, userId, path, fields, fileField, filename, contentType, bytes FROM uploads "
        "WHERE path = ? AND json_extract(fields, '$.servedKey') = ?");
    select.bindText(1, path).bindText(2, key);
    return readStoredUpload(select);
}

}  // namespace qvserver
