/*
 * Wraps OpenSSL's AES-CBC, digests, HMAC, random bytes and RSA with PKCS#1 v1.5 padding, so that
 * callers deal in byte strings and status values. Both AES paths get a context from aesCbcContext
 * and then run update and final; the Base64 path decodes and decrypts piece by piece. RSA keys are
 * parsed once into a shared Key, and the operations run through rsaRunWith. OpenSSL objects sit in
 * owning pointers, so early returns release them. The public key's kept encryption context changes
 * after construction and is guarded by a mutex.
 */
#include "platform/foundation/Crypto.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <climits>
#include <mutex>

#include "platform/foundation/Base64.h"

namespace platform {

// Outside the anonymous namespace: RsaPublicKey::Key holds a context.
struct PkeyCtxDeleter {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};

namespace {

// The AES block is 16 bytes for all three key lengths; the IV has the same size.
constexpr std::size_t kAesBlock = 16;

// A failed OpenSSL call leaves entries on the thread's error queue; other users of
// OpenSSL on the same thread (TLS) must not find them later.
struct ErrorQueueCleaner {
    // Done in a destructor so that every return path is covered. It empties the thread's whole
    // queue, including entries from before the call.
    ~ErrorQueueCleaner() { ERR_clear_error(); }
};

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
struct BioDeleter {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct X509Deleter {
    void operator()(X509* x) const { X509_free(x); }
};

// Fetched once and kept: a built-in cipher object is looked up in the provider store
// again on every use, which costs as much as decrypting a small body.
const EVP_CIPHER* aesCbcFor(std::size_t keyLength) {
    // Function-local statics are initialised once even when threads race here. The fetched ciphers
    // are kept for the life of the process, and a failed fetch leaves null, for which the built-in
    // object steps in below.
    static const EVP_CIPHER* const k128 = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    static const EVP_CIPHER* const k192 = EVP_CIPHER_fetch(nullptr, "AES-192-CBC", nullptr);
    static const EVP_CIPHER* const k256 = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    switch (keyLength) {
        case 16:
            return k128 ? k128 : EVP_aes_128_cbc();
        case 24:
            return k192 ? k192 : EVP_aes_192_cbc();
        case 32:
            return k256 ? k256 : EVP_aes_256_cbc();
        default:
            // Null marks a key length AES does not have; the callers turn it into ParamError.
            return nullptr;
    }
}

const unsigned char* bytesOf(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// A context set up for the cipher of the key's length; status says why not.
std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter> aesCbcContext(bool encrypt, std::string_view key,
                                                                std::string_view iv,
                                                                CryptoStatus& status) {
    // Set up front for the bad key, bad IV and failed init returns; running out of memory and
    // success overwrite it.
    status = CryptoStatus::ParamError;
    const EVP_CIPHER* cipher = aesCbcFor(key.size());
    if (cipher == nullptr || (!iv.empty() && iv.size() != kAesBlock)) return nullptr;
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) {
        status = CryptoStatus::MemoryFailure;
        return nullptr;
    }
    unsigned char zeroIv[kAesBlock] = {};
    // An empty IV stands for 16 zero bytes. OpenSSL copies the IV during init, so the local array
    // need not outlive this function.
    const unsigned char* ivBytes = iv.empty() ? zeroIv : bytesOf(iv);
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, bytesOf(key), ivBytes, encrypt ? 1 : 0) !=
        1) {
        return nullptr;
    }
    status = CryptoStatus::Success;
    return ctx;
}

CipherResult aesCbc(bool encrypt, std::string_view input, std::string_view key,
                    std::string_view iv) {
    ErrorQueueCleaner cleaner;
    // Checked again here, before the input, so that a bad key or IV wins over an input error:
    // empty ciphertext with a 5-byte key gives ParamError, not DecodeError. The size limit keeps
    // the int lengths used below from overflowing once padding is added.
    if (aesCbcFor(key.size()) == nullptr || (!iv.empty() && iv.size() != kAesBlock) ||
        input.size() > INT_MAX - 2 * kAesBlock) {
        return {CryptoStatus::ParamError, {}};
    }
    if (!encrypt) {
        // Padded ciphertext is at least one block long, so empty input cannot be valid. Encrypting
        // empty input is fine and gives one block of padding.
        if (input.empty()) return {CryptoStatus::DecodeError, {}};
        if (input.size() % kAesBlock != 0) return {CryptoStatus::AlignmentError, {}};
    }
    CryptoStatus status;
    auto ctx = aesCbcContext(encrypt, key, iv, status);
    if (!ctx) return {status, {}};
    // Padding adds 1 to 16 bytes: 16 bytes of plain text become 32, and so do 20. Decryption never
    // needs more than this either.
    std::string out(input.size() + kAesBlock, '\0');
    int written = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), outBytes, &written, bytesOf(input),
                         static_cast<int>(input.size())) != 1) {
        return {encrypt ? CryptoStatus::ParamError : CryptoStatus::DecodeError, {}};
    }
    int last = 0;
    // Writes the padded last block when encrypting; checks and strips the padding when decrypting.
    // Success means the padding was well formed, not that the key was the right one.
    if (EVP_CipherFinal_ex(ctx.get(), outBytes + written, &last) != 1) {
        return {encrypt ? CryptoStatus::ParamError : CryptoStatus::DecodeError, {}};
    }
    out.resize(static_cast<std::size_t>(written + last));
    return {CryptoStatus::Success, std::move(out)};
}

