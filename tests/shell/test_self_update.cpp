// The update check: the update list, the comparison with the running program, the updater
// downloads and the updater's start, against an update server on 127.0.0.1.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "ProgramSetupFixture.h"
#include "fixtures/HttpTestServer.h"
#include "fixtures/KilledDownload.h"
#include "fixtures/ScopedEnv.h"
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

// The size the lists give the new program (the updater is only told it).
constexpr long kProgramSize = 31;

std::string Entry(const std::string& name, int major, int minor, int release, int build,
                  const std::string& size) {
  return "FILE;" + name + ";description;" + std::to_string(major) + ";" + std::to_string(minor) + ";" +
         std::to_string(release) + ";" + std::to_string(build) + ";" + size + ";/updates5/\r\n";
}
std::string Entry(const std::string& name, int major, int minor, int release, int build,
                  long size = kProgramSize) {
  return Entry(name, major, minor, release, build, std::to_string(size));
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
    NameUpdateServer();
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
  // The names in the program folder that are unfinished downloads.
  std::vector<std::string> Leftovers() const { return fixtures::UnfinishedDownloads(program.path()); }
  std::string Address() const {
    return "http://127.0.0.1:" + std::to_string(server.Port()) + "/updates5/pavrin";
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
    EXPECT_EQ(ArgumentsOf(started), Address() + "\n" + std::to_string(kProgramSize) + "\n");
    EXPECT_FALSE(fs::exists((version5 ? updater4 : updater5) + ".args"));
    EXPECT_EQ(window->updateme.Parameters, "\"" + Address() + "\" " + std::to_string(kProgramSize));
    // The updaters were there: only the list was fetched.
    for (const std::string& path : Paths()) EXPECT_EQ(path, "/updates5/updates5.txt");
    fs::remove(updater4 + ".args");
    fs::remove(updater5 + ".args");
  }
}

