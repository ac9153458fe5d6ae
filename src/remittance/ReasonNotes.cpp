// What an EOB leaves in the practice after it is posted: the payer's reasons and remarks, and the
// statement notes mapped to them, in the notes of the remitted charges; and a task for every
// challenged or denied claim.
#include <string>
#include <vector>

#include "platform/db/Errors.h"
#include "platform/ui/Messages.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/EraOptionsWindow.h"
#include "remittance/StepErrors.h"
#include "remittance/WorkingValues.h"
#include "shell/PracticeContext.h"
#include "shell/ProgressWindow.h"

namespace {

// From this data version the practice keeps a charge's statement notes in StatementNote.
constexpr int kLastVersionWithoutStatementNote = 33;

// Version 33 answers false, 34 true. The charge writers ask this before they name the
// StatementNote column.
bool StatementNoteColumn() { return gDataVersion > kLastVersionWithoutStatementNote; }

// Appends text to a memo column: after separator when the column already holds text.
void Append(db::Field field, const std::string& separator, const std::string& text) {
  // Null and empty memos count alike, so the first text gets no separator in front: "A", then "B"
  // after "\n", gives "A\nB".
  const std::string before = field.IsNull() ? std::string() : field.AsString();
  field.SetString(before.empty() ? text : before + separator + text);
}

// Null reads as "", so callers need only one test for a missing value.
std::string Text(const db::DataSet& ds, const char* column) {
  const db::Field f = ds.FieldByName(column);
  return f.IsNull() ? std::string() : f.AsString();
}

struct NoteOptions {
  bool recordReasons = false;  // the reasons and remarks themselves go into the note
  bool internalOnly = false;   // ... as an internal transaction note rather than a statement note
};

// Without the options window both flags stay false, and only mapped statement notes are written.
NoteOptions ReadNoteOptions() {
  NoteOptions o;
  if (!frm835Setup) return o;
  o.recordReasons = frm835Setup->cbRecordAdj->isChecked();
  o.internalOnly = frm835Setup->cbRecordAdjIUO->isChecked();
  return o;
}

// Writes the notes of the charge tblMWTRN stands on (the current line's charge).
class ChargeNotes {
 public:
  // Keeps references, so the window and the options must outlive this object.
  ChargeNotes(Tfrm835Autopost& w, const NoteOptions& o) : w_(w), o_(o) {}

  // Adjustments go first, so within one run a charge's reasons stand ahead of its remarks.
  void WriteLine() {
    for (w_.tblERA2110CAS.First(); !w_.tblERA2110CAS.Eof(); w_.tblERA2110CAS.Next()) WriteAdjustment();
    for (w_.tblERALQ.First(); !w_.tblERALQ.Eof(); w_.tblERALQ.Next()) WriteRemark();
  }

 private:
  void WriteAdjustment() {
    const db::DataSet& adj = w_.tblERA2110CAS;
    // Taken from the mapping table's current row, so that table has to stand on the code of the
    // adjustment being read.
    const std::string note = MappedNote(w_.tblERAADJCODES);
    // Leaving before Save keeps a charge that gains no text from being edited and stamped.
    if (!o_.recordReasons && note.empty()) return;
    Save([&] {
      if (o_.recordReasons) {
        ReasonType();
        // An amount of 12.5 with group CO and reason 45 gives "12.50 CO-45".
        const std::string reason =
            w_.tblERA2110CAS.FieldByName("AdjustmentAmount").AsCurrency().Format("0.00") + " " +
            Text(adj, "GroupCode") + "-" + Text(adj, "ReasonCode");
        Append(Charge("Documentation"), "\n", reason);
      }
      if (note.empty()) return;
      if (StatementNoteColumn()) {
        Append(Charge("StatementNote"), "\n ", note);
      } else {
        // Here the note shares Documentation with the reason, so the type becomes "S" even where
        // ReasonType has just set "T".
        Charge("Documentation Type").SetString("S");
        Append(Charge("Documentation"), "\n ", note);
      }
    });
  }

  void WriteRemark() {
    const std::string note = MappedNote(w_.tblERAREMCODES);
    if (!o_.recordReasons && note.empty()) return;
    Save([&] {
      if (o_.recordReasons) {
        ReasonType();
        // Only the code is recorded, e.g. "Remark: N130"; the mapped text, if there is one,
        // follows below.
        Append(Charge("Documentation"), "\n", "Remark: " + Text(w_.tblERALQ, "RemarkCode"));
      }
      if (note.empty()) return;
      Charge("Documentation Type").SetString("S");
      if (StatementNoteColumn()) {
        Append(Charge("StatementNote"), "\n ", note);
      } else {
        // Right after the remark, on its line.
        db::Field doc = Charge("Documentation");
        // With reasons recorded, "Remark: N130" and the note "Not covered" become "Remark: N130 :
        // Not covered".
        doc.SetString((doc.IsNull() ? std::string() : doc.AsString()) + " : " + note);
      }
    });
  }

