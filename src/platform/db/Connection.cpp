#include "platform/db/Connection.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/db/Errors.h"
#include "platform/db/RemoteServer.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/Sqlite.h"
#include "platform/db/server/ServerEngine.h"
#include "platform/os/FileSystems.h"

namespace db {
namespace fs = std::filesystem;

namespace {
// A folder (ends with a separator, or is an existing folder), not a dictionary file.
bool IsFolderPath(const std::string& path) {
  if (path.empty()) return false;
  const char last = path.back();
  if (last == '/' || last == '\\') return true;
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::string DatabaseFileOf(const std::string& path) {
  if (!IsFolderPath(path)) return path;
  return (fs::path(path) / kFolderDatabase).string();
}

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

// An alias SQLite takes without quoting and that names no database of its own.
bool PlainAlias(const std::string& alias) {
  if (alias.empty() || std::isdigit(static_cast<unsigned char>(alias[0]))) return false;
  const std::string lower = detail::Lower(alias);
  if (lower == "main" || lower == "temp") return false;
  return std::all_of(alias.begin(), alias.end(),
                     [](unsigned char ch) { return std::isalnum(ch) || ch == '_'; });
}
}  // namespace

void DeleteTablesOf(const std::string& connectPath) {
  const std::string tables = fs::path(connectPath).filename() == kFolderDatabase
                                 ? fs::path(connectPath).parent_path().string() + "/"
                                 : connectPath;
  if (const std::optional<remote::ServerPlace> place = remote::ServerPlaceOf(tables)) {
    remote::Session session(place->connectionString);
    session.Exec("SET lock_timeout = 10000");
    session.Exec("DROP SCHEMA IF EXISTS " + QuoteName(place->schema) + " CASCADE");
    return;
  }
  const std::string file = DatabaseFileOf(tables);
  for (const std::string& f : {file, file + "-wal", file + "-shm", file + "-journal"}) {
    std::error_code ec;
    if (fs::remove(f, ec); ec) throw DbError("The tables file " + f + " could not be deleted: " + ec.message());
  }
}

Connection::Connection() : impl_(std::make_unique<Impl>()) {
  impl_->self = this;
  impl_->Init();
}

Connection::Connection(std::string connectPath) : Connection() { ConnectPath = std::move(connectPath); }

Connection::~Connection() {
  Disconnect();
  impl_->Retire();
}

void Connection::SetConnectPath(std::string path) {
  if (IsConnected()) throw DbError("Cannot change the connection path while connected to \"" + ConnectPath + "\"");
  ConnectPath = std::move(path);
}

bool Connection::IsFolder() const { return IsFolderPath(ConnectPath); }

std::string Connection::DatabaseFile() const { return DatabaseFileOf(ConnectPath); }

void Connection::Connect() {
  if (IsConnected()) return;
  if (ConnectPath.empty()) throw DbError("No database path is set for the connection");
  // A folder's tables file named as a file (DatabaseFile) is the folder's tables.
  const std::string tables = fs::path(ConnectPath).filename() == kFolderDatabase
                                 ? fs::path(ConnectPath).parent_path().string() + "/"
                                 : ConnectPath;
  if (std::optional<remote::ServerPlace> place = remote::ServerPlaceOf(tables)) {
    // The folder's files (claims, reports, EOB files) stay in it: the folder must be there.
    if (IsFolderPath(tables) && !fs::is_directory(tables)) {
      throw DbError("The folder \"" + tables + "\" does not exist");
    }
    impl_->server = std::make_unique<detail::ServerEngine>(*impl_, *place, !IsFolderPath(tables) && !AllowCreate);
    return;
  }
  const std::string file = ExistingDatabaseFile(ConnectPath, AllowCreate);
  RefuseNetworkFileSystem(file);
  sqlite3* raw = nullptr;
  // A connection is used by one thread at a time (the window thread): SQLite need not lock
  // the connection around every call.
  const int rc =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  detail::DbPtr db(raw);
  if (rc != SQLITE_OK) {
    throw DbError("Cannot open \"" + file + "\": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
  }
  sqlite3_extended_result_codes(raw, 1);
  // A double-quoted name is always a column: a misspelt or missing column is an error, never
  // read as a text constant.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  sqlite3_busy_timeout(raw, BusyTimeoutMs);
  impl_->db = std::move(db);
  impl_->ownTables = IsFolderPath(ConnectPath) || file == ":memory:";
  try {
    // WAL: readers never wait for a writer, and a writer waits only for another writer.
    UseWriteAheadLog(raw, "main");
    for (const char* schema : {"main", "temp"}) LimitPageCache(raw, schema, PageCacheKiB);
    impl_->RegisterFunctions();
    impl_->InstallAllTriggers();
  } catch (const DbError& e) {
    impl_->ForgetGuards();
    impl_->db.reset();
    // A lock met here (another connection writing while this one switches the file to WAL)
    // keeps its code: callers that retry on a lock conflict retry this too.
    throw DbError("Cannot open \"" + file + "\": " + e.what(), e.NativeError());
  }
}

// The file keeps WAL once it is set, so only a new file is switched. Two workstations opening
// the same new file at once can meet in the switch, and SQLite then gives up at once without
// its busy wait: the switch is tried again until the connection's busy timeout has passed.
void Connection::UseWriteAheadLog(sqlite3* raw, const std::string& schema) {
  const std::string pragma = "PRAGMA " + QuoteName(schema) + ".journal_mode";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(BusyTimeoutMs, 100));
  for (;;) {
    try {
      if (detail::Lower(detail::QueryCell(raw, pragma).text) == "wal") return;
      detail::Exec(raw, pragma + "=WAL");
      return;
    } catch (const DbError&) {
      if (std::chrono::steady_clock::now() >= deadline) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

void Connection::Disconnect() {
  if (impl_->server) {
    // Closing the session rolls back its open transaction; its record locks end with it, and
    // are deleted first so that no stale row is left.
    try {
      // A session the server ended has nothing left to roll back or release.
      if (!impl_->server->session->Lost()) {
        if (impl_->inTransaction) impl_->server->session->Exec("ROLLBACK");
        impl_->server->ServerReleaseAllLocks();
      }
    } catch (const DbError&) {
      // The session is gone: its lock rows are stale, and taken over by the next who asks.
    }
    // The engine ends with its session, and what it kept of the session's tables and writes.
    impl_->server.reset();
    impl_->inTransaction = false;
    ++impl_->generation;
    return;
  }
  if (!impl_->db) return;
  if (impl_->inTransaction) {
    sqlite3_exec(impl_->db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    impl_->inTransaction = false;
  }
  try {
    impl_->ReleaseAllLocks();
  } catch (const DbError&) {
    // Another connection holds the database; our lock rows become stale and are taken over.
  }
  // Kept statements are finalized before their database closes.
  impl_->kept.clear();
  impl_->ForgetStatements();
  impl_->ForgetGuards();
  impl_->attached.clear();  // the files are detached with the handle
  ++impl_->generation;  // queries read forward on this handle are read no more
  impl_->db.reset();
}

bool Connection::IsConnected() const { return impl_->db != nullptr || impl_->server != nullptr; }

sqlite3* Connection::Handle() {
  if (!IsConnected()) Connect();
  return impl_->db.get();
}

sqlite3* Connection::Impl::Db() {
  if (!db && !server) self->Connect();
  if (server) {
    throw DbError("This use of the table is not available while the practice's tables are on the database server (" +
                  self->ConnectPath + ")");
  }
  sqlite3_busy_timeout(db.get(), self->BusyTimeoutMs);
  // Tables a statement prepared elsewhere wrote, or whose guards a rollback undid.
  if (!unguardedWrites.empty()) GuardTables();
  return db.get();
}

void Connection::BeginTransaction() {
  if (ServerBegin(true)) return;
  sqlite3* db = impl_->Db();
  if (impl_->inTransaction) throw DbError("A transaction is already active");
  detail::Exec(db, "BEGIN IMMEDIATE");
  impl_->inTransaction = true;
}

void Connection::BeginDeferredTransaction() {
  if (ServerBegin(false)) return;
  sqlite3* db = impl_->Db();
  if (impl_->inTransaction) throw DbError("A transaction is already active");
  detail::Exec(db, "BEGIN DEFERRED");
  impl_->inTransaction = true;
}

void Connection::Commit() {
  if (!impl_->inTransaction) throw DbError("No transaction is active");
  if (impl_->server) {
    impl_->server->ForgetReadsAhead("");
    try {
      impl_->server->session->Exec("COMMIT");
    } catch (const DbError& e) {
      // A session the server ended took its transaction with it: none is open any more.
      if (e.IsConnectionLost()) impl_->inTransaction = impl_->server->serverWriteLock = false;
      throw;
    }
    impl_->inTransaction = impl_->server->serverWriteLock = false;
    // The server ends a transaction in which a statement failed with a rollback, even when it
    // is asked to commit: that is no success.
    if (impl_->server->session->Command() == "ROLLBACK") {
      throw DbError("The transaction was not committed: a statement in it failed, so nothing of it was kept");
    }
    return;
  }
  detail::Exec(impl_->Db(), "COMMIT");
  impl_->inTransaction = false;
}

void Connection::Rollback() {
  if (!impl_->inTransaction) return;
  impl_->inTransaction = false;
  if (impl_->server) {
    impl_->server->serverWriteLock = false;
    impl_->server->ForgetReadsAhead("");
    // A statement sent without waiting that failed is rolled back with the rest: its failure
    // must not keep the rollback from being sent.
    try {
      impl_->server->session->Flush();
    } catch (const DbError&) {
      // Dropped with the transaction it failed in.
    }
    // A session the server ended took its transaction with it.
    if (!impl_->server->session->Lost()) impl_->server->session->Exec("ROLLBACK");
    return;
  }
  detail::Exec(impl_->Db(), "ROLLBACK");
}

bool Connection::InTransaction() const { return impl_->inTransaction; }

Connection::Transaction::Transaction(Connection& c) : c_(c) { c_.BeginTransaction(); }

Connection::Transaction::~Transaction() {
  if (done_) return;
  try {
    c_.Rollback();
  } catch (const DbError&) {
    // Nothing more can be done while unwinding; SQLite rolls back when the handle closes.
  }
}

void Connection::Transaction::Commit() {
  c_.Commit();
  done_ = true;
}

Connection::ReadTransaction::ReadTransaction(Connection& c) : c_(c) {
  if (!c_.IsConnected()) c_.Connect();
  if (c_.impl_->inTransaction) return;
  if (c_.impl_->server) {
    c_.BeginDeferredTransaction();
    try {
      c_.impl_->server->session->Exec("SELECT 1");
    } catch (const DbError&) {
      c_.Rollback();
      throw;
    }
    session_ = c_.impl_->server->session.get();
    return;
  }
  sqlite3* db = c_.impl_->Db();
  c_.BeginDeferredTransaction();
  try {
    // BEGIN alone takes no snapshot; the first read does.
    detail::Exec(db, "SELECT 1 FROM sqlite_master LIMIT 1");
  } catch (const DbError&) {
    c_.Rollback();
    throw;
  }
  db_ = db;
}

Connection::ReadTransaction::~ReadTransaction() {
  if (session_) {
    if (!c_.impl_->server || c_.impl_->server->session.get() != session_ || !c_.impl_->inTransaction) return;
    try {
      c_.Commit();
    } catch (const DbError&) {
      // A read-only transaction that cannot commit ends with its session.
    }
    return;
  }
  // Disconnected meanwhile: the transaction ended with the handle.
  if (!db_ || !c_.impl_->inTransaction || c_.impl_->db.get() != db_) return;
  c_.impl_->inTransaction = false;
  sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  // A COMMIT that cannot end a read-only transaction leaves it open: end it for good.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Connection::Attach(const std::string& connectPath, const std::string& alias) {
  if (!PlainAlias(alias)) {
    throw DbError("\"" + alias +
                  "\" cannot name an attached database: use letters, digits and '_' (not main or temp)");
  }
  if (!IsConnected()) Connect();
  if (impl_->server) {
    ServerAttach(connectPath, alias);
    return;
  }
  sqlite3* db = impl_->Db();
  const std::string lower = detail::Lower(alias);
  for (const std::string& a : impl_->attached) {
    if (detail::Lower(a) == lower) throw DbError("A database is already attached as \"" + alias + "\"");
  }
  if (impl_->inTransaction) throw DbError("Cannot attach \"" + connectPath + "\" inside a transaction");
  if (connectPath.empty()) throw DbError("No database path is given to attach as \"" + alias + "\"");
  const std::string file = ExistingDatabaseFile(connectPath, false);
  RefuseNetworkFileSystem(file);
  try {
    detail::StmtPtr st = detail::Prepare(db, "ATTACH DATABASE ?1 AS " + QuoteName(alias));
    detail::Bind(st.get(), 1, Value(file));
    detail::Step(db, st.get(), "ATTACH AS " + alias);
  } catch (const DbError& e) {
    throw DbError("Cannot attach \"" + file + "\": " + e.what(), e.NativeError());
  }
  try {
    // Like the connection's own file: readers never wait for a writer.
    UseWriteAheadLog(db, alias);
    LimitPageCache(db, alias, PageCacheKiB);
  } catch (const DbError& e) {
    sqlite3_exec(db, ("DETACH DATABASE " + QuoteName(alias)).c_str(), nullptr, nullptr, nullptr);
    throw DbError("Cannot attach \"" + file + "\": " + e.what(), e.NativeError());
  }
  impl_->attached.push_back(alias);
}

void Connection::Detach(const std::string& alias) {
  const std::string lower = detail::Lower(alias);
  auto it = std::find_if(impl_->attached.begin(), impl_->attached.end(),
                         [&](const std::string& a) { return detail::Lower(a) == lower; });
  if (impl_->server) {
    ServerDetach(alias);
    return;
  }
  if (it == impl_->attached.end()) return;
  if (impl_->inTransaction) throw DbError("Cannot detach \"" + alias + "\" inside a transaction");
  sqlite3* db = impl_->Db();
  impl_->ForgetStatements();
  detail::Exec(db, "DETACH DATABASE " + QuoteName(*it));
  impl_->attached.erase(it);
}

std::string Connection::Impl::SchemaOf(const std::string& table) {
  sqlite3* d = Db();
  std::vector<std::string> schemas = {"main"};
  schemas.insert(schemas.end(), attached.begin(), attached.end());
  for (const std::string& schema : schemas) {
    // Asked before every reading and posting: the statement is kept.
    const std::string sql = "SELECT 1 FROM " + QuoteName(schema) +
                            ".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE";
    detail::StatementLease lease(*this, sql);
    detail::Bind(lease.get(), 1, Value(table));
    if (detail::Step(d, lease.get(), sql)) return schema;
  }
  return "";
}

bool Connection::TableExists(const std::string& name) {
  if (!IsConnected()) Connect();
  if (impl_->server) return !impl_->server->ServerSchemaOf(name).empty();
  return !impl_->SchemaOf(name).empty();
}

std::vector<std::string> Connection::TableColumns(const std::string& name) {
  if (!IsConnected()) Connect();
  if (impl_->server) return ServerTableColumns(name);
  sqlite3* db = impl_->Db();
  detail::StmtPtr st = detail::Prepare(db, "SELECT name FROM pragma_table_info(?1)");
  detail::Bind(st.get(), 1, Value(name));
  std::vector<std::string> cols;
  while (detail::Step(db, st.get(), "table_info")) cols.push_back(detail::ReadCell(st.get(), 0).text);
  return cols;
}

int Connection::IndexCount(const std::string& table) {
  if (!IsConnected()) Connect();
  if (impl_->server) {
    const std::string schema = impl_->server->ServerSchemaOf(table);
    const remote::Session::Rows rows = impl_->server->session->Exec(
        "SELECT count(*) FROM pg_index i JOIN pg_class t ON t.oid = i.indrelid JOIN pg_namespace n ON n.oid = "
        "t.relnamespace WHERE n.nspname = $1 AND t.relname = $2 AND NOT EXISTS (SELECT 1 FROM pg_constraint c "
        "WHERE c.conindid = i.indexrelid)",
        {Value(schema), Value(detail::Lower(table))});
    return std::atoi(rows.rows[0][0]->c_str());
  }
  const std::string schema = impl_->SchemaOf(table);
  if (schema.empty()) return 0;
  return static_cast<int>(detail::QueryCell(impl_->Db(),
                                            "SELECT count(*) FROM " + QuoteName(schema) +
                                                ".sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND "
                                                "tbl_name = ?1 COLLATE NOCASE",
                                            {Value(table)})
                              .integer);
}

void Connection::DropTable(const std::string& name) {
  if (!IsConnected()) Connect();
  if (impl_->server) {
    ServerDropTable(name);
    return;
  }
  sqlite3* db = impl_->Db();
  // A statement kept for the table would be prepared again for a table of that name made later,
  // without passing the guards on the way.
  impl_->ForgetStatements();
  detail::Exec(db, "DROP TABLE IF EXISTS " + QuoteName(name));
  if (TableExists("qv_record_locks")) {
    detail::StmtPtr st = detail::Prepare(db, "DELETE FROM qv_record_locks WHERE tbl = ?1");
    detail::Bind(st.get(), 1, Value(detail::Lower(name)));
    detail::Step(db, st.get(), "DELETE FROM qv_record_locks");
  }
}

void Connection::PackTable(const std::string& name) {
  if (!TableExists(name)) throw DbError("Table \"" + name + "\" does not exist");
  if (impl_->inTransaction) return;  // VACUUM cannot run inside a transaction; packing is only tidying
  if (impl_->server) {
    impl_->server->session->Exec("VACUUM " + QuoteName(detail::Lower(name)));
    return;
  }
  detail::Exec(impl_->Db(), "VACUUM");
}

void Connection::ZapTable(const std::string& name) {
  if (!TableExists(name)) throw DbError("Table \"" + name + "\" does not exist");
  if (impl_->server) {
    impl_->server->RunOnServer("DELETE FROM " + QuoteName(name), {}, nullptr);
    return;
  }
  const std::string sql = "DELETE FROM " + QuoteName(name);
  detail::StmtPtr st = impl_->PrepareStatement(sql);
  detail::Step(impl_->Db(), st.get(), sql);
}

void Connection::ReindexTable(const std::string& name) {
  if (!TableExists(name)) throw DbError("Table \"" + name + "\" does not exist");
  if (impl_->server) {
    impl_->server->session->Exec("REINDEX TABLE " + QuoteName(detail::Lower(name)));
    return;
  }
  detail::Exec(impl_->Db(), "REINDEX " + QuoteName(name));
}

int64_t Connection::Execute(const std::string& sql) {
  if (!IsConnected()) Connect();
  if (impl_->server) return impl_->server->RunOnServer(sql, {}, nullptr);
  return impl_->RunScript(sql, {}, nullptr);
}

namespace {
// The text of a CREATE statement from the opening parenthesis of its column or index list on.
std::string FromParenthesis(const std::string& sql, size_t after = 0) {
  const size_t p = sql.find('(', after);
  if (p == std::string::npos) throw DbError("Cannot read the definition \"" + FirstLine(sql) + "\"");
  return sql.substr(p);
}
}  // namespace

void Connection::CreatePrivateCopy(const std::string& table) {
  if (!IsConnected()) Connect();
  if (impl_->server) {
    impl_->server->ServerCreatePrivateCopy(table);
    return;
  }
  sqlite3* db = impl_->Db();
  const Cell create = detail::QueryCell(
      db, "SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", {Value(table)});
  if (create.IsNull()) throw DbError("Table \"" + table + "\" does not exist");
  std::vector<std::string> statements = {"CREATE TEMP TABLE " + QuoteName(table) + " " + FromParenthesis(create.text)};
  {
    detail::StmtPtr st = detail::Prepare(
        db, "SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND "
            "tbl_name = ?1 COLLATE NOCASE");
    detail::Bind(st.get(), 1, Value(table));
    while (detail::Step(db, st.get(), "indexes")) {
      const std::string sql = detail::ReadCell(st.get(), 1).text;
      const bool unique = detail::Lower(sql).rfind("create unique", 0) == 0;
      const size_t on = detail::Lower(sql).find(" on ");
      statements.push_back(std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX temp." +
                           QuoteName(detail::ReadCell(st.get(), 0).text) + " ON " + QuoteName(table) + " " +
                           FromParenthesis(sql, on == std::string::npos ? 0 : on));
    }
  }
  // The names now lead to the copy: no statement prepared for the table is kept.
  impl_->ForgetStatements();
  detail::Exec(db, "SAVEPOINT qv_private_copy");
  try {
    for (const std::string& sql : statements) detail::Exec(db, sql);
    detail::Exec(db, "RELEASE qv_private_copy");
  } catch (...) {
    sqlite3_exec(db, "ROLLBACK TO qv_private_copy; RELEASE qv_private_copy", nullptr, nullptr, nullptr);
    throw;
  }
}

int64_t Connection::MovePrivateRows(const std::string& table, bool replace) {
  if (!IsConnected()) Connect();
  if (impl_->server) return impl_->server->ServerMovePrivateRows(table, replace);
  sqlite3* db = impl_->Db();
  const std::string name = QuoteName(table);
  if (replace) detail::Exec(db, "DELETE FROM main." + name);
  // The rows keep their record numbers, so a table open on the copy stays on the same records.
  // Rows changed in the copy were not cut: a file that does not cut inserted values has them cut
  // on the way.
  const std::shared_ptr<const Impl::TableCuts> cuts = impl_->CutsForInsert("main", table);
  std::string columns = "rowid", values = "rowid";
  for (const std::string& c : TableColumns(table)) {
    columns += ", " + QuoteName(c);
    std::string value = QuoteName(c);
    if (const detail::ColumnCut* cut = cuts ? detail::FindCut(cuts->columns, c) : nullptr) value = detail::CutExpression(value, *cut);
    values += ", " + value;
  }
  // A table with triggers takes the rows of a statement into a temporary store first: they are
  // moved a slice at a time, so that store never holds a whole build's rows.
  const std::string move = "INSERT INTO main." + name + " (" + columns + ") SELECT " + values + " FROM temp." + name +
                           " WHERE rowid > ?1 AND rowid <= ?2";
  const std::string sliceEnd = "SELECT max(rowid) FROM (SELECT rowid FROM temp." + name +
                               " WHERE rowid > ?1 ORDER BY rowid LIMIT 1000)";
  detail::StmtPtr st = impl_->PrepareStatement(move);
  detail::StmtPtr end = detail::Prepare(db, sliceEnd);
  int64_t moved = 0;
  Cell last = detail::QueryCell(db, "SELECT min(rowid) - 1 FROM temp." + name);
  while (!last.IsNull()) {
    sqlite3_reset(end.get());
    detail::Bind(end.get(), 1, Value(last.integer));
    if (!detail::Step(db, end.get(), sliceEnd)) break;
    const Cell to = detail::ReadCell(end.get(), 0);
    if (to.IsNull()) break;
    sqlite3_reset(st.get());
    detail::Bind(st.get(), 1, Value(last.integer));
    detail::Bind(st.get(), 2, Value(to.integer));
    detail::Step(db, st.get(), move);
    moved += sqlite3_changes(db);
    last = to;
  }
  detail::Exec(db, "DELETE FROM temp." + name);
  return moved;
}

void Connection::DropPrivateCopy(const std::string& table) {
  if (!IsConnected()) Connect();
  if (impl_->server) {
    impl_->server->ServerDropPrivateCopy(table);
    return;
  }
  sqlite3* db = impl_->Db();
  impl_->ForgetStatements();
  detail::Exec(db, "DROP TABLE IF EXISTS temp." + QuoteName(table));
}

std::string Connection::OwnerId() const { return impl_->owner; }

}  // namespace db
