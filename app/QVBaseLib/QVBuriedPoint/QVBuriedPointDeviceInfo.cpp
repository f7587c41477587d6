// The device facts that every event record carries.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "QVBaseLib/QVBuriedPoint/QVBuriedPoint.h"
#include "QVBaseLib/QVCommon/QVAppInfo.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UUID.h"
#include "platform/ui/Screen.h"

std::string QVBuriedPoint::handleGetIdentifierForAdvertising() {
    return advertisingText(platform::DeviceIdentifiers::current());
}

std::string QVBuriedPoint::advertisingText(const platform::DeviceIdentifiers::Snapshot& ids) {
    // With tracking off the answer is empty even if an identifier is present, and the cached pair
    // below is left as it was.
    if (!ids.trackingEnabled) return "";
    // Every event carries it: upper-cased once per identifier.
    thread_local std::string lastRaw, lastUpper;
    // The cache is per thread, so it needs no lock. An empty identifier never counts as a hit; it
    // takes the path below and comes out as "" again.
    if (ids.advertising == lastRaw && !lastRaw.empty()) return lastUpper;
    std::string text = ids.advertising;
    lastRaw = text;
    // The lambda takes unsigned char because std::toupper is undefined for negative values other
    // than EOF, which a plain char could hold. For example, "ab-12" becomes "AB-12".
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    lastUpper = text;
    return text;
}

std::string QVBuriedPoint::handleGetAppVersion() { return QVAppInfo::appVersion(); }

std::string QVBuriedPoint::handleGetAppPackageName() {
    // The Info.plist entry is optional; a bundle without it yields an empty string.
    auto identifier =
        platform::Bundle::mainBundle().stringForInfoDictionaryKey(platform::kBundleIdentifierKey);
    return identifier ? *identifier : std::string();
}

std::string QVBuriedPoint::handleGetDeveiceInfoEvent() {
    // Zero-initialised so that no field holds leftover bytes. If uname fails, the result is "" and
    // no model lookup is made.
    struct utsname info {};
    if (uname(&info) != 0) return "";
    return deviceModelName(info.machine);
}

// Maps a hardware identifier to a display name by exact, case-sensitive match. Several identifiers
// may share a name, as "iPhone5,1" and "iPhone5,2" both give "iPhone 5", so the name cannot be
// turned back into the identifier.
std::string QVBuriedPoint::deviceModelName(const std::string& machine) {
    // The names go out as record text exactly as written here, so editing one changes what is
    // reported for that model.
    static const std::pair<const char*, const char*> kModels[] = {
        {"iPhone1,1", "iPhone 1G"},
        {"iPhone1,2", "iPhone 3G"},
        {"iPhone2,1", "iPhone 3GS"},
        {"iPhone3,1", "iPhone 4"},
        {"iPhone3,2", "Verizon iPhone 4"},
        {"iPhone4,1", "iPhone 4S"},
        {"iPhone5,1", "iPhone 5"},
        {"iPhone5,2", "iPhone 5"},
        {"iPhone5,3", "iPhone 5C"},
        {"iPhone5,4", "iPhone 5C"},
        {"iPhone6,1", "iPhone 5S"},
        {"iPhone6,2", "iPhone 5S"},
        {"iPhone7,1", "iPhone 6 Plus"},
        {"iPhone7,2", "iPhone 6"},
        {"iPhone8,1", "iPhone 6s"},
        {"iPhone8,2", "iPhone 6s Plus"},
        {"iPhone8,3", "iPhone SE"},
        {"iPhone8,4", "iPhone SE"},
        {"iPhone9,1", "iPhone 7"},
        {"iPhone9,2", "iPhone 7Plus"},
        {"iPhone9,3", "美版、台版iPhone 7"},
        {"iPhone9,4", "美版、台版iPhone 7 Plus"},
        {"iPhone10,1", "iPhone 8"},
        {"iPhone10,2", "iPhone 8 Plus"},
        {"iPhone10,3", "iPhone X"},
        {"iPhone10,4", "美版iPhone 8"},
        {"iPhone10,5", "美版iPhone 8 Plus"},
        {"iPhone10,6", "美版iPhone X"},
        {"iPod1,1", "iPod Touch 1G"},
        {"iPod2,1", "iPod Touch 2G"},
        {"iPod3,1", "iPod Touch 3G"},
        {"iPod4,1", "iPod Touch 4G"},
        {"iPod5,1", "iPod Touch 5G"},
        {"iPod7,1", "iPod Touch 6G"},
        {"iPad1,1", "iPad"},
        {"iPad2,1", "iPad 2(WiFi)"},
        {"iPad2,2", "iPad 2(GSM)"},
        {"iPad2,3", "iPad 2(CDMA)"},
        {"iPad2,4", "iPad 2(32nm)"},
        {"iPad3,1", "iPad 3(WiFi)"},
        {"iPad3,2", "iPad 3(CDMA)"},
        {"iPad3,3", "iPad 3(4G)"},
        {"iPad3,4", "iPad 4(WiFi)"},
        {"iPad3,5", "iPad 4(4G)"},
        {"iPad3,6", "iPad 4(CDMA)"},
        {"iPad6,11", "iPad 5(WiFi)"},
        {"iPad6,12", "iPad 5(Cellular)"},
        {"iPad4,1", "iPad Air"},
        {"iPad4,2", "iPad Air"},
        {"iPad4,3", "iPad Air"},
        {"iPad5,3", "iPad Air 2"},
        {"iPad5,4", "iPad Air 2"},
        {"iPad2,5", "iPad mini 1G"},
        {"iPad2,6", "iPad mini 1G"},
        {"iPad2,7", "iPad mini 1G"},
        {"iPad4,4", "iPad mini 2"},
        {"iPad4,5", "iPad mini 2"},
        {"iPad4,6", "iPad mini 2"},
        {"iPad4,7", "iPad mini 3"},
        {"iPad4,8", "iPad mini 3"},
        {"iPad4,9", "iPad mini 3"},
        {"iPad5,1", "iPad mini 4"},
        {"iPad5,2", "iPad mini 4"},
        {"iPad6,3", "iPad Pro 9.7"},
        {"iPad6,4", "iPad Pro 9.7"},
        {"iPad6,7", "iPad Pro 12.9"},
        {"iPad6,8", "iPad Pro 12.9"},
        {"iPad7,1", "iPad Pro 12.9 inch 2nd gen(WiFi)"},
        {"iPad7,2", "iPad Pro 12.9 inch 2nd gen(Cellular)"},
        {"iPad7,3", "iPad Pro 10.5 inch(WiFi)"},
        {"iPad7,4", "iPad Pro 10.5 inch(Cellular)"},
        {"i386", "iPhoneSimulator"},
        {"x86_64", "iPhoneSimulator"},
    };
    // A linear scan that stops at the first match, so an identifier added twice would keep its
    // earlier name. The comparison is on contents, since machine is a std::string.
    for (const auto& [identifier, name] : kModels)
        if (machine == identifier) return name;
    // An identifier that is not listed is reported as it is: "iPhone11,2" comes back as
    // "iPhone11,2".
    return machine;
}

