// The adjustment and remark codes of an EOB being read: the claim and line adjustments, the
// EOB's code tables with their texts, and the carrier mappings a new code gets.
#include <gtest/gtest.h>

#include "ReaderFixture.h"

using eobtest::Segments;

namespace {

// One interchange of one set (ST02 0001, ISA13 000000001) whose body follows the payee.
std::string Remittance(const Segments& body) {
  Segments all = eobtest::Envelope("000000001");
  const Segments head = {"ST*835*0001",
                         "BPR*I*100*C*CHK************20240115",
                         "TRN*1*CHK1*1512345678",
                         "N1*PR*ACME INSURANCE*XV*12345",
                         "N1*PE*GOOD CLINIC*XX*1234567893",
                         "LX*1"};
  all.insert(all.end(), head.begin(), head.end());
  all.insert(all.end(), body.begin(), body.end());
  // SE01 counts the segments of the set with ST and SE themselves. ST is already in head, so one
  // more is added for SE: a body of 4 gives 6 + 4 + 1 = 11.
  all.push_back("SE*" + std::to_string(head.size() + body.size() + 1) + "*0001");
  const Segments trailer = eobtest::Trailer("000000001", 1);
  all.insert(all.end(), trailer.begin(), trailer.end());
  return eobtest::Text(all);
}

// These texts are compared with whole stored rows, so they must match the descriptions the reader
// finds for the codes to the letter, final period included.
const std::string kWriteOffText = "Charge exceeds the fee schedule, maximum allowable or contracted amount.";
const std::string kDeductibleText = "Deductible amount.";
const std::string kSequestrationText = "Sequestration: reduction of federal payment.";
const std::string kN130Text = "Consult the plan's benefit documents for restrictions on this service.";

}  // namespace

// Turns a list of body segments into a stored file and reads it as one EOB. The tests then compare
// the rows of the EOB's working tables (WorkingRows) and of the carrier mappings (SetupRows),
// which outlast one reading and are shared by the EOBs of a test.
class EobCodesTest : public eobtest::ReaderTest {
 protected:
  // Reads the body as the EOB id of the carrier ins; the reading must succeed.
  void Read(const Segments& body, const std::string& ins = "ACME1", int64_t id = 1) {
    // The id goes into the file name, so a test that reads several EOBs has to give each its own
    // id or the later file takes the name of the earlier one.
    const std::string name = "R" + std::to_string(id) + ".835";
    Store(name, Remittance(body));
    // ASSERT_TRUE returns from Read alone; the calling test still runs its own checks afterwards.
    // The texts shown to the user are printed because they tell why a reading stopped.
    ASSERT_TRUE(Prepare(name, "0001", "000000001", ins, id)) << ::testing::PrintToString(answers.Texts());
  }
};

// ---- Adjustments ----

TEST_F(EobCodesTest, aCarriersFirstWriteOffAndDeductibleGetMappingsWithItsDefaultCodes) {
  // The line balances: 150 charged less 50 write-off and 50 deductible leaves the 50 paid. ACME1
  // has no mapping yet, so both codes are new to it.
  Read({"CLP*PC1*1*150*50*50*12*CLM1", "SVC*HC:99213*150*50", "CAS*CO*45*50", "CAS*PR*1*50"});

  // A line adjustment starts with Apply=False and its full amount in AmountToApply, even where the
  // row of its code in ADJCODES has Apply=True. A segment without a quantity stores 0.
  EXPECT_EQ(WorkingRows("CAS2110"),
            (std::vector<std::string>{
                "ID2100=1|ID2110=1|InsuranceCode=ACME1|Status=Can not be posted|GroupCode=CO|ReasonCode=45|"
                "AdjustmentAmount=50|Apply=False|AmountToApply=50|Description=" + kWriteOffText + "|Quantity=0",
                "ID2100=1|ID2110=1|InsuranceCode=ACME1|Status=Can not be posted|GroupCode=PR|ReasonCode=1|"
                "AdjustmentAmount=50|Apply=False|AmountToApply=50|Description=" + kDeductibleText + "|Quantity=0",
            }));
  // The two codes differ in one flag: the deductible also applies to zero payments, the write-off
  // does not.
  EXPECT_EQ(WorkingRows("ADJCODES"),
            (std::vector<std::string>{
                "GroupCode=CO|ReasonCode=45|Apply=True|ApplySecondary=False|ApplyTertiary=False|ApplyReversal=False|"
                "ChallengeClaim=False|Description=" + kWriteOffText + "|ApplyZeroPayment=False",
                "GroupCode=PR|ReasonCode=1|Apply=True|ApplySecondary=False|ApplyTertiary=False|ApplyReversal=False|"
                "ChallengeClaim=False|Description=" + kDeductibleText + "|ApplyZeroPayment=True",
            }));
  // The new mappings carry the same flags as the code rows, plus the AdjustmentCode: INSWO for the
  // write-off CO 45 and DEDUCT for the deductible PR 1.
  EXPECT_EQ(SetupRows("APADJS"),
            (std::vector<std::string>{
                "InsuranceCode=ACME1|GroupCode=CO|ReasonCode=45|AdjustmentCode=INSWO|Apply=True|ApplySecondary=False|"
                "ApplyTertiary=False|ApplyZeroPayment=False|ApplyReversal=False",
                "InsuranceCode=ACME1|GroupCode=PR|ReasonCode=1|AdjustmentCode=DEDUCT|Apply=True|ApplySecondary=False|"
                "ApplyTertiary=False|ApplyZeroPayment=True|ApplyReversal=False",
            }));
  // CAS segments that follow an SVC belong to that line, so the claim's own table stays empty.
  EXPECT_TRUE(WorkingRows("CAS2100").empty());
}

