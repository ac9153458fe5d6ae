/*
 * Checks the db::Currency value type, which counts ten-thousandths in a 64-bit integer, through
 * its text reader, arithmetic, rounding and formatting. Most cases go from text through Parse to a
 * value and compare its ticks, another value or its written text. Digits beyond the fourth decimal
 * are already rounded by Parse, so RoundTo and Format work on what is left. The tests share no
 * state beyond the small helper that turns text into a value.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <stdexcept>

#include "platform/db/Currency.h"

using db::Currency;

namespace {

// The value() call throws on text that Parse refuses, so a bad literal fails its test instead of
// passing as zero.
Currency C(const char* text) { return Currency::Parse(text).value(); }

TEST(Currency, parsesDecimalTextExactly) {
  struct Case {
    const char* text;
    // Ten-thousandths of a unit, so 12.34 is 123400. The fifth decimal rounds half away from zero:
    // 0.00005 gives 1 and -0.00015 gives -2, but 0.000049 gives 0.
    int64_t ticks;
  } cases[] = {
      {"12.34", 123400},  {"-0.5", -5000},     {".5", 5000},      {"+3", 30000},        {" 7.25 ", 72500},
      {"1.5e2", 1500000}, {"0.00005", 1},      {"-0.00005", -1},  {"0.000049", 0},      {"0", 0},
      {"10.0", 100000},   {"9.99999999999983", 100000},            {"1.0e-05", 0},      {"2.5e-05", 0},
      {"5.0e-05", 1},     {"922337203685477", 9223372036854770000},
      // The digit that rounds after the point, behind leading zeros or moved by an exponent.
      {"00012.345650", 123457}, {"1234.56789e-2", 123457}, {"0.0009999e1", 100}, {"-000.00015", -2},
  };
  for (const Case& c : cases) {
    auto v = Currency::Parse(c.text);
    // Stops the test here on a refused text, because the next line reads through the optional.
    ASSERT_TRUE(v.has_value()) << c.text;
    EXPECT_EQ(v->Ticks(), c.ticks) << c.text;
  }
}

TEST(Currency, rejectsJunkInsteadOfGuessing) {
  for (const char* junk : {"", " ", "abc", "1,234.50", "$5", "1.2.3", "1e", "-", ".", "12a", "--1", "99999999999999999999"}) {
    EXPECT_FALSE(Currency::Parse(junk).has_value()) << junk;
  }
  // ParseOr0 turns refused text into zero, so a caller that must tell junk from a real 0 needs
  // Parse.
  EXPECT_EQ(Currency::ParseOr0("junk"), Currency());
}

TEST(Currency, roundingAtTheEdgeOfTheRangeIsAnErrorNotAWrappedNumber) {
  // The largest amounts the text reader takes: 922,337,203,685,477.5799 either way.
  const Currency top = C("922337203685477.5799");
  const Currency bottom = C("-922337203685477.5799");
  // The ticks end in 5799 and round up to 5800, which still fits under the int64_t maximum ending
  // in 5807.
  EXPECT_EQ(top.RoundTo(2).Ticks(), 9223372036854775800);
  EXPECT_EQ(C("922337203685477.4999").RoundTo(0), C("922337203685477"));
  EXPECT_EQ(bottom.RoundTo(3).Ticks(), -9223372036854775800);
  for (const Currency& edge : {top, bottom}) {
    try {
      (void)edge.RoundTo(0);
      FAIL() << edge.ToString() << " rounded to a whole number";
    } catch (const std::overflow_error& e) {
      EXPECT_NE(std::string(e.what()).find("beyond the range of a currency value"), std::string::npos) << e.what();
    }
  }
  // The lowest tick count ends in 5808. Four decimals leave it alone and two bring it nearer zero,
  // to 5800, but three would need 5810, which int64_t cannot hold.
  EXPECT_EQ(Currency::FromTicks(std::numeric_limits<int64_t>::min()).RoundTo(4).Ticks(),
            std::numeric_limits<int64_t>::min());
  EXPECT_EQ(Currency::FromTicks(std::numeric_limits<int64_t>::min()).RoundTo(2).Ticks(), -9223372036854775800);
  EXPECT_THROW((void)Currency::FromTicks(std::numeric_limits<int64_t>::min()).RoundTo(3), std::overflow_error);
}

TEST(Currency, addsAThousandCentsToExactlyTenDollars) {
  Currency sum;
  // One cent is exactly 100 ticks, so a thousand of them make 100000 with no drift; a binary
  // floating-point sum could not promise that.
  for (int i = 0; i < 1000; ++i) sum += C("0.01");
  EXPECT_EQ(sum, C("10.00"));
  EXPECT_EQ(sum.ToString(), "10");
}

TEST(Currency, arithmeticAndComparison) {
  EXPECT_EQ(C("12.34") + C("0.66"), C("13"));
  EXPECT_EQ(C("1") - C("1.25"), C("-0.25"));
  EXPECT_EQ(-C("2.5"), C("-2.5"));
  EXPECT_EQ(C("2.5") * 3, C("7.5"));
  EXPECT_LT(C("-1"), C("0.0001"));
  EXPECT_EQ(C("-3.5").Abs(), C("3.5"));
  EXPECT_TRUE(C("0.0000").IsZero());
  EXPECT_EQ(Currency::FromCents(1234), C("12.34"));
  EXPECT_EQ(Currency::FromTicks(5).ToString(), "0.0005");
}

TEST(Currency, roundsHalfAwayFromZero) {
  struct Case {
    const char* value;
    int decimals;
    const char* expected;
  } cases[] = {
      {"2.345", 2, "2.35"}, {"-2.345", 2, "-2.35"}, {"2.344", 2, "2.34"}, {"0.5", 0, "1"},
      {"-0.5", 0, "-1"},    {"1.4999", 0, "1"},     {"7.0051", 2, "7.01"}, {"1.23456", 4, "1.2346"},
  };
  // Halves move away from zero on both sides, so -2.345 becomes -2.35. The value 1.23456 is
  // already 1.2346 when RoundTo(4) sees it.
  for (const Case& c : cases) EXPECT_EQ(C(c.value).RoundTo(c.decimals), C(c.expected)) << c.value << " to " << c.decimals;
}

TEST(Currency, toStringIsTheShortestDecimal) {
  EXPECT_EQ(C("12.50").ToString(), "12.5");
  EXPECT_EQ(C("0").ToString(), "0");
  EXPECT_EQ(C("-3.25").ToString(), "-3.25");
  EXPECT_EQ(C("-0.0001").ToString(), "-0.0001");
  EXPECT_EQ(C("100").ToString(), "100");
}

// Sections are split by semicolons: positive, negative, zero. A negative section of its own writes
// no minus sign (-2 gives 2), while an empty one falls back to the first section with the sign.
// The section and sign follow the rounded amount, so 0.0004 under three decimals takes the zero
// section and -0.001 under 0.00 loses its minus.
TEST(Currency, formatsLikeFormatFloat) {
  struct Case {
    const char* value;
    const char* fmt;
    const char* expected;
  } cases[] = {
      {"1234", "0", "1234"},
      {"1234", "0.00", "1234.00"},
      {"1234", "#.##", "1234"},
      {"1234.5", "#.##", "1234.5"},
      {"0.5", "#.##", ".5"},
      {"0", "#.##", ""},
      {"-0.5", "#.##", "-.5"},
      {"0.5", "0.00", "0.50"},
      {"1234", "#,##0.00", "1,234.00"},
      {"-1234", "#,##0.00", "-1,234.00"},
      {"0.5", "#,##0.00", "0.50"},
      {"1234567.891", "$#,##0.00", "$1,234,567.89"},
      {"1000000", "#,##0", "1,000,000"},
      {"100", "#,##0", "100"},
      {"-1234", "#,##0.00;(#,##0.00)", "(1,234.00)"},
      {"0", "#,##0.00;;Zero", "Zero"},
      {"-1", "#,##0.00;;Zero", "-1.00"},
      {"2.345", "0.00", "2.35"},
      {"-2.345", "0.00", "-2.35"},
      {"-0.001", "0.00", "0.00"},
      {"5", "000", "005"},
      {"1234", "'Total: '0", "Total: 1234"},
      {"12", "\"$\"0.00", "$12.00"},
      {"1.5", "#.###;#.###;0", "1.5"},
      {"12", "#.###;#.###;0", "12"},
      {"0", "#.###;#.###;0", "0"},
      {"-2", "#.###;#.###;0", "2"},
      {"0.0004", "#.###;#.###;0", "0"},
      {"1.23456", "0.0000", "1.2346"},
      {"123.456", "", "123.456"},
  };
  for (const Case& c : cases) EXPECT_EQ(C(c.value).Format(c.fmt), c.expected) << c.value << " with \"" << c.fmt << "\"";
}

// A format read once is known by its text: another format in the same place is read anew.
TEST(Currency, aFormatIsKnownByItsTextNotByWhereItLies) {
  // One buffer holds every format here, so the address stays the same while the text changes. A
  // lookup by pointer would write 1234.56 with the old 0.00.
  char fmt[16] = "0.00";
  EXPECT_EQ(C("2.5").Format(fmt), "2.50");
  std::strcpy(fmt, "#,##0.0");
  EXPECT_EQ(C("1234.56").Format(fmt), "1,234.6");
  std::strcpy(fmt, "0.00");
  EXPECT_EQ(C("-2.5").Format(fmt), "-2.50");
}

}  // namespace
