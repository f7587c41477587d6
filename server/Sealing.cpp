/*
 * Turns secrets into the texts that are stored and back again: AES-256-GCM sealing that can be
 * undone, keyed HMAC digests for finding a sealed value, and salted PBKDF2 hashes for checking
 * one. A prefix tells the forms apart, so it is tested before a text is parsed. Keys are fetched
 * from the installed secrets when needed; the only state kept here is the test hook. An operation
 * that fails gives an empty string or nullopt instead of throwing, so the result has to be looked
 * at before it is used.
 */
#include "server/Sealing.h"

#include <openssl/evp.h>

#include <charconv>
#include <memory>
#include <mutex>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"
#include "server/ServerSecrets.h"

namespace qvserver {
namespace {

constexpr std::string_view kSealedPrefix = "sealed:v1:";
constexpr std::string_view kHashPrefix = "pbkdf2-sha256:";
constexpr std::string_view kDigestPrefix = "k2:";
constexpr std::string_view kWrappedDigestPrefix = "w2:";
// 12 bytes is GCM's default nonce length in OpenSSL, so no call sets it; another length would need
// one, and texts already sealed would no longer split correctly.
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* u8(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}
// For output: OpenSSL writes straight through this pointer, so the string must already have its
// full size.
unsigned char* u8(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

std::mutex& hashHookMutex() {
    static std::mutex mutex;
    return mutex;
}
// Read or replace the pointer only while holding hashHookMutex().
std::shared_ptr<const std::function<void()>>& hashHook() {
    static std::shared_ptr<const std::function<void()>> hook;
    return hook;
}

std::string pbkdf2(std::string_view secret, std::string_view salt, int iterations) {
    std::shared_ptr<const std::function<void()>> hook;
    {
        // The copied pointer keeps the hook alive once the lock is gone, so a slow or just
        // replaced hook holds up no other hash.
        std::lock_guard lock(hashHookMutex());
        hook = hashHook();
    }
    if (hook) (*hook)();
    std::string out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), u8(salt),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          static_cast<int>(out.size()), u8(out)) != 1)
        return {};
    return out;
}

}  // namespace

bool isSealed(std::string_view text) {
    return text.substr(0, kSealedPrefix.size()) == kSealedPrefix;
}

std::string seal(std::string_view plain) {
    if (plain.empty()) return {};
    // GCM must not meet the same nonce twice under one key, so each call draws a new one. Sealing
    // one value twice therefore gives different texts, and equality has to be tested through
    // lookupDigest.
    auto nonce = platform::secureRandomBytes(kNonceBytes);
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!nonce || !ctx) return {};
    std::string cipher(plain.size(), '\0'), tag(kTagBytes, '\0');
    int length = 0, last = 0;
    const auto keys = installedServerSecrets();
    // The order is fixed: the tag exists only after the final step. GCM adds no padding, so the
    // cipher text is as long as the value.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u8(keys->sealKey), u8(*nonce)) !=
            1 ||
        EVP_EncryptUpdate(ctx.get(), u8(cipher), &length, u8(plain),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), u8(cipher) + length, &last) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes),
                            tag.data()) != 1)
        return {};
    // A 16-character value gives 12 + 16 + 16 = 44 bytes before base64; unsealWith cuts them apart
    // by these same lengths.
    return std::string(kSealedPrefix) + platform::base64Encode(*nonce + cipher + tag);
}

namespace {

// Call it only after isSealed: the prefix is cut off by length, without a look at it.
std::optional<std::string> unsealWith(const std::string& key, std::string_view text) {
    auto raw = platform::base64Decode(text.substr(kSealedPrefix.size()));
    // Below 28 bytes the cipher length computed further down would wrap around.
    if (!raw || raw->size() < kNonceBytes + kTagBytes) return std::nullopt;
    const std::string nonce = raw->substr(0, kNonceBytes);
    std::string tag = raw->substr(raw->size() - kTagBytes);
    const std::string cipher = raw->substr(kNonceBytes, raw->size() - kNonceBytes - kTagBytes);
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    std::string plain(cipher.size(), '\0');
    int length = 0, last = 0;
    // The tag is set before the final step, which checks it. Until that succeeds the decrypted
    // bytes are unverified, so a failure drops them all.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u8(key), u8(nonce)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), u8(plain), &length, u8(cipher),
                          static_cast<int>(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes),
                            tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), u8(plain) + length, &last) != 1)
        return std::nullopt;
    return plain;
}

// The digest an installation made before the lookup had a secret of its own.
std::string retiredLookupDigest(const std::string& retiredSealKey, std::string_view plain) {
    // The HMAC key is itself derived from the seal key, so a retired seal key is enough to compute
    // the old digest again.
    return platform::hmacSha256Hex(platform::sha256("lookup:" + retiredSealKey), plain);
}

}  // namespace

std::optional<std::string> unseal(std::string_view text) {
    if (!isSealed(text)) return std::string(text);
    const auto keys = installedServerSecrets();
    // Trying key after key works because a wrong key fails the tag check instead of yielding
    // garbage. The current key goes first, as the likeliest.
    if (auto plain = unsealWith(keys->sealKey, text)) return plain;
    for (const auto& retired : keys->retiredSealKeys)
        if (auto plain = unsealWith(retired, text)) return plain;
    return std::nullopt;
}

