// The health care code information writers (HI).
#include "X12TestSupport.h"

using db::Date;

namespace {

TEST_F(X12WriterTest, HIDiagTable) {
  struct Case {
    std::vector<HIDiagCode> codes;
    const char* segment;
  } cases[] = {
      {{{"ABK", "J44.9", "Y"}, {"ABF", "E11.9", "N"}}, "HI*ABK:J449:::::::Y*ABF:E119:::::::N~"},
      {{{"BK", "401.9", ""}, {"BF", "", ""}, {"BF", "272.4", ""}}, "HI*BK:4019**BF:2724~"},
      {{{"ABK", "J44.9", "X"}}, "HI*ABK:J449~"},  // "X" is no present-on-admission letter
      {{{"ABK", "J44.9", "W"}, {"ABF", "", "Y"}}, "HI*ABK:J449:::::::W~"},
      {{{"ABK", "A 01. 2", ""}}, "HI*ABK:A012~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.segment);
    EXPECT_EQ(SegHIDiag(c.codes), c.segment);
  }
  std::vector<HIDiagCode> twelve;
  for (int i = 0; i < 13; ++i) twelve.push_back({"ABF", "Z" + std::to_string(i), ""});
  EXPECT_EQ(ElementsOf(SegHIDiag(twelve)).size(), 13u);  // HI and twelve codes; the thirteenth is ignored
}

TEST_F(X12WriterTest, HIConditionAndDRG) {
  EXPECT_EQ(SegHICondition({"0 1", "", "A.9"}), "HI*BG:01**BG:A9~");
  EXPECT_EQ(SegHIDRG("470"), "HI*DR:470~");
  EXPECT_EQ(SegHIDRG(""), "");
}

TEST_F(X12WriterTest, HIOccurSpan) {
  EXPECT_EQ(SegHIOccurSpan("70", "", Date(2023, 1, 1), Date(2023, 1, 5), Date(), Date()),
            "HI*BI:70:RD8:20230101-20230105~");
  EXPECT_EQ(SegHIOccurSpan("70", "71", Date(2023, 1, 1), Date(), Date(2023, 2, 1), Date(2023, 2, 3)),
            "HI*BI:70:RD8:20230101-*BI:71:RD8:20230201-20230203~");
}

TEST_F(X12WriterTest, HIProcedureTable) {
  struct Case {
    const char* qualifier;
    std::vector<HICodeDate> procedures;
    const char* segment;
  } cases[] = {
      {"BBR", {{"0DJ08ZZ", Date(2023, 1, 2)}}, "HI*BBR:0DJ08ZZ:D8:20230102~"},
      {"*BBR:", {{"0DJ08ZZ", Date()}}, "HI*BBR:0DJ08ZZ~"},
      {"BBR:", {{"A", Date()}, {"", Date()}, {"C", Date(2023, 3, 1)}}, "HI*BBR:A**BBR:C:D8:20230301~"},
      {"BBR", {{"", Date(2023, 1, 2)}, {"B", Date()}}, ""},  // no code 1: no segment
      {"BBR", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.segment);
    EXPECT_EQ(SegHIProcedure(c.qualifier, c.procedures), c.segment);
  }
}

TEST_F(X12WriterTest, HIOccurrenceSkipsIncompletePairsWithoutGaps) {
  EXPECT_EQ(SegHIOccurrence({{"01", Date()}, {"11", Date(2023, 4, 5)}}), "HI*BH:11:D8:20230405~");
  EXPECT_EQ(SegHIOccurrence({{"01", Date()}, {"", Date(2023, 4, 5)}}), "");
  EXPECT_EQ(SegHIOccurrence({{"01", Date(2023, 1, 1)}, {"02", Date(2023, 13, 1)}, {"03", Date(2023, 1, 3)}}),
            "HI*BH:01:D8:20230101*BH:03:D8:20230103~");
}

TEST_F(X12WriterTest, HIValueKeepsPositionsAndTrimsTheEnd) {
  EXPECT_EQ(SegHIValue({{"80", "3"}, {"", ""}, {"A1", "12.5"}, {"", ""}}), "HI*BE:80:::3**BE:A1:::12.5~");
  EXPECT_EQ(SegHIValue({{"80", ""}}), "HI*BE:80~");
}

}  // namespace
