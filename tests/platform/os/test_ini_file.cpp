#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "fixtures/TempDir.h"
#include "platform/os/IniFile.h"

using fixtures::ReadAll;
using fixtures::TempDir;
using os::IniFile;

TEST(IniFile, missingFileGivesTheDefaults) {
  TempDir tmp;
  IniFile ini(tmp.file("none.ini"));
  EXPECT_EQ(ini.ReadString("Main", "Name", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadInteger("Main", "Count", 42), 42);
  EXPECT_TRUE(ini.ReadBool("Main", "Flag", true));
  EXPECT_FALSE(ini.SectionExists("Main"));
  EXPECT_FALSE(ini.ValueExists("Main", "Name"));
  EXPECT_TRUE(ini.ReadSection("Main").empty());
  EXPECT_FALSE(std::filesystem::exists(tmp.file("none.ini")));
}

TEST(IniFile, sectionsAndKeysMatchWithoutCaseAndKeepTheFirstSpelling) {
  TempDir tmp;
  IniFile ini(tmp.file("s.ini"));
  ini.WriteString("frmSetup", "edtPath", "one");
  ini.WriteString("FRMSETUP", "EDTPATH", "two");
  EXPECT_EQ(ini.ReadString("frmsetup", "edtpath", ""), "two");
  EXPECT_EQ(ReadAll(tmp.file("s.ini")), "[frmSetup]\nedtPath=two\n");
}

TEST(IniFile, presentEmptyValueIsNotTheDefault) {
  TempDir tmp;
  IniFile ini(tmp.write("s.ini", "[A]\nKey=\n"));
  EXPECT_EQ(ini.ReadString("A", "Key", "dflt"), "");
  EXPECT_TRUE(ini.ValueExists("A", "Key"));
}

TEST(IniFile, booleansAreWrittenAsOneAndZero) {
  TempDir tmp;
  IniFile ini(tmp.file("s.ini"));
  ini.WriteBool("A", "On", true);
  ini.WriteBool("A", "Off", false);
  EXPECT_EQ(ReadAll(tmp.file("s.ini")), "[A]\nOn=1\nOff=0\n");
  EXPECT_TRUE(ini.ReadBool("A", "On", false));
  EXPECT_FALSE(ini.ReadBool("A", "Off", true));
}

TEST(IniFile, readBoolAcceptsWhatOtherWritersWrite) {
  struct Case {
    const char* text;
    bool def;
    bool expected;
  };
  const Case cases[] = {
      {"1", false, true},     {"0", true, false}, {"true", false, true}, {"True", false, true},
      {"FALSE", true, false}, {"2", false, true}, {"-1", false, true},   {"yes", false, false},
      {"yes", true, true},    {"", true, true},   {"", false, false},
  };
  TempDir tmp;
  for (const auto& c : cases) {
    IniFile ini(tmp.write("b.ini", std::string("[A]\nFlag=") + c.text + "\n"));
    EXPECT_EQ(ini.ReadBool("A", "Flag", c.def), c.expected) << "text '" << c.text << "'";
  }
}

TEST(IniFile, readIntegerParsesWholeNumbersElseDefault) {
  struct Case {
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"12", 12},  {" -7 ", -7},  {"+3", 3}, {"0x1F", 31},        {"$10", 16},
      {"abc", -1}, {"12abc", -1}, {"", -1},  {"99999999999", -1}, {"1.5", -1},
      // One sign at most: a second one is no number, also where it would overflow.
      {"--5", -1}, {"+-5", -1}, {"-+5", -1}, {"--9223372036854775808", -1}, {"-0x-5", -1}, {"$-5", -1},
      {"-2147483648", -2147483647 - 1}, {"-2147483649", -1}, {"2147483647", 2147483647}, {"-0x10", -16},
  };
  TempDir tmp;
  for (const auto& c : cases) {
    IniFile ini(tmp.write("i.ini", std::string("[A]\nN=") + c.text + "\n"));
    EXPECT_EQ(ini.ReadInteger("A", "N", -1), c.expected) << "text '" << c.text << "'";
  }
}

TEST(IniFile, rewriteKeepsCommentsBlankLinesAndOtherSections) {
  TempDir tmp;
  std::string path = tmp.write("s.ini",
                               "; workstation settings\n"
                               "[First]\n"
                               "# a comment\n"
                               "Alpha=1\n"
                               "not a key line\n"
                               "\n"
                               "[Second]\n"
                               "Beta = spaced \n"
                               "\n");
  IniFile ini(path);
  ini.WriteString("First", "Alpha", "2");
  ini.WriteString("First", "Gamma", "3");
  ini.WriteString("Third", "Delta", "4");
  EXPECT_EQ(ReadAll(path),
            "; workstation settings\n"
            "[First]\n"
            "# a comment\n"
            "Alpha=2\n"
            "Gamma=3\n"
            "not a key line\n"
            "\n"
            "[Second]\n"
            "Beta = spaced \n"
            "\n"
            "[Third]\n"
            "Delta=4\n");
  EXPECT_EQ(ini.ReadString("Second", "Beta", ""), "spaced");
}

