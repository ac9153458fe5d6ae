// The program's start from the process start to usable commands, and the ways a start ends.
#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "StartupFixture.h"
#include "claims/Claim837IBuilder.h"
#include "claims/Claim837PBuilder.h"
#include "claims/ClaimOptionsWindow.h"
#include "claims/VerificationReport.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/os/FileSystems.h"
#include "platform/os/InstanceLock.h"
#include "remittance/EobReportWindow.h"
#include "remittance/EraAdjustmentsWindow.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/EraOptionsWindow.h"
#include "remittance/EraViewerWindow.h"
#include "remittance/NewAdjustmentWindow.h"
#include "remittance/RemitClaimWindow.h"
#include "remittance/RemitTransactionsWindow.h"
#include "remittance/SecondaryClaimsWindow.h"
#include "shell/LoginWindow.h"
#include "shell/OutputWindow.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/ProgressWindow.h"
#include "shell/SetupWindow.h"
#include "shell/SplashWindow.h"
#include "transfer/ConnectionSetupWindow.h"
#include "transfer/ElectronicClaimsWindow.h"
#include "transfer/IcdVersionChoiceWindow.h"
#include "transfer/ReceiverPicker.h"
#include "transfer/ReceiverPresetsWindow.h"
#include "transfer/TransferWindow.h"
#include "transfer/VendorContactWindow.h"

namespace fs = std::filesystem;
using apptest::StartupTest;

