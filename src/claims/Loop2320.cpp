// The other-subscriber loops of secondary and crossover claims: 2320 (the other subscriber's
// coverage and, for a secondary claim, the first payer's claim-level adjustments and what it
// paid), 2330A (the other subscriber), 2330B (the other payer) for both builders, and the 837P's
// 2330D (the rendering provider's identifiers at the other payer).
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "claims/Claim837PBuilder.h"
#include "claims/ClaimStatements.h"
#include "claims/Loop2010Rules.h"
#include "claims/Loop2310Shared.h"
#include "platform/os/Strings.h"
#include "shell/PracticeContext.h"
#include "x12/ANSI5010Segments.h"

namespace {

constexpr const char* kUnknownPayerID = "99999";

// The countries whose code goes out in N404 of the other subscriber's address.
constexpr const char* kOtherSubscriberCountries = ";MX;IT;ES;CA;";

// SBR09 of loop 2320, from the other carrier's "Type". The 837P compares the lower-cased type,
// the 837I the type as stored; each knows its own list. Anything else: "CI".
struct OtherFilingCode {
  const char* type;
  const char* code;
};
constexpr OtherFilingCode kOtherFilingCodes837P[] = {
    {"medicaid", "MC"}, {"medicare", "MB"},          {"blue cross/shield", "BL"},
    {"champus", "CH"},  {"champsva", "VA"},          {"hmo", "16"},
    {"ppo", "12"},      {"other non-federal", "11"},
};
constexpr OtherFilingCode kOtherFilingCodes837I[] = {
    {"Medicaid", "MC"},
    {"Medicare", "MB"},
    {"Medicare Part A", "MA"},
    {"Blue Cross/Shield", "BL"},
    {"Tricare/Champus", "CH"},
    {"ChampsVA", "VA"},
    {"HMO", "16"},
    {"PPO", "12"},
};

template <size_t N>
std::string FilingCode(const OtherFilingCode (&codes)[N], const std::string& type) {
  for (const OtherFilingCode& entry : codes)
    if (type == entry.type) return entry.code;
  return "CI";
}

// The relationship to the other insured (SBR02): the 837P's relationship codes "18", "01" and
// "19" as they are, the 837I's texts "Self", "Spouse" and "Child" (exact) as their codes;
// anything else "G8".
std::string OtherRelationshipCode(const std::string& relationship, bool professional) {
  if (professional)
    return relationship == "18" || relationship == "01" || relationship == "19" ? relationship : "G8";
  if (relationship == "Self") return "18";
  if (relationship == "Spouse") return "01";
  if (relationship == "Child") return "19";
  return "G8";
}

// The claim statement's columns of the other policy, whose group number (SBR03) and policy
// number (2330A NM109) identify the other subscriber with the other payer: the 837P selects them
// under their own result names; the 837I under the case's column names, policy 2 for a primary
// claim and policy 1 for a secondary one (its PolicyNumber and GroupNumber are the billed
// policy's).
struct OtherPolicyColumns {
  std::string policyNumber, groupNumber, relationship;
};
OtherPolicyColumns OtherPolicy(bool professional, const std::string& clmSeq) {
  if (professional) return {"OtherPolicyNumber", "OtherGroupNumber", "OtherInsuredRelationshipCode"};
  const std::string n = clmSeq == "S" ? "1" : "2";
  return {"Policy Number #" + n, "Group Number #" + n, "Insured Relationship #" + n};
}

}  // namespace

bool ClaimBuilder::OtherPayerFound() const {
  return qryOtherInsurance.Active() && !qryOtherInsurance.IsEmpty();
}

