// The posting run: the deposit of the EOB's check, the payments of its service lines, a second
// run that posts nothing twice, and what a claim that fails leaves (nothing) and the clerk sees.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "HeldRecord.h"
#include "PostingFixture.h"
#include "fixtures/ReleasingAnswerer.h"

namespace eobtest {
namespace {

using db::Currency;

// Adds to PostingTest the readers of the working tables' posted marks and one ready-made
// adjustment mapping. The tests compare the marks beside the ledger, because a run has to leave
// both in agreement: a line or adjustment marked 0 is not posted, and another number is the entry
// it was posted as.
class PostingRun : public PostingTest {
 protected:
  // The working marks of the EOB's lines and line adjustments: what says they are posted.
  Grid LineMarks() { return Working("ERA2110", {"ID2100", "ID2110", "Payment_EntryNumber"}); }
  // A row reads claim, line, group code, entry number, so the mark is at index 3, where LineMarks
  // has it at index 2. An unposted CO adjustment of the second claim's first line is {"2", "1",
  // "CO", "0"}.
  Grid AdjustmentMarks() { return Working("CAS2110", {"ID2100", "ID2110", "GroupCode", "Adjustment_EntryNumber"}); }
  // A contractual write-off that posts with the carrier's write-off code.
  void WriteOffMapping() { Mapping("CO", "45", {{"Apply", true}, {"AdjustmentCode", "INSWO"}}); }
};

const char* const kNow = "3/1/2024 10:00:00 AM";  // the fixed clock

// The simplest whole case: a charge of 80 that the carrier allows and pays in full. The payment is
// stored as -80, because it lowers what is owed, and the link to the charge carries the same -80.
// The deposit of 80 ends with 0 unapplied.
TEST_F(PostingRun, aPaymentInFullPostsItsTransactionLinkAndDepositOnceAcrossTwoRuns) {
  const std::string chart = NewPatient({acme});
  const int64_t charge = NewCharge(Currency::FromUnits(80));
  Claim(chart + "1", "1");
  Line(charge, {{"AllowedAmount", Currency::FromUnits(80)}});

  ReviewAndPost();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  const Table postings{"INSPAY|I|-80|0|1|1/15/2024 Ins Payment"};
  EXPECT_EQ(Postings(), postings);
  EXPECT_EQ(Links(), (Table{std::to_string(charge) + "|-80|1"}));
  EXPECT_EQ(Deposits(), (Table{"80|0|EFT1001|Electronic|ERA AutoApply 2/20/2024"}));
  EXPECT_EQ(ChargeState(charge), "-80|0|0|0|80|True|False|False|False");
  // The line's mark must be the entry number of the ledger transaction just written, which is the
  // highest one in MWTRN because this payment is the run's one transaction.
  EXPECT_EQ(LineValue(1, 1, "Payment_EntryNumber"), Rows("Select Max(\"Entry Number\") From MWTRN")[0]);

  // The second run is compared on the whole ledger text rather than on the payment rows alone, so
  // a second deposit, a second link or a changed balance would show as well.
  const std::string before = Ledger();
  ReviewAndPost();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  EXPECT_EQ(Ledger(), before);
}

// ---- The deposit ----

// An EOB without claims: the run adds only its deposit.
TEST_F(PostingRun, aNewDepositTakesTheCheckTheCarriersCodesAndTheOptionsDepositCode) {
  // One EOB header and the deposit it should give. The expected text is the middle part of the
  // deposit row: payment method, a flag and the deposit code.
  struct Case {
    const char* name;
    const char* method;  // PaymentMethod (BPR04)
    int depositCode;     // the option's item (-1: none chosen)
    const char* expected;
  };
  // Of these methods ACH alone gives an Electronic deposit; CHK, NON and an empty method give
  // Check. The deposit code follows the item's place in the option's list: 0 is A, 1 is B and 32
  // is 7. With nothing chosen (-1) the deposit gets A.
  const std::vector<Case> cases = {
      {"ACH, code B", "ACH", 1, "Electronic|False|B"},
      {"CHK, no code chosen", "CHK", -1, "Check|False|A"},
      {"NON, code A", "NON", 0, "Check|False|A"},
      {"no method, code 7", "", 32, "Check|False|7"},
  };
  int n = 0;
  // The cases share one practice, so the deposits pile up from pass to pass. A new check number in
  // each pass keeps the earlier deposits from being offered for this EOB, which is why no question
  // is expected.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string check = "CHK" + std::to_string(++n);
    // Each case is another EOB: a check of its own, and a journal of its own.
    ChangeWorking("Drop Table If Exists POSTINGKEY; Update ERA1000 Set DepositID = 0, PaymentMethod = '" +
                  std::string(c.method) +
                  "', CheckEFTNumber = '" + check + "', PaymentDate = '2024-02-1" + std::to_string(n) + "'");
    frm835Setup->cbDefDepositCode->setCurrentIndex(c.depositCode);
    ReviewAndPost();
    EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
    EXPECT_TRUE(answers.Texts().empty());
    const int64_t deposit = EobDeposit();
    // The EOB must point at the deposit this pass added, which has the highest entry number, and
    // not at one from an earlier pass.
    EXPECT_EQ(Rows("Select Max(\"Entry Number\") From MWDEP"), (Table{std::to_string(deposit)}));
    // Two dates are at work here. The deposit's own date stays 2/20/2024, while the description
    // takes the EOB's payment date, 2/11 in the first pass and 2/14 in the fourth. With no claims
    // to draw on it, the whole 80 stays unapplied, hence 80|80.
    EXPECT_EQ(DepositRow(deposit), "2/20/2024|ERA AutoApply 2/1" + std::to_string(n) + "/2024|Insurance|" +
                                       c.expected + "|0|" + check + "|80|80|INSPAY|INSWO|INSWO|DEDUCT|TAKEBK|3/1/2024|" +
                                       kNow + "|ACME1|ACME INSURANCE|CLERK");
  }
  EXPECT_EQ(Deposits().size(), cases.size());
}

// A deposit ID already on the EOB settles the matter, although that deposit has another check
// number and another amount. The payment of 80 is drawn from it, 200 - 80 = 120 left unapplied,
// and no second deposit appears.
TEST_F(PostingRun, anEobThatNamesItsDepositPostsIntoItWithoutAsking) {
  const int64_t deposit = practice.Insert("MWDEP", {{"Deposit Date", db::Date(2024, 2, 19)},
                                                    {"Payor Type", "Insurance"},
                                                    {"Insurance Code", "ACME1"},
                                                    {"Check Number", "OTHER"},
                                                    {"Payment Amount", Currency::FromUnits(200)},
                                                    {"Unapplied Amount", Currency::FromUnits(200)}});
  ChangeWorking("Update ERA1000 Set DepositID = " + std::to_string(deposit));
  const Remitted r = RemittedClaim("1", Currency::FromUnits(80));
  ReviewAndPost();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_EQ(Deposits(), (Table{"200|120|OTHER|<null>|<null>"}));
  EXPECT_EQ(Rows("Select \"Deposit ID\" From MWTRN Where \"Transaction Type\" = 'I'"),
            (Table{std::to_string(deposit)}));
  EXPECT_EQ(ChargeState(r.charge), "-80|0|0|0|0|True|False|False|False");
}

// A deposit of the practice that may hold the EOB's check already.
struct ExistingDepositCase {
  const char* name;
  const char* carrier;
  const char* check;
  int amount;
  std::optional<ui::Button> answer;  // the clerk's answer; none: no question
  bool postedIntoIt;
};

// GoogleTest finds this overload by the parameter's type and prints the case's name in a failure
// message. Without it the struct would be printed as raw bytes.
void PrintTo(const ExistingDepositCase& c, std::ostream* os) { *os << c.name; }

// Joins the posting fixture with the case parameter, so each case starts on a fresh practice with
// a single deposit in it beforehand.
class PostingRunExistingDeposit : public PostingRun, public ::testing::WithParamInterface<ExistingDepositCase> {};

// The clerk is asked when carrier, check number and amount all match the EOB's; a difference in
// one of them is enough to add a new deposit without a question.
TEST_P(PostingRunExistingDeposit, isOfferedOnlyForTheSameCarrierCheckAndAmount) {
  const ExistingDepositCase& c = GetParam();
  const int64_t existing = practice.Insert("MWDEP", {{"Deposit Date", db::Date(2024, 2, 19)},
                                                     {"Payor Type", "Insurance"},
                                                     {"Insurance Code", c.carrier},
                                                     {"Check Number", c.check},
                                                     {"Payment Amount", Currency::FromUnits(c.amount)},
                                                     {"Unapplied Amount", Currency::FromUnits(c.amount)}});
  RemittedClaim("1", Currency::FromUnits(80));
  // An answer is queued just for the cases that expect a question. Pending() at 0 afterwards shows
  // the answer was used, and in the other cases the empty Texts() shows that nothing was asked.
  if (c.answer) answers.Answer(*c.answer);
  ReviewAndPost();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  EXPECT_EQ(answers.Pending(), 0u);
  if (c.answer) {
    ASSERT_EQ(answers.Texts().size(), 1u);
    EXPECT_EQ(answers.Texts()[0], "Deposit " + std::to_string(existing) +
                                      " of 2/19/2024 holds check \"EFT1001\" of ACME INSURANCE for $80.00 "
                                      "already.\nPost this EOB into that deposit?\n\nNo adds a new deposit.");
  } else {
    EXPECT_TRUE(answers.Texts().empty());
  }
  // The old deposit's expected row. If the EOB is posted into it, its unapplied amount falls from
  // 80 to 0; otherwise it keeps its full amount, such as 75|75 for the case with the other amount.
  const std::string existingRow = std::to_string(c.amount) + "|" +
                                  (c.postedIntoIt ? "0" : std::to_string(c.amount)) + "|" + c.check +
                                  "|<null>|<null>";
  if (c.postedIntoIt) {
    EXPECT_EQ(Deposits(), (Table{existingRow}));
    EXPECT_EQ(EobDeposit(), existing);
  } else {
    EXPECT_EQ(Deposits(), (Table{existingRow, "80|0|EFT1001|Electronic|ERA AutoApply 2/20/2024"}));
    // The new deposit takes the entry number right after the one inserted above, so existing + 1
    // shows that the EOB was moved to the new deposit and that one deposit was added.
    EXPECT_EQ(EobDeposit(), existing + 1);
  }
  EXPECT_EQ(Rows("Select \"Deposit ID\" From MWTRN Where \"Transaction Type\" = 'I'"),
            (Table{std::to_string(EobDeposit())}));
}

// The first two cases differ in the clerk's answer alone, and the last three each change one of
// check, amount and carrier. Keep it to one change per case, or a failure no longer tells which
// comparison went wrong. GoogleTest needs the names to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Deposit, PostingRunExistingDeposit,
    ::testing::Values(ExistingDepositCase{"answeredYes", "ACME1", "EFT1001", 80, ui::Button::Yes, true},
                      ExistingDepositCase{"answeredNo", "ACME1", "EFT1001", 80, ui::Button::No, false},
                      ExistingDepositCase{"otherCheck", "ACME1", "EFT1002", 80, std::nullopt, false},
                      ExistingDepositCase{"otherAmount", "ACME1", "EFT1001", 75, std::nullopt, false},
                      ExistingDepositCase{"otherCarrier", "BETA1", "EFT1001", 80, std::nullopt, false}),
    [](const auto& info) { return info.param.name; });

