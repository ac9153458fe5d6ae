#pragma once
// The Electronic Claims dialog's send and download as the clerk runs them: the windows they
// read (Connection Setup, Program Setup, Claim Options), a practice whose receiver row is
// open, the practice context, the transfer window with its record of the report inbox, and
// clearinghouse servers on 127.0.0.1 reached by the names the registry gives them.
#include <QEvent>
#include <QObject>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TransferFixture.h"
#include "claims/ClaimOptionsWindow.h"
#include "fixtures/Practice.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/SetupWindow.h"
#include "transfer/ConnectionSetupWindow.h"
#include "transfer/ElectronicClaimsWindow.h"
#include "transfer/ServerNames.h"

namespace dispatch {

// The server names: the certificates of the FTPS servers carry the first two.
inline constexpr const char* kFtpHost = "ftp.clearinghouse.test";
inline constexpr const char* kFtpsHost = "ftps.clearinghouse.test";
inline constexpr const char* kSftpHost = "sftp.clearinghouse.test";

inline std::string HostFor(fixtures::FtpMode mode) {
  switch (mode) {
    case fixtures::FtpMode::Ftp:
      return kFtpHost;
    case fixtures::FtpMode::FtpsExplicit:
    case fixtures::FtpMode::FtpsImplicit:
      return kFtpsHost;
    case fixtures::FtpMode::Sftp:
      break;
  }
  return kSftpHost;
}

// Counts the transfer window's appearances: every transfer run shows it once.
class RunCounter : public QObject {
 public:
  int runs = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) ++runs;
    return false;
  }
};

}  // namespace dispatch

class DispatchTest : public TransferWindowTest {
 protected:
  fixtures::Practice practice;
  TfrmPracticeManagement module;
  std::unique_ptr<TfrmFTPSetup> connection;
  std::unique_ptr<TfrmSetup> programSetup;
  std::unique_ptr<Tfrm837> claimOptions;
  std::unique_ptr<Tfrm837Claims> claims;
  fixtures::TempDir outgoing;  // where the claim files are built
  std::vector<std::unique_ptr<fixtures::FtpTestServer>> servers;
  dispatch::RunCounter counter;
  std::vector<std::string> eraExportPointedAt;

  void SetUp() override {
    TransferWindowTest::SetUp();
    ResetPracticeContext();
    gSubmitterID = "clerk";
    gSubmitterPassword = "s3cret pass";
    gWorkDir = work.dir();
    module.connMedisoftPM.SetConnectPath(practice.DictionaryPath());
    frmPracticeManagement = &module;
    connection = std::make_unique<TfrmFTPSetup>();
    connection->rgEncryptionType->SetItemIndex(0);
    frmFTPSetup = connection.get();
    programSetup = std::make_unique<TfrmSetup>();
    frmSetup = programSetup.get();
    claimOptions = std::make_unique<Tfrm837>();
    claimOptions->cbxTransMode->setCurrentText("Production");
    frm837 = claimOptions.get();
    claims = std::make_unique<Tfrm837Claims>();
    claims->PointERAExport = [this](const std::string& dir) { eraExportPointedAt.push_back(dir); };
    window->ERAExportDir = [this] {
      return eraExportPointedAt.empty() ? std::string() : eraExportPointedAt.back();
    };
    window->installEventFilter(&counter);
    // ClaimMD's own transfer server: the tests' ClaimMD hosts are others, reached on 9922.
    NameServer(servers::kClaimMDTransfer, "transfer.claimmd.test");
  }

  void TearDown() override {
    window->removeEventFilter(&counter);
    frm837 = nullptr;
    frmSetup = nullptr;
    frmFTPSetup = nullptr;
    frmPracticeManagement = nullptr;
    ResetPracticeContext();
    TransferWindowTest::TearDown();
  }

  // The practice's receiver for the partner code, with these columns besides, becomes the
  // current one: its row is open and the practice context names it.
  void UseReceiver(const std::string& partner, fixtures::Columns columns = {}) {
    columns["Extra 1"] = partner;
    const std::string code = practice.AddReceiver(columns);
    module.qryEDIRec.Close();
    module.qryEDIRec.ParamByName("cod").SetString(code);
    module.qryEDIRec.Open();
    gReceiverCode = code;
    gPartner = partner;
    gReceiverFilePath = module.EDIRecText("FilePath");
  }

  // A server in the mode that the host name reaches on the port.
  fixtures::FtpTestServer& Serve(fixtures::FtpMode mode, const std::string& host, int port,
                                 fixtures::FtpServerOptions options = {}) {
    servers.push_back(std::make_unique<fixtures::FtpTestServer>(mode, options));
    window->ftpConn.ConnectTo.push_back(host + ":" + std::to_string(port) +
                                        ":127.0.0.1:" + std::to_string(servers.back()->Port()));
    return *servers.back();
  }

  // The partner's clearinghouse for the current receiver (these columns besides the partner
  // code): a server in the mode, reached on the port, with these folders below its root. The
  // FTP address names the host or, given a registry value, the default server of that value.
  fixtures::FtpTestServer& Clearinghouse(const std::string& partner, fixtures::FtpMode mode, int port,
                                         const char* value, const std::vector<std::string>& folders,
                                         const fixtures::Columns& receiver = {}) {
    const std::string host = dispatch::HostFor(mode);
    fixtures::FtpTestServer& server = Serve(mode, host, port);
    for (const std::string& folder : folders)
      std::filesystem::create_directories(server.Root() + "/" + folder);
    UseReceiver(partner, receiver);
    if (value)
      NameServer(value, host);
    else
      SetFtpAddress(host);
    return server;
  }

  // The workstation's name for one of the clearinghouses' fixed servers.
  static void NameServer(const std::string& value, const std::string& host) {
    os::Registry().WriteString(kServersKey, value, host);
  }

  void SetFtpAddress(const std::string& host) {
    connection->edtFTPAddress->setText(QString::fromStdString(host));
  }

  std::string ClaimFile(const std::string& name = "600123456.837") const {
    return outgoing.write(name, "ISA*00*" + name + "~");
  }

  static std::string NotSetMessage(const std::string& value) {
    return "The server name \"" + value + "\" is not set (registry key " + kServersKey +
           "), so nothing was transferred.";
  }
};
