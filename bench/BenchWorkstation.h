#pragma once
// A workstation for the benchmark programs: a demo practice in a temporary folder, started as
// start-up starts it (the Medisoft registry values, the practice database module, the folders,
// the Claim Options of the receiver, the windows the builders use). Header only.
//
// With QUORVANE_BENCH_SERVER set (a connection string of a PostgreSQL server), the practice's
// tables are moved to a database of their own on that server before the workstation starts,
// and the workstation keeps them there; the database is dropped at the end.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "BenchHistory.h"
#include "claims/Claim837IBuilder.h"
#include "claims/Claim837PBuilder.h"
#include "claims/ClaimOptionsWindow.h"
#include "claims/VerificationReport.h"
#include "BenchServer.h"
#include "platform/db/Connection.h"
#include "platform/db/MoveToServer.h"
#include "platform/db/RemoteServer.h"
#include "platform/medisoft/DemoPractice.h"
#include "platform/os/Registry.h"
#include "platform/os/Strings.h"
#include "shell/OutputWindow.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/ProgressWindow.h"

namespace bench {

class Workstation {
 public:
  // Makes the temporary folder (named after prefix) and the practice of options in it; prepare
  // then changes the practice within one transaction, given its connection and the receiver
  // code; then the workstation starts. The demo's receiver is served by the program file that
  // programPath names. Ok() tells whether it started.
  Workstation(const char* prefix, medisoft::DemoOptions options, const std::string& programPath,
              const std::function<void(db::Connection&, const std::string&)>& prepare) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      return;
    }
    dir = pattern;
    const std::string registryFile = (dir / "registry.ini").string();
    setenv("QUORVANE_REGISTRY", registryFile.c_str(), 1);
    options.programFile = os::UpperAscii(std::filesystem::path(programPath).filename().string());
    demo = medisoft::CreateDemoPractice((dir / "practice").string(), options);
    {
      db::Connection practice(demo.dictionaryPath);
      practice.Connect();
      db::Connection::Transaction transaction(practice);
      prepare(practice, demo.receiverCode);
      transaction.Commit();
    }
    {
      db::Connection practice(demo.dictionaryPath);
      AddHistoryIfAsked(practice);
    }

    os::Registry registry(registryFile);
    std::string root = (dir / "root").string() + "/";
    if (const std::string server = server_.ConnectionString(); !server.empty()) {
      // The practice lies below the root data folder, so that its tables move too.
      root = dir.string() + "/";
      db::remote::MoveToServer(root, server);
      registry.WriteString(db::remote::kServerSettingKey, db::remote::kServerSettingValue, server);
    }
    registry.WriteString("Software\\Medisoft", "Root Data Path", root);
    registry.WriteString("Software\\Medisoft", "Current Practice", demo.dataDir);
    registry.WriteString("Software\\Medisoft\\EMC Receiver", demo.dictionaryPath, demo.receiverCode);
    registry.WriteString("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "AppData",
                         (dir / "appdata").string() + "/");
    std::filesystem::create_directories(dir / "root");
    std::filesystem::create_directories(dir / "appdata");

    frmPracticeManagement = new TfrmPracticeManagement;
    frmPracticeManagement->FormCreate();
    CompleteFolders();
    frm837 = new Tfrm837;
    frm837->FormCreate();
    frmProgress = new TfrmProgress;
    frmOutput = new TfrmOutput;
    frmReports = new TfrmReports;
    frm837p = new Tfrm837p;
    frm837i = new Tfrm837i;
    started_ = true;
  }

  // Deletes the windows and the module, and removes the temporary folder.
  ~Workstation() {
    delete frm837i;
    delete frm837p;
    delete frmReports;
    delete frmOutput;
    delete frmProgress;
    delete frm837;
    delete frmPracticeManagement;
    frm837i = nullptr;
    frm837p = nullptr;
    frmReports = nullptr;
    frmOutput = nullptr;
    frmProgress = nullptr;
    frm837 = nullptr;
    frmPracticeManagement = nullptr;
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }

  Workstation(const Workstation&) = delete;
  Workstation& operator=(const Workstation&) = delete;

  bool Ok() const { return started_; }

  std::filesystem::path dir;
  medisoft::DemoPractice demo;

 private:
  bool started_ = false;
  ServerDatabase server_;  // with QUORVANE_BENCH_SERVER: the bench's database on that server
};

}  // namespace bench
