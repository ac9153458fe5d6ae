// Loop 2300 of the 837P: the diagnoses (HI) in the claim's code set and the claim's diagnosis
// description list, the anesthesia-related surgical procedure (HI*BP) and the condition codes
// (HI*BG).
#include "claims/Claim837PBuilder.h"
#include "claims/ClaimOptionsWindow.h"
#include "claims/DiagnosisCodes.h"
#include "shell/TextHelpers.h"
#include "x12/ANSI5010Segments.h"

void Tfrm837p::Write2300Diagnoses(Claim2300& c) {
  if (c.Diagnostic) txtOutput.WriteLine("    Health Care Diagnosis Code - Medisoft Claim Diagnosis Codes");
  diagcodes::OpenDiagnosis(*this);
  diagcodes::DecideCodeSet(*this, false);
  const int known = diagcodes::KnownDiagnoses(qryDiagnosis);

  std::vector<HIDiagCode> diagnoses;
  for (int n = 1; n <= 12; ++n) {
    diagnoses.push_back(
        {diagcodes::DiagnosisQualifier(ICD10, n), Text(qryDiagnosis, diagcodes::CodeColumn(ICD10, n)), ""});
  }
  txtOutput.Write(SegHIDiag(diagnoses));

  c.descriptions += diagcodes::DescriptionEntries(qryDiagnosis, ICD10, false);
  if (diagcodes::WrittenDiagnoses(qryDiagnosis, ICD10) != known) {
    std::string list = c.descriptions;
    for (char& ch : list)
      if (ch == '\r') ch = ' ';
    AddError("Claim " + c.claimNumber +
             " created an error. One or more of the Diagnosis Code is missing.\n  " + list);
  }
  diagcodes::StoreDescriptionList(*this, c.descriptions);
}

void Tfrm837p::Write2300Procedures(const Claim2300& c) {
  // The surgical procedure an anesthesia claim relates to.
  if (Options().cbAnesthesiaRelated->isChecked()) {
    if (c.Diagnostic) txtOutput.WriteLine("    Anesthesia Related Procedure - EDI Setting");
    // A practice defines these custom columns itself; without them there is nothing to send.
    if (qryCustomData.Active() && qryCustomData.HasField("AnesthesiaRelatedProcedure_A")) {
      const std::string procedureA = Text(qryCustomData, "AnesthesiaRelatedProcedure_A");
      const std::string procedureB = qryCustomData.HasField("AnesthesiaRelatedProcedure_B")
                                         ? Text(qryCustomData, "AnesthesiaRelatedProcedure_B")
                                         : "";
      if (!procedureA.empty()) txtOutput.Write(SegHIDiag({{"BP", procedureA, ""}, {"BO", procedureB, ""}}));
    }
  } else if (c.payerID == "26375") {
    // This payer wants the procedure of an anesthesia for a cesarean delivery (01961) named
    // with the obstetric diagnosis 654.21.
    if (c.Diagnostic) txtOutput.WriteLine("    Anesthesia Related Procedure - Special Edit for payer");
    if (!ICD10 && AlphaNumOnly(Text(qryDiagnosis, "D9Code1"), false) == "65421") {
      qryTrnByProc.Close();
      qryTrnByProc.SQL.Clear();
      qryTrnByProc.SQL.Add(
          "Select * From MWTRN Where [Claim Number] = :clm and Left([Procedure Code], 5) = '01961'");
      qryTrnByProc.ParamByName("clm").SetInteger(qryClaim.FieldByName("Claim Number").AsInteger());
      qryTrnByProc.Open();
      if (!qryTrnByProc.IsEmpty())
        txtOutput.Write(SegHIDiag({{"BP", Text(qryTrnByProc, "Procedure Code").substr(0, 5), ""}}));
      qryTrnByProc.Close();
    }
  }

  // Condition codes of the case's UB-04 data.
  OpenCaseUBData();
  WriteUBConditionCodes(c.Diagnostic);
}
