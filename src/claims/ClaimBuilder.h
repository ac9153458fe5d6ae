#pragma once
// What the 837P builder (Tfrm837p) and the 837I builder (Tfrm837i) share: their data
// components, the build driver BuildAnsiFile, the interchange writer Write837, the EMC work-table
// rows of each claim and the build's error list. Where the two claim forms differ the code asks
// Professional(); the loop writers, which each form writes its own way, are the virtual methods
// the twins implement.
//
// For the loop writers, while Write837 calls them:
// - current rows: qryEDIReceiver the current EDI receiver (gReceiverCode); qryReceivers the
//   receiver whose transaction set is written; qryBillingProvider the billing-provider group;
//   qryMWINS the group's carrier; qryClaim the claim (result names of the claim statement);
//   qryDetail the claim's service lines, open from the claim's start, on the current line in
//   BuildLoop2400; qryPractice the practice (MWPRA); tblEMCProviders the group's Providers row
//   (appended by Build2010AA); the claim's Claims row gathers its columns (SetClaimsColumns) and
//   is written when the claim is done; qryCustomData (837P, with the ambulance or anesthesia
//   option) and qryUBF (837I) the claim's case rows; qryUBDefaults (837I).
// - Build2010AA leaves qryEDI_ID_prv, qryEDI_ID_pra (group billing), qryMWPHY and
//   qryProviderClass positioned for the rest of the group.
// - segments: txtOutput.Write(SegXXX(...)); comment lines of the diagnostic listing:
//   txtOutput.WriteLine("    ...") when Diagnostic; the loop label: X12Writer().LoopLabel.
// - errors: AddError(message) appends it and a line feed to errString and sets tErrFound.
// - helpers: Text(dataset, field) and Bool(dataset, field) read a field ("" / false for a closed
//   dataset or no row); InCodeList(list, value); ClaimPlaceOfService(); Options() (frm837).
#include <cstdint>
#include <deque>
#include <optional>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "claims/BuildSelection.h"
#include "claims/ClaimFile.h"
#include "claims/ClaimValueRules.h"
#include "claims/EmcTables.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

class Tfrm837;
class TfrmPracticeManagement;

// The facts that tell the two builders apart where their code is shared.
struct ClaimBuilderKind {
  claimrules::ClaimForm form;
  const char* implementationGuide;  // GS08 and ST03
  int controlNumberBase;            // 600000000 (837P) or 700000000 (837I)
  const char* progressCaption;      // the Progress window's caption line
  const char* primaryCaption;       // appended for primary claims
  const char* secondaryCaption;     // appended for secondary claims
};

class ClaimBuilder {
 public:
  explicit ClaimBuilder(const ClaimBuilderKind& kind);
  virtual ~ClaimBuilder();
  ClaimBuilder(const ClaimBuilder&) = delete;
  ClaimBuilder& operator=(const ClaimBuilder&) = delete;

  bool Professional() const { return kind_.form == claimrules::ClaimForm::Professional837P; }
  claimrules::ClaimForm Form() const { return kind_.form; }

  // Connections: the practice database (gDataPath) and the practice tables folder.
  db::Connection connDatapath;
  db::Connection connVelkar;

  // Statements on connDatapath. The mmo* lines hold the fixed texts the builds copy.
  db::Query qryEDIReceiver;
  db::SqlLines mmoReceivers;
  db::Query qryReceivers;
  db::SqlLines mmoBillingProvider, mmoBillingProvider2;
  // The billing-provider groups of a receiver, read forward one at a time as they are written.
  db::Query qryBillingProvider;
  db::SqlLines mmoClaim, mmoClaim2;
  // The claims of one group, read forward one at a time as they are written.
  db::Query qryClaim;
  // How many claims qryClaim selects (the same statement counted), for the progress bar.
  db::Query qryClaimCount;
  db::Query qryMWINS;
  db::Query qryPractice;
  db::Query qryDetail;
  db::Query qryBadInsured1, qryBadInsured2;
  db::Query qryCustomData;
  db::Query qryUBF;
  db::Query qryUBDefaults;
  db::SqlLines mmoDiagnosisCodes;
  db::Query qryDiagnosis;
  db::Query qryPlaceOfService;
  db::Query qryEDI_ID_prv, qryEDI_ID_pra;
  db::Query qryMWPHY;
  db::Query qryProviderClass;
  db::Query qryOtherInsurance;
  db::Query updtNullFacility;