namespace {

const char* const kNameMessage =
    "The program executable name has been changed. This program will not function properly.";
const char* const kNoPartnerMessage =
    "A clearinghouse partner must be specified in the Extra 1 of the Medisoft EDI receiver";

// Whether each window of the start-up order exists, in that order.
std::vector<bool> WindowsCreated() {
  return {frmMain != nullptr,         frmSplash != nullptr,        frmSrchReceiver != nullptr,
          frmLogin != nullptr,        frmPracticeManagement != nullptr, frm837Claims != nullptr,
          frm837 != nullptr,          frm837p != nullptr,          frm837i != nullptr,
          frmPostTransmit != nullptr, frmSetup != nullptr,         frmProgress != nullptr,
          frmOutput != nullptr,       frmFTPSetup != nullptr,      frmFtp != nullptr,
          frmVendorCH != nullptr,     frmSetupReceiver != nullptr, frmReports != nullptr,
          frm835View != nullptr,      frm835Autopost != nullptr,   frm835Setup != nullptr,
          frmRemitTRN != nullptr,     frmNewCAS != nullptr,        frmRemitCLA != nullptr,
          frm835Rpt != nullptr,       frm835Adjs != nullptr,       frmRemitInfo != nullptr,
          frmICDVerChoice != nullptr};
}

// The windows up to and including the n-th of the start-up order exist, the later ones do not.
std::vector<bool> FirstWindows(int n) {
  std::vector<bool> created(28, false);
  for (int i = 0; i < n; ++i) created[i] = true;
  return created;
}

std::vector<QAction*> StartupCommands() {
  TfrmMain& m = *frmMain;
  return {m.OnlineHelp1,   m.Clearinghouse1, m.Utility1->menuAction(), m.OpenSavedReport1, m.BackupReports2,
          m.FileMaintenace1, m.Updates1,     m.ConnectionSetup,     m.ClaimsSetup,          m.SendClaims1,
          m.DownloadReports1, m.AboutQuorvane1, m.PrimaryEOBs1,     m.ViewClaimResponses1,  m.ViewERA8351,
          m.ERA835Setup,   m.ProgramSetup,   m.tbUpdates,           m.tbConnectionSetup,    m.tbClaimsSetup,
          m.tbSendClaims,  m.tbDownload,     m.tbPrimaryEOB,        m.tbViewClaimResponses, m.tbViewERA835,
          m.tbERA835Setup, m.tbProgramSetup};
}

// Everything a completed start shows, for a receiver of partner ZIRMED and submitter SUB001.
void ExpectCompletedStart(const std::string& receiver, const std::string& dataDir, const std::string& workRoot,
                          const std::string& rootDataPath) {
  EXPECT_EQ(WindowsCreated(), FirstWindows(28));
  EXPECT_EQ(QCoreApplication::applicationName(), "Quorvane");
  EXPECT_EQ(frmMain->windowTitle(), "Quorvane");
  EXPECT_TRUE(frmMain->isVisible());
  EXPECT_FALSE(frmMain->MedisoftTimer->isActive());
  EXPECT_EQ(frmMain->lblVersion->text().toStdString(), std::string("EDI Version: ") + QUORVANE_VERSION);

  for (QAction* command : StartupCommands()) EXPECT_TRUE(command->isEnabled()) << command->objectName().toStdString();
  for (QAction* always : {frmMain->Exit1, frmMain->ViewArchivedReports1, frmMain->ViewArchivedEOBs1,
                          frmMain->ExitProgram, frmMain->lblVersion, frmMain->lblUser, frmMain->tbExit}) {
    EXPECT_TRUE(always->isEnabled()) << always->objectName().toStdString();
  }
  EXPECT_FALSE(frmMain->ViewOutputwindow1->isVisible());
  for (QAction* off : {frmMain->tbNewEligibilityBatch, frmMain->tbEligibility}) {
    EXPECT_FALSE(off->isVisible());
    EXPECT_FALSE(off->isEnabled());
  }

  // Security is off: nobody is logged in.
  EXPECT_FALSE(frmMain->meLoginfailed);
  EXPECT_EQ(gUserCode, "");
  EXPECT_EQ(frmMain->lblUser->text(), "");

  EXPECT_EQ(gReceiverCode, receiver);
  EXPECT_EQ(gDataDir, dataDir);
  EXPECT_EQ(gDataPath, dataDir + "MWDDF.ADD");
  EXPECT_EQ(gWorkRoot, workRoot + "Quorvane/");
  EXPECT_EQ(gWorkDir, workRoot + "Quorvane/ZIRMED_SUB001/");
  EXPECT_EQ(gReportRoot, rootDataPath + "Quorvane/");
  EXPECT_EQ(gReportDir, rootDataPath + "Quorvane/ZIRMED_SUB001/");
  EXPECT_TRUE(fs::is_directory(gWorkDir));
  EXPECT_TRUE(fs::is_directory(gReportDir));
  EXPECT_TRUE(fs::is_directory(gReportDir + "Archive/"));

  EXPECT_EQ(frmSetup->lblDataVersion->text().toStdString(), "Data Version: " + std::to_string(gDataVersion));
  EXPECT_EQ(frmSetup->lblReceiver->text().toStdString(), receiver);
  EXPECT_EQ(frmSetup->lblWorkDir->text().toStdString(), "Working Directory: " + gWorkDir);
  EXPECT_EQ(frmSetup->lblDataDir->text().toStdString(), "Data Directory: " + dataDir);
  EXPECT_EQ(frmSetup->lblDataPath->text().toStdString(), "Data Path: " + dataDir + "MWDDF.ADD");
  EXPECT_EQ(frmSetup->lblgReportDir->text().toStdString(), "EDI Reports Directory: " + gReportDir);
  EXPECT_EQ(frmSetup->OpenWorkDir->data().toString().toStdString(), gWorkDir);
}

// What a start that ends before its windows are complete leaves: the program is ending, the main
// window never reached its caption, no command became usable.
void ExpectEndedStart(int windowsCreated) {
  EXPECT_TRUE(ui::Terminated());
  EXPECT_EQ(WindowsCreated(), FirstWindows(windowsCreated));
  if (frmMain) {
    EXPECT_EQ(frmMain->windowTitle(), kInitializingCaption);
    EXPECT_FALSE(frmMain->MedisoftTimer->isActive());
    for (QAction* command : StartupCommands()) EXPECT_FALSE(command->isEnabled());
  }
}

}  // namespace

TEST_F(StartupTest, completesWithTheReceiverAndPracticeOfTheCommandLine) {
  practice.AddReceiver({{"Code", "R9"}, {"Extra 1", "OTHER"}});
  practice.AddReceiver({{"Code", "R1"}});
  // The registry names another receiver: the command line wins.
  RememberPractice("R9");

  ASSERT_TRUE(StartWithCommandLine("R1"));
  ASSERT_TRUE(WaitForStartup());
  ExpectCompletedStart("R1", practice.DataDir(), appData.dir(), root.dir());
  EXPECT_EQ(answers.AllShown().size(), 0u);
  EXPECT_EQ(gPartner, "ZIRMED");
}

TEST_F(StartupTest, completesWithThePracticeAndReceiverRememberedInTheRegistry) {
  practice.AddReceiver({{"Code", "R1"}, {"Extra 1", "OTHER"}});
  practice.AddReceiver({{"Code", "R2"}});
  RememberPractice("R2");

  ASSERT_TRUE(Start({}));
  ASSERT_TRUE(WaitForStartup());
  ExpectCompletedStart("R2", practice.DataDir(), appData.dir(), root.dir());
  EXPECT_EQ(answers.AllShown().size(), 0u);
}

