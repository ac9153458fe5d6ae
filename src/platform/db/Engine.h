#pragma once
// The engine of a connection: what holds the tables, the SQLite files (sqlite/) or the database
// server (server/). Connection, Query, Table and the scripts call the engine through this
// interface and never ask which one it is; each engine keeps its own statements, plans and
// memos. A cell keeps its value as SQLite types one (SQLITE_INTEGER, SQLITE_TEXT ...) whichever
// engine read it. Not for callers outside platform/db.
#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/RemoteServer.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/Value.h"

namespace db::detail {

// Lower-case ASCII, for names compared without case.
std::string Lower(std::string s);
// The parts with sep between them.
std::string Join(const std::vector<std::string>& parts, const std::string& sep);
// strtod as the C locale reads a number (a period for the decimal mark), whatever locale the
// program runs in: the databases write numbers that way, while the desktop sets the user's locale
// (a decimal comma in many countries) at start-up.
double StrToDouble(const char* text, char** end = nullptr);
// Repeated names made unique: the second "Name" becomes "Name_1" (skipping names in use) ...
void GiveUniqueNames(std::vector<Column>& columns);
// The kind (and width) of a column declared with the type decl, as the files declare it.
ColumnKind KindOfDeclaredType(const std::string& decl, int* width);
// A stored value as a value to write again (a row's cell copied to a statement).
Value ValueOfCell(const Cell& c);
// A number no other call gives in this process: the serials of the engines' memos, so that what
// one engine made is never taken for another's.
uint64_t NextKeptSerial();

// A connect path that names a folder (ends with a separator, or is an existing folder), not a
// dictionary file; and the SQLite file behind a connect path.
bool IsFolderPath(const std::string& path);
std::string DatabaseFileOf(const std::string& path);

// A statement's :parameter values by name; null for one not set.
using ParamSource = std::function<const Value*(std::string_view name)>;
struct Result {
  ColumnSetPtr columns;
  std::vector<Row> rows;
};

// A clause of ALTER TABLE t ...: ADD [COLUMN] definition | DROP [COLUMN] name | ALTER [COLUMN]
// name [newName] type. DbError for an incomplete or unknown clause.
struct AlterClause {
  enum Verb { Add, Drop, Change } verb = Add;
  std::string definition;  // Add
  std::string name, newName, type;
};
std::vector<AlterClause> AlterClauses(const std::string& stmt);

// The cut of a Char(n) or VarChar(n) column: a value written to it is cut to width characters,
// and a Char value loses its trailing blanks.
struct ColumnCut {
  std::string name;
  bool blankTrimmed = false;
  int width = 0;
};
// The cuts an engine makes itself as a record is inserted into a table (Table::Post writes the
// values cut): none where the database cuts every write.
struct TableCuts {
  std::string schema, table;  // as stored
  int64_t version = 0;        // the schema's version when they were read
  std::vector<ColumnCut> columns;  // none: the file cuts, or nothing to cut
  std::vector<std::string> names;  // every column, in order (when there are cuts)
  bool longDefaults = false;       // a column's default is longer than its width
};
// expr cut as a value written to the column is.
std::string CutExpression(const std::string& expr, const ColumnCut& cut);
// The cut of the column named name (letter case aside); null when it has none.
const ColumnCut* FindCut(const std::vector<ColumnCut>& cuts, const std::string& name);

// A script of the dialect as an engine runs it, made once from its text (Engine::ScriptOf): a
// query keeps it for as long as its text stays and the engine's ScriptsSerial is the same.
struct Script {
  virtual ~Script() = default;
};

// The rows of a query read forward (Query::UniDirectional), one at a time. generation: the
// connection's when it was opened; a connection closed and opened again since has a new one, and
// the cursor is no longer read.
class Cursor {
 public:
  virtual ~Cursor() = default;
  // Reads the next row into the first row of rows (which has one); false at the end.
  virtual bool Next(Rows& rows) = 0;
  // The next row when the cursor holds it already (read whole when it was opened); else null.
  virtual const Row* Peek() const { return nullptr; }
  ColumnSetPtr columns;
  uint64_t generation = 0;
};

// The stored spelling of a column name (letter case and blanks around it aside), or "" when the
// table has no such column.
std::string MatchColumn(const std::vector<std::string>& columns, const std::string& name);

// EXECUTE PROCEDURE sp_CreateIndex90(...): makes the index (through engine) and returns true;
// false for any other statement. sig: the statement's significant tokens.
class Engine;
bool RunProcedure(Engine& engine, const std::string& stmt, const std::vector<SqlToken>& sig);

class Engine {
 public:
  virtual ~Engine() = default;

