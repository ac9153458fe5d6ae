// "Remove Posted Payments and Adjustments": an EOB posted and undone gives the ledger back exactly
// (the practice's transactions, payment links, patients and deposits as before posting, but for
// what posting leaves on purpose), also when the working rows changed after posting; a
// transaction changed in Medisoft stays and is named; an error changes nothing.
#include <gtest/gtest.h>

#include <set>

#include "PostingEobFixture.h"
#include "fixtures/Engines.h"
#include "platform/db/RemoteServer.h"
#include "platform/db/SqlTranslate.h"

namespace eobtest {
namespace {

using db::Currency;

// Every undo runs with the practice's tables in the files and on the database server.
class PostingUndo : public fixtures::EngineChosen, public PostingEob {
 protected:
  // The working rows' posting marks: payment entries and statuses, adjustment entries, statuses and Apply.
  std::string WorkingMarks() {
    const Grid lines = Catalogue(folder, {"Payment_EntryNumber", "Status", "Apply"}, "ERA2110", "ID2100, ID2110");
    const Grid adjustments =
        Catalogue(folder, {"Adjustment_EntryNumber", "Status", "Apply", "PostingReason"}, "CAS2110", "rowid");
    std::string text;
    for (const auto& row : lines) text += row[0] + "|" + row[1] + "|" + row[2] + "\n";
    for (const auto& row : adjustments) text += row[0] + "|" + row[1] + "|" + row[2] + "|" + row[3] + "\n";
    return text;
  }

