#pragma once
// The review and posting of one EOB into the practice ledger.
// Created once at start-up, after the 835 viewer, and kept until the program ends.
//
// The window owns the data components that the review, posting, recording and the posting
// reports share: the connection to the EOB's working folder, the connection to the practice
// database, the working tables of the EOB and the Medisoft statements.
#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Form.h"
#include "platform/ui/LayoutGrid.h"

namespace posting {
class Journal;
}

// Which claims of the EOB a print covers: those whose column `field` equals `value` (or differs
// from it with notEqual). The value is bound as a parameter, so any text of the claim (an
// apostrophe in a patient control number) selects exactly that claim. No field: every claim.
struct ClaimFilter {
  std::string field;
  bool notEqual = false;
  db::Value value;
};

class Tfrm835Autopost : public ui::Form {
  Q_OBJECT

 public:
  explicit Tfrm835Autopost(QWidget* parent = nullptr);

  // The working folder of the EOB under review (the ERA folder's "Post/" until one is
  // chosen) and the practice data dictionary; the 835 viewer points both when it opens.
  db::Connection connAutopostDir;
  db::Connection conn835APMedisoft;

  // ---- The EOB's working tables (on connAutopostDir), each on its own index ----
  // tblERA1000 the header; tblERA2100 the claims (ID2100); tblERA2110 the service lines,
  // tblERA2100CAS the claim-level adjustments, tblERA2110CAS the line adjustments and tblERALQ
  // the remarks (ID2100;ID2110); tblERAADJCODES and tblADJCodes the EOB's adjustment code
  // mappings (InsuranceCode;GroupCode;ReasonCode), tblERAREMCODES its remark code mappings
  // (InsuranceCode;Qualifier;RemarkCode). tblADJCodes is never linked: the adjustment code
  // review walks every mapping through it. tblERA2110_MID is a second view of the service
  // lines, for the lines of one claim that share a procedure and date.
  db::Table tblERA1000, tblERA2100, tblERA2110, tblERA2100CAS, tblERA2110CAS, tblERALQ, tblERAADJCODES,
      tblADJCodes, tblERAREMCODES, tblERA2110_MID;

  // ---- Medisoft (on conn835APMedisoft) ----
  // tblMWTRN: the practice's transactions by "Entry Number", following the current service
  // line: it holds the charge whose "Entry Number" is the line's Charge_EntryNumber (nothing
  // when no transaction has it).
  // tblMWINS: the EOB's carrier; it follows the header's InsuranceCode whenever both are open.
  db::Table tblMWTRN, tblMWINS;

  // ---- The posting set-up rows (on the 835 viewer's practice tables folder) ----
  // tblInsuranceCodes: the carriers' posting policy, by InsuranceCode; tblPayerIDs the
  // remembered payer identities.
  db::Table tblInsuranceCodes, tblPayerIDs;

  // The posting set-up rows the ERA options edit, on the viewer's practice tables folder
  // (frm835View->connVelkar): the carriers' posting policy in InsuranceCode order, and the
  // carriers' adjustment mappings in InsuranceCode, GroupCode, ReasonCode order. The ERA
  // options open them when they show.
  db::Table tblInsuranceCodesSetup;
  db::Table tblAPADJSSetup;
  // The practice's active adjustment codes, which a mapping may post (on conn835APMedisoft):
  // "Code 1", Description and Type of the MWPRO rows of type 'P' (deductible), 'T'
  // (adjustment) or 'U' (withhold) that are not marked Inactive, in "Code 1" order.
  db::Query qryAllTypesSetup;

