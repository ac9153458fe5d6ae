// Reading directory listings into items, and which remote names may become local file names.
#include <gtest/gtest.h>

#include "platform/net/Ftp.h"

namespace {

struct ListCase {
  const char* line;
  bool item;
  const char* name;
  int type;
  long long size;
};

class ListLine : public testing::TestWithParam<ListCase> {};

TEST_P(ListLine, readsNameKindAndSize) {
  const ListCase& c = GetParam();
  net::DirItem item;
  ASSERT_EQ(net::ParseListLine(c.line, item), c.item) << c.line;
  if (!c.item) return;
  EXPECT_EQ(item.Name, c.name);
  EXPECT_EQ(item.Type, c.type);
  EXPECT_EQ(item.Size, c.size);
}

INSTANTIATE_TEST_SUITE_P(
    UnixAndWindowsListings, ListLine,
    testing::Values(
        ListCase{"drwxr-xr-x   2 clerk    clerk        4096 Mar  3 10:15 INBOUND", true, "INBOUND", net::kItemFolder, 4096},
        ListCase{"-rw-r--r--   1 clerk    clerk       12345 Dec 31  2025 report.999", true, "report.999", net::kItemFile,
                 12345},
        // Blanks inside and at the end of a name belong to it.
        ListCase{"-rw-r--r--   1 clerk    clerk          10 Mar  3 10:15 two  blanks here.txt ", true,
                 "two  blanks here.txt ", net::kItemFile, 10},
        ListCase{"-rw-r--r--   1 clerk    clerk          10 Mar  3 10:15 Überweisung März.835", true,
                 "Überweisung März.835", net::kItemFile, 10},
        // A size too large for any file: the line is not read (and nothing is thrown).
        ListCase{"-rw-r--r-- 1 u g 99999999999999999999999 Jan 01 00:00 huge.999", false, "", 0, 0},
        ListCase{"01-01-24  12:00AM  99999999999999999999999 huge.999", false, "", 0, 0},
        ListCase{"-rw-r--r-- 1 u g 9223372036854775807 Jan 01 00:00 largest.999", true, "largest.999",
                 net::kItemFile, 9223372036854775807LL},
        // Servers that leave out the group.
        ListCase{"-rw-r--r-- 1 clerk 77 Jan 1 2024 nogroup.txt", true, "nogroup.txt", net::kItemFile, 77},
        // A name that looks like a date part.
        ListCase{"-rw-r--r--   1 u g 5 Mar  3 10:15 Mar 4 12:00 x", true, "Mar 4 12:00 x", net::kItemFile, 5},
        // A symbolic link is listed under its own name.
        ListCase{"lrwxrwxrwx   1 u g 9 Mar  3 10:15 latest -> reports/a.txt", true, "latest", net::kItemFile, 9},
        ListCase{"-rw-r--r--   1 u g 5 Mar  3 10:15 line.txt\r", true, "line.txt", net::kItemFile, 5},
        ListCase{"12-01-25  10:22AM       <DIR>          Claims In", true, "Claims In", net::kItemFolder, -1},
        ListCase{"03-15-2024  04:05PM                 2048 ERA 0315.835", true, "ERA 0315.835", net::kItemFile, 2048},
        ListCase{"03-15-24  04:05 PM                 7 spaced.txt", true, "spaced.txt", net::kItemFile, 7},
        ListCase{"total 24", false, "", 0, 0},
        ListCase{"", false, "", 0, 0},
        ListCase{"-rw-r--r--   1 u g 5 Mar  3 10:15", false, "", 0, 0},
        ListCase{"garbage line without fields", false, "", 0, 0},
        ListCase{"03-15-24  04:05PM  <JUNK>  x", false, "", 0, 0}));

TEST(PlainBaseName, refusesEveryNameThatCouldLeaveItsFolder) {
  const std::pair<const char*, bool> cases[] = {
      {"report.999", true},    {"two words.txt", true}, {"Überweisung.835", true}, {".hidden", true},
      {"..x", true},           {"", false},             {".", false},              {"..", false},
      {"a/b", false},          {"a\\b", false},         {"C:x", false},            {"c:", false},
      {"bad\rname", false},    {"bad\nname", false},    {"tab\tname", false},
      {"del\x7fname", false},  {"/abs", false},         {"1:x", true},
  };
  for (const auto& [name, plain] : cases) EXPECT_EQ(net::IsPlainBaseName(name), plain) << name;
  EXPECT_FALSE(net::IsPlainBaseName(std::string("nul\0x", 5)));
}

}  // namespace
