#pragma once
// The SQLite engine of a connection: the practice's tables in one SQLite file (a data dictionary,
// or a folder's tables.sqlite) and the files attached to it, with the statements, plans and cuts
// it keeps. Not for callers outside platform/db.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/db/Engine.h"
#include "platform/db/sqlite/Sqlite.h"

namespace db::detail {

// The rows of a query read forward in the files: its statement stays open between rows.
struct SqliteCursor : Cursor {
  bool Next(Rows& rows) override;
  sqlite3* db = nullptr;  // the handle it reads, while the connection's generation is the same
  StmtPtr stmt;
  std::string sql;       // the statement's SQLite text
  std::string shownSql;  // in the dialect
  ResultDescription description;  // the statement's columns; spared with it (cursorStatements)
};

class SqliteEngine final : public Engine {
 public:
  // Opens the SQLite file of the connect path (a folder's made when missing; a dictionary only when
  // allowCreate) with the connection's busy timeout and page cache.
  // DbError when it cannot be opened.
  SqliteEngine(Connection::Impl& connection, const std::string& connectPath, bool allowCreate);
  SqliteEngine(const SqliteEngine&) = delete;
  // Deletes the tables file with its logs (DeleteTablesOf); nothing when it has none.
  static void DeleteTables(const std::string& file);
  SqliteEngine& operator=(const SqliteEngine&) = delete;

  void Close() override;
  sqlite3* Handle() override { return db.get(); }
  void Begin(bool writeLock) override;
  void Commit() override;
  void Rollback() override;
  const void* BeginRead() override;
  void EndRead(const void* began) override;
  void Attach(const std::string& connectPath, const std::string& alias) override;
  void Detach(const std::string& alias) override;
  std::string SchemaOf(const std::string& table) override;
  std::vector<std::string> TableColumns(const std::string& table) override;
  int IndexCount(const std::string& table) override;
  void DropTable(const std::string& table) override;
  void PackTable(const std::string& table) override;
  void ZapTable(const std::string& table) override;
  void ReindexTable(const std::string& table) override;
  void CreatePrivateCopy(const std::string& table) override;
  int64_t MovePrivateRows(const std::string& table, bool replace) override;
  void DropPrivateCopy(const std::string& table) override;
  void ReplaceIndex(const std::string& table, const std::string& tag, const std::vector<std::string>& exprs, bool unique,
                    bool descending, const std::string& condition) override;
  std::shared_ptr<const Script> ScriptOf(const std::string& text) override { return PlanOf(text); }
  uint64_t ScriptsSerial() const override { return engineSerial; }
  int64_t Run(const Script& script, const ParamSource& params, Result* result, bool send) override;
  std::unique_ptr<Cursor> OpenCursor(const Script& script, const ParamSource& params, Row& firstRow,
                                     bool* hasRow) override;
  void EndCursor(Cursor& cursor) override;
  void TakeRecordLock(const std::string& table, int64_t rowid) override;
  void ReleaseRecordLock(const std::string& table, int64_t rowid) override;
  std::vector<std::string> ForeignLockOwners(const std::string& table) override;
  void TableOpened(const std::string& schema, const std::string& table) override;
  std::string AutoIncColumn(const std::string& schema, const std::string& table) override;
  std::optional<std::vector<std::string>> IndexTerms(const std::string& schema, const std::string& table,
                                                     const std::string& index, std::string* where) override;
  ColumnSetPtr ReadRecords(const std::string& sql, const std::vector<Value>& binds, std::vector<int64_t>& rowids,
                           Rows& rows, const ColumnSetPtr& described) override;
  Row ReadRecord(const std::string& sql, int64_t rowid) override;
  Cell ReadValue(const std::string& sql, const std::vector<Value>& binds) override;
  void WriteByRowid(const std::string& sql, int64_t rowid) override;
  Row EditRecord(const std::string& table, const std::string& readSql, int64_t rowid, bool lock) override;
  std::shared_ptr<const TableCuts> CutsForInsert(const std::string& table) override {
    return CutsForInsert("", table);
  }
  void CutInsertedRow(const TableCuts& cuts, int64_t rowid) override {
    CutInsertedRows({{cuts.schema, cuts.table, rowid}});
  }
  int64_t WriteRecord(const std::string& sql, std::span<const Cell* const> cells, const std::string& table,
                      int64_t rowid, int64_t releaseRowid, Row* written) override;
  std::string IndexColumn(const std::string& column) const override { return QuoteName(column); }
  std::string IndexExpression(const std::string& dialect) const override { return TranslateSql(dialect); }

  Connection::Impl& c;  // the connection it serves: its owner id, transaction and generation
  DbPtr db;
  const uint64_t engineSerial = NextKeptSerial();  // this engine's, among every engine's serials

  // Statements kept prepared (SQLite text -> statement) and the plans of the dialect's
  // scripts (dialect text -> plan). Both are dropped when the connection closes and before
  // the schema is changed through it; SQLite itself re-prepares a kept statement when another
  // connection changed the schema.
  std::unordered_map<std::string, std::unique_ptr<KeptStatement>> kept;
  uint64_t keptSerial = NextKeptSerial();  // changes whenever kept statements are dropped
  // The statements of queries read forward that were read to their end or closed (SQLite text ->
  // statement and its columns), reset: a query read forward again takes its statement from here
  // instead of preparing it anew (a join of many tables takes long to plan) and describing its
  // columns again. Dropped with the kept ones.
  std::unordered_map<std::string, KeptStatement> cursorStatements;
  // script -> its plan; shared, so that a script run while the plans are forgotten keeps its own.
  std::unordered_map<std::string, std::shared_ptr<const ScriptPlan>> scripts;
  void ForgetStatements();

