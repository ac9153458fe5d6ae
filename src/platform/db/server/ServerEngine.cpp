// A connection whose tables are on the database server: its session, its schemas, and the
// dialect's scripts run there. A folder's tables (or a database file's) are one schema of the
// server; a table keeps its columns' declared types and spellings as the columns' comments, and
// its Char(n) cuts as a trigger, so that any workstation reads them back as the files give them.
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/db/CacheLimit.h"
#include "platform/db/Errors.h"
#include "platform/db/MoveToServer.h"
#include "platform/db/RemoteServer.h"
#include "platform/db/SqlTranslate.h"

#include "platform/db/server/ServerEngine.h"

namespace db {
namespace {

// Server type oids the results are read by.
constexpr unsigned kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
                   kFloat8 = 701, kNumeric = 1700;

// The comment that keeps a column's declared type and its name as written: "CHAR(10)|Chart Number".
std::string ColumnComment(const ServerTable::Column& c) { return c.type.declared + "|" + c.name; }

// A value of the server's type as the files keep it: whole numbers and logicals as integers,
// other numbers as their text (REAL), bytes as a blob, anything else as text. value ends with a
// NUL (a bytea's escaped text is read up to it).
void FillCell(Cell& c, std::string_view value, unsigned type) {
  switch (type) {
    case kBool:
      c.type = SQLITE_INTEGER;
      c.integer = value == "t" ? 1 : 0;
      break;
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
      c.type = SQLITE_INTEGER;
      c.integer = std::strtoll(value.data(), nullptr, 10);
      break;
    case kFloat4:
    case kFloat8:
    case kNumeric:
      c.type = SQLITE_FLOAT;
      c.text.assign(value);
      break;
    case kBytea: {
      c.type = SQLITE_BLOB;
      size_t size = 0;
      unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value.data()), &size);
      if (bytes) c.text.assign(reinterpret_cast<const char*>(bytes), size);
      PQfreemem(bytes);
      break;
    }
    default:
      c.type = SQLITE_TEXT;
      c.text.assign(value);
      break;
  }
}

// Whether the session that took the lock row l still lives: its server process, started when
// the lock says. Asks for that one process only; pg_stat_activity would read every session's.
constexpr const char* kSessionAlive = "(SELECT 1 FROM pg_stat_get_activity(l.pid) a WHERE a.backend_start = l.started)";

// The guard's triggers of a table (its name as the server spells it; qualified: with its schema):
// the guard refuses the statement, which then changes nothing, when a record it changed or
// deleted is locked by another live session.
std::vector<std::string> GuardTriggers(const std::string& qualified, const std::string& table) {
  std::vector<std::string> out;
  for (const char* event : {"UPDATE", "DELETE"}) {
    out.push_back("CREATE TRIGGER " + QuoteName(table + (event[0] == 'U' ? "$guard" : "$guard_delete")) + " AFTER " +
                  event + " ON " + qualified +
                  " REFERENCING OLD TABLE AS qv_old FOR EACH STATEMENT EXECUTE FUNCTION qv_guard()");
  }
  return out;
}

// A text as a literal of the server's SQL.
std::string ServerLiteral(const std::string& text) {
  std::string out = "'";
  for (char ch : text) out += ch == '\'' ? std::string("''") : std::string(1, ch);
  return out + "'";
}

std::string FileDigits(const std::string& number) {
  int digits = 0;
  for (char ch : number) {
    if (ch == 'e' || ch == 'E') break;
    if (ch >= '0' && ch <= '9') ++digits;
  }
  if (digits <= 15) return number;
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", detail::StrToDouble(number.c_str()));
  return text;
}

bool IsDml(const SqlToken& t) { return t.Is("INSERT") || t.Is("UPDATE") || t.Is("DELETE"); }

// The table an INSERT, UPDATE or DELETE writes, in lower case; "" when it names a schema.
std::string WrittenTable(const std::vector<SqlToken>& sig) {
  size_t at = sig[0].Is("UPDATE") ? 1 : 2;  // INSERT INTO t, DELETE FROM t, UPDATE t
  if (at >= sig.size() || (at + 1 < sig.size() && sig[at + 1].Is("."))) return "";
  return detail::Lower(sig[at].Name());
}

constexpr size_t kMostScripts = 400;

// (Re)makes the triggers that cut a table's Char(n) and VarChar(n) values to their width on
// every write, by any program; table: its name as the server spells it, found on the session's
// search path. The cuts follow the columns as they are declared now (after a column was added,
// dropped or changed too).
void MakeCutTriggers(remote::Session& session, const std::string& table) {
  const remote::Session::Rows columns = session.Exec(
      "SELECT a.attname, col_description(a.attrelid, a.attnum) FROM pg_attribute a "
      "WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
      {Value(QuoteName(table))});
  std::string cuts;
  std::vector<std::string> cutColumns;
  for (const auto& row : columns.rows) {
    if (!row[1]) continue;
    const ServerColumnType type = ServerTypeOf(row[1]->substr(0, row[1]->find('|')));
    if (type.cutWidth <= 0) continue;
    const std::string column = QuoteName(*row[0]);
    const std::string value = "left(NEW." + column + ", " + std::to_string(type.cutWidth) + ")";
    cuts += "NEW." + column + " := " + (type.blankTrimmed ? "rtrim(" + value + ")" : value) + "; ";
    cutColumns.push_back(column);
  }
  const std::string trigger = QuoteName(table + "$cut");
  const std::string onUpdate = QuoteName(table + "$cut_update");
  session.Exec("DROP TRIGGER IF EXISTS " + trigger + " ON " + QuoteName(table));
  session.Exec("DROP TRIGGER IF EXISTS " + onUpdate + " ON " + QuoteName(table));
  if (cuts.empty()) {
    session.Exec("DROP FUNCTION IF EXISTS " + trigger + "()");
    return;
  }
  // The function runs for every row inserted, and for a row updated only when the update sets
  // such a column: most writes of a posting set amounts and flags alone. It has no WHEN
  // condition: the server reads a trigger's condition anew for every statement, which for a wide
  // table's columns cost more than running the function for the row.
  session.Exec("CREATE OR REPLACE FUNCTION " + trigger + "() RETURNS trigger LANGUAGE plpgsql AS $cut$ BEGIN " + cuts +
               "RETURN NEW; END $cut$");
  const std::string run = " FOR EACH ROW EXECUTE FUNCTION " + trigger + "()";
  session.Exec("CREATE TRIGGER " + trigger + " BEFORE INSERT ON " + QuoteName(table) + run);
  session.Exec("CREATE TRIGGER " + onUpdate + " BEFORE UPDATE OF " + detail::Join(cutColumns, ", ") + " ON " +
               QuoteName(table) + run);
}

// The counts of writes are drawn from one sequence of the process: a connection closed and
// opened again counts on past its earlier session, so that no record read under that one passes
// for unwritten since.
uint64_t NextWriteCount() {
  static std::atomic<uint64_t> count{0};
  return ++count;
}

}  // namespace

detail::ServerEngine::ServerEngine(Connection::Impl& connection, const remote::ServerPlace& place, bool mustExist)
    : c(connection) {
  auto opened = std::make_unique<remote::Session>(place.connectionString);
  remote::RefuseUnfinishedMove(*opened, place.connectionString);
  if (mustExist && opened->Exec("SELECT 1 FROM pg_namespace WHERE nspname = $1", {Value(place.schema)}).rows.empty()) {
    throw DbError("The data dictionary \"" + c.self->ConnectPath + "\" does not exist on the database server");
  }
  SetUpServerSession(*opened);
  PrepareServerSchema(*opened, place.schema);
  session = std::move(opened);
  serverSchema = place.schema;
  serverLockTimeoutMs = -1;
  ServerLockTimeout();
  ServerSearchPath();
  // A session the server ends (restarted, or cut off by the network) opens again at the next
  // statement, but never inside a transaction (the server rolled it back: its statements fail
  // until the caller ends it, so none of them is kept on its own) nor while private copies
  // lived in it (their names would lead to the shared tables): those wait for a new connect.
  session->ReopenWhenLost([this] { return !c.inTransaction && serverPrivate.empty(); },
                          [this] { ServerSessionReopened(); });
  // Nothing read or planned under an earlier session of the connection stands in this one.
  ForgetServerScripts();
}

