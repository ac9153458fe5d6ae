// The bill-status update: after a claim file is sent (or built to be sent by hand), its claims
// are marked as billed in the practice database, claim by claim: the billing note, the initial
// billing date, the claim status "sent" with the run's batch number, billing date and one more
// submission, and the billed-to-insured flags of the charges. The claims are those of the file
// as its build recorded them, never what the shared EMC work tables hold by the time of the
// marking: another workstation's build replaces those at any moment. Other workstations may be
// editing the same claims: a change their lock stops is tried again after the clerk's OK.
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "claims/EmcTables.h"
#include "platform/db/Date.h"
#include "platform/db/Errors.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Pump.h"
#include "shell/LockedWrites.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/ProgressWindow.h"
#include "transfer/ElectronicClaimsWindow.h"

namespace {

// One change of a claim: what the clerk is told while another user's lock stops it (after the
// first and second attempts, and after the last), and its name in the closing list.
struct ClaimChange {
  const char* retryText;
  const char* lastText;
  const char* name;
};

const ClaimChange kNote1{" Record locked. Another user is editing this claim. Click OK to try again.",
                         " Record locked. Another user is editing this claim. Billing Notes not entered. (1)",
                         "billing note"};
const ClaimChange kInitialDate1{" Record locked. Another user is editing the claim. Click OK to try again.",
                                " Record locked. Another user is editing the claim. Initial Billing Date not set.",
                                "Initial Billing Date 1"};
const ClaimChange kStatus1{" Record locked. Another user is editing this claim. Click OK to try again.",
                           " Record locked. Another user is editing this claim. Claim Status not set. (1)",
                           "Claim Status 1, Batch Number 1 and Primary Billing Date"};
const ClaimChange kBilled1{
    " Record locked. Another user is editing the transaction for this claim. Click OK to try again.",
    " Record locked. Another user is editing the transaction for this claim. Billing Status not set.",
    "Billed To Insured 1 of its charges"};
const ClaimChange kInitialDate2{" Record locked. Another user is editing the claim. Click OK to try again.",
                                " Record locked. Another user is editing the claim. Initial Billing 2 Date not set.",
                                "Initial Billing Date 2"};
const ClaimChange kStatus2{" Record locked. Another user is editing this claim. Click OK to try again.",
                           " Record locked. Another user is editing this claim. Initial Billing Status not set. (2)",
                           "Claim Status 2, Batch Number 2 and Secondary Billing Date"};
const ClaimChange kBilled2{
    " Record locked. Another user is editing the transaction for this claim. Click OK to try again. (2)",
    " Record locked. Another user is editing the transaction for this claim. Billed Status not set. (2)",
    "Billed To Insured 2 of its charges"};
const char* const kSecondaryNoteRetry =
    " Record locked. Another user is editing the transaction for this claim. Click OK to try again.";
const char* const kSecondaryNoteLast =
    " Record locked. Another user is editing the transaction for this claim. Billing Notes not entered.";
const ClaimChange kCrossoverNote{kSecondaryNoteRetry, kSecondaryNoteLast, "crossover billing note"};
const ClaimChange kNote2{kSecondaryNoteRetry, kSecondaryNoteLast, "billing note"};

constexpr int kAttempts = 3;

using emc::FileClaim;

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Runs the changes of one claim after the other on the practice connection. The changes of a
// few claims are written in one transaction (a commit waits for the disk: one a claim would
// bound the marking to the disk's pace), each change in a savepoint of its own, so that a change
// that fails leaves nothing behind and a retry never counts a submission twice. The transaction
// is committed before the clerk is asked anything, so that no lock of ours stands while another
// user's is waited for, and at the end of the run.
class ClaimWriter {
 public:
  explicit ClaimWriter(db::Connection& connection) : connection_(connection) {}
  // Claims marked stay marked also when the run ends early: they must not be sent again.
  ~ClaimWriter() { Commit(); }
  ClaimWriter(const ClaimWriter&) = delete;
  ClaimWriter& operator=(const ClaimWriter&) = delete;

  // Makes the change of the claim: up to three attempts; after a failure caused by another
  // user's lock the clerk is told and the change is tried again once they click OK. A change
  // that still fails is left out and noted in Failures().
  void Change(int64_t claim, const ClaimChange& change, const std::function<void()>& write) {
    std::string lastError;
    bool lastLocked = false;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
      try {
        Attempt(write);
        pending_.push_back({claim, change.name});
        return;
      } catch (const db::DbError& e) {
        lastError = e.what();
        lastLocked = IsRecordLocked(e);
      } catch (const std::exception& e) {
        lastError = e.what();
        lastLocked = false;
      }
      if (lastLocked) {
        Commit();
        ui::ShowMessage("Claim " + std::to_string(claim) + (attempt < kAttempts ? change.retryText : change.lastText));
      }
    }
    failures_.push_back(Failure{claim, change.name, lastLocked ? "locked by another user" : FirstLine(lastError)});
  }

  // The claim's changes are made: they are committed with those of the claims before it once
  // kClaimsPerCommit claims are made.
  void EndClaim() {
    if (++claimsMade_ >= kClaimsPerCommit) Commit();
  }

