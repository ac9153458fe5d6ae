#pragma once
// The review of an EOB before posting, shared by the files that carry it out: EobReview.cpp (the
// run, the claims and the first pass, which matches lines to charges and finds the Medisoft claim
// and payer sequence) and LinePostingStatus.cpp (the second pass, which decides the posting status
// of every service line and line adjustment).
#include <cstdint>
#include <string>

#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/WorkingValues.h"

namespace eobreview {

// The carrier's posting policy as the review reads it. A carrier without a policy row is
// reviewed as a new row would have it: every flag off.
struct Policy {
  bool applyReversals = false;
  bool useAlternativeLookup = false;
  bool modifyCrossOverStatus = false;
  bool apply1CentCharges = false;
};

// The ERA options the review reads.
struct Options {
  bool usePrefix = false;
  std::string prefix;
  bool procCode1 = false;
  bool applyPaymentWithLevelAdjs = false;
  bool applyMMAdjPay = false;
};
Options ReadOptions();

}  // namespace eobreview

struct Tfrm835Autopost::Review {
  Tfrm835Autopost& w;
  eobreview::Options opt;
  eobreview::Policy pol;

  // The claim under review: its chart number (the first 8 characters of its patient control
  // number) and the payer sequence being worked out for it.
  std::string chart;
  int sequence = 0;

  db::Table& Claim() { return w.tblERA2100; }
  db::Table& Line() { return w.tblERA2110; }
  db::Table& Adjustment() { return w.tblERA2110CAS; }
  db::Table& Charge() { return w.tblMWTRN; }

  int ClaimStatusCode();

  std::string Procedure(const db::Table& line) const;

  bool HasCharge() { return !Charge().IsEmpty(); }

  // How the charge the line names compares with the line.
  struct Match {
    bool chart = false, date = false, procedure = false, charge = false;
    bool All() const { return chart && date && procedure && charge; }
  };
  Match Compare(const std::string& procedure);

  // ---- One claim ----

  void ReviewClaim();
  void Advance();
  void ClaimStatus();
  void ClaimLevelAdjustments();

  // ---- First pass: the charge of each line, and through it the Medisoft claim ----

  void SetLine(const char* reason, const char* status, bool refuse);
  void FoundEntry(const char* reason, int64_t entry);
  int SearchCharges(db::Query& q, const std::string& procedure, bool mod1, bool mod2);
  void FirstPassLine();
  void AlternativeLookup(const std::string& procedure);
  void BestGuess(const std::string& procedure);
  void Link(const std::string& procedure);
  void LinkClaim();
  void PayerSequence(int64_t medisoftClaim);

  // ---- Second pass: the payment of each line and its adjustments ----

  void SecondPass();
  void ClaimAdjustmentParts();

  // The charge's "Entry Number" is among those a reversal of this EOB took back.
  bool Reversed() {
    return HasCharge() && w.memReversedTrans.count(working::Number(Charge(), "Entry Number")) > 0;
  }

  bool InLedger(db::Query& q, db::Currency amount);
  void SecondPassLine(int code);
  void LinePayment(int code, const Match& m, db::Currency payment);
  bool Mapping(const char* field);
  void SetAdjustment(const char* status, const char* reason, bool apply);
  void ApplyByCode();

  bool AdjustmentInLedger() {
    return InLedger(w.qryAdjDet, working::Money(Adjustment(), "AdjustmentAmount"));
  }

  void OneCentRule();
  void ReviewAdjustment(int code, db::Currency payment);
};
