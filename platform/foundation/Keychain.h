#pragma once
// The device's secure item store (keychain stand-in): bytes under (service, account).
//
// Storage: one XML plist, Library/Keychain/keychain.plist of the current sandbox home,
// in a folder only the owner may enter (0700) and a file only the owner may read
// (0600); each change rewrites it atomically. The bytes are stored as given: callers
// keep secrets in protected form (a salted digest, say) as they would on the phone,
// because this stand-in does not encrypt. A damaged file reads as an empty store.
//
// Items stored with an access control (setProtectedItem) are never returned by item(): the
// authentication stand-in releases them to a context whose evaluation the control accepts
// (platform::services::AuthenticationContext::copyProtectedItem), as the phone does.
//
// Guarantees: thread-safe; a read sees every completed write from any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

class Keychain {
  public:
    // Adds or replaces the item. False when it could not be stored.
    static bool setItem(const std::string& service, const std::string& account,
                        std::span<const std::uint8_t> bytes);
    static std::optional<std::vector<std::uint8_t>> item(const std::string& service,
                                                         const std::string& account);
    // Adds or replaces the item under an access control (its flags, see
    // services::AccessControlFlags). False when it could not be stored.
    static bool setProtectedItem(const std::string& service, const std::string& account,
                                 std::span<const std::uint8_t> bytes, std::uint32_t accessFlags);
    // The protected item with its access-control flags, for the authentication stand-in
    // only; app code reads protected items through an authentication context.
    struct ProtectedItem {
        std::vector<std::uint8_t> bytes;
        std::uint32_t accessFlags = 0;
    };
    static std::optional<ProtectedItem> protectedItemForAuthentication(const std::string& service,
                                                                       const std::string& account);
    // True when the item is gone afterwards (also when it never existed).
    static bool removeItem(const std::string& service, const std::string& account);
    // Removes every item (tests, the simulator's fresh device).
    static bool removeAllItems();
    // The file of the current home (tests).
    static std::string storePath();
};

}  // namespace platform
