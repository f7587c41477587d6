#pragma once
// qv-server's state in SQLite (<state folder>/qv-server.sqlite): users, sessions, SMS
// codes, banners and uploads, so each step of a flow changes what the next request sees.
//
// Thread-safe: the state folder's one connection (shared with the ledger) behind its mutex;
// every call is one transaction, or part of the caller's (transaction()). Times come from
// the server clock. All SQL is prepared with bound values.

#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/Database.h"

struct sqlite3;

namespace qvserver {

class ServerClock;

enum class SessionStatus {
    Active = 0,
    Ended = 1,     // logged out, expired or ended by the operator: -20401
    Replaced = 2,  // a newer login of the same user took over: -101
};

struct UserRecord {
    std::string userId;
    std::string phone;
    // Account state the replies read, as a JSON object. Known members (missing = default):
    // "isBindCard" (0), "approvalStatus" (0), "verifyStatus" (0), "bankStatus" (0),
    // "bankMessage" (""), "demandStatus" (1), "certificationStatus" (0),
    // "paymentPasswordStatus" (0), "buyStatus" (0), "buyMessage" (""), "isBuyFirst" (0),
    // "isShowTipView" (0), "tipViewTitle" (""), "tipViewDescription" (""),
    // "payCheckType" (2 with a payment password, else 1), "smsCountDownTime" (60).
    nlohmann::json state = nlohmann::json::object();
};

struct SessionRecord {
    std::string token;
    std::string userId;
    SessionStatus status = SessionStatus::Active;
    std::int64_t createdMs = 0;
    std::int64_t endedMs = 0;
};

struct BannerRecord {
    std::string imageUrl;
    std::string linkUrl;
    long bannerStatus = 0;
};

struct UploadRecord {
    std::int64_t id = 0;
    std::string userId;
    std::string path;             // request path below /app/
    nlohmann::json fields;        // the text fields of the form, name to value
    std::string fileField;        // "file"
    std::string filename;         // as sent
    std::string fileContentType;  // as sent
    std::string fileBytes;        // the file's bytes
};

// What keeping an upload came to.
enum class UploadKept {
    Kept,
    AccountFull,  // the account's uploads are at their ceiling
    StorageFull,  // the disk (or the database's bound) has no room
    Failed,
};
struct UploadOutcome {
    UploadKept kept = UploadKept::Failed;
    std::int64_t id = 0;  // the new record's, when kept
};

// Who asks for or tries an SMS code: the request's device ("" when it sent none), its network
// address ("" when unknown) and its signed-in user ("" without a session). owner: the caller is
// signed in as the number's own account, whose sends others cannot spend.
struct SmsCaller {
    std::string device;
    std::string address;
    std::string userId;
    bool owner = false;
};

class Store {
  public:
    static constexpr std::int64_t kSmsCodeLifetimeMs = 5 * 60 * 1000;
    // Wrong guesses a code survives; the last one voids it.
    static constexpr int kSmsCodeWrongTries = 5;
    // What one phone number may be sent in a rolling day, and how often: a person resending
    // after the app's countdown never meets these; a script sending codes or guessing does.
    // The number's owner has kSmsSendsPerNumber of its own; anyone else asking for the number
    // has as many, and past kSmsSendsBeforeCaptcha sends of its side (other accounts, or
    // requests without a session) answers a captcha for each. The resend gap is the requester's own
    // and holds a request without a right captcha answer only.
    static constexpr std::int64_t kSmsWindowMs = 24 * 60 * 60 * 1000;
    static constexpr std::int64_t kSmsResendGapMs = 10 * 1000;
    static constexpr int kSmsSendsPerNumber = 10;
    // From this many sends on, the requests that can carry a captcha must answer one.
    static constexpr int kSmsSendsBeforeCaptcha = 5;
    // However many requesters take part, a side other than the owner's sends the number no
    // more than this in the window, captchas answered or not: the owner's phone is not flooded.
    static constexpr int kSmsSendsPerNumberFromOthers = 3 * kSmsSendsPerNumber;
    static constexpr int kSmsSendsPerDevice = 20;
    static constexpr int kSmsSendsPerAccount = 20;
    // Many devices can sit behind one address; more than this many of them do not.
    static constexpr int kSmsSendsPerAddress = 3 * kSmsSendsPerDevice;
    // Once this many wrong codes were tried on a number in the window (whatever its codes'
    // purposes), everyone but its owner answers a captcha for each code sent to it: a guesser
    // pays a captcha for each kSmsCodeWrongTries tries, and no code dies of another's tries.
    static constexpr int kSmsNumberWrongTries = 10;
    // Wrong codes a caller's device or session may try in the window, and its address (shared
    // by many people) may; beyond them each further try, and each send to the caller, waits
    // kSmsGuessDelayMs after the last wrong one, doubling per try up to kSmsGuessDelayMaxMs,
    // and a send must answer a captcha where the request can carry one.
    static constexpr int kSmsGuesserFreeTries = 5;
    static constexpr int kSmsAddressFreeTries = 20;
    static constexpr std::int64_t kSmsGuessDelayMs = 30 * 1000;
    static constexpr std::int64_t kSmsGuessDelayMaxMs = 60 * 60 * 1000;