TEST_F(EobCodesTest, laterLinesOfTheSameCodesAddAdjustmentRowsOnly) {
  // Two claims with three lines and four CAS segments, but just two different codes, CO 45 and PR
  // 1. The repeats fall both on another line of the same claim and on another claim.
  Read({"CLP*PC1*1*300*100*50*12*CLM1", "SVC*HC:99213*150*50", "CAS*CO*45*50", "CAS*PR*1*50",
        "SVC*HC:99214*150*50", "CAS*CO*45*100", "CLP*PC2*1*150*50*0*12*CLM2", "SVC*HC:99213*150*50",
        "CAS*PR*1*100"});

  EXPECT_EQ(WorkingRows("CAS2110").size(), 4u);
  EXPECT_EQ(WorkingRows("ADJCODES").size(), 2u);
  EXPECT_EQ(SetupRows("APADJS").size(), 2u);
  // Each adjustment keeps its claim, line and exact amount.
  db::Connection conn(Folder());
  db::Query q(&conn);
  // Ordering by rowid gives the rows in the order they were inserted, which is the order of the
  // segments in the file.
  q.SQL.Add("Select ID2100, ID2110, GroupCode, AdjustmentAmount From CAS2110 Order By rowid");
  q.Open();
  std::vector<std::string> got;
  for (; !q.Eof(); q.Next()) {
    got.push_back(q.Fields(0).AsString() + "." + q.Fields(1).AsString() + " " + q.Fields(2).AsString() + " " +
                  q.Fields(3).AsCurrency().Format("0.00"));
  }
  // Read as claim.line group amount. Line numbers start again with each claim: the second line of
  // claim 1 is 1.2, while the first line of claim 2 is 2.1.
  EXPECT_EQ(got, (std::vector<std::string>{"1.1 CO 50.00", "1.1 PR 50.00", "1.2 CO 100.00", "2.1 PR 100.00"}));
}

TEST_F(EobCodesTest, claimLevelAdjustmentsListTheirCodeButLeaveTheMappingsAlone) {
  // The CAS stands before the first SVC, which makes it an adjustment of the claim. Its elements
  // are group OA, reason 23, amount 10 and quantity 2.
  Read({"CLP*PC1*4*150*0*0*12*CLM1", "CAS*OA*23*10*2", "SVC*HC:99213*150*0"});

  EXPECT_EQ(WorkingRows("CAS2100"),
            (std::vector<std::string>{
                "ID2100=1|GroupCode=OA|InsuranceCode=ACME1|ReasonCode=23|AdjustmentAmount=10|Quantity=2"}));
  // The code is still listed for the EOB, but with every flag off.
  EXPECT_EQ(WorkingRows("ADJCODES"),
            (std::vector<std::string>{"GroupCode=OA|ReasonCode=23|Apply=False|ApplySecondary=False|"
                                      "ApplyTertiary=False|ApplyReversal=False|ChallengeClaim=False|Description=|"
                                      "ApplyZeroPayment=False"}));
  EXPECT_TRUE(WorkingRows("CAS2110").empty());
  EXPECT_TRUE(SetupRows("APADJS").empty());
}

TEST_F(EobCodesTest, aClaimLevelWriteOffGetsNoMappingEvenForACarrierWithDefaults) {
  // CO 45 is the same code that gets INSWO when it stands on a line; here it comes before the SVC,
  // and that position alone decides that no mapping is made.
  Read({"CLP*PC1*1*150*100*0*12*CLM1", "CAS*CO*45*50", "SVC*HC:99213*150*100"});
  EXPECT_EQ(WorkingRows("CAS2100").size(), 1u);
  EXPECT_TRUE(SetupRows("APADJS").empty());
  // Its code row keeps every flag off.
  EXPECT_NE(WorkingRows("ADJCODES").at(0).find("Apply=False|"), std::string::npos);
}

