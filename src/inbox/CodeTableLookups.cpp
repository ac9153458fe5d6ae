/*
 * Fetches the text of a code from the ERA code tables, either by a parameterised query or by a key
 * search on an opened table. Both ways open their dataset through OpenCodeTable, so that an absent
 * table is reported by its name and folder. PointCodeTables closes the window's own lookups and
 * aims their shared connection at the current folder, so it has to run before a lookup whenever
 * gReportRoot may have changed.
 */
#include "inbox/CodeTableLookups.h"

#include "inbox/ReportInboxWindow.h"
#include "platform/db/Errors.h"
#include "shell/PracticeContext.h"

const std::vector<std::string>& CodeTableNames() {
  static const std::vector<std::string> names{kERAadjReasons, kERAMOAREMARKS, kClaimStatusCategoryCodes,
                                              kClaimStatusCodes, kEDICodeDescriptions};
  return names;
}

std::string CodeTablesFolder() { return gReportRoot; }

std::string MissingCodeTableText(const std::string& table, const std::string& folder) {
  return "The ERA code table " + table + " is missing from " + folder +
         ". Use \"Update ERA Support Data\" in the Tools menu of the 835 Viewer to fetch the code tables.";
}

CodeLookupQuery::CodeLookupQuery(db::Connection* c, std::string table)
    : db::Query(c), table_(std::move(table)) {
  SQL.Assign({"Select *", "From " + table_, "Where Code = :cod"});
}

CodeKeyTable::CodeKeyTable(db::Connection* c, const std::string& table) : db::Table(c, table) {
  IndexName = "Code";
}

std::string CodeDescription(CodeLookupQuery& lookup, const std::string& code) {
  // A query still open from an earlier use would keep its old rows, so it is closed before the new
  // code is bound.
  lookup.Close();
  lookup.ParamByName("cod").SetString(code);
  OpenCodeTable(lookup.GetConnection(), lookup.CodeTable(), [&] { lookup.Open(); });
  std::string text = lookup.RecordCount() > 0 ? lookup.FieldByName("DESCRIPTION").AsString() : "";
  lookup.Close();
  return text;
}

std::string CodeDescription(CodeKeyTable& table, const std::string& code) {
  const bool wasOpen = table.Active();
  if (!wasOpen) OpenCodeTable(table.GetConnection(), table.TableName, [&] { table.Open(); });
  std::string text = table.FindKey({db::Value(code)}) ? table.FieldByName("Description").AsString() : "";
  if (!wasOpen) table.Close();
  return text;
}

void TfrmPostTransmit::PointCodeTables() {
  // These are closed before the folder is compared: even when the connection is kept, the next
  // lookup opens its dataset anew and reads the rows as they are then.
  qryAdjReason.Close();
  qryMOAREMARKS.Close();
  tblClaimStatusCatCode.Close();
  tblClaimStatusCode.Close();
  // Updates of the code tables rewrite their rows in place, so a connection to the same folder
  // sees them: it is kept, and every reading of an 835 does not set one up afresh.
  if (connRepRoot.ConnectPath == CodeTablesFolder()) return;
  connRepRoot.Disconnect();
  connRepRoot.SetConnectPath(CodeTablesFolder());
}
