// Base64 decoding of outside text (reply bodies, page scripts): both decoders against
// each other and against the encoder.

#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = qvfuzz::bytes(data, size);
    auto strict = platform::base64Decode(text);
    auto lenient = platform::base64DecodeLenient(text);
    if (strict) {
        // Whatever the strict decoder takes, the lenient one reads the same way.
        QV_FUZZ_CHECK(lenient == strict);
        QV_FUZZ_CHECK(platform::base64Encode(*strict).size() == text.size());
    }
    if (lenient) {
        std::string canonical = platform::base64Encode(*lenient);
        QV_FUZZ_CHECK(platform::base64Decode(canonical) == lenient);
        QV_FUZZ_CHECK(platform::base64DecodeLenient(platform::base64Encode(*lenient, 64)) ==
                      lenient);
    }
    // The input as bytes survives the round trip in both forms.
    QV_FUZZ_CHECK(platform::base64Decode(platform::base64Encode(text)) == std::string(text));
    QV_FUZZ_CHECK(platform::base64DecodeLenient(platform::base64Encode(text, 76)) ==
                  std::string(text));
    return 0;
}
