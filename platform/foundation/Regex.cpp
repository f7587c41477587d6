/*
 * Wraps ICU's pattern and matcher behind UTF-8 text. compile() builds the pattern once and shares
 * it as const; each match call converts its text, makes its own matcher from that pattern and
 * turns an ICU failure into a plain result: false, nullopt or the unchanged text. No match state
 * is kept between calls.
 */
#include "platform/foundation/Regex.h"

#include <unicode/regex.h>

#include "platform/foundation/IcuText.h"

namespace platform {
namespace {

// Steps of ICU's match engine (roughly milliseconds) before a match gives up.
constexpr int32_t kMatchTimeLimit = 1000;

using icutext::toUnicode;
using icutext::toUtf8;

}  // namespace

struct Regex::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;

    // The matcher refers to input without copying it, so callers keep the string in a local that
    // outlives the matcher; a temporary would dangle. Null means ICU could not make the matcher or
    // set its limit.
    std::unique_ptr<icu::RegexMatcher> matcher(const icu::UnicodeString& input) const {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(input, status));
        if (U_FAILURE(status)) return nullptr;
        m->setTimeLimit(kMatchTimeLimit, status);
        return U_SUCCESS(status) ? std::move(m) : nullptr;
    }
};

std::optional<Regex> Regex::compile(std::string_view pattern, bool caseInsensitive) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        toUnicode(pattern), caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, parseError, status));
    if (U_FAILURE(status) || !compiled) return std::nullopt;
    auto holder = std::make_shared<Compiled>();
    holder->pattern = std::move(compiled);
    return Regex(std::move(holder));
}

bool Regex::fullMatch(std::string_view text) const {
    icu::UnicodeString input = toUnicode(text);
    auto m = compiled_->matcher(input);
    if (!m) return false;
    UErrorCode status = U_ZERO_ERROR;
    bool matched = m->matches(status);
    // The status counts as well, since a match stopped by the time limit reports an error there.
    return U_SUCCESS(status) && matched;
}

bool Regex::search(std::string_view text) const {
    icu::UnicodeString input = toUnicode(text);
    auto m = compiled_->matcher(input);
    if (!m) return false;
    UErrorCode status = U_ZERO_ERROR;
    bool found = m->find(0, status);
    return U_SUCCESS(status) && found;
}

std::optional<std::vector<std::string>> Regex::firstMatch(std::string_view text) const {
    icu::UnicodeString input = toUnicode(text);
    auto m = compiled_->matcher(input);
    if (!m) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    if (!m->find(0, status) || U_FAILURE(status)) return std::nullopt;
    std::vector<std::string> groups;
    // groupCount() leaves out group 0, hence the <=. For (a)|(b) on "b" it is 2 and the result is
    // "b", "", "b".
    for (int32_t g = 0; g <= m->groupCount(); ++g) {
        icu::UnicodeString part = m->group(g, status);
        if (U_FAILURE(status)) return std::nullopt;
        groups.push_back(toUtf8(part));
    }
    return groups;
}

std::string Regex::replaceAll(std::string_view text, std::string_view replacement) const {
    icu::UnicodeString input = toUnicode(text);
    auto m = compiled_->matcher(input);
    if (!m) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out = m->replaceAll(toUnicode(replacement), status);
    // A failed replacement gives the text back as it came, so the caller cannot tell it from a
    // text without matches.
    if (U_FAILURE(status)) return std::string(text);
    return toUtf8(out);
}

bool regexFullMatch(std::string_view pattern, std::string_view text) {
    auto regex = Regex::compile(pattern);
    return regex && regex->fullMatch(text);
}

}  // namespace platform
