// The updater program, run as the update check starts it: in a program folder of its own, with
// the address of the new program, while the program may still hold its single-instance lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/ChildProcess.h"
#include "fixtures/HttpTestServer.h"
#include "fixtures/KilledDownload.h"
#include "fixtures/ScopedEnv.h"
#include "fixtures/TempDir.h"
#include "platform/os/InstanceLock.h"
#include "shell/UpdateSettings.h"

namespace fs = std::filesystem;
using fixtures::ReadAll;

namespace {

constexpr const char* kOldProgram = "#!/bin/sh\necho the old program\n";

class UpdaterTest : public ::testing::Test {
 protected:
  UpdaterTest() {
    fs::copy_file(QUORVANE_UPDATER, updater);
    program.write("pavrin", kOldProgram);
    fs::permissions(program.file("pavrin"),
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // A program for this machine: the updater's own file will do.
    newProgram = ReadAll(QUORVANE_UPDATER);
    site.write("updates5/pavrin", newProgram);
  }

  std::string Url() const { return server.Url("/updates5/pavrin"); }
  std::string Size() const { return std::to_string(newProgram.size()); }
  fs::perms Mode() const { return fs::status(program.file("pavrin")).permissions(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(program.path()))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fixtures::TempDir runtime;  // where the single-instance lock lies
  ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.dir()};
  fixtures::TempDir program;  // the program folder
  std::string updater = program.file("updateme4.exe");
  fixtures::TempDir site;
  fixtures::HttpTestServer server{site.path().string()};
  std::string newProgram;
};

}  // namespace

TEST_F(UpdaterTest, replacesTheProgramOnlyOnceTheProgramHasEnded) {
  const fs::perms mode = Mode();
  os::InstanceLock running(kProgramInstanceName);  // the program, still running
  ASSERT_TRUE(running.Acquire());
  fixtures::ChildProcess child({updater, "\"" + Url() + "\"", Size()});
  EXPECT_EQ(child.ReadLine(), "Waiting for the program to end.");
  EXPECT_EQ(ReadAll(program.file("pavrin")), kOldProgram);

  running.Release();
  const std::vector<std::string> lines = child.ReadAllLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "The program has been updated.");
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_TRUE(ReadAll(program.file("pavrin")) == newProgram);
  EXPECT_EQ(Mode(), mode);
  EXPECT_EQ(Names(), (std::vector<std::string>{"pavrin", "updateme4.exe"}));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].path, "/updates5/pavrin");
}

// A download that is not whole or not a program for this machine leaves the old program and
// says why.
TEST_F(UpdaterTest, aDownloadThatIsNoWholeProgramForThisMachineLeavesTheOldOne) {
  std::string otherProcessor = newProgram;
  otherProcessor[18] = static_cast<char>(otherProcessor[18] ^ 0x7f);
  struct Case {
    const char* name;
    std::string served;
    int cutAfter;  // -1: sent whole
    bool endByClosing;
    const char* why;  // a part of the reason given
  };
  const Case cases[] = {
      {"cut short", newProgram, 1000, false, "pavrin"},
      {"ended by closing", newProgram, -1, true, "did not announce"},
      {"a script", "#!/bin/sh\necho new\n", -1, false, "not a program"},
      {"another processor", otherProcessor, -1, false, "another processor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.ClearRules();
    site.write("updates5/pavrin", c.served);
    if (c.cutAfter >= 0) server.CutShort("/updates5/pavrin", static_cast<size_t>(c.cutAfter));
    if (c.endByClosing) server.EndByClosing("/updates5/pavrin");
    fixtures::ChildProcess child({updater, Url(), std::to_string(c.served.size())});
    const std::vector<std::string> lines = child.ReadAllLines();
    EXPECT_EQ(child.Wait(), 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("The program was not updated: ", 0), 0u) << lines.back();
    EXPECT_NE(lines.back().find(c.why), std::string::npos) << lines.back();
    EXPECT_EQ(ReadAll(program.file("pavrin")), kOldProgram);
    EXPECT_EQ(Names(), (std::vector<std::string>{"pavrin", "updateme4.exe"}));
  }
}

// The size the update list gives the program is held to exactly: a longer download is stopped,
// a shorter one refused, no size at all or none above 0 fetches nothing, and only the listed
// size replaces the program.
TEST_F(UpdaterTest, theListedSizeIsTheOnlySizeThatReplacesTheProgram) {
  const std::string whole = std::to_string(newProgram.size());
  struct Case {
    std::optional<std::string> size;  // unset: the updater is given none
    bool updated;
    const char* why;
  };
  const Case cases[] = {
      {"5", false, "larger than the 5 bytes"},
      {std::to_string(newProgram.size() + 1), false, "bytes instead of"},
      {"x12", false, "is no size in bytes"},
      {"0", false, "is no size in bytes"},
      {"-3", false, "is no size in bytes"},
      {"123456789012345678901234567890", false, "is no size in bytes"},
      {std::nullopt, false, "needs the address of the new program and its size"},
      {whole, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size.value_or("none"));
    std::vector<std::string> args{updater, "\"" + Url() + "\""};
    if (c.size) args.push_back(*c.size);
    const size_t requests = server.Requests().size();
    fixtures::ChildProcess child(args);
    const std::vector<std::string> lines = child.ReadAllLines();
    ASSERT_FALSE(lines.empty());
    if (c.updated) {
      EXPECT_EQ(child.Wait(), 0);
      EXPECT_EQ(lines.back(), "The program has been updated.");
      EXPECT_TRUE(ReadAll(program.file("pavrin")) == newProgram);
    } else {
      EXPECT_NE(child.Wait(), 0);
      EXPECT_NE(lines.back().find(c.why), std::string::npos) << lines.back();
      EXPECT_EQ(ReadAll(program.file("pavrin")), kOldProgram);
      // Without a usable size the new program is not even asked for.
      if (std::string(c.why).find("size") != std::string::npos) EXPECT_EQ(server.Requests().size(), requests);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"pavrin", "updateme4.exe"}));
  }
}

TEST_F(UpdaterTest, anAddressThatNamesNoProgramHereReplacesNothing) {
  for (const std::string& url :
       {server.Url("/updates5/other"), server.Url("/updates5/"), std::string("pavrin")}) {
    SCOPED_TRACE(url);
    fixtures::ChildProcess child({updater, url, Size()});
    const std::vector<std::string> lines = child.ReadAllLines();
    EXPECT_EQ(child.Wait(), 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("The program was not updated: ", 0), 0u);
  }
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(ReadAll(program.file("pavrin")), kOldProgram);
}

// An updater killed in the middle of a download (a crash, a power cut) leaves its unfinished file
// in the program folder; the next run clears it and replaces the program.
TEST_F(UpdaterTest, theNextRunClearsWhatAKilledDownloadLeft) {
  fixtures::KillUpdaterMidDownload(updater, program.path(), site, server, "/updates5/pavrin");
  ASSERT_EQ(fixtures::UnfinishedDownloads(program.path()).size(), 1u);
  EXPECT_EQ(ReadAll(program.file("pavrin")), kOldProgram);

  site.write("updates5/pavrin", newProgram);
  fixtures::ChildProcess next({updater, Url(), Size()});
  const std::vector<std::string> lines = next.ReadAllLines();
  EXPECT_EQ(next.Wait(), 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "The program has been updated.");
  EXPECT_EQ(Names(), (std::vector<std::string>{"pavrin", "updateme4.exe"}));
}
