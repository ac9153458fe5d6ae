// Loop 2300 of the 837I, the claim, mostly from the case's UB-04 data (MWUBF, qryUBF): the type
// of bill and CLM, the discharge hour, statement and admission dates (DTP), the institutional
// claim code (CL1), paperwork (PWK), contract (CN1), the references (REF), the THCIC data (K3
// and NTE), the claim note (NTE), the EPSDT referral (CRC) and the HI segments of the diagnoses,
// DRG, procedures, occurrence spans, occurrences, values and conditions.
#include <cstdlib>
#include <stdexcept>

#include "claims/Claim837IBuilder.h"
#include "claims/ClaimOptionsWindow.h"
#include "claims/DiagnosisCodes.h"
#include "claims/Loop2010Rules.h"
#include "claims/Loop2300Shared.h"
#include "claims/Loop2400ProfRules.h"
#include "platform/os/Strings.h"
#include "shell/PracticeContext.h"
#include "shell/TextHelpers.h"
#include "x12/ANSI5010Segments.h"

namespace {

constexpr const char* kContractTypes = ";01;02;03;04;05;06;09;";
constexpr const char* kNoteReferenceCodes = ";ALG;DCP;DGN;DME;MED;NTR;ODT;RHB;RLH;RNH;SET;SFM;SPT;UPI;ADD;";

// The date a UB-04 date column holds, null when it holds nothing. Throws when it holds a value
// that is not a real calendar day: the steps that read it then leave their segment out.
db::Date ReadableDate(const db::DataSet& data, const std::string& column) {
  const db::Field field = data.FieldByName(column);
  const db::Date date = field.AsDate();
  const bool empty = os::Trim(field.AsString()).empty();
  if ((date.IsNull() && !empty) || (!date.IsNull() && !date.IsValid()))
    throw std::runtime_error("unreadable date in " + column);
  return date;
}

}  // namespace

void Tfrm837i::Build2300(bool Diagnostic, const std::string& clmSeq) {
  X12Writer().LoopLabel = kLabel2300;
  Claim2300 c;
  c.Diagnostic = Diagnostic;
  c.secondary = clmSeq == "S";
  c.inpatient = Options().rgClaimType->ItemIndex() == 1;
  c.chart = Text(qryClaim, "Chart Number");
  c.caseNumber = Text(qryClaim, "Case Number");
  c.claimNumber = Text(qryClaim, "Claim Number");
  c.chartAndCase = "Chart Number: " + c.chart + " Case Number: " + c.caseNumber;

  Write2300Claim(c);         // 1-4
  Write2300Dates(c);         // 5-7
  Write2300ClaimCode(c);     // 8
  Write2300Contract(c);      // 9-10
  Write2300References(c);    // 11
  Write2300Notes(c);         // 12-15
  Write2300Diagnoses(c);     // 16-18
  Write2300Procedures(c);    // 19-20
  Write2300UBCodes(c);       // 21-24
}

void Tfrm837i::Write2300Claim(Claim2300& c) {
  // The payer's lines; the place of service stays on its first row for the writer.
  qryClaimTotal.Close();
  qryClaimTotal.SQL.Clear();
  qryClaimTotal.SQL.Add(ClaimTotalStatement(c.secondary));
  qryClaimTotal.ParamByName("cla").SetInteger(qryClaim.FieldByName("Claim Number").AsInteger());
  qryClaimTotal.Open();
  OpenPlaceOfService();

  // The type of bill; the practice's default is the last one it lists.
  std::string typeOfBill = c.secondary ? Text(qryUBF, "Secondary_Bill_Type") : "";
  if (typeOfBill.empty()) typeOfBill = Text(qryUBF, "Primary_Bill_Type");
  if (typeOfBill.empty() && qryUBDefaults.Active()) {
    for (qryUBDefaults.First(); !qryUBDefaults.Eof(); qryUBDefaults.Next())
      if (Text(qryUBDefaults, "Field") == "Primary_Bill_Type") typeOfBill = Text(qryUBDefaults, "Default");
  }
  if (typeOfBill.size() != 3) {
    AddError("Patient " + c.chart + " Case Number " + c.caseNumber + " Claim " + c.claimNumber +
             " does not have a Type of Bill specified.");
  }

  c.frequency = Text(qryClaim, "Frequency_Type");
  if (c.frequency.empty() && typeOfBill.size() >= 3) c.frequency = typeOfBill.substr(2, 1);

  // CLM02 is the total of the lines the file carries, so that it always equals the sum of
  // their SV203 amounts.
  txtOutput.Write(SegCLMInst(
      c.chart + "-" + c.claimNumber, FormatAmount(WrittenLinesTotal(), true), typeOfBill.substr(0, 2),
      c.frequency, "", claimrules::GetCLM07(Bool(qryClaim, "AcceptAssignment")),
      claimrules::GetCLM08(Bool(qryClaim, "AcceptAssignment")),
      claimrules::GetCLM09(Bool(qryClaim, "pSignatureOnFile")), Text(qryClaim, "Assignment_Indicator"), "", "",
      "", os::UpperAscii(Text(qryClaim, "Accident State")), "", Text(qryClaim, "Timely_Filing_Indicator")));
}

