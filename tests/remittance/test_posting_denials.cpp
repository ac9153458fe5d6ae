// Denied claims in a posting run: the billing note of the denial, the claim's status and comment
// and its transactions' notes, each once per claim and check; nothing for a denial the practice
// cannot place; the patients' remainders the run recomputes; and the tasks that follow the run.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "PostingFixture.h"

namespace eobtest {
namespace {

using db::Currency;

// The denial as the run words it for check EFT1001 of 80.00. A run puts this text in front of what
// a comment or note already holds, so expectations add the old text after it.
const char* const kDenial =
    "ACME INSURANCE Denied this claim on 02-20-2024\r Check number EFT1001\r Check Amount $80.00\r";

// Builds a denied claim in the practice and in the working tables, then reads back what a run
// wrote. The reading helpers go by the fields that Deny fills, so Deny has to come first, and they
// describe the latest claim denied.
class DeniedClaimPosting : public PostingTest {
 protected:
  // NOTE2 has type G while the notes written under BILLNOTE have type H, so a note written with
  // the wrong code shows in its type as well.
  DeniedClaimPosting() {
    practice.AddProcedure({{"Code 1", "NOTE2"}, {"Type", "G"}, {"Description", "Note"}});
  }

  // A claim of the carriers denied by the EOB: its charge of 100.00 (with a document number and a
  // note of its own) and the claim's comment.
  void Deny(const std::vector<std::string>& carriers) {
    // The highest claim number is taken as the new patient's claim, so it must be read before
    // another patient is added.
    chart = NewPatient(carriers);
    claim = std::stoll(Rows("Select Max(\"Claim Number\") From MWCLA")[0]);
    caseNumber = CaseOf(claim);
    practice.Db().Execute("Update MWCLA Set Comment = 'Old comment' Where \"Claim Number\" = " +
                          std::to_string(claim));
    charge = NewCharge(Currency::FromUnits(100),
                       {{"Document Number", "2401150007"}, {"Documentation", "Old note"}});
    // "4" is the claim status (CLP02) for denied. The line below pays zero, so the claim brings no
    // payment to post.
    Claim(chart + "1", "4");
    Line(charge, {{"PaymentAmount", Currency()}});
  }
  // Starts from a fresh set of options, so anything not named here falls back to its default
  // instead of keeping what an earlier call chose.
  void DenialOptions(bool note, const std::string& code, bool status) {
    PostingTest::Options o;
    o.deniedNote = note;
    o.deniedNoteCode = code;
    o.deniedStatus = status;
    SetOptions(o);
  }
  // Gives the working folder's check another number, or none when the text is empty. It has to run
  // before the posting that is to use the number.
  void Check(const std::string& number) {
    db::Connection conn(folder);
    conn.Execute("Update ERA1000 Set CheckEFTNumber = '" + number + "'");
  }

  // The rows the run added to MWTRN besides transactions of a deposit: the billing notes.
  Table Notes() {
    // IfNull keeps rows whose deposit is null: a plain comparison with 0 would drop them. The
    // charge itself is left out by its entry number, and entry order lets repeated notes be
    // compared in the order they were written.
    return Rows(
        "Select \"Chart Number\", \"Case Number\", \"Date From\", \"Date To\", \"Procedure Code\", "
        "\"Transaction Type\", Description, \"Attending Provider\", \"Claim Number\", \"Document Number\", "
        "\"Who Paid\", \"Check Number\", Amount, \"Date Created\" From MWTRN "
        "Where \"Claim Number\" = " +
        std::to_string(claim) + " And \"Entry Number\" <> " + std::to_string(charge) +
        " And IfNull(\"Deposit ID\", 0) = 0 "
        "Order By \"Entry Number\"");
  }
  // The row that Notes() should return for one denial. The remittance date appears twice in full
  // and once as 02/20/24 in the description; 3/1/2024 is the day of the run. whoPaid is the
  // payer's place on the claim, "1" for the first and "0" when it has none.
  std::string Note(const std::string& code, const std::string& type, const std::string& document,
                   const std::string& whoPaid, const std::string& check) {
    return chart + "|" + std::to_string(caseNumber) + "|2/20/2024|2/20/2024|" + code + "|" + type + "|" +
           std::to_string(claim) + " Denied. 02/20/24|" + Provider() + "|" + std::to_string(claim) + "|" +
           document + "|" + whoPaid + "|" + check + "|0|3/1/2024";
  }
  // Read from the charge, so comparing with Note() also checks that the billing note carries the
  // charge's provider.
  std::string Provider() {
    return Rows("Select \"Attending Provider\" From MWTRN Where \"Entry Number\" = " +
                std::to_string(charge))[0];
  }
  // The "Documentation" of the claim's transactions, in entry order.
  Table TransactionNotes() {
    // A missing note reads as empty text. The charge was entered before the run, so its note comes
    // first and those of the billing notes follow.
    return Rows("Select IfNull(Documentation, '') From MWTRN Where \"Claim Number\" = " +
                std::to_string(claim) + " Order By \"Entry Number\"");
  }
  // Status 1, 2 and 3 and then the comment, parted by "|"; a missing value reads as <null>.
  std::string ClaimRow() { return ClaimState(claim); }