  // Provider loops of the claim (2310) and of the service line (2420B, 2420E): the referring
  // provider (MWRPH; its first statement line picks MWRPH or MWPHY and is set before each use),
  // its EDI identifier rule (MWEDI_ID by :rid) and the facility (MWADD); the facility's rule is
  // qryEDI_ID_fac below.
  db::Query qryRefProv;
  db::Query qryEDI_ID_ref;
  db::Query qryFacility;
  // Service line loop (2400): the EDI notes (MWTNT) of the claim's lines (:claim), read once a
  // claim (ForEachLineNote).
  db::Query qryTrnEDINotes;

  // Loop 2300 of both builders (Loop2300Prof*.cpp, DiagnosisCodes.cpp, and the 837I claim loop):
  // the claim's totals over the billed payer's lines ("TotalAmt", 837P also "FDOS"), the first
  // and last dates of service of every charge line ("FDOS", "LDOS"), and the facility's EDI
  // identifier rule (MWEDI_ID by :rid; also read by the facility loops and the service lines).
  db::Query qryClaimTotal{&connDatapath};
  db::Query qryFirstLastDOS{&connDatapath};
  db::Query qryEDI_ID_fac{&connDatapath};

  // Loop 2430 of both builders (Loop2430.cpp), the primary payer's adjudication of a line of a
  // secondary claim: the adjustment groups of the claim's charges (MWERT by :chart, :claim) and
  // the claim's primary payment dates (:cla).
  db::Query qryMWERT{&connDatapath};
  db::Query qryAdjDate{&connDatapath};

  // Loops 2010AA to 2010CA (Loop2010*.cpp): the billing service's pay-to address (MWBSP, first
  // row), read once a build so that an address changed between builds is sent.
  db::Query qryMWBSP{&connDatapath};
  void OpenPayToAddress();

  // The EMC work tables and their statements, on connVelkar.
  db::Query mkEMCTables;
  db::Query updtClaimNullFacility;
  db::Table tblEMCProviders, tblEMCClaims, tblEMCTransactions;

  // Batch index: the BatchIndex table's creation script and insert statement, on connVelkar.
  // batchindex::AddBatchIndex (claims/BatchIndex.h) fills their lines and runs them.
  db::Query mkBatchTable{&connVelkar};
  db::Query addBatchIndex{&connVelkar};

  // The build's error list: each message followed by a line feed, in the order found.
  std::string errString;
  bool tErrFound = false;    // some step appended to errString: the build fails
  bool gErrFound = false;    // the last build failed; its errors lead the Information window
  bool dErrFound = false;    // a claim's payer leaves the ICD version open
  bool lDiagnostic = false;  // the build writes the readable listing
  bool Diagnostic2 = false;  // set by the caller: the 837P listing shows the selection statements
  // Called inside a build's work-row transaction once the build has written its rows, before
  // they are kept (a file was built) or dropped (no file): the rows as the build wrote them,
  // read on workTables. Unset: nothing is called.
  std::function<void(db::Connection& workTables)> WorkRowsWritten;
  // The claims of the file the last build returned, as the build recorded them in its work-table
  // rows (empty when it returned none): the claims the file's send marks as billed, whatever
  // another workstation's build has put into the work tables since.
  emc::FileClaims FileClaims;
  bool ICD10 = false;        // the claim loop's code set of the current claim
  ClaimFile txtOutput;       // the claim file being written

