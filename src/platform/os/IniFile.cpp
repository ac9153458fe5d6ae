#include "platform/os/IniFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/os/Files.h"
#include "platform/os/Strings.h"

namespace os {
namespace {

enum class Kind { Other, Section, Key };

struct Parsed {
  Kind kind = Kind::Other;
  std::string name;   // section or key name
  std::string value;  // raw text after "=" for a key
};

Parsed Parse(const std::string& line) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#') return {};
  if (t[0] == '[') {
    auto close = t.find(']');
    if (close == std::string::npos) return {};
    return {Kind::Section, Trim(std::string_view(t).substr(1, close - 1)), {}};
  }
  auto eq = line.find('=');
  if (eq == std::string::npos) return {};
  std::string key = Trim(std::string_view(line).substr(0, eq));
  if (key.empty()) return {};
  return {Kind::Key, key, line.substr(eq + 1)};
}

std::string DecodeValue(const std::string& raw) {
  std::string v = Trim(raw);
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
  return v;
}

std::string EncodeValue(const std::string& value) {
  if (value.empty()) return value;
  bool edgeBlank = Trim(value).size() != value.size();
  bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
  return (edgeBlank || quoted) ? "\"" + value + "\"" : value;
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

void CheckSection(const std::string& section) {
  if (section.empty() || Trim(section) != section || HasLineBreak(section) ||
      section.find(']') != std::string::npos)
    throw std::invalid_argument("Invalid settings section name \"" + section + "\"");
}

void CheckKey(const std::string& key) {
  if (key.empty() || Trim(key) != key || HasLineBreak(key) || key.find('=') != std::string::npos ||
      key[0] == ';' || key[0] == '#' || key[0] == '[')
    throw std::invalid_argument("Invalid settings key name \"" + key + "\"");
}

void CheckValue(const std::string& key, const std::string& value) {
  if (HasLineBreak(value)) throw std::invalid_argument("The setting \"" + key + "\" cannot span lines");
}

bool ParseInt(const std::string& text, int& out) {
  std::string t = Trim(text);
  bool neg = false;
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
  int base = 10;
  if (t.compare(i, 2, "0x") == 0 || t.compare(i, 2, "0X") == 0) {
    base = 16;
    i += 2;
  } else if (i < t.size() && t[i] == '$') {
    base = 16;
    ++i;
  }
  // One sign at most: the number proper begins with a digit ("--5" is no number).
  if (i >= t.size()) return false;
  const auto first = static_cast<unsigned char>(t[i]);
  if (base == 10 ? !std::isdigit(first) : !std::isxdigit(first)) return false;
  long long v = 0;
  auto [p, ec] = std::from_chars(t.data() + i, t.data() + t.size(), v, base);
  if (ec != std::errc() || p != t.data() + t.size()) return false;
  if (neg) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

IniFile::IniFile(std::string fileName, bool ownerOnly)
    : fileName_(std::move(fileName)), ownerOnly_(ownerOnly) {}

void IniFile::Reload() const {
  lines_.clear();
  crlf_ = bom_ = false;
  loaded_ = true;
  stamp_ = Stamp{};
  struct stat st {};
  if (::stat(fileName_.c_str(), &st) != 0) return;
  stamp_ = Stamp{true, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  std::ifstream in(fileName_, std::ios::binary);
  if (!in) return;  // an unreadable file reads as empty; writing to it is refused in Save
  std::ostringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    bom_ = true;
    text.erase(0, 3);
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      if (lines_.empty()) crlf_ = true;
    }
    lines_.push_back(std::move(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
}

void IniFile::Refresh() const {
  struct stat st {};
  Stamp now;
  if (::stat(fileName_.c_str(), &st) == 0)
    now = Stamp{true, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  if (!loaded_ || !(now == stamp_)) Reload();
}

IniFile::Range IniFile::FindSection(const std::string& section) const {
  Range r;
  for (size_t i = 0; i < lines_.size(); ++i) {
    Parsed p = Parse(lines_[i]);
    if (p.kind != Kind::Section) continue;
    if (r.header != npos) {
      r.end = i;
      return r;
    }
    if (EqualsNoCase(p.name, section)) r.header = i;
  }
  if (r.header != npos) r.end = lines_.size();
  return r;
}

size_t IniFile::FindKey(const Range& r, const std::string& key) const {
  if (r.header == npos) return npos;
  for (size_t i = r.header + 1; i < r.end; ++i) {
    Parsed p = Parse(lines_[i]);
    if (p.kind == Kind::Key && EqualsNoCase(p.name, key)) return i;
  }
  return npos;
}

void IniFile::Save() {
  if (stamp_.exists && ::access(fileName_.c_str(), R_OK) != 0)
    throw std::runtime_error("Unable to read " + fileName_ + ": " + std::strerror(errno));
  std::string eol = crlf_ ? "\r\n" : "\n";
  std::string text = bom_ ? "\xEF\xBB\xBF" : "";
  for (const auto& line : lines_) text += line + eol;
  WriteFileAtomic(fileName_, text, ownerOnly_);
  loaded_ = false;  // the next read takes the stamp of the file just written
  Refresh();
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& def) const {
  Refresh();
  size_t i = FindKey(FindSection(section), key);
  return i == npos ? def : DecodeValue(Parse(lines_[i]).value);
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  int v = 0;
  return ParseInt(ReadString(section, key, ""), v) ? v : def;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  std::string v = ReadString(section, key, "");
  if (EqualsNoCase(v, "true")) return true;
  if (EqualsNoCase(v, "false")) return false;
  int n = 0;
  return ParseInt(v, n) ? n != 0 : def;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  CheckSection(section);
  CheckKey(key);
  CheckValue(key, value);
  Reload();
  Range r = FindSection(section);
  if (r.header == npos) {
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.push_back("");
    lines_.push_back("[" + section + "]");
    lines_.push_back(key + "=" + EncodeValue(value));
    Save();
    return;
  }
  size_t i = FindKey(r, key);
  if (i != npos) {
    std::string line = Parse(lines_[i]).name + "=" + EncodeValue(value);
    if (line == lines_[i]) return;
    lines_[i] = line;
  } else {
    // After the section's last key, so trailing blank lines keep separating the sections.
    size_t at = r.header + 1;
    for (size_t k = r.header + 1; k < r.end; ++k)
      if (Parse(lines_[k]).kind == Kind::Key) at = k + 1;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), key + "=" + EncodeValue(value));
  }
  Save();
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

bool IniFile::SectionExists(const std::string& section) const {
  Refresh();
  return FindSection(section).header != npos;
}

bool IniFile::ValueExists(const std::string& section, const std::string& key) const {
  Refresh();
  return FindKey(FindSection(section), key) != npos;
}

std::vector<std::string> IniFile::ReadSection(const std::string& section) const {
  Refresh();
  std::vector<std::string> keys;
  Range r = FindSection(section);
  if (r.header == npos) return keys;
  for (size_t i = r.header + 1; i < r.end; ++i) {
    Parsed p = Parse(lines_[i]);
    if (p.kind != Kind::Key) continue;
    bool seen = false;
    for (const auto& k : keys) seen = seen || EqualsNoCase(k, p.name);
    if (!seen) keys.push_back(p.name);
  }
  return keys;
}

std::vector<std::string> IniFile::ReadSections() const {
  Refresh();
  std::vector<std::string> names;
  for (const auto& line : lines_) {
    Parsed p = Parse(line);
    if (p.kind != Kind::Section) continue;
    bool seen = false;
    for (const auto& n : names) seen = seen || EqualsNoCase(n, p.name);
    if (!seen) names.push_back(p.name);
  }
  return names;
}

void IniFile::EraseSection(const std::string& section) {
  Reload();
  bool changed = false;
  for (Range r = FindSection(section); r.header != npos; r = FindSection(section)) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(r.header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(r.end));
    changed = true;
  }
  if (changed) Save();
}

void IniFile::DeleteKey(const std::string& section, const std::string& key) {
  Reload();
  bool changed = false;
  for (size_t i = FindKey(FindSection(section), key); i != npos; i = FindKey(FindSection(section), key)) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
    changed = true;
  }
  if (changed) Save();
}

void IniFile::AddSection(const std::string& section) {
  CheckSection(section);
  Reload();
  if (FindSection(section).header != npos) return;
  if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.push_back("");
  lines_.push_back("[" + section + "]");
  Save();
}

}  // namespace os
