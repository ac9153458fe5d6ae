// The main window's commands that run the Electronic Claims dialog's operations without showing
// it, in a started program: the claim responses in the report inbox (with the Availity customer
// ID the inbox learnt), the saved verification report, and the dialog's own download button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StartupFixture.h"
#include "claims/ClaimOptionsWindow.h"
#include "claims/EmcTables.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/os/Files.h"
#include "shell/PracticeContext.h"
#include "transfer/ElectronicClaimsWindow.h"

using apptest::StartupTest;

namespace {

constexpr const char* kOpenSaved =
    "This function is used to open previously saved EMC verification reports. The program will show you the "
    "last "
    "report you viewed. You have to click on the Open icon (folder at the top) and select the report that "
    "you "
    "saved.";

std::string ReceiverColumn(fixtures::Practice& practice, const std::string& code, const std::string& column) {
  db::Query q(&practice.Db());
  q.SQL.Assign({"Select [" + column + "] From MWECR Where Code = :cod"});
  q.ParamByName("cod").SetString(code);
  q.Open();
  return q.FieldByName(column).AsString();
}

}  // namespace

TEST_F(StartupTest, viewClaimResponsesOpensTheCurrentReportsAndKeepsTheAvailityCustomerIDTheInboxLearnt) {
  practice.AddReceiver({{"Code", "R1"}, {"Extra 1", "AVAILITY"}, {"Extra 4", "OLD-ID"}});
  ASSERT_TRUE(StartWithCommandLine("R1"));
  ASSERT_TRUE(WaitForStartup());
  ASSERT_EQ(gAvailityCustID, "OLD-ID");

  // The archive was viewed last: the claim responses are the current reports again.
  frmPostTransmit->ArchiveReports1->setEnabled(false);
  bool shown = false;
  answers.AnswerModal(ui::ModalResult::Cancel, [&shown](ui::Form& form) {
    shown = &form == frmPostTransmit;
    EXPECT_TRUE(frmPostTransmit->ArchiveReports1->isEnabled());
    EXPECT_EQ(frmPostTransmit->connPostTransmit.ConnectPath, gReportDir);
    gAvailityCustID = "CUST-42";  // as read from a report while the inbox is open
  });
  frmMain->ViewClaimResponses1->trigger();
  EXPECT_TRUE(shown);
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_EQ(ReceiverColumn(practice, "R1", "Extra 4"), "CUST-42");
}

TEST_F(StartupTest, openSavedReportExplainsItselfThenShowsTheLastVerificationReport) {
  practice.AddReceiver({{"Code", "R1"}});
  ASSERT_TRUE(StartWithCommandLine("R1"));
  ASSERT_TRUE(WaitForStartup());
  frm837->cbPrinterPrompt->setChecked(false);

  // Before any build there are no work tables: the clerk is told, nothing is shown.
  frmMain->OpenSavedReport1->trigger();
  ASSERT_EQ(answers.Texts().size(), 2u);
  EXPECT_EQ(answers.Texts()[0], kOpenSaved);

  {
    os::ForceDirectories(emc::TablesFolder());
    db::Connection tables(emc::TablesFolder());
    db::Query create(&tables);
    create.SQL.Assign(emc::CreateScript());
    create.ExecSQL();
  }
  ui::Form* preview = nullptr;
  answers.AnswerModal(ui::ModalResult::Cancel, [&preview](ui::Form& form) { preview = &form; });
  frmMain->OpenSavedReport1->trigger();
  EXPECT_NE(preview, nullptr);
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_EQ(answers.Texts().size(), 3u);
  EXPECT_EQ(answers.Texts().back(), kOpenSaved);
}

TEST_F(StartupTest, theDialogsDownloadButtonRunsTheReportDownload) {
  // A clearinghouse without a download method: the download connects nowhere.
  practice.AddReceiver({{"Code", "R1"}, {"Extra 1", "GENERIC"}});
  ASSERT_TRUE(StartWithCommandLine("R1"));
  ASSERT_TRUE(WaitForStartup());
  frm837Claims->btnDownload->click();
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"No reports were downloaded."});
}
