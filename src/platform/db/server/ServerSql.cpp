// The dialect's statements as the database server runs them.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unordered_map>

#include "platform/db/SqlTranslate.h"

namespace db {
namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool IsName(const SqlToken& t) {
  return t.kind == SqlToken::Word || t.kind == SqlToken::QuotedName || t.kind == SqlToken::Bracket;
}

// The parameters a statement names, each numbered once, in the order first named. A statement
// of many rows' values names thousands: each is found by its name in an index.
class ParamNumbers {
 public:
  explicit ParamNumbers(std::vector<std::string>& names) : names_(names) {
    for (size_t i = 0; i < names_.size(); ++i) index_.try_emplace(names_[i], i);
  }
  // The number ($n) of the parameter named name, added when new.
  std::string operator()(const std::string& name) {
    const auto [it, added] = index_.try_emplace(name, names_.size());
    if (added) names_.push_back(name);
    return "$" + std::to_string(it->second + 1);
  }

 private:
  std::vector<std::string>& names_;
  std::unordered_map<std::string, size_t> index_;
};

// The workstation's clock, as the files read it: a parameter the connection fills in.
std::string ClockFunction(const std::string& upper, ParamNumbers& number) {
  if (upper == "CURDATE" || upper == "CURRENT_DATE") return "(" + number(kServerToday) + ")::date";
  if (upper == "CURTIME" || upper == "CURRENT_TIME") return "(" + number(kServerTime) + ")::time(0)";
  return "(" + number(kServerNow) + ")::timestamp(0)";
}

bool IsClockFunction(const std::string& upper) {
  return upper == "CURDATE" || upper == "CURRENT_DATE" || upper == "NOW" || upper == "CURRENT_TIMESTAMP" ||
         upper == "CURTIME" || upper == "CURRENT_TIME";
}

// The files sort NULL before every value (after every value in a descending order); the server
// does the opposite unless told: each term of an ORDER BY is told.
void SortNullsAsTheFilesDo(const std::vector<SqlToken>& toks, const std::vector<size_t>& sigPos,
                           std::vector<std::string>& text) {
  int depth = 0;
  int orderDepth = -1;  // the depth of the ORDER BY being read; -1: none
  size_t termLast = 0;  // the last token of the term so far
  bool descending = false, nullsGiven = false, any = false;
  const auto endTerm = [&] {
    if (any && !nullsGiven) text[termLast] += descending ? " NULLS LAST" : " NULLS FIRST";
    any = descending = nullsGiven = false;
  };
  for (size_t s = 0; s < sigPos.size(); ++s) {
    const SqlToken& t = toks[sigPos[s]];
    if (orderDepth >= 0 && depth == orderDepth) {
      const bool ends = t.Is(")") || t.Is("LIMIT") || t.Is("OFFSET") || t.Is("FETCH") || t.Is("FOR") ||
                        t.Is("UNION") || t.Is("EXCEPT") || t.Is("INTERSECT") || t.Is(";");
      if (ends || t.Is(",")) {
        endTerm();
        if (ends) orderDepth = -1;
      } else {
        if (t.Is("DESC")) descending = true;
        if (t.Is("NULLS")) nullsGiven = true;
        termLast = sigPos[s];
        any = true;
      }
    } else if (orderDepth >= 0 && depth > orderDepth) {
      termLast = sigPos[s];  // inside a term's parentheses
      any = true;
    }
    if (t.Is("(")) ++depth;
    if (t.Is(")")) {
      --depth;
      if (orderDepth >= 0 && depth < orderDepth) orderDepth = -1;
      if (orderDepth >= 0 && depth == orderDepth) termLast = sigPos[s];
    }
    if (t.Is("ORDER") && s + 1 < sigPos.size() && toks[sigPos[s + 1]].Is("BY")) {
      orderDepth = depth;
      ++s;
    }
  }
  if (orderDepth >= 0) endTerm();
}

}  // namespace

