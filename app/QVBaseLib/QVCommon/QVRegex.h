#pragma once
// Whole-text validators for user input (ICU regular expressions; the phone number by hand).
// Pure; any thread.

#include <string_view>

class QVRegex {
  public:
    // "^[1][0-9]{10}$": eleven ASCII digits, the first 1.
    static bool validatePhoneNumber(std::string_view text);
    // "[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4}" on the whole text, and an address a
    // mail server takes: no empty part between dots, no domain label edged by a hyphen.
    static bool isValidateEmail(std::string_view text);
    // The candidate as a whole matches the pattern; a bad pattern matches nothing.
    static bool isValidateByRegex(std::string_view pattern, std::string_view string);
};