  // ---- The review's statements on the practice database ----
  // qryAccount: the patient of :chart. qryEntryNumber: the charges of :chart on the date :dat
  // whose procedure code begins with :proc (its first five characters); qryEntryNumberMod1 the
  // same with "Modifier 1" = :Mod1, qryEntryNumberMod2 also with "Modifier 2" = :Mod2.
  // qryInsPayerIds: the payer IDs of the three carriers of the claim :cla (inspayer1..3).
  // updtCrossover: "Policy #2 Crossover Claim" := :stat on the case of the claim :cla of :chart.
  // qryCaseDetails: "Print Patient Statements" and "Insurance Carrier #2" of the case :cas.
  // qryPayDet: the transactions applied to the charge :chg by the payer :wp with the amount
  // :amt (as stored: negative for a payment); qryAdjDet the same that are no payments.
  db::Query qryAccount, qryEntryNumber, qryEntryNumberMod1, qryEntryNumberMod2, qryInsPayerIds, updtCrossover,
      qryCaseDetails, qryPayDet, qryAdjDet;
  // The adjustment code review's statements on the working folder: the EOB's carrier code
  // into every adjustment mapping (:ins) and into every remark mapping (:ins).
  db::Query updtADJCODES_ins, updtREMCodes_ins;

  // The claim grid; the review disables it while it runs. It holds three levels, one below the
  // other: the claims (grdClaims, level 1, with the filter box), the service lines of the focused
  // claim (grdLines, level 2) and, in the tabs "Adjustment Reasons" and "Remark Codes", the
  // adjustments (grdAdjustments) and remarks (grdRemarks) of the focused line; a tab without rows
  // is hidden, and so are both for a line without any. The lines show once the clerk opens a claim
  // (double click or Enter) and follow the focused claim from then on; collapsing hides them
  // again and leaves the focus on the claim level. While the window shows, the lines are linked
  // to the claims and the adjustments and remarks to the lines (LinkGrid).
  QWidget* cxGrid1;
  ui::LayoutGrid* grdClaims;
  QWidget* pnlLines;
  ui::LayoutGrid* grdLines;
  QTabWidget* pcLineDetails;
  QWidget* tsAdjustments;
  QWidget* tsRemarks;
  ui::LayoutGrid* grdAdjustments;
  ui::LayoutGrid* grdRemarks;
  // The layouts of levels 1 and 2 in the registry: restored when the window shows, stored when
  // it closes (level 1 first; a failure stores nothing further and shows nothing).
  static constexpr const char* kLevel1Key = "Software\\Quorvane\\frm835Autopost\\GridSettings\\Level1\\";
  static constexpr const char* kLevel2Key = "Software\\Quorvane\\frm835Autopost\\GridSettings\\Level2\\";
  static constexpr const char* kLayoutValue = "Settings";

  // Tool bar (named by their hints), in two rows: ToolBar2 from "Print Posting Report with only
  // non-posted items" on.
  QToolBar* ToolBar1;
  QToolBar* ToolBar2;
  QAction* tbPost;                // "Post Payments and Adjustments"; disabled until a review is confirmed
  QAction* tbReviewAdjustments;   // "Review Adjustments"
  QAction* tbPrintPostingReport;  // "Print Posting Report"
  QAction* tbPrintPosted;         // "Print Posting Report with only posted items"
  QAction* tbPrintNotPosted;      // "Print Posting Report with only non-posted items"
  QAction* tbRemovePosted;        // "Remove Posted Payments and Adjustments"
  QAction* tbExit;                // "Exit"
  // "Payment Date": the date posting gives the EOB's transactions.
  QDateEdit* cxDateEdit1;
  // The EOB's DepositID (in bold); its context menu offers "Delete Deposit Reference".
  QLabel* lblDepositID;
  QAction* DeleteDepositReference1;

  // The claim grid's context menu.
  QMenu* pmGrid;
  QAction* CollapseAllLevels1;
  QAction* PrintEOBforthisClaim1;
  QAction* PrintEntireEOB1;
  QAction* PrintSecondaryClaimPostingReport1;
  QAction* RemoveChargeEntryNumberAboveLast1;  // "... greater than the last Entry Number in My Data."
  QAction* RemovePayorChargeIdentifiers1;      // "Remove the Payor provided charge identifiers ..."
  QAction* OverridePrimary1;                   // "Override Claim Status" > "Primary"
  QAction* OverrideSecondary1;                 // "Override Claim Status" > "Secondary"
  QAction* OverridePatientSearch1;             // "Override Patient Control Using Patient Search"
  QAction* OverrideClaimNumber1;               // "Override Patient Control Using Claim Number" (Ctrl+Alt+C)
  QAction* CopyPayerClaimNumber1;              // "Copy Payer Claim Number to Case Primary Payer"

