#pragma once
// Small readers the add-rate buy page shares over its records' texts: a text whether the
// record keeps it plain or optional, an amount as exact money, a period as whole months.
// Nothing here rounds: a text that is no amount has no value.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "QVBaseLib/QVUtils/QVMoney.h"

inline const std::string& QVAddRateText(const std::string& text) { return text; }
inline std::string QVAddRateText(const std::optional<std::string>& text) {
    return text.value_or("");
}

// The amount of a yuan text, exact to the fen; nullopt for no amount (empty, letters, a
// third decimal other than zeros).
inline std::optional<QVMoney> QVAddRateMoney(std::string text) {
    // "1000.000" is still a whole amount: trailing zeros after two decimals say nothing.
    if (const auto dot = text.find('.'); dot != std::string::npos)
        while (text.size() > dot + 3 && text.back() == '0') text.pop_back();
    return QVMoney::parse(text);
}
inline std::optional<QVMoney> QVAddRateMoney(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return QVAddRateMoney(*text);
}

// The whole months of a text as an integer reading of its leading digits ("6" and "6个月"
// give 6); 0 when it starts with none.
inline long QVAddRateMonths(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}
inline long QVAddRateMonths(const std::optional<std::string>& text) {
    return text ? QVAddRateMonths(*text) : 0;
}

// An amount as a plain decimal number: no decimal point for a whole amount ("3000"),
// otherwise no trailing zeros ("100.5").
inline std::string QVAddRatePlainAmount(QVMoney amount) {
    std::string text = amount.text();
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, ".00") == 0)
        return text.substr(0, text.size() - 3);
    if (!text.empty() && text.back() == '0') text.pop_back();
    return text;
}