  // The statement note of the current mapping; "" without a mapping.
  static std::string MappedNote(db::Table& mapping) {
    // The emptiness test comes first, so no field is read from a table without a row.
    return mapping.IsEmpty() ? std::string() : Text(mapping, "StatementNote");
  }

  // The type belongs to the whole Documentation memo, not to the line being appended, so the last
  // value set holds for all of its text.
  void ReasonType() { Charge("Documentation Type").SetString(o_.internalOnly ? "T" : "S"); }

  db::Field Charge(const char* column) { return w_.tblMWTRN.FieldByName(column); }

  // One edit of the charge, stamped with the user and the time.
  template <class F>
  void Save(F&& change) {
    // The change runs within this one edit, so the type, reason and note of a row are saved
    // together.
    working::EditStamped(w_.tblMWTRN, gUserCode, change);
  }

  Tfrm835Autopost& w_;
  const NoteOptions& o_;
};

}  // namespace

// Sets the SQL texts only; CreateTasks binds the parameters and runs them, so this has to come
// first.
void Tfrm835Autopost::PrepareNoteStatements() {
  // Either condition is enough: a claim with status 4 is selected even when its ChallengeClaim
  // flag is off.
  qryChallengedClaims.SQL.Assign(
      {"Select * from ERA2100 Where ChallengeClaim = True or ClaimStatus = '4'", "Order By ID2100"});
  // Any carrier's mapping that challenges the code marks the line.
  qryERA2110.SQL.Assign({
      "Select Distinct l.ID2100, l.ID2110, l.DateFrom, l.ProcedureCode, l.ProcedureCode1",
      "From ERA2110 l",
      "Join CAS2110 c On c.ID2100 = l.ID2100 And c.ID2110 = l.ID2110",
      "Join ADJCODES a On a.GroupCode = c.GroupCode And a.ReasonCode = c.ReasonCode",
      "Where l.ID2100 = :id21 And a.ChallengeClaim = True",
      "Order By l.ID2110",
  });
  // Unlike the line query above, this one also matches the carrier. A line picked through another
  // carrier's mapping can therefore have no rows here.
  qryChallengeAdjs.SQL.Assign({
      "Select c.ID2110, c.GroupCode, c.ReasonCode, c.Description",
      "From CAS2110 c",
      "Join ADJCODES a On a.InsuranceCode = c.InsuranceCode And a.GroupCode = c.GroupCode",
      "And a.ReasonCode = c.ReasonCode",
      "Where c.ID2100 = :id21 And c.ID2110 = :id211 And a.ChallengeClaim = True",
      "Order By c.rowid",
  });
  qryLQ.SQL.Assign({"Select * From LQ Where ID2100 = :id21 And ID2110 = :id211 Order By rowid"});
  qryCaseNumberFromClaim.SQL.Assign(
      {"Select \"Case Number\" From MWCLA Where \"Chart Number\" = :chart And \"Claim Number\" = :clm"});
  // "User" and "Group" are quoted because they are SQL keywords; both are stored empty.
  addTask.SQL.Assign({
      "Insert Into MWTSK (Task_Code, Task_Description, Done, Date_Created, Note, Date_Due, User_Code,",
      "Date_Modified, \"User\", \"Group\", Key_Field_1, Key_Field_2, Associated_Area)",
      "Values (:code, :desc, :done, :created, :note, :due, :usr, :modified, '', '', :key1, :key2, :area)",
  });
}

// Walks claims, then their service lines, and hands each line that has a charge to ChargeNotes.
// The inner tables are expected to follow the outer ones while RunLinked runs the first function.
void Tfrm835Autopost::SaveReasonNotes() {
  CollapseGrid();
  if (!tblERA1000.Active()) tblERA1000.Open();
  // A pending edit is posted before the cursor moves, so the carrier check below reads the saved
  // row.
  if (Editing(tblERA1000)) tblERA1000.Post();
  tblERA1000.First();
  if (tblERA1000.IsEmpty() || Text(tblERA1000, "InsuranceCode").empty()) {
    ui::ShowMessage("Unable to post EOB, Insurance Company Unknown");
    return;
  }
  RunLinked(
      [this] {
        // Read once, so every line of the run follows the same settings.
        const NoteOptions options = ReadNoteOptions();
        // The window is shown only when reasons are recorded; mapped notes alone are written
        // without it.
        if (options.recordReasons && frmProgress) {
          frmProgress->Label1->setText("Recording Reason Notes.");
          frmProgress->Show();
        }
        ChargeNotes notes(*this, options);
        posting::RunStep("An error occured saving reason notes", [&] {
          for (tblERA2100.First(); !tblERA2100.Eof(); tblERA2100.Next()) {
            for (tblERA2110.First(); !tblERA2110.Eof(); tblERA2110.Next()) {
              const int64_t entry = tblERA2110.FieldByName("Charge_EntryNumber").AsInteger();
              // A line without a positive entry number or without a charge row is passed over, and
              // the loop goes on with the next.
              if (entry <= 0 || tblMWTRN.IsEmpty()) continue;
              notes.WriteLine();
            }
          }
        });
      },
      [this] {
        tblMWTRN.Close();
        if (frmProgress) frmProgress->Close();
      });
}

