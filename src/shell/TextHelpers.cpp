#include "shell/TextHelpers.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
using Code = std::unique_ptr<pcre2_code, CodeFree>;

Code Compile(const char* expression, uint32_t options) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  Code code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression), PCRE2_ZERO_TERMINATED, options, &error,
                          &offset, nullptr));
  if (!code) throw std::logic_error(std::string("Cannot compile the expression ") + expression);
  return code;
}

// One character-class expression, compiled once: in UTF-8 mode so that a character outside
// ASCII is matched whole, and byte by byte for text that is not valid UTF-8 (every class the
// clean-ups use is ASCII, so removing the bytes one by one gives the same result).
class Remover {
 public:
  explicit Remover(const char* expression)
      : utf_(Compile(expression, PCRE2_UTF)), bytes_(Compile(expression, 0)) {}

  std::string RemoveAll(const std::string& text) const {
    if (text.empty()) return text;
    std::string out;
    if (Substitute(utf_.get(), text, out) >= 0) return out;
    if (Substitute(bytes_.get(), text, out) >= 0) return out;
    throw std::runtime_error("Cannot clean the text");
  }

 private:
  static int Substitute(const pcre2_code* code, const std::string& text, std::string& out) {
    // Matches are replaced by nothing, so the result is never longer than the text.
    std::vector<PCRE2_UCHAR> buffer(text.size() + 1);
    PCRE2_SIZE length = buffer.size();
    int rc = pcre2_substitute(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                              PCRE2_SUBSTITUTE_GLOBAL, nullptr, nullptr, reinterpret_cast<PCRE2_SPTR>(""), 0,
                              buffer.data(), &length);
    if (rc >= 0) out.assign(reinterpret_cast<const char*>(buffer.data()), length);
    return rc;
  }

  Code utf_;
  Code bytes_;
};

const Remover& NonDigits() {
  static const Remover r(R"([^0-9])");
  return r;
}
const Remover& X12Delimiters() {
  static const Remover r(R"([*:~\n\r])");
  return r;
}
const Remover& NonAlphaNum() {
  static const Remover r(R"([^a-zA-Z0-9\s])");
  return r;
}
const Remover& NonAlphaNumUnderscore() {
  static const Remover r(R"([^a-zA-Z0-9_\s])");
  return r;
}
const Remover& Spaces() {
  static const Remover r(R"([ ])");
  return r;
}
const Remover& Underscores() {
  static const Remover r(R"([_])");
  return r;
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

std::string DigitsOnly(const std::string& text) { return NonDigits().RemoveAll(text); }

std::string StripX12Delimiters(const std::string& text) { return X12Delimiters().RemoveAll(text); }

std::string AlphaNumOnly(const std::string& text, bool keepSpaces) {
  std::string out = NonAlphaNum().RemoveAll(text);
  return keepSpaces ? out : Spaces().RemoveAll(out);
}

std::string AlphaNumUnderscoreOnly(const std::string& text, bool keepSpaces, bool keepUnderscores) {
  std::string out = NonAlphaNumUnderscore().RemoveAll(text);
  if (!keepSpaces) out = Spaces().RemoveAll(out);
  if (!keepUnderscores) out = Underscores().RemoveAll(out);
  return out;
}

std::string PadString(const std::string& text, const std::string& pad, int width, bool padLeft) {
  int length = CharCount(text);
  if (length > width) return width <= 0 ? std::string() : FirstChars(text, width);
  if (length == width) return text;
  std::string padding;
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
