// What the engines share: names, numbers and values as both read them.
#include "platform/db/Engine.h"

#include <locale.h>
#include <stdlib.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <unordered_map>

#include "platform/db/Errors.h"

namespace db::detail {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return s;
}

std::string Join(const std::vector<std::string>& parts, const std::string& sep) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : sep) + p;
  return out;
}

double StrToDouble(const char* text, char** end) {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtod_l(text, end, c);
}

ColumnKind KindOfDeclaredType(const std::string& decl, int* width) {
  if (width) *width = 0;
  size_t w = 0;
  while (w < decl.size() && (std::isalnum(static_cast<unsigned char>(decl[w])) || decl[w] == '_')) ++w;
  std::string word = Lower(decl.substr(0, w));
  if (width) {
    size_t p = decl.find('(', w);
    if (p != std::string::npos) *width = std::atoi(decl.c_str() + p + 1);
  }
  static const std::unordered_map<std::string, ColumnKind> kinds = {
      {"char", ColumnKind::Char},         {"cichar", ColumnKind::Char},       {"nchar", ColumnKind::Char},
      {"varchar", ColumnKind::VarChar},   {"nvarchar", ColumnKind::VarChar},  {"memo", ColumnKind::Memo},
      {"text", ColumnKind::Memo},         {"clob", ColumnKind::Memo},         {"integer", ColumnKind::Integer},
      {"int", ColumnKind::Integer},       {"shortint", ColumnKind::Integer},  {"smallint", ColumnKind::Integer},
      {"bigint", ColumnKind::Integer},    {"logical", ColumnKind::Logical},   {"boolean", ColumnKind::Logical},
      {"date", ColumnKind::Date},         {"time", ColumnKind::Time},         {"timestamp", ColumnKind::TimeStamp},
      {"datetime", ColumnKind::TimeStamp}, {"money", ColumnKind::Money},      {"curdouble", ColumnKind::Money},
      {"double", ColumnKind::Double},     {"real", ColumnKind::Double},       {"float", ColumnKind::Double},
      {"numeric", ColumnKind::Numeric},   {"decimal", ColumnKind::Numeric},   {"blob", ColumnKind::Blob},
      {"raw", ColumnKind::Blob}};
  auto it = kinds.find(word);
  if (it == kinds.end()) return ColumnKind::Unknown;
  if (width && it->second != ColumnKind::Char && it->second != ColumnKind::VarChar) *width = 0;
  return it->second;
}

void GiveUniqueNames(std::vector<Column>& columns) {
  std::unordered_map<std::string, int> seen;  // lower-case name -> times used
  for (Column& c : columns) {
    int& used = seen[Lower(c.name)];
    if (used > 0) {
      // A repeated name (SELECT * over a join): Name, Name_1, Name_2 ... skipping names in use.
      std::string candidate;
      do {
        candidate = c.name + "_" + std::to_string(used++);
      } while (seen.count(Lower(candidate)));
      c.name = candidate;
      seen[Lower(candidate)] = 1;
    } else {
      used = 1;
    }
  }
}

Value ValueOfCell(const Cell& c) {
  switch (c.type) {
    case SQLITE_INTEGER: return Value(c.integer);
    case SQLITE_FLOAT:
    case SQLITE_TEXT: return Value(c.text);
    case SQLITE_BLOB: {
      static const char* const kHex = "0123456789abcdef";
      std::string hex = "\\x";
      for (unsigned char ch : c.text) {
        hex += kHex[ch >> 4];
        hex += kHex[ch & 15];
      }
      return Value(hex);
    }
    default: return Value();
  }
}

uint64_t NextKeptSerial() {
  static std::atomic<uint64_t> serial{0};
  return ++serial;
}

Engine::Sent Engine::SendRecord(const std::string&, std::span<const Cell* const>, const std::string& table, int64_t,
                                int64_t) {
  throw DbError("A record of table " + table + " cannot be sent without waiting here");
}

Row Engine::SentRecord(const std::string&, const Sent&) { return {}; }

int64_t Engine::SentRowid(const Sent&) { return 0; }

}  // namespace db::detail
