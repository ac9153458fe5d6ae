#include "platform/db/MoveToServer.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "platform/db/Connection.h"
#include "platform/db/Date.h"
#include "platform/db/Engine.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/RemoteServer.h"
#include "platform/db/sqlite/Sqlite.h"

namespace db::remote {
namespace {

namespace fs = std::filesystem;

// Rows a statement of the copy inserts at a time.
constexpr size_t kRowsAtATime = 200;

bool IsDatabaseFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char head[16] = {};
  return in.read(head, sizeof head) && std::string(head, sizeof head) == std::string("SQLite format 3\0", 16);
}

// The connect path of a database file: a folder's tables file stands for its folder.
std::string PlaceOf(const std::string& file) {
  const fs::path p(file);
  return p.filename() == kFolderDatabase ? p.parent_path().string() + "/" : file;
}

struct FileColumn {
  std::string name, type;
  bool notNull = false;
  std::optional<std::string> defaultValue;
  int primaryKey = 0;  // its place in the primary key; 0: not in it
};
struct FileTable {
  std::string name;
  std::vector<FileColumn> columns;
  std::string autoInc;               // the AutoInc column, "" when none
  std::vector<std::string> indexes;  // their CREATE statements
};

// The dialect's type of a column declared in a file ("CHAR(10) COLLATE RTRIM" -> "CHAR(10)",
// "MONEY REAL" -> "MONEY"): its first word and its arguments.
std::string DialectType(const std::string& declared) {
  size_t w = 0;
  while (w < declared.size() && (std::isalnum(static_cast<unsigned char>(declared[w])) || declared[w] == '_')) ++w;
  std::string type = declared.substr(0, w);
  if (size_t open = declared.find_first_not_of(' ', w); open != std::string::npos && declared[open] == '(') {
    type += declared.substr(open, declared.find(')', open) - open + 1);
  }
  return type;
}

std::vector<FileTable> TablesOf(sqlite3* d) {
  std::vector<FileTable> tables;
  detail::StmtPtr list = detail::Prepare(
      d,
      "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
      "AND name <> 'qv_record_locks' AND name <> ?1 ORDER BY name");
  detail::Bind(list.get(), 1, Value(std::string(kMovedFileMark)));
  while (detail::Step(d, list.get(), "tables")) {
    FileTable t;
    t.name = detail::ReadCell(list.get(), 0).text;
    const bool autoIncrement = detail::Lower(detail::ReadCell(list.get(), 1).text).find("autoincrement") != std::string::npos;
    detail::StmtPtr info = detail::Prepare(d, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)");
    detail::Bind(info.get(), 1, Value(t.name));
    while (detail::Step(d, info.get(), "columns")) {
      FileColumn c;
      c.name = detail::ReadCell(info.get(), 0).text;
      c.type = detail::ReadCell(info.get(), 1).text;
      c.notNull = detail::ReadCell(info.get(), 2).integer != 0;
      if (const Cell dflt = detail::ReadCell(info.get(), 3); !dflt.IsNull()) c.defaultValue = dflt.text;
      c.primaryKey = static_cast<int>(detail::ReadCell(info.get(), 4).integer);
      if (autoIncrement && c.primaryKey == 1) t.autoInc = c.name;
      t.columns.push_back(std::move(c));
    }
    detail::StmtPtr indexes = detail::Prepare(
        d, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL AND tbl_name = ?1");
    detail::Bind(indexes.get(), 1, Value(t.name));
    while (detail::Step(d, indexes.get(), "indexes")) {
      // The file names an index "table$tag"; the server names it from its table and tag again.
      std::string name = detail::ReadCell(indexes.get(), 0).text;
      std::string sql = detail::ReadCell(indexes.get(), 1).text;
      const std::string prefix = t.name + "$";
      if (name.rfind(prefix, 0) == 0) {
        const size_t at = sql.find(QuoteName(name));
        if (at != std::string::npos) sql.replace(at, QuoteName(name).size(), QuoteName(name.substr(prefix.size())));
      }
      t.indexes.push_back(sql);
    }
    tables.push_back(std::move(t));
  }
  return tables;
}

std::string CreateStatement(const FileTable& t) {
  std::string defs;
  std::vector<std::pair<int, std::string>> key;
  for (const FileColumn& c : t.columns) {
    std::string def = QuoteName(c.name) + " " + (c.name == t.autoInc ? std::string("AutoInc") : DialectType(c.type));
    if (c.notNull && c.name != t.autoInc) def += " NOT NULL";
    if (c.defaultValue) def += " DEFAULT " + *c.defaultValue;
    if (c.primaryKey > 0 && c.name != t.autoInc) key.emplace_back(c.primaryKey, QuoteName(c.name));
    defs += (defs.empty() ? "" : ", ") + def;
  }
  if (!key.empty()) {
    std::sort(key.begin(), key.end());
    std::string list;
    for (const auto& [place, name] : key) list += (list.empty() ? "" : ", ") + name;
    defs += ", PRIMARY KEY (" + list + ")";
  }
  return "Create Table " + QuoteName(t.name) + " (" + defs + ")";
}

Currency MoneyOf(const Cell& c) {
  if (c.IsNull()) return Currency();
  if (c.type == SQLITE_INTEGER) return Currency::FromUnits(c.integer);
  return Currency::ParseOr0(c.text);
}

// Copies the rows of a table of the file to the server connection (inside its transaction) and
// checks them there. The rows keep their record numbers.
MovedTable CopyRows(sqlite3* file, Connection& server, const FileTable& t) {
  MovedTable moved;
  moved.name = t.name;
  std::vector<size_t> money;
  for (size_t i = 0; i < t.columns.size(); ++i) {
    int width = 0;
    if (detail::KindOfDeclaredType(t.columns[i].type, &width) == ColumnKind::Money) {
      money.push_back(i);
      moved.sums.emplace_back(t.columns[i].name, Currency());
    }
  }
  // A table with an AutoInc column numbers its records by it.
  const bool withRowid = t.autoInc.empty();
  std::string columns = withRowid ? "rowid" : "";
  for (const FileColumn& c : t.columns) columns += (columns.empty() ? "" : ", ") + QuoteName(c.name);
  const size_t width = t.columns.size() + (withRowid ? 1 : 0);

  const std::string read = "SELECT rowid, * FROM " + QuoteName(t.name) + " ORDER BY rowid";
  detail::StmtPtr rows = detail::Prepare(file, read);
  Query insert(&server);
  std::vector<Row> batch;
  const auto flush = [&] {
    if (batch.empty()) return;
    std::string values;
    size_t n = 0;
    insert.ClearParams();
    for (const Row& row : batch) {
      std::string tuple;
      for (size_t i = withRowid ? 0 : 1; i < row.size(); ++i) {
        const std::string name = "v" + std::to_string(n++);
        tuple += (tuple.empty() ? ":" : ", :") + name;
        insert.ParamByName(name).SetValue(detail::ValueOfCell(row[i]));
      }
      values += (values.empty() ? "(" : ", (") + tuple + ")";
    }
    insert.SQL.SetText("Insert Into " + QuoteName(t.name) + " (" + columns + ") Values " + values);
    insert.ExecSQL();
    batch.clear();
  };
  while (detail::Step(file, rows.get(), read)) {
    Row row;
    detail::ReadRow(rows.get(), row);
    if (row.size() != width + (withRowid ? 0 : 1)) throw DbError("The table " + t.name + " could not be read whole");
    for (size_t k = 0; k < money.size(); ++k) moved.sums[k].second += MoneyOf(row[money[k] + 1]);
    ++moved.rows;
    batch.push_back(std::move(row));
    if (batch.size() == kRowsAtATime) flush();
  }
  flush();

  // What the server holds now: the same rows and the same money, to the last digit.
  Query check(&server);
  std::string sums = "Count(*) As n";
  // Each sum read as the server's text: a computed number would come back with 15 significant
  // digits only, and a total of some hundred billion would not read to the cent.
  for (size_t k = 0; k < money.size(); ++k) {
    sums +=
        ", Cast(Sum(" + QuoteName(t.columns[money[k]].name) + ") As VarChar(40)) As s" + std::to_string(k);
  }
  check.SQL.SetText("Select " + sums + " From " + QuoteName(t.name));
  check.Open();
  const int64_t count = check.FieldByName("n").AsInteger();
  if (count != moved.rows) {
    throw DbError("The table " + t.name + " did not copy whole: " + std::to_string(moved.rows) + " rows in the file, " +
                  std::to_string(count) + " on the server");
  }
  for (size_t k = 0; k < money.size(); ++k) {
    const Currency there = check.FieldByName("s" + std::to_string(k)).AsCurrency();
    if (there != moved.sums[k].second) {
      throw DbError("The money of " + t.name + "." + moved.sums[k].first + " did not copy exactly: " +
                    moved.sums[k].second.ToString() + " in the file, " + there.ToString() + " on the server");
    }
  }
  return moved;
}

// Puts the process's server setting back when the move ends.
class SettingKept {
 public:
  SettingKept() : kept_(ServerSetting()) {}
  ~SettingKept() { SetServer(kept_.first, kept_.second); }
  SettingKept(const SettingKept&) = delete;
  SettingKept& operator=(const SettingKept&) = delete;

 private:
  std::pair<std::string, std::string> kept_;
};

// Lets this process's connections reach the server while its move runs, the move's mark saying
// the copy is not complete.
std::atomic<int> gMovesRunning{0};
class MoveRunning {
 public:
  MoveRunning() { ++gMovesRunning; }
  ~MoveRunning() { --gMovesRunning; }
  MoveRunning(const MoveRunning&) = delete;
  MoveRunning& operator=(const MoveRunning&) = delete;
};

// The move's mark on the server: a row begun before anything is copied, with every schema the
// move copies into noted before it is made, and finished as the move's last step.
constexpr const char* kMoveMark = "public.qv_move";
// Holds the server's moves to one at a time (an advisory lock of the move's session): a second
// run would take the first one's copy for a half move and remove it.
constexpr const char* kMoveLock = "7036924517";

struct MoveMark {
  std::string dataRoot, started;
  bool finished = false;
  std::vector<std::string> schemas;
};

// The server's move mark, when it has one; the schemas the move made only when asked (a
// workstation connecting needs no more than whether the move finished).
std::optional<MoveMark> MoveMarkOf(Session& session, bool withSchemas = true) {
  if (session.Exec("SELECT to_regclass($1) IS NOT NULL", {Value(std::string(kMoveMark))}).rows[0][0] != "t") {
    return std::nullopt;
  }
  const Session::Rows row =
      session.Exec(std::string("SELECT data_root, to_char(started, 'FMMM/FMDD/YYYY'), ") +
                   "finished IS NOT NULL FROM " + kMoveMark + " ORDER BY started DESC LIMIT 1");
  if (row.rows.empty()) return std::nullopt;
  MoveMark mark{row.rows[0][0].value_or(""), row.rows[0][1].value_or(""), row.rows[0][2] == "t", {}};
  if (!withSchemas) return mark;
  for (const auto& schema :
       session.Exec(std::string("SELECT DISTINCT unnest(schemas) FROM ") + kMoveMark).rows) {
    mark.schemas.push_back(schema[0].value_or(""));
  }
  return mark;
}

// Removes what an unfinished move copied, and its mark, in one transaction: a run stopped here
// leaves the mark for the next.
void ClearHalfMove(Session& session) {
  const std::optional<MoveMark> mark = MoveMarkOf(session);
  session.Exec("BEGIN");
  try {
    session.Exec("SET LOCAL lock_timeout = 10000");
    if (mark) {
      for (const std::string& schema : mark->schemas)
        session.Exec("DROP SCHEMA IF EXISTS " + QuoteName(schema) + " CASCADE");
    }
    session.Exec(std::string("DELETE FROM ") + kMoveMark);
    session.Exec("COMMIT");
  } catch (const DbError&) {
    session.Exec("ROLLBACK");
    throw;
  }
}

// The mark of a moved database file, when it has one: its server and day.
std::optional<std::pair<std::string, std::string>> FileMarkOf(sqlite3* d, const std::string& schema) {
  const Cell has = detail::QueryCell(
      d, "SELECT count(*) FROM " + QuoteName(schema) + ".sqlite_master WHERE type = 'table' AND name = ?1",
      {Value(std::string(kMovedFileMark))});
  if (has.integer == 0) return std::nullopt;
  detail::StmtPtr st =
      detail::Prepare(d, "SELECT server, moved FROM " + QuoteName(schema) + "." + QuoteName(kMovedFileMark));
  if (!detail::Step(d, st.get(), kMovedFileMark)) return std::pair<std::string, std::string>{"", ""};
  const Date day = Date::ParseIso(detail::ReadCell(st.get(), 1).text.substr(0, 10)).value_or(Date());
  return std::pair<std::string, std::string>{detail::ReadCell(st.get(), 0).text, day.US()};
}

detail::DbPtr OpenFile(const std::string& file, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  detail::DbPtr d(raw);
  if (rc != SQLITE_OK)
    throw DbError("Cannot open \"" + file + "\": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
  sqlite3_busy_timeout(raw, 10000);
  return d;
}

}  // namespace

void RefuseMovedFile(sqlite3* handle, const std::string& schema, const std::string& file) {
  const auto mark = FileMarkOf(handle, schema);
  if (!mark) return;
  throw DbError(
      "The practice's tables in \"" + file + "\" were moved to the database server (" + mark->first +
      ") on " + mark->second +
      ". The file is kept as it was that day and is no longer used: nothing was opened or changed. Set "
      "this workstation to use the database server (the value \"" +
      kServerSettingValue + "\" of " + kServerSettingKey +
      " in its registry file) and start the program again.");
}

void RefuseUnfinishedMove(Session& session, const std::string& connectionString) {
  if (gMovesRunning > 0) return;
  const std::optional<MoveMark> mark = MoveMarkOf(session, false);
  if (!mark || mark->finished) return;
  throw DbError(
      "A move of the practice's tables to the database server (" + Redacted(connectionString) +
      ") began on " + mark->started +
      " and has not finished: the server holds only part of them. Nothing was opened or changed. When "
      "no move is running, run quorvane-move-to-server again: it removes what was copied and moves the "
      "tables again.");
}

std::vector<std::string> DatabasesBelow(const std::string& dataRoot) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dataRoot, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec) && IsDatabaseFile(it->path())) files.push_back(it->path().string());
  }
  if (ec) throw DbError("The practice's data in " + dataRoot + " cannot be read: " + ec.message());
  std::sort(files.begin(), files.end());
  return files;
}

