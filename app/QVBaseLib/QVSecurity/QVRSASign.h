#pragma once
// RSA encryption (PKCS#1 v1.5) with the public key of the certificate shipped among the
// app's resources as "public_key.der".
//
// The certificate is read and parsed once per resources folder and kept until the process
// state is reset (every request signs with it). A missing or unreadable certificate fails
// closed: the result is nullopt and the caller sends no field in clear; it is looked for
// again at the next call. Thread-safe.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Crypto.h"

class QVRSASign {
  public:
    // The key of the resource "public_key" of type "der"; nullopt when the resource is
    // missing or does not hold an RSA certificate.
    static std::optional<platform::RsaPublicKey> getPublicKey();

    // Reads and parses the certificate on a thread of its own, so the first request finds
    // the key ready; a caller that comes first waits only for the rest of that parse.
    // Call once, early (the app's main does).
    static void preparePublicKey();

    // One block: nullopt for an empty text, a text longer than the key's block size
    // less 11 bytes, or an unusable certificate. Otherwise the cipher text in Base64
    // broken into 64-character lines joined by "\r\n".
    static std::optional<std::string> encrypotoDataWithRSA(std::string_view text);

    // Chunked form: the text cut into pieces of 80 characters, each encrypted as above,
    // the Base64 texts concatenated. nullopt when the text is empty or any piece fails.
    static std::optional<std::string> encryptWithRSA(std::string_view text);
    // The same with a key the caller already holds.
    static std::optional<std::string> encryptWithRSA(const platform::RsaPublicKey& key,
                                                     std::string_view text);
};
