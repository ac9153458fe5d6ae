// The update check: the update list, the comparison with the running program, the updater
// downloads and the updater's start, against an update server on 127.0.0.1.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "ProgramSetupFixture.h"
#include "fixtures/HttpTestServer.h"
#include "platform/net/Http.h"
#include "shell/ProgressWindow.h"
#include "shell/SelfUpdate.h"

namespace fs = std::filesystem;
using fixtures::ReadAll;

namespace {

// The running program's compiled-in version.
struct Version {
  int major = 0, minor = 0, release = 0, build = 0;
};
Version ProgramVersion() {
  Version v;
  if (std::sscanf(QUORVANE_VERSION, "%d.%d.%d.%d", &v.major, &v.minor, &v.release, &v.build) < 3)
    throw std::logic_error("unexpected program version " QUORVANE_VERSION);
  return v;
}

std::string Entry(const std::string& name, int major, int minor, int release, int build, long size = 0) {
  return "FILE;" + name + ";description;" + std::to_string(major) + ";" + std::to_string(minor) + ";" +
         std::to_string(release) + ";" + std::to_string(build) + ";" + std::to_string(size) +
         ";/updates5/\r\n";
}

// An updater stand-in: records its arguments, one a line, in <itself>.args, which appears whole
// (written aside, then renamed).
constexpr const char* kStandIn = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.args\"\n";

class SelfUpdateTest : public ProgramSetupTest {
 protected:
  SelfUpdateTest() {
    frmSetup = window.get();
    frmProgress = &progress;
    gUpdatePort = server.Port();
  }
  ~SelfUpdateTest() override {
    frmSetup = nullptr;
    frmProgress = nullptr;
  }

