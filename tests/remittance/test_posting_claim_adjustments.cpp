// Claim-level adjustments (CAS before a claim's first service line) posted from an 835 file: the
// payer paid each claim its CLP04, so the deposit of a balanced EOB ends with nothing unapplied,
// the parts of a claim's adjustments on its lines add up to the whole, and the undo takes every
// row back.
#include <gtest/gtest.h>

#include "PostingFixture.h"
#include "remittance/EraOptionsWindow.h"

namespace eobtest {
namespace {

// A claim of one line: CLP04 59.58 = SVC03 60.80 less the claim's CO-253 1.22 (the smallest case).
// A claim of two lines: CLP04 198.99 = 60.00 + 140.00 less CO-253 1.01, split 0.30 and 0.71 by the
// lines' payments (30.3 and 70.7 cents: the cent left over goes to the larger remainder).
std::string Eob() {
  const std::vector<std::string> body = {
      "ST*835*0001",
      "BPR*I*258.57*C*ACH*CCP*01*111000025*DA*0012345678*1512345678**01*121000248*DA*9876543210*20240220",
      "TRN*1*EFT2001*1512345678",
      "DTM*405*20240219",
      "N1*PR*ACME INSURANCE*XV*62308",
      "N1*PE*GOOD CLINIC PA*XX*1234567893",
      "LX*1",
      "CLP*PC25001*1*100.00*59.58*0*12*2024021900001*11*1",
      "CAS*CO*253*1.22",
      "NM1*QC*1*ADAMS*ANNA****MI*XJH100000001",
      "SVC*HC:99213*100.00*60.80**1",
      "DTM*472*20240115",
      "CAS*CO*45*39.20",
      "REF*6R*4001",
      "CLP*PC25002*1*300.00*198.99*0*12*2024021900002*11*1",
      "CAS*CO*253*1.01",
      "NM1*QC*1*BAKER*BEN****MI*XJH100000002",
      "SVC*HC:99213*100.00*60.00**1",
      "DTM*472*20240115",
      "CAS*CO*45*40.00",
      "REF*6R*4002",
      "SVC*HC:99214*200.00*140.00**1",
      "DTM*472*20240115",
      "CAS*CO*45*60.00",
      "REF*6R*4003",
  };
  std::string text =
      "ISA*00*          *00*          *ZZ*ACMEINS        *ZZ*GOODCLINIC     "
      "*240219*1100*^*00501*000002201*0*P*:~\n"
      "GS*HP*ACMEINS*GOODCLINIC*20240219*1100*2201*X*005010X221A1~\n";
  for (const std::string& s : body) text += s + "~\n";
  text += "SE*" + std::to_string(body.size() + 1) + "*0001~\nGE*1*2201~\nIEA*1*000002201~\n";
  return text;
}

class ClaimAdjustments : public PostingTest {
 protected:
  ClaimAdjustments() {
    Policy("ACME1", {{"PaymentTakebackCode", "TAKEBK"}, {"ApplyReversals", true}});
    PatientClaim("PC25001", {acme});
    NewCharge(Currency(100), {{"Entry Number", 4001}, {"Procedure Code", "99213"}});
    PatientClaim("PC25002", {acme});
    NewCharge(Currency(100), {{"Entry Number", 4002}, {"Procedure Code", "99213"}});
    NewCharge(Currency(200), {{"Entry Number", 4003}, {"Procedure Code", "99214"}});
    for (const char* chart : {"PC25001", "PC25002"})
      practice.Db().Execute(
          "Update MWPAT Set \"Patient Reference Balance\" = " + std::string(chart[6] == '1' ? "100" : "300") +
          " Where \"Chart Number\" = '" + chart + "'");
  }
  static db::Currency Currency(int units) { return db::Currency::FromUnits(units); }

  // Reads the EOB with CO-45 and CO-253 written off by INSWO.
  void Read(bool severalLines) {
    frm835Setup->cbApplyPaymentWithLevelAdjs->setChecked(severalLines);
    ReadEob("claim-adjustments.835", Eob(), "000002201", 1);
    ChangeWorking(
        "Update ADJCODES Set InsuranceCode = 'ACME1', Apply = True, ApplySecondary = True, ApplyReversal = "
        "True, "
        "AdjustmentCode = 'INSWO' Where GroupCode = 'CO'");
  }
};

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
