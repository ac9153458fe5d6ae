// The adjustments of a posting run: which are posted (their mapping's code, the one-cent rule,
// never twice), the carrier's credit rule, the transactions they become (adjustment, deductible,
// takeback), the challenge of a claim, the completion of a charge, and the reason notes that
// follow the run.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PostingFixture.h"

namespace eobtest {
namespace {

using db::Currency;

Currency Amount(const char* text) { return *Currency::Parse(text); }

// One remitted adjustment of the line and the clerk's mapping of its code.
struct Adj {
  const char* group;
  const char* reason;
  const char* amount;
  fixtures::Columns mapping;
};

// One EOB of one claim with one line, posted once. Working rows of adjustments are expected as
// GroupCode, ReasonCode, Status, PostingReason, Apply, AmountToApply, Adjustment_EntryNumber,
// where an entry number "#k" names the k-th transaction of the run's Postings().
struct Case {
  const char* name;
  fixtures::Columns policy;              // the carrier's posting policy
  const char* charge = "100";            // the charge's amount
  fixtures::Columns chargeValues = {};   // its other columns (earlier payments)
  const char* earlierPayment = nullptr;  // an earlier payment of the primary insurer applied to it
  const char* clp02 = "1";
  bool secondary = false;  // the EOB's carrier is the claim's second carrier
  const char* payment = "80";
  std::vector<Adj> adjustments = {};
  Table postings = {};
  Table links = {};              // amount|who paid, the earlier payment's first
  std::string chargeState = {};  // ChargeRow
  Grid rows = {};
  bool writeOffCode = true;  // the carrier has a "Default Write Off Code"
  bool markAllComplete = false;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

const fixtures::Columns kWriteOff{{"Apply", true}, {"AdjustmentCode", "INSWO"}};

class AdjustmentPosting : public PostingTest {
 protected:
  ~AdjustmentPosting() override { gDataVersion = savedVersion; }

  // The adjustments' working rows.
  Grid Adjustments() {
    return Working("CAS2110", {"GroupCode", "ReasonCode", "Status", "PostingReason", "Apply", "AmountToApply",
                               "Adjustment_EntryNumber"});
  }
  // The payment links' amounts and payers, in the order written.
  Table LinkAmounts() { return Rows("Select \"Payment Amount\", \"Who Paid\" From MWPAX Order By rowid"); }
  // A charge's amounts paid by 1, 2 and 3, "Adjustment Amount", "Allowed Amount", its paid flags
  // of 1, 2, 3 and the guarantor (ChargeState), and its "Attorney Paid".
  std::string ChargeRow(int64_t entry) {
    return ChargeState(entry) + "|" +
           Rows("Select \"Attorney Paid\" From MWTRN Where \"Entry Number\" = " + std::to_string(entry))[0];
  }
  // "#k" in an expected row: the entry number of the run's k-th transaction.
  Grid Resolved(Grid rows) {
    const Table entries =
        Rows("Select \"Entry Number\" From MWTRN Where \"Deposit ID\" > 0 Order By \"Entry Number\"");
    for (auto& row : rows) {
      std::string& entry = row.back();
      if (!entry.empty() && entry[0] == '#') {
        const size_t k = std::stoul(entry.substr(1));
        entry = k <= entries.size() ? entries[k - 1] : "<no transaction " + entry + ">";
      }
    }
    return rows;
  }

  void Run(const Case& c) {
    fixtures::Columns policy = c.policy;
    policy["PaymentTakebackCode"] = "TAKEBK";
    Policy("ACME1", policy);
    if (!c.writeOffCode) practice.Db().Execute("Update MWINS Set \"Default Write Off Code\" = ''");
    Options o;
    o.markAllComplete = c.markAllComplete;
    SetOptions(o);
    const std::string chart =
        NewPatient(c.secondary ? std::vector<std::string>{beta, acme} : std::vector<std::string>{acme});
    charge = NewCharge(Amount(c.charge), c.chargeValues);
    if (c.earlierPayment) practice.AddPayment(charge, Amount(c.earlierPayment));
    Claim(chart + "1", c.clp02);
    Line(charge, {{"PaymentAmount", Amount(c.payment)}});
    for (const Adj& a : c.adjustments) {
      Adjustment(a.group, a.reason, Amount(a.amount));
      Mapping(a.group, a.reason, a.mapping);
    }
    ledgerBeforePosting = LedgerToGiveBack(false);
    ReviewAndPost();
  }

