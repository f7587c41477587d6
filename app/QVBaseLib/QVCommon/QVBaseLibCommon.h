#pragma once
// Process-wide facts both request protocols and the web pages need: the server
// environment and its base addresses, the statistics strings, the small state store on
// the user defaults, and a few helpers (backup exclusion, percent-decoding, version
// comparison, push-registration check, the public parameters of the service's web pages).
//
// Threading: every operation may be called from any thread except the two web-page
// operations and systemCanReceiverNotification (main thread). The environment is read at
// every call, so a switch takes effect for addresses built afterwards. The statistics
// base string is built once per process.

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// User-defaults keys of the server environment (written by the settings page).
inline constexpr const char KQVEnvironmentKey[] = "KQVEnvironmentKey";
inline constexpr const char KQVEnvironmentInterfaceKey[] = "KQVEnvironmentInterfaceKey";
inline constexpr const char KQVEnvironmentH5Key[] = "KQVEnvironmentH5Key";

// The config center's praise switch (the rate-app layer and the About page read it).
inline constexpr const char KQVShowPraiseKey[] = "KQVShowPraiseKey";
// The account reply's head tip, which the lock screen shows.
inline constexpr const char KQVUserHeadTipDescriptionKey[] = "KQVUserHeadTipDescriptionKey";

// A server environment is stored by its name.
using QVEnvironment = std::string;

// The environment names, in the settings picker's order.
inline constexpr const char KQVEnvironmentDaily[] = "日常";
inline constexpr const char KQVEnvironmentTest1[] = "测试1";
inline constexpr const char KQVEnvironmentTest2[] = "测试2";
inline constexpr const char KQVEnvironmentTest3[] = "测试3";
inline constexpr const char KQVEnvironmentTest4[] = "测试4";
inline constexpr const char KQVEnvironmentUAT[] = "UAT";
inline constexpr const char KQVEnvironmentCustom[] = "自定义环境";

// The ordering of two versions (the platform's comparison result).
enum class QVComparisonResult : int { Ascending = -1, Same = 0, Descending = 1 };

class QVBaseLibCommon {
  public:
    // API base ("…/app/") and web base ("…/") of the stored environment where the app may be
    // re-pointed (isEnvironmentSwitchAvailable), else of the build settings' own servers.
    static std::string baseURL();
    static std::string baseH5URL();
    // Whether the app may be pointed at other servers (the stored environment): in a test
    // edition, or on a host that allows it (the simulator and the tests say so at start; a
    // phone never does). Anywhere else the servers are the build settings' own and stored
    // addresses are ignored.
    static bool isEnvironmentSwitchAvailable();
    // nullopt: by edition.
    static void setEnvironmentSwitchAvailableOverride(std::optional<bool> available);

    // "statistics=<base>|<net type>|<short version>" (older-protocol body parameter).
    static std::string statistics();
    // "<base>|<net type>|<short version>|<bundle id>" (new protocol's "Statistics" header).
    static std::string statisticsForHttpsHeader();
    // Older-protocol extra headers: "Statistics", plus "TD_BlackBox" and "X-Device" when a
    // device-fingerprint box exists.
    static std::map<std::string, std::string> httpStatistics();
    // The seven-field base string, built once per process.
    static std::string statisticsBaseString();

    // State store on the standard user defaults; each write is synchronized at once.
    // A null value or an empty key does nothing.
    static void saveStateValue(const nlohmann::json& value, std::string_view key);
    // nullopt for an empty key or a missing value.
    static std::optional<nlohmann::json> stateObjectForKey(std::string_view key);
    // The value read as a boolean (a number counts as YES when not 0); absent or of another
    // kind: NO.
    static bool stateBoolForKey(std::string_view key);
    static void clearStateValueWithKey(std::string_view key);

    static bool addSkipBackupAttributeToItemAtPath(const std::string& path);
    // Replaces every percent escape (escaped bytes read as UTF-8); a text that does not
    // decode is returned unchanged.
    static std::string URLDecodedString(std::string_view text);
    // The app's short version compared with the given one, digit runs by value:
    // Ascending when the app's version is the lower.
    static QVComparisonResult compareAppVersion(std::string_view version);
    // YES when the app is registered for remote notifications.
    static bool systemCanReceiverNotification();

    // Web pages: adds "userId", "token", "newVersion" and "tempSign" to addresses whose
    // host is one of the service's web domains (others come back unchanged).
    static std::string appendingUserInfoByUrlstring(std::string_view urlString);
    // Adds the public parameters to an address known to be the service's.
    static std::string addPublicParagrams(std::string_view urlString);
};
