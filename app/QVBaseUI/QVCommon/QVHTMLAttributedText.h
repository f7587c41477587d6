#pragma once
// HTML read into attributed text, as labels show it: a small safe subset of HTML (text,
// line and paragraph breaks, bold, underline, strike-through, colours and sizes from
// <font> and inline styles, links kept as attributes). Scripts and styles are dropped and
// nothing is loaded from anywhere. Runs carry no font unless the HTML sets a size or
// weight, and no colour unless it sets one, so the label's own font and colour fill in.
//
// Pure; any thread.

#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"

// nullopt when the text cannot be read as an HTML document.
std::optional<platform::ui::AttributedString> QVAttributedStringFromHTML(const std::string& html);