TEST_F(EobCodesTest, sixAdjustmentsOfOneSegmentAreReadAndASeventhIsNot) {
  // A CAS holds up to six triplets of reason, amount and quantity after its group code. In this
  // one amount and quantity both equal the triplet's position, so a shifted element would show up
  // in the checks; the seventh triplet is reason 2 with 7 and 7.
  Read({"CLP*PC1*1*150*30*0*12*CLM1", "SVC*HC:99213*150*30",
        "CAS*CO*45*1*1*97*2*2*96*3*3*16*4*4*18*5*5*253*6*6*2*7*7"});
  const std::vector<std::string> rows = WorkingRows("CAS2110");
  ASSERT_EQ(rows.size(), 6u);
  const char* const reasons[] = {"45", "97", "96", "16", "18", "253"};
  for (size_t i = 0; i < rows.size(); ++i) {
    // The closing bar makes the amount match in full, so that 1 is not found in 10 or 1.5.
    EXPECT_NE(rows[i].find("ReasonCode=" + std::string(reasons[i]) + "|AdjustmentAmount=" + std::to_string(i + 1) +
                           "|"),
              std::string::npos)
        << rows[i];
    // Quantity is the last column of the row and has no bar after it, so this matches the start of
    // the value.
    EXPECT_NE(rows[i].find("|Quantity=" + std::to_string(i + 1)), std::string::npos) << rows[i];
  }
  // The reason of the seventh triplet must not reach the code list either, or there would be seven
  // rows.
  EXPECT_EQ(WorkingRows("ADJCODES").size(), 6u);
}

// An empty triplet between two others is no adjustment, on a line and on a claim alike: no row
// with an empty reason, no code row and no mapping for it.
TEST_F(EobCodesTest, emptyTripletsInsideACasAreSkipped) {
  // In CAS*OA*23*5*****94*3 the four empty elements are the quantity of the first triplet and the
  // whole second one, so 94 with amount 3 is the third triplet. CAS*PR** has nothing but empty
  // triplets and gives no row. CAS*PR*******1*0 has two empty triplets and then reason 1 with
  // amount 0, which is kept: a zero amount with a reason is an adjustment.
  Read({"CLP*PC1*1*150*40*0*12*CLM1", "CAS*OA*23*5*****94*3", "SVC*HC:99213*150*40",
        "CAS*CO*45*100*****253*10", "CAS*PR**", "CAS*PR*******1*0"});

  EXPECT_EQ(WorkingRows("CAS2110"),
            (std::vector<std::string>{
                "ID2100=1|ID2110=1|InsuranceCode=ACME1|Status=Can not be posted|GroupCode=CO|ReasonCode=45|"
                "AdjustmentAmount=100|Apply=False|AmountToApply=100|Description=" +
                    kWriteOffText + "|Quantity=0",
                "ID2100=1|ID2110=1|InsuranceCode=ACME1|Status=Can not be posted|GroupCode=CO|ReasonCode=253|"
                "AdjustmentAmount=10|Apply=False|AmountToApply=10|Description=" +
                    kSequestrationText + "|Quantity=0",
                "ID2100=1|ID2110=1|InsuranceCode=ACME1|Status=Can not be posted|GroupCode=PR|ReasonCode=1|"
                "AdjustmentAmount=0|Apply=False|AmountToApply=0|Description=" +
                    kDeductibleText + "|Quantity=0",
            }));
  // The claim's segment skips its gap in the same way, leaving reasons 23 and 94.
  EXPECT_EQ(WorkingRows("CAS2100"),
            (std::vector<std::string>{
                "ID2100=1|GroupCode=OA|InsuranceCode=ACME1|ReasonCode=23|AdjustmentAmount=5|Quantity=0",
                "ID2100=1|GroupCode=OA|InsuranceCode=ACME1|ReasonCode=94|AdjustmentAmount=3|Quantity=0"}));
  std::vector<std::string> codes;
  // Cutting at the Apply column leaves group and reason, the key of a code row. The bar and the
  // equals sign keep the search from stopping at ApplySecondary and its like.
  for (const std::string& row : WorkingRows("ADJCODES")) codes.push_back(row.substr(0, row.find("|Apply=")));
  // Codes are listed in the order they first appear, with the claim's two before those of the
  // line.
  EXPECT_EQ(codes, (std::vector<std::string>{"GroupCode=OA|ReasonCode=23", "GroupCode=OA|ReasonCode=94",
                                             "GroupCode=CO|ReasonCode=45", "GroupCode=CO|ReasonCode=253",
                                             "GroupCode=PR|ReasonCode=1"}));
  std::vector<std::string> mapped;
  for (const std::string& row : SetupRows("APADJS"))
    mapped.push_back(row.substr(0, row.find("|AdjustmentCode=")));
  // The two OA codes are missing here because they came from the claim; the three codes of the
  // line are mapped.
  EXPECT_EQ(mapped, (std::vector<std::string>{"InsuranceCode=ACME1|GroupCode=CO|ReasonCode=45",
                                              "InsuranceCode=ACME1|GroupCode=CO|ReasonCode=253",
                                              "InsuranceCode=ACME1|GroupCode=PR|ReasonCode=1"}));
}

