// What the table component reads and writes in the files: records by their number, an index's
// order, the AutoInc column.
#include "platform/db/Errors.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/sqlite/SqliteEngine.h"

namespace db::detail {
namespace {

// The terms of CREATE INDEX ... ON t ( a, b DESC, upper(c) ) [WHERE condition]; the condition goes to *where.
std::vector<std::string> TermsOfCreateIndex(const std::string& createSql, std::string* where) {
  const std::vector<SqlToken> sig = Significant(Tokenize(createSql));
  size_t i = 0;
  while (i < sig.size() && !sig[i].Is("ON")) ++i;
  i += 2;  // ON name
  std::vector<std::string> terms;
  if (i >= sig.size() || !sig[i].Is("(")) return terms;
  std::string cur;
  int depth = 0;
  for (++i; i < sig.size(); ++i) {
    if (sig[i].Is("(")) ++depth;
    if (sig[i].Is(")") && depth-- == 0) {
      for (size_t k = i + 1; k < sig.size(); ++k) *where += (k == i + 1 ? "" : " ") + sig[k].text;
      if (!where->empty()) *where = "(" + where->substr(where->find(' ') + 1) + ")";  // drop WHERE
      break;
    }
    if (depth == 0 && sig[i].Is(",")) {
      terms.push_back(cur);
      cur.clear();
      continue;
    }
    cur += (cur.empty() || sig[i].Is("(") || sig[i].Is(")") || sig[i].Is(",") || cur.back() == '(' ? "" : " ") + sig[i].text;
  }
  if (!cur.empty()) terms.push_back(cur);
  return terms;
}

}  // namespace

void SqliteEngine::TableOpened(const std::string& schema, const std::string& table) {
  // The cuts of an attached file's table are made by the file's own connections; they fire for
  // writes through this one all the same.
  if (schema != "main") return;
  try {
    InstallTriggers(table, false);
  } catch (const DbError&) {
    // Another connection is writing; the triggers come with the next open or DDL.
  }
}

std::string SqliteEngine::AutoIncColumn(const std::string& schema, const std::string& table) {
  const Cell create = QueryCell(Db(),
                                "SELECT sql FROM " + QuoteName(schema) +
                                    ".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                                {Value(table)});
  if (Lower(create.text).find("autoincrement") == std::string::npos) return "";
  const Cell pk = QueryCell(Db(), "SELECT name FROM pragma_table_info(?1) WHERE pk = 1", {Value(table)});
  return pk.IsNull() ? "" : Lower(pk.text);
}

std::optional<std::vector<std::string>> SqliteEngine::IndexTerms(const std::string& schema, const std::string& table,
                                                                 const std::string& index, std::string* where) {
  const Cell sql = QueryCell(Db(),
                             "SELECT sql FROM " + QuoteName(schema) +
                                 ".sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name = ?1 "
                                 "COLLATE NOCASE AND (name = ?2 COLLATE NOCASE OR name = ?3 COLLATE NOCASE)",
                             {Value(table), Value(table + "$" + index), Value(index)});
  if (sql.IsNull()) return std::nullopt;
  return TermsOfCreateIndex(sql.text, where);
}

ColumnSetPtr SqliteEngine::ReadRecords(const std::string& sql, const std::vector<Value>& binds,
                                       std::vector<int64_t>& rowids, Rows& rows, const ColumnSetPtr&) {
  // A detail reads its rows at every move of its master: the statement is kept prepared.
  sqlite3* d = Db();
  StatementLease st(*this, sql);
  for (size_t i = 0; i < binds.size(); ++i) Bind(st.get(), static_cast<int>(i + 1), binds[i]);
  const size_t width = static_cast<size_t>(std::max(0, sqlite3_column_count(st.get()) - 1));
  while (Step(d, st.get(), sql)) {
    rowids.push_back(sqlite3_column_int64(st.get(), 0));
    ReadRow(st.get(), rows.AddRow(width), 1);
  }
  return st.Columns(1);
}

Row SqliteEngine::ReadRecord(const std::string& sql, int64_t rowid) {
  sqlite3* d = Db();
  StatementLease st(*this, sql);
  Bind(st.get(), 1, Value(rowid));
  Row row;
  if (Step(d, st.get(), sql)) ReadRow(st.get(), row);
  return row;
}

Cell SqliteEngine::ReadValue(const std::string& sql, const std::vector<Value>& binds) {
  return QueryCell(Db(), sql, binds);
}

void SqliteEngine::WriteByRowid(const std::string& sql, int64_t rowid) {
  sqlite3* d = Db();
  StmtPtr st = PrepareStatement(sql);
  Bind(st.get(), 1, Value(rowid));
  Step(d, st.get(), sql);
}

Row SqliteEngine::EditRecord(const std::string& table, const std::string& readSql, int64_t rowid, bool lock) {
  if (lock) TakeRecordLock(table, rowid);
  return ReadRecord(readSql, rowid);
}

int64_t SqliteEngine::WriteRecord(const std::string& sql, std::span<const Cell* const> cells, const std::string& table,
                                  int64_t rowid, int64_t releaseRowid, Row*) {
  sqlite3* d = Db();
  {
    StatementLease st(*this, sql);
    int k = 1;
    for (const Cell* cell : cells) BindCell(st.get(), k++, *cell);
    if (rowid != 0) Bind(st.get(), k, Value(rowid));
    Step(d, st.get(), sql);
    if (rowid == 0) rowid = sqlite3_last_insert_rowid(d);
  }
  if (releaseRowid != 0) ReleaseRecordLock(table, releaseRowid);
  return rowid;
}

}  // namespace db::detail
