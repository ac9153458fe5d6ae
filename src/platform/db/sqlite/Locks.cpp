// Record locks, and the SQL functions the dialect has and SQLite lacks.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>

#include "platform/db/Date.h"
#include "platform/db/Errors.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/sqlite/SqliteEngine.h"

namespace db::detail {
namespace {

const char* const kLockTable = "qv_record_locks";

// SQLite's tables and the lock table take neither cuts nor guards.
bool IsLayerTable(const std::string& name) {
  const std::string lower = detail::Lower(name);
  return lower == kLockTable || lower.rfind("sqlite_", 0) == 0;
}

// Counts UTF-8 characters; returns the byte offset of character n (or the size).
size_t Utf8Offset(const std::string& s, int64_t n) {
  size_t i = 0;
  while (i < s.size() && n > 0) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --n;
  }
  return i;
}
int64_t Utf8Length(const std::string& s) {
  int64_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string TextArg(sqlite3_value* v) {
  const unsigned char* t = sqlite3_value_text(v);
  return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_value_bytes(v)) : std::string();
}

void ResultText(sqlite3_context* ctx, const std::string& s) {
  sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Left(s, n) / Right(s, n): the first / last n characters.
void LeftRight(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
  if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const std::string s = TextArg(argv[0]);
  int64_t n = sqlite3_value_int64(argv[1]);
  if (n < 0) n = 0;
  if (left) {
    ResultText(ctx, s.substr(0, Utf8Offset(s, n)));
  } else {
    const int64_t len = Utf8Length(s);
    ResultText(ctx, s.substr(Utf8Offset(s, len > n ? len - n : 0)));
  }
}

// DateAdd(dateOrTimestamp, days): ISO text in, ISO text of the same shape out.
void DateAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const std::string s = TextArg(argv[0]);
  const int days = static_cast<int>(sqlite3_value_int64(argv[1]));
  if (s.size() > 10) {
    if (auto dt = DateTime::ParseIso(s)) {
      dt->date = dt->date.AddDays(days);
      ResultText(ctx, dt->Iso());
      return;
    }
  } else if (auto d = Date::ParseIso(s)) {
    ResultText(ctx, d->AddDays(days).Iso());
    return;
  }
  sqlite3_result_null(ctx);
}

const char* const kCreateLockTable =
    "CREATE TABLE IF NOT EXISTS qv_record_locks (tbl TEXT NOT NULL, rid INTEGER NOT NULL, owner TEXT NOT NULL,"
    " taken TEXT, PRIMARY KEY (tbl, rid))";

// The file's own tables, which take triggers: not SQLite's, not the lock table, no views and no
// virtual tables. ?1: only this table, or NULL for all of them.
const std::string kTables =
    "SELECT m.name FROM main.sqlite_master m WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
    "AND m.name <> 'qv_record_locks' AND m.sql NOT LIKE 'CREATE VIRTUAL%' AND (?1 IS NULL OR m.name = ?1 COLLATE "
    "NOCASE)";
// Of those, the ones without cuts.
const std::string kTablesWithoutCuts =
    kTables + " AND NOT EXISTS (SELECT 1 FROM main.sqlite_master g WHERE g.type = 'trigger' AND g.name = m.name || "
              "'$trim_upd')";
// The insert cuts earlier versions kept in the files of the program's own tables.
const char* const kInsertCuts =
    "SELECT name FROM main.sqlite_master WHERE type = 'trigger' AND name = tbl_name || '$trim_ins'";
// The lock triggers connections used to keep in the file: they call sql_lock_foreign, a function
// other programs lack, so that every change they made to a row failed.
const char* const kFileLockTriggers =
    "SELECT name FROM main.sqlite_master WHERE type = 'trigger' AND (name = tbl_name || '$lock_upd' OR "
    "name = tbl_name || '$lock_del')";

// The first column of every row of a query.
std::vector<std::string> Texts(sqlite3* d, const std::string& sql, const std::vector<Value>& binds = {}) {
  detail::StmtPtr st = detail::Prepare(d, sql);
  for (size_t i = 0; i < binds.size(); ++i) detail::Bind(st.get(), static_cast<int>(i + 1), binds[i]);
  std::vector<std::string> texts;
  while (detail::Step(d, st.get(), sql)) texts.push_back(detail::ReadCell(st.get(), 0).text);
  return texts;
}

// Runs work in a savepoint: all of it is kept, or none of it.
void InSavepoint(sqlite3* d, const std::function<void()>& work) {
  detail::Exec(d, "SAVEPOINT qv_triggers");
  try {
    work();
    detail::Exec(d, "RELEASE qv_triggers");
  } catch (...) {
    sqlite3_exec(d, "ROLLBACK TO qv_triggers; RELEASE qv_triggers", nullptr, nullptr, nullptr);
    throw;
  }
}

// The cuts of a table (its name as stored): a Char(n) value is cut to n and loses its trailing
// blanks, a VarChar(n) value is cut to n. All empty when the table has no such column.
struct Cuts {
  std::string sets;  // "C" = <C cut>, ...
  std::string when;  // a new value differs from its cut
  std::string cols;  // the columns cut
};

Cuts CutsOf(sqlite3* d, const std::string& table) {
  const std::vector<detail::ColumnCut> columns = detail::ColumnCutsOf(d, "main", table);
  detail::CutText text = detail::CutTextOf(columns, "NEW.");
  Cuts cuts{std::move(text.sets), std::move(text.differs), ""};
  for (const detail::ColumnCut& cut : columns) cuts.cols += (cuts.cols.empty() ? "" : ", ") + QuoteName(cut.name);
  return cuts;
}

// Makes the cuts of a table as triggers that run after an update and, in a file other programs
// write (insertToo), after an insert; cuts made before are dropped first. The program cuts the
// values it inserts itself (InsertCuts.cpp).
void CutChars(sqlite3* d, const std::string& table, const Cuts& cuts, bool insertToo) {
  const std::string q = QuoteName(table);
  const std::string trimIns = QuoteName(table + "$trim_ins"), trimUpd = QuoteName(table + "$trim_upd");
  for (const std::string& t : {trimIns, trimUpd}) detail::Exec(d, "DROP TRIGGER IF EXISTS main." + t);
  if (cuts.sets.empty()) return;
  const std::string body =
      " FOR EACH ROW WHEN " + cuts.when + " BEGIN UPDATE " + q + " SET " + cuts.sets + " WHERE rowid = NEW.rowid; END";
  if (insertToo) detail::Exec(d, "CREATE TRIGGER " + trimIns + " AFTER INSERT ON " + q + body);
  detail::Exec(d, "CREATE TRIGGER " + trimUpd + " AFTER UPDATE OF " + cuts.cols + " ON " + q + body);
}

// Makes the guards of a table (its name as stored) in the connection: a change of a record that
// another live connection has locked raises a lock conflict.
void Guard(sqlite3* d, const std::string& table) {
  std::string literal;
  for (char ch : detail::Lower(table)) literal += ch == '\'' ? std::string("''") : std::string(1, ch);
  const std::string when = " FOR EACH ROW WHEN sql_record_locked('" + literal + "', OLD.rowid) BEGIN SELECT "
                           "RAISE(ABORT, 'record locked by another connection'); END";
  for (const char* event : {"UPDATE", "DELETE"}) {
    detail::Exec(d, "CREATE TEMP TRIGGER IF NOT EXISTS " + QuoteName(table + "$guard_" + detail::Lower(event)) +
                        " BEFORE " + event + " ON main." + QuoteName(table) + when);
  }
}

}  // namespace