void detail::ServerEngine::SetUpServerSession(remote::Session& session) {
  session.Exec("SET datestyle = ISO, MDY");
  // A statement kept prepared is planned once, for any values, as the files plan theirs: the
  // server does not plan it again at every run for the values it is given (which cost more than
  // running it for the claim build's and posting's keyed reads).
  session.Exec("SET plan_cache_mode = force_generic_plan");
  // The workstation's record locks are its own while its session lives.
  session.Exec("SELECT set_config('quorvane.owner', $1, false)", {Value(c.owner)});
}

void detail::ServerEngine::ServerSessionReopened() {
  // Runs inside the statement that found the session lost: what its caller holds (the statement's
  // text, the plans and statements kept for the tables) stays as it is; the session prepares the
  // kept statements again as they are next run.
  SetUpServerSession(*session);
  // The old session's reads sent ahead, its write lock and its held records ended with it; its
  // lock rows are stale, taken over by whoever asks next.
  ForgetReadsAhead("");
  serverWriteLock = false;
  ++c.generation;
  serverLockTimeoutMs = -1;
  ServerLockTimeout();
  session->Exec("SET search_path TO " + serverPath);
}

void detail::ServerEngine::PrepareServerSchema(remote::Session& session, const std::string& schema) {
  const std::string s = QuoteName(schema);
  // Ready: the guard of this version is there (the one that runs once per statement and looks
  // at the rows changed only when another session holds a lock in the table), and no cut trigger
  // has a WHEN condition (as an earlier version made them).
  const char* conditionedCuts =
      "SELECT c.relname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n "
      "ON n.oid = c.relnamespace WHERE n.nspname = $1 AND t.tgname = c.relname || '$cut' AND t.tgqual IS NOT NULL";
  const auto ready = [&] {
    return !session.Exec("SELECT 1 FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                         "WHERE n.nspname = $1 AND p.proname = 'qv_guard' AND p.prosrc LIKE '%qv_old%' "
                         "AND p.prosrc LIKE '%IF NOT EXISTS%' "
                         "AND NOT EXISTS (" + std::string(conditionedCuts) + ")",
                         {Value(schema)})
                .rows.empty();
  };
  // A record lock is a row of the schema's lock table; it is held while the session that took
  // it (its process on the server and that process's start) lives. The guard refuses a change
  // to a record another live session holds, whichever program makes it.
  const std::string alive = std::string("EXISTS ") + kSessionAlive;
  const std::vector<std::string> statements = {
      "CREATE SCHEMA IF NOT EXISTS " + s,
      // CIChar values compare without regard to case.
      "CREATE COLLATION IF NOT EXISTS " + s + ".qv_nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false)",
      "CREATE TABLE IF NOT EXISTS " + s + ".qv_record_locks (tbl text NOT NULL, rid bigint NOT NULL, "
      "owner text NOT NULL, pid integer NOT NULL, started timestamptz NOT NULL, taken text, PRIMARY KEY (tbl, rid))",
      // One call for each statement, over the rows it changed: a trigger for each row would
      // build the whole wide record twice at every write. The rows changed are looked at only
      // when another session holds a lock in the table: the server plans a look at them anew at
      // every call, which cost more than the write itself (a posting's writes, where no other
      // workstation holds a record, then ask the lock table one planned question).
      "CREATE OR REPLACE FUNCTION " + s + ".qv_guard() RETURNS trigger LANGUAGE plpgsql AS $guard$ BEGIN "
      "IF NOT EXISTS (SELECT 1 FROM " + s + ".qv_record_locks l WHERE l.tbl = TG_TABLE_NAME "
      "AND l.owner IS DISTINCT FROM current_setting('quorvane.owner', true)) THEN RETURN NULL; END IF; "
      "IF EXISTS (SELECT 1 FROM qv_old o JOIN " + s + ".qv_record_locks l ON l.tbl = TG_TABLE_NAME AND l.rid = o.rowid "
      "WHERE l.owner IS DISTINCT FROM current_setting('quorvane.owner', true) AND " + alive + ") THEN "
      "RAISE EXCEPTION 'The record of table % is locked by another user', TG_TABLE_NAME USING ERRCODE = '55P03'; "
      "END IF; RETURN NULL; END $guard$"};
  // Two workstations making the same schema at once: the one that loses the race finds it made.
  for (int attempt = 0;; ++attempt) {
    try {
      if (ready()) return;
      session.Exec("BEGIN");
      for (const std::string& sql : statements) session.Exec(sql);
      // A schema made before the guard ran once per statement: its tables' guards for each
      // row are replaced.
      const remote::Session::Rows rowGuards = session.Exec(
          "SELECT c.relname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n "
          "ON n.oid = c.relnamespace WHERE n.nspname = $1 AND t.tgname = c.relname || '$guard' AND (t.tgtype & 1) = 1",
          {Value(schema)});
      // A schema made when the cut triggers had a WHEN condition: they are made again without.
      const remote::Session::Rows conditioned = session.Exec(conditionedCuts, {Value(schema)});
      if (!rowGuards.rows.empty() || !conditioned.rows.empty()) {
        session.Exec("SELECT set_config('search_path', $1, true)", {Value(s)});
      }
      for (const auto& row : rowGuards.rows) {
        const std::string table = s + "." + QuoteName(*row[0]);
        session.Exec("DROP TRIGGER " + QuoteName(*row[0] + "$guard") + " ON " + table);
        for (const std::string& sql : GuardTriggers(table, *row[0])) session.Exec(sql);
      }
      for (const auto& row : conditioned.rows) MakeCutTriggers(session, *row[0]);
      session.Exec("COMMIT");
      return;
    } catch (const DbError&) {
      try {
        session.Exec("ROLLBACK");
      } catch (const DbError&) {
      }
      if (attempt == 5) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(20 * (attempt + 1)));
    }
  }
}

std::string detail::ServerEngine::ServerLockTable(const std::string& table) {
  // Every edit takes and releases a lock: the schema is looked up once per table.
  const std::string lower = detail::Lower(table);
  if (auto found = serverLockTables.find(lower); found != serverLockTables.end()) return found->second;
  std::string schema = ServerSchemaOf(table);
  if (schema.empty()) return QuoteName(serverSchema) + ".qv_record_locks";
  return serverLockTables.emplace(lower, QuoteName(schema) + ".qv_record_locks").first->second;
}

void detail::ServerEngine::ServerTablesChanged() {
  serverColumns.clear();
  serverTexts.clear();  // how their results read: the columns' declared types may have changed
  ForgetServerScripts();
  serverLockTables.clear();
  serverEdits.clear();
  if (session) session->ForgetStatements();
}

namespace {

// Inserts the lock of record $2 of table $1 for owner $3 (taken at $4), or takes over our own or
// one whose session has ended; a live one stays. Returns a row when the lock is ours.
std::string TakeLockStatement(const std::string& locks) {
  return "INSERT INTO " + locks + " AS l (tbl, rid, owner, pid, started, taken) "
         "SELECT $1, $2, $3, a.pid, a.backend_start, $4 FROM pg_stat_get_activity(pg_backend_pid()) a "
         "ON CONFLICT (tbl, rid) DO UPDATE SET owner = excluded.owner, pid = excluded.pid, "
         "started = excluded.started, taken = excluded.taken WHERE l.owner = excluded.owner OR NOT EXISTS " +
         std::string(kSessionAlive) + " RETURNING 1";
}

// The values of TakeLockStatement: the table (lower case), the record, the lock's owner, when.
std::vector<Value> LockValues(const std::string& lower, int64_t rowid, const std::string& owner) {
  return {Value(lower), Value(rowid), Value(owner), Value(DateTime::Now().Iso())};
}

}  // namespace

void detail::ServerEngine::ServerTakeRecordLock(const std::string& table, int64_t rowid) {
  ServerLockTimeout();
  session->Exec(TakeLockStatement(ServerLockTable(table)),
               LockValues(detail::Lower(table), rowid, c.owner));
  if (session->Changes() == 0) throw LockConflict("The record of table " + table + " is locked.");
}

void detail::ServerEngine::ServerSendRecordLock(const std::string& table, int64_t rowid) {
  ServerLockTimeout();
  session->Send(TakeLockStatement(ServerLockTable(table)),
               LockValues(detail::Lower(table), rowid, c.owner), !c.inTransaction);
}