  // The connection closes: an open transaction is rolled back and the record locks are released
  // (as far as can be: a lock left behind is stale and taken over).
  virtual void Close() = 0;
  // The SQLite handle of the connection's file; null on the database server.
  virtual sqlite3* Handle() { return nullptr; }

  // Transactions (the connection's inTransaction). Begin: writeLock takes the write lock at once;
  // else at the first write, and the reads see one state throughout. Commit ends the transaction
  // when it commits (or when nothing of it is left to end); Rollback is called with it already
  // marked ended.
  virtual void Begin(bool writeLock) = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // A read-only view (Connection::ReadTransaction) begun in a transaction of its own: what it
  // began on, to end it with EndRead unless the connection was closed or reopened since.
  virtual const void* BeginRead() = 0;
  virtual void EndRead(const void* began) = 0;

  virtual void Attach(const std::string& connectPath, const std::string& alias) = 0;
  virtual void Detach(const std::string& alias) = 0;

  // The schema that holds the table ("main" or an alias in the files), "" when none has it.
  virtual std::string SchemaOf(const std::string& table) = 0;
  virtual std::vector<std::string> TableColumns(const std::string& table) = 0;
  virtual int IndexCount(const std::string& table) = 0;
  virtual void DropTable(const std::string& table) = 0;
  virtual void PackTable(const std::string& table) = 0;
  virtual void ZapTable(const std::string& table) = 0;
  virtual void ReindexTable(const std::string& table) = 0;
  virtual void CreatePrivateCopy(const std::string& table) = 0;
  virtual int64_t MovePrivateRows(const std::string& table, bool replace) = 0;
  virtual void DropPrivateCopy(const std::string& table) = 0;
  // Makes (or makes again) the index of a procedure: exprs are its terms in the dialect with
  // their columns quoted, condition its WHERE in the dialect ("" for none).
  virtual void ReplaceIndex(const std::string& table, const std::string& tag, const std::vector<std::string>& exprs,
                            bool unique, bool descending, const std::string& condition) = 0;

  // Scripts of the dialect. ScriptOf is made once and kept; ScriptsSerial changes when the
  // scripts the engine made are no longer sound (its tables changed), and differs between engines.
  virtual std::shared_ptr<const Script> ScriptOf(const std::string& text) = 0;
  virtual uint64_t ScriptsSerial() const = 0;
  // Runs the script; the last statement that returns columns fills result (when given). Returns
  // the rows changed. send: the caller reads no rows and no count (Query::Write).
  virtual int64_t Run(const Script& script, const ParamSource& params, Result* result, bool send = false) = 0;
  // Runs the script, whose last statement must be a query, and leaves that query open on its
  // first row (none: *hasRow false).
  virtual std::unique_ptr<Cursor> OpenCursor(const Script& script, const ParamSource& params, Row& firstRow,
                                             bool* hasRow) = 0;
  // A cursor read to its end: what it holds may serve the next read of the same query.
  virtual void EndCursor(Cursor&) {}
  // Query::SendAhead. last: the queries sent ahead so far go now.
  virtual void SendAhead(const Script&, const ParamSource&, bool /*last*/) {}
  // Runs a script without parameters.
  int64_t Execute(const std::string& text) { return Run(*ScriptOf(text), {}, nullptr); }

  // Record locks of the connection (Table::Edit, LockRecord): LockConflict when another live
  // connection holds the record's.
  virtual void TakeRecordLock(const std::string& table, int64_t rowid) = 0;
  virtual void ReleaseRecordLock(const std::string& table, int64_t rowid) = 0;
  // The owners of the table's record locks held by other live connections.
  virtual std::vector<std::string> ForeignLockOwners(const std::string& table) = 0;

