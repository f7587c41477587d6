#include "server/ServerSecrets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/Json.h"

namespace qvserver {
namespace {

constexpr std::size_t kKeyBytes = 32;

std::optional<std::string> keyFromHex(std::string_view hex) {
    while (!hex.empty() && (hex.front() == ' ' || hex.front() == '\n')) hex.remove_prefix(1);
    while (!hex.empty() && (hex.back() == ' ' || hex.back() == '\n')) hex.remove_suffix(1);
    if (hex.size() != kKeyBytes * 2) return std::nullopt;
    return platform::fromHex(hex);
}

std::string randomKey() {
    auto bytes = platform::secureRandomBytes(kKeyBytes);
    if (!bytes || bytes->size() != kKeyBytes) {
        // No randomness: no key can be made that an attacker could not guess.
        std::fprintf(stderr, "qv-server: no secure random source for the installation's keys\n");
        std::abort();
    }
    return *bytes;
}

std::string envText(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Retired keys given as hex, comma separated; false when one does not read.
bool readRetired(std::string_view list, std::vector<std::string>& out) {
    while (!list.empty()) {
        const auto comma = list.find(',');
        auto key = keyFromHex(list.substr(0, comma));
        if (!key) return false;
        out.push_back(std::move(*key));
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return true;
}

nlohmann::json secretsJson(const ServerSecrets& secrets) {
    nlohmann::json retired = nlohmann::json::array();
    for (const auto& key : secrets.retiredSealKeys) retired.push_back(platform::toHex(key));
    return {{"sealKey", platform::toHex(secrets.sealKey)},
            {"lookupKey", platform::toHex(secrets.lookupKey)},
            {"faceVerdictKey", secrets.faceVerdictKey},
            {"retiredSealKeys", retired}};
}

std::optional<ServerSecrets> secretsFromJson(const nlohmann::json& json, std::string& error) {
    auto text = [&json](const char* member) {
        auto it = json.find(member);
        return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    ServerSecrets secrets;
    auto seal = keyFromHex(text("sealKey"));
    auto lookup = keyFromHex(text("lookupKey"));
    auto verdict = keyFromHex(text("faceVerdictKey"));
    if (!seal || !lookup || !verdict) {
        error = "sealKey, lookupKey and faceVerdictKey must each be 64 hex digits";
        return std::nullopt;
    }
    secrets.sealKey = std::move(*seal);
    secrets.lookupKey = std::move(*lookup);
    // The vendor signs with the key's text, its hex digits as written.
    secrets.faceVerdictKey = platform::toHex(*verdict);
    if (auto it = json.find("retiredSealKeys"); it != json.end() && it->is_array()) {
        for (const auto& entry : *it) {
            auto key = entry.is_string() ? keyFromHex(entry.get<std::string>()) : std::nullopt;
            if (!key) {
                error = "a retired seal key is not 64 hex digits";
                return std::nullopt;
            }
            secrets.retiredSealKeys.push_back(std::move(*key));
        }
    }
    return secrets;
}

bool insideFolder(const std::string& path, const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    const auto file = std::filesystem::weakly_canonical(std::filesystem::absolute(path), ec);
    const auto dir = std::filesystem::weakly_canonical(std::filesystem::absolute(folder), ec);
    if (ec) return false;
    auto f = file.begin();
    for (auto d = dir.begin(); d != dir.end(); ++d, ++f) {
        if (d->empty()) continue;
        if (f == file.end() || *f != *d) return false;
    }
    return true;
}

// Writes a new key file that only its owner can read; false (and error) when one is there
// already or it cannot be written.
bool writeKeyFile(const std::string& path, const ServerSecrets& secrets, std::string& error) {
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty() && !std::filesystem::exists(parent, ec)) {
        std::filesystem::create_directories(parent, ec);
        if (ec) {
            error = "cannot make the key file's folder " + parent.string();
            return false;
        }
        ::chmod(parent.c_str(), 0700);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno == EEXIST ? "exists" : "cannot create the key file " + path;
        return false;
    }
    const std::string text = secretsJson(secrets).dump(2) + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!written || !synced) {
        ::unlink(path.c_str());
        error = "cannot write the key file " + path;
        return false;
    }
    return true;
}

std::optional<ServerSecrets> readKeyFile(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = errno == ENOENT ? "missing" : "cannot open the key file " + path;
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = "the key file " + path + " is not a plain file";
        return std::nullopt;
    }
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        ::close(fd);
        error = "the key file " + path +
                " must belong to the server's user and be readable by it alone (chmod 600)";
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < 65536;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    auto json = platform::Json::parse(text);
    if (!json || !json->is_object()) {
        error = "the key file " + path + " is not readable JSON";
        return std::nullopt;
    }
    auto secrets = secretsFromJson(*json, error);
    if (!secrets) error = "the key file " + path + ": " + error;
    return secrets;
}

std::mutex& installedMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<const ServerSecrets>& installedSlot() {
    static std::shared_ptr<const ServerSecrets> slot;
    return slot;
}

// One byte repeated (zeros too), or empty.
bool allAlike(std::string_view key) {
    return std::all_of(key.begin(), key.end(), [&key](char c) { return c == key.front(); });
}

// Keys that were read but are unfit are no keys.
void refuseWeak(ServerSecretsLoad& load, const std::string& where) {
    if (auto reason = weakSecretsReason(*load.secrets); !reason.empty()) {
        load.secrets.reset();
        load.error = where + reason;
    }
}

}  // namespace

std::string weakSecretsReason(const ServerSecrets& secrets) {
    const std::string verdict = platform::fromHex(secrets.faceVerdictKey).value_or("");
    const std::pair<const char*, std::string_view> keys[] = {{"sealKey", secrets.sealKey},
                                                             {"lookupKey", secrets.lookupKey},
                                                             {"faceVerdictKey", verdict}};
    for (const auto& [name, key] : keys)
        if (allAlike(key))
            return std::string(name) + " is one byte repeated: make each key of random bytes";
    for (std::size_t i = 0; i < std::size(keys); ++i)
        for (std::size_t j = i + 1; j < std::size(keys); ++j)
            if (keys[i].second == keys[j].second)
                return std::string(keys[i].first) + " and " + keys[j].first +
                       " are the same key: each purpose needs its own";
    return {};
}

bool isTestRsaKey(const platform::RsaPrivateKey& key) {
    return platform::sha256Hex(key.publicKeyDer()) == kTestRsaKeyFingerprint;
}

ServerSecrets ServerSecrets::generate() {
    ServerSecrets secrets;
    secrets.sealKey = randomKey();
    secrets.lookupKey = randomKey();
    secrets.faceVerdictKey = platform::toHex(randomKey());
    return secrets;
}

std::string defaultServerKeyFile() {
    if (auto path = envText("QV_SERVER_KEYS"); !path.empty()) return path;
    if (auto config = envText("XDG_CONFIG_HOME"); !config.empty())
        return config + "/qv-server/keys.json";
    if (auto home = envText("HOME"); !home.empty()) return home + "/.config/qv-server/keys.json";
    return {};
}

ServerSecretsLoad loadServerSecrets(const std::string& keyFile, bool makeWhenMissing,
                                    const std::string& stateDir) {
    ServerSecretsLoad load;
    const std::string seal = envText("QV_SERVER_SEAL_KEY"),
                      lookup = envText("QV_SERVER_LOOKUP_KEY"),
                      verdict = envText("QV_FACE_VERDICT_KEY");
    if (!seal.empty() || !lookup.empty() || !verdict.empty()) {
        nlohmann::json json = {
            {"sealKey", seal}, {"lookupKey", lookup}, {"faceVerdictKey", verdict}};
        load.secrets = secretsFromJson(json, load.error);
        if (load.secrets &&
            !readRetired(envText("QV_SERVER_RETIRED_SEAL_KEYS"), load.secrets->retiredSealKeys)) {
            load.secrets.reset();
            load.error = "QV_SERVER_RETIRED_SEAL_KEYS: a key is not 64 hex digits";
        }
        if (load.secrets) refuseWeak(load, "");
        if (!load.secrets) load.error = "the environment's keys: " + load.error;
        return load;
    }
    if (keyFile.empty()) {
        load.error = "no key file given and no home folder to keep one in";
        return load;
    }
    if (insideFolder(keyFile, stateDir)) {
        load.error = "the key file " + keyFile +
                     " lies in the state folder: whoever copies the state would have its keys";
        return load;
    }
    std::string error;
    load.secrets = readKeyFile(keyFile, error);
    if (load.secrets) {
        refuseWeak(load, "the key file " + keyFile + ": ");
        return load;
    }
    if (error != "missing") {
        load.error = error;
        return load;
    }
    if (!makeWhenMissing) {
        load.error = "no installation keys: give a key file (--keys, " + keyFile +
                     ") or QV_SERVER_SEAL_KEY, QV_SERVER_LOOKUP_KEY and QV_FACE_VERDICT_KEY";
        return load;
    }
    const ServerSecrets made = ServerSecrets::generate();
    if (writeKeyFile(keyFile, made, error)) {
        load.secrets = made;
        load.created = true;
        return load;
    }
    // Another server of this installation made it meanwhile: use that one.
    if (error == "exists") {
        load.secrets = readKeyFile(keyFile, error);
        if (load.secrets) {
            refuseWeak(load, "the key file " + keyFile + ": ");
            return load;
        }
    }
    load.error = error;
    return load;
}

const ServerSecrets& processTestSecrets() {
    static const ServerSecrets secrets = ServerSecrets::generate();
    return secrets;
}

void installServerSecrets(const ServerSecrets& secrets) {
    std::lock_guard lock(installedMutex());
    installedSlot() = std::make_shared<const ServerSecrets>(secrets);
}

std::shared_ptr<const ServerSecrets> installedServerSecrets() {
    std::shared_ptr<const ServerSecrets> secrets;
    {
        std::lock_guard lock(installedMutex());
        secrets = installedSlot();
    }
    if (!secrets) {
        std::fprintf(stderr, "qv-server: sealing asked for before the installation's keys\n");
        std::abort();
    }
    return secrets;
}

}  // namespace qvserver
