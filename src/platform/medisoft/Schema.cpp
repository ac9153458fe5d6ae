#include "platform/medisoft/Schema.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/medisoft/TableGroups.h"

namespace medisoft {

namespace {

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

std::vector<TableDef> AllTables() {
  std::vector<TableDef> tables;
  for (auto group :
       {detail::PracticeSetupTables, detail::PartyTables, detail::PatientTables, detail::ClaimTables}) {
    auto defs = group();
    tables.insert(tables.end(), std::make_move_iterator(defs.begin()), std::make_move_iterator(defs.end()));
  }
  return tables;
}

}  // namespace

namespace detail {

void AddNumbered(std::vector<ColumnDef>& columns, std::string_view prefix, int from, int to,
                 std::string_view type, std::string_view suffix, bool custom) {
  for (int n = from; n <= to; ++n) {
    columns.push_back(
        {std::string(prefix) + std::to_string(n) + std::string(suffix), std::string(type), custom});
  }
}

void AddAddress(std::vector<ColumnDef>& columns) {
  columns.insert(columns.end(), {
                                    {"Street 1", "Char(30)"},
                                    {"Street 2", "Char(30)"},
                                    {"City", "Char(20)"},
                                    {"State", "Char(2)"},
                                    {"Zip Code", "Char(10)"},
                                });
}

}  // namespace detail

const ColumnDef* TableDef::FindColumn(std::string_view column) const {
  for (const auto& c : columns) {
    if (SameName(c.name, column)) return &c;
  }
  return nullptr;
}

const std::vector<TableDef>& PracticeTables() {
  static const std::vector<TableDef> tables = AllTables();
  return tables;
}

const TableDef* FindPracticeTable(std::string_view name) {
  for (const auto& t : PracticeTables()) {
    if (SameName(t.name, name)) return &t;
  }
  return nullptr;
}

std::string CreateTableScript(const TableDef& table, const CreateOptions& options) {
  std::string sql = "CREATE TABLE " + table.name + " (";
  bool first = true;
  for (const auto& c : table.columns) {
    if (c.custom && !options.customColumns) continue;
    sql += first ? "\n  " : ",\n  ";
    sql += Quoted(c.name) + " " + c.type;
    first = false;
  }
  sql += ");\n";
  for (const auto& index : table.indexes) {
    sql += "EXECUTE PROCEDURE sp_CreateIndex90( '" + table.name + "', '" + table.name + ".adi', '" +
           index.tag + "', '" + index.expression + "', '" + index.condition + "', 2, 512, NULL );\n";
  }
  return sql;
}

void CreatePracticeDatabase(const std::string& dictionaryPath, const CreateOptions& options) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(dictionaryPath, ec)) {
    throw db::DbError("A practice database already exists at " + dictionaryPath);
  }
  auto parent = fs::path(dictionaryPath).parent_path();
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    throw db::DbError("The practice folder does not exist: " + parent.string());
  }
  try {
    db::Connection connection(dictionaryPath);
    connection.AllowCreate = true;
    connection.Connect();
    db::Connection::Transaction transaction(connection);
    for (const auto& table : PracticeTables()) connection.Execute(CreateTableScript(table, options));
    connection.Execute(
        "INSERT INTO MWOPT (\"Data Version Number\", \"Create Billing Notes\", "
        "\"Billing Note Code\") VALUES (" +
        std::to_string(kDataVersionNumber) + ", False, '')");
    connection.Execute("INSERT INTO MWPRA (\"Practice Name\") VALUES ('')");
    transaction.Commit();
    connection.Disconnect();
  } catch (...) {
    // The file was not there before: a half-built practice is removed rather than left behind.
    fs::remove(dictionaryPath, ec);
    fs::remove(dictionaryPath + "-journal", ec);
    fs::remove(dictionaryPath + "-wal", ec);
    fs::remove(dictionaryPath + "-shm", ec);
    throw;
  }
}

std::vector<const ColumnDef*> MissingColumns(db::Connection& connection, const TableDef& table) {
  auto present = connection.TableColumns(table.name);
  std::vector<const ColumnDef*> missing;
  for (const auto& c : table.columns) {
    bool found = std::any_of(present.begin(), present.end(),
                             [&](const std::string& p) { return SameName(p, c.name); });
    if (!found) missing.push_back(&c);
  }
  return missing;
}

int AddMissingColumns(db::Connection& connection, const TableDef& table) {
  auto missing = MissingColumns(connection, table);
  for (const auto* c : missing) {
    connection.Execute("ALTER TABLE " + table.name + " ADD COLUMN " + Quoted(c->name) + " " + c->type);
  }
  return static_cast<int>(missing.size());
}

}  // namespace medisoft