void SqliteEngine::RegisterFunctions() {
  sqlite3* d = db.get();
  const int flags = SQLITE_UTF8;
  sqlite3_create_function(d, "sql_left", 2, flags | SQLITE_DETERMINISTIC, nullptr,
                          [](sqlite3_context* c, int n, sqlite3_value** v) { LeftRight(c, n, v, true); }, nullptr, nullptr);
  sqlite3_create_function(d, "sql_right", 2, flags | SQLITE_DETERMINISTIC, nullptr,
                          [](sqlite3_context* c, int n, sqlite3_value** v) { LeftRight(c, n, v, false); }, nullptr, nullptr);
  sqlite3_create_function(d, "sql_dateadd", 2, flags | SQLITE_DETERMINISTIC, nullptr, DateAdd, nullptr, nullptr);
  sqlite3_create_function(d, "sql_curdate", 0, flags, nullptr,
                          [](sqlite3_context* c, int, sqlite3_value**) { ResultText(c, Date::Today().Iso()); }, nullptr, nullptr);
  sqlite3_create_function(d, "sql_now", 0, flags, nullptr,
                          [](sqlite3_context* c, int, sqlite3_value**) { ResultText(c, DateTime::Now().Iso()); }, nullptr, nullptr);
  sqlite3_create_function(d, "sql_curtime", 0, flags, nullptr,
                          [](sqlite3_context* c, int, sqlite3_value**) { ResultText(c, DateTime::Now().Iso().substr(11)); },
                          nullptr, nullptr);
  sqlite3_create_function(
      d, "sql_lock_foreign", 1, flags, this,
      [](sqlite3_context* c, int, sqlite3_value** v) {
        auto* self = static_cast<SqliteEngine*>(sqlite3_user_data(c));
        sqlite3_result_int(c, self->c.LockForeign(TextArg(v[0])) ? 1 : 0);
      },
      nullptr, nullptr);
  sqlite3_create_function(
      d, "sql_record_locked", 2, flags, this,
      [](sqlite3_context* c, int, sqlite3_value** v) {
        auto* self = static_cast<SqliteEngine*>(sqlite3_user_data(c));
        try {
          sqlite3_result_int(c, self->RecordLocked(v[0], v[1]) ? 1 : 0);
        } catch (const std::exception& e) {
          sqlite3_result_error(c, e.what(), -1);
        }
      },
      nullptr, nullptr);

  // SQLite asks at every prepare what a statement does: the tables it changes are noted, to be
  // guarded before it runs.
  sqlite3_set_authorizer(
      d,
      [](void* arg, int action, const char* a1, const char*, const char* dbName, const char*) {
        auto* self = static_cast<SqliteEngine*>(arg);
        const bool main = a1 && dbName && std::strcmp(dbName, "main") == 0;
        if ((action == SQLITE_UPDATE || action == SQLITE_DELETE) && main) self->NoteWrite(a1);
        if (action == SQLITE_DROP_TABLE && main) self->guarded.erase(a1);  // its guards go with it
        if (action == SQLITE_SAVEPOINT && a1 && std::strcmp(a1, "ROLLBACK") == 0) self->LoseGuardsOfTransaction();
        return SQLITE_OK;
      },
      this);
  // Guards made inside a transaction are undone with it: they are made again at the next use.
  sqlite3_commit_hook(
      d,
      [](void* arg) {
        auto* self = static_cast<SqliteEngine*>(arg);
        self->guardedInTransaction.clear();
        ++self->transactionSerial;
        return 0;
      },
      this);
  sqlite3_rollback_hook(
      d,
      [](void* arg) {
        auto* self = static_cast<SqliteEngine*>(arg);
        self->LoseGuardsOfTransaction();
        ++self->transactionSerial;
      },
      this);
}

