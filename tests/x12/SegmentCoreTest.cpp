// The segment writing core: finishing, counting, the diagnostic listing and the formats.
#include "X12TestSupport.h"

using db::Currency;

namespace {

Currency Money(const char* text) { return Currency::Parse(text).value(); }

TEST_F(X12WriterTest, FinishSegmentTrimsTrailingSeparatorsAndDropsEmptySegments) {
  struct Case {
    const char* text;
    const char* finished;
    int counted;
  } cases[] = {
      {"NM1*85*2*", "NM1*85*2~", 1},
      {"HL*1**20*1", "HL*1**20*1~", 1},          // the inner empty element stays
      {"N3**", "", 0},                             // no "*" left after trimming
      {"MOA********", "", 0},
      {"N4*", "", 0},
      {"*", "", 0},
      {"", "", 0},
      {"REF*EA*~", "REF*EA*~", 1},                 // already terminated: left unchanged
      {"SV1*HC:99213:::", "SV1*HC:99213~", 1},     // trailing components go with the elements
      {"CAS*CO*45*100**::*", "CAS*CO*45*100~", 1},  // "**::*" at the end goes entirely
      {"LX*1", "LX*1~", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    X12Writer().SegmentCount = 0;
    EXPECT_EQ(FinishSegment(c.text), c.finished);
    EXPECT_EQ(X12Writer().SegmentCount, c.counted);
  }
}

TEST_F(X12WriterTest, ElementsOfEveryShapeJoinTheirComponentsInOrder) {
  Element grown = Element::Composite({"ABK", "J449"});
  grown.components.resize(8);
  grown.components.push_back("Y");
  Element cut = Element::Composite({"A", "B", "C"});
  cut.components.resize(1);
  Element emptied = Element::Composite({"A", "B"});
  emptied.components.resize(0);
  emptied.components.append(2, "Z");
  Element appended("HC");
  appended.components.append({"99213", "", "25"});
  const struct {
    Element element;
    const char* joined;
  } cases[] = {
      {Element(), "X*"},                       // one empty component
      {Element("A*B:C~D"), "X*ABCD"},          // a value cleaned of separators
      {Element::Composite({}), "X*"},          // no component at all
      {grown, "X*ABK:J449:::::::Y"},
      {cut, "X*A"},
      {emptied, "X*Z:Z"},
      {appended, "X*HC:99213::25"},
  };
  for (const auto& c : cases) {
    std::string text = "X";
    AppendElements(text, {c.element});
    EXPECT_EQ(text, c.joined);
  }
}

TEST_F(X12WriterTest, DiagnosticModeListsEachSegmentWithItsLabelAndRunningCount) {
  X12Writer().DiagnosticMode = true;
  X12Writer().SegmentCount = 16;
  X12Writer().LoopLabel = "  LOOP 2300 ";
  EXPECT_EQ(FinishSegment("CLM*A12*100***11:B:1*Y*A*Y*Y"), "  LOOP 2300 CLM*A12*100***11:B:1*Y*A*Y*Y~17\r\n");
  // A dropped segment gives no line and is not counted.
  EXPECT_EQ(FinishSegment("N3**"), "");
  EXPECT_EQ(X12Writer().SegmentCount, 17);
}

TEST_F(X12WriterTest, DiagnosticModeCountsTheSTAsOneAndSECountsItself) {
  X12Writer().DiagnosticMode = true;
  X12Writer().LoopLabel = " TRANSACTION SET HEADER  ";
  X12Writer().SegmentCount = 0;
  EXPECT_EQ(SegST(1, "837", "005010X222A1"), " TRANSACTION SET HEADER  ST*837*0001*005010X222A1~1\r\n");
  for (int i = 0; i < 23; ++i) SegLX(i + 1);
  X12Writer().LoopLabel = " TRANSACTION SET TRAILER  ";
  EXPECT_EQ(SegSE(1), " TRANSACTION SET TRAILER  SE*25*0001~25\r\n");
}

TEST_F(X12WriterTest, SegmentCountOverATransactionSetGivesSE01) {
  // A sequence with dropped segments in between: only written segments count.
  X12Writer().SegmentCount = 0;
  std::vector<std::string> written = {
      SegST(7, "837", "005010X222A1"),
      SegBHT("0019", "00", "CH", "00"),
      SegNM1("41", "2", "Clinic", "", "", "46", "S1", ""),
      SegN3("", ""),                      // dropped
      SegREF("", "X"),                    // dropped
      SegHL(1, 0, "20", "1"),
      SegAMT("EAF", Currency()),          // dropped
      SegN4("", "", "", ""),              // dropped
      SegCLMProf("A1", "100", "11", "1", "Y", "A", "Y", "Y", "", "", "", "", "", "", ""),
      SegLX(1),
  };
  const std::string se = SegSE(7);
  int nonEmpty = 0;
  for (const std::string& s : written) nonEmpty += s.empty() ? 0 : 1;
  EXPECT_EQ(nonEmpty, 6);
  EXPECT_EQ(se, "SE*7*0007~");
  EXPECT_EQ(X12Writer().SegmentCount, 7);
}

TEST_F(X12WriterTest, FormatElementStripsUppercasesAndCuts) {
  struct Case {
    const char* text;
    int width;
    const char* result;
  } cases[] = {
      {"o'brien*jr", 5, "O'BRI"},  // the "*" goes before the cut, the apostrophe stays
      {"short", 60, "SHORT"},
      {"  padded  ", 60, "  PADDED  "},  // no trimming here
      {"a:b~c\r\nd", 10, "ABCD"},
      {"abc", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatElement(c.text, c.width), c.result);
  }
}

TEST_F(X12WriterTest, FormatElementCutsWholeCharacters) {
  EXPECT_EQ(FormatElement("\xC3\xA9t\xC3\xA9", 2), "\xC3\xA9T");  // "été" -> "éT", never half a letter
}

TEST_F(X12WriterTest, FormatAmountTable) {
  struct Case {
    const char* value;
    bool zeroAsNought;
    bool keepSign;
    const char* result;
  } cases[] = {
      {"125", false, false, "125"},      {"125.5", false, false, "125.5"}, {"125.05", false, false, "125.05"},
      {"0.5", false, false, ".5"},       {"99.999", false, false, "100"},  {"0", true, false, "0"},
      {"0", false, false, ""},           {"-12.5", false, false, "12.5"},  {"0.004", true, false, ""},
      {"0.005", false, false, ".01"},    {"1234567.891", false, false, "1234567.89"},
      // amounts that keep their sign
      {"-12.5", false, true, "-12.5"},   {"-0.5", true, true, "-.5"},      {"-0.004", false, true, ""},
      {"0", true, true, "0"},            {"12.5", false, true, "12.5"},    {"-99.995", false, true, "-100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + (c.keepSign ? " signed" : ""));
    EXPECT_EQ(FormatAmount(Money(c.value), c.zeroAsNought, c.keepSign), c.result);
  }
}

TEST_F(X12WriterTest, QuantityFormats) {
  struct Case {
    double value;
    const char* units;       // SV104, SV205
    const char* adjustment;  // CAS04
  } cases[] = {
      {1.5, "1.5", "1.5"}, {0.25, ".25", ".25"}, {2, "2", "2"},          {0, "0", ""},
      {-3, "3", "-3"},     {1.23456, "1.235", "1.235"}, {0.1 + 0.2, ".3", ".3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FormatQuantity(c.value), c.units);
    EXPECT_EQ(FormatAdjustmentQuantity(c.value), c.adjustment);
  }
}

TEST_F(X12WriterTest, MOANumbersKeepTheirSignAndLeaveZeroEmpty) {
  EXPECT_EQ(FormatMOANumber(Money("12.345")), "12.35");
  EXPECT_EQ(FormatMOANumber(Money("-4.1")), "-4.1");
  EXPECT_EQ(FormatMOANumber(Currency()), "");
  EXPECT_EQ(FormatMOANumber(0.8), ".8");
}

TEST_F(X12WriterTest, ControlNumberFormats) {
  EXPECT_EQ(FormatSetControlNumber(1), "0001");
  EXPECT_EQ(FormatSetControlNumber(12345), "12345");
  EXPECT_EQ(FormatInterchangeControlNumber(42), "000000042");
  EXPECT_EQ(FormatInterchangeControlNumber(1234567890), "123456789");
  EXPECT_EQ(FormatX12Date(db::Date(2023, 1, 5)), "20230105");
  EXPECT_EQ(FormatX12Date(db::Date()), "");
  EXPECT_EQ(FormatX12Date(db::Date(2023, 2, 30)), "");
}

}  // namespace

namespace {

TEST(LoopLabels, HaveTheirExactWidths) {
  struct Case {
    const char* label;
    size_t length;
  } cases[] = {
      {kLabelTransactionSetHeader, 25}, {kLabelTransactionSetTrailer, 26}, {kLabel1000A, 14}, {kLabel1000B, 14},
      {kLabel2000A, 14}, {kLabel2000B, 14}, {kLabel2000C, 14}, {kLabel2010AA, 14}, {kLabel2010AB, 14},
      {kLabel2010BA, 14}, {kLabel2010BB, 14}, {kLabel2010CA, 14}, {kLabel2300, 12}, {kLabel2310A, 14},
      {kLabel2310B, 14}, {kLabel2310C, 14}, {kLabel2310D, 14}, {kLabel2310E, 14}, {kLabel2310F, 14},
      {kLabel2320, 13}, {kLabel2330A, 14}, {kLabel2330B, 14}, {kLabel2330D, 14}, {kLabel2400, 13},
      {kLabel2410, 13}, {kLabel2420B, 14}, {kLabel2420E, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(std::string(c.label).size(), c.length);
  }
}

}  // namespace
