// Char(n) and VarChar(n) values cut on insert by the layer itself, for the tables whose file holds
// no insert cut of its own: the program's own folders of tables and databases in memory. A trigger
// run for every inserted row costs a statement journal and a trigger frame per row; cutting the
// values in the statement costs two string functions per value.
#include <algorithm>
#include <unordered_map>

#include "platform/db/Errors.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/sqlite/SqliteEngine.h"

namespace db::detail {

std::vector<ColumnCut> ColumnCutsOf(sqlite3* db, const std::string& schema, const std::string& table) {
  std::vector<ColumnCut> cuts;
  StmtPtr st = Prepare(db, "SELECT name, type FROM pragma_table_info(?1, ?2)");
  Bind(st.get(), 1, Value(table));
  Bind(st.get(), 2, Value(schema));
  while (Step(db, st.get(), "table_info")) {
    int width = 0;
    const ColumnKind kind = KindOfDeclaredType(ReadCell(st.get(), 1).text, &width);
    if ((kind != ColumnKind::Char && kind != ColumnKind::VarChar) || width <= 0) continue;
    cuts.push_back({ReadCell(st.get(), 0).text, kind == ColumnKind::Char, width});
  }
  return cuts;
}

std::string CutExpression(const std::string& expr, const ColumnCut& cut) {
  const std::string cutToWidth = "substr(" + expr + ", 1, " + std::to_string(cut.width) + ")";
  return cut.blankTrimmed ? "rtrim(" + cutToWidth + ")" : cutToWidth;
}

const ColumnCut* FindCut(const std::vector<ColumnCut>& cuts, const std::string& name) {
  auto cut = std::find_if(cuts.begin(), cuts.end(), [&](const ColumnCut& c) { return SameName(c.name, name); });
  return cut == cuts.end() ? nullptr : &*cut;
}

CutText CutTextOf(const std::vector<ColumnCut>& cuts, const std::string& prefix) {
  CutText text;
  for (const ColumnCut& cut : cuts) {
    const std::string c = QuoteName(cut.name);
    text.sets += (text.sets.empty() ? "" : ", ") + c + " = " + CutExpression(c, cut);
    text.differs += (text.differs.empty() ? "" : " OR ") + ("(" + prefix + c + " COLLATE BINARY) IS NOT ") +
                    CutExpression(prefix + c, cut);
  }
  return text;
}

namespace {

bool IsName(const SqlToken& t) {
  return t.kind == SqlToken::Word || t.kind == SqlToken::QuotedName || t.kind == SqlToken::Bracket;
}

}  // namespace

InsertShape ShapeOfInsert(const std::string& sql) {
  InsertShape shape;
  // The significant tokens with the byte range each covers in sql.
  struct Placed {
    SqlToken token;
    size_t begin, end;
  };
  std::vector<Placed> sig;
  size_t at = 0;
  for (SqlToken& t : Tokenize(sql)) {
    const size_t size = t.text.size();
    if (t.kind != SqlToken::Space && t.kind != SqlToken::Comment) sig.push_back({std::move(t), at, at + size});
    at += size;
  }
  for (size_t k = 0; k + 1 < sig.size(); ++k) {
    const bool insertWord = sig[k].token.Is("INSERT") || sig[k].token.Is("REPLACE");
    if (insertWord && (sig[k + 1].token.Is("INTO") || sig[k + 1].token.Is("OR"))) shape.insert = true;
  }
  if (!shape.insert || sig.empty()) return shape;
  // INSERT [OR conflict] INTO [schema.]table [AS alias] [(columns)] VALUES (...)[, (...)] ...
  size_t i = 0;
  auto is = [&](const char* word) { return i < sig.size() && sig[i].token.Is(word); };
  if (is("REPLACE")) {
    ++i;
  } else if (is("INSERT")) {
    ++i;
    if (is("OR")) i += 2;
  } else {
    return shape;  // WITH ... INSERT: not taken apart
  }
  if (!is("INTO")) return shape;
  ++i;
  if (i >= sig.size() || !IsName(sig[i].token)) return shape;
  shape.table = sig[i++].token.Name();
  if (is(".") && i + 1 < sig.size() && IsName(sig[i + 1].token)) {
    shape.schema = shape.table;
    shape.table = sig[i + 1].token.Name();
    i += 2;
  }
  if (is("AS")) i += 2;
  if (is("(")) {
    for (++i; i < sig.size() && !is(")"); ++i) {
      if (!is(",")) shape.columns.push_back(sig[i].token.Name());
    }
    if (!is(")")) return shape;
    ++i;
  }
  if (!is("VALUES")) return shape;
  ++i;
  std::vector<InsertShape::Value> values;
  while (is("(")) {
    ++i;
    size_t column = 0, first = i;
    int depth = 0;
    for (; i < sig.size(); ++i) {
      if (sig[i].token.Is("(")) ++depth;
      if (depth == 0 && (sig[i].token.Is(",") || sig[i].token.Is(")"))) {
        if (first == i) return shape;  // an empty value: not ours to read
        values.push_back({sig[first].begin, sig[i - 1].end - sig[first].begin, column++});
        first = i + 1;
        if (sig[i].token.Is(")")) break;
      }
      if (sig[i].token.Is(")")) --depth;
    }
    if (i >= sig.size()) return shape;
    ++i;  // past the tuple's ")"
    if (!is(",")) break;
    ++i;
  }
  if (values.empty()) return shape;
  shape.values = std::move(values);
  shape.valuesForm = true;
  return shape;
}


std::shared_ptr<const TableCuts> SqliteEngine::InsertCutsOf(const std::string& schema,
                                                                                 const std::string& table) {
  sqlite3* d = Db();
  // The schemas SQLite looks in for a name without one: the connection's temporary tables (a
  // private copy), its own file, then the attached files in order.
  std::vector<std::string> schemas;
  if (!schema.empty()) {
    schemas.push_back(schema);
  } else {
    schemas = {"temp", "main"};
    schemas.insert(schemas.end(), attached.begin(), attached.end());
  }
  for (const std::string& s : schemas) {
    const std::string master = QuoteName(s) + ".sqlite_master";
    const Cell stored =
        detail::QueryCell(d, "SELECT name FROM " + master + " WHERE type = 'table' AND name = ?1 COLLATE NOCASE", {Value(table)});
    if (stored.IsNull()) continue;
    auto cuts = std::make_shared<TableCuts>();
    cuts->schema = s;
    cuts->version = SchemaVersion(s);
    // A file that cuts inserts itself (the practice database, for other programs' writes) is left to it.
    const bool fileCuts = !detail::QueryCell(d, "SELECT 1 FROM " + master + " WHERE type = 'trigger' AND name = ?1",
                                             {Value(stored.text + "$trim_ins")})
                               .IsNull();
    if (!fileCuts) cuts->columns = detail::ColumnCutsOf(d, s, stored.text);
    cuts->table = stored.text;
    if (!cuts->columns.empty()) {
      detail::StmtPtr st = detail::Prepare(d, "SELECT name, dflt_value FROM pragma_table_info(?1, ?2)");
      detail::Bind(st.get(), 1, Value(stored.text));
      detail::Bind(st.get(), 2, Value(s));
      std::vector<std::pair<std::string, std::string>> defaults;
      while (detail::Step(d, st.get(), "table_info")) {
        cuts->names.push_back(detail::ReadCell(st.get(), 0).text);
        const Cell dflt = detail::ReadCell(st.get(), 1);
        if (!dflt.IsNull()) defaults.emplace_back(detail::Lower(cuts->names.back()), dflt.text);
      }
      // A default longer than its column: a statement that leaves the column out has its rows
      // cut after it ran.
      for (const auto& [name, dflt] : defaults) {
        if (const detail::ColumnCut* c = detail::FindCut(cuts->columns, name)) {
          const std::string check = "SELECT ((" + dflt + ") COLLATE BINARY) IS NOT " + detail::CutExpression("(" + dflt + ")", *c);
          if (detail::QueryCell(d, check).integer != 0) cuts->longDefaults = true;
        }
      }
    }
    return cuts;
  }
  return nullptr;
}

int64_t SqliteEngine::SchemaVersion(const std::string& schema) {
  sqlite3* d = Db();
  detail::StmtPtr& st = schemaVersions[schema];
  const std::string sql = "PRAGMA " + QuoteName(schema) + ".schema_version";
  if (!st) st = detail::Prepare(d, sql);
  detail::Step(d, st.get(), sql);
  const int64_t version = sqlite3_column_int64(st.get(), 0);
  sqlite3_reset(st.get());
  return version;
}

std::shared_ptr<const TableCuts> SqliteEngine::CutsForInsert(const std::string& schema,
                                                                                  const std::string& table) {
  const std::string key = detail::Lower(schema) + "." + detail::Lower(table);
  const bool inTransaction = !sqlite3_get_autocommit(Db());
  auto it = insertCuts.find(key);
  // Another connection may have changed the table since: the cuts are read again when its
  // schema moved on. Within a transaction it cannot move.
  if (it != insertCuts.end() && !(inTransaction && it->second.checkedIn == transactionSerial) &&
      it->second.cuts->version != SchemaVersion(it->second.cuts->schema)) {
    insertCuts.erase(it);
    it = insertCuts.end();
  }
  if (it == insertCuts.end()) {
    std::shared_ptr<const TableCuts> cuts = InsertCutsOf(schema, table);
    // A table not found is looked for again next time: it may be made meanwhile.
    if (!cuts) return nullptr;
    it = insertCuts.emplace(key, KnownCuts{std::move(cuts)}).first;
  }
  it->second.checkedIn = inTransaction ? transactionSerial : 0;
  return it->second.cuts->columns.empty() ? nullptr : it->second.cuts;
}

std::string SqliteEngine::SqlCuttingValues(const detail::ScriptPlan::Part& part, const TableCuts& cuts,
                                               std::vector<BoundCut>* bound) {
  const std::vector<std::string>& columns = part.shape.columns.empty() ? cuts.names : part.shape.columns;
  // How often each :parameter stands in the statement: one named twice cannot be cut for one
  // of its places only.
  std::unordered_map<std::string, int> named;
  if (bound) {
    for (const SqlToken& t : Tokenize(part.sql)) {
      if (t.kind == SqlToken::Param && t.text.size() > 1 && t.text[0] == ':') ++named[t.text];
    }
  }
  std::string sql = part.sql;
  // From the last value back, so the earlier values' places hold.
  for (auto v = part.shape.values.rbegin(); v != part.shape.values.rend(); ++v) {
    if (v->column >= columns.size()) continue;  // more values than columns: SQLite says so
    const detail::ColumnCut* cut = detail::FindCut(cuts.columns, columns[v->column]);
    if (!cut) continue;
    const std::string value = sql.substr(v->at, v->size);
    if (bound && named.count(value) && named[value] == 1) {
      bound->push_back({value.substr(1), *cut});
      continue;
    }
    sql.replace(v->at, v->size, detail::CutExpression(value, *cut));
  }
  return sql;
}

void SqliteEngine::CutInsertedRows(const std::vector<InsertedRow>& rows) {
  sqlite3* d = Db();
  // The rows come table by table, in the order they were added.
  for (size_t from = 0; from < rows.size();) {
    size_t to = from + 1;
    while (to < rows.size() && rows[to].schema == rows[from].schema && rows[to].table == rows[from].table) ++to;
    if (const std::shared_ptr<const TableCuts> cuts = CutsForInsert(rows[from].schema, rows[from].table)) {
      const detail::CutText text = detail::CutTextOf(cuts->columns);
      const std::string sql = "UPDATE " + QuoteName(cuts->schema) + "." + QuoteName(cuts->table) + " SET " +
                              text.sets + " WHERE rowid = ?1 AND (" + text.differs + ")";
      detail::StatementLease lease(*this, sql);
      for (size_t k = from; k < to; ++k) {
        detail::Bind(lease.get(), 1, Value(rows[k].rowid));
        detail::Step(d, lease.get(), sql);
        sqlite3_reset(lease.get());
      }
    }
    from = to;
  }
}

}  // namespace db::detail
