#include "platform/db/Currency.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace db {
namespace {

constexpr int64_t kMaxTicks = std::numeric_limits<int64_t>::max() / 10;

// Powers of ten that fit an int64.
int64_t Pow10(int n) {
  int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// Rounds ticks to a multiple of 10^(4-decimals), half away from zero. A value at the edge of
// the range whose rounded value lies beyond it is an error, not a wrapped number.
int64_t RoundTicks(int64_t ticks, int decimals) {
  if (decimals >= 4) return ticks;
  if (decimals < 0) decimals = 0;
  const uint64_t unit = static_cast<uint64_t>(Pow10(4 - decimals));
  const uint64_t mag = ticks < 0 ? 0 - static_cast<uint64_t>(ticks) : static_cast<uint64_t>(ticks);
  uint64_t q = mag / unit;
  if ((mag % unit) * 2 >= unit) ++q;
  const uint64_t rounded = q * unit;  // mag is at most 2^63: no wrap in 64 unsigned bits
  const uint64_t limit = ticks < 0 ? uint64_t{1} << 63 : static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (rounded > limit)
    throw std::overflow_error("The amount " + Currency::FromTicks(ticks).ToString() + " rounded to " +
                              std::to_string(decimals) + " decimals is beyond the range of a currency value.");
  return ticks < 0 ? static_cast<int64_t>(0 - rounded) : static_cast<int64_t>(rounded);
}

// The four decimal digits of a fraction of ten thousand (0 to 9999), with their leading zeros.
std::string FourDecimals(uint64_t fraction) {
  std::string digits(4, '0');
  for (int k = 3; k >= 0 && fraction > 0; --k, fraction /= 10) digits[k] = static_cast<char>('0' + fraction % 10);
  return digits;
}

}  // namespace

std::optional<Currency> Currency::Parse(std::string_view text) {
  size_t i = 0, n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  while (n > i && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\r' || text[n - 1] == '\n')) --n;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The significant digits (from the first that is not zero; counted here, read below where
  // they stand, so that no list of them is made) and the power of ten of the last one.
  size_t firstDigit = n, digitCount = 0;
  int exp10 = 0;
  bool any = false, point = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      any = true;
      if (digitCount > 0 || c != '0') {
        if (digitCount++ == 0) firstDigit = i;
      }
      if (point) --exp10;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  const size_t mantissaEnd = i;
  if (!any) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool expNeg = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) expNeg = text[i++] == '-';
    if (i >= n) return std::nullopt;
    int e = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
      if (e < 10000) e = e * 10 + (text[i] - '0');
    }
    exp10 += expNeg ? -e : e;
  }
  if (i != n) return std::nullopt;

  // value = digits * 10^exp10; ticks = digits * 10^(exp10 + 4), rounded half away from zero.
  const int shift = exp10 + 4;
  int64_t ticks = 0;
  const int keep = static_cast<int>(digitCount) + (shift < 0 ? shift : 0);  // digits before the cut
  size_t at = firstDigit;
  auto nextDigit = [&]() {
    while (at < mantissaEnd && text[at] == '.') ++at;
    return text[at++] - '0';
  };
  for (int k = 0; k < keep; ++k) {
    if (ticks >= kMaxTicks) return std::nullopt;
    ticks = ticks * 10 + nextDigit();
  }
  if (shift > 0) {
    for (int k = 0; k < shift; ++k) {
      if (ticks >= kMaxTicks) return std::nullopt;
      ticks *= 10;
    }
  } else if (keep >= 0 && keep < static_cast<int>(digitCount) && nextDigit() >= 5) {
    ++ticks;
  }
  if (ticks < 0) return std::nullopt;
  return Currency(negative ? -ticks : ticks);
}

Currency Currency::ParseOr0(std::string_view text) { return Parse(text).value_or(Currency()); }

Currency Currency::RoundTo(int decimals) const { return Currency(RoundTicks(ticks_, decimals)); }

std::string Currency::ToString() const {
  const bool neg = ticks_ < 0;
  const uint64_t mag = neg ? 0 - static_cast<uint64_t>(ticks_) : static_cast<uint64_t>(ticks_);
  std::string s = std::to_string(mag / 10000);
  uint64_t frac = mag % 10000;
  if (frac != 0) {
    std::string f = FourDecimals(frac);
    while (!f.empty() && f.back() == '0') f.pop_back();
    s += "." + f;
  }
  return neg ? "-" + s : s;
}