bool needsSealing(std::string_view text) {
    if (text.empty()) return false;
    if (!isSealed(text)) return true;
    // With no key retired nothing sealed needs opening: a start reads no value twice.
    const auto keys = installedServerSecrets();
    if (keys->retiredSealKeys.empty() || unsealWith(keys->sealKey, text)) return false;
    for (const auto& retired : keys->retiredSealKeys)
        if (unsealWith(retired, text)) return true;
    // It opens under no known key, so resealed() would only return it unchanged.
    return false;
}

std::string resealed(std::string_view text) {
    // Text in clear passes through unseal as it is, so this one path both seals old clear values
    // and moves sealed ones to the current key.
    auto plain = unseal(text);
    return plain ? seal(*plain) : std::string(text);
}

std::string lookupDigest(std::string_view plain) {
    return std::string(kDigestPrefix) +
           platform::hmacSha256Hex(installedServerSecrets()->lookupKey, plain);
}

bool isCurrentDigest(std::string_view digest) {
    return digest.substr(0, kDigestPrefix.size()) == kDigestPrefix ||
           digest.substr(0, kWrappedDigestPrefix.size()) == kWrappedDigestPrefix;
}

std::string wrapLegacyDigest(std::string_view legacy) {
    // Returning current forms untouched makes a second pass harmless: a "w2:" text is not wrapped
    // again.
    if (legacy.empty() || isCurrentDigest(legacy)) return std::string(legacy);
    return std::string(kWrappedDigestPrefix) +
           platform::hmacSha256Hex(installedServerSecrets()->lookupKey, legacy);
}

bool lookupDigestMatches(std::string_view stored, std::string_view plain,
                         const std::vector<std::string>& legacyCandidates) {
    if (stored.empty()) return false;
    if (stored == lookupDigest(plain)) return true;
    // Only a wrapped digest can still match by an older route; an old digest not yet wrapped gives
    // false here, so it must go through wrapLegacyDigest first.
    if (stored.substr(0, kWrappedDigestPrefix.size()) != kWrappedDigestPrefix) return false;
    for (const auto& candidate : legacyCandidates)
        if (stored == wrapLegacyDigest(candidate)) return true;
    // Repeats both steps the stored text went through: the old digest of the value, then its
    // wrapping under today's lookup key.
    for (const auto& retired : installedServerSecrets()->retiredSealKeys)
        if (stored == wrapLegacyDigest(retiredLookupDigest(retired, plain))) return true;
    return false;
}

bool isSecretHash(std::string_view text) {
    return text.substr(0, kHashPrefix.size()) == kHashPrefix;
}

std::string hashSecret(std::string_view secret) {
    auto salt = platform::secureRandomBytes(kSaltBytes);
    if (!salt) return {};
    const std::string hash = pbkdf2(secret, *salt, kSecretHashIterations);
    if (hash.empty()) return {};
    // The rounds travel with the hash, so changing kSecretHashIterations leaves hashes already
    // stored checkable with their own count.
    return std::string(kHashPrefix) + std::to_string(kSecretHashIterations) + ":" +
           platform::toHex(*salt) + ":" + platform::toHex(hash);
}

std::optional<SecretHashParts> secretHashParts(std::string_view stored) {
    if (!isSecretHash(stored)) return std::nullopt;
    std::string_view rest = stored.substr(kHashPrefix.size());
    // When the first colon is missing, first + 1 wraps to 0 and the second search just starts
    // over; both results are tested before use.
    const auto first = rest.find(':'), second = rest.find(':', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
    SecretHashParts parts;
    // The number must fill the whole field, so "20000x" is refused. The upper limit keeps a
    // damaged count from starting an enormous derivation.
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + first, parts.iterations);
    if (ec != std::errc() || end != rest.data() + first || parts.iterations <= 0 ||
        parts.iterations > 10'000'000)
        return std::nullopt;
    auto salt = platform::fromHex(rest.substr(first + 1, second - first - 1));
    auto hash = platform::fromHex(rest.substr(second + 1));
    // pbkdf2 always derives kHashBytes, so a digest of another length could not match.
    if (!salt || !hash || hash->size() != kHashBytes) return std::nullopt;
    parts.salt = std::move(*salt);
    parts.digest = std::move(*hash);
    return parts;
}

std::string deriveSecret(std::string_view secret, const SecretHashParts& parts) {
    return pbkdf2(secret, parts.salt, parts.iterations);
}

bool derivedSecretMatches(const SecretHashParts& parts, std::string_view derived) {
    // An empty derived value means the PBKDF2 failed or was not run, and must not count as a
    // match.
    return !derived.empty() && platform::constantTimeEquals(derived, parts.digest);
}

bool secretMatches(std::string_view stored, std::string_view secret) {
    if (stored.empty()) return false;
    if (!isSecretHash(stored)) return platform::constantTimeEquals(stored, secret);
    auto parts = secretHashParts(stored);
    // A damaged hash matches nothing; it does not fall back to the plain comparison above.
    return parts && derivedSecretMatches(*parts, deriveSecret(secret, *parts));
}

void setSecretHashHookForTesting(std::function<void()> hook) {
    std::lock_guard lock(hashHookMutex());
    // An empty function removes the hook. A PBKDF2 that has already copied the old one still runs
    // it.
    hashHook() = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
}

}  // namespace qvserver
