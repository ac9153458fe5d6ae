// The posting run: one reviewed EOB into the practice ledger. The deposit of its check, the notes
// and status of its denied claims, the payment and adjustments of every postable service line,
// the charges' completion and the patients' remainders.
//
// Every claim is written in one transaction of the practice connection, to which the EOB's
// working folder is attached for the run: a claim that fails leaves nothing, neither ledger rows
// nor marks in the working tables (which say what is posted already), and can be posted again
// later, exactly once. The two files commit one after the other, so the claim's marks are also
// written into the posting journal in the practice database, with the ledger rows: a run that
// ends between the two commits is put right by the next run, which first brings the working marks
// into agreement with the journal.
#include "remittance/PostingRun.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Errors.h"
#include "platform/db/SharedWrites.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Pump.h"
#include "remittance/EobReaderParts.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/EraOptionsWindow.h"
#include "remittance/PostingJournal.h"
#include "remittance/PostingStatus.h"
#include "remittance/StepErrors.h"
#include "remittance/WorkingTables.h"
#include "remittance/WorkingValues.h"
#include "shell/OutputWindow.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/ProgressWindow.h"

namespace {

using db::Currency;
using db::Table;

// The schema name of the EOB's working folder on the practice connection during a run.
using working::kWorkingSchema;

using postingrun::kDenied;
using postingrun::kReversal;

using working::Exec;
using working::Flag;
using working::Money;
using working::Number;
using working::Put;
using working::Run;
using working::Text;

// CLP02 of a claim as a number; 0 for text that is none.
int ClaimStatusCode(const std::string& text) { return eobreader::WholeNumber(text).value_or(0); }

// A note already written for this check holds its line " Check number <check>": the number alone
// would also be found in a date or an amount of other text ("1" in "01/15/2024"), and the note
// would never be written. An EOB without a check number cannot tell its notes apart from others:
// they are written on every run.
bool NamesCheck(const std::string& text, const std::string& check) {
  return !check.empty() && text.find(" Check number " + check + "\r") != std::string::npos;
}

std::string Elapsed(std::chrono::steady_clock::time_point since) {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - since).count();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return buf;
}

}  // namespace

postingrun::Options postingrun::ReadOptions() {
  Options o;
  if (!frm835Setup) return o;
  const std::string code = db::RTrim(frm835Setup->cbDefDepositCode->currentText().toStdString());
  if (!code.empty()) o.depositCode = code;
  o.deniedNote = frm835Setup->cbAddDeniedNote->isChecked();
  o.deniedNoteCode = db::RTrim(frm835Setup->edtDeniedNote->text().toStdString());
  o.deniedStatus = frm835Setup->cbUpdateClaimStatusDenied->isChecked();
  o.markAllComplete = frm835Setup->cbMarkAllComplete->isChecked();
  return o;
}

void Tfrm835Autopost::PostingRun::Problem(const std::string& text) {
  w.PostingProblems.push_back(text);
  clean = false;
}

void Tfrm835Autopost::PostingRun::ReadHeader() {
  Header().First();
  deposit = Number(Header(), "DepositID");
  check = Text(Header(), "CheckEFTNumber");
  payerName = Text(Header(), "PayerName");
  paymentDate = Header().FieldByName("PaymentDate").AsDate();
  paymentAmount = Money(Header(), "PaymentAmount");
}

void Tfrm835Autopost::PostingRun::ReadCarrier() {
  Table& ins = w.tblMWINS;
  if (!ins.IsEmpty()) {
    carrier.paymentCode = Text(ins, "Default Payment Code");
    carrier.writeOffCode = Text(ins, "Default Write Off Code");
    carrier.takeBackCode = Text(ins, "Default Take Back Code");
  }
  Table& policy = w.tblInsuranceCodes;
  if (policy.FindKey({db::Value(Text(Header(), "InsuranceCode"))})) {
    carrier.paymentTakebackCode = Text(policy, "PaymentTakebackCode");
    carrier.apply1CentCharges = Flag(policy, "Apply1CentCharges");
    carrier.whenCredit = Text(policy, "WhenAdjustmentCausesCredit");
  }
}

