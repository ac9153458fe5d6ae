// The 837P claim provider loops: 2310A referring and primary care provider, 2310B rendering
// provider, 2310C service facility, 2310D supervising provider, 2310E and 2310F the ambulance
// pick-up and drop-off locations.
#include "claims/Claim837PBuilder.h"
#include "claims/ClaimOptionsWindow.h"
#include "claims/Loop2010Rules.h"
#include "claims/Loop2310Shared.h"
#include "platform/os/Strings.h"
#include "x12/ANSI5010Segments.h"

using namespace loop2310;
using loop2010::kWorkersComp;

void Tfrm837p::Build2310A(bool Diagnostic) {
  X12Writer().LoopLabel = kLabel2310A;
  const std::string claimNumber = Text(qryClaim, "Claim Number");
  const bool workersComp = Text(qryBillingProvider, "Type") == kWorkersComp;

  // One referring-type party (MWRPH) with its rule in qryEDI_ID_ref; returns the rule's NPI.
  auto writeParty = [&](const std::string& code, const char* role, const char* nm101, const char* comment,
                        const char* codeColumn, const char* nameColumn, const char* npiColumn) {
    if (!OpenRefProv("MWRPH", code)) AddError(MissingReferringMessage(claimNumber, role, code));
    OpenReferringRuleOf(qryEDI_ID_ref, code);
    const std::string npi = Text(qryEDI_ID_ref, "NPI");
    const PartyName name = PersonName(Text(qryRefProv, "Last Name"), Text(qryRefProv, "First Name"),
                                      Text(qryRefProv, "Middle Initial"));
    if (Diagnostic) txtOutput.WriteLine(comment);
    const bool sendNpi = SendableNpi(npi);
    txtOutput.Write(
        SegNM1(nm101, "1", name.last, name.first, name.middle, sendNpi ? "XX" : "", sendNpi ? npi : "", ""));
    SetClaimsColumns({{codeColumn, code}, {nameColumn, name.workName}, {npiColumn, npi}});
    return npi;
  };

  const std::string referring = Text(qryClaim, "Referring Provider");
  const std::string referringNpi = writeParty(
      referring, "Referring Provider", "DN", "    Referring Provider - Medisoft Referring Provider",
      "ReferringProvider", "ReferringProviderName", "ReferringProviderNPI");
  if (!SendableNpi(referringNpi) || workersComp) WriteRuleLegacyIds(qryEDI_ID_ref, 2, kReferringLegacy);

  const std::string pcp = Text(qryClaim, "Primary Care Provider");
  if (pcp.empty()) return;
  const std::string pcpNpi = writeParty(pcp, "Primary Care Provider", "P3",
                                        "    Primary Care Provider - Medisoft Outside Primary Care Provider",
                                        "PCP", "PCPName", "PCPNPI");
  if (!SendableNpi(pcpNpi)) WriteRuleLegacyIds(qryEDI_ID_ref, 2, kReferringLegacy);
}

void Tfrm837p::Build2310B(const std::string& tmpPayerID, bool Diagnostic) {
  X12Writer().LoopLabel = kLabel2310B;
  if (Diagnostic) txtOutput.WriteLine("    Rendering Provider - Medisoft Claim Provider");
  const std::string npi = Text(qryEDI_ID_prv, "NPI");
  const bool sendNpi = SendableNpi(npi);
  const std::string last = Text(qryMWPHY, "Last Name");
  const std::string first = Text(qryMWPHY, "First Name");
  // Paper and print payers get the name without middle initial and credentials.
  if (OccursIn(tmpPayerID, "PAPER;PRINT")) {
    txtOutput.Write(SegNM1("82", "1", last, first, "", sendNpi ? "XX" : "", sendNpi ? npi : "", ""));
  } else {
    txtOutput.Write(SegNM1("82", "1", last, first, Text(qryMWPHY, "Middle Initial"), sendNpi ? "XX" : "",
                           sendNpi ? npi : "", Text(qryMWPHY, "Credentials")));
  }
  SetProvidersColumn("NPI", npi);

  const std::string taxonomy = Text(qryEDI_ID_prv, "Taxonomy Code");
  if (SendableTaxonomy(taxonomy)) txtOutput.Write(SegPRV("PE", taxonomy, "PXC"));

  const bool lu86916 = Text(qryBillingProvider, "PrimaryClaimsPayerID") == "86916" &&
                       os::UpperAscii(Text(qryEDI_ID_prv, "Legacy Qualifier 1")) == "LU";
  if (!sendNpi || Text(qryBillingProvider, "Type") == kWorkersComp || lu86916)
    WriteRuleLegacyIds(qryEDI_ID_prv, 3, kProviderLegacy);
}

