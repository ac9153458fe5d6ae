// Claim-level adjustments (CAS before a claim's first service line) posted from an 835 file: the
// payer paid each claim its CLP04, so the deposit of a balanced EOB ends with nothing unapplied,
// the parts of a claim's adjustments on its lines add up to the whole, and the undo takes every
// row back.
#include <gtest/gtest.h>

#include "ClaimAdjustmentsFixture.h"

namespace eobtest {
namespace {

TEST_F(ClaimAdjustments, eachClaimPostsItsClp04AndTheDepositEndsWithNothingUnapplied) {
  const std::string before = LedgerToGiveBack();
  Read(true);
  ReviewAndPost();
  ASSERT_EQ(Result(), ui::ModalResult::Yes) << Information();

  EXPECT_EQ(Postings(), (Table{
                            // One line: its payment, its CO-45, the claim's CO-253 taken off the
                            // payment and posted through its mapping.
                            "INSPAY|I|-60.8|0|1|1/15/2024 Ins Payment",
                            "INSWO|T|-39.2|0|1|1/15/2024 Ins Adj CO-45",
                            "INSWO|T|1.22|0|1|1/15/2024 Claim Adj CO-253",
                            "INSWO|T|-1.22|0|1|1/15/2024 Ins Adj CO-253",
                            // Two lines, the claim's CO-253 of 1.01 split 0.30 and 0.71.
                            "INSPAY|I|-60|0|1|1/15/2024 Ins Payment",
                            "INSWO|T|-40|0|1|1/15/2024 Ins Adj CO-45",
                            "INSWO|T|0.3|0|1|1/15/2024 Claim Adj CO-253",
                            "INSWO|T|-0.3|0|1|1/15/2024 Ins Adj CO-253",
                            "INSPAY|I|-140|0|1|1/15/2024 Ins Payment",
                            "INSWO|T|-60|0|1|1/15/2024 Ins Adj CO-45",
                            "INSWO|T|0.71|0|1|1/15/2024 Claim Adj CO-253",
                            "INSWO|T|-0.71|0|1|1/15/2024 Ins Adj CO-253",
                        }));
  EXPECT_EQ(Links(),
            (Table{"4001|-60.8|1", "4001|-39.2|1", "4001|1.22|1", "4001|-1.22|1", "4002|-60|1", "4002|-40|1",
                   "4002|0.3|1", "4002|-0.3|1", "4003|-140|1", "4003|-60|1", "4003|0.71|1", "4003|-0.71|1"}));
  // The check is applied to the cent.
  EXPECT_EQ(Deposits(), (Table{"258.57|0|EFT2001|Electronic|ERA AutoApply 2/20/2024"}));
  // Per claim, what went against the deposit comes to its CLP04.
  EXPECT_EQ(Rows("Select \"Chart Number\", Round(Sum(Amount), 2) From MWTRN Where \"Deposit ID\" > 0 And "
                 "(\"Transaction Type\" = 'I' Or Description Like '%Claim Adj%') Group By \"Chart Number\" "
                 "Order By 1"),
            (Table{"PC25001|-59.58", "PC25002|-198.99"}));
  // Nothing is left on the charges, and the payer's payment stands as remitted per line.
  EXPECT_EQ(ChargeState(4001), "-60.8|0|0|-39.2|0|True|False|False|False");
  EXPECT_EQ(ChargeState(4002), "-60|0|0|-40|0|True|False|False|False");
  EXPECT_EQ(ChargeState(4003), "-140|0|0|-60|0|True|False|False|False");
  EXPECT_EQ(PatientState("PC25001").substr(0, 2), "0|");
  EXPECT_EQ(PatientState("PC25002").substr(0, 2), "0|");
  EXPECT_EQ(Working("CAS2100Part", {"ID2100", "ID2110", "AdjustmentAmount"}),
            (Grid{{"1", "1", "1.22"}, {"2", "1", "0.3"}, {"2", "2", "0.71"}}));

  // Posted again, nothing is added.
  const std::string posted = Ledger();
  ReviewAndPost();
  EXPECT_EQ(Ledger(), posted);

  // The undo takes back every row and amount, and with the deposit reference the deposit.
  answers.Answer(ui::Button::Yes).Answer(ui::Button::Yes);
  frm835Autopost->tbRemovePosted->trigger();
  EXPECT_EQ(LedgerToGiveBack(), before);
  EXPECT_EQ(Working("CAS2100Part", {"Reduction_EntryNumber", "Adjustment_EntryNumber"}),
            (Grid{{"0", "0"}, {"0", "0"}, {"0", "0"}}));
}

TEST_F(ClaimAdjustments, withoutTheOptionAClaimOfSeveralLinesStaysUnpostedAndTheOneLineClaimPosts) {
  Read(false);
  ReviewAndPost();
  EXPECT_EQ(Working("ERA2100", {"PatientControl", "Status", "PostingReason"}),
            (Grid{{"PC25001", posting::kCanBePosted, ""},
                  {"PC25002", posting::kCanNotBePosted, posting::kClaimLevelAdjustments}}));
  EXPECT_EQ(Deposits(), (Table{"258.57|198.99|EFT2001|Electronic|ERA AutoApply 2/20/2024"}));
  EXPECT_EQ(ChargeState(4001), "-60.8|0|0|-39.2|0|True|False|False|False");
}

}  // namespace
}  // namespace eobtest
