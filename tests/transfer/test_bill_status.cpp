// Marking the claims of a claim file as billed after a send: a real build records the file's
// claims, then the Electronic Claims dialog marks them in the practice database, each change
// waiting for claims another workstation holds.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "fixtures/ChildProcess.h"
#include "fixtures/ClaimBuildFixture.h"
#include "fixtures/Engines.h"
#include "fixtures/ReleasingAnswerer.h"
#include "platform/db/RemoteServer.h"
#include "platform/db/SqlTranslate.h"
#include "platform/db/Table.h"
#include "transfer/ElectronicClaimsWindow.h"

namespace {

using fixtures::Columns;
using Rows = std::vector<std::string>;

// Used where the held claim already has an initial billing date. The tests whose held claim has
// none expect "editing the claim" in place of "editing this claim", so the two texts are kept
// apart and cannot share one constant.
constexpr const char* kLockedRetry =
    " Record locked. Another user is editing this claim. Click OK to try again.";

// Every case runs with the practice's tables in the files and on the database server.
class BillStatus : public fixtures::EngineChosen, public fixtures::ClaimBuildTest {
 protected:
  // The bases are built first, so the practice and its receiver row exist when the mode is
  // written. Production is the starting point because a receiver in another mode leaves the claims
  // unmarked, and most tests here are about the marks.
  BillStatus() {
    claims = std::make_unique<Tfrm837Claims>();
    SetMode("Production");
  }

  // There is no Where clause: the mode goes to all receiver rows of the practice.
  void SetMode(const std::string& mode) {
    Sql("Update MWECR Set [Transmission Mode] = :v", mode);
    module.qryEDIRec.Close();  // read afresh, as a new start of the program would
  }

  // The practice keeps billing notes under the note code NOTE (a procedure code of type 'M').
  void BillingNotesOn() {
    // Both halves are needed for a note: the option names a code, and that code has to exist among
    // the procedures.
    practice.Insert("MWPRO", {{"Code 1", "NOTE"}, {"Description", "Billing note"}, {"Type", "M"}});
    practice.SetOptions({{"Create Billing Notes", true}, {"Billing Note Code", "NOTE"}});
  }

  // For statements that return no rows. The value is bound only when the statement contains ":v";
  // otherwise it is ignored.
  void Sql(const std::string& sql, const std::string& value = "") {
    db::Query q(&practice.Db());
    q.SQL.Add(sql);
    if (sql.find(":v") != std::string::npos) q.ParamByName("v").SetString(value);
    q.ExecSQL();
  }

  // The assertion sits in a helper, so a failed build is reported with the builder's own error
  // text but ends only this helper. The test that called it runs on.
  void BuildPrimary() { ASSERT_FALSE(Build(*frm837p).empty()) << frm837p->errString; }
  // The "S" asks for the secondary run, whose claims go to SetBillStatus2; BuildPrimary leaves
  // that argument out and pairs with SetBillStatus1.
  void BuildSecondary() { ASSERT_FALSE(Build(*frm837p, {}, "S").empty()) << frm837p->errString; }

  // Claim | status 1 | batch 1 | primary billing date | initial billing date 1 | primary count |
  // status 2 | batch 2 | secondary billing date | initial billing date 2 | secondary count | user
  Rows ClaimRows() {
    // A column without a value comes out as nothing between two bars. So
    // "7|2|1|2/1/2024|2/1/2024|1|||||0|" is claim 7 billed to the primary insurer in batch 1 and
    // counted once, with four empty secondary columns, a secondary count of 0 and no user code.
    return Select(
        "Select [Claim Number], [Claim Status 1], [Batch Number 1], [Primary Billing Date], "
        "[Initial Billing Date 1], [Primary Submission Count], [Claim Status 2], [Batch Number 2], "
        "[Secondary Billing Date], [Initial Billing Date 2], [Secondary Submission Cnt], [User Code] "
        "From MWCLA Order By [Claim Number]");
  }

