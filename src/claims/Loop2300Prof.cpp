// Loop 2300 of the 837P, the claim: its totals and place of service, CLM, the claim dates (DTP)
// and the paperwork segment (PWK). References, notes and condition segments follow in
// Loop2300ProfRefs.cpp, the diagnoses in Loop2300ProfDiagnoses.cpp.
#include <optional>

#include "claims/Claim837PBuilder.h"
#include "claims/ClaimOptionsWindow.h"
#include "claims/Loop2300Shared.h"
#include "platform/os/Strings.h"
#include "shell/PracticeContext.h"
#include "x12/ANSI5010Segments.h"

namespace {

using claim2300::kAttachmentTransmissions;
using claim2300::kReportTypes;
using claim2300::kTransmissionCodes;

// A case date kept as text in the workstation's short date format ("3/4/2024"); nullopt when
// the text is empty or is not a real calendar day.
std::optional<db::Date> CaseTextDate(const std::string& text) {
  auto date = db::Date::Parse(text);
  if (!date || !date->IsValid()) return std::nullopt;
  return date;
}

}  // namespace

void Tfrm837p::Build2300(bool Diagnostic, const std::string& clmSeq, const std::string& tmpPayerID) {
  X12Writer().LoopLabel = kLabel2300;
  Claim2300 c;
  c.Diagnostic = Diagnostic;
  c.secondary = clmSeq == "S";
  c.payerID = tmpPayerID;
  c.claimNumber = Text(qryClaim, "Claim Number");
  c.claimID = Text(qryClaim, "Chart Number") + "-" + c.claimNumber;
  c.chartAndCase = "Chart: " + Text(qryClaim, "Chart Number") + " Case: " + Text(qryClaim, "Case Number");

  Write2300Claim(c);          // 1-3
  Write2300Dates(c);          // 4-9
  Write2300Paperwork(c);      // 10
  Write2300References(c);     // 11-14
  Write2300ConditionInfo(c);  // 15-21
  Write2300Diagnoses(c);      // 22
  Write2300Procedures(c);     // 23-24
}

void Tfrm837p::Write2300Claim(Claim2300& c) {
  const std::string chart = Text(qryClaim, "Chart Number");
  const int64_t claimNumber = qryClaim.FieldByName("Claim Number").AsInteger();

  // The payer's lines: the first date of service.
  qryClaimTotal.Close();
  qryClaimTotal.SQL.Clear();
  qryClaimTotal.SQL.Add(ClaimTotalStatement(c.secondary));
  qryClaimTotal.ParamByName("cla").SetInteger(claimNumber);
  qryClaimTotal.Open();
  c.FDOS = qryClaimTotal.FieldByName("FDOS").AsDate();

  // The place of service; the query stays on its first row for the service lines.
  OpenPlaceOfService();
  // A claim without any of the payer's lines is reported by the interchange writer.
  const bool payerLines = !qryClaimTotal.FieldByName("totalamt").IsNull() || !c.FDOS.IsNull();
  if (qryPlaceOfService.IsEmpty()) {
    // Without any place of service CLM05-1 would be empty, which no payer accepts.
    if (payerLines) {
      AddError("Chart: " + chart + " Claim: " + c.claimNumber +
               " does not have a place of service on any of its charges.");
    }
  } else if (Text(qryPlaceOfService, "Place Of Service").size() != 2) {
    AddError("Chart: " + chart + " Claim: " + c.claimNumber + " does not have a valid place of service.");
  }
  c.placeOfService = ClaimPlaceOfService();

  // CLM02 is the total of the lines the file carries, so that it always equals the sum of
  // their SV102 amounts.
  const std::string relatedCauses =
      claimrules::GetCLM11(Text(qryClaim, "Related to Accident"), Bool(qryClaim, "Related To Employment"));
  const std::string accidentState = os::UpperAscii(Text(qryClaim, "Accident State"));
  txtOutput.Write(SegCLMProf(
      c.claimID, FormatAmount(WrittenLinesTotal(), true), c.placeOfService, Text(qryClaim, "Frequency_Type"),
      claimrules::GetCLM06(Bool(qryMWPHY, "Signature on File")),
      claimrules::GetCLM07(Bool(qryClaim, "AcceptAssignment")),
      claimrules::GetCLM08(Bool(qryClaim, "AcceptAssignment")),
      claimrules::GetCLM09(Bool(qryClaim, "pSignatureOnFile")), Text(qryClaim, "Assignment_Indicator"),
      relatedCauses, "", "", accidentState, claimrules::GetCLM12(Text(qryClaim, "Special Program Code")),
      Text(qryClaim, "Timely_Filing_Indicator")));
  // An auto accident claim must name the state the accident happened in (CLM11-4); the CLM
  // writer leaves out a state that is not a valid code.
  if (relatedCauses == "AA" && !InCodeList(kX12StateList, accidentState))
    AddError(c.chartAndCase +
             " is an auto accident without a valid Accident State. Use Case/Condition/State.");
}