// An amount without its reason code cannot be posted or mapped: the reading stops and says where.
TEST_F(EobCodesTest, anAdjustmentAmountWithoutReasonStopsTheReading) {
  Store("NOREASON.835",
        Remittance({"CLP*PC1*1*150*100*0*12*CLM1", "SVC*HC:99213*150*100", "CAS*CO*45*40***10"}));
  EXPECT_FALSE(Prepare("NOREASON.835"));
  // The valid first triplet, CO 45, must not leave a mapping behind, and the EOB's folder must not
  // remain.
  EXPECT_TRUE(SetupRows("APADJS").empty());
  EXPECT_FALSE(os::DirectoryExists(Folder()));
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_NE(answers.Texts()[0].find(
                "The CAS segment on line 11 has the adjustment amount \"10\" without a reason code"),
            std::string::npos)
      << answers.Texts()[0];
}

// The amount and quantity of an adjustment, as the file gives them.
struct AdjustmentValues {
  // The whole CAS segment, placed on the one service line of the file.
  const char* cas;
  const char* amount;    // as stored, shortest
  const char* quantity;  // as stored
};

class EobCodesValuesTest : public EobCodesTest, public ::testing::WithParamInterface<AdjustmentValues> {};

TEST_P(EobCodesValuesTest, amountsAreExactAndABadQuantityCountsAsNone) {
  // Each case is one CAS with one triplet at most, so the first row of the table is the one to
  // check.
  Read({"CLP*PC1*1*150*100*0*12*CLM1", "SVC*HC:99213*150*100", GetParam().cas});
  const std::string row = WorkingRows("CAS2110").at(0);
  EXPECT_NE(row.find(std::string("|AdjustmentAmount=") + GetParam().amount + "|"), std::string::npos) << row;
  // The amount to apply starts as the full amount, so both columns must show the same digits.
  EXPECT_NE(row.find(std::string("|AmountToApply=") + GetParam().amount + "|"), std::string::npos) << row;
  EXPECT_NE(row.find(std::string("|Quantity=") + GetParam().quantity), std::string::npos) << row;
}

// The cases cover cents, a negative amount, an amount without a leading zero and large amounts. A
// missing amount counts as 0 as long as the reason is there, and CAS*CO*45 alone still makes a
// row. The quantity X is stored as 0 and the reading goes on, unlike an amount that is no number,
// which stops it.
INSTANTIATE_TEST_SUITE_P(Cases, EobCodesValuesTest,
                         ::testing::Values(AdjustmentValues{"CAS*CO*45*12.34*2", "12.34", "2"},
                                           AdjustmentValues{"CAS*CO*45*-0.01", "-0.01", "0"},
                                           AdjustmentValues{"CAS*CO*45**1.5", "0", "1.5"},
                                           AdjustmentValues{"CAS*CO*45*1234567.89*X", "1234567.89", "0"},
                                           AdjustmentValues{"CAS*CO*45*.5*", "0.5", "0"},
                                           AdjustmentValues{"CAS*CO*45", "0", "0"}));