  // A second Deny overwrites these fields, so a test with two claims must copy the first one's
  // values before calling it again.
  std::string chart;
  int64_t claim = 0, caseNumber = 0, charge = 0;
};

TEST_F(DeniedClaimPosting, theBillingNoteTakesTheOptionsCodeOrThePracticesAndIsWrittenOnlyWhenOneIsThere) {
  Deny({acme});
  struct NoteCase {
    const char* name;
    std::string optionCode;
    bool practiceCreates;
    std::string practiceCode;
    std::string chargeDocument;
    std::vector<std::array<std::string, 3>> notes;  // code, type, document number
  };
  // The option's code goes before the practice's. Without a document number on the charge the note
  // gets one made from the day of the run: 3/1/2024 gives 240301 and then 0000. An empty list of
  // notes means that none may be written.
  const NoteCase cases[] = {
      {"the option's code and its type",
       "BILLNOTE",
       true,
       "NOTE2",
       "2401150007",
       {{"BILLNOTE", "H", "2401150007"}}},
      {"the practice's code when the option has none",
       "",
       true,
       "BILLNOTE",
       "2401150007",
       {{"BILLNOTE", "H", "2401150007"}}},
      {"a claim without a document number: today's",
       "",
       true,
       "BILLNOTE",
       "",
       {{"BILLNOTE", "H", "2403010000"}}},
      {"the option's code, the practice keeping no notes: the type of the option's code",
       "BILLNOTE",
       false,
       "",
       "2401150007",
       {{"BILLNOTE", "H", "2401150007"}}},
      {"the practice keeping notes with a code it does not have", "", true, "NONE", "2401150007", {}},
      {"the practice not keeping notes", "", false, "BILLNOTE", "2401150007", {}},
  };
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's billing note. It belongs to the same claim and check, so it
    // would be counted again in this case and could keep the new note from being written.
    practice.Db().Execute("Delete From MWTRN Where \"Entry Number\" <> " + std::to_string(charge));
    // Needs no condition, as the charge is the one transaction left. Setting it in each case also
    // restores the number that the case without one empties.
    practice.Db().Execute("Update MWTRN Set \"Document Number\" = '" + c.chargeDocument + "'");
    practice.SetOptions({{"Create Billing Notes", c.practiceCreates}, {"Billing Note Code", c.practiceCode}});
    DenialOptions(true, c.optionCode, false);
    ReviewAndPost();
    EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
    Table expected;
    // For a case without notes the loop adds nothing, and the comparison then demands that the run
    // wrote none.
    for (const auto& [code, type, document] : c.notes)
      expected.push_back(Note(code, type, document, "1", "EFT1001"));
    EXPECT_EQ(Notes(), expected);
    // With the status option off, the billing note leaves the claim's status and comment as they
    // were.
    EXPECT_EQ(ClaimRow(), "1|<null>|<null>|Old comment");
  }
}

// The practice itself keeps billing notes with a valid code here, which is not enough while the
// denial options of the posting are off.
TEST_F(DeniedClaimPosting, withoutEitherOptionNothingIsWritten) {
  practice.SetOptions({{"Create Billing Notes", true}, {"Billing Note Code", "BILLNOTE"}});
  Deny({acme});
  const std::string claimBefore = ClaimRow();
  ReviewAndPost();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  EXPECT_EQ(Notes(), Table{});
  EXPECT_EQ(ClaimRow(), claimBefore);
  EXPECT_EQ(TransactionNotes(), Table{"Old note"});
  EXPECT_EQ(Postings(), Table{});
}

// The check number is what tells a later run that a denial is already written. Without a number
// there is nothing to recognise it by, so each run writes the denial again.
TEST_F(DeniedClaimPosting, theNoteStatusAndCommentAreWrittenOncePerCheckAndOnEveryRunWithoutOne) {
  for (const std::string check : {"EFT1001", ""}) {
    SCOPED_TRACE("check '" + check + "'");
    // Each pass gets a patient and claim of its own, so texts written for the first check cannot
    // show up in the second pass.
    Deny({acme});
    Check(check);
    DenialOptions(true, "BILLNOTE", true);
    ReviewAndPost();
    EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
    const std::string denial =
        "ACME INSURANCE Denied this claim on 02-20-2024\r Check number " + check + "\r Check Amount $80.00\r";
    const std::string note = Note("BILLNOTE", "H", "2401150007", "1", check);
    EXPECT_EQ(Notes(), Table{note});
    EXPECT_EQ(ClaimRow(), "5|<null>|<null>|" + denial + "Old comment");
    // The billing note, written first, is a transaction of the claim too.
    EXPECT_EQ(TransactionNotes(), (Table{denial + "Old note", denial}));

    ReviewAndPost();
    EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
    if (!check.empty()) {
      EXPECT_EQ(Notes(), Table{note});
      EXPECT_EQ(ClaimRow(), "5|<null>|<null>|" + denial + "Old comment");
      EXPECT_EQ(TransactionNotes(), (Table{denial + "Old note", denial}));
    } else {
      // Without a check number the second run adds a second billing note and puts the denial in
      // front of the texts once more. The charge and the first note were there for both runs and
      // carry it twice; the second note, written in the second run, carries it once.
      EXPECT_EQ(Notes(), (Table{note, note}));
      EXPECT_EQ(ClaimRow(), "5|<null>|<null>|" + denial + denial + "Old comment");
      EXPECT_EQ(TransactionNotes(), (Table{denial + denial + "Old note", denial + denial, denial}));
    }
    EXPECT_EQ(Postings(), Table{});
    // The next EOB (same check) on a claim of its own.
    db::Connection conn(folder);
    // The row of the check in ERA1000 stays, and the next pass gives it its new number.
    for (const char* table : {"ERA2100", "ERA2110", "CAS2110"})
      conn.Execute(std::string("Delete From ") + table);
  }
}

TEST_F(DeniedClaimPosting, aShortCheckNumberFoundInOtherTextStillHasItsDenialWrittenOnce) {
  // "1" stands in the old comment's date and in the old note, but no denial of check 1 does.
  Deny({acme});
  Check("1");
  practice.Db().Execute("Update MWCLA Set Comment = 'Resubmitted 01/15/2024' Where \"Claim Number\" = " +
                        std::to_string(claim));
  practice.Db().Execute("Update MWTRN Set Documentation = 'Billed 1/16/2024' Where \"Entry Number\" = " +
                        std::to_string(charge));
  // The status option alone writes the claim's status and comment and the transactions' notes.
  // With the note option off no billing note is added, so the charge is the claim's single
  // transaction below.
  DenialOptions(false, "", true);
  const std::string denial = "ACME INSURANCE Denied this claim on 02-20-2024\r Check number 1\r Check Amount $80.00\r";
  // Run 1 must write the denial although "1" already occurs in both old texts; a search for the
  // bare number would skip it. Run 2 must find the denial of check 1 and leave the texts alone.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ReviewAndPost();
    EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
    EXPECT_EQ(ClaimRow(), "5|<null>|<null>|" + denial + "Resubmitted 01/15/2024");
    EXPECT_EQ(TransactionNotes(), Table{denial + "Billed 1/16/2024"});
  }
}