void Tfrm837i::Write2300Dates(Claim2300& c) {
  auto comment = [&](const char* line) {
    if (c.Diagnostic) txtOutput.WriteLine(line);
  };

  const std::string dischargeHour = Text(qryUBF, "Discharge_Hour");
  if (c.inpatient && (c.frequency == "4" || c.frequency == "1") && !dischargeHour.empty()) {
    comment("    Discharge Hour");
    txtOutput.Write(SegDTPTime("096", dischargeHour + "00"));
  }

  // The statement period counts the first policy's lines, for secondary claims too.
  qryStatementDates.Close();
  qryStatementDates.ParamByName("clm").SetInteger(qryClaim.FieldByName("Claim Number").AsInteger());
  qryStatementDates.Open();
  c.fromDate = qryStatementDates.FieldByName("FromDate").AsDate();
  comment("    Statement Dates");
  txtOutput.Write(SegDTPPeriod("434", FormatX12Date(c.fromDate),
                               FormatX12Date(qryStatementDates.FieldByName("ToDate").AsDate()), true));

  // A date that cannot be read leaves the segment out.
  comment("    Admission Date/Hour - Medisoft UB04 fields");
  try {
    db::Date admitted;
    if (!qryUBF.FieldByName("Admission_Date").IsNull()) {
      admitted = ReadableDate(qryUBF, "Admission_Date");
    } else if (Options().cbAdmissionDate->isChecked()) {
      admitted = c.fromDate;
    } else {
      if (c.inpatient) AddError(c.chartAndCase + " is missing an Admission Date/Hour in the UB04 screen.");
      return;
    }
    const std::string date = FormatX12Date(admitted);
    if (date.empty()) return;
    const std::string hour = Text(qryUBF, "Admission_Hour");
    txtOutput.Write(SegDTPDate("435", hour.empty() ? date : date + hour + "00"));
  } catch (const std::exception&) {
  }
}

void Tfrm837i::Write2300ClaimCode(const Claim2300& c) {
  // With the option, the practice's defaults fill what the case leaves empty; the first
  // default listed counts.
  std::string admissionType = Text(qryUBF, "Admission_Type");
  std::string admissionSource = Text(qryUBF, "Admission_Source");
  std::string dischargeStatus = Text(qryUBF, "Discharge_Status");
  if (Options().cbUB04Defaults->isChecked() && qryUBDefaults.Active()) {
    for (qryUBDefaults.First(); !qryUBDefaults.Eof(); qryUBDefaults.Next()) {
      const std::string field = Text(qryUBDefaults, "Field");
      std::string* value = field == "Admission_Type"     ? &admissionType
                           : field == "Admission_Source" ? &admissionSource
                           : field == "Discharge_Status" ? &dischargeStatus
                                                         : nullptr;
      if (value && value->empty()) *value = Text(qryUBDefaults, "Default");
    }
  }
  if (!admissionType.empty() || !admissionSource.empty() || !dischargeStatus.empty()) {
    if (c.Diagnostic) txtOutput.WriteLine("    Institutional Claim Code - Medisoft UB04 fields");
    txtOutput.Write(SegCL1(admissionType, admissionSource, dischargeStatus));
  }
  if (admissionType.empty() && (c.inpatient || gPartner == "TMHP"))
    AddError(c.chartAndCase + " is missing an Admission Type Code in the UB04 screen.");
  if (admissionSource.empty()) AddError(c.chartAndCase + " is missing the Admission Source in the UB04 screen.");
  if (dischargeStatus.empty())
    AddError(c.chartAndCase + " is missing a Discharge Status Code in the UB04 screen.");
}

