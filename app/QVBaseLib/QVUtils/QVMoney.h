#pragma once
// An amount of money in whole fen (cents), the one type every amount rule, limit and sum
// uses. Texts on the wire and on screen stay decimal ("100.00"); they are read exactly,
// never through binary floating point, and a text with more decimals than fen is refused
// rather than rounded, so a typed amount is never rounded up.
//
// Arithmetic that would leave the 64-bit range answers nullopt; comparisons are exact.
// Plain value type: any thread.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class QVMoney {
  public:
    constexpr QVMoney() = default;
    static constexpr QVMoney fromFen(std::int64_t fen) { return QVMoney(fen); }

    // "12", "12.3", "12.30", "-0.05", "+7", ".5", "1,234.56" (grouping commas, each group
    // of three), blanks around. Nullopt for anything else: empty, a third decimal, two
    // points, letters, exponents, or a value outside the range.
    static std::optional<QVMoney> parse(std::string_view text);

    constexpr std::int64_t fen() const { return fen_; }
    constexpr bool isZero() const { return fen_ == 0; }
    constexpr bool isNegative() const { return fen_ < 0; }

    // "1234.50", "-0.05": always two decimals, no grouping (the wire's form).
    std::string text() const;
    // An amount text to send for this amount: typed itself when it is already in the form
    // the server reads (digits, then at most a point and one or two decimals: "100",
    // "100.5"), else text(), so "100." or ".5" goes as the amount the checks read.
    std::string wireText(std::string_view typed) const;
    // "1,234.50": grouped by thousands, for display.
    std::string groupedText() const;

    std::optional<QVMoney> plus(QVMoney other) const;
    std::optional<QVMoney> minus(QVMoney other) const;

    // This amount times numerator/denominator (a rate such as 0.1 % = 1/1000), rounded as
    // asked: Down toward zero, Up away from zero, HalfUp to the nearest fen with halves away
    // from zero (fees the user pays round up, amounts paid out round down). Nullopt when the
    // denominator is not positive or the result leaves the range.
    enum class Rounding { Down, Up, HalfUp };
    std::optional<QVMoney> times(std::int64_t numerator, std::int64_t denominator,
                                 Rounding rounding) const;

    constexpr auto operator<=>(const QVMoney&) const = default;

  private:
    constexpr explicit QVMoney(std::int64_t fen) : fen_(fen) {}
    std::int64_t fen_ = 0;
};
