// The main window's menus, tool bar and commands.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <string>
#include <vector>

#include "StartupFixture.h"
#include "claims/ClaimOptionsWindow.h"
#include "inbox/ReportInboxWindow.h"
#include "remittance/EraOptionsWindow.h"
#include "remittance/SecondaryClaimsWindow.h"
#include "shell/OutputWindow.h"
#include "shell/PracticeContext.h"
#include "shell/SetupWindow.h"
#include "shell/SplashWindow.h"
#include "transfer/ConnectionSetupWindow.h"
#include "transfer/ElectronicClaimsWindow.h"
#include "transfer/VendorContactWindow.h"

using apptest::StartupTest;

namespace {

enum class Enabled { Always, Startup, Never };

struct ItemCase {
  const char* name;
  const char* menu;  // the menu holding it; "" for the menu bar itself, "ToolBar1" for tool buttons
  const char* caption;
  const char* hint;
  Enabled enabled;
  bool visible;
};

const ItemCase kItems[] = {
    {"Updates1", "File1", "Check for program updates", "Check for program updates", Enabled::Startup, true},
    {"BackupReports2", "File1", "Backup or Restore Reports", "Backup or Restore Reports", Enabled::Startup, true},
    {"FileMaintenace1", "File1", "File Maintenace", "File Maintenace", Enabled::Startup, true},
    {"Exit1", "File1", "Exit", "Exit Quorvane", Enabled::Always, true},
    {"SendClaims1", "Activities1", "Send Electronic Claims", "Send Electronic Claims", Enabled::Startup, true},
    {"PrimaryEOBs1", "Activities1", "Primary EOBs", "Primary EOBs", Enabled::Startup, true},
    {"DownloadReports1", "Activities1", "Download Reports", "Download Reports", Enabled::Startup, true},
    {"ViewClaimResponses1", "Activities1", "View Claim Responses", "View Claim Responses", Enabled::Startup, true},
    {"ViewERA8351", "Activities1", "View ERA 835", "View ERA 835", Enabled::Startup, true},
    {"OpenSavedReport1", "Activities1", "Open Saved Report", "Open Saved Report", Enabled::Startup, true},
    {"ViewArchivedReports1", "Activities1", "View Archived Reports", "View Archived Reports", Enabled::Always, true},
    {"ViewArchivedEOBs1", "Activities1", "View Archived EOBs", "View Archived EOBs", Enabled::Always, true},
    // A hidden item cannot be used either.
    {"ViewOutputwindow1", "Activities1", "View Output window", "View Output window", Enabled::Never, false},
    {"ProgramSetup", "Setup1", "Program Setup", "Program Setup", Enabled::Startup, true},
    {"ClaimsSetup", "Setup1", "Claims 837", "Claims 837", Enabled::Startup, true},
    {"ERA835Setup", "Setup1", "ERA 835", "ERA 835", Enabled::Startup, true},
    {"ConnectionSetup", "Setup1", "Connection", "Connection", Enabled::Startup, true},
    {"Utility1", "Setup1", "Utility", "Utility", Enabled::Startup, true},
    {"updatePPN", "Utility1", "Update Insurance for PPN", "Update Insurance for PPN", Enabled::Always, true},
    {"Updatev3receiverstoV4", "Utility1", "Update v3 receivers to V4", "Update v3 receivers to V4", Enabled::Always,
     true},
    {"FixG2qualifiersfor2010BB1", "Utility1", "Fix G2 qualifiers for loop 2010BB ",
     "Fix G2 qualifiers for loop 2010BB ", Enabled::Always, true},
    {"RemoveGridSettings1", "Utility1", "Remove Grid Settings", "Remove Grid Settings", Enabled::Always, true},
    {"SetICD10EffectiveDates1", "Utility1", "Set ICD10 Effective Dates", "Set ICD10 Effective Dates",
     Enabled::Always, true},
    {"OnlineHelp1", "Help1", "Online Help", "Online Help", Enabled::Startup, true},
    {"Clearinghouse1", "Help1", "Clearinghouse/EDI Vendor", "Clearinghouse/EDI Vendor", Enabled::Startup, true},
    {"AboutQuorvane1", "Help1", "About Quorvane", "About Quorvane", Enabled::Startup, true},
    {"ExitProgram", "", "Exit", "Exit Quorvane", Enabled::Always, true},
    {"lblVersion", "", "EDI Version", "EDI Version", Enabled::Always, true},
    {"lblUser", "", "", "", Enabled::Always, true},
    {"tbUpdates", "ToolBar1", "Check for program updates", "Check for Program Updates", Enabled::Startup, true},
    {"tbSendClaims", "ToolBar1", "Send Electronic Claims", "Send Electronic Claims", Enabled::Startup, true},
    {"tbDownload", "ToolBar1", "Download Reports", "Download Reports", Enabled::Startup, true},
    {"tbViewClaimResponses", "ToolBar1", "View Claim Responses", "View Claim Responses", Enabled::Startup, true},
    {"tbViewERA835", "ToolBar1", "View ERA 835", "View 835 ERA Reports", Enabled::Startup, true},
    {"tbPrimaryEOB", "ToolBar1", "Primary EOBs", "Entery Primary EOBs for EMC Secondaries", Enabled::Startup, true},
    {"tbClaimsSetup", "ToolBar1", "Claims 837", "Electronic Claims Options", Enabled::Startup, true},
    {"tbERA835Setup", "ToolBar1", "ERA 835", "ERA 835 Options", Enabled::Startup, true},
    {"tbConnectionSetup", "ToolBar1", "Connection", "Connection Options", Enabled::Startup, true},
    {"tbProgramSetup", "ToolBar1", "Program Setup", "Program Options", Enabled::Startup, true},
    {"tbNewEligibilityBatch", "ToolBar1", "New Eligibility Batch", "New Eligibility Batch", Enabled::Never, false},
    {"tbEligibility", "ToolBar1", "Eligibility Requests", "Eligibility Requests", Enabled::Never, false},
    {"tbExit", "ToolBar1", "Exit", "Exit Quorvane", Enabled::Always, true},
};

// The actions a menu, the menu bar or the tool bar holds.
QList<QAction*> Holder(TfrmMain& window, const std::string& menu) {
  if (menu.empty()) return window.menuBar()->actions();
  if (menu == "ToolBar1") return window.ToolBar1->actions();
  return window.findChild<QMenu*>(QString::fromStdString(menu))->actions();
}

}  // namespace

