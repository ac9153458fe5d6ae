#include "shell/TextHelpers.h"

#include <string_view>
#include <vector>

namespace {

// The clean-ups keep or drop characters of ASCII classes; a character outside ASCII is dropped
// whole, which for UTF-8 text is all of its bytes (each is 0x80 or above) and for text that is
// not valid UTF-8 each stray byte: so the text is cleaned byte by byte.
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetterOrDigit(unsigned char c) { return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }
// Tab, line feed, vertical tab, form feed, carriage return and space.
bool IsWhiteSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

template <typename Keep>
std::string KeepOnly(const std::string& text, Keep keep) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (keep(static_cast<unsigned char>(c))) out += c;
  }
  return out;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Number of characters (code points) of UTF-8 text.
int CharCount(const std::string& text) {
  int n = 0;
  for (char c : text) n += IsContinuation(c) ? 0 : 1;
  return n;
}

// The first count characters of UTF-8 text.
std::string FirstChars(const std::string& text, int count) {
  size_t i = 0;
  for (int seen = 0; i < text.size(); ++i) {
    if (!IsContinuation(text[i]) && seen++ == count) break;
  }
  return text.substr(0, i);
}

}  // namespace

std::string DigitsOnly(const std::string& text) { return KeepOnly(text, IsDigit); }

std::string StripX12Delimiters(const std::string& text) {
  return KeepOnly(text, [](unsigned char c) { return std::string_view("*:~\n\r").find(static_cast<char>(c)) == std::string_view::npos; });
}

std::string AlphaNumOnly(const std::string& text, bool keepSpaces) {
  return KeepOnly(text, [keepSpaces](unsigned char c) {
    return IsAsciiLetterOrDigit(c) || (IsWhiteSpace(c) && (keepSpaces || c != ' '));
  });
}

std::string AlphaNumUnderscoreOnly(const std::string& text, bool keepSpaces, bool keepUnderscores) {
  return KeepOnly(text, [keepSpaces, keepUnderscores](unsigned char c) {
    return IsAsciiLetterOrDigit(c) || (c == '_' && keepUnderscores) || (IsWhiteSpace(c) && (keepSpaces || c != ' '));
  });
}

std::string PadString(const std::string& text, const std::string& pad, int width, bool padLeft) {
  int length = CharCount(text);
  if (length > width) return width <= 0 ? std::string() : FirstChars(text, width);
  // An empty pad only cuts: nothing is added however short the text.
  if (length == width || pad.empty()) return text;
  std::string padding;
  padding.reserve(static_cast<size_t>(width - length) * pad.size());
  for (int i = length; i < width; ++i) padding += pad;
  return padLeft ? padding + text : text + padding;
}

std::vector<std::string> CutIntoPieces(const std::string& text, int width) {
  std::vector<std::string> pieces;
  if (width < 1) width = 1;  // every piece takes at least one character, so the cutting ends
  for (std::string rest = text; !rest.empty();) {
    pieces.push_back(FirstChars(rest, width));
    rest.erase(0, pieces.back().size());
  }
  return pieces;
}
