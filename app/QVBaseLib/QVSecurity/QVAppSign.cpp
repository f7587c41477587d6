/*
 * Wraps the platform's AES, MD5 and RSA calls in the forms the app uses. The body cipher takes its
 * key and IV from the build settings, while the file cipher derives its key from a text the caller
 * passes. Both turn a failed cipher result into nullopt, and the file cipher can also report the
 * status as an error. Encryption and decryption share the same key helpers, so a change to one of
 * them makes data written earlier unreadable.
 */
#include "QVBaseLib/QVSecurity/QVAppSign.h"

#include "QVBaseLib/QVSecurity/QVRSASign.h"
#include "QVBuildSettings.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/TextUtil.h"

namespace {

// Serves as both the AES block size, which fixes the IV length, and the AES-128 key length.
constexpr std::size_t kBlock = 16;

std::string bodyKey() { return platform::fitToLength(KQVBodyAESKey, kBlock); }
std::string bodyIV() { return platform::fitToLength(KQVBodyAESIV, kBlock); }

// The file cipher's key length follows the key text's own length.
std::string fileKey(std::string_view keyText) {
    // A 10-byte text becomes a 16-byte key with six zero bytes, and a 40-byte text is cut to 32.
    // The steps lie one below the key sizes: a text of exactly 16 bytes gives a 24-byte key, and
    // one of 24 bytes gives 32.
    std::size_t length = keyText.size() <= 15 ? 16 : keyText.size() <= 23 ? 24 : 32;
    return platform::fitToLength(keyText, length);
}

const char* statusDescription(platform::CryptoStatus status) {
    switch (status) {
        case platform::CryptoStatus::DecodeError:
            return "Decode Error: Input data did not decode or decrypt correctly";
        case platform::CryptoStatus::AlignmentError:
            return "Alignment Error";
        case platform::CryptoStatus::MemoryFailure:
            return "Memory Failure";
        case platform::CryptoStatus::BufferTooSmall:
            return "Buffer Too Small";
        case platform::CryptoStatus::ParamError:
            return "Parameter Error";
        case platform::CryptoStatus::Unimplemented:
            return "Unimplemented Function";
        case platform::CryptoStatus::Success:
            break;
    }
    return "";
}

// Text counts as valid when it comes back from UTF-16 byte for byte.
bool isValidUtf8(const std::string& text) {
    return platform::fromUtf16(platform::toUtf16(text)) == text;
}

std::optional<std::string> fileCipher(bool encrypt, std::string_view data, std::string_view keyText,
                                      platform::Error* error) {
    // Returns before the error is touched, so a caller that passed a cleared error can tell empty
    // input from a cipher failure.
    if (data.empty()) return std::nullopt;
    std::string key = fileKey(keyText);
    platform::CipherResult result =
        encrypt ? platform::aesCbcEncrypt(data, key, {}) : platform::aesCbcDecrypt(data, key, {});
    // The move is needed because bytes is a member of result, which a plain return would copy.
    if (result.ok()) return std::move(result.bytes);
    if (error) {
        *error = platform::Error{KQVCommonCryptoErrorDomain, static_cast<long>(result.status),
                                 statusDescription(result.status)};
    }
    return std::nullopt;
}

}  // namespace

// PKCS#7 adds 1 to 16 bytes, so 20 bytes of input become 32, and 16 bytes become 32 as well.
std::optional<std::string> QVAppSign::encryptAES128Data(std::string_view data) {
    platform::CipherResult result = platform::aesCbcEncrypt(data, bodyKey(), bodyIV());
    if (!result.ok()) return std::nullopt;
    return std::move(result.bytes);
}

std::optional<std::string> QVAppSign::decryptAES128Data(std::string_view data) {
    platform::CipherResult result = platform::aesCbcDecrypt(data, bodyKey(), bodyIV());
    if (!result.ok()) return std::nullopt;
    return std::move(result.bytes);
}

bool QVAppSign::decryptAES128Base64(std::string_view base64Text, std::string& plain) {
    return platform::aesCbcDecryptBase64Into(base64Text, bodyKey(), bodyIV(), plain) ==
           platform::CryptoStatus::Success;
}

// Decrypted bytes can carry valid padding and still not be text, hence the UTF-8 check at the end.
std::optional<std::string> QVAppSign::decryptAES128String(std::string_view base64Text) {
    auto cipher = platform::base64DecodeLenient(base64Text);
    if (!cipher) return std::nullopt;
    auto plain = decryptAES128Data(*cipher);
    if (!plain || !isValidUtf8(*plain)) return std::nullopt;
    return plain;
}

std::optional<std::string> QVAppSign::encryptedAES256Data(std::string_view data,
                                                          std::string_view usingKey,
                                                          platform::Error* error) {
    return fileCipher(true, data, usingKey, error);
}

std::optional<std::string> QVAppSign::decryptedAES256Data(std::string_view data,
                                                          std::string_view usingKey,
                                                          platform::Error* error) {
    return fileCipher(false, data, usingKey, error);
}

// Without a zero byte find() gives npos and substr() keeps the whole text; the five bytes "ab\0cd"
// hash as "ab".
std::string QVAppSign::md5Hash(std::string_view text) {
    // A C string ends at its first zero byte.
    std::string_view bytes = text.substr(0, text.find('\0'));
    return platform::toHex(platform::md5(bytes), true);
}

// Appends and does not hash: the result still holds the text and the salt in readable form.
std::string QVAppSign::appSign(std::string_view text) { return std::string(text) + KQVAppSignSalt; }

std::string QVAppSign::appJSEncrypt(std::string_view text) {
    return std::string(text) + KQVAppJSSalt;
}

// The limit is the key's block size less 11: with a 2048-bit key, 256 - 11 = 245 bytes.
std::optional<std::string> QVAppSign::encryptWithRSA(std::string_view text) {
    return QVRSASign::encrypotoDataWithRSA(text);
}
