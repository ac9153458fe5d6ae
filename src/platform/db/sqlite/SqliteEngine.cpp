// The SQLite engine: a connection's tables in one SQLite file (a data dictionary, or a folder's
// tables.sqlite) and the files attached to it.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/db/Errors.h"
#include "platform/db/MoveToServer.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/sqlite/SqliteEngine.h"
#include "platform/os/FileSystems.h"

namespace db::detail {
namespace fs = std::filesystem;

namespace {
// The SQLite file behind a connect path. DbError when the folder does not exist, or the
// dictionary file does not and may not be created; a folder's tables.sqlite is made when missing.
std::string ExistingDatabaseFile(const std::string& path, bool allowCreate) {
  std::error_code ec;
  if (IsFolderPath(path)) {
    if (!fs::is_directory(path, ec)) throw DbError("The folder \"" + path + "\" does not exist");
  } else if (!fs::exists(path, ec) && !allowCreate) {
    throw DbError("The data dictionary \"" + path + "\" does not exist");
  }
  return DatabaseFileOf(path);
}

// A database file on a network file system is not opened: SQLite's write-ahead log keeps its
// index in memory that only the processes of one computer share, so two computers writing the
// file through the share can damage it. The clerk is told where the data is and what to do.
void RefuseNetworkFileSystem(const std::string& file) {
  if (file == ":memory:") return;
  const std::string network = os::NetworkFileSystemOf(file);
  if (network.empty()) return;
  const std::string folder = fs::path(file).parent_path().string();
  throw DbError("The practice's data in " + folder + " is on a shared network folder (" + network +
                "). Its database files cannot be used there: workstations on several computers would "
                "damage them. Nothing was opened or changed. Workstations on several computers need the "
                "practice's tables on a database server: the section \"A practice with several computers\" "
                "of the README says what to do.");
}

void LimitPageCache(sqlite3* raw, const std::string& schema, int kib) {
  if (kib > 0) detail::Exec(raw, "PRAGMA " + QuoteName(schema) + ".cache_size = -" + std::to_string(kib));
}

// The text of a CREATE statement from the opening parenthesis of its column or index list on.
std::string FromParenthesis(const std::string& sql, size_t after = 0) {
  const size_t p = sql.find('(', after);
  if (p == std::string::npos) throw DbError("Cannot read the definition \"" + FirstLine(sql) + "\"");
  return sql.substr(p);
}
}  // namespace

SqliteEngine::SqliteEngine(Connection::Impl& connection, const std::string& connectPath, bool allowCreate)
    : c(connection) {
  const std::string file = ExistingDatabaseFile(connectPath, allowCreate);
  RefuseNetworkFileSystem(file);
  sqlite3* raw = nullptr;
  // A connection is used by one thread at a time (the window thread): SQLite need not lock
  // the connection around every call.
  const int rc =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  db.reset(raw);
  if (rc != SQLITE_OK) {
    throw DbError("Cannot open \"" + file + "\": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
  }
  sqlite3_extended_result_codes(raw, 1);
  // A double-quoted name is always a column: a misspelt or missing column is an error, never
  // read as a text constant.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_busy_timeout(raw, c.self->BusyTimeoutMs);
  ownTables = IsFolderPath(connectPath) || file == ":memory:";
  // Before anything is written: a file whose tables moved to the database server is not used.
  remote::RefuseMovedFile(raw, "main", file);
  try {
    // WAL: readers never wait for a writer, and a writer waits only for another writer.
    UseWriteAheadLog("main");
    for (const char* schema : {"main", "temp"}) LimitPageCache(raw, schema, c.self->PageCacheKiB);
    RegisterFunctions();
    InstallAllTriggers();
  } catch (const DbError& e) {
    ForgetGuards();
    // A lock met here (another connection writing while this one switches the file to WAL)
    // keeps its code: callers that retry on a lock conflict retry this too.
    throw DbError("Cannot open \"" + file + "\": " + e.what(), e.NativeError());
  }
}

void SqliteEngine::DeleteTables(const std::string& file) {
  for (const std::string& f : {file, file + "-wal", file + "-shm", file + "-journal"}) {
    std::error_code ec;
    if (fs::remove(f, ec); ec) throw DbError("The tables file " + f + " could not be deleted: " + ec.message());
  }
}

// The file keeps WAL once it is set, so only a new file is switched. Two workstations opening
// the same new file at once can meet in the switch, and SQLite then gives up at once without
// its busy wait: the switch is tried again until the connection's busy timeout has passed.
void SqliteEngine::UseWriteAheadLog(const std::string& schema) {
  const std::string pragma = "PRAGMA " + QuoteName(schema) + ".journal_mode";
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(c.self->BusyTimeoutMs, 100));
  for (;;) {
    try {
      if (Lower(QueryCell(db.get(), pragma).text) == "wal") return;
      Exec(db.get(), pragma + "=WAL");
      return;
    } catch (const DbError&) {
      if (std::chrono::steady_clock::now() >= deadline) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

void SqliteEngine::Close() {
  if (c.inTransaction) sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  try {
    ReleaseAllLocks();
  } catch (const DbError&) {
    // Another connection holds the database; our lock rows become stale and are taken over.
  }
  // Kept statements are finalized before their database closes.
  kept.clear();
  ForgetStatements();
  ForgetGuards();
  attached.clear();  // the files are detached with the handle
}

sqlite3* SqliteEngine::Db() {
  sqlite3_busy_timeout(db.get(), c.self->BusyTimeoutMs);
  // Tables a statement prepared elsewhere wrote, or whose guards a rollback undid.
  if (!unguardedWrites.empty()) GuardTables();
  return db.get();
}

void SqliteEngine::Begin(bool writeLock) {
  Exec(Db(), writeLock ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
  c.inTransaction = true;
}

void SqliteEngine::Commit() {
  Exec(Db(), "COMMIT");
  c.inTransaction = false;
}

void SqliteEngine::Rollback() { Exec(Db(), "ROLLBACK"); }

const void* SqliteEngine::BeginRead() {
  sqlite3* d = Db();
  Begin(false);
  try {
    // BEGIN alone takes no snapshot; the first read does.
    Exec(d, "SELECT 1 FROM sqlite_master LIMIT 1");
  } catch (const DbError&) {
    c.self->Rollback();
    throw;
  }
  return d;
}

void SqliteEngine::EndRead(const void* began) {
  if (began != db.get()) return;  // the transaction ended with another handle
  c.inTransaction = false;
  sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
  // A COMMIT that cannot end a read-only transaction leaves it open: end it for good.
  if (!sqlite3_get_autocommit(db.get())) sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteEngine::Attach(const std::string& connectPath, const std::string& alias) {
  sqlite3* d = Db();
  const std::string lower = Lower(alias);
  for (const std::string& a : attached) {
    if (Lower(a) == lower) throw DbError("A database is already attached as \"" + alias + "\"");
  }
  if (c.inTransaction) throw DbError("Cannot attach \"" + connectPath + "\" inside a transaction");
  if (connectPath.empty()) throw DbError("No database path is given to attach as \"" + alias + "\"");
  const std::string file = ExistingDatabaseFile(connectPath, false);
  RefuseNetworkFileSystem(file);
  try {
    StmtPtr st = Prepare(d, "ATTACH DATABASE ?1 AS " + QuoteName(alias));
    Bind(st.get(), 1, Value(file));
    Step(d, st.get(), "ATTACH AS " + alias);
  } catch (const DbError& e) {
    throw DbError("Cannot attach \"" + file + "\": " + e.what(), e.NativeError());
  }
  try {
    remote::RefuseMovedFile(d, alias, file);
    // Like the connection's own file: readers never wait for a writer.
    UseWriteAheadLog(alias);
    LimitPageCache(d, alias, c.self->PageCacheKiB);
  } catch (const DbError& e) {
    sqlite3_exec(d, ("DETACH DATABASE " + QuoteName(alias)).c_str(), nullptr, nullptr, nullptr);
    throw DbError("Cannot attach \"" + file + "\": " + e.what(), e.NativeError());
  }
  attached.push_back(alias);
}

void SqliteEngine::Detach(const std::string& alias) {
  const std::string lower = Lower(alias);
  auto it = std::find_if(attached.begin(), attached.end(), [&](const std::string& a) { return Lower(a) == lower; });
  if (it == attached.end()) return;
  if (c.inTransaction) throw DbError("Cannot detach \"" + alias + "\" inside a transaction");
  sqlite3* d = Db();
  ForgetStatements();
  Exec(d, "DETACH DATABASE " + QuoteName(*it));
  attached.erase(it);
}

std::string SqliteEngine::SchemaOf(const std::string& table) {
  sqlite3* d = Db();
  std::vector<std::string> schemas = {"main"};
  schemas.insert(schemas.end(), attached.begin(), attached.end());
  for (const std::string& schema : schemas) {
    // Asked before every reading and posting: the statement is kept.
    const std::string sql = "SELECT 1 FROM " + QuoteName(schema) +
                            ".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE";
    StatementLease lease(*this, sql);
    Bind(lease.get(), 1, Value(table));
    if (Step(d, lease.get(), sql)) return schema;
  }
  return "";
}

std::vector<std::string> SqliteEngine::TableColumns(const std::string& name) {
  sqlite3* d = Db();
  StmtPtr st = Prepare(d, "SELECT name FROM pragma_table_info(?1)");
  Bind(st.get(), 1, Value(name));
  std::vector<std::string> cols;
  while (Step(d, st.get(), "table_info")) cols.push_back(ReadCell(st.get(), 0).text);
  return cols;
}

int SqliteEngine::IndexCount(const std::string& table) {
  const std::string schema = SchemaOf(table);
  if (schema.empty()) return 0;
  return static_cast<int>(QueryCell(Db(),
                                    "SELECT count(*) FROM " + QuoteName(schema) +
                                        ".sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND "
                                        "tbl_name = ?1 COLLATE NOCASE",
                                    {Value(table)})
                              .integer);
}

void SqliteEngine::DropTable(const std::string& name) {
  sqlite3* d = Db();
  // A statement kept for the table would be prepared again for a table of that name made later,
  // without passing the guards on the way.
  ForgetStatements();
  Exec(d, "DROP TABLE IF EXISTS " + QuoteName(name));
  if (!SchemaOf("qv_record_locks").empty()) {
    StmtPtr st = Prepare(d, "DELETE FROM qv_record_locks WHERE tbl = ?1");
    Bind(st.get(), 1, Value(Lower(name)));
    Step(d, st.get(), "DELETE FROM qv_record_locks");
  }
}

void SqliteEngine::PackTable(const std::string&) { Exec(Db(), "VACUUM"); }

void SqliteEngine::ZapTable(const std::string& name) {
  const std::string sql = "DELETE FROM " + QuoteName(name);
  StmtPtr st = PrepareStatement(sql);
  Step(Db(), st.get(), sql);
}

void SqliteEngine::ReindexTable(const std::string& name) { Exec(Db(), "REINDEX " + QuoteName(name)); }

void SqliteEngine::CreatePrivateCopy(const std::string& table) {
  sqlite3* db = Db();
  const Cell create = QueryCell(
      db, "SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", {Value(table)});
  if (create.IsNull()) throw DbError("Table \"" + table + "\" does not exist");
  std::vector<std::string> statements = {"CREATE TEMP TABLE " + QuoteName(table) + " " + FromParenthesis(create.text)};
  {
    StmtPtr st = Prepare(
        db, "SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND "
            "tbl_name = ?1 COLLATE NOCASE");
    Bind(st.get(), 1, Value(table));
    while (Step(db, st.get(), "indexes")) {
      const std::string sql = ReadCell(st.get(), 1).text;
      const bool unique = Lower(sql).rfind("create unique", 0) == 0;
      const size_t on = Lower(sql).find(" on ");
      statements.push_back(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX temp." +
                           QuoteName(ReadCell(st.get(), 0).text) + " ON " + QuoteName(table) + " " +
                           FromParenthesis(sql, on == std::string::npos ? 0 : on));
    }
  }
  // The names now lead to the copy: no statement prepared for the table is kept.
  ForgetStatements();
  Exec(db, "SAVEPOINT qv_private_copy");
  try {
    for (const std::string& sql : statements) Exec(db, sql);
    Exec(db, "RELEASE qv_private_copy");
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK TO qv_private_copy; RELEASE qv_private_copy", nullptr, nullptr, nullptr);
    throw;
  }
}

int64_t SqliteEngine::MovePrivateRows(const std::string& table, bool replace) {
  sqlite3* db = Db();
  const std::string name = QuoteName(table);
  if (replace) Exec(db, "DELETE FROM main." + name);
  // The rows keep their record numbers, so a table open on the copy stays on the same records.
  // Rows changed in the copy were not cut: a file that does not cut inserted values has them cut
  // on the way.
  const std::shared_ptr<const TableCuts> cuts = CutsForInsert("main", table);
  std::string columns = "rowid", values = "rowid";
  for (const std::string& c : TableColumns(table)) {
    columns += ", " + QuoteName(c);
    std::string value = QuoteName(c);
    if (const ColumnCut* cut = cuts ? FindCut(cuts->columns, c) : nullptr) value = CutExpression(value, *cut);
    values += ", " + value;
  }
  // A table with triggers takes the rows of a statement into a temporary store first: they are
  // moved a slice at a time, so that store never holds a whole build's rows.
  const std::string move = "INSERT INTO main." + name + " (" + columns + ") SELECT " + values + " FROM temp." + name +
                           " WHERE rowid > ?1 AND rowid <= ?2";
  const std::string sliceEnd = "SELECT max(rowid) FROM (SELECT rowid FROM temp." + name +
                               " WHERE rowid > ?1 ORDER BY rowid LIMIT 1000)";
  StmtPtr st = PrepareStatement(move);
  StmtPtr end = Prepare(db, sliceEnd);
  int64_t moved = 0;
  Cell last = QueryCell(db, "SELECT min(rowid) - 1 FROM temp." + name);
  while (!last.IsNull()) {
    sqlite3_reset(end.get());
    Bind(end.get(), 1, Value(last.integer));
    if (!Step(db, end.get(), sliceEnd)) break;
    const Cell to = ReadCell(end.get(), 0);
    if (to.IsNull()) break;
    sqlite3_reset(st.get());
    Bind(st.get(), 1, Value(last.integer));
    Bind(st.get(), 2, Value(to.integer));
    Step(db, st.get(), move);
    moved += sqlite3_changes(db);
    last = to;
  }
  Exec(db, "DELETE FROM temp." + name);
  return moved;
}

void SqliteEngine::DropPrivateCopy(const std::string& table) {
  sqlite3* d = Db();
  ForgetStatements();
  Exec(d, "DROP TABLE IF EXISTS temp." + QuoteName(table));
}

std::vector<std::string> SqliteEngine::ForeignLockOwners(const std::string& table) {
  std::vector<std::string> owners;
  if (!LockTableExists()) return owners;
  sqlite3* d = Db();
  StmtPtr st = Prepare(d, "SELECT owner FROM qv_record_locks WHERE tbl = ?1");
  Bind(st.get(), 1, Value(Lower(table)));
  while (Step(d, st.get(), "record locks")) {
    std::string owner = ReadCell(st.get(), 0).text;
    if (c.LockForeign(owner)) owners.push_back(std::move(owner));
  }
  return owners;
}

}  // namespace db::detail