  sqlite3* Db();  // the open handle, with the connection's busy timeout and its writes guarded
  // WAL for the file of the schema (its own or an attached one): readers never wait for a writer.
  void UseWriteAheadLog(const std::string& schema);

  // The aliases of the attached files (Attach), in attach order; forgotten at disconnect.
  std::vector<std::string> attached;
  // A script's plan, made once and kept; run with its parameters (params may be empty: then any
  // :param is an error), the last statement that returns columns filling result. Returns the rows
  // affected.
  std::shared_ptr<const ScriptPlan> PlanOf(const std::string& script);
  int64_t RunPlan(const ScriptPlan& plan, const ParamSource& params, Result* result);
  void RunPart(const ScriptPlan::Part& part, const ParamSource& params, Result* result, int64_t& changes);
  // A statement that is not kept prepared (DDL, procedures and the like); sig: its significant
  // tokens.
  void RunOnce(const std::string& stmt, const std::vector<SqlToken>& sig, const ParamSource& params, Result* result,
               int64_t& changes);

  // DDL the dialect has and SQLite lacks.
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
  // "schema.table" in lower case (schema "" when the statement names none) -> its cuts, and the
  // transaction they were last found current in (a transaction sees one schema throughout).
  struct KnownCuts {
    std::shared_ptr<const TableCuts> cuts;
    uint64_t checkedIn = 0;
  };
  std::unordered_map<std::string, KnownCuts> insertCuts;
  uint64_t transactionSerial = 1;  // counts the transactions that ended
  std::unordered_map<std::string, StmtPtr> schemaVersions;
  std::shared_ptr<const TableCuts> InsertCutsOf(const std::string& schema, const std::string& table);
  int64_t SchemaVersion(const std::string& schema);
  // The cuts the layer makes on insert into the table; null when there is nothing to cut.
  std::shared_ptr<const TableCuts> CutsForInsert(const std::string& schema, const std::string& table);
  // A parameter whose value the layer cuts as it binds it (its name without the colon), with
  // the cut of its column.
  struct BoundCut {
    std::string param;
    ColumnCut cut;
  };
  // A VALUES statement's text with its values cut (part.shape.valuesForm). With bound given, a
  // value that is no more than a :parameter named nowhere else in the statement is left as it
  // is and its cut listed in bound instead.
  std::string SqlCuttingValues(const ScriptPlan::Part& part, const TableCuts& cuts,
                               std::vector<BoundCut>* bound = nullptr);
  struct CutStatement {
    std::shared_ptr<const TableCuts> cuts;
    std::string sql;
    // The text that leaves the values of bound to the binding (SqliteScript.cpp), run while each
    // of them is text or null; the statement's parameters in SQLite's order, and for each the
    // index of its cut in bound (-1: none), found at its first run.
    std::string boundSql;
    std::vector<BoundCut> bound;
    std::vector<std::string> names;
    std::vector<int> boundOf;
    KeptHint sqlHint, boundSqlHint;  // where the kept statements of sql and boundSql were found
  };
  // part.sql -> its text with cuts. Shared: a run holds its own entry, since preparing one of its
  // statements may forget every kept statement and this map with them.
  std::unordered_map<std::string, std::shared_ptr<CutStatement>> cutStatements;
  // Runs the insert part with its values cut: those of cut.bound as they are bound, while each
  // of them is text or null; else every one in the text. The caller holds cut alive.
  void RunCutInsert(const ScriptPlan::Part& part, CutStatement& cut, const ParamSource& params, Result* result);
  // Rows another form of insert added (INSERT ... SELECT, DEFAULT VALUES), cut after it ran.
  struct InsertedRow {
    std::string schema, table;
    int64_t rowid = 0;
  };
  void CutInsertedRows(const std::vector<InsertedRow>& rows);

  // Record locks: rows of the lock table, taken by Table::Edit. A connection refuses to change a
  // record another live connection has locked through guards of its own: TEMP triggers, which
  // live only in the connection that made them and may call its functions. A table gets its
  // guards when a statement that changes its rows is prepared through PrepareStatement.
  // The dialect's functions, and the callbacks that note the tables a statement writes.
  void RegisterFunctions();
  // The lock of the record (table name in lower case, rowid) is held by another live connection.
  bool RecordLocked(sqlite3_value* table, sqlite3_value* rowid);
  void ReleaseAllLocks();
  bool LockTableExists();

  // Prepares a statement of this connection; the tables it changes get their guards first.
  StmtPtr PrepareStatement(const std::string& sql, const std::string& shownSql = "");
  void NoteWrite(const char* table);  // a statement being prepared changes rows of table
  void GuardTables();                 // makes the guards of the tables in unguardedWrites
  void LoseGuardsOfTransaction();     // a rollback undid the guards made in the transaction
  void ForgetGuards();                // the connection closed, and its guards with it

  std::unordered_set<std::string> guarded;        // tables with guards in this connection
  std::vector<std::string> unguardedWrites;       // tables written without guards, to be guarded
  std::vector<std::string> guardedInTransaction;  // guards made in the open transaction
  StmtPtr lockLookup;                             // the owner of a record's lock
  StmtPtr schemaVersion;                          // reads the database's schema version
  int64_t lockTableMissingAt = -1;                // the schema version when no lock table was found
  bool lockTableMade = false;                     // this connection made sure the lock table exists
};

}  // namespace db::detail

namespace db::detail {

// A statement of the connection's kept statements while it is used: ready to bind (reset, no
// bindings); reset and its bindings cleared again when the lease ends. When the kept statement
// is already in use, the lease prepares one of its own.
class StatementLease {
 public:
  // hint: where the statement was last found for this text (updated when it was not there).
  StatementLease(SqliteEngine& connection, const std::string& sql, const std::string& shownSql = "",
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
