/*
 * Makes random UUIDs and keeps a cached copy of the device identifiers stored in the current
 * home's file. The readers and setters of DeviceIdentifiers take the one mutex and then call
 * deviceIdentifierLoadLocked, which reads the file again when the home has moved. Setters change
 * the cache, move the generation and queue a write of the whole record. reset just empties the
 * cache keys, so the next call of the others does the reading.
 */
#include "platform/foundation/UUID.h"

#include <openssl/rand.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <mutex>
#include <random>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/Sandbox.h"

namespace platform {

namespace {

// The one cache behind DeviceIdentifiers; its fields are read and changed with mutex held. An
// empty loadedFrom means nothing is loaded yet.
struct DeviceIdentifierState {
    std::mutex mutex;
    std::string loadedFrom;  // the file the values below belong to
    std::string loadedHome;  // the sandbox home that file lies in
    std::optional<std::string> vendor;
    std::string advertising;
    bool trackingEnabled = true;
    std::uint64_t generation = 1;  // moved by every change of the values above
};

DeviceIdentifierState& deviceIdentifierState() {
    static DeviceIdentifierState state;
    return state;
}

std::string deviceIdentifierFile() {
    return FileUtil::join(Sandbox::libraryPath(), "DeviceIdentifiers.plist");
}

// Writes the three values together to loadedFrom, so that path must be set and the state fully
// loaded before the call.
void deviceIdentifierSave(const DeviceIdentifierState& s) {
    nlohmann::json record = {{"advertisingIdentifier", s.advertising},
                             {"advertisingTrackingEnabled", s.trackingEnabled}};
    // "" keeps "none" across a relaunch instead of making a new identifier.
    record["identifierForVendor"] = s.vendor.value_or("");
    // Made on first use, often as a screen appears: the disk write goes off the main loop.
    Plist::writeFileLater(s.loadedFrom, record);
}

// Loads (or makes) the identifiers of the current home. Caller holds the lock.
void deviceIdentifierLoadLocked(DeviceIdentifierState& s) {
    // The home is compared first: building the file's path on every read cost more than the
    // read itself.
    std::string home = Sandbox::home();
    // The emptiness test forces a load on first use and after reset, even if the home is the same.
    if (!s.loadedFrom.empty() && home == s.loadedHome) return;
    std::string file = deviceIdentifierFile();
    s.loadedHome = std::move(home);
    // A new home that leads to the same file keeps the cached values; loadedHome is already
    // updated, so the next call returns early.
    if (file == s.loadedFrom) return;
    s.loadedFrom = file;
    ++s.generation;
    auto record = Plist::readFile(file).value_or(nlohmann::json::object());
    if (!record.is_object()) record = nlohmann::json::object();
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = record.find(key);
        if (it == record.end() || !it->is_string() || it->get<std::string>().empty()) {
            return std::nullopt;
        }
        return it->get<std::string>();
    };
    bool fresh = false;
    // A vendor key that is present but empty means "none" and stays so; a new UUID is made just
    // when the key is missing. The advertising identifier has no such state: missing, empty or of
    // the wrong type, it is replaced.
    s.vendor = text("identifierForVendor");
    if (!s.vendor && !record.contains("identifierForVendor")) {
        s.vendor = UUID::UUIDString();
        fresh = true;
    }
    auto advertising = text("advertisingIdentifier");
    if (!advertising) fresh = true;
    s.advertising = advertising.value_or(UUID::UUIDString());
    // Tracking counts as enabled unless the file holds an explicit false.
    auto tracking = record.find("advertisingTrackingEnabled");
    s.trackingEnabled =
        tracking == record.end() || !tracking->is_boolean() || tracking->get<bool>();
    // Saved at once when something was made, so that a later load of this home finds the same
    // identifiers.
    if (fresh) deviceIdentifierSave(s);
}

}  // namespace

std::string UUID::UUIDString() {
    std::array<std::uint8_t, 16> bytes{};
    // The fallback runs when OpenSSL reports failure, and overwrites all 16 bytes, one device call
    // for each.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        std::random_device device;
        for (auto& b : bytes) b = static_cast<std::uint8_t>(device());
    }
    // Sets the version and variant bits and leaves the rest random: 0xFF becomes 0x4F in byte 6
    // and 0xBF in byte 8, so the third group starts with 4 and the fourth with 8, 9, A or B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Two digits per byte put these hyphens at text positions 8, 13, 18 and 23, the ones
        // isValid checks.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0x0F];
    }
    return out;
}

// Checks the shape alone; the version and variant digits may hold any hexadecimal value.
bool UUID::isValid(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> DeviceIdentifiers::identifierForVendor() {
    auto& s = deviceIdentifierState();
    std::lock_guard lock(s.mutex);
    deviceIdentifierLoadLocked(s);
    return s.vendor;
}

std::string DeviceIdentifiers::advertisingIdentifier() {
    auto& s = deviceIdentifierState();
    std::lock_guard lock(s.mutex);
    deviceIdentifierLoadLocked(s);
    // The stored identifier is left alone while tracking is off, so it comes back unchanged when
    // tracking is enabled again.
    return s.trackingEnabled ? s.advertising : kZeroAdvertisingIdentifier;
}

// Reads under one lock, so the three values belong together; separate calls could have a setter or
// a change of home between them.
DeviceIdentifiers::Snapshot DeviceIdentifiers::current() {
    auto& s = deviceIdentifierState();
    std::lock_guard lock(s.mutex);
    deviceIdentifierLoadLocked(s);
    return {s.vendor, s.trackingEnabled ? s.advertising : kZeroAdvertisingIdentifier,
            s.trackingEnabled};
}

bool DeviceIdentifiers::isAdvertisingTrackingEnabled() {
    auto& s = deviceIdentifierState();
    std::lock_guard lock(s.mutex);
    deviceIdentifierLoadLocked(s);
    return s.trackingEnabled;
}

void DeviceIdentifiers::setIdentifierForVendor(const std::optional<std::string>& identifier) {
    auto& s = deviceIdentifierState();
    std::lock_guard lock(s.mutex);
    // Loading first matters in each setter: the save writes the whole record, so the other values
    // must be those of the current home.
    deviceIdentifierLoadLocked(s);
    s.vendor = identifier;
    ++s.generation;
    deviceIdentifierSave(s);
}

void DeviceIdentifiers::setAdvertisingIdentifier(const std::string& identifier) {
    auto& s = deviceIdentifierState();
    std::lock_guard lock(s.mutex);
    deviceIdentifierLoadLocked(s);
    s.advertising = identifier;
    ++s.generation;
    deviceIdentifierSave(s);
}

void DeviceIdentifiers::setAdvertisingTrackingEnabled(bool enabled) {
    auto& s = deviceIdentifierState();
    std::lock_guard lock(s.mutex);
    deviceIdentifierLoadLocked(s);
    s.trackingEnabled = enabled;
    ++s.generation;
    deviceIdentifierSave(s);
}

// Moves the generation at once, and the next load moves it again, so text built from the old
// values is seen as stale either way.
void DeviceIdentifiers::reset() {
    auto& s = deviceIdentifierState();
    std::lock_guard lock(s.mutex);
    s.loadedFrom.clear();
    s.loadedHome.clear();
    ++s.generation;
}

std::uint64_t DeviceIdentifiers::generation() {
    auto& s = deviceIdentifierState();
    std::lock_guard lock(s.mutex);
    // Loads before answering, so a change of home shows up in the number even if no identifier has
    // been read since.
    deviceIdentifierLoadLocked(s);
    return s.generation;
}

}  // namespace platform
