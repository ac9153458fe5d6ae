#include "claims/BatchIndex.h"

#include "claims/ClaimBuilder.h"
#include "claims/EmcTables.h"
#include "platform/db/Date.h"
#include "platform/db/Query.h"
#include "platform/os/Files.h"
#include "platform/os/Strings.h"
#include "shell/PathHelpers.h"

namespace batchindex {

std::vector<std::string> CreateScript() {
  return {
      "-- Table Type of Transactions.adt is ADT",
      "Create Table BatchIndex(",
      "FileName Char( 100 ),",
      "BatchDate Date,",
      "BatchID Char( 64 ),",
      "BatchType Char( 5 ) );",
      "",
      "EXECUTE PROCEDURE sp_CreateIndex90( 'BatchIndex', 'BatchIndex.adi', 'PRIMARY', 'batchid', '', 2, 512, NULL );",
  };
}

std::vector<std::string> InsertStatement() {
  return {"Insert Into BatchIndex", "(Filename, BatchID, BatchDate, BatchType)", "Values", "(:fn, :bid, :bdat, :btyp)"};
}

std::string BatchIdOf(const std::string& fileName) {
  return fileName.size() > 4 ? fileName.substr(0, fileName.size() - 4) : std::string();
}

void AddBatchIndex(ClaimBuilder& builder, const std::string& claimFilePath) {
  if (builder.connVelkar.ConnectPath.empty()) builder.connVelkar.SetConnectPath(emc::TablesFolder());

  if (!builder.connVelkar.TableExists("BatchIndex")) {
    builder.mkBatchTable.SQL.Assign(CreateScript());
    builder.mkBatchTable.ExecSQL();
  }

  const std::string fileName = claimFilePath.substr(claimFilePath.find_last_of(PathDelim) + 1);
  db::Query& insert = builder.addBatchIndex;
  insert.SQL.Assign(InsertStatement());
  insert.ClearParams();
  insert.ParamByName("fn").SetString(fileName);
  insert.ParamByName("bid").SetString(BatchIdOf(fileName));
  insert.ParamByName("bdat").SetDate(db::Date::Today());
  insert.ParamByName("btyp").SetString("837");
  insert.ExecSQL();
}

std::vector<std::string> SentFileNames(const std::string& controlNumber) {
  const std::string folder = emc::TablesFolder();
  if (controlNumber.empty() || !os::DirectoryExists(folder)) return {};
  db::Connection tables(folder);
  // Looking never makes the folder's database.
  if (!os::FileExists(tables.DatabaseFile()) || !tables.TableExists("BatchIndex")) return {};
  db::Query rows(&tables);
  rows.SQL.Assign({"Select FileName, BatchID From BatchIndex", "Order By BatchDate Desc"});
  rows.Open();
  std::vector<std::string> names;
  const std::string suffix = "_" + controlNumber;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const std::string id = os::Trim(rows.FieldByName("BatchID").AsString());
    const bool ofNumber =
        id == controlNumber ||
        (id.size() > suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0);
    const std::string name = os::Trim(rows.FieldByName("FileName").AsString());
    if (ofNumber && !name.empty() && name.find_first_of("/\\") == std::string::npos) names.push_back(name);
  }
  return names;
}

}  // namespace batchindex
