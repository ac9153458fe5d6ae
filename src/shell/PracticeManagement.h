#pragma once
// The practice database module: never shown. While it is created it finds the practice
// context; from then on it owns the connection to the practice's Medisoft database and the
// statements that several subsystems run through its global instance.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Date.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Value.h"
#include "platform/os/InstanceLock.h"
#include "shell/ClaimMapEntry.h"

namespace rejections {
struct ReportClaim;
}

// The claim status values the system writes into MWCLA "Claim Status 1", "Claim Status 2"
// and "Claim Status 3".
namespace ClaimStatus {
inline constexpr const char* Hold = "0";         // secondary claims list
inline constexpr const char* ReadyToSend = "1";  // queued for (re)sending; whole set rejected
inline constexpr const char* Sent = "2";         // sent and billed; a reversal was posted
inline constexpr const char* Rejected = "3";     // rejected by the clearinghouse or payer
inline constexpr const char* Challenge = "4";
inline constexpr const char* Alert = "5";  // also a denied claim
inline constexpr const char* Done = "6";   // a payment was posted
}  // namespace ClaimStatus

// What one rejection run over a returned report did: whether it ran to its end (an error ends
// it with its own message), and the claims it was to write but could not, because another user
// held them through every try.
struct RejectionRun {
  bool ran = true;
  std::vector<int64_t> unmarked;
  // Ran to its end and wrote every claim: only then has the report been dealt with.
  bool Complete() const { return ran && unmarked.empty(); }
  // A later run over the same report: it ran only when both did; the claims of both, each once.
  void Add(const RejectionRun& later) {
    ran = ran && later.ran;
    for (int64_t claim : later.unmarked)
      if (std::find(unmarked.begin(), unmarked.end(), claim) == unmarked.end()) unmarked.push_back(claim);
  }
};

// What a caller knows of the billing note it writes (for a sent or a denied claim).
struct BillingNote {
  std::string chartNumber;
  int64_t caseNumber = 0;
  int64_t claimNumber = 0;
  db::Date dateFrom, dateTo;
  std::string description;
  std::string provider;  // "Attending Provider"
  db::Date dateCreated;
  // Remittance notes only (updtBillNotes835): "Who Paid" and "Check Number".
  bool remittance = false;
  std::string whoPaid;
  std::string checkNumber;
};

// The practice's billing-note setting (qryOptionsBillCode): notes are written when "Create
// Billing Notes" is set and its "Billing Note Code" exists as a procedure code (code, type).
struct BillingNoteOptions {
  bool enabled = false;
  std::string code;  // "Billing Note Code"
  std::string type;  // the note code's procedure "Type"
};

// Named statement parameters: (name without colon, value).
using SqlParams = std::vector<std::pair<std::string, db::Value>>;

// The statement of the user stamp that ends a claim status or comment write:
//   Update <table> / Set "User Code" = :usr / Where / <condition lines> / and :usr <> ''
// so that an empty :usr (no security) stamps nothing. The condition lines are those of the
// write it follows, so the same rows are stamped.
std::vector<std::string> UserStampStatement(const std::string& table,
                                            const std::vector<std::string>& condition);
// Runs the user stamp on the connection with the parameters and :usr = usr, only when usr is
// not empty. Returns the rows stamped; database errors reach the caller.
int64_t StampUserCode(db::Connection& connection, const std::string& table,
                      const std::vector<std::string>& condition, const SqlParams& params,
                      const std::string& usr);

class TfrmPracticeManagement {
 public:
  TfrmPracticeManagement();
  ~TfrmPracticeManagement();

  // Connections: the practice data dictionary (gDataPath), the same with the utility login
  // (connected only while a utility runs), and the receiver data folder's free tables.
  db::Connection connMedisoftPM;
  db::Connection connMedisoftPMMU;
  db::Connection connPostTransmit;

