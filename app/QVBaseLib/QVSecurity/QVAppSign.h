#pragma once
// The app's cryptographic toolbox: the body cipher of the new protocol, the file cipher of
// the encrypted state files, upper-case MD5 with the two salted signs, and RSA encryption
// with the shipped certificate.
//
// Keys, IV and salts are build settings (QVBuildSettings.h). Bytes travel as std::string.
// Every operation is free of shared state and may run on any thread. Nothing here logs
// its input or its keys.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"

// Error domain of the file cipher; the code is the cipher status.
inline constexpr const char KQVCommonCryptoErrorDomain[] = "CommonCryptoErrorDomain";

class QVAppSign {
  public:
    // Body cipher: AES-128-CBC, PKCS#7, key and IV from the build settings (zero-padded
    // to 16 bytes). nullopt on any failure (bad padding, length not a multiple of 16).
    static std::optional<std::string> encryptAES128Data(std::string_view data);
    static std::optional<std::string> decryptAES128Data(std::string_view data);
    // decryptAES128Data of the strict Base64 decoding of the text, in one pass, into plain
    // (whose room is kept): a reply body's "encrypt" step. False on any failure.
    static bool decryptAES128Base64(std::string_view base64Text, std::string& plain);
    // Lenient Base64 decoding, body-cipher decryption, then UTF-8 text (nullopt when the
    // result is not valid UTF-8).
    static std::optional<std::string> decryptAES128String(std::string_view base64Text);

    // File cipher: AES-CBC with a zero IV; the key text's bytes become a 16, 24 or 32 byte
    // key by their own length (up to 15 -> 16, 16 to 23 -> 24, 24 or more -> 32, padded
    // with zero bytes or cut). Empty input gives nullopt and no error; a cipher failure
    // gives nullopt and, when `error` is given, a KQVCommonCryptoErrorDomain error.
    static std::optional<std::string> encryptedAES256Data(std::string_view data,
                                                          std::string_view usingKey,
                                                          platform::Error* error = nullptr);
    static std::optional<std::string> decryptedAES256Data(std::string_view data,
                                                          std::string_view usingKey,
                                                          platform::Error* error = nullptr);

    // MD5 of the UTF-8 bytes up to the first zero byte: 32 upper-case hexadecimal digits.
    static std::string md5Hash(std::string_view text);
    // The text followed by the request-sign salt / the web-script salt.
    static std::string appSign(std::string_view text);
    static std::string appJSEncrypt(std::string_view text);

    // One RSA block (see QVRSASign::encrypotoDataWithRSA).
    static std::optional<std::string> encryptWithRSA(std::string_view text);
};
