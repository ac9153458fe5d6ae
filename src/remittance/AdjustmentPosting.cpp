// Adjustment posting: within the posting run, after a service line's payment, each adjustment of
// the line in turn: a mapping that challenges the claim marks it, the carrier's credit rule may
// stop or shorten the adjustment, and a postable one becomes an adjustment, deductible or
// takeback transaction on the line's charge. Afterwards the charge may be marked complete for
// every payer.
#include <string>

#include "claims/ClaimStatements.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/PostingJournal.h"
#include "remittance/PostingRun.h"
#include "remittance/PostingStatus.h"
#include "remittance/StepErrors.h"
#include "remittance/WorkingValues.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"

namespace {

using db::Currency;
using db::Table;
using postingrun::kReversal;
using working::Flag;
using working::Money;
using working::Number;
using working::Put;
using working::Run;
using working::Text;

// The part of an adjustment a partial apply puts on its charge: what brings the charge's balance
// to zero, never more than the adjustment, and nothing on a charge paid in full or overpaid
// already. An adjustment below zero only raises the balance: it is applied whole.
Currency PartOnCharge(Currency amount, Currency balance) {
  if (amount < Currency()) return amount;
  if (!(balance > Currency())) return Currency();
  return balance < amount ? balance : amount;
}

}  // namespace

// What is still open on the charge: its amount less what its payments and adjustments applied
// (stored negative), including those posted earlier in this run.
Currency Tfrm835Autopost::PostingRun::ChargeBalance(int64_t charge) {
  Run(w.qryChgPayTot, {{"ent", db::Value(charge)}});
  const db::Field bal = w.qryChgPayTot.FieldByName("bal");
  const Currency applied = bal.IsNull() ? Currency() : bal.AsCurrency();
  w.qryChgPayTot.Close();
  return (StandsOnCharge() ? Money(Charge(), "Amount") : Currency()) + applied;
}

void Tfrm835Autopost::PostingRun::PostAdjustment() {
  const bool mapped = !Mapping().IsEmpty();
  const std::string code = mapped ? Text(Mapping(), "AdjustmentCode") : std::string();
  if (mapped && Flag(Mapping(), "ChallengeClaim"))
    posting::RunStep("An error occured challenging the claim", [&] { Challenge(); });

  const Currency amount = Money(Adjustment(), "AdjustmentAmount");
  const Currency cent = Currency::FromCents(1);
  // An adjustment already in the ledger is never posted again, by the one-cent rule neither.
  const bool unposted = Number(Adjustment(), "Adjustment_EntryNumber") < 1;
  const bool byMapping = Flag(Adjustment(), "Apply") && !code.empty();
  const bool oneCent = carrier.apply1CentCharges && StandsOnCharge() && Money(Charge(), "Amount") == cent &&
                       amount == cent && (!code.empty() || !carrier.writeOffCode.empty());
  if (!unposted || !(byMapping || oneCent)) return;

  const int64_t charge = Number(Line(), "Charge_EntryNumber");
  const Currency balance = ChargeBalance(charge);
  const bool credit = balance - amount < Currency();
  const std::string group = Text(Adjustment(), "GroupCode"), reason = Text(Adjustment(), "ReasonCode");
  bool stored = true;
  posting::RunStep("An error occured applying the credit rule to the adjustment", [&] {
    if (credit && carrier.whenCredit == "Do Not Apply" && reason != "1" && group != "PR") {
      Put(Adjustment(), {{"Apply", false},
                         {"Status", posting::kCanNotBePosted},
                         {"PostingReason", posting::kAdjustmentCausesCredit}});
      stored = false;
    } else if (Flag(Adjustment(), "Apply") && code.empty()) {
      if (credit && sequence != 1) {
        Put(Adjustment(),
            {{"Apply", false},
             {"Status", posting::kCanNotBePosted},
             {"PostingReason", std::string(posting::kCreditForPayer) + std::to_string(sequence) + ")"}});
        stored = false;
        return;
      }
      Table& a = Adjustment();
      a.Edit();
      const bool partially = credit && carrier.whenCredit == "Partially Apply";
      const Currency toApply = partially ? PartOnCharge(amount, balance) : amount;
      if (partially) a.FieldByName("PostingReason").SetString(posting::kPartiallyApplied);
      a.FieldByName("AmountToApply").SetCurrency(toApply);
      a.FieldByName("Apply").SetBoolean(true);
      a.FieldByName("Status").SetString(posting::kCanBePosted);
      if (!partially && toApply > balance) a.FieldByName("PostingReason").SetString(posting::kCreditBalanceCreated);
      a.Post();
    }
  });
  if (!stored || !Flag(Adjustment(), "Apply")) return;

  if (clp02 == kReversal && reason == "1") return;
  const int64_t entry = WriteAdjustment(charge, amount, Money(Adjustment(), "AmountToApply"),
                                        code.empty() ? carrier.writeOffCode : code, group, reason);
  posting::RunStep("An error occured recording the adjustment in the EOB",
                   [&] { MarkPosted(Adjustment(), "Adjustment_EntryNumber", entry); });
}

