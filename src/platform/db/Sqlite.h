#pragma once
// The layer's own helpers over the SQLite C API (not for callers outside platform/db).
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
#include "platform/db/RemoteServer.h"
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
// Repeated names made unique: the second "Name" becomes "Name_1" (skipping names in use) ...
void GiveUniqueNames(std::vector<Column>& columns);
ColumnKind KindOfDeclaredType(const std::string& decl, int* width);

// Lower-case ASCII, for names compared without case.
std::string Lower(std::string s);
// The parts with sep between them.
std::string Join(const std::vector<std::string>& parts, const std::string& sep);

// strtod as the C locale reads a number (a period for the decimal mark), whatever locale the
// program runs in: SQLite writes REAL values that way, while the desktop sets the user's locale
// (a decimal comma in many countries) at start-up.
double StrToDouble(const char* text, char** end = nullptr);

using ParamSource = std::function<const Value*(std::string_view name)>;
struct Result {
  ColumnSetPtr columns;
  std::vector<Row> rows;
};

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
uint64_t NextKeptSerial();

// The rows of a query read forward one at a time (Query::UniDirectional): the statement stays
// open between rows. generation: the connection's when it was opened; a connection closed and
// opened again since has a new one, and the cursor is no longer read.
struct Cursor {
  StmtPtr stmt;         // none on the database server: the rows were read whole
  std::string sql;      // the statement's SQLite text
  std::vector<Row> rows;  // the rows still to read, on the server
  size_t next = 0;
  ResultDescription description;  // the statement's columns; spared with it (cursorStatements)
  uint64_t generation = 0;
  std::string shownSql;
};

// A stored value as a value to write again (a row's cell copied to a statement).
Value ValueOfCell(const Cell& c);

// Reads the current row of st into row (resized to the column count, cells reused).
void ReadRow(sqlite3_stmt* st, Row& row, int from = 0);
// Reads it into the cells of a row of a result (Rows): as many columns as the row has cells,
// those beyond the statement's columns made NULL.
void ReadRow(sqlite3_stmt* st, std::span<Cell> row, int from = 0);

// The cut of a Char(n) or VarChar(n) column: a value written to it is cut to width characters,
// and a Char value loses its trailing blanks.
struct ColumnCut {
  std::string name;
  bool blankTrimmed = false;
  int width = 0;
};
// The cuts of a table's columns, in column order (none for a table without such columns).
std::vector<ColumnCut> ColumnCutsOf(sqlite3* db, const std::string& schema, const std::string& table);
// expr cut as a value written to the column is.
std::string CutExpression(const std::string& expr, const ColumnCut& cut);
// The cut of the column named name (letter case aside); null when it has none.
const ColumnCut* FindCut(const std::vector<ColumnCut>& cuts, const std::string& name);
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

// A clause of ALTER TABLE t ...: ADD [COLUMN] definition | DROP [COLUMN] name | ALTER [COLUMN]
// name [newName] type. DbError for an incomplete or unknown clause.
struct AlterClause {
  enum Verb { Add, Drop, Change } verb = Add;
  std::string definition;  // Add
  std::string name, newName, type;
};
std::vector<AlterClause> AlterClauses(const std::string& stmt);

// How a script of the dialect runs: its statements, each with its SQLite text when it is kept
// prepared. It depends on the text alone, so a query keeps it for as long as its text stays.
struct ScriptPlan {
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

namespace db::detail {
struct ServerEngine;  // server/ServerEngine.h
}  // namespace db::detail

namespace db {

struct Connection::Impl {
  Connection* self = nullptr;
  detail::DbPtr db;
  int serial = 0;
  std::string host;
  std::string owner;
  bool inTransaction = false;
  uint64_t generation = 0;  // counts the times the connection was closed (or its server session ended)

  // Statements kept prepared (SQLite text -> statement) and the plans of the dialect's
  // scripts (dialect text -> plan). Both are dropped when the connection closes and before
  // the schema is changed through it; SQLite itself re-prepares a kept statement when another
  // connection changed the schema.
  std::unordered_map<std::string, std::unique_ptr<detail::KeptStatement>> kept;
  uint64_t keptSerial = detail::NextKeptSerial();  // changes whenever kept statements are dropped
  // The statements of queries read forward that were read to their end or closed (SQLite text ->
  // statement and its columns), reset: a query read forward again takes its statement from here
  // instead of preparing it anew (a join of many tables takes long to plan) and describing its
  // columns again. Dropped with the kept ones.
  std::unordered_map<std::string, detail::KeptStatement> cursorStatements;
  void KeepCursorStatement(detail::Cursor& cursor);
  // script -> its plan; shared, so that a script run while the plans are forgotten keeps its own.
  std::unordered_map<std::string, std::shared_ptr<const detail::ScriptPlan>> scripts;
  void ForgetStatements();

