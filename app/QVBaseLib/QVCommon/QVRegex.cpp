#include "QVBaseLib/QVCommon/QVRegex.h"

#include <algorithm>

#include "platform/foundation/Regex.h"

namespace {
constexpr const char kEmailPattern[] = "[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}";
}  // namespace

bool QVRegex::validatePhoneNumber(std::string_view text) {
    // The pattern "^[1][0-9]{10}$" checked by hand: compiling it costs up to 2 ms on the
    // main thread, on the tap that sends the login code.
    return text.size() == 11 && text.front() == '1' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool QVRegex::isValidateEmail(std::string_view text) {
    return isValidateByRegex(kEmailPattern, text);
}

bool QVRegex::isValidateByRegex(std::string_view pattern, std::string_view string) {
    return platform::regexFullMatch(pattern, string);
}