// An EOB naming a deposit that does not exist is not given a new one. The run ends with Abort
// before the first claim, so the ledger is unchanged and the line's mark is still 0.
TEST_F(PostingRun, aDepositThatIsGoneStopsTheRunBeforeAnyClaim) {
  RemittedClaim("1", Currency::FromUnits(80));
  ChangeWorking("Update ERA1000 Set DepositID = 4711");
  const std::string before = Ledger();
  ReviewAndPost();
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"EOB was not posted. Unable to find Deposit."}));
  EXPECT_EQ(Ledger(), before);
  EXPECT_EQ(LineMarks(), (Grid{{"1", "1", "0"}}));
  EXPECT_EQ(Result(), ui::ModalResult::Abort);
}

// The carrier is emptied after the review, so the refusal has to come from Post835 itself. It
// comes before a deposit is made (EobDeposit is 0) and leaves the result at None, unlike a missing
// deposit, which leaves Abort.
TEST_F(PostingRun, anEobWithoutCarrierIsNotPosted) {
  RemittedClaim("1", Currency::FromUnits(80));
  Review();
  ChangeWorking("Update ERA1000 Set InsuranceCode = ''");
  frm835Autopost->CloseEob();
  const std::string before = Ledger();
  frm835Autopost->Post835();
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Unable to post EOB, Insurance Company Unknown"}));
  EXPECT_EQ(Ledger(), before);
  EXPECT_EQ(EobDeposit(), 0);
  EXPECT_EQ(Result(), ui::ModalResult::None);
}