Row detail::ServerEngine::ServerEditRecord(const std::string& table, int64_t rowid) {
  ServerLockTimeout();
  const std::string lower = detail::Lower(table);
  auto edit = serverEdits.find(lower);
  if (edit == serverEdits.end()) {
    // The lock is taken before the record is read, in the same statement.
    ServerEdit made;
    made.sql = "WITH qv_lock AS (" + TakeLockStatement(ServerLockTable(table)) +
               ") SELECT (SELECT count(*) FROM qv_lock) AS qv_locked, * FROM " + QuoteName(lower) + " WHERE rowid = $2";
    edit = serverEdits.emplace(lower, std::move(made)).first;
  }
  const remote::Session::Answer answer =
      session->Run(edit->second.sql, LockValues(lower, rowid, c.owner));
  if (answer.RowCount() > 0 && !answer.IsNull(0, 0) && answer.Text(0, 0) == "0") {
    throw LockConflict("The record of table " + table + " is locked.");
  }
  if (answer.RowCount() == 0) return Row();
  // The lock's column is no field of the record.
  detail::Result read;
  DescribeServerRows(answer, ServerStatement{}, &read, &edit->second.columnsRead, 1);
  return std::move(read.rows[0]);
}

bool detail::ServerEngine::ServerSends(const std::string& table) const {
  return (c.inTransaction || serverPrivate.count(detail::Lower(table)));
}

std::string detail::ServerEngine::ServerRecordWrite(const std::string& sql, const std::vector<Value>& binds,
                                                const std::string& table, int64_t releaseRowid,
                                                std::vector<Value>& values, std::shared_ptr<ServerText>* text) {
  *text = ServerTextOf(sql, binds, values);
  std::string written = (*text)->statement.sql;
  if (releaseRowid != 0) {
    // The record's lock goes with the write that ends its edit.
    written = "WITH qv_written AS (" + written + "), qv_released AS (DELETE FROM " + ServerLockTable(table) +
              " WHERE tbl = $" + std::to_string(values.size() + 1) + " AND rid = $" +
              std::to_string(values.size() + 2) + " AND owner = $" + std::to_string(values.size() + 3) +
              ") SELECT * FROM qv_written";
    values.insert(values.end(), {Value(detail::Lower(table)), Value(releaseRowid), Value(c.owner)});
  }
  return written;
}

std::shared_ptr<const remote::Session::Sent> detail::ServerEngine::ServerSendRecord(const std::string& sql,
                                                                                const std::vector<Value>& binds,
                                                                                const std::string& table,
                                                                                int64_t record, int64_t releaseRowid) {
  std::vector<Value> values;
  std::shared_ptr<ServerText> text;
  const std::string written = ServerRecordWrite(sql, binds, table, releaseRowid, values, &text);
  ServerLockTimeout();
  if (!serverPrivate.count(detail::Lower(table))) TakeServerWriteLock(sql);
  NoteServerRecordWrite(table, record);
  return session->Send(written, values, !c.inTransaction);
}

Row detail::ServerEngine::ServerSentRecord(const std::string& sql, const remote::Session::Answer& answer) {
  if (answer.RowCount() == 0 || answer.ColumnCount() == 0) return Row();
  // The statement's entry may have been forgotten since it was sent: it is made again then, so
  // that the record it returned is read all the same.
  const std::shared_ptr<ServerText> text = KnownServerText(sql);
  detail::Result read;
  DescribeServerRows(answer, text->statement, &read, &text->columnsRead);
  return std::move(read.rows[0]);
}

detail::Result detail::ServerEngine::ServerWriteRecord(const std::string& sql, const std::vector<Value>& binds,
                                                   const std::string& table, int64_t record,
                                                   int64_t releaseRowid) {
  std::vector<Value> values;
  std::shared_ptr<ServerText> held;
  const std::string written = ServerRecordWrite(sql, binds, table, releaseRowid, values, &held);
  ServerText& text = *held;
  ServerLockTimeout();
  NoteServerRecordWrite(table, record);
  const remote::Session::Answer answer =
      ServerExec(written, values, !serverPrivate.count(detail::Lower(table)), nullptr);
  detail::Result result;
  if (answer.ColumnCount() > 0) DescribeServerRows(answer, text.statement, &result, &text.columnsRead);
  return result;
}

void detail::ServerEngine::ServerReleaseRecordLock(const std::string& table, int64_t rowid) {
  session->Exec("DELETE FROM " + ServerLockTable(table) + " WHERE tbl = $1 AND rid = $2 AND owner = $3",
               {Value(detail::Lower(table)), Value(rowid), Value(c.owner)});
}

void detail::ServerEngine::ServerReleaseAllLocks() {
  std::vector<std::string> schemas = {serverSchema};
  for (const auto& [alias, schema] : serverAttached) schemas.push_back(schema);
  for (const std::string& schema : schemas) {
    session->Exec("DELETE FROM " + QuoteName(schema) + ".qv_record_locks WHERE owner = $1", {Value(c.owner)});
  }
}

std::vector<std::string> detail::ServerEngine::ServerLockOwners(const std::string& table) {
  const remote::Session::Rows rows = session->Exec(
      "SELECT owner FROM " + ServerLockTable(table) + " l WHERE tbl = $1 AND owner <> $2 AND EXISTS " +
          std::string(kSessionAlive),
      {Value(detail::Lower(table)), Value(c.owner)});
  std::vector<std::string> owners;
  for (const auto& row : rows.rows) owners.push_back(*row[0]);
  return owners;
}

void detail::ServerEngine::ServerLockTimeout() {
  if (serverLockTimeoutMs == c.self->BusyTimeoutMs) return;
  session->Exec("SET lock_timeout = " + std::to_string(std::max(c.self->BusyTimeoutMs, 1)));
  serverLockTimeoutMs = c.self->BusyTimeoutMs;
}

void detail::ServerEngine::ServerSearchPath() {
  // A name without a schema is looked for in the connection's private copies, its own schema,
  // then the attached ones in order, as in the files.
  std::string path = QuoteName(serverSchema);
  serverNames = {{"main", serverSchema}};
  for (const auto& [alias, schema] : serverAttached) {
    path += ", " + QuoteName(schema);
    serverNames.emplace_back(detail::Lower(alias), schema);
  }
  session->Exec("SET search_path TO " + path);
  serverPath = path;
  ForgetServerScripts();
  serverTexts.clear();
  serverLockTables.clear();
  serverEdits.clear();
}

std::string detail::ServerEngine::ServerSchemaNamed(const std::string& name) {
  if (name.empty()) return serverSchema;
  for (const auto& [given, schema] : serverNames) {
    if (given == detail::Lower(name)) return schema;
  }
  throw DbError("unknown database " + name);
}

std::string detail::ServerEngine::ServerSchemaOf(const std::string& table) {
  std::vector<std::string> schemas = {serverSchema};
  for (const auto& [alias, schema] : serverAttached) schemas.push_back(schema);
  for (const std::string& schema : schemas) {
    const remote::Session::Rows rows = session->Exec(
        "SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = $1 AND c.relname = $2 AND c.relkind IN ('r', 'p')",
        {Value(schema), Value(detail::Lower(table))});
    if (!rows.rows.empty()) return schema;
  }
  return "";
}

const std::vector<Column>& detail::ServerEngine::ServerColumnsOf(unsigned tableOid) {
  auto found = serverColumns.find(tableOid);
  if (found != serverColumns.end()) return found->second;
  const remote::Session::Rows rows = session->Exec(
      "SELECT attnum, attname, col_description(attrelid, attnum) FROM pg_attribute "
      "WHERE attrelid = $1 AND attnum > 0 ORDER BY attnum",
      {Value(static_cast<int64_t>(tableOid))});
  std::vector<Column> columns;
  for (const auto& row : rows.rows) {
    const size_t number = std::strtoul(row[0]->c_str(), nullptr, 10);
    if (columns.size() < number) columns.resize(number);
    Column& c = columns[number - 1];
    c.name = *row[1];
    if (row[2]) {
      const size_t bar = row[2]->find('|');
      c.kind = detail::KindOfDeclaredType(row[2]->substr(0, bar), &c.width);
      if (bar != std::string::npos) c.name = row[2]->substr(bar + 1);
    }
  }
  return serverColumns.emplace(tableOid, std::move(columns)).first->second;
}

