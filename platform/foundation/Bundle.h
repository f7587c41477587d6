#pragma once
// The app's main bundle: its information dictionary (the Info.plist keys the app reads,
// such as "CFBundleShortVersionString" and "CFBundleIdentifier") and the entries the app
// writes into it at run time for client libraries that read their settings from it.
//
// Guarantees:
//  - Thread-safe; every getter returns a copy.
//  - Until set, the dictionary holds "CFBundleIdentifier" from Sandbox::bundleIdentifier()
//    (when that is set) and nothing else. The app's start-up (or a test) installs the
//    built Info.plist values with setInfoDictionary().

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace platform {

inline constexpr const char* kBundleShortVersionStringKey = "CFBundleShortVersionString";
inline constexpr const char* kBundleVersionKey = "CFBundleVersion";
inline constexpr const char* kBundleIdentifierKey = "CFBundleIdentifier";

class Bundle {
  public:
    static Bundle& mainBundle();

    nlohmann::json infoDictionary() const;
    std::optional<nlohmann::json> objectForInfoDictionaryKey(const std::string& key) const;
    // A string entry, or nullopt when absent or of another type.
    std::optional<std::string> stringForInfoDictionaryKey(const std::string& key) const;

    // Replaces the whole dictionary (an object; anything else is ignored).
    void setInfoDictionary(const nlohmann::json& info);
    // Sets one entry; a null value removes it.
    void setInfoValue(const std::string& key, const nlohmann::json& value);

    // Back to the initial state (tests, simulator relaunch).
    void reset();

  private:
    Bundle() = default;
    mutable std::mutex mutex_;
    std::optional<nlohmann::json> info_;
};

}  // namespace platform
