// Line and adjustment posting status: the review's second pass over a claim, after its lines
// were matched to charges. For every service line, whether its payment can be posted (refusing
// payments already in the ledger, charges of another patient or date, and charges the payer has
// marked paid, while letting a claim reversed earlier in this EOB be posted again); for every
// line adjustment, whether the carrier's mapping and the payer sequence let it be posted.
#include <string>

#include "remittance/EobReview.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/PostingStatus.h"
#include "remittance/WorkingValues.h"

namespace {

using db::Currency;
using working::Flag;
using working::Money;
using working::Number;
using working::Put;
using working::Text;

}  // namespace

void Tfrm835Autopost::Review::SecondPass() {
  Line().First();
  if (Text(Claim(), "Status") != posting::kCanBePosted) {
    // A claim that cannot be posted withdraws what an earlier review applied: its lines, and
    // their adjustments, which the posting reports would otherwise count.
    for (; !Line().Eof(); Line().Next()) {
      if (Flag(Line(), "Apply")) Put(Line(), {{"Apply", false}, {"Status", posting::kCanNotBePosted}});
      for (Adjustment().First(); !Adjustment().Eof(); Adjustment().Next()) {
        if (Flag(Adjustment(), "Apply"))
          Put(Adjustment(), {{"Apply", false}, {"Status", posting::kCanNotBePosted}});
      }
    }
    return;
  }
  const int code = ClaimStatusCode();
  for (; !Line().Eof(); Line().Next()) SecondPassLine(code);
}

// Runs one of the searches for what already stands in the ledger on the line's charge.
bool Tfrm835Autopost::Review::InLedger(db::Query& q, Currency amount) {
  q.Close();
  q.ParamByName("chg").SetInteger(Number(Line(), "Charge_EntryNumber"));
  q.ParamByName("amt").SetCurrency(-amount);
  q.ParamByName("wp").SetString(std::to_string(sequence));
  q.Open();
  const bool found = !q.IsEmpty();
  q.Close();
  return found;
}

void Tfrm835Autopost::Review::SecondPassLine(int code) {
  const std::string procedure = Procedure(Line());
  const Currency payment = Money(Line(), "PaymentAmount");
  const Match m = Compare(procedure);
  if (m.chart || m.date || m.procedure || m.charge) {
    LinePayment(code, m, payment);
  } else if (Text(Line(), "Status") == posting::kCanBePosted || Flag(Line(), "Apply")) {
    // No charge of the line (its charge identifier removed since, or naming a transaction
    // that shares nothing with it): what an earlier review decided cannot be posted now.
    SetLine(posting::kChargeNotFound, posting::kCanNotBePosted, true);
  }
  const std::string reason = Text(Line(), "PostingReason");
  if (Text(Line(), "Status") == posting::kCanBePosted || reason == posting::kSimilarPayment) {
    if (payment.IsZero() && !w.tblERAREMCODES.IsEmpty() && Flag(w.tblERAREMCODES, "ApplyZeroPayment")) {
      Put(Line(), {{"Apply", true}});
    }
    for (Adjustment().First(); !Adjustment().Eof(); Adjustment().Next()) ReviewAdjustment(code, payment);
  }
  if (Text(Line(), "Status") != posting::kCanBePosted) {
    Put(Claim(), {{"PostingReason", posting::kNotCompletelyPosted}});
  }
}

void Tfrm835Autopost::Review::LinePayment(int code, const Match& m, Currency payment) {
  const bool duplicate = InLedger(w.qryPayDet, payment) || Number(Line(), "Payment_EntryNumber") > 0;
  if (duplicate && !Reversed()) {
    if (Number(Line(), "Payment_EntryNumber") == 0) {
      SetLine(posting::kSimilarPayment, posting::kCanNotBePosted, true);
    }
    return;
  }
  if (!m.chart) {
    SetLine(posting::kChartMismatch, posting::kCanNotBePosted, true);
    return;
  }
  if (!m.charge) {
    SetLine(posting::kInvalidTransactionType, posting::kCanNotBePosted, true);
    return;
  }
  if (!m.date) {
    SetLine(posting::kDateMismatch, posting::kCanNotBePosted, true);
    return;
  }
  if (sequence >= 1 && sequence <= 3) {
    const std::string paid = "Insurance " + std::to_string(sequence) + " Paid";
    if (Flag(Charge(), paid.c_str()) && code != 22 && !Reversed()) {
      SetLine(posting::kCompleteForPayer, posting::kCanNotBePosted, true);
      return;
    }
  }
  if (code == 22) w.memReversedTrans.insert(Number(Charge(), "Entry Number"));
  Put(Line(), {{"Status", posting::kCanBePosted}, {"Apply", !payment.IsZero()}});
}

