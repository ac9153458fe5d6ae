// Loop 2430 of both builders: the primary payer's adjudication of a service line of a secondary
// claim, from the practice database. SVD carries what the primary payer paid on the charge in
// the end (the insurance payments applied to it less their takebacks, so that a claim reversed
// and paid again counts once), one CAS per adjustment group recorded in MWERT, and
// DTP*573 the adjudication date. Before the segments go out the line is checked to balance:
// the charge must equal the paid amount plus the adjustments the CAS segments carry.
#include <array>
#include <exception>
#include <string>

#include "claims/Claim837IBuilder.h"
#include "claims/Claim837PBuilder.h"
#include "claims/ClaimStatements.h"
#include "claims/Loop2400ProfRules.h"
#include "x12/ANSI5010Segments.h"

namespace {

constexpr int kReasons = 6;  // reason, amount and units columns of one MWERT group

const char* const kUnknownPayer = "99999";

// The columns of one adjustment group in a row: the group, and each reason with its amount and
// units.
struct GroupColumns {
  std::string group;
  std::array<std::string, kReasons> reasons, amounts, units;
};

// The columns of group `number` (ClaimBuilder::ReadAdjustmentGroup), named once: every charge
// and every secondary claim reads them.
const GroupColumns& ColumnsOfGroup(int number) {
  static const std::array<GroupColumns, claimsql::kClaimAdjustmentGroups + 1> named = [] {
    std::array<GroupColumns, claimsql::kClaimAdjustmentGroups + 1> all;
    for (int n = 0; n <= claimsql::kClaimAdjustmentGroups; ++n) {
      const std::string prefix = n == 0 ? std::string() : std::to_string(n) + " ";
      GroupColumns& columns = all[static_cast<size_t>(n)];
      columns.group = prefix + "Group Code";
      for (int k = 0; k < kReasons; ++k) {
        const std::string reason = std::to_string(k + 1);
        columns.reasons[k] = prefix + "Reason Code " + reason;
        columns.amounts[k] = prefix + "Amount " + reason;
        columns.units[k] = prefix + "Units " + reason;
      }
    }
    return all;
  }();
  return named.at(static_cast<size_t>(number));
}

// The columns of an MWERT row that loop 2430 reads: the group, and each reason with its amount
// and units.
std::string AdjustmentColumns() {
  const GroupColumns& names = ColumnsOfGroup(0);
  std::string columns = "[" + names.group + "]";
  for (int k = 0; k < kReasons; ++k)
    columns += ", [" + names.reasons[k] + "], [" + names.amounts[k] + "], [" + names.units[k] + "]";
  return columns;
}

}  // namespace

void ClaimBuilder::PrepareLineAdjudication() {
  qryPrimaryPayments.SQL.Assign(claimsql::PrimaryPaidOfClaim("pax.[Charge Reference], pax.[Payment Amount]"));
  // By the entry numbers of the claim's transactions: the adjustments are kept by entry.
  qryMWERT.SQL.Assign(
      {"Select [Entry Number], " + AdjustmentColumns() + " From MWERT",
       "Where [Entry Number] In (Select [Entry Number] From MWTRN Where [Claim Number] = :claim)",
       " and [Chart Number] = :chart", " and [Claim Number] = :claim",
       "Order By [Entry Number], [Unique ID]"});
  qryAdjDate.SQL.Assign(claimsql::PrimaryPaymentsOfClaim("pay.[Date From]", "pay.[Date From]"));
}

const std::map<int64_t, db::Currency>& ClaimBuilder::PrimaryPayments(int64_t claimNumber) {
  if (primaryPaymentsClaim_ == claimNumber) return primaryPayments_;
  primaryPaymentsClaim_ = -1;
  primaryPayments_.clear();
  qryPrimaryPayments.Close();
  qryPrimaryPayments.ParamByName("cla").SetInteger(claimNumber);
  qryPrimaryPayments.Open();
  for (; !qryPrimaryPayments.Eof(); qryPrimaryPayments.Next())
    primaryPayments_[qryPrimaryPayments.FieldByName("Charge Reference").AsInteger()] +=
        qryPrimaryPayments.FieldByName("Payment Amount").AsCurrency();
  qryPrimaryPayments.Close();
  primaryPaymentsClaim_ = claimNumber;
  return primaryPayments_;
}

ClaimBuilder::AdjustmentGroup ClaimBuilder::ReadAdjustmentGroup(const db::DataSet& row, int number) {
  const GroupColumns& columns = ColumnsOfGroup(number);
  AdjustmentGroup group;
  group.group = Text(row, columns.group);
  for (int k = 0; k < kReasons; ++k) group.reasons[k] = Text(row, columns.reasons[k]);
  if (group.reasons[0].empty()) return group;
  for (int k = 0; k < kReasons; ++k) {
    if (group.reasons[k].empty()) continue;
    group.amounts[k] = row.FieldByName(columns.amounts[k]).AsCurrency();
    group.units[k] = row.FieldByName(columns.units[k]).AsFloat();
  }
  return group;
}

db::Currency ClaimBuilder::AdjustedTotal(const std::vector<AdjustmentGroup>& groups) {
  db::Currency total;
  for (const AdjustmentGroup& group : groups) {
    if (group.reasons[0].empty()) continue;
    for (int k = 0; k < kReasons; ++k)
      if (!group.reasons[k].empty()) total += group.amounts[k];
  }
  return total;
}