void Tfrm837p::Write2300Dates(const Claim2300& c) {
  auto comment = [&](const char* line) {
    if (c.Diagnostic) txtOutput.WriteLine(line);
  };
  // A date column: written when not null.
  auto dateColumn = [&](const char* qualifier, const char* column, const char* line) {
    const db::Field field = qryClaim.FieldByName(column);
    if (field.IsNull()) return;
    comment(line);
    txtOutput.Write(SegDTPPeriod(qualifier, FormatX12Date(field.AsDate()), "", false));
  };
  // A case date held as text: written when readable.
  auto textDate = [&](const char* qualifier, const std::optional<db::Date>& date, const char* line) {
    if (!date) return;
    comment(line);
    txtOutput.Write(SegDTPPeriod(qualifier, FormatX12Date(*date), "", false));
  };

  const std::string illness = Text(qryClaim, "Illness Indicator");
  const std::string accident = Text(qryClaim, "Related to Accident");
  const auto injuryDate = CaseTextDate(Text(qryClaim, "Date of Injury/Illness"));

  if (illness != "LMP" && injuryDate && (c.FDOS > *injuryDate || Bool(qryClaim, "Emergency")))
    textDate("431", injuryDate, "    Onset of Current Illness or Symptom - Medisoft Date of Injury/Illness");
  dateColumn("454", "Date First Consulted", "    Initial Treatment Date - Medisoft Initial Treatment Date");
  const db::Field lastSeen = qryClaim.FieldByName("Date Last Seen PCP");
  if (!lastSeen.IsNull()) {
    comment("    Last Seen Date - Medisoft Miscellaneous tab PCP Date Last Seen");
    if (lastSeen.AsDate() > db::Date::Today()) {
      AddError(c.chartAndCase + " has a PCP Date Last Seen that occurs in the future.");
    } else {
      txtOutput.Write(SegDTPPeriod("304", FormatX12Date(lastSeen.AsDate()), "", false));
    }
  }

  if (Text(qryBillingProvider, "Type") == "Medicare")
    dateColumn("453", "Date of Manifestation",
               "    Acute Manifestation Date - Medisoft Case Miscellaneous tab, Date of Manifestation");
  if (illness == "Injury" &&
      (accident == "Yes" || accident == "Auto" || Bool(qryClaim, "Related To Employment")))
    textDate("439", injuryDate, "    Accident Date - Medisoft Injury/Illness/LMP Date");
  if (illness == "LMP") textDate("484", injuryDate, "    LMP Date - Medisoft Injury/Illness/LMP Date");
  // A claim related to an accident (CLM11) must give the accident date, which only an injury
  // date that can be read provides.
  const bool accidentClaim = !claimrules::GetCLM11(accident, Bool(qryClaim, "Related To Employment")).empty();
  if (accidentClaim && !(illness == "Injury" && injuryDate)) {
    AddError(c.chartAndCase +
             " is related to an accident but has no Accident Date. Use Case/Condition/Injury/Illness/LMP "
             "Date with the indicator Injury.");
  }

  dateColumn("455", "Last Xray Date", "    Last X-Ray Date - Medisoft Last X-Ray Date");
  dateColumn("471", "Prescription Date",
             "    Hearing and Vision Prescription Date - Medisoft Hearing and Vision Prescription Date");

  // Both disability dates: one period; otherwise each alone.
  const std::string disabledFromText = Text(qryClaim, "Date Tot Disability From");
  const std::string disabledToText = Text(qryClaim, "Date Tot Disability To");
  const auto disabledFrom = CaseTextDate(disabledFromText);
  const auto disabledTo = CaseTextDate(disabledToText);
  if (!disabledFromText.empty() && !disabledToText.empty()) {
    if (disabledFrom && disabledTo) {
      comment("    Disability Dates - Medisoft Total Disability From and To");
      txtOutput.Write(SegDTPPeriod("314", FormatX12Date(*disabledFrom), FormatX12Date(*disabledTo), false));
    }
  } else {
    textDate("360", disabledFrom, "    Disability Date From - Medisoft Total Disability From ");
    textDate("361", disabledTo, "    Disability Date To - Medisoft Total Disability To ");
  }

  dateColumn("297", "Last worked Date", "    Last Worked Date - Medisoft Last Worked Date");
  textDate("296", CaseTextDate(Text(qryClaim, "Date Unable to Work To")),
           "    Date Authorized Return to work - Medisoft Date Unable to Work To");
  const std::string admittedText = Text(qryClaim, "Hospital Date From");
  if (admittedText.empty() && c.placeOfService == "21") {
    AddError(
        c.chartAndCase +
        ", place of service 21 requires Date of Admission. Use Case/Condition/Hospitilazation Date From.");
  } else {
    textDate("435", CaseTextDate(admittedText), "    Admission Date - Medisoft Hospitalization Date From ");
  }

  textDate("096", CaseTextDate(Text(qryClaim, "Hospital Date To")),
           "    Discharge Date - Medisoft Hospitalization Date To ");
  dateColumn("090", "Date assumed care", "    Assumed Care Date - Medisoft Date Assumed Care ");
  dateColumn("091", "Date relinquished care", "    Reliquished Care Date - Medisoft Date Relinquished Care ");
}