// The deposit of the EOB's check: the one the EOB names, else one the clerk chooses to post
// into (an insurance deposit of the same carrier, check and amount, when the EOB lost its
// reference), else a new one. A new deposit and the EOB's reference to it commit together.
// False, with the clerk told, when the deposit the EOB names is not in the practice.
bool Tfrm835Autopost::PostingRun::Deposit() {
  if (deposit <= 0) {
    const FoundDeposit offered = DepositOfCheck();
    int64_t chosen = offered.entry > 0 && PostIntoDeposit(offered) ? offered.entry : 0;
    db::Connection::Transaction t(w.conn835APMedisoft);
    // Another workstation posting another EOB of the check may have added its deposit since the
    // clerk was asked: holding the practice's write lock, the clerk is offered that one first.
    if (chosen <= 0) {
      const FoundDeposit since = DepositOfCheck();
      if (since.entry > 0 && since.entry != offered.entry && PostIntoDeposit(since)) chosen = since.entry;
    }
    if (chosen <= 0) chosen = AddDeposit();
    Put(Header(), {{"DepositID", chosen}});
    w.Journal->Deposit(chosen);
    t.Commit();
    deposit = chosen;
  }
  if (!w.tblMWDEP.Active()) w.tblMWDEP.Open();
  w.tblMWDEP.Refresh();
  if (!w.tblMWDEP.FindKey({db::Value(deposit)})) {
    ui::ShowMessage("EOB was not posted. Unable to find Deposit.");
    clean = false;
    return false;
  }
  return true;
}

// The latest insurance deposit of the EOB's carrier, check and amount.
Tfrm835Autopost::PostingRun::FoundDeposit Tfrm835Autopost::PostingRun::DepositOfCheck() {
  db::Query& q = w.qryDepositOfCheck;
  Run(q, {{"ins", db::Value(Text(Header(), "InsuranceCode"))},
          {"chk", db::Value(check)},
          {"amt", db::Value(paymentAmount)}});
  FoundDeposit found;
  if (!q.IsEmpty()) found = {Number(q, "Entry Number"), q.FieldByName("Deposit Date").AsDate().US()};
  q.Close();
  return found;
}

// Whether the clerk posts the EOB into the deposit found rather than into a new one.
bool Tfrm835Autopost::PostingRun::PostIntoDeposit(const FoundDeposit& found) {
  const std::string question = "Deposit " + std::to_string(found.entry) + " of " + found.date + " holds check \"" +
                               check + "\" of " + payerName + " for " + paymentAmount.Format("$0.00") +
                               " already.\nPost this EOB into that deposit?\n\nNo adds a new deposit.";
  return ui::MessageDlg(question, ui::DlgType::Confirmation, ui::kYesNo) == ui::Button::Yes;
}

int64_t Tfrm835Autopost::PostingRun::AddDeposit() {
  Table& d = w.tblMWDEP;
  if (!d.Active()) d.Open();
  d.Append();
  auto set = [&d](const char* column, const db::Value& v) { d.FieldByName(column).SetValue(v); };
  const QDate day = w.cxDateEdit1->date();
  set("Deposit Date", db::Date(day.year(), day.month(), day.day()));
  set("Description", "ERA AutoApply " + paymentDate.US());
  set("Payor Type", "Insurance");
  set("Payment Method", Text(Header(), "PaymentMethod") == "ACH" ? "Electronic" : "Check");
  set("Copay", false);
  set("Deposit Code", opt.depositCode);
  set("CC Entry Number", 0);
  set("Check Number", check);
  set("Payment Amount", paymentAmount);
  set("Unapplied Amount", paymentAmount);
  set("Payment Code", carrier.paymentCode);
  set("Adjustment Code", carrier.writeOffCode);
  set("Withhold Code", w.tblMWINS.IsEmpty() ? std::string() : Text(w.tblMWINS, "Default Withhold Code"));
  set("Deductible Code", w.tblMWINS.IsEmpty() ? std::string() : Text(w.tblMWINS, "Default Deductible Code"));
  set("Take Back Code", carrier.takeBackCode);
  set("Date Created", db::Date::Today());
  set("Date Modified", db::DateTime::Now());
  set("Insurance Code", Text(Header(), "InsuranceCode"));
  set("Payor Name", w.tblMWINS.IsEmpty() ? std::string() : Text(w.tblMWINS, "Name"));
  set("User Code", gUserCode);
  try {
    d.Post();
  } catch (...) {
    d.Cancel();
    throw;
  }
  return Number(d, "Entry Number");
}

