#pragma once
// The 837I claim builder: builds institutional claim files (005010X223A2). Never shown.
// Created once at start-up and kept until the program ends. What it shares with the 837P
// builder lives in ClaimBuilder; here are its loop writers and the conditions under which the
// interchange writer calls those whose arguments are its own.
#include <string>

#include "claims/ClaimBuilder.h"

// The loop writers are virtual so that a test can watch the order in which they are called.
class Tfrm837i : public ClaimBuilder {
 public:
  Tfrm837i();

  // Verification report: shows the EMC verification report of the last build (never asks for
  // the printer); with fileClaims only of the rows of that file, as PrintEMCProf.
  void PrintEMCInst(const emc::FileClaims* fileClaims = nullptr);

  // Loop 2010AA, the billing provider (always the practice), once per group: positions the
  // provider rule (qryEDI_ID_prv), the practice rule (qryEDI_ID_pra), the provider (qryMWPHY)
  // and the class (qryProviderClass), and appends the group's Providers row (BatchID = FileID).
  void Build2010AA(const std::string& FileID, bool Diagnostic) override;
  void Build2010AB(bool Diagnostic) override;
  // Relationship: the claim's InsuredRelationship ("Self", "Spouse" ...).
  void Build2010BA(bool Diagnostic, const std::string& Relationship) override;
  void Build2010BB(bool Diagnostic, const std::string& tmpPayerID) override;
  void Build2000CPat(bool Diagnostic) override;
  void Build2010CA(bool Diagnostic) override;
  // Loop 2300 (Loop2300Inst.cpp); leaves qryClaimTotal on the claim's totals, qryPlaceOfService
  // on the claim's place of service, qryDiagnosis on the claim's codes and ICD10 set.
  virtual void Build2300(bool Diagnostic, const std::string& clmSeq);
  // Loop 2300: the first and last dates of service of the claim's lines (:clm) that the first
  // policy is responsible for ("FromDate", "ToDate").
  db::Query qryStatementDates{&connDatapath};
  db::Query* StatementDates() override { return &qryStatementDates; }
  virtual void Build2310A(const std::string& clmSeq, const std::string& tmpPayerID, bool Diagnostic);
  virtual void Build2310B(bool Diagnostic);
  virtual void Build2310C(bool Diagnostic);  // never called: the 837I has no loop 2310C
  virtual void Build2310D(const std::string& ProviderCode, bool Diagnostic);
  virtual void Build2310E(const std::string& Facility, bool Diagnostic);
  virtual void Build2310F(const std::string& clmSeq, bool Diagnostic);

  // Loop 2310B: the operating physician's EDI identifier rule (MWEDI_ID by :rid).
  db::Query qryEDI_ID_Opp{&connDatapath};

  // Loop 2400 of the current line (qryDetail), with its drug loop 2410 and, in a secondary file,
  // the line adjudication loop 2430 (Loop2400Inst.cpp). TypeofBill: the claim's type of bill as
  // recorded (MWUBF); a bill type starting "21" sends HIPPS rates. In bundle mode (BundleCode)
  // the one line carries the bundle code and the claim's charge; an empty qryDetail (a claim
  // without lines, which fails the build) writes nothing.
  virtual void BuildLoop2400(const std::string& clmSeq, const std::string& TypeofBill, int lnCount,
                             bool Diagnostic);
  // Loop 2430, the primary payer's adjudication of the current line, in secondary files only
  // (Loop2430.cpp). revenueCode: the revenue code the line's SV2 carries, which SVD04 repeats so
  // that the adjudication names the line billed. Returns the line's procedure code as the other
  // payer's "Procedure Code Set" picks it (not cut).
  virtual std::string BuildLoop2430(const std::string& revenueCode, bool Diagnostic);

  // The total of the service lines BuildLoop2400 writes for the current claim (CLM02): the sum
  // of their SV203 charges as written (unsigned, to the cent) over the lines OpenServiceLines
  // selects (qryDetail, which the line loop then reads from its first line), or in bundle mode
  // the bundle line's charge (BundleCharge).
  db::Currency WrittenLinesTotal();
  // The charge of a bundle line: the claim's total charge over every line the file's payer is
  // responsible for, the lines of the bundle code included (as stored, before it is written).
  db::Currency BundleCharge(const std::string& clmSeq);

 protected:
  void WriteClaimLoop(const ClaimStep& claim) override;
  void WriteClaimProviderLoops(const ClaimStep& claim) override;
  void WriteCrossoverPayerLoops(const ClaimStep&) override {}
  void WriteServiceLine(const ClaimStep& claim, int lineNumber) override;

 private:
  // The steps of one service line (Loop2400Inst.cpp).
  friend class InstitutionalServiceLine;

  // Loop 2300 (Loop2300Inst.cpp): what its steps share for one claim, and the steps in the
  // order in which they write.
  struct Claim2300 {
    bool Diagnostic = false;
    bool secondary = false;
    bool inpatient = false;      // the claim option "Claim Type" is "InPatient"
    std::string chart;           // "Chart Number"
    std::string caseNumber;      // "Case Number" as text
    std::string claimNumber;     // "Claim Number" as text
    std::string chartAndCase;    // "Chart Number: " + chart + " Case Number: " + case
    std::string frequency;       // CLM05-3
    db::Date fromDate;           // the statement period's first day
    std::string descriptions;    // the diagnosis description list (Claims "DiagnosisCodes")
  };
  void Write2300Claim(Claim2300& c);             // totals, place of service, type of bill, CLM
  void Write2300Dates(Claim2300& c);             // DTP 096, 434, 435
  void Write2300ClaimCode(const Claim2300& c);   // CL1
  void Write2300Contract(const Claim2300& c);    // PWK, CN1
  void Write2300References(const Claim2300& c);  // REF
  void Write2300Notes(const Claim2300& c);       // K3, NTE, CRC
  void Write2300Diagnoses(Claim2300& c);         // HI of the diagnoses and the DRG, DiagnosisCodes
  void Write2300Procedures(const Claim2300& c);  // HI of the principal and other procedures
  void Write2300UBCodes(const Claim2300& c);     // HI of occurrence spans, occurrences, values, conditions
};

extern Tfrm837i* frm837i;
