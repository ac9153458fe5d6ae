// What a posted EOB leaves in the practice: the payer's reasons, remarks and the mapped statement
// notes in the notes of the remitted charges, and a task for every challenged or denied claim.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "EobTestSupport.h"
#include "ReviewFixture.h"
#include "platform/db/Errors.h"
#include "remittance/EraOptionsWindow.h"
#include "shell/PracticeContext.h"

namespace eobtest {
namespace {

const char* const kChart = "DOE00001";
const char* const kNow = "3/1/2024 10:00:00 AM";  // the fixed clock

// Column -> value as read ("<null>" for NULL).
using Values = std::map<std::string, std::string>;

// Runs a step that must fail and checks its error: the step's message on the first line, the
// database's text after it. Returns the error.
db::DbError ExpectStepError(const std::function<void()>& run, const std::string& message,
                            const std::string& text) {
  // The step's first line is compared as a whole: without a line break, find returns npos and
  // substr yields the complete text, so a message raised without the database's text passes the
  // first check and fails the second.
  try {
    run();
  } catch (const db::DbError& e) {
    const std::string error = e.what();
    EXPECT_EQ(error.substr(0, error.find('\n')), message);
    EXPECT_NE(error.find(text), std::string::npos) << error;
    // The error is handed back by value so that a caller can go on to ask it for more, as the lock
    // test does with IsLockConflict.
    return e;
  }
  // A fatal assertion cannot be used in a function that returns a value, so the missing error is
  // recorded as a failure and an empty error returned for the caller to carry on with.
  ADD_FAILURE() << "no error";
  return db::DbError("");
}

// Base of the tests here: it makes one patient claim in the practice and looks after the two
// globals the tests change, the user code and the data version. The fixtures derived from it add
// the EOB's rows in their constructors.
class ReasonNotesTest : public ReviewTest {
 protected:
  ReasonNotesTest() {
    savedUser = gUserCode;
    savedVersion = gDataVersion;
    claim = PatientClaim(kChart, {acme});
    caseNumber = CaseOf(claim);
  }
  // The globals outlive the fixture, so they are put back here rather than at the end of a test. A
  // failed ASSERT leaves the test body early, but the destructor still runs.
  ~ReasonNotesTest() override {
    gUserCode = savedUser;
    gDataVersion = savedVersion;
  }

  void Options(bool recordAdj, bool internalOnly) {
    frm835Setup->cbRecordAdj->setChecked(recordAdj);
    frm835Setup->cbRecordAdjIUO->setChecked(internalOnly);
  }

  // A remark code's mapping with a statement note.
  void RemarkNote(const std::string& qualifier, const std::string& code, const std::string& note) {
    db::Connection conn(folder);
    InsertRow(conn, "REMCODES",
              {{"InsuranceCode", "ACME1"},
               {"Qualifier", qualifier},
               {"RemarkCode", code},
               {"ApplyZeroPayment", false},
               {"StatementNote", note}});
  }

  // Reads the first row the statement finds. The statement has to name its parameter :k, and the
  // columns are returned as text so that a whole row can be compared with one EXPECT_EQ.
  Values Row(const std::string& sql, const std::vector<std::string>& columns, const db::Value& key) {
    db::Query q(&practice.Db());
    q.SQL.Add(sql);
    q.ParamByName("k").SetValue(key);
    q.Open();
    Values v;
    // A missing row yields a map that equals no expected one, so a comparison shows the cause.
    // Callers that use at() on a column get an out_of_range exception instead.
    if (q.IsEmpty()) return {{"<row>", "missing"}};
    for (const std::string& c : columns) {
      const db::Field f = q.FieldByName(c);
      // NULL gets its own text because an empty string is a different result: an untouched
      // StatementNote is expected as "<null>", not as "".
      v[c] = f.IsNull() ? "<null>" : f.AsString();
    }
    return v;
  }
  // These are the columns a run may write in a charge, so comparing them before and after also
  // shows a charge that was stamped without a new note.
  Values ChargeNote(int64_t entry) {
    return Row("Select * From MWTRN Where \"Entry Number\" = :k",
               {"Documentation", "Documentation Type", "StatementNote", "User Code", "Date Modified"},
               db::Value(entry));
  }

