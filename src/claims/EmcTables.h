#pragma once
// The EMC work tables Providers, Claims and Transactions in the practice tables folder: the
// tabular record of the last claim file built, read by the verification report. Every build
// drops and recreates them, so they hold one build only, whichever workstation built last; the
// 837P and 837I builders share them. The bill-status update marks the claims a build recorded
// in its own rows (BuildRows::Keep), not what the tables hold later.
#include <cstdint>
#include <string>
#include <string_view>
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

// Drops the three tables of the connection's folder (a missing one is passed over) and runs the
// creation script, all in one transaction that holds the folder's write lock: another
// workstation's build finds the tables as they were or made again whole, and a recreation that
// starts while another workstation's runs waits for it (DbError only when that takes longer than
// a shared folder's longest wait). The connection is disconnected first and pointed at folder,
// which is created when missing.
void Recreate(db::Connection& folderConnection, const std::string& folder, db::Query& mkEMCTables);

// A code of the table Claims (its Char(10) columns) in 16 bytes: up to 15 bytes of text in place,
// longer text (characters of several bytes each) on the heap. A file of many claims keeps three
// of them for each claim until its claims are marked billed, so they take no string of their own.
class ClaimCode {
 public:
  ClaimCode() noexcept = default;
  ClaimCode(std::string_view text);  // NOLINT(google-explicit-constructor): read as a string
  ClaimCode(const std::string& text) : ClaimCode(std::string_view(text)) {}  // NOLINT
  ClaimCode(const char* text) : ClaimCode(std::string_view(text)) {}         // NOLINT
  ClaimCode(const ClaimCode& other) : ClaimCode(other.view()) {}
  ClaimCode(ClaimCode&& other) noexcept;
  ClaimCode& operator=(ClaimCode other) noexcept;
  ~ClaimCode();

  std::string_view view() const noexcept;
  std::string str() const { return std::string(view()); }
  bool operator==(const ClaimCode& other) const noexcept { return view() == other.view(); }

 private:
  static constexpr unsigned char kOnHeap = 0xFF;  // size_ of a text on the heap
  char* Heap() const noexcept;                     // its nul-terminated text, its address in bytes_

  alignas(char*) char bytes_[15] = {};
  unsigned char size_ = 0;
};
static_assert(sizeof(ClaimCode) == 16);

// A claim of a claim file as its build recorded it in the table Claims.
struct FileClaim {
  int64_t claimNumber = 0;
  ClaimCode chartNumber;
  int64_t caseNumber = 0;
  ClaimCode insurance;  // the carrier code
  ClaimCode provider;
  bool crossover = false;
  bool operator==(const FileClaim&) const = default;
};

// The claims of one claim file, provider group by provider group in the order of the
// verification report: the groups in their report order, each group's claims in ID order.
using FileClaims = std::vector<std::vector<FileClaim>>;

// The claims the connection's tables Providers and Claims hold (its private copies while a build
// runs), in that order.
FileClaims ReadClaims(db::Connection& folderConnection);

// The rows one build writes into the three tables. While the build runs they go to the
// connection's private copies of the tables, so the tables folder's database is never held for
// the length of a build: other workstations record their sent files (BatchIndex) meanwhile.
// Keep() moves them into the tables in one short transaction once the file is built, in place of
// whatever rows the tables hold by then (another workstation's build may have kept its own since
// this one recreated them); rows not kept vanish with the copies when this ends. Another
// workstation's build replaces the tables' rows at any moment: Keep() returns the claims of this
// build's own rows, read before they leave the copies, so that what the file holds is known
// whatever the tables hold later.
class BuildRows {
 public:
  explicit BuildRows(db::Connection& folderConnection);  // after Recreate: the tables exist
  ~BuildRows();
  BuildRows(const BuildRows&) = delete;
  BuildRows& operator=(const BuildRows&) = delete;
  FileClaims Keep();

 private:
  void DropCopies() noexcept;
  db::Connection& connection_;
  bool open_ = true;
};

}  // namespace emc