TEST_F(StartupTest, asksForTheReceiverOnceAndRemembersItForTheNextStart) {
  practice.AddReceiver({{"Code", "R1"}, {"Extra 1", "OTHER"}});
  practice.AddReceiver({{"Code", "R2"}});
  RememberPractice("");
  answers.AnswerModal(ui::ModalResult::OK, [](ui::Form& form) {
    auto& picker = static_cast<TfrmSrchReceiver&>(form);
    picker.Edit1->setText("R2");
    picker.Button1->click();
  });

  ASSERT_TRUE(Start({}));
  ASSERT_TRUE(WaitForStartup());
  ExpectCompletedStart("R2", practice.DataDir(), appData.dir(), root.dir());
  ASSERT_EQ(answers.AllShown().size(), 1u);
  EXPECT_EQ(answers.Last().prompt, ui::Prompt::Modal);
  EXPECT_EQ(os::Registry(registry.file()).ReadString("Software\\Medisoft\\EMC Receiver", practice.DictionaryPath()),
            "R2");

  // The next start of the same practice finds the receiver without asking.
  DestroyWindows();
  apptest::ForgetProgramEnd();
  ASSERT_TRUE(Start({}));
  ASSERT_TRUE(WaitForStartup());
  EXPECT_EQ(gReceiverCode, "R2");
  EXPECT_EQ(answers.AllShown().size(), 1u);
}

TEST_F(StartupTest, endsAfterTheMedisoftMessageWhenTheReceiverPickerIsCancelled) {
  practice.AddReceiver({{"Code", "R1"}});
  RememberPractice("");
  answers.AnswerModal(ui::ModalResult::Cancel, [](ui::Form& form) {
    static_cast<TfrmSrchReceiver&>(form).Button2->click();
  });

  EXPECT_FALSE(Start({}));
  EXPECT_TRUE(answers.Saw("This program must be executed from within the Medisoft environment. Datapath: " +
                          practice.DictionaryPath() + " Receiver: "));
  ExpectEndedStart(5);
  EXPECT_EQ(ui::ExitCode(), 1);
  EXPECT_EQ(os::Registry(registry.file()).ReadString("Software\\Medisoft\\EMC Receiver", practice.DictionaryPath()),
            "");
}

TEST_F(StartupTest, aSecondCopySaysItIsAlreadyRunningAndCreatesNoOtherWindow) {
  practice.AddReceiver({{"Code", "R1"}});
  os::InstanceLock firstCopy("MyMutex3");
  ASSERT_TRUE(firstCopy.Acquire());

  EXPECT_FALSE(StartWithCommandLine("R1"));
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Quorvane is already running."});
  ExpectEndedStart(1);
  EXPECT_FALSE(frmMain->isVisible());
  EXPECT_EQ(ui::ExitCode(), 1);
  EXPECT_EQ(gReceiverCode, "");  // the practice was never looked for
}

TEST_F(StartupTest, aLockFileThatCannotBeMadeIsReportedWithItsPathAndReason) {
  practice.AddReceiver({{"Code", "R1"}});
  // The lock's folder would lie below a regular file: no one, not even root, can make it.
  const std::string notAFolder = runtime.write("plain-file", "x");
  ScopedEnv blocked{"XDG_RUNTIME_DIR", notAFolder};

  EXPECT_FALSE(StartWithCommandLine("R1"));
  ASSERT_EQ(answers.Texts().size(), 1u);
  const std::string text = answers.Texts()[0];
  EXPECT_EQ(text.rfind("Quorvane cannot start: its lock file " + notAFolder + "/quorvane/MyMutex3.lock could not be made.\n", 0),
            0u)
      << text;
  EXPECT_NE(text.find("Not a directory"), std::string::npos) << text;
  ExpectEndedStart(1);
  EXPECT_EQ(ui::ExitCode(), 1);
}

TEST_F(StartupTest, holdsTheSingleInstanceLockUntilItsWindowsAreDestroyed) {
  practice.AddReceiver({{"Code", "R1"}});
  ASSERT_TRUE(StartWithCommandLine("R1"));
  ASSERT_TRUE(WaitForStartup());
  os::InstanceLock secondCopy("MyMutex3");
  EXPECT_FALSE(secondCopy.Acquire());

  DestroyWindows();
  EXPECT_EQ(WindowsCreated(), FirstWindows(0));
  EXPECT_TRUE(secondCopy.Acquire());
}

