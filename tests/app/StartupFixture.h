#pragma once
// A program start in-process: a practice, Medisoft's registry values, the user's folders and
// the single-instance folder in temporary folders of the test; scripted answers for every
// message; the start-up timer shortened. Tears the windows down again after the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "fixtures/Practice.h"
#include "fixtures/ScopedEnv.h"
#include "fixtures/TempDir.h"
#include "platform/os/CommandLine.h"
#include "platform/os/IniFile.h"
#include "platform/os/Registry.h"
#include "platform/ui/AppControl.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "shell/SetupWindow.h"
#include "shell/UpdateSettings.h"

namespace apptest {

// Forgets that an earlier start ended the program.
inline void ForgetProgramEnd() { ui::ResetTerminated(); }

// Processes window messages until done() holds; false after timeoutMs.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

// The executable path every start runs under unless a test gives another.
inline constexpr const char* kProgramPath = "/opt/quorvane/bin/pavrin";
inline constexpr int kTimerInterval = 20;
// The update server the tests name in the registry.
inline constexpr const char* kTestUpdateHost = "127.0.0.1";

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() { ForgetProgramEnd(); }

  void SetUp() override {
    os::Registry(registry.file()).WriteString("Software\\Medisoft", "Root Data Path", root.dir());
  }

  void TearDown() override {
    DestroyWindows();
    ForgetProgramEnd();
    os::SetCommandLine(std::vector<std::string>{});
  }

  // Starts the program's windows with this command line (arguments after the program's name).
  bool Start(const std::vector<std::string>& args) {
    if (!autoUpdates) {
      // Automatic updates off in the practice's global settings: start-up fetches nothing.
      const std::string reportRoot = root.dir() + "Quorvane/";
      std::filesystem::create_directories(reportRoot);
      os::IniFile global(reportRoot + "QORV.ini");
      if (!global.ValueExists("frmSetup", "cbAutoupdate")) global.WriteBool("frmSetup", "cbAutoupdate", false);
    }
    std::vector<std::string> commandLine{kProgramPath};
    commandLine.insert(commandLine.end(), args.begin(), args.end());
    os::SetCommandLine(commandLine);
    return CreateWindows({kTimerInterval});
  }
  // Names an update server in the registry and sends the update check of the started program to
  // the loopback port given, whichever of the update ports the settings chose.
  void PointUpdatesAt(int port) {
    os::Registry(registry.file()).WriteString(kUpdateHostKey, kUpdateHostValue, kTestUpdateHost);
    const std::string to = ":127.0.0.1:" + std::to_string(port);
    frmSetup->httpConn.ConnectTo = {std::string(kTestUpdateHost) + ":80" + to,
                                    std::string(kTestUpdateHost) + ":8080" + to};
  }
  // The usual start: receiver and practice folder on the command line.
  bool StartWithCommandLine(const std::string& receiver) { return Start({receiver, practice.DataDir()}); }

  // Waits until start-up has completed; false when the program ended or it did not complete.
  bool WaitForStartup() {
    return WaitUntil([] { return ui::Terminated() || (frmMain && frmMain->windowTitle() == kMainCaption); }) &&
           !ui::Terminated();
  }

  void RememberPractice(const std::string& receiver) {
    os::Registry reg(registry.file());
    reg.WriteString("Software\\Medisoft", "Current Practice", practice.DataDir());
    if (!receiver.empty()) reg.WriteString("Software\\Medisoft\\EMC Receiver", practice.DictionaryPath(), receiver);
  }

  // Whether the practice's global settings leave automatic updates as a first start has them
  // (on); off unless a test turns them on.
  bool autoUpdates = false;
  fixtures::TempDir runtime;  // the single-instance lock's folder
  fixtures::TempDir appData;  // the user's application-data folder: the work root lies in it
  fixtures::TempDir root;     // Medisoft's root data folder: the report root lies in it
  ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.dir()};
  ScopedEnv appDataEnv{"XDG_DATA_HOME", appData.dir()};
  ScopedRegistry registry;
  os::ScopedExecutablePath program{kProgramPath};
  fixtures::Practice practice;
  ui::ScriptedAnswerer answers;
};

}  // namespace apptest
