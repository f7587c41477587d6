#pragma once
// Amounts in replies may carry more decimals than fen ("1500.005"); pages that show such an
// amount round it to whole fen. Typed amounts go through QVMoney::parse, which refuses that.

#include <cstdint>
#include <optional>
#include <string_view>

// Fen of a plain decimal text (blanks around, a sign), halves rounded away from zero by the
// third decimal; nullopt for anything else (empty, an exponent, letters) or out of range.
std::optional<std::int64_t> QVFenFromDecimalText(std::string_view text);