  // The receiver row, open on gReceiverCode from FinishCreation until the program ends.
  db::Query qryEDIRec;
  db::Query qryOptions;
  db::Query updtEDIRec;
  db::Query qryEDI_ID;
  db::Query qryPractice;
  db::Query updtBillNotes;
  db::Query updtBillNotes835;
  db::Query qryFirstDocument;
  db::Query qryOptionsBillCode;
  db::Query qryClaimCommentwChart;
  db::Query updtAvailityCustID;
  db::Query UpdtUniquePracID;
  // Program Setup's claim status utilities: every carrier to ICD-10 from 10/1/2015 (a script),
  // and the Primary reset of electronically billed claims with :bdat, :edat, :prog, :prog2.
  db::Query UpdateDiagVer;
  // The Electronic Claims dialog's ICD version choice for the carriers without one (Diagnosis
  // Code Set '1'): ICD-9 (code set '2', no ICD-10 date) or ICD-10 from 10/1/2015 (code set '3').
  db::Query UpdateDiagVer9;
  db::Query UpdateDiagVer10b;
  db::Query qryClaimPrimaryBillingDate;
  // The main window's utilities. updtV3: receivers whose "Program File" is :setfrom get :setto.
  // updtPPN_ow / updtPPN_now: "EMC Extra 2" := 'FY FPPN22' for every carrier / for those without
  // one. updtPinQualifiers (on connMedisoftPMMU, a script): in the EDI identifier rules of
  // "ID Type" :idtype<n>, "Legacy Qualifier <n>" :badqual<n> becomes :qual<n>, n = 1 to 3.
  db::Query updtV3;
  db::Query updtPPN_ow;
  db::Query updtPPN_now;
  db::Query updtPinQualifiers;
  // Medisoft's users (MWSEC "Code", "Password"): opened by the start-up login and left open.
  db::Query qrySecurity;
  // The report inbox's scratch table "Rejectionstmp".
  db::Table tblRejections;
  // The claim map of the claim file mapped last, one text entry per claim (claimmap::EntryText);
  // empty until a claim file is mapped, replaced by each mapping.
  std::vector<std::string> ANSIFileMap;

  // --- Acknowledgment rejections (defined with the report inbox, inbox/AckRejections.cpp).
  // Builds the claim map of the claim file at the full path. A missing file says "Could not
  // find " and the path, and leaves the map empty.
  void MapANSI837(const std::string& filename);
  // The batch steps of a 997 or 999 at the full path: the claims of an interchange that a TA1
  // rejects, and of a transaction set that an AK5 (997) or IK5 (999) rejects, get "Claim
  // Status 1" '1'. The claim files are found in gReportDir by the control numbers TA101 and
  // AK102: under the name BatchIndex records for the number, else as the number + ".837".
  // A claim file that cannot be found is said by the batch step only, so once per acknowledgment.
  // Each step tells whether it ran to its end (an error ends it with its message) and which
  // claims another user kept it from marking.
  RejectionRun Process997BatchRej(const std::string& in997);
  RejectionRun Process999BatchRej(const std::string& in999);
  // The claim steps, run after the batch step of the same file: at an AK5 (997) or IK5 (999)
  // that is not "A", the claims its set's AK3 or IK3 positions point into (and, in a 999, the
  // claims its CTX segments name) get '3'. The 999 step then adds the claim map, marks
  // included, to the report view of the inbox.
  RejectionRun Process997ClaimRej(const std::string& in997);
  RejectionRun Process999ClaimRej(const std::string& in999);
  // "List 837 Claims": for each group of claims that the 997 at the full path answers (AK1 HC),
  // the claim map of its sent claim file is added to the report view of the inbox; a missing
  // claim file or a control number that is not one is said. Nothing is marked anywhere.
  void List837Claims(const std::string& in997);

  // --- Clearinghouse report rejections (defined with the report inbox, inbox/ReportRejections.cpp).
  // The claims an IBR, EBR or DPR report at the full path lists get the report's messages in
  // front of their Comment (with the user stamp), and those it rejects "Claim Status 1" '3'. A
  // claim is found by its number and chart.
  // Each reader tells whether it ran to its end (an error ends it with its message) and which
  // claims another user kept it from writing.
  RejectionRun ProcessRejectsIBR(const std::string& filename);
  RejectionRun ProcessRejectsEBR(const std::string& filename);
  RejectionRun ProcessRejectsDPR(const std::string& filename);
  // Reads the CAREVU response report at the full path into the scratch table Rejectionstmp,
  // emptied first; no claim changes. The table is held for this workstation from here until
  // CheckRejects: another workstation's reading waits for it, so the rows of two reports never
  // mix.
  // False also when another workstation kept the table and the report was not read.
  bool ProcessRejectsCareVu(const std::string& filename);
  // Writes every row of the scratch table into its claim (UpdateClaimMemoStatus), in ClaimNumber
  // order, closes the table and lets other workstations have it. Nothing when no report was read.
  // Tells whether it ran to its end and which claims another user kept it from writing.
  RejectionRun CheckRejects();
  // One scratch row into its claim, found by its number alone: cStatus "3" sets "Claim Status 1"
  // '3'; mMemo goes in front of the Comment, with the user stamp. A number that is not a whole
  // number above 0 changes nothing. SecondID is not used.
  void UpdateClaimMemoStatus(const std::string& cNumber, const std::string& cStatus, const std::string& mMemo,
                             const std::string& SecondID);

