// Line and adjustment posting status: the review's second pass over a claim, after its lines
// were matched to charges. For every service line, whether its payment can be posted (refusing
// payments already in the ledger, charges of another patient or date, and charges the payer has
// marked paid, while letting a claim reversed earlier in this EOB be posted again); for every
// line adjustment, whether the carrier's mapping and the payer sequence let it be posted.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/SharedWrites.h"
#include "remittance/EobReview.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/PostingStatus.h"
#include "remittance/WorkingTables.h"
#include "remittance/WorkingValues.h"

namespace {

using db::Currency;
using working::Flag;
using working::Money;
using working::Number;
using working::Put;
using working::Text;

// whole in parts by the weights (their sizes; the sign is whole's): whole cents in proportion, the
// cents left over one each to the largest remainders, the earlier on a tie. Without weight in the
// first list the second decides, and without either the first part takes it all. An amount of
// fractions of a cent is split in those fractions.
std::vector<Currency> SplitByWeights(Currency whole, const std::vector<Currency>& weights,
                                     const std::vector<Currency>& otherWeights) {
  const int64_t unit = whole.Ticks() % 100 == 0 ? 100 : 1;
  const int64_t units = (whole.Ticks() < 0 ? -whole.Ticks() : whole.Ticks()) / unit;
  auto total = [](const std::vector<Currency>& ws) {
    __int128 sum = 0;
    for (const Currency& c : ws) sum += c.Abs().Ticks();
    return sum;
  };
  const std::vector<Currency>& by = total(weights) > 0 ? weights : otherWeights;
  const __int128 sum = total(by);
  std::vector<int64_t> shares(by.size(), 0);
  if (shares.empty()) return {};
  if (sum == 0) {
    shares[0] = units;
  } else {
    std::vector<std::pair<__int128, size_t>> remainders;
    int64_t given = 0;
    for (size_t k = 0; k < by.size(); ++k) {
      const __int128 exact = static_cast<__int128>(units) * by[k].Abs().Ticks();
      shares[k] = static_cast<int64_t>(exact / sum);
      given += shares[k];
      remainders.emplace_back(exact % sum, k);
    }
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t k = 0; given < units; ++k, ++given) ++shares[remainders[k].second];
  }
  std::vector<Currency> parts;
  for (const int64_t s : shares) parts.push_back(Currency::FromTicks((whole.IsNegative() ? -s : s) * unit));
  return parts;
}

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
  ClaimAdjustmentParts();
}

// The claim-level adjustments of a claim that can be posted, each split over the claim's lines
// once, by the lines' payments (SVC03): a line's part is the adjustment times its payment over the
// claim's payments, in whole cents, and the cents left over go one each to the lines with the
// largest remainders (the earlier line first on a tie). Lines without payment get none; a claim
// whose lines paid nothing splits by the lines' charges, and one without those puts it all on its
// first line. The parts add up to the adjustment exactly. The payer paid each line its payment
// less its parts, and the claim its CLP04. Parts made once keep their posting marks.
void Tfrm835Autopost::Review::ClaimAdjustmentParts() {
  if (w.tblERA2100CAS.IsEmpty()) return;
  db::Connection& c = w.connAutopostDir;
  db::ExecuteScript(c, working::ClaimAdjustmentPartsScript("main"));
  const db::Value claim = Claim().FieldByName("ID2100").AsValue();
  db::Query q(&c);
  q.SQL.Assign({"Select Count(*) As n From CAS2100Part Where ID2100 = :c"});
  working::Run(q, {{"c", claim}});
  const bool made = Number(q, "n") > 0;
  q.Close();
  if (made) return;
  std::vector<int64_t> lines;
  std::vector<Currency> payments, charges;
  q.SQL.Assign({"Select ID2110, PaymentAmount, ChargeAmount From ERA2110 Where ID2100 = :c Order By ID2110"});
  for (working::Run(q, {{"c", claim}}); !q.Eof(); q.Next()) {
    lines.push_back(Number(q, "ID2110"));
    payments.push_back(Money(q, "PaymentAmount"));
    charges.push_back(Money(q, "ChargeAmount"));
  }
  q.Close();
  if (lines.empty()) return;
  db::Query insert(&c);
  insert.SQL.Assign(
      {"Insert Into CAS2100Part (ID2100, ID2110, CasRow, GroupCode, ReasonCode, AdjustmentAmount,",
       "Reduction_EntryNumber, Adjustment_EntryNumber) Values (:c, :l, :r, :g, :rc, :amt, 0, 0)"});
  q.SQL.Assign(
      {"Select rowid As CasRow, GroupCode, ReasonCode, AdjustmentAmount From CAS2100 Where ID2100 = :c",
       "Order By rowid"});
  for (working::Run(q, {{"c", claim}}); !q.Eof(); q.Next()) {
    const std::vector<Currency> parts = SplitByWeights(Money(q, "AdjustmentAmount"), payments, charges);
    for (size_t k = 0; k < lines.size(); ++k) {
      working::Exec(insert, {{"c", claim},
                             {"l", db::Value(lines[k])},
                             {"r", db::Value(Number(q, "CasRow"))},
                             {"g", db::Value(Text(q, "GroupCode"))},
                             {"rc", db::Value(Text(q, "ReasonCode"))},
                             {"amt", db::Value(parts[k])}});
    }
  }
  q.Close();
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