TEST_F(EobCodesTest, aCarriersOwnMappingIsTakenIntoTheEobsCodes) {
  {
    // The mapping is put in before the reading, with values that differ from what a new CO 45
    // would get: Apply off, the other flags on and its own code OTHERWO. The inner block closes
    // this connection before the reader opens the tables.
    db::Connection conn(TablesFolder());
    conn.Execute(
        "INSERT INTO APADJS (InsuranceCode, GroupCode, ReasonCode, AdjustmentCode, Apply, ApplySecondary, "
        "ApplyTertiary, ApplyZeroPayment, ApplyReversal, ChallengeClaim) "
        "VALUES ('ACME1', 'CO', '45', 'OTHERWO', 0, 1, 1, 1, 1, 1)");
  }
  Read({"CLP*PC1*1*150*100*0*12*CLM1", "SVC*HC:99213*150*100", "CAS*CO*45*50"});
  // Apply, ApplySecondary, ApplyZeroPayment and ApplyReversal come from the mapping; the others
  // stay off in the EOB's code row.
  EXPECT_EQ(WorkingRows("ADJCODES"),
            (std::vector<std::string>{"GroupCode=CO|ReasonCode=45|Apply=False|ApplySecondary=True|"
                                      "ApplyTertiary=False|ApplyReversal=True|ChallengeClaim=False|Description=" +
                                      kWriteOffText + "|ApplyZeroPayment=True"}));
  // The carrier's row was found and used, so no second one was added beside it.
  EXPECT_EQ(SetupRows("APADJS").size(), 1u);
}

// The mapping a carrier's new code gets: (carrier, group, reason) -> AdjustmentCode, Apply,
// ApplyZeroPayment.
struct NewMapping {
  const char* carrier;  // the EOB's insurance code
  // One line adjustment, the sole code of the EOB, so that exactly one mapping results.
  const char* cas;
  const char* mapping;  // the APADJS row's columns after ReasonCode, up to ApplyZeroPayment
};

class EobCodesNewMappingTest : public EobCodesTest, public ::testing::WithParamInterface<NewMapping> {};

TEST_P(EobCodesNewMappingTest, aNewCodeOfTheCarrierGetsItsDefault) {
  // NODEF is a carrier without default adjustment codes. It must exist before the reading, as the
  // mapping is made while the EOB is read.
  practice.AddCarrier({{"Code", "NODEF"}, {"Name", "NO DEFAULTS"}});
  Read({"CLP*PC1*1*150*100*0*12*CLM1", "SVC*HC:99213*150*100", GetParam().cas}, GetParam().carrier);
  const std::vector<std::string> rows = SetupRows("APADJS");
  ASSERT_EQ(rows.size(), 1u);
  // The expected text is a run of neighbouring columns, so it checks their order as well as their
  // values.
  EXPECT_NE(rows[0].find(GetParam().mapping), std::string::npos) << rows[0];
  EXPECT_NE(rows[0].find("ApplySecondary=False|ApplyTertiary=False|"), std::string::npos) << rows[0];
  EXPECT_NE(rows[0].find("|ApplyReversal=False"), std::string::npos) << rows[0];
}

// Two things are decided apart. Apply depends on the code: on for CO 45 and PR 1, off for the
// others here. AdjustmentCode depends on the carrier's defaults, so NODEF gets Apply=True with an
// empty code. Codes are compared as text and with their group: neither 045 nor OA 45 counts as the
// write-off CO 45.
INSTANTIATE_TEST_SUITE_P(
    Cases, EobCodesNewMappingTest,
    ::testing::Values(
        NewMapping{"ACME1", "CAS*CO*45*50", "ReasonCode=45|AdjustmentCode=INSWO|Apply=True|"},
        NewMapping{"ACME1", "CAS*PR*1*50", "ReasonCode=1|AdjustmentCode=DEDUCT|Apply=True|"},
        NewMapping{"ACME1", "CAS*PR*2*50", "ReasonCode=2|AdjustmentCode=|Apply=False|"},
        NewMapping{"ACME1", "CAS*CO*045*50", "ReasonCode=045|AdjustmentCode=|Apply=False|"},
        NewMapping{"ACME1", "CAS*OA*45*50", "ReasonCode=45|AdjustmentCode=|Apply=False|"},
        NewMapping{"NODEF", "CAS*CO*45*50", "ReasonCode=45|AdjustmentCode=|Apply=True|"},
        NewMapping{"NODEF", "CAS*PR*1*50", "ReasonCode=1|AdjustmentCode=|Apply=True|"},
        NewMapping{"UNKNOWN", "CAS*PR*1*50", "InsuranceCode=UNKNOWN|GroupCode=PR|ReasonCode=1|AdjustmentCode=|Apply=True|"},
        NewMapping{"", "CAS*CO*45*50", "GroupCode=CO|ReasonCode=45|AdjustmentCode=|Apply=True|"}));