  // The commands' statements. qryLastEntryNumber: the practice's highest transaction number
  // (LastEntry). updtResetChargeEntryNumber (working folder): Charge_EntryNumber := 0 where it
  // exceeds :ent. qryChartFromClaimNumber: "Claim Number" and "Chart Number" of the Medisoft claim
  // :clm. updtCaseClaimNumber1: "PC Claim Number 1" := :clm on the case of the Medisoft claim :mclm.
  db::Query qryLastEntryNumber, updtResetChargeEntryNumber, qryChartFromClaimNumber, updtCaseClaimNumber1;

  // Opens the window modally for the EOB whose working tables the 835 viewer has opened. proc:
  // the EOB has not been applied yet, so the adjustment code review runs first (silently unless
  // the ERA options show the codes before posting); Inscode: the EOB's Medisoft carrier. The Post
  // button is enabled only after a confirmed review. "Continue and Post" posts at once and the
  // window is not shown; neither is it for a carrier Medisoft does not have (a message says so).
  // The window's modal result starts empty: Yes means a posting run got past its carrier test.
  void ShowDetails(bool proc, const std::string& Inscode);
  // Prints the EOB report for the claims the filter selects; when it selects none, says so.
  void Print835(const ClaimFilter& filter);
  // The claims (their ID2100, in that order) the filter selects.
  std::vector<int64_t> FilteredClaims(const ClaimFilter& filter);
  // Back to the claim level: the claims read again, the lines and their details hidden.
  void CollapseGrid();

  // The reports. Print835 hands the EOB report the claims it prints (their ID2100) with the
  // filter that chose them (none: the EOB has no claims, its PLB report prints alone); the
  // posting report gets its filter. Both show the report window's preview (nothing without one).
  virtual void ShowEobReport(const ClaimFilter& filter, const std::vector<int64_t>& claims);
  virtual void ShowPostingReport(const ClaimFilter& filter);

  // The commands.
  void tbReviewAdjustmentsClick();
  void tbExitClick();
  void PrintEOBforthisClaim1Click();
  void PrintEntireEOB1Click();
  // Charge_EntryNumber := 0 in every line whose number exceeds the practice's last transaction;
  // and in every line (the payer's charge identifiers dropped, the review then looks charges up).
  void RemoveChargeEntryNumberAboveLast1Click();
  void RemovePayorChargeIdentifiers1Click();
  // After the question, the focused claim becomes a primary (1) or secondary (2) payment.
  void OverrideClaimStatus(int sequence);
  // The chart the clerk picks in the patient search replaces the focused claim's PatientControl.
  void OverridePatientSearch1Click();
  // The chart of the Medisoft claim whose number is the focused claim's PatientControl replaces it.
  void OverrideClaimNumber1Click();
  void CopyPayerClaimNumber1Click();
  void DeleteDepositReference1Click();

  // Opens the working tables of the EOB in the folder connAutopostDir points at, each on its
  // own index, with tblMWTRN and tblMWINS (which then stands on the EOB's carrier).
  void OpenEob();
  // Closes them again (a pending edit is cancelled).
  void CloseEob();

  // The review: decides for every claim, service line and line adjustment of the open EOB
  // whether and as which payer posting may post it, and writes the decision into their Status,
  // PostingReason and Apply (and the claims' payer sequence, Medisoft claim, chart and case).
  // It also sets the crossover flag of the Medisoft cases when the carrier's policy asks for
  // it. Claims are reviewed one after the other; a database error ends the review with the
  // claims reviewed before it keeping their new status, and is thrown after the tables, the
  // grid and the Progress window are put back as they were.
  void ReviewData();

  // The adjustment code review of the open EOB: copies the carrier's standing mappings into
  // the EOB's own, shows the "ERA Autopost Adjustment List" (not when silent) and reviews the
  // EOB unless the clerk cancels; "Continue and Post" then posts at once. The result stays in
  // frm835Adjs's modal result.
  void ShowAdjustments(bool silent);

  // The Post button's click: posts the EOB; then, as the ERA options ask, creates the tasks of its
  // challenged and denied claims and saves the reason notes. An error of the posting skips both.
  virtual void tbPostClick();