  // Copies the receiver statement into qryReceivers and sets its :prog to the running
  // program's upper-case file name. The constructor calls it.
  void FormCreate();

  // Builds one claim file of the claims the filters select (FiltersArray: chart, claim,
  // provider, billing code and creation date ranges and the batch number, 11 texts; any other
  // length: no filters). CHReceiver is the clearinghouse partner, ClmSeq "P" primary or "S"
  // secondary claims, Rebuild (837P) drops the "waiting to be sent" condition, Diagnostic
  // writes the readable listing. Returns the file's path in gWorkDir, or "" when the build
  // failed: then gErrFound is set and the errors lead the Information window. A filter the
  // statements cannot compare is shown to the clerk (ui::ShowMessage) and nothing is built
  // ("" with gErrFound clear). Database failures before the file is written reach the caller.
  std::string BuildAnsiFile(const std::vector<std::string>& FiltersArray, const std::string& CHReceiver,
                            const std::string& ClmSeq, bool Rebuild, bool Diagnostic);

  // Writes the interchange of the prepared selection; the file's path, or "" when an error was
  // recorded (the file is then deleted). Failures while writing are recorded, not thrown.
  std::string Write837(bool Diagnostic, const std::string& ClmSeq);

  // Records an error of the build: the message and a line feed, and tErrFound.
  void AddError(const std::string& message);

  // Gives the current claim's Claims work-table row these text columns (a later value of a
  // column replaces an earlier one). The row is written once, complete, when the claim is done.
  void SetClaimsColumns(const std::vector<std::pair<std::string, std::string>>& columns);

  // The claim's place of service: "Place Of Service" of qryPlaceOfService's current row, ""
  // when it is not open or found no charge.
  std::string ClaimPlaceOfService() const;

  // Service lines of both builders (Loop2400Shared.cpp). The diagnosis pointers of the current
  // line (qryDetail) against the claim's ICD-10 ("D0Code1" to "D0Code12") or ICD-9 ("D9Code1" to
  // "D9Code12") codes of qryDiagnosis, such as "1:3:4"; "" when no flagged slot has a code.
  std::string GetPointers10();
  std::string GetPointers9();

  // Loop writers with the same arguments in both builders, called by Write837.
  virtual void Build2010AA(const std::string& FileID, bool Diagnostic) = 0;
  virtual void Build2010AB(bool Diagnostic) = 0;
  virtual void Build2010BA(bool Diagnostic, const std::string& Relationship) = 0;
  virtual void Build2010BB(bool Diagnostic, const std::string& tmpPayerID) = 0;
  virtual void Build2000CPat(bool Diagnostic) = 0;
  virtual void Build2010CA(bool Diagnostic) = 0;
  // Other-subscriber loops of secondary and crossover claims (Loop2320.cpp), the same in both
  // builders but where Professional() says otherwise. clmSeq "S": the other payer is the
  // claim's first carrier and 2320 sends its recorded adjudication (MWERC, MWPAX); "P": the
  // second carrier of a crossover claim. Build2320 opens qryOtherInsurance on the other payer
  // (read by the later loops of the claim) or, when the carrier is missing, records an error
  // naming the claim and writes nothing; 2330A and 2330B (and the 837P's 2330D) are written
  // only after their 2320. An other subscriber missing from MWPAT is recorded the same way.
  virtual void Build2320(const std::string& clmSeq);
  virtual void Build2330A(const std::string& clmSeq);
  virtual void Build2330B(const std::string& clmSeq);
  // The SBR and OI segments of loop 2320.
  std::string BuildSBR2(const std::string& clmSeq);
  std::string BuildOI();
  // Loop 2330A: the other subscriber (MWPAT by :chart).
  db::Query qryOtherSubscriber{&connDatapath};
  // The first payer's insurance payments applied to the charges of a claim (:cla) and the
  // takebacks of those payments: each application (the charge's entry number, the amount).
  // Loop 2320 sends their total, loop 2430 each line's.
  db::Query qryPrimaryPayments{&connDatapath};
  // What the first payer paid in the end on each charge of a claim, by the charge's entry number,
  // added up as money; stored as the practice keeps them (an application negative, a takeback
  // positive). Read once a claim (Loop2430.cpp).
  const std::map<int64_t, db::Currency>& PrimaryPayments(int64_t claimNumber);

