// Adjustment posting: within the posting run, after a service line's payment, each adjustment of
// the line in turn: a mapping that challenges the claim marks it, the carrier's credit rule may
// stop or shorten the adjustment, and a postable one becomes an adjustment, deductible or
// takeback transaction on the line's charge. Afterwards the charge may be marked complete for
// every payer.
#include <string>

#include "remittance/EraAutopostWindow.h"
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
      Currency toApply = amount;
      if (credit && carrier.whenCredit == "Partially Apply") {
        toApply = balance < Currency() ? -balance : balance;
        a.FieldByName("PostingReason").SetString(posting::kPartiallyApplied);
      }
      a.FieldByName("AmountToApply").SetCurrency(toApply);
      a.FieldByName("Apply").SetBoolean(true);
      a.FieldByName("Status").SetString(posting::kCanBePosted);
      if (toApply > balance) a.FieldByName("PostingReason").SetString(posting::kCreditBalanceCreated);
      a.Post();
    }
  });
  if (!stored || !Flag(Adjustment(), "Apply")) return;

  const Currency applied = Money(Adjustment(), "AmountToApply");
  int64_t entry = 0;
  if (clp02 == kReversal) {
    if (reason == "1") return;
    entry = w.AddReversalDetail(charge, amount, applied, sequence, deposit, check, carrier.takeBackCode,
                                "Insurance Takeback Adjustment", false, false);
    Written(entry, "adjustment takeback " + group + "-" + reason, amount);
  } else {
    const std::string proc = code.empty() ? carrier.writeOffCode : code;
    Run(w.qryTrnType, {{"cod", db::Value(proc)}});
    const bool deductible = !w.qryTrnType.IsEmpty() && Text(w.qryTrnType, "Type") == "P";
    w.qryTrnType.Close();
    const std::string desc = deductible ? LineDate() + " Ins Ded " + amount.Format("#.00")
                                        : LineDate() + " Ins Adj " + group + "-" + reason;
    entry = w.AddPayDetail(charge, amount, applied, sequence, deposit, check, proc, desc, false, deductible);
    Written(entry, (deductible ? "deductible " : "adjustment ") + group + "-" + reason, amount);
  }
  posting::RunStep("An error occured recording the adjustment in the EOB", [&] {
    Put(Adjustment(), {{"Adjustment_EntryNumber", entry}});
  });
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