void Tfrm837p::Write2300Paperwork(const Claim2300& c) {
  const std::string reportType = Text(qryClaim, "Report Type Code");
  const std::string transmission = Text(qryClaim, "Report Transmission Code");
  const std::string attachment = Text(qryClaim, "Attachment Control Number");
  const bool validCodes =
      InCodeList(kReportTypes, reportType) && InCodeList(kTransmissionCodes, transmission);
  constexpr const char* kComment = "    Claim Supplemental Information - Medisoft EDI Report ";

  if (Text(qryMWINS, "Type") == "Worker's Comp" && attachment.empty()) {
    // Workers' compensation payers want the report named by the claim identifier.
    if (c.Diagnostic) txtOutput.WriteLine(kComment);
    if (validCodes)
      txtOutput.Write(SegPWK(reportType, transmission, c.claimID));
    else
      txtOutput.Write(SegPWK("OZ", gPartner == "WCEDI" ? "EL" : "FX", c.claimID));
    return;
  }
  if (!validCodes) return;
  if (c.Diagnostic) txtOutput.WriteLine(kComment);
  if (InCodeList(kAttachmentTransmissions, transmission) && attachment.empty())
    AddError("Claim " + c.claimNumber +
             " requires an Attachment Control Number in the Diagnosis Tab of the Case.");
  txtOutput.Write(SegPWK(reportType, transmission, attachment));
}