void detail::ServerEngine::TakeServerWriteLock(const std::string& forStatement) {
  // Every write to the practice's tables takes the lock first: no read sent ahead stays. The
  // write itself counts as a write of its own table.
  readsAhead.clear();
  serverWrites = NextWriteCount();
  if (serverWriteLock) return;
  std::vector<std::string> schemas = {serverSchema};
  for (const auto& [alias, schema] : serverAttached) schemas.push_back(schema);
  // Always in the same order, so that two workstations never wait for each other's second lock.
  std::sort(schemas.begin(), schemas.end());
  try {
    for (const std::string& schema : schemas) {
      session->Exec("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))", {Value("quorvane write " + schema)});
    }
  } catch (const DbError& e) {
    if (!e.IsLockConflict()) throw;
    // Said as the files say it: another workstation is writing.
    throw LockConflict(forStatement.empty() ? "database is locked."
                                            : "database is locked in \"" + FirstLine(forStatement) + "\".");
  }
  serverWriteLock = true;
  serverWriteLockAt = serverWrites;
}

void detail::ServerEngine::CreateServerTable(const ServerTable& table) {
  session->Exec(table.sql);
  const std::string name = QuoteName(table.name);
  for (const std::string& sql : GuardTriggers(name, table.name)) session->Exec(sql);
  for (const ServerTable::Column& c : table.columns) DeclareServerColumn(table.name, c);
  MakeCutTriggers(*session, table.name);
  // A record number or AutoInc value written as it is (rows moved from a private copy, a caller
  // that gives the number) moves the table's numbering past it, as the files' numbering does.
  // The trigger looks only at the rows the statement inserted, and names the table's own
  // numbering as it is now: neither a scan of the table nor a look-up by name (which a private
  // copy of the same name would answer) at every insert.
  const std::string c = table.autoInc.empty() ? "rowid" : table.autoInc;
  const remote::Session::Rows found =
      session->Exec("SELECT pg_get_serial_sequence(quote_ident(current_schema()) || '.' || $1, $2)",
                   {Value(QuoteName(table.name)), Value(c)});
  const std::string sequence = ServerLiteral(found.rows.empty() || !found.rows[0][0] ? "" : *found.rows[0][0]);
  const std::string numbers = QuoteName(table.name + "$numbers");
  session->Exec("CREATE OR REPLACE FUNCTION " + numbers +
               "() RETURNS trigger LANGUAGE plpgsql AS $numbers$ DECLARE m bigint; BEGIN "
               "SELECT max(rowid) INTO m FROM qv_inserted; "
               "IF m > COALESCE(pg_sequence_last_value(" + sequence + "::regclass), 0) THEN "
               "PERFORM setval(" + sequence + "::regclass, m); END IF; RETURN NULL; END $numbers$");
  session->Exec("CREATE TRIGGER " + numbers + " AFTER INSERT ON " + name +
               " REFERENCING NEW TABLE AS qv_inserted FOR EACH STATEMENT EXECUTE FUNCTION " + numbers + "()");
}

void detail::ServerEngine::DeclareServerColumn(const std::string& table, const ServerTable::Column& c) {
  session->Exec("COMMENT ON COLUMN " + QuoteName(table) + "." + QuoteName(detail::Lower(c.name)) + " IS " +
               ServerLiteral(ColumnComment(c)));
}

remote::Session::Answer detail::ServerEngine::ServerExec(const std::string& sql, const std::vector<Value>& values,
                                                     bool writeLock, int64_t* changes) {
  // One writer at a time, as in the files: a write outside a transaction is a transaction of its own.
  remote::Session::Answer rows;
  if (writeLock && !c.inTransaction) {
    session->Exec("BEGIN");
    try {
      TakeServerWriteLock(sql);
      rows = session->Run(sql, values);
      if (changes) *changes += session->Changes();
      session->Run("COMMIT");
    } catch (...) {
      serverWriteLock = false;
      try {
        session->Exec("ROLLBACK");
      } catch (const DbError&) {
        // The session is gone; the server rolled back.
      }
      throw;
    }
    serverWriteLock = false;
    return rows;
  }
  if (writeLock) TakeServerWriteLock(sql);
  rows = session->Run(sql, values);
  if (changes) *changes += session->Changes();
  return rows;
}

std::shared_ptr<const detail::ServerColumnsRead> detail::ServerEngine::DescribedColumns(
    const remote::Session::Answer& answer, const ServerStatement& statement,
    std::shared_ptr<const ServerColumnsRead>* kept, int from) {
  // The columns as the statement read them last time, when its result has the same shape: a
  // statement run for every claim is not described anew each time.
  std::shared_ptr<const ServerColumnsRead> read = kept ? *kept : nullptr;
  if (!read || !read->SameShape(answer)) {
    read = std::make_shared<const ServerColumnsRead>(DescribeServerColumns(answer, statement, from));
    if (kept) *kept = read;
  }
  return read;
}

void detail::ServerEngine::ReadServerRow(const remote::Session::Answer& answer, const ServerColumnsRead& read, int row,
                                     std::span<Cell> cells, size_t from) {
  // Each value goes from the server's answer into its cell; a NULL leaves its cell as it is.
  for (size_t k = 0; k < cells.size(); ++k) {
    const int column = static_cast<int>(read.kept[from + k]);
    if (answer.IsNull(row, column)) continue;
    Cell& cell = cells[k];
    FillCell(cell, answer.Text(row, column), read.types[static_cast<size_t>(column)]);
    // A computed number that is not money keeps the 15 significant digits the files give it.
    if (read.tables[static_cast<size_t>(column)] == 0 && cell.type == SQLITE_FLOAT) cell.text = FileDigits(cell.text);
  }
}

void detail::ServerEngine::DescribeServerRows(const remote::Session::Answer& answer, const ServerStatement& statement,
                                          detail::Result* result, std::shared_ptr<const ServerColumnsRead>* kept,
                                          int from) {
  const std::shared_ptr<const ServerColumnsRead> read = DescribedColumns(answer, statement, kept, from);
  result->columns = read->set;
  result->rows.clear();
  const int count = answer.RowCount();
  result->rows.reserve(static_cast<size_t>(count));
  for (int row = 0; row < count; ++row) ReadServerRow(answer, *read, row, result->rows.emplace_back(read->kept.size()));
}

detail::ServerColumnsRead detail::ServerEngine::DescribeServerColumns(const remote::Session::Answer& answer,
                                                                            const ServerStatement& statement, int from) {
  ServerColumnsRead read;
  const int count = answer.ColumnCount();
  for (int c = 0; c < count; ++c) {
    read.columns.emplace_back(answer.ColumnName(c));
    read.types.push_back(answer.Type(c));
    read.tables.push_back(answer.Table(c));
    read.tableColumns.push_back(answer.TableColumn(c));
  }
  // The columns as declared, with their names as written. The record number is a column of the
  // table on the server: it is read only where the statement names it, once.
  std::vector<Column> columns;
  bool rowidKept = false;
  for (size_t c = static_cast<size_t>(std::max(from, 0)); c < read.columns.size(); ++c) {
    Column column;
    column.name = read.columns[c];
    if (read.tables[c] != 0 && read.tableColumns[c] > 0) {
      const std::vector<Column>& declared = ServerColumnsOf(read.tables[c]);
      const size_t number = static_cast<size_t>(read.tableColumns[c]);
      if (number <= declared.size()) {
        column.kind = declared[number - 1].kind;
        column.width = declared[number - 1].width;
        if (detail::Lower(declared[number - 1].name) == column.name) column.name = declared[number - 1].name;
      }
      if (column.name == "rowid") {
        if (!statement.namesRowid || rowidKept) continue;
        rowidKept = true;
      }
    }
    for (const auto& [lower, written] : statement.labels) {
      if (lower == read.columns[c]) column.name = written;
    }
    columns.push_back(std::move(column));
    read.kept.push_back(c);
  }
  detail::GiveUniqueNames(columns);
  read.set = std::make_shared<const ColumnSet>(std::move(columns));
  return read;
}

std::shared_ptr<detail::ServerEngine::ServerText> detail::ServerEngine::KnownServerText(const std::string& sql) {
  if (auto found = serverTexts.find(sql); found != serverTexts.end()) return found->second;
  if (serverTexts.size() >= detail::CacheLimit(kMostScripts)) serverTexts.clear();
  auto text = std::make_shared<ServerText>();
  text->statement = TranslateForServer(sql, serverNames);
  const std::vector<SqlToken> sig = Significant(Tokenize(sql));
  text->select = !sig.empty() && sig[0].Is("SELECT");
  text->dml = !sig.empty() && IsDml(sig[0]);
  if (text->dml) text->target = WrittenTable(sig);
  serverTexts.emplace(sql, text);
  return text;
}