// An adjustment of the line's charge as posting writes it: of a reversed claim a takeback with the
// carrier's take back code, otherwise by the procedure code given, a deductible (type P) without
// money. The new transaction's entry number, or 0 with the refusal noted.
int64_t Tfrm835Autopost::PostingRun::WriteAdjustment(int64_t charge, Currency amount, Currency applied,
                                                     const std::string& code, const std::string& group,
                                                     const std::string& reason) {
  if (clp02 == kReversal) {
    return Written(w.AddReversalDetail(charge, amount, applied, sequence, deposit, check,
                                       carrier.takeBackCode, claimsql::kAdjustmentTakebackDescription, false, false),
                   "adjustment takeback " + group + "-" + reason, amount);
  }
  const std::optional<ProcedureCode> procedure = w.ProcedureCodeOf(code);
  const bool deductible = procedure && db::RTrim(procedure->type) == "P";
  const std::string desc = deductible ? LineDate() + " Ins Ded " + amount.Format("#.00")
                                      : LineDate() + " Ins Adj " + group + "-" + reason;
  return Written(
      w.AddPayDetail(charge, amount, applied, sequence, deposit, check, code, desc, false, deductible),
      (deductible ? "deductible " : "adjustment ") + group + "-" + reason, amount);
}

// ---- A claim-level adjustment's part on the line ----

// The parts of the claim's claim-level adjustments that the review gave this line. The payer paid
// the line its payment less its parts: each part is first taken off the line's payment, with the
// carrier's write-off code and its money back into the deposit's unapplied amount, so that the
// claim's payments and parts in the deposit come to its CLP04. Then the part is posted through its
// mapping like a line adjustment (Apply for the first payer, ApplySecondary for the second,
// ApplyReversal for a reversed claim, with the mapping's adjustment code); a part its mapping does
// not post stays on the charge for the clerk. A part is taken off only a payment in the ledger,
// and posted only once taken off.
void Tfrm835Autopost::PostingRun::PostClaimAdjustmentParts() {
  db::Table parts(&w.conn835APMedisoft, "CAS2100Part");
  parts.IndexName = "ID2100;ID2110;CasRow";
  parts.Open();
  const db::Value claim = Line().FieldByName("ID2100").AsValue(),
                  line = Line().FieldByName("ID2110").AsValue();
  parts.SetRange({claim, line}, {claim, line});
  for (parts.First(); !parts.Eof(); parts.Next()) PostClaimAdjustmentPart(parts);
  parts.Close();
}

