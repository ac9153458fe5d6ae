/*
 * Checks db::Date and db::DateTime: reading US, ISO and compact text, writing it back through
 * patterns, calendar arithmetic, and the current day and time. Parsers return an optional that is
 * empty for a malformed text or a day that does not exist. Reading and writing are tested apart,
 * with dates built directly from numbers for most formatting checks. Only the last test depends on
 * a clock, which it fixes for the length of a block.
 */
#include <gtest/gtest.h>

#include "platform/os/Clock.h"
#include "platform/db/Date.h"

using db::Date;
using db::DateTime;

namespace {

TEST(Date, parsesUsIsoAndX12Forms) {
  EXPECT_EQ(Date::ParseUS("1/5/2024"), Date(2024, 1, 5));
  EXPECT_EQ(Date::ParseUS("12/31/1999"), Date(1999, 12, 31));
  EXPECT_EQ(Date::ParseUS("02/29/2024"), Date(2024, 2, 29));
  EXPECT_EQ(Date::ParseIso("2024-01-05"), Date(2024, 1, 5));
  // A time after the day is accepted and dropped, though other trailing text is refused.
  EXPECT_EQ(Date::ParseIso("2024-01-05 13:04:05"), Date(2024, 1, 5));
  EXPECT_EQ(Date::ParseYmd("20240105"), Date(2024, 1, 5));
  EXPECT_EQ(Date::Parse("1/5/2024"), Date::Parse("2024-01-05"));
}

TEST(Date, rejectsDaysThatDoNotExist) {
  // The US form takes one or two digits for month and day but needs a four-digit year, so 1/5/24
  // is refused rather than given a century.
  for (const char* bad : {"2/30/2024", "2/29/2023", "13/1/2024", "0/1/2024", "1/5/24", "1/5/2024x", "", "abc"}) {
    EXPECT_FALSE(Date::ParseUS(bad).has_value()) << bad;
  }
  for (const char* bad : {"2024-02-30", "2024-1-5", "20240105", "2024-01-05x"}) {
    EXPECT_FALSE(Date::ParseIso(bad).has_value()) << bad;
  }
  EXPECT_FALSE(Date::ParseYmd("20241301").has_value());
}

TEST(Date, formatsInTheSystemsPatterns) {
  const Date d(2024, 1, 5);
  EXPECT_EQ(d.Iso(), "2024-01-05");
  EXPECT_EQ(d.US(), "1/5/2024");
  EXPECT_EQ(d.Format("YYYYMMDD"), "20240105");
  EXPECT_EQ(d.Format("yyyymmdd"), "20240105");
  EXPECT_EQ(d.Format("mm/dd/yyyy"), "01/05/2024");
  EXPECT_EQ(d.Format("yymmdd"), "240105");
  EXPECT_EQ(d.Format("m/d/yy"), "1/5/24");
  EXPECT_EQ(d.Format("mmm d, yyyy"), "Jan 5, 2024");
  EXPECT_EQ(d.Format("dddd"), "Friday");
  // A default-constructed Date is the empty date and writes as empty text, not as some first day.
  EXPECT_EQ(Date().Format("yyyymmdd"), "");
  EXPECT_EQ(Date().Iso(), "");
}

TEST(Date, writesEachPartWithItsZerosWhateverItsDigits) {
  struct Case {
    Date date;
    const char* iso;
    const char* us;
    const char* mdy;  // "mm/dd/yyyy"
  };
  // Years below 1000 keep four digits even in the US form, where month and day go unpadded:
  // 3/9/0999.
  const Case cases[] = {
      {Date(2024, 1, 5), "2024-01-05", "1/5/2024", "01/05/2024"},
      {Date(1999, 12, 31), "1999-12-31", "12/31/1999", "12/31/1999"},
      {Date(2000, 10, 10), "2000-10-10", "10/10/2000", "10/10/2000"},
      {Date(999, 3, 9), "0999-03-09", "3/9/0999", "03/09/0999"},
      {Date(10, 11, 1), "0010-11-01", "11/1/0010", "11/01/0010"},
      {Date(1, 1, 1), "0001-01-01", "1/1/0001", "01/01/0001"},
      {Date(9999, 12, 31), "9999-12-31", "12/31/9999", "12/31/9999"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.date.Iso(), c.iso);
    EXPECT_EQ(c.date.US(), c.us);
    EXPECT_EQ(c.date.Format("mm/dd/yyyy"), c.mdy);
  }
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ((DateTime{Date(2024, 1, 5), 0, 0, 0}.Iso()), "2024-01-05 00:00:00");
  EXPECT_EQ((DateTime{Date(2024, 1, 5), 9, 5, 59}.Iso()), "2024-01-05 09:05:59");
}

TEST(Date, calendarArithmetic) {
  EXPECT_EQ(Date(2024, 12, 31).DayOfYear(), 366);
  EXPECT_EQ(Date(2023, 3, 1).DayOfYear(), 60);
  // Days of the week count from Sunday as 1, which makes Friday 6.
  EXPECT_EQ(Date(2024, 1, 5).DayOfWeek(), 6);  // Friday
  EXPECT_EQ(Date(2023, 12, 31).AddDays(1), Date(2024, 1, 1));
  EXPECT_EQ(Date(2024, 3, 1).AddDays(-1), Date(2024, 2, 29));
  // February has no 31st, so the day is held to the last one of the target month.
  EXPECT_EQ(Date(2024, 1, 31).AddMonths(1), Date(2024, 2, 29));
  EXPECT_EQ(Date(1970, 1, 1).ToDays(), 0);
  // Day 0 is 1970-01-01. The range runs from before year 1 up to 9999-12-31, which is day 2932896,
  // so negative counts must survive the round trip too.
  for (int64_t days : {-1000000, -1, 0, 1, 19727, 2932896}) EXPECT_EQ(Date::FromDays(days).ToDays(), days);
  EXPECT_LT(Date(2024, 1, 5), Date(2024, 1, 6));
}

TEST(DateTime, parsesAndFormatsTimes) {
  auto dt = DateTime::ParseUS("1/5/2024 1:04:05 PM");
  ASSERT_TRUE(dt);
  EXPECT_EQ(dt->Iso(), "2024-01-05 13:04:05");
  EXPECT_EQ(dt->US(), "1/5/2024 1:04:05 PM");
  EXPECT_EQ(DateTime::ParseUS("1/5/2024 12:00 AM")->hour, 0);
  EXPECT_EQ(DateTime::ParseIso("2024-01-05T08:09:10")->Iso(), "2024-01-05 08:09:10");
  EXPECT_FALSE(DateTime::ParseIso("2024-01-05 25:00:00"));
  EXPECT_EQ(dt->Format("hhnn"), "1304");
  // After hh, mm means minutes (04); in a date pattern it means the month (01). The nn form means
  // minutes.
  EXPECT_EQ(dt->Format("hh:mm"), "13:04");
  EXPECT_EQ(dt->Format("yyyymmdd"), "20240105");
  // At midnight the US form leaves the time out, unlike Iso, which writes 00:00:00.
  EXPECT_EQ((DateTime{Date(2024, 1, 5), 0, 0, 0}.US()), "1/5/2024");
}

TEST(DateTime, todayAndNowFollowTheSystemClock) {
  {
    // Lives only to the end of the block, so the check after it can give no more than a lower
    // bound for the year.
    os::FixedClock clock({2024, 2, 29, 9, 30, 0});
    EXPECT_EQ(Date::Today(), Date(2024, 2, 29));
    EXPECT_EQ(DateTime::Now().hour, 9);
  }
  EXPECT_GT(Date::Today().year, 2020);
}

}  // namespace
