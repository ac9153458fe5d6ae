// A connection whose tables are on the database server: its session, its schemas, and the
// dialect's scripts run there. A folder's tables (or a database file's) are one schema of the
// server; a table keeps its columns' declared types and spellings as the columns' comments, and
// its Char(n) cuts as a trigger, so that any workstation reads them back as the files give them.
#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <thread>

#include "platform/db/Errors.h"
#include "platform/db/RemoteServer.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/Sqlite.h"

namespace db {
namespace {

// Server type oids the results are read by.
constexpr unsigned kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
                   kFloat8 = 701, kNumeric = 1700;

// The comment that keeps a column's declared type and its name as written: "CHAR(10)|Chart Number".
std::string ColumnComment(const ServerTable::Column& c) { return c.type.declared + "|" + c.name; }

Cell CellOf(const std::optional<std::string>& value, unsigned type) {
  Cell c;
  if (!value) return c;
  switch (type) {
    case kBool:
      c.type = SQLITE_INTEGER;
      c.integer = *value == "t" ? 1 : 0;
      break;
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
      c.type = SQLITE_INTEGER;
      c.integer = std::strtoll(value->c_str(), nullptr, 10);
      break;
    case kFloat4:
    case kFloat8:
    case kNumeric:
      c.type = SQLITE_FLOAT;
      c.text = *value;
      break;
    case kBytea: {
      c.type = SQLITE_BLOB;
      size_t size = 0;
      unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(value->c_str()), &size);
      if (bytes) c.text.assign(reinterpret_cast<const char*>(bytes), size);
      PQfreemem(bytes);
      break;
    }
    default:
      c.type = SQLITE_TEXT;
      c.text = *value;
      break;
  }
  return c;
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

constexpr size_t kMostScripts = 400;

}  // namespace

void Connection::Impl::ConnectServer(const remote::ServerPlace& place) {
  auto session = std::make_unique<remote::Session>(place.connectionString);
  session->Exec("SET datestyle = ISO, MDY");
  // Two workstations making the same schema at once: the one that loses the race finds it made.
  const std::string create = "CREATE SCHEMA IF NOT EXISTS " + QuoteName(place.schema);
  for (int attempt = 0;; ++attempt) {
    try {
      session->Exec(create);
      break;
    } catch (const DbError&) {
      if (attempt == 3) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  server = std::move(session);
  serverSchema = place.schema;
  serverLockTimeoutMs = -1;
  ServerLockTimeout();
  ServerSearchPath();
}

void Connection::Impl::ServerLockTimeout() {
  if (serverLockTimeoutMs == self->BusyTimeoutMs) return;
  server->Exec("SET lock_timeout = " + std::to_string(std::max(self->BusyTimeoutMs, 1)));
  serverLockTimeoutMs = self->BusyTimeoutMs;
}

void Connection::Impl::ServerSearchPath() {
  // A name without a schema is looked for in the connection's private copies, its own schema,
  // then the attached ones in order, as in the files.
  std::string path = QuoteName(serverSchema);
  for (const auto& [alias, schema] : serverAttached) path += ", " + QuoteName(schema);
  server->Exec("SET search_path TO " + path);
  serverScripts.clear();
}

std::string Connection::Impl::ServerSchemaOf(const std::string& table) {
  std::vector<std::string> schemas = {serverSchema};
  for (const auto& [alias, schema] : serverAttached) schemas.push_back(schema);
  for (const std::string& schema : schemas) {
    const remote::Session::Rows rows = server->Exec(
        "SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = $1 AND c.relname = $2 AND c.relkind IN ('r', 'p')",
        {Value(schema), Value(detail::Lower(table))});
    if (!rows.rows.empty()) return schema;
  }
  return "";
}

const std::vector<Column>& Connection::Impl::ServerColumnsOf(unsigned tableOid) {
  auto found = serverColumns.find(tableOid);
  if (found != serverColumns.end()) return found->second;
  const remote::Session::Rows rows = server->Exec(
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

void Connection::Impl::TakeServerWriteLock() {
  if (serverWriteLock) return;
  std::vector<std::string> schemas = {serverSchema};
  for (const auto& [alias, schema] : serverAttached) schemas.push_back(schema);
  // Always in the same order, so that two workstations never wait for each other's second lock.
  std::sort(schemas.begin(), schemas.end());
  for (const std::string& schema : schemas) {
    server->Exec("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))", {Value("quorvane write " + schema)});
  }
  serverWriteLock = true;
}

void Connection::Impl::CreateServerTable(const ServerTable& table) {
  server->Exec(table.sql);
  const std::string name = QuoteName(table.name);
  std::string cuts;
  for (const ServerTable::Column& c : table.columns) {
    const std::string column = QuoteName(detail::Lower(c.name));
    server->Exec("COMMENT ON COLUMN " + name + "." + column + " IS " + "'" + [&] {
      std::string quoted;
      for (char ch : ColumnComment(c)) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
      return quoted;
    }() + "'");
    if (c.type.cutWidth <= 0) continue;
    const std::string value = "left(NEW." + column + ", " + std::to_string(c.type.cutWidth) + ")";
    cuts += "NEW." + column + " := " + (c.type.blankTrimmed ? "rtrim(" + value + ")" : value) + "; ";
  }
  if (cuts.empty()) return;
  // Char(n) and VarChar(n) values are cut to their width on every write, by any program.
  const std::string function = QuoteName(table.name + "$cut");
  server->Exec("CREATE OR REPLACE FUNCTION " + function + "() RETURNS trigger LANGUAGE plpgsql AS $cut$ BEGIN " +
               cuts + "RETURN NEW; END $cut$");
  server->Exec("CREATE TRIGGER " + QuoteName(table.name + "$cut") + " BEFORE INSERT OR UPDATE ON " + name +
               " FOR EACH ROW EXECUTE FUNCTION " + function + "()");
}

int64_t Connection::Impl::RunOnServer(const std::string& script, const detail::ParamSource& params,
                                      detail::Result* result, bool forwardOnly) {
  auto found = serverScripts.find(script);
  std::shared_ptr<const std::vector<ServerPart>> parts;
  if (found != serverScripts.end()) {
    parts = found->second;
  } else {
    const std::vector<std::string> statements = SplitStatements(script);
    if (statements.empty()) throw DbError("The statement is empty");
    auto made = std::make_shared<std::vector<ServerPart>>();
    for (const std::string& stmt : statements) {
      ServerPart part;
      part.stmt = stmt;
      part.sig = Significant(Tokenize(stmt));
      if (part.sig.empty()) continue;
      part.statement = TranslateForServer(stmt);
      part.dml = IsDml(part.sig[0]);
      part.query = part.sig[0].Is("SELECT") || part.sig[0].Is("WITH");
      made->push_back(std::move(part));
    }
    if (serverScripts.size() >= kMostScripts) serverScripts.clear();
    parts = made;
    serverScripts.emplace(script, made);
  }
  if (forwardOnly && (parts->empty() || !parts->back().query)) {
    throw DbError("Only a query can be read forward: \"" + FirstLine(parts->empty() ? script : parts->back().stmt) + "\"");
  }
  int64_t changes = 0;
  for (const ServerPart& part : *parts) RunServerPart(part, params, result, changes);
  return changes;
}

void Connection::Impl::RunServerPart(const ServerPart& part, const detail::ParamSource& params, detail::Result* result,
                                     int64_t& changes) {
  ServerLockTimeout();
  const std::vector<SqlToken>& sig = part.sig;
  const std::string& stmt = part.statement.sql;
  if ((sig[0].Is("EXECUTE") || sig[0].Is("EXEC")) && sig.size() > 2 && sig[1].Is("PROCEDURE")) {
    throw DbError("The procedure " + sig[2].Name() + " is not available on the database server in \"" +
                  FirstLine(stmt) + "\"");
  }
  const bool schemaChange = sig[0].Is("CREATE") || sig[0].Is("DROP") || sig[0].Is("ALTER");
  if (schemaChange) {
    serverColumns.clear();
    serverScripts.clear();
  }
  if (sig.size() > 2 && sig[0].Is("CREATE") && sig[1].Is("TABLE")) {
    if (std::optional<ServerTable> table = ServerCreateTable(part.stmt)) {
      // Made whole or not at all.
      const bool own = !inTransaction;
      if (own) server->Exec("BEGIN");
      try {
        CreateServerTable(*table);
        if (own) server->Exec("COMMIT");
      } catch (...) {
        if (own) server->Exec("ROLLBACK");
        throw;
      }
      return;
    }
  }
  if (sig[0].Is("CREATE") && sig.size() > 3 && (sig[1].Is("INDEX") || sig[2].Is("INDEX"))) {
    // Re-creating an index replaces it (maintenance runs the index script on existing tables).
    const std::vector<SqlToken> out = Significant(Tokenize(stmt));
    const size_t at = sig[1].Is("UNIQUE") ? 3 : 2;
    if (at < out.size() && out[at].kind == SqlToken::QuotedName) server->Exec("DROP INDEX IF EXISTS " + out[at].text);
  }

  std::vector<Value> values;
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
    if (!v) throw DbError("Parameter '" + name + "' not set in \"" + FirstLine(stmt) + "\"");
    values.push_back(*v);
  }
  // One writer at a time, as in the files: a write outside a transaction is a transaction of its own.
  const bool ownTransaction = part.dml && !inTransaction;
  remote::Session::Rows rows;
  if (ownTransaction) {
    server->Exec("BEGIN");
    try {
      TakeServerWriteLock();
      rows = server->Exec(stmt, values);
      changes += server->Changes();
      server->Exec("COMMIT");
    } catch (...) {
      serverWriteLock = false;
      try {
        server->Exec("ROLLBACK");
      } catch (const DbError&) {
        // The session is gone; the server rolled back.
      }
      throw;
    }
    serverWriteLock = false;
  } else {
    if (part.dml) TakeServerWriteLock();
    rows = server->Exec(stmt, values);
    if (part.dml) changes += server->Changes();
  }
  if (!result || rows.columns.empty()) return;
  // The columns as declared, with their names as written; the record number only when asked for.
  std::vector<Column> columns;
  std::vector<size_t> kept;
  for (size_t c = 0; c < rows.columns.size(); ++c) {
    Column column;
    column.name = rows.columns[c];
    if (rows.tables[c] != 0 && rows.tableColumns[c] > 0) {
      const std::vector<Column>& declared = ServerColumnsOf(rows.tables[c]);
      const size_t number = static_cast<size_t>(rows.tableColumns[c]);
      const bool sameName = number <= declared.size() && detail::Lower(declared[number - 1].name) == column.name;
      if (number <= declared.size()) {
        column.kind = declared[number - 1].kind;
        column.width = declared[number - 1].width;
      }
      if (sameName) column.name = declared[number - 1].name;
      if (column.name == "rowid" && !part.statement.namesRowid) continue;
    }
    for (const auto& [lower, written] : part.statement.labels) {
      if (lower == rows.columns[c]) column.name = written;
    }
    columns.push_back(std::move(column));
    kept.push_back(c);
  }
  detail::GiveUniqueNames(columns);
  result->columns = std::make_shared<const ColumnSet>(std::move(columns));
  result->rows.clear();
  result->rows.reserve(rows.rows.size());
  for (const auto& row : rows.rows) {
    Row cells;
    cells.reserve(kept.size());
    for (size_t c : kept) {
      cells.push_back(CellOf(row[c], rows.types[c]));
      // A computed number that is not money keeps the 15 significant digits the files give it.
      if (rows.tables[c] == 0 && cells.back().type == SQLITE_FLOAT) cells.back().text = FileDigits(cells.back().text);
    }
    result->rows.push_back(std::move(cells));
  }
}

}  // namespace db

namespace db {

bool Connection::ServerBegin(bool writeLock) {
  if (!IsConnected()) Connect();
  if (!impl_->server) return false;
  if (impl_->inTransaction) throw DbError("A transaction is already active");
  impl_->ServerLockTimeout();
  // A transaction that writes only later reads one state of the data throughout, as in the files;
  // it takes the write lock at its first write.
  impl_->server->Exec(writeLock ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ");
  impl_->inTransaction = true;
  impl_->serverWriteLock = false;
  if (!writeLock) return true;
  try {
    impl_->TakeServerWriteLock();
  } catch (...) {
    Rollback();
    throw;
  }
  return true;
}

void Connection::ServerAttach(const std::string& connectPath, const std::string& alias) {
  const std::string lower = detail::Lower(alias);
  for (const auto& [a, schema] : impl_->serverAttached) {
    if (detail::Lower(a) == lower) throw DbError("A database is already attached as \"" + alias + "\"");
  }
  if (impl_->inTransaction) throw DbError("Cannot attach \"" + connectPath + "\" inside a transaction");
  if (connectPath.empty()) throw DbError("No database path is given to attach as \"" + alias + "\"");
  const std::optional<remote::ServerPlace> place = remote::ServerPlaceOf(connectPath);
  if (!place) {
    throw DbError("Cannot attach \"" + connectPath +
                  "\": it lies outside the practice's data, whose tables are on the database server");
  }
  impl_->server->Exec("CREATE SCHEMA IF NOT EXISTS " + QuoteName(place->schema));
  impl_->serverAttached.emplace_back(alias, place->schema);
  impl_->ServerSearchPath();
}

void Connection::ServerDetach(const std::string& alias) {
  const std::string lower = detail::Lower(alias);
  auto& attached = impl_->serverAttached;
  auto it = std::find_if(attached.begin(), attached.end(), [&](const auto& a) { return detail::Lower(a.first) == lower; });
  if (it == attached.end()) return;
  if (impl_->inTransaction) throw DbError("Cannot detach \"" + alias + "\" inside a transaction");
  attached.erase(it);
  impl_->ServerSearchPath();
}

std::vector<std::string> Connection::ServerTableColumns(const std::string& name) {
  const std::string schema = impl_->ServerSchemaOf(name);
  if (schema.empty()) return {};
  const remote::Session::Rows rows = impl_->server->Exec(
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

void Connection::ServerDropTable(const std::string& name) {
  impl_->serverScripts.clear();
  impl_->serverColumns.clear();
  const std::string schema = impl_->ServerSchemaOf(name);
  if (schema.empty()) return;
  const std::string table = QuoteName(schema) + "." + QuoteName(detail::Lower(name));
  impl_->server->Exec("DROP TABLE IF EXISTS " + table);
  impl_->server->Exec("DROP FUNCTION IF EXISTS " + QuoteName(schema) + "." + QuoteName(detail::Lower(name) + "$cut") +
                      "()");
}

}  // namespace db
