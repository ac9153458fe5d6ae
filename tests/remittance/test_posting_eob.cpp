// EOBs read from an 835 file, reviewed and posted into a practice built for them: every ledger row
// the run writes, and the same EOB posted again after the adjustment review and after it was read
// anew (its deposit reference lost), which posts nothing twice.
#include <gtest/gtest.h>

#include "PostingEobFixture.h"
#include "fixtures/Engines.h"

namespace eobtest {
namespace {

// Every posting runs with the practice's tables in the files and on the database server: the
// ledger, the links and the balances come out the same, to the cent.
class PostingEobOnBoth : public fixtures::EngineChosen, public PostingEob {};
ON_BOTH_ENGINES(PostingEobOnBoth);

TEST_P(PostingEobOnBoth, anEobOfEightClaimsPostsEachAmountOnceWithItsLinksDepositChargesPatientsAndClaims) {
  PostFirst();

  const Table postings{
      // The payment in full.
      "INSPAY|I|-100|0|1|1/15/2024 Ins Payment",
      // The partial payment: CO-45 written off, PR-2 left to the patient.
      "INSPAY|I|-120|0|1|1/15/2024 Ins Payment", "INSWO|T|-50|0|1|1/15/2024 Ins Adj CO-45",
      // The zero payment the remark applies, and its write-off.
      "INSPAY|I|0|0|1|1/15/2024 Ins Payment", "INSWO|T|-150|0|1|1/15/2024 Ins Adj CO-45",
      // The deductible: its zero payment (a deductible's mapping applies it), and the deductible
      // without money.
      "INSPAY|I|0|0|1|1/15/2024 Ins Payment", "DEDUCT|P|0|0|1|1/15/2024 Ins Ded 100.00",
      // The takeback of the payment and of its write-off, then the corrected claim.
      "TAKEBK|V|120|0|1|1/15/2024 Take Back", "TAKEBK|V|50|0|1|Insurance Takeback Adjustment",
      "INSPAY|I|-165|0|1|1/15/2024 Ins Payment", "INSWO|T|-5|0|1|1/15/2024 Ins Adj CO-45",
      // The challenged claim: CO-45 posted, CO-97 only challenged.
      "INSPAY|I|-70|0|1|1/15/2024 Ins Payment", "INSWO|T|-10|0|1|1/15/2024 Ins Adj CO-45",
      // The second payer's payment; its CO-45 would leave a credit and is not posted.
      "INSPAY|I|-10|0|2|1/15/2024 Ins Payment"};
  EXPECT_EQ(Postings(), postings);
  const std::string full = std::to_string(kFull.charge), partial = std::to_string(kPartial.charge),
                    zero = std::to_string(kZero.charge), deductible = std::to_string(kDeductible.charge),
                    takeback = std::to_string(kTakeback.charge), challenged = std::to_string(kChallenged.charge),
                    secondary = std::to_string(kSecondary.charge);
  EXPECT_EQ(Links(), (Table{// Posted before this EOB.
                            takeback + "|-120|1", takeback + "|-50|1", secondary + "|-70|1", secondary + "|-20|1",
                            // This EOB's.
                            full + "|-100|1", partial + "|-120|1", partial + "|-50|1", zero + "|0|1",
                            zero + "|-150|1", deductible + "|0|1", deductible + "|-100|1", takeback + "|120|1", takeback + "|50|1",
                            takeback + "|-165|1", takeback + "|-5|1", challenged + "|-70|1", challenged + "|-10|1",
                            secondary + "|-10|2"}));
  // The interest (PLB L6) is in the check but in no claim: it stays unapplied.
  EXPECT_EQ(Deposits(), (Table{"347.5|2.5|EFT1001|Electronic|ERA AutoApply 2/20/2024"}));

  // Charges: paid by 1, 2, 3, adjustment, allowed (AMT*B6), paid 1, 2, 3, guarantor paid.
  const std::vector<std::pair<Patient, std::string>> charges = {
      {kFull, "-100|0|0|0|100|True|True|True|True"},
      {kPartial, "-120|0|0|-50|150|True|True|True|False"},
      {kZero, "0|0|0|-150|0|True|True|True|True"},
      // The payer is done with the deductible's charge; the patient owes it all.
      {kDeductible, "0|0|0|0|100|True|True|True|False"},
      // The takeback puts the payment back as an adjustment and reopens the charge for the payer,
      // the corrected claim pays it again.
      {kTakeback, "-285|0|0|115|195|True|True|True|False"},
      {kDenied, "0|0|0|0|0|False|True|True|False"},
      {kChallenged, "-70|0|0|-10|80|True|True|True|False"},
      {kSecondary, "-70|-10|0|-20|90|True|True|True|True"},
  };
  for (const auto& [p, state] : charges) EXPECT_EQ(ChargeState(p.charge), state) << p.chart;

  // Patients: reference balance, remainder (what is left of charges every payer is done with).
  const std::vector<std::pair<Patient, std::string>> patients = {
      {kFull, "0|0"},         {kPartial, "30|30"},  {kZero, "0|0"},        {kDeductible, "100|100"},
      {kTakeback, "30|30"},   {kDenied, "100|<null>"}, {kChallenged, "20|20"}, {kSecondary, "0|0"},
  };
  for (const auto& [p, state] : patients) EXPECT_EQ(PatientState(p.chart), state) << p.chart;

  // Claims: status 1, 2, 3 and comment (a new claim has status 1 "1").
  const std::string denial =
      "ACME INSURANCE Denied this claim on 02-20-2024\r Check number EFT1001\r Check Amount $347.50\r";
  const std::vector<std::pair<Patient, std::string>> claims = {
      {kFull, "6|<null>|<null>|<null>"},
      {kPartial, "6|<null>|<null>|<null>"},
      {kZero, "6|<null>|<null>|<null>"},
      {kDeductible, "6|<null>|<null>|<null>"},
      {kTakeback, "6|<null>|<null>|<null>"},
      {kDenied, "5|<null>|<null>|" + denial},
      {kChallenged, "4|<null>|<null>|" + ChallengeNote()},
      {kSecondary, "1|6|<null>|<null>"},
  };
  for (const auto& [p, state] : claims) EXPECT_EQ(ClaimState(claim[p.chart]), state) << p.chart;
  // The denied claim's billing note, for its payer and check.
  EXPECT_EQ(Rows("Select \"Chart Number\", \"Claim Number\", \"Transaction Type\", Description, \"Who Paid\", "
                 "\"Check Number\", Amount From MWTRN Where \"Procedure Code\" = 'BILLNOTE'"),
            (Table{std::string(kDenied.chart) + "|" + std::to_string(claim[kDenied.chart]) + "|H|" +
                   std::to_string(claim[kDenied.chart]) + " Denied. 02/20/24|1|EFT1001|0"}));
  // The denied claim's charge carries the denial in its documentation.
  EXPECT_EQ(Rows("Select Documentation From MWTRN Where \"Entry Number\" = " + std::to_string(kDenied.charge)),
            (Table{denial}));

  // The working tables say what is posted: every payment and adjustment posted names its entry.
  EXPECT_EQ(Working("ERA2100", {"PatientControl", "Status", "ClmSeq", "ChallengeClaim"}),
            (Grid{{kFull.chart, posting::kCanBePosted, "1", "False"},
                  {kPartial.chart, posting::kCanBePosted, "1", "False"},
                  {kZero.chart, posting::kCanBePosted, "1", "False"},
                  {kDeductible.chart, posting::kCanBePosted, "1", "False"},
                  {kTakeback.chart, posting::kCanBePosted, "1", "False"},
                  {kTakeback.chart, posting::kCanBePosted, "1", "False"},
                  {kDenied.chart, posting::kCanNotBePosted, "1", "False"},
                  {kChallenged.chart, posting::kCanBePosted, "1", "True"},
                  {kSecondary.chart, posting::kCanBePosted, "2", "False"}}));
  EXPECT_EQ(Rows("Select Count(*) From MWTRN Where \"Deposit ID\" > 0")[0], "14");
  const Grid marks = Working("CAS2110", {"GroupCode", "ReasonCode", "Status", "PostingReason", "Apply"});
  EXPECT_EQ(marks, (Grid{{"CO", "45", posting::kCanBePosted, "", "True"},
                         {"PR", "2", posting::kWillNotBePosted, posting::kNotApplyPrimary, "False"},
                         {"CO", "45", posting::kCanBePosted, "", "True"},
                         {"PR", "1", posting::kCanBePosted, "", "True"},
                         {"CO", "45", posting::kCanBePosted, "", "True"},
                         {"PR", "3", posting::kWillNotBePosted, posting::kNotApplyPrimary, "False"},
                         {"CO", "45", posting::kCanBePosted, "", "True"},
                         {"PR", "3", posting::kWillNotBePosted, posting::kNotApplyPrimary, "False"},
                         {"CO", "50", posting::kCanNotBePosted, "null", "False"},
                         {"CO", "45", posting::kCanBePosted, "", "True"},
                         {"CO", "97", posting::kWillNotBePosted, posting::kNotApplyPrimary, "False"},
                         {"OA", "23", posting::kWillNotBePosted, posting::kNotApplySecondary, "False"},
                         {"CO", "45", posting::kCanNotBePosted, posting::kAdjustmentCausesCredit, "False"}}));
  // Each posted amount's mark names a transaction of this deposit, and none is named twice.
  EXPECT_EQ(Marks(), "14|14");
}

// The adjustment list closed with OK, then Post; or closed with "Continue and Post".
TEST_P(PostingEobOnBoth, postedAgainAfterTheAdjustmentReviewItWritesOnlyTheChallengeNoteAgain) {
  PostFirst();
  for (const ui::ModalResult answer : {ui::ModalResult::OK, ui::ModalResult::Yes}) {
    SCOPED_TRACE(answer == ui::ModalResult::OK ? "OK, then Post" : "Continue and Post");
    const std::string commentBefore = ClaimComment(claim[kChallenged.chart]);
    const std::string before = Ledger();
    answers.AnswerModal(answer);
    frm835Autopost->tbReviewAdjustmentsClick();
    if (answer == ui::ModalResult::OK) frm835Autopost->Post835();
    EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
    std::string comment;
    EXPECT_EQ(LedgerBesides(commentBefore, comment), before);
    EXPECT_EQ(comment, ChallengeNote() + commentBefore);
  }
}

// Read again into a fresh working folder, the EOB has lost its deposit: the review finds its
// payments in the ledger, and the clerk is asked whether to post into the deposit of its check.
// The clerk's answer to posting an EOB of a posted check into the check's deposit, and the deposits
// it leaves.
struct DepositAnswer {
  ui::Button answer;
  Table deposits;
};
const DepositAnswer kDepositAnswers[] = {
    {ui::Button::Yes, {"347.5|2.5|EFT1001|Electronic|ERA AutoApply 2/20/2024"}},
    // A new deposit of the whole check: none of it is applied, its payments being posted.
    {ui::Button::No,
     {"347.5|2.5|EFT1001|Electronic|ERA AutoApply 2/20/2024", "347.5|347.5|EFT1001|Electronic|ERA AutoApply 2/20/2024"}},
};

TEST_P(PostingEobOnBoth, readAgainItPostsNothingTwiceIntoTheDepositOfItsCheckOrANewOne) {
  PostFirst();
  int64_t id = 1;
  for (const DepositAnswer& c : kDepositAnswers) {
    SCOPED_TRACE(c.answer == ui::Button::Yes ? "Yes" : "No");
    practice.Db().Execute("Delete From MWDEP Where \"Entry Number\" > 1");
    const std::string commentBefore = ClaimComment(claim[kChallenged.chart]);
    const std::string before = Ledger();
    Read(++id);
    Review();
    EXPECT_EQ(Working("ERA2110", {"ID2100", "Status", "PostingReason"}),
              (Grid{{"1", posting::kCanNotBePosted, posting::kSimilarPayment},
                    {"2", posting::kCanNotBePosted, posting::kSimilarPayment},
                    {"3", posting::kCanNotBePosted, posting::kSimilarPayment},
                    {"4", posting::kCanNotBePosted, posting::kSimilarPayment},
                    {"5", posting::kCanNotBePosted, posting::kSimilarPayment},
                    {"6", posting::kCanNotBePosted, posting::kSimilarPayment},
                    {"7", posting::kCanNotBePosted, ""},
                    {"8", posting::kCanNotBePosted, posting::kSimilarPayment},
                    {"9", posting::kCanNotBePosted, posting::kSimilarPayment}}));
    answers.Answer(c.answer);
    frm835Autopost->Post835();
    EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
    EXPECT_EQ(Deposits(), c.deposits);
    EXPECT_EQ(Catalogue(folder, {"DepositID"}, "ERA1000", "rowid"), (Grid{{std::to_string(c.deposits.size())}}));
    practice.Db().Execute("Delete From MWDEP Where \"Entry Number\" > 1");
    std::string comment;
    EXPECT_EQ(LedgerBesides(commentBefore, comment), before);
    EXPECT_EQ(comment, ChallengeNote() + commentBefore);
  }
}

// The payer sent the remittance again under another interchange: EOBs 2 and 3 of the same check,
// reviewed while nothing of it was posted, so that each review finds every line postable. EOB 1
// is posted; posting EOB 2 or 3 afterwards finds each amount in the ledger already and posts none
// of them again, into the check's deposit or a new one, and tells the clerk what it left out.
TEST_P(PostingEobOnBoth, reviewedBeforeItsCheckWasPostedItPostsNothingTwice) {
  std::vector<std::string> folders;
  for (int64_t id : {1, 2, 3}) {
    Read(id);
    Review();
    folders.push_back(folder);
  }
  Grid postable(9, {posting::kCanBePosted});
  postable[6] = {posting::kCanNotBePosted};  // the denied claim's line
  EXPECT_EQ(Working("ERA2110", {"Status"}), postable) << "EOB 3 reviewed";
  UseFolder(folders[0]);
  frm835Autopost->Post835();
  ASSERT_EQ(Result(), ui::ModalResult::Yes) << Information();
  for (size_t k = 0; k < 2; ++k) {
    const DepositAnswer& c = kDepositAnswers[k];
    SCOPED_TRACE(c.answer == ui::Button::Yes ? "Yes" : "No");
    const std::string commentBefore = ClaimComment(claim[kChallenged.chart]);
    const std::string before = Ledger();
    UseFolder(folders[k + 1]);
    answers.Answer(c.answer).AnswerModal(ui::ModalResult::OK);
    frm835Autopost->Post835();
    EXPECT_EQ(Result(), ui::ModalResult::Abort);
    const std::string told = Information();
    EXPECT_NE(told.find("(chart PC24001, claim " + std::to_string(claim[kFull.chart]) +
                        "), line 1 of 1/15/2024: the payment of 100.00 was not posted. It is in the ledger "
                        "already: transaction "),
              std::string::npos)
        << told;
    EXPECT_EQ(Deposits(), c.deposits);
    practice.Db().Execute("Delete From MWDEP Where \"Entry Number\" > 1");
    std::string comment;
    EXPECT_EQ(LedgerBesides(commentBefore, comment), before);
    EXPECT_EQ(comment, ChallengeNote() + commentBefore);
  }
}

}  // namespace
}  // namespace eobtest