 protected:
  // The claim being written, for the steps whose loop writers differ between the builders.
  struct ClaimStep {
    bool Diagnostic = false;
    std::string ClmSeq;
    std::string PayerID;
    std::string TypeOfBill;  // 837I
  };
  // Loop 2300.
  virtual void WriteClaimLoop(const ClaimStep& claim) = 0;
  // Loops 2310A to 2310F, each under its builder's condition.
  virtual void WriteClaimProviderLoops(const ClaimStep& claim) = 0;
  // Loops after 2330B of a primary crossover claim (837P: 2330D).
  virtual void WriteCrossoverPayerLoops(const ClaimStep& claim) = 0;
  // One service line (loop 2400 and its sub-loops) with its line number.
  virtual void WriteServiceLine(const ClaimStep& claim, int lineNumber) = 0;

  // True when Build2320 found the claim's other payer (qryOtherInsurance holds its row).
  bool OtherPayerFound() const;

  // Service lines (loop 2400). Closes `lines` and opens it on the current claim's (qryClaim)
  // charge lines that the file's payer is responsible for (ClmSeq "P" policy 1, "S" policy 2),
  // less the lines of a default bundle code, in Entry Number order: exactly the lines the line
  // loops are called for (the 837I's bundle line stands on the first). The claim's lines are
  // read once, into qryDetail at the claim's start: the claim total of both builders
  // (WrittenLinesTotal, CLM02) and the line loops read the same rows, so the claim charge always
  // covers the lines written.
  void OpenServiceLines(db::Query& lines, const std::string& ClmSeq);
  // Sets lines (closed) to read those lines of the claim numbered claim.
  void SetServiceLines(db::Query& lines, const std::string& ClmSeq, int64_t claim);
  // The claim loop's totals of the payer's lines of a claim (:cla): "totalamt", "totalAllowed"
  // and, for the 837P, the first date of service "FDOS".
  std::string ClaimTotalStatement(bool secondary) const;
  // The reads of a claim's rows that its writing opens by its number, chart and case (its
  // service lines, their notes, its diagnoses, place of service, totals, dates of service and
  // the case's UB-04 data), each with the statement and values the writing uses. On the database
  // server they are sent ahead for the claim that comes next, so the server reads its rows while
  // the workstation writes the claim before it; in the files nothing is sent.
  struct ClaimKey {
    int64_t claim = 0;
    std::string chart;  // without trailing blanks
    int64_t caseNumber = 0;
    // The other payer's carrier and the chart of its subscriber (Build2330A's), as the claim's
    // row gives them for the claims of ClmSeq; empty when the row does not give them.
    std::string otherCarrier, otherSubscriber;
    std::string referring;  // the referring provider's code
  };
  // The key of a claim whose fields field gives (nullopt: not known), for the claims of ClmSeq.
  static std::optional<ClaimKey> KeyOf(const std::function<std::optional<db::Value>(const char*)>& field,
                                       const std::string& ClmSeq);
  // The 837I's first and last dates of service of a claim (qryStatementDates); none in the 837P.
  virtual db::Query* StatementDates() { return nullptr; }
  void SendClaimReadsAhead(const ClaimKey& key, const std::string& ClmSeq);
  std::deque<db::Query> readsAhead_;  // the queries that send them
  // The key of the claim qryClaim reads next, where it holds that row already.
  std::optional<ClaimKey> NextClaimKey(const std::string& ClmSeq) const;
  // Sets qryUBF's statement values to a case's (closed or not).
  static void SetCaseUBData(db::Query& ub, const std::string& chart, int64_t caseNumber);
  // The claim sequence of the file Write837 is writing ("P" or "S").
  std::string writingClmSeq_;

