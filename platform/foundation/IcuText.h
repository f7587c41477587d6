#pragma once
// UTF-8 <-> ICU string conversions shared by the foundation's ICU-backed sources
// (dates, number formats, regular expressions). Internal to platform/foundation.

#include <unicode/unistr.h>

#include <string>
#include <string_view>

namespace platform::icutext {

inline icu::UnicodeString toUnicode(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

inline std::string toUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

}  // namespace platform::icutext