// Missing updaters are fetched whole, startable, and the one chosen is started; a forced update
// reads the list too, for the sizes.
TEST_F(SelfUpdateTest, missingUpdatersAreFetchedWholeAndStartable) {
  const Version v = ProgramVersion();
  const std::string updater = ProgramForThisMachine();
  const long size = static_cast<long>(updater.size());
  site.write("updates5/UPDATEME4.EXE", updater);
  site.write("updates5/UPDATEME.EXE", updater);
  ServeList(Entry("PAVRIN", v.major, v.minor, v.release, 0) + Entry("UPDATEME4.EXE", 1, 0, 0, 0, size) +
            Entry("UPDATEME.EXE", 1, 0, 0, 0, size));
  window->cbForceUpdate->setChecked(true);  // forced: no question, whatever the version
  EXPECT_TRUE(CheckUpdates(true));
  EXPECT_TRUE(answers.AllShown().empty());
  for (const char* name : {"UPDATEME4.EXE", "UPDATEME.EXE"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(ReadAll(program.file(name)) == updater);
    EXPECT_NE(fs::status(program.file(name)).permissions() & fs::perms::owner_exec, fs::perms::none);
  }
  EXPECT_EQ(window->updateme.FileName, program.file("UPDATEME4.EXE"));
  EXPECT_EQ(window->updateme.Parameters, "\"" + Address() + "\" " + std::to_string(kProgramSize));
  EXPECT_FALSE(progress.isVisible());
  EXPECT_EQ(progress.Label1->text().toStdString().rfind("Downloading ", 0), 0u);
}

// An update the list gives no size above 0 is not made: the clerk is told which file, nothing of
// it is fetched, no updater starts and the clerk is not asked. So for the program and for each
// updater to fetch, whatever stands where the size should.
TEST_F(SelfUpdateTest, anUpdateWithoutAUsableSizeFetchesAndStartsNothing) {
  const Version v = ProgramVersion();
  const std::string updater = ProgramForThisMachine();
  const std::string whole = std::to_string(updater.size());
  struct Case {
    const char* file;  // the entry without a usable size
    const char* size;
  };
  const Case cases[] = {
      {"PAVRIN", "0"},
      {"PAVRIN", "-5"},
      {"PAVRIN", "123456789012345678901234567890"},
      {"PAVRIN", ""},
      {"PAVRIN", "12k"},
      {"UPDATEME4.EXE", "0"},
      {"UPDATEME4.EXE", "-1"},
      {"UPDATEME4.EXE", "123456789012345678901234567890"},
      {"UPDATEME.EXE", "0"},
  };
  site.write("updates5/UPDATEME4.EXE", updater);
  site.write("updates5/UPDATEME.EXE", updater);
  for (const Case& c : cases) {
    for (bool force : {false, true}) {
      SCOPED_TRACE(std::string(c.file) + " " + c.size + (force ? " forced" : ""));
      fs::remove(program.file("UPDATEME4.EXE"));
      fs::remove(program.file("UPDATEME.EXE"));
      const std::string file = c.file;
      const auto size = [&](const char* name) { return file == name ? std::string(c.size) : whole; };
      ServeList(Entry("PAVRIN", v.major + 1, 0, 0, 0, file == "PAVRIN" ? c.size : "31") +
                Entry("UPDATEME4.EXE", 1, 0, 0, 0, size("UPDATEME4.EXE")) +
                Entry("UPDATEME.EXE", 1, 0, 0, 0, size("UPDATEME.EXE")));
      window->cbForceUpdate->setChecked(force);
      const size_t asked = answers.Texts().size();
      const size_t requests = server.Requests().size();
      try {
        CheckUpdates(false);
        ADD_FAILURE() << "the update went on";
      } catch (const std::runtime_error& e) {
        const std::string name = file == "PAVRIN" ? "pavrin" : file;
        EXPECT_EQ(std::string(e.what()),
                  "The update list gives " + name + " no usable size, so it was not fetched.");
      }
      EXPECT_EQ(answers.Texts().size(), asked);
      EXPECT_FALSE(fs::exists(program.file(file == "UPDATEME.EXE" ? "UPDATEME.EXE" : "UPDATEME4.EXE")));
      for (size_t i = requests; i < server.Requests().size(); ++i)
        EXPECT_NE(server.Requests()[i].path, "/updates5/" + file);
      EXPECT_TRUE(Leftovers().empty());
    }
  }
}

// An updater from the update folder runs as a program: one that is no program for this machine
// (a script, a program for another processor) is neither kept nor started, whether it was
// missing or outdated, and an outdated one stays as it was.
TEST_F(SelfUpdateTest, anUpdaterThatIsNoProgramForThisMachineIsNeitherKeptNorStarted) {
  const Version v = ProgramVersion();
  const std::string script = std::string(kStandIn) + "# padded to the size of a program\n";
  std::string otherProcessor = ProgramForThisMachine();
  otherProcessor[18] = static_cast<char>(otherProcessor[18] ^ 0x7f);
  struct Case {
    const char* name;
    std::string served;
    bool outdated;  // an older updater is in the program folder, else none
    const char* why;
  };
  const Case cases[] = {
      {"missing, a script", script, false, "is not a program"},
      {"missing, another processor", otherProcessor, false, "is a program for another processor"},
      {"outdated, a script", script, true, "is not a program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(program.file("UPDATEME4.EXE"));
    fs::remove(program.file("updateme4.exe"));
    fs::remove(program.file("updateme4.exe.args"));
    const std::string old = c.outdated ? Updater("updateme4.exe") : "";
    Updater("UPDATEME.EXE");
    site.write("updates5/UPDATEME4.EXE", c.served);
    ServeList(Entry("PAVRIN", v.major + 1, 0, 0, 0) +
              Entry("UPDATEME4.EXE", 99, 0, 0, 0, static_cast<long>(c.served.size())));
    answers.Answer(ui::Button::Yes);
    try {
      CheckUpdates(false);
      ADD_FAILURE() << "the update went on";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("/updates5/UPDATEME4.EXE"), std::string::npos) << e.what();
    }
    if (c.outdated) {
      EXPECT_EQ(ReadAll(old), kStandIn);
    } else {
      EXPECT_FALSE(fs::exists(program.file("UPDATEME4.EXE")));
    }
    EXPECT_FALSE(fs::exists(program.file("updateme4.exe.args")));
    EXPECT_TRUE(Leftovers().empty());
  }
  EXPECT_TRUE(answers.AllShown().empty());  // not asked: nothing to start
}

// Without an update address the check asks no server: at start-up (quiet) it says nothing; asked
// for, or forced, it says that no address is set and where it is set.
TEST_F(SelfUpdateTest, withoutAnUpdateAddressNothingIsAskedAndTheClerkIsToldWhereToSetIt) {
  os::Registry(registry.file()).DeleteValue(kUpdateHostKey, kUpdateHostValue);
  ServeNewerProgram();
  EXPECT_FALSE(CheckUpdates(true));
  EXPECT_TRUE(answers.AllShown().empty());
  EXPECT_FALSE(CheckUpdates(false));
  window->cbForceUpdate->setChecked(true);
  EXPECT_FALSE(CheckUpdates(true));
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{NoUpdateAddressText(), NoUpdateAddressText()}));
  EXPECT_TRUE(server.Requests().empty());
}

