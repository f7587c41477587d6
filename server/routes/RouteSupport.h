#pragma once
// Small pieces the routes share: a config value guarded by a mutex (set by tests and the
// admin side, read by request handlers on server threads), a registry that finds a route
// family's state from its server (for the test and simulator hooks), the phone-number rule,
// and a minimal PNG writer for the pictures the routes serve (stored deflate blocks, no
// compression).
//
// All functions are pure and thread-safe; GuardedValue and PerServerState serialise every
// access.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace qvserver {

struct RequestContext;
struct UserRecord;

template <class T>
class GuardedValue {
  public:
    void set(const T& value) {
        std::lock_guard lock(mutex_);
        value_ = value;
    }
    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

  private:
    mutable std::mutex mutex_;
    T value_{};
};

// One state of a route family per server: the routes own it, the registry only finds it
// again for the hooks that tests and the simulator call with the server.
template <class State>
class PerServerState {
  public:
    void add(const void* server, const std::shared_ptr<State>& state) {
        std::lock_guard lock(mutex_);
        states_[server] = state;
    }
    std::shared_ptr<State> find(const void* server) const {
        std::lock_guard lock(mutex_);
        auto it = states_.find(server);
        return it == states_.end() ? nullptr : it->second.lock();
    }

  private:
    mutable std::mutex mutex_;
    std::map<const void*, std::weak_ptr<State>> states_;
};

// A route family's test-set state: the number (booleans as 1 or 0) or text under key, else
// the fallback.
// The signed-in user of a request, read from the store; nullopt without a session.
std::optional<UserRecord> sessionUser(RequestContext& ctx);

std::int64_t stateInt(const nlohmann::json& state, const char* key, std::int64_t fallback);
std::string stateText(const nlohmann::json& state, const char* key, std::string fallback = {});

// An experience-gold coupon's trial money ("experienceGoldMoney": "88.00", "88.00元") and the
// days it earns ("experienceGoldAccrualDay", a text or a number); zeros when either does not
// read. Its earnings are paid with the term it joined, at that term's rate.
struct ExperienceGold {
    std::int64_t fen = 0;
    std::int64_t days = 0;
};
ExperienceGold experienceGoldOf(const nlohmann::json& coupon);

// Server days and times are China time (UTC+8).
inline constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
inline constexpr std::int64_t kChinaOffsetMs = 8LL * 60 * 60 * 1000;
// A server time in UTC+8 with a strftime format ("%Y-%m-%d %H:%M").
std::string chinaTimeText(std::int64_t ms, const char* format);
// The start of the UTC+8 day that holds a server time (day limits sum from here).
std::int64_t chinaDayStartMs(std::int64_t nowMs);
// "yyyy-MM-dd" in UTC+8 of a server time, daysBack days earlier.
std::string chinaDate(std::int64_t nowMs, int daysBack = 0);
// The server time a UTC+8 day "yyyy-MM-dd" starts at; nullopt for any other text.
std::optional<std::int64_t> chinaDayStartOfDate(const std::string& day);

// A result page's three lines: what was done (green), then the two steps that follow, each
// with its date or note.
nlohmann::json resultStepRows(const std::string& doneTitle, const std::string& doneSubTitle,
                              const std::string& nextTitle, const std::string& nextSubTitle,
                              const std::string& lastTitle, const std::string& lastSubTitle);

// Random bytes as lower-case hex (2 digits a byte), from the system's secure source.
std::string randomHex(std::size_t bytes);

// An amount as a client prints it, in fen: at most two decimals, or further decimals that
// are all zeros ("%f" prints six: "1000.000000"); nullopt for anything else.
std::optional<std::int64_t> fenFromPrintedAmount(const std::string& text);

// Why the server refuses the user's purchases ("buyStatus" 1): the account's "buyMessage", or
// a general text; nullopt for a user who may buy. Whatever moves money in for the user by
// itself later (a plan's standing transfers) is refused alike.
std::optional<std::string> buyRefusedMessage(const UserRecord& user);
std::optional<std::string> buyRefusedMessage(RequestContext& ctx);

// A user's own upload handed back at "<prefix><key>.jpg", where the key is the random
// "servedKey" stored with it, and only to a request carrying its owner's live session in the
// new protocol's Authorization header. nullopt for any other path, key, owner or session.
struct Content;
class Store;
std::optional<Content> ownUploadContent(Store& store, std::string_view path,
                                        std::string_view prefix, const std::string& uploadPath,
                                        const std::string& authorization);

// The reply to an upload the store did not keep: a full disk and an account at its ceiling
// say so (nothing earlier was changed), anything else is the general failure.
struct Reply;
enum class UploadKept;
Reply uploadNotKept(UploadKept kept);

// "13800001234" -> "138****1234"; shorter texts unchanged.
std::string maskPhone(const std::string& phone);

// ASCII letters upper-cased (hex signs are compared this way).
std::string upperCased(std::string text);

// 11 digits beginning with "1".
bool isPhoneNumber(const std::string& text);

// One 8-bit colour channel of a drawn picture: the value rounded down, held to 0...255.
char pixelByte(double value);

// CRC-32 (the PNG/zip polynomial) of the bytes.
std::uint32_t crc32(const std::string& bytes);
// Appends v big-endian.
void putU32(std::string& out, std::uint32_t v);
// Appends a PNG chunk: length, type, data, CRC of type and data.
void putChunk(std::string& out, const char* type, const std::string& data);
// A zlib stream of raw in stored (uncompressed) deflate blocks, with its Adler-32.
std::string zlibStored(const std::string& raw);
// A whole 8-bit PNG file. colourType is 2 (RGB) or 6 (RGBA); raw holds each row with its
// leading filter byte.
std::string pngFile(std::uint32_t width, std::uint32_t height, std::uint8_t colourType,
                    const std::string& raw);
// The picture the build drew for a served path ("home/img/banner1.png", from
// tools/artwork/pictures.txt into the build's ServerPictures folder), or `fallback` when
// this build has none.
std::string servedPicture(const std::string& path, std::string fallback);

}  // namespace qvserver