void ClaimBuilder::WriteAdjustmentGroups(const std::vector<AdjustmentGroup>& groups) {
  for (const AdjustmentGroup& group : groups) {
    if (group.reasons[0].empty()) continue;
    std::string cas;
    for (int k = 0; k < kReasons; ++k) {
      if (group.reasons[k].empty()) continue;
      cas = SegCAS(cas, k == 0 ? group.group : std::string(), group.reasons[k], group.amounts[k],
                   group.units[k]);
    }
    txtOutput.Write(FinishSegment(cas));
  }
}

const std::vector<ClaimBuilder::AdjustmentGroup>& ClaimBuilder::LineAdjustments(int64_t claimNumber,
                                                                               const std::string& chart,
                                                                               int64_t entry) {
  if (adjustmentsClaim_ != claimNumber || adjustmentsChart_ != chart) {
    adjustmentsClaim_ = -1;
    adjustments_.clear();
    qryMWERT.Close();
    qryMWERT.ParamByName("chart").SetString(chart);
    qryMWERT.ParamByName("claim").SetInteger(claimNumber);
    qryMWERT.Open();
    for (; !qryMWERT.Eof(); qryMWERT.Next())
      adjustments_[qryMWERT.FieldByName("Entry Number").AsInteger()].push_back(ReadAdjustmentGroup(qryMWERT, 0));
    qryMWERT.Close();
    adjustmentsClaim_ = claimNumber;
    adjustmentsChart_ = chart;
  }
  static const std::vector<AdjustmentGroup> kNone;
  const auto found = adjustments_.find(entry);
  return found == adjustments_.end() ? kNone : found->second;
}

std::string Tfrm837p::BuildLoop2430(bool) { return WriteLineAdjudication(""); }

std::string Tfrm837i::BuildLoop2430(const std::string& revenueCode, bool) {
  return WriteLineAdjudication(revenueCode);
}

std::string ClaimBuilder::WriteLineAdjudication(const std::string& SVD04) {
  const db::DataSet& line = qryDetail;
  const int64_t entry = line.FieldByName("Entry Number").AsInteger();
  const std::string chart = Text(line, "Chart Number");
  const int64_t lineClaim = line.FieldByName("Claim Number").AsInteger();
  const std::string claimNumber = Text(qryClaim, "Claim Number");

  // The primary payer's insurance payments applied to the charge and the takebacks of those
  // payments. The practice stores a payment's application negative, a takeback positive.
  const auto& payments = PrimaryPayments(lineClaim);
  const auto found = payments.find(entry);
  const db::Currency applied = found == payments.end() ? db::Currency() : found->second;
  // What the primary payer paid on the line, in the file's sense: the applications' sum with its
  // sign turned, so that paid plus adjustments equals the charge exactly when the line balances
  // in the practice database.
  const db::Currency paid = -applied;

  // The line's code in the other payer's code set.
  const std::string procedureCode =
      linerules::CodeBySet(Text(qryOtherInsurance, "Procedure Code Set"), Text(line, "Code 1"),
                           Text(line, "Code 2"), Text(line, "Code 3"));

  // SVD and the balance check; a failure here is reported and the rest of the loop still runs.
  try {
    // The line's adjustment groups: the CAS segments, and before them the balance check of what
    // those segments carry.
    const std::vector<AdjustmentGroup>& groups = LineAdjustments(lineClaim, chart, entry);

    const std::string payerID = Text(qryOtherInsurance, "PrimaryClaimsPayerID");
    txtOutput.Write(SegSVD(payerID.empty() ? kUnknownPayer : payerID, procedureCode, Text(line, "Modifier 1"),
                           Text(line, "Modifier 2"), Text(line, "Modifier 3"), Text(line, "Modifier 4"),
                           std::to_string(line.FieldByName("Units").AsInteger()), SVD04, paid));

    // An amount goes out in CAS when its group's first reason and its own reason are given.
    const db::Currency unexplained = line.FieldByName("Amount").AsCurrency() - paid - AdjustedTotal(groups);
    if (!unexplained.IsZero())
      AddError(
          "CAS Adjustment Amounts are out of balance with the charge amount. Review the Primary pay "
          "information adjustment amounts to correct this issue. Chart Number: " +
          chart + " Claim Number:" + claimNumber);
  } catch (const std::exception&) {
    AddError("Trouble creating primary payment information in secondary claim. " + chart);
  }

  // One CAS per adjustment group whose first reason is given, with each further reason given.
  WriteAdjustmentGroups(LineAdjustments(lineClaim, chart, entry));

  // The adjudication date: the claim's recorded one, else the latest primary payment date of
  // the claim. A claim with neither has no date to send and gets no DTP*573.
  const db::Field adjudicated = qryClaim.FieldByName("Adjudication Date");
  if (!adjudicated.IsNull()) {
    txtOutput.Write(SegDTPPeriod("573", FormatX12Date(adjudicated.AsDate()), "", false));
  } else {
    qryAdjDate.ParamByName("cla").SetInteger(qryClaim.FieldByName("Claim Number").AsInteger());
    qryAdjDate.Open();
    if (!qryAdjDate.IsEmpty()) {
      qryAdjDate.Last();
      txtOutput.Write(
          SegDTPPeriod("573", FormatX12Date(qryAdjDate.FieldByName("Date From").AsDate()), "", false));
    }
    qryAdjDate.Close();
  }
  return procedureCode;
}