  // Commits the changes made. When the commit fails they are all undone and noted as failed.
  void Commit() {
    claimsMade_ = 0;
    if (!connection_.InTransaction()) return;
    try {
      connection_.Commit();
      pending_.clear();
    } catch (const db::DbError& e) {
      connection_.Rollback();
      for (const Done& done : pending_) failures_.push_back({done.claim, done.name, FirstLine(e.what())});
      pending_.clear();
    }
  }

  // "Claim 7: Claim Status 1, ... (locked by another user)", one line per change left out.
  std::vector<std::string> Failures() const {
    std::vector<std::string> lines;
    for (const Failure& f : failures_)
      lines.push_back("Claim " + std::to_string(f.claim) + ": " + f.name + " (" + f.reason + ")");
    return lines;
  }

 private:
  struct Done {
    int64_t claim;
    std::string name;
  };
  struct Failure {
    int64_t claim;
    std::string name, reason;
  };

  void Attempt(const std::function<void()>& write) {
    if (!connection_.InTransaction()) connection_.BeginTransaction();
    connection_.Execute("SAVEPOINT bill_status_change");
    try {
      write();
      connection_.Execute("RELEASE bill_status_change");
    } catch (...) {
      try {
        connection_.Execute("ROLLBACK TO bill_status_change");
        connection_.Execute("RELEASE bill_status_change");
      } catch (const db::DbError& e) {
        // The claim's transaction itself is lost: none of its changes so far stand.
        connection_.Rollback();
        for (const Done& done : pending_) failures_.push_back({done.claim, done.name, FirstLine(e.what())});
        pending_.clear();
      }
      throw;
    }
  }

  static constexpr int kClaimsPerCommit = 50;

  db::Connection& connection_;
  int claimsMade_ = 0;         // claims whose changes are in the open transaction
  std::vector<Done> pending_;  // made in the open transaction, not yet committed
  std::vector<Failure> failures_;
};

// The run's marking, primary or secondary.
class BillStatusRun {
 public:
  BillStatusRun(TfrmPracticeManagement& pm, bool secondaryRun)
      : pm_(pm), secondaryRun_(secondaryRun), today_(db::Date::Today()), writer_(pm.connMedisoftPM) {}

  void Run(const emc::FileClaims& claims, bool assumeProduction) {
    NormaliseSubmissionCounts();
    if (Prepare(assumeProduction)) Walk(claims);
    const std::vector<std::string> failures = writer_.Failures();
    if (failures.empty()) return;
    std::string text =
        "Some claims of the claim file are not completely marked as billed. These changes could not be made "
        "in the practice database; make them by hand:";
    for (const std::string& line : failures) text += "\n" + line;
    ui::ShowMessage(text);
  }

 private:
  // A submission count that is Null becomes 0, so that the marking can count it up.
  void NormaliseSubmissionCounts() {
    const std::string column = secondaryRun_ ? "\"Secondary Submission Cnt\"" : "\"Primary Submission Count\"";
    pm_.updtClmNull.SQL[1] = "Set " + column + " = 0";
    pm_.updtClmNull.SQL[3] = column + " is Null";
    try {
      pm_.updtClmNull.ExecSQL();
    } catch (const std::exception& e) {
      ui::ShowMessage(e.what());
    }
  }

  // Whether the claims are to be marked, with the run's batch numbers and the practice's
  // billing-note setting read. Nothing is marked when the receiver is in test mode, or (with a
  // message) when these cannot be read.
  bool Prepare(bool assumeProduction) {
    try {
      if (!assumeProduction && !ProductionMode()) return false;
      // Every claim of the run gets the same numbers: one past the highest given so far.
      if (!secondaryRun_) primaryBatch_ = NextBatch(pm_.qryLastBatch1, "Batch1");
      secondaryBatch_ = NextBatch(pm_.qryLastBatch2, "Batch2");
      notes_ = pm_.ReadBillingNoteOptions();
      return true;
    } catch (const std::exception& e) {
      ui::ShowMessage(std::string("The claims could not be marked as billed: ") + e.what());
      return false;
    }
  }

  // Whether the receiver sends real claims: its "Transmission Mode" is "Active" or "Production".
  bool ProductionMode() {
    if (!pm_.qryEDIRec.Active()) {
      pm_.qryEDIRec.ClearParams();
      pm_.qryEDIRec.ParamByName("cod").SetString(gReceiverCode);
      pm_.qryEDIRec.Open();
    }
    const std::string mode = pm_.EDIRecText("Transmission Mode");
    return mode == "Active" || mode == "Production";
  }

  static int64_t NextBatch(db::Query& lastBatch, const char* column) {
    lastBatch.Close();
    lastBatch.Open();
    const int64_t next = lastBatch.FieldByName(column).AsInteger() + 1;
    lastBatch.Close();
    return next;
  }