// The buffer fits the longest digest and length tells how much was used: 16 bytes for MD5, 32 for
// SHA-256. A failure gives an empty string, which the hex forms pass on as empty.
std::string digest(const EVP_MD* md, std::string_view bytes) {
    unsigned char buffer[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), buffer, &length, md, nullptr) != 1) return {};
    return std::string(reinterpret_cast<const char*>(buffer), length);
}

// Takes ownership of key on every path, so a caller must not free it. A key of another type, such
// as elliptic curve, is freed here and reported as null.
std::shared_ptr<EVP_PKEY> sharedKey(EVP_PKEY* key) {
    if (key == nullptr) return nullptr;
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

std::shared_ptr<EVP_PKEY> keyOfCertificate(X509* cert) {
    if (cert == nullptr) return nullptr;
    // X509_get_pubkey returns a reference of its own, so the key outlives the certificate it came
    // from.
    return sharedKey(X509_get_pubkey(cert));
}

using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter>;

// A context set up for PKCS#1 v1.5 encryption or decryption with the key; null on failure.
PkeyCtx rsaContext(EVP_PKEY* key, bool encrypt) {
    ErrorQueueCleaner cleaner;
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!ctx) return nullptr;
    int init = encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get());
    // The padding can be set only after the init call has chosen the operation.
    if (init != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1) {
        return nullptr;
    }
    return ctx;
}

// Runs one operation with a context from rsaContext.
RsaResult rsaRunWith(EVP_PKEY_CTX* ctx, bool encrypt, std::string_view input) {
    ErrorQueueCleaner cleaner;
    auto run = [&](unsigned char* out, std::size_t* outLength) {
        return encrypt ? EVP_PKEY_encrypt(ctx, out, outLength, bytesOf(input), input.size())
                       : EVP_PKEY_decrypt(ctx, out, outLength, bytesOf(input), input.size());
    };
    std::size_t length = 0;
    // With a null output the call only reports how much room is needed, 256 bytes for a 2048-bit
    // key. The second call writes and sets length to the real size, which for decryption is
    // shorter.
    if (run(nullptr, &length) != 1) return {RsaStatus::CryptoFailure, {}};
    std::string out(length, '\0');
    if (run(reinterpret_cast<unsigned char*>(out.data()), &length) != 1) {
        return {RsaStatus::CryptoFailure, {}};
    }
    out.resize(length);
    return {RsaStatus::Ok, std::move(out)};
}