ServerColumnType ServerTypeOf(const std::string& type) {
  // The files' own spelling of the type tells the kind and the width.
  const std::string declared = TranslateColumnType(type);
  size_t w = 0;
  while (w < declared.size() && (std::isalnum(static_cast<unsigned char>(declared[w])) || declared[w] == '_')) ++w;
  const std::string word = Upper(declared.substr(0, w));
  std::string args;
  if (const size_t open = declared.find('(', w); open != std::string::npos && open == w) {
    args = declared.substr(open, declared.find(')', open) - open + 1);
  }
  ServerColumnType out;
  out.declared = word + args;
  const int width = args.empty() ? 0 : std::atoi(args.c_str() + 1);
  if (word == "CHAR" || word == "NCHAR" || word == "CICHAR") {
    // A value longer than its column is cut, not refused: the column takes text of any length
    // (blank-padded text, compared without trailing blanks as in the files), and the table's cut
    // trigger makes it fit. A CIChar compares without regard to case too (the collation each
    // schema of the server has).
    out.type = word == "CICHAR" ? "bpchar COLLATE qv_nocase" : "bpchar";
    out.cutWidth = width;
    out.blankTrimmed = true;
  } else if (word == "VARCHAR") {
    out.type = "text";
    out.cutWidth = width;
  } else if (word == "MEMO" || word.empty()) {
    // A column declared without a type keeps any value; the server keeps its text.
    out.type = "text";
  } else if (word == "INTEGER") {
    // An AutoInc column: numbered by the server as the files number it.
    out.type = declared.find("AUTOINCREMENT") != std::string::npos
                   ? "bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"
                   : "bigint";
    out.declared = "INTEGER";
  } else if (word == "SHORTINT") {
    out.type = "integer";
  } else if (word == "LOGICAL") {
    out.type = "boolean";
  } else if (word == "DATE") {
    out.type = "date";
  } else if (word == "TIME") {
    out.type = "time(0)";
  } else if (word == "TIMESTAMP") {
    out.type = "timestamp(0)";
  } else if (word == "MONEY" || word == "CURDOUBLE") {
    // Money is kept exactly, to the fourth decimal a Currency holds.
    out.type = "numeric(19,4)";
  } else if (word == "DOUBLE") {
    out.type = "double precision";
  } else if (word == "NUMERIC") {
    out.type = "numeric" + args;
  } else if (word == "BLOB" || word == "RAW") {
    out.type = "bytea";
  } else {
    out.type = declared;
  }
  return out;
}