void Tfrm835Autopost::PostingRun::Claims() {
  // Out of memory, the claims after it would fail the same way, one message each: the run stops
  // wherever the memory ran out, between claims as well as inside one.
  const char* const kNoMemoryLeft =
      "The posting stopped there: the computer had no memory left. The claims after it were not posted; close "
      "other programs and post the EOB again to post them.";
  // The parts of claim-level adjustments are in a table that EOBs reviewed before it lack.
  db::UnderWriteLock(w.conn835APMedisoft,
                     [&] { db::ExecuteScript(w.conn835APMedisoft, working::ClaimAdjustmentPartsScript(kWorkingSchema)); });
  try {
    if (frmProgress) frmProgress->gCurrent->Restart(Claim().RecordCount());
    for (Claim().First(); !Claim().Eof(); Claim().Next()) {
      ReadClaim();
      try {
        if (frmProgress) {
          frmProgress->gCurrent->AddProgress(1);
          frmProgress->Label1->setText("Posting 835 Content.");
          frmProgress->gTotal->Restart(Line().RecordCount());
          frmProgress->Show();
        }
        ui::ProcessMessages();
        PatientLockGate();
        db::Connection::Transaction t(w.conn835APMedisoft);
        PostClaim();
        t.Commit();
        for (const std::string& r : refusals) Problem(r);
      } catch (const std::exception& e) {
        const bool noMemory = db::IsOutOfMemory(e);
        Problem(ClaimName() + " was not posted; nothing of it was written.\n" + posting::WhatFailed(e));
        ForgetClaimWrites();
        if (noMemory) {
          Problem(kNoMemoryLeft);
          return;
        }
        // Without the database server the claims after it would be posted in another order than
        // the EOB's (a payment before the takeback it follows): the run stops, and posting the EOB
        // again posts them in order.
        if (const auto* lost = dynamic_cast<const db::DbError*>(&e); lost && lost->IsConnectionLost()) {
          Problem("The posting stopped there: the connection to the database server was lost. The claims after it "
                  "were not posted; post the EOB again to post them.");
          return;
        }
      }
    }
  } catch (const std::exception& e) {
    if (!db::IsOutOfMemory(e)) throw;
    Problem(kNoMemoryLeft);
  }
}

void Tfrm835Autopost::PostingRun::ReadClaim() {
  clp02 = ClaimStatusCode(Text(Claim(), "ClaimStatus"));
  sequence = static_cast<int>(Number(Claim(), "ClmSeq"));
  chart = Text(Claim(), "Medisoft_ChartNumber");
  claimNumber = Number(Claim(), "Medisoft_ClaimNumber");
  refusals.clear();
}

std::string Tfrm835Autopost::PostingRun::ClaimName() {
  std::string name = "Claim " + Text(Claim(), "PatientControl");
  if (claimNumber > 0) name += " (chart " + chart + ", claim " + std::to_string(claimNumber) + ")";
  return name;
}

// The rolled-back writes are gone from the database; the tables forget what they read of them.
void Tfrm835Autopost::PostingRun::ForgetClaimWrites() {
  for (Table* t : {&w.tblMWTRN_pay, &w.tblMWTRN, &w.tblMWDEP, &Claim(), &Line(), &Adjustment()}) {
    try {
      if (Editing(*t)) t->Cancel();
      if (t->Active()) t->Refresh();
    } catch (const std::exception&) {
      // The next claim reads its rows afresh.
    }
  }
}