  // Claim | type | procedure | billed to insured 1 | billed to insured 2 (every line but notes)
  Rows ChargeRows() {
    // Ordered by entry, so the rows stand in the order the lines were added and not by claim. An
    // empty flag differs from "False": it has no value at all.
    return Select(
        "Select [Claim Number], [Transaction Type], [Procedure Code], [Billed to Insured 1], "
        "[Billed to Insured 2] From MWTRN Where [Procedure Code] <> 'NOTE' Order By [Entry Number]");
  }

  // Claim | chart | case | dates from, to, created | description | provider | document number
  Rows NoteRows() {
    // The counterpart of ChargeRows: it picks out just the lines with the note code that
    // BillingNotesOn sets up, in the order they were written.
    return Select(
        "Select [Claim Number], [Chart Number], [Case Number], [Date From], [Date To], [Date Created], "
        "[Description], [Attending Provider], [Document Number], [Transaction Type] From MWTRN "
        "Where [Procedure Code] = 'NOTE' Order By [Entry Number]");
  }

  std::unique_ptr<Tfrm837Claims> claims;
};
ON_BOTH_ENGINES(BillStatus);

// ---------------------------------------------------------------------------------------------
// When claims are marked

TEST_P(BillStatus, marksOnlyForAnActiveOrProductionReceiverUnlessProductionIsAssumed) {
  // The mode is compared exactly, so "production" in small letters does not count. The tick
  // overrides the mode: "Test" and an empty mode both mark once production is assumed.
  struct Case {
    const char* mode;
    bool assumeProduction;
    bool marked;
  };
  const Case cases[] = {
      {"Production", false, true}, {"Active", false, true}, {"Test", false, false},
      {"", false, false},          {"production", false, false}, {"Test", true, true},
      {"", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + (c.assumeProduction ? " assumed production" : ""));
    // The cases share one practice. A claim left from the case before would raise the next batch
    // number, and each marked case expects batch 1.
    Sql("Delete From MWTRN");
    Sql("Delete From MWCLA");
    const int64_t claim = AddClaim({{"Primary Submission Count", db::Value()}});
    BuildPrimary();
    // Set after the build, so the case tests the mode that the marking reads. The build itself
    // still ran under the mode of the case before.
    SetMode(c.mode);
    claims->cbProduction->setChecked(c.assumeProduction);
    claims->SetBillStatus1(frm837p->FileClaims);

    const std::string n = std::to_string(claim);
    // The count without a value becomes 0 whether the claim is marked or not.
    EXPECT_EQ(ClaimRows(), Rows{c.marked ? n + "|2|1|2/1/2024|2/1/2024|1|||||0|" : n + "|1||||0|||||0|"});
    EXPECT_EQ(ChargeRows(), Rows{n + "|A|99213|" + (c.marked ? "True" : "False") + "|"});
    // Skipping the marks is silent as well: the clerk gets no message in either outcome.
    EXPECT_EQ(answers.Texts(), Rows{});
  }
}

// The box overrides the receiver's mode, so a new dialog must start with it out of sight and
// unticked; otherwise test files would be marked as billed.
TEST_P(BillStatus, assumeProductionIsHiddenAndClearWhenTheDialogIsMade) {
  EXPECT_TRUE(claims->cbProduction->isHidden());
  EXPECT_FALSE(claims->cbProduction->isChecked());
  EXPECT_EQ(claims->cbProduction->text().toStdString(), "Assume Production");
}

// ---------------------------------------------------------------------------------------------
// What a primary run marks

TEST_P(BillStatus, aPrimaryRunMarksEveryClaimWithOneBatchAndTheCrossoverClaimsSecondSide) {
  // Three claims in one run, each with its own starting state, so that the dates, counts, notes
  // and flags of one claim can be told from those of the others.
  BillingNotesOn();
  gUserCode = "CLERK";
  // An initial billing date of its own; a count without a value; charges with a document number
  // (the note takes the one of the latest line), one of them paid already.
  const int64_t first = AddClaim({{"Initial Billing Date 1", db::Date(2023, 12, 4)}, {"Primary Submission Count", 2}});
  Sql("Update MWTRN Set [Document Number] = '2401150001' Where [Claim Number] = " + std::to_string(first));
  // The expected rows give this charge and the next to the first claim, so both are added before
  // another claim is.
  practice.AddCharge({{"Document Number", "2401200007"}, {"Date From", db::Date(2024, 1, 20)},
                      {"Date To", db::Date(2024, 1, 20)}});
  // Already paid by the first insurer: this is the one charge whose billed flag stays "False"
  // below.
  practice.AddCharge({{"Insurance 1 Paid", true}});
  const int64_t plain = AddClaim({{"Primary Submission Count", db::Value()}});
  const int64_t crossover = AddCrossoverClaim(practice.AddCarrier({{"Type", "Medicaid"}}));
  BuildPrimary();
  // Checks what the build recorded before anything is marked. Without a third claim flagged as
  // crossover, the expectations on the second side would test nothing, and index 2 would be out of
  // range.
  ASSERT_EQ(WorkRows("Claims", "ClaimNumber").size(), 3u);
  ASSERT_EQ(Text(WorkRows("Claims", "ClaimNumber")[2], "CrossOver"), "True");

  claims->SetBillStatus1(frm837p->FileClaims);

  const std::string f = std::to_string(first), p = std::to_string(plain), x = std::to_string(crossover);
  // The first claim keeps its initial date 12/4/2023 and its count goes from 2 to 3. The second
  // starts without either, so it gets the run's date and 1. The crossover claim gets the same
  // marks on both sides. All three share batch 1.
  EXPECT_EQ(ClaimRows(), (Rows{f + "|2|1|2/1/2024|12/4/2023|3|||||0|CLERK",
                               p + "|2|1|2/1/2024|2/1/2024|1|||||0|CLERK",
                               x + "|2|1|2/1/2024|2/1/2024|1|2|1|2/1/2024|2/1/2024|1|CLERK"}));
  EXPECT_EQ(ChargeRows(), (Rows{f + "|A|99213|True|", f + "|A|99213|True|", f + "|A|99213|False|",
                                p + "|A|99213|True|", x + "|A|99213|True|True"}));
  const std::string chartF = Select("Select [Chart Number] From MWCLA Where [Claim Number] = " + f)[0];
  const std::string chartX = Select("Select [Chart Number], [Case Number] From MWCLA Where [Claim Number] = " + x)[0];
  const std::string chartP = Select("Select [Chart Number], [Case Number] From MWCLA Where [Claim Number] = " + p)[0];
  const std::string caseF = Select("Select [Case Number] From MWCLA Where [Claim Number] = " + f)[0];
  const std::string dates = "|2/1/2024|2/1/2024|2/1/2024|";
  // The notes carry the run's date in all three date columns, even for the charge of 1/20. The
  // crossover claim has two notes, one for each insurer, so three claims give four notes.
  EXPECT_EQ(NoteRows(),
            (Rows{f + "|" + chartF + "|" + caseF + dates + carrier + " Was Billed|" + provider + "|2401200007|M",
                  p + "|" + chartP + dates + carrier + " Was Billed|" + provider + "|2402010000|M",
                  x + "|" + chartX + dates + carrier + " Was Billed|" + provider + "|2402010000|M",
                  x + "|" + chartX + dates + "2nd Ins Billed as Crossover|" + provider + "|2402010000|M"}));
  EXPECT_EQ(answers.Texts(), Rows{});

  // The Progress window went through the one provider group and its three claims.
  EXPECT_FALSE(frmProgress->Showing());
  EXPECT_EQ(frmProgress->Label1->text().toStdString(), "Marking claim status.");
  EXPECT_EQ(frmProgress->gTotal->MaxValue(), 1);
  EXPECT_EQ(frmProgress->gTotal->Progress(), 1);
  EXPECT_EQ(frmProgress->gCurrent->MaxValue(), 3);
  EXPECT_EQ(frmProgress->gCurrent->Progress(), 3);
}

// The next number is the highest one in the claims plus one, counted separately for the two sides:
// 41 gives 42 and then 43, while 7 gives 8 and then 9.
TEST_P(BillStatus, eachRunTakesTheNextBatchNumbers) {
  const std::string second = practice.AddCarrier({{"Type", "Medicaid"}});
  // Sent before: the highest batches so far are 41 (primary) and 7 (secondary).
  const int64_t old = AddClaim({{"Claim Status 1", "2"}, {"Batch Number 1", 41}, {"Batch Number 2", 7}});
  const int64_t a = AddCrossoverClaim(second);
  BuildPrimary();
  claims->SetBillStatus1(frm837p->FileClaims);
  // Added after the first marking. The second run must take this claim alone: the one before keeps
  // 42 and 8, which shows that a billed claim is not marked again.
  const int64_t b = AddCrossoverClaim(second);
  BuildPrimary();
  claims->SetBillStatus1(frm837p->FileClaims);

  EXPECT_EQ(Select("Select [Claim Number], [Batch Number 1], [Batch Number 2] From MWCLA Order By 1"),
            (Rows{std::to_string(old) + "|41|7", std::to_string(a) + "|42|8", std::to_string(b) + "|43|9"}));
}

// The first case has a valid code, so only the switch can stop the note; the other two have the
// switch on, so only the code can. In all three the claim itself must still be marked.
TEST_P(BillStatus, noNoteIsWrittenUnlessTheNoteCodeIsAKnownProcedure) {
  struct Case {
    const char* name;
    bool create;
    const char* code;
  };
  const Case cases[] = {{"notes off", false, "NOTE"}, {"unknown code", true, "NOSUCH"}, {"no code", true, ""}};
  // Inserted here and not through BillingNotesOn, because that would also set the options, which
  // differ from case to case.
  practice.Insert("MWPRO", {{"Code 1", "NOTE"}, {"Description", "Billing note"}, {"Type", "M"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("Delete From MWCLA");
    Sql("Delete From MWTRN");
    AddClaim();
    practice.SetOptions({{"Create Billing Notes", c.create}, {"Billing Note Code", c.code}});
    BuildPrimary();
    claims->SetBillStatus1(frm837p->FileClaims);
    // The one line is the claim's own charge. A note would be a second row in the same table.
    EXPECT_EQ(Select("Select Count(*) From MWTRN"), Rows{"1"});
    EXPECT_EQ(Select("Select [Claim Status 1] From MWCLA"), Rows{"2"});
  }
}

// ---------------------------------------------------------------------------------------------
// What a secondary run marks

TEST_P(BillStatus, aSecondaryRunMarksTheSecondInsurersSideOnly) {
  BillingNotesOn();
  const std::string second = practice.AddCarrier({{"Type", "Group Health Plan"}});
  const int64_t claim = AddSecondaryClaim(second, {{"Secondary Submission Cnt", db::Value()}});
  // This adds a payment line, which appears among the charges below as "0|I|INSPAY||": it belongs
  // to no claim number and must get no billed flag.
  PayEveryChargeInFull(claim);
  // Sent before on another claim: the highest secondary batch so far is 3.
  const std::string other =
      std::to_string(AddClaim({{"Claim Status 1", "2"}, {"Batch Number 1", 60}, {"Batch Number 2", 3}}));
  const Rows before = ClaimRows();
  BuildSecondary();

  claims->SetBillStatus2(frm837p->FileClaims);

  const std::string n = std::to_string(claim);
  // Only the first row is replaced, so the comparison also proves that the other claim did not
  // change in any of the columns read. Row 0 is the claim of this run because it was added first.
  // Its primary columns stay as they were, with status 6 and a count of 0.
  Rows after = before;
  after[0] = n + "|6||||0|2|4|2/1/2024|2/1/2024|1|";
  EXPECT_EQ(ClaimRows(), after);
  // The payment and the other claim's charge are left as they were.
  EXPECT_EQ(ChargeRows(), (Rows{n + "|A|99213|False|True", "0|I|INSPAY||", other + "|A|99213|False|"}));
  const std::string chartCase = Select("Select [Chart Number], [Case Number] From MWCLA Where [Claim Number] = " + n)[0];
  EXPECT_EQ(NoteRows(), Rows{n + "|" + chartCase + "|2/1/2024|2/1/2024|2/1/2024|" + second + " Was Billed|" +
                             provider + "|2402010000|M"});
  EXPECT_EQ(answers.Texts(), Rows{});
}

// ---------------------------------------------------------------------------------------------
// Claims other workstations hold, and changes that fail

using fixtures::ReleasingAnswerer;

// Another workstation on the practice database, editing a claim (its lock stands meanwhile).
struct OtherWorkstation {
  // The table works through the address of the connection, so the connection is declared before
  // it: members are built in that order and destroyed in reverse.
  explicit OtherWorkstation(const std::string& dictionary) : connection(dictionary), claim(&connection, "MWCLA") {
    claim.IndexName = "Claim Number";
    claim.Open();
  }
  // False means that the claim was not found and nothing is locked. After true, the lock stands
  // until the edit is cancelled or otherwise ended, so the object has to outlive the call under
  // test.
  bool Edit(int64_t number) {
    if (!claim.FindKey({db::Value(number)})) return false;
    claim.Edit();
    return true;
  }
  db::Connection connection;
  db::Table claim;
};

// Three attempts give two requests to try again and one final text. The walk then goes on to the
// next claim, and the summary at the end names the columns left to be set by hand.
TEST_P(BillStatus, aClaimAnotherUserHoldsIsTriedThreeTimesAndTheRestIsStillMarked) {
  const int64_t a = AddClaim();
  // The date is there beforehand, so the expected row shows it kept while the status, batch and
  // primary billing date stay unset.
  const int64_t held = AddClaim({{"Initial Billing Date 1", db::Date(2024, 1, 31)}});
  const int64_t c = AddClaim();
  BuildPrimary();
  OtherWorkstation other(practice.DictionaryPath());
  ASSERT_TRUE(other.Edit(held));

  claims->SetBillStatus1(frm837p->FileClaims);

  const std::string h = std::to_string(held);
  EXPECT_EQ(answers.Texts(),
            (Rows{"Claim " + h + kLockedRetry, "Claim " + h + kLockedRetry,
                  "Claim " + h + " Record locked. Another user is editing this claim. Claim Status not set. (1)",
                  "Some claims of the claim file are not completely marked as billed. These changes could not be made "
                  "in the practice database; make them by hand:\nClaim " +
                      h + ": Claim Status 1, Batch Number 1 and Primary Billing Date (locked by another user)"}));
  EXPECT_EQ(ClaimRows(), (Rows{std::to_string(a) + "|2|1|2/1/2024|2/1/2024|1|||||0|", h + "|1|||1/31/2024|0|||||0|",
                               std::to_string(c) + "|2|1|2/1/2024|2/1/2024|1|||||0|"}));
  // The held claim's charges are still billed to the insurer.
  EXPECT_EQ(ChargeRows(), (Rows{std::to_string(a) + "|A|99213|True|", h + "|A|99213|True|",
                                std::to_string(c) + "|A|99213|True|"}));
}

TEST_P(BillStatus, aClaimReleasedWhileTheClerkWaitsIsMarkedOnTheNextAttempt) {
  ReleasingAnswerer clerk;
  // A crossover claim, so that the retry has to complete both sides and not just the step that met
  // the lock.
  const int64_t held = AddCrossoverClaim(practice.AddCarrier({{"Type", "Medicaid"}}));
  BuildPrimary();
  db::Connection other(practice.DictionaryPath());
  db::Table claim(&other, "MWCLA");
  claim.Open();
  // No search is needed: this is the only claim in the table, so the opened table stands on it.
  claim.Edit();
  clerk.releaseAfter = 1;
  clerk.release = [&] { claim.Cancel(); };

  claims->SetBillStatus1(frm837p->FileClaims);

  const std::string h = std::to_string(held);
  // A single message means that the second attempt succeeded.
  EXPECT_EQ(clerk.Texts(), Rows{"Claim " + h + " Record locked. Another user is editing the claim. Click OK to try again."});
  EXPECT_EQ(ClaimRows(), Rows{h + "|2|1|2/1/2024|2/1/2024|1|2|1|2/1/2024|2/1/2024|1|"});
}

// The marks made so far must not wait in an open transaction while a message is on the screen,
// since the clerk may leave it there for a long time.
TEST_P(BillStatus, theClaimsMarkedBeforeALockedClaimAreSavedBeforeTheClerkIsAsked) {
  ReleasingAnswerer clerk;
  const int64_t first = AddClaim();
  const int64_t second = AddClaim();
  const int64_t held = AddClaim();
  BuildPrimary();
  OtherWorkstation other(practice.DictionaryPath());
  ASSERT_TRUE(other.Edit(held));
  // What the other workstation sees of the claims before the held one while the clerk reads the
  // first message; then it lets the claim go.
  Rows seen;
  clerk.releaseAfter = 1;
  // Reads through the other connection, which sees only what has been committed. Status 2 on both
  // earlier claims therefore proves that they were saved before the message appeared.
  clerk.release = [&] {
    other.claim.Cancel();
    db::Query q(&other.connection);
    q.SQL.Add("Select [Claim Number], [Claim Status 1] From MWCLA Where [Claim Number] < :held Order By 1");
    q.ParamByName("held").SetInteger(held);
    q.Open();
    for (; !q.Eof(); q.Next()) seen.push_back(q.Fields(0).AsString() + "|" + q.Fields(1).AsString());
  };

  claims->SetBillStatus1(frm837p->FileClaims);

  EXPECT_EQ(seen, (Rows{std::to_string(first) + "|2", std::to_string(second) + "|2"}));
  EXPECT_EQ(ClaimRows(), (Rows{std::to_string(first) + "|2|1|2/1/2024|2/1/2024|1|||||0|",
                               std::to_string(second) + "|2|1|2/1/2024|2/1/2024|1|||||0|",
                               std::to_string(held) + "|2|1|2/1/2024|2/1/2024|1|||||0|"}));
}

// A second workstation: a process that holds the practice database's write lock until its
// input ends (in the files, the file's; on the server, the write lock of the practice's schema).
std::vector<std::string> HoldDatabase(const std::string& file) {
  // The same practice lives either in a file or in a schema of the server, so the kind of place
  // decides which program can hold its lock.
  if (const auto place = db::remote::ServerPlaceOf(file)) {
    // psql runs the lines in order, so "holding" is printed only once the lock has been granted;
    // the lock query's own result goes to /dev/null to keep it the first line. The cat keeps the
    // pipe open until the input is closed. psql then ends, and the server drops the open
    // transaction together with its lock. "hold" fills $0, so the connection string is $1 and the
    // schema $2.
    return {"sh", "-c",
            "{ printf '%s\\n' 'BEGIN;' '\\o /dev/null' "
            "\"SELECT pg_advisory_xact_lock(hashtextextended('quorvane write $2', 0));\" '\\o' '\\echo holding'; cat; }"
            " | psql -qAtX \"$1\"",
            "hold", place->connectionString, place->schema};
  }
  // With isolation_level None the module starts no transactions of its own, and BEGIN IMMEDIATE
  // takes the write lock at once instead of at the first write. The flush matters because the
  // output is a pipe: without it the waiting test would not see the line.
  return {"python3", "-c",
          "import sqlite3, sys\n"
          "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
          "c.execute('BEGIN IMMEDIATE')\n"
          "print('holding', flush=True)\n"
          "sys.stdin.read()\n"
          "c.execute('COMMIT')\n",
          file};
}

TEST_P(BillStatus, aPracticeDatabaseAnotherWorkstationHoldsIsWaitedForUntilTheClerkClicksOK) {
  ReleasingAnswerer clerk;
  const int64_t claim = AddClaim();
  BuildPrimary();
  // Shortens the wait for the lock, so that the attempts fail quickly instead of holding up the
  // test.
  module.connMedisoftPM.BusyTimeoutMs = 100;
  fixtures::ChildProcess workstation(HoldDatabase(practice.Db().DatabaseFile()));
  // Marking may start only when the other process really has the lock; otherwise the messages
  // would depend on timing.
  ASSERT_EQ(workstation.ReadLine(), "holding");
  clerk.releaseAfter = 2;
  // Closing the input lets the process finish, and waiting for its end makes sure that the lock is
  // gone before the next attempt.
  clerk.release = [&] {
    workstation.CloseInput();
    workstation.Wait();
  };

  claims->SetBillStatus1(frm837p->FileClaims);

  const std::string n = std::to_string(claim);
  const std::string retry = "Claim " + n + " Record locked. Another user is editing the claim. Click OK to try again.";
  // The submission counts could not be made whole meanwhile: the clerk sees why.
  EXPECT_EQ(clerk.Texts(), (Rows{"Error 7008: database is locked in \"Update MWCLA\". NativeError = 5035 The record "
                                 "is locked by another user",
                                 retry, retry}));
  EXPECT_EQ(ClaimRows(), Rows{n + "|2|1|2/1/2024|2/1/2024|1|||||0|"});
}

TEST_P(BillStatus, changesThatFailForOtherReasonsAreListedAfterTheWalk) {
  const int64_t a = AddClaim();
  const int64_t broken = AddClaim();
  const int64_t gone = AddClaim();
  const int64_t d = AddClaim();
  BuildPrimary();
  // The charges of one claim cannot be written; another claim was deleted since the build.
  if (const auto place = db::remote::ServerPlaceOf(practice.DictionaryPath())) {
    // A session of its own on the same server. The search path is set first because the function
    // and the trigger are created without a schema name.
    db::remote::Session server(place->connectionString);
    server.Exec("SET search_path TO " + db::QuoteName(place->schema));
    // Raises the same words as the trigger for the files, so the checks below hold for both
    // engines.
    server.Exec("CREATE FUNCTION refuse_charges() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN IF OLD.\"claim number\" = " +
                std::to_string(broken) + " THEN RAISE EXCEPTION 'database or disk is full'; END IF; RETURN NEW; END $f$");
    server.Exec("CREATE TRIGGER refuse_charges BEFORE UPDATE ON mwtrn FOR EACH ROW EXECUTE FUNCTION refuse_charges()");
  } else {
    const std::string trigger = "Create Trigger refuse_charges Before Update On MWTRN When OLD.[Claim Number] = " +
                                std::to_string(broken) + " Begin Select Raise(Abort, 'database or disk is full'); End";
    ASSERT_EQ(sqlite3_exec(practice.Db().Handle(), trigger.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  // Deleted after the build: the claim is still among those recorded for the claim file, but its
  // row is gone. Its charge stays.
  Sql("Delete From MWCLA Where [Claim Number] = " + std::to_string(gone));

  claims->SetBillStatus1(frm837p->FileClaims);

  const std::string b = std::to_string(broken), g = std::to_string(gone);
  // These failures are not offered for another attempt; both are gathered into one message after
  // the last claim.
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0].substr(0, answers.Texts()[0].find(":\n") + 2),
            "Some claims of the claim file are not completely marked as billed. These changes could not be made in "
            "the practice database; make them by hand:\n");
  const std::string list = answers.Texts()[0].substr(answers.Texts()[0].find(":\n") + 2);
  // Searching backwards from position 0 tests whether the line starts with the text. The reason in
  // the brackets is worded by the engine, so only its core is looked for.
  EXPECT_EQ(list.substr(0, list.find('\n')).rfind("Claim " + b + ": Billed To Insured 1 of its charges (", 0), 0u)
      << list;
  EXPECT_NE(list.find("database or disk is full"), std::string::npos) << list;
  EXPECT_EQ(list.substr(list.find('\n') + 1),
            "Claim " + g + ": Claim Status 1, Batch Number 1 and Primary Billing Date (The claim is not in the practice "
                           "database.)");
  EXPECT_EQ(ClaimRows(), (Rows{std::to_string(a) + "|2|1|2/1/2024|2/1/2024|1|||||0|", b + "|2|1|2/1/2024|2/1/2024|1|||||0|",
                               std::to_string(d) + "|2|1|2/1/2024|2/1/2024|1|||||0|"}));
  // The failures stay separate: the claim whose charges were refused is marked itself, and the
  // deleted claim's charge is still flagged as billed.
  EXPECT_EQ(ChargeRows(), (Rows{std::to_string(a) + "|A|99213|True|", b + "|A|99213|False|",
                                g + "|A|99213|True|", std::to_string(d) + "|A|99213|True|"}));
}

}  // namespace
