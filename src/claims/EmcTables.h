#pragma once
// The EMC work tables Providers, Claims and Transactions in the practice tables folder: the
// tabular record of the last claim file built, read by the verification report and by the
// bill-status update. Every build drops and recreates them, so they hold one build only; the
// 837P and 837I builders share them.
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace emc {

// The practice tables folder: gDataDir + "Quorvane/".
std::string TablesFolder();

// The creation script (mkEMCTables): the three tables, then their PRIMARY indexes.
std::vector<std::string> CreateScript();
// Empty facility codes for null ones in Providers and Claims (updtClaimNullFacility).
std::vector<std::string> ClaimNullFacilityScript();
// The practice's claims without facility get the empty facility code (updtNullFacility), so the
// group and claim statements compare such claims' facility as equal.
std::vector<std::string> NullFacilityStatement();

// Drops the three tables of the connection's folder (a table that is missing, or that cannot be
// dropped, is passed over: the creation script then reports it) and runs the creation script.
// The connection is disconnected first and pointed at folder, which is created when missing.
void Recreate(db::Connection& folderConnection, const std::string& folder, db::Query& mkEMCTables);

// The rows one build writes into the three tables. While the build runs they go to the
// connection's private copies of the tables, so the tables folder's database is never held for
// the length of a build: other workstations record their sent files (BatchIndex) meanwhile.
// Keep() moves them into the tables in one short transaction once the file is built; rows not
// kept vanish with the copies when this ends.
class BuildRows {
 public:
  explicit BuildRows(db::Connection& folderConnection);  // after Recreate: the tables exist
  ~BuildRows();
  BuildRows(const BuildRows&) = delete;
  BuildRows& operator=(const BuildRows&) = delete;
  void Keep();

 private:
  void DropCopies() noexcept;
  db::Connection& connection_;
  bool open_ = true;
};

}  // namespace emc