void ClaimBuilder::Build2320(const std::string& clmSeq) {
  X12Writer().LoopLabel = kLabel2320;
  const std::string otherCarrier =
      Text(qryClaim, clmSeq == "S" ? "Insurance Carrier 1" : "Insurance Carrier 2");
  if (!Reuse(qryOtherInsurance, otherCarrier)) {
    qryOtherInsurance.Close();
    qryOtherInsurance.ParamByName("cod").SetString(otherCarrier);
    qryOtherInsurance.Open();
  }
  // Without the other carrier neither its payer loop nor this one can be written, and the
  // claim cannot go out without them.
  if (!OtherPayerFound()) {
    const std::string claim = "Claim " + Text(qryClaim, "Claim Number");
    AddError(otherCarrier.empty() ? claim + ": the other insurance carrier is missing."
                                  : claim + ": the other insurance carrier " + otherCarrier +
                                        " is not in the insurance carrier list.");
    return;
  }
  txtOutput.Write(BuildSBR2(clmSeq));
  if (clmSeq == "S") {
    // The first payer's adjustments of the claim as a whole; those of its lines go out in their
    // own 2430 loops, so no amount is sent twice.
    WriteAdjustmentGroups(ClaimAdjustments());
    // What the first payer paid: as its remittance recorded it, else what it paid in the end
    // on the claim's charges (its insurance payments less their takebacks). Those are stored
    // as negative amounts, so a payment goes out positive and a net takeback negative.
    db::Currency paid;
    if (!qryClaim.FieldByName("Payer Amount Paid").IsNull()) {
      paid = qryClaim.FieldByName("Payer Amount Paid").AsCurrency();
    } else {
      for (const auto& [entry, applied] : PrimaryPayments(qryClaim.FieldByName("Claim Number").AsInteger()))
        paid -= applied;
    }
    txtOutput.Write(SegAMT("D", paid));
  }
  txtOutput.Write(BuildOI());
  if (clmSeq == "S") {
    auto money = [this](const char* field) { return qryClaim.FieldByName(field).AsCurrency(); };
    txtOutput.Write(SegMOA(Text(qryClaim, "Remark Code 1"), Text(qryClaim, "Remark Code 2"),
                           Text(qryClaim, "Remark Code 3"),
                           qryClaim.FieldByName("Reimbursement Rate").AsFloat(), money("HCPCS Payable"),
                           Text(qryClaim, "Remark Code 4"), Text(qryClaim, "Remark Code 5"),
                           money("ESRD Paid"), money("Professional Component Billed")));
  }
}

std::vector<ClaimBuilder::AdjustmentGroup> ClaimBuilder::ClaimAdjustments() const {
  std::vector<AdjustmentGroup> groups;
  for (int n = 1; n <= claimsql::kClaimAdjustmentGroups; ++n) {
    AdjustmentGroup group = ReadAdjustmentGroup(qryClaim, n);
    if (!group.group.empty()) groups.push_back(std::move(group));
  }
  return groups;
}

std::string ClaimBuilder::BuildSBR2(const std::string& clmSeq) {
  const bool professional = Professional();
  const OtherPolicyColumns policy = OtherPolicy(professional, clmSeq);
  // SBR01: the other payer pays first on a secondary claim, second on a crossover claim.
  const std::string sbr01 = clmSeq == "S" ? "P" : "S";
  std::string groupNumber = Text(qryClaim, policy.groupNumber);
  if (os::UpperAscii(groupNumber) == "NONE") groupNumber.clear();
  std::string sbr05;
  const std::string type = Text(qryOtherInsurance, "Type");
  // SBR05 says why Medicare (either part) pays after another payer: it is never sent for the
  // payer that paid first (SBR01 "P"), so a secondary file's 2320 carries none.
  if (!professional && sbr01 != "P" && (type == "Medicare" || type == "Medicare Part A"))
    sbr05 = claimrules::GetSBR05(Text(qryClaim, "Insurance_Type_Code"));
  const std::string sbr09 = professional ? FilingCode(kOtherFilingCodes837P, os::LowerAscii(type))
                                         : FilingCode(kOtherFilingCodes837I, type);
  return SegSBR(sbr01, OtherRelationshipCode(Text(qryClaim, policy.relationship), professional), groupNumber,
                Text(qryOtherInsurance, "Plan Name"), sbr05, sbr09);
}

std::string ClaimBuilder::BuildOI() {
  return Bool(qryClaim, "pSignatureOnFile") ? SegOI("Y", "", "Y") : SegOI("N", "", "I");
}

