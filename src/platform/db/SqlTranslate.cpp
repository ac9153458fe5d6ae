/*
 * Rewrites SQL from another dialect into text for SQLite, working on tokens so that words inside
 * strings, comments and quoted names are not taken for keywords. TranslateSql keeps one output
 * string per token, edits those that differ and joins them, which preserves the spacing and
 * comments around them. CREATE TABLE takes its own path: the statement is rebuilt from its
 * significant tokens, and column types, constraints and defaults are translated piece by piece,
 * partly by calling TranslateSql again. The sql_ functions in the output are not built into
 * SQLite, so the connection must provide them.
 */
#include "platform/db/SqlTranslate.h"

#include <cctype>
#include <set>

#include "platform/db/Date.h"

namespace db {
namespace {

// Bytes from 0x80 up count as letters, so names with non-ASCII characters stay in one token. The
// cast matters because std::isalpha is undefined for negative char values.
bool IsWordStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '#' || c == '@' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool IsWordChar(char c) { return IsWordStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$'; }

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::string RewriteDateLiteral(const std::string& literal) {
  // The size includes both quotes: '1/2/2024' is 8 characters plus 2, the shortest literal that is
  // tried.
  if (literal.size() < 10 || literal.size() > 40) return literal;
  const std::string body = literal.substr(1, literal.size() - 2);
  if (body.find('/') == std::string::npos || body.find('\'') != std::string::npos) return literal;
  // A space decides between date and date with time; a body that fails to parse falls through and
  // the literal is returned unchanged.
  if (body.find(' ') == std::string::npos) {
    if (auto d = Date::ParseUS(body)) return "'" + d->Iso() + "'";
  } else if (auto dt = DateTime::ParseUS(body)) {
    return "'" + dt->Iso() + "'";
  }
  return literal;
}

namespace {

// The translated type of a column definition's tokens [b, e): type word, optional (args), and
// whatever constraints follow.
std::string TranslateColumnDef(const std::vector<SqlToken>& sig, size_t b, size_t e) {
  if (b >= e) return "";
  // For example, Amount Money NOT NULL becomes "Amount" MONEY REAL NOT NULL: the name is quoted,
  // the type word mapped, and the remaining tokens are translated as ordinary SQL.
  std::string out = QuoteName(sig[b].Name());
  size_t i = b + 1;
  if (i < e && sig[i].kind == SqlToken::Word) {
    std::string type = sig[i++].text;
    if (i < e && sig[i].Is("(")) {
      // Gathers the arguments up to and including the first ")", so Numeric(10,2) reaches
      // TranslateColumnType as one string.
      while (i < e) {
        type += sig[i].text;
        if (sig[i++].Is(")")) break;
      }
    }
    // Our own type suffixes (re-translation of a stored declaration).
    if (i < e && (sig[i].Is("REAL") || sig[i].Is("TEXT") || sig[i].Is("BLOB"))) ++i;
    out += " " + TranslateColumnType(type);
  }
  std::string rest;
  for (; i < e; ++i) rest += (rest.empty() ? "" : " ") + sig[i].text;
  // Constraints can hold words that need translating too: DEFAULT TRUE comes out as DEFAULT 1.
  if (!rest.empty()) out += " " + TranslateSql(rest);
  return out;
}

// CREATE TABLE name ( defs ) -> quoted column names, SQLite types.
std::string TranslateCreateTable(const std::vector<SqlToken>& sig) {
  // sig: CREATE TABLE [IF NOT EXISTS] name ( ... ) ...
  size_t i = 2;
  std::string head = "CREATE TABLE ";
  if (i + 2 < sig.size() && sig[i].Is("IF") && sig[i + 1].Is("NOT") && sig[i + 2].Is("EXISTS")) {
    head += "IF NOT EXISTS ";
    i += 3;
  }
  if (i + 1 >= sig.size() || !sig[i + 1].Is("(")) {
    std::string all;
    for (const auto& t : sig) all += t.text + " ";
    return all;  // not the form we rewrite (CREATE TABLE ... AS SELECT): leave it to SQLite
  }
  head += QuoteName(sig[i].Name()) + " (";
  // Steps over the name and its "(", because SplitTableDefinitions expects to start at the first
  // token inside the parentheses.
  i += 2;
  size_t close = 0;
  std::string body;
  for (const TableDefinition& d : SplitTableDefinitions(sig, i, close)) {
    std::string def;
    if (d.constraint) {
      std::string raw;
      for (size_t k = d.begin; k < d.end; ++k) raw += sig[k].text + " ";
      def = TranslateSql(raw);
    } else {
      def = TranslateColumnDef(sig, d.begin, d.end);
    }
    body += (body.empty() ? "" : ", ") + def;
  }
  std::string tail;
  // Whatever follows the closing parenthesis is copied without translation.
  for (size_t k = close + 1; k < sig.size(); ++k) tail += " " + sig[k].text;
  return head + body + ")" + tail;
}

// Keep in step with ClockFunction, which turns a name it does not test for into sql_now().
const std::set<std::string> kClockFunctions = {"CURDATE", "CURRENT_DATE", "NOW", "CURRENT_TIMESTAMP", "CURTIME",
                                               "CURRENT_TIME"};

std::string ClockFunction(const std::string& upper) {
  if (upper == "CURDATE" || upper == "CURRENT_DATE") return "sql_curdate()";
  if (upper == "CURTIME" || upper == "CURRENT_TIME") return "sql_curtime()";
  return "sql_now()";
}

}  // namespace

// Splits the tokens from open, the first one inside the parentheses, into ranges [begin, end) at
// top-level commas. The comma in NUMERIC(10,2) is at depth 1 and does not split. On return close
// is the index of the matching ")", or sig.size() when there is none; empty ranges are dropped.
std::vector<TableDefinition> SplitTableDefinitions(const std::vector<SqlToken>& sig, size_t open, size_t& close) {
  std::vector<TableDefinition> defs;
  auto add = [&](size_t b, size_t e) {
    if (b >= e) return;
    const SqlToken& first = sig[b];
    // Only an unquoted word can start a constraint, so [Unique] is a column. CHECK needs a "("
    // after it as well, which lets a column be called Check, as in Check Char(10).
    const bool constraint = first.kind == SqlToken::Word &&
                            (first.Is("PRIMARY") || first.Is("UNIQUE") || first.Is("CONSTRAINT") ||
                             first.Is("FOREIGN") || (first.Is("CHECK") && b + 1 < e && sig[b + 1].Is("(")));
    defs.push_back({b, e, constraint});
  };
  size_t start = open;
  size_t i = open;
  int depth = 0;
  for (; i < sig.size(); ++i) {
    if (sig[i].Is("(")) ++depth;
    if (sig[i].Is(")")) {
      // Tested before the decrement: a ")" at depth 0 closes the whole list rather than a nested
      // group.
      if (depth == 0) break;
      --depth;
    }
    if (depth == 0 && sig[i].Is(",")) {
      add(start, i);
      start = i + 1;
    }
  }
  add(start, i);
  close = i;
  return defs;
}

// Gives the bare name without its delimiters, folding doubled quotes: "a""b" yields a"b. Other
// kinds of token return their text as it stands.
std::string SqlToken::Name() const {
  if (kind == QuotedName) {
    std::string out;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
      out += text[i];
      // The bound keeps the closing quote from being taken as the second half of a pair.
      if (text[i] == '"' && i + 1 < text.size() - 1 && text[i + 1] == '"') ++i;
    }
    return out;
  }
  if (kind == Bracket) return text.substr(1, text.size() >= 2 ? text.size() - 2 : 0);
  return text;
}

bool SqlToken::Is(const char* word) const {
  // Strings, quoted names and bracketed names never match, so a column written "SET" cannot pass
  // for the keyword. Letter case is ignored.
  if (kind != Word && kind != Punct) return false;
  const std::string w(word);
  if (w.size() != text.size()) return false;
  for (size_t i = 0; i < w.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(w[i])) != std::toupper(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// Cuts the text into tokens without losing a character: joined in order, they give the input back,
// which SplitStatements and TranslateSql rely on. Unterminated strings, names and block comments
// run to the end of the text instead of failing.
std::vector<SqlToken> Tokenize(const std::string& s) {
  std::vector<SqlToken> out;
  const size_t n = s.size();
  size_t i = 0;
  auto push = [&](SqlToken::Kind k, size_t end) {
    out.push_back({k, s.substr(i, end - i)});
    i = end;
  };
  // Returns the index just past the closing delimiter, or n when it is missing. With doubled set,
  // a repeated delimiter is content, so 'O''Neil' is one token; brackets have no such escape.
  auto closing = [&](char q, size_t from, bool doubled) {
    size_t j = from;
    while (j < n) {
      if (s[j] == q) {
        if (doubled && j + 1 < n && s[j + 1] == q) {
          j += 2;
          continue;
        }
        return j + 1;
      }
      ++j;
    }
    return n;
  };
  while (i < n) {
    const char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      size_t j = i;
      while (j < n && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
      push(SqlToken::Space, j);
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      size_t j = s.find('\n', i);
      push(SqlToken::Comment, j == std::string::npos ? n : j);
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      size_t j = s.find("*/", i + 2);
      push(SqlToken::Comment, j == std::string::npos ? n : j + 2);
    } else if (c == '\'') {
      push(SqlToken::String, closing('\'', i + 1, true));
    } else if (c == '"') {
      push(SqlToken::QuotedName, closing('"', i + 1, true));
    } else if (c == '[') {
      push(SqlToken::Bracket, closing(']', i + 1, false));
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      size_t j = i;
      while (j < n && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
      // The exponent is taken only if a digit follows: 1e5 and 1e+5 are single numbers, while 2em
      // gives the number 2 and the word em.
      if (j < n && (s[j] == 'e' || s[j] == 'E')) {
        size_t k = j + 1;
        if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < n && std::isdigit(static_cast<unsigned char>(s[k]))) {
          j = k;
          while (j < n && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        }
      }
      push(SqlToken::Number, j);
    } else if (c == ':' && i + 1 < n && IsWordStart(s[i + 1])) {
      size_t j = i + 1;
      while (j < n && IsWordChar(s[j])) ++j;
      push(SqlToken::Param, j);
    } else if (IsWordStart(c)) {
      size_t j = i;
      while (j < n && IsWordChar(s[j])) ++j;
      push(SqlToken::Word, j);
    } else {
      static const char* const two[] = {"<>", "<=", ">=", "!=", "||", "==", "::"};
      size_t len = 1;
      for (const char* t : two) {
        // On the last character compare sees only one character, so no pair matches and the length
        // stays 1.
        if (s.compare(i, 2, t) == 0) len = 2;
      }
      push(SqlToken::Punct, i + len);
    }
  }
  return out;
}

std::vector<SqlToken> Significant(const std::vector<SqlToken>& tokens) {
  std::vector<SqlToken> out;
  for (const SqlToken& t : tokens) {
    if (t.kind != SqlToken::Space && t.kind != SqlToken::Comment) out.push_back(t);
  }
  return out;
}

// Doubles embedded quotes, the reverse of what SqlToken::Name does for a quoted name.
std::string QuoteName(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// Splits at ";" tokens, so a semicolon inside a string or comment does not end a statement. The
// pieces keep their comments and lose the semicolon.
std::vector<std::string> SplitStatements(const std::string& script) {
  std::vector<std::string> out;
  std::string cur;
  for (const SqlToken& t : Tokenize(script)) {
    if (t.kind == SqlToken::Punct && t.text == ";") {
      if (!Trim(cur).empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += t.text;
    }
  }
  // The text after the last ";" is dropped if it holds nothing but blanks and comments; otherwise
  // SQLite would be handed an empty statement. For a;;b; -- end the result is a and b.
  bool onlyComments = true;
  for (const SqlToken& t : Tokenize(cur)) {
    if (t.kind != SqlToken::Space && t.kind != SqlToken::Comment) onlyComments = false;
  }
  if (!onlyComments) out.push_back(cur);
  return out;
}

// Maps a declared type to one that SQLite gives a suitable affinity, while mostly keeping the
// source type word, so the stored declaration still tells MONEY from DOUBLE. Blanks inside the
// arguments are removed: Numeric( 10, 2 ) gives NUMERIC(10,2). An unknown type is returned trimmed
// but otherwise unchanged.
std::string TranslateColumnType(const std::string& type) {
  const std::string t = Trim(type);
  size_t w = 0;
  while (w < t.size() && (std::isalnum(static_cast<unsigned char>(t[w])) || t[w] == '_')) ++w;
  const std::string word = Upper(t.substr(0, w));
  std::string args;
  size_t p = t.find_first_not_of(" \t", w);
  if (p != std::string::npos && t[p] == '(') {
    size_t q = t.find(')', p);
    if (q != std::string::npos) {
      for (char c : t.substr(p, q - p + 1)) {
        if (c != ' ' && c != '\t') args += c;
      }
    }
  }
  // RTRIM makes comparisons ignore trailing spaces, so padded and unpadded values are equal.
  if (word == "CHAR" || word == "NCHAR") return word + args + " COLLATE RTRIM";
  if (word == "CICHAR") return "CICHAR" + args + " COLLATE NOCASE";
  if (word == "VARCHAR" || word == "NVARCHAR" || word == "VARCHARFOX") return "VARCHAR" + args;
  // SQLite derives affinity from substrings of the declared type; MEMO alone would be numeric, and
  // the added TEXT makes it text. REAL and BLOB serve the same purpose below.
  if (word == "MEMO" || word == "NMEMO") return "MEMO TEXT";
  if (word == "INTEGER" || word == "INT") return "INTEGER";
  if (word == "SHORTINT" || word == "SHORT" || word == "SMALLINT") return "SHORTINT";
  // SQLite accepts AUTOINCREMENT only on an INTEGER PRIMARY KEY column, so the type has to bring
  // the key with it.
  if (word == "AUTOINC" || word == "AUTOINCREMENT") return "INTEGER PRIMARY KEY AUTOINCREMENT";
  if (word == "LOGICAL") return "LOGICAL";
  if (word == "DATE") return "DATE";
  if (word == "TIME") return "TIME";
  if (word == "TIMESTAMP" || word == "MODTIME" || word == "ROWVERSION") return "TIMESTAMP";
  if (word == "MONEY") return "MONEY REAL";
  if (word == "CURDOUBLE") return "CURDOUBLE REAL";
  if (word == "DOUBLE") return "DOUBLE";
  if (word == "NUMERIC") return "NUMERIC" + args;
  if (word == "BLOB" || word == "IMAGE" || word == "BINARY") return "BLOB";
  if (word == "RAW" || word == "VARBINARY") return "RAW BLOB";
  return t;
}

// Returns the first line that is not blank, trimmed, or an empty string when there is none.
std::string FirstLine(const std::string& sql) {
  for (size_t pos = 0; pos <= sql.size();) {
    size_t e = sql.find('\n', pos);
    if (e == std::string::npos) e = sql.size();
    std::string line = Trim(sql.substr(pos, e - pos));
    if (!line.empty()) return line;
    pos = e + 1;
  }
  return "";
}

std::string TranslateSql(const std::string& statement) {
  const std::vector<SqlToken> toks = Tokenize(statement);
  const std::vector<SqlToken> sig = Significant(toks);
  if (sig.size() >= 2 && sig[0].Is("CREATE") && sig[1].Is("TABLE")) return TranslateCreateTable(sig);

  // Positions of significant tokens, to look around a token.
  std::vector<size_t> sigPos;
  for (size_t k = 0; k < toks.size(); ++k) {
    if (toks[k].kind != SqlToken::Space && toks[k].kind != SqlToken::Comment) sigPos.push_back(k);
  }
  // Gives null past the last significant token, so the look-ahead below needs no bounds checks of
  // its own.
  auto at = [&](size_t s) -> const SqlToken* { return s < sigPos.size() ? &toks[sigPos[s]] : nullptr; };
  auto is = [&](size_t s, const char* w) { return at(s) && at(s)->Is(w); };
  auto isName = [&](size_t s) {
    const SqlToken* t = at(s);
    return t && (t->kind == SqlToken::Word || t->kind == SqlToken::QuotedName || t->kind == SqlToken::Bracket);
  };

  const bool isUpdate = is(0, "UPDATE");
  const bool isCreateIndex = is(0, "CREATE") && (is(1, "INDEX") || (is(1, "UNIQUE") && is(2, "INDEX")));
  size_t indexNameAt = 0;
  std::string indexTable;
  if (isCreateIndex) {
    indexNameAt = is(1, "UNIQUE") ? 3 : 2;
    // Skips IF NOT EXISTS: in CREATE UNIQUE INDEX IF NOT EXISTS a ON t, the name moves from
    // position 3 to 6.
    if (is(indexNameAt, "IF")) indexNameAt += 3;
    if (isName(indexNameAt + 2) && is(indexNameAt + 1, "ON")) indexTable = at(indexNameAt + 2)->Name();
  }

  std::vector<std::string> out(toks.size());
  for (size_t k = 0; k < toks.size(); ++k) out[k] = toks[k].text;

  int depth = 0;
  bool inSet = false;
  for (size_t s = 0; s < sigPos.size(); ++s) {
    const SqlToken& t = toks[sigPos[s]];
    std::string& o = out[sigPos[s]];
    if (t.Is("(")) ++depth;
    if (t.Is(")")) --depth;
    const bool afterDot = s > 0 && is(s - 1, ".");
    const bool beforeParen = is(s + 1, "(");
    switch (t.kind) {
      case SqlToken::Bracket:
        o = QuoteName(t.Name());
        break;
      case SqlToken::String:
        o = RewriteDateLiteral(t.text);
        break;
      case SqlToken::Word: {
        // After a dot the word is a member of a table or alias, so t.Left or t.Check stays as
        // written.
        if (afterDot) break;
        const std::string u = Upper(t.text);
        // Depth 0 limits this to the UPDATE's own clauses; a WHERE in a parenthesised subquery
        // does not end the SET list.
        if (isUpdate && depth == 0 && u == "SET") inSet = true;
        if (isUpdate && depth == 0 && u == "WHERE") inSet = false;
        if (isCreateIndex && s == indexNameAt && !indexTable.empty()) {
          // SQLite keeps index names unique across the whole database, not per table, so the table
          // name goes in front: index Id on Visit becomes "Visit$Id".
          o = QuoteName(indexTable + "$" + t.Name());
        } else if ((u == "TRUE" || u == "FALSE") && !beforeParen) {
          o = u == "TRUE" ? "1" : "0";
        } else if (u == "CHECK" && !beforeParen) {
          // CHECK is reserved in SQLite; without a "(" it is taken as a name and must be quoted.
          o = QuoteName(t.text);
        } else if ((u == "LEFT" || u == "RIGHT") && beforeParen) {
          // The parenthesis tells the string function from LEFT JOIN, which is left alone.
          o = u == "LEFT" ? "sql_left" : "sql_right";
        } else if (u == "ISNULL" && beforeParen) {
          o = "IFNULL";
        } else if ((u == "UCASE" || u == "LCASE") && beforeParen) {
          o = u == "UCASE" ? "upper" : "lower";
        } else if (u == "PAGESIZE" && at(s + 1) && at(s + 1)->kind == SqlToken::Number) {
          // Drops the clause together with its number and moves past that number.
          o.clear();
          out[sigPos[s + 1]].clear();
          ++s;
        } else if (kClockFunctions.count(u)) {
          // The function, with or without "()", and date arithmetic on it: CurDate() - 180.
          size_t last = s;
          // Only empty parentheses belong to the call; with an argument inside, the word is left
          // untouched.
          if (beforeParen && is(s + 2, ")")) last = s + 2;
          else if (beforeParen) break;
          std::string call = ClockFunction(u);
          for (size_t k = sigPos[s] + 1; k <= sigPos[last]; ++k) out[k].clear();
          if ((is(last + 1, "-") || is(last + 1, "+")) && at(last + 2) &&
              (at(last + 2)->kind == SqlToken::Number || at(last + 2)->kind == SqlToken::Param)) {
            const std::string sign = at(last + 1)->text;
            // CurDate() - 180 becomes sql_dateadd(sql_curdate(), -(180)). The parentheses let the
            // sign apply to a parameter as well, as in -(:days).
            call = "sql_dateadd(" + call + ", " + sign + "(" + at(last + 2)->text + "))";
            for (size_t k = sigPos[last] + 1; k <= sigPos[last + 2]; ++k) out[k].clear();
            last += 2;
          }
          o = call;
          // Resumes after the consumed tokens, which would otherwise be handled again. The skipped
          // "(" and ")" come as a pair, so depth stays right.
          s = last;
        }
        break;
      }
      default:
        break;
    }
    // UPDATE t SET t."Col" = ...: SQLite takes only the bare column name on the left of '='.
    if (isUpdate && inSet && depth == 0 && isName(s) && !afterDot && is(s + 1, ".") && isName(s + 2) && is(s + 3, "=")) {
      // Clears the qualifier and the dot, so t.Col = 1 becomes "Col" = 1. A qualified name in the
      // WHERE clause keeps its table, since inSet is false by then.
      for (size_t k = sigPos[s]; k < sigPos[s + 2]; ++k) out[k].clear();
      out[sigPos[s + 2]] = QuoteName(at(s + 2)->Name());
      s += 2;
    }
  }
  std::string result;
  for (const std::string& segment : out) result += segment;
  return result;
}

}  // namespace db
