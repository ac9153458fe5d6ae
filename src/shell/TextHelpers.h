#pragma once
// Text clean-ups for X12 element values and fixed-width padding. Pure text operations:
// they touch neither disk nor registry and are safe to call per element. Texts are UTF-8;
// a character outside ASCII counts as one character and is removed whole.
#include <string>
#include <vector>

// The text without every character that is not a digit.
std::string DigitsOnly(const std::string& text);
// The text without asterisks, colons, tildes, line feeds and carriage returns.
std::string StripX12Delimiters(const std::string& text);
// Only ASCII letters, digits and white space; without keepSpaces the spaces go too (tabs and
// line breaks stay).
std::string AlphaNumOnly(const std::string& text, bool keepSpaces);
// Only ASCII letters, digits, underscores and white space; then without keepSpaces the spaces
// go, and without keepUnderscores the underscores go.
std::string AlphaNumUnderscoreOnly(const std::string& text, bool keepSpaces, bool keepUnderscores);

// The text cut to width characters, or lengthened by adding pad (width - length) times in
// front (padLeft) or behind. An empty pad only cuts; a longer pad adds all its characters
// each time.
std::string PadString(const std::string& text, const std::string& pad, int width, bool padLeft);
// The text in pieces of width characters, the last one shorter when the text runs out; empty
// text gives no piece. A width below 1 counts as 1.
std::vector<std::string> CutIntoPieces(const std::string& text, int width);