// Another user's open patient record holds the run until it is closed there: posting changes
// the patient's balances.
void Tfrm835Autopost::PostingRun::PatientLockGate() {
  Table& pat = w.tblMWPAT;
  if (chart.empty()) return;
  if (!pat.Active()) pat.Open();
  if (!pat.FindKey({db::Value(chart)})) return;
  for (;;) {
    try {
      pat.Edit();
      pat.Cancel();
      return;
    } catch (const db::DbError& e) {
      if (!e.IsLockConflict()) throw;
    }
    ui::MessageDlg("Patient " + chart +
                       " is locked by another user. Autopost can not continue until the record is closed by "
                       "the other user.",
                   ui::DlgType::Information, ui::Button::OK);
  }
}

void Tfrm835Autopost::PostingRun::PostClaim() {
  // A denial is the practice's only when the review found the practice's claim.
  if (clp02 == kDenied && claimNumber > 0 && !chart.empty()) {
    if (opt.deniedNote)
      posting::RunStep("An error occured writing the billing note of the denied claim",
                       [&] { DeniedNote(); });
    if (opt.deniedStatus)
      posting::RunStep("An error occured noting the denial in the claim", [&] { DeniedStatus(); });
  }
  const std::string status = Text(Claim(), "Status");
  if (status == posting::kCanBePosted) {
    for (Line().First(); !Line().Eof(); Line().Next()) PostLine();
  }
  if (status != posting::kCanNotBePosted && !chart.empty())
    posting::RunStep("An error occured updating the patient remainder", [&] { PatientRemainder(); });
}

void Tfrm835Autopost::PostingRun::OpenClaimTransactions() {
  Run(w.qryClaimTrnsNote, {{"chart", db::Value(chart)}, {"clm", db::Value(claimNumber)}});
}

// The billing note of the denial, once per claim and check.
void Tfrm835Autopost::PostingRun::DeniedNote() {
  if (!frmPracticeManagement) return;
  BillingNoteOptions options = frmPracticeManagement->ReadBillingNoteOptions();
  if (!options.enabled && opt.deniedNoteCode.empty()) return;
  if (!opt.deniedNoteCode.empty()) {
    options.code = opt.deniedNoteCode;
    // The note takes the type of the code it is written with; a note without a transaction
    // type would stand in the ledger as no kind of transaction at all.
    if (const std::optional<ProcedureCode> procedure = w.ProcedureCodeOf(options.code)) {
      options.type = db::RTrim(procedure->type);
    }
  }
  BillingNote note;
  note.chartNumber = chart;
  note.claimNumber = claimNumber;
  const QDate day = w.cxDateEdit1->date();
  note.dateFrom = note.dateTo = db::Date(day.year(), day.month(), day.day());
  note.description = std::to_string(claimNumber) + " Denied. " + paymentDate.Format("mm/dd/yy");
  note.dateCreated = db::Date::Today();
  note.remittance = true;
  note.whoPaid = std::to_string(sequence);
  note.checkNumber = check;
  if (!check.empty()) {
    Run(w.qryDeniedNote, {{"chart", db::Value(chart)},
                          {"clm", db::Value(claimNumber)},
                          {"chk", db::Value(check)},
                          {"code", db::Value(options.code)},
                          {"dsc", db::Value(note.description)}});
    const bool written = !w.qryDeniedNote.IsEmpty();
    w.qryDeniedNote.Close();
    if (written) return;
  }
  OpenClaimTransactions();
  if (!w.qryClaimTrnsNote.IsEmpty()) {
    note.caseNumber = Number(w.qryClaimTrnsNote, "Case Number");
    note.provider = Text(w.qryClaimTrnsNote, "Attending Provider");
  }
  w.qryClaimTrnsNote.Close();
  frmPracticeManagement->InsertBillingNote(
      note, options, frmPracticeManagement->ClaimDocumentNumber(claimNumber), &w.conn835APMedisoft);
}

std::string Tfrm835Autopost::PostingRun::CheckLines() {
  return "\r Check number " + check + "\r Check Amount " + paymentAmount.Format("$0.00") + "\r";
}

