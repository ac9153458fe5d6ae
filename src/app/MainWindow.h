#pragma once
// The main window: the menu bar, the tool bar and the start-up timer. It is created first, holds
// the single-instance lock, and completes the start-up once the practice context is found and
// every window exists; afterwards its commands open the windows of the other subsystems.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

#include "platform/os/InstanceLock.h"
#include "shell/UpdateSettings.h"

class TfrmMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  // Held for the life of the window: a second copy of the program cannot take it.
  os::InstanceLock MutexFirst{kProgramInstanceName};
  // The outcome of the login of this start.
  bool meLoginfailed = false;
  // Ticks every 1000 ms from FormCreate until start-up completes.
  QTimer* MedisoftTimer;

  // Menus.
  QMenu* File1;
  QMenu* Activities1;
  QMenu* Setup1;
  QMenu* Help1;
  QMenu* Utility1;  // submenu of Setup; its menuAction() is what start-up enables

  // File.
  QAction* Updates1;
  QAction* BackupReports2;
  QAction* FileMaintenace1;
  QAction* Exit1;
  // Activities.
  QAction* SendClaims1;
  QAction* PrimaryEOBs1;
  QAction* DownloadReports1;
  QAction* ViewClaimResponses1;
  QAction* ViewERA8351;
  QAction* OpenSavedReport1;
  QAction* ViewArchivedReports1;
  QAction* ViewArchivedEOBs1;
  QAction* ViewOutputwindow1;
  // Setup.
  QAction* ProgramSetup;
  QAction* ClaimsSetup;
  QAction* ERA835Setup;
  QAction* ConnectionSetup;
  QAction* updatePPN;
  QAction* Updatev3receiverstoV4;
  QAction* FixG2qualifiersfor2010BB1;
  QAction* RemoveGridSettings1;
  QAction* SetICD10EffectiveDates1;
  // Help.
  QAction* OnlineHelp1;
  QAction* Clearinghouse1;
  QAction* AboutQuorvane1;
  // Items of the menu bar itself.
  QAction* ExitProgram;
  QAction* lblVersion;
  QAction* lblUser;

  // Tool bar.
  QToolBar* ToolBar1;
  QAction* tbUpdates;
  QAction* tbSendClaims;
  QAction* tbDownload;
  QAction* tbViewClaimResponses;
  QAction* tbViewERA835;
  QAction* tbPrimaryEOB;
  QAction* tbClaimsSetup;
  QAction* tbERA835Setup;
  QAction* tbConnectionSetup;
  QAction* tbProgramSetup;
  QAction* tbNewEligibilityBatch;
  QAction* tbEligibility;
  QAction* tbExit;

  // The window's creation: the single-instance guard, the executable-name rule, the version
  // caption, showing the window. A copy that must not run shows why and ends the program
  // (ui::Terminate) without showing the window.
  void FormCreate();
  // One tick of the start-up timer: completes the folders and, once the context is complete
  // and the windows exist, loads the settings, logs in, enables the commands.
  void MedisoftTimerTimer();
  // Releases the single-instance lock.
  void FormDestroy();
  // The login step of the start-up: with Program Setup's "Use Security" on and users in MWSEC,
  // the login window; sets meLoginfailed, gUserCode and, after a login, lblUser's caption
  // "User: " + gUserCode. Database errors reach the caller.
  void Login();

  // The update check (doquiet: no "no updates" message). A failure is shown and the program
  // goes on; once the updater is started the program ends.
  void CheckUpdates(bool doquiet);

  // Commands.
  void Updates1Click();
  void BackupReports2Click();
  void FileMaintenace1Click();
  void Exit1Click();
  void SendClaims1Click();
  void PrimaryEOBs1Click();
  void DownloadReports1Click();
  void ViewClaimResponses1Click();
  void ViewERA8351Click();
  void OpenSavedReport1Click();
  void ViewArchivedReports1Click();
  void ViewArchivedEOBs1Click();
  void ViewOutputwindow1Click();
  void ProgramSetupClick();
  void ClaimsSetupClick();
  void ERA835SetupClick();
  void ConnectionSetupClick();
  void updatePPNClick();
  void Updatev3receiverstoV4Click();
  void FixG2qualifiersfor2010BB1Click();
  void RemoveGridSettings1Click();
  void SetICD10EffectiveDates1Click();
  void OnlineHelp1Click();
  void Clearinghouse1Click();
  void AboutQuorvane1Click();
  void ExitProgramClick();
  void lblVersionClick();

 protected:
  // Closing the main window ends the program.
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolBar();
  void CompleteStartup();
  void EnableStartupCommands();
  void FillSetupLabels();
  // Ends the program at once, without a message of its own.
  void EndProgram(int exitCode);
};

extern TfrmMain* frmMain;

// The window's captions while start-up runs and afterwards.
inline constexpr const char* kInitializingCaption = "Quorvane... Initializing windows";
inline constexpr const char* kMainCaption = "Quorvane";
