#pragma once
// Secrets at rest in qv-server, kept as a bank's back end keeps them:
//  - card and ID numbers (and a card's bank phone) sealed with AES-256-GCM under the
//    installation's seal key (server/ServerSecrets.h), so the state file holds no full
//    number; what pages show is masked from the unsealed value at reply time;
//  - the payment password's and the biometric credential's MD5 (what the app sends) kept
//    only as a salted PBKDF2-HMAC-SHA256 hash, compared in constant time.
// A sealed text reads "sealed:v1:<base64 of nonce, cipher text and tag>", a hash
// "pbkdf2-sha256:<iterations>:<salt hex>:<hash hex>". Text in neither form is taken as a
// value written before these forms existed (and is sealed or hashed when next written).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvserver {

inline constexpr int kSecretHashIterations = 20000;

bool isSealed(std::string_view text);
// The sealed form of the value ("" stays "").
std::string seal(std::string_view plain);
// The value of a sealed text; a text that is not sealed is returned as it is; nullopt for a
// sealed text that does not open (a damaged file or another key). A text sealed under a
// retired key opens too.
std::optional<std::string> unseal(std::string_view text);
// Whether the text should be written again: in clear, or sealed under a retired key.
bool needsSealing(std::string_view text);
// The text sealed under the current key (one that opens under no key is kept as it is).
std::string resealed(std::string_view text);

// A keyed digest of a value ("k2:" and 64 hex digits) under the installation's lookup key,
// a secret of its own: how a sealed number is found again by its value.
std::string lookupDigest(std::string_view plain);
// Whether a stored digest is of this installation's forms ("k2:" or a wrapped "w2:").
bool isCurrentDigest(std::string_view digest);
// A digest an older installation made (keyed from a key now known) kept only as its own
// digest under the lookup key, so the file no longer answers guesses by itself.
std::string wrapLegacyDigest(std::string_view legacy);
// Whether the stored digest is the value's: its current digest, or the wrapped form of one of
// the legacy digests given or of the retired keys' lookup digests.
bool lookupDigestMatches(std::string_view stored, std::string_view plain,
                         const std::vector<std::string>& legacyCandidates = {});

bool isSecretHash(std::string_view text);
std::string hashSecret(std::string_view secret);
// Whether the secret matches the stored hash (or, for a value kept before hashing, equals it).
bool secretMatches(std::string_view stored, std::string_view secret);

// secretMatches in two steps, so the slow one runs where it holds nothing others wait for
// (SecretWork.h): the stored hash's rounds, salt and digest (nullopt: not a hash, or
// damaged), the PBKDF2 of the secret with them, and the constant-time comparison.
struct SecretHashParts {
    int iterations = 0;
    std::string salt;
    std::string digest;
};
std::optional<SecretHashParts> secretHashParts(std::string_view stored);
std::string deriveSecret(std::string_view secret, const SecretHashParts& parts);
bool derivedSecretMatches(const SecretHashParts& parts, std::string_view derived);

// Tests: runs at the start of every PBKDF2 (a check's or a new hash's), on its thread.
void setSecretHashHookForTesting(std::function<void()> hook);

}  // namespace qvserver
