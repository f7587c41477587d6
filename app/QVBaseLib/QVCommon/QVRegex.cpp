#include "QVBaseLib/QVCommon/QVRegex.h"

#include "platform/foundation/Regex.h"

namespace {
constexpr const char kPhonePattern[] = "^[1][0-9]{10}$";
constexpr const char kEmailPattern[] = "[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}";
}  // namespace

bool QVRegex::validatePhoneNumber(std::string_view text) {
    return isValidateByRegex(kPhonePattern, text);
}

bool QVRegex::isValidateEmail(std::string_view text) {
    return isValidateByRegex(kEmailPattern, text);
}

bool QVRegex::isValidateByRegex(std::string_view pattern, std::string_view string) {
    return platform::regexFullMatch(pattern, string);
}