TEST_F(StartupTest, acceptsAnExecutableWhosePathContainsPavrinInAnyLetterCase) {
  practice.AddReceiver({{"Code", "R1"}});
  for (const char* path : {"/opt/quorvane/bin/pavrin", "/usr/local/bin/PaVrIn", "/home/clerk/PAVRIN/bin/quorvane",
                           "/srv/apps/old-pavrin-2/run.exe"}) {
    SCOPED_TRACE(path);
    os::ScopedExecutablePath program(path);
    ASSERT_TRUE(StartWithCommandLine("R1"));
    EXPECT_TRUE(WaitForStartup());
    EXPECT_EQ(answers.AllShown().size(), 0u);
    DestroyWindows();
    apptest::ForgetProgramEnd();
  }
}

TEST_F(StartupTest, endsAfterTheNameMessageWhenTheExecutableHasAnotherName) {
  practice.AddReceiver({{"Code", "R1"}});
  for (const char* path : {"/opt/quorvane/bin/quorvane", "/opt/pavr/in", "/opt/quorvane/bin/pavri",
                           "/opt/p-a-v-r-i-n/app"}) {
    SCOPED_TRACE(path);
    os::ScopedExecutablePath program(path);
    const std::size_t before = answers.AllShown().size();
    EXPECT_FALSE(StartWithCommandLine("R1"));
    ASSERT_EQ(answers.AllShown().size(), before + 1);
    EXPECT_EQ(answers.Last().text, kNameMessage);
    ExpectEndedStart(1);
    EXPECT_FALSE(frmMain->isVisible());
    EXPECT_EQ(ui::ExitCode(), 1);
    DestroyWindows();
    apptest::ForgetProgramEnd();
  }
}

TEST_F(StartupTest, endsAfterThePartnerMessageWhenTheReceiverGivesNoPartnerCode) {
  struct Case {
    const char* what;
    const char* receiver;  // the code on the command line
  };
  practice.AddReceiver({{"Code", "R1"}, {"Extra 1", ""}});
  practice.AddReceiver({{"Code", "R2"}, {"Extra 1", "ZIRMED"}});
  for (const Case& c : {Case{"receiver without Extra 1", "R1"}, Case{"receiver row missing", "R7"}}) {
    SCOPED_TRACE(c.what);
    const std::size_t before = answers.AllShown().size();
    EXPECT_FALSE(StartWithCommandLine(c.receiver));
    ASSERT_EQ(answers.AllShown().size(), before + 1);
    EXPECT_EQ(answers.Last().text, kNoPartnerMessage);
    ExpectEndedStart(5);
    EXPECT_EQ(ui::ExitCode(), 1);
    EXPECT_TRUE(gNoPartner);
    EXPECT_EQ(gWorkRoot, "");  // the folders were never completed
    DestroyWindows();
    apptest::ForgetProgramEnd();
  }
}

TEST_F(StartupTest, showsItsInitializingCaptionUntilStartupCompletes) {
  practice.AddReceiver({{"Code", "R1"}});
  os::SetCommandLine({apptest::kProgramPath, "R1", practice.DataDir()});
  // A slower timer: its first tick completes the folders the report inbox waits for, which is
  // before the last windows exist; only a later tick completes start-up.
  ASSERT_TRUE(CreateWindows({300}));
  EXPECT_EQ(frmMain->windowTitle(), kInitializingCaption);
  EXPECT_FALSE(frmMain->SendClaims1->isEnabled());
  EXPECT_TRUE(frmMain->MedisoftTimer->isActive());
  EXPECT_TRUE(PracticeContextComplete());

  ASSERT_TRUE(WaitForStartup());
  EXPECT_TRUE(frmMain->SendClaims1->isEnabled());
}

TEST_F(StartupTest, closingTheMainWindowWhileWindowsWaitForTheFoldersEndsTheStart) {
  practice.AddReceiver({{"Code", "R1"}});
  os::SetCommandLine({apptest::kProgramPath, "R1", practice.DataDir()});
  // The timer would tick only after a day: the report inbox waits until the clerk closes, which
  // happens once the inbox is waiting (however long a loaded machine takes to get there).
  QTimer waiting;
  QObject::connect(&waiting, &QTimer::timeout, [&waiting] {
    if (!frmPostTransmit) return;
    waiting.stop();
    frmMain->close();
  });
  waiting.start(5);
  EXPECT_FALSE(CreateWindows({24 * 60 * 60 * 1000}));
  ExpectEndedStart(10);
  EXPECT_EQ(ui::ExitCode(), 0);
}