// The claim's status and comment for its payer, with what the payer did in front of the old
// comment. Payers other than 1, 2 and 3 have no status to set.
void Tfrm835Autopost::PostingRun::ClaimStatusAndComment(const char* status, const std::string& note,
                                                        bool oncePerCheck) {
  db::Query* const statements[] = {&w.updtClaimStatMemo1, &w.updtClaimStatMemo2, &w.updtClaimStatMemo3};
  Run(w.qryClaimCommentwChart, {{"chart", db::Value(chart)}, {"clm", db::Value(claimNumber)}});
  const std::string comment =
      w.qryClaimCommentwChart.IsEmpty() ? std::string() : Text(w.qryClaimCommentwChart, "Comment");
  w.qryClaimCommentwChart.Close();
  if (oncePerCheck && NamesCheck(comment, check)) return;
  if (sequence < 1 || sequence > 3) return;
  Exec(*statements[sequence - 1], {{"stat", db::Value(status)},
                                   {"mem", db::Value(note + comment)},
                                   {"usr", db::Value(gUserCode)},
                                   {"chart", db::Value(chart)},
                                   {"clm", db::Value(claimNumber)}});
}

void Tfrm835Autopost::PostingRun::DeniedStatus() {
  const std::string denial =
      payerName + " Denied this claim on " + paymentDate.Format("mm-dd-yyyy") + CheckLines();
  ClaimStatusAndComment(ClaimStatus::Alert, denial, true);
  OpenClaimTransactions();
  std::vector<std::pair<int64_t, std::string>> notes;
  for (db::Query& q = w.qryClaimTrnsNote; !q.Eof(); q.Next()) {
    const std::string doc = Text(q, "Documentation");
    if (!NamesCheck(doc, check)) notes.emplace_back(Number(q, "Entry Number"), denial + doc);
  }
  w.qryClaimTrnsNote.Close();
  for (const auto& [entry, text] : notes)
    Exec(w.updtTrnNote, {{"mem", db::Value(text)}, {"ent", db::Value(entry)}});
}

// The line's date in the short date format, the start of its transactions' descriptions.
std::string Tfrm835Autopost::PostingRun::LineDate() {
  const db::Field f = Line().FieldByName("DateFrom");
  const std::string text = f.IsNull() ? std::string() : f.AsDate().US();
  return text.empty() ? "Insurance Payment" : text;
}

bool Tfrm835Autopost::PostingRun::StandsOnCharge() {
  return lineCharge > 0 && !Charge().IsEmpty() && Number(Charge(), "Entry Number") == lineCharge;
}

// A writer's result: the new transaction, or 0 with the refusal noted.
int64_t Tfrm835Autopost::PostingRun::Written(int64_t entry, const std::string& what, Currency amount) {
  if (entry == 0 && !w.LastRefusal.empty()) {
    refusals.push_back(ClaimName() + ", line " + std::to_string(Number(Line(), "ID2110")) + " of " +
                       LineDate() + ": the " + what + " of " + amount.Format("0.00") + " was not posted. " +
                       w.LastRefusal);
  }
  return entry;
}

void Tfrm835Autopost::PostingRun::PostLine() {
  if (frmProgress) {
    frmProgress->Label1->setText(QString::fromStdString("Posting 835.. " + Elapsed(start)));
    frmProgress->gTotal->AddProgress(1);
    frmProgress->BringToFront();
  }
  ui::ProcessMessages();
  const std::string status = Text(Line(), "Status");
  const std::string reason = Text(Line(), "PostingReason");
  lineCharge = Number(Line(), "Charge_EntryNumber");
  if (status != posting::kCanBePosted && reason != posting::kSimilarPayment) return;
  if (reason != posting::kSimilarPayment && !carrier.paymentCode.empty() &&
      Number(Line(), "Payment_EntryNumber") < 1 && Flag(Line(), "Apply")) {
    PostPayment();
  }
  for (Adjustment().First(); !Adjustment().Eof(); Adjustment().Next()) PostAdjustment();
  if (!w.tblERA2100CAS.IsEmpty()) PostClaimAdjustmentParts();
  if (opt.markAllComplete && StandsOnCharge())
    posting::RunStep("An error occured marking the charge complete", [&] { CompleteCharge(); });
}