// Runs one PKCS#1 v1.5 encryption or decryption with the given key.
RsaResult rsaRun(EVP_PKEY* key, bool encrypt, std::string_view input) {
    // A fresh context for each call, so concurrent callers share only the key.
    auto ctx = rsaContext(key, encrypt);
    if (!ctx) return {RsaStatus::CryptoFailure, {}};
    return rsaRunWith(ctx.get(), encrypt, input);
}

// For RSA this is the modulus length in bytes: 256 for a 2048-bit key.
std::size_t modulusBytes(EVP_PKEY* key) { return static_cast<std::size_t>(EVP_PKEY_get_size(key)); }

}  // namespace

CipherResult aesCbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv) {
    return aesCbc(true, plain, key, iv);
}

CipherResult aesCbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv) {
    return aesCbc(false, cipher, key, iv);
}

// Gives the result of decoding and then calling aesCbc, but without a buffer for the whole
// ciphertext. On any failure out is left empty, so plain text from earlier pieces does not leak
// out with an error status.
CryptoStatus aesCbcDecryptBase64Into(std::string_view text, std::string_view key,
                                     std::string_view iv, std::string& out) {
    ErrorQueueCleaner cleaner;
    out.clear();
    // The same limit as in aesCbc, applied to the decoded size.
    if (text.size() / 4 * 3 > INT_MAX - 2 * kAesBlock) return CryptoStatus::ParamError;
    CryptoStatus status;
    auto ctx = aesCbcContext(false, key, iv, status);
    if (!ctx) return status;
    // Comes after the key and IV checks so that those errors win. It also ensures that each piece
    // below has at least 4 characters, which part.size() - 4 relies on.
    if (text.size() % 4 != 0) return CryptoStatus::DecodeError;
    // Pieces small enough to stay in the first-level cache between the two steps.
    constexpr std::size_t kPieceText = 4096;
    // The piece length is a multiple of 4, so no group is split. A full piece decodes to 3072
    // bytes, which is 192 whole AES blocks.
    unsigned char piece[kPieceText / 4 * 3];
    out.resize(text.size() / 4 * 3 + kAesBlock);
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    std::size_t decoded = 0;
    int produced = 0;
    auto fail = [&out](CryptoStatus why) {
        out.clear();
        return why;
    };
    for (std::size_t at = 0; at < text.size(); at += kPieceText) {
        // substr shortens the last piece: 5000 characters are taken as 4096 and 904.
        // base64DecodeInto sees each piece as a complete text and would accept "=" at its end,
        // hence the check that follows.
        const std::string_view part = text.substr(at, kPieceText);
        // Padding belongs to the very end only.
        if (at + part.size() < text.size() && part.find('=', part.size() - 4) != part.npos)
            return fail(CryptoStatus::DecodeError);
        auto bytes = base64DecodeInto(part, reinterpret_cast<char*>(piece));
        if (!bytes) return fail(CryptoStatus::DecodeError);
        // decoded counts ciphertext and produced counts plain text. They differ because OpenSSL
        // holds back the latest block until it knows whether it carries the padding: after one
        // full piece they are 3072 and 3056.
        decoded += *bytes;
        int written = 0;
        if (EVP_CipherUpdate(ctx.get(), outBytes + produced, &written, piece,
                             static_cast<int>(*bytes)) != 1) {
            return fail(CryptoStatus::DecodeError);
        }
        produced += written;
    }
    // Empty text skips the loop and ends here. The order of these two checks matches aesCbc, so
    // both paths report the same status.
    if (decoded == 0) return fail(CryptoStatus::DecodeError);
    if (decoded % kAesBlock != 0) return fail(CryptoStatus::AlignmentError);
    int last = 0;
    if (EVP_CipherFinal_ex(ctx.get(), outBytes + produced, &last) != 1)
        return fail(CryptoStatus::DecodeError);
    out.resize(static_cast<std::size_t>(produced + last));
    return CryptoStatus::Success;
}