ServerStatement TranslateForServer(const std::string& statement, const ServerSchemas& schemas) {
  const std::vector<SqlToken> toks = Tokenize(statement);
  std::vector<size_t> sigPos;
  for (size_t k = 0; k < toks.size(); ++k) {
    if (toks[k].kind != SqlToken::Space && toks[k].kind != SqlToken::Comment) sigPos.push_back(k);
  }
  auto at = [&](size_t s) -> const SqlToken* { return s < sigPos.size() ? &toks[sigPos[s]] : nullptr; };
  auto is = [&](size_t s, const char* w) { return at(s) && at(s)->Is(w); };

  ServerStatement out;
  ParamNumbers number(out.params);
  std::vector<std::string> text(toks.size());
  for (size_t k = 0; k < toks.size(); ++k) text[k] = toks[k].text;
  const auto schemaOf = [&](const std::string& name) -> const std::string* {
    const std::string lower = Lower(name);
    for (const auto& [given, schema] : schemas) {
      if (given == lower) return &schema;
    }
    return nullptr;
  };
  const bool createIndex = is(0, "CREATE") && (is(1, "INDEX") || (is(1, "UNIQUE") && is(2, "INDEX")));
  size_t indexNameAt = 0;
  std::string indexTable;
  if (createIndex) {
    indexNameAt = is(1, "UNIQUE") ? 3 : 2;
    if (is(indexNameAt, "IF")) indexNameAt += 3;
    // CREATE INDEX db.name ON table: the index goes with its table, in that database's schema.
    if (at(indexNameAt + 2) && IsName(*at(indexNameAt)) && is(indexNameAt + 1, ".") && is(indexNameAt + 3, "ON") &&
        at(indexNameAt + 4) && IsName(*at(indexNameAt + 4))) {
      if (const std::string* schema = schemaOf(at(indexNameAt)->Name())) {
        text[sigPos[indexNameAt]].clear();
        text[sigPos[indexNameAt + 1]].clear();
        text[sigPos[indexNameAt + 4]] = QuoteName(*schema) + "." + QuoteName(Lower(at(indexNameAt + 4)->Name()));
        indexNameAt += 2;
      }
    }
    if (at(indexNameAt + 2) && IsName(*at(indexNameAt + 2)) && is(indexNameAt + 1, "ON")) {
      indexTable = at(indexNameAt + 2)->Name();
    }
  }

  const bool update = is(0, "UPDATE");
  bool pastSelectList = !is(0, "SELECT");
  int positional = 0;  // the ? values so far
  int depth = 0;
  bool inSet = false;
  for (size_t s = 0; s < sigPos.size(); ++s) {
    const SqlToken& t = toks[sigPos[s]];
    std::string& o = text[sigPos[s]];
    if (t.Is("(")) ++depth;
    if (t.Is(")")) --depth;
    if (update && depth == 0 && t.Is("SET")) inSet = true;
    if (update && depth == 0 && t.Is("WHERE")) inSet = false;
    const bool afterDot = s > 0 && is(s - 1, ".");
    const bool beforeParen = is(s + 1, "(");
    const bool alias = s > 0 && is(s - 1, "AS") && IsName(t);
    if (alias) out.labels.emplace_back(Lower(t.Name()), t.Name());
    // A database name before a table's: the schema that holds that database's tables.
    if (IsName(t) && !afterDot && is(s + 1, ".") && !text[sigPos[s]].empty() && !(createIndex && s + 2 == indexNameAt)) {
      if (const std::string* schema = schemaOf(t.Name())) {
        o = QuoteName(*schema);
        continue;
      }
    }
    switch (t.kind) {
      case SqlToken::Bracket:
      case SqlToken::QuotedName:
        if (createIndex && s == indexNameAt && !indexTable.empty()) {
          o = QuoteName(Lower(indexTable + "$" + t.Name()));
        } else {
          o = QuoteName(Lower(t.Name()));
        }
        break;
      case SqlToken::String:
        o = RewriteDateLiteral(t.text);
        break;
      case SqlToken::Param:
        o = number(Lower(t.text.substr(1)));
        break;
      case SqlToken::Punct:
        // The layer's own statements: ? values in turn, or ?1, ?2 ... numbered.
        if (t.text == "?") {
          const size_t next = sigPos[s] + 1;
          if (next < toks.size() && toks[next].kind == SqlToken::Number) {
            // A bare ? after ?n is number n + 1, as the files number it.
            positional = std::max(positional, std::atoi(toks[next].text.c_str()));
            o = number("?" + toks[next].text);
            text[next].clear();
            ++s;
          } else {
            o = number("?" + std::to_string(++positional));
          }
        }
        break;
      case SqlToken::Word: {
        const std::string u = Upper(t.text);
        if (depth == 0 && u == "FROM") pastSelectList = true;
        if (depth == 0 && u == "RETURNING") pastSelectList = false;
        // The record number read under its own name (not given another with AS).
        if (u == "ROWID" && !pastSelectList && (!at(s + 1) || is(s + 1, ",") || is(s + 1, "FROM"))) {
          out.namesRowid = true;
        }
        if (afterDot) break;
        if (createIndex && s == indexNameAt && !indexTable.empty()) {
          o = QuoteName(Lower(indexTable + "$" + t.Name()));
        } else if (u == "CHECK" && !beforeParen) {
          o = "\"check\"";
        } else if (u == "LIKE") {
          // The files compare LIKE patterns without regard to letter case.
          o = "ILIKE";
        } else if ((u == "LEFT" || u == "RIGHT") && beforeParen) {
          // Left(x, n) of a number or a date takes its text, as the files' function does.
          int depth = 0;
          for (size_t k = s + 1; k < sigPos.size(); ++k) {
            if (is(k, "(")) ++depth;
            if (is(k, ")") && --depth == 0) break;
            if (depth == 1 && is(k, ",")) {
              text[sigPos[s + 1]] = "((";
              text[sigPos[k]] = ")::text,";
              break;
            }
          }
        } else if ((u == "ISNULL" || u == "IFNULL") && beforeParen) {
          o = "COALESCE";
        } else if ((u == "UCASE" || u == "LCASE") && beforeParen) {
          o = u == "UCASE" ? "upper" : "lower";
        } else if (u == "PAGESIZE" && at(s + 1) && at(s + 1)->kind == SqlToken::Number) {
          o.clear();
          text[sigPos[s + 1]].clear();
          ++s;
        } else if (IsClockFunction(u)) {
          // The function, with or without "()", and date arithmetic on it: CurDate() - 180.
          size_t last = s;
          if (beforeParen && is(s + 2, ")")) last = s + 2;
          else if (beforeParen) break;
          std::string call = ClockFunction(u, number);
          for (size_t k = sigPos[s] + 1; k <= sigPos[last]; ++k) text[k].clear();
          if ((is(last + 1, "-") || is(last + 1, "+")) && at(last + 2) &&
              (at(last + 2)->kind == SqlToken::Number || at(last + 2)->kind == SqlToken::Param)) {
            std::string days = at(last + 2)->text;
            if (at(last + 2)->kind == SqlToken::Param) days = number(Lower(days.substr(1)));
            const std::string amount = "(" + days + ")::integer";
            call = u == "CURDATE" || u == "CURRENT_DATE"
                       ? "(" + call + " " + at(last + 1)->text + " " + amount + ")"
                       : "(" + call + " " + at(last + 1)->text + " " + amount + " * interval '1 day')";
            for (size_t k = sigPos[last] + 1; k <= sigPos[last + 2]; ++k) text[k].clear();
            last += 2;
          }
          o = call;
          s = last;
        }
        break;
      }
      default:
        break;
    }
    // UPDATE t SET t."Col" = ...: the server takes only the bare column name on the left of '='.
    if (update && inSet && depth == 0 && at(s) && IsName(*at(s)) && !afterDot && is(s + 1, ".") && at(s + 2) &&
        IsName(*at(s + 2)) && is(s + 3, "=")) {
      for (size_t k = sigPos[s]; k < sigPos[s + 2]; ++k) text[k].clear();
      text[sigPos[s + 2]] = QuoteName(Lower(at(s + 2)->Name()));
      s += 2;
    }
  }
  SortNullsAsTheFilesDo(toks, sigPos, text);
  for (const std::string& segment : text) out.sql += segment;
  return out;
}