void Tfrm835Autopost::PostingRun::PostClaimAdjustmentPart(Table& part) {
  const Currency amount = Money(part, "AdjustmentAmount");
  if (amount.IsZero() || Number(Line(), "Payment_EntryNumber") < 1) return;
  const std::string group = Text(part, "GroupCode"), reason = Text(part, "ReasonCode");
  const int64_t charge = Number(Line(), "Charge_EntryNumber");
  if (Number(part, "Reduction_EntryNumber") < 1) {
    const int64_t entry =
        Written(w.AddPayDetail(charge, -amount, -amount, sequence, deposit, check, carrier.writeOffCode,
                               LineDate() + " Claim Adj " + group + "-" + reason, true, false),
                "claim adjustment " + group + "-" + reason + " taken off the payment", amount);
    posting::RunStep("An error occured recording the claim adjustment in the EOB",
                     [&] { MarkPosted(part, "Reduction_EntryNumber", entry); });
    if (entry < 1) return;
  }
  if (Number(part, "Adjustment_EntryNumber") > 0 || (clp02 == kReversal && reason == "1")) return;
  db::Query& q = w.qryClaimAdjustmentMapping;
  Run(q, {{"ins", db::Value(Text(Header(), "InsuranceCode"))},
          {"grp", db::Value(group)},
          {"rsn", db::Value(reason)}});
  const char* flag = clp02 == kReversal ? "ApplyReversal" : sequence == 1 ? "Apply" : "ApplySecondary";
  const bool mapped = !q.IsEmpty() && (sequence == 1 || sequence == 2 || clp02 == kReversal) && Flag(q, flag);
  const std::string code = mapped ? Text(q, "AdjustmentCode") : std::string();
  q.Close();
  if (code.empty()) return;
  const int64_t entry = WriteAdjustment(charge, amount, amount, code, group, reason);
  posting::RunStep("An error occured recording the claim adjustment in the EOB",
                   [&] { MarkPosted(part, "Adjustment_EntryNumber", entry); });
}

// The one place a posted amount's mark is written into its working row: the entry number of the
// transaction that posted it (0 when nothing was written, which leaves the amount to post). The
// posting journal takes the same mark in the practice database, in the claim's transaction.
void Tfrm835Autopost::PostingRun::MarkPosted(Table& row, const char* column, int64_t entry) {
  // The row's keys are read before its mark is written, so that the journal's row follows the
  // mark without waiting for the database to answer it.
  const int64_t claim = Number(row, "ID2100"), line = Number(row, "ID2110");
  const bool linePayment = row.TableName == "ERA2110", lineAdjustment = row.TableName == "CAS2110";
  const std::string group = linePayment ? std::string() : Text(row, "GroupCode");
  const std::string reason = linePayment ? std::string() : Text(row, "ReasonCode");
  const int64_t rowNumber = linePayment ? 0 : lineAdjustment ? row.RecordId() : Number(row, "CasRow");
  Put(row, {{column, entry}});
  if (entry < 1) return;
  if (linePayment) {
    w.Journal->Posted(posting::Journal::kLinePayment, claim, line, 0, "", "", entry);
  } else if (lineAdjustment) {
    w.Journal->Posted(posting::Journal::kLineAdjustment, claim, line, rowNumber, group, reason, entry);
  } else {
    const char* kind = std::string(column) == "Reduction_EntryNumber" ? posting::Journal::kClaimAdjustmentReduction
                                                                      : posting::Journal::kClaimAdjustmentPart;
    w.Journal->Posted(kind, claim, line, rowNumber, group, reason, entry);
  }
}

// A mapping that challenges the adjustment marks the claim and notes it in the claim, on every
// run and for every such adjustment.
void Tfrm835Autopost::PostingRun::Challenge() {
  if (!Flag(Claim(), "ChallengeClaim")) Put(Claim(), {{"ChallengeClaim", true}});
  if (claimNumber <= 0 || chart.empty()) return;
  const std::string note = payerName + " Made Adjustment to this claim on " +
                           paymentDate.Format("mm-dd-yyyy") + CheckLines() + Text(Mapping(), "GroupCode") +
                           "-" + Text(Mapping(), "ReasonCode") + " " + Text(Mapping(), "Description") + "\r";
  ClaimStatusAndComment(ClaimStatus::Challenge, note, false);
}

// A charge nothing is left of is complete for every payer; one with a credit is left to the
// guarantor.
void Tfrm835Autopost::PostingRun::CompleteCharge() {
  Table& c = Charge();
  Currency sum;
  for (const char* column :
       {"Amount", "Insurance 1 Amount Paid", "Insurance 2 Amount Paid", "Insurance 3 Amount Paid",
        "Attorney Amount Paid", "Guarantor Amount Paid", "Adjustment Amount"})
    sum += Money(c, column);
  const Currency cent = Currency::FromCents(1);
  if (!(sum < cent)) return;
  working::EditStamped(c, gUserCode, [&] {
    for (const char* column : {"Insurance 1 Paid", "Insurance 2 Paid", "Insurance 3 Paid", "Attorney Paid"})
      c.FieldByName(column).SetBoolean(true);
    c.FieldByName("Guarantor Paid").SetBoolean(!(sum < -cent));
  });
}