  // Helpers of the loop writers of both builders.
  // The text of a field without trailing blanks; "" for a closed dataset or no row.
  static std::string Text(const db::DataSet& data, std::string_view field);
  static bool Bool(const db::DataSet& data, std::string_view field);
  // The practice database module, which finds the EDI identifier rules (throws when it has not
  // been created).
  static TfrmPracticeManagement& PracticeModule();
  // The text of an EDI identifier rule statement (MWEDI_ID by "ID" = :rid), and opening one on
  // the rule id (-1 finds no row); a rule query still open on that rule from earlier in the
  // build is kept as it is.
  static std::vector<std::string> RuleStatement();
  void OpenRule(db::Query& rule, int id);
  // The EDI identifier rule (its "ID", -1 for none) of a provider, the practice, a facility or a
  // referring provider for a carrier, as the practice database module finds it; found once a
  // build for each party and carrier.
  int ProviderRuleId(const std::string& provider, const std::string& carrier, const std::string& carrierClass,
                     const std::string& facility);
  int PracticeRuleId(const std::string& provider, const std::string& providerClass, const std::string& carrier,
                     const std::string& carrierClass, const std::string& facility);
  int FacilityRuleId(const std::string& facility, const std::string& carrier, const std::string& carrierClass);
  int ReferringRuleId(const std::string& referring, const std::string& carrier, const std::string& carrierClass);
  // The rule of the referring provider for the group's carrier, where this build has looked it
  // up already; nullopt otherwise.
  std::optional<int> KnownReferringRuleId(const std::string& referring) const;
  // Opens an address query (MWADD by :cod) on an address code, unless it is still open on it
  // from earlier in the build.
  void OpenAddress(db::Query& address, const std::string& code);
  // True when ";" + value + ";" occurs in the code list text (an empty value never matches).
  static bool InCodeList(std::string_view list, const std::string& value);
  // Opens qryEDI_ID_prv on the group provider's rule, qryEDI_ID_pra on the practice's rule.
  void OpenProviderRule();
  void OpenPracticeRule();
  // Opens qryMWPHY on the group's provider.
  void OpenGroupProvider();
  // The group's provider class name (qryProviderClass), "" when the class or its name is empty.
  std::string GroupClassName();
  // Opens qryPlaceOfService on the current claim.
  void OpenPlaceOfService();
  // Open qryCustomData (MWCCD) and qryUBF (MWUBF) on the current claim's case.
  void OpenCaseCustomData();
  void OpenCaseUBData();
  // Appends and posts the group's Providers row and leaves it current.
  void AppendProvidersRow(const std::string& FileID, const std::string& providerName,
                          const std::string& groupNPI, const std::string& npi);
  // The Claim Options window; throws std::runtime_error when it is not created.
  static Tfrm837& Options();

  // Service lines of both builders (Loop2400Shared.cpp), on the current line (qryDetail).
  // Appends and posts the line's Transactions work-table row: entry number, dates and place of
  // service from the line, the claim number from qryClaim, the other columns as given.
  void AppendTransactionsRow(const std::string& procedureCode, const std::string& modifiers, double units,
                             const std::string& pointers, db::Currency amount);
  // Calls each with the dataset on each EDI note (MWTNT) of the current line (qryDetail) whose
  // "Note Type" is noteType, in the order the notes were entered, until each returns false. The
  // notes of all the claim's lines are read at the first call for the claim.
  void ForEachLineNote(const std::string& noteType, const std::function<bool(const db::DataSet& note)>& each);
  // PWK for each paperwork note ("PWK") with a report type, a transmission code of AA, BM, EL, EM,
  // FT or FX and a control number.
  void WriteLinePaperwork();
  // The segments of the drug loop 2410: LIN of the NDC, CTP of the unit count and unit, and
  // REF*XZ of the line's "NDCPrescriptionNumber" when it has one.
  void WriteDrugSegments(const std::string& ndc, const std::string& unitCount, const std::string& unit);
  // The default bundle code under which the 837I sends a primary claim of the current group as
  // one line (the Medicare code for a "Medicare Part A" carrier, the Medicaid code for a
  // "Medicaid" one); "" when the claim's lines go out one by one, and always in the 837P.
  std::string BundleCode(const std::string& ClmSeq);