TEST_F(EobCodesTest, theDeductibleIsAppliedToZeroPaymentsOnlyWithADeductibleCode) {
  practice.AddCarrier({{"Code", "NODEF"}, {"Name", "NO DEFAULTS"}});
  // The same claim, 150 charged and all of it deductible with nothing paid, is read for a carrier
  // with a deductible code and for one without. The carrier is the one thing that can make the
  // mappings differ.
  Read({"CLP*PC1*1*150*0*150*12*CLM1", "SVC*HC:99213*150*0", "CAS*PR*1*150"}, "ACME1", 1);
  Read({"CLP*PC1*1*150*0*150*12*CLM1", "SVC*HC:99213*150*0", "CAS*PR*1*150"}, "NODEF", 2);
  const std::vector<std::string> rows = SetupRows("APADJS");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].find("InsuranceCode=ACME1|") , std::string::npos);
  EXPECT_NE(rows[0].find("|ApplyZeroPayment=True"), std::string::npos) << rows[0];
  EXPECT_NE(rows[1].find("InsuranceCode=NODEF|"), std::string::npos);
  EXPECT_NE(rows[1].find("|ApplyZeroPayment=False"), std::string::npos) << rows[1];
}

TEST_F(EobCodesTest, anEobWithoutCarrierKeepsItsMappingsUnderTheEmptyCodeAndFindsThemNextTime) {
  // Both EOBs bring the same two codes with no carrier given. If the second reading did not find
  // the mappings of the first, there would be four rows instead of two.
  Read({"CLP*PC1*1*150*100*0*12*CLM1", "SVC*HC:99213*150*100", "CAS*CO*45*50", "CAS*PR*96*10"}, "", 1);
  Read({"CLP*PC9*1*150*100*0*12*CLM9", "SVC*HC:99213*150*100", "CAS*CO*45*50", "CAS*PR*96*10"}, "", 2);
  const std::vector<std::string> rows = SetupRows("APADJS");
  ASSERT_EQ(rows.size(), 2u);
  // Position 0 means the row begins with an empty InsuranceCode, right up to the bar.
  for (const std::string& r : rows) EXPECT_EQ(r.find("InsuranceCode=|"), 0u) << r;
  EXPECT_NE(WorkingRows("CAS2110", 2).at(0).find("|InsuranceCode=|"), std::string::npos);
}

TEST_F(EobCodesTest, mappingsBelongToTheirCarrier) {
  // OTHER has a write-off code of its own, so a mapping taken from the wrong carrier would show
  // INSWO instead of OTHWO.
  practice.AddCarrier({{"Code", "OTHER"}, {"Name", "OTHER INSURANCE"}, {"Default Write Off Code", "OTHWO"}});
  Read({"CLP*PC1*1*150*100*0*12*CLM1", "SVC*HC:99213*150*100", "CAS*CO*45*50"}, "ACME1", 1);
  Read({"CLP*PC1*1*150*100*0*12*CLM1", "SVC*HC:99213*150*100", "CAS*CO*45*50"}, "OTHER", 2);
  // ACME1 is read again after OTHER: three readings of CO 45 must end in two rows, one for each
  // carrier.
  Read({"CLP*PC1*1*150*100*0*12*CLM1", "SVC*HC:99213*150*100", "CAS*CO*45*50"}, "ACME1", 3);
  const std::vector<std::string> rows = SetupRows("APADJS");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].find("InsuranceCode=ACME1|GroupCode=CO|ReasonCode=45|AdjustmentCode=INSWO|"), std::string::npos);
  EXPECT_NE(rows[1].find("InsuranceCode=OTHER|GroupCode=CO|ReasonCode=45|AdjustmentCode=OTHWO|"), std::string::npos);
}

// ---- Remarks ----

TEST_F(EobCodesTest, moaRemarksAreListedWithoutQualifierAndGetNoMapping) {
  // The first two elements of the MOA are the rate and the payable amount; the remark codes start
  // at the third.
  Read({"CLP*PC1*1*150*100*0*12*CLM1", "MOA*0.5*12.5*N130*MA01", "SVC*HC:99213*150*100"});
  // The qualifier is empty because an MOA names none. The text of MA01 has a line break, which
  // must be stored as it is.
  EXPECT_EQ(WorkingRows("REMCODES"),
            (std::vector<std::string>{
                "InsuranceCode=ACME1|Qualifier=|RemarkCode=N130|Description=" + kN130Text + "|ApplyZeroPayment=False",
                "InsuranceCode=ACME1|Qualifier=|RemarkCode=MA01|Description=If you do not agree with what was "
                "approved for these services, you may appeal.\nThe appeal must be made in writing within 120 days "
                "of this notice.|ApplyZeroPayment=False"}));
  EXPECT_EQ(WorkingRows("MOA"),
            (std::vector<std::string>{"ID2100=1|ReimbursementRate=0.5|HCPCSPayableAmount=12.5|RemarkCode1=N130|"
                                      "RemarkCode2=MA01"}));
  // Remarks from an MOA are listed for the EOB but leave the carrier's remark mappings untouched.
  EXPECT_TRUE(SetupRows("APREMS").empty());
}

