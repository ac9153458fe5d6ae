#pragma once
// The posting run's state and steps, shared by the files that carry them out: PostingRun.cpp (the
// EOB's deposit, its claims, denials and service lines) and AdjustmentPosting.cpp (the line
// adjustments and the charge's completion).
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/Table.h"
#include "remittance/EraAutopostWindow.h"

namespace postingrun {

// CLP02 of a claim the payer reverses (takes back), and of one it denies.
constexpr int kReversal = 22;
constexpr int kDenied = 4;

// The ERA options the run reads.
struct Options {
  std::string depositCode = "A";
  bool deniedNote = false;
  std::string deniedNoteCode;
  bool deniedStatus = false;
  bool markAllComplete = false;
};
Options ReadOptions();

// The carrier's codes (MWINS) and posting policy (InsuranceCodes). A carrier without a policy row
// is posted as a new row would have it: no one-cent rule, no credit policy, no takeback code.
struct Carrier {
  std::string paymentCode, writeOffCode, takeBackCode, paymentTakebackCode;
  bool apply1CentCharges = false;
  std::string whenCredit;
};

}  // namespace postingrun

struct Tfrm835Autopost::PostingRun {
  explicit PostingRun(Tfrm835Autopost& window) : w(window) {}
  Tfrm835Autopost& w;
  postingrun::Options opt = postingrun::ReadOptions();
  postingrun::Carrier carrier;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  // The EOB header's values.
  int64_t deposit = 0;
  std::string check, payerName;
  db::Date paymentDate;
  db::Currency paymentAmount;

  // The claim being posted, and what it could not post (kept only when the claim commits).
  int clp02 = 0;
  int sequence = 0;
  std::string chart;
  int64_t claimNumber = 0;
  std::vector<std::string> refusals;
  bool clean = true;

  db::Table& Header() { return w.tblERA1000; }
  db::Table& Claim() { return w.tblERA2100; }
  db::Table& Line() { return w.tblERA2110; }
  db::Table& Adjustment() { return w.tblERA2110CAS; }
  db::Table& Mapping() { return w.tblERAADJCODES; }
  db::Table& Charge() { return w.tblMWTRN; }

  void Problem(const std::string& text);

  // ---- The EOB ----

  void ReadHeader();
  void ReadCarrier();
  bool Deposit();
  // An insurance deposit of the EOB's carrier, check and amount (entry 0: none).
  struct FoundDeposit {
    int64_t entry = 0;
    std::string date;
  };
  FoundDeposit DepositOfCheck();
  bool PostIntoDeposit(const FoundDeposit& found);
  int64_t AddDeposit();

  // ---- The claims ----

  void Claims();
  void ReadClaim();
  std::string ClaimName();
  void ForgetClaimWrites();
  void PatientLockGate();
  void PostClaim();

  // ---- A denied claim ----

  void OpenClaimTransactions();
  void DeniedNote();
  std::string CheckLines();
  void ClaimStatusAndComment(const char* status, const std::string& note, bool oncePerCheck);
  void DeniedStatus();

  // ---- A service line ----

  std::string LineDate();
  // The charge of the service line being posted (its Charge_EntryNumber, which posting never
  // changes), and whether the charge table stands on it.
  int64_t lineCharge = 0;
  bool StandsOnCharge();
  int64_t Written(int64_t entry, const std::string& what, db::Currency amount);
  void PostLine();
  void PostPayment();

  // ---- A line adjustment ----

  db::Currency ChargeBalance(int64_t charge);
  void PostAdjustment();
  void Challenge();
  void CompleteCharge();
  int64_t WriteAdjustment(int64_t charge, db::Currency amount, db::Currency applied, const std::string& code,
                          const std::string& group, const std::string& reason);
  void MarkPosted(db::Table& row, const char* column, int64_t entry);

  // ---- A claim-level adjustment's part on the line ----
  void PostClaimAdjustmentParts();
  void PostClaimAdjustmentPart(db::Table& part);

  void PatientRemainder() { w.UpdatePatientRemainder(chart); }
};