  sqlite3* Db();  // the open handle; DbError when not connected, or the tables are on the server

  // The practice's tables on the database server: the engine of the connection's session when
  // its path lies in the practice's data and a server is set (no SQLite handle is open then);
  // null otherwise.
  std::unique_ptr<detail::ServerEngine> server;

  // The aliases of the attached files (Attach), in attach order; forgotten at disconnect.
  std::vector<std::string> attached;
  // The schema that holds the table: "main" for the connection's own file, else the alias of the
  // first attached file that has it; "" when none has it.
  std::string SchemaOf(const std::string& table);
  // Runs a script of statements in the dialect; params may be empty (then any :param is an error);
  // the last statement that returns columns fills result. Returns rows affected.
  int64_t RunScript(const std::string& script, const detail::ParamSource& params, detail::Result* result);
  std::shared_ptr<const detail::ScriptPlan> PlanOf(const std::string& script);  // made once, kept
  int64_t RunPlan(const detail::ScriptPlan& plan, const detail::ParamSource& params, detail::Result* result);
  // Runs a script whose last statement is a query and leaves that query open on its first row
  // (none: the cursor is at its end, *hasRow false).
  std::unique_ptr<detail::Cursor> OpenCursor(const detail::ScriptPlan& plan, const detail::ParamSource& params,
                                             Row& firstRow, bool* hasRow);
  void RunPart(const detail::ScriptPlan::Part& part, const detail::ParamSource& params, detail::Result* result,
               int64_t& changes);
  // A statement that is not kept prepared (DDL, procedures and the like); sig: its significant
  // tokens.
  void RunOnce(const std::string& stmt, const std::vector<SqlToken>& sig, const detail::ParamSource& params,
               detail::Result* result, int64_t& changes);

  // DDL the dialect has and SQLite lacks.
  // EXECUTE PROCEDURE sp_CreateIndex90(...): runs it and returns true; false for any other statement.
  bool RunProcedure(const std::string& stmt, const std::vector<SqlToken>& sig);
  void CreateIndex90(const std::vector<std::string>& args);
  void AlterTable(const std::string& stmt);
  void RebuildColumn(const std::string& table, const std::string& oldName, const std::string& newName,
                     const std::string& type);

  // The layer's triggers in the database file: Char(n) and VarChar(n) values cut to their width.
  // They are plain SQL, so the writes of every program that opens the file are cut alike. In the
  // files of the program's own tables (ownTables) only updates are cut by trigger: the program
  // cuts the values it inserts.
  // force: recreate them (after the columns changed); otherwise only a table that lacks them
  // gets them.
  void InstallTriggers(const std::string& table, bool force);
  // On connect, best effort (when another connection is writing, the next connect tries again):
  // the cuts of tables that lack them, and dropped: the lock triggers earlier versions kept in
  // the file (they call a function only this program has, so other programs could not write),
  // and in the files of the program's own tables the insert cuts earlier versions made.
  void InstallAllTriggers();

