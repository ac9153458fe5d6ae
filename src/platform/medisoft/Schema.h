#pragma once
// The Medisoft practice database: its tables with the columns this system reads and writes, their
// Advantage types and key indexes, and the creation of a new practice data dictionary from them.
#include <string>
#include <string_view>
#include <vector>

namespace db {
class Connection;
}

namespace medisoft {

// One column: its name exactly as Medisoft spells it and its Advantage type ("Char(8)", "Integer",
// "AutoInc", "Money", "Logical", "Date", "TimeStamp", "Memo", "Double").
struct ColumnDef {
  std::string name;
  std::string type;
  // A practice's own custom field: Medisoft creates it only when the practice defines it, so code
  // that reads it tests for it first. Created unless asked otherwise (CreateOptions).
  bool custom = false;
};

// One index tag (sp_CreateIndex90): tag name, key expression ("Chart Number;Case Number") and,
// for a tag of only some of the records, their condition in the dialect (no single quotes).
// Tag names are unique within their table.
struct IndexDef {
  std::string tag;
  std::string expression;
  std::string condition = {};
};

struct TableDef {
  std::string name;
  std::vector<ColumnDef> columns;
  std::vector<IndexDef> indexes;

  const ColumnDef* FindColumn(std::string_view column) const;  // case-insensitive; nullptr if none
};

// The "Data Version Number" written into MWOPT of a new practice.
inline constexpr int kDataVersionNumber = 41;

// Every Medisoft table known to the system, in creation order.
const std::vector<TableDef>& PracticeTables();
// The table of that name (case-insensitive), or nullptr.
const TableDef* FindPracticeTable(std::string_view name);

struct CreateOptions {
  bool customColumns = true;  // also create the practice's custom columns
};

// The Advantage DDL script of one table: CREATE TABLE with its columns, then one
// EXECUTE PROCEDURE sp_CreateIndex90 per index.
std::string CreateTableScript(const TableDef& table, const CreateOptions& options = {});

// Creates the practice data dictionary at dictionaryPath (gDataDir + "MWDDF.ADD") with every table
// and the single MWOPT and MWPRA rows. Throws db::DbError when a file already exists there (an
// existing practice is never overwritten) or the folder is missing.
void CreatePracticeDatabase(const std::string& dictionaryPath, const CreateOptions& options = {});

// The columns of the definition that the table in the database lacks (an older practice file).
std::vector<const ColumnDef*> MissingColumns(db::Connection& connection, const TableDef& table);
// Adds them with ALTER TABLE; returns how many were added.
int AddMissingColumns(db::Connection& connection, const TableDef& table);

}  // namespace medisoft
