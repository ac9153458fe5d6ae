#pragma once
// The 837P claim builder: builds professional claim files (005010X222A1). Never shown.
// Created once at start-up and kept until the program ends. What it shares with the 837I
// builder lives in ClaimBuilder; here are its loop writers and the conditions under which the
// interchange writer calls those whose arguments are its own.
#include <string>

#include "claims/ClaimBuilder.h"

// The loop writers are virtual so that a test can watch the order in which they are called.
class Tfrm837p : public ClaimBuilder {
 public:
  Tfrm837p();

  // Verification report: shows the EMC verification report of the last build, after the
  // printer set-up dialog when the claim option cbPrinterPrompt is checked. With fileClaims (the
  // claims of the file the report is to show) the report is shown only of the rows of that file
  // (TfrmReports::ShowEMCReport).
  void PrintEMCProf(const emc::FileClaims* fileClaims = nullptr);

  // Loop 2010AA, the billing provider, once per group: positions the provider rule
  // (qryEDI_ID_prv), for group billing (its "Provider Claim Type" 2) the practice rule
  // (qryEDI_ID_pra), the provider (qryMWPHY) and the class (qryProviderClass), and appends the
  // group's Providers row (BatchID = FileID, the control number).
  void Build2010AA(const std::string& FileID, bool Diagnostic) override;
  void Build2010AB(bool Diagnostic) override;
  // Relationship: the claim's InsuredRelationshipCode.
  void Build2010BA(bool Diagnostic, const std::string& Relationship) override;
  void Build2010BB(bool Diagnostic, const std::string& tmpPayerID) override;
  void Build2000CPat(bool Diagnostic) override;
  void Build2010CA(bool Diagnostic) override;
  // Loop 2300; positions qryPlaceOfService on the claim's place of service.
  virtual void Build2300(bool Diagnostic, const std::string& clmSeq, const std::string& tmpPayerID);
  virtual void Build2310A(bool Diagnostic);
  virtual void Build2310B(const std::string& tmpPayerID, bool Diagnostic);
  virtual void Build2310C(const std::string& Facility, bool Diagnostic);
  virtual void Build2310D(const std::string& ProviderType, const std::string& ProviderCode, bool Diagnostic);
  virtual void Build2310E();
  virtual void Build2310F();

  // Loop 2310D: the supervising provider's EDI identifier rule (MWEDI_ID by :rid), closed after
  // each use.
  db::Query qryEDI_ID_SUP{&connDatapath};

  // Loop 2330D, the rendering provider's identifiers at the other payer (Loop2320.cpp), from the
  // provider's EDI identifier rule for the second carrier (qryEDI_ID_prv2, MWEDI_ID by :rid).
  virtual void Build2330D(const std::string& clmSeq);
  db::Query qryEDI_ID_prv2{&connDatapath};
  virtual void BuildLoop2400(const std::string& clmSeq, int lnCount, bool Diagnostic);

  // The total of the service lines BuildLoop2400 writes for the current claim (CLM02): the sum
  // of their SV102 charges as written (unsigned, to the cent), over the claim's lines in
  // qryDetail, which the line loop then reads from its first line.
  db::Currency WrittenLinesTotal();

  // Service lines (Loop2400Prof*.cpp; the diagnosis pointers are ClaimBuilder's).
  // Loop 2420E, the ordering provider: the referring provider strProvider (MWRPH "Code").
  void Build2420E(const std::string& strProvider, bool Diagnostic);
  // Loop 2430, the primary payer's adjudication of the current line, in secondary files only.
  // Returns the line's procedure code as the other payer's "Procedure Code Set" chooses it (not
  // cut), which the rest of the line uses.
  virtual std::string BuildLoop2430(bool Diagnostic);

  // Loop 2300: the claim's lines whose procedure starts with 01961 (:clm), for the anesthesia
  // procedure of one payer.
  db::Query qryTrnByProc{&connDatapath};

  // Loop 2010BA: the case's employer (MWADD, :cod), the subscriber of workers' compensation
  // claims.
  db::Query qryEmployer{&connDatapath};

 protected:
  void WriteClaimLoop(const ClaimStep& claim) override;
  void WriteClaimProviderLoops(const ClaimStep& claim) override;
  void WriteCrossoverPayerLoops(const ClaimStep& claim) override;
  void WriteServiceLine(const ClaimStep& claim, int lineNumber) override;

 private:
  // The steps of one service line (Loop2400Prof*.cpp).
  friend class ProfessionalServiceLine;

  // Loop 2300 (Loop2300Prof*.cpp): what its steps share for one claim, and the steps in the
  // order in which they write.
  struct Claim2300 {
    bool Diagnostic = false;
    bool secondary = false;
    std::string payerID;
    std::string claimNumber;     // "Claim Number" as text
    std::string claimID;         // CLM01: "Chart Number" + "-" + "Claim Number"
    std::string chartAndCase;    // "Chart: " + chart + " Case: " + case, how case errors begin
    std::string placeOfService;  // the claim's first place of service, "" when none
    db::Date FDOS;               // first date of service of the billed payer's lines
    std::string descriptions;    // the diagnosis description list (Claims "DiagnosisCodes")
  };
  void Write2300Claim(Claim2300& c);        // totals, place of service, CLM
  void Write2300Dates(const Claim2300& c);  // the DTP dates
  void Write2300Paperwork(const Claim2300& c);
  void Write2300References(const Claim2300& c);
  void Write2300ConditionInfo(Claim2300& c);  // NTE, CR1, CR2, CRC
  void Write2300Diagnoses(Claim2300& c);      // HI of the diagnoses, DiagnosisCodes
  void Write2300Procedures(const Claim2300& c);  // HI of the anesthesia procedure and conditions
};

extern Tfrm837p* frm837p;
