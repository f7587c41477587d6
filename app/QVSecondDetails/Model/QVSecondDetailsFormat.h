#pragma once
// Texts of the statistics pages: rates and figures arrive as decimal texts and are shown
// with a fixed number of decimals exactly (no binary floating point between the wire and
// the screen); amounts go through QVMoney; other users' phone numbers are masked.
//
// Plain functions: any thread.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "QVBaseLib/QVUtils/QVMoney.h"

namespace QVSecondDetailsFormat {

// The decimal text (or JSON number or numeric text) rounded half away from zero to
// `decimals` places: "4.23505" -> "4.2351" at 4. A value that does not read as a plain
// decimal number falls back to its double value ("" and "abc" give 0).
std::string fixedDecimalText(const std::string& text, int decimals);
std::string fixedDecimalText(const nlohmann::json* value, int decimals);

// The double value of a text as the phone reads one: a leading number, else 0. Only for
// plot positions and bar lengths.
double doubleValueOfText(const std::string& text);
// A JSON number or numeric text; anything else 0.
double doubleValueOf(const nlohmann::json* value);

// The text of a JSON value as the screens show it: a string as it is, a number as written
// (integers without a point), anything else "".
std::string textOf(const nlohmann::json* value);

// An amount in yuan from a JSON number or a decimal text, to the fen (more decimals round
// half away from zero); nullopt when it does not read as an amount.
std::optional<QVMoney> moneyOf(const nlohmann::json* value);

// Another user's phone number with its middle hidden: every run of seven or more digits
// keeps its first three and last four ("13812345678" -> "138****5678"); a text of three
// to six digits alone keeps its first and last; anything already masked or without such
// digits stays as it is.
std::string maskedMobile(const std::string& mobile);

}  // namespace QVSecondDetailsFormat
