#include "platform/db/MoveToServer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/db/Connection.h"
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
      d, "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
         "AND name <> 'qv_record_locks' ORDER BY name");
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
  for (size_t k = 0; k < money.size(); ++k) sums += ", Sum(" + QuoteName(t.columns[money[k]].name) + ") As s" + std::to_string(k);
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

}  // namespace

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

std::vector<MovedDatabase> MoveToServer(const std::string& dataRoot, const std::string& connectionString,
                                        const std::function<void(const MovedDatabase&)>& progress) {
  const std::vector<std::string> files = DatabasesBelow(dataRoot);
  Session session(connectionString);
  // Nothing is moved where the server holds a database's tables already.
  std::vector<MovedDatabase> databases;
  for (const std::string& file : files) {
    MovedDatabase d;
    d.path = PlaceOf(file);
    const std::optional<std::string> schema = SchemaOf(d.path, dataRoot);
    if (!schema) continue;
    d.schema = *schema;
    const Session::Rows held = session.Exec(
        "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = $1 "
        "AND c.relkind = 'r' AND c.relname <> 'qv_record_locks'",
        {Value(d.schema)});
    if (*held.rows[0][0] != "0") {
      throw DbError("The database server already holds tables of " + d.path + " (schema \"" + d.schema +
                    "\"). Nothing was moved.");
    }
    databases.push_back(std::move(d));
  }

  SettingKept kept;
  SetServer(connectionString, dataRoot);
  std::vector<std::string> made;  // the schemas this run made, removed again when it fails
  try {
    for (MovedDatabase& d : databases) {
      if (session.Exec("SELECT 1 FROM pg_namespace WHERE nspname = $1", {Value(d.schema)}).rows.empty()) {
        made.push_back(d.schema);
      }
      const std::string file = fs::path(d.path).filename().empty() ? d.path + kFolderDatabase : d.path;
      sqlite3* raw = nullptr;
      const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
      detail::DbPtr reader(raw);
      if (rc != SQLITE_OK) throw DbError("Cannot read \"" + file + "\": " + (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
      sqlite3_busy_timeout(raw, 10000);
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
  } catch (const std::exception& e) {
    for (const std::string& schema : made) {
      try {
        session.Exec("DROP SCHEMA IF EXISTS " + QuoteName(schema) + " CASCADE");
      } catch (const DbError&) {
        // Left for the clerk: the message says a move must be tried again.
      }
    }
    throw DbError(std::string(e.what()) + ". Nothing was moved: the practice's files are as they were.");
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
  return databases;
}

}  // namespace db::remote
