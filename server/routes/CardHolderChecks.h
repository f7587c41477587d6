#pragma once
// Checks of what a card holder types on the binding pages (debit and credit cards alike).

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

}  // namespace qvserver
