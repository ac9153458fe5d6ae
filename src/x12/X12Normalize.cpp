#include "x12/X12Normalize.h"

#include "platform/os/Files.h"
#include "x12/ReceivedFile.h"

namespace {

constexpr size_t kISAWidth = 106;           // "ISA", 16 elements with their separators, terminator
constexpr size_t kISALastSeparator = 103;   // the separator before ISA16, 0-based
constexpr int kISASeparators = 16;

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || IsLineBreak(c); }
bool IsAlphaNumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A separator as a message shows it: line breaks and tabs by name.
std::string Shown(char c) {
  if (c == '\r') return "CR";
  if (c == '\n') return "LF";
  if (c == '\t') return "TAB";
  return std::string(1, c);
}

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// Where the text proper begins: after a UTF-8 byte-order mark and blank lines.
size_t SkipLeading(const std::string& data) {
  size_t i = data.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
  while (i < data.size() && IsBlank(data[i])) ++i;
  return i;
}

// Puts what rewrite makes of the file's bytes in its place. The file itself is read, never what
// a link in its place points to; one that changed since it was read (another program still
// writing it) keeps what it has, and os::FileChangedError is thrown.
template <class Rewrite>
void RewriteFile(const std::string& name, Rewrite rewrite) {
  os::FileState read;
  const std::string data = ReadReceivedFile(name, read);
  os::ReplaceFileUnchanged(name, rewrite(data), read);
}

void RequireISA(const std::string& isa, const std::string& name) {
  if (isa.compare(0, 3, "ISA") != 0) throw X12FormatError("The file " + name + " does not begin with an ISA segment.");
}

[[noreturn]] void Truncated(const std::string& name) {
  throw X12FormatError("The file " + name + " ends inside its ISA segment: it is incomplete.");
}

// The segments after the ISA: line breaks dropped (unless the terminator is one: then the
// blank lines, empty segments, are dropped), and after every other terminator the given line end.
void AppendSegments(std::string& out, const std::string& data, size_t from, char terminator, char lineEnd) {
  const bool breakTerminator = IsLineBreak(terminator);
  for (size_t i = from; i < data.size(); ++i) {
    const char c = data[i];
    if (IsLineBreak(c) && !(breakTerminator && c == terminator)) continue;
    if (breakTerminator && c == terminator && !out.empty() && out.back() == terminator) continue;
    out += c;
    if (c == terminator && !breakTerminator) out += lineEnd;
  }
}

}  // namespace

bool BeginsWithISA(const std::string& text) { return text.compare(SkipLeading(text), 3, "ISA") == 0; }

std::string NormalizeANSIText(const std::string& data, const std::string& name, char& elementSeparator,
                             char& componentSeparator, char& terminator) {
  size_t i = SkipLeading(data);
  RequireISA(data.substr(i, 3), name);
  // The ISA up to its component separator, line breaks dropped.
  std::string out;
  while (out.size() < kISAWidth - 1 && i < data.size()) {
    const char c = data[i++];
    if (!IsLineBreak(c)) out += c;
  }
  if (out.size() < kISAWidth - 1 || i >= data.size()) Truncated(name);
  const char element = out[3];
  int separators = 0;
  for (size_t k = 0; k <= kISALastSeparator; ++k) separators += out[k] == element ? 1 : 0;
  if (separators != kISASeparators || out[kISALastSeparator] != element)
    throw X12FormatError(
        "The ISA segment of " + name +
        " does not have its standard width of 106 characters: its separators cannot be read.");
  const char component = out[kISAWidth - 2];

  // The terminator. A line break standing there ends the segment when a segment ID follows
  // (or nothing); otherwise the line was wrapped before the terminator.
  char end = data[i++];
  if (IsLineBreak(end)) {
    size_t next = i;
    while (next < data.size() && IsLineBreak(data[next])) ++next;
    if (next < data.size() && !IsAlphaNumeric(data[next])) {
      end = data[next];
      i = next + 1;
    }
  }
  if (IsAlphaNumeric(element) || IsAlphaNumeric(component) || IsAlphaNumeric(end) || IsBlank(element) ||
      IsBlank(component) || element == component || element == end || component == end)
    throw X12FormatError("The ISA segment of " + name + " does not name usable separators (element \"" +
                         Shown(element) + "\", component \"" + Shown(component) + "\", terminator \"" +
                         Shown(end) + "\"): it cannot be read.");
  out += end;

  if (!IsLineBreak(end)) out += '\r';
  AppendSegments(out, data, i, end, '\n');
  elementSeparator = element;
  componentSeparator = component;
  terminator = end;
  return out;
}

std::string NormalizeANSIFileEx(const std::string& name, char& elementSeparator, char& componentSeparator,
                                char& terminator) {
  if (!os::FileExists(name)) return name;
  char element = 0, component = 0, end = 0;
  RewriteFile(name, [&](const std::string& data) { return NormalizeANSIText(data, name, element, component, end); });
  elementSeparator = element;
  componentSeparator = component;
  terminator = end;
  return name;
}

std::string NormalizeANSIFile(const std::string& name) {
  char element = 0, component = 0, end = 0;
  return NormalizeANSIFileEx(name, element, component, end);
}

std::string NewNormalizeText(const std::string& data, const std::string& name, char& elementSeparator,
                             char& componentSeparator, char& terminator) {
  elementSeparator = componentSeparator = terminator = '\0';
  if (data.size() < 4) {
    if (data.size() >= 3) RequireISA(data, name);
    throw X12FormatError("The file " + name + " does not begin with an ISA segment.");
  }
  RequireISA(data, name);

  // The ISA as read, up to its sixteenth element separator and the two characters after it.
  const char element = data[3];
  int separators = 0;
  size_t i = 3;
  for (; i < data.size() && separators < kISASeparators; ++i) separators += data[i] == element ? 1 : 0;
  if (separators < kISASeparators || i + 2 > data.size()) Truncated(name);
  const char component = data[i];
  const char end = data[i + 1];
  std::string out = data.substr(0, i + 2);

  if (!IsLineBreak(end)) out += '\r';
  AppendSegments(out, data, i + 2, end, '\r');
  elementSeparator = element;
  componentSeparator = component;
  terminator = end;
  return out;
}

std::string NewNormalizeEx(const std::string& name, char& elementSeparator, char& componentSeparator,
                           char& terminator) {
  if (!os::FileExists(name)) return name;
  RewriteFile(name, [&](const std::string& data) {
    return NewNormalizeText(data, name, elementSeparator, componentSeparator, terminator);
  });
  return name;
}

std::string NewNormalize(const std::string& name) {
  char element = 0, component = 0, end = 0;
  return NewNormalizeEx(name, element, component, end);
}

std::string StripCRLFText(const std::string& data) {
  std::string out;
  out.reserve(data.size());
  for (char c : data)
    if (!IsLineBreak(c)) out += c;
  return out;
}

std::string StripCRLF(const std::string& name) {
  if (!os::FileExists(name)) return name;
  RewriteFile(name, StripCRLFText);
  return name;
}
