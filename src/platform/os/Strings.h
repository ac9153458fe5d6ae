#pragma once
// ASCII text helpers shared by the platform stand-ins: Windows compares key, section and
// file names without regard to letter case; these do the same for the ASCII letters.
#include <initializer_list>
#include <string>
#include <string_view>

namespace os {

std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// Whether the text is one of the values (exact comparison): a kind or a key among a fixed few.
bool OneOf(std::string_view text, std::initializer_list<std::string_view> values);
// The text without spaces, tabs and line-break characters at either end.
std::string Trim(std::string_view text);

}  // namespace os
