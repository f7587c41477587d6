#pragma once
// Checks of what a card holder types on the binding pages (debit and credit cards alike), and
// the holder's name as those pages show it back.

#include <algorithm>
#include <cctype>
#include <string>

namespace qvserver {

inline bool cardDigitsOnly(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// 15 digits, or 17 digits and a digit or "X".
inline bool cardHolderIdNumber(const std::string& text) {
    if (text.size() == 15) return cardDigitsOnly(text);
    if (text.size() != 18) return false;
    const char last = text.back();
    return cardDigitsOnly(text.substr(0, 17)) &&
           (std::isdigit(static_cast<unsigned char>(last)) || last == 'X' || last == 'x');
}

// The holder's name with all but its last character hidden ("张三" -> "*三").
inline std::string cardHolderMaskedName(const std::string& name) {
    std::size_t lastStart = name.size();
    for (std::size_t i = name.size(); i > 0; --i) {
        const unsigned char c = static_cast<unsigned char>(name[i - 1]);
        if ((c & 0xC0) != 0x80) {
            lastStart = i - 1;
            break;
        }
    }
    if (lastStart == 0 || lastStart >= name.size()) return name;
    return "*" + name.substr(lastStart);
}

}  // namespace qvserver
