#pragma once
// The device's gesture-lock store (not per user):
//  - the pattern, kept only as a salted SHA-256 digest (16-byte random salt followed by the
//    32-byte digest of salt + pattern) in the keychain item "localGesturePassword";
//  - the gesture type under "kGestureTypeKey" (decimal text; 1 while a set-up is due after
//    a login, else 0);
//  - the wrong-drawing count under "KQVCurrentWrongNumberKey".
// Every write is flushed at once. Main thread only.

#include <cstdint>
#include <optional>
#include <string>

class GestureTool {
  public:
    static constexpr const char* kPasswordItem = "localGesturePassword";
    static constexpr const char* kGestureTypeKey = "kGestureTypeKey";
    static constexpr const char* kCurrentWrongNumberKey = "KQVCurrentWrongNumberKey";

    // Stores the protected form of the pattern, replacing any stored one. False when it
    // could not be stored (nothing is stored then).
    static bool settingPassword(const std::string& pattern);
    static bool updatePassword(const std::string& pattern) { return settingPassword(pattern); }
    // The stored protected form (salt + digest), nullopt when none is stored.
    static std::optional<std::string> findPassword();
    // Whether the drawn pattern matches the stored one (false when none is stored).
    static bool isMatchPassword(const std::string& pattern);
    static void removePassword();

    static void setGestureType(std::uint32_t type);
    static std::uint32_t getGestureType();

    static void clearCurrentWrongNumber();
    static void updateCurrentWrongNumber(std::int64_t number);
    static std::int64_t findCurrentWrongNumber();

    GestureTool() = delete;
};
