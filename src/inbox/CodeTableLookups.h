#pragma once
// The ERA code tables: five tables of codes and their texts (adjustment reasons, remarks, claim
// status categories, claim statuses and EDI code descriptions) in the code tables folder
// gReportRoot, shared by every workstation of the practice. The 835 viewer fetches them from the
// update service; the inbox window owns the connection and the lookups through which the 277CA
// viewer, the 835 reader and the claim-level entry read them. Every table has the columns Code
// (compared exactly) and Description, and an index on Code.
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

inline constexpr const char* kERAadjReasons = "ERAadjReasons";
inline constexpr const char* kERAMOAREMARKS = "ERAMOAREMARKS";
inline constexpr const char* kClaimStatusCategoryCodes = "ClaimStatusCategoryCodes";
inline constexpr const char* kClaimStatusCodes = "ClaimStatusCodes";
inline constexpr const char* kEDICodeDescriptions = "EDICodeDescriptions";

// The five code tables in the order they are fetched and stored.
const std::vector<std::string>& CodeTableNames();

// The code tables folder: gReportRoot.
std::string CodeTablesFolder();

// The text of a missing code table's lookup error: which table, where, and how to get it.
std::string MissingCodeTableText(const std::string& table, const std::string& folder);

// A lookup of one code table by code, the statement of three lines "Select *", "From <table>",
// "Where Code = :cod".
class CodeLookupQuery : public db::Query {
 public:
  CodeLookupQuery(db::Connection* c, std::string table);
  const std::string& CodeTable() const { return table_; }

 private:
  std::string table_;
};

// A code table opened in the order of its Code, for key search.
class CodeKeyTable : public db::Table {
 public:
  CodeKeyTable(db::Connection* c, const std::string& table);
};

// Runs open, which opens a dataset on the code table of connection c; when it fails because the
// table is not there, raises db::DbError with MissingCodeTableText instead.
template <class Open>
void OpenCodeTable(db::Connection* c, const std::string& table, Open&& open) {
  try {
    open();
  } catch (const db::DbError&) {
    bool missing = false;
    try {
      missing = c && !c->TableExists(table);
    } catch (const db::DbError&) {
      // The folder itself cannot be opened: the first error says why.
    }
    if (missing) throw db::DbError(MissingCodeTableText(table, c->ConnectPath));
    throw;
  }
}

// The Description of code through the lookup: the query is closed, given the code as its
// parameter cod, opened, read and closed again; "" when no row has that code. A missing table
// raises db::DbError with MissingCodeTableText.
std::string CodeDescription(CodeLookupQuery& lookup, const std::string& code);
// The same by key search on Code. A table the caller holds open (for a whole conversion) stays
// open; a closed one is opened for the search and closed again, so it shows the tables as they
// are now.
std::string CodeDescription(CodeKeyTable& table, const std::string& code);
