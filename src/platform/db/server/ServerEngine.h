#pragma once
// The database server's engine of a connection: its session with the server, and what it keeps of
// the session's tables, statements and writes. The connection holds one while its path lies in
// the practice's data and a server is set. Not for callers outside platform/db.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/db/Engine.h"

namespace db::detail {

// How a statement's result reads: its columns as the server gave them (names, types, the
// table and column each is read from), and the columns and names the layer gives them.
struct ServerColumnsRead {
  std::vector<std::string> columns;
  std::vector<unsigned> types, tables;
  std::vector<int> tableColumns;
  ColumnSetPtr set;
  std::vector<size_t> kept;  // the server's columns kept, in order
  // Whether the answer has these columns (names, types, the tables and columns they are read from).
  bool SameShape(const remote::Session::Answer& answer) const {
    return answer.HasColumns(columns, types, tables, tableColumns);
  }
};

// A statement of a script as the server runs it.
struct ServerPart {
  std::string stmt;  // in the dialect
  ServerStatement statement;
  std::vector<SqlToken> sig;  // the dialect statement's significant tokens
  bool dml = false, query = false;
  // Read once from its first word: a SELECT; a CREATE, DROP, ALTER or EXECUTE (which changes
  // the tables); an EXECUTE or EXEC (which may run a procedure of the layer's own).
  bool select = false, schemaChange = false, procedure = false;
  std::string target;  // the table a write changes (lower case)
  // Of a query: every name it uses, lower case, sorted (the tables a read sent ahead reads).
  std::shared_ptr<const std::vector<std::string>> names;
  // How its result read last; the part is shared as const, the description is only a memo.
  mutable std::shared_ptr<const ServerColumnsRead> columnsRead;
};
// A script's statements as the server runs them.
struct ServerScript : Script {
  std::vector<ServerPart> parts;
};

class ServerEngine final : public Engine {
 public:
  // Opens the session with the server and the schema of the place. mustExist: a dictionary that
  // is not made here (its schema must be on the server already). DbError when it cannot be had.
  ServerEngine(Connection::Impl& connection, const remote::ServerPlace& place, bool mustExist);
  ServerEngine(const ServerEngine&) = delete;
  // Drops the place's schema with every table in it (DeleteTablesOf); nothing when it has none.
  static void DeleteTables(const remote::ServerPlace& place);
  ServerEngine& operator=(const ServerEngine&) = delete;

  void Close() override;
  void Begin(bool writeLock) override;
  void Commit() override;
  void Rollback() override;
  const void* BeginRead() override;
  void EndRead(const void* began) override;
  void Attach(const std::string& connectPath, const std::string& alias) override;
  void Detach(const std::string& alias) override;
  std::string SchemaOf(const std::string& table) override { return ServerSchemaOf(table); }
  std::vector<std::string> TableColumns(const std::string& table) override;
  int IndexCount(const std::string& table) override;
  void DropTable(const std::string& table) override;
  void PackTable(const std::string& table) override;
  void ZapTable(const std::string& table) override;
  void ReindexTable(const std::string& table) override;
  void CreatePrivateCopy(const std::string& table) override { ServerCreatePrivateCopy(table); }
  int64_t MovePrivateRows(const std::string& table, bool replace) override {
    return ServerMovePrivateRows(table, replace);
  }
  void DropPrivateCopy(const std::string& table) override { ServerDropPrivateCopy(table); }
  void ReplaceIndex(const std::string& table, const std::string& tag, const std::vector<std::string>& exprs, bool unique,
                    bool descending, const std::string& condition) override;
  std::shared_ptr<const Script> ScriptOf(const std::string& text) override { return ServerPartsOf(text); }
  uint64_t ScriptsSerial() const override { return serverScriptsSerial; }
  int64_t Run(const Script& script, const ParamSource& params, Result* result, bool send) override;
  std::unique_ptr<Cursor> OpenCursor(const Script& script, const ParamSource& params, Row& firstRow,
                                     bool* hasRow) override;
  void SendAhead(const Script& script, const ParamSource& params, bool last) override;
  void TakeRecordLock(const std::string& table, int64_t rowid) override { ServerTakeRecordLock(table, rowid); }
  void ReleaseRecordLock(const std::string& table, int64_t rowid) override { ServerReleaseRecordLock(table, rowid); }
  std::vector<std::string> ForeignLockOwners(const std::string& table) override { return ServerLockOwners(table); }
  std::string AutoIncColumn(const std::string& schema, const std::string& table) override {
    return ServerAutoIncColumn(schema, table);
  }
  std::optional<std::vector<std::string>> IndexTerms(const std::string& schema, const std::string& table,
                                                     const std::string& index, std::string* where) override {
    return ServerIndexTerms(schema, table, index, where);
  }
  ColumnSetPtr ReadRecords(const std::string& sql, const std::vector<Value>& binds, std::vector<int64_t>& rowids,
                           Rows& rows, const ColumnSetPtr& described) override;
  Row ReadRecord(const std::string& sql, int64_t rowid) override;
  Cell ReadValue(const std::string& sql, const std::vector<Value>& binds) override { return ServerCell(sql, binds); }
  void WriteByRowid(const std::string& sql, int64_t rowid) override { ServerRun(sql, {Value(rowid)}); }
  Row EditRecord(const std::string& table, const std::string& readSql, int64_t rowid, bool lock) override;
  int64_t WriteRecord(const std::string& sql, std::span<const Cell* const> cells, const std::string& table,
                      int64_t rowid, int64_t releaseRowid, Row* written) override;
  bool Sends(const std::string& table) const override { return ServerSends(table); }
  Sent SendRecord(const std::string& sql, std::span<const Cell* const> cells, const std::string& table, int64_t rowid,
                  int64_t releaseRowid) override;
  Row SentRecord(const std::string& sql, const Sent& sent) override;
  int64_t SentRowid(const Sent& sent) override;
  void SendRecordLock(const std::string& table, int64_t rowid) override { ServerSendRecordLock(table, rowid); }
  bool Lost() const override { return session->Lost(); }
  bool EditLost(uint64_t editGeneration) const override {
    return session->Lost() || c.generation != editGeneration;
  }
  uint64_t Writes() const override { return serverWrites; }
  bool UnwrittenSince(const std::string& table, uint64_t writes, int64_t record) const override {
    return ServerUnwrittenSince(table, writes, record);
  }
  bool WriteLockedSince(uint64_t writes) const override {
    return c.inTransaction && serverWriteLock && writes >= serverWriteLockAt;
  }
  std::string IndexColumn(const std::string& column) const override { return QuoteName(Lower(column)); }
  std::string IndexExpression(const std::string& dialect) const override { return TranslateForServer(dialect).sql; }

