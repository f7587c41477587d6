#pragma once
// The user-defaults store: typed values under string keys, kept in memory and written
// to a property list by synchronize().
//
// Values use the plist value model of Plist.h (nlohmann::json: string, integer, real,
// boolean, binary data, array, object). Setting null removes the key; a value without
// a plist form (a null inside an array, say) is refused and nothing changes.
//
// Guarantees:
//  - Thread-safe. Reads see every earlier write from any thread.
//  - synchronize() writes the whole store atomically (temporary file + rename) as an
//    XML plist, so a crash leaves the previous or the new file, never a mix. The write
//    itself runs off the calling thread (FileUtil::writeAtomicallyLater: coalesced, the
//    last one wins, read back at once by this process, flushed at background, terminate
//    and exit). Changes not synchronized are lost when the process ends (or on
//    resetStandardUserDefaults()).
//  - standardUserDefaults() is the store at Library/Preferences/<bundle id>.plist of the
//    current sandbox home, loaded on first use; when the home or bundle id changes it
//    loads the new home's file. An unreadable or damaged file reads as an empty store.
//  - The typed getters convert as the phone does: integerForKey/doubleForKey/boolForKey
//    give 0/NO for missing or non-convertible values; numbers and booleans convert to
//    each other; strings give their leading number ("12abc" -> 12, integerForKey stops
//    at the decimal point) and boolForKey is YES
//    for strings starting with Y, y, T, t or a non-zero digit; stringForKey gives
//    strings, and numbers as text.

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class UserDefaults {
  public:
    static UserDefaults& standardUserDefaults();
    // Drops unsynchronized changes of the standard store and reads its file again, as a
    // relaunch of the app does. Tests and the simulator call it.
    static void resetStandardUserDefaults();

    // A store backed by the given plist file, loaded at once.
    explicit UserDefaults(std::string plistPath);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    std::optional<nlohmann::json> objectForKey(const std::string& key) const;
    // Returns false (and changes nothing) when the value has no plist form.
    bool setObject(const nlohmann::json& value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    std::optional<std::string> stringForKey(const std::string& key) const;
    std::int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    std::optional<std::vector<std::uint8_t>> dataForKey(const std::string& key) const;
    std::optional<nlohmann::json> arrayForKey(const std::string& key) const;
    std::optional<nlohmann::json> dictionaryForKey(const std::string& key) const;

    void setBool(bool value, const std::string& key);
    void setInteger(std::int64_t value, const std::string& key);
    void setDouble(double value, const std::string& key);

    // Hands the store to the file writer when it changed. False when its folder cannot be
    // made or it has no plist form (the changes stay pending and the next synchronize()
    // tries again).
    bool synchronize();
    // Every key and value (an object).
    nlohmann::json dictionaryRepresentation() const;
    std::string path() const;

  private:
    void load(const std::string& plistPath);

    mutable std::mutex mutex_;
    std::mutex writeMutex_;  // keeps concurrent synchronize() calls in order
    std::string path_;
    nlohmann::json values_ = nlohmann::json::object();
    bool dirty_ = false;
};

}  // namespace platform