// Collects the addresses of the interfaces that are up, keyed by interface name and family, such
// as "en0/ipv4". No value means either that the system call failed or that nothing usable was
// found; callers cannot tell the two apart.
std::optional<std::map<std::string, std::string>> QVBuriedPoint::getIPAddresses() {
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    std::map<std::string, std::string> addresses;
    for (auto* entry = list; entry; entry = entry->ifa_next) {
        // An interface may be listed without an address, so the pointer is checked before its
        // family is read below.
        if (!entry->ifa_addr || !(entry->ifa_flags & IFF_UP)) continue;
        // INET6_ADDRSTRLEN is the longer of the two text limits, so one buffer serves both
        // families.
        char text[INET6_ADDRSTRLEN] = {};
        // Stays null for other address families and for a failed conversion, and such entries are
        // then skipped.
        const char* kind = nullptr;
        if (entry->ifa_addr->sa_family == AF_INET) {
            auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) kind = "ipv4";
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            auto* in6 = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
            if (inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text)) kind = "ipv6";
        }
        // The map holds one address per key, so when an interface has several of the same family
        // the last one listed wins.
        if (kind) addresses[std::string(entry->ifa_name) + "/" + kind] = text;
    }
    // The list is released only after the loop, as entry and ifa_name point into it; the map keeps
    // its own string copies. The early return above has no list to free.
    freeifaddrs(list);
    if (addresses.empty()) return std::nullopt;
    return addresses;
}

// Picks one address by fixed priority. The preference only swaps the families within an interface;
// en0 is tried in both families before pdp_ip0. With "en0/ipv6" and "pdp_ip0/ipv4" present and
// preferIPv4 true, the en0 IPv6 address is chosen.
std::string QVBuriedPoint::ipAddressFromAddresses(
    const std::map<std::string, std::string>& addresses, bool preferIPv4) {
    static const char* const kIPv4First[] = {"en0/ipv4", "en0/ipv6", "pdp_ip0/ipv4",
                                             "pdp_ip0/ipv6"};
    static const char* const kIPv6First[] = {"en0/ipv6", "en0/ipv4", "pdp_ip0/ipv6",
                                             "pdp_ip0/ipv4"};
    for (const char* key : preferIPv4 ? kIPv4First : kIPv6First) {
        auto found = addresses.find(key);
        if (found != addresses.end()) return found->second;
    }
    // Reached when neither interface has an address, even if the map holds others, such as
    // loopback.
    return "0.0.0.0";
}

std::string QVBuriedPoint::handleGetIPAddress(bool preferIPv4) {
    auto addresses = addressSource_ ? addressSource_() : getIPAddresses();
    return addresses ? ipAddressFromAddresses(*addresses, preferIPv4) : "0.0.0.0";
}

std::string QVBuriedPoint::screenText() {
    const auto& screen = platform::ui::Screen::mainScreen();
    const auto bounds = screen.bounds();
    // Bounds are in points, so the scale turns them into pixels: 375 by 667 at scale 2 gives
    // "750X1334".
    const double width = bounds.size.width * screen.scale();
    const double height = bounds.size.height * screen.scale();
    // Formatted once per screen size: every analytics event carries it.
    thread_local double lastWidth = -1, lastHeight = -1;
    thread_local std::string last;
    if (width != lastWidth || height != lastHeight) {
        char text[64];
        // "%.f" prints no decimals and rounds, so a fractional product still gives whole numbers.
        std::snprintf(text, sizeof text, "%.fX%.f", width, height);
        last = text;
        lastWidth = width;
        lastHeight = height;
    }
    return last;
}
