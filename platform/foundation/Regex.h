#pragma once
// Regular expressions in ICU's syntax over UTF-8 text.
//
// A compiled Regex is immutable and may be shared between threads. Each match is bounded
// in work, so a pathological pattern on long input gives "no match" instead of hanging.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Regex {
  public:
    // nullopt for a pattern ICU rejects.
    static std::optional<Regex> compile(std::string_view pattern, bool caseInsensitive = false);

    // The whole text matches (anchored at both ends even without "^" and "$").
    bool fullMatch(std::string_view text) const;
    // Some part of the text matches.
    bool search(std::string_view text) const;
    // The first match: element 0 the whole match, then each group ("" when a group took
    // no part).
    std::optional<std::vector<std::string>> firstMatch(std::string_view text) const;
    // Every match replaced; "$1" in the replacement names a group.
    std::string replaceAll(std::string_view text, std::string_view replacement) const;

  private:
    struct Compiled;
    explicit Regex(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}
    std::shared_ptr<const Compiled> compiled_;
};

// One-off full match; a pattern that does not compile matches nothing.
bool regexFullMatch(std::string_view pattern, std::string_view text);

}  // namespace platform