void Tfrm835Autopost::PostingRun::PostPayment() {
  const int64_t charge = Number(Line(), "Charge_EntryNumber");
  const Currency amount = Money(Line(), "PaymentAmount");
  const Currency applied = Money(Line(), "AmountToApply");
  int64_t entry = 0;
  if (clp02 == kReversal) {
    entry = w.AddReversalDetail(charge, amount, applied, sequence, deposit, check,
                                carrier.paymentTakebackCode, LineDate() + " Take Back", true, true);
  } else {
    entry = w.AddPayDetail(charge, amount, applied, sequence, deposit, check, carrier.paymentCode,
                           LineDate() + " Ins Payment", true, false);
  }
  Written(entry, clp02 == kReversal ? "payment takeback" : "payment", amount);
  posting::RunStep("An error occured recording the payment in the EOB",
                   [&] { MarkPosted(Line(), "Payment_EntryNumber", entry); });
  if (!StandsOnCharge()) return;
  posting::RunStep("An error occured applying the allowed amount", [&] {
    working::EditStamped(Charge(), gUserCode, [&] {
      Charge().FieldByName("Allowed Amount").SetCurrency(Money(Line(), "AllowedAmount"));
    });
  });
}

void Tfrm835Autopost::UpdatePatientRemainder(const std::string& chart) {
  Run(qryPatRemainder, {{"chart", db::Value(chart)}});
  const Currency remainder = qryPatRemainder.IsEmpty() || qryPatRemainder.FieldByName("Remainder").IsNull()
                                 ? Currency()
                                 : Money(qryPatRemainder, "Remainder");
  qryPatRemainder.Close();
  Exec(updtPatRemainder, {{"amt", db::Value(remainder)}, {"chart", db::Value(chart)}});
}

