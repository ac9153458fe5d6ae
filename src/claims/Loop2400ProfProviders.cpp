// The 837P service line's facility data (the CLIA number, the purchased service PS1 and its
// provider loop 2420B), the drug loop 2410 and the ordering provider loop 2420E.
#include "claims/ClaimOptionsWindow.h"
#include "claims/Loop2010Rules.h"
#include "claims/Loop2400ProfLine.h"
#include "shell/TextHelpers.h"
#include "x12/ANSI5010Segments.h"

namespace {

const char* const kLegacyQualifiers = ";0B;1G;G2;";

}  // namespace

void ProfessionalServiceLine::WriteClia() {
  if (!Tfrm837p::Options().cb2400CLIA->isChecked()) return;
  if (Tfrm837p::Text(b.qryMWINS, "Type") != "Medicare" || modifiers[0] != "90") return;
  const db::DataSet& group = b.qryBillingProvider;
  b.OpenRule(b.qryEDI_ID_fac, b.FacilityRuleId(Tfrm837p::Text(group, "Facility"), Tfrm837p::Text(group, "InsuranceCarrier"),
                                               Tfrm837p::Text(group, "Insurance Class")));
  const std::string clia = Tfrm837p::Text(b.qryEDI_ID_fac, "CLIA");
  if (clia.empty()) return;
  Comment("    CLIA Number - Medisoft Facility CLIA Number ");
  b.txtOutput.Write(SegREF("F4", clia));
}

bool ProfessionalServiceLine::PurchasedService() {
  return Tfrm837p::Bool(b.qryDetail, "Purchased Service") && (modifiers[0] == "WU" || modifiers[0] == "90") &&
         !Tfrm837p::Text(b.qryBillingProvider, "Facility").empty();
}

// The rows of the group's facility, opened here for the line: the facility loop of the claim
// leaves them on another facility when this one has no MWADD row, and a purchased service must
// never name another facility's NPI.
void ProfessionalServiceLine::OpenFacilityRows() {
  if (facilityRowsOpen) return;
  const db::DataSet& group = b.qryBillingProvider;
  const std::string facility = Tfrm837p::Text(group, "Facility");
  b.OpenAddress(b.qryFacility, facility);
  b.OpenRule(b.qryEDI_ID_fac, b.FacilityRuleId(facility, Tfrm837p::Text(group, "InsuranceCarrier"),
                                               Tfrm837p::Text(group, "Insurance Class")));
  facilityRowsOpen = true;
}

void ProfessionalServiceLine::WritePurchasedServiceAmount() {
  if (!PurchasedService()) return;
  OpenFacilityRows();
  db::Currency amount = b.qryDetail.FieldByName("Purch Svc Amt").AsCurrency();
  if (!(amount > db::Currency())) amount = b.qryDetail.FieldByName("Purch Svc Amt_1").AsCurrency();
  b.txtOutput.Write(SegPS1(Tfrm837p::Text(b.qryEDI_ID_fac, "NPI"), amount));
}

void ProfessionalServiceLine::WriteDrugLoop() {
  const db::DataSet& line = b.qryDetail;
  const std::string ndcCode = Tfrm837p::Text(line, "NDCCode");
  const std::string nationalDrugCode = Tfrm837p::Text(line, "National_Drug_Code");
  const std::string unit = Tfrm837p::Text(line, "NDCUnitMeasurement");
  const db::Field count = line.FieldByName("NDCUnitCount");
  const bool countGiven = !count.IsNull();
  const double unitCount = countGiven ? count.AsFloat() : 0.0;
  const std::string ndc = linerules::DrugCode(ndcCode, nationalDrugCode);
  if (ndc.empty() || unit.empty() || !countGiven || !(unitCount > 0)) {
    for (const auto& gap : linerules::DrugLoopGaps(ndcCode, nationalDrugCode, unit, countGiven, unitCount))
      Comment(gap);
    return;
  }
  X12Writer().LoopLabel = kLabel2410;
  Comment("    Drug Identification " + std::to_string(lnCount));
  b.WriteDrugSegments(ndc, linerules::ShortestDecimal(unitCount), unit);
}

void ProfessionalServiceLine::WritePurchasedServiceProvider() {
  if (!PurchasedService()) return;
  OpenFacilityRows();
  if (!Tfrm837p::Bool(b.qryFacility, "Purchased_Services")) return;
  const db::DataSet& rule = b.qryEDI_ID_fac;
  // The provider is named by its NPI alone: without one the loop would be a bare NM1*QB*2.
  const std::string npi = Tfrm837p::Text(rule, "NPI");
  if (npi.empty()) return;
  X12Writer().LoopLabel = kLabel2420B;
  Comment(
      "    Purchased Service Provider - Medisoft Case Facility - Transaction and Facility Purchased Service "
      "should be checked");
  Comment("    Purchased Service Provider - Medisoft Case Facility - Mo");
  b.txtOutput.Write(SegNM1("QB", "2", "", "", "", "XX", npi, ""));
  b.WriteRuleLegacyIds(rule, 1, kLegacyQualifiers);
}

void Tfrm837p::Build2420E(const std::string& strProvider, bool Diagnostic) {
  // The statement's first line picks the table; the supervising provider loop may have left
  // MWPHY there.
  if (!OpenRefProv("MWRPH", strProvider)) return;

  X12Writer().LoopLabel = kLabel2420E;
  OpenReferringRuleOf(qryEDI_ID_ref, strProvider);
  if (Diagnostic) txtOutput.WriteLine("    Ordering Provider - Medisoft Case Referring Provider");
  const std::string npi = Text(qryEDI_ID_ref, "NPI");
  const bool identified = npi.size() == 10;
  txtOutput.Write(SegNM1("DK", "1", Text(qryRefProv, "Last Name"), Text(qryRefProv, "First Name"),
                         Text(qryRefProv, "Middle Initial"), identified ? "XX" : "", identified ? npi : "",
                         ""));

  const loop2010::Address a = loop2010::TableAddress(qryRefProv);
  loop2010::WriteN3(txtOutput, a);
  loop2010::WriteN4(txtOutput, a);

  // Each address message once per build.
  const std::string code = Text(qryRefProv, "Code");
  if (AlphaNumOnly(a.street1 + a.street2, false).empty())
    AddErrorOnce(code + " (Referring Provider) has a blank street address. Ordering Provider");
  if (AlphaNumOnly(a.city + a.state + a.zip, false).empty() || !loop2010::ValidState(a.state))
    AddErrorOnce(code + " (Referring Provider) has a blank City, State, Zip Code. Ordering Provider");

  const std::string phone = Text(qryRefProv, "Phone");
  if (!AlphaNumOnly(phone, false).empty()) txtOutput.Write(SegPER("Any Body", "TE", phone, "", "", "", ""));
}
