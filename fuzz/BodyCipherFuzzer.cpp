// Decryption of outside bytes: the body cipher of new-protocol replies and page scripts,
// and the file cipher of the encrypted state files (which a damaged file feeds arbitrary
// bytes). Whatever decrypts must encrypt back to the same bytes.
//
// The first byte picks: 0 body cipher on raw bytes; 1 body cipher on Base64 text (the
// script path); 2 file cipher, the payload's first byte giving the key text's length.

#include <cstdint>

#include "QVBaseLib/QVSecurity/QVAppSign.h"
#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = qvfuzz::splitInput(data, size, 3);
    std::string_view payload = input.payload;
    switch (input.mode) {
        case 0: {
            auto plain = QVAppSign::decryptAES128Data(payload);
            if (plain) QV_FUZZ_CHECK(QVAppSign::encryptAES128Data(*plain) == std::string(payload));
            auto cipher = QVAppSign::encryptAES128Data(payload);
            QV_FUZZ_CHECK(cipher && cipher->size() % 16 == 0 && cipher->size() > payload.size());
            QV_FUZZ_CHECK(QVAppSign::decryptAES128Data(*cipher) == std::string(payload));
            break;
        }
        case 1: {
            auto plain = QVAppSign::decryptAES128String(payload);
            if (plain) {
                auto cipher = QVAppSign::encryptAES128Data(*plain);
                QV_FUZZ_CHECK(cipher && QVAppSign::decryptAES128String(
                                            platform::base64Encode(*cipher)) == plain);
            }
            break;
        }
        default: {
            if (payload.empty()) return 0;
            std::size_t keyLength = std::min<std::size_t>(
                static_cast<unsigned char>(payload[0]) % 40, payload.size() - 1);
            std::string_view key = payload.substr(1, keyLength);
            std::string_view bytes = payload.substr(1 + keyLength);
            platform::Error error;
            auto plain = QVAppSign::decryptedAES256Data(bytes, key, &error);
            if (plain && !plain->empty()) {  // empty text has no encrypted form
                QV_FUZZ_CHECK(QVAppSign::encryptedAES256Data(*plain, key) == std::string(bytes));
            } else if (!plain && !bytes.empty()) {
                QV_FUZZ_CHECK(error.domain == KQVCommonCryptoErrorDomain && error.code != 0);
            }
            break;
        }
    }
    return 0;
}