void Tfrm835Autopost::PreparePostingStatements() {
  tblMWDEP.IndexName = "ENTRY";
  tblMWPAT.IndexName = "CHART";
  qryClaimCommentwChart.SQL.Assign(
      {"Select Comment From MWCLA Where \"Claim Number\" = :clm And \"Chart Number\" = :chart"});
  db::Query* const memos[] = {&updtClaimStatMemo1, &updtClaimStatMemo2, &updtClaimStatMemo3};
  const std::vector<std::string> byClaim = {"\"Claim Number\" = :clm", "and \"Chart Number\" = :chart"};
  for (int n = 1; n <= 3; ++n) {
    std::vector<std::string> lines = {
        "Update MWCLA Set \"Claim Status " + std::to_string(n) + "\" = :stat, Comment = :mem", "Where"};
    lines.insert(lines.end(), byClaim.begin(), byClaim.end());
    lines.back() += ";";
    for (const std::string& line : UserStampStatement("MWCLA", byClaim)) lines.push_back(line);
    memos[n - 1]->SQL.Assign(lines);
  }
  qryClaimTrnsNote.SQL.Assign({
      "Select \"Entry Number\", \"Attending Provider\", \"Case Number\", \"Documentation Type\", "
      "Documentation",
      "From MWTRN Where \"Chart Number\" = :chart And \"Claim Number\" = :clm",
      "Order By \"Entry Number\"",
  });
  updtTrnNote.SQL.Assign({"Update MWTRN Set Documentation = :mem Where \"Entry Number\" = :ent"});
  qryPatRemainder.SQL.Assign({
      "Select Round(Sum(IfNull(Amount, 0) + IfNull(\"Insurance 1 Amount Paid\", 0) +",
      "IfNull(\"Insurance 2 Amount Paid\", 0) + IfNull(\"Insurance 3 Amount Paid\", 0) +",
      "IfNull(\"Guarantor Amount Paid\", 0) + IfNull(\"Attorney Amount Paid\", 0) +",
      "IfNull(\"Adjustment Amount\", 0)), 4) As Remainder",
      "From MWTRN",
      "Where \"Chart Number\" = :chart And \"Transaction Type\" >= 'A' And \"Transaction Type\" < 'I'",
      "And \"Insurance 1 Paid\" = True And \"Insurance 2 Paid\" = True And \"Insurance 3 Paid\" = True",
      "And (\"Guarantor Paid\" = False Or \"Guarantor Paid\" Is Null) And \"Guarantor Responsible\" = True",
  });
  updtPatRemainder.SQL.Assign(
      {"Update MWPAT Set Patient_Remainder_Balance = :amt Where \"Chart Number\" = :chart"});
  updtZeroDepApplied.SQL.Assign({
      "Update MWDEP Set \"Unapplied Amount\" = 0",
      "Where \"Entry Number\" = :ent And \"Unapplied Amount\" > -0.01 And \"Unapplied Amount\" < 0.01",
  });
  updtDepUnappliedFix.SQL.Assign({
      "Update MWDEP Set \"Unapplied Amount\" = 0",
      "Where \"Unapplied Amount\" <> 0 And \"Unapplied Amount\" > -0.01 And \"Unapplied Amount\" < 0.01",
  });
  // Each of the charge's payments is looked up by its entry number: a join left to the database
  // server's planner could walk the whole ledger in entry order to meet a charge's few payments.
  qryChgPayTot.SQL.Assign({
      "Select Round(Sum(x.\"Payment Amount\"), 4) As bal From MWPAX x",
      "Where x.\"Charge Reference\" = :ent",
      "And (Select t.\"Transaction Type\" From MWTRN t Where t.\"Entry Number\" = x.\"Payment Reference\") <> 'P'",
  });
  qryDepositOfCheck.SQL.Assign({
      "Select \"Entry Number\", \"Deposit Date\" From MWDEP",
      "Where \"Payor Type\" = 'Insurance' And \"Insurance Code\" = :ins And IfNull(\"Check Number\", '') = "
      ":chk",
      "And Round(\"Payment Amount\", 4) = Round(:amt, 4)",
      "Order By \"Entry Number\" Desc",
  });
  qryClaimAdjustmentMapping.SQL.Assign({
      "Select Apply, ApplySecondary, ApplyReversal, AdjustmentCode From ADJCODES",
      "Where InsuranceCode = :ins And GroupCode = :grp And ReasonCode = :rsn",
  });
  // Through the charge's payment links, as qryChgPayTot: each link's transaction by its entry.
  qryPostedOnCheck.SQL.Assign({
      "Select t.\"Entry Number\" From MWPAX x Join MWTRN t On t.\"Entry Number\" = x.\"Payment Reference\"",
      "Where x.\"Charge Reference\" = :chg And IfNull(t.\"Check Number\", '') = :chk And t.\"Who Paid\" = :wp",
      "And t.\"Procedure Code\" = :code And Round(t.Amount, 4) = Round(:amt, 4) And t.Description = :dsc",
      "And Not Exists (Select 1 From ERAPOSTINGS j Where j.EntryNumber = t.\"Entry Number\" And j.EobKey = :k)",
  });
  qryDeniedNote.SQL.Assign({
      "Select \"Entry Number\" From MWTRN",
      "Where \"Chart Number\" = :chart And \"Claim Number\" = :clm And \"Check Number\" = :chk",
      "And \"Procedure Code\" = :code And Description = :dsc",
  });
}

void Tfrm835Autopost::tbPostClick() {
  Post835();
  if (frm835Setup && frm835Setup->cbCreateTasks->isChecked()) CreateTasks();
  if (frm835Setup && frm835Setup->cbSaveReasonNotes->isChecked()) SaveReasonNotes();
}