  // What the table component (Table) reads and writes. Statements are the layer's own SQL
  // (quoted names, ? values) over one table, "rowid" its record number.
  // The table opens: what the engine makes sure of for it first (best effort).
  virtual void TableOpened(const std::string& /*schema*/, const std::string& /*table*/) {}
  // The table's AutoInc column (lower case), "" when none; an index's terms (its ORDER BY) and
  // condition, nullopt when the table has no index of that name.
  virtual std::string AutoIncColumn(const std::string& schema, const std::string& table) = 0;
  virtual std::optional<std::vector<std::string>> IndexTerms(const std::string& schema, const std::string& table,
                                                             const std::string& index, std::string* where) = 0;
  // Reads the rows of sql (record number first, then the fields) into rowids and rows; returns
  // the columns of the fields: described when they are the same.
  virtual ColumnSetPtr ReadRecords(const std::string& sql, const std::vector<Value>& binds,
                                   std::vector<int64_t>& rowids, Rows& rows, const ColumnSetPtr& described) = 0;
  // The first row of sql (a record read by its number ?1); empty when none.
  virtual Row ReadRecord(const std::string& sql, int64_t rowid) = 0;
  // The first value of sql; NULL when there is no row.
  virtual Cell ReadValue(const std::string& sql, const std::vector<Value>& binds) = 0;
  // Runs sql that changes the record rowid (?1).
  virtual void WriteByRowid(const std::string& sql, int64_t rowid) = 0;
  // Takes the record's lock (when lock) and reads the record (readSql: by its number ?1).
  virtual Row EditRecord(const std::string& table, const std::string& readSql, int64_t rowid, bool lock) = 0;
  // The cuts the engine makes as a record is inserted into the table (written into the INSERT);
  // null when it has none. CutInsertedRow cuts a record inserted without them.
  virtual std::shared_ptr<const TableCuts> CutsForInsert(const std::string& /*table*/) { return nullptr; }
  virtual void CutInsertedRow(const TableCuts&, int64_t /*rowid*/) {}
  // Writes a record (Table::Post): sql is the table's INSERT or UPDATE ... WHERE rowid = ?, with
  // the changed cells' values (then the record number, for an update). Returns the record's
  // number; written: the record as the write left it, when the engine has it at no cost. The lock
  // of the record releaseRowid (not 0) is released with the write.
  virtual int64_t WriteRecord(const std::string& sql, std::span<const Cell* const> cells, const std::string& table,
                              int64_t rowid, int64_t releaseRowid, Row* written) = 0;

  // Writes sent without waiting for their answer. Where an engine sends none (Sends is always
  // false), the rest are never called.
  using Sent = std::shared_ptr<const remote::Session::Sent>;
  // Whether a write into the table may be sent without waiting (inside a transaction, or into a
  // private copy).
  virtual bool Sends(const std::string& /*table*/) const { return false; }
  // Sends the write of a record as WriteRecord does, returning the record (RETURNING *).
  virtual Sent SendRecord(const std::string& sql, std::span<const Cell* const> cells, const std::string& table,
                          int64_t rowid, int64_t releaseRowid);
  // The record a sent write returned (sql: as it was sent, with its RETURNING), empty when none;
  // the number of the record a sent INSERT added (0 when none).
  virtual Row SentRecord(const std::string& sql, const Sent& sent);
  virtual int64_t SentRowid(const Sent& sent);
  // Takes a record's lock without waiting for the answer, inside a transaction.
  virtual void SendRecordLock(const std::string& table, int64_t rowid) { TakeRecordLock(table, rowid); }
  // The session the engine's writes went through has ended (their locks and answers with it).
  virtual bool Lost() const { return false; }
  // An edit begun when the connection's generation was editGeneration lost its record's lock
  // with the session it was begun in: it must not be written.
  virtual bool EditLost(uint64_t /*editGeneration*/) const { return false; }
  // Counts the writes through the connection: a record read or written when the count was n is
  // still the record when UnwrittenSince(table, n, record) holds; WriteLockedSince(n): the open
  // transaction held the practice's write lock already at count n (no other workstation wrote
  // since). Both false where the engine does not count.
  virtual uint64_t Writes() const { return 0; }
  virtual bool UnwrittenSince(const std::string& /*table*/, uint64_t /*writes*/, int64_t /*record*/) const {
    return false;
  }
  virtual bool WriteLockedSince(uint64_t /*writes*/) const { return false; }

  // What differs in the SQL of an index: a column's name as the engine's indexes name it, and an
  // expression of the dialect as the engine takes it.
  virtual std::string IndexColumn(const std::string& column) const = 0;
  virtual std::string IndexExpression(const std::string& dialect) const = 0;
};

}  // namespace db::detail

namespace db {

// What every connection has, whichever engine: its identity as a lock owner, its transaction, and
// its engine while connected.
struct Connection::Impl {
  Connection* self = nullptr;
  int serial = 0;
  std::string host;
  std::string owner;
  bool inTransaction = false;
  uint64_t generation = 0;  // counts the times the connection was closed (or its server session ended)
  std::unique_ptr<detail::Engine> engine;  // null while not connected

  detail::Engine& Connected();  // the engine, connecting first when needed
  void Init();    // assigns the serial and owner id
  void Retire();  // the serial is no longer a live connection
  // The lock owner is another live connection (of this process, or a live process of this host).
  bool LockForeign(const std::string& owner) const;
};

}  // namespace db
