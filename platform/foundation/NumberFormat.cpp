/*
 * Formats and parses numbers through an ICU DecimalFormat built on demand from stored settings.
 * Setters record a value and mark the formatter dirty; formatting and parsing then ask Impl::get
 * for the current object, which rebuilds it when a setting or the followed device locale has
 * changed. Each build starts from the locale's style and lays the recorded overrides on top in a
 * fixed order, so the order of setter calls does not matter. When no object can be built,
 * formatting yields an empty string and parsing yields nullopt. parseDecimal uses neither ICU nor
 * this state.
 */
#include "platform/foundation/NumberFormat.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>

#include <charconv>
#include <cmath>

#include "platform/foundation/DateTime.h"
#include "platform/foundation/IcuText.h"

namespace platform {
namespace {

using icutext::toUnicode;
using icutext::toUtf8;

icu::DecimalFormat::ERoundingMode icuMode(RoundingMode mode) {
    switch (mode) {
        case RoundingMode::HalfEven:
            return icu::DecimalFormat::kRoundHalfEven;
        case RoundingMode::HalfUp:
            return icu::DecimalFormat::kRoundHalfUp;
        case RoundingMode::HalfDown:
            return icu::DecimalFormat::kRoundHalfDown;
        case RoundingMode::Down:
            return icu::DecimalFormat::kRoundDown;
        case RoundingMode::Up:
            return icu::DecimalFormat::kRoundUp;
        case RoundingMode::Floor:
            return icu::DecimalFormat::kRoundFloor;
        case RoundingMode::Ceiling:
            return icu::DecimalFormat::kRoundCeiling;
    }
    // Reached only by a value outside the enum, which then rounds like the default mode.
    return icu::DecimalFormat::kRoundHalfEven;
}

// "###,##0.00;" is how the phone writes "no separate negative form".
std::string_view withoutEmptyNegative(std::string_view pattern) {
    // Only a final semicolon goes, so "0.00;(0.00)" keeps its negative form.
    if (!pattern.empty() && pattern.back() == ';') pattern.remove_suffix(1);
    return pattern;
}

}  // namespace

struct NumberFormatter::Impl {
    Style style = Style::Decimal;
    std::string localeOverride;
    // An unset optional leaves what the locale, style or pattern provides. A set one overrides it,
    // even with an empty string or zero.
    std::optional<std::string> pattern;
    std::optional<std::string> currencySymbol;
    std::optional<std::string> groupingSeparator;
    std::optional<bool> usesGrouping;
    std::optional<int> groupingSize;
    std::optional<int> secondaryGroupingSize;
    std::optional<int> minFraction;
    std::optional<int> maxFraction;
    RoundingMode rounding = RoundingMode::HalfEven;

    mutable std::unique_ptr<icu::DecimalFormat> format;
    mutable std::uint64_t builtGeneration = 0;
    mutable bool dirty = true;

    icu::DecimalFormat* get() const {
        // A formatter with its own locale ignores the device generation. Otherwise a generation
        // that went from 4 to 5 since the last build forces a new one.
        bool stale = localeOverride.empty() && builtGeneration != deviceSettingsGeneration();
        if (format && !dirty && !stale) return format.get();
        // Dropped before building, so after a failure no outdated object remains and the next call
        // tries again.
        format.reset();
        auto made = build();
        if (!made) return nullptr;
        format = std::move(made);
        dirty = false;
        builtGeneration = deviceSettingsGeneration();
        return format.get();
    }

    std::unique_ptr<icu::DecimalFormat> build() const {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale locale = icu::Locale::createCanonical(
            (localeOverride.empty() ? deviceLocale() : localeOverride).c_str());
        std::unique_ptr<icu::NumberFormat> base(icu::NumberFormat::createInstance(
            locale, style == Style::Currency ? UNUM_CURRENCY : UNUM_DECIMAL, status));
        // The factory returns the base class, but patterns and symbols need a DecimalFormat, so
        // any other subclass counts as a failure.
        auto* decimal = dynamic_cast<icu::DecimalFormat*>(base.get());
        if (U_FAILURE(status) || decimal == nullptr) return nullptr;
        std::unique_ptr<icu::DecimalFormat> f(decimal);
        // f owns the object now; without the release both pointers would delete it.
        base.release();

        // Applied before the overrides below, because a pattern brings its own grouping and
        // fraction digits and would overwrite them.
        if (pattern) {
            f->applyPattern(toUnicode(withoutEmptyNegative(*pattern)), status);
            if (U_FAILURE(status)) return nullptr;
        }
        if (currencySymbol || groupingSeparator) {
            // Edited as a copy, since ICU hands out its symbols as const.
            icu::DecimalFormatSymbols symbols(*f->getDecimalFormatSymbols());
            if (currencySymbol) {
                symbols.setSymbol(icu::DecimalFormatSymbols::kCurrencySymbol,
                                  toUnicode(*currencySymbol));
            }
            if (groupingSeparator) {
                symbols.setSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol,
                                  toUnicode(*groupingSeparator));
                // ICU groups currency amounts with a separate symbol, so both are set for the
                // separator to show in either style.
                symbols.setSymbol(icu::DecimalFormatSymbols::kMonetaryGroupingSeparatorSymbol,
                                  toUnicode(*groupingSeparator));
            }
            f->setDecimalFormatSymbols(symbols);
        }
        if (usesGrouping) f->setGroupingUsed(*usesGrouping);
        if (groupingSize) f->setGroupingSize(*groupingSize);
        // With a grouping size of 3 and a secondary size of 2, 1234567 is grouped as 12,34,567.
        if (secondaryGroupingSize) f->setSecondaryGroupingSize(*secondaryGroupingSize);
        if (minFraction) f->setMinimumFractionDigits(*minFraction);
        // Set after the minimum, so the maximum wins a conflict: a minimum of 4 with a maximum of
        // 2 gives two digits.
        if (maxFraction) f->setMaximumFractionDigits(*maxFraction);
        f->setRoundingMode(icuMode(rounding));
        return f;
    }
};