std::optional<ServerTable> ServerCreateTable(const std::string& statement) {
  const std::vector<SqlToken> sig = Significant(Tokenize(statement));
  if (sig.size() < 4 || !sig[0].Is("CREATE") || !sig[1].Is("TABLE")) return std::nullopt;
  size_t i = 2;
  std::string head = "CREATE TABLE ";
  if (i + 2 < sig.size() && sig[i].Is("IF") && sig[i + 1].Is("NOT") && sig[i + 2].Is("EXISTS")) {
    head += "IF NOT EXISTS ";
    i += 3;
  }
  ServerTable table;
  if (i + 3 < sig.size() && IsName(sig[i]) && sig[i + 1].Is(".")) {
    table.schema = Lower(sig[i].Name());
    i += 2;
  }
  if (i + 1 >= sig.size() || !IsName(sig[i]) || !sig[i + 1].Is("(")) return std::nullopt;
  table.ifNotExists = sig[2].Is("IF");
  table.name = Lower(sig[i].Name());
  i += 2;
  size_t close = 0;
  std::string body;
  auto text = [&](size_t b, size_t e) {
    std::string raw;
    for (size_t k = b; k < e; ++k) raw += sig[k].text + " ";
    return TranslateForServer(raw).sql;
  };
  for (const TableDefinition& d : SplitTableDefinitions(sig, i, close)) {
    const size_t b = d.begin;
    const size_t e = d.end;
    const SqlToken& first = sig[b];
    std::string def;
    if (d.constraint) {
      def = text(b, e);
    } else {
      ServerTable::Column column{first.Name(), {}, {}};
      size_t k = b + 1;
      std::string type;
      if (k < e && sig[k].kind == SqlToken::Word) {
        type = sig[k++].text;
        if (k < e && sig[k].Is("(")) {
          while (k < e) {
            type += sig[k].text;
            if (sig[k++].Is(")")) break;
          }
        }
      }
      column.type = ServerTypeOf(type);
      def = QuoteName(Lower(column.name)) + " " + column.type.type;
      if (k < e) {
        std::string rest = text(k, e);
        // A logical's default written as 0 or 1, as the files take it.
        if (column.type.type == "boolean") {
          for (const char* number : {"0", "1"}) {
            const std::string written = std::string("DEFAULT ") + number + " ";
            if (size_t p = Upper(rest).find(written); p != std::string::npos) {
              rest.replace(p, written.size(), std::string("DEFAULT ") + (number[0] == '1' ? "TRUE " : "FALSE "));
            }
          }
        }
        def += " " + rest;
      }
      column.definition = def;
      table.columns.push_back(std::move(column));
    }
    body += (body.empty() ? "" : ", ") + def;
  }
  // The record number: last, so that an INSERT without a list of columns fills the table's own.
  // A table with an AutoInc column has that number as its record number, as in the files.
  for (const ServerTable::Column& c : table.columns) {
    if (c.type.type.find("IDENTITY") != std::string::npos) table.autoInc = Lower(c.name);
  }
  body += table.autoInc.empty() ? ", rowid bigint GENERATED BY DEFAULT AS IDENTITY UNIQUE"
                                : ", rowid bigint GENERATED ALWAYS AS (" + QuoteName(table.autoInc) + ") STORED UNIQUE";
  table.sql = head + QuoteName(table.name) + " (" + body + ")";
  return table;
}

}  // namespace db
