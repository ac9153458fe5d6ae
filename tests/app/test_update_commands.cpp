// The main window's update commands: the quiet check at start-up, the menu command and the
// forced update of the "EDI Version" item.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "StartupFixture.h"
#include "fixtures/HttpTestServer.h"
#include "shell/SetupWindow.h"

namespace fs = std::filesystem;
using apptest::StartupTest;
using fixtures::ReadAll;

namespace {

constexpr const char* kFailed = "The update check could not be completed: ";

int StartsWith(const std::vector<std::string>& texts, const std::string& prefix) {
  int n = 0;
  for (const std::string& t : texts) n += t.rfind(prefix, 0) == 0;
  return n;
}

}  // namespace

TEST_F(StartupTest, anUnreachableUpdateServerAtStartUpIsReportedOnceAndStartUpCompletes) {
  practice.AddReceiver({{"Code", "R1"}});
  autoUpdates = true;
  ASSERT_TRUE(StartWithCommandLine("R1"));
  PointUpdatesAt(fixtures::UnusedLoopbackPort());
  ASSERT_TRUE(WaitForStartup());
  EXPECT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(StartsWith(answers.Texts(), kFailed), 1);
  EXPECT_TRUE(frmMain->Updates1->isEnabled());
}

TEST_F(StartupTest, theMenuCommandReportsAnUnreachableUpdateServerAndTheProgramGoesOn) {
  practice.AddReceiver({{"Code", "R1"}});
  ASSERT_TRUE(StartWithCommandLine("R1"));
  ASSERT_TRUE(WaitForStartup());
  EXPECT_TRUE(answers.AllShown().empty());  // automatic updates off: nothing fetched
  PointUpdatesAt(fixtures::UnusedLoopbackPort());
  frmMain->tbUpdates->trigger();
  EXPECT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(StartsWith(answers.Texts(), kFailed), 1);
  EXPECT_FALSE(ui::Terminated());
}

// "EDI Version": No does nothing; Yes starts the updater without comparing versions and
// without the question, and the program ends.
TEST_F(StartupTest, theForcedUpdateStartsTheUpdaterWithoutTheQuestionAndEndsTheProgram) {
  fixtures::TempDir folder;
  os::ScopedExecutablePath here{folder.file("pavrin")};
  // The stand-in's record of its arguments appears whole: written aside, then renamed.
  const std::string updater =
      folder.write("updateme4.exe", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.args\"\n");
  fs::permissions(updater, fs::perms::owner_all);
  folder.write("updateme.exe", "version 5 updater");
  fixtures::TempDir site;
  site.write("updates5/updates5.txt", "FILE;PAVRIN;program;0;0;0;1;0;x\r\n");  // older than this program
  fixtures::HttpTestServer server{site.path().string()};

  practice.AddReceiver({{"Code", "R1"}});
  ASSERT_TRUE(StartWithCommandLine("R1"));
  ASSERT_TRUE(WaitForStartup());
  PointUpdatesAt(server.Port());

  answers.Answer(ui::Button::No);
  frmMain->lblVersion->trigger();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Do you want to force update this program."});
  EXPECT_EQ(answers.Last().type, ui::DlgType::Information);
  EXPECT_TRUE(server.Requests().empty());

  answers.Answer(ui::Button::Yes);
  frmMain->lblVersion->trigger();
  EXPECT_EQ(answers.Texts().size(), 2u);  // no further question
  EXPECT_TRUE(ui::Terminated());
  for (int i = 0; i < 500 && !fs::exists(updater + ".args"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadAll(updater + ".args"),
            "http://127.0.0.1:" + std::to_string(gUpdatePort) + "/updates5/pavrin\n");
}

// A forced check that could not be completed leaves "Force Update" ticked: the next check is
// forced too, until Program Setup is shown again (its show unticks the box).
TEST_F(StartupTest, aForcedCheckThatFailsKeepsTheNextCheckForced) {
  practice.AddReceiver({{"Code", "R1"}});
  ASSERT_TRUE(StartWithCommandLine("R1"));
  ASSERT_TRUE(WaitForStartup());
  PointUpdatesAt(fixtures::UnusedLoopbackPort());

  answers.Answer(ui::Button::Yes);
  frmMain->lblVersion->trigger();
  EXPECT_EQ(StartsWith(answers.Texts(), kFailed), 1);
  EXPECT_FALSE(ui::Terminated());
  EXPECT_TRUE(frmSetup->cbForceUpdate->isChecked());
}
