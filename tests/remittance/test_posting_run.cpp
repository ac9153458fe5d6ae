// The posting run: the deposit of the EOB's check, the payments of its service lines, a second
// run that posts nothing twice, and what a claim that fails leaves (nothing) and the clerk sees.
#include <gtest/gtest.h>

#include "PostingFixture.h"

namespace eobtest {
namespace {

using db::Currency;

class PostingRun : public PostingTest {};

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
  EXPECT_EQ(LineValue(1, 1, "Payment_EntryNumber"), Rows("Select Max(\"Entry Number\") From MWTRN")[0]);

  const std::string before = Ledger();
  ReviewAndPost();
  EXPECT_EQ(Result(), ui::ModalResult::Yes) << Information();
  EXPECT_EQ(Ledger(), before);
}

}  // namespace
}  // namespace eobtest
