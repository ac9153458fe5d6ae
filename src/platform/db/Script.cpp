// What the scripts of the dialect mean whichever engine runs them: the layer's procedures and
// the clauses of ALTER TABLE.
#include <algorithm>

#include "platform/db/Engine.h"
#include "platform/db/Errors.h"
#include "platform/db/SqlTranslate.h"

namespace db::detail {
namespace {

bool IsNameToken(const SqlToken& t) {
  return t.kind == SqlToken::Word || t.kind == SqlToken::QuotedName || t.kind == SqlToken::Bracket;
}

// The value of a procedure argument: a string literal unquoted, anything else as written, NULL as "".
std::string ArgText(const SqlToken& t) {
  if (t.kind == SqlToken::String) {
    std::string out;
    for (size_t i = 1; i + 1 < t.text.size(); ++i) {
      out += t.text[i];
      if (t.text[i] == '\'' && t.text[i + 1] == '\'') ++i;
    }
    return out;
  }
  return t.Is("NULL") ? "" : t.text;
}

std::string Trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// One part of an index expression ("Chart Number", "UPPER(Last Name)"): column names quoted, as
// the engine takes it.
std::string IndexPart(const Engine& engine, const std::vector<std::string>& columns, const std::string& part) {
  if (std::string c = MatchColumn(columns, part); !c.empty()) return engine.IndexColumn(c);
  std::string out, segment;
  auto flush = [&] {
    if (std::string c = MatchColumn(columns, segment); !c.empty()) {
      out += QuoteName(c);
    } else {
      out += segment;
    }
    segment.clear();
  };
  for (char ch : part) {
    if (ch == '(' || ch == ')' || ch == ',') {
      flush();
      out += ch;
    } else {
      segment += ch;
    }
  }
  flush();
  return engine.IndexExpression(out);
}

}  // namespace

std::string MatchColumn(const std::vector<std::string>& columns, const std::string& name) {
  const std::string want = Lower(Trimmed(name));
  for (const std::string& c : columns) {
    if (Lower(c) == want) return c;
  }
  return "";
}

bool RunProcedure(Engine& engine, const std::string& stmt, const std::vector<SqlToken>& sig) {
  if (!(sig[0].Is("EXECUTE") || sig[0].Is("EXEC")) || sig.size() <= 2 || !sig[1].Is("PROCEDURE")) return false;
  const std::string proc = Lower(sig[2].Name());
  if (proc != "sp_createindex90" && proc != "sp_createindex") {
    throw DbError("The procedure " + sig[2].Name() + " is not available in \"" + FirstLine(stmt) + "\"");
  }
  std::vector<std::string> args;
  for (size_t i = 4; i < sig.size() && !sig[i].Is(")"); ++i) {
    if (!sig[i].Is(",")) args.push_back(ArgText(sig[i]));
  }
  // sp_CreateIndex90(table, file, tag, expression [, condition [, options]]).
  if (args.size() < 4) throw DbError("sp_CreateIndex90 needs a table, a file, a tag and an expression");
  const std::string& table = args[0];
  const std::vector<std::string> columns = engine.TableColumns(table);
  if (columns.empty()) throw DbError("Table \"" + table + "\" does not exist (sp_CreateIndex90)");
  const int options = args.size() > 5 ? std::atoi(args[5].c_str()) : 0;
  const bool unique = options & 1, descending = options & 8;
  std::vector<std::string> exprs;
  std::string part;
  for (size_t i = 0; i <= args[3].size(); ++i) {
    if (i == args[3].size() || args[3][i] == ';') {
      if (!Trimmed(part).empty()) exprs.push_back(IndexPart(engine, columns, part));
      part.clear();
    } else {
      part += args[3][i];
    }
  }
  if (exprs.empty()) throw DbError("sp_CreateIndex90: the index expression of " + args[2] + " is empty");
  engine.ReplaceIndex(table, args[2], exprs, unique, descending, args.size() > 4 ? Trimmed(args[4]) : "");
  return true;
}

std::vector<AlterClause> AlterClauses(const std::string& stmt) {
  const std::vector<SqlToken> sig = Significant(Tokenize(stmt));
  // Clauses: ADD [COLUMN] def | ALTER [COLUMN] old [new] type | DROP [COLUMN] name, with or without commas.
  auto clauseEnd = [&](size_t from) {
    int depth = 0;
    for (size_t k = from; k < sig.size(); ++k) {
      if (sig[k].Is("(")) ++depth;
      if (sig[k].Is(")")) --depth;
      if (depth == 0 && (sig[k].Is(",") || sig[k].Is("ADD") || sig[k].Is("ALTER") || sig[k].Is("DROP"))) return k;
    }
    return sig.size();
  };
  std::vector<AlterClause> clauses;
  size_t i = 3;
  while (i < sig.size()) {
    if (sig[i].Is(",")) {
      ++i;
      continue;
    }
    const SqlToken& verb = sig[i++];
    if (i < sig.size() && sig[i].Is("COLUMN")) ++i;
    const size_t end = clauseEnd(i);
    if (i >= end) throw DbError("Incomplete ALTER TABLE clause in \"" + FirstLine(stmt) + "\"");
    AlterClause clause;
    if (verb.Is("ADD")) {
      clause.verb = AlterClause::Add;
      for (size_t k = i; k < end; ++k) clause.definition += sig[k].text + " ";
    } else if (verb.Is("DROP")) {
      clause.verb = AlterClause::Drop;
      clause.name = sig[i].Name();
    } else if (verb.Is("ALTER")) {
      clause.verb = AlterClause::Change;
      clause.name = clause.newName = sig[i].Name();
      size_t k = i + 1;
      if (end - k >= 2 && IsNameToken(sig[k]) && !sig[k + 1].Is("(")) clause.newName = sig[k++].Name();
      for (; k < end; ++k) clause.type += sig[k].text;
    } else {
      throw DbError("Unknown ALTER TABLE clause " + verb.text + " in \"" + FirstLine(stmt) + "\"");
    }
    clauses.push_back(std::move(clause));
    i = end;
  }
  return clauses;
}

}  // namespace db::detail
