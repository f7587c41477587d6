/*
 * Answers which servers the app talks to, builds the statistics text sent with requests, wraps the
 * user defaults as a small state store and completes the addresses of web pages. Both base
 * addresses come from one decision in baseAddress(), which reads the stored environment through
 * the same defaults at each call. The statistics strings share a base text that is kept for the
 * life of the process, while network type and version are appended afresh. Web addresses pass a
 * host check before the user's data is added, and version comparison rests on numericCompare().
 */
#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"

#include <atomic>
#include <mutex>

#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "QVBaseLib/QVCommon/QVDeviceInfo.h"
#include "QVBaseLib/QVCommon/QVFMDeviceMgr.h"
#include "QVBaseLib/QVCommon/QVUserAccount.h"
#include "QVBaseLib/QVNetworkLib/QVReachabilityMgr.h"
#include "QVBuildSettings.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"

namespace {

// The seven-field base string, built on first use in each process.
struct QVStatistics {
    // Guards the text below; statisticsBaseString() holds it while building and while copying the
    // result out.
    std::mutex mutex;
    std::optional<std::string> text;
};

QVStatistics& statistics() { return *platform::sharedInstance<QVStatistics>("QVStatistics"); }

// The pointers are not owned, so they have to refer to strings that outlive the struct, as
// constants do.
struct EnvironmentBases {
    const char* api;
    const char* h5;
};

// The name stored under KQVEnvironmentKey, when it is a string.
std::optional<QVEnvironment> storedEnvironment() {
    auto value = platform::UserDefaults::standardUserDefaults().objectForKey(KQVEnvironmentKey);
    // A value of another kind counts as nothing stored, which leads baseAddress() to its fallback.
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// Knows only the fixed environments. The custom name and unknown names give nullopt, and
// baseAddress() tells those two apart.
std::optional<EnvironmentBases> namedBases(const std::string& name) {
    if (name == KQVEnvironmentDaily) return EnvironmentBases{KQVRootURLDaily, KQVRootH5URLDaily};
    if (name == KQVEnvironmentTest1) return EnvironmentBases{KQVRootURLTest1, KQVRootH5URLTest1};
    if (name == KQVEnvironmentTest2) return EnvironmentBases{KQVRootURLTest2, KQVRootH5URLTest2};
    if (name == KQVEnvironmentTest3) return EnvironmentBases{KQVRootURLTest3, KQVRootH5URLTest3};
    if (name == KQVEnvironmentTest4) return EnvironmentBases{KQVRootURLTest4, KQVRootH5URLTest4};
    // UAT shares its addresses with the case where switching is not available.
    if (name == KQVEnvironmentUAT) return EnvironmentBases{KQVRootURLOnline, KQVRootH5URLOnline};
    return std::nullopt;
}

// -1 by edition, 0 refused, 1 allowed.
std::atomic<int> gEnvironmentSwitchOverride{-1};

std::string baseAddress(bool api) {
    // A shipped edition talks to its own servers whatever the stored settings say.
    if (!QVBaseLibCommon::isEnvironmentSwitchAvailable())
        return api ? KQVRootURLOnline : KQVRootH5URLOnline;
    // Used when no name is stored, when the name is empty or unknown, and when the custom
    // environment has no address stored as a string.
    std::string fallback = api ? KQVRootURLTest4 : KQVRootH5URLTest4;
    auto name = storedEnvironment();
    if (!name || name->empty()) return fallback;
    if (auto bases = namedBases(*name)) return api ? bases->api : bases->h5;
    if (*name == KQVEnvironmentCustom) {
        // A stored custom address is used unchanged, even an empty one.
        auto custom = QVBaseLibCommon::stateObjectForKey(api ? KQVEnvironmentInterfaceKey
                                                             : KQVEnvironmentH5Key);
        if (custom && custom->is_string()) return custom->get<std::string>();
        return fallback;
    }
    return fallback;
}

std::string netType() {
    // The placeholder keeps the field filled when the net type is not known, so the fields after
    // it keep their position.
    return QVReachabilityMgr::sharedReachabilityMgr().netType().value_or("NotReachable");
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The search goes on behind the inserted text, so a replacement that itself contains the searched
// text is not replaced again: "a" to "aa" turns "a" into "aa" and ends. The searched text must not
// be empty, as an empty one matches at each position and the loop would not end.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

// The host of an address written with a scheme, read leniently (the query may hold
// characters a strict parser refuses); a backslash ends the authority as browsers do.
std::string hostOf(std::string_view url) {
    std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    std::string_view rest = url.substr(scheme + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#\\"));
    // The last '@' ends the user part, so a name placed before it cannot pass as the host.
    std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority.remove_prefix(at + 1);
    // A bracketed IPv6 address holds colons of its own, which the port cut below would split; it
    // is answered as no host.
    if (!authority.empty() && authority.front() == '[') return {};
    std::size_t colon = authority.find(':');
    return std::string(authority.substr(0, colon));
}

bool isServiceWebHost(std::string_view url) {
    std::string host = hostOf(url);
    return platform::hostMatchesDomain(host, KQVWebDomain1) ||
           platform::hostMatchesDomain(host, KQVWebDomain2);
}

std::string temporarySign() {
    // The empty text still ends up in the address, as a "tempSign=" without a value.
    if (!platform::DeviceIdentifiers::isAdvertisingTrackingEnabled()) return "";
    return platform::DeviceIdentifiers::advertisingIdentifier();
}

// A plain range test also takes bytes above 0x7F, which may be negative as char and which
// std::isdigit does not accept without a cast.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Compares digit runs by value, everything else character by character.
int numericCompare(std::string_view a, std::string_view b) {
    // "1.10" against "1.9" is equal up to the dot, then the runs "10" and "9" are compared as
    // numbers and the first is higher. "1.02" and "1.2" come out the same.
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei])) ++ei;
            while (ej < b.size() && isDigit(b[ej])) ++ej;
            std::string_view ra = a.substr(i, ei - i), rb = b.substr(j, ej - j);
            while (ra.size() > 1 && ra.front() == '0') ra.remove_prefix(1);
            while (rb.size() > 1 && rb.front() == '0') rb.remove_prefix(1);
            // With leading zeros gone, the longer run is the larger number and equal lengths
            // compare as text. No run is converted to an integer, so a very long one cannot
            // overflow.
            if (ra.size() != rb.size()) return ra.size() < rb.size() ? -1 : 1;
            if (int c = ra.compare(rb); c != 0) return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) {
            // Compared as unsigned, so that bytes above 0x7F sort after ASCII whether or not char
            // is signed.
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        }
        ++i;
        ++j;
    }
    // Text left over makes that side the higher one: "1.2.0" is above "1.2".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