// The EOB comes from ACME, but the claim is billed to another carrier, so the review finds no
// place for the payer and ClmSeq is 0. No status of the claim belongs to this payer, and its
// comment stays untouched too.
TEST_F(DeniedClaimPosting, withoutAPayerSequenceTheNoteAndTransactionNotesAreWrittenButNotTheClaim) {
  Deny({beta});
  DenialOptions(true, "BILLNOTE", true);
  const std::string claimBefore = ClaimRow();
  ReviewAndPost();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  EXPECT_EQ(ClaimValue(1, "ClmSeq"), "0");
  EXPECT_EQ(Notes(), Table{Note("BILLNOTE", "H", "2401150007", "0", "EFT1001")});
  EXPECT_EQ(ClaimRow(), claimBefore);
  EXPECT_EQ(TransactionNotes(), (Table{std::string(kDenial) + "Old note", kDenial}));
}

TEST_F(DeniedClaimPosting, aDenialTheReviewCouldNotPlaceWritesNothing) {
  practice.SetOptions({{"Create Billing Notes", true}, {"Billing Note Code", "BILLNOTE"}});
  Deny({acme});
  // The remitted line names no charge of the practice.
  {
    db::Connection conn(folder);
    // Cuts the line off from its charge before the review, which then finds no claim number either
    // and leaves it 0.
    conn.Execute("Update ERA2110 Set Charge_EntryNumber = 0");
  }
  DenialOptions(true, "BILLNOTE", true);
  // Whole rows are kept from before the run, so a change in any column would show, not just an
  // added row.
  const Table transactions = Rows("Select * From MWTRN Order By rowid"), claims = Rows("Select * From MWCLA");
  ReviewAndPost();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  EXPECT_EQ(ClaimValue(1, "Medisoft_ClaimNumber"), "0");
  EXPECT_EQ(Rows("Select * From MWTRN Order By rowid"), transactions);
  EXPECT_EQ(Rows("Select * From MWCLA"), claims);
}

