// The main window's utility commands in a started program.
#include <gtest/gtest.h>

#include <QStatusBar>
#include <filesystem>
#include <string>
#include <vector>

#include "StartupFixture.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/db/Query.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/ReportBackup.h"

using apptest::StartupTest;

namespace {

// Reads the stored row back with a query of its own, so the check rests on what the command wrote
// to the database and not on what a window still holds.
std::string ProgramFile(fixtures::Practice& practice, const std::string& receiver) {
  db::Query q(&practice.Db());
  q.SQL.Add("Select \"Program File\" From MWECR Where Code = :cod");
  q.ParamByName("cod").SetString(receiver);
  q.Open();
  return q.FieldByName("Program File").AsString();
}

}  // namespace

TEST_F(StartupTest, utilityCommandsRunOnThePracticeAndTellTheirFailures) {
  practice.AddReceiver({{"Code", "R1"}, {"Extra 1", "GENERIC"}});
  // OLD is not the receiver the program is started with, so the update has to reach beyond the
  // current one.
  practice.AddReceiver({{"Code", "OLD"}, {"Program File", "OSTREL3.EXE"}});
  ASSERT_TRUE(StartWithCommandLine("R1"));
  ASSERT_TRUE(WaitForStartup());

  frmMain->Updatev3receiverstoV4->trigger();
  // The program here runs as "pavrin": the file its claim build serves.
  EXPECT_EQ(ProgramFile(practice, "OLD"), "PAVRIN");
  frmMain->updatePPN->trigger();  // not an AVAILITY receiver: no question
  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_EQ(frmMain->statusBar()->currentMessage().toStdString(),
            "Update Insurance for PPN is for AVAILITY receivers only: nothing was changed.");

  // A statement that fails is told; the program goes on.
  practice.Db().Execute("DROP TABLE MWEDI_ID");
  frmMain->FixG2qualifiersfor2010BB1->trigger();
  // Texts accumulate over the test: the commands before added none, so this failure is the first
  // and the help command below makes it 2.
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_NE(answers.Texts()[0].find("MWEDI_ID"), std::string::npos) << answers.Texts()[0];
  // The failed statement must not leave the connection open behind it.
  EXPECT_FALSE(frmPracticeManagement->connMedisoftPMMU.IsConnected());

  frmMain->OnlineHelp1->trigger();  // no support address set up on this workstation
  EXPECT_EQ(answers.Texts().size(), 2u);
}

TEST_F(StartupTest, aRestoreOfTheReportsLetsGoOfTheInboxConnectionsFirst) {
  practice.AddReceiver({{"Code", "R1"}});
  ASSERT_TRUE(StartWithCommandLine("R1"));
  ASSERT_TRUE(WaitForStartup());
  fixtures::TempDir backups;
  const std::string backup = backups.file("reports.zip");
  const std::string report = gReportDir + "AB1.999";
  // Opened by hand; otherwise the check at the end that it is closed would prove nothing about the
  // restore.
  frmPostTransmit->connPostTransmit.Connect();

  // Queued before the trigger, because the handler works the dialog while it is being shown.
  answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form& form) {
    auto& dialog = dynamic_cast<TfrmReportBackup&>(form);
    answers.AnswerFile(backup);
    dialog.btnBackup->click();
    // Written after the backup was taken, so the archive lacks it: a restore that only added files
    // would leave it among the reports.
    backups.write("AB1.999", "ISA*after the backup~");
    std::filesystem::copy_file(backups.file("AB1.999"), report);
    answers.AnswerFile(backup).Answer(ui::Button::Yes);
    dialog.btnRestore->click();
  });
  frmMain->BackupReports2->trigger();

  // Nothing left over means both file choices and the Yes were really asked for.
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_FALSE(std::filesystem::exists(report));
  EXPECT_FALSE(frmPostTransmit->connPostTransmit.IsConnected());
  EXPECT_EQ(answers.Texts().back(), "The reports were restored from " + backup + ".");
}