// An updater killed in the middle of a download leaves its unfinished file in the program folder;
// the next check clears it.
TEST_F(SelfUpdateTest, theNextCheckClearsWhatAKilledDownloadLeft) {
  fs::copy_file(QUORVANE_UPDATER, program.file("updateme4.exe"));
  program.write("pavrin", "the old program");
  fixtures::TempDir runtime;  // the single-instance lock's folder: the program is not running
  ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.dir()};
  fixtures::KillUpdaterMidDownload(program.file("updateme4.exe"), program.path(), site, server,
                                   "/updates5/pavrin");
  ASSERT_EQ(Leftovers().size(), 1u);

  const Version v = ProgramVersion();
  ServeList(Entry("PAVRIN", v.major, v.minor, v.release, v.build));
  EXPECT_FALSE(CheckUpdates(true));
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_EQ(ReadAll(program.file("pavrin")), "the old program");
}

// A list, updater or program download that is not whole: the check stops with the reason,
// nothing is replaced, no updater starts and the Progress window is closed.
TEST_F(SelfUpdateTest, aDownloadThatIsNotWholeReplacesAndStartsNothing) {
  const Version v = ProgramVersion();
  const std::string updater = ProgramForThisMachine();
  struct Case {
    const char* name;
    const char* path;  // the download that fails
    bool endByClosing;
    long listedSize;  // the size the list gives the version 5 updater
  };
  const long whole = static_cast<long>(updater.size());
  const Case cases[] = {
      {"list cut short", "/updates5/updates5.txt", false, whole},
      {"list ended by closing", "/updates5/updates5.txt", true, whole},
      {"updater cut short", "/updates5/UPDATEME.EXE", false, whole},
      {"updater ended by closing", "/updates5/UPDATEME.EXE", true, whole},
      {"updater of another size", nullptr, false, whole + 1},
      {"updater longer than listed", nullptr, false, whole - 1},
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
    EXPECT_TRUE(Leftovers().empty());
  }
  EXPECT_TRUE(answers.AllShown().empty());
}

// An unreachable server is named by its address and port, in plain words.
TEST_F(SelfUpdateTest, anUnreachableServerIsTriedTwiceThenReported) {
  gUpdatePort = fixtures::UnusedLoopbackPort();
  try {
    UpdateAvailable("");
    ADD_FAILURE() << "no error";
  } catch (const net::NetError& e) {
    EXPECT_EQ(std::string(e.what()),
              "The update server 127.0.0.1 could not be reached on port " + std::to_string(gUpdatePort) +
                  " (http://127.0.0.1:" + std::to_string(gUpdatePort) + "/updates5/).");
  }
  gUpdatePort = server.Port();
  server.AnswerStatus("/updates5/updates5.txt", 503);
  EXPECT_THROW(CheckUpdates(false), net::NetError);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/updates5/updates5.txt", "/updates5/updates5.txt"}));
  EXPECT_TRUE(answers.AllShown().empty());
}
