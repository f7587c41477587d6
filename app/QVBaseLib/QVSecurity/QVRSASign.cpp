#include "QVBaseLib/QVSecurity/QVRSASign.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>

#include "platform/foundation/Base64.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/ProcessState.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/TextUtil.h"

namespace {

constexpr std::size_t kBase64LineLength = 64;
constexpr std::size_t kChunkCharacters = 80;

std::optional<platform::RsaPublicKey> loadPublicKey(
    const std::optional<std::string>& path = platform::Sandbox::pathForResource("public_key",
                                                                                "der")) {
    if (!path) return std::nullopt;
    auto der = platform::FileUtil::readFile(*path);
    if (!der || der->empty()) return std::nullopt;
    return platform::RsaPublicKey::fromCertificateDer(*der);
}

// The certificate is read and parsed once per resources folder (the app bundle does not
// change under a running process). A failure is not kept: each call tries again, and fails
// closed again.
struct QVRSAKeyCache {
    std::mutex mutex;
    std::string resourcesPath;
    std::optional<platform::RsaPublicKey> key;
    // The parse preparePublicKey() started; waited for at exit.
    std::future<void> prepared;

    void clear() {
        std::lock_guard lock(mutex);
        resourcesPath.clear();
        key.reset();
    }
};

QVRSAKeyCache& rsaKeyCache() {
    static QVRSAKeyCache cache;
    return cache;
}

[[maybe_unused]] const bool kRSAKeyCacheRegistered = platform::ProcessState::addResetStep(
    platform::ProcessState::Stage::Last, "QVRSASign key", [] { rsaKeyCache().clear(); });

}  // namespace

std::optional<platform::RsaPublicKey> QVRSASign::getPublicKey() {
    auto& cache = rsaKeyCache();
    const std::string folder = platform::Sandbox::resourcesPath();
    std::lock_guard lock(cache.mutex);
    if (!cache.key || cache.resourcesPath != folder) {
        cache.key = loadPublicKey();
        cache.resourcesPath = folder;
    }
    return cache.key;
}

void QVRSASign::preparePublicKey() {
    // OpenSSL's exit clean-up is registered here, before the cache and its thread exist, so
    // at exit the thread is joined before OpenSSL goes.
    platform::prepareCryptoLibrary();
    auto& cache = rsaKeyCache();
    if (cache.prepared.valid() &&
        cache.prepared.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    // The sandbox is read here, on the caller's thread; the thread gets plain paths.
    const std::string folder = platform::Sandbox::resourcesPath();
    auto path = platform::Sandbox::pathForResource("public_key", "der");
    cache.prepared = std::async(std::launch::async, [&cache, folder, path] {
        {
            std::lock_guard lock(cache.mutex);
            if (!cache.key || cache.resourcesPath != folder) {
                cache.key = loadPublicKey(path);
                cache.resourcesPath = folder;
            }
        }
        // The random generator's set-up (its provider and seed) happens here too, not in the
        // first request on the main thread.
        (void)platform::secureRandomBytes(1);
    });
}

namespace {
std::optional<std::string> encryptBlock(const platform::RsaPublicKey& key, std::string_view text) {
    if (text.empty() || text.size() > key.blockSize() - 11) return std::nullopt;
    platform::RsaResult result = key.encrypt(text);
    if (!result.ok()) return std::nullopt;
    return platform::base64Encode(result.bytes, kBase64LineLength, "\r\n");
}
}  // namespace

std::optional<std::string> QVRSASign::encrypotoDataWithRSA(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // Fails closed: without a usable certificate nothing is produced, so no caller can
    // fall back to sending the value in clear.
    auto key = getPublicKey();
    if (!key) return std::nullopt;
    return encryptBlock(*key, text);
}

std::optional<std::string> QVRSASign::encryptWithRSA(std::string_view text) {
    if (text.empty()) return std::nullopt;
    auto key = getPublicKey();
    if (!key) return std::nullopt;
    return encryptWithRSA(*key, text);
}

std::optional<std::string> QVRSASign::encryptWithRSA(const platform::RsaPublicKey& key,
                                                     std::string_view text) {
    if (text.empty()) return std::nullopt;
    // ASCII that fits one chunk is that chunk as it stands (the round trip through UTF-16
    // changes nothing): the signature every request carries skips the conversion.
    if (text.size() <= kChunkCharacters && std::all_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        }))
        return encryptBlock(key, text);
    std::u16string units = platform::toUtf16(text);
    std::string out;
    std::size_t start = 0;
    while (start < units.size()) {
        std::size_t length = std::min(kChunkCharacters, units.size() - start);
        // Keep a surrogate pair in one piece.
        char16_t last = units[start + length - 1];
        if (length > 1 && start + length < units.size() && last >= 0xD800 && last <= 0xDBFF) {
            --length;
        }
        auto piece = encryptBlock(key, platform::fromUtf16(units.substr(start, length)));
        if (!piece) return std::nullopt;
        out += *piece;
        start += length;
    }
    if (out.empty()) return std::nullopt;
    return out;
}
