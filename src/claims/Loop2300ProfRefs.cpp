// Loop 2300 of the 837P: the claim references (REF), the claim note (NTE), the ambulance and
// spinal manipulation segments (CR1, CR2) and the condition indicators (CRC).
#include <cstdlib>
#include <stdexcept>

#include "claims/Claim837PBuilder.h"
#include "claims/ClaimOptionsWindow.h"
#include "platform/os/Strings.h"
#include "shell/PracticeContext.h"
#include "shell/TextHelpers.h"
#include "x12/ANSI5010Segments.h"

namespace {

// The integer value of a code kept as text: its leading digits, 0 when it has none.
long CodeNumber(const std::string& code) { return std::strtol(code.c_str(), nullptr, 10); }

}  // namespace

// Writes the claim's REF segments in a fixed order from the row qryClaim stands on, with fallbacks
// from the provider, facility and EDI ID queries. Those queries must already be open, except
// qryEDI_ID_fac, which is opened here once the facility is known. The claim state is read but not
// changed.
void Tfrm837p::Write2300References(const Claim2300& c) {
  auto comment = [&](const std::string& line) {
    if (c.Diagnostic) txtOutput.WriteLine(line);
  };
  // An empty value writes neither the diagnostic line nor the segment, so callers can pass a
  // column without testing it first.
  auto ref = [&](const char* qualifier, const std::string& value, const std::string& line) {
    if (value.empty()) return;
    comment(line);
    txtOutput.Write(SegREF(qualifier, value));
  };
  const bool medicare = Text(qryBillingProvider, "Type") == "Medicare";

  ref("4N", Text(qryClaim, "Service Authorization Exception Code"),
      "    Service Authorization Exception - Medisoft Service Authorization Exception Code ");
  const std::string caseMammography = Text(qryClaim, "Mammography_Certification");
  // The claim's own certification number wins; the provider's is the fallback, so at most one
  // REF*EW goes out.
  if (!caseMammography.empty()) {
    ref("EW", caseMammography, "    Mammography Certification - Medisoft Claim Mammography Certification ");
  } else {
    ref("EW", Text(qryEDI_ID_prv, "Mammography Cert"),
        "    Mammography Certification - Medisoft Provider Mammography Certification ");
  }
  ref("9F", Text(qryClaim, "Medicaid_Referral_Access_Number"),
      "    Referral Number - Medisoft Referral Access #");
  WritePriorAuthorizationRef(c.secondary, c.Diagnostic);

  // A replacement (6 is sent as 7) or void claim names the payer's original claim.
  const std::string frequency = Text(qryClaim, "Frequency_Type");
  if (frequency == "6" || frequency == "7" || frequency == "8") {
    // A secondary claim prefers reference 2 and falls back to reference 1; any other claim leaves
    // this empty and goes straight to reference 1. The error below is therefore raised for a
    // secondary claim when both are empty, which is why its text says "2 or 1".
    const std::string second = c.secondary ? Text(qryClaim, "Medicaid Original Ref No 2") : "";
    if (!second.empty()) {
      ref("F8", second, "    Payer Claim Control Number- Medisoft Claim/Carrier 2 Original Reference ");
    } else {
      const std::string first = Text(qryClaim, "Medicaid Original Ref No 1");
      ref("F8", first, "    Payer Claim Control Number- Medisoft Claim/Carrier 1 Original Reference ");
      // Without the original claim the payer cannot match the replacement or void.
      if (first.empty())
        AddMissingOriginalReference(c.claimNumber, frequency,
                                    std::string("Claim/Carrier ") + (c.secondary ? "2 or 1" : "1") +
                                        " Original Reference");
    }
  }

  const std::string facility = Text(qryBillingProvider, "Facility");
  // Without a facility on the billing provider no X4 is written here, not even from the provider's
  // own CLIA number.
  if (!facility.empty()) {
    OpenRule(qryEDI_ID_fac, FacilityRuleId(facility, Text(qryBillingProvider, "InsuranceCarrier"),
                                           Text(qryBillingProvider, "Insurance Class")));
    const std::string facilityCLIA = Text(qryEDI_ID_fac, "CLIA");
    // The facility's number is used when it exists and cb2400CLIA is unchecked; in every other
    // case the provider's number is tried, and an empty one writes nothing.
    if (!facilityCLIA.empty() && !Options().cb2400CLIA->isChecked()) {
      ref("X4", facilityCLIA, "    CLIA Number - Medisoft Facility CLIA Number ");
    } else {
      ref("X4", Text(qryMWPHY, "CLIA Number"), "    CLIA Number - Medisoft Provider CLIA Number");
    }
  }
  ref("LX", Text(qryClaim, "IDE Number"),
      "    Investigational Device Exemption Number - Medisoft IDE Number ");

  // D9 and EA are always written.
  WriteClaimIdentifierRef(c.claimNumber, c.Diagnostic);
  comment("    Medical Record Number - Medisoft Claim Number ");
  txtOutput.Write(SegREF("EA", c.claimNumber));
  const std::string demo = Text(qryClaim, "Demonstration_Code");
  std::string project;
  // Above data version 34 the code is sent as the text it is, with "0" meaning none. Up to 34 it
  // must start with a positive number: "12" is zero-padded with a width of 8, while "", "0" or
  // "abc" count as 0 and leave project empty, so no P4 is written.
  if (gDataVersion > 34) {
    if (demo != "0") project = demo;
  } else if (CodeNumber(demo) > 0) {
    project = PadString(demo, "0", 8, true);
  }
  ref("P4", project, "    Demonstration Project Identifier - Medisoft Demo Code ");
  if (medicare)
    ref("1J", Text(qryClaim, "Care_Plan_Oversight_Number"), "    Care_Plan_Oversight_Number Case EDI tab ");
}