  // Loop 2430 of the current line of a secondary claim (Loop2430.cpp): SVD with SVD04 as given,
  // one CAS per recorded adjustment group, DTP*573, and the check that the charge equals the
  // paid amount plus the adjustments. Returns the line's procedure code as the other payer's
  // "Procedure Code Set" picks it (not cut), which the rest of the line uses.
  std::string WriteLineAdjudication(const std::string& SVD04);
  // The statements of loop 2430 (qryPrimaryPayments, qryMWERT, qryAdjDate), given
  // their text once by the constructor.
  void PrepareLineAdjudication();

  // Claim loop 2300 of both builders (Loop2300Shared.cpp), on the current claim (qryClaim).
  // REF*G1, the prior authorization: the billed policy's treatment authorization
  // ("Treatment_Authorization_63a", secondary claims "..._63b"), else "Prior Authorization No";
  // nothing when both are empty.
  void WritePriorAuthorizationRef(bool secondary, bool Diagnostic);
  // REF*D9, always: the claim number, with the unique practice ID in front for the listed
  // CAREVU and AVAILITY submitter accounts.
  void WriteClaimIdentifierRef(const std::string& claimNumber, bool Diagnostic);
  // Records that a replacement or void claim (its frequency code) names no original claim
  // reference of the payer, and where the clerk enters it.
  void AddMissingOriginalReference(const std::string& claimNumber, const std::string& frequency,
                                   const std::string& where);
  // HI*BG, the condition codes of the case's UB-04 data (qryUBF, open on the claim's case):
  // "Condition_Code18" to "Condition_Code28" when the first is not empty.
  void WriteUBConditionCodes(bool Diagnostic);

  // Claim provider loops 2310A-2310F (Loop2310Shared.cpp).
  // Opens qryRefProv on the provider code in table "MWRPH" (referring providers) or "MWPHY"
  // (the practice's providers), set as the statement's first line; true when a row is found.
  bool OpenRefProv(const std::string& table, const std::string& code);
  // Opens rule (an MWEDI_ID statement by :rid) on the rule GetEDI_ID_ref, or GetEDI_ID_prv with
  // the group's facility, chooses for code and the group's carrier and insurance class.
  void OpenReferringRuleOf(db::Query& rule, const std::string& code);
  void OpenProviderRuleOf(db::Query& rule, const std::string& code);
  // REF segments of the rule's first `pairs` legacy identifiers ("Legacy n") whose upper-cased
  // qualifier ("Legacy Qualifier n") is not empty and occurs in allowed.
  void WriteRuleLegacyIds(const db::DataSet& rule, int pairs, const std::string& allowed);
  // The service facility (837P loop 2310C, 837I loop 2310E) of a facility code (MWADD).
  void WriteServiceFacility(const std::string& Facility, bool Diagnostic);
  // Records message unless the error text already holds it (a facility's fault once a build).
  void AddErrorOnce(const std::string& message);
  // Gives the group's Providers work-table row a text column; the row is written only when the
  // value differs from the one it holds.
  void SetProvidersColumn(const std::string& column, const std::string& value);

  // The sum of the charges of the claim's service lines (qryDetail, opened on the current claim
  // when it is not open) as the line loops write them (unsigned, to the cent).
  db::Currency ServiceLinesCharge();

