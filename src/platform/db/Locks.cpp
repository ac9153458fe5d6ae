// Record locks, and the SQL functions the dialect has and SQLite lacks.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>

#include "platform/db/Date.h"
#include "platform/db/Errors.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/Sqlite.h"

namespace db {
namespace {

std::mutex gSerialsMutex;
std::set<int>& LiveSerials() {
  static std::set<int> serials;
  return serials;
}
int gNextSerial = 1;

std::string HostName() {
  char buf[256] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return "localhost";
  return buf;
}

const char* const kLockTable = "qv_record_locks";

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
  const size_t s2 = lockOwner.rfind(':');
  const size_t s1 = s2 == std::string::npos || s2 == 0 ? std::string::npos : lockOwner.rfind(':', s2 - 1);
  if (s1 == std::string::npos) return true;  // not ours to judge
  if (lockOwner.substr(0, s1) != host) return true;
  const long pid = std::strtol(lockOwner.c_str() + s1 + 1, nullptr, 10);
  const int otherSerial = std::atoi(lockOwner.c_str() + s2 + 1);
  if (pid == static_cast<long>(getpid())) {
    std::lock_guard<std::mutex> g(gSerialsMutex);
    return LiveSerials().count(otherSerial) > 0;
  }
  // A process of this host: the lock is stale when the process is gone.
  if (pid <= 0) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void Connection::Impl::RegisterFunctions() {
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
        auto* self = static_cast<Connection::Impl*>(sqlite3_user_data(c));
        sqlite3_result_int(c, self->LockForeign(TextArg(v[0])) ? 1 : 0);
      },
      nullptr, nullptr);
}

void Connection::Impl::InstallTriggers(const std::string& tableName, bool force) {
  sqlite3* d = Db();
  // The table's name as stored, so trigger names follow it.
  Cell stored = detail::QueryCell(d, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                                  {Value(tableName)});
  if (stored.IsNull()) return;
  const std::string table = stored.text;
  if (detail::Lower(table) == kLockTable || detail::Lower(table).rfind("sqlite_", 0) == 0) return;
  const std::string q = QuoteName(table);
  const std::string lockUpd = QuoteName(table + "$lock_upd"), lockDel = QuoteName(table + "$lock_del");
  const std::string trimIns = QuoteName(table + "$trim_ins"), trimUpd = QuoteName(table + "$trim_upd");
  if (!force && !detail::QueryCell(d, "SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND name = ?1",
                                   {Value(table + "$lock_upd")})
                      .IsNull())
    return;

  // Char(n) and VarChar(n): cut to n; Char also loses trailing blanks.
  std::string sets, when, cols;
  detail::StmtPtr st = detail::Prepare(d, "SELECT name, type FROM pragma_table_info(?1)");
  detail::Bind(st.get(), 1, Value(table));
  while (detail::Step(d, st.get(), "table_info")) {
    const std::string name = detail::ReadCell(st.get(), 0).text, type = detail::ReadCell(st.get(), 1).text;
    int width = 0;
    const ColumnKind kind = detail::KindOfDeclaredType(type, &width);
    if ((kind != ColumnKind::Char && kind != ColumnKind::VarChar) || width <= 0) continue;
    const std::string c = QuoteName(name);
    const std::string cut = "substr(" + c + ", 1, " + std::to_string(width) + ")";
    const std::string fixed = kind == ColumnKind::Char ? "rtrim(" + cut + ")" : cut;
    sets += (sets.empty() ? "" : ", ") + c + " = " + fixed;
    const std::string newFixed = kind == ColumnKind::Char ? "rtrim(substr(NEW." + c + ", 1, " + std::to_string(width) + "))"
                                                          : "substr(NEW." + c + ", 1, " + std::to_string(width) + ")";
    when += (when.empty() ? "" : " OR ") + std::string("(NEW.") + c + " COLLATE BINARY) IS NOT " + newFixed;
    cols += (cols.empty() ? "" : ", ") + c;
  }

  const char* savepoint = "SAVEPOINT qv_triggers";
  detail::Exec(d, savepoint);
  try {
    detail::Exec(d, std::string("CREATE TABLE IF NOT EXISTS ") + kLockTable +
                        " (tbl TEXT NOT NULL, rid INTEGER NOT NULL, owner TEXT NOT NULL, taken TEXT,"
                        " PRIMARY KEY (tbl, rid))");
    for (const std::string& t : {lockUpd, lockDel, trimIns, trimUpd}) detail::Exec(d, "DROP TRIGGER IF EXISTS " + t);
    const std::string locked = std::string("WHEN EXISTS (SELECT 1 FROM ") + kLockTable + " WHERE tbl = '" +
                               detail::Lower(table) + "' AND rid = OLD.rowid AND sql_lock_foreign(owner)) " +
                               "BEGIN SELECT RAISE(ABORT, 'record locked by another connection'); END";
    detail::Exec(d, "CREATE TRIGGER " + lockUpd + " BEFORE UPDATE ON " + q + " FOR EACH ROW " + locked);
    detail::Exec(d, "CREATE TRIGGER " + lockDel + " BEFORE DELETE ON " + q + " FOR EACH ROW " + locked);
    if (!sets.empty()) {
      const std::string body = " FOR EACH ROW WHEN " + when + " BEGIN UPDATE " + q + " SET " + sets +
                               " WHERE rowid = NEW.rowid; END";
      detail::Exec(d, "CREATE TRIGGER " + trimIns + " AFTER INSERT ON " + q + body);
      detail::Exec(d, "CREATE TRIGGER " + trimUpd + " AFTER UPDATE OF " + cols + " ON " + q + body);
    }
    detail::Exec(d, "RELEASE qv_triggers");
  } catch (...) {
    sqlite3_exec(d, "ROLLBACK TO qv_triggers; RELEASE qv_triggers", nullptr, nullptr, nullptr);
    throw;
  }
}