// Must run before Write2300Diagnoses: the claim note stored in c.descriptions here is the start of
// the list that method appends the diagnoses to and then stores. This is why the claim is taken by
// non-const reference.
void Tfrm837p::Write2300ConditionInfo(Claim2300& c) {
  auto comment = [&](const char* line) {
    if (c.Diagnostic) txtOutput.WriteLine(line);
  };

  const std::string noteCode = Text(qryClaim, "Note Reference Code");
  const std::string note = Text(qryClaim, "Claim Note");
  // The note needs both a listed code and a text; if either fails, no NTE is written and
  // c.descriptions keeps its value.
  if (InCodeList(";ADD;CER;DCP;DGN;PMT;TPO;", noteCode) && !note.empty()) {
    comment("    Claim Note - Medisoft Claim EDI note ");
    txtOutput.Write(SegNTE(noteCode, note));
    // This assigns rather than appends, so anything put in c.descriptions earlier would be lost.
    // The "\r" ends the entry; Write2300Diagnoses turns it into a space for its error message.
    c.descriptions = "Claim Note: " + note + "\r";
  }

  // Ambulance transport.
  const bool ambulance = Options().cbAmbulance->isChecked() && Bool(qryCustomData, "AmbulanceClaim");
  if (ambulance) {
    comment("    Ambulance Transportation Information - Medisoft Patient Case Custom Ambulance Tab ");
    // The order matches the arguments of SegCR1, and the checks below rely on it too: index 2 is
    // the reason code and index 3 the distance.
    const std::string transport[] = {Text(qryCustomData, "PatientWeightLbs"),
                                     Text(qryCustomData, "AmbulanceTransportCode"),
                                     Text(qryCustomData, "AmbulanceTransportReasonCode"),
                                     Text(qryCustomData, "TransportDistance"),
                                     Text(qryCustomData, "RoundTripPurposeDescription"),
                                     Text(qryCustomData, "StretcherPurposeDescription"),
                                     Text(qryCustomData, "OriginInformation"),
                                     Text(qryCustomData, "DestinationInformation")};
    // One filled value is enough to write the CR1. The check for reason and distance runs either
    // way, so an ambulance claim with no transport data at all is still reported.
    bool any = false;
    for (const auto& value : transport) any = any || !value.empty();
    if (any) {
      txtOutput.Write(SegCR1(transport[0], transport[1], transport[2], transport[3], transport[4],
                             transport[5], transport[6], transport[7]));
    }
    // The transport's reason (A to E) and distance are what the payer prices; a CR1 without
    // them is refused.
    const char reason = transport[2].empty() ? ' ' : os::UpperAscii(transport[2])[0];
    // Just the first letter of the reason counts, in upper case: "e" passes as E, "F" fails. An
    // empty reason became a blank, which sorts before 'A' and so fails as well. With both values
    // missing, the two phrases are joined by "and" into one error.
    std::string missing;
    if (reason < 'A' || reason > 'E') missing = "an Ambulance Transport Reason Code (A to E)";
    if (AlphaNumOnly(transport[3], false).empty())
      missing += (missing.empty() ? "" : " and ") + std::string("a Transport Distance");
    if (!missing.empty()) {
      AddError(c.chartAndCase + " is an ambulance claim without " + missing +
               ". Use the Ambulance tab of the Patient Case Custom data.");
    }
  }

  // Spinal manipulation.
  const std::string nature = Text(qryClaim, "Nature of Condition");
  // The nature of condition decides whether a CR2 is written; the two descriptions alone do not
  // produce one. The empty strings hold positions, putting the nature in the 8th element and the
  // descriptions in the 10th and 11th.
  if (!nature.empty()) {
    comment("    Spinal Manipulation Service Information - Medisoft Nature of Condition ");
    txtOutput.Write(
        SegCR2({"", "", "", "", "", "", "", os::UpperAscii(nature), "",
                Text(qryClaim, "Condition Description 1"), Text(qryClaim, "Condition Description 2"), ""}));
  }

  // Ambulance certification. The codes are sent in their order without the empty ones, so
  // that the first code is always in CRC03, which the segment requires.
  if (ambulance) {
    // The list starts with its two fixed elements, so a size above 2 means at least one condition
    // code was found. With just codes 2 and 4 filled, they become the third and fourth elements;
    // with none, no segment is written.
    std::vector<std::string> crc{"07", "Y"};
    for (int n = 1; n <= 5; ++n) {
      std::string code = Text(qryCustomData, "AmbulanceConditionCode" + std::to_string(n));
      if (!code.empty()) crc.push_back(std::move(code));
    }
    if (crc.size() > 2) txtOutput.Write(SegCRC(crc));
  }

  // Vision.
  const std::string category = Text(qryClaim, "Code_Category");
  const std::string indicator = Text(qryClaim, "Condition_Indicator");
  // Both the category and the indicator must be listed codes; otherwise the vision CRC is left out
  // without an error.
  if (InCodeList(";E1;E2;E3;", category) && InCodeList(";L1;L2;L3;L4;L5;", indicator)) {
    comment("    Patient Condition Information: Vision - Medisoft Vision Claims ");
    txtOutput.Write(SegCRC({category, Bool(qryClaim, "Certification_Code_Applies") ? "Y" : "N", indicator}));
  }

  // Homebound.
  if (Text(qryBillingProvider, "Type") == "Medicare" && Bool(qryClaim, "Homebound indicator")) {
    comment(" Homebound Indicator - Medisoft Case Homebound ");
    txtOutput.Write(SegCRC({"75", "Y", "IH"}));
  }

  // EPSDT referral.
  if (Bool(qryClaim, "EPSDT")) {
    comment("    EPSDT Referral - Medisoft Case EPSDT Referral");
    const std::string first = Text(qryClaim, "EPSDT_Code_1");
    // An empty first code or "NU" is sent as N with NU, and codes 2 and 3 are dropped. AV, S2 or
    // ST is sent as Y together with codes 2 and 3. Any other first code writes no segment,
    // although the diagnostic line has already gone out.
    if (first.empty() || InCodeList(";AV;NU;S2;ST;", first)) {
      if (!first.empty() && first != "NU") {
        txtOutput.Write(
            SegCRC({"ZZ", "Y", first, Text(qryClaim, "EPSDT_Code_2"), Text(qryClaim, "EPSDT_Code_3")}));
      } else {
        txtOutput.Write(SegCRC({"ZZ", "N", "NU"}));
      }
    }
  }
}