// The mapping of the current adjustment (its ADJCODES row; none: every flag off, no code).
bool Tfrm835Autopost::Review::Mapping(const char* field) {
  return !w.tblERAADJCODES.IsEmpty() && Flag(w.tblERAADJCODES, field);
}

void Tfrm835Autopost::Review::SetAdjustment(const char* status, const char* reason, bool apply) {
  Put(Adjustment(), {{"Status", status}, {"PostingReason", reason}, {"Apply", apply}});
}

// The adjustment is posted by its mapping's code, or left out when the mapping has none.
void Tfrm835Autopost::Review::ApplyByCode() {
  const std::string code =
      w.tblERAADJCODES.IsEmpty() ? std::string() : Text(w.tblERAADJCODES, "AdjustmentCode");
  if (!code.empty())
    SetAdjustment(posting::kCanBePosted, "", true);
  else
    SetAdjustment(posting::kWillNotBePosted, posting::kNoAdjustmentCode, false);
}

// A charge of one cent paid nothing, with an adjustment of one cent: the carrier's policy
// may post the adjustment (and the line) whatever the mapping says.
void Tfrm835Autopost::Review::OneCentRule() {
  const Currency cent = Currency::FromCents(1);
  if (!pol.apply1CentCharges || !HasCharge() || Money(Charge(), "Amount") != cent ||
      Money(Adjustment(), "AdjustmentAmount") != cent) {
    return;
  }
  if (InLedger(w.qryAdjDet, cent)) return;
  if (!Flag(Line(), "Apply")) Put(Line(), {{"Apply", true}});
  SetAdjustment(posting::kCanBePosted, posting::kOneCentCharge, true);
}

void Tfrm835Autopost::Review::ReviewAdjustment(int code, Currency payment) {
  // An adjustment this EOB has posted keeps the marks of that posting.
  if (Number(Adjustment(), "Adjustment_EntryNumber") > 0) return;
  const int clmSeq = static_cast<int>(Number(Claim(), "ClmSeq"));
  const bool reversalByMapping = Mapping("ApplyReversal") && pol.applyReversals && code == 22;
  const bool reversalMapped = Mapping("ApplyReversal") && code == 22;
  const bool primary = (code == 1 || code == 19 || (code == 22 && pol.applyReversals)) && clmSeq == 1;
  const bool secondary = clmSeq == 2 && (code == 2 || code == 20 || (code == 1 && opt.applyMMAdjPay));
  if (primary) {
    if (!Mapping("Apply") && !pol.apply1CentCharges && !Mapping("ApplyZeroPayment") && !reversalByMapping) {
      SetAdjustment(posting::kWillNotBePosted, posting::kNotApplyPrimary, false);
      return;
    }
    if (Mapping("Apply") || reversalMapped) {
      if (AdjustmentInLedger() && !Reversed())
        SetAdjustment(posting::kCanNotBePosted, posting::kSimilarAdjustment, false);
      else
        ApplyByCode();
    }
    if (payment.IsZero()) {
      if (!Flag(Line(), "Apply") && Mapping("ApplyZeroPayment") &&
          Text(Line(), "Status") == posting::kCanBePosted) {
        Put(Line(), {{"Apply", true}});
      }
      OneCentRule();
    }
  } else if (secondary) {
    if (!Mapping("ApplySecondary") && !pol.apply1CentCharges && !Mapping("ApplyZeroPayment") &&
        !reversalByMapping) {
      SetAdjustment(posting::kWillNotBePosted, posting::kNotApplySecondary, false);
      return;
    }
    if (Mapping("ApplySecondary") || reversalMapped) {
      if (AdjustmentInLedger()) {
        if (!Reversed()) SetAdjustment(posting::kCanNotBePosted, posting::kSimilarAdjustment, false);
      } else {
        ApplyByCode();
      }
    }
    if (!payment.IsZero()) return;
    if (Mapping("ApplyZeroPayment")) Put(Line(), {{"Apply", true}});
    OneCentRule();
  }
}
