/*
 * Opens a path as a SQLite file or as a place on the database server and hands the work to the
 * engine chosen then. Calls that need an engine get it through Connected, which connects on first
 * use. Each connection also enters a serial number in a set shared by the process and builds its
 * owner text from it; LockForeign takes such texts apart to tell locks still in use from stale
 * ones. Disconnect ends the engine, and the next call that needs one opens it anew from
 * ConnectPath.
 */
#include "platform/db/Connection.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <mutex>

#include <signal.h>
#include <unistd.h>

#include "platform/db/Engine.h"
#include "platform/db/Errors.h"
#include "platform/db/RemoteServer.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/server/ServerEngine.h"
#include "platform/db/sqlite/SqliteEngine.h"

namespace db {
namespace fs = std::filesystem;

// A trailing separator makes a path a folder even when nothing exists there; without one the disk
// decides. The error code turns a path that cannot be examined into false instead of an exception.
bool detail::IsFolderPath(const std::string& path) {
  if (path.empty()) return false;
  const char last = path.back();
  if (last == '/' || last == '\\') return true;
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// For example, "/data/free/" gives "/data/free/tables.sqlite", while a path that is no folder
// comes back unchanged.
std::string detail::DatabaseFileOf(const std::string& path) {
  if (!IsFolderPath(path)) return path;
  return (fs::path(path) / kFolderDatabase).string();
}

namespace {
using detail::DatabaseFileOf;
using detail::IsFolderPath;

// An alias SQLite takes without quoting and that names no database of its own.
bool PlainAlias(const std::string& alias) {
  if (alias.empty() || std::isdigit(static_cast<unsigned char>(alias[0]))) return false;
  // SQLite ignores case in schema names, so "MAIN" is refused like "main", while "claims_2"
  // passes.
  const std::string lower = detail::Lower(alias);
  if (lower == "main" || lower == "temp") return false;
  return std::all_of(alias.begin(), alias.end(),
                     [](unsigned char ch) { return std::isalnum(ch) || ch == '_'; });
}

// The connections of this process that are alive (their serials), for telling a lock of a live
// connection from a stale one.
std::mutex gSerialsMutex;
// Callers hold gSerialsMutex for as long as they use the returned set.
std::set<int>& LiveSerials() {
  static std::set<int> serials;
  return serials;
}
// Counts up under gSerialsMutex and is not reused, so a lock left by a destroyed connection cannot
// pass for one of a later connection of this process.
int gNextSerial = 1;

std::string HostName() {
  // Zero-filled and offered one byte short, so that a name cut off at the end is still terminated.
  char buf[256] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return "localhost";
  return buf;
}
}  // namespace

void Connection::Impl::Init() {
  std::lock_guard<std::mutex> g(gSerialsMutex);
  serial = gNextSerial++;
  LiveSerials().insert(serial);
  host = HostName();
  owner = host + ":" + std::to_string(getpid()) + ":" + std::to_string(serial);
}

void Connection::Impl::Retire() {
  std::lock_guard<std::mutex> g(gSerialsMutex);
  LiveSerials().erase(serial);
}

bool Connection::Impl::LockForeign(const std::string& lockOwner) const {
  if (lockOwner == owner) return false;
  // Split from the right, so that the host part may itself contain colons. "ws1:4120:3" has s2 = 8
  // and s1 = 3, which gives host "ws1", pid 4120 and serial 3. The test for s2 == 0 keeps s2 - 1
  // from wrapping round.
  const size_t s2 = lockOwner.rfind(':');
  const size_t s1 = s2 == std::string::npos || s2 == 0 ? std::string::npos : lockOwner.rfind(':', s2 - 1);
  if (s1 == std::string::npos) return true;  // not ours to judge
  // Processes of another host cannot be looked up from here, so their locks count as in use.
  if (lockOwner.substr(0, s1) != host) return true;
  const long pid = std::strtol(lockOwner.c_str() + s1 + 1, nullptr, 10);
  const int otherSerial = std::atoi(lockOwner.c_str() + s2 + 1);
  if (pid == static_cast<long>(getpid())) {
    std::lock_guard<std::mutex> g(gSerialsMutex);
    return LiveSerials().count(otherSerial) > 0;
  }
  // A process of this host: the lock is stale when the process is gone.
  if (pid <= 0) return false;
  // Signal 0 delivers nothing and only asks whether the process exists; EPERM means that it does,
  // under another user. A pid of 0 or less is turned away first because kill would take it for a
  // group of processes.
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

detail::Engine& Connection::Impl::Connected() {
  // Connect either sets the engine or throws, so the pointer can be followed afterwards.
  if (!engine) self->Connect();
  return *engine;
}

void DeleteTablesOf(const std::string& connectPath) {
  const std::string tables = fs::path(connectPath).filename() == kFolderDatabase
                                 ? fs::path(connectPath).parent_path().string() + "/"
                                 : connectPath;
  // A path with a place on the server has its tables deleted there alone; the SQLite file is
  // touched only when there is no such place.
  if (const std::optional<remote::ServerPlace> place = remote::ServerPlaceOf(tables)) {
    detail::ServerEngine::DeleteTables(*place);
  } else {
    detail::SqliteEngine::DeleteTables(DatabaseFileOf(tables));
  }
}

Connection::Connection() : impl_(std::make_unique<Impl>()) {
  impl_->self = this;
  impl_->Init();
}

Connection::Connection(std::string connectPath) : Connection() { ConnectPath = std::move(connectPath); }

Connection::~Connection() {
  Disconnect();
  // Comes after Disconnect, so that the serial counts as live until the engine is closed; from
  // here on, locks still bearing it are stale to this process.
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
    // The last argument is true only for a dictionary path without AllowCreate; for a folder it is
    // false whatever AllowCreate says.
    impl_->engine = std::make_unique<detail::ServerEngine>(*impl_, *place, !IsFolderPath(tables) && !AllowCreate);
    return;
  }
  // If the engine's constructor throws, the pointer stays null: the connection still counts as
  // disconnected, and a later call tries again.
  impl_->engine = std::make_unique<detail::SqliteEngine>(*impl_, ConnectPath, AllowCreate);
}

void Connection::Disconnect() {
  if (!impl_->engine) return;
  impl_->engine->Close();
  // The engine ends with its file or session, and what it kept of their tables and statements.
  impl_->engine.reset();
  impl_->inTransaction = false;
  ++impl_->generation;  // queries read forward on it are read no more
}

bool Connection::IsConnected() const { return impl_->engine != nullptr; }

sqlite3* Connection::Handle() { return impl_->Connected().Handle(); }

void Connection::BeginTransaction() {
  detail::Engine& e = impl_->Connected();
  if (impl_->inTransaction) throw DbError("A transaction is already active");
  e.Begin(true);
}

void Connection::BeginDeferredTransaction() {
  detail::Engine& e = impl_->Connected();
  if (impl_->inTransaction) throw DbError("A transaction is already active");
  e.Begin(false);
}

void Connection::Commit() {
  if (!impl_->inTransaction) throw DbError("No transaction is active");
  impl_->Connected().Commit();
}

void Connection::Rollback() {
  if (!impl_->inTransaction) return;
  // Cleared before the engine is called, so that even when the rollback throws, the connection no
  // longer counts as being in a transaction.
  impl_->inTransaction = false;
  impl_->Connected().Rollback();
}

bool Connection::InTransaction() const { return impl_->inTransaction; }

Connection::Transaction::Transaction(Connection& c) : c_(c) { c_.BeginTransaction(); }

Connection::Transaction::~Transaction() {
  if (done_) return;
  try {
    c_.Rollback();
  } catch (const DbError&) {
    // Nothing more can be done while unwinding; the transaction ends with the connection.
  }
}

void Connection::Transaction::Commit() {
  c_.Commit();
  // Reached only when the commit did not throw; after a failed one the destructor still calls
  // Rollback.
  done_ = true;
}

Connection::ReadTransaction::ReadTransaction(Connection& c) : c_(c) {
  detail::Engine& e = c_.impl_->Connected();
  // Leaves began_ null, so the destructor does not end a transaction that belongs to the caller.
  if (c_.impl_->inTransaction) return;
  began_ = e.BeginRead();
}

Connection::ReadTransaction::~ReadTransaction() {
  // Disconnected meanwhile: the transaction ended with the file or the session.
  if (!began_ || !c_.impl_->engine || !c_.impl_->inTransaction) return;
  c_.impl_->engine->EndRead(began_);
}

void Connection::Attach(const std::string& connectPath, const std::string& alias) {
  if (!PlainAlias(alias)) {
    throw DbError("\"" + alias +
                  "\" cannot name an attached database: use letters, digits and '_' (not main or temp)");
  }
  impl_->Connected().Attach(connectPath, alias);
}

void Connection::Detach(const std::string& alias) {
  // Does not connect first: without an engine there is nothing attached to end.
  if (impl_->engine) impl_->engine->Detach(alias);
}

bool Connection::TableExists(const std::string& name) { return !impl_->Connected().SchemaOf(name).empty(); }

std::vector<std::string> Connection::TableColumns(const std::string& name) {
  return impl_->Connected().TableColumns(name);
}

int Connection::IndexCount(const std::string& table) { return impl_->Connected().IndexCount(table); }

void Connection::DropTable(const std::string& name) { impl_->Connected().DropTable(name); }

void Connection::PackTable(const std::string& name) {
  // TableExists connects when needed, which is why the engine can be used directly below. A
  // missing table is an error even inside a transaction, where packing itself is skipped.
  if (!TableExists(name)) throw DbError("Table \"" + name + "\" does not exist");
  if (impl_->inTransaction) return;  // VACUUM cannot run inside a transaction; packing is only tidying
  impl_->engine->PackTable(name);
}

void Connection::ZapTable(const std::string& name) {
  if (!TableExists(name)) throw DbError("Table \"" + name + "\" does not exist");
  impl_->engine->ZapTable(name);
}

void Connection::ReindexTable(const std::string& name) {
  if (!TableExists(name)) throw DbError("Table \"" + name + "\" does not exist");
  impl_->engine->ReindexTable(name);
}

int64_t Connection::Execute(const std::string& sql) { return impl_->Connected().Execute(sql); }

void Connection::CreatePrivateCopy(const std::string& table) { impl_->Connected().CreatePrivateCopy(table); }

int64_t Connection::MovePrivateRows(const std::string& table, bool replace) {
  return impl_->Connected().MovePrivateRows(table, replace);
}

void Connection::DropPrivateCopy(const std::string& table) { impl_->Connected().DropPrivateCopy(table); }

void Connection::BeginExclusiveUse(const std::string& table) {
  if (!TableExists(table)) throw DbError("Table \"" + table + "\" does not exist");
  try {
    // Has a try block of its own: when a transaction is already active this throws before the
    // block that rolls back, so the caller's transaction is left alone.
    BeginTransaction();
  } catch (const DbError& e) {
    if (!e.IsLockConflict()) throw;
    throw LockConflict("Table \"" + table + "\" cannot be used exclusively: another workstation is writing to it.");
  }
  try {
    // Looked up with the write lock already held; the first foreign owner found is the one named
    // in the error.
    for (const std::string& owner : impl_->engine->ForeignLockOwners(table)) {
      throw LockConflict("Table \"" + table + "\" cannot be used exclusively: a record of it is in use by " + owner + ".");
    }
  } catch (...) {
    // Only a failure ends the transaction here; on success it stays open, and the caller must end
    // it.
    Rollback();
    throw;
  }
}

std::string Connection::OwnerId() const { return impl_->owner; }

}  // namespace db
