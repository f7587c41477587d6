#pragma once
// Cryptographic primitives on OpenSSL 3: AES-CBC, MD5, SHA-256, HMAC-SHA256, RSA PKCS#1
// v1.5 and secure random bytes. The app's own cipher classes build on these.
//
// Bytes travel as std::string (binary-safe). Every function keeps no shared state and
// may be called from any thread; key objects are immutable after creation and may be
// shared between threads. Failures are values: no exception leaves this API.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Outcome of a cipher call. The numbers are the phone's CommonCrypto status codes, so
// callers that report them keep the values the platform reported.
enum class CryptoStatus : long {
    Success = 0,
    ParamError = -4300,  // key or IV of an unusable length
    BufferTooSmall = -4301,
    MemoryFailure = -4302,
    AlignmentError = -4303,  // cipher text not a whole number of blocks
    DecodeError = -4304,     // bad padding: wrong key or damaged data
    Unimplemented = -4305,
};

struct CipherResult {
    CryptoStatus status = CryptoStatus::Success;
    std::string bytes;  // empty unless status is Success
    bool ok() const { return status == CryptoStatus::Success; }
};

// AES in CBC mode with PKCS#7 padding. The key must be 16, 24 or 32 bytes (AES-128,
// -192, -256); the IV 16 bytes, or empty for an all-zero IV. Encrypting n bytes gives
// (n / 16 + 1) * 16 bytes.
CipherResult aesCbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv);
CipherResult aesCbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv);
// The same as aesCbcDecrypt of base64Decode(text) (a text that is not strict Base64 is a
// DecodeError), decoded and decrypted a piece at a time: the cipher bytes are never held
// whole.
CipherResult aesCbcDecryptBase64(std::string_view text, std::string_view key, std::string_view iv);
// The same into out, whose room is kept for the next call (empty unless Success).
CryptoStatus aesCbcDecryptBase64Into(std::string_view text, std::string_view key,
                                     std::string_view iv, std::string& out);

// The bytes placed in a zeroed buffer of the given length: shorter input is padded
// with zero bytes, longer input cut (how key texts become keys and IVs).
std::string fitToLength(std::string_view bytes, std::size_t length);

// Digests as raw bytes (16 and 32 bytes).
std::string md5(std::string_view bytes);
std::string sha256(std::string_view bytes);
// Two hexadecimal digits per byte, lower case unless upperCase.
std::string toHex(std::string_view bytes, bool upperCase = false);
// The bytes of hexadecimal digits (either case); nullopt for an odd count or another character.
std::optional<std::string> fromHex(std::string_view hex);
std::string md5Hex(std::string_view bytes);     // lower case
std::string sha256Hex(std::string_view bytes);  // lower case
// HMAC-SHA256 of the bytes under the key, as 64 lower-case hex digits.
std::string hmacSha256Hex(std::string_view key, std::string_view bytes);
// Compares two texts in a time that does not depend on where they differ (for signs).
bool constantTimeEquals(std::string_view a, std::string_view b);

// Bytes from the system's secure generator; nullopt if it cannot deliver.
std::optional<std::string> secureRandomBytes(std::size_t count);

// Has the crypto library register its exit clean-up now, which costs microseconds: whatever
// is created after this call is destroyed before the library is. The generator behind
// secureRandomBytes() is set up by its first call (milliseconds): make that call on a thread
// that can wait.
void prepareCryptoLibrary();

enum class RsaStatus {
    Ok,
    BadKey,         // certificate or key missing, unreadable or not RSA
    InputTooLong,   // more than blockSize() - 11 bytes for one PKCS#1 v1.5 block
    CryptoFailure,  // the operation itself failed (e.g. wrong key or damaged cipher text)
};

struct RsaResult {
    RsaStatus status = RsaStatus::Ok;
    std::string bytes;  // empty unless status is Ok
    bool ok() const { return status == RsaStatus::Ok; }
};

// An RSA public key, taken from an X.509 certificate. The certificate's validity and
// chain are not judged: it only carries the key.
class RsaPublicKey {
  public:
    // nullopt when the bytes are not a DER certificate holding an RSA key.
    static std::optional<RsaPublicKey> fromCertificateDer(std::string_view der);
    static std::optional<RsaPublicKey> fromCertificatePem(std::string_view pem);

    // Modulus size in bytes (k): 128 for a 1024-bit key.
    std::size_t blockSize() const;
    // One block with PKCS#1 v1.5 padding; the input is never split.
    RsaResult encrypt(std::string_view plain) const;
    // True for copies of one parsed key (not for two parses of the same certificate).
    bool isSameKey(const RsaPublicKey& other) const { return key_ == other.key_; }

  private:
    struct Key;
    explicit RsaPublicKey(std::shared_ptr<const Key> key) : key_(std::move(key)) {}
    std::shared_ptr<const Key> key_;
};

// An RSA private key (the stand-in server's side).
class RsaPrivateKey {
  public:
    // PEM "PRIVATE KEY" (PKCS#8) or "RSA PRIVATE KEY" (PKCS#1); DER of either.
    static std::optional<RsaPrivateKey> fromPem(std::string_view pem);
    static std::optional<RsaPrivateKey> fromDer(std::string_view der);

    std::size_t blockSize() const;
    // The public half as DER SubjectPublicKeyInfo: the same whatever form the key was read from.
    std::string publicKeyDer() const;
    // Decrypts one PKCS#1 v1.5 block.
    RsaResult decrypt(std::string_view cipher) const;

  private:
    struct Key;
    explicit RsaPrivateKey(std::shared_ptr<const Key> key) : key_(std::move(key)) {}
    std::shared_ptr<const Key> key_;
};

// Encrypts with the key of a DER certificate in one step; BadKey when the certificate
// is empty or unreadable, so a caller can refuse to send instead of sending in clear.
RsaResult rsaEncryptWithCertificate(std::string_view certificateDer, std::string_view plain);

}  // namespace platform