void SqliteEngine::InstallTriggers(const std::string& tableName, bool force) {
  sqlite3* d = Db();
  // The table's name as stored, so trigger names follow it.
  const Cell stored = detail::QueryCell(d, force ? kTables : kTablesWithoutCuts, {Value(tableName)});
  if (stored.IsNull()) return;
  const Cuts cuts = CutsOf(d, stored.text);
  if (!force && cuts.sets.empty()) return;
  InSavepoint(d, [&] { CutChars(d, stored.text, cuts, !ownTables); });
}

void SqliteEngine::InstallAllTriggers() {
  sqlite3* d = db.get();
  std::vector<std::string> dropped = Texts(d, kFileLockTriggers);
  if (ownTables) {
    for (std::string& t : Texts(d, kInsertCuts)) dropped.push_back(std::move(t));
  }
  std::vector<std::pair<std::string, Cuts>> uncut;
  for (const std::string& t : Texts(d, kTablesWithoutCuts, {Value()})) {
    if (Cuts cuts = CutsOf(d, t); !cuts.sets.empty()) uncut.emplace_back(t, std::move(cuts));
  }
  if (dropped.empty() && uncut.empty()) return;
  try {
    InSavepoint(d, [&] {
      for (const std::string& t : dropped) detail::Exec(d, "DROP TRIGGER IF EXISTS main." + QuoteName(t));
      for (const auto& [table, cuts] : uncut) CutChars(d, table, cuts, !ownTables);
    });
  } catch (const DbError&) {
    // Another connection is writing: the next connect tries again.
  }
}

detail::StmtPtr SqliteEngine::PrepareStatement(const std::string& sql, const std::string& shownSql) {
  sqlite3* d = Db();
  detail::StmtPtr st = detail::Prepare(d, sql, shownSql);
  if (unguardedWrites.empty()) return st;
  // Prepared again, the statement fires the guards made meanwhile.
  st.reset();
  GuardTables();
  return detail::Prepare(d, sql, shownSql);
}

void SqliteEngine::NoteWrite(const char* table) {
  if (guarded.count(table) || IsLayerTable(table)) return;
  if (std::find(unguardedWrites.begin(), unguardedWrites.end(), table) == unguardedWrites.end()) {
    unguardedWrites.push_back(table);
  }
}

void SqliteEngine::GuardTables() {
  sqlite3* d = db.get();
  while (!unguardedWrites.empty()) {
    std::string table = std::move(unguardedWrites.back());
    unguardedWrites.pop_back();
    try {
      // A view or a virtual table takes no guards, and a table dropped meanwhile needs none.
      if (detail::QueryCell(d, kTables, {Value(table)}).IsNull()) continue;
      Guard(d, table);
    } catch (...) {
      unguardedWrites.push_back(table);  // guarded at the next use, or the error comes again
      throw;
    }
    if (!sqlite3_get_autocommit(d)) guardedInTransaction.push_back(table);
    guarded.insert(std::move(table));
  }
}

void SqliteEngine::LoseGuardsOfTransaction() {
  for (std::string& table : guardedInTransaction) {
    guarded.erase(table);
    unguardedWrites.push_back(std::move(table));
  }
  guardedInTransaction.clear();
}