// The patient's remainder: what is left of the charges every insurer has paid and the guarantor
// has not. Each patient has such a charge of 30.00 paid 10.00, one the guarantor paid too and
// one the second insurer has not paid; the stored remainder is 99.
TEST_F(DeniedClaimPosting,
       theRemainderIsRecomputedForAPostedOrOverriddenClaimButNotForOneThatCanNotBePosted) {
  struct RemainderCase {
    const char* name;
    const char* clp02;
    bool override;  // the clerk emptied the claim's status after the review
    const char* remainder;
  };
  // The order matters: the second entry becomes the claim with ID2100 = 2, whose status is emptied
  // after the review.
  const RemainderCase cases[] = {
      {"posted", "1", false, "20"},
      {"status emptied by the clerk", "1", true, "20"},
      {"can not be posted (denied)", "4", false, "99"},
  };
  std::vector<std::string> charts;
  for (const RemainderCase& c : cases) {
    const std::string chart = NewPatient({acme});
    charts.push_back(chart);
    // 99 is an amount the charges below cannot give, so it tells a remainder left alone from one
    // recomputed.
    practice.Db().Execute("Update MWPAT Set Patient_Remainder_Balance = 99 Where \"Chart Number\" = '" +
                          chart + "'");
    // Payments are stored as negative amounts: 30.00 with -10.00 leaves the 20 expected. The two
    // copies below each change one flag, and counting either of those charges as well would give
    // 40.
    const fixtures::Columns allPaid{{"Insurance 1 Paid", true},
                                    {"Insurance 2 Paid", true},
                                    {"Insurance 3 Paid", true},
                                    {"Insurance 1 Amount Paid", Currency::FromUnits(-10)}};
    NewCharge(Currency::FromUnits(30), allPaid);
    fixtures::Columns guarantorPaid = allPaid;
    guarantorPaid["Guarantor Paid"] = true;
    NewCharge(Currency::FromUnits(30), guarantorPaid);
    fixtures::Columns secondOpen = allPaid;
    secondOpen["Insurance 2 Paid"] = false;
    NewCharge(Currency::FromUnits(30), secondOpen);
    const int64_t remitted = NewCharge(Currency::FromUnits(100));
    Claim(chart + "1", c.clp02);
    Line(remitted);
  }
  // Reviewing and posting are separate steps here because the status is emptied between them;
  // another review would set it anew.
  Review();
  {
    db::Connection conn(folder);
    conn.Execute("Update ERA2100 Set Status = '' Where ID2100 = 2");
  }
  frm835Autopost->Post835();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  for (size_t i = 0; i < charts.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(
        Rows("Select Patient_Remainder_Balance From MWPAT Where \"Chart Number\" = '" + charts[i] + "'"),
        Table{cases[i].remainder});
  }
  // The first claim alone is posted. The overridden one has its remainder recomputed although no
  // payment of it reaches the ledger.
  EXPECT_EQ(Postings(), Table{"INSPAY|I|-80|0|1|1/15/2024 Ins Payment"});
}

