// Running statements and scripts: dialect translation, parameters, and the DDL SQLite lacks.
#include <algorithm>

#include "platform/db/CacheLimit.h"
#include "platform/db/Errors.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/Sqlite.h"
#include "platform/db/server/ServerEngine.h"

namespace db {
namespace {

bool IsDmlWord(const SqlToken& t) { return t.Is("INSERT") || t.Is("UPDATE") || t.Is("DELETE") || t.Is("REPLACE"); }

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

// The stored spelling of a column name, or "" when the table has no such column.
std::string MatchColumn(const std::vector<std::string>& columns, const std::string& name) {
  const std::string want = detail::Lower(Trimmed(name));
  for (const std::string& c : columns) {
    if (detail::Lower(c) == want) return c;
  }
  return "";
}

// One part of an index expression ("Chart Number", "UPPER(Last Name)"): column names quoted, as
// the files or the server (server) take it.
std::string IndexPart(const std::vector<std::string>& columns, const std::string& part, bool server) {
  if (std::string c = MatchColumn(columns, part); !c.empty()) return QuoteName(server ? detail::Lower(c) : c);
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
  return server ? TranslateForServer(out).sql : TranslateSql(out);
}

}  // namespace

namespace {

// Binds the statement's :parameters, runs it and reads its rows into result (when it returns
// columns and a result is wanted). lease: the kept statement the rows are read from, or null.
// copy false: the values stay unchanged until the statement is reset (they are the query's own,
// and the statement runs to its end before the query's caller can change them).
// The name of the statement's parameter i (from 1), without its colon.
std::string_view ParamName(sqlite3_stmt* st, int i, const std::string& stmt) {
  const char* raw = sqlite3_bind_parameter_name(st, i);
  if (!raw) throw DbError("Unnamed parameter in \"" + FirstLine(stmt) + "\"");
  return raw + 1;
}

const Value& ParamValue(const detail::ParamSource& params, std::string_view name, const std::string& stmt) {
  const Value* v = params ? params(name) : nullptr;
  if (!v) throw DbError("Parameter '" + std::string(name) + "' not set in \"" + FirstLine(stmt) + "\"");
  return *v;
}

void BindParams(sqlite3_stmt* st, const std::string& stmt, const detail::ParamSource& params, bool copy) {
  const int count = sqlite3_bind_parameter_count(st);
  for (int i = 1; i <= count; ++i) detail::Bind(st, i, ParamValue(params, ParamName(st, i, stmt), stmt), copy);
}

// Runs the bound statement to its end and reads its rows into result (when it returns columns
// and a result is wanted).
void StepRows(sqlite3* d, sqlite3_stmt* st, detail::StatementLease* lease, const std::string& stmt,
              detail::Result* result) {
  // The columns are read after the first step: a statement SQLite re-prepared for a changed
  // schema has its new columns by then.
  bool row = detail::Step(d, st, stmt);
  const int columns = sqlite3_column_count(st);
  const bool keepRows = columns > 0 && result;
  if (keepRows) {
    result->columns = lease ? lease->Columns() : detail::DescribeResult(st);
    result->rows.clear();
  }
  while (row) {
    if (keepRows) {
      result->rows.emplace_back();
      detail::ReadRow(st, result->rows.back());
    }
    row = detail::Step(d, st, stmt);
  }
}

void RunPrepared(sqlite3* d, sqlite3_stmt* st, detail::StatementLease* lease, const std::string& stmt,
                 const detail::ParamSource& params, detail::Result* result) {
  BindParams(st, stmt, params, false);
  StepRows(d, st, lease, stmt, result);
}

// The length of text as the cut of its column writes it: SQLite's substr(text, 1, width), which
// counts characters (a lead byte with the continuation bytes after it) and ends at a NUL, then
// for a Char column without the trailing blanks (rtrim).
size_t CutLength(std::string_view text, const detail::ColumnCut& cut) {
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  const unsigned char* p = begin;
  for (int left = cut.width; left > 0 && p < end && *p; --left) {
    if (*p++ >= 0xc0) {
      while (p < end && (*p & 0xc0) == 0x80) ++p;
    }
  }
  size_t length = static_cast<size_t>(p - begin);
  if (cut.blankTrimmed) {
    while (length > 0 && text[length - 1] == ' ') --length;
  }
  return length;
}

// Statements that read or change rows are kept prepared; anything else (DDL, procedures,
// transactions, pragmas) runs once.
bool KeptKind(const SqlToken& first) {
  return first.Is("SELECT") || first.Is("WITH") || IsDmlWord(first);
}

constexpr size_t kMostPlans = 400;

}  // namespace

std::shared_ptr<const detail::ScriptPlan> Connection::Impl::PlanOf(const std::string& script) {
  auto found = scripts.find(script);
  if (found != scripts.end()) return found->second;
  const std::vector<std::string> statements = SplitStatements(script);
  if (statements.empty()) throw DbError("The statement is empty");
  auto plan = std::make_shared<detail::ScriptPlan>();
  for (const std::string& stmt : statements) {
    const std::vector<SqlToken> sig = Significant(Tokenize(stmt));
    if (sig.empty()) continue;
    detail::ScriptPlan::Part part;
    part.stmt = stmt;
    part.kept = KeptKind(sig[0]);
    // A savepoint is set or released around a change without touching the schema; rolling back
    // to one may undo a schema change, so that still forgets the kept statements.
    part.keepsSchema = sig[0].Is("SAVEPOINT") || sig[0].Is("RELEASE");
    part.dml = IsDmlWord(sig[0]);
    part.query = sig[0].Is("SELECT") || sig[0].Is("WITH");
    if (part.kept) part.sql = TranslateSql(stmt);
    if (part.kept && !sig[0].Is("SELECT")) part.shape = detail::ShapeOfInsert(part.sql);
    plan->parts.push_back(std::move(part));
  }
  if (scripts.size() >= detail::CacheLimit(kMostPlans)) scripts.clear();
  return scripts.emplace(script, std::move(plan)).first->second;
}

int64_t Connection::Impl::RunScript(const std::string& script, const detail::ParamSource& params,
                                     detail::Result* result) {
  Db();
  // A statement of the script may change the schema, which forgets the plans: this one is held
  // while it runs.
  const std::shared_ptr<const detail::ScriptPlan> plan = PlanOf(script);
  return RunPlan(*plan, params, result);
}

int64_t Connection::Impl::RunPlan(const detail::ScriptPlan& plan, const detail::ParamSource& params,
                                   detail::Result* result) {
  Db();
  int64_t changes = 0;
  for (const detail::ScriptPlan::Part& part : plan.parts) RunPart(part, params, result, changes);
  return changes;
}

std::unique_ptr<detail::Cursor> Connection::Impl::OpenCursor(const detail::ScriptPlan& plan,
                                                             const detail::ParamSource& params, Row& firstRow,
                                                             bool* hasRow) {
  sqlite3* d = Db();
  if (plan.parts.empty() || !plan.parts.back().query)
    throw DbError("Only a query can be read forward: \"" +
                  FirstLine(plan.parts.empty() ? std::string() : plan.parts.back().stmt) + "\"");
  int64_t changes = 0;
  for (size_t i = 0; i + 1 < plan.parts.size(); ++i) RunPart(plan.parts[i], params, nullptr, changes);
  const detail::ScriptPlan::Part& last = plan.parts.back();
  // The statement is the cursor's own, not a kept one: it stays open while the rows are read,
  // and its connection may run (and forget) other statements meanwhile.
  auto cursor = std::make_unique<detail::Cursor>();
  if (auto spare = cursorStatements.find(last.sql); spare != cursorStatements.end()) {
    cursor->stmt = std::move(spare->second.stmt);
    cursor->description = std::move(spare->second.description);
    cursorStatements.erase(spare);
  } else {
    cursor->stmt = PrepareStatement(last.sql, last.stmt);
  }
  cursor->sql = last.sql;
  cursor->generation = generation;
  cursor->shownSql = last.stmt;
  // The cursor's statement is read after this returns, when the caller may have changed the
  // values: SQLite keeps copies.
  BindParams(cursor->stmt.get(), last.stmt, params, true);
  *hasRow = detail::Step(d, cursor->stmt.get(), last.stmt);
  cursor->description.Of(cursor->stmt.get());
  if (*hasRow) detail::ReadRow(cursor->stmt.get(), firstRow);
  return cursor;
}

void Connection::Impl::RunPart(const detail::ScriptPlan::Part& part, const detail::ParamSource& params,
                               detail::Result* result, int64_t& changes) {
  sqlite3* d = Db();
  if (!part.kept) {
    // The schema may change: no statement is kept across it.
    if (!part.keepsSchema) ForgetStatements();
    RunOnce(part.stmt, Significant(Tokenize(part.stmt)), params, result, changes);
    return;
  }
  if (!part.shape.insert) {
    detail::StatementLease lease(*this, part.sql, part.stmt, &part.hint);
    RunPrepared(d, lease.get(), &lease, part.stmt, params, result);
    if (part.dml) changes += sqlite3_changes(d);
    return;
  }
  // An insert into a table whose file does not cut its values: the VALUES form runs with its
  // values cut; any other form has the rows it added cut after it ran.
  const std::shared_ptr<const TableCuts> cuts =
      part.shape.valuesForm ? CutsForInsert(part.shape.schema, part.shape.table) : nullptr;
  if (part.shape.valuesForm && !(cuts && cuts->longDefaults)) {
    if (cuts) {
      // Held here, not by the map: a statement prepared for it may forget the map's entries.
      std::shared_ptr<CutStatement>& entry = cutStatements[part.sql];
      if (!entry || entry->cuts != cuts) {
        auto made = std::make_shared<CutStatement>();
        made->cuts = cuts;
        made->sql = SqlCuttingValues(part, *cuts);
        made->boundSql = SqlCuttingValues(part, *cuts, &made->bound);
        entry = std::move(made);
      }
      const std::shared_ptr<CutStatement> cut = entry;
      RunCutInsert(part, *cut, params, result);
    } else {
      detail::StatementLease lease(*this, part.sql, part.stmt, &part.hint);
      RunPrepared(d, lease.get(), &lease, part.stmt, params, result);
    }
    if (part.dml) changes += sqlite3_changes(d);
    return;
  }
  std::vector<InsertedRow> added;
  sqlite3_update_hook(
      d,
      [](void* arg, int op, const char* schema, const char* table, sqlite3_int64 rowid) {
        if (op == SQLITE_INSERT) static_cast<std::vector<InsertedRow>*>(arg)->push_back({schema, table, rowid});
      },
      &added);
  try {
    detail::StatementLease lease(*this, part.sql, part.stmt, &part.hint);
    RunPrepared(d, lease.get(), &lease, part.stmt, params, result);
    if (part.dml) changes += sqlite3_changes(d);
  } catch (...) {
    sqlite3_update_hook(d, nullptr, nullptr);
    throw;
  }
  sqlite3_update_hook(d, nullptr, nullptr);
  CutInsertedRows(added);
}

void Connection::Impl::RunCutInsert(const detail::ScriptPlan::Part& part, CutStatement& cut,
                                    const detail::ParamSource& params, detail::Result* result) {
  sqlite3* d = Db();
  if (cut.bound.empty()) {
    detail::StatementLease lease(*this, cut.sql, part.stmt, &cut.sqlHint);
    RunPrepared(d, lease.get(), &lease, part.stmt, params, result);
    return;
  }
  if (cut.names.empty() && cut.boundOf.empty()) {
    // The parameters once, as SQLite numbers them: both texts name the same ones in the same
    // order (a cut only wraps a value). Should they not, or should a parameter cut as it is
    // bound be missing, the values are cut in the text.
    std::vector<std::string> names, boundNames;
    for (const std::string* sql : {&cut.sql, &cut.boundSql}) {
      detail::StatementLease lease(*this, *sql, part.stmt);
      std::vector<std::string>& out = sql == &cut.sql ? names : boundNames;
      const int count = sqlite3_bind_parameter_count(lease.get());
      for (int i = 1; i <= count; ++i) out.emplace_back(ParamName(lease.get(), i, part.stmt));
    }
    std::vector<int> boundOf(names.size(), -1);
    size_t found = 0;
    for (size_t i = 0; i < names.size(); ++i) {
      for (size_t b = 0; b < cut.bound.size(); ++b) {
        if (cut.bound[b].param == names[i]) {
          boundOf[i] = static_cast<int>(b);
          ++found;
        }
      }
    }
    if (names != boundNames || found != cut.bound.size()) {
      cut.bound.clear();
      RunCutInsert(part, cut, params, result);
      return;
    }
    cut.names = std::move(names);
    cut.boundOf = std::move(boundOf);
  }
  // The values asked for in the statement's order, as a binding asks for them.
  std::vector<const Value*> values(cut.names.size());
  bool boundable = true;
  for (size_t i = 0; i < values.size(); ++i) {
    values[i] = &ParamValue(params, cut.names[i], part.stmt);
    if (cut.boundOf[i] >= 0 && !values[i]->IsNull() && values[i]->kind != Value::Kind::Text) boundable = false;
  }
  detail::StatementLease lease(*this, boundable ? cut.boundSql : cut.sql, part.stmt,
                               boundable ? &cut.boundSqlHint : &cut.sqlHint);
  sqlite3_stmt* st = lease.get();
  for (size_t i = 0; i < values.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    const Value& v = *values[i];
    if (boundable && cut.boundOf[i] >= 0 && v.kind == Value::Kind::Text) {
      // The text stays as it is until the statement is reset: bound without a copy.
      const size_t length = CutLength(v.text, cut.bound[static_cast<size_t>(cut.boundOf[i])].cut);
      sqlite3_bind_text(st, index, v.text.data(), static_cast<int>(length), SQLITE_STATIC);
    } else {
      detail::Bind(st, index, v, false);
    }
  }
  StepRows(d, st, &lease, part.stmt, result);
}

void Connection::Impl::RunOnce(const std::string& stmt, const std::vector<SqlToken>& sig,
                               const detail::ParamSource& params, detail::Result* result, int64_t& changes) {
  sqlite3* d = Db();
  if (RunProcedure(stmt, sig)) return;
  if (sig.size() > 2 && sig[0].Is("ALTER") && sig[1].Is("TABLE")) {
    AlterTable(stmt);
    return;
  }

  const std::string sql = TranslateSql(stmt);
  const std::vector<SqlToken> out = Significant(Tokenize(sql));
  const bool createIndex = sig[0].Is("CREATE") && sig.size() > 2 && (sig[1].Is("INDEX") || sig[2].Is("INDEX"));
  if (createIndex) {
    // Re-creating an index replaces it (maintenance runs the index script on existing tables).
    const size_t at = (sig[1].Is("UNIQUE") ? 3 : 2);
    if (at < out.size() && out[at].kind == SqlToken::QuotedName) detail::Exec(d, "DROP INDEX IF EXISTS " + out[at].text);
  }

  detail::StmtPtr st = detail::Prepare(d, sql, stmt);
  RunPrepared(d, st.get(), nullptr, stmt, params, result);
  if (IsDmlWord(sig[0])) changes += sqlite3_changes(d);

  if (sig.size() > 2 && sig[0].Is("CREATE") && sig[1].Is("TABLE")) {
    const size_t at = sig.size() > 5 && sig[2].Is("IF") ? 5 : 2;
    InstallTriggers(sig[at].Name(), true);
  }
}

bool Connection::Impl::RunProcedure(const std::string& stmt, const std::vector<SqlToken>& sig) {
  if (!(sig[0].Is("EXECUTE") || sig[0].Is("EXEC")) || sig.size() <= 2 || !sig[1].Is("PROCEDURE")) return false;
  const std::string proc = detail::Lower(sig[2].Name());
  if (proc != "sp_createindex90" && proc != "sp_createindex") {
    throw DbError("The procedure " + sig[2].Name() + " is not available in \"" + FirstLine(stmt) + "\"");
  }
  std::vector<std::string> args;
  for (size_t i = 4; i < sig.size() && !sig[i].Is(")"); ++i) {
    if (!sig[i].Is(",")) args.push_back(ArgText(sig[i]));
  }
  CreateIndex90(args);
  return true;
}

void Connection::Impl::CreateIndex90(const std::vector<std::string>& args) {
  if (args.size() < 4) throw DbError("sp_CreateIndex90 needs a table, a file, a tag and an expression");
  const std::string& table = args[0];
  const std::vector<std::string> columns = self->TableColumns(table);
  if (columns.empty()) throw DbError("Table \"" + table + "\" does not exist (sp_CreateIndex90)");
  const int options = args.size() > 5 ? std::atoi(args[5].c_str()) : 0;
  const bool unique = options & 1, descending = options & 8;
  std::string exprs;
  std::string part;
  for (size_t i = 0; i <= args[3].size(); ++i) {
    if (i == args[3].size() || args[3][i] == ';') {
      if (!Trimmed(part).empty()) {
        exprs += (exprs.empty() ? "" : ", ") + IndexPart(columns, part, server != nullptr) + (descending ? " DESC" : "");
      }
      part.clear();
    } else {
      part += args[3][i];
    }
  }
  if (exprs.empty()) throw DbError("sp_CreateIndex90: the index expression of " + args[2] + " is empty");
  const std::string condition = args.size() > 4 ? Trimmed(args[4]) : "";
  if (server) {
    // Names on the server are in lower case; an index's name is its table's and its tag's.
    const std::string name = QuoteName(detail::Lower(table + "$" + args[2]));
    std::string sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + name + " ON " +
                      QuoteName(detail::Lower(table)) + " (" + exprs + ")";
    if (!condition.empty()) sql += " WHERE " + TranslateForServer(condition).sql;
    server->session->Exec("DROP INDEX IF EXISTS " + name);
    server->session->Exec(sql);
    return;
  }
  const std::string name = QuoteName(table + "$" + args[2]);
  std::string sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + name + " ON " + QuoteName(table) +
                    " (" + exprs + ")";
  if (!condition.empty()) sql += " WHERE " + TranslateSql(condition);
  sqlite3* d = Db();
  detail::Exec(d, "DROP INDEX IF EXISTS " + name);
  detail::Exec(d, sql);
}

std::vector<detail::AlterClause> detail::AlterClauses(const std::string& stmt) {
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

void Connection::Impl::AlterTable(const std::string& stmt) {
  const std::string table = Significant(Tokenize(stmt))[2].Name();
  if (!self->TableExists(table)) throw DbError("Table \"" + table + "\" does not exist in \"" + FirstLine(stmt) + "\"");
  const std::vector<detail::AlterClause> clauses = detail::AlterClauses(stmt);
  sqlite3* d = Db();
  // Our triggers name columns; drop them while the columns change, then install them afresh.
  for (const char* t : {"$trim_ins", "$trim_upd"}) detail::Exec(d, "DROP TRIGGER IF EXISTS " + QuoteName(table + t));
  for (const detail::AlterClause& clause : clauses) {
    if (clause.verb == detail::AlterClause::Add) {
      const std::string created = TranslateSql("CREATE TABLE x (" + clause.definition + ")");
      const size_t open = created.find('('), close = created.rfind(')');
      detail::Exec(d, "ALTER TABLE " + QuoteName(table) + " ADD COLUMN " + created.substr(open + 1, close - open - 1));
    } else if (clause.verb == detail::AlterClause::Drop) {
      detail::Exec(d, "ALTER TABLE " + QuoteName(table) + " DROP COLUMN " + QuoteName(clause.name));
    } else {
      RebuildColumn(table, clause.name, clause.newName, clause.type);
    }
  }
  InstallTriggers(table, true);
}

void Connection::Impl::RebuildColumn(const std::string& table, const std::string& oldName, const std::string& newName,
                                     const std::string& type) {
  sqlite3* d = Db();
  const std::string q = QuoteName(
      detail::QueryCell(d, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", {Value(table)}).text);
  if (MatchColumn(self->TableColumns(table), oldName).empty()) {
    throw DbError("Table \"" + table + "\" has no column \"" + oldName + "\"");
  }
  detail::Exec(d, "SAVEPOINT qv_rebuild");
  try {
    if (detail::Lower(oldName) != detail::Lower(newName)) {
      detail::Exec(d, "ALTER TABLE " + q + " RENAME COLUMN " + QuoteName(oldName) + " TO " + QuoteName(newName));
    }
    const Cell createSql = detail::QueryCell(d, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                                             {Value(table)});
    const bool autoInc = detail::Lower(createSql.text).find("autoincrement") != std::string::npos;
    std::string defs, names, exprs;
    std::vector<std::string> pk;
    detail::StmtPtr st = detail::Prepare(d, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)");
    detail::Bind(st.get(), 1, Value(table));
    while (detail::Step(d, st.get(), "table_info")) {
      const std::string name = detail::ReadCell(st.get(), 0).text;
      const bool changed = detail::Lower(name) == detail::Lower(newName);
      const std::string decl = changed ? type : detail::ReadCell(st.get(), 1).text;
      std::string def = QuoteName(name) + " " + TranslateColumnType(decl);
      const bool isPk = detail::ReadCell(st.get(), 4).integer > 0;
      if (isPk && autoInc && def.find("PRIMARY KEY") == std::string::npos) def += " PRIMARY KEY AUTOINCREMENT";
      else if (isPk) pk.push_back(QuoteName(name));
      if (detail::ReadCell(st.get(), 2).integer) def += " NOT NULL";
      const Cell dflt = detail::ReadCell(st.get(), 3);
      if (!dflt.IsNull()) def += " DEFAULT " + dflt.text;
      defs += (defs.empty() ? "" : ", ") + def;
      names += (names.empty() ? "" : ", ") + QuoteName(name);
      std::string expr = QuoteName(name);
      if (changed) {
        int width = 0;
        const ColumnKind kind = detail::KindOfDeclaredType(TranslateColumnType(type), &width);
        if (kind == ColumnKind::Date) expr = "substr(" + expr + ", 1, 10)";
        if (kind == ColumnKind::TimeStamp)
          expr = "CASE WHEN length(" + expr + ") = 10 THEN " + expr + " || ' 00:00:00' ELSE " + expr + " END";
        if (kind == ColumnKind::Char && width > 0) expr = "rtrim(substr(" + expr + ", 1, " + std::to_string(width) + "))";
      }
      exprs += (exprs.empty() ? "" : ", ") + expr;
    }
    if (!pk.empty() && !autoInc) {
      std::string list;
      for (const std::string& p : pk) list += (list.empty() ? "" : ", ") + p;
      defs += ", PRIMARY KEY (" + list + ")";
    }
    std::vector<std::string> indexes;
    {
      detail::StmtPtr ix = detail::Prepare(
          d, "SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name = ?1 COLLATE NOCASE");
      detail::Bind(ix.get(), 1, Value(table));
      while (detail::Step(d, ix.get(), "indexes")) indexes.push_back(detail::ReadCell(ix.get(), 0).text);
    }
    const std::string tmp = QuoteName(table + "$rebuild");
    detail::Exec(d, "CREATE TABLE " + tmp + " (" + defs + ")");
    detail::Exec(d, "INSERT INTO " + tmp + " (rowid, " + names + ") SELECT rowid, " + exprs + " FROM " + q);
    detail::Exec(d, "DROP TABLE " + q);
    detail::Exec(d, "ALTER TABLE " + tmp + " RENAME TO " + q);
    for (const std::string& ix : indexes) detail::Exec(d, ix);
    detail::Exec(d, "RELEASE qv_rebuild");
  } catch (...) {
    sqlite3_exec(d, "ROLLBACK TO qv_rebuild; RELEASE qv_rebuild", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace db