// Below a cent left unapplied is nothing: the EOB's deposit and any other are set to 0 then.
TEST_F(PostingRun, lessThanACentLeftUnappliedOnADepositIsCleared) {
  struct Case {
    const char* name;
    const char* checkAmount;
    const char* unapplied;
  };
  // The claim takes 80 from each check, so 80.004 leaves 0.004 and 79.996 leaves -0.004, and both
  // become 0. Exactly one cent, left or over, is kept: the limit is below a cent, in either
  // direction.
  const std::vector<Case> cases = {
      {"0.004 left", "80.004", "0"},
      {"0.004 over", "79.996", "0"},
      {"a cent left", "80.01", "0.01"},
      {"a cent over", "79.99", "-0.01"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Deposits of earlier EOBs: the finishing fix clears those below a cent too.
    for (const char* left : {"0.003", "-0.0001", "0.01", "25"})
      practice.Insert("MWDEP", {{"Payor Type", "Insurance"},
                                {"Check Number", "OLD"},
                                {"Payment Amount", Currency::FromUnits(100)},
                                {"Unapplied Amount", Currency::ParseOr0(left)}});
    // Every pass adds one more claim of 80 to the same EOB. The claims of earlier passes are
    // marked as posted already, so the new deposit gives up 80 and not 160 or more.
    RemittedClaim("1", Currency::FromUnits(80));
    // Each case is another EOB: a check of its own, and a journal of its own.
    ChangeWorking("Drop Table If Exists POSTINGKEY; Update ERA1000 Set DepositID = 0, CheckEFTNumber = 'EFT" +
                  std::to_string(++n) +
                  "', PaymentAmount = " + c.checkAmount);
    ReviewAndPost();
    EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
    EXPECT_EQ(Rows("Select \"Unapplied Amount\" From MWDEP Where \"Entry Number\" = " + std::to_string(EobDeposit())),
              (Table{c.unapplied}));
    // Newest first, the four rows are this pass's old deposits in reverse order of insertion: 25
    // and 0.01 are kept, and -0.0001 and 0.003 have become 0. Without the limit, the rows of
    // earlier passes would be read too.
    EXPECT_EQ(Rows("Select \"Unapplied Amount\" From MWDEP Where \"Check Number\" = 'OLD' Order By \"Entry Number\" "
                   "Desc Limit 4"),
              (Table{"25", "0.01", "0", "0"}));
  }
}

// ---- Payments ----

// One charge of 100.00 (no secondary or tertiary payer) of a patient who has another charge of
// 30.00 left to the guarantor: the line pays 80.00 (allowed 90.00) with a CO-45 of 15.00 to
// write off and a PR-2 of 5.00 for the patient.
struct PaymentCase {
  const char* name;
  const char* working;   // the clerk's change of the working tables after the review, or ""
  const char* practice;  // a change of the practice before the run, or ""
  Table postings;
  const char* charge;   // ChargeState
  const char* patient;  // PatientState
  const char* depositUnapplied;
};

// Prints the case's name in place of its bytes when a test fails.
void PrintTo(const PaymentCase& c, std::ostream* os) { *os << c.name; }

class PostingRunPayments : public PostingRun, public ::testing::WithParamInterface<PaymentCase> {};

// Runs one claim through different line, claim and carrier settings and checks the four places a
// payment shows in: transactions, charge, patient balances and deposit. A payment that is held
// back must not stop the write-off of the same line.
TEST_P(PostingRunPayments, postWhatTheLineAndClaimStatusAllow) {
  const PaymentCase& c = GetParam();
  WriteOffMapping();
  // With the second and third payers marked as done, whatever the first payer leaves goes to the
  // guarantor, so the patient's remainder balance can be checked.
  const fixtures::Columns otherPayersDone{{"Insurance 2 Paid", true}, {"Insurance 3 Paid", true}};
  const Remitted r = RemittedClaim("1", Currency::FromUnits(100), {{"AllowedAmount", Currency::FromUnits(90)}},
                                   otherPayersDone);
  Adjustment("CO", "45", Currency::FromUnits(15));
  Adjustment("PR", "2", Currency::FromUnits(5));
  NewCharge(Currency::FromUnits(30), {{"Insurance 1 Paid", true}, {"Insurance 2 Paid", true}, {"Insurance 3 Paid", true}});
  // The remainder starts at 7, a figure the charges do not add up to, so a recalculated balance
  // can be told from an untouched one. The 130 is the true sum of the two charges, 100 + 30.
  practice.Db().Execute("Update MWPAT Set Patient_Remainder_Balance = 7, \"Patient Reference Balance\" = 130");
  if (*c.practice) practice.Db().Execute(c.practice);
  Review();
  if (*c.working) ChangeWorking(c.working);
  frm835Autopost->Post835();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  EXPECT_EQ(Postings(), c.postings);
  EXPECT_EQ(ChargeState(r.charge), c.charge);
  EXPECT_EQ(PatientState(r.chart), c.patient);
  EXPECT_EQ(Rows("Select \"Unapplied Amount\" From MWDEP"), (Table{c.depositUnapplied}));
}

// The rows most tests here expect, starting with procedure code, transaction type and amount. The
// date in the description is the service line's, not the date of posting or of the check.
const char* const kPaid = "INSPAY|I|-80|0|1|1/15/2024 Ins Payment";
const char* const kWrittenOff = "INSWO|T|-15|0|1|1/15/2024 Ins Adj CO-45";

// PatientState reads balance|remainder. Applied: 130 - 80 - 15 = 35, and the remainder is 5 of
// this charge plus 30 of the other. Payment held back: 130 - 15 = 115, with a remainder of 30,
// because the first payer is still open on this charge. A claim that can not be posted keeps the
// seeded 7, while an empty claim status posts nothing but still has the remainder recalculated to
// 30.
INSTANTIATE_TEST_SUITE_P(
    Payments, PostingRunPayments,
    ::testing::Values(
        PaymentCase{"applied", "", "", {kPaid, kWrittenOff}, "-80|0|0|-15|90|True|True|True|False", "35|35", "0"},
        PaymentCase{"applyCleared", "Update ERA2110 Set Apply = False", "", {kWrittenOff},
                    "0|0|0|-15|0|False|True|True|False", "115|30", "80"},
        PaymentCase{"carrierWithoutPaymentCode", "", "Update MWINS Set \"Default Payment Code\" = ''", {kWrittenOff},
                    "0|0|0|-15|0|False|True|True|False", "115|30", "80"},
        PaymentCase{"similarPaymentExists",
                    "Update ERA2110 Set Status = 'Can not be posted', PostingReason = 'Similar payment exists', "
                    "Apply = False",
                    "", {kWrittenOff}, "0|0|0|-15|0|False|True|True|False", "115|30", "80"},
        PaymentCase{"claimCanNotBePosted", "Update ERA2100 Set Status = 'Can not be posted'", "", {},
                    "0|0|0|0|0|False|True|True|False", "130|7", "80"},
        PaymentCase{"claimStatusEmpty", "Update ERA2100 Set Status = ''", "", {}, "0|0|0|0|0|False|True|True|False",
                    "130|30", "80"}),
    [](const auto& info) { return info.param.name; });

// A takeback leaves the first payment in place and adds an opposite entry: links of -80 and 80
// stand side by side. On the charge the amount paid stays -80, the adjustments gain 80, and the
// first payer is open again. The check is -80 too, so the deposit comes out at 0.
TEST_F(PostingRun, aReversedClaimsPaymentIsTakenBackWithThePolicysTakebackCode) {
  Policy("ACME1", {{"PaymentTakebackCode", "TAKEBK"}, {"ApplyReversals", true}});
  ChangeWorking("Update ERA1000 Set PaymentAmount = -80");
  const Remitted r = RemittedClaim("22", Currency::FromUnits(100), {{"PaymentAmount", Currency::FromUnits(-80)}},
                                   {{"Insurance 1 Amount Paid", Currency::FromUnits(-80)}, {"Insurance 1 Paid", true}});
  practice.AddPayment(r.charge, Currency::FromUnits(80));
  ReviewAndPost();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  EXPECT_EQ(Postings(), (Table{"TAKEBK|V|80|0|1|1/15/2024 Take Back"}));
  EXPECT_EQ(Links(), (Table{std::to_string(r.charge) + "|-80|1", std::to_string(r.charge) + "|80|1"}));
  EXPECT_EQ(ChargeState(r.charge), "-80|0|0|80|0|False|False|False|False");
  EXPECT_EQ(Rows("Select \"Unapplied Amount\" From MWDEP"), (Table{"0"}));
  // A takeback marks the line in the same field as a payment does, which is what keeps it from
  // being taken back a second time.
  EXPECT_EQ(LineMarks(), (Grid{{"1", "1", Rows("Select Max(\"Entry Number\") From MWTRN")[0]}}));
}

// An amount a writer refuses is shown with its reason; the rest of the EOB is posted, and once
// the cause is mended the next run posts that amount, once.
class PostingRunRefusals : public PostingRun {
 protected:
  // Expects the claims to be set up by the caller. The queued OK closes the list of refused
  // amounts in the first run. The second run gets no answer, so Pending() at 0 shows that the list
  // came up once. Both tables are the full list of postings, so the second must repeat the rows of
  // the first.
  void RefusedThenPosted(const std::string& reason, const Table& first, const std::function<void()>& mend,
                         const Table& second) {
    answers.AnswerModal(ui::ModalResult::OK);
    ReviewAndPost();
    EXPECT_EQ(Result(), ui::ModalResult::Abort);
    EXPECT_NE(Information().find(reason), std::string::npos) << Information();
    EXPECT_EQ(Postings(), first);
    mend();
    ReviewAndPost();
    EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
    EXPECT_EQ(Postings(), second);
    EXPECT_EQ(answers.Pending(), 0u);
  }
};

// The carrier's payment code names no procedure. Mended either way (the carrier given a code
// that is one, or the code added to the procedures), the next run posts the payment: the codes a
// run has read are read again by the next.
struct PaymentCodeMend {
  const char* name;
  const char* mend;
  // The row expected after the mend. It carries whichever code the carrier then has: INSPAY when
  // the carrier was changed, NOPAY when the procedure was added.
  const char* payment;
};
class PaymentCodeThatIsNoProcedure : public PostingRunRefusals, public testing::WithParamInterface<PaymentCodeMend> {};
INSTANTIATE_TEST_SUITE_P(
    Mends, PaymentCodeThatIsNoProcedure,
    testing::Values(PaymentCodeMend{"carrierGivenAProcedure", "Update MWINS Set \"Default Payment Code\" = 'INSPAY'",
                                    kPaid},
                    PaymentCodeMend{"codeAddedToTheProcedures",
                                    "Insert Into MWPRO (\"Code 1\", Type, Description) Values ('NOPAY', 'I', "
                                    "'Insurance payment')",
                                    "NOPAY|I|-80|0|1|1/15/2024 Ins Payment"}),
    [](const testing::TestParamInfo<PaymentCodeMend>& info) { return std::string(info.param.name); });

// The refusal covers one amount and not the claim: the write-off of 20 is posted in the first run
// and the payment of 80 in the second. That is why the payment comes after the write-off in the
// second table, the reverse of the order in a normal run.
TEST_P(PaymentCodeThatIsNoProcedure, isRefusedAndPostedOnceMended) {
  WriteOffMapping();
  practice.Db().Execute("Update MWINS Set \"Default Payment Code\" = 'NOPAY'");
  const Remitted r = RemittedClaim("1", Currency::FromUnits(100));
  Adjustment("CO", "45", Currency::FromUnits(20));
  RefusedThenPosted(
      "Claim " + r.patientControl + " (chart " + r.chart + ", claim " + std::to_string(r.claim) +
          "), line 1 of 1/15/2024: the payment of 80.00 was not posted. Procedure code \"NOPAY\" does not exist.",
      {"INSWO|T|-20|0|1|1/15/2024 Ins Adj CO-45"}, [&] { practice.Db().Execute(GetParam().mend); },
      {"INSWO|T|-20|0|1|1/15/2024 Ins Adj CO-45", GetParam().payment});
  EXPECT_EQ(ChargeState(r.charge), "-80|0|0|-20|0|True|False|False|False");
}

// The policy applies reversals but has no takeback code, so the code looked up is empty and the
// message quotes "". The ordinary claim of the same EOB is posted in the first run and must come
// through the second run unchanged.
TEST_F(PostingRunRefusals, aReversalWithoutTakebackCode) {
  Policy("ACME1", {{"ApplyReversals", true}});
  const Remitted paid = RemittedClaim("1", Currency::FromUnits(80));
  const Remitted reversed = RemittedClaim("22", Currency::FromUnits(100), {{"PaymentAmount", Currency::FromUnits(-80)}},
                                          {{"Insurance 1 Amount Paid", Currency::FromUnits(-80)}, {"Insurance 1 Paid", true}});
  RefusedThenPosted(
      "Claim " + reversed.patientControl + " (chart " + reversed.chart + ", claim " + std::to_string(reversed.claim) +
          "), line 1 of 1/15/2024: the payment takeback of -80.00 was not posted. Procedure code \"\" does not exist.",
      {kPaid}, [&] { Policy("ACME1", {{"ApplyReversals", true}, {"PaymentTakebackCode", "TAKEBK"}}); },
      {kPaid, "TAKEBK|V|80|0|1|1/15/2024 Take Back"});
  EXPECT_EQ(ChargeState(paid.charge), "-80|0|0|0|0|True|False|False|False");
  EXPECT_EQ(ChargeState(reversed.charge), "-80|0|0|80|0|False|False|False|False");
}

// ---- Repeated runs ----

TEST_F(PostingRun, aSecondRunPostsNothingTwice) {
  SetOptions({.deniedNote = true, .deniedStatus = true, .markAllComplete = true, .deniedNoteCode = "BILLNOTE"});
  Policy("ACME1", {{"PaymentTakebackCode", "TAKEBK"}, {"ApplyReversals", true}});
  WriteOffMapping();
  Mapping("PR", "1", {{"Apply", true}, {"AdjustmentCode", "DEDUCT"}});
  // The check must equal the net of the claims for the deposit to end at 0: 80 paid, 30 taken back
  // and 0 for the denied claim make 50.
  ChangeWorking("Update ERA1000 Set PaymentAmount = 50");
  const Remitted paid = RemittedClaim("1", Currency::FromUnits(100), {{"AllowedAmount", Currency::FromUnits(90)}});
  Adjustment("CO", "45", Currency::FromUnits(10));
  Adjustment("PR", "1", Currency::FromUnits(10));
  const Remitted reversed = RemittedClaim("22", Currency::FromUnits(100), {{"PaymentAmount", Currency::FromUnits(-30)}},
                                          {{"Insurance 1 Amount Paid", Currency::FromUnits(-30)}, {"Insurance 1 Paid", true}});
  const Remitted denied = RemittedClaim("4", Currency::FromUnits(60), {{"PaymentAmount", Currency()}});
  ReviewAndPost();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  // The deductible is posted with amount 0 and its 10.00 stands in the description alone, since
  // the patient still owes it. The denied claim's note is not among the rows of Postings(), so it
  // is counted separately below.
  EXPECT_EQ(Postings(), (Table{kPaid, "INSWO|T|-10|0|1|1/15/2024 Ins Adj CO-45",
                               "DEDUCT|P|0|0|1|1/15/2024 Ins Ded 10.00", "TAKEBK|V|30|0|1|1/15/2024 Take Back"}));
  EXPECT_EQ(Rows("Select Count(*) From MWTRN Where \"Procedure Code\" = 'BILLNOTE'"), (Table{"1"}));
  EXPECT_EQ(Rows("Select \"Unapplied Amount\" From MWDEP"), (Table{"0"}));

  const std::string before = Ledger();
  // The marks are compared as well as the ledger: a second run that wrote nothing but reset or
  // renumbered them would cut the link between the EOB and its transactions.
  const Grid lines = LineMarks(), adjustments = AdjustmentMarks();
  ReviewAndPost();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  EXPECT_EQ(Ledger(), before);
  EXPECT_EQ(LineMarks(), lines);
  EXPECT_EQ(AdjustmentMarks(), adjustments);
  EXPECT_TRUE(answers.Texts().empty());
}

// ---- Faults within a claim ----

enum class Fault { ChargeHeld, ClaimHeld, LinkRefused };
struct FaultCase {
  const char* name;
  Fault fault;
  const char* error;  // in the text shown for the claim
};

// Gives failure messages the case's name.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Three claims of three patients, each paying its charge of 100.00 with 80.00 and writing off
// 20.00; the middle one meets the fault.
class PostingRunFaults : public PostingRun, public ::testing::WithParamInterface<FaultCase> {};

// A claim is written whole or not at all, and a failing claim does not stop the ones after it.
// Placing the fault in the middle shows both: the claim before keeps its postings, and the claim
// after still gets its own.
TEST_P(PostingRunFaults, leaveTheClaimUnwrittenAndTheNextRunPostsItOnce) {
  const FaultCase& c = GetParam();
  WriteOffMapping();
  ChangeWorking("Update ERA1000 Set PaymentAmount = 240");
  std::vector<Remitted> claims;
  for (int i = 0; i < 3; ++i) {
    claims.push_back(RemittedClaim("1", Currency::FromUnits(100)));
    Adjustment("CO", "45", Currency::FromUnits(20));
  }
  const Remitted& faulty = claims[1];
  // The record stays held for as long as this object lives, so it has to outlast the first run and
  // be reset before the second.
  std::unique_ptr<HeldRecord> held;
  if (c.fault == Fault::ChargeHeld)
    held = std::make_unique<HeldRecord>(practice.DictionaryPath(), "MWTRN", "Entry Number", db::Value(faulty.charge));
  if (c.fault == Fault::ClaimHeld)
    held = std::make_unique<HeldRecord>(practice.DictionaryPath(), "MWCLA", "Claim Number", db::Value(faulty.claim));
  // The trigger refuses links to the faulty charge alone, so this claim fails at a write and not
  // at a lock, and whatever was written for it by then has to be rolled back.
  if (c.fault == Fault::LinkRefused)
    ExecSqlite(practice.DictionaryPath(),
               "CREATE TRIGGER refused BEFORE INSERT ON MWPAX WHEN NEW.\"Charge Reference\" = " +
                   std::to_string(faulty.charge) + " BEGIN SELECT RAISE(ABORT, 'link refused'); END");
  // Taken before the run, to show afterwards that neither the claim nor the patient was touched.
  const std::string faultyClaim = ClaimState(faulty.claim), faultyPatient = PatientState(faulty.chart);

  answers.AnswerModal(ui::ModalResult::OK);
  ReviewAndPost();
  EXPECT_EQ(Result(), ui::ModalResult::Abort);
  const std::string shown = Information();
  EXPECT_NE(shown.find("Claim " + faulty.patientControl + " (chart " + faulty.chart + ", claim " +
                       std::to_string(faulty.claim) + ") was not posted; nothing of it was written.\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find(c.error), std::string::npos) << shown;
  // The list names the claim that failed and none of the posted ones, so the clerk does not look
  // for a fault where there is none.
  for (const Remitted* other : {&claims[0], &claims[2]})
    EXPECT_EQ(shown.find(other->patientControl), std::string::npos) << shown;
  const Table twoClaims{kPaid, "INSWO|T|-20|0|1|1/15/2024 Ins Adj CO-45", kPaid,
                        "INSWO|T|-20|0|1|1/15/2024 Ins Adj CO-45"};
  EXPECT_EQ(Postings(), twoClaims);
  EXPECT_EQ(Rows("Select Count(*) From MWPAX Where \"Charge Reference\" = " + std::to_string(faulty.charge)),
            (Table{"0"}));
  EXPECT_EQ(ChargeState(faulty.charge), "0|0|0|0|0|False|False|False|False");
  EXPECT_EQ(ClaimState(faulty.claim), faultyClaim);
  EXPECT_EQ(PatientState(faulty.chart), faultyPatient);
  // The deposit is charged for the posted claims alone: 240 - 2 x 80 = 80 is left for the claim
  // still to come.
  EXPECT_EQ(Rows("Select \"Unapplied Amount\" From MWDEP"), (Table{"80"}));
  EXPECT_EQ(LineMarks()[1][2], "0");
  EXPECT_EQ(AdjustmentMarks()[1], (std::vector<std::string>{"2", "1", "CO", "0"}));
  for (int i : {0, 2}) {
    EXPECT_EQ(ChargeState(claims[i].charge), "-80|0|0|-20|0|True|False|False|False");
    EXPECT_NE(LineMarks()[i][2], "0");
    EXPECT_NE(AdjustmentMarks()[i][3], "0");
  }

  // Removes the cause before the second run. The reset does nothing in the trigger case, where no
  // record was held.
  held.reset();
  if (c.fault == Fault::LinkRefused) ExecSqlite(practice.DictionaryPath(), "DROP TRIGGER refused");
  ReviewAndPost();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  // The rows of the first run come first and unchanged, and the mended claim's two rows follow. A
  // claim posted again would make the list longer.
  Table all = twoClaims;
  all.insert(all.end(), {kPaid, "INSWO|T|-20|0|1|1/15/2024 Ins Adj CO-45"});
  EXPECT_EQ(Postings(), all);
  EXPECT_EQ(ChargeState(faulty.charge), "-80|0|0|-20|0|True|False|False|False");
  // Once posted, the late claim and its patient must look just like those of the first claim,
  // which had the same amounts and met no fault.
  EXPECT_EQ(ClaimState(faulty.claim), ClaimState(claims[0].claim));
  EXPECT_EQ(PatientState(faulty.chart), PatientState(claims[0].chart));
  EXPECT_EQ(Rows("Select \"Unapplied Amount\" From MWDEP"), (Table{"0"}));
  EXPECT_EQ(answers.Pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Faults, PostingRunFaults,
                         ::testing::Values(FaultCase{"chargeHeldByAnotherWorkstation", Fault::ChargeHeld,
                                                     "NativeError = 5035"},
                                           FaultCase{"claimHeldByAnotherWorkstation", Fault::ClaimHeld,
                                                     "NativeError = 5035"},
                                           FaultCase{"paymentLinkRefused", Fault::LinkRefused, "link refused"}),
                         [](const auto& info) { return info.param.name; });

// ---- The patient lock gate ----

TEST_F(PostingRun, aPatientHeldElsewhereHoldsTheRunUntilReleased) {
  // A patient held elsewhere makes the whole run wait and ask again, unlike a held charge or
  // claim, which costs that claim alone. The third message releases the record, so the run goes on
  // and posts the payment once.
  const Remitted r = RemittedClaim("1", Currency::FromUnits(80));
  auto held = std::make_unique<HeldRecord>(practice.DictionaryPath(), "MWPAT", "Chart Number", db::Value(r.chart));
  const std::string message = "Patient " + r.chart +
                              " is locked by another user. Autopost can not continue until the record is closed by "
                              "the other user.";
  fixtures::ReleasingAnswerer clerk;
  clerk.releaseOn = message;
  clerk.releaseAfter = 3;
  // The callback refers to the local pointer, which is declared before the answerer and so
  // outlives it. Resetting it frees the patient's record while the run is still waiting.
  clerk.release = [&] { held.reset(); };
  ReviewAndPost();
  EXPECT_EQ(clerk.Texts(), (std::vector<std::string>{message, message, message}));
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  EXPECT_EQ(Postings(), (Table{kPaid}));
}

// ---- The Post command ----

TEST_F(PostingRun, thePostCommandAddsTasksAndReasonNotesAsTheOptionsSay) {
  // The mapping both writes the amount off and challenges the claim, which gives the Post command
  // something to make a task from.
  Mapping("CO", "45", {{"Apply", true}, {"AdjustmentCode", "INSWO"}, {"ChallengeClaim", true}});
  const Remitted r = RemittedClaim("1", Currency::FromUnits(100));
  Adjustment("CO", "45", Currency::FromUnits(20));
  frm835Setup->cbRecordAdj->setChecked(true);
  struct Case {
    bool tasks, notes;
  };
  // All four settings run on the same EOB, so the ledger entries come from the first pass. The
  // later passes show that tasks and notes follow the options even when there is nothing left to
  // post.
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::string("tasks ") + (c.tasks ? "on" : "off") + ", notes " + (c.notes ? "on" : "off"));
    SetOptions({.createTasks = c.tasks, .saveReasonNotes = c.notes});
    const std::string tasks = Rows("Select Count(*) From MWTSK")[0];
    const std::string note = Rows("Select IfNull(Documentation, '') From MWTRN Where \"Entry Number\" = " +
                                  std::to_string(r.charge))[0];
    Review();
    frm835Autopost->tbPostClick();
    EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
    EXPECT_EQ(Rows("Select Count(*) From MWTSK")[0], std::to_string(std::stoi(tasks) + (c.tasks ? 1 : 0)));
    const std::string noteAfter = Rows("Select IfNull(Documentation, '') From MWTRN Where \"Entry Number\" = " +
                                       std::to_string(r.charge))[0];
    if (c.notes) {
      // A note is added after the text already there. The search for CO-45 starts at the old
      // length, because the text of an earlier pass may hold the same code and would otherwise
      // satisfy the check.
      EXPECT_EQ(noteAfter.substr(0, note.size()), note);
      EXPECT_NE(noteAfter.find("CO-45", note.size()), std::string::npos) << noteAfter;
    } else {
      EXPECT_EQ(noteAfter, note);
    }
  }
  // After four clicks on Post there is still one payment and one write-off.
  EXPECT_EQ(Postings(), (Table{kPaid, "INSWO|T|-20|0|1|1/15/2024 Ins Adj CO-45"}));
}

}  // namespace
}  // namespace eobtest