TEST_F(EobCodesTest, moaRemarksStopAtTheFirstEmptyOne) {
  // In the first MOA the fourth element is empty, so N130 in the fifth is not listed. The second
  // MOA repeats M15, which adds no code row but is stored as a segment, hence one row in REMCODES
  // and two in MOA.
  Read({"CLP*PC1*1*150*100*0*12*CLM1", "MOA***M15**N130", "MOA***M15", "SVC*HC:99213*150*100"});
  const std::vector<std::string> rows = WorkingRows("REMCODES");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].find("RemarkCode=M15|"), std::string::npos);
  EXPECT_EQ(WorkingRows("MOA").size(), 2u);
}

TEST_F(EobCodesTest, anLqRemarkTwiceIsListedOnceMappedOnceAndStoredTwice) {
  // The same remark on two lines goes to three tables with different rules: the EOB's codes and
  // the carrier's mappings hold it once, the LQ table once for each line.
  Read({"CLP*PC1*1*300*100*0*12*CLM1", "SVC*HC:99213*150*50", "LQ*HE*N130", "SVC*HC:99214*150*50", "LQ*HE*N130"});
  EXPECT_EQ(WorkingRows("REMCODES"),
            (std::vector<std::string>{"InsuranceCode=ACME1|Qualifier=HE|RemarkCode=N130|Description=" + kN130Text +
                                      "|ApplyZeroPayment=False"}));
  EXPECT_EQ(SetupRows("APREMS"),
            (std::vector<std::string>{"InsuranceCode=ACME1|Qualifier=HE|RemarkCode=N130|ApplyZeroPayment=False"}));
  // The two rows differ in ID2110 alone, the line the remark belongs to.
  EXPECT_EQ(WorkingRows("LQ"),
            (std::vector<std::string>{
                "InsuranceCode=ACME1|ID2100=1|ID2110=1|Qualifier=HE|RemarkCode=N130|Description=" + kN130Text,
                "InsuranceCode=ACME1|ID2100=1|ID2110=2|Qualifier=HE|RemarkCode=N130|Description=" + kN130Text}));
}

TEST_F(EobCodesTest, anLqRemarkAlsoGivenAsMoaRemarkIsListedForEachQualifier) {
  // Qualifier and code together make a remark. N130 comes with an empty qualifier, with HE and
  // with RX, which gives three code rows; the MOA one is not mapped, which leaves two mappings.
  Read({"CLP*PC1*1*150*100*0*12*CLM1", "MOA***N130", "SVC*HC:99213*150*100", "LQ*HE*N130", "LQ*RX*N130"});
  EXPECT_EQ(WorkingRows("REMCODES").size(), 3u);
  EXPECT_EQ(SetupRows("APREMS").size(), 2u);
}

TEST_F(EobCodesTest, aCarriersExistingRemarkMappingIsNotAddedAgain) {
  Read({"CLP*PC1*1*150*100*0*12*CLM1", "SVC*HC:99213*150*100", "LQ*HE*N130"}, "ACME1", 1);
  // The second EOB repeats N130 and brings the new XX99, which shows that the known mapping is
  // skipped without keeping a new one from being added.
  Read({"CLP*PC1*1*150*100*0*12*CLM1", "SVC*HC:99213*150*100", "LQ*HE*N130", "LQ*HE*XX99"}, "ACME1", 2);
  EXPECT_EQ(SetupRows("APREMS"),
            (std::vector<std::string>{"InsuranceCode=ACME1|Qualifier=HE|RemarkCode=N130|ApplyZeroPayment=False",
                                      "InsuranceCode=ACME1|Qualifier=HE|RemarkCode=XX99|ApplyZeroPayment=False"}));
  // A code the code table lacks has an empty text.
  EXPECT_NE(WorkingRows("LQ", 2).at(1).find("RemarkCode=XX99|Description="), std::string::npos);
}

TEST_F(EobCodesTest, aClaimLevelLqIsStoredWithoutLine) {
  // The LQ comes before the first SVC, so there is no line to point to and ID2110 is 0.
  Read({"CLP*PC1*1*150*100*0*12*CLM1", "LQ*HE*N130", "SVC*HC:99213*150*100"});
  EXPECT_NE(WorkingRows("LQ").at(0).find("ID2100=1|ID2110=0|"), std::string::npos);
}

// ---- What a failed reading leaves of the codes ----