void Tfrm835Autopost::Post835() {
  CollapseGrid();
  if (!tblERA1000.Active()) OpenEob();
  if (Editing(tblERA1000)) tblERA1000.Post();
  tblERA1000.First();
  tblMWINS.Close();
  tblMWINS.Open();
  if (tblERA1000.IsEmpty() || Text(tblERA1000, "InsuranceCode").empty()) {
    ui::ShowMessage("Unable to post EOB, Insurance Company Unknown");
    return;
  }
  // One workstation posts the EOB at a time. The viewer's Apply holds the EOB's catalogue row,
  // but posting also runs without it (the adjustment list's "Continue and Post"): the run holds
  // the row of the EOB's journal key while it lasts (a row the run itself never writes), so that
  // another workstation's run of the same EOB neither adds a second deposit nor posts its claims
  // again.
  std::string key;
  db::Table keyRow(&connAutopostDir, "POSTINGKEY");
  std::optional<db::RecordHold> hold;
  try {
    key = JournalKey();
    keyRow.Open();
    hold.emplace(keyRow);
  } catch (const db::DbError& e) {
    if (!e.IsLockConflict()) throw;
    ui::ShowMessage("This EOB appears to be locked by another user.");
    SetModalResult(ui::ModalResult::Abort);
    return;
  }
  PostingProblems.clear();
  PostingRun run(*this);
  std::exception_ptr error;
  RunProcedureCodes.emplace();

  // The working tables are read and written through the practice connection while the run lasts.
  Table* const working[] = {&tblERA1000,    &tblERA2100, &tblERA2110,     &tblERA2100CAS,
                            &tblERA2110CAS, &tblERALQ,   &tblERAADJCODES, &tblERAREMCODES};
  auto workOn = [&](db::Connection* c) {
    for (Table* t : working) {
      t->Close();
      t->SetConnection(c);
    }
  };
  bool attached = false;
  std::optional<posting::Journal> journal;
  try {
    journal.emplace(conn835APMedisoft, key);
    posting::Journal::Prepare(conn835APMedisoft);
    CloseEob();
    // A working folder still attached from a run that could not let go of it is let go first.
    conn835APMedisoft.Detach(kWorkingSchema);
    conn835APMedisoft.Attach(connAutopostDir.ConnectPath, kWorkingSchema);
    attached = true;
    Journal = &*journal;
    {
      // What an earlier run or undo left half done is put right before anything is read.
      db::Connection::Transaction t(conn835APMedisoft);
      journal->Agree();
      t.Commit();
    }
    workOn(&conn835APMedisoft);
    RunLinked(
        [&] {
          // The remarks and their mappings play no part in posting: closed, they do not follow
          // every service line.
          tblERALQ.Close();
          tblERAREMCODES.Close();
          tblPayerIDs.Open();
          tblInsuranceCodes.Open();
          run.ReadHeader();
          run.ReadCarrier();
          if (!run.Deposit()) return;
          run.Claims();
          updtZeroDepApplied.ParamByName("ent").SetInteger(run.deposit);
          updtZeroDepApplied.ExecSQL();
        },
        [&] {
          updtDepUnappliedFix.ExecSQL();
          for (Table* t : {&tblPayerIDs, &tblInsuranceCodes, &tblMWPAT, &tblMWDEP}) t->Close();
          if (frmProgress) frmProgress->Close();
        });
  } catch (...) {
    error = std::current_exception();
  }
  Journal = nullptr;
  RunProcedureCodes.reset();
  // Back on the working folder's own connection, as the window shows them.
  try {
    CloseEob();
    workOn(&connAutopostDir);
    if (attached) conn835APMedisoft.Detach(kWorkingSchema);
    OpenEob();
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  setWindowTitle(QString::fromStdString("835 Autopost... Completed in " + Elapsed(run.start)));
  if (error) run.clean = false;
  if (!PostingProblems.empty() && frmOutput) {
    frmOutput->BringOutputToFront();
    frmOutput->mmoOutput->Clear();
    frmOutput->mmoOutput->Add(
        "Some of this EOB was not posted. The EOB stays unapplied: posting it again posts "
        "what is left.");
    for (const std::string& p : PostingProblems) {
      frmOutput->mmoOutput->Add("");
      frmOutput->mmoOutput->Add(p);
    }
    frmOutput->ShowModal();
  }
  try {
    WhileReportShows([this] { ShowPostingReport({}); });
  } catch (...) {
    if (!error) error = std::current_exception();
  }
  SetModalResult(run.clean ? ui::ModalResult::Yes : ui::ModalResult::Abort);
  if (error) std::rethrow_exception(error);
}