  void Check(const Case& c) {
    EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
    EXPECT_EQ(Postings(), c.postings);
    EXPECT_EQ(LinkAmounts(), c.links);
    EXPECT_EQ(ChargeRow(charge), c.chargeState);
    EXPECT_EQ(Adjustments(), Resolved(c.rows));
  }

  int64_t charge = 0;
  std::string ledgerBeforePosting;  // as LedgerToGiveBack reads it
  const int savedVersion = gDataVersion;
};

// Each case on a practice and EOB of its own.
class AdjustmentCase : public AdjustmentPosting, public ::testing::WithParamInterface<Case> {};

TEST_P(AdjustmentCase, postsWhatItsMappingTheOneCentRuleAndTheCreditRuleAllow) {
  Run(GetParam());
  Check(GetParam());
}

const char* const kPayment = "INSPAY|I|-80|0|1|1/15/2024 Ins Payment";
const char* const kZeroPayment = "INSPAY|I|0|0|1|1/15/2024 Ins Payment";

// The case with what its run must leave.
Case Expect(Case c, Table postings, Table links, std::string chargeState, Grid rows) {
  c.postings = std::move(postings);
  c.links = std::move(links);
  c.chargeState = std::move(chargeState);
  c.rows = std::move(rows);
  return c;
}

// A charge of one cent remitted with nothing paid and a write-off of one cent; paid: its
// primary insurer paid it already, so nothing is left on it and the write-off makes a credit.
Case OneCent(const char* name, fixtures::Columns policy, bool paid) {
  Case c{name, std::move(policy)};
  c.charge = "0.01";
  if (paid) {
    c.chargeValues = {{"Insurance 1 Amount Paid", Amount("-0.01")}};
    c.earlierPayment = "0.01";
  }
  c.payment = "0";
  c.adjustments = {{"CO", "45", "0.01", {}}};
  return c;
}

// A charge of 100.00 paid 80.00 by this EOB, with the adjustments given.
Case Paid80(const char* name, fixtures::Columns policy, std::vector<Adj> adjustments) {
  Case c{name, std::move(policy)};
  c.adjustments = std::move(adjustments);
  return c;
}

std::vector<Case> EligibilityCases() {
  const fixtures::Columns oneCentRule{{"Apply1CentCharges", true}};
  Case noWriteOffCode = OneCent("aOneCentChargeIsNotWrittenOffWithoutAWriteOffCode", oneCentRule, false);
  noWriteOffCode.writeOffCode = false;
  return {
      Expect(Paid80("aMappingWithoutCodeOutsideTheOneCentRuleIsNotPosted", {},
                    {{"CO", "45", "20", {{"Apply", true}}}}),
             {kPayment}, {"-80|1"}, "-80|0|0|0|0|True|False|False|False|False",
             {{"CO", "45", "Will not be posted", "No adjustment code", "False", "20", "0"}}),
      Expect(OneCent("aOneCentChargeIsWrittenOffWithTheCarriersCode", oneCentRule, false),
             {kZeroPayment, "INSWO|T|-0.01|0|1|1/15/2024 Ins Adj CO-45"}, {"0|1", "-0.01|1"},
             "0|0|0|-0.01|0|True|False|False|False|False",
             {{"CO", "45", "Can be posted", "ADJ Apply 1 cent Charge", "True", "0.01", "#2"}}),
      Expect(noWriteOffCode, {kZeroPayment}, {"0|1"}, "0|0|0|0|0|True|False|False|False|False",
             {{"CO", "45", "Can be posted", "ADJ Apply 1 cent Charge", "True", "0.01", "0"}}),
      Expect(OneCent("aOneCentChargeOfACarrierWithoutTheRuleIsNotWrittenOff", {}, false), {}, {},
             "0|0|0|0|0|False|False|False|False|False",
             {{"CO", "45", "Will not be posted", "Not marked to apply Primary", "False", "0.01", "0"}}),
  };
}

std::vector<Case> CreditCases() {
  // 20.00 is left on the charge for its adjustment of 30.00.
  auto over = [](const char* name, const char* whenCredit, const char* group, const char* reason) {
    return Paid80(name, {{"WhenAdjustmentCausesCredit", whenCredit}}, {{group, reason, "30", kWriteOff}});
  };
  auto inFull = [](Case c) {
    const Adj& a = c.adjustments[0];
    return Expect(c, {kPayment, std::string("INSWO|T|-30|0|1|1/15/2024 Ins Adj ") + a.group + "-" + a.reason},
                  {"-80|1", "-30|1"}, "-80|0|0|-30|0|True|False|False|False|False",
                  {{a.group, a.reason, "Can be posted", "", "True", "30", "#2"}});
  };
  auto policy = [](const char* whenCredit) {
    return fixtures::Columns{{"Apply1CentCharges", true}, {"WhenAdjustmentCausesCredit", whenCredit}};
  };
  Case secondary =
      OneCent("aSecondaryPayersOneCentWriteOffOnAPaidChargeIsNotPosted", policy("Over Apply"), true);
  secondary.secondary = true;
  secondary.clp02 = "2";
  return {
      Expect(over("doNotApplyStopsAnAdjustmentBeyondTheBalance", "Do Not Apply", "CO", "45"), {kPayment},
             {"-80|1"}, "-80|0|0|0|0|True|False|False|False|False",
             {{"CO", "45", "Can not be posted", "Adjustment causes credit", "False", "30", "0"}}),
      inFull(over("doNotApplyPostsAPatientResponsibilityInFull", "Do Not Apply", "PR", "2")),
      inFull(over("doNotApplyPostsReasonOneInFull", "Do Not Apply", "CO", "1")),
      inFull(over("partiallyApplyLeavesAMappedCodesAdjustmentWhole", "Partially Apply", "CO", "45")),
      Expect(OneCent("partiallyApplyAppliesNothingOfAOneCentWriteOffOnAPaidCharge", policy("Partially Apply"),
                     true),
             {kZeroPayment, "INSWO|T|-0.01|-0.01|1|1/15/2024 Ins Adj CO-45"}, {"-0.01|1", "0|1", "0|1"},
             "-0.01|0|0|0|0|True|False|False|False|False",
             {{"CO", "45", "Can be posted", "Partially Applied", "True", "0", "#2"}}),
      Expect(OneCent("overApplyAppliesAOneCentWriteOffOnAPaidChargeInFull", policy("Over Apply"), true),
             {kZeroPayment, "INSWO|T|-0.01|0|1|1/15/2024 Ins Adj CO-45"}, {"-0.01|1", "0|1", "-0.01|1"},
             "-0.01|0|0|-0.01|0|True|False|False|False|False",
             {{"CO", "45", "Can be posted", "Credit balance created", "True", "0.01", "#2"}}),
      Expect(secondary, {"INSPAY|I|0|0|2|1/15/2024 Ins Payment"}, {"-0.01|1", "0|2"},
             "-0.01|0|0|0|0|False|True|False|False|False",
             {{"CO", "45", "Can not be posted", "Adjustment causes credit (Ins", "False", "0.01", "0"}}),
      // The first adjustment takes 15.00 of the 20.00 left; the second (10.00) would make a credit.
      Expect(Paid80("theSecondAdjustmentOfALineSeesTheBalanceAfterTheFirst",
                    {{"WhenAdjustmentCausesCredit", "Do Not Apply"}},
                    {{"CO", "45", "15", kWriteOff}, {"CO", "253", "10", kWriteOff}}),
             {kPayment, "INSWO|T|-15|0|1|1/15/2024 Ins Adj CO-45"}, {"-80|1", "-15|1"},
             "-80|0|0|-15|0|True|False|False|False|False",
             {{"CO", "45", "Can be posted", "", "True", "15", "#2"},
              {"CO", "253", "Can not be posted", "Adjustment causes credit", "False", "10", "0"}}),
  };
}

std::vector<Case> TransactionCases() {
  Case deductible = Paid80("aDeductibleIsPostedWithoutMoney", {},
                           {{"PR", "1", "25", {{"Apply", true}, {"AdjustmentCode", "DEDUCT"}}}});
  deductible.payment = "75";
  // The payer takes back its payment of 80.00 and its adjustments of 20.00 (CO-45) and 5.00
  // (PR-1, the deductible, which is not taken back).
  const fixtures::Columns reversal{{"ApplyReversal", true}, {"AdjustmentCode", "INSWO"}};
  Case takeback = Paid80("aReversalTakesBackItsAdjustmentButNotItsDeductible", {{"ApplyReversals", true}},
                         {{"CO", "45", "-20", reversal}, {"PR", "1", "-5", reversal}});
  takeback.chargeValues = {{"Insurance 1 Amount Paid", Amount("-80")},
                           {"Adjustment Amount", Amount("-20")},
                           {"Insurance 1 Paid", true}};
  takeback.earlierPayment = "80";
  takeback.clp02 = "22";
  takeback.payment = "-80";
  return {
      Expect(deductible, {"INSPAY|I|-75|0|1|1/15/2024 Ins Payment", "DEDUCT|P|0|0|1|1/15/2024 Ins Ded 25.00"},
             {"-75|1", "-25|1"}, "-75|0|0|0|0|True|False|False|False|False",
             {{"PR", "1", "Can be posted", "", "True", "25", "#2"}}),
      Expect(Paid80("anAdjustmentIsPostedWithItsGroupAndReason", {}, {{"CO", "45", "20", kWriteOff}}),
             {kPayment, "INSWO|T|-20|0|1|1/15/2024 Ins Adj CO-45"}, {"-80|1", "-20|1"},
             "-80|0|0|-20|0|True|False|False|False|False",
             {{"CO", "45", "Can be posted", "", "True", "20", "#2"}}),
      Expect(takeback,
             {"TAKEBK|V|80|0|1|1/15/2024 Take Back", "TAKEBK|V|20|0|1|Insurance Takeback Adjustment"},
             {"-80|1", "80|1", "20|1"}, "-80|0|0|80|0|False|False|False|False|False",
             {{"CO", "45", "Can be posted", "", "True", "-20", "#2"},
              {"PR", "1", "Can be posted", "", "True", "-5", "0"}}),
  };
}

// The one-cent write-off of a one-cent charge under each credit rule, the charge's balance before it
// above the write-off (a takeback of 0.02 left 0.03 open), equal to it (nothing paid), below it
// (0.005 paid), zero (paid in full) or negative (overpaid by 0.04). A write-off that leaves no
// credit posts whole under every rule; one that would make a credit is left out ("Do Not Apply"),
// posted whole ("Over Apply"), or posted with only what brings the balance to zero applied to the
// charge, never more than the write-off nor anything of an overpaid charge ("Partially Apply").
std::vector<Case> CreditRuleBalanceCases() {
  struct Balance {
    const char* name;
    const char* paid;   // what the primary insurer paid before ("" for nothing)
    const char* owed;   // the charge's balance before the write-off, for the name
    const char* part;   // what a partial apply applies
  };
  const Balance balances[] = {{"Above", "-0.02", "0.03", "0.01"},
                              {"Equal", "", "0.01", "0.01"},
                              {"Below", "0.005", "0.005", "0.005"},
                              {"Zero", "0.01", "0", "0"},
                              {"Negative", "0.05", "-0.04", "0"}};
  const Currency cent = Currency::FromCents(1);
  std::vector<Case> cases;
  for (const char* rule : {"Do Not Apply", "Partially Apply", "Over Apply"}) {
    for (const Balance& b : balances) {
      std::string name = std::string(rule) + "Balance" + b.name;
      std::erase(name, ' ');
      static std::vector<std::string> names;  // the cases keep their names' text
      names.push_back(name);
      Case c = OneCent(names.back().c_str(), {{"Apply1CentCharges", true}, {"WhenAdjustmentCausesCredit", rule}},
                       false);
      const Currency paid = *b.paid ? Amount(b.paid) : Currency();
      if (*b.paid) {
        c.chargeValues = {{"Insurance 1 Amount Paid", -paid}};
        c.earlierPayment = b.paid;
      }
      const bool credit = Amount(b.owed) < cent;
      const std::string rulesReason = !credit ? "ADJ Apply 1 cent Charge"
                                      : std::string(rule) == "Partially Apply" ? "Partially Applied"
                                                                               : "Credit balance created";
      const Currency applied = !credit ? cent : std::string(rule) == "Partially Apply" ? Amount(b.part) : cent;
      Table links;
      if (*b.paid) links.push_back((-paid).ToString() + "|1");
      links.push_back("0|1");
      const std::string paidByOne = (-paid).ToString() + "|0|0|";
      if (credit && std::string(rule) == "Do Not Apply") {
        cases.push_back(Expect(c, {kZeroPayment}, links, paidByOne + "0|0|True|False|False|False|False",
                               {{"CO", "45", "Can not be posted", "Adjustment causes credit", "False", "0.01", "0"}}));
        continue;
      }
      links.push_back((-applied).ToString() + "|1");
      cases.push_back(Expect(
          c, {kZeroPayment, "INSWO|T|-0.01|" + (applied - cent).ToString() + "|1|1/15/2024 Ins Adj CO-45"},
          links, paidByOne + (-applied).ToString() + "|0|True|False|False|False|False",
          {{"CO", "45", "Can be posted", rulesReason, "True", applied.ToString(), "#2"}}));
    }
  }
  return cases;
}

// Completion of a charge of 100.00 paid 80.00 and written off by the amount given.
std::vector<Case> CompletionCases() {
  auto completion = [](const char* name, const char* writeOff, bool option, const char* state) {
    Case c =
        Paid80(name, {{"WhenAdjustmentCausesCredit", "Over Apply"}}, {{"CO", "45", writeOff, kWriteOff}});
    c.markAllComplete = option;
    return Expect(c, {kPayment, std::string("INSWO|T|-") + writeOff + "|0|1|1/15/2024 Ins Adj CO-45"},
                  {"-80|1", std::string("-") + writeOff + "|1"}, state,
                  {{"CO", "45", "Can be posted", "", "True", writeOff, "#2"}});
  };
  return {
      completion("nothingLeftCompletesEveryPayerAndTheGuarantor", "20", true,
                 "-80|0|0|-20|0|True|True|True|True|True"),
      completion("aCreditCompletesThePayersAndLeavesTheGuarantor", "25", true,
                 "-80|0|0|-25|0|True|True|True|False|True"),
      completion("aCentLeftLeavesTheChargeAsPosted", "19.99", true,
                 "-80|0|0|-19.99|0|True|False|False|False|False"),
      completion("withoutTheOptionNothingIsCompleted", "20", false,
                 "-80|0|0|-20|0|True|False|False|False|False"),
  };
}

// "Remove Posted Payments and Adjustments" gives back exactly what each case posted.
TEST_P(AdjustmentCase, anUndoGivesTheLedgerBackAsItWasBeforePosting) {
  Run(GetParam());
  answers.Answer(ui::Button::Yes).Answer(ui::Button::Yes);
  frm835Autopost->tbRemovePosted->trigger();
  EXPECT_EQ(LedgerToGiveBack(false), ledgerBeforePosting) << Information();
  EXPECT_EQ(Rows("Select Count(*) From MWTRN Where \"Deposit ID\" > 0"), Table{"0"});
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(AdjustmentPostingEligibility, AdjustmentCase,
                         ::testing::ValuesIn(EligibilityCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(AdjustmentPostingCredit, AdjustmentCase, ::testing::ValuesIn(CreditCases()),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(AdjustmentPostingCreditByBalance, AdjustmentCase,
                         ::testing::ValuesIn(CreditRuleBalanceCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(AdjustmentPostingTransactions, AdjustmentCase,
                         ::testing::ValuesIn(TransactionCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(AdjustmentPostingCompletion, AdjustmentCase, ::testing::ValuesIn(CompletionCases()),
                         CaseName);

TEST_F(AdjustmentPosting, aOneCentWriteOffIsPostedOnceAcrossTwoRuns) {
  Run(OneCent("", {{"Apply1CentCharges", true}}, false));
  ASSERT_EQ(Result(), ui::ModalResult::Yes) << Information();
  ASSERT_EQ(Postings().size(), 2u);
  const std::string before = Ledger();
  const Grid rows = Adjustments();

  ReviewAndPost();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  EXPECT_EQ(Ledger(), before);
  EXPECT_EQ(Adjustments(), rows);
}

// ---- The challenge of a claim ----

class AdjustmentPostingChallenge : public AdjustmentPosting {
 protected:
  // The clerk's mappings challenge CO-45 (written off, by the primary and the secondary payer)
  // and CO-97 (not posted).
  AdjustmentPostingChallenge() {
    Mapping("CO", "45",
            {{"Apply", true},
             {"ApplySecondary", true},
             {"AdjustmentCode", "INSWO"},
             {"ChallengeClaim", true},
             {"Description", "Charge exceeds fee schedule"}});
    Mapping("CO", "97", {{"ChallengeClaim", true}, {"Description", "Bundled"}});
  }
  // A claim of 100.00 with its CO-45 of 15.00 and CO-97 of 5.00; returns the practice's claim.
  int64_t Remit(const std::vector<std::string>& carriers, const std::string& clp02,
                const std::string& payment) {
    const std::string chart = NewPatient(carriers);
    const std::string claim = Rows("Select Max(\"Claim Number\") From MWCLA")[0];
    practice.Db().Execute("Update MWCLA Set Comment = 'Old comment' Where \"Claim Number\" = " + claim);
    charge = NewCharge(Currency::FromUnits(100));
    Claim(chart + "1", clp02);
    Line(charge, {{"PaymentAmount", Amount(payment.c_str())}});
    Adjustment("CO", "45", Currency::FromUnits(15));
    Adjustment("CO", "97", Currency::FromUnits(5));
    return std::stoll(claim);
  }
  static std::string Note(const std::string& code) {
    return "ACME INSURANCE Made Adjustment to this claim on 02-20-2024\r Check number EFT1001\r Check Amount "
           "$80.00\r" +
           code + "\r";
  }
};

TEST_F(AdjustmentPostingChallenge, marksTheClaimAndNotesEveryChallengedAdjustmentForItsPayerOnEveryRun) {
  const int64_t primary = Remit({acme}, "1", "80");
  const int64_t secondary = Remit({beta, acme}, "2", "80");
  ReviewAndPost();
  ASSERT_EQ(Result(), ui::ModalResult::Yes) << Information();
  EXPECT_EQ(ClaimValue(1, "ChallengeClaim"), "True");
  EXPECT_EQ(ClaimValue(2, "ChallengeClaim"), "True");
  const std::string once = Note("CO-97 Bundled") + Note("CO-45 Charge exceeds fee schedule");
  EXPECT_EQ(ClaimState(primary), "4|<null>|<null>|" + once + "Old comment");
  EXPECT_EQ(ClaimState(secondary), "1|4|<null>|" + once + "Old comment");
  EXPECT_EQ(Postings(),
            (Table{kPayment, "INSWO|T|-15|0|1|1/15/2024 Ins Adj CO-45",
                   "INSPAY|I|-80|0|2|1/15/2024 Ins Payment", "INSWO|T|-15|0|2|1/15/2024 Ins Adj CO-45"}));

  // The ledger stays as it is; the notes are added again.
  const Table postings = Postings(), links = LinkAmounts(), deposits = Deposits();
  ReviewAndPost();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  EXPECT_EQ(Postings(), postings);
  EXPECT_EQ(LinkAmounts(), links);
  EXPECT_EQ(Deposits(), deposits);
  EXPECT_EQ(ClaimState(primary), "4|<null>|<null>|" + once + once + "Old comment");
  EXPECT_EQ(ClaimState(secondary), "1|4|<null>|" + once + once + "Old comment");
}

TEST_F(AdjustmentPostingChallenge, withoutAPayerSequenceMarksTheClaimButLeavesThePracticesClaim) {
  // A reversal of a claim whose carriers do not include the EOB's: no payer sequence, nothing paid.
  Policy("ACME1", {{"ApplyReversals", true}, {"PaymentTakebackCode", "TAKEBK"}});
  const int64_t claim = Remit({beta}, "22", "0");
  const std::string before = ClaimState(claim);
  ReviewAndPost();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  EXPECT_EQ(ClaimValue(1, "ClmSeq"), "0");
  EXPECT_EQ(ClaimValue(1, "ChallengeClaim"), "True");
  EXPECT_EQ(ClaimState(claim), before);
  EXPECT_EQ(Postings(), Table{});
}

// ---- Reason notes after the run ----

TEST_F(AdjustmentPosting, theReasonNotesOfTheRunsChargesFollowItByTheOptionsAndTheDataVersion) {
  const std::string chart = NewPatient({acme});
  charge = NewCharge(Currency::FromUnits(100));
  Claim(chart + "1", "1");
  Line(charge);
  Adjustment("CO", "45", Currency::FromUnits(20));
  Remark("HE", "N130");
  Mapping("CO", "45",
          {{"Apply", true}, {"AdjustmentCode", "INSWO"}, {"StatementNote", "Contract write-off"}});
  {
    db::Connection conn(folder);
    InsertRow(conn, "REMCODES",
              {{"InsuranceCode", "ACME1"},
               {"Qualifier", "HE"},
               {"RemarkCode", "N130"},
               {"ApplyZeroPayment", false},
               {"StatementNote", "See plan limits"}});
  }
  Options o;
  o.saveReasonNotes = true;
  SetOptions(o);

  struct NoteCase {
    const char* name;
    int version;
    bool recordAdj, internalOnly;
    const char *documentation, *type, *statementNote;
  };
  const NoteCase cases[] = {
      {"version 34: the mapped notes in StatementNote", 34, true, false, "20.00 CO-45\nRemark: N130", "S",
       "Contract write-off\n See plan limits"},
      {"version 33: the mapped notes in Documentation", 33, true, false,
       "20.00 CO-45\n Contract write-off\nRemark: N130 : See plan limits", "S", "<null>"},
      {"internal use only: the remark's note sets the type back", 34, true, true, "20.00 CO-45\nRemark: N130",
       "S", "Contract write-off\n See plan limits"},
      {"reasons not recorded: only the mapped notes", 34, false, false, "<null>", "S",
       "Contract write-off\n See plan limits"},
  };
  bool first = true;
  for (const NoteCase& c : cases) {
    SCOPED_TRACE(c.name);
    gDataVersion = c.version;
    frm835Setup->cbRecordAdj->setChecked(c.recordAdj);
    frm835Setup->cbRecordAdjIUO->setChecked(c.internalOnly);
    practice.Db().Execute(
        "Update MWTRN Set Documentation = Null, StatementNote = Null, \"Documentation Type\" = Null "
        "Where \"Entry Number\" = " +
        std::to_string(charge));
    Review();
    frm835Autopost->tbPostClick();
    EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
    if (first) {
      // The first run posted the charge's payment and write-off; the later ones post nothing more.
      EXPECT_EQ(Postings(), (Table{kPayment, "INSWO|T|-20|0|1|1/15/2024 Ins Adj CO-45"}));
      first = false;
    }
    EXPECT_EQ(
        Rows("Select Documentation, \"Documentation Type\", StatementNote, \"Insurance 1 Amount Paid\", "
             "\"Adjustment Amount\" From MWTRN Where \"Entry Number\" = " +
             std::to_string(charge)),
        (Table{std::string(c.documentation) + "|" + c.type + "|" + c.statementNote + "|-80|-20"}));
  }
  EXPECT_EQ(Postings().size(), 2u);
}

}  // namespace
}  // namespace eobtest
