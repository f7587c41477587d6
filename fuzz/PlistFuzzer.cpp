// Property lists from outside (bundled and downloaded configuration, state files that may
// be damaged): XML and binary reading, then what the app does with a read value — write it
// back as XML and store it as JSON.

#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Plist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = platform::Plist::parse(qvfuzz::bytes(data, size));
    if (!value) return 0;
    platform::Json::dump(*value);
    // What the writer produces, the reader takes back.
    if (auto xml = platform::Plist::toXML(*value)) {
        auto again = platform::Plist::parse(*xml);
        QV_FUZZ_CHECK(again.has_value());
        QV_FUZZ_CHECK(again->type() == value->type());
    }
    return 0;
}