// Creates one task per selected claim. Nested queries gather the challenged lines, then each
// line's adjustments and remarks, into a single note text before the insert.
void Tfrm835Autopost::CreateTasks() {
  auto run = [](db::Query& q, const std::vector<std::pair<const char*, db::Value>>& params) {
    // Closing first makes every Open run the query afresh with the values just bound; these
    // queries are reused for each claim and line.
    q.Close();
    for (const auto& [name, value] : params) q.ParamByName(name).SetValue(value);
    q.Open();
  };
  posting::RunStep("An error occured creating task list items", [&] {
    run(qryChallengedClaims, {});
    for (; !qryChallengedClaims.Eof(); qryChallengedClaims.Next()) {
      const db::Value id21 = qryChallengedClaims.FieldByName("ID2100").AsValue();
      // The task's note: a block per challenged line.
      std::string note;
      auto add = [&note](const std::string& line) { note += line + "\n"; };
      // A claim chosen by its status alone may have no challenged lines; its note stays empty, and
      // the task is still created.
      run(qryERA2110, {{"id21", id21}});
      for (; !qryERA2110.Eof(); qryERA2110.Next()) {
        // ProcedureCode1 wins when filled; ProcedureCode is the fallback.
        std::string procedure = Text(qryERA2110, "ProcedureCode1");
        if (procedure.empty()) procedure = Text(qryERA2110, "ProcedureCode");
        add("Date : " + qryERA2110.FieldByName("DateFrom").AsDate().US() + " Procedure Code: " + procedure);
        const db::Value id211 = qryERA2110.FieldByName("ID2110").AsValue();
        run(qryChallengeAdjs, {{"id21", id21}, {"id211", id211}});
        for (; !qryChallengeAdjs.Eof(); qryChallengeAdjs.Next())
          add(Text(qryChallengeAdjs, "GroupCode") + "-" + Text(qryChallengeAdjs, "ReasonCode") + " : " +
              Text(qryChallengeAdjs, "Description"));
        // The heading is written even when the line has no remarks.
        add("Remarks:");
        run(qryLQ, {{"id21", id21}, {"id211", id211}});
        for (; !qryLQ.Eof(); qryLQ.Next())
          add(Text(qryLQ, "RemarkCode") + " : " + Text(qryLQ, "Description"));
      }
      const std::string chart = Text(qryChallengedClaims, "Medisoft_ChartNumber");
      // Chart and claim number must both match. Without a match the case number is "", which does
      // not stop the task.
      run(qryCaseNumberFromClaim,
          {{"chart", db::Value(chart)},
           {"clm", qryChallengedClaims.FieldByName("Medisoft_ClaimNumber").AsValue()}});
      const std::string caseNumber =
          qryCaseNumberFromClaim.IsEmpty() ? std::string() : Text(qryCaseNumberFromClaim, "Case Number");
      qryCaseNumberFromClaim.Close();
      // One date serves both fields, so the due date is exactly three days after creation: 30
      // January gives 2 February.
      const db::Date today = db::Date::Today();
      addTask.ParamByName("code").SetString("APDEN");
      addTask.ParamByName("desc").SetString("Challenge Claim - Autopost");
      addTask.ParamByName("done").SetBoolean(false);
      addTask.ParamByName("created").SetDate(today);
      addTask.ParamByName("note").SetString(note);
      addTask.ParamByName("due").SetDate(today.AddDays(3));
      addTask.ParamByName("usr").SetString(gUserCode);
      addTask.ParamByName("modified").SetDateTime(db::DateTime::Now());
      // The two keys tie the task to the patient's chart and, when found, the case.
      addTask.ParamByName("key1").SetString(chart);
      addTask.ParamByName("key2").SetString(caseNumber);
      addTask.ParamByName("area").SetString("Transaction Entry");
      addTask.ExecSQL();
    }
    qryChallengedClaims.Close();
  });
}