  // The charges of the run whose payment a reversal of this EOB took back: a later claim of the
  // same EOB may post them again.
  std::set<int64_t> memReversedTrans;

  // ---- Posting undo (PostingUndo.cpp) ----
  // "Remove Posted Payments and Adjustments": after the question, the transactions posting wrote
  // for the EOB are taken out of the ledger (RemovePostedAmounts); after the second question the
  // deposit reference is cleared (ClearDepositReference). What stayed is listed in the Information
  // window; then the window closes without the result Yes.
  void tbRemovePostedClick();
  // Removes every transaction posting wrote for the EOB (its line payments and takebacks, their
  // adjustments and deductibles) with its payment link, gives the patient's balance, the deposit's
  // unapplied amount and the charge back what it moved (an amount that was empty before posting is
  // empty again), and returns the working rows to "Can not be posted". One transaction: an error (db::DbError, saying that nothing was removed) leaves
  // ledger and working rows as they were. Returns a line for each amount left in place (its
  // transaction is gone, or changed in Medisoft since posting), naming claim, line, amount and why.
  std::vector<std::string> RemovePostedAmounts();
  // The EOB forgets its deposit, so that the next posting makes a new one; the deposit itself is
  // deleted with it when no transaction or payment link of the practice refers to it any more.
  // Returns a line naming the deposit when it was kept, else "".
  std::string ClearDepositReference();
  // The EOB forgets its deposit reference, in its working header and in the posting journal, in
  // one transaction (InPracticeTransaction) that also runs also with the deposit it named.
  void DropDepositReference(const std::function<void(int64_t deposit)>& also);
  // Runs step in one transaction of conn835APMedisoft with the EOB's working folder attached, so
  // that ledger rows and working rows change together; the EOB's tables are closed meanwhile and
  // open again afterwards, also after an error, which is raised again.
  void InPracticeTransaction(const std::function<void()>& step);
  // The patient's Patient_Remainder_Balance: what the patient owes on the charges every payer is
  // done with (posting sets it for each posted claim's patient; the undo leaves it).
  void UpdatePatientRemainder(const std::string& chart);

  // ---- The posting journal (PostingJournal.h) ----
  // The journal of the open EOB while a posting run or an undo lasts, else nullptr: the ledger
  // writers note in it the amounts that were empty before they changed them.
  posting::Journal* Journal = nullptr;
  // The open EOB's journal key (made for its working folder when it has none).
  std::string JournalKey();
  // Brings the open EOB's working marks into agreement with what the practice's journal and
  // ledger hold (a run or an undo that ended between its two files' commits leaves them apart).
  // The review runs it first; posting and the undo run the same inside their own work.
  void AgreeWithLedger();
  // Runs step in one transaction with the working folder attached (InPracticeTransaction), after
  // the marks were brought into agreement, with the EOB's journal and the deposit it names then.
  void WithAgreedMarks(const std::function<void(posting::Journal&, int64_t deposit)>& step);