TEST_F(EobCodesTest, aReadingThatStopsAddsNoMappings) {
  Store("BAD.835", Remittance({"CLP*PC1*1*150*100*0*12*CLM1", "SVC*HC:99213*150*100", "CAS*CO*45*50",
                               "LQ*HE*N130", "CAS*CO*97*ABC"}));
  EXPECT_FALSE(Prepare("BAD.835"));
  EXPECT_TRUE(SetupRows("APADJS").empty());
  EXPECT_TRUE(SetupRows("APREMS").empty());
  EXPECT_FALSE(os::DirectoryExists(Folder()));
  // One message is shown, naming the segment, its line and the offending value.
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_NE(answers.Texts()[0].find("The CAS segment on line 13"), std::string::npos) << answers.Texts()[0];
  EXPECT_NE(answers.Texts()[0].find("\"ABC\""), std::string::npos) << answers.Texts()[0];
}

// A code longer than the carrier's mappings keep would be cut there and take another code's
// mapping (a write-off posted for a code that is not one), and a new row of it would be added at
// every reading: the reading stops and says which code. Codes of the full width are read, and
// mapped once however often they are read.
TEST_F(EobCodesTest, aCodeLongerThanTheMappingsKeepStopsTheReading) {
  // Group codes and qualifiers hold 2 characters, reason and remark codes 5. COX cut to 2 would
  // become CO and, with reason 45, pass for the write-off. The long reasons 453000 and 1XXXXX
  // stand in a second triplet, so the length is checked beyond the first one.
  const struct {
    const char* segment;
    // 0 marks a segment that must be read; the others give the line expected in the message, 12,
    // after the CLP, SVC and CAS of the test's body.
    int line;
    const char* why;
  } cases[] = {
      {"CAS*CO*45678*50", 0, ""},
      {"CAS*COX*45*50", 12, "has the adjustment group code \"COX\", which is longer than 2 characters"},
      {"CAS*CO*450000*50", 12, "has the adjustment reason code \"450000\", which is longer than 5 characters"},
      {"CAS*CO*97*10*1*453000*40", 12, "has the adjustment reason code \"453000\", which is longer than 5 characters"},
      {"CAS*PR*1*10*1*1XXXXX*40", 12, "has the adjustment reason code \"1XXXXX\", which is longer than 5 characters"},
      {"LQ*HE*N1301", 0, ""},
      {"LQ*HEX*N130", 12, "has the remark code qualifier \"HEX\", which is longer than 2 characters"},
      {"LQ*HE*N13000", 12, "has the remark code \"N13000\", which is longer than 5 characters"},
  };
  int64_t id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.segment);
    // Messages and mappings pile up over the loop, so each case compares with the counts from
    // before its own reading.
    const size_t shown = answers.Texts().size();
    const auto mappingsBefore = SetupRows("APADJS").size() + SetupRows("APREMS").size();
    const std::string name = "W" + std::to_string(++id) + ".835";
    // Every file also holds a valid CO 45 ahead of the tested segment. The first case, which is
    // read, adds its mapping, so later cases find it there.
    Store(name, Remittance({"CLP*PC1*1*150*100*0*12*CLM1", "SVC*HC:99213*150*100", "CAS*CO*45*50", c.segment}));
    if (c.line == 0) {
      // Read twice: the code's mapping is added by the first reading only.
      ASSERT_TRUE(Prepare(name, "0001", "000000001", "ACME1", id)) << ::testing::PrintToString(answers.Texts());
      const auto mappings = SetupRows("APADJS").size() + SetupRows("APREMS").size();
      // The same file is read as another EOB. Raising id here also keeps the next case from
      // reusing this one's number.
      ASSERT_TRUE(Prepare(name, "0001", "000000001", "ACME1", ++id));
      EXPECT_EQ(SetupRows("APADJS").size() + SetupRows("APREMS").size(), mappings);
      continue;
    }
    EXPECT_FALSE(Prepare(name, "0001", "000000001", "ACME1", id));
    EXPECT_FALSE(os::DirectoryExists(Folder(id)));
    EXPECT_EQ(SetupRows("APADJS").size() + SetupRows("APREMS").size(), mappingsBefore);
    ASSERT_EQ(answers.Texts().size(), shown + 1);
    const std::string expected = "The " + std::string(c.segment).substr(0, std::string(c.segment).find('*')) +
                                 " segment on line " + std::to_string(c.line) + " " + c.why;
    EXPECT_NE(answers.Texts().back().find(expected), std::string::npos) << answers.Texts().back();
  }
  // The first write-off of the carrier and the codes of the full width, each once.
  EXPECT_EQ(SetupRows("APADJS").size(), 2u);
  // The adjustment mappings are CO 45 and CO 45678; the one remark mapping is HE with N1301.
  EXPECT_EQ(SetupRows("APREMS").size(), 1u);
}
