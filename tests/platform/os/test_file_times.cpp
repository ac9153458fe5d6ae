// A file's modification time read and set, and the names of a folder that differ from a
// file's name only in letter case.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fixtures/ScopedEnv.h"
#include "fixtures/TempDir.h"
#include "platform/os/Files.h"

using fixtures::TempDir;

namespace {

// The time zone of local times while it lives; the previous one afterwards.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) : env_("TZ", std::string(zone)) { tzset(); }

 private:
  struct Reset {
    ~Reset() { tzset(); }
  } reset_;  // destroyed after env_ has restored TZ
  ScopedEnv env_;
};

}  // namespace

TEST(FileTimes, aTimeSetIsReadBackToTheNanosecond) {
  TempDir tmp;
  const std::string file = tmp.write("a.txt", "x");
  const os::FileTime set{1700000000, 123456789};
  ASSERT_TRUE(os::SetFileModified(file, set));
  os::FileTime read;
  ASSERT_TRUE(os::GetFileModified(file, read));
  EXPECT_EQ(read, set);

  // A rewrite through a temporary file gives a new time; setting it back restores it.
  os::WriteFileAtomic(file, "y");
  ASSERT_TRUE(os::GetFileModified(file, read));
  EXPECT_NE(read, set);
  ASSERT_TRUE(os::SetFileModified(file, set));
  ASSERT_TRUE(os::GetFileModified(file, read));
  EXPECT_EQ(read, set);
}

TEST(FileTimes, aMissingFileHasNoTimeAndTakesNone) {
  TempDir tmp;
  os::FileTime time{5, 6};
  EXPECT_FALSE(os::GetFileModified(tmp.file("none"), time));
  EXPECT_EQ(time, (os::FileTime{5, 6}));
  EXPECT_FALSE(os::SetFileModified(tmp.file("none"), time));
  EXPECT_NE(os::LastFileError().find("none"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(tmp.file("none")));
  EXPECT_FALSE(os::GetFileModified("", time));
}

TEST(FileTimes, theLocalTimeFollowsTheTimeZone) {
  {
    ScopedTimeZone chicago("CST6");  // six hours behind UTC, without zone files
    // 2024-03-01 05:30:00 UTC is 23:30 of the day before six hours behind UTC.
    const os::LocalTime local = os::ToLocalTime({1709271000, 250000000});
    EXPECT_EQ(local, (os::LocalTime{2024, 2, 29, 23, 30, 0, 250}));
  }
  ScopedTimeZone utc("UTC0");
  EXPECT_EQ(os::ToLocalTime({1709271000, 0}), (os::LocalTime{2024, 3, 1, 5, 30, 0, 0}));
}

TEST(OtherCaseNames, findsOnlyTheOtherSpellingsOfTheName) {
  TempDir tmp;
  tmp.write("report.txt", "1");
  tmp.write("REPORT.TXT", "2");
  tmp.write("Report.Txt", "3");
  tmp.write("report.txt.bak", "4");
  std::vector<std::string> names = os::OtherCaseNames(tmp.file("report.txt"));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"REPORT.TXT", "Report.Txt"}));

  tmp.write("alone.txt", "5");
  EXPECT_TRUE(os::OtherCaseNames(tmp.file("alone.txt")).empty());
  // A name not on disk: every spelling of it is another one.
  EXPECT_EQ(os::OtherCaseNames(tmp.file("ALONE.TXT")), std::vector<std::string>{"alone.txt"});
  EXPECT_TRUE(os::OtherCaseNames(tmp.file("missing-folder/x")).empty());
}