void Tfrm837i::Write2300Contract(const Claim2300& c) {
  const std::string reportType = Text(qryClaim, "Report Type Code");
  const std::string transmission = Text(qryClaim, "Report Transmission Code");
  const std::string attachment = Text(qryClaim, "Attachment Control Number");
  if (InCodeList(claim2300::kReportTypes, reportType) &&
      InCodeList(claim2300::kTransmissionCodes, transmission)) {
    if (InCodeList(claim2300::kAttachmentTransmissions, transmission) && attachment.empty())
      AddError("Claim: " + c.claimNumber + " requires an Attachment Control Number in the Diagnosis Tab or the Case.");
    if (c.Diagnostic)
      txtOutput.WriteLine("    Claim Supplemental Information - Medisoft Case Diagnosis tab EDI Report fields");
    txtOutput.Write(SegPWK(reportType, transmission, attachment));
  }

  const std::string contractType = Text(qryClaim, "Contract Type Code");
  if (InCodeList(kContractTypes, contractType)) {
    if (c.Diagnostic) txtOutput.WriteLine("    Contract Information - Medisoft Contract Information ");
    txtOutput.Write(SegCN1(contractType, FormatAmount(qryClaim.FieldByName("Contract Amount").AsCurrency(), true),
                           linerules::ShortestDecimal(qryClaim.FieldByName("Contract Percent").AsFloat()),
                           Text(qryClaim, "Contract Code"),
                           linerules::ShortestDecimal(qryClaim.FieldByName("Terms Discount Percent").AsFloat()),
                           Text(qryClaim, "Contract Version Identifier")));
  }
}

void Tfrm837i::Write2300References(const Claim2300& c) {
  auto comment = [&](const char* line) {
    if (c.Diagnostic) txtOutput.WriteLine(line);
  };
  auto ref = [&](const char* qualifier, const std::string& value, const char* line) {
    if (value.empty()) return;
    comment(line);
    txtOutput.Write(SegREF(qualifier, value));
  };

  ref("4N", Text(qryClaim, "Service Authorization Exception Code"),
      "    Service Authorization Exception - Medisoft Service Authorization Exception Code ");
  ref("9F", Text(qryClaim, "Medicaid_Referral_Access_Number"), "    Referral Number - Medisoft Referral Access #");
  WritePriorAuthorizationRef(c.secondary, c.Diagnostic);
  // A replacement or void claim names the payer's original claim: the billed policy's claim
  // number in the case. A replacement (7) or void (8) without it cannot be matched by the payer.
  if (c.frequency == "6" || c.frequency == "7" || c.frequency == "8") {
    const std::string original = Text(qryClaim, "PCClaimNumber");
    ref("F8", original, "    Payer Claim Control Number- Medisoft Case/Policy tab Claim Number ");
    if (original.empty() && c.frequency != "6")
      AddMissingOriginalReference(c.claimNumber, c.frequency,
                                  std::string("the case's Policy ") + (c.secondary ? "2" : "1") + " Claim Number");
  }
  ref("LX", Text(qryClaim, "IDE Number"), "    Investigational Device Exemption Number - Medisoft IDE Number ");
  WriteClaimIdentifierRef(c.claimNumber, c.Diagnostic);
  const std::string accidentState = os::UpperAscii(Text(qryClaim, "Accident State"));
  if (Text(qryClaim, "Related to Accident") == "Auto" && accidentState.size() == 2) {
    ref("LU", accidentState,
        "    Auto Accident State - Medisoft Case Condition tab Accident State, Related To = Auto ");
  }
  comment("    Medical Record Number - Medisoft Claim Number ");
  txtOutput.Write(SegREF("EA", c.claimNumber));
  const std::string demo = Text(qryClaim, "Demonstration_Code");
  if (InCodeList(";39;45;", demo))
    ref("P4", demo, "    Demonstration Project Identifier - Medisoft Demo Code ");
}

