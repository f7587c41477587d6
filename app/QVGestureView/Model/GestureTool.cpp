/*
 * Turns a drawn pattern into a salted digest held in the keychain, and checks later drawings by
 * hashing them again with the stored salt. The gesture type and the wrong count take another path,
 * through the QVBaseLibCommon state store, and their readers fall back to 0 when the value is
 * missing or unreadable. Nothing is cached here: each call goes straight to a store.
 */
#include "QVGestureView/Model/GestureTool.h"

#include <cstring>
#include <vector>

#include "QVBaseLib/QVCommon/QVBaseLibCommon.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Keychain.h"

namespace {

constexpr std::size_t kSaltLength = 16;
constexpr std::size_t kDigestLength = 32;

std::string digest(const std::string& salt, const std::string& pattern) {
    return platform::sha256(salt + pattern);
}

// Compares in time independent of where the first difference lies.
bool sameBytes(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // Differences are ORed together instead of returning early: 0x41 against 0x43 leaves a bit set
    // whatever follows.
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

// A fresh salt per call makes the same pattern give different stored bytes each time. The salt
// must stay in front, since isMatchPassword cuts the first 16 of the 48 bytes back off.
bool GestureTool::settingPassword(const std::string& pattern) {
    const auto salt = platform::secureRandomBytes(kSaltLength);
    if (!salt || salt->size() != kSaltLength) return false;
    const std::string stored = *salt + digest(*salt, pattern);
    const std::vector<std::uint8_t> bytes(stored.begin(), stored.end());
    return platform::Keychain::setItem(kPasswordItem, kPasswordItem, bytes);
}

std::optional<std::string> GestureTool::findPassword() {
    const auto bytes = platform::Keychain::item(kPasswordItem, kPasswordItem);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

bool GestureTool::isMatchPassword(const std::string& pattern) {
    const auto stored = findPassword();
    // A damaged item matches nothing.
    if (!stored || stored->size() != kSaltLength + kDigestLength) return false;
    const std::string salt = stored->substr(0, kSaltLength);
    return sameBytes(stored->substr(kSaltLength), digest(salt, pattern));
}

void GestureTool::removePassword() { platform::Keychain::removeItem(kPasswordItem, kPasswordItem); }

void GestureTool::setGestureType(std::uint32_t type) {
    QVBaseLibCommon::saveStateValue(std::to_string(type), kGestureTypeKey);
}

std::uint32_t GestureTool::getGestureType() {
    const auto value = QVBaseLibCommon::stateObjectForKey(kGestureTypeKey);
    if (!value) return 0;
    // setGestureType writes text, but a non-negative number in the store is accepted too.
    if (value->is_number_integer() && value->get<std::int64_t>() >= 0)
        return static_cast<std::uint32_t>(value->get<std::int64_t>());
    if (value->is_string()) {
        const auto& text = value->get_ref<const std::string&>();
        std::uint32_t type = 0;
        for (char c : text) {
            if (c < '0' || c > '9') return 0;
            type = type * 10 + static_cast<std::uint32_t>(c - '0');
            // Tested after each digit, so type is at most 1000 before the next multiplication and
            // cannot overflow: "12" gives 12, while "1001" and "1x" give 0.
            if (type > 1000) return 0;
        }
        return type;
    }
    return 0;
}

void GestureTool::clearCurrentWrongNumber() { updateCurrentWrongNumber(0); }

void GestureTool::updateCurrentWrongNumber(std::int64_t number) {
    QVBaseLibCommon::saveStateValue(number, kCurrentWrongNumberKey);
}

std::int64_t GestureTool::findCurrentWrongNumber() {
    const auto value = QVBaseLibCommon::stateObjectForKey(kCurrentWrongNumberKey);
    if (!value) return 0;
    if (value->is_number()) return value->get<std::int64_t>();
    if (value->is_string()) {
        try {
            // stoll throws on text that does not start with a number or is out of range, which
            // then counts as 0; "3x" reads as 3.
            return std::stoll(value->get<std::string>());
        } catch (...) {
            return 0;
        }
    }
    return 0;
}
