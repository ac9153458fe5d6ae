#include "app/MainWindow.h"

#include <QCloseEvent>
#include <algorithm>
#include <exception>
#include <vector>

#include "inbox/ReportInboxWindow.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Strings.h"
#include "platform/ui/AppControl.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Pump.h"
#include "claims/Claim837IBuilder.h"
#include "claims/Claim837PBuilder.h"
#include "remittance/EobReportWindow.h"
#include "remittance/EraAdjustmentsWindow.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/EraOptionsWindow.h"
#include "remittance/EraViewerWindow.h"
#include "remittance/RemitClaimWindow.h"
#include "remittance/RemitTransactionsWindow.h"
#include "remittance/SecondaryClaimsWindow.h"
#include "shell/LoginWindow.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/SetupWindow.h"
#include "shell/VersionHelpers.h"
#include "transfer/ConnectionSetupWindow.h"
#include "transfer/ElectronicClaimsWindow.h"

TfrmMain* frmMain = nullptr;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

using ui::kStartFailed;

// The windows the start-up needs before it completes.
bool StartupWindowsExist() {
  return frm837Claims && frm837p && frm837i && frmRemitTRN && frmRemitCLA && frmRemitInfo && frmPostTransmit &&
         frmPracticeManagement && frmLogin && frm835View && frm835Adjs && frm835Autopost && frm835Setup &&
         frm835Rpt && frmSetup && frmFTPSetup;
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName("frmMain");
  setWindowTitle(kInitializingCaption);

  MedisoftTimer = new QTimer(this);
  MedisoftTimer->setObjectName("MedisoftTimer");
  MedisoftTimer->setInterval(1000);
  connect(MedisoftTimer, &QTimer::timeout, this, &TfrmMain::MedisoftTimerTimer);

  BuildMenus();
  BuildToolBar();
  resize(std::max(760, ToolBar1->sizeHint().width() + 20), 140);
  for (QAction* item : {Updates1, BackupReports2, FileMaintenace1, SendClaims1, PrimaryEOBs1, DownloadReports1,
                        ViewClaimResponses1, ViewERA8351, OpenSavedReport1, ProgramSetup, ClaimsSetup,
                        ERA835Setup, ConnectionSetup, Utility1->menuAction(), OnlineHelp1, Clearinghouse1,
                        AboutQuorvane1, tbUpdates, tbConnectionSetup, tbClaimsSetup, tbSendClaims, tbDownload,
                        tbPrimaryEOB, tbViewClaimResponses, tbViewERA835, tbERA835Setup, tbProgramSetup}) {
    item->setEnabled(false);
  }
}

TfrmMain::~TfrmMain() { FormDestroy(); }

void TfrmMain::FormCreate() {
  if (!MutexFirst.Acquire()) {
    // Only a lock another copy holds means that copy runs; a lock file that cannot be made
    // is said as it is, with its path.
    ui::ShowMessage(MutexFirst.Error().empty() ? "Quorvane is already running."
                                               : "Quorvane cannot start: its lock file " + MutexFirst.FileName() +
                                                     " could not be made.\n" + MutexFirst.Error());
    EndProgram(kStartFailed);
    return;
  }
  if (os::UpperAscii(os::RunningExecutablePath()).find("PAVRIN") == std::string::npos) {
    // Start-up could never complete under another name, and the windows that wait for the
    // practice folders would wait for ever: the program ends after the message.
    ui::ShowMessage("The program executable name has been changed. This program will not function properly.");
    EndProgram(kStartFailed);
    return;
  }
  MedisoftTimer->start();
  try {
    lblVersion->setText(Q("EDI Version: " + GetFileVersion("")));
    show();
    ui::ProcessMessages();
  } catch (const std::exception&) {
    // The version caption is information only; start-up goes on without it.
  }
}

void TfrmMain::MedisoftTimerTimer() {
  try {
    if (!gPartner.empty() && !gSubmitterID.empty()) CompleteFolders();
    if (!PracticeContextComplete()) return;
    if (!StartupWindowsExist()) return;
    CompleteStartup();
  } catch (const std::exception& e) {
    // A tick runs from the message loop: an error ends the start with its text instead of
    // leaving the program half started.
    MedisoftTimer->stop();
    ui::ShowMessage(e.what());
    EndProgram(kStartFailed);
  }
}

void TfrmMain::CompleteStartup() {
  // The login and the settings may process window messages; the timer is off first so that a
  // tick inside them cannot complete start-up a second time.
  MedisoftTimer->stop();
  frmSetup->btnCancelClick();
  if (ui::Terminated()) return;

  Login();
  if (meLoginfailed) {
    ui::ShowMessage("Login Failed.");
    EndProgram(kStartFailed);
    return;
  }

  if (frmSetup->cbAutoupdate->isChecked()) CheckUpdates(true);
  // The update check ends the program when it starts the updater.
  if (ui::Terminated()) return;

  frmSetup->SaveINI(gWorkRoot + gPartner + "_" + gSubmitterID + ".ini", 200);
  EnableStartupCommands();
  FillSetupLabels();
  setWindowTitle(kMainCaption);
}

void TfrmMain::Login() {
  const LoginOutcome outcome =
      frmLogin->LogIn(frmSetup->cbUseSecurity->isChecked(), frmPracticeManagement->qrySecurity);
  meLoginfailed = outcome.failed;
  if (outcome.asked && !outcome.failed) lblUser->setText(Q("User: " + gUserCode));
}

void TfrmMain::EnableStartupCommands() {
  for (QAction* item : {OnlineHelp1, Clearinghouse1, Utility1->menuAction(), OpenSavedReport1, BackupReports2,
                        FileMaintenace1, Updates1, ConnectionSetup, ClaimsSetup, SendClaims1, DownloadReports1,
                        AboutQuorvane1, PrimaryEOBs1, ViewClaimResponses1, ViewERA8351, ERA835Setup, ProgramSetup,
                        tbUpdates, tbConnectionSetup, tbClaimsSetup, tbSendClaims, tbDownload, tbPrimaryEOB,
                        tbViewClaimResponses, tbViewERA835, tbERA835Setup, tbProgramSetup}) {
    item->setEnabled(true);
  }
}

void TfrmMain::FillSetupLabels() {
  frmSetup->lblDataVersion->setText(Q("Data Version: " + std::to_string(gDataVersion)));
  frmSetup->lblReceiver->setText(Q(gReceiverCode));
  frmSetup->OpenWorkDir->setData(Q(gWorkDir));
  frmSetup->lblWorkDir->setText(Q("Working Directory: " + gWorkDir));
  frmSetup->lblDataDir->setText(Q("Data Directory: " + gDataDir));
  frmSetup->lblDataPath->setText(Q("Data Path: " + gDataPath));
  frmSetup->lblgReportDir->setText(Q("EDI Reports Directory: " + gReportDir));
}

void TfrmMain::FormDestroy() { MutexFirst.Release(); }

void TfrmMain::EndProgram(int exitCode) {
  MedisoftTimer->stop();
  ui::Terminate(exitCode);
  close();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  MedisoftTimer->stop();
  ui::Terminate(0);  // an earlier end keeps its exit code
  QMainWindow::closeEvent(event);
}