void Connection::Impl::InstallAllTriggers() {
  sqlite3* d = db.get();
  std::vector<std::string> missing;
  {
    detail::StmtPtr st = detail::Prepare(
        d,
        "SELECT t.name FROM sqlite_master t WHERE t.type = 'table' AND t.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "AND t.name <> 'qv_record_locks' AND NOT EXISTS (SELECT 1 FROM sqlite_master g WHERE g.type = 'trigger' "
        "AND g.name = t.name || '$lock_upd')");
    while (detail::Step(d, st.get(), "sqlite_master")) missing.push_back(detail::ReadCell(st.get(), 0).text);
  }
  for (const std::string& t : missing) {
    try {
      InstallTriggers(t, true);
    } catch (const DbError&) {
      return;  // another connection is writing; the next connection or DDL installs them
    }
  }
}

void Connection::Impl::TakeRecordLock(const std::string& table, int64_t rowid) {
  sqlite3* d = Db();
  detail::Exec(d, std::string("CREATE TABLE IF NOT EXISTS ") + kLockTable +
                      " (tbl TEXT NOT NULL, rid INTEGER NOT NULL, owner TEXT NOT NULL, taken TEXT,"
                      " PRIMARY KEY (tbl, rid))");
  // Inserts the lock, or takes over our own or a stale one; a live foreign lock stays.
  const std::string sql = std::string("INSERT INTO ") + kLockTable +
                          " (tbl, rid, owner, taken) VALUES (?1, ?2, ?3, ?4) ON CONFLICT (tbl, rid) DO UPDATE SET "
                          "owner = excluded.owner, taken = excluded.taken WHERE NOT sql_lock_foreign(" +
                          kLockTable + ".owner)";
  detail::StatementLease st(*this, sql);
  detail::Bind(st.get(), 1, Value(detail::Lower(table)));
  detail::Bind(st.get(), 2, Value(rowid));
  detail::Bind(st.get(), 3, Value(owner));
  detail::Bind(st.get(), 4, Value(DateTime::Now().Iso()));
  detail::Step(d, st.get(), "Lock record of " + table);
  if (sqlite3_changes(d) == 0) throw LockConflict("The record of table " + table + " is locked.");
}

void Connection::Impl::ReleaseRecordLock(const std::string& table, int64_t rowid) {
  sqlite3* d = Db();
  detail::StatementLease st(*this, std::string("DELETE FROM ") + kLockTable + " WHERE tbl = ?1 AND rid = ?2 AND owner = ?3");
  detail::Bind(st.get(), 1, Value(detail::Lower(table)));
  detail::Bind(st.get(), 2, Value(rowid));
  detail::Bind(st.get(), 3, Value(owner));
  detail::Step(d, st.get(), "Unlock record of " + table);
}

void Connection::Impl::ReleaseAllLocks() {
  sqlite3* d = db.get();
  if (detail::QueryCell(d, "SELECT 1 FROM sqlite_master WHERE name = 'qv_record_locks'").IsNull()) return;
  // Only a connection that holds locks writes: a delete of nothing would still wait for another
  // connection's write lock, and every disconnect would wait with it.
  if (detail::QueryCell(d, std::string("SELECT 1 FROM ") + kLockTable + " WHERE owner = ?1 LIMIT 1", {Value(owner)})
          .IsNull())
    return;
  detail::StmtPtr st = detail::Prepare(d, std::string("DELETE FROM ") + kLockTable + " WHERE owner = ?1");
  detail::Bind(st.get(), 1, Value(owner));
  detail::Step(d, st.get(), "Unlock records");
}

}  // namespace db