 private:
  struct Writer;
  void PrepareReceivers(const std::string& CHReceiver);
  void PrepareSelections(const ClaimFilters& filters, const std::string& ClmSeq, bool Rebuild);
  void WriteInterchange(Writer& w);
  void WriteTransactionSet(Writer& w);
  void WriteGroup(Writer& w);
  void WriteClaim(Writer& w);
  void StartClaimsRow(const Writer& w);
  void SetClaimsValue(const std::string& column, db::Value value);
  void PostClaimsRow();
  void WriteOtherSubscriberLoops(const ClaimStep& claim);
  void WriteServiceLines(const ClaimStep& claim);
  void ListBadSubscribers(const Writer& w);
  std::string ClaimFilePath(Writer& w);

  // True when lookup is still open on key from earlier in this build: it is then put back on its
  // first row and need not be read again. Otherwise notes key as the one the caller opens it on.
  bool Reuse(db::Query& lookup, const std::string& key);
  int RuleId(const std::string& key, const std::function<int()>& find);

  ClaimBuilderKind kind_;
  ClaimFilters filters_;

  // What one build looks up again and again for a handful of keys, kept from its start to its
  // end: the next build reads rules, providers and addresses afresh.
  struct BuildLookups {
    std::map<std::string, int> ruleIds;             // by the kind of party and the look-up's inputs
    std::map<const db::Query*, std::string> openOn;  // the key a look-up query was last opened on
  };
  BuildLookups lookups_;
  // The current claim's Claims row, column by column in the order first given.
  std::vector<std::pair<std::string, db::Value>> claimsRow_;
  // The group's Providers row: its "ID" and the text columns it was given.
  int64_t providersRowId_ = 0;
  std::map<std::string, std::string> providersRow_;
  // The claim whose line notes qryTrnEDINotes holds; -1 when none.
  int64_t notesClaim_ = -1;
  // The claim whose first-payer payments primaryPayments_ holds; -1 when none.
  int64_t primaryPaymentsClaim_ = -1;
  std::map<int64_t, db::Currency> primaryPayments_;
  // One adjustment group of the first payer's adjudication, of a charge (an MWERT row) or of the
  // claim (a numbered group of the MWERC row): the group code and each reason given, with its
  // amount and units (read only where the group's first reason and its own are given).
  struct AdjustmentGroup {
    std::string group;
    std::string reasons[6];
    db::Currency amounts[6];
    double units[6] = {};
  };
  // The group whose columns are named "Group Code", "Reason Code 1", "Amount 1", "Units 1", ...
  // in the row (number 0: a charge's), or "1 Group Code", "1 Reason Code 1", ... for the claim's
  // group number 1 to claimsql::kClaimAdjustmentGroups.
  static AdjustmentGroup ReadAdjustmentGroup(const db::DataSet& row, int number);
  // The amounts the groups' CAS segments carry.
  static db::Currency AdjustedTotal(const std::vector<AdjustmentGroup>& groups);
  // One CAS per group whose first reason is given: the group code, then each reason given with
  // its amount and its units (left out when zero).
  void WriteAdjustmentGroups(const std::vector<AdjustmentGroup>& groups);
  // The claim-level groups of the claim's remittance row (qryClaim's "1 Group Code" to
  // "6 Group Code" and their reasons), in group order; a group without a group code is absent.
  std::vector<AdjustmentGroup> ClaimAdjustments() const;
  // The adjustment groups of each charge of a claim, by entry number, in the order recorded:
  // read once a claim (Loop2430.cpp).
  const std::vector<AdjustmentGroup>& LineAdjustments(int64_t claimNumber, const std::string& chart, int64_t entry);
  int64_t adjustmentsClaim_ = -1;  // the claim (and chart) adjustments_ holds; -1 when none
  std::string adjustmentsChart_;
  std::map<int64_t, std::vector<AdjustmentGroup>> adjustments_;
};