    // Opens or creates the database in the folder (which must exist). nullptr and a
    // message on failure.
    static std::unique_ptr<Store> open(const std::string& stateDir, const ServerClock& clock,
                                       std::string* error = nullptr);
    ~Store();
    Store(const Store&) = delete;

    // Begins one operation: its checks and writes in the store and the ledger commit
    // together or not at all, and other operations wait until it ends.
    Database::Transaction transaction() { return Database::Transaction(*database_); }
    Database& database() { return *database_; }
    Store& operator=(const Store&) = delete;

    // Users. createUser fails (nullopt) when the phone is already registered.
    std::optional<UserRecord> createUser(const std::string& phone,
                                         const nlohmann::json& state = nlohmann::json::object());
    std::optional<UserRecord> userById(const std::string& userId);
    std::optional<UserRecord> userByPhone(const std::string& phone);
    // Merges the members of the patch object into the user's state (null removes one).
    bool updateUserState(const std::string& userId, const nlohmann::json& patch);

    // Sessions. startSession marks the user's active sessions Replaced and returns the new
    // token (32 random hex digits); nullopt for an unknown user.
    std::optional<std::string> startSession(const std::string& userId);
    std::optional<SessionRecord> session(const std::string& token);
    // Ends one active session; false when the token is unknown or already ended.
    bool endSession(const std::string& token, SessionStatus how = SessionStatus::Ended);
    // Ends every active session of the user; returns how many.
    int endSessionsOfUser(const std::string& userId, SessionStatus how = SessionStatus::Ended);

    // SMS codes: six random digits for a phone and purpose (the request type), valid for
    // kSmsCodeLifetimeMs, and the requester's (the caller's account, else its device or
    // address): only that requester's tries reach it. Issuing supersedes the requester's own
    // earlier codes of that phone and purpose. A code is accepted once; its own
    // kSmsCodeWrongTries wrong guesses void it.
    std::string issueSmsCode(const std::string& phone, long purpose, const SmsCaller& caller = {});
    // Checks a code tried by the caller: Accepted uses it up; Wrong counts the try against
    // the caller's live code and its channels and the code is still live, Spent when the
    // caller has no live code (none sent, expired, used, or voided by this try); Waiting
    // (*waitMs set) refuses a caller that guessed too often without looking at the code.
    enum class SmsCodeCheck { Accepted, Wrong, Spent, Waiting };
    SmsCodeCheck checkSmsCode(const std::string& phone, long purpose, const std::string& code,
                              const SmsCaller& caller, std::int64_t* waitMs = nullptr);
    // checkSmsCode: true when accepted.
    bool consumeSmsCode(const std::string& phone, long purpose, const std::string& code,
                        const SmsCaller& caller = {});
    std::optional<std::string> lastSmsCode(const std::string& phone);