double Currency::ToDouble() const {
  // The shortest decimal text has a period: read it as such whatever the program's locale.
  const std::string text = ToString();
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// ---- FormatFloat-style formatting ----
namespace {

// Splits a format into its ';' sections, honouring quoted literals.
std::vector<std::string> SplitSections(const std::string& fmt) {
  std::vector<std::string> out(1);
  char quote = 0;
  for (char c : fmt) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

struct Token {
  enum Kind { Zero, Hash, Point, Comma, Literal } kind;
  std::string text;
};

std::vector<Token> Scan(const std::string& section) {
  std::vector<Token> out;
  for (size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (c == '"' || c == '\'') {
      size_t j = section.find(c, i + 1);
      if (j == std::string::npos) j = section.size();
      out.push_back({Token::Literal, section.substr(i + 1, j - i - 1)});
      i = j;
    } else if (c == '0') {
      out.push_back({Token::Zero, {}});
    } else if (c == '#') {
      out.push_back({Token::Hash, {}});
    } else if (c == '.') {
      out.push_back({Token::Point, {}});
    } else if (c == ',') {
      out.push_back({Token::Comma, {}});
    } else {
      out.push_back({Token::Literal, std::string(1, c)});
    }
  }
  return out;
}

// Formats the magnitude ticks (>= 0) with one section; returns whether it rounded to zero.
std::string FormatSection(const std::vector<Token>& toks, int64_t mag, bool* roundedZero) {
  int intPlaces = 0, firstIntZero = -1, decPlaces = 0, lastDecZero = -1;
  bool seenPoint = false, thousands = false;
  for (const Token& t : toks) {
    if (t.kind == Token::Point) {
      if (!seenPoint) seenPoint = true;
    } else if (t.kind == Token::Comma) {
      if (!seenPoint) thousands = true;
    } else if (t.kind == Token::Zero || t.kind == Token::Hash) {
      if (seenPoint) {
        if (t.kind == Token::Zero) lastDecZero = decPlaces;
        ++decPlaces;
      } else {
        if (t.kind == Token::Zero && firstIntZero < 0) firstIntZero = intPlaces;
        ++intPlaces;
      }
    }
  }
  const int minInt = firstIntZero < 0 ? 0 : intPlaces - firstIntZero;
  const int minDec = lastDecZero + 1;

  const int64_t rounded = RoundTicks(mag, decPlaces);
  *roundedZero = rounded == 0;
  std::string intDigits = rounded / 10000 == 0 ? "" : std::to_string(rounded / 10000);
  while (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(intDigits.begin(), '0');
  std::string decDigits = FourDecimals(static_cast<uint64_t>(rounded) % 10000);
  if (decPlaces < 4) decDigits.resize(decPlaces);
  while (static_cast<int>(decDigits.size()) > minDec && decDigits.back() == '0') decDigits.pop_back();

  // Emits the integer digit at position k (0-based from the left) with its thousands separator.
  const int nd = static_cast<int>(intDigits.size());
  std::string out;
  auto emitDigit = [&](int k) {
    out += intDigits[k];
    const int fromRight = nd - 1 - k;
    if (thousands && fromRight > 0 && fromRight % 3 == 0) out += ',';
  };
  int intSeen = 0, decSeen = 0;
  seenPoint = false;
  for (const Token& t : toks) {
    switch (t.kind) {
      case Token::Literal:
        out += t.text;
        break;
      case Token::Comma:
        break;
      case Token::Point:
        if (!seenPoint && !decDigits.empty()) out += '.';
        seenPoint = true;
        break;
      case Token::Zero:
      case Token::Hash:
        if (seenPoint) {
          if (decSeen < static_cast<int>(decDigits.size())) out += decDigits[decSeen];
          ++decSeen;
        } else {
          // Digits are right-aligned to the placeholders; extra leading digits go to the first.
          const int slot = nd - intPlaces + intSeen;
          if (intSeen == 0) {
            for (int k = 0; k <= slot && k < nd; ++k) emitDigit(k);
          } else if (slot >= 0) {
            emitDigit(slot);
          }
          ++intSeen;
        }
        break;
    }
  }
  return out;
}

}  // namespace

namespace {

// A format's sections, each read into its tokens; an empty section has none.
using ScannedFormat = std::vector<std::vector<Token>>;

// The formats read so far on this thread: a program formats many amounts with a few formats,
// each read once. Forgotten whole should there ever be many.
const ScannedFormat& ScannedFormatOf(const char* fmt) {
  thread_local std::unordered_map<std::string, ScannedFormat> scanned;
  std::string key(fmt);
  if (auto known = scanned.find(key); known != scanned.end()) return known->second;
  constexpr size_t kMostFormats = 256;
  if (scanned.size() >= kMostFormats) scanned.clear();
  ScannedFormat format;
  for (const std::string& section : SplitSections(key)) format.push_back(Scan(section));
  return scanned.emplace(std::move(key), std::move(format)).first->second;
}

}  // namespace

std::string Currency::Format(const char* fmt) const {
  if (fmt == nullptr || *fmt == '\0') return ToString();
  const ScannedFormat& sections = ScannedFormatOf(fmt);
  const int64_t mag = ticks_ < 0 ? -ticks_ : ticks_;
  auto has = [&](size_t i) { return i < sections.size() && !sections[i].empty(); };

  bool roundedZero = false;
  if (ticks_ == 0 && has(2)) return FormatSection(sections[2], 0, &roundedZero);
  if (ticks_ < 0 && has(1)) {
    std::string s = FormatSection(sections[1], mag, &roundedZero);
    if (roundedZero && has(2)) return FormatSection(sections[2], 0, &roundedZero);
    return s;
  }
  std::string s = FormatSection(sections[0], mag, &roundedZero);
  if (roundedZero) {
    if (has(2)) return FormatSection(sections[2], 0, &roundedZero);
    return s;  // no "-0.00"
  }
  return ticks_ < 0 ? "-" + s : s;
}

}  // namespace db