  Connection::Impl& c;  // the connection it serves: its owner id, transaction and generation
  std::unique_ptr<remote::Session> session;
  std::string serverSchema;
  std::vector<std::pair<std::string, std::string>> serverAttached;  // alias, schema (Attach)
  bool serverWriteLock = false;  // the open transaction holds the write lock of its schemas
  int serverLockTimeoutMs = -1;  // the lock timeout the session has
  // script -> its statements as the server runs them; forgotten when the schema changes (and
  // then serverScriptsSerial changes: a query that kept a script's statements makes them again).
  std::unordered_map<std::string, std::shared_ptr<const ServerScript>> serverScripts;
  uint64_t serverScriptsSerial = 0;
  void ForgetServerScripts();
  // A table's columns as declared (table oid -> by column number), for describing results.
  std::unordered_map<unsigned, std::vector<Column>> serverColumns;
  // A table's lock table (lower-case name -> the quoted lock table of the schema that holds it).
  std::unordered_map<std::string, std::string> serverLockTables;
  // A table's edit (lower-case name -> the statement that locks and reads a record, and how its
  // result read last): a posting edits the same few tables for every claim.
  struct ServerEdit {
    std::string sql;
    std::shared_ptr<const ServerColumnsRead> columnsRead;
  };
  std::unordered_map<std::string, ServerEdit> serverEdits;
  // Forgets what the session knows of the tables (columns, scripts, lock tables, prepared
  // statements): after a table was made, dropped or changed, or a name leads elsewhere.
  void ServerTablesChanged();
  // The settings a session of this connection works with (dates, planning, its lock owner).
  void SetUpServerSession(remote::Session& session);
  // The session the server ended, opened again: what lived in the old one is forgotten.
  void ServerSessionReopened();
  // Makes the schema with its lock table and record guard, unless another workstation has.
  void PrepareServerSchema(remote::Session& session, const std::string& schema);
  // Record locks on the server: rows of the lock table of the schema that holds the table.
  std::string ServerLockTable(const std::string& table);
  void ServerTakeRecordLock(const std::string& table, int64_t rowid);
  void ServerReleaseRecordLock(const std::string& table, int64_t rowid);
  void ServerReleaseAllLocks();
  // The table component's edit of a record on the server, each in one round trip: takes the
  // record's lock and reads the record (LockConflict when another live session holds it; an
  // empty row when the record is gone); and writes it (sql: the table's INSERT ...
  // RETURNING rowid or UPDATE ... RETURNING *), releasing the lock of the record
  // releaseRowid of table when it is not 0.
  Row ServerEditRecord(const std::string& table, int64_t rowid);
  // Takes the record's lock inside a transaction without waiting for the answer.
  void ServerSendRecordLock(const std::string& table, int64_t rowid);
  // Whether a write into table may be sent without waiting for its answer: inside a transaction
  // (a failure fails the transaction and is raised before it commits) or into a private copy
  // (the session's own rows, read only through this session). Then ServerSendRecord sends the
  // table's INSERT or UPDATE ... RETURNING * so, releasing the lock as ServerWriteRecord does.
  bool ServerSends(const std::string& table) const;
  // record: the number of the record the statement writes; 0 for an INSERT (a new record).
  std::shared_ptr<const remote::Session::Sent> ServerSendRecord(const std::string& sql, const std::vector<Value>& binds,
                                                                const std::string& table, int64_t record,
                                                                int64_t releaseRowid = 0);
  // The record a statement ServerSendRecord sent returned (RETURNING *), as the table reads its
  // rows; empty when it returned none.
  Row ServerSentRecord(const std::string& sql, const remote::Session::Answer& answer);
  Result ServerWriteRecord(const std::string& sql, const std::vector<Value>& binds, const std::string& table,
                                   int64_t record, int64_t releaseRowid);
  std::vector<std::string> ServerLockOwners(const std::string& table);  // other live sessions' locks
  void ServerSearchPath();
  ServerSchemas serverNames;  // main and the attached folders' aliases -> their schemas
  std::string serverPath;     // the search path: the schemas, quoted, in order
  // The schema a database name stands for ("": the connection's own). DbError when none.
  std::string ServerSchemaNamed(const std::string& name);
  // Runs a script of the dialect on the server, as RunScript does in the file: its text, or its
  // statements as ServerPartsOf made them (a query keeps them).
  // forwardOnly: the last statement must be a query (it is read forward), checked before any runs.
  // send: the caller reads no rows and no count, so a write that ServerSends allows is sent
  // without waiting.
  int64_t RunOnServer(const std::string& script, const ParamSource& params, Result* result);
  int64_t RunOnServer(const ServerScript& parts, const ParamSource& params, Result* result,
                      bool forwardOnly = false, bool send = false);
  // A script's statements as the server runs them, made once and kept.
  std::shared_ptr<const ServerScript> ServerPartsOf(const std::string& script);
  // A statement's values from the caller's parameters; DbError for one not set.
  std::vector<Value> ServerValues(const ServerPart& part, const ParamSource& params);
  // Queries sent ahead (Query::SendAhead), answered when the same statement is opened with the
  // same values. A write to a table one names (any write to the practice's tables, which may
  // fire triggers), a change of the tables, a transaction's start or end and a new session
  // forget them: the query is then read again when it is opened.
  struct ReadAhead {
    std::string sql;  // as the server runs it
    std::vector<std::optional<std::string>> values;
    std::shared_ptr<const std::vector<std::string>> names;  // the part's
    std::shared_ptr<const remote::Session::Sent> sent;
  };
  std::vector<ReadAhead> readsAhead;
  // Counts what may have changed rows since the session began (every write, a transaction's end,
  // a change of the tables): a record a write returned is still the record while it stands.
  uint64_t serverWrites = 0;
  // That count when each table (lower case) was last written, and when any table may have been
  // (a transaction's end, a change of the tables, a statement whose table is not known).
  std::unordered_map<std::string, uint64_t> serverTableWrites;
  uint64_t serverAnyWrite = 0;
  // That count when a table's record was last written by a table component's Post inside the
  // open transaction (by table, then record number): the write of one record leaves the table's
  // other records as they were, and an INSERT changes none of them.
  std::unordered_map<std::string, std::unordered_map<int64_t, uint64_t>> serverRecordWrites;
  // Forgets the reads sent ahead that name the table (lower case).
  void ForgetReadsNaming(const std::string& lower);
  // Notes such a write: record is the record's number, 0 for a new record.
  void NoteServerRecordWrite(const std::string& table, int64_t record);
  // Whether nothing wrote the record of the table since the count was writes.
  bool ServerUnwrittenSince(const std::string& table, uint64_t writes, int64_t record) const;
  // The count when the open transaction took the write lock: from then until it ends, no other
  // workstation writes the practice's tables, so a record read since stands as read until this
  // connection writes it. Meaningful while serverWriteLock holds.
  uint64_t serverWriteLockAt = 0;
  // last: the server is sent it with the reads sent before it that were not last.
  void SendReadAhead(const ServerScript& parts, const ParamSource& params, bool last);
  // The answer sent ahead for the statement with these values, taken; null when there is none.
  std::shared_ptr<const remote::Session::Sent> TakeReadAhead(const std::string& sql, const std::vector<Value>& values);
  // A write of table ("": of any table): the reads sent ahead of it are forgotten, and the write
  // is counted.
  void ForgetReadsAhead(const std::string& table);
  void RunServerPart(const ServerPart& part, const ParamSource& params, Result* result,
                     int64_t& changes, bool send);
  void CreateServerTable(const ServerTable& table);
  // A column's declared type and spelling, kept as its comment.
  void DeclareServerColumn(const std::string& table, const ServerTable::Column& column);
  void ServerAlterTable(const std::string& stmt);
  // Private copies on the server: temporary tables of the session (lower-case names).
  std::unordered_set<std::string> serverPrivate;
  void ServerCreatePrivateCopy(const std::string& table);
  int64_t ServerMovePrivateRows(const std::string& table, bool replace);
  void ServerDropPrivateCopy(const std::string& table);
  // Runs a statement on the server as the files run it: a write outside a transaction is a
  // transaction of its own, and every write takes the write lock first.
  // changes: adds the rows the statement changed.
  remote::Session::Answer ServerExec(const std::string& sql, const std::vector<Value>& values, bool writeLock,
                                     int64_t* changes);
  // from: the answer's columns before it are no fields of the result.
  ServerColumnsRead DescribeServerColumns(const remote::Session::Answer& answer, const ServerStatement& statement,
                                          int from);
  // The rows as the layer reads them. kept: how the statement's result read last (used again
  // when this result has the same columns; replaced otherwise).
  void DescribeServerRows(const remote::Session::Answer& answer, const ServerStatement& statement,
                          Result* result, std::shared_ptr<const ServerColumnsRead>* kept = nullptr,
                          int from = 0);
  // How the answer's columns read: kept's description when the answer has the same columns, else
  // one made now (and kept there when kept is given).
  std::shared_ptr<const ServerColumnsRead> DescribedColumns(const remote::Session::Answer& answer,
                                                            const ServerStatement& statement,
                                                            std::shared_ptr<const ServerColumnsRead>* kept, int from);
  // Row row of the answer into cells (NULL cells to start with), one for each of the columns the
  // description keeps from its from'th on.
  static void ReadServerRow(const remote::Session::Answer& answer, const ServerColumnsRead& read, int row,
                            std::span<Cell> cells, size_t from = 0);
  // A statement the layer writes itself (quoted names, ? or ?1 values) run on the server.
  Result ServerRun(const std::string& sql, const std::vector<Value>& binds, int64_t* changes = nullptr);
  // Runs it as ServerRun does, and leaves its rows in the answer: the caller reads them where they
  // lie (ReadServerRow). columns: null when the statement gives no rows.
  struct ServerRead {
    remote::Session::Answer answer;
    std::shared_ptr<const ServerColumnsRead> columns;
  };
  ServerRead ServerQuery(const std::string& sql, const std::vector<Value>& binds, int64_t* changes = nullptr);
  // A statement the layer writes, as the server runs it, with what its every run needs: what it
  // does, the table it writes, and how its result read last. Kept by its text until the tables
  // change or the search path does.
  struct ServerText {
    ServerStatement statement;
    bool select = false;  // a SELECT
    bool dml = false;     // an INSERT, UPDATE or DELETE
    std::string target;   // the table a write changes (lower case); "" when it names a schema
    std::shared_ptr<const ServerColumnsRead> columnsRead;
  };
  // Its text -> as the server runs it. Shared: a caller holds the entry it uses, since a
  // statement run meanwhile may forget every entry.
  std::unordered_map<std::string, std::shared_ptr<ServerText>> serverTexts;
  // The statement as the server runs it: the kept entry, or one made now (and kept).
  std::shared_ptr<ServerText> KnownServerText(const std::string& sql);
  // A statement the layer writes as the server runs it, and its values from binds (?, ?n).
  std::shared_ptr<ServerText> ServerTextOf(const std::string& sql, const std::vector<Value>& binds,
                                           std::vector<Value>& values);
  // The write of a record as the server runs it, with its values: with the release of the
  // record's lock when releaseRowid is not 0. text: how the table's own statement reads.
  std::string ServerRecordWrite(const std::string& sql, const std::vector<Value>& binds, const std::string& table,
                                int64_t releaseRowid, std::vector<Value>& values, std::shared_ptr<ServerText>* text);
  Cell ServerCell(const std::string& sql, const std::vector<Value>& binds);  // NULL when no row
  // A table's AutoInc column (lower case), "" when none; an index's terms and condition.
  std::string ServerAutoIncColumn(const std::string& schema, const std::string& table);
  std::optional<std::vector<std::string>> ServerIndexTerms(const std::string& schema, const std::string& table,
                                                           const std::string& index, std::string* where);
  // Takes the write lock of the connection's schemas for the open transaction: one writer at a
  // time, as the files have, so that a transaction sees every write before its own.
  // forStatement: the statement that waited, named when the lock cannot be had.
  void TakeServerWriteLock(const std::string& forStatement = "");
  void ServerLockTimeout();
  // The schema that holds the table, or "" when none of the connection's does.
  std::string ServerSchemaOf(const std::string& table);
  const std::vector<Column>& ServerColumnsOf(unsigned tableOid);
};

}  // namespace db::detail