  // ---- Posting into the practice ledger (LedgerWriters.cpp) ----
  // Each writer adds one transaction for an amount of the EOB, applied to the charge `ent` by a
  // payment link, and keeps the patient's balances, the deposit's unapplied amount, the charge's
  // totals and the claim's status for the payer in step with it. Amounts are the EOB's, with its
  // signs (a payment positive, a takeback negative); the ledger stores them negated.
  //
  // A writer refuses, writes nothing and returns 0 when the procedure code `Proc` is not in MWPRO,
  // clmSeq is not 1, 2 or 3, or the charge table tblMWTRN cannot stand on the charge `ent` (it
  // follows the current service line; while it is not linked the writer finds the charge itself).
  // LastRefusal then says why; it is emptied at every call. Otherwise the result is the new
  // transaction's "Entry Number".
  //
  // A failing write raises db::DbError: the failing step's message, a line break and the error's
  // text (a record locked by another user keeps its NativeError, 5035), and nothing after it is
  // written. The writers neither commit nor roll back: the caller runs them inside its own
  // transaction on conn835APMedisoft and rolls it back on an error, so that no deposit change,
  // payment link or charge change stands without its transaction.
  //
  // AddPayDetail: a payment (procedure code of type 'I'), an adjustment ('S', 'T', 'U') or, with
  // Deductible, a deductible ('P', recorded without money). appAmount is the part of pAmount
  // applied to the charge; ADJDep also takes pAmount off the deposit DepID. A payment or
  // deductible marks the charge paid by the payer and sets the payer's claim status to '6' when
  // no charge of the claim waits for that payer any more.
  int64_t AddPayDetail(int64_t ent, db::Currency pAmount, db::Currency appAmount, int clmSeq, int64_t DepID,
                       const std::string& chkNum, const std::string& Proc, const std::string& Desc,
                       bool ADJDep, bool Deductible);
  // AddReversalDetail: an amount the payer takes back (a reversed claim's payment or adjustment).
  // With a code of type 'V' the charge's "Adjustment Amount" takes appAmount back; with IsPayment
  // the charge is also reopened for the payer, and the payer's claim status becomes '2' when no
  // charge of the claim waits for that payer. A code of type 'P' records the takeback without money.
  int64_t AddReversalDetail(int64_t ent, db::Currency pAmount, db::Currency appAmount, int clmSeq,
                            int64_t DepID, const std::string& chkNum, const std::string& Proc,
                            const std::string& Desc, bool ADJDep, bool IsPayment);
  // The transactions and the patient's last payment take the date of the "Payment Date" field.
  std::string LastRefusal;
  // A procedure code's "Type" and "Description" in MWPRO (qryTrnType); nullopt when it is not
  // there. While a posting run lasts, each code is read once: a run writes the same few codes for
  // every line of the EOB.
  struct ProcedureCode {
    std::string type, description;
  };
  std::optional<ProcedureCode> ProcedureCodeOf(const std::string& code);
  std::optional<std::map<std::string, std::optional<ProcedureCode>>> RunProcedureCodes;

  // The ledger's statements (on conn835APMedisoft; each parameter is set before every run):
  // tblMWTRN_pay appends the new transactions. qryTrnType: "Description" and "Type" of the
  // procedure code :cod. updtPatRef adds :amt to the patient :chart's "Patient Reference
  // Balance" and stamps :usr when it is not empty. updtPatLPay: the patient :chart's last payment
  // :lpamt on :lpayd. updtDepUA adds :amt to the deposit :dep's "Unapplied Amount". addNewPax
  // links the payment :pay to the charge :chg (:pamt, :wp, :dep, :dat). qryClaimStatus1..3: the
  // charges ('A' to 'D') of the claim :clm still responsible to and unpaid by payer 1..3.
  // updtClaimStat1..3: payer 1..3's status :stat of the claim :clm of :chart, stamped with :usr
  // when it is not empty.
  db::Table tblMWTRN_pay{&conn835APMedisoft, "MWTRN"};
  db::Query qryTrnType{&conn835APMedisoft}, updtPatRef{&conn835APMedisoft}, updtPatLPay{&conn835APMedisoft},
      updtDepUA{&conn835APMedisoft}, addNewPax{&conn835APMedisoft}, qryClaimStatus1{&conn835APMedisoft},
      qryClaimStatus2{&conn835APMedisoft}, qryClaimStatus3{&conn835APMedisoft},
      updtClaimStat1{&conn835APMedisoft}, updtClaimStat2{&conn835APMedisoft},
      updtClaimStat3{&conn835APMedisoft};
  // Gives the statements above their text; the constructor runs it.
  void PrepareLedgerStatements();