  // Creates "Rejectionstmp" (ClaimNumber Char(15), Message Memo, Rejected Logical,
  // SecondId Char(15), index on ClaimNumber) in the receiver data folder when it is missing.
  // FinishCreation calls it; database errors reach the caller.
  void EnsureRejectionsTable();
  // Points connMedisoftPMMU at the practice data dictionary of connMedisoftPM (disconnecting
  // it first); the utility that uses it disconnects it afterwards.
  void PrepareUtilityConnection();

  // Start-up: finds gRootDataPath, gDataDir, gDataPath and gReceiverCode (command line,
  // registry, receiver picker), then FinishCreation. A start that cannot go on shows its
  // message and calls ui::Terminate(): callers check ui::Terminated() afterwards. A receiver
  // without partner code sets gNoPartner and creation goes on.
  void FormCreate();
  void FinishCreation();
  void VerifyAvailitySetup();

  // The receiver picker of the start-up: given the data dictionary path, the chosen
  // receiver code or "" when the clerk cancels. The main block connects it to
  // frmSrchReceiver.GetReceiver.
  std::function<std::string(const std::string&)> PickReceiver;

  // Receiver write-backs: "Extra 4" (Availity customer ID) and "Extra 5" (unique practice ID).
  void UpdtAVCID(const std::string& cod, const std::string& cid);
  void UpdtUPracID2(const std::string& cod, const std::string& cid);

  // Search windows over the practice's providers (MWPHY) and patients (MWPAT): the chosen
  // provider code or chart number, "" when cancelled.
  std::string SearchProvider();
  std::string SearchPatient();

  // The EDI identifier rule (MWEDI_ID "ID") for a provider, the practice, a facility or a
  // referring provider and a carrier; -1 when no rule applies.
  int GetEDI_ID_prv(const std::string& prv, const std::string& ins, const std::string& inscat,
                    const std::string& facility);
  int GetEDI_ID_pra(const std::string& prv, const std::string& prvcla, const std::string& ins,
                    const std::string& inscat, const std::string& facility);
  int GetEDI_ID_fac(const std::string& facility, const std::string& ins, const std::string& inscat);
  int GetEDI_ID_ref(const std::string& ref, const std::string& ins, const std::string& inscat);

  // Writes the billing note of a claim when the practice keeps billing notes and its note
  // code exists; true when a note was written. Database errors reach the caller.
  bool WriteBillingNote(const BillingNote& note);
  // The parts of WriteBillingNote, for a caller that writes many notes: the practice's setting;
  // the document number a note of the claim carries (that of the claim's line with the latest
  // "Date From", else today as YYMMDD followed by "0000"); the insert of one note. Database
  // errors reach the caller. through: the connection the insert runs on, so that the note is
  // written inside that connection's transaction (the module's own connection when null).
  BillingNoteOptions ReadBillingNoteOptions();
  std::string ClaimDocumentNumber(int64_t claimNumber);
  void InsertBillingNote(const BillingNote& note, const BillingNoteOptions& options,
                         const std::string& documentNumber, db::Connection* through = nullptr);

  // --- Claim status and comment writes of rejection processing (MWCLA, on connMedisoftPM).
  // A claim that no row matches is no error.
  // "Claim Status 1" := :stat (text) where "Claim Number" = :clm (integer).
  db::Query updtJustClaimStatus;
  // The same where also "Chart Number" = :chart (text).
  db::Query updtJustClaimStatusWChart;
  // "Chart Number", "Claim Number" and "Comment" of the claim :clm; an absent claim gives no row.
  db::Query qryClaimComment;
  // A script: "Comment" := :comm (memo) where "Claim Number" = :clm, then "User Code" := :usr
  // in the same row when :usr is not empty. Callers pass gUserCode as :usr.
  db::Query updtClaimComment;
  // The same script where also "Chart Number" = :chart, in both statements.
  db::Query updtClaimCommentWChart;
  // --- end of the claim status and comment writes