Move MoveToServer(const std::string& dataRoot, const std::string& connectionString,
                  const std::function<void(const MovedDatabase&)>& progress) {
  const std::vector<std::string> files = DatabasesBelow(dataRoot);
  Session session(connectionString);
  if (session.Exec(std::string("SELECT pg_try_advisory_lock(") + kMoveLock + ")").rows[0][0] != "t") {
    throw DbError("Another move of tables to the database server (" + Redacted(connectionString) +
                  ") is running. Nothing was moved.");
  }
  Move move;
  std::vector<MovedDatabase>& databases = move.databases;
  for (const std::string& file : files) {
    MovedDatabase d;
    d.path = PlaceOf(file);
    const std::optional<std::string> schema = SchemaOf(d.path, dataRoot);
    if (!schema) continue;
    d.schema = *schema;
    databases.push_back(std::move(d));
  }
  if (const std::optional<MoveMark> mark = MoveMarkOf(session)) {
    if (mark->finished) {
      // The server's copy is complete: the run that made it stopped before it marked every file.
      if (mark->dataRoot != dataRoot) {
        throw DbError("The database server (" + Redacted(connectionString) +
                      ") holds the tables of the practice's data in " + mark->dataRoot + ", moved there on " +
                      mark->started + ". Nothing was moved.");
      }
      std::erase_if(databases, [&](const MovedDatabase& d) {
        return std::find(mark->schemas.begin(), mark->schemas.end(), d.schema) == mark->schemas.end();
      });
      move.movedBefore = true;
      return move;
    }
    ClearHalfMove(session);
    move.clearedHalfMove = true;
  }
  // Nothing is moved where the server holds a database's tables already, nor from a file whose
  // tables were moved before: that file is no longer the practice's.
  for (const MovedDatabase& d : databases) {
    {
      detail::DbPtr reader = OpenFile(detail::DatabaseFileOf(d.path), SQLITE_OPEN_READONLY);
      if (const auto mark = FileMarkOf(reader.get(), "main")) {
        throw DbError("The tables of " + d.path + " were moved to the database server (" + mark->first +
                      ") on " + mark->second + "; the file is kept as it was that day. Nothing was moved.");
      }
    }
    const Session::Rows held = session.Exec(
        "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = $1 "
        "AND c.relkind = 'r' AND c.relname <> 'qv_record_locks'",
        {Value(d.schema)});
    if (*held.rows[0][0] != "0") {
      throw DbError("The database server already holds tables of " + d.path + " (schema \"" + d.schema +
                    "\"). Nothing was moved.");
    }
  }

  session.Exec(std::string("CREATE TABLE IF NOT EXISTS ") + kMoveMark +
               " (data_root text NOT NULL, started timestamptz NOT NULL DEFAULT now(), finished timestamptz, "
               "schemas text[] NOT NULL DEFAULT '{}')");
  session.Exec(std::string("INSERT INTO ") + kMoveMark + " (data_root) VALUES ($1)", {Value(dataRoot)});
  MoveRunning running;
  SettingKept kept;
  SetServer(connectionString, dataRoot);
  try {
    for (MovedDatabase& d : databases) {
      // Noted before it is made: a run stopped from here on leaves it for the next to remove.
      session.Exec(std::string("UPDATE ") + kMoveMark + " SET schemas = array_append(schemas, $1)",
                   {Value(d.schema)});
      const std::string file = detail::DatabaseFileOf(d.path);
      detail::DbPtr reader = OpenFile(file, SQLITE_OPEN_READONLY);
      sqlite3* raw = reader.get();
      // One view of the file throughout its copy.
      detail::Exec(raw, "BEGIN");
      Connection server(d.path);
      server.AllowCreate = true;
      server.BusyTimeoutMs = 10000;
      Connection::Transaction tx(server);
      for (const FileTable& t : TablesOf(raw)) {
        try {
          server.Execute(CreateStatement(t));
          for (const std::string& index : t.indexes) server.Execute(index);
          d.tables.push_back(CopyRows(raw, server, t));
        } catch (const DbError& e) {
          throw DbError("The table " + t.name + " of " + d.path + " could not be moved: " + e.what());
        }
      }
      tx.Commit();
      detail::Exec(raw, "COMMIT");
      if (progress) progress(d);
    }
    // The server plans its queries from what it knows of each table's rows; tables it has just
    // been given would otherwise be planned as if nearly empty until it looks at them on its own.
    for (const MovedDatabase& d : databases) {
      const Session::Rows tables = session.Exec(
          "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
          "WHERE n.nspname = $1 AND c.relkind = 'r'",
          {Value(d.schema)});
      for (const auto& row : tables.rows) {
        try {
          session.Exec("ANALYZE " + QuoteName(d.schema) + "." + QuoteName(*row[0]));
        } catch (const DbError&) {
          // The move stands: the server gathers the statistics itself later.
        }
      }
    }
    // The last step: from here on the server's copy is the practice's tables.
    session.Exec(std::string("UPDATE ") + kMoveMark + " SET finished = now()");
  } catch (const std::exception& e) {
    try {
      ClearHalfMove(session);
    } catch (const DbError&) {
      // The mark stays unfinished: workstations are refused, and the next move removes the copy.
    }
    throw DbError(std::string(e.what()) + ". Nothing was moved: the practice's files are as they were.");
  }
  return move;
}

