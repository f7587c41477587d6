/*
 * Stores byte items by service and account in one property list file under the library folder.
 * Each read or change of an item takes one mutex and loads the whole file as a JSON tree; a change
 * then edits the tree and hands all of it back to be written. An item has one of two shapes, plain
 * binary or an object of bytes and access flags, and each reader accepts only its own shape.
 */
#include "platform/foundation/Keychain.h"

#include <sys/stat.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Plist.h"
#include "platform/foundation/Sandbox.h"

namespace platform {

namespace {

using json = nlohmann::json;

// Held over the whole load, change and save: two threads setting different accounts could
// otherwise load the same tree, and the later save would lose the other's item.
std::mutex& keychainMutex() {
    static std::mutex mutex;
    return mutex;
}

json keychainLoad(const std::string& path) {
    auto stored = Plist::readFile(path);
    // When nothing was read or the root is not an object, the store counts as empty, so callers
    // can index it by service at once.
    return stored && stored->is_object() ? std::move(*stored) : json::object();
}

// Uses find, since operator[] would insert missing keys. The result points into items and holds
// only while that tree lives unchanged.
json* keychainFind(json& items, const std::string& service, const std::string& account) {
    auto s = items.find(service);
    if (s == items.end() || !s->is_object()) return nullptr;
    auto a = s->find(account);
    return a == s->end() ? nullptr : &*a;
}

bool keychainSave(const std::string& path, const json& items) {
    std::string folder = FileUtil::join(Sandbox::libraryPath(), "Keychain");
    // The mode is set on every save, so a folder that already existed also becomes owner-only; if
    // that fails, nothing is written.
    if (!FileUtil::createDirectories(folder) || ::chmod(folder.c_str(), 0700) != 0) return false;
    // The disk write leaves the caller's thread (the main loop saves the session here); reads
    // of the store see the new items at once.
    return Plist::writeFileLater(path, items, 0600);
}

}  // namespace

std::string Keychain::storePath() {
    return FileUtil::join(Sandbox::libraryPath(), "Keychain/keychain.plist");
}

bool Keychain::setItem(const std::string& service, const std::string& account,
                       std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(keychainMutex());
    std::string path = storePath();
    json items = keychainLoad(path);
    // For a new service operator[] inserts null, which the next line turns into an object.
    json& accounts = items[service];
    if (!accounts.is_object()) accounts = json::object();
    // The binary type is what item() tests for. A protected item of the same name is replaced.
    accounts[account] = json::binary(json::binary_t::container_type(bytes.begin(), bytes.end()));
    return keychainSave(path, items);
}

std::optional<std::vector<std::uint8_t>> Keychain::item(const std::string& service,
                                                        const std::string& account) {
    std::lock_guard lock(keychainMutex());
    json items = keychainLoad(storePath());
    // A protected item is an object (bytes and access control); only plain bytes come out.
    const json* a = keychainFind(items, service, account);
    if (!a || !a->is_binary()) return std::nullopt;
    const auto& bytes = a->get_binary();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool Keychain::setProtectedItem(const std::string& service, const std::string& account,
                                std::span<const std::uint8_t> bytes, std::uint32_t accessFlags) {
    std::lock_guard lock(keychainMutex());
    std::string path = storePath();
    json items = keychainLoad(path);
    json& accounts = items[service];
    if (!accounts.is_object()) accounts = json::object();
    // A list of pairs that each start with a string becomes a JSON object, the shape the protected
    // reader requires.
    accounts[account] = {
        {"data", json::binary(json::binary_t::container_type(bytes.begin(), bytes.end()))},
        {"accessControl", accessFlags}};
    return keychainSave(path, items);
}

std::optional<Keychain::ProtectedItem> Keychain::protectedItemForAuthentication(
    const std::string& service, const std::string& account) {
    std::lock_guard lock(keychainMutex());
    json items = keychainLoad(storePath());
    const json* a = keychainFind(items, service, account);
    if (!a || !a->is_object()) return std::nullopt;
    auto data = a->find("data");
    auto flags = a->find("accessControl");
    // Both parts must be present with the right type, or the item counts as absent.
    if (data == a->end() || !data->is_binary() || flags == a->end() || !flags->is_number_integer())
        return std::nullopt;
    const auto& bytes = data->get_binary();
    // Read as 64 bits first, because flags with the top bit set, such as 2147483648, do not fit a
    // signed 32-bit integer.
    return ProtectedItem{std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                         static_cast<std::uint32_t>(flags->get<std::int64_t>())};
}

bool Keychain::removeItem(const std::string& service, const std::string& account) {
    std::lock_guard lock(keychainMutex());
    std::string path = storePath();
    json items = keychainLoad(path);
    auto s = items.find(service);
    // Removing what is not there succeeds without writing the file.
    if (s == items.end() || !s->is_object() || !s->contains(account)) return true;
    s->erase(account);
    // Drops a service with its last account, so no empty objects pile up.
    if (s->empty()) items.erase(service);
    return keychainSave(path, items);
}

bool Keychain::removeAllItems() {
    std::lock_guard lock(keychainMutex());
    // Both shapes of item go together, as they share this file.
    return FileUtil::removeItem(storePath());
}

}  // namespace platform