void Tfrm837i::Write2300Notes(const Claim2300& c) {
  const bool thcic = Options().cbTHCIC->isChecked();
  const std::string ethnicity = Text(qryClaim, "pEthnicity");

  // The THCIC data of the patient and the insured; the patient's SSN when the patient is
  // not the insured.
  if (thcic) {
    const std::string race = Text(qryClaim, "insdRace");
    const std::string ssn = AlphaNumOnly(Text(qryClaim, "pSocial"), false);
    std::string k3 = std::string(ethnicity == "H" ? "1" : "2") + loop2010::THCICRaceCode(race);
    if (ethnicity.empty()) AddError("The Chart Number " + c.chart + " does not have an ethnicity code. K3");
    if (race.empty()) AddError("The Chart Number " + c.chart + " does not have a race code. K3");
    if (ssn.size() != 9) AddError("The Chart Number " + c.chart + " does not have a valid SSN length. K3");
    if (Text(qryClaim, "InsuredRelationship") != "Self") k3 += ssn;
    txtOutput.Write(SegK3(k3));
  }

  const std::string noteCode = Text(qryClaim, "Note Reference Code");
  const std::string note = Text(qryClaim, "Claim Note");
  if (InCodeList(kNoteReferenceCodes, noteCode) && !note.empty()) {
    if (c.Diagnostic) txtOutput.WriteLine("    Claim Note - Medisoft Claim EDI note ");
    txtOutput.Write(SegNTE(noteCode, note));
  }

  if (thcic) {
    if (ethnicity.empty())
      AddError("The Chart Number " + c.chart + " does not have an ethnicity code.");
    else
      txtOutput.Write(SegNTE("UPI", ethnicity == "H" ? "1" : "2"));
  }

  if (Bool(qryClaim, "EPSDT")) {
    if (c.Diagnostic) txtOutput.WriteLine("    EPSDT Referral - Medisoft Case EPSDT Referral");
    const std::string first = Text(qryClaim, "EPSDT_Code_1");
    if (!first.empty()) {
      txtOutput.Write(SegCRC({"ZZ", "Y", first, Text(qryClaim, "EPSDT_Code_2"), Text(qryClaim, "EPSDT_Code_3")}));
    } else {
      txtOutput.Write(SegCRC({"ZZ", "N", "NU"}));
    }
  }
}

void Tfrm837i::Write2300Diagnoses(Claim2300& c) {
  auto comment = [&](const char* line) {
    if (c.Diagnostic) txtOutput.WriteLine(line);
  };
  // The UB-04 boxes' codes as stored, under the qualifier of the claim's code set.
  auto ubDiagnoses = [&](const char* icd10, const char* icd9, std::initializer_list<const char*> columns) {
    std::vector<HIDiagCode> codes;
    for (const char* column : columns) codes.push_back({ICD10 ? icd10 : icd9, Text(qryUBF, column), ""});
    txtOutput.Write(SegHIDiag(codes));
  };

  diagcodes::OpenDiagnosis(*this);
  diagcodes::DecideCodeSet(*this, true);
  comment("    Princicipal Diagnosis - Medisoft Claim Diagnosis Code 1");
  txtOutput.Write(SegHIDiag({{diagcodes::DiagnosisQualifier(ICD10, 1),
                              Text(qryDiagnosis, diagcodes::CodeColumn(ICD10, 1)),
                              Text(qryClaim, "Diagnosis_Code1_POA")}}));
  if (c.inpatient && !Text(qryUBF, "Admitting_dx").empty()) {
    comment("    Admitting Diagnosis - Medisoft UB04 fields");
    ubDiagnoses("ABJ", "BJ", {"Admitting_dx"});
  }
  if (!c.inpatient && !Text(qryUBF, "Patient_Reason_dx70a").empty()) {
    comment("    Patients Reason for Visit - Medisoft UB04 fields");
    ubDiagnoses("APR", "PR", {"Patient_Reason_dx70a", "Patient_Reason_dx70b", "Patient_Reason_dx70c"});
  }
  if (!Text(qryUBF, "ECI_dx72a").empty()) {
    comment("    External Cause of Injury - Medisoft UB04 fields");
    ubDiagnoses("ABN", "BN", {"ECI_dx72a", "ECI_dx72b", "ECI_dx72c"});
  }

  // The UB-04 DRG, else the practice's custom case column when it has one.
  const std::string pps = Text(qryUBF, "PPS_Code");
  if (std::strtol(pps.c_str(), nullptr, 10) > 0) {
    txtOutput.Write(SegHIDRG(pps));
  } else {
    OpenCaseCustomData();
    if (qryCustomData.HasField("DRGCode")) txtOutput.Write(SegHIDRG(Text(qryCustomData, "DRGCode")));
  }

  // The other diagnoses; ICD-9 codes go without present-on-admission indicators.
  if (!Text(qryDiagnosis, diagcodes::CodeColumn(ICD10, 2)).empty()) {
    std::vector<HIDiagCode> others;
    for (int n = 2; n <= 12; ++n) {
      others.push_back({diagcodes::DiagnosisQualifier(ICD10, n), Text(qryDiagnosis, diagcodes::CodeColumn(ICD10, n)),
                        ICD10 ? Text(qryClaim, "Diagnosis_Code" + std::to_string(n) + "_POA") : ""});
    }
    txtOutput.Write(SegHIDiag(others));
  }
  c.descriptions = diagcodes::DescriptionEntries(qryDiagnosis, ICD10, true);
  diagcodes::StoreDescriptionList(*this, c.descriptions);
}

