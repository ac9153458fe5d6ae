// The main window's utilities: the one-shot changes of the practice data and of the program's
// settings, the backup and restore of the receiver data folder, the online help and the About
// window. A failing statement is told to the clerk; the command stops there.
#include <QStatusBar>
#include <filesystem>

#include "app/MainWindow.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/os/Process.h"
#include "platform/ui/Messages.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/EraViewerWindow.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/PracticeUtilities.h"
#include "shell/ReportBackup.h"
#include "shell/SplashWindow.h"
#include "shell/VersionHelpers.h"

namespace {

// Runs a utility on the practice database module once it exists.
void RunUtility(void (*utility)(TfrmPracticeManagement&)) {
  if (!frmPracticeManagement) return;
  ui::ShowingErrors([utility] { utility(*frmPracticeManagement); });
}

// Every connection into the receiver data folder and its subfolders lets go of its files; each
// connects again on its next use.
void CloseReportFolderConnections() {
  if (frmPostTransmit) {
    frmPostTransmit->tblReports.Close();
    for (db::Connection* c : {&frmPostTransmit->connPostTransmit, &frmPostTransmit->connPostTransmitArchive,
                              &frmPostTransmit->connIntake})
      c->Disconnect();
  }
  if (frmPracticeManagement) {
    frmPracticeManagement->tblRejections.Close();
    frmPracticeManagement->connPostTransmit.Disconnect();
  }
  if (frm835View) {
    frm835View->conn835.Disconnect();
    frm835View->conn835Post.Disconnect();
  }
  if (frm835Autopost) frm835Autopost->connAutopostDir.Disconnect();
}

}  // namespace

void TfrmMain::BackupReports2Click() {
  if (gReportDir.empty()) return;
  TfrmReportBackup dialog(this);
  dialog.CloseConnections = CloseReportFolderConnections;
  const std::string folderName = std::filesystem::path(gReportDir).parent_path().filename().string();
  dialog.Execute(gReportDir, folderName + ".zip");
  activateWindow();
}

void TfrmMain::updatePPNClick() {
  if (!frmPracticeManagement) return;
  std::string done;
  ui::ShowingErrors([&done] { done = UpdateInsuranceForPPN(*frmPracticeManagement, gPartner); });
  // The command asks its questions and writes without a message; the status bar says what it did.
  if (!done.empty()) statusBar()->showMessage(QString::fromStdString(done));
}

void TfrmMain::Updatev3receiverstoV4Click() { RunUtility(UpdateV3ReceiversToV4); }

void TfrmMain::FixG2qualifiersfor2010BB1Click() { RunUtility(FixG2Qualifiers); }

void TfrmMain::RemoveGridSettings1Click() { RemoveGridSettings(); }

void TfrmMain::SetICD10EffectiveDates1Click() { RunUtility(SetICD10EffectiveDates); }

void TfrmMain::OnlineHelp1Click() { OpenOnlineSupport(os::OpenUrl); }

void TfrmMain::AboutQuorvane1Click() {
  if (!frmSplash) return;
  frmSplash->lblEDIVersion->setText(QString::fromStdString("Version: " + GetFileVersion("")));
  frmSplash->Button1->setVisible(true);
  frmSplash->ShowModal();
}