  // ---- Reason notes and tasks after posting (ReasonNotes.cpp) ----
  // SaveReasonNotes writes into the note of every remitted charge of the EOB (lines whose
  // Charge_EntryNumber names a charge of the practice) the line's adjustment reasons and remarks
  // (when the ERA options record them) and the statement notes mapped to them. Without a carrier
  // in the EOB header it says so and writes nothing. A failing save ends it: the charges saved
  // before keep their notes, the tables and the grid are put back, and db::DbError is raised with
  // "An error occured saving reason notes", a line break and the error's text.
  void SaveReasonNotes();
  // CreateTasks adds one practice task (MWTSK, due three days from today) for every challenged
  // or denied claim of the EOB, noting the challenged lines, their reasons and remarks. A failing
  // insert raises db::DbError with "An error occured creating task list items", a line break and
  // the error's text; the tasks of the claims before it stay.
  void CreateTasks();
  // The tasks' statements: qryChallengedClaims (working folder) the claims posting challenged
  // and the denied ones; qryERA2110 (:id21) the claim's lines with an adjustment that a mapping
  // of any carrier challenges; qryChallengeAdjs (:id21, :id211) the line's adjustments that the
  // carrier's mapping challenges; qryLQ (:id21, :id211) the line's remarks. On the practice:
  // qryCaseNumberFromClaim (:chart, :clm) the claim's case; addTask the task row.
  db::Query qryChallengedClaims{&connAutopostDir}, qryERA2110{&connAutopostDir},
      qryChallengeAdjs{&connAutopostDir}, qryLQ{&connAutopostDir}, qryCaseNumberFromClaim{&conn835APMedisoft},
      addTask{&conn835APMedisoft};
  // Gives the statements above their text; the constructor runs it.
  void PrepareNoteStatements();

  // ---- The posting run (PostingRun.cpp) ----
  // Posts the reviewed EOB into the practice ledger: its deposit, the notes and status of its
  // denied claims, the payment of every postable service line and its postable adjustments, and
  // the charges' completion and the patients' remainders. Without a carrier in the EOB header it
  // says so and writes nothing.
  //
  // Each claim is written whole or not at all: its ledger rows, claim and patient updates and its
  // marks in the working tables (Payment_EntryNumber, Adjustment_EntryNumber, statuses,
  // ChallengeClaim) commit in one transaction of conn835APMedisoft, with the working folder's
  // database attached to it for the run. A claim that fails is rolled back and the run goes on;
  // an amount a writer refuses is left unposted. Both are listed in PostingProblems and shown in
  // the Information window at the end. The window's modal result becomes Yes only after a run
  // with no failed claim and no refused amount (then the EOB counts as applied); otherwise Abort,
  // and posting the EOB again posts what is left, exactly once.
  void Post835();
  // What the last posting run could not post, a paragraph each; empty after a clean run.
  std::vector<std::string> PostingProblems;

  // The run's tables and statements (on conn835APMedisoft). tblMWDEP: the deposits by "Entry
  // Number"; tblMWPAT: the patients by chart, for the patient lock gate.
  // qryClaimCommentwChart (:chart, :clm) the claim's Comment; updtClaimStatMemo1..3 payer 1..3's
  // status :stat and Comment :mem of that claim, stamped with :usr when it is not empty.
  // qryClaimTrnsNote (:chart, :clm) the claim's transactions and their notes; updtTrnNote the note
  // :mem of the transaction :ent. qryPatRemainder (:chart) what the patient owes on charges every
  // insurer has paid (Remainder); updtPatRemainder stores it (:amt). updtZeroDepApplied clears a
  // deposit's (:ent) unapplied amount below a cent; updtDepUnappliedFix that of every deposit.
  // qryChgPayTot (:ent) the applied amounts of the charge's payments and adjustments (bal,
  // negative); qryDepositOfCheck an insurance deposit of the carrier :ins, check :chk and amount
  // :amt; qryDeniedNote the billing note of a denied claim (:chart, :clm) for the check :chk.
  // qryClaimAdjustmentMapping the EOB's mapping (ADJCODES) of the carrier :ins, group :grp and
  // reason :rsn, for a claim-level adjustment. qryPostedOnCheck the transactions on the charge :chg
  // of the check :chk, payer :wp, code :code, amount :amt and description :dsc that the EOB of the
  // journal key :k did not post.
  db::Table tblMWDEP{&conn835APMedisoft, "MWDEP"}, tblMWPAT{&conn835APMedisoft, "MWPAT"};
  db::Query qryClaimCommentwChart{&conn835APMedisoft}, updtClaimStatMemo1{&conn835APMedisoft},
      updtClaimStatMemo2{&conn835APMedisoft}, updtClaimStatMemo3{&conn835APMedisoft},
      qryClaimTrnsNote{&conn835APMedisoft}, updtTrnNote{&conn835APMedisoft},
      qryPatRemainder{&conn835APMedisoft}, updtPatRemainder{&conn835APMedisoft},
      updtZeroDepApplied{&conn835APMedisoft}, updtDepUnappliedFix{&conn835APMedisoft},
      qryChgPayTot{&conn835APMedisoft}, qryDepositOfCheck{&conn835APMedisoft},
      qryDeniedNote{&conn835APMedisoft}, qryClaimAdjustmentMapping{&conn835APMedisoft},
      qryPostedOnCheck{&conn835APMedisoft};
  // Gives the statements above their text; the constructor runs it.
  void PreparePostingStatements();