TEST_F(StartupTest, everyStartThePracticeModuleCannotCompleteEndsWithAFailureStatus) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // the command line after the program's name
    std::string message;            // the first line of the one message shown
    std::string rootDataPath;       // Medisoft's root data folder; empty: the test's
    std::string blockedFolder;      // made as a folder before the start, where a file must be
  };
  practice.AddReceiver({{"Code", "R1"}});
  practice.AddReceiver({{"Code", "R2"}, {"Extra 1", "A/B"}});
  practice.AddReceiver({{"Code", "R3"}, {"Submitter ID 1", ".."}});
  fixtures::TempDir empty;
  fixtures::TempDir other;
  const std::string plainFile = other.write("plain-file", "x");
  const std::string reportDir = root.dir() + "Quorvane/ZIRMED_SUB001/";
  const Case cases[] = {
      {"receiver code not a file name", {"R/1", practice.DataDir()},
       "The EDI receiver code \"R/1\" cannot be used as a file name.", "", ""},
      {"practice database missing", {"R1", empty.dir()},
       "The practice database " + empty.dir() + "MWDDF.ADD could not be opened.", "", ""},
      {"partner code not a folder name", {"R2", practice.DataDir()},
       "The EDI receiver R2 has a clearinghouse partner code (Extra 1) that cannot be used as a folder name: \"A/B\"",
       "", ""},
      {"submitter ID not a folder name", {"R3", practice.DataDir()},
       "The EDI receiver R3 has a Submitter ID 1 that cannot be used as a folder name: \"..\"", "", ""},
      {"report folder cannot be made", {"R1", practice.DataDir()},
       "The folder " + plainFile + "/Quorvane/ZIRMED_SUB001/Archive/ could not be created.", plainFile, ""},
      {"rejections table cannot be made", {"R1", practice.DataDir()},
       "The table Rejectionstmp could not be created in " + reportDir + ".", "", reportDir + "tables.sqlite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    os::Registry(registry.file())
        .WriteString("Software\\Medisoft", "Root Data Path", c.rootDataPath.empty() ? root.dir() : c.rootDataPath);
    if (!c.blockedFolder.empty()) fs::create_directories(c.blockedFolder);
    const std::size_t before = answers.AllShown().size();

    EXPECT_FALSE(Start(c.args));
    ASSERT_EQ(answers.AllShown().size(), before + 1);
    EXPECT_EQ(answers.Last().text.substr(0, answers.Last().text.find('\n')), c.message);
    ExpectEndedStart(5);
    EXPECT_EQ(ui::ExitCode(), 1);

    DestroyWindows();
    apptest::ForgetProgramEnd();
    fs::remove_all(root.path() / "Quorvane");
  }
}

// A practice whose data folder is on a shared network folder: the start ends with the message
// that says so and what to do, and nothing in the practice's folder is written.
TEST_F(StartupTest, aPracticeOnASharedNetworkFolderEndsTheStartWithoutWritingIt) {
  practice.AddReceiver({{"Code", "R1"}});
  const std::string shared = practice.DataDir();
  const auto contents = [&] {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(shared))
      files[entry.path().string()] = entry.is_regular_file() ? fixtures::ReadAll(entry.path().string()) : "";
    return files;
  };
  const auto before = contents();
  os::SetNetworkFileSystemProbe([&](const std::string& path) { return path.rfind(shared, 0) == 0 ? "nfs" : ""; });
  const bool started = Start({"R1", shared});
  os::SetNetworkFileSystemProbe(nullptr);

  EXPECT_FALSE(started);
  ASSERT_EQ(answers.AllShown().size(), 1u);
  const std::string& text = answers.Last().text;
  EXPECT_EQ(text.substr(0, text.find('\n')), "The practice database " + practice.DictionaryPath() + " could not be opened.");
  EXPECT_NE(text.find("is on a shared network folder (nfs)"), std::string::npos) << text;
  EXPECT_NE(text.find("\"A practice with several computers\""), std::string::npos) << text;
  ExpectEndedStart(5);
  EXPECT_EQ(ui::ExitCode(), 1);
  EXPECT_EQ(contents(), before);
}
