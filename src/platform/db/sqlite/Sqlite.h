#pragma once
// The layer's own helpers over the SQLite C API, and what the SQLite engine keeps of its
// statements and scripts. Not for callers outside platform/db.
#include <sqlite3.h>

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Engine.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/Value.h"

namespace db::detail {

struct StmtDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;
struct DbDeleter {
  void operator()(sqlite3* d) const { sqlite3_close_v2(d); }
};
using DbPtr = std::unique_ptr<sqlite3, DbDeleter>;

// Raises the error of rc: a lock conflict (busy database, locked record) or DbError with SQLite's
// message and the first line of the statement.
[[noreturn]] void Throw(sqlite3* db, int rc, const std::string& sql);
StmtPtr Prepare(sqlite3* db, const std::string& sql, const std::string& shownSql = "");
bool Step(sqlite3* db, sqlite3_stmt* st, const std::string& shownSql);  // true: a row is ready
// Runs SQLite SQL (already translated) without parameters.
void Exec(sqlite3* db, const std::string& sql);
// Runs a one-value query; a NULL Cell when there is no row.
Cell QueryCell(sqlite3* db, const std::string& sql, const std::vector<Value>& binds = {});

// copy false: SQLite reads a text where it is, which stays unchanged until the statement is
// reset or bound again.
void Bind(sqlite3_stmt* st, int index, const Value& v, bool copy = true);
// A text or blob is read where the cell keeps it, not copied: the cell stays unchanged until the
// statement is reset or its bindings are cleared.
void BindCell(sqlite3_stmt* st, int index, const Cell& c);
Cell ReadCell(sqlite3_stmt* st, int index);
// Columns of a result, names made unique with "_1", "_2" ... (first result column index: from).
ColumnSetPtr DescribeResult(sqlite3_stmt* st, int from = 0);

// The columns of a statement's result as last described (DescribeResult), kept with the
// statement: a statement run for every claim describes its columns once.
struct ResultDescription {
  ColumnSetPtr columns;
  int describedFrom = -1;       // the first column described; -1: not described
  int reprepares = -1;          // SQLite's re-prepare count when they were described
  // The columns of st's result from column `from` on, described again only when another first
  // column is asked for or SQLite re-prepared st since. Valid after the first step.
  const ColumnSetPtr& Of(sqlite3_stmt* st, int from = 0);
};

// A statement its connection keeps prepared for the SQL text it was prepared from, so that a
// statement run again (for every claim, every row) is not compiled again.
struct KeptStatement {
  StmtPtr stmt;
  bool busy = false;            // being run: a second use of the same text prepares its own
  ResultDescription description;
};

// Where a statement of the connection's kept statements was last found for one SQL text, so
// that a statement run for every claim is not looked up by its text each time. Valid while the
// connection's keptSerial is the one noted: that changes whenever kept statements are dropped,
// and no two connections ever share a value.
struct KeptHint {
  uint64_t serial = 0;
  KeptStatement* statement = nullptr;
};

// Reads the current row of st into row (resized to the column count, cells reused).
void ReadRow(sqlite3_stmt* st, Row& row, int from = 0);
// Reads it into the cells of a row of a result (Rows): as many columns as the row has cells,
// those beyond the statement's columns made NULL.
void ReadRow(sqlite3_stmt* st, std::span<Cell> row, int from = 0);

// The cuts of a table's columns, in column order (none for a table without such columns).
std::vector<ColumnCut> ColumnCutsOf(sqlite3* db, const std::string& schema, const std::string& table);
// The cuts as SQL over a row's columns: sets, "C" = <C cut>, ... for an UPDATE; differs, true when
// a value of the row (its columns read as prefix + "C") differs from its cut.
struct CutText {
  std::string sets, differs;
};
CutText CutTextOf(const std::vector<ColumnCut>& cuts, const std::string& prefix = "");

// What an INSERT statement (SQLite text) writes: the table it names and, for the VALUES form, the
// place of each value in the text and the column it fills (its place in the column list, or in
// the table's own order when the statement lists none).
struct InsertShape {
  struct Value {
    size_t at = 0, size = 0;
    size_t column = 0;
  };
  bool insert = false;      // the statement inserts rows (INSERT, REPLACE, WITH ... INSERT)
  bool valuesForm = false;  // INSERT INTO table [(columns)] VALUES (...)[, (...)]: values is filled
  std::string schema, table;
  std::vector<std::string> columns;
  std::vector<Value> values;
};
InsertShape ShapeOfInsert(const std::string& sql);

// How a script of the dialect runs: its statements, each with its SQLite text when it is kept
// prepared. It depends on the text alone, so a query keeps it for as long as its text stays.
struct ScriptPlan : Script {
  struct Part {
    std::string stmt;   // the statement in the dialect
    bool kept = false;  // reads or changes rows: run from a kept statement (sql); else run once
    bool keepsSchema = false;  // run once, and cannot change the schema: kept statements stay
    bool dml = false;   // changes rows: its changes are counted
    bool query = false; // SELECT or WITH: may be read forward
    std::string sql;    // the SQLite text of a kept statement
    InsertShape shape;  // of a kept statement that inserts rows
    mutable KeptHint hint;  // where the kept statement of sql was last found
  };
  std::vector<Part> parts;
};

}  // namespace db::detail