std::shared_ptr<detail::ServerEngine::ServerText> detail::ServerEngine::ServerTextOf(const std::string& sql,
                                                                             const std::vector<Value>& binds,
                                                                             std::vector<Value>& values) {
  std::shared_ptr<ServerText> text = KnownServerText(sql);
  for (const std::string& name : text->statement.params) {
    const size_t n = name[0] == '?' ? std::strtoul(name.c_str() + 1, nullptr, 10) : 0;
    if (n == 0 || n > binds.size()) throw DbError("No value for " + name + " in \"" + FirstLine(sql) + "\"");
    values.push_back(binds[n - 1]);
  }
  return text;
}

detail::ServerEngine::ServerRead detail::ServerEngine::ServerQuery(const std::string& sql, const std::vector<Value>& binds,
                                                           int64_t* changes) {
  std::vector<Value> values;
  const std::shared_ptr<ServerText> held = ServerTextOf(sql, binds, values);
  ServerText& text = *held;
  if (!text.select) ForgetReadsAhead(text.target);
  ServerLockTimeout();
  ServerRead read;
  read.answer = ServerExec(text.statement.sql, values, text.dml && !serverPrivate.count(text.target),
                           text.dml ? changes : nullptr);
  if (read.answer.ColumnCount() > 0) read.columns = DescribedColumns(read.answer, text.statement, &text.columnsRead, 0);
  return read;
}

detail::Result detail::ServerEngine::ServerRun(const std::string& sql, const std::vector<Value>& binds, int64_t* changes) {
  const ServerRead read = ServerQuery(sql, binds, changes);
  detail::Result result;
  if (!read.columns) return result;
  result.columns = read.columns->set;
  const int count = read.answer.RowCount();
  result.rows.reserve(static_cast<size_t>(count));
  for (int row = 0; row < count; ++row) {
    ReadServerRow(read.answer, *read.columns, row, result.rows.emplace_back(read.columns->kept.size()));
  }
  return result;
}

void detail::ServerEngine::ForgetServerScripts() {
  // Unique among every engine of the process: a query's kept statements are never taken for
  // another connection's, nor for those of a session made since.
  serverScripts.clear();
  serverScriptsSerial = NextKeptSerial();
  // A read sent ahead was made under the statements forgotten (other tables, other schemas).
  ForgetReadsAhead("");
}

std::shared_ptr<const detail::ServerScript> detail::ServerEngine::ServerPartsOf(
    const std::string& script) {
  if (auto found = serverScripts.find(script); found != serverScripts.end()) return found->second;
  const std::vector<std::string> statements = SplitStatements(script);
  if (statements.empty()) throw DbError("The statement is empty");
  auto made = std::make_shared<ServerScript>();
  for (const std::string& stmt : statements) {
    ServerPart part;
    part.stmt = stmt;
    part.sig = Significant(Tokenize(stmt));
    if (part.sig.empty()) continue;
    part.statement = TranslateForServer(stmt, serverNames);
    part.dml = IsDml(part.sig[0]);
    if (part.dml) part.target = WrittenTable(part.sig);
    part.select = part.sig[0].Is("SELECT");
    part.query = part.select || part.sig[0].Is("WITH");
    part.schemaChange = part.sig[0].Is("CREATE") || part.sig[0].Is("DROP") || part.sig[0].Is("ALTER") ||
                        part.sig[0].Is("EXECUTE");
    part.procedure = part.sig[0].Is("EXECUTE") || part.sig[0].Is("EXEC");
    if (part.select) {
      std::vector<std::string> names;
      for (const SqlToken& t : part.sig) {
        if (t.kind == SqlToken::Word || t.kind == SqlToken::QuotedName || t.kind == SqlToken::Bracket) {
          names.push_back(detail::Lower(t.Name()));
        }
      }
      std::sort(names.begin(), names.end());
      names.erase(std::unique(names.begin(), names.end()), names.end());
      part.names = std::make_shared<const std::vector<std::string>>(std::move(names));
    }
    made->parts.push_back(std::move(part));
  }
  if (serverScripts.size() >= detail::CacheLimit(kMostScripts)) ForgetServerScripts();
  serverScripts.emplace(script, made);
  return made;
}

std::vector<Value> detail::ServerEngine::ServerValues(const ServerPart& part, const detail::ParamSource& params) {
  std::vector<Value> values;
  values.reserve(part.statement.params.size());
  for (const std::string& name : part.statement.params) {
    if (name == kServerToday) {
      values.emplace_back(Date::Today());
      continue;
    }
    if (name == kServerNow || name == kServerTime) {
      const std::string now = DateTime::Now().Iso();
      values.emplace_back(name == kServerNow ? now : now.substr(11));
      continue;
    }
    const Value* v = params ? params(name) : nullptr;
    if (!v) throw DbError("Parameter '" + name + "' not set in \"" + FirstLine(part.statement.sql) + "\"");
    values.push_back(*v);
  }
  return values;
}

namespace {

// A statement's values as they are compared with those of a read sent ahead.
std::vector<std::optional<std::string>> ValueTexts(const std::vector<Value>& values) {
  std::vector<std::optional<std::string>> texts;
  texts.reserve(values.size());
  for (const Value& v : values) texts.push_back(v.IsNull() ? std::nullopt : std::optional<std::string>(v.ToText()));
  return texts;
}

constexpr size_t kMostReadsAhead = 64;

}  // namespace

void detail::ServerEngine::SendAhead(const Script& script, const ParamSource& params, bool last) {
  SendReadAhead(static_cast<const ServerScript&>(script), params, last);
}

void detail::ServerEngine::SendReadAhead(const detail::ServerScript& script, const detail::ParamSource& params, bool last) {
  const std::vector<ServerPart>& parts = script.parts;
  // One query of the practice's rows; anything else runs when it is opened.
  if (parts.size() != 1 || !parts.front().select) return;
  const ServerPart& part = parts.front();
  ReadAhead read;
  read.sql = part.statement.sql;
  std::vector<Value> values = ServerValues(part, params);
  read.values = ValueTexts(values);
  for (const ReadAhead& r : readsAhead) {
    if (r.sql == read.sql && r.values == read.values) return;
  }
  read.names = part.names;
  ServerLockTimeout();
  // The last is followed by a sync, with which the server starts on it and those before it.
  read.sent = session->Send(read.sql, values, last);
  if (readsAhead.size() >= kMostReadsAhead) readsAhead.erase(readsAhead.begin());
  readsAhead.push_back(std::move(read));
}

std::shared_ptr<const remote::Session::Sent> detail::ServerEngine::TakeReadAhead(const std::string& sql,
                                                                             const std::vector<Value>& values) {
  if (readsAhead.empty()) return nullptr;
  const std::vector<std::optional<std::string>> texts = ValueTexts(values);
  for (auto r = readsAhead.begin(); r != readsAhead.end(); ++r) {
    if (r->sql != sql || r->values != texts) continue;
    std::shared_ptr<const remote::Session::Sent> sent = std::move(r->sent);
    readsAhead.erase(r);
    return sent;
  }
  return nullptr;
}

void detail::ServerEngine::ForgetReadsAhead(const std::string& table) {
  serverWrites = NextWriteCount();
  if (table.empty()) {
    readsAhead.clear();
    serverTableWrites.clear();
    serverRecordWrites.clear();
    serverAnyWrite = serverWrites;
    return;
  }
  const std::string lower = detail::Lower(table);
  serverTableWrites[lower] = serverWrites;
  ForgetReadsNaming(lower);
}

void detail::ServerEngine::ForgetReadsNaming(const std::string& lower) {
  std::erase_if(readsAhead, [&](const ReadAhead& r) { return std::binary_search(r.names->begin(), r.names->end(), lower); });
}

void detail::ServerEngine::NoteServerRecordWrite(const std::string& table, int64_t record) {
  // Only a transaction's edits read a record as last read or written: outside one the write
  // counts for the whole table, and the counts of records do not grow with a long run of edits.
  if (!c.inTransaction) return ForgetReadsAhead(table);
  serverWrites = NextWriteCount();
  const std::string lower = detail::Lower(table);
  if (record != 0) serverRecordWrites[lower][record] = serverWrites;
  ForgetReadsNaming(lower);
}

bool detail::ServerEngine::ServerUnwrittenSince(const std::string& table, uint64_t writes, int64_t record) const {
  if (serverAnyWrite > writes) return false;
  const std::string lower = detail::Lower(table);
  if (const auto found = serverTableWrites.find(lower); found != serverTableWrites.end() && found->second > writes) {
    return false;
  }
  const auto records = serverRecordWrites.find(lower);
  if (records == serverRecordWrites.end()) return true;
  const auto found = records->second.find(record);
  return found == records->second.end() || found->second <= writes;
}