    // Whether a code for the purpose may be sent to the phone now, on the caller's request.
    // The resend gap is per requester and purpose, the limits per device (per address for a
    // caller without one), per address, per account and per number: the owner's share, or the
    // requester's own among everyone else's. CaptchaNeeded binds anyone but the owner on every
    // road; the owner only where the road can carry a captcha. GuesserWaiting (*waitMs set): the
    // caller must wait before its next try, so a code now would be refused. recordSmsSend counts a
    // send that went.
    enum class SmsSendGate {
        Open,
        CaptchaNeeded,
        TooSoon,
        NumberLimit,
        DeviceLimit,
        GuesserWaiting
    };
    SmsSendGate smsSendGate(const std::string& phone, long purpose, const SmsCaller& caller,
                            std::int64_t* waitMs = nullptr);
    void recordSmsSend(const std::string& phone, long purpose, const SmsCaller& caller);
    void recordSmsSend(const std::string& phone, long purpose, const std::string& device) {
        recordSmsSend(phone, purpose, SmsCaller{device, {}, {}});
    }
    // How long the caller must wait before it may try a code again (0: it may now).
    std::int64_t smsGuesserWaitMs(const SmsCaller& caller);

    // Graphic captchas: an identifier (32 random hex digits) whose text is set when its
    // picture is drawn, valid kCaptchaLifetimeMs from then. A new text replaces the
    // identifier's earlier one. An answer is checked once: right or wrong, it uses the text
    // up. Texts compare without regard to case.
    static constexpr std::int64_t kCaptchaLifetimeMs = 5 * 60 * 1000;
    std::string issueCaptchaId();
    // False when the identifier was never issued.
    bool setCaptchaText(const std::string& openId, const std::string& text);
    bool consumeCaptcha(const std::string& openId, const std::string& answer);
    // The identifier's current text (tests and the simulator), used or not.
    std::optional<std::string> captchaText(const std::string& openId);
    // The text of the picture drawn last, whatever its identifier.
    std::optional<std::string> lastCaptchaText();

    // A random secret of this state folder under the name (32 hex digits), made on first
    // use and kept across restarts: for keyed digests that must recognise a value again.
    std::string secret(const std::string& name);

    void setBanner(long bannerType, const BannerRecord& banner);
    std::optional<BannerRecord> banner(long bannerType);

    // What one account's uploads may hold at most, all together: each is one of its
    // pictures (a head picture, a dream plan's, an ID photo), none larger than 1.5 MB, and
    // finished dream plans keep theirs, so room for years of plans.
    static constexpr std::int64_t kUploadBytesPerAccount = 48 << 20;
    static constexpr std::int64_t kUploadsPerAccount = 64;
    // Keeps the upload in place of the account's earlier ones to the same path whose form
    // field slotField (when named) holds the same value: a new head picture replaces the
    // last. Refused past the account's ceiling; nothing is changed unless it is kept.
    UploadOutcome addUpload(const UploadRecord& upload, const std::string& slotField = {});
    // The account's uploads kept: how many and their bytes.
    std::pair<std::int64_t, std::int64_t> uploadsOf(const std::string& userId);
    std::optional<UploadRecord> lastUpload();
    std::optional<UploadRecord> uploadById(std::int64_t id);
    // The upload to `path` whose form fields hold "servedKey": key.
    std::optional<UploadRecord> uploadByServedKey(const std::string& path, const std::string& key);

  private:
    Store(std::shared_ptr<Database> database, const ServerClock& clock)
        : database_(std::move(database)), db_(database_->handle()), clock_(clock) {}
    std::optional<UserRecord> userWhere(const char* column, const std::string& value);
    // Wrong codes tried on the phone within the window ending now; the caller holds the lock.
    std::int64_t wrongSmsTries(const std::string& phone, std::int64_t now);
    // How long the caller must wait before trying a code (<= 0: not at all); *suspect set when
    // one of its channels is past its free tries. The caller holds the lock.
    std::int64_t guesserWaitMs(const SmsCaller& caller, std::int64_t now, bool* suspect = nullptr);

    std::shared_ptr<Database> database_;
    sqlite3* db_;
    const ServerClock& clock_;
};

}  // namespace qvserver
