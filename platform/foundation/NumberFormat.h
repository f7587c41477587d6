#pragma once
// Number formatting and parsing on ICU: grouping, fixed fraction digits, rounding
// modes, currency style, and patterns in the UTS #35 form ("###,##0.00").
//
// A NumberFormatter is used by one thread at a time; it follows the device's locale
// (DateTime.h) unless given its own, and picks up a changed device locale at its next
// call. parseDecimal is pure and may be called from any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

enum class RoundingMode {
    HalfEven,  // the default: ties to the even digit
    HalfUp,    // ties away from zero
    HalfDown,  // ties toward zero
    Down,      // toward zero (truncation)
    Up,        // away from zero
    Floor,     // toward minus infinity
    Ceiling,   // toward plus infinity
};

class NumberFormatter {
  public:
    enum class Style {
        Decimal,   // the locale's decimal format (grouped, up to 3 fraction digits)
        Currency,  // the locale's currency format; see setCurrencySymbol
    };

    explicit NumberFormatter(Style style = Style::Decimal);
    ~NumberFormatter();
    NumberFormatter(NumberFormatter&&) noexcept;
    NumberFormatter& operator=(NumberFormatter&&) noexcept;

    // Replaces the style's format with a pattern; a trailing ";" with nothing after it
    // (an empty negative part) is accepted. false, and no change, for a bad pattern.
    bool setPattern(std::string_view pattern);
    void setLocale(std::string_view localeId);  // "" follows the device
    // The symbol written for the currency sign ("" writes none).
    void setCurrencySymbol(std::string_view symbol);
    void setUsesGroupingSeparator(bool uses);
    void setGroupingSeparator(std::string_view separator);
    void setGroupingSize(int size);
    void setSecondaryGroupingSize(int size);
    void setMinimumFractionDigits(int digits);
    void setMaximumFractionDigits(int digits);
    void setRoundingMode(RoundingMode mode);

    // Rounds the decimal value of the double (its shortest round-trip form, so 1.005 is
    // taken as 1.005) with the rounding mode. Non-finite values give "NaN" / "∞" forms.
    std::string format(double value) const;
    // Whole numbers exactly (no detour through double).
    template <typename Integer>
    requires std::is_integral_v<Integer> std::string format(Integer value)
    const { return formatInteger(static_cast<std::int64_t>(value)); }
    std::string formatInteger(std::int64_t value) const;
    // The whole text must be a number in this format; nullopt otherwise.
    std::optional<double> parse(std::string_view text) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A plain decimal number in the C locale ("-12.50", "3", "1e3"), the whole text;
// leading and trailing blanks are not allowed. nullopt otherwise.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace platform
