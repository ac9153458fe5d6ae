// The claim provider loops' shared rules and the service facility loop of both builders
// (837P loop 2310C with a facility code, 837I loop 2310E).
#include "claims/Loop2310Shared.h"

#include "claims/ClaimBuilder.h"
#include "claims/Loop2010Rules.h"
#include "shell/TextHelpers.h"
#include "x12/ANSI5010Segments.h"

namespace loop2310 {

bool SendableNpi(const std::string& npi) { return npi.size() == 10; }

bool SendableTaxonomy(const std::string& taxonomy) { return taxonomy.size() == 10; }

bool OccursIn(const std::string& value, const std::string& text) {
  return !value.empty() && text.find(value) != std::string::npos;
}

PartyName PersonName(const std::string& last, const std::string& first, const std::string& middle) {
  PartyName n;
  n.last = last;
  n.first = first;
  n.middle = middle;
  n.workName = first + " " + middle + " " + last;
  return n;
}

PartyName EntityTypeName(int refEntityType, const std::string& last, const std::string& first,
                         const std::string& middle) {
  if (refEntityType != 2) return PersonName(last, first, middle);
  PartyName n;
  n.entity = "2";
  n.last = first + " " + last;
  n.workName = n.last;
  return n;
}

PartyName NamedByRule(const db::DataSet& provider, const db::DataSet& rule) {
  using loop2010::FieldText;
  const int entityType =
      rule.Active() ? static_cast<int>(rule.FieldByName("Ref Entity Type").AsInteger()) : 0;
  return EntityTypeName(entityType, FieldText(provider, "Last Name"), FieldText(provider, "First Name"),
                        FieldText(provider, "Middle Initial"));
}

std::string MissingReferringMessage(const std::string& claimNumber, const std::string& role,
                                    const std::string& code) {
  return "Claim " + claimNumber + ": the " + role + " " + code + " is not in the referring provider list.";
}

}  // namespace loop2310

namespace {

using namespace loop2310;

}  // namespace

bool ClaimBuilder::OpenRefProv(const std::string& table, const std::string& code) {
  if (!Reuse(qryRefProv, table + " " + code)) {
    qryRefProv.Close();
    qryRefProv.SQL[0] = "Select * From " + table;
    qryRefProv.ParamByName("cod").SetString(code);
    qryRefProv.Open();
  }
  return !qryRefProv.IsEmpty();
}

void ClaimBuilder::OpenReferringRuleOf(db::Query& rule, const std::string& code) {
  OpenRule(rule, ReferringRuleId(code, Text(qryBillingProvider, "InsuranceCarrier"),
                                 Text(qryBillingProvider, "Insurance Class")));
}

void ClaimBuilder::OpenProviderRuleOf(db::Query& rule, const std::string& code) {
  OpenRule(rule, ProviderRuleId(code, Text(qryBillingProvider, "InsuranceCarrier"),
                                Text(qryBillingProvider, "Insurance Class"), Text(qryBillingProvider, "Facility")));
}

void ClaimBuilder::WriteRuleLegacyIds(const db::DataSet& rule, int pairs, const std::string& allowed) {
  for (const auto& [qualifier, identifier] : loop2010::LegacyIdentifiers(rule, allowed, pairs))
    txtOutput.Write(SegREF(qualifier, identifier));
}

void ClaimBuilder::AddErrorOnce(const std::string& message) {
  if (errString.find(message) == std::string::npos) AddError(message);
}

void ClaimBuilder::SetProvidersColumn(const std::string& column, const std::string& value) {
  // Every claim of a group names the same provider and facility: the row is written once.
  const auto held = providersRow_.find(column);
  if (held != providersRow_.end() && held->second == value) return;
  tblEMCProviders.Edit();
  tblEMCProviders.FieldByName(column).SetString(value);
  tblEMCProviders.Post();
  providersRow_[column] = value;
}

void ClaimBuilder::WriteServiceFacility(const std::string& Facility, bool Diagnostic) {
  const bool professional = Professional();
  OpenAddress(qryFacility, Facility);
  if (qryFacility.IsEmpty()) return;

  const std::string code = Text(qryFacility, "Code");
  if (professional && Diagnostic) txtOutput.WriteLine("    Service Facility - Medisoft Claim Facility");
  OpenRule(qryEDI_ID_fac, FacilityRuleId(Facility, Text(qryBillingProvider, "InsuranceCarrier"),
                                         Text(qryBillingProvider, "Insurance Class")));
  const std::string npi = Text(qryEDI_ID_fac, "NPI");
  const bool sendNpi = SendableNpi(npi);
  // The 837P records a sendable facility NPI even for a facility that is not sent; the 837I
  // only for a facility it sends.
  if (professional && sendNpi) SetProvidersColumn("FacilityNPI", npi);
  if (!Bool(qryEDI_ID_fac, "Send Facility on Claim")) return;
  if (!professional) {
    if (sendNpi) SetProvidersColumn("FacilityNPI", npi);
    if (Diagnostic) txtOutput.WriteLine("    Service Facility - Medisoft Claim Facility");
  }

  const loop2010::Address a = loop2010::TableAddress(qryFacility);
  txtOutput.Write(
      SegNM1("77", "2", Text(qryFacility, "Name"), "", "", sendNpi ? "XX" : "", sendNpi ? npi : "", ""));
  loop2010::WriteN3(txtOutput, a);
  loop2010::WriteN4(txtOutput, a);
  if (AlphaNumOnly(a.street1 + a.street2, false).empty())
    AddErrorOnce(code + " (Facility) has a blank street address.");
  if (professional) SetProvidersColumn("FacilityNPI", npi);

  if (!AlphaNumOnly(a.city + a.state + a.zip, false).empty() && loop2010::ValidState(a.state)) {
    if (professional && !loop2010::NineCharacterZip(a.zip))
      AddError("Facility: " + code + " must have a 9 digit zip code.");
  } else {
    AddErrorOnce(code + " (Facility) has a bad city state and zip code.");
  }
  if (!professional || !sendNpi) WriteRuleLegacyIds(qryEDI_ID_fac, 2, kFacilityLegacy);
}
