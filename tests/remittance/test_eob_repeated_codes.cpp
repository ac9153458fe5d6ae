// The 835 reader on codes met more than once in an EOB: each adjustment and remark code gets
// one row of the EOB's code tables and one carrier mapping, with the flags of its first
// line-level occurrence, whichever level and order the occurrences come in.
#include <gtest/gtest.h>

#include "ReaderFixture.h"
#include "platform/medisoft/Rows.h"

using eobtest::Join;
using eobtest::Segments;
using eobtest::Text;

namespace {

class EobRepeatedCodesTest : public eobtest::ReaderTest {
 protected:
  // The carrier's mapping of a code, as the clerk set it up before the EOB came.
  void Map(const std::string& group, const std::string& reason, bool apply, bool secondary, bool zero,
           bool reversal) {
    db::Connection setup(TablesFolder());
    medisoft::InsertRow(setup, "APADJS",
                        {{"InsuranceCode", db::Value("ACME1")}, {"GroupCode", db::Value(group)},
                         {"ReasonCode", db::Value(reason)}, {"AdjustmentCode", db::Value("MYCODE")},
                         {"Apply", db::Value(apply)}, {"ApplySecondary", db::Value(secondary)},
                         {"ApplyTertiary", db::Value(false)}, {"ApplyZeroPayment", db::Value(zero)},
                         {"ApplyReversal", db::Value(reversal)}});
  }

  // The columns of rows of a table of the working folder or the set-up tables, in key order.
  static eobtest::Grid Sorted(const std::string& folder, const std::string& table,
                              const std::vector<std::string>& columns, const std::string& order) {
    return eobtest::Catalogue(folder, columns, table, order);
  }
};

Segments Claim(const std::string& control, const Segments& body) {
  return Join({{"CLP*" + control + "*1*300*200*0*12*CLAIM" + control, "NM1*QC*1*DOE*JANE"}, body});
}

TEST_F(EobRepeatedCodesTest, eachCodeHasOneRowAndOneMappingWithTheFlagsOfItsFirstLineOccurrence) {
  Map("CO", "97", true, true, false, true);
  const Segments body = Join({
      Claim("PC1", {"CAS*OA*23*5",  // claim level first, then on a line
                    "MOA***MA01*N130", "SVC*HC:99213*150*100", "CAS*CO*45*30", "CAS*PR*1*20", "LQ*HE*M15",
                    "SVC*HC:99214*150*100", "CAS*CO*45*25*1*97*20", "CAS*OA*23*5", "LQ*HE*M15"}),
      Claim("PC2", {"MOA***MA01", "SVC*HC:99213*150*100", "CAS*PR*2*10*1*2*5", "CAS*CO*97*35*1*45*0", "LQ*RX*M15",
                    "LQ*HE*N130"}),
  });
  Store("A.835", Text(Join({eobtest::Envelope("000000001"), {"ST*835*0001", "BPR*I*400*C*CHK************20240115",
                                                             "N1*PR*ACME INSURANCE", "N1*PE*GOOD CLINIC", "LX*1"},
                            body, {"SE*99*0001"}, eobtest::Trailer("000000001", 1)})));
  ASSERT_TRUE(Prepare("A.835")) << answers.Texts().front();

  // Every occurrence is an adjustment row of its own; each code one row of the code tables.
  EXPECT_EQ(WorkingRows("CAS2100").size(), 1u);
  EXPECT_EQ(WorkingRows("CAS2110").size(), 9u);
  const std::vector<std::string> flags = {"GroupCode", "ReasonCode", "Apply", "ApplySecondary", "ApplyZeroPayment",
                                          "ApplyReversal"};
  EXPECT_EQ(Sorted(Folder(), "ADJCODES", flags, "GroupCode, ReasonCode"),
            (eobtest::Grid{{"CO", "45", "True", "False", "False", "False"},
                           {"CO", "97", "True", "True", "False", "True"},
                           {"OA", "23", "False", "False", "False", "False"},
                           {"PR", "1", "True", "False", "True", "False"},
                           {"PR", "2", "False", "False", "False", "False"}}));
  EXPECT_EQ(Sorted(TablesFolder(), "APADJS", {"GroupCode", "ReasonCode", "AdjustmentCode", "Apply", "ApplyZeroPayment"},
                   "GroupCode, ReasonCode"),
            (eobtest::Grid{{"CO", "45", "INSWO", "True", "False"},
                           {"CO", "97", "MYCODE", "True", "False"},
                           {"OA", "23", "", "False", "False"},
                           {"PR", "1", "DEDUCT", "True", "True"},
                           {"PR", "2", "", "False", "False"}}));

  // Remark codes: one row per qualifier and code; MOA codes have no qualifier and no mapping.
  EXPECT_EQ(Sorted(Folder(), "REMCODES", {"Qualifier", "RemarkCode"}, "Qualifier, RemarkCode"),
            (eobtest::Grid{{"", "MA01"}, {"", "N130"}, {"HE", "M15"}, {"HE", "N130"}, {"RX", "M15"}}));
  EXPECT_EQ(Sorted(TablesFolder(), "APREMS", {"Qualifier", "RemarkCode"}, "Qualifier, RemarkCode"),
            (eobtest::Grid{{"HE", "M15"}, {"HE", "N130"}, {"RX", "M15"}}));
  EXPECT_EQ(WorkingRows("LQ").size(), 4u);
}

TEST_F(EobRepeatedCodesTest, aSecondEobOfTheCarrierAddsNoMappingTwice) {
  const Segments set = {"ST*835*0001", "BPR*I*100*C*CHK************20240115", "N1*PR*ACME INSURANCE",
                        "N1*PE*GOOD CLINIC", "LX*1", "CLP*PC1*1*150*100*0*12*CLAIM1", "SVC*HC:99213*150*100",
                        "CAS*CO*45*50", "LQ*HE*M15", "SE*9*0001"};
  Store("A.835", Text(Join({eobtest::Envelope("000000001"), set, eobtest::Trailer("000000001", 1)})));
  Store("B.835", Text(Join({eobtest::Envelope("000000002"), set, eobtest::Trailer("000000002", 1)})));
  ASSERT_TRUE(Prepare("A.835", "0001", "000000001", "ACME1", 1));
  ASSERT_TRUE(Prepare("B.835", "0001", "000000002", "ACME1", 2));
  EXPECT_EQ(SetupRows("APADJS").size(), 1u);
  EXPECT_EQ(SetupRows("APREMS").size(), 1u);
  for (int64_t id : {1, 2}) {
    EXPECT_EQ(WorkingRows("ADJCODES", id).size(), 1u);
    EXPECT_EQ(WorkingRows("REMCODES", id).size(), 1u);
  }
}

}  // namespace
