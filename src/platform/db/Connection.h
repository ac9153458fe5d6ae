#pragma once
// A connection to the practice data dictionary (one SQLite file at the dictionary's path) or to a
// folder of free tables (one SQLite file <folder>/tables.sqlite, one SQLite table per table).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace db {

namespace detail {
class SqliteEngine;
class ServerEngine;
}  // namespace detail

// The file in a folder of free tables that holds all of them.
inline constexpr const char* kFolderDatabase = "tables.sqlite";

// Deletes every table of a folder or a database file for good: its tables file with the file's
// logs, or, where the practice's tables are on the database server, its schema there. Nothing
// when it has none. Connections to it should be closed first. DbError when it cannot be done.
void DeleteTablesOf(const std::string& connectPath);

class Connection {
 public:
  Connection();
  explicit Connection(std::string connectPath);
  ~Connection();  // disconnects (rolls back an open transaction, releases record locks)
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // A dictionary file path, or a folder (ends with a separator, or is an existing folder).
  std::string ConnectPath;
  // How long a write waits for another connection's database lock before raising a lock conflict.
  int BusyTimeoutMs = 2000;
  // The most memory, in KiB, the connection keeps of each of its databases' pages (its file's and
  // its private copies'); 0: SQLite's own default (about 2 MB each). Takes effect at Connect. A
  // connection that reads or writes far more than it reads again (a claim build) keeps little, so
  // its memory does not grow with the size of the practice.
  int PageCacheKiB = 0;
  // A dictionary file that does not exist is created only when this is set (practice builders);
  // otherwise Connect fails with a clear message. A folder's tables.sqlite is always created.
  bool AllowCreate = false;

  void SetConnectPath(std::string path);  // throws DbError while connected
  void Connect();                         // throws DbError: missing dictionary / folder, bad file
  void Disconnect();
  bool IsConnected() const;
  bool IsFolder() const;
  std::string DatabaseFile() const;  // the SQLite file behind ConnectPath

  // Transactions take the database's write lock at once (another writer waits BusyTimeoutMs,
  // then gets a lock conflict).
  void BeginTransaction();
  // A transaction that takes the database's write lock only when it first changes a table of the
  // database: reads see one state of the database throughout, and writes to private copies
  // (CreatePrivateCopy) take no lock that another connection would wait for.
  void BeginDeferredTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // Exclusive use of a table (maintenance: reindex, rebuild): a transaction holding the database's
  // write lock, taken only when no other live connection holds a record lock of the table. While
  // it lasts, other connections' writes wait and then fail with a lock conflict. Ends with Commit
  // or Rollback. A lock conflict (IsLockConflict) when another connection is writing to the
  // database or holds a record of the table; DbError when the table does not exist.
  void BeginExclusiveUse(const std::string& table);

  // Rolls back on destruction unless Commit() was called.
  class Transaction {
   public:
    explicit Transaction(Connection& c);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

   private:
    Connection& c_;
    bool done_ = false;
  };

  // Makes the tables of another database (connectPath as ConnectPath takes it: a folder's
  // tables.sqlite, made when the folder has none, or a dictionary file) usable through this
  // connection under the schema alias: tables, queries and transactions of this connection then
  // reach them by their plain names (a name the connection's own file also has stays its own).
  // One transaction of this connection covers both files: it commits or rolls back the writes to
  // both. Connects first when needed. DbError: already attached under alias, inside a transaction,
  // a dictionary file or a folder that does not exist, an alias that is not a plain name.
  // Record locks and their guards stay with the connection's own file.
  void Attach(const std::string& connectPath, const std::string& alias);
  // Ends it; nothing when not attached. DbError inside a transaction. Statements kept prepared are
  // dropped first (SQLite refuses to detach a file a prepared statement still reads).
  void Detach(const std::string& alias);

  // A table of the connection's own file, or else of an attached file.
  bool TableExists(const std::string& name);
  std::vector<std::string> TableColumns(const std::string& name);  // in table order
  // The indexes made for the table (CREATE INDEX, sp_CreateIndex90), not those of its keys; 0
  // when the table does not exist.
  int IndexCount(const std::string& table);
  void DropTable(const std::string& name);    // drops the table and its indexes; no error if missing
  void PackTable(const std::string& name);    // VACUUM
  void ZapTable(const std::string& name);     // deletes every row
  void ReindexTable(const std::string& name); // REINDEX

  // A private copy of a table: an empty TEMP table of the same name, columns and indexes that
  // only this connection sees. Its statements read and write the copy in place of the table until
  // DropPrivateCopy, so rows written there take no lock on the database and wait for no one.
  // MovePrivateRows adds the copy's rows to the table with their record numbers (inside the
  // caller's transaction; a number the table holds already is an error) and empties the copy;
  // it returns the rows moved. With replace the table's own rows are deleted first, so that it
  // holds the copy's rows alone.
  void CreatePrivateCopy(const std::string& table);
  int64_t MovePrivateRows(const std::string& table, bool replace = false);
  void DropPrivateCopy(const std::string& table);  // no error when there is none

  // Runs a script (one or more statements separated by ';', Advantage dialect and DDL) without
  // parameters; returns the rows affected by all statements.
  int64_t Execute(const std::string& sql);

  sqlite3* Handle();            // connects on first use
  std::string OwnerId() const;  // "host:pid:serial", the owner of this connection's record locks

  // One consistent view of the database for a run of reads, without its write lock: BEGIN
  // (deferred) and a first read, so that every read until the end sees the database as it was
  // then and another connection's writes neither wait nor are waited for. Ends with COMMIT on
  // destruction. Does nothing when a transaction is already active. A write on this connection
  // inside it fails when another connection wrote since it began: write before, not inside.
  class ReadTransaction {
   public:
    explicit ReadTransaction(Connection& c);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

   private:
    Connection& c_;
    const void* began_ = nullptr;  // what its engine began it on; null when it began nothing
  };

 private:
  friend class Query;
  friend class Table;
  friend class detail::SqliteEngine;
  friend class detail::ServerEngine;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace db
