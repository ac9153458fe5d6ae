#pragma once
// The transfer window against a loopback test server: the window, its registry stand-in and
// application-data folder of its own, scripted answers to its messages, a work folder for the
// downloads and a record of every file handed to the report inbox.
#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/FtpTestServer.h"
#include "fixtures/ScopedEnv.h"
#include "fixtures/TempDir.h"
#include "platform/os/Registry.h"
#include "platform/ui/Pump.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "transfer/TransferWindow.h"

// A file on a test server, below its root folder (folders made as needed).
inline void ServerFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// One call of the report inbox's AddFile.
struct Catalogued {
  std::string file;
  bool archiving;
  bool encrypted;
  std::string group;
  bool operator==(const Catalogued&) const = default;
};

class TransferWindowTest : public testing::Test {
 protected:
  ScopedRegistry registry;
  fixtures::TempDir appData;
  ScopedEnv xdg{"XDG_DATA_HOME", appData.path().string()};
  fixtures::TempDir work;  // the work folder the reports are fetched into
  ui::ScriptedAnswerer answers;
  std::vector<Catalogued> catalogued;
  std::unique_ptr<TfrmFtp> window;

  void SetUp() override {
    ui::InstallPumpHook();
    os::Registry().WriteString("Software\\Quorvane", kTrustedCAValue, fixtures::FtpTestServer::CaFile());
    window = std::make_unique<TfrmFtp>();
    frmFtp = window.get();
    window->AddFile = [this](const std::string& f, bool a, bool e, const std::string& g) {
      catalogued.push_back({f, a, e, g});
    };
  }
  void TearDown() override { frmFtp = nullptr; }

  // Sends the configured name of the server's mode to the server.
  void PointAt(const fixtures::FtpTestServer& server, const std::string& host, int port) {
    window->ftpConn.ConnectTo = {host + ":" + std::to_string(port) + ":127.0.0.1:" + std::to_string(server.Port())};
  }

  // A run as a clearinghouse method describes it: the claim file goes into "/inbound" after
  // the inbound folder test, the reports come from "/outbound" and are deleted there.
  TransferRun MethodRun(const fixtures::FtpTestServer& server, const std::string& infile) {
    TransferRun run;
    run.caption = "FTP Transmit  ";
    run.captionTail = ":21";
    run.infile = infile;
    run.user = server.User();
    run.passw = server.Password();
    run.ftpadd = "ftp.clearinghouse.test";
    run.inpath = work.dir();
    run.protocol = net::kProtocolFTP;
    run.port = 21;
    run.send = [infile](TfrmFtp& f) {
      if (!f.HasFolder("inbound")) {
        ui::ShowMessage("The inbound directory could not be found on the server.");
        f.gSent = false;
        return;
      }
      f.UploadClaimFile(infile, "/inbound");
      f.CatalogueSentFile(infile);
    };
    run.receive = [this](TfrmFtp& f) {
      DownloadRule rule;
      rule.fileGroup = "RPT";
      f.DownloadFolder("/outbound", work.dir(), rule);
    };
    PointAt(server, "ftp.clearinghouse.test", 21);
    return run;
  }

  // Clicks "Disconnect" once the run has reached its send step and an operation waits.
  void ClickDisconnectDuringUpload() {
    auto* timer = new QTimer(window.get());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, window.get(), [this, timer] {
      if (window->SRstatus == 1 && window->ftpConn.Busy()) {
        timer->stop();
        window->Button2->click();
      }
    });
    timer->start();
  }

  std::vector<std::string> WorkNames() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(work.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string Log() const { return window->mmoStatus->Text(); }
};
