#pragma once
// Free text a person types, as an older-protocol form value. Every other value goes into the
// form as it is (QVJsonBuilder::formValue).

#include <string>
#include <string_view>

// "%", "&", "=", "+" and control characters percent-escaped (UTF-8), everything else as it
// is: the text cannot add or cut fields.
std::string QVFormText(std::string_view value);
// "name=" followed by QVFormText(value).
std::string QVFormTextPair(std::string_view name, std::string_view value);
// A name for use in an address: spaces, non-ASCII and characters not legal in an address
// escaped, and, typed by a person, "&", "=" and "+" too; "/" and the other legal marks stay.
std::string QVFormNameText(std::string_view value);
