#include "claims/EmcTables.h"

#include <cstring>
#include <unordered_map>
#include <utility>

#include "platform/db/Errors.h"
#include "platform/db/SharedWrites.h"
#include "platform/db/Table.h"
#include "platform/os/Files.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"

namespace emc {

std::string TablesFolder() { return gDataDir + "Quorvane" + PathDelim; }

std::vector<std::string> CreateScript() {
  return {
      "Create Table Providers(",
      " ID AutoInc,",
      " Provider Char(10),",
      " ProviderName Char(50),",
      " Insurance Char(10),",
      " InsuranceName Char(50),",
      " GroupNPI Char(10),",
      " NPI Char(10),",
      " PayerID Char(20),",
      " BatchID Char(32),",
      " Facility Char(10),",
      " FacilityName Char(45),",
      " FacilityNPI Char(10),",
      " EDIReceiver Char(10),",
      " EDIReceiverName Char(50),",
      " SignatureOnFile Char(3));",
      "Create Table Claims(",
      " ID Integer,",
      " Provider Char(10),",
      " Insurance Char(10),",
      " Facility Char(10),",
      " ClaimNumber Integer,",
      " ChartNumber Char(10),",
      " CaseNumber Integer,",
      " PatientsName Char(50),",
      " PatientsDOB Date,",
      " InsuredName Char(50),",
      " PolicyNumber Char(20),",
      " GroupNumber Char(20),",
      " ReferringProvider Char(10),",
      " ReferringProviderName Char(50),",
      " ReferringProviderNPI Char(10),",
      " OtherProvider Char(10),",
      " OtherProviderName Char(50),",
      " OtherProviderNPI Char(10),",
      " PCP Char(10),",
      " PCPName Char(50),",
      " PCPNPI Char(10),",
      " DiagnosisCodes Memo,",
      " CrossOver Logical,",
      " AcceptAssignment Char(3),",
      " SignatureOnFile Char(3));",
      "Create Table Transactions(",
      " ClaimNumber Integer,",
      " ProcedureCode Char(10),",
      " \"Date\" Date,",
      " DateTo Date,",
      " Modifiers Char(10),",
      " POS Char(2),",
      " DPointers Char(20),",
      " Units Double,",
      " Amount Money,",
      " EntryNumber Integer);",
      "EXECUTE PROCEDURE sp_CreateIndex90( 'Claims', 'Claims.adi', 'PRIMARY', 'ID', '', 2, 512, NULL );",
      "EXECUTE PROCEDURE sp_CreateIndex90( 'Providers', 'Providers.adi', 'PRIMARY', "
      "'EDIReceiver;Provider;Insurance;Facility', '', 2, 512, NULL );",
      "EXECUTE PROCEDURE sp_CreateIndex90( 'Transactions', 'Transactions.adi', 'PRIMARY', 'ClaimNumber', '', "
      "2, "
      "512, NULL );",
  };
}

std::vector<std::string> ClaimNullFacilityScript() {
  return {"Update Providers", "Set", " Facility = ''", "Where ", " Facility is null;",
          "Update Claims",    "Set", " Facility = ''", "Where ", " Facility is null;"};
}

std::vector<std::string> NullFacilityStatement() {
  return {"update MWCLA", "Set Facility = ''", "Where Facility is null"};
}

namespace {
const char* const kWorkTables[] = {"Providers", "Claims", "Transactions"};
}  // namespace

void Recreate(db::Connection& folderConnection, const std::string& folder, db::Query& mkEMCTables) {
  folderConnection.Disconnect();
  os::ForceDirectories(folder);
  folderConnection.SetConnectPath(folder);
  mkEMCTables.SQL.Clear();
  for (const auto& line : CreateScript()) mkEMCTables.SQL.Add(line);
  // Every workstation of the practice recreates the same tables, and another one may be doing so
  // at this moment: they are dropped and made again in one transaction that holds the folder's
  // write lock, waiting while another workstation holds it. Every other build then finds them
  // either as they were or made again whole, never missing or half made, and two recreations
  // never make the same table at once.
  db::WaitingTransaction recreation(folderConnection);
  for (const char* table : kWorkTables) folderConnection.DropTable(table);
  mkEMCTables.ExecSQL();
  recreation.Commit();
}

ClaimCode::ClaimCode(std::string_view text) {
  if (text.size() <= sizeof bytes_) {
    std::memcpy(bytes_, text.data(), text.size());
    size_ = static_cast<unsigned char>(text.size());
    return;
  }
  char* heap = new char[text.size() + 1];
  std::memcpy(heap, text.data(), text.size());
  heap[text.size()] = '\0';
  std::memcpy(bytes_, &heap, sizeof heap);
  size_ = kOnHeap;
}

ClaimCode::ClaimCode(ClaimCode&& other) noexcept : size_(other.size_) {
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  other.size_ = 0;  // a text on the heap is this one's now
}

ClaimCode& ClaimCode::operator=(ClaimCode other) noexcept {
  char kept[sizeof bytes_];
  std::memcpy(kept, bytes_, sizeof kept);
  std::memcpy(bytes_, other.bytes_, sizeof kept);
  std::memcpy(other.bytes_, kept, sizeof kept);
  std::swap(size_, other.size_);
  return *this;
}

ClaimCode::~ClaimCode() {
  if (size_ == kOnHeap) delete[] Heap();
}

char* ClaimCode::Heap() const noexcept {
  char* heap = nullptr;
  std::memcpy(&heap, bytes_, sizeof heap);
  return heap;
}

std::string_view ClaimCode::view() const noexcept {
  return size_ == kOnHeap ? std::string_view(Heap()) : std::string_view(bytes_, size_);
}

FileClaims ReadClaims(db::Connection& folderConnection) {
  // The verification report's orders: the groups by receiver, provider, carrier and facility, the
  // claims of a group by its ID, as they were written. Only the columns kept are read, a group at
  // a time: a file of many claims is not held whole.
  db::Table providers(&folderConnection, "Providers");
  providers.IndexName = "EDIReceiver;PROVIDER;INSURANCE;FACILITY";
  db::Query claims(&folderConnection);
  claims.UniDirectional = true;
  claims.SQL.Add("Select ClaimNumber, ChartNumber, CaseNumber, INSURANCE, Provider, CrossOver From Claims");
  claims.SQL.Add("Where ID = :id Order By rowid");
  // Each group's claims counted first: its list is made to size, not grown by doubling (a file
  // of one provider and carrier is one group of all its claims).
  std::unordered_map<int64_t, size_t> counts;
  db::Query count(&folderConnection);
  count.SQL.Add("Select ID, Count(*) As Claims From Claims Group By ID");
  for (count.Open(); !count.Eof(); count.Next()) {
    counts[count.FieldByName("ID").AsInteger()] = static_cast<size_t>(count.FieldByName("Claims").AsInteger());
  }
  count.Close();
  providers.Open();
  FileClaims groups;
  for (providers.First(); !providers.Eof(); providers.Next()) {
    const int64_t id = providers.FieldByName("ID").AsInteger();
    claims.ParamByName("id").SetInteger(id);
    claims.Open();
    std::vector<FileClaim>& group = groups.emplace_back();
    if (const auto counted = counts.find(id); counted != counts.end()) group.reserve(counted->second);
    for (; !claims.Eof(); claims.Next()) {
      group.push_back(
          {claims.FieldByName("ClaimNumber").AsInteger(), claims.FieldByName("ChartNumber").AsString(),
           claims.FieldByName("CaseNumber").AsInteger(), claims.FieldByName("INSURANCE").AsString(),
           claims.FieldByName("Provider").AsString(), claims.FieldByName("CrossOver").AsBoolean()});
    }
  }
  return groups;
}

BuildRows::BuildRows(db::Connection& folderConnection) : connection_(folderConnection) {
  try {
    for (const char* table : kWorkTables) connection_.CreatePrivateCopy(table);
    // The rows go to the copies in one transaction: one commit for the build, not one a row.
    connection_.BeginDeferredTransaction();
  } catch (...) {
    DropCopies();
    throw;
  }
}

BuildRows::~BuildRows() { DropCopies(); }

FileClaims BuildRows::Keep() {
  FileClaims claims = ReadClaims(connection_);
  connection_.Commit();
  // Waits while another workstation recreates the tables or keeps its own rows.
  db::WaitingTransaction move(connection_);
  // The tables hold the last build kept: the rows of another workstation's build that was kept
  // since this build recreated them give way.
  for (const char* table : kWorkTables) connection_.MovePrivateRows(table, true);
  move.Commit();
  DropCopies();
  return claims;
}

void BuildRows::DropCopies() noexcept {
  if (!open_) return;
  open_ = false;
  try {
    connection_.Rollback();  // the rows of a build that is not kept
  } catch (const db::DbError&) {
    // The connection is gone: so are its transaction and its private copies.
  }
  for (const char* table : kWorkTables) {
    try {
      connection_.DropPrivateCopy(table);
    } catch (const db::DbError&) {
      // The connection is gone: its private copies went with it.
    }
  }
}

}  // namespace emc
