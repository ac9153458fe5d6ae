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

// The server that could not be reached is named by the address tried, in plain words.
TEST_F(StartupTest, theMenuCommandReportsAnUnreachableUpdateServerAndTheProgramGoesOn) {
  fixtures::TempDir folder;
  os::ScopedExecutablePath here{folder.file("pavrin")};
  practice.AddReceiver({{"Code", "R1"}});
  ASSERT_TRUE(StartWithCommandLine("R1"));
  ASSERT_TRUE(WaitForStartup());
  EXPECT_TRUE(answers.AllShown().empty());  // automatic updates off: nothing fetched
  PointUpdatesAt(fixtures::UnusedLoopbackPort());
  frmMain->tbUpdates->trigger();
  const std::string port = std::to_string(gUpdatePort);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{std::string(kFailed) +
                                                      "The update server 127.0.0.1 could not be "
                                                      "reached on port " +
                                                      port + " (http://127.0.0.1:" + port + "/updates5/)."});
  EXPECT_FALSE(ui::Terminated());
}

// No update address set: the check at start-up says nothing and start-up completes; the menu
// command says that none is set and where it is set.
TEST_F(StartupTest, withoutAnUpdateAddressStartUpIsQuietAndTheMenuCommandSaysWhereToSetIt) {
  practice.AddReceiver({{"Code", "R1"}});
  autoUpdates = true;
  ASSERT_TRUE(StartWithCommandLine("R1"));
  ASSERT_TRUE(WaitForStartup());
  EXPECT_TRUE(frmSetup->cbAutoupdate->isChecked());
  EXPECT_TRUE(answers.AllShown().empty());
  EXPECT_TRUE(frmMain->Updates1->isEnabled());
  frmMain->Updates1->trigger();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{NoUpdateAddressText()});
  EXPECT_NE(answers.Texts()[0].find("\"Update Host\""), std::string::npos);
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
  site.write("updates5/updates5.txt", "FILE;PAVRIN;program;0;0;0;1;4096;x\r\n");  // older than this program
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
            "http://127.0.0.1:" + std::to_string(gUpdatePort) + "/updates5/pavrin\n4096\n");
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