int64_t detail::ServerEngine::RunOnServer(const std::string& script, const detail::ParamSource& params,
                                      detail::Result* result) {
  return RunOnServer(*ServerPartsOf(script), params, result);
}

int64_t detail::ServerEngine::RunOnServer(const detail::ServerScript& script, const detail::ParamSource& params,
                                      detail::Result* result, bool forwardOnly, bool send) {
  const std::vector<ServerPart>& parts = script.parts;
  if (forwardOnly && (parts.empty() || !parts.back().query)) {
    throw DbError("Only a query can be read forward: \"" + (parts.empty() ? std::string() : FirstLine(parts.back().stmt)) +
                  "\"");
  }
  int64_t changes = 0;
  for (const ServerPart& part : parts) RunServerPart(part, params, result, changes, send);
  return changes;
}

void detail::ServerEngine::RunServerPart(const ServerPart& part, const detail::ParamSource& params, detail::Result* result,
                                     int64_t& changes, bool send) {
  ServerLockTimeout();
  const std::vector<SqlToken>& sig = part.sig;
  const std::string& stmt = part.statement.sql;
  const bool schemaChange = part.schemaChange;
  if (schemaChange) ServerTablesChanged();
  if (part.procedure && RunProcedure(*this, part.stmt, sig)) return;
  if (schemaChange && sig.size() > 2 && sig[0].Is("ALTER") && sig[1].Is("TABLE")) {
    const bool own = !c.inTransaction;
    if (own) session->Exec("BEGIN");
    try {
      ServerAlterTable(part.stmt);
      if (own) session->Exec("COMMIT");
    } catch (...) {
      if (own) session->Exec("ROLLBACK");
      throw;
    }
    return;
  }
  if (schemaChange && sig.size() > 2 && sig[0].Is("CREATE") && sig[1].Is("TABLE")) {
    if (std::optional<ServerTable> table = ServerCreateTable(part.stmt)) {
      const std::string schema = ServerSchemaNamed(table->schema);
      if (table->ifNotExists && !session->Exec("SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                              "WHERE n.nspname = $1 AND c.relname = $2",
                                              {Value(schema), Value(table->name)})
                                      .rows.empty()) {
        return;
      }
      // Made whole or not at all, in the schema of the database it names.
      const bool own = !c.inTransaction;
      if (own) session->Exec("BEGIN");
      try {
        session->Exec("SELECT set_config('search_path', $1, true)", {Value(QuoteName(schema) + ", " + serverPath)});
        CreateServerTable(*table);
        session->Exec("SELECT set_config('search_path', $1, true)", {Value(serverPath)});
        if (own) session->Exec("COMMIT");
      } catch (...) {
        if (own) session->Exec("ROLLBACK");
        throw;
      }
      return;
    }
  }
  if (schemaChange && sig[0].Is("CREATE") && sig.size() > 3 && (sig[1].Is("INDEX") || sig[2].Is("INDEX"))) {
    // Re-creating an index replaces it (maintenance runs the index script on existing tables):
    // the index of that name in its table's schema.
    const std::vector<SqlToken> out = Significant(Tokenize(stmt));
    const size_t at = sig[1].Is("UNIQUE") ? 3 : 2;
    if (at + 2 < out.size() && out[at].kind == SqlToken::QuotedName && out[at + 1].Is("ON")) {
      const bool qualified = at + 4 < out.size() && out[at + 3].Is(".");
      std::string schema = qualified ? out[at + 2].Name() : ServerSchemaOf(out[at + 2].Name());
      if (schema.empty()) schema = serverSchema;
      session->Exec("DROP INDEX IF EXISTS " + QuoteName(schema) + "." + out[at].text);
    }
  }

  const std::vector<Value> values = ServerValues(part, params);
  if (result && part.select) {
    if (const std::shared_ptr<const remote::Session::Sent> sent = TakeReadAhead(stmt, values)) {
      const remote::Session::Answer& answer = session->Wait(sent);
      if (answer.ColumnCount() > 0) DescribeServerRows(answer, part.statement, result, &part.columnsRead);
      return;
    }
  }
  // A private copy is the session's own: writing it takes no write lock.
  const bool writeLock = part.dml && !serverPrivate.count(part.target);
  // A read sent ahead of a table written now is read again when it is opened.
  if (!part.select) ForgetReadsAhead(part.dml ? part.target : "");
  if (send && part.dml && ServerSends(part.target)) {
    // Inside a transaction (or in the session's own copy) a write whose count no one reads is
    // sent without waiting for its answer, as an append is: its failure is raised by the next
    // statement, at the latest by the commit, and the server then keeps nothing of the transaction.
    if (writeLock) TakeServerWriteLock(stmt);
    session->Send(stmt, values, !c.inTransaction);
    return;
  }
  const remote::Session::Answer answer = ServerExec(stmt, values, writeLock, part.dml ? &changes : nullptr);
  if (result && answer.ColumnCount() > 0) DescribeServerRows(answer, part.statement, result, &part.columnsRead);
}

}  // namespace db

