#pragma once
// A workstation for Program Setup: a complete practice context whose report root and work
// root are temporary folders, a program folder, a registry of its own, scripted messages, and
// the window itself. Tests that need a fresh run of the program create a second window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/ScopedEnv.h"
#include "fixtures/TempDir.h"
#include "platform/os/CommandLine.h"
#include "platform/os/IniFile.h"
#include "platform/os/Registry.h"
#include "platform/ui/AppControl.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "shell/PracticeContext.h"
#include "shell/SettingsFiles.h"
#include "shell/SetupWindow.h"
#include "shell/UpdateSettings.h"

class ProgramSetupTest : public ::testing::Test {
 protected:
  ProgramSetupTest() {
    SetContext();
    gUpdatePort = kUpdatePortDefault;
    EDIVersion.clear();
    window = NewWindow();
  }
  ~ProgramSetupTest() override {
    window.reset();
    ResetPracticeContext();
    ui::ResetTerminated();
    gUpdatePort = kUpdatePortDefault;
    EDIVersion.clear();
  }

  void SetContext() {
    ResetPracticeContext();
    ui::ResetTerminated();
    gPartner = "ZIRMED";
    gSubmitterID = "SUB001";
    gReceiverCode = "R1";
    gRootDataPath = root.dir();
    gReportRoot = root.dir() + "Quorvane/";
    gReportDir = gReportRoot + "ZIRMED_SUB001/";
    gWorkRoot = appData.dir() + "Quorvane/";
    gWorkDir = gWorkRoot + "ZIRMED_SUB001/";
    gDataDir = root.dir() + "PRACTICE/";
    gDataPath = gDataDir + "MWDDF.ADD";
    gDataVersion = 2300;
    std::filesystem::create_directories(gReportDir);
    std::filesystem::create_directories(gWorkDir);
  }

  // A window as the program creates it; opening folders is recorded instead of done.
  std::unique_ptr<TfrmSetup> NewWindow() {
    auto w = std::make_unique<TfrmSetup>();
    w->ShellOpen = [this](const std::string& folder) {
      opened.push_back(folder);
      return openSucceeds;
    };
    return w;
  }

  os::IniFile Shared() const { return os::IniFile(SharedSettingsFile()); }
  os::IniFile Global() const { return os::IniFile(GlobalSettingsFile()); }
  os::IniFile Workstation() const { return os::IniFile(WorkstationSettingsFile()); }

  // Names the update server on 127.0.0.1 in this workstation's registry.
  void NameUpdateServer() {
    os::Registry(registry.file()).WriteString(kUpdateHostKey, kUpdateHostValue, "127.0.0.1");
  }
  // A program this machine runs, as the update folder serves its programs.
  static std::string ProgramForThisMachine() { return fixtures::ReadAll("/bin/true"); }

  static void Click(QWidget* w) {
    const QPoint at(2, 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(w, &e);
    }
  }

  fixtures::TempDir root;     // Medisoft's root data folder
  fixtures::TempDir appData;  // the user's application-data folder
  fixtures::TempDir program;  // the program folder
  ScopedRegistry registry;
  os::ScopedExecutablePath exe{program.file("pavrin")};
  ui::ScriptedAnswerer answers;
  std::vector<std::string> opened;
  bool openSucceeds = true;
  std::unique_ptr<TfrmSetup> window;
};