void MarkFilesMoved(const std::vector<MovedDatabase>& databases, const std::string& connectionString) {
  const std::string server = Redacted(connectionString), day = DateTime::Now().Iso();
  for (const MovedDatabase& d : databases) {
    const std::string file = detail::DatabaseFileOf(d.path);
    try {
      detail::DbPtr writer = OpenFile(file, SQLITE_OPEN_READWRITE);
      sqlite3* raw = writer.get();
      detail::Exec(raw, "BEGIN IMMEDIATE");
      detail::Exec(raw, "CREATE TABLE IF NOT EXISTS " + QuoteName(kMovedFileMark) +
                            " (server TEXT, schema TEXT, moved TEXT)");
      detail::StmtPtr add = detail::Prepare(raw, "INSERT INTO " + QuoteName(kMovedFileMark) +
                                                     " SELECT ?1, ?2, ?3 WHERE NOT EXISTS (SELECT 1 FROM " +
                                                     QuoteName(kMovedFileMark) + ")");
      detail::Bind(add.get(), 1, Value(server));
      detail::Bind(add.get(), 2, Value(d.schema));
      detail::Bind(add.get(), 3, Value(day));
      detail::Step(raw, add.get(), "mark");
      add.reset();
      detail::Exec(raw, "COMMIT");
    } catch (const DbError& e) {
      throw DbError("The file " + file + " could not be marked as moved to the database server: " + e.what());
    }
  }
}

}  // namespace db::remote
