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
    if (!isValidateByRegex(kEmailPattern, text)) return false;
    // The pattern lets through what no mail server delivers to ("a@x..com", ".a@x.com"): no
    // part of the name or the domain between dots is empty, and no domain label begins or
    // ends with a hyphen.
    const auto at = text.find('@');
    const std::string_view name = text.substr(0, at);
    const std::string_view domain = text.substr(at + 1);
    if (name.front() == '.' || name.back() == '.' || name.find("..") != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= domain.size()) {
        const auto dot = std::min(domain.find('.', start), domain.size());
        const std::string_view label = domain.substr(start, dot - start);
        if (label.empty() || label.front() == '-' || label.back() == '-') return false;
        start = dot + 1;
    }
    return true;
}

bool QVRegex::isValidateByRegex(std::string_view pattern, std::string_view string) {
    return platform::regexFullMatch(pattern, string);
}