TEST(MainWindow, isCreatedWithTheStartupTimerOffAndOnlyTheAlwaysCommandsUsable) {
  TfrmMain window;
  EXPECT_EQ(window.windowTitle(), "Quorvane... Initializing windows");
  EXPECT_FALSE(window.MedisoftTimer->isActive());
  EXPECT_EQ(window.MedisoftTimer->interval(), 1000);
  EXPECT_FALSE(window.meLoginfailed);

  QStringList menus;
  for (QAction* a : window.menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, QStringList({"File", "Activities", "Setup", "Help", "Exit", "EDI Version", ""}));

  for (const ItemCase& item : kItems) {
    SCOPED_TRACE(item.name);
    auto* action = window.findChild<QAction*>(item.name);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(Holder(window, item.menu).contains(action));
    EXPECT_EQ(action->text().toStdString(), item.caption);
    EXPECT_EQ(action->toolTip().toStdString(), item.hint);
    EXPECT_EQ(action->isEnabled(), item.enabled == Enabled::Always);
    EXPECT_EQ(action->isVisible(), item.visible);
  }
}

TEST(MainWindow, closingItEndsTheProgramWithTheStartupTimerOff) {
  for (const char* command : {"Exit1", "ExitProgram", "tbExit"}) {
    SCOPED_TRACE(command);
    TfrmMain window;
    window.MedisoftTimer->start();
    window.show();
    window.findChild<QAction*>(command)->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.MedisoftTimer->isActive());
    EXPECT_TRUE(ui::Terminated());
    EXPECT_EQ(ui::ExitCode(), 0);
    apptest::ForgetProgramEnd();
  }
}

TEST_F(StartupTest, toolButtonsAndMenuItemsOpenTheirWindowsModally) {
  practice.AddReceiver({{"Code", "R1"}});
  ASSERT_TRUE(StartWithCommandLine("R1"));
  ASSERT_TRUE(WaitForStartup());

  struct Case {
    const char* command;
    ui::Form* window;
  };
  const Case cases[] = {
      {"SendClaims1", frm837Claims},    {"tbSendClaims", frm837Claims},   {"PrimaryEOBs1", frmRemitInfo},
      {"tbPrimaryEOB", frmRemitInfo},   {"ClaimsSetup", frm837},          {"tbClaimsSetup", frm837},
      {"ERA835Setup", frm835Setup},     {"tbERA835Setup", frm835Setup},   {"ConnectionSetup", frmFTPSetup},
      {"tbConnectionSetup", frmFTPSetup}, {"ProgramSetup", frmSetup},     {"tbProgramSetup", frmSetup},
      {"Clearinghouse1", frmVendorCH},  {"ViewOutputwindow1", frmOutput}, {"AboutQuorvane1", frmSplash},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ui::Form* shown = nullptr;
    answers.AnswerModal(ui::ModalResult::Cancel, [&shown](ui::Form& form) { shown = &form; });
    frmMain->findChild<QAction*>(c.command)->trigger();
    EXPECT_EQ(shown, c.window);
    EXPECT_EQ(answers.Pending(), 0u);
  }
  EXPECT_EQ(frmSplash->lblEDIVersion->text().toStdString(), std::string("Version: ") + QUORVANE_VERSION);
}

TEST_F(StartupTest, fileMaintenanceSaysDoneAndArchivedReportsTurnOffArchiving) {
  practice.AddReceiver({{"Code", "R1"}});
  ASSERT_TRUE(StartWithCommandLine("R1"));
  ASSERT_TRUE(WaitForStartup());

  frmMain->FileMaintenace1->trigger();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Done."});

  ASSERT_TRUE(frmPostTransmit->ArchiveReports1->isEnabled());
  answers.AnswerModal(ui::ModalResult::Cancel);  // the inbox, shown on the archive
  frmMain->ViewArchivedReports1->trigger();
  EXPECT_FALSE(frmPostTransmit->ArchiveReports1->isEnabled());
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_EQ(frmPostTransmit->connPostTransmit.ConnectPath, gReportDir + "Archive/");
}

TEST_F(StartupTest, downloadingReportsNeedsASubmitterID) {
  // A clearinghouse without a download method: the download connects nowhere.
  practice.AddReceiver({{"Code", "R1"}, {"Extra 1", "GENERIC"}});
  ASSERT_TRUE(StartWithCommandLine("R1"));
  ASSERT_TRUE(WaitForStartup());

  // With a submitter ID the download runs.
  frmMain->tbDownload->trigger();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"No reports were downloaded."});
  // A receiver without a submitter ID has the placeholder in the practice context.
  for (const char* none : {"BLANKSUBMITTERID", ""}) {
    gSubmitterID = none;
    frmMain->DownloadReports1->trigger();
  }
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"No reports were downloaded.",
                                                       "You do not have a submitter ID 1 for this EMC/EDI Receiver.",
                                                       "You do not have a submitter ID 1 for this EMC/EDI Receiver."}));
}