CipherResult aesCbcDecryptBase64(std::string_view text, std::string_view key, std::string_view iv) {
    CipherResult result;
    result.status = aesCbcDecryptBase64Into(text, key, iv, result.bytes);
    return result;
}

// Cuts or pads with zero bytes: "abcdef" to 4 gives "abcd", and "abc" to 5 gives "abc" and two
// zero bytes. The part replaced is as long as its replacement, so the size stays at length.
std::string fitToLength(std::string_view bytes, std::size_t length) {
    std::string out(length, '\0');
    out.replace(0, std::min(length, bytes.size()), bytes.substr(0, length));
    return out;
}

std::string md5(std::string_view bytes) { return digest(EVP_md5(), bytes); }
std::string sha256(std::string_view bytes) { return digest(EVP_sha256(), bytes); }

std::string toHex(std::string_view bytes, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // Unsigned, so that b >> 4 stays within 0 to 15; a negative char would index before
        // digits.
        auto b = static_cast<unsigned char>(c);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

// Upper and lower case may be mixed. Empty input gives an empty string, while an odd length or one
// bad digit rejects the whole text.
std::optional<std::string> fromHex(std::string_view hex) {
    if (hex.size() % 2) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // The shift binds tighter than the OR: "4f" gives 4 << 4 | 15 = 79, the letter "O".
        bytes.push_back(static_cast<char>(high << 4 | low));
    }
    return bytes;
}

std::string md5Hex(std::string_view bytes) { return toHex(md5(bytes)); }
std::string sha256Hex(std::string_view bytes) { return toHex(sha256(bytes)); }

std::string hmacSha256Hex(std::string_view key, std::string_view bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // HMAC returns null on failure, which becomes an empty string; a good result has 64 hex
    // characters.
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out, &length))
        return {};
    return toHex(std::string_view(reinterpret_cast<const char*>(out), length));
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    // The length test must come first, since the comparison reads a.size() bytes from both. Its
    // time depends on the length, not on where the bytes differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// OpenSSL would otherwise initialise itself on first use; calling this early moves that cost away
// from the first real operation.
void prepareCryptoLibrary() { OPENSSL_init_crypto(0, nullptr); }

std::optional<std::string> secureRandomBytes(std::size_t count) {
    std::string out(count, '\0');
    if (count > INT_MAX) return std::nullopt;
    // out is still all zero bytes at this point, so a failed call must give nullopt rather than
    // out. A count of 0 skips the call and gives an empty string.
    if (count > 0 &&
        RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
        return std::nullopt;
    }
    return out;
}

// ---- RSA public key

struct RsaPublicKey::Key {
    explicit Key(std::shared_ptr<EVP_PKEY> key) : pkey(std::move(key)) {}
    std::shared_ptr<EVP_PKEY> pkey;
    // Set up on first use and kept: setting up a context (the provider's lookup of RSA)
    // costs about as much as the encryption itself. One caller at a time.
    mutable std::mutex mutex;
    // Keys are created const, so this and the mutex must be mutable for encrypt() to use them.
    mutable PkeyCtx encryptCtx;
};