  // --- The marking of the claims of a sent claim file (MWCLA, MWTRN, on connMedisoftPM),
  // run by the Electronic Claims dialog. n is 1 for the primary insurer, 2 for the secondary.
  // "Primary Submission Count" := 0 where it is Null; the caller replaces lines 1 and 3
  // (counted from 0) to do the same for "Secondary Submission Cnt".
  db::Query updtClmNull;
  // The highest batch number given so far: Max("Batch Number n") as Batchn, null when none.
  db::Query qryLastBatch1;
  db::Query qryLastBatch2;
  // "Initial Billing Date n" := :dat (date) for the claim :clm when it has none yet.
  db::Query updtInitBillDate1;
  db::Query updtInitBillDate2;
  // A script: "Claim Status n" := :insstat, "Batch Number n" := :batch (integer), the billing
  // date of the insurer := :dat and its submission count one higher for the claim :clm; then
  // "User Code" := :usr in the same row when :usr is not empty.
  db::Query updtClaimStatus;
  db::Query updtClaimStatus2;
  // "Billed To Insured n" := True on the claim's (:clm) charges ("Transaction Type" <= 'D')
  // that insurer n is responsible for and has not paid.
  db::Query updtTrnDate1;
  db::Query updtTrnDate2;
  // --- end of the marking statements

  // A column of the receiver row as text; empty when there is no receiver row.
  std::string EDIRecText(const std::string& column) const;

 private:
  // The claim map behind ANSIFileMap; every change of it goes through these two.
  void SetClaimMap(std::vector<claimmap::Entry> entries);
  void MarkClaimMapEntry(std::size_t index);
  // Maps the claim file an acknowledgment names by its control number (AK102, TA101); false,
  // with the map empty, when the number is not one or the file cannot be read, which is said
  // when say is set.
  bool MapSentClaimFile(const std::string& controlNumber, bool say = true);
  bool MapClaimFile(const std::string& path, bool say = true);
  // Runs one rejection operation: an error ends it with its own message; the claims the writes
  // of SetClaimStatus1 and WriteClaimRejection could not write meanwhile are its unmarked ones.
  RejectionRun RunRejections(const std::function<void()>& run);
  enum class AckKind { k997, k999 };
  enum class AckStep { Batch, Claim };
  void ProcessAcknowledgment(const std::string& path, AckKind kind, AckStep step);
  // "Claim Status 1" := status for the claim and chart, retried while another user holds it; a
  // claim held through every try is added to unmarked_.
  void SetClaimStatus1(int64_t claim, const std::string& chartNumber, const char* status);
  std::vector<claimmap::Entry> claimMap_;
  // The claims the current rejection run could not write (RunRejections), each once.
  std::vector<int64_t> unmarked_;
  void LeftUnmarked(int64_t claim);
  // Writes what a report says of one claim, as one change of its row retried while another user
  // holds it: status '3' when rejected, then prefix in front of the Comment with the user stamp.
  // With chart the claim is found by number and chart, without by number alone. A claim held
  // through every try is added to unmarked_.
  void WriteClaimRejection(int64_t claim, const std::string* chart, bool rejected, const std::string& prefix);
  // Holds Rejectionstmp for this workstation (waiting while another holds it, then asking the
  // clerk, three tries); false when it stayed held elsewhere.
  bool HoldRejectionsTable();
  void WriteReportClaims(const std::vector<rejections::ReportClaim>& claims);
  void ReleaseRejectionsTable();
  // The hold on Rejectionstmp: a lock on a file beside it in the receiver data folder, which the
  // system also lets go when the process ends.
  std::unique_ptr<os::InstanceLock> rejectionsHold_;

  void SetClaimStatusStatements();
  void SetBillStatusStatements();
  void SetBillingNoteStatements();
  void SetSetupStatements();
  void SetUtilityStatements();
};

extern TfrmPracticeManagement* frmPracticeManagement;
