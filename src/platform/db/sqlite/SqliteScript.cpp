// Running statements and scripts in the files: dialect translation, parameters, and the DDL
// SQLite lacks.
#include <algorithm>

#include "platform/db/CacheLimit.h"
#include "platform/db/Errors.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/sqlite/SqliteEngine.h"

namespace db::detail {
namespace {

bool IsDmlWord(const SqlToken& t) { return t.Is("INSERT") || t.Is("UPDATE") || t.Is("DELETE") || t.Is("REPLACE"); }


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

const Value& ParamValue(const ParamSource& params, std::string_view name, const std::string& stmt) {
  const Value* v = params ? params(name) : nullptr;
  if (!v) throw DbError("Parameter '" + std::string(name) + "' not set in \"" + FirstLine(stmt) + "\"");
  return *v;
}

void BindParams(sqlite3_stmt* st, const std::string& stmt, const ParamSource& params, bool copy) {
  const int count = sqlite3_bind_parameter_count(st);
  for (int i = 1; i <= count; ++i) Bind(st, i, ParamValue(params, ParamName(st, i, stmt), stmt), copy);
}

// Runs the bound statement to its end and reads its rows into result (when it returns columns
// and a result is wanted).
void StepRows(sqlite3* d, sqlite3_stmt* st, StatementLease* lease, const std::string& stmt,
              Result* result) {
  // The columns are read after the first step: a statement SQLite re-prepared for a changed
  // schema has its new columns by then.
  bool row = Step(d, st, stmt);
  const int columns = sqlite3_column_count(st);
  const bool keepRows = columns > 0 && result;
  if (keepRows) {
    result->columns = lease ? lease->Columns() : DescribeResult(st);
    result->rows.clear();
  }
  while (row) {
    if (keepRows) {
      result->rows.emplace_back();
      ReadRow(st, result->rows.back());
    }
    row = Step(d, st, stmt);
  }
}

void RunPrepared(sqlite3* d, sqlite3_stmt* st, StatementLease* lease, const std::string& stmt,
                 const ParamSource& params, Result* result) {
  BindParams(st, stmt, params, false);
  StepRows(d, st, lease, stmt, result);
}

// The length of text as the cut of its column writes it: SQLite's substr(text, 1, width), which
// counts characters (a lead byte with the continuation bytes after it) and ends at a NUL, then
// for a Char column without the trailing blanks (rtrim).
size_t CutLength(std::string_view text, const ColumnCut& cut) {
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

std::shared_ptr<const ScriptPlan> SqliteEngine::PlanOf(const std::string& script) {
  auto found = scripts.find(script);
  if (found != scripts.end()) return found->second;
  const std::vector<std::string> statements = SplitStatements(script);
  if (statements.empty()) throw DbError("The statement is empty");
  auto plan = std::make_shared<ScriptPlan>();
  for (const std::string& stmt : statements) {
    const std::vector<SqlToken> sig = Significant(Tokenize(stmt));
    if (sig.empty()) continue;
    ScriptPlan::Part part;
    part.stmt = stmt;
    part.kept = KeptKind(sig[0]);
    // A savepoint is set or released around a change without touching the schema; rolling back
    // to one may undo a schema change, so that still forgets the kept statements.
    part.keepsSchema = sig[0].Is("SAVEPOINT") || sig[0].Is("RELEASE");
    part.dml = IsDmlWord(sig[0]);
    part.query = sig[0].Is("SELECT") || sig[0].Is("WITH");
    if (part.kept) part.sql = TranslateSql(stmt);
    if (part.kept && !sig[0].Is("SELECT")) part.shape = ShapeOfInsert(part.sql);
    plan->parts.push_back(std::move(part));
  }
  if (scripts.size() >= CacheLimit(kMostPlans)) scripts.clear();
  return scripts.emplace(script, std::move(plan)).first->second;
}

int64_t SqliteEngine::RunPlan(const ScriptPlan& plan, const ParamSource& params,
                                   Result* result) {
  Db();
  int64_t changes = 0;
  for (const ScriptPlan::Part& part : plan.parts) RunPart(part, params, result, changes);
  return changes;
}

int64_t SqliteEngine::Run(const Script& script, const ParamSource& params, Result* result, bool) {
  return RunPlan(static_cast<const ScriptPlan&>(script), params, result);
}

std::unique_ptr<Cursor> SqliteEngine::OpenCursor(const Script& script, const ParamSource& params, Row& firstRow,
                                                 bool* hasRow) {
  const ScriptPlan& plan = static_cast<const ScriptPlan&>(script);
  sqlite3* d = Db();
  if (plan.parts.empty() || !plan.parts.back().query)
    throw DbError("Only a query can be read forward: \"" +
                  FirstLine(plan.parts.empty() ? std::string() : plan.parts.back().stmt) + "\"");
  int64_t changes = 0;
  for (size_t i = 0; i + 1 < plan.parts.size(); ++i) RunPart(plan.parts[i], params, nullptr, changes);
  const ScriptPlan::Part& last = plan.parts.back();
  // The statement is the cursor's own, not a kept one: it stays open while the rows are read,
  // and its connection may run (and forget) other statements meanwhile.
  auto cursor = std::make_unique<SqliteCursor>();
  if (auto spare = cursorStatements.find(last.sql); spare != cursorStatements.end()) {
    cursor->stmt = std::move(spare->second.stmt);
    cursor->description = std::move(spare->second.description);
    cursorStatements.erase(spare);
  } else {
    cursor->stmt = PrepareStatement(last.sql, last.stmt);
  }
  cursor->sql = last.sql;
  cursor->generation = c.generation;
  cursor->db = d;
  cursor->shownSql = last.stmt;
  // The cursor's statement is read after this returns, when the caller may have changed the
  // values: SQLite keeps copies.
  BindParams(cursor->stmt.get(), last.stmt, params, true);
  *hasRow = Step(d, cursor->stmt.get(), last.stmt);
  cursor->columns = cursor->description.Of(cursor->stmt.get());
  if (*hasRow) ReadRow(cursor->stmt.get(), firstRow);
  return cursor;
}

bool SqliteCursor::Next(Rows& rows) {
  if (!Step(db, stmt.get(), shownSql)) return false;
  ReadRow(stmt.get(), rows[0]);
  return true;
}

void SqliteEngine::EndCursor(Cursor& ended) {
  auto* cursor = dynamic_cast<SqliteCursor*>(&ended);
  if (!cursor || !cursor->stmt || cursor->generation != c.generation || cursorStatements.size() >= CacheLimit(32)) {
    return;
  }
  sqlite3_reset(cursor->stmt.get());
  sqlite3_clear_bindings(cursor->stmt.get());
  KeptStatement& spare = cursorStatements[cursor->sql];
  spare.stmt = std::move(cursor->stmt);
  spare.description = std::move(cursor->description);
}

void SqliteEngine::RunPart(const ScriptPlan::Part& part, const ParamSource& params,
                               Result* result, int64_t& changes) {
  sqlite3* d = Db();
  if (!part.kept) {
    // The schema may change: no statement is kept across it.
    if (!part.keepsSchema) ForgetStatements();
    RunOnce(part.stmt, Significant(Tokenize(part.stmt)), params, result, changes);
    return;
  }
  if (!part.shape.insert) {
    StatementLease lease(*this, part.sql, part.stmt, &part.hint);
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
      StatementLease lease(*this, part.sql, part.stmt, &part.hint);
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
    StatementLease lease(*this, part.sql, part.stmt, &part.hint);
    RunPrepared(d, lease.get(), &lease, part.stmt, params, result);
    if (part.dml) changes += sqlite3_changes(d);
  } catch (...) {
    sqlite3_update_hook(d, nullptr, nullptr);
    throw;
  }
  sqlite3_update_hook(d, nullptr, nullptr);
  CutInsertedRows(added);
}

void SqliteEngine::RunCutInsert(const ScriptPlan::Part& part, CutStatement& cut,
                                    const ParamSource& params, Result* result) {
  sqlite3* d = Db();
  if (cut.bound.empty()) {
    StatementLease lease(*this, cut.sql, part.stmt, &cut.sqlHint);
    RunPrepared(d, lease.get(), &lease, part.stmt, params, result);
    return;
  }
  if (cut.names.empty() && cut.boundOf.empty()) {
    // The parameters once, as SQLite numbers them: both texts name the same ones in the same
    // order (a cut only wraps a value). Should they not, or should a parameter cut as it is
    // bound be missing, the values are cut in the text.
    std::vector<std::string> names, boundNames;
    for (const std::string* sql : {&cut.sql, &cut.boundSql}) {
      StatementLease lease(*this, *sql, part.stmt);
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
  StatementLease lease(*this, boundable ? cut.boundSql : cut.sql, part.stmt,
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
      Bind(st, index, v, false);
    }
  }
  StepRows(d, st, &lease, part.stmt, result);
}

void SqliteEngine::RunOnce(const std::string& stmt, const std::vector<SqlToken>& sig,
                               const ParamSource& params, Result* result, int64_t& changes) {
  sqlite3* d = Db();
  if (RunProcedure(*this, stmt, sig)) return;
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
    if (at < out.size() && out[at].kind == SqlToken::QuotedName) Exec(d, "DROP INDEX IF EXISTS " + out[at].text);
  }

  StmtPtr st = Prepare(d, sql, stmt);
  RunPrepared(d, st.get(), nullptr, stmt, params, result);
  if (IsDmlWord(sig[0])) changes += sqlite3_changes(d);

  if (sig.size() > 2 && sig[0].Is("CREATE") && sig[1].Is("TABLE")) {
    const size_t at = sig.size() > 5 && sig[2].Is("IF") ? 5 : 2;
    InstallTriggers(sig[at].Name(), true);
  }
}

void SqliteEngine::AlterTable(const std::string& stmt) {
  const std::string table = Significant(Tokenize(stmt))[2].Name();
  if (SchemaOf(table).empty()) throw DbError("Table \"" + table + "\" does not exist in \"" + FirstLine(stmt) + "\"");
  const std::vector<AlterClause> clauses = AlterClauses(stmt);
  sqlite3* d = Db();
  // Our triggers name columns; drop them while the columns change, then install them afresh.
  for (const char* t : {"$trim_ins", "$trim_upd"}) Exec(d, "DROP TRIGGER IF EXISTS " + QuoteName(table + t));
  for (const AlterClause& clause : clauses) {
    if (clause.verb == AlterClause::Add) {
      const std::string created = TranslateSql("CREATE TABLE x (" + clause.definition + ")");
      const size_t open = created.find('('), close = created.rfind(')');
      Exec(d, "ALTER TABLE " + QuoteName(table) + " ADD COLUMN " + created.substr(open + 1, close - open - 1));
    } else if (clause.verb == AlterClause::Drop) {
      Exec(d, "ALTER TABLE " + QuoteName(table) + " DROP COLUMN " + QuoteName(clause.name));
    } else {
      RebuildColumn(table, clause.name, clause.newName, clause.type);
    }
  }
  InstallTriggers(table, true);
}

void SqliteEngine::RebuildColumn(const std::string& table, const std::string& oldName, const std::string& newName,
                                     const std::string& type) {
  sqlite3* d = Db();
  const std::string q = QuoteName(
      QueryCell(d, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", {Value(table)}).text);
  if (MatchColumn(TableColumns(table), oldName).empty()) {
    throw DbError("Table \"" + table + "\" has no column \"" + oldName + "\"");
  }
  Exec(d, "SAVEPOINT qv_rebuild");
  try {
    if (Lower(oldName) != Lower(newName)) {
      Exec(d, "ALTER TABLE " + q + " RENAME COLUMN " + QuoteName(oldName) + " TO " + QuoteName(newName));
    }
    const Cell createSql = QueryCell(d, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                                             {Value(table)});
    const bool autoInc = Lower(createSql.text).find("autoincrement") != std::string::npos;
    std::string defs, names, exprs;
    std::vector<std::string> pk;
    StmtPtr st = Prepare(d, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)");
    Bind(st.get(), 1, Value(table));
    while (Step(d, st.get(), "table_info")) {
      const std::string name = ReadCell(st.get(), 0).text;
      const bool changed = Lower(name) == Lower(newName);
      const std::string decl = changed ? type : ReadCell(st.get(), 1).text;
      std::string def = QuoteName(name) + " " + TranslateColumnType(decl);
      const bool isPk = ReadCell(st.get(), 4).integer > 0;
      if (isPk && autoInc && def.find("PRIMARY KEY") == std::string::npos) def += " PRIMARY KEY AUTOINCREMENT";
      else if (isPk) pk.push_back(QuoteName(name));
      if (ReadCell(st.get(), 2).integer) def += " NOT NULL";
      const Cell dflt = ReadCell(st.get(), 3);
      if (!dflt.IsNull()) def += " DEFAULT " + dflt.text;
      defs += (defs.empty() ? "" : ", ") + def;
      names += (names.empty() ? "" : ", ") + QuoteName(name);
      std::string expr = QuoteName(name);
      if (changed) {
        int width = 0;
        const ColumnKind kind = KindOfDeclaredType(TranslateColumnType(type), &width);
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
      StmtPtr ix = Prepare(
          d, "SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name = ?1 COLLATE NOCASE");
      Bind(ix.get(), 1, Value(table));
      while (Step(d, ix.get(), "indexes")) indexes.push_back(ReadCell(ix.get(), 0).text);
    }
    const std::string tmp = QuoteName(table + "$rebuild");
    Exec(d, "CREATE TABLE " + tmp + " (" + defs + ")");
    Exec(d, "INSERT INTO " + tmp + " (rowid, " + names + ") SELECT rowid, " + exprs + " FROM " + q);
    Exec(d, "DROP TABLE " + q);
    Exec(d, "ALTER TABLE " + tmp + " RENAME TO " + q);
    for (const std::string& ix : indexes) Exec(d, ix);
    Exec(d, "RELEASE qv_rebuild");
  } catch (...) {
    sqlite3_exec(d, "ROLLBACK TO qv_rebuild; RELEASE qv_rebuild", nullptr, nullptr, nullptr);
    throw;
  }
}

void SqliteEngine::ReplaceIndex(const std::string& table, const std::string& tag, const std::vector<std::string>& exprs,
                                bool unique, bool descending, const std::string& condition) {
  std::string terms;
  for (const std::string& e : exprs) terms += (terms.empty() ? "" : ", ") + e + (descending ? " DESC" : "");
  const std::string name = QuoteName(table + "$" + tag);
  std::string sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + name + " ON " + QuoteName(table) +
                    " (" + terms + ")";
  if (!condition.empty()) sql += " WHERE " + TranslateSql(condition);
  sqlite3* d = Db();
  Exec(d, "DROP INDEX IF EXISTS " + name);
  Exec(d, sql);
}

}  // namespace db::detail