  // Char(n) values cut on insert by the layer (InsertCuts.cpp), for the tables whose file has
  // no insert cut of its own. ownTables: the connection's file is a folder's tables or a
  // database in memory, which only this program writes: its tables get no insert cut.
  bool ownTables = false;
  struct TableCuts {
    std::string schema, table;  // as stored
    int64_t version = 0;        // the schema's version when they were read
    std::vector<detail::ColumnCut> columns;  // none: the file cuts, or nothing to cut
    std::vector<std::string> names;          // every column, in order (when there are cuts)
    bool longDefaults = false;               // a column's default is longer than its width
  };
  // "schema.table" in lower case (schema "" when the statement names none) -> its cuts, and the
  // transaction they were last found current in (a transaction sees one schema throughout).
  struct KnownCuts {
    std::shared_ptr<const TableCuts> cuts;
    uint64_t checkedIn = 0;
  };
  std::unordered_map<std::string, KnownCuts> insertCuts;
  uint64_t transactionSerial = 1;  // counts the transactions that ended
  std::unordered_map<std::string, detail::StmtPtr> schemaVersions;
  std::shared_ptr<const TableCuts> InsertCutsOf(const std::string& schema, const std::string& table);
  int64_t SchemaVersion(const std::string& schema);
  // The cuts the layer makes on insert into the table; null when there is nothing to cut.
  std::shared_ptr<const TableCuts> CutsForInsert(const std::string& schema, const std::string& table);
  // A parameter whose value the layer cuts as it binds it (its name without the colon), with
  // the cut of its column.
  struct BoundCut {
    std::string param;
    detail::ColumnCut cut;
  };
  // A VALUES statement's text with its values cut (part.shape.valuesForm). With bound given, a
  // value that is no more than a :parameter named nowhere else in the statement is left as it
  // is and its cut listed in bound instead.
  std::string SqlCuttingValues(const detail::ScriptPlan::Part& part, const TableCuts& cuts,
                               std::vector<BoundCut>* bound = nullptr);
  struct CutStatement {
    std::shared_ptr<const TableCuts> cuts;
    std::string sql;
    // The text that leaves the values of bound to the binding (Script.cpp), run while each of
    // them is text or null; the statement's parameters in SQLite's order, and for each the
    // index of its cut in bound (-1: none), found at its first run.
    std::string boundSql;
    std::vector<BoundCut> bound;
    std::vector<std::string> names;
    std::vector<int> boundOf;
    detail::KeptHint sqlHint, boundSqlHint;  // where the kept statements of sql and boundSql were found
  };
  // part.sql -> its text with cuts. Shared: a run holds its own entry, since preparing one of its
  // statements may forget every kept statement and this map with them.
  std::unordered_map<std::string, std::shared_ptr<CutStatement>> cutStatements;
  // Runs the insert part with its values cut: those of cut.bound as they are bound, while each
  // of them is text or null; else every one in the text. The caller holds cut alive.
  void RunCutInsert(const detail::ScriptPlan::Part& part, CutStatement& cut, const detail::ParamSource& params,
                    detail::Result* result);
  // Rows another form of insert added (INSERT ... SELECT, DEFAULT VALUES), cut after it ran.
  struct InsertedRow {
    std::string schema, table;
    int64_t rowid = 0;
  };
  std::vector<InsertedRow> insertedRows;
  void CutInsertedRows(const std::vector<InsertedRow>& rows);

  // Record locks: rows of the lock table, taken by Table::Edit. A connection refuses to change a
  // record another live connection has locked through guards of its own: TEMP triggers, which
  // live only in the connection that made them and may call its functions. A table gets its
  // guards when a statement that changes its rows is prepared through PrepareStatement.
  void Init();    // assigns the serial and owner id
  void Retire();  // the serial is no longer a live connection
  // The dialect's functions, and the callbacks that note the tables a statement writes.
  void RegisterFunctions();
  bool LockForeign(const std::string& owner) const;  // held by another live connection
  // The lock of the record (table name in lower case, rowid) is held by another live connection.
  bool RecordLocked(sqlite3_value* table, sqlite3_value* rowid);
  void TakeRecordLock(const std::string& table, int64_t rowid);  // lock conflict when held elsewhere
  void ReleaseRecordLock(const std::string& table, int64_t rowid);
  void ReleaseAllLocks();
  bool LockTableExists();

  // Prepares a statement of this connection; the tables it changes get their guards first.
  detail::StmtPtr PrepareStatement(const std::string& sql, const std::string& shownSql = "");
  void NoteWrite(const char* table);  // a statement being prepared changes rows of table
  void GuardTables();                 // makes the guards of the tables in unguardedWrites
  void LoseGuardsOfTransaction();     // a rollback undid the guards made in the transaction
  void ForgetGuards();                // the connection closed, and its guards with it

  std::unordered_set<std::string> guarded;        // tables with guards in this connection
  std::vector<std::string> unguardedWrites;       // tables written without guards, to be guarded
  std::vector<std::string> guardedInTransaction;  // guards made in the open transaction
  detail::StmtPtr lockLookup;                     // the owner of a record's lock
  detail::StmtPtr schemaVersion;                  // reads the database's schema version
  int64_t lockTableMissingAt = -1;                // the schema version when no lock table was found
  bool lockTableMade = false;                     // this connection made sure the lock table exists
};

}  // namespace db

namespace db::detail {

// A statement of the connection's kept statements while it is used: ready to bind (reset, no
// bindings); reset and its bindings cleared again when the lease ends. When the kept statement
// is already in use, the lease prepares one of its own.
class StatementLease {
 public:
  // hint: where the statement was last found for this text (updated when it was not there).
  StatementLease(Connection::Impl& connection, const std::string& sql, const std::string& shownSql = "",
                 KeptHint* hint = nullptr);
  ~StatementLease();
  StatementLease(const StatementLease&) = delete;
  StatementLease& operator=(const StatementLease&) = delete;

  sqlite3_stmt* get() const { return st_; }
  // The columns of the result from column `from` on (DescribeResult), described again only when
  // SQLite re-prepared the statement since. Valid after the first step.
  const ColumnSetPtr& Columns(int from = 0);

 private:
  KeptStatement* kept_ = nullptr;
  StmtPtr own_;
  ResultDescription ownDescription_;
  sqlite3_stmt* st_ = nullptr;
};

}  // namespace db::detail