NumberFormatter::NumberFormatter(Style style) : impl_(std::make_unique<Impl>()) {
    impl_->style = style;
}
NumberFormatter::~NumberFormatter() = default;
// A moved-from formatter has no Impl, so it may only be assigned to or destroyed.
NumberFormatter::NumberFormatter(NumberFormatter&&) noexcept = default;
NumberFormatter& NumberFormatter::operator=(NumberFormatter&&) noexcept = default;

bool NumberFormatter::setPattern(std::string_view pattern) {
    // Check the pattern on its own so a bad one changes nothing.
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormat probe(toUnicode(withoutEmptyNegative(pattern)), status);
    if (U_FAILURE(status)) return false;
    // Stored as given; build() strips an empty negative part again.
    impl_->pattern = std::string(pattern);
    impl_->dirty = true;
    return true;
}

void NumberFormatter::setLocale(std::string_view localeId) {
    impl_->localeOverride = std::string(localeId);
    impl_->dirty = true;
}

void NumberFormatter::setCurrencySymbol(std::string_view symbol) {
    impl_->currencySymbol = std::string(symbol);
    impl_->dirty = true;
}

void NumberFormatter::setUsesGroupingSeparator(bool uses) {
    impl_->usesGrouping = uses;
    impl_->dirty = true;
}

void NumberFormatter::setGroupingSeparator(std::string_view separator) {
    impl_->groupingSeparator = std::string(separator);
    impl_->dirty = true;
}

void NumberFormatter::setGroupingSize(int size) {
    impl_->groupingSize = size;
    impl_->dirty = true;
}

void NumberFormatter::setSecondaryGroupingSize(int size) {
    impl_->secondaryGroupingSize = size;
    impl_->dirty = true;
}

void NumberFormatter::setMinimumFractionDigits(int digits) {
    impl_->minFraction = digits;
    impl_->dirty = true;
}

void NumberFormatter::setMaximumFractionDigits(int digits) {
    impl_->maxFraction = digits;
    impl_->dirty = true;
}

void NumberFormatter::setRoundingMode(RoundingMode mode) {
    impl_->rounding = mode;
    impl_->dirty = true;
}

std::string NumberFormatter::format(double value) const {
    auto* f = impl_->get();
    if (f == nullptr) return {};
    icu::UnicodeString out;
    f->format(value, out);
    return toUtf8(out);
}

std::string NumberFormatter::formatInteger(std::int64_t value) const {
    auto* f = impl_->get();
    if (f == nullptr) return {};
    icu::UnicodeString out;
    // The 64-bit overload keeps every digit; as a double, 9007199254740993 would become
    // 9007199254740992.
    f->format(static_cast<int64_t>(value), out);
    return toUtf8(out);
}

std::optional<double> NumberFormatter::parse(std::string_view text) const {
    auto* f = impl_->get();
    if (f == nullptr || text.empty()) return std::nullopt;
    icu::UnicodeString input = toUnicode(text);
    icu::Formattable result;
    icu::ParsePosition position(0);
    f->parse(input, result, position);
    // ICU stops at the first character it cannot use without reporting an error, so "12abc" ends
    // at index 2 of 5 and is refused here.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    double value = result.getDouble(status);
    if (U_FAILURE(status)) return std::nullopt;
    return value;
}

std::optional<double> parseDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars may leave a tail unread, so "12x" fails the end test. It also accepts "inf" and
    // "nan", which the finite test turns away, and reports "1e999" as out of range.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace platform