void Tfrm837i::Write2300Procedures(const Claim2300& c) {
  // The principal procedure of the practice's custom case columns, in the claim's code set
  // like every other code of the claim.
  OpenCaseCustomData();
  if (qryCustomData.HasField("UBPrincipalProcedure")) {
    if (c.Diagnostic) txtOutput.WriteLine("    Principal Procedure Information - Medisoft Custom Case Fields");
    const db::Date date = qryCustomData.HasField("UBPrincipalProcedureDate")
                              ? qryCustomData.FieldByName("UBPrincipalProcedureDate").AsDate()
                              : db::Date();
    txtOutput.Write(
        SegHIProcedure(ICD10 ? "BBR" : "BR", {{Text(qryCustomData, "UBPrincipalProcedure"), date}}));
  }

  if (!Text(qryUBF, "Other_Procedure_Box74A").empty()) {
    if (c.Diagnostic) txtOutput.WriteLine("    Other Procedure Information - Medisoft UB04 Fields");
    std::vector<HICodeDate> procedures;
    for (char box : std::string("ABCDE")) {
      const std::string code = std::string("Other_Procedure_Box74") + box;
      procedures.push_back({Text(qryUBF, code), qryUBF.FieldByName(code + "_DATE").AsDate()});
    }
    txtOutput.Write(SegHIProcedure(ICD10 ? "BBQ" : "BQ", procedures));
  }
}

void Tfrm837i::Write2300UBCodes(const Claim2300& c) {
  auto comment = [&](const char* line) {
    if (c.Diagnostic) txtOutput.WriteLine(line);
  };
  auto date = [&](const std::string& column) { return qryUBF.FieldByName(column).AsDate(); };

  if (!Text(qryUBF, "Occurrence_Code35a").empty()) {
    comment("    Occurence Span Information - Medisoft UB04 Fields");
    txtOutput.Write(SegHIOccurSpan(Text(qryUBF, "Occurrence_Code35a"), Text(qryUBF, "Occurrence_Code36a"),
                                   date("Occurrence_Code35a_FromDate"), date("Occurrence_Code35a_ToDate"),
                                   date("Occurrence_Code36a_FromDate"), date("Occurrence_Code36a_ToDate")));
  }

  // A date that cannot be read leaves the segment out.
  if (!Text(qryUBF, "Occurrence_Code31A").empty()) {
    try {
      std::vector<HICodeDate> occurrences;
      for (const char* box : {"31a", "32a", "33a", "34a", "31b", "32b", "33b", "34b"}) {
        const std::string code = std::string("Occurrence_Code") + box;
        occurrences.push_back({Text(qryUBF, code), ReadableDate(qryUBF, code + "_Date")});
      }
      const std::string segment = SegHIOccurrence(occurrences);
      if (!segment.empty()) {
        comment("    Occurence Information - Medisoft UB04 Fields");
        txtOutput.Write(segment);
      }
    } catch (const std::exception&) {
    }
  }

  if (!Text(qryUBF, "Value_Code39a").empty()) {
    comment("    Value Information - Medisoft UB04 Fields");
    std::vector<HICodeAmount> values;
    for (char row : std::string("abcd")) {
      for (int box = 39; box <= 41; ++box) {
        const std::string code = "Value_Code" + std::to_string(box) + row;
        values.push_back({Text(qryUBF, code), Text(qryUBF, code + "_Amount")});
      }
    }
    txtOutput.Write(SegHIValue(values));
  }

  WriteUBConditionCodes(c.Diagnostic);
}
