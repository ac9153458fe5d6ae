// The main window's Program Setup command and the program settings at start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "StartupFixture.h"
#include "fixtures/HttpTestServer.h"
#include "claims/ClaimOptionsWindow.h"
#include "platform/os/IniFile.h"
#include "shell/PracticeContext.h"
#include "shell/SettingsFiles.h"
#include "shell/SetupWindow.h"
#include "shell/UpdateSettings.h"

using apptest::StartupTest;

namespace {

// Shows Program Setup through the main window's command; the clerk's actions run on it while
// it is shown. Returns whether the command ended the program.
bool RunProgramSetup(ui::ScriptedAnswerer& answers, std::function<void(TfrmSetup&)> clerk) {
  answers.AnswerModal(ui::ModalResult::None, [clerk](ui::Form& f) {
    auto& setup = static_cast<TfrmSetup&>(f);
    EXPECT_EQ(setup.PageControl1->currentIndex(), 0);
    clerk(setup);
  });
  frmMain->ProgramSetup->trigger();
  EXPECT_EQ(answers.Pending(), 0u);
  return ui::Terminated();
}

const char* const kRestart = "This program must be restarted so changes can take affect.";

}  // namespace

TEST_F(StartupTest, programSetupOpensOnItsFirstPageAndSavingKeepsTheChanges) {
  practice.AddReceiver({{"Code", "R1"}});
  ASSERT_TRUE(StartWithCommandLine("R1"));
  ASSERT_TRUE(WaitForStartup());
  frmSetup->PageControl1->setCurrentIndex(3);

  EXPECT_FALSE(RunProgramSetup(answers, [](TfrmSetup& setup) {
    setup.edt837Export->setText("/srv/export/837");
    setup.btnSave->click();
  }));
  EXPECT_EQ(os::IniFile(WorkstationSettingsFile()).ReadString("frmSetup", "edt837Export", ""),
            "/srv/export/837");
  EXPECT_EQ(frmSetup->LastModalResult(), ui::ModalResult::OK);
}

TEST_F(StartupTest, changingSecurityAndSavingEndsTheProgramWhenProgramSetupCloses) {
  practice.AddReceiver({{"Code", "R1"}});
  ASSERT_TRUE(StartWithCommandLine("R1"));
  ASSERT_TRUE(WaitForStartup());

  EXPECT_TRUE(RunProgramSetup(answers, [](TfrmSetup& setup) {
    setup.cbUseSecurity->click();
    setup.btnSave->click();
  }));
  EXPECT_EQ(ui::ExitCode(), 0);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{kRestart});
  EXPECT_TRUE(os::IniFile(WorkstationSettingsFile()).ReadBool("frmSetup", "cbUseSecurity", false));
}

TEST_F(StartupTest, securityChangedBackOrCancelledLeavesTheProgramRunning) {
  practice.AddReceiver({{"Code", "R1"}});
  ASSERT_TRUE(StartWithCommandLine("R1"));
  ASSERT_TRUE(WaitForStartup());

  EXPECT_FALSE(RunProgramSetup(answers, [](TfrmSetup& setup) {
    setup.cbUseSecurity->click();
    setup.cbUseSecurity->click();
    setup.btnSave->click();
  }));
  EXPECT_FALSE(RunProgramSetup(answers, [](TfrmSetup& setup) {
    setup.cbUseSecurity->click();
    setup.btnCancel->click();
  }));
  EXPECT_FALSE(frmSetup->cbUseSecurity->isChecked());
  // A window closed with OK but without Save (no restart pending) does not end the program.
  EXPECT_FALSE(RunProgramSetup(answers, [](TfrmSetup& setup) { setup.SetModalResult(ui::ModalResult::OK); }));
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{kRestart, kRestart}));
}

TEST_F(StartupTest, startUpLoadsTheSettingsFilesAndSavesTheWorkstationFile) {
  autoUpdates = true;  // the update check finds no server
  practice.AddReceiver({{"Code", "R1"}});  // partner ZIRMED, submitter SUB001
  const std::string reportRoot = root.dir() + "Quorvane/";
  const std::string workRoot = appData.dir() + "Quorvane/";
  std::filesystem::create_directories(reportRoot);
  std::filesystem::create_directories(workRoot);
  os::IniFile(reportRoot + "QORV.ini").WriteBool("frmSetup", "cbUse80", false);
  os::IniFile(reportRoot + "ZIRMED_SUB001.ini").WriteInteger("frmSetup", "seLinesPerPage", 71);
  os::IniFile(workRoot + "ZIRMED_SUB001.ini").WriteString("frmSetup", "edtERAExport", "/srv/era");
  gUpdatePort = 80;

  ASSERT_TRUE(StartWithCommandLine("R1"));
  PointUpdatesAt(fixtures::UnusedLoopbackPort());
  ASSERT_TRUE(WaitForStartup());
  EXPECT_EQ(WorkstationSettingsFile(), workRoot + "ZIRMED_SUB001.ini");
  EXPECT_FALSE(frmSetup->cbUse80->isChecked());
  EXPECT_TRUE(frmSetup->cbAutoupdate->isChecked());
  EXPECT_EQ(frmSetup->seLinesPerPage->value(), 71);
  EXPECT_EQ(frmSetup->edtERAExport->text(), "/srv/era");
  // The key already there keeps its place; the others follow in the window's order.
  EXPECT_EQ(os::IniFile(workRoot + "ZIRMED_SUB001.ini").ReadSection("frmSetup"),
            (std::vector<std::string>{"edtERAExport", "edt837Export", "edt270Export", "edtAttachments",
                                      "cbUpdtHTTP", "cbUseSecurity"}));
  // The shared and global files are written only by Save.
  EXPECT_FALSE(os::IniFile(reportRoot + "ZIRMED_SUB001.ini").ValueExists("frmSetup", "cbUseProxy"));
  gUpdatePort = kUpdatePortDefault;
}

TEST_F(StartupTest, aFirstStartUsesUpdatePort80) {
  autoUpdates = true;  // the update check finds no server
  practice.AddReceiver({{"Code", "R1"}});
  gUpdatePort = kUpdatePortDefault;
  ASSERT_TRUE(StartWithCommandLine("R1"));
  PointUpdatesAt(fixtures::UnusedLoopbackPort());
  ASSERT_TRUE(WaitForStartup());
  EXPECT_TRUE(frmSetup->cbUse80->isChecked());
  EXPECT_EQ(gUpdatePort, 80);
  gUpdatePort = kUpdatePortDefault;
}

TEST_F(StartupTest, programSetupReadsTheClaimOptionsFor4010Receivers) {
  practice.AddReceiver({{"Code", "R1"}});
  ASSERT_TRUE(StartWithCommandLine("R1"));
  ASSERT_TRUE(WaitForStartup());
  ASSERT_TRUE(frmSetup->Include4010Claims);
  EXPECT_TRUE(frmSetup->Include4010Claims());
  frm837->cbInclude4010Claims->setChecked(false);
  EXPECT_FALSE(frmSetup->Include4010Claims());
  EXPECT_EQ(ui::Tag(frm837->cbInclude4010Claims), 101);
  EXPECT_EQ(frm837->cbInclude4010Claims->text(), "Include Claims with 4010 EDI Receivers");
}