  std::string savedUser;
  int savedVersion = 0;
  int64_t claim = 0, caseNumber = 0;
};

// ---- Reason notes ----

// Two remitted charges: the first without any note yet, the second with earlier text in both
// notes. Line 1: CO-45 mapped to a statement note, and remark N130 mapped to one. Line 2: PR-2
// mapped to a note with an apostrophe, and remark N'1 without a mapping. Line 3 names a charge
// the practice does not have.
class ReasonNotesOfCharges : public ReasonNotesTest {
 protected:
  // The order of the calls builds the EOB: adjustments and remarks belong to the line added just
  // before them. The EOB is opened last, when its lines and the mappings are in place.
  ReasonNotesOfCharges() {
    first = Charge({{"User Code", "OLDUSER"}});
    second = Charge({{"Documentation", "Seen twice"},
                     {"StatementNote", "Old note"},
                     {"Documentation Type", "T"},
                     {"User Code", "OLDUSER"}});
    Claim(kChart, "1", {{"Medisoft_ChartNumber", kChart}, {"Medisoft_ClaimNumber", claim}});
    Line(first);
    Adjustment("CO", "45", db::Currency::FromCents(1250));
    Remark("HE", "N130");
    Line(second);
    Adjustment("PR", "2", db::Currency::FromUnits(30));
    Remark("HE", "N'1");
    // The text mapped to this line's CO-97, "Bundled", appears in none of the expected notes, so a
    // note written to the wrong charge would be noticed.
    Line(9999);
    Adjustment("CO", "97", db::Currency::FromUnits(5));
    Mapping("CO", "45", {{"StatementNote", "Contract write-off"}});
    Mapping("PR", "2", {{"StatementNote", "Patient's share"}});
    Mapping("CO", "97", {{"StatementNote", "Bundled"}});
    RemarkNote("HE", "N130", "See plan limits");
    frm835Autopost->OpenEob();
  }
  int64_t first = 0, second = 0;
};

// The note columns of a charge after a run (which always stamps the time).
Values Note(const char* documentation, const char* type, const char* statementNote, const char* user) {
  // The time is expected to be stamped even where Documentation stays as it was, as in the case
  // that records no reasons and has no user.
  return {{"Documentation", documentation},
          {"Documentation Type", type},
          {"StatementNote", statementNote},
          {"User Code", user},
          {"Date Modified", kNow}};
}

TEST_F(ReasonNotesOfCharges, writeTheReasonsRemarksAndMappedNotesByTheOptionsAndTheDataVersion) {
  struct Case {
    const char* name;
    int version;
    bool recordAdj, internalOnly;
    const char* user;
    Values first, second;
  };
  // The expected texts show how notes are joined. New text follows earlier text after a line
  // break, and a mapped note gets a space in front when something precedes it: "Old note" becomes
  // "Old note\n Patient's share", while the first charge's empty note starts with "Contract
  // write-off". With internal use only, the first charge still ends as type S because its remark
  // N130 is mapped; the second ends as T because N'1 is not.
  const std::vector<Case> cases = {
      {"version 34: the mapped notes go into StatementNote", 34, true, false, "CLERK",
       Note("12.50 CO-45\nRemark: N130", "S", "Contract write-off\n See plan limits", "CLERK"),
       Note("Seen twice\n30.00 PR-2\nRemark: N'1", "S", "Old note\n Patient's share", "CLERK")},
      {"version 33: the mapped notes follow the reasons in Documentation, a remark's after \" : \"", 33, true,
       false, "CLERK",
       Note("12.50 CO-45\n Contract write-off\nRemark: N130 : See plan limits", "S", "<null>", "CLERK"),
       Note("Seen twice\n30.00 PR-2\n Patient's share\nRemark: N'1", "S", "Old note", "CLERK")},
      {"internal use only: the reasons make an internal note, a remark's mapped note a statement note", 34,
       true, true, "CLERK",
       Note("12.50 CO-45\nRemark: N130", "S", "Contract write-off\n See plan limits", "CLERK"),
       Note("Seen twice\n30.00 PR-2\nRemark: N'1", "T", "Old note\n Patient's share", "CLERK")},
      {"reasons not recorded, no user: only the mapped notes, the user code kept", 34, false, false, "",
       Note("<null>", "S", "Contract write-off\n See plan limits", "OLDUSER"),
       Note("Seen twice", "T", "Old note\n Patient's share", "OLDUSER")},
      {"version 33, reasons not recorded: the mapped notes as statement notes in Documentation", 33, false,
       false, "CLERK", Note("Contract write-off : See plan limits", "S", "<null>", "CLERK"),
       Note("Seen twice\n Patient's share", "S", "Old note", "CLERK")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows are read before the run because they serve as the source for the restore at the end
    // of the loop. Without it, the second case would append to the notes of the first.
    const Values firstBefore = ChargeNote(first), secondBefore = ChargeNote(second);
    gDataVersion = c.version;
    gUserCode = c.user;
    Options(c.recordAdj, c.internalOnly);
    frm835Autopost->SaveReasonNotes();
    EXPECT_EQ(ChargeNote(first), c.first);
    EXPECT_EQ(ChargeNote(second), c.second);
    // Back as they were for the next case.
    for (const auto& [entry, before] : {std::pair{first, firstBefore}, std::pair{second, secondBefore}}) {
      db::Query restore(&practice.Db());
      // User code and date are constants here, not read back: the fixture creates both charges
      // with OLDUSER. The case without a user relies on that, since it expects this code to be
      // kept.
      restore.SQL.Add(
          "Update MWTRN Set Documentation = :d, \"Documentation Type\" = :t, StatementNote = :s, "
          "\"User Code\" = 'OLDUSER', \"Date Modified\" = Null Where \"Entry Number\" = :e");
      // "<null>" has to become a real NULL again. Written as text, it would count as an earlier
      // note, and the next case would find its reasons appended to it.
      auto value = [](const std::string& v) { return v == "<null>" ? db::Value() : db::Value(v); };
      restore.ParamByName("d").SetValue(value(before.at("Documentation")));
      restore.ParamByName("t").SetValue(value(before.at("Documentation Type")));
      restore.ParamByName("s").SetValue(value(before.at("StatementNote")));
      restore.ParamByName("e").SetInteger(entry);
      restore.ExecSQL();
    }
  }
}

TEST_F(ReasonNotesOfCharges, runTwiceTheNotesGrowByTheSameTexts) {
  gDataVersion = 34;
  gUserCode = "CLERK";
  Options(true, false);
  frm835Autopost->SaveReasonNotes();
  frm835Autopost->SaveReasonNotes();
  // Nothing is recognised as already present, so a second run appends the same reasons and remark.
  // In StatementNote "Contract write-off" has a leading space the second time, because the note is
  // no longer empty.
  EXPECT_EQ(ChargeNote(first).at("Documentation"), "12.50 CO-45\nRemark: N130\n12.50 CO-45\nRemark: N130");
  EXPECT_EQ(ChargeNote(first).at("StatementNote"),
            "Contract write-off\n See plan limits\n Contract write-off\n See plan limits");
}

TEST_F(ReasonNotesOfCharges, leaveTheTablesUnlinkedAndTheGridEnabledAfterwards) {
  gDataVersion = 34;
  Options(true, false);
  frm835Autopost->SaveReasonNotes();
  // The run must give the window back in a usable state. A detail table left with a master would
  // keep showing just the rows of the master's current record, and a disabled grid would take no
  // input.
  EXPECT_TRUE(frm835Autopost->cxGrid1->isEnabled());
  for (db::Table* t : {&frm835Autopost->tblERA2110, &frm835Autopost->tblERA2110CAS, &frm835Autopost->tblERALQ,
                       &frm835Autopost->tblERAADJCODES, &frm835Autopost->tblERAREMCODES})
    EXPECT_EQ(t->Master(), nullptr);
  EXPECT_FALSE(frm835Autopost->tblMWTRN.Active());
}

TEST_F(ReasonNotesOfCharges, withoutACarrierInTheHeaderSayWhyAndWriteNothing) {
  Header("");
  // The fixture has already opened the EOB with its carrier, so the window is closed and opened
  // again to pick up the header without one.
  frm835Autopost->CloseEob();
  frm835Autopost->OpenEob();
  Options(true, false);
  const Values before = ChargeNote(first);
  frm835Autopost->SaveReasonNotes();
  EXPECT_TRUE(answers.Saw("Unable to post EOB, Insurance Company Unknown"));
  // The comparison includes Date Modified, so it also proves that the charge was not stamped.
  EXPECT_EQ(ChargeNote(first), before);
}

TEST_F(ReasonNotesOfCharges, aFailingSaveEndsTheRunKeepsTheEarlierChargesAndRaisesTheStepsMessage) {
  gDataVersion = 34;
  gUserCode = "CLERK";
  Options(true, false);
  // The trigger refuses the update of the second charge alone. The first charge's save therefore
  // succeeds, and the failure comes in the middle of the run.
  ExecSqlite(practice.DictionaryPath(),
             "CREATE TRIGGER refused BEFORE UPDATE ON MWTRN WHEN OLD.\"Entry Number\" = " +
                 std::to_string(second) + " BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  const Values secondBefore = ChargeNote(second);
  ExpectStepError([] { frm835Autopost->SaveReasonNotes(); }, "An error occured saving reason notes",
                  "disk full");
  // What was saved before the failure stays: the run is not one transaction across the charges.
  EXPECT_EQ(ChargeNote(first).at("Documentation"), "12.50 CO-45\nRemark: N130");
  EXPECT_EQ(ChargeNote(second), secondBefore);
  // The clean-up is checked on the error path too, since the exception leaves the run before its
  // normal end.
  EXPECT_TRUE(frm835Autopost->cxGrid1->isEnabled());
  EXPECT_EQ(frm835Autopost->tblERA2110.Master(), nullptr);
}

TEST_F(ReasonNotesOfCharges, aChargeHeldByAnotherWorkstationEndsTheRunWithTheLockConflict) {
  gDataVersion = 34;
  Options(true, false);
  db::Connection other(practice.DictionaryPath());
  db::Table held(&other, "MWTRN");
  held.Open();
  // This is an ASSERT because Edit works on the current record: without the match, a different
  // charge would be held and the test would prove nothing.
  ASSERT_TRUE(held.Locate({"Entry Number"}, {db::Value(first)}));
  held.Edit();
  // The error is raised again under the step's message, yet it must keep the database's native
  // code, or callers could no longer tell a lock conflict from other failures.
  EXPECT_TRUE(ExpectStepError([] { frm835Autopost->SaveReasonNotes(); },
                              "An error occured saving reason notes", "NativeError = 5035")
                  .IsLockConflict());
  held.Cancel();
  // The held charge is the first one, so the run ends before it reaches the second, whose text is
  // still the fixture's.
  EXPECT_EQ(ChargeNote(second).at("Documentation"), "Seen twice");
}

// ---- Tasks ----

// Claim 1 denied without challenged adjustments; claim 2 challenged by posting, with a line
// whose CO-45 the carrier's mapping challenges (ProcedureCode1 given), a line whose CO-97 only
// another carrier's mapping challenges, and a line without a challenged adjustment; claim 3
// neither; claim 4 challenged on a Medisoft claim the practice does not have.
class Tasks : public ReasonNotesTest {
 protected:
  // The lines carry charge number 0: the tasks are expected to come from the remittance rows, with
  // no charge in the practice behind them. Claims are numbered in the order they are added, which
  // is also the expected order of the tasks.
  Tasks() {
    Claim(kChart, "4",
          {{"Medisoft_ChartNumber", kChart}, {"Medisoft_ClaimNumber", claim}, {"ChallengeClaim", false}});
    Line(0);
    Adjustment("CO", "16", db::Currency::FromUnits(100));
    Claim(kChart, "1",
          {{"Medisoft_ChartNumber", kChart}, {"Medisoft_ClaimNumber", claim}, {"ChallengeClaim", true}});
    Line(0, {{"ProcedureCode1", "99214"}});
    Adjustment("CO", "45", db::Currency::FromUnits(20), {{"Description", "Charge exceeds fee schedule"}});
    Adjustment("PR", "1", db::Currency::FromUnits(10), {{"Description", "Deductible"}});
    Remark("HE", "N130");
    Remark("HE", "N'1");
    // No procedure code is given, so the line keeps the helper's default, which the expected task
    // shows as 99213.
    Line(0, {{"DateFrom", db::Date(2024, 1, 16)}});
    Adjustment("CO", "97", db::Currency::FromUnits(5), {{"Description", "Bundled"}});
    Line(0);
    Adjustment("PR", "2", db::Currency::FromUnits(5));
    Claim(kChart, "1",
          {{"Medisoft_ChartNumber", kChart}, {"Medisoft_ClaimNumber", claim}, {"ChallengeClaim", false}});
    Claim("ZED00009", "1",
          {{"Medisoft_ChartNumber", "ZED00009"}, {"Medisoft_ClaimNumber", 999}, {"ChallengeClaim", true}});
    Mapping("CO", "45", {{"ChallengeClaim", true}});
    Mapping("PR", "1", {});
    Mapping("CO", "16", {});
    Mapping("PR", "2", {});
    // This mapping belongs to BETA1 while the EOB is from ACME1. The expected note still has the
    // heading of the CO-97 line, but does not list the adjustment under it.
    Mapping("CO", "97", {{"InsuranceCode", "BETA1"}, {"ChallengeClaim", true}});
    // Remark texts as the reader leaves them.
    db::Connection conn(folder);
    conn.Execute("Update LQ Set Description = 'Remark text ' || RemarkCode");
  }

  std::vector<Values> TaskRows() {
    db::Query q(&practice.Db());
    // The ID gives the order in which the tasks were added. It is not among the compared columns,
    // because the test runs twice and the IDs need not start again after the delete.
    q.SQL.Add("Select * From MWTSK Order By ID");
    q.Open();
    std::vector<Values> rows;
    for (; !q.Eof(); q.Next()) {
      Values v;
      for (const char* c :
           {"Task_Code", "Task_Description", "Done", "Date_Created", "Note", "Date_Due", "User_Code",
            "Date_Modified", "User", "Group", "Key_Field_1", "Key_Field_2", "Associated_Area"}) {
        const db::Field f = q.FieldByName(c);
        v[c] = f.IsNull() ? "<null>" : f.AsString();
      }
      rows.push_back(v);
    }
    return rows;
  }

  // Builds the full row expected for a task; just the user, the chart, the case and the note
  // differ between tasks. Created on 3/1/2024 and due three days later gives 3/4/2024. User and
  // Group are expected as empty text, not NULL.
  Values Task(const std::string& user, const std::string& chart, const std::string& caseText,
              const std::string& note) {
    return {{"Task_Code", "APDEN"},
            {"Task_Description", "Challenge Claim - Autopost"},
            {"Done", "False"},
            {"Date_Created", "3/1/2024"},
            {"Note", note},
            {"Date_Due", "3/4/2024"},
            {"User_Code", user},
            {"Date_Modified", kNow},
            {"User", ""},
            {"Group", ""},
            {"Key_Field_1", chart},
            {"Key_Field_2", caseText},
            {"Associated_Area", "Transaction Entry"}};
  }
};

TEST_F(Tasks, oneTaskForEveryChallengedOrDeniedClaimDueThreeDaysFromToday) {
  for (const char* user : {"CLERK", ""}) {
    SCOPED_TRACE(std::string("user '") + user + "'");
    // The tasks of the previous user are removed first, otherwise the second pass would find six
    // rows instead of three.
    practice.Db().Execute("Delete From MWTSK");
    gUserCode = user;
    frm835Autopost->CreateTasks();
    const std::string caseText = std::to_string(caseNumber);
    // The denied claim gets an empty note, as none of its adjustments is mapped as challenged. The
    // third claim gets no task. For the unknown claim the chart comes from the remittance, and the
    // case stays empty because there is no claim to take it from.
    const std::vector<Values> expected = {
        Task(user, kChart, caseText, ""),
        Task(user, kChart, caseText,
             "Date : 1/15/2024 Procedure Code: 99214\n"
             "CO-45 : Charge exceeds fee schedule\n"
             "Remarks:\n"
             "N130 : Remark text N130\n"
             "N'1 : Remark text N'1\n"
             "Date : 1/16/2024 Procedure Code: 99213\n"
             "Remarks:\n"),
        Task(user, "ZED00009", "", ""),
    };
    EXPECT_EQ(TaskRows(), expected);
  }
}

TEST_F(Tasks, noChallengedOrDeniedClaimAddsNoTask) {
  db::Connection conn(folder);
  // Both columns have to change: with ChallengeClaim alone set to False, the first claim would
  // still get its task for status 4.
  conn.Execute("Update ERA2100 Set ChallengeClaim = False, ClaimStatus = '1'");
  frm835Autopost->CreateTasks();
  EXPECT_TRUE(TaskRows().empty());
}

TEST_F(Tasks, aFailingInsertRaisesTheStepsMessageAndKeepsTheTasksBefore) {
  ExecSqlite(practice.DictionaryPath(),
             "CREATE TRIGGER refused BEFORE INSERT ON MWTSK WHEN NEW.Key_Field_1 = 'ZED00009' "
             "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  ExpectStepError([] { frm835Autopost->CreateTasks(); }, "An error occured creating task list items",
                  "disk full");
  // The refused task is the third, so the two added before it remain.
  EXPECT_EQ(TaskRows().size(), 2u);
}

}  // namespace
}  // namespace eobtest