  void Walk(const emc::FileClaims& groups) {
    if (frmProgress) {
      frmProgress->gTotal->SetMaxValue(static_cast<int>(groups.size()));
      frmProgress->gTotal->SetProgress(0);
      frmProgress->Label1->setText("Marking claim status.");
      frmProgress->Show();
    }
    for (const std::vector<FileClaim>& group : groups) {
      if (frmProgress) {
        if (frmProgress->Showing()) {
          frmProgress->BringToFront();
        } else {
          frmProgress->Show();
        }
        frmProgress->gTotal->AddProgress(1);
        frmProgress->gCurrent->SetMaxValue(static_cast<int>(group.size()));
        frmProgress->gCurrent->SetProgress(0);
      }
      for (const FileClaim& claim : group) {
        if (frmProgress) frmProgress->gCurrent->AddProgress(1);
        ui::ProcessMessages();
        if (secondaryRun_) {
          MarkSecondaryClaim(claim);
        } else {
          MarkPrimaryClaim(claim);
        }
        writer_.EndClaim();
      }
    }
    writer_.Commit();
    if (frmProgress) frmProgress->Close();
  }

  void MarkPrimaryClaim(const FileClaim& claim) {
    std::optional<std::string> document;
    Note(claim, kNote1, claim.insurance.str() + " Was Billed", document);
    InitialBillingDate(claim, pm_.updtInitBillDate1, kInitialDate1);
    MarkStatus(claim, pm_.updtClaimStatus, primaryBatch_, kStatus1);
    BilledToInsured(claim, pm_.updtTrnDate1, kBilled1);
    if (!claim.crossover) return;
    MarkSecondInsurersSide(claim);
    Note(claim, kCrossoverNote, "2nd Ins Billed as Crossover", document);
  }

  void MarkSecondaryClaim(const FileClaim& claim) {
    std::optional<std::string> document;
    Note(claim, kNote2, claim.insurance.str() + " Was Billed", document);
    MarkSecondInsurersSide(claim);
  }

  // The claim is billed to its second insurer: a secondary claim, or a crossover claim.
  void MarkSecondInsurersSide(const FileClaim& claim) {
    InitialBillingDate(claim, pm_.updtInitBillDate2, kInitialDate2);
    MarkStatus(claim, pm_.updtClaimStatus2, secondaryBatch_, kStatus2);
    BilledToInsured(claim, pm_.updtTrnDate2, kBilled2);
  }

  // The billing note, when the practice keeps them. The document number found for the claim's
  // first note is kept in document for its second (the crossover note).
  void Note(const FileClaim& claim, const ClaimChange& change, const std::string& description,
            std::optional<std::string>& document) {
    if (!notes_.enabled) return;
    writer_.Change(claim.claimNumber, change, [&] {
      if (!document) document = pm_.ClaimDocumentNumber(claim.claimNumber);
      BillingNote note;
      note.chartNumber = claim.chartNumber.str();
      note.caseNumber = claim.caseNumber;
      note.claimNumber = claim.claimNumber;
      note.dateFrom = note.dateTo = note.dateCreated = today_;
      note.description = description;
      note.provider = claim.provider.str();
      pm_.InsertBillingNote(note, notes_, *document);
    });
  }

  void InitialBillingDate(const FileClaim& claim, db::Query& update, const ClaimChange& change) {
    writer_.Change(claim.claimNumber, change, [&] {
      update.ClearParams();
      update.ParamByName("clm").SetInteger(claim.claimNumber);
      update.ParamByName("dat").SetDate(today_);
      update.ExecSQL();
    });
  }

  void MarkStatus(const FileClaim& claim, db::Query& update, int64_t batch, const ClaimChange& change) {
    writer_.Change(claim.claimNumber, change, [&] {
      update.ClearParams();
      update.ParamByName("insstat").SetString(ClaimStatus::Sent);
      update.ParamByName("usr").SetString(gUserCode);
      update.ParamByName("batch").SetInteger(batch);
      update.ParamByName("dat").SetDate(today_);
      update.ParamByName("clm").SetInteger(claim.claimNumber);
      // A claim deleted since the build would otherwise pass for marked.
      if (update.ExecSQL() == 0) throw db::DbError("The claim is not in the practice database.");
    });
  }

  void BilledToInsured(const FileClaim& claim, db::Query& update, const ClaimChange& change) {
    writer_.Change(claim.claimNumber, change, [&] {
      update.ClearParams();
      update.ParamByName("clm").SetInteger(claim.claimNumber);
      update.ExecSQL();
    });
  }

  TfrmPracticeManagement& pm_;
  const bool secondaryRun_;
  const db::Date today_;
  int64_t primaryBatch_ = 0, secondaryBatch_ = 0;
  BillingNoteOptions notes_;
  ClaimWriter writer_;
};

}  // namespace

void Tfrm837Claims::SetBillStatus1(const emc::FileClaims& claims) {
  BillStatusRun(*frmPracticeManagement, false).Run(claims, cbProduction->isChecked());
}

void Tfrm837Claims::SetBillStatus2(const emc::FileClaims& claims) {
  BillStatusRun(*frmPracticeManagement, true).Run(claims, cbProduction->isChecked());
}