std::string QVBaseLibCommon::baseURL() { return baseAddress(true); }

bool QVBaseLibCommon::isEnvironmentSwitchAvailable() {
    // Loaded once, so both tests see the same value even if another thread changes the override in
    // between.
    const int override = gEnvironmentSwitchOverride.load();
    if (override >= 0) return override == 1;
    return QVAppInfo::quillMoorAppType() == QVAppEditionTypeTest;
}

void QVBaseLibCommon::setEnvironmentSwitchAvailableOverride(std::optional<bool> available) {
    gEnvironmentSwitchOverride.store(available ? (*available ? 1 : 0) : -1);
}

std::string QVBaseLibCommon::baseH5URL() { return baseAddress(false); }

std::string QVBaseLibCommon::statisticsBaseString() {
    auto& statistics = ::statistics();
    std::lock_guard lock(statistics.mutex);
    if (!statistics.text) {
        // A missing device id leaves an empty field between two bars, so the later fields keep
        // their place. Values that can change while the app runs, such as the net type, must stay
        // out of this text because it is not rebuilt.
        statistics.text = std::string("iOS") + "|" + QVAppInfo::appChannel() + "|" + "1.0" + "|" +
                          QVDeviceInfo::deviceUUID().value_or("") + "|" +
                          platform::Device::currentDevice().model() + "|" + "no" + "|" + "no";
    }
    return *statistics.text;
}

std::string QVBaseLibCommon::statistics() {
    return "statistics=" + statisticsBaseString() + "|" + netType() + "|" + QVAppInfo::appVersion();
}

std::string QVBaseLibCommon::statisticsForHttpsHeader() {
    return statisticsBaseString() + "|" + netType() + "|" + QVAppInfo::appVersion() + "|" +
           QVAppInfo::packageName();
}