// ---- Tasks after the run ----

TEST_F(DeniedClaimPosting, tasksFollowTheRunForItsDeniedClaimAndTheClaimItMarkedChallenged) {
  Deny({acme});
  const std::string deniedChart = chart;
  const int64_t deniedCase = caseNumber;
  // Both denial options are off, so the denied claim's task must come from the task option alone.
  DenialOptions(false, "", false);
  frm835Setup->cbCreateTasks->setChecked(true);
  // A paid claim whose CO-45 the clerk's mapping challenges.
  Deny({acme});
  {
    db::Connection conn(folder);
    // Deny built this claim as a denial without payment. It is turned into a paid one here: 80.00
    // paid and the CO-45 of 20.00 below account for the whole charge of 100.00.
    conn.Execute("Update ERA2100 Set ClaimStatus = '1' Where ID2100 = 2");
    conn.Execute("Update ERA2110 Set PaymentAmount = 80, AmountToApply = 80 Where ID2100 = 2");
  }
  Adjustment("CO", "45", Currency::FromUnits(20), {{"Description", "Charge exceeds fee schedule"}});
  Remark("HE", "N130");
  {
    db::Connection conn(folder);
    conn.Execute("Update LQ Set Description = 'Remark text'");
  }
  // The mapping both applies and challenges, so the CO-45 is posted as a write-off and marks its
  // claim as challenged as well.
  Mapping("CO", "45", {{"Apply", true}, {"AdjustmentCode", "INSWO"}, {"ChallengeClaim", true}});
  // Not yet set before the review, so the True found after the run is the run's own doing.
  EXPECT_NE(ClaimValue(2, "ChallengeClaim"), "True");

  Review();
  frm835Autopost->tbPostClick();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  EXPECT_EQ(ClaimValue(2, "ChallengeClaim"), "True");
  EXPECT_EQ(Postings(),
            (Table{"INSPAY|I|-80|0|1|1/15/2024 Ins Payment", "INSWO|T|-20|0|1|1/15/2024 Ins Adj CO-45"}));
  // A task as the query below returns it: created on 3/1/2024, a Friday, and due on Monday
  // 3/4/2024, with User and Group empty. The parameters hide the fields of the same names, so each
  // call says which claim it means.
  auto task = [](const std::string& chart, int64_t caseNumber, const std::string& note) {
    return "APDEN|Challenge Claim - Autopost|False|3/1/2024|" + note +
           "|3/4/2024|CLERK|3/1/2024 10:00:00 AM|||" + chart + "|" + std::to_string(caseNumber) +
           "|Transaction Entry";
  };
  // The denied claim's task has an empty note. The challenged claim's names the service date, the
  // procedure, the challenged adjustment and the line's remark.
  EXPECT_EQ(
      Rows(
          "Select Task_Code, Task_Description, Done, Date_Created, Note, Date_Due, User_Code, Date_Modified, "
          "\"User\", \"Group\", Key_Field_1, Key_Field_2, Associated_Area From MWTSK Order By ID"),
      (Table{task(deniedChart, deniedCase, ""),
             task(chart, caseNumber,
                  "Date : 1/15/2024 Procedure Code: 99213\nCO-45 : Charge exceeds fee schedule\nRemarks:\n"
                  "N130 : Remark text\n")}));
}

}  // namespace
}  // namespace eobtest