void SqliteEngine::ForgetGuards() {
  guarded.clear();
  unguardedWrites.clear();
  guardedInTransaction.clear();
  lockLookup.reset();
  schemaVersion.reset();
  lockTableMissingAt = -1;
  lockTableMade = false;
}

bool SqliteEngine::LockTableExists() {
  return !detail::QueryCell(db.get(), "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = 'qv_record_locks'")
              .IsNull();
}

bool SqliteEngine::RecordLocked(sqlite3_value* table, sqlite3_value* rowid) {
  sqlite3* d = db.get();
  const char* const sql = "SELECT owner FROM main.qv_record_locks WHERE tbl = ?1 AND rid = ?2";
  try {
    if (!lockLookup) {
      // Without the lock table no record is locked. It is looked for again only once the schema
      // has changed, not for every row a statement changes.
      if (!schemaVersion) schemaVersion = detail::Prepare(d, "PRAGMA main.schema_version");
      detail::Step(d, schemaVersion.get(), "PRAGMA main.schema_version");
      const int64_t version = sqlite3_column_int64(schemaVersion.get(), 0);
      sqlite3_reset(schemaVersion.get());
      if (version == lockTableMissingAt) return false;
      if (!LockTableExists()) {
        lockTableMissingAt = version;
        return false;
      }
      lockLookup = detail::Prepare(d, sql);
    }
    sqlite3_stmt* st = lockLookup.get();
    sqlite3_bind_value(st, 1, table);
    sqlite3_bind_value(st, 2, rowid);
    const bool locked = detail::Step(d, st, sql) && c.LockForeign(detail::ReadCell(st, 0).text);
    sqlite3_reset(st);
    return locked;
  } catch (const DbError&) {
    lockLookup.reset();
    if (!LockTableExists()) return false;  // no lock table, no locked record
    throw;
  }
}

void SqliteEngine::TakeRecordLock(const std::string& table, int64_t rowid) {
  sqlite3* d = Db();
  // Inserts the lock, or takes over our own or a stale one; a live foreign lock stays.
  const std::string sql = std::string("INSERT INTO ") + kLockTable +
                          " (tbl, rid, owner, taken) VALUES (?1, ?2, ?3, ?4) ON CONFLICT (tbl, rid) DO UPDATE SET "
                          "owner = excluded.owner, taken = excluded.taken WHERE NOT sql_lock_foreign(" +
                          kLockTable + ".owner)";
  for (bool again = false;; again = true) {
    try {
      // The lock table is made once per connection, and again when another connection dropped it.
      if (!lockTableMade) detail::Exec(d, kCreateLockTable);
      lockTableMade = true;
      detail::StatementLease st(*this, sql);
      detail::Bind(st.get(), 1, Value(detail::Lower(table)));
      detail::Bind(st.get(), 2, Value(rowid));
      detail::Bind(st.get(), 3, Value(c.owner));
      detail::Bind(st.get(), 4, Value(DateTime::Now().Iso()));
      detail::Step(d, st.get(), "Lock record of " + table);
      if (sqlite3_changes(d) == 0) throw LockConflict("The record of table " + table + " is locked.");
      return;
    } catch (const DbError& e) {
      if (again || e.IsLockConflict() || LockTableExists()) throw;
      lockTableMade = false;
    }
  }
}

void SqliteEngine::ReleaseRecordLock(const std::string& table, int64_t rowid) {
  sqlite3* d = Db();
  try {
    detail::StatementLease st(*this, std::string("DELETE FROM ") + kLockTable + " WHERE tbl = ?1 AND rid = ?2 AND owner = ?3");
    detail::Bind(st.get(), 1, Value(detail::Lower(table)));
    detail::Bind(st.get(), 2, Value(rowid));
    detail::Bind(st.get(), 3, Value(c.owner));
    detail::Step(d, st.get(), "Unlock record of " + table);
  } catch (const DbError&) {
    if (LockTableExists()) throw;  // without the lock table the lock is gone already
  }
}

void SqliteEngine::ReleaseAllLocks() {
  if (!LockTableExists()) return;
  sqlite3* d = db.get();
  // Only a connection that holds locks writes: a delete of nothing would still wait for another
  // connection's write lock, and every disconnect would wait with it.
  if (detail::QueryCell(d, std::string("SELECT 1 FROM ") + kLockTable + " WHERE owner = ?1 LIMIT 1", {Value(c.owner)})
          .IsNull())
    return;
  detail::StmtPtr st = detail::Prepare(d, std::string("DELETE FROM ") + kLockTable + " WHERE owner = ?1");
  detail::Bind(st.get(), 1, Value(c.owner));
  detail::Step(d, st.get(), "Unlock records");
}

}  // namespace db::detail