  void ServeList(const std::string& text) { site.write("updates5/updates5.txt", text); }
  // A list whose entry for the program is newer by one release.
  void ServeNewerProgram() {
    const Version v = ProgramVersion();
    ServeList(Entry("PAVRIN", v.major, v.minor, v.release + 1, 0));
  }
  std::string Updater(const std::string& name) {
    const std::string path = program.write(name, kStandIn);
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  // The arguments the stand-in at path was started with; empty when it was not started.
  static std::string ArgumentsOf(const std::string& path) {
    for (int i = 0; i < 500 && !fs::exists(path + ".args"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(path + ".args") ? ReadAll(path + ".args") : "";
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const auto& r : server.Requests()) paths.push_back(r.path);
    return paths;
  }

  TfrmProgress progress;
  fixtures::TempDir site;
  fixtures::HttpTestServer server{site.path().string()};
};

}  // namespace

TEST(UpdateList, splitFieldsKeepsEmptyInnerFieldsOnlyWhenAskedAndNeverAnEmptyLastOne) {
  struct Case {
    const char* text;
    bool keepEmpty;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"a;;b;", true, {"a", "", "b"}}, {"a;;b;", false, {"a", "b"}}, {";a", true, {"", "a"}}, {"", true, {}},
      {"abc", false, {"abc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> list{"left over"};
    SplitFields(c.text, ';', list, c.keepEmpty);
    EXPECT_EQ(list, c.fields);
  }
}

TEST(UpdateList, readsRecordsInOrderPassingOverLinesThatAreNoRecords) {
  const std::string text =
      "FILE;PAVRIN;The program;2;1; 7 ;x;1234;/updates5/\r\n"
      "\r\n"
      "FILE;SHORT;only;eight;fields;1;2;3\n"
      "FILE;TRAILING;an empty last field is not kept;1;0;0;0;0;\n"
      "NOTE;;;;;;;;x\n"
      "FILE;UPDATEME4.EXE;updater;;3.5;1;9;-1;loc";
  TUpdateFile list("no such file", text);
  ASSERT_EQ(list.Count(), 3);
  const TUpdateRecord& first = list.GetRecord(0);
  EXPECT_EQ(first.pRecData, "FILE;PAVRIN;The program;2;1; 7 ;x;1234;/updates5/");
  EXPECT_EQ(first.pfilename, "PAVRIN");
  EXPECT_EQ(first.pdescription, "The program");
  EXPECT_EQ(first.VersionText(), "2.1.7.0");  // a field that is no whole number counts 0
  EXPECT_EQ(first.pSize, 1234);
  EXPECT_EQ(first.pLocation, "/updates5/");
  EXPECT_EQ(list.FileToUpdate(1).pLineType, "NOTE");
  const TUpdateRecord& last = list.GetRecord(2);
  EXPECT_EQ(last.VersionText(), "0.0.1.9");
  EXPECT_EQ(last.pSize, -1);
  for (int outside : {-1, 3}) {
    try {
      list.GetRecord(outside);
      ADD_FAILURE() << outside;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "Getkey index out of range");
    }
  }
  EXPECT_THROW(TUpdateRecord("FILE;A;b;1;2;3;4;5;"), std::invalid_argument);
  EXPECT_THROW(TUpdateRecord(""), std::invalid_argument);
}

// The program's entry against the running program's version: the first entry whose name is the
// program's file name decides, and the build number does not count.
TEST_F(SelfUpdateTest, theFirstMatchingEntryDecidesWhetherTheProgramIsOutdated) {
  const Version v = ProgramVersion();
  struct Case {
    const char* name;
    std::string list;
    bool newer;
    std::string shownVersion;  // EDIVersion afterwards
  };
  const Case cases[] = {
      {"newer major", Entry("PAVRIN", v.major + 1, 0, 0, 0), true, std::to_string(v.major + 1) + ".0.0.0"},
      {"newer minor", Entry("PAVRIN", v.major, v.minor + 1, 0, 0), true, ""},
      {"newer release", Entry("PAVRIN", v.major, v.minor, v.release + 1, 0), true, ""},
      {"newer build only", Entry("PAVRIN", v.major, v.minor, v.release, v.build + 5), false, ""},
      {"older", Entry("PAVRIN", v.major - 1, 9, 9, 9), false, ""},
      {"first entry older, later newer",
       Entry("PAVRIN", v.major, v.minor, v.release, 0) + Entry("PAVRIN", v.major + 1, 0, 0, 0), false,
       std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.release) + ".0"},
      // An entry names one file by its whole name, not every file whose name holds it.
      {"name part", Entry("AVRI", v.major + 1, 0, 0, 0), false, ""},
      {"one letter", Entry("N", v.major + 1, 0, 0, 0), false, ""},
      {"name part first, then the program's",
       Entry("PAVRI", v.major + 1, 0, 0, 0) + Entry("PAVRIN", v.major, v.minor, v.release, 0), false, ""},
      {"other file only", Entry("PAVRIN2", v.major + 1, 0, 0, 0), false, ""},
      {"not a file entry", "DATA;PAVRIN;x;99;0;0;0;0;x\r\n", false, ""},
      {"no file name", Entry("", v.major + 1, 0, 0, 0) + Entry("PAVRIN", v.major, v.minor, v.release, 0),
       false, ""},
      {"malformed lines first", "\r\nFILE;PAVRIN;x;99\r\n" + Entry("PAVRIN", v.major + 1, 0, 0, 0), true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServeList(c.list);
    EDIVersion.clear();
    EXPECT_EQ(UpdateAvailable(""), c.newer);
    if (!c.shownVersion.empty()) {
      EXPECT_EQ(EDIVersion, c.shownVersion);
    }
  }
  EXPECT_TRUE(answers.AllShown().empty());
  // The list is fetched each time into the program folder.
  EXPECT_EQ(server.Requests().back().path, "/updates5/updates5.txt");
  EXPECT_TRUE(fs::exists(program.file("updates5.txt")));
}

TEST_F(SelfUpdateTest, aFileThatIsNotThereIsNamedAndFetchesNothing) {
  EXPECT_FALSE(UpdateAvailable(program.file("UPDATEME4.EXE")));
  EXPECT_EQ(answers.Texts(),
            std::vector<std::string>{"Could not find the file specified. " + program.file("UPDATEME4.EXE")});
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(SelfUpdateTest, anUpToDateProgramSaysSoOnlyWhenNotQuiet) {
  const Version v = ProgramVersion();
  ServeList(Entry("PAVRIN", v.major, v.minor, v.release, v.build));
  EXPECT_FALSE(CheckUpdates(true));
  EXPECT_TRUE(answers.AllShown().empty());
  EXPECT_FALSE(CheckUpdates(false));
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"There are no updates available at this time."});
  EXPECT_FALSE(window->cbUpdtHTTP->isChecked());
}

// An outdated program: the clerk is asked; Yes starts the updater with the whole address of the
// new program, port included, in double quotes; No starts nothing.
TEST_F(SelfUpdateTest, theUpdaterStartsWithTheQuotedAddressOnlyWhenTheClerkSaysYes) {
  for (bool version5 : {false, true}) {
    SCOPED_TRACE(version5);
    window->cbUseVersion5->setChecked(version5);
    const std::string updater4 = Updater("updateme4.exe");
    const std::string updater5 = Updater("UPDATEME.EXE");  // found in any letter case
    const std::string started = version5 ? updater5 : updater4;
    ServeNewerProgram();

    const size_t before = answers.Texts().size();
    answers.Answer(ui::Button::No);
    EXPECT_FALSE(CheckUpdates(false));
    ASSERT_EQ(answers.Texts().size(), before + 1);
    EXPECT_EQ(answers.Last().text,
              "An update is available for this program. Would you like to exit this progam and download the "
              "update?");
    EXPECT_EQ(answers.Last().type, ui::DlgType::Information);
    EXPECT_EQ(answers.Last().buttons, ui::kYesNo);

    answers.Answer(ui::Button::Yes);
    EXPECT_TRUE(CheckUpdates(false));
    EXPECT_EQ(ArgumentsOf(started),
              "http://127.0.0.1:" + std::to_string(server.Port()) + "/updates5/pavrin\n");
    EXPECT_FALSE(fs::exists((version5 ? updater4 : updater5) + ".args"));
    EXPECT_EQ(window->updateme.Parameters,
              "\"http://127.0.0.1:" + std::to_string(server.Port()) + "/updates5/pavrin\"");
    // The updaters were there: only the list was fetched.
    for (const std::string& path : Paths()) EXPECT_EQ(path, "/updates5/updates5.txt");
    fs::remove(updater4 + ".args");
    fs::remove(updater5 + ".args");
  }
}


// The list's size of the program goes to the updater after its address.
TEST_F(SelfUpdateTest, theUpdaterIsGivenTheSizeTheListGivesTheProgram) {
  const std::string updater = Updater("updateme4.exe");
  Updater("UPDATEME.EXE");
  const Version v = ProgramVersion();
  ServeList(Entry("PAVRIN", v.major, v.minor, v.release + 1, 0, 31));
  answers.Answer(ui::Button::Yes);
  EXPECT_TRUE(CheckUpdates(false));
  EXPECT_EQ(window->updateme.Parameters,
            "\"http://127.0.0.1:" + std::to_string(server.Port()) + "/updates5/pavrin\" 31");
  EXPECT_EQ(ArgumentsOf(updater), "http://127.0.0.1:" + std::to_string(server.Port()) + "/updates5/pavrin\n31\n");
}
TEST_F(SelfUpdateTest, missingUpdatersAreFetchedWholeAndStartable) {
  const Version v = ProgramVersion();
  site.write("updates5/UPDATEME4.EXE", kStandIn);
  site.write("updates5/UPDATEME.EXE", "version 5 updater");
  ServeList(Entry("PAVRIN", v.major + 1, 0, 0, 0) +
            Entry("UPDATEME.EXE", 1, 0, 0, 0, static_cast<long>(std::string("version 5 updater").size())));
  window->cbForceUpdate->setChecked(true);  // forced: no question
  EXPECT_TRUE(CheckUpdates(true));
  EXPECT_TRUE(answers.AllShown().empty());
  EXPECT_EQ(ReadAll(program.file("UPDATEME.EXE")), "version 5 updater");
  EXPECT_EQ(ArgumentsOf(program.file("UPDATEME4.EXE")),
            "http://127.0.0.1:" + std::to_string(server.Port()) + "/updates5/pavrin\n");
  EXPECT_FALSE(progress.isVisible());
  EXPECT_EQ(progress.Label1->text().toStdString().rfind("Downloading ", 0), 0u);
}

// A list, updater or program download that is not whole: the check stops with the reason,
// nothing is replaced, no updater starts and the Progress window is closed.
TEST_F(SelfUpdateTest, aDownloadThatIsNotWholeReplacesAndStartsNothing) {
  const Version v = ProgramVersion();
  const std::string updater = std::string(kStandIn) + "# a longer updater\n";
  struct Case {
    const char* name;
    const char* path;  // the download that fails
    bool endByClosing;
    long listedSize;  // the size the list gives the version 5 updater
  };
  const Case cases[] = {
      {"list cut short", "/updates5/updates5.txt", false, 0},
      {"list ended by closing", "/updates5/updates5.txt", true, 0},
      {"updater cut short", "/updates5/UPDATEME.EXE", false, 0},
      {"updater ended by closing", "/updates5/UPDATEME.EXE", true, 0},
      {"updater of another size", nullptr, false, static_cast<long>(updater.size()) + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.ClearRules();
    const std::string updater4 = Updater("updateme4.exe");
    site.write("updates5/UPDATEME.EXE", updater);
    ServeList(Entry("PAVRIN", v.major + 1, 0, 0, 0) + Entry("UPDATEME.EXE", 1, 0, 0, 0, c.listedSize));
    if (c.path && c.endByClosing) server.EndByClosing(c.path);
    if (c.path && !c.endByClosing) server.CutShort(c.path, 10);
    EXPECT_THROW(CheckUpdates(true), net::NetError);
    EXPECT_FALSE(fs::exists(program.file("UPDATEME.EXE")));
    EXPECT_FALSE(fs::exists(updater4 + ".args"));
    EXPECT_FALSE(progress.isVisible());
    for (const auto& entry : fs::directory_iterator(program.path()))
      EXPECT_EQ(entry.path().filename().string().rfind(".quorvane-tmp-", 0), std::string::npos);
  }
  EXPECT_TRUE(answers.AllShown().empty());
}

TEST_F(SelfUpdateTest, anUnreachableServerIsTriedTwiceThenReported) {
  gUpdatePort = fixtures::UnusedLoopbackPort();
  EXPECT_THROW(UpdateAvailable(""), net::NetError);
  gUpdatePort = server.Port();
  server.AnswerStatus("/updates5/updates5.txt", 503);
  EXPECT_THROW(CheckUpdates(false), net::NetError);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/updates5/updates5.txt", "/updates5/updates5.txt"}));
  EXPECT_TRUE(answers.AllShown().empty());
}