void Tfrm837p::Build2310C(const std::string& Facility, bool Diagnostic) {
  X12Writer().LoopLabel = kLabel2310C;
  if (!Facility.empty()) {
    WriteServiceFacility(Facility, Diagnostic);
    return;
  }
  // A home visit without a facility: the patient's address is the service location.
  if (!Options().cbSendPatient2310C->isChecked() || ClaimPlaceOfService() != "12") return;
  loop2010::Address a = loop2010::PersonAddress(qryClaim, "p");
  a.country = os::UpperAscii(a.country);
  if (!InCodeList(";MX;IT;ES;CA;", a.country)) a.country.clear();
  txtOutput.Write(SegNM1("77", "2", Text(qryClaim, "pLastName"), "", "", "", "", ""));
  loop2010::WriteN3(txtOutput, a);
  loop2010::WriteN4(txtOutput, a);
  if (!loop2010::NineCharacterZip(a.zip))
    AddError("Patient: " + Text(qryClaim, "Chart Number") +
             " must have a 9 digit zip code. To send as a facility address.");
  if (!loop2010::ValidState(a.state))
    AddError("The Patient has an invalid state. For claim " + Text(qryClaim, "Claim Number"));
}

void Tfrm837p::Build2310D(const std::string& ProviderType, const std::string& ProviderCode, bool Diagnostic) {
  X12Writer().LoopLabel = kLabel2310D;
  const bool practiceProvider = ProviderType == "P";
  if (practiceProvider) {
    OpenRefProv("MWPHY", ProviderCode);
    OpenProviderRuleOf(qryEDI_ID_SUP, ProviderCode);
  } else {
    OpenRefProv("MWRPH", ProviderCode);
    OpenReferringRuleOf(qryEDI_ID_SUP, ProviderCode);
  }
  if (!qryRefProv.IsEmpty()) {
    if (Diagnostic) txtOutput.WriteLine("    Supervising Provider - Medisoft Case Supervising Provider");
    txtOutput.Write(SegNM1("DQ", "1", Text(qryRefProv, "Last Name"), Text(qryRefProv, "First Name"),
                           Text(qryRefProv, "Middle Initial"), "XX", Text(qryEDI_ID_SUP, "NPI"), ""));
    if (!practiceProvider) WriteRuleLegacyIds(qryEDI_ID_SUP, 2, kProviderLegacy);
  }
  qryEDI_ID_SUP.Close();
}

void Tfrm837p::Build2310E() {
  X12Writer().LoopLabel = kLabel2310E;
  const loop2010::Address a{Text(qryCustomData, "OriginAddress"), "",
                            Text(qryCustomData, "OriginCity"),    Text(qryCustomData, "OriginState"),
                            Text(qryCustomData, "OriginZipCode"), ""};
  txtOutput.Write(SegNM1("PW", "2", "", "", "", "", "", ""));
  loop2010::WriteN3(txtOutput, a);
  loop2010::WriteN4(txtOutput, a);
  if (!loop2010::ValidState(a.state))
    AddError("The Ambulance Origin Address has an invalid state. For claim " +
             Text(qryClaim, "Claim Number"));
}

void Tfrm837p::Build2310F() {
  X12Writer().LoopLabel = kLabel2310F;
  OpenAddress(qryFacility, Text(qryClaim, "Facility"));
  // The drop-off address is sent with its first street line only.
  loop2010::Address a = loop2010::TableAddress(qryFacility);
  a.street2.clear();
  txtOutput.Write(SegNM1("45", "2", "", "", "", "", "", ""));
  if (!a.street1.empty()) loop2010::WriteN3(txtOutput, a);
  if (!(a.city + a.state + a.zip).empty()) loop2010::WriteN4(txtOutput, a);
  if (!loop2010::ValidState(a.state))
    AddError("The Facility has an invalid state. For claim " + Text(qryClaim, "Claim Number"));
}