std::optional<RsaPublicKey> RsaPublicKey::fromCertificateDer(std::string_view der) {
    ErrorQueueCleaner cleaner;
    if (der.empty() || der.size() > LONG_MAX) return std::nullopt;
    // d2i_X509 moves the pointer it is given past what it read, so it gets a local copy.
    const unsigned char* p = bytesOf(der);
    std::unique_ptr<X509, X509Deleter> cert(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
    auto key = keyOfCertificate(cert.get());
    if (!key) return std::nullopt;
    return RsaPublicKey(std::make_shared<const Key>(std::move(key)));
}

std::optional<RsaPublicKey> RsaPublicKey::fromCertificatePem(std::string_view pem) {
    ErrorQueueCleaner cleaner;
    if (pem.empty() || pem.size() > INT_MAX) return std::nullopt;
    // The BIO reads pem in place without copying; it is gone before this function returns.
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return std::nullopt;
    std::unique_ptr<X509, X509Deleter> cert(
        PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    auto key = keyOfCertificate(cert.get());
    if (!key) return std::nullopt;
    return RsaPublicKey(std::make_shared<const Key>(std::move(key)));
}

std::size_t RsaPublicKey::blockSize() const { return modulusBytes(key_->pkey.get()); }

RsaResult RsaPublicKey::encrypt(std::string_view plain) const {
    // PKCS#1 v1.5 padding takes at least 11 bytes, so a 256-byte block carries up to 245. Adding
    // on the left avoids a subtraction that could wrap for a tiny key.
    if (plain.size() + 11 > blockSize()) return {RsaStatus::InputTooLong, {}};
    // Held through the encryption too, because one context must not be used by two threads at
    // once.
    std::lock_guard lock(key_->mutex);
    if (!key_->encryptCtx) key_->encryptCtx = rsaContext(key_->pkey.get(), true);
    if (!key_->encryptCtx) return {RsaStatus::CryptoFailure, {}};
    auto result = rsaRunWith(key_->encryptCtx.get(), true, plain);
    if (!result.ok()) key_->encryptCtx.reset();  // set up afresh next time
    return result;
}

// ---- RSA private key

struct RsaPrivateKey::Key {
    std::shared_ptr<EVP_PKEY> pkey;
};

std::optional<RsaPrivateKey> RsaPrivateKey::fromPem(std::string_view pem) {
    ErrorQueueCleaner cleaner;
    if (pem.empty() || pem.size() > INT_MAX) return std::nullopt;
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return std::nullopt;
    // An empty pass phrase callback: an encrypted key fails instead of prompting.
    auto noPassword = [](char*, int, int, void*) -> int { return 0; };
    // sharedKey takes over the parsed key, and a null from a failed parse passes through it.
    auto key = sharedKey(PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassword, nullptr));
    if (!key) return std::nullopt;
    return RsaPrivateKey(std::make_shared<const Key>(Key{std::move(key)}));
}

std::optional<RsaPrivateKey> RsaPrivateKey::fromDer(std::string_view der) {
    ErrorQueueCleaner cleaner;
    if (der.empty() || der.size() > LONG_MAX) return std::nullopt;
    const unsigned char* p = bytesOf(der);
    // d2i_AutoPrivateKey takes PKCS#8 as well as the traditional PKCS#1 form.
    auto key = sharedKey(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size())));
    if (!key) return std::nullopt;
    return RsaPrivateKey(std::make_shared<const Key>(Key{std::move(key)}));
}

std::size_t RsaPrivateKey::blockSize() const { return modulusBytes(key_->pkey.get()); }

std::string RsaPrivateKey::publicKeyDer() const {
    ErrorQueueCleaner cleaner;
    unsigned char* der = nullptr;
    // With a null der, OpenSSL allocates the buffer itself and the caller owns it, so it is copied
    // and then released with OPENSSL_free.
    const int size = i2d_PUBKEY(key_->pkey.get(), &der);
    if (size <= 0 || !der) return {};
    std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(size));
    OPENSSL_free(der);
    return bytes;
}

RsaResult RsaPrivateKey::decrypt(std::string_view cipher) const {
    // The ciphertext must be exactly one block; longer messages are not split.
    if (cipher.size() != blockSize()) return {RsaStatus::CryptoFailure, {}};
    return rsaRun(key_->pkey.get(), false, cipher);
}

// Parses the certificate on every call, so a kept RsaPublicKey is cheaper for repeated use. BadKey
// means the certificate gave no RSA key; other errors come from encrypt().
RsaResult rsaEncryptWithCertificate(std::string_view certificateDer, std::string_view plain) {
    auto key = RsaPublicKey::fromCertificateDer(certificateDer);
    if (!key) return {RsaStatus::BadKey, {}};
    return key->encrypt(plain);
}

}  // namespace platform