namespace db {

void detail::ServerEngine::DeleteTables(const remote::ServerPlace& place) {
  remote::Session session(place.connectionString);
  session.Exec("SET lock_timeout = 10000");
  session.Exec("DROP SCHEMA IF EXISTS " + QuoteName(place.schema) + " CASCADE");
}

void detail::ServerEngine::Close() {
  // Closing the session rolls back its open transaction; its record locks end with it, and
  // are deleted first so that no stale row is left.
  try {
    // A session the server ended has nothing left to roll back or release.
    if (!session->Lost()) {
      if (c.inTransaction) session->Exec("ROLLBACK");
      ServerReleaseAllLocks();
    }
  } catch (const DbError&) {
    // The session is gone: its lock rows are stale, and taken over by the next who asks.
  }
}

void detail::ServerEngine::Begin(bool writeLock) {
  readsAhead.clear();  // sent before the transaction: not of its view of the rows
  ServerLockTimeout();
  // A transaction that writes only later reads one state of the data throughout, as in the files;
  // it takes the write lock at its first write.
  session->Exec(writeLock ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ");
  c.inTransaction = true;
  serverWriteLock = false;
  if (!writeLock) return;
  try {
    TakeServerWriteLock();
  } catch (...) {
    c.self->Rollback();
    throw;
  }
}

void detail::ServerEngine::Commit() {
  ForgetReadsAhead("");
  try {
    session->Exec("COMMIT");
  } catch (const DbError& e) {
    // A session the server ended took its transaction with it: none is open any more.
    if (e.IsConnectionLost()) c.inTransaction = serverWriteLock = false;
    throw;
  }
  c.inTransaction = serverWriteLock = false;
  // The server ends a transaction in which a statement failed with a rollback, even when it
  // is asked to commit: that is no success.
  if (session->Command() == "ROLLBACK") {
    throw DbError("The transaction was not committed: a statement in it failed, so nothing of it was kept");
  }
}

void detail::ServerEngine::Rollback() {
  serverWriteLock = false;
  ForgetReadsAhead("");
  // A statement sent without waiting that failed is rolled back with the rest: its failure
  // must not keep the rollback from being sent.
  try {
    session->Flush();
  } catch (const DbError&) {
    // Dropped with the transaction it failed in.
  }
  // A session the server ended took its transaction with it.
  if (!session->Lost()) session->Exec("ROLLBACK");
}

const void* detail::ServerEngine::BeginRead() {
  Begin(false);
  try {
    session->Exec("SELECT 1");
  } catch (const DbError&) {
    c.self->Rollback();
    throw;
  }
  return session.get();
}

void detail::ServerEngine::EndRead(const void* began) {
  if (session.get() != began) return;
  try {
    c.self->Commit();
  } catch (const DbError&) {
    // A read-only transaction that cannot commit ends with its session.
  }
}

void detail::ServerEngine::Attach(const std::string& connectPath, const std::string& alias) {
  const std::string lower = detail::Lower(alias);
  for (const auto& [a, schema] : serverAttached) {
    if (detail::Lower(a) == lower) throw DbError("A database is already attached as \"" + alias + "\"");
  }
  if (c.inTransaction) throw DbError("Cannot attach \"" + connectPath + "\" inside a transaction");
  if (connectPath.empty()) throw DbError("No database path is given to attach as \"" + alias + "\"");
  const std::optional<remote::ServerPlace> place = remote::ServerPlaceOf(connectPath);
  if (!place) {
    throw DbError("Cannot attach \"" + connectPath +
                  "\": it lies outside the practice's data, whose tables are on the database server");
  }
  std::error_code ec;
  const bool folder = IsFolderPath(connectPath);
  if (folder && !std::filesystem::is_directory(connectPath, ec)) {
    throw DbError("The folder \"" + connectPath + "\" does not exist");
  }
  if (!folder && session->Exec("SELECT 1 FROM pg_namespace WHERE nspname = $1", {Value(place->schema)}).rows.empty()) {
    throw DbError("The data dictionary \"" + connectPath + "\" does not exist on the database server");
  }
  PrepareServerSchema(*session, place->schema);
  serverAttached.emplace_back(alias, place->schema);
  ServerSearchPath();
}

void detail::ServerEngine::Detach(const std::string& alias) {
  const std::string lower = detail::Lower(alias);
  auto it = std::find_if(serverAttached.begin(), serverAttached.end(),
                         [&](const auto& a) { return detail::Lower(a.first) == lower; });
  if (it == serverAttached.end()) return;
  if (c.inTransaction) throw DbError("Cannot detach \"" + alias + "\" inside a transaction");
  serverAttached.erase(it);
  ServerSearchPath();
}

std::vector<std::string> detail::ServerEngine::TableColumns(const std::string& name) {
  const std::string schema = ServerSchemaOf(name);
  if (schema.empty()) return {};
  const remote::Session::Rows rows = session->Exec(
      "SELECT a.attname, col_description(a.attrelid, a.attnum) FROM pg_attribute a "
      "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
      "WHERE n.nspname = $1 AND c.relname = $2 AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
      {Value(schema), Value(detail::Lower(name))});
  std::vector<std::string> columns;
  for (const auto& row : rows.rows) {
    if (*row[0] == "rowid") continue;  // the record number is no column of the table's own
    const size_t bar = row[1] ? row[1]->find('|') : std::string::npos;
    columns.push_back(bar == std::string::npos ? *row[0] : row[1]->substr(bar + 1));
  }
  return columns;
}

int detail::ServerEngine::IndexCount(const std::string& table) {
  const std::string schema = ServerSchemaOf(table);
  const remote::Session::Rows rows = session->Exec(
      "SELECT count(*) FROM pg_index i JOIN pg_class t ON t.oid = i.indrelid JOIN pg_namespace n ON n.oid = "
      "t.relnamespace WHERE n.nspname = $1 AND t.relname = $2 AND NOT EXISTS (SELECT 1 FROM pg_constraint c "
      "WHERE c.conindid = i.indexrelid)",
      {Value(schema), Value(detail::Lower(table))});
  return std::atoi(rows.rows[0][0]->c_str());
}

void detail::ServerEngine::DropTable(const std::string& name) {
  ServerTablesChanged();
  const std::string schema = ServerSchemaOf(name);
  if (schema.empty()) return;
  const std::string table = QuoteName(schema) + "." + QuoteName(detail::Lower(name));
  session->Exec("DROP TABLE IF EXISTS " + table);
  session->Exec("DROP FUNCTION IF EXISTS " + QuoteName(schema) + "." + QuoteName(detail::Lower(name) + "$cut") + "()");
}

void detail::ServerEngine::PackTable(const std::string& name) { session->Exec("VACUUM " + QuoteName(detail::Lower(name))); }

void detail::ServerEngine::ZapTable(const std::string& name) { RunOnServer("DELETE FROM " + QuoteName(name), {}, nullptr); }

void detail::ServerEngine::ReindexTable(const std::string& name) {
  session->Exec("REINDEX TABLE " + QuoteName(detail::Lower(name)));
}

void detail::ServerEngine::ReplaceIndex(const std::string& table, const std::string& tag,
                                        const std::vector<std::string>& exprs, bool unique, bool descending,
                                        const std::string& condition) {
  std::string terms;
  for (const std::string& e : exprs) terms += (terms.empty() ? "" : ", ") + e + (descending ? " DESC" : "");
  // Names on the server are in lower case; an index's name is its table's and its tag's.
  const std::string name = QuoteName(detail::Lower(table + "$" + tag));
  std::string sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + name + " ON " +
                    QuoteName(detail::Lower(table)) + " (" + terms + ")";
  if (!condition.empty()) sql += " WHERE " + TranslateForServer(condition).sql;
  session->Exec("DROP INDEX IF EXISTS " + name);
  session->Exec(sql);
}

int64_t detail::ServerEngine::Run(const Script& script, const ParamSource& params, Result* result, bool send) {
  return RunOnServer(static_cast<const ServerScript&>(script), params, result, false, send);
}

namespace {
// The rows of a query read forward on the server: its whole result was read at once.
struct ServerCursor : detail::Cursor {
  std::vector<Row> rows;
  size_t next = 1;  // the first row went to the caller when it was opened
  bool Next(Rows& out) override {
    if (next >= rows.size()) return false;
    out.Replace(0, std::move(rows[next++]));
    return true;
  }
  const Row* Peek() const override { return next < rows.size() ? &rows[next] : nullptr; }
};
}  // namespace

std::unique_ptr<detail::Cursor> detail::ServerEngine::OpenCursor(const Script& script, const ParamSource& params,
                                                                 Row& firstRow, bool* hasRow) {
  auto cursor = std::make_unique<ServerCursor>();
  Result result;
  RunOnServer(static_cast<const ServerScript&>(script), params, &result, true, false);
  *hasRow = !result.rows.empty();
  if (*hasRow) firstRow = std::move(result.rows[0]);
  cursor->rows = std::move(result.rows);
  cursor->columns = std::move(result.columns);
  cursor->generation = c.generation;
  return cursor;
}

ColumnSetPtr detail::ServerEngine::ReadRecords(const std::string& sql, const std::vector<Value>& binds,
                                               std::vector<int64_t>& rowids, Rows& rows,
                                               const ColumnSetPtr& described) {
  // The record number and the fields go from the server's answer straight into their places.
  const ServerRead read = ServerQuery(sql, binds);
  const size_t count = static_cast<size_t>(read.answer.RowCount());
  const size_t width = read.columns->kept.size() - 1;
  rowids.reserve(count);
  if (count > 0) rows.Reserve(count, width);
  for (size_t row = 0; row < count; ++row) {
    Cell rowid;
    ReadServerRow(read.answer, *read.columns, static_cast<int>(row), {&rowid, 1});
    rowids.push_back(rowid.integer);
    ReadServerRow(read.answer, *read.columns, static_cast<int>(row), rows.AddRow(width), 1);
  }
  std::vector<Column> columns(read.columns->set->Columns().begin() + 1, read.columns->set->Columns().end());
  if (described && described->Columns().size() == columns.size() &&
      std::equal(columns.begin(), columns.end(), described->Columns().begin(), [](const Column& a, const Column& b) {
        return a.name == b.name && a.kind == b.kind && a.width == b.width;
      })) {
    return described;
  }
  return std::make_shared<const ColumnSet>(std::move(columns));
}

Row detail::ServerEngine::ReadRecord(const std::string& sql, int64_t rowid) {
  Result read = ServerRun(sql, {Value(rowid)});
  return read.rows.empty() ? Row() : std::move(read.rows[0]);
}

Row detail::ServerEngine::EditRecord(const std::string& table, const std::string& readSql, int64_t rowid, bool lock) {
  return lock ? ServerEditRecord(table, rowid) : ReadRecord(readSql, rowid);
}

namespace {
std::vector<Value> ValuesOf(std::span<const Cell* const> cells, int64_t rowid) {
  std::vector<Value> values;
  values.reserve(cells.size() + 1);
  for (const Cell* cell : cells) values.push_back(detail::ValueOfCell(*cell));
  if (rowid != 0) values.emplace_back(rowid);
  return values;
}
}  // namespace

int64_t detail::ServerEngine::WriteRecord(const std::string& sql, std::span<const Cell* const> cells,
                                          const std::string& table, int64_t rowid, int64_t releaseRowid,
                                          Row* written) {
  const std::string statement = sql + (rowid == 0 ? " RETURNING rowid" : " RETURNING *");
  Result result = ServerWriteRecord(statement, ValuesOf(cells, rowid), table, rowid, releaseRowid);
  if (result.rows.empty() || result.rows[0].empty()) return rowid;
  if (rowid == 0) return result.rows[0][0].integer;
  if (written) *written = std::move(result.rows[0]);
  return rowid;
}

detail::Engine::Sent detail::ServerEngine::SendRecord(const std::string& sql, std::span<const Cell* const> cells,
                                                      const std::string& table, int64_t rowid, int64_t releaseRowid) {
  return ServerSendRecord(sql, ValuesOf(cells, rowid), table, rowid, releaseRowid);
}

Row detail::ServerEngine::SentRecord(const std::string& sql, const Sent& sent) {
  return ServerSentRecord(sql, session->Wait(sent));
}

int64_t detail::ServerEngine::SentRowid(const Sent& sent) {
  const remote::Session::Answer& answer = session->Wait(sent);
  for (int c = 0; c < answer.ColumnCount() && answer.RowCount() > 0; ++c) {
    if (std::strcmp(answer.ColumnName(c), "rowid") != 0) continue;
    if (!answer.IsNull(0, c)) return std::strtoll(answer.Text(0, c).data(), nullptr, 10);
    break;
  }
  return 0;
}

}  // namespace db

namespace db {

Cell detail::ServerEngine::ServerCell(const std::string& sql, const std::vector<Value>& binds) {
  detail::Result read = ServerRun(sql, binds);
  return read.rows.empty() || read.rows[0].empty() ? Cell() : read.rows[0][0];
}

std::string detail::ServerEngine::ServerAutoIncColumn(const std::string& schema, const std::string& table) {
  const remote::Session::Rows rows = session->Exec(
      "SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
      "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = $1 AND c.relname = $2 "
      "AND a.attidentity <> '' AND a.attname <> 'rowid' AND NOT a.attisdropped",
      {Value(schema), Value(detail::Lower(table))});
  return rows.rows.empty() ? "" : *rows.rows[0][0];
}

std::optional<std::vector<std::string>> detail::ServerEngine::ServerIndexTerms(const std::string& schema,
                                                                           const std::string& table,
                                                                           const std::string& index,
                                                                           std::string* where) {
  const remote::Session::Rows found = session->Exec(
      "SELECT i.indexrelid, i.indnkeyatts, i.indoption::text, pg_get_expr(i.indpred, i.indrelid) FROM pg_index i "
      "JOIN pg_class ic ON ic.oid = i.indexrelid JOIN pg_class t ON t.oid = i.indrelid "
      "JOIN pg_namespace n ON n.oid = t.relnamespace "
      "WHERE n.nspname = $1 AND t.relname = $2 AND ic.relname IN ($3, $4) ORDER BY ic.relname = $3 DESC",
      {Value(schema), Value(detail::Lower(table)), Value(detail::Lower(table + "$" + index)), Value(detail::Lower(index))});
  if (found.rows.empty()) return std::nullopt;
  const auto& row = found.rows[0];
  const int count = std::atoi(row[1]->c_str());
  std::vector<std::string> options;
  for (size_t p = 0; p < row[2]->size();) {
    size_t e = row[2]->find(' ', p);
    if (e == std::string::npos) e = row[2]->size();
    options.push_back(row[2]->substr(p, e - p));
    p = e + 1;
  }
  std::vector<std::string> terms;
  for (int k = 1; k <= count; ++k) {
    const remote::Session::Rows term =
        session->Exec("SELECT pg_get_indexdef($1::oid, $2, true)", {Value(*row[0]), Value(int64_t{k})});
    std::string text = *term.rows[0][0];
    const size_t option = static_cast<size_t>(k - 1);
    if (option < options.size() && (std::atoi(options[option].c_str()) & 1)) text += " DESC";
    terms.push_back(std::move(text));
  }
  if (row[3]) *where = "(" + *row[3] + ")";
  return terms;
}

}  // namespace db

namespace db {

void detail::ServerEngine::ServerAlterTable(const std::string& stmt) {
  const std::vector<SqlToken> sig = Significant(Tokenize(stmt));
  const std::string table = detail::Lower(sig[2].Name());
  if (ServerSchemaOf(table).empty()) {
    throw DbError("Table \"" + sig[2].Name() + "\" does not exist in \"" + FirstLine(stmt) + "\"");
  }
  const std::string name = QuoteName(table);
  // The trigger that cuts the values an update sets names the columns it cuts, and the server
  // lets no such column change its type or go: it goes first, and is made again at the end for
  // the columns as they are then.
  session->Exec("DROP TRIGGER IF EXISTS " + QuoteName(table + "$cut_update") + " ON " + name);
  for (const detail::AlterClause& clause : detail::AlterClauses(stmt)) {
    if (clause.verb == detail::AlterClause::Add) {
      const std::optional<ServerTable> added = ServerCreateTable("CREATE TABLE x (" + clause.definition + ")");
      if (!added || added->columns.size() != 1) throw DbError("Cannot read the column of \"" + FirstLine(stmt) + "\"");
      session->Exec("ALTER TABLE " + name + " ADD COLUMN " + added->columns[0].definition);
      DeclareServerColumn(table, added->columns[0]);
    } else if (clause.verb == detail::AlterClause::Drop) {
      session->Exec("ALTER TABLE " + name + " DROP COLUMN " + QuoteName(detail::Lower(clause.name)));
    } else {
      const ServerColumnType changed = ServerTypeOf(clause.type);
      const std::string column = QuoteName(detail::Lower(clause.newName));
      if (detail::Lower(clause.name) != detail::Lower(clause.newName)) {
        session->Exec("ALTER TABLE " + name + " RENAME COLUMN " + QuoteName(detail::Lower(clause.name)) + " TO " + column);
      }
      // The values are kept, as the new type reads them; a Char(n) value is cut to its new width.
      std::string value = column;
      if (changed.cutWidth > 0) {
        value = "left(" + column + "::text, " + std::to_string(changed.cutWidth) + ")";
        if (changed.blankTrimmed) value = "rtrim(" + value + ")";
      }
      const std::string bare = changed.type.substr(0, changed.type.find(" COLLATE"));
      session->Exec("ALTER TABLE " + name + " ALTER COLUMN " + column + " TYPE " + changed.type + " USING (" + value +
                   ")::" + bare);
      DeclareServerColumn(table, ServerTable::Column{clause.newName, changed, ""});
    }
  }
  MakeCutTriggers(*session, table);
}

}  // namespace db

namespace db {

void detail::ServerEngine::ServerCreatePrivateCopy(const std::string& table) {
  const std::string lower = detail::Lower(table);
  if (ServerSchemaOf(table) != serverSchema) throw DbError("Table \"" + table + "\" does not exist");
  // A temporary table is the session's own and comes first wherever a name is looked up.
  session->Exec("CREATE TEMP TABLE " + QuoteName(lower) + " (LIKE " + QuoteName(serverSchema) + "." + QuoteName(lower) +
               " INCLUDING DEFAULTS INCLUDING IDENTITY INCLUDING GENERATED INCLUDING INDEXES INCLUDING COMMENTS)");
  serverPrivate.insert(lower);
  // The name leads to the copy now: no statement prepared for the table is kept.
  ServerTablesChanged();
}

int64_t detail::ServerEngine::ServerMovePrivateRows(const std::string& table, bool replace) {
  const std::string lower = detail::Lower(table);
  if (!serverPrivate.count(lower)) throw DbError("Table \"" + table + "\" has no private copy");
  const std::string target = QuoteName(serverSchema) + "." + QuoteName(lower);
  // The record number is the AutoInc value where the table has one.
  std::string columns = ServerAutoIncColumn(serverSchema, table).empty() ? "rowid" : "";
  for (const std::string& column : c.self->TableColumns(table)) {
    columns += (columns.empty() ? "" : ", ") + QuoteName(detail::Lower(column));
  }
  int64_t moved = 0;
  ForgetReadsAhead(table);
  // The rows keep their record numbers; the table's own triggers cut their values on the way.
  if (replace) ServerExec("DELETE FROM " + target, {}, true, nullptr);
  ServerExec("INSERT INTO " + target + " (" + columns + ") SELECT " + columns + " FROM pg_temp." + QuoteName(lower) +
                 " ORDER BY rowid",
             {}, true, &moved);
  session->Exec("DELETE FROM pg_temp." + QuoteName(lower));
  return moved;
}

void detail::ServerEngine::ServerDropPrivateCopy(const std::string& table) {
  const std::string lower = detail::Lower(table);
  session->Exec("DROP TABLE IF EXISTS pg_temp." + QuoteName(lower));
  serverPrivate.erase(lower);
  ServerTablesChanged();
}

}  // namespace db