  // ---- Recording the primary payer's adjudication (RecordAdjudication.cpp) ----
  // Records what the EOB's payer decided as the primary payer into the practice's remittance
  // tables, from which secondary claims take their other-payer data: for every claim processed
  // as primary (CLP02 1 or 19) by the claim's primary carrier (ClmSeq 1) that the review matched
  // to a Medisoft claim and that can be posted, or can not be completely posted, its MWERC row
  // (amounts, adjudication date, MOA values, the claim's own AMT amounts and up to six
  // claim-level adjustment groups) and, for each line whose charge belongs to that claim, the
  // charge's allowed amount and its MWERT rows (one per adjustment group of at most six reasons).
  // With the ERA option "Use Chart Prefix" only claims whose patient control number begins with
  // the prefix count. A recorded claim replaces what the claim and its charges held before; a
  // skipped claim or line keeps its rows. Without a carrier in the EOB header it says so and
  // writes nothing.
  //
  // Each claim is replaced in one transaction of conn835APMedisoft. A database error ends the
  // run: the failing claim keeps its old rows, the claims before it stay recorded, and the error
  // is raised after the tables, the grid and the Progress window are put back.
  void Record835();
  // The claim's MOA row and its AMT rows (working folder), following the current claim during a
  // recording run. The practice's claim remittance (MWERC) and line remittance (MWERT).
  // delERC: the MWERC rows of the claim :clm of :chart; delERT: the MWERT rows of the charge :ent
  // of :chart.
  db::Table tblERAMOA{&connAutopostDir, "MOA"}, tblERAAMT{&connAutopostDir, "AMT"};
  db::Table tblMWERC{&conn835APMedisoft, "MWERC"}, tblMWERT{&conn835APMedisoft, "MWERT"};
  db::Query delERC{&conn835APMedisoft}, delERT{&conn835APMedisoft};
  // Gives the statements and tables above their text and index; the constructor runs it.
  void PrepareRecordingStatements();

 private:
  struct Review;
  struct PostingRun;
  struct Recording;
  void LinkForReview();
  void UnlinkAfterReview();
  // Runs a pass over the EOB with the grid disabled and the working tables linked; then, also
  // after an error (which is raised again as it was), unlinks them, enables the grid and runs
  // after.
  void RunLinked(const std::function<void()>& run, const std::function<void()>& after);

  // A pending edit (Edit or Insert) waits in the table's buffer.
  static bool Editing(const db::Table& t);
  void BuildControls();
  void BuildGrid();
  void BuildCommands();
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  void FormShow();
  void FormClose();
  // The grid's master-detail links (lines under claims, adjustments and remarks under lines).
  void LinkGrid();
  void UnlinkGrid();
  // Shows (expand) or hides the lines of the focused claim.
  void SetLinesShown(bool shown);
  void ShowLines();
  void ShowLineDetails();
  void ShowDepositID();
  // Runs a print command with the window at normal size, maximized again afterwards.
  void WhileReportShows(const std::function<void()>& print);
  // Charge_EntryNumber := 0 where it exceeds above.
  void ResetChargeEntryNumbers(int64_t above);
  // Writes the values into the focused claim, marks it changed by the clerk, refreshes the grid.
  void OverrideClaim(std::initializer_list<std::pair<const char*, db::Value>> values);
  bool linesShown_ = false;
};

extern Tfrm835Autopost* frm835Autopost;