TEST(IniFile, keysMayBePathsAndValuesMayHoldEqualSigns) {
  TempDir tmp;
  IniFile ini(tmp.file("r.ini"));
  const std::string keys[] = {"C:\\MEDIDATA\\MWDDF.ADD", "/home/clerk/data/MWDDF.ADD", "a.b:c"};
  for (const auto& k : keys) ini.WriteString("Software\\Medisoft\\EMC Receiver", k, "x=y=z");
  IniFile again(tmp.file("r.ini"));
  for (const auto& k : keys)
    EXPECT_EQ(again.ReadString("software\\medisoft\\emc receiver", k, ""), "x=y=z") << k;
}

TEST(IniFile, valuesRoundTripExactly) {
  const std::string values[] = {" leading",  "trailing ", "\"quoted\"",    "\"",
                                "a \"b\" c", "\t",        "#not a comment"};
  TempDir tmp;
  IniFile ini(tmp.file("v.ini"));
  for (const auto& v : values) {
    ini.WriteString("A", "V", v);
    EXPECT_EQ(IniFile(tmp.file("v.ini")).ReadString("A", "V", "?"), v);
  }
}

TEST(IniFile, valuesOfOtherWritersAreTrimmedAndUnquoted) {
  TempDir tmp;
  IniFile ini(tmp.write("v.ini", "[A]\nX =  value  \nY=\"quoted\"\n"));
  EXPECT_EQ(ini.ReadString("A", "X", ""), "value");
  EXPECT_EQ(ini.ReadString("A", "Y", ""), "quoted");
}

TEST(IniFile, refusesWhatAnIniFileCannotHold) {
  TempDir tmp;
  IniFile ini(tmp.file("bad.ini"));
  EXPECT_THROW(ini.WriteString("A", "Memo", "line1\nline2"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("A", "K=1", "v"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("A", "", "v"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("A", ";K", "v"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("A]B", "K", "v"), std::invalid_argument);
  EXPECT_FALSE(std::filesystem::exists(tmp.file("bad.ini")));
}

TEST(IniFile, eraseSectionAndDeleteKeyRemoveOnlyTheirLines) {
  TempDir tmp;
  std::string path = tmp.write("s.ini", "[A]\nK1=1\nK2=2\n\n[B]\nK1=b\n\n[C]\nK=c\n");
  IniFile ini(path);
  ini.EraseSection("b");
  ini.DeleteKey("A", "k1");
  EXPECT_EQ(ReadAll(path), "[A]\nK2=2\n\n[C]\nK=c\n");
  EXPECT_FALSE(ini.SectionExists("B"));
  EXPECT_FALSE(ini.ValueExists("A", "K1"));
  EXPECT_TRUE(ini.ValueExists("A", "K2"));
}

TEST(IniFile, erasingOrDeletingWhatIsMissingDoesNotTouchTheFile) {
  TempDir tmp;
  std::string path = tmp.write("s.ini", "[A]\r\nK=1\r\n");
  struct stat before {};
  ::stat(path.c_str(), &before);
  IniFile ini(path);
  ini.EraseSection("Z");
  ini.DeleteKey("A", "Missing");
  struct stat after {};
  ::stat(path.c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST(IniFile, listsKeyAndSectionNamesInFileOrder) {
  TempDir tmp;
  IniFile ini(tmp.write("s.ini", "[Z]\nb=1\na=2\nB=3\n[y]\nk=1\n[z]\nc=1\n"));
  EXPECT_EQ(ini.ReadSection("z"), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Z", "y"}));
}

TEST(IniFile, windowsLineEndsStayWindowsLineEnds) {
  TempDir tmp;
  std::string path = tmp.write("s.ini", "[A]\r\nK=1\r\n");
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("A", "K", ""), "1");
  ini.WriteString("A", "L", "2");
  EXPECT_EQ(ReadAll(path), "[A]\r\nK=1\r\nL=2\r\n");
}

TEST(IniFile, aChangeByAnotherWriterIsSeenAndNotOverwritten) {
  TempDir tmp;
  std::string path = tmp.file("shared.ini");
  IniFile first(path), second(path);
  first.WriteString("A", "One", "1");
  EXPECT_EQ(second.ReadString("A", "One", ""), "1");
  second.WriteString("A", "Two", "2");
  first.WriteString("A", "Three", "3");  // first must not write back its older copy
  EXPECT_EQ(ReadAll(path), "[A]\nOne=1\nTwo=2\nThree=3\n");
}

TEST(IniFile, writesReplaceTheFileWholeAndLeaveNoTemporaryFiles) {
  TempDir tmp;
  std::string path = tmp.write("s.ini", "[A]\nK=1\n");
  ::chmod(path.c_str(), 0640);
  IniFile ini(path);
  ini.WriteString("A", "K", "2");
  struct stat st {};
  ::stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(tmp.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(IniFile, aWriteThatCannotBeMadeRaisesAndCreatesNothing) {
  TempDir tmp;
  IniFile ini(tmp.file("no/such/folder/s.ini"));
  EXPECT_THROW(ini.WriteString("A", "K", "v"), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(tmp.file("no")));
}