void ClaimBuilder::Build2330A(const std::string& clmSeq) {
  qryOtherSubscriber.Close();
  if (!OtherPayerFound()) return;
  const bool professional = Professional();
  const std::string claimNumber = Text(qryClaim, "Claim Number");
  // The other insured, or the patient when the other policy names nobody else.
  const std::string otherInsured = Text(qryClaim, clmSeq == "S" ? "Insured #1" : "Insured #2");
  const std::string chart = !otherInsured.empty() && otherInsured != Text(qryClaim, "pChartNumber")
                                ? otherInsured
                                : Text(qryClaim, "Chart Number");
  qryOtherSubscriber.ParamByName("chart").SetString(chart);
  qryOtherSubscriber.Open();
  // The other payer's loop needs its subscriber: a claim without one cannot go out.
  if (qryOtherSubscriber.RecordCount() != 1) {
    AddError("Claim " + claimNumber + ": the other subscriber " + chart + " is not in the patient list.");
    return;
  }

  X12Writer().LoopLabel = kLabel2330A;
  const std::string policyNumber = Text(qryClaim, OtherPolicy(professional, clmSeq).policyNumber);
  txtOutput.Write(SegNM1("IL", "1", Text(qryOtherSubscriber, "Last Name"),
                         Text(qryOtherSubscriber, "First Name"), Text(qryOtherSubscriber, "Middle Initial"),
                         "MI", policyNumber, ""));
  if (professional && policyNumber.empty())
    AddError("Chart Number " + Text(qryClaim, "Chart Number") + " and Case Number " +
             Text(qryClaim, "Case Number") + " does not have a policy number.");
  loop2010::Address a = loop2010::TableAddress(qryOtherSubscriber);
  const std::string country = os::UpperAscii(Text(qryOtherSubscriber, "Country"));
  if (std::string(kOtherSubscriberCountries).find(country) != std::string::npos) a.country = country;
  loop2010::WriteN3(txtOutput, a);
  loop2010::WriteN4(txtOutput, a);
  if (professional && !loop2010::ValidState(a.state))
    AddError("The Other Subscriber has an invalid state. For claim " + claimNumber);
  const std::string ssn = Text(qryOtherSubscriber, "Social Security Number");
  if (!professional && !ssn.empty()) txtOutput.Write(SegREF("SY", loop2010::TaxIdentifier(ssn)));
}

void ClaimBuilder::Build2330B(const std::string& clmSeq) {
  if (!OtherPayerFound()) return;
  X12Writer().LoopLabel = kLabel2330B;
  const bool professional = Professional();
  const bool secondary = clmSeq == "S";
  std::string payerID;
  if (professional && !secondary) {
    const std::string medicareID = Text(qryOtherInsurance, "EMC Extra 1");
    payerID = !medicareID.empty() && Text(qryBillingProvider, "Type") == "Medicare"
                  ? medicareID
                  : Text(qryOtherInsurance, "SecondaryClaimsPayerID");
  } else {
    payerID = Text(qryOtherInsurance, "PrimaryClaimsPayerID");
  }
  if (payerID.empty()) payerID = kUnknownPayerID;
  txtOutput.Write(SegNM1("PR", "2", Text(qryOtherInsurance, "Name"), "", "", "PI", payerID, ""));
  const loop2010::Address a = loop2010::TableAddress(qryOtherInsurance);
  loop2010::WriteN3(txtOutput, a);
  loop2010::WriteN4(txtOutput, a);

  if (!professional) {
    const std::string pcClaimNumber = Text(qryClaim, "PCClaimNumber");
    if (!pcClaimNumber.empty()) txtOutput.Write(SegREF("2U", pcClaimNumber));
    return;
  }
  if (!a.city.empty() && !a.state.empty() && !loop2010::ValidState(a.state))
    AddError("The Other Insurance has an invalid state. For claim " + Text(qryClaim, "Claim Number"));
  const std::string extra2 = Text(qryOtherInsurance, "EMC Extra 2");
  if (gPartner == "AVAILITY" && secondary && Text(qryBillingProvider, "SecondaryClaimsPayerID") == "IL621" &&
      extra2.compare(0, 3, "2U ") == 0)
    txtOutput.Write(SegREF("2U", extra2.substr(3)));
  // The first payer's claim number: only the secondary claim statement selects it.
  if (secondary) {
    const std::string primaryClaimNumber = Text(qryClaim, "PC Claim Number 1");
    if (!primaryClaimNumber.empty()) txtOutput.Write(SegREF("F8", primaryClaimNumber));
  }
}

void Tfrm837p::Build2330D(const std::string&) {
  if (!OtherPayerFound()) return;
  X12Writer().LoopLabel = kLabel2330D;
  OpenRule(qryEDI_ID_prv2, ProviderRuleId(Text(qryBillingProvider, "Provider"), Text(qryClaim, "Insurance Carrier 2"),
                                          Text(qryOtherInsurance, "Insurance Class"),
                                          Text(qryBillingProvider, "Facility")));
  if (loop2010::LegacyIdentifiers(qryEDI_ID_prv2, loop2310::kProviderLegacy, 3).empty()) return;
  txtOutput.Write(SegNM1("82", "1", "", "", "", "", "", ""));
  WriteRuleLegacyIds(qryEDI_ID_prv2, 3, loop2310::kProviderLegacy);
}