  // The undo as the clerk runs it: both questions answered.
  void Undo(bool clearDeposit) {
    answers.Answer(ui::Button::Yes).Answer(clearDeposit ? ui::Button::Yes : ui::Button::No);
    frm835Autopost->tbRemovePosted->trigger();
  }
};

ON_BOTH_ENGINES(PostingUndo);

TEST_P(PostingUndo, anUndoneEobGivesTheLedgerBackAsItWasBeforePosting) {
  struct Case {
    const char* name;
    const char* pr1Code;  // what PR-1 is mapped to: the deductible code, or a write-off
    std::function<void()> afterPosting;
    bool beforePosting = false;  // afterPosting runs before posting instead
  };
  const Case cases[] = {
      {"as posted", "DEDUCT", [] {}},
      {"PR-1 mapped to an adjustment code", "INSWO", [] {}},
      // The clerk applies only 50.00 of the full payment of 100.00 to its charge.
      {"a payment applied partly", "DEDUCT",
       [this] {
         db::Connection(folder).Execute(
             "Update ERA2110 Set AmountToApply = 50 Where PaymentAmount = 100 And ID2100 In (Select ID2100 From "
             "ERA2100 Where PatientControl = 'PC24001')");
       },
       true},
      // The second payer's write-off is cut to what the charge still owes.
      {"adjustments cut by the credit rule", "DEDUCT",
       [this] { Policy("ACME1", {{"PaymentTakebackCode", "TAKEBK"}, {"ApplyReversals", true},
                                 {"WhenAdjustmentCausesCredit", "Partially Apply"}}); },
       true},
      // The clerk removes the payer's charge identifiers and turns a claim into a secondary
      // payment after posting: the undo goes by what posting wrote, not by the working rows.
      {"working rows changed after posting", "DEDUCT",
       [this] {
         db::Connection conn(folder);
         conn.Execute("Update ERA2110 Set Charge_EntryNumber = 0;"
                      "Update ERA2100 Set ClmSeq = 2, ClaimStatus = 1, Medisoft_ChartNumber = 'NOBODY'");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = LedgerToGiveBack();
    Read(1);
    db::Connection(folder).Execute(std::string("Update ADJCODES Set AdjustmentCode = '") + c.pr1Code +
                                   "' Where GroupCode = 'PR' And ReasonCode = '1'");
    const std::string readMarks = WorkingMarks();
    if (c.beforePosting) c.afterPosting();
    ReviewAndPost();
    ASSERT_EQ(Result(), ui::ModalResult::Yes) << Information();
    ASSERT_NE(LedgerToGiveBack(), before);
    if (!c.beforePosting) c.afterPosting();

    const size_t asked = answers.Texts().size();
    Undo(true);
    EXPECT_EQ(LedgerToGiveBack(), before);
    EXPECT_EQ(answers.Texts().size(), asked + 2) << "a list of amounts not removed was shown: " << Information();
    // Every posted amount is back to not posted (what was never posted keeps its marks); the
    // deposit reference is gone with the deposit.
    EXPECT_EQ(Count(folder, "ERA2110 Where Payment_EntryNumber > 0"), 0);
    EXPECT_EQ(Count(folder, "CAS2110 Where Adjustment_EntryNumber > 0"), 0);
    EXPECT_EQ(Count(folder, "ERA2110 Where Payment_EntryNumber = 0 And (Status <> 'Can not be posted' Or Apply)"), 0);
    EXPECT_EQ(Count(folder, "CAS2110 Where Adjustment_EntryNumber = 0 And (Status <> 'Can not be posted' Or Apply Or "
                            "PostingReason <> '')"),
              0);
    EXPECT_EQ(Count(folder, "ERA2110 Where Payment_EntryNumber = 0 And AmountToApply <> PaymentAmount"), 0);
    EXPECT_EQ(EobDeposit(), 0);
    (void)readMarks;

    // Posted again, it posts what it posted the first time into a new deposit.
    frm835Autopost->OpenEob();
    ReviewAndPost();
    EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
    EXPECT_EQ(Deposits().size(), 1u);
    Undo(true);
    EXPECT_EQ(LedgerToGiveBack(), before);
    // The next case starts from a fresh working folder of the same EOB.
    frm835Autopost->CloseEob();
    frm835Autopost->connAutopostDir.Disconnect();
    db::DeleteTablesOf(frm835View->EobWorkingFolder(1));
    os::RemoveDirectoryTree(frm835View->EobWorkingFolder(1));
  }
}

TEST_P(PostingUndo, theChargesPatientsAndDepositGetBackExactlyWhatPostingMoved) {
  PostFirst();
  const Currency zero;
  Undo(false);
  // Charges: paid by 1, 2, 3, adjustment, allowed (left), paid 1, 2, 3, guarantor paid (left).
  EXPECT_EQ(ChargeState(kFull.charge), "0|0|0|0|100|False|True|True|True");
  EXPECT_EQ(ChargeState(kPartial.charge), "0|0|0|0|150|False|True|True|False");
  // The earlier payment of the taken-back charge stays: its payer has still paid it.
  EXPECT_EQ(ChargeState(kTakeback.charge), "-120|0|0|-50|195|True|True|True|False");
  // The second payer's payment is given back to payer 2, whose own amount is 0 again; the
  // guarantor's flag that posting set on the completed charge stays.
  EXPECT_EQ(ChargeState(kSecondary.charge), "-70|0|0|-20|90|True|False|True|True");
  // The deposit stays with the EOB and holds the whole check unapplied again.
  EXPECT_EQ(Deposits(), (Table{"347.5|347.5|EFT1001|Electronic|ERA AutoApply 2/20/2024"}));
  EXPECT_GT(EobDeposit(), 0);
  (void)zero;

  // Posted again, the same deposit takes the same amounts.
  frm835Autopost->OpenEob();
  ReviewAndPost();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  EXPECT_EQ(Deposits(), (Table{"347.5|2.5|EFT1001|Electronic|ERA AutoApply 2/20/2024"}));
}

TEST_P(PostingUndo, amountsEmptyBeforePostingAreEmptyAgainAndTheRemainderIsLeftAsPostingSetIt) {
  // The fully paid charge and its patient never had an amount written: Medisoft leaves them empty.
  // The partly paid charge holds 0.00 written by Medisoft: it stays 0.00.
  practice.Db().Execute("Update MWTRN Set \"Insurance 1 Amount Paid\" = Null, \"Adjustment Amount\" = Null "
                        "Where \"Entry Number\" = " + std::to_string(kFull.charge));
  practice.Db().Execute("Update MWPAT Set \"Patient Reference Balance\" = Null, Patient_Remainder_Balance = Null "
                        "Where \"Chart Number\" = '" + std::string(kFull.chart) + "'");
  PostFirst();
  EXPECT_EQ(ChargeState(kFull.charge), "-100|0|0|<null>|100|True|True|True|True");
  const Table remainders = Rows("Select Patient_Remainder_Balance From MWPAT Order By \"Chart Number\"");
  Undo(false);
  EXPECT_EQ(ChargeState(kFull.charge), "<null>|0|0|<null>|100|False|True|True|True");
  EXPECT_EQ(ChargeState(kPartial.charge), "0|0|0|0|150|False|True|True|False");
  EXPECT_EQ(PatientState(kFull.chart), "<null>|0");
  EXPECT_EQ(PatientState(kPartial.chart), "200|30");
  // What the patients owe on completed charges is posting's to set, not the undo's.
  EXPECT_EQ(Rows("Select Patient_Remainder_Balance From MWPAT Order By \"Chart Number\""), remainders);

  // Posted and undone again, the same fields are empty again.
  frm835Autopost->OpenEob();
  ReviewAndPost();
  ASSERT_EQ(Result(), ui::ModalResult::Yes) << Information();
  Undo(false);
  EXPECT_EQ(ChargeState(kFull.charge), "<null>|0|0|<null>|100|False|True|True|True");
  EXPECT_EQ(PatientState(kFull.chart), "<null>|0");
}

TEST_P(PostingUndo, aDepositReferenceTheClerkDeletedStaysDeletedThroughTheNextReview) {
  PostFirst();
  ASSERT_GT(EobDeposit(), 0);
  frm835Autopost->OpenEob();
  frm835Autopost->DeleteDepositReference1->trigger();
  EXPECT_EQ(frm835Autopost->lblDepositID->text().toStdString(), "0");
  EXPECT_EQ(EobDeposit(), 0);
  Review();
  EXPECT_EQ(EobDeposit(), 0);
  EXPECT_EQ(Deposits().size(), 1u);
}

TEST_P(PostingUndo, aTransactionChangedInMedisoftStaysAndIsNamed) {
  PostFirst();
  const Table postings = Postings();
  // The clerk edits the full payment's amount, and applies the partial payment's write-off to a
  // second charge.
  practice.Db().Execute("Update MWTRN Set Amount = -99 Where \"Procedure Code\" = 'INSPAY' And Amount = -100");
  practice.Db().Execute(
      "Insert Into MWPAX (\"Charge Reference\", \"Payment Reference\", \"Payment Amount\", \"Who Paid\", \"Deposit ID\")"
      " Select " + std::to_string(kFull.charge) + ", \"Entry Number\", 0, '1', \"Deposit ID\" From MWTRN"
      " Where \"Procedure Code\" = 'INSWO' And Amount = -50 And \"Deposit ID\" > 0");
  answers.Answer(ui::Button::Yes).Answer(ui::Button::Yes).AnswerModal(ui::ModalResult::OK);  // then the list
  frm835Autopost->tbRemovePosted->trigger();
  EXPECT_EQ(Postings(), (Table{"INSPAY|I|-99|0|1|1/15/2024 Ins Payment", "INSWO|T|-50|0|1|1/15/2024 Ins Adj CO-45"}));
  const std::string list = Information();
  EXPECT_NE(list.find("claim PC24001, line 1: payment 100.00"), std::string::npos) << list;
  EXPECT_NE(list.find("its amount was changed in Medisoft."), std::string::npos) << list;
  EXPECT_NE(list.find("claim PC24002, line 1: adjustment CO-45 50.00"), std::string::npos) << list;
  EXPECT_NE(list.find("it was applied otherwise in Medisoft."), std::string::npos) << list;
  // The deposit they are in stays, named, and the EOB forgets it.
  EXPECT_NE(list.find("Deposit 1 was kept: 2 transactions and 3 payment links of the practice still refer to it."), std::string::npos) << list;
  EXPECT_EQ(Deposits().size(), 1u);
  EXPECT_EQ(EobDeposit(), 0);
  // Their working rows stay marked as posted.
  EXPECT_EQ(Rows("Select Count(*) From MWTRN Where \"Deposit ID\" > 0"), Table{"2"});
  EXPECT_NE(WorkingMarks().find("Can be posted"), std::string::npos);
  (void)postings;
}

TEST_P(PostingUndo, anErrorMidWalkChangesNothing) {
  PostFirst();
  const std::string posted = Ledger();
  const std::string marks = WorkingMarks();
  // The link of the taken-back payment cannot be deleted: the walk has undone the claims before it.
  if (const auto place = db::remote::ServerPlaceOf(practice.DictionaryPath())) {
    db::remote::Session server(place->connectionString);
    server.Exec("SET search_path TO " + db::QuoteName(place->schema));
    server.Exec("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN IF OLD.\"payment amount\" = 120 "
                "THEN RAISE EXCEPTION 'injected failure'; END IF; RETURN OLD; END $f$");
    server.Exec("CREATE TRIGGER refuse BEFORE DELETE ON mwpax FOR EACH ROW EXECUTE FUNCTION refuse()");
  } else {
    ExecSqlite(practice.DictionaryPath(),
               "Create Trigger refuse Before Delete On MWPAX When old.\"Payment Amount\" = 120 Begin "
               "Select Raise(Abort, 'injected failure'); End");
  }
  answers.Answer(ui::Button::Yes);
  frm835Autopost->tbRemovePosted->trigger();
  EXPECT_EQ(Ledger(), posted);
  EXPECT_EQ(WorkingMarks(), marks);
  EXPECT_NE(answers.Last().text.find("Nothing was removed."), std::string::npos) << answers.Last().text;
  EXPECT_NE(answers.Last().text.find("injected failure"), std::string::npos) << answers.Last().text;
  // The window still works on the EOB: its tables are open on the working folder.
  EXPECT_TRUE(frm835Autopost->tblERA2100.Active());
  EXPECT_EQ(frm835Autopost->connAutopostDir.ConnectPath, folder);
}

TEST_P(PostingUndo, anEobNeverPostedAsksBothQuestionsChangesNothingAndClosesTheWindow) {
  Read(1);
  const std::string ledger = Ledger();
  const std::string marks = WorkingMarks();
  // The clerk runs it from the auto-post window, which it closes without the result Yes.
  answers.AnswerModal(ui::ModalResult::Yes, [&](ui::Form&) {
    answers.Answer(ui::Button::Yes).Answer(ui::Button::Yes);
    frm835Autopost->tbRemovePosted->trigger();
    EXPECT_FALSE(frm835Autopost->isVisible());
  });
  frm835Autopost->ShowModal();
  EXPECT_EQ(frm835Autopost->LastModalResult(), ui::ModalResult::Cancel);
  EXPECT_EQ(Ledger(), ledger);
  frm835Autopost->connAutopostDir.SetConnectPath(folder);
  frm835Autopost->conn835APMedisoft.SetConnectPath(practice.DictionaryPath());
  EXPECT_EQ(WorkingMarks(), marks);
  EXPECT_TRUE(answers.Saw("Do you want to undo this 835?"));
  EXPECT_TRUE(answers.Saw("Do you want to clear the Deposit reference?"));
  // No: nothing at all, and no second question.
  frm835Autopost->OpenEob();
  const size_t asked = answers.Texts().size();
  answers.Answer(ui::Button::No);
  frm835Autopost->tbRemovePosted->trigger();
  EXPECT_EQ(answers.Texts().size(), asked + 1);
  EXPECT_EQ(Ledger(), ledger);
}

}  // namespace
}  // namespace eobtest