std::map<std::string, std::string> QVBaseLibCommon::httpStatistics() {
    std::map<std::string, std::string> headers;
    headers["Statistics"] = statisticsForHttpsHeader();
    // Both headers are made from one reading of the box, so they agree. For a box "ab", "X-Device"
    // is the Base64 of "td:ab", which is "dGQ6YWI=".
    if (auto box = QVFMDeviceMgr::getBlackBox()) {
        headers["TD_BlackBox"] = *box;
        headers["X-Device"] = platform::base64Encode("td:" + *box);
    }
    return headers;
}

void QVBaseLibCommon::saveStateValue(const nlohmann::json& value, std::string_view key) {
    if (value.is_null() || key.empty()) return;
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    // Synchronized only when setObject() answers true.
    if (defaults.setObject(value, std::string(key))) defaults.synchronize();
}

std::optional<nlohmann::json> QVBaseLibCommon::stateObjectForKey(std::string_view key) {
    if (key.empty()) return std::nullopt;
    return platform::UserDefaults::standardUserDefaults().objectForKey(std::string(key));
}

bool QVBaseLibCommon::stateBoolForKey(std::string_view key) {
    const auto value = stateObjectForKey(key);
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    // Any number but 0 is true, so 0.5 and -1 are too, while a stored text such as "1" or "true"
    // falls through to false.
    if (value->is_number()) return value->get<double>() != 0;
    return false;
}

void QVBaseLibCommon::clearStateValueWithKey(std::string_view key) {
    if (key.empty()) return;
    auto& defaults = platform::UserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(std::string(key));
    defaults.synchronize();
}

bool QVBaseLibCommon::addSkipBackupAttributeToItemAtPath(const std::string& path) {
    // The older mark goes first, so only the current one remains.
    if (platform::FileUtil::extendedAttribute(path, "com.apple.MobileBackup")) {
        platform::FileUtil::removeExtendedAttribute(path, "com.apple.MobileBackup");
    }
    return platform::FileUtil::setExcludedFromBackup(path, true);
}

std::string QVBaseLibCommon::URLDecodedString(std::string_view text) {
    auto decoded = platform::percentDecode(text);
    return decoded ? *decoded : std::string(text);
}

QVComparisonResult QVBaseLibCommon::compareAppVersion(std::string_view version) {
    // The cast relies on numericCompare() answering exactly -1, 0 or 1, the values of the enum.
    return static_cast<QVComparisonResult>(numericCompare(QVAppInfo::appVersion(), version));
}

bool QVBaseLibCommon::systemCanReceiverNotification() {
    return platform::ui::Application::sharedApplication().isRegisteredForRemoteNotifications();
}

std::string QVBaseLibCommon::appendingUserInfoByUrlstring(std::string_view urlString) {
    std::string url(urlString);
    // hostOf() finds no host without a scheme, so one is put in front for the check. A service
    // address is returned with it, another address is returned as it was given.
    std::string withScheme = startsWith(url, "http") ? url : "https://" + url;
    // Only the service's own hosts get the user's id and token; a service domain
    // elsewhere in the address (path, query, a look-alike host) does not count.
    if (!isServiceWebHost(withScheme)) return url;
    return addPublicParagrams(withScheme);
}

std::string QVBaseLibCommon::addPublicParagrams(std::string_view urlString) {
    std::string url(urlString);
    std::string userPart = QVUserAccount::sharedUserAccount().webViewPublicDataWithUserInfo();
    // The text decides how the user part is joined: "p" gets "?", "p?a=1" gets "&", and "p?a=1&"
    // gets neither. An address that already names "userId" gets no second one.
    if (!contains(url, "userId")) {
        if (!contains(url, "?")) {
            url += "?" + userPart;
        } else if (url.ends_with('&')) {
            url += userPart;
        } else {
            url += "&" + userPart;
        }
    } else if (contains(url, KQVLocalUserAccountNullValue)) {
        // Puts the current user part where the address holds the null-account text; an address
        // with another "userId" keeps it.
        url = replaceAll(std::move(url), KQVLocalUserAccountNullValue, userPart);
    }

    std::string tempSign = temporarySign();
    std::string version = QVAppInfo::appVersion();
    // These parameters are joined with '&' only, so they must come after the user step, which adds
    // the '?' to an address that had neither query nor "userId". An address that has both names
    // already is left alone.
    if (!contains(url, "newVersion")) {
        url += (url.ends_with('&') ? "newVersion=" : "&newVersion=") + version +
               "&tempSign=" + tempSign;
    } else if (!contains(url, "tempSign")) {
        url += (url.ends_with('&') ? "tempSign=" : "&tempSign=") + tempSign;
    }
    return url;
}
