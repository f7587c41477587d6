#pragma once
// Random UUIDs and the device identifiers of this stand-in phone.
//
// Guarantees:
//  - UUIDString() is a fresh random (version 4, variant 1) UUID in the phone's text
//    form: 36 characters, upper-case hexadecimal digits and hyphens (8-4-4-4-12),
//    drawn from the system's secure random source. Thread-safe.
//  - The vendor and advertising identifiers are made once per app home and kept in
//    Library/DeviceIdentifiers.plist, so they survive a relaunch with the same home and
//    change with a fresh home. Tests and the simulator may set them. Thread-safe.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

class UUID {
  public:
    static std::string UUIDString();
    // True for the 36-character 8-4-4-4-12 hexadecimal form (either case).
    static bool isValid(const std::string& text);
};

class DeviceIdentifiers {
  public:
    // The identifierForVendor stand-in; none when tests cleared it.
    static std::optional<std::string> identifierForVendor();
    // The advertising identifier; all zeros while ad tracking is limited, as the phone does.
    static std::string advertisingIdentifier();
    static bool isAdvertisingTrackingEnabled();
    // The three above, read together.
    struct Snapshot {
        std::optional<std::string> vendor;
        std::string advertising;
        bool trackingEnabled = true;
    };
    static Snapshot current();
    // A number that moves whenever what current() returns may have changed (a set, a reset,
    // another home's values read): a caller that keeps text made from the identifiers asks
    // for it instead of copying them on every use.
    static std::uint64_t generation();

    // Tests and the simulator. The values are stored in the current app home.
    static void setIdentifierForVendor(const std::optional<std::string>& identifier);
    static void setAdvertisingIdentifier(const std::string& identifier);
    static void setAdvertisingTrackingEnabled(bool enabled);
    // Forgets the cached values; the next use reads the current home's file again.
    static void reset();
};

inline constexpr const char* kZeroAdvertisingIdentifier = "00000000-0000-0000-0000-000000000000";

}  // namespace platform
