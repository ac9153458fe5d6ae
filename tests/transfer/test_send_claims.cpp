// The send run of the Electronic Claims dialog as the clerk clicks "Send Claims": a real build
// of the practice's claims, the verification report, the question, the upload to a
// clearinghouse's SFTP server on 127.0.0.1, the batch index row, the claims export copy, the
// marking of the claims and the download of the clearinghouse's reports; and every way a run
// ends without sending.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TransferFixture.h"
#include "fixtures/ChildProcess.h"
#include "fixtures/ClaimBuildFixture.h"
#include "fixtures/FtpTestServer.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/os/Files.h"
#include "platform/os/Registry.h"
#include "platform/report/PreviewWindow.h"
#include "shell/SetupWindow.h"
#include "transfer/ConnectionSetupWindow.h"
#include "transfer/ElectronicClaimsWindow.h"
#include "transfer/IcdVersionChoiceWindow.h"
#include "transfer/ServerNames.h"
#include "transfer/TransferWindow.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Columns;
using fixtures::FtpMode;
using fixtures::FtpTestServer;
using Rows = std::vector<std::string>;

constexpr const char* kHost = "sftp.clearinghouse.test";
constexpr const char* kFtpsHost = "ftps.clearinghouse.test";  // the FTPS servers' certificates carry it
constexpr const char* kAskSend = "Do you wish to send claims now?";
constexpr const char* kAskErrors =
    "An error was encountered during file creation. It should be corrected before transmitting the file. Do you "
    "wish to print a report?";
constexpr const char* kNotSent = "The file was not sent.";
constexpr const char* kNoReports = "No reports were downloaded.";
constexpr const char* kNoFileName = "Error, Filename is not setup in the EDI receiver.";

class SendClaims : public fixtures::ClaimBuildTest {
 protected:
  SendClaims() {
    ui::InstallPumpHook();
    gSubmitterPassword = "s3cret pass";
    window = std::make_unique<TfrmFtp>();
    frmFtp = window.get();
    window->AddFile = [this](const std::string& f, bool a, bool e, const std::string& g) {
      catalogued.push_back({fs::path(f).filename().string(), a, e, g});
    };
    window->ERAExportDir = [this] { return eraExport.empty() ? std::string() : eraExport.back(); };
    connection = std::make_unique<TfrmFTPSetup>();
    connection->edtSubmitterID->setText("SUB001");
    connection->edtFTPAddress->setText(kHost);
    frmFTPSetup = connection.get();
    programSetup = std::make_unique<TfrmSetup>();
    programSetup->ShellOpen = [this](const std::string& folder) {
      opened.push_back(folder);
      return true;
    };
    programSetup->edt837Export->setText(QString::fromStdString(exportDir.dir()));
    programSetup->edtERAExport->setText(QString::fromStdString(eraDir.dir()));
    frmSetup = programSetup.get();
    claims = std::make_unique<Tfrm837Claims>();
    claims->rgClaimType->SetItemIndex(0);
    claims->PointERAExport = [this](const std::string& dir) { eraExport.push_back(dir); };
    UsePartner("NAVICURE");
    SetMode("Production");
  }

  ~SendClaims() override {
    frmSetup = nullptr;
    frmFTPSetup = nullptr;
    frmFtp = nullptr;
  }

  // The receiver's clearinghouse becomes partner; the work folders are the partner's.
  void UsePartner(const std::string& partner, const std::string& fileName = "") {
    practice.Db().Execute("Update MWECR Set [Extra 1] = '" + partner + "', [FileName] = '" + fileName + "'");
    gPartner = partner;
    CompleteFolders(appData.dir());
    module.qryEDIRec.Close();
    module.qryEDIRec.ParamByName("cod").SetString(receiver);
    module.qryEDIRec.Open();
  }

  void SetMode(const std::string& mode) {
    practice.Db().Execute("Update MWECR Set [Transmission Mode] = '" + mode + "'");
    UsePartner(gPartner);
  }

  // A clearinghouse's server in the mode, reached by the receiver's FTP address host on the
  // port, with these empty folders below its root.
  FtpTestServer& Serve(FtpMode mode, const std::string& host, int port, const Rows& folders,
                       fixtures::FtpServerOptions options = {}) {
    options.user = "SUB001";
    options.password = "s3cret pass";
    server = std::make_unique<FtpTestServer>(mode, options);
    for (const std::string& folder : folders) fs::create_directories(server->Root() + "/" + folder);
    connection->edtFTPAddress->setText(QString::fromStdString(host));
    window->ftpConn.ConnectTo = {host + ":" + std::to_string(port) +
                                 ":127.0.0.1:" + std::to_string(server->Port())};
    return *server;
  }

  // NAVICURE's SFTP server, reached by the receiver's FTP address, with two reports waiting.
  FtpTestServer& Clearinghouse(fixtures::FtpServerOptions options = {}) {
    Serve(FtpMode::Sftp, kHost, 22, {"IN"}, options);
    ServerFile(server->Root() + "/out/Reports/a.999", "ISA*999~");
    ServerFile(server->Root() + "/out/ERA/b.835", "ISA*835~");
    return *server;
  }

  // The clerk looks at the verification report and closes it; the buttons are disabled meanwhile.
  void ExpectPreview() {
    answers.AnswerModal(ui::ModalResult::Cancel, [this](ui::Form& form) {
      auto& preview = static_cast<report::PreviewWindow&>(form);
      EXPECT_TRUE(preview.Document()->toPlainText().contains(QStringLiteral("EMC Verification")));
      EXPECT_FALSE(claims->Button1->isEnabled());
      EXPECT_FALSE(claims->btnDownload->isEnabled());
    });
  }

  // The clerk clicks "Send Claims".
  void Send() {
    claims->Button1->click();
    EXPECT_EQ(answers.Pending(), 0u);
    for (QPushButton* button : claims->findChildren<QPushButton*>()) EXPECT_TRUE(button->isEnabled());
  }

  // Claim | status 1 | batch 1 | primary billing date | status 2 | batch 2 | secondary billing date
  Rows ClaimRows() {
    return Select(
        "Select [Claim Number], [Claim Status 1], [Batch Number 1], [Primary Billing Date], [Claim Status 2], "
        "[Batch Number 2], [Secondary Billing Date] From MWCLA Order By [Claim Number]");
  }

  // FileName | BatchID | BatchDate | BatchType, in the order written.
  static Rows BatchIndexRows() {
    db::Connection folder(emc::TablesFolder());
    if (!folder.TableExists("BatchIndex")) return {};
    Rows rows;
    for (const Columns& row : ReadRows(folder, "BatchIndex", "rowid"))
      rows.push_back(Text(row, "FileName") + "|" + Text(row, "BatchID") + "|" + Text(row, "BatchDate") + "|" +
                     Text(row, "BatchType"));
    return rows;
  }

  // The claim files (".837") of a folder.
  static Rows ClaimFilesIn(const std::string& folder) {
    Rows names;
    if (!fs::exists(folder)) return names;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file() && e.path().extension() == ".837") names.push_back(e.path().filename().string());
    return names;
  }

  // The files handed to the report inbox: name | group.
  Rows Inbox() const {
    Rows files;
    for (const Catalogued& c : catalogued) files.push_back(c.file + "|" + c.group);
    return files;
  }

  static std::string Name(int controlNumber) { return std::to_string(controlNumber) + ".837"; }

  fixtures::TempDir exportDir, eraDir;
  ScopedEnv xdg{"XDG_DATA_HOME", appData.path().string()};
  std::unique_ptr<TfrmFtp> window;
  std::unique_ptr<TfrmFTPSetup> connection;
  std::unique_ptr<TfrmSetup> programSetup;
  std::unique_ptr<Tfrm837Claims> claims;
  std::unique_ptr<FtpTestServer> server;
  std::vector<Catalogued> catalogued;
  std::vector<std::string> eraExport, opened;
};

// ---------------------------------------------------------------------------------------------
// A run that sends

struct SentCase {
  const char* name;
  const char* mode;
  bool secondary;
  bool marked;
};

class SendRuns : public SendClaims, public testing::WithParamInterface<SentCase> {};

TEST_P(SendRuns, uploadsRecordsCopiesMarksInProductionAndDownloadsTheReports) {
  const SentCase& c = GetParam();
  SetMode(c.mode);
  int64_t claim = 0;
  if (c.secondary) {
    claim = AddSecondaryClaim(practice.AddCarrier({{"Type", "Group Health Plan"}}));
    PayEveryChargeInFull(claim);
  } else {
    claim = AddClaim();
  }
  const Rows before = ClaimRows();
  FtpTestServer& ch = Clearinghouse();
  claims->rgClaimSeq->SetItemIndex(c.secondary ? 1 : 0);
  ExpectPreview();
  answers.Answer(ui::Button::Yes);

  Send();

  const std::string name = Name(kControlNumberP);
  EXPECT_EQ(answers.Texts(), (Rows{kAskSend, "2 Reports downloaded."}));
  // The file that went up is the one built for the claim, and the export copy is the same.
  const std::string sent = fixtures::ReadAll(ch.Root() + "/IN/" + name);
  EXPECT_NE(sent.find("CLM*"), std::string::npos);
  EXPECT_EQ(fixtures::ReadAll(exportDir.file(name)), sent);
  EXPECT_EQ(BatchIndexRows(), Rows{name + "|" + std::to_string(kControlNumberP) + "|2/1/2024|837"});
  const std::string n = std::to_string(claim);
  if (!c.marked)
    EXPECT_EQ(ClaimRows(), before);
  else if (c.secondary)
    EXPECT_EQ(ClaimRows(), Rows{n + "|6|||2|1|2/1/2024"});
  else
    EXPECT_EQ(ClaimRows(), Rows{n + "|2|1|2/1/2024|||"});
  // The sent file and the two reports went to the report inbox; its ERA export folder is Program Setup's.
  EXPECT_EQ(Inbox(), (Rows{name + "|", "b.835|", "a.999|"}));
  EXPECT_EQ(eraExport.front(), eraDir.dir());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    ProductionAndTest, SendRuns,
    testing::Values(SentCase{"primary_production", "Production", false, true},
                    SentCase{"primary_test", "Test", false, false},
                    SentCase{"secondary_production", "Production", true, true},
                    SentCase{"secondary_test", "Test", true, false}),
    [](const testing::TestParamInfo<SentCase>& info) { return std::string(info.param.name); });
// clang-format on

// ---------------------------------------------------------------------------------------------
// Runs that send nothing

enum class Unsent { WrongPassword, ServerDown, DropMidUpload, AnswerNo, BuildErrors, DiagnosticBuild, FailingStep };

struct UnsentCase {
  const char* name;
  Unsent way;
};

class UnsentRuns : public SendClaims, public testing::WithParamInterface<UnsentCase> {
 protected:
  // Prepares the run the case's way; returns the texts the clerk is to see.
  Rows Prepare(Unsent way) {
    switch (way) {
      case Unsent::WrongPassword:
        Clearinghouse();
        gSubmitterPassword = "wrong";
        ExpectPreview();
        answers.Answer(ui::Button::Yes);
        return {kAskSend,
                "The server sftp.clearinghouse.test:22 refused the login of \"SUB001\". Check the user name and "
                "password.",
                kNotSent};
      case Unsent::ServerDown:
        Clearinghouse().Stop();
        ExpectPreview();
        answers.Answer(ui::Button::Yes);
        return {kAskSend, "Could not connect to sftp.clearinghouse.test:22: *", kNotSent};
      case Unsent::DropMidUpload: {
        // The connection drops as soon as the claim file begins to go up.
        Clearinghouse();
        ExpectPreview();
        answers.Answer(ui::Button::Yes);
        window->ftpConn.OnProgress = [this, shown = window->ftpConn.OnProgress](std::int64_t at, std::int64_t total) {
          if (shown) shown(at, total);
          if (window->SRstatus == 1 && !dropped_) {
            dropped_ = true;
            server->KillSessions();
          }
        };
        return {kAskSend, "*", kNotSent};
      }
      case Unsent::AnswerNo:
        Clearinghouse();
        ExpectPreview();
        answers.Answer(ui::Button::No);
        return {kAskSend};
      case Unsent::BuildErrors:
        // A claim without a charge fails the build; the clerk looks at the error list.
        Clearinghouse();
        practice.AddPatient();
        practice.AddCase();
        practice.AddClaim();
        answers.Answer(ui::Button::Yes);
        answers.AnswerModal(ui::ModalResult::OK, [](ui::Form& form) {
          EXPECT_EQ(&form, frmOutput);
          EXPECT_NE(frmOutput->mmoOutput->Text().find("Claim"), std::string::npos);
        });
        return {kAskErrors};
      case Unsent::DiagnosticBuild:
        // The listing is shown in the Information window, neither sent nor kept.
        Clearinghouse();
        claims->cbDiagnostic->setChecked(true);
        answers.AnswerModal(ui::ModalResult::OK, [](ui::Form& form) {
          EXPECT_EQ(&form, frmOutput);
          EXPECT_NE(frmOutput->mmoOutput->Text().find("CLM*"), std::string::npos);
        });
        return {};
      case Unsent::FailingStep:
        // The verification report cannot be shown: the run ends with its error.
        Clearinghouse();
        reports_ = frmReports;
        frmReports = nullptr;
        return {"The verification report window is not created."};
    }
    return {};
  }

  ~UnsentRuns() override {
    if (reports_) frmReports = reports_;
  }

 private:
  TfrmReports* reports_ = nullptr;
  bool dropped_ = false;
};

TEST_P(UnsentRuns, markNothingRecordNothingAndLeaveNoClaimFile) {
  AddClaim();
  const Rows texts = Prepare(GetParam().way);
  const Rows before = ClaimRows();

  Send();

  // A text ending with "*" stands for every text that begins with the rest.
  const Rows shown = answers.Texts();
  ASSERT_EQ(shown.size(), texts.size()) << testing::PrintToString(shown);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!texts[i].empty() && texts[i].back() == '*')
      EXPECT_EQ(shown[i].rfind(texts[i].substr(0, texts[i].size() - 1), 0), 0u) << shown[i];
    else
      EXPECT_EQ(shown[i], texts[i]);
  }
  EXPECT_EQ(ClaimRows(), before);
  EXPECT_EQ(BatchIndexRows(), Rows{});
  EXPECT_EQ(ClaimFilesIn(gWorkDir), Rows{});
  EXPECT_EQ(ClaimFilesIn(exportDir.dir()), Rows{});
  EXPECT_EQ(ClaimFilesIn(server->Root() + "/IN"), Rows{});
  EXPECT_EQ(Inbox(), Rows{});
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, UnsentRuns,
                         testing::Values(UnsentCase{"wrong_password", Unsent::WrongPassword},
                                         UnsentCase{"server_down", Unsent::ServerDown},
                                         UnsentCase{"drop_mid_upload", Unsent::DropMidUpload},
                                         UnsentCase{"answer_no", Unsent::AnswerNo},
                                         UnsentCase{"build_errors", Unsent::BuildErrors},
                                         UnsentCase{"diagnostic_build", Unsent::DiagnosticBuild},
                                         UnsentCase{"failing_step", Unsent::FailingStep}),
                         [](const testing::TestParamInfo<UnsentCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Once the file has left, a failure to record or copy it is told and the claims are still marked

TEST_F(SendClaims, aBatchIndexThatCannotBeWrittenIsToldAndTheClaimsAreStillMarkedAndReportsDownloaded) {
  const int64_t claim = AddClaim();
  Clearinghouse();
  {
    // A table of that name the row does not fit.
    os::ForceDirectories(emc::TablesFolder());
    db::Connection folder(emc::TablesFolder());
    folder.Execute("Create Table BatchIndex (Other Integer)");
  }
  ExpectPreview();
  answers.Answer(ui::Button::Yes);

  Send();

  const Rows texts = answers.Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], kAskSend);
  EXPECT_NE(texts[1].find("BatchIndex"), std::string::npos) << texts[1];
  EXPECT_EQ(texts[2], "2 Reports downloaded.");
  EXPECT_EQ(BatchIndexRows(), Rows{});
  EXPECT_EQ(ClaimRows(), Rows{std::to_string(claim) + "|2|1|2/1/2024|||"});
  EXPECT_EQ(ClaimFilesIn(exportDir.dir()), Rows{Name(kControlNumberP)});
}

TEST_F(SendClaims, anExportCopyThatFailsIsToldAndTheClaimsAreStillMarked) {
  const int64_t claim = AddClaim();
  Clearinghouse();
  const std::string name = Name(kControlNumberP);
  fs::create_directories(exportDir.file(name));  // a folder stands where the copy would go
  ExpectPreview();
  answers.Answer(ui::Button::Yes);

  Send();

  const Rows texts = answers.Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1].rfind("The claim file " + name + " could not be copied to the claims export folder " +
                               exportDir.dir() + ": ",
                           0),
            0u)
      << texts[1];
  EXPECT_EQ(texts[2], "2 Reports downloaded.");
  EXPECT_EQ(BatchIndexRows(), Rows{name + "|" + std::to_string(kControlNumberP) + "|2/1/2024|837"});
  EXPECT_EQ(ClaimRows(), Rows{std::to_string(claim) + "|2|1|2/1/2024|||"});
}

// ---------------------------------------------------------------------------------------------
// The export copy of a sent file, for every clearinghouse that takes uploads: the file goes up
// under the name the build gives it for the clearinghouse (renamed to ".dat" by some), and the
// report inbox takes it in, rewritten one segment per line under an upper-case name

struct ExportCase {
  const char* partner;
  FtpMode mode;
  const char* host;                             // the receiver's FTP address
  int port;                                     // the port the clearinghouse's transfer connects to
  Rows folders;                                 // the clearinghouse's folders, below the server's root
  std::map<std::string, std::string> receiver;  // the receiver's columns besides the partner code
  const char* landed;                           // the sent file on the server, below the root
  const char* exported;                         // the export copy's name
  const char* summary;                          // the download's message after the send; nullptr: none
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.partner; }

class ExportCopies : public SendClaims, public testing::WithParamInterface<ExportCase> {
 protected:
  ExportCopies() {
    os::Registry().WriteString("Software\\Quorvane", kTrustedCAValue, FtpTestServer::CaFile());
    // ClaimMD's own transfer server is another host than the one these tests reach.
    os::Registry().WriteString(kServersKey, servers::kClaimMDTransfer, "transfer.claimmd.test");
    window->AddFile = [this](const std::string& f, bool a, bool e, const std::string& g) {
      inbox.AddFile(f, a, e, g);
    };
  }

  // Every file of a folder whose name begins with the temporary-file prefix.
  static Rows TemporaryFilesIn(const std::string& folder) {
    Rows names;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().rfind(os::kTempPrefix, 0) == 0) names.push_back(e.path().string());
    return names;
  }

  TfrmPostTransmit inbox;
};

TEST_P(ExportCopies, theExportCopyIsTheSentFileUnderItsBuiltName) {
  const ExportCase& c = GetParam();
  for (const auto& [column, value] : c.receiver)
    practice.Db().Execute("Update MWECR Set [" + column + "] = '" + value + "'");
  UsePartner(c.partner, c.receiver.count("FileName") ? c.receiver.at("FileName") : "");
  gReceiverFilePath = module.EDIRecText("FilePath");
  frm837->cbxTransMode->setCurrentText("Production");
  AddClaim();
  FtpTestServer& ch = Serve(c.mode, c.host, c.port, c.folders);
  ExpectPreview();
  answers.Answer(ui::Button::Yes);

  Send();

  Rows texts{kAskSend};
  if (c.summary) texts.push_back(c.summary);
  EXPECT_EQ(answers.Texts(), texts);
  const std::string sent = fixtures::ReadAll(ch.Root() + "/" + c.landed);
  EXPECT_NE(sent.find("CLM*"), std::string::npos);
  EXPECT_EQ(fixtures::ReadAll(exportDir.file(c.exported)), sent);
  EXPECT_EQ(TemporaryFilesIn(gWorkDir), Rows{});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    EveryUploadCode, ExportCopies,
    testing::Values(
        ExportCase{"OFFICEALLY", FtpMode::Sftp, kHost, 22, {"inbound", "outbound"}, {},
                   "inbound/603200005.837", "603200005.837", kNoReports},
        ExportCase{"JOPARI", FtpMode::Sftp, kHost, 22, {"upload", "download"}, {{"Extra 2", "jp"}},
                   "upload/jp603200005.txt", "jp603200005.txt", kNoReports},
        ExportCase{"CLAIMMD", FtpMode::Sftp, kHost, 9922, {"SendFiles", "ReceiveFiles"}, {},
                   "SendFiles/603200005.837", "603200005.837", kNoReports},
        ExportCase{"IPLEXUS", FtpMode::Sftp, kHost, 22, {"SecureFTP/Incoming", "SecureFTP/Outgoing"}, {},
                   "SecureFTP/Incoming/603200005.837", "603200005.837", kNoReports},
        ExportCase{"CAPARIO", FtpMode::Sftp, kHost, 22, {"claims", "reports", "elg", "era"}, {},
                   "claims/603200005.CLM", "603200005.CLM", kNoReports},
        ExportCase{"WCEDI", FtpMode::Sftp, kHost, 22, {"837P/IN", "837P/Out", "837I/Out"}, {},
                   "837P/IN/603200005.837", "603200005.837", kNoReports},
        ExportCase{"PRACTICEINSIGHT", FtpMode::Sftp, kHost, 9999, {"batches", "responses"}, {},
                   "batches/603200005.837", "603200005.837", kNoReports},
        // The inbox stores "ACME_603200005.CLP".
        ExportCase{"ZIRMED", FtpMode::Sftp, kHost, 22, {"Upload", "Download"}, {{"FileName", "acme"}},
                   "Upload/acme_603200005.CLP", "acme_603200005.CLP", kNoReports},
        ExportCase{"MDONLINE", FtpMode::Sftp, kHost, 22, {"inbox", "outbox"}, {},
                   "inbox/603200005.CLM", "603200005.CLM", kNoReports},
        ExportCase{"CAREVU", FtpMode::Sftp, kHost, 22, {"IN/X12_837P_5010_A1", "out"}, {{"FTPPort", "22"}},
                   "IN/X12_837P_5010_A1/603200005.837", "603200005.837", kNoReports},
        // Renamed to ".dat" before it goes up; the inbox stores "603200005.DAT".
        ExportCase{"WCMBP", FtpMode::Sftp, kHost, 1026, {"PROD/Inbound", "PROD/Outbound/Ack", "PROD/Outbound/Data"},
                   {{"FTPPort", ""}}, "PROD/Inbound/603200005.dat", "603200005.837", kNoReports},
        ExportCase{"NAVICURE", FtpMode::Sftp, kHost, 22, {"IN", "out"}, {},
                   "IN/603200005.837", "603200005.837", kNoReports},
        // The inbox stores "603200005.TXT".
        ExportCase{"REALMED", FtpMode::Sftp, kHost, 22, {"SUB001/CLAIMS/INPUT", "SUB001/ERA"}, {},
                   "SUB001/CLAIMS/INPUT/603200005.txt", "603200005.txt", kNoReports},
        ExportCase{"INGENIX", FtpMode::FtpsExplicit, kFtpsHost, 21, {"inbound"}, {},
                   "inbound/603200005.837", "603200005.837", nullptr},
        // Renamed to ".dat" on the server.
        ExportCase{"TMHP", FtpMode::Ftp, kHost, 21, {"dropbox", "download/batch"}, {},
                   "dropbox/603200005.dat", "603200005.837", kNoReports},
        ExportCase{"ATA", FtpMode::Sftp, kHost, 22, {"inbound", "outbound"}, {},
                   "inbound/603200005.837", "603200005.837", kNoReports},
        ExportCase{"ENS", FtpMode::FtpsImplicit, kFtpsHost, 990, {"IN", "OUT"}, {},
                   "IN/603200005.837", "603200005.837", kNoReports},
        ExportCase{"GATEWAYEDI", FtpMode::Sftp, kHost, 22, {"claims", "csrreports"}, {},
                   "claims/603200005.837", "603200005.837", kNoReports},
        ExportCase{"P2PLINK", FtpMode::Sftp, kHost, 22, {"p2p/Inbound", "p2p/OUTBOUND"},
                   {{"FilePath", "/p2p/"}, {"Extra 2", "pp"}}, "p2p/Inbound/pp_P_20240201000005.837",
                   "pp_P_20240201000005.837", kNoReports}),
    [](const testing::TestParamInfo<ExportCase>& info) { return std::string(info.param.partner); });
// clang-format on

// ---------------------------------------------------------------------------------------------
// Build-only and THCIC data collection stand in for the upload

struct BuildOnlyCase {
  const char* name;
  const char* partner;
  const char* fileName;  // the receiver's fixed "FileName"
  int exportFolder;      // 0 set, 1 empty, 2 set but missing on disk
  Rows exported;         // the files of the export folder afterwards; "*" the claim file's name
  bool workFolderOpened;
  Rows texts;  // after the question
};

class BuildOnlyRuns : public SendClaims, public testing::WithParamInterface<BuildOnlyCase> {};

TEST_P(BuildOnlyRuns, recordCopyAndMarkWithoutTransferOrDownload) {
  const BuildOnlyCase& c = GetParam();
  UsePartner(c.partner, c.fileName);
  const int64_t claim = AddClaim();
  frm837->cbBuildOnly->setChecked(true);
  if (c.exportFolder == 1) programSetup->edt837Export->clear();
  if (c.exportFolder == 2) programSetup->edt837Export->setText(QString::fromStdString(exportDir.file("gone")));
  ExpectPreview();
  answers.Answer(ui::Button::Yes);

  Send();

  const std::string name = Name(kControlNumberP);
  Rows texts{kAskSend};
  texts.insert(texts.end(), c.texts.begin(), c.texts.end());
  EXPECT_EQ(answers.Texts(), texts);
  EXPECT_EQ(BatchIndexRows(), Rows{name + "|" + std::to_string(kControlNumberP) + "|2/1/2024|837"});
  EXPECT_EQ(ClaimRows(), Rows{std::to_string(claim) + "|2|1|2/1/2024|||"});
  // The built file stays for the clerk to send; the export copy is the same text.
  EXPECT_EQ(ClaimFilesIn(gWorkDir), Rows{name});
  Rows exported;
  for (const auto& e : fs::directory_iterator(exportDir.path())) {
    exported.push_back(e.path().filename().string());
    EXPECT_EQ(fixtures::ReadAll(e.path().string()), fixtures::ReadAll(gWorkDir + name));
  }
  Rows expected = c.exported;
  for (std::string& file : expected)
    if (file == "*") file = name;
  EXPECT_EQ(exported, expected);
  EXPECT_EQ(opened, c.workFolderOpened ? Rows{gWorkDir} : Rows{});
  EXPECT_EQ(Inbox(), Rows{});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    ExportFolders, BuildOnlyRuns,
    testing::Values(
        BuildOnlyCase{"copied", "NAVICURE", "", 0, {"*"}, false, {}},
        BuildOnlyCase{"no_export_folder_opens_the_work_folder", "NAVICURE", "", 1, {}, true, {}},
        BuildOnlyCase{"export_folder_missing_on_disk", "NAVICURE", "", 2, {}, false, {}},
        BuildOnlyCase{"infinedi_fixed_file_name", "INFINEDI", "CLAIMS.TXT", 0, {"CLAIMS.TXT"}, false, {}},
        BuildOnlyCase{"infinedi_without_file_name", "INFINEDI", "", 0, {}, false, {kNoFileName}}),
    [](const testing::TestParamInfo<BuildOnlyCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(SendClaims, thcicDataCollectionRecordsAndCopiesTheFileButMarksNothing) {
  AddClaim();
  const Rows before = ClaimRows();
  FtpTestServer& ch = Clearinghouse();
  frm837->cbTHCIC->setChecked(true);
  ExpectPreview();
  answers.Answer(ui::Button::Yes);

  Send();

  const std::string name = Name(kControlNumberP);
  EXPECT_EQ(answers.Texts(), Rows{kAskSend});
  EXPECT_EQ(BatchIndexRows(), Rows{name + "|" + std::to_string(kControlNumberP) + "|2/1/2024|837"});
  EXPECT_EQ(ClaimRows(), before);
  EXPECT_EQ(ClaimFilesIn(gWorkDir), Rows{name});
  EXPECT_EQ(ClaimFilesIn(exportDir.dir()), Rows{name});
  EXPECT_EQ(ClaimFilesIn(ch.Root() + "/IN"), Rows{});
  EXPECT_EQ(Inbox(), Rows{});
}

TEST_F(SendClaims, infinediWithoutBuildOnlyMakesNoExportCopy) {
  // THCIC data collection keeps the file without sending it; INFINEDI's fixed export name is
  // used for build-only files alone.
  AddClaim();
  UsePartner("INFINEDI", "INFINEDI.TXT");
  frm837->cbTHCIC->setChecked(true);
  ExpectPreview();
  answers.Answer(ui::Button::Yes);

  Send();

  EXPECT_EQ(answers.Texts(), Rows{kAskSend});
  EXPECT_EQ(BatchIndexRows().size(), 1u);
  EXPECT_EQ(ClaimFilesIn(exportDir.dir()), Rows{});
  EXPECT_FALSE(fs::exists(exportDir.file("INFINEDI.TXT")));
}

TEST_F(SendClaims, aCrossoverClaimIsMarkedOnBothSidesOnceItsFileWentUp) {
  SetMode("Production");
  const int64_t plain = AddClaim();
  const int64_t crossover = AddCrossoverClaim(practice.AddCarrier({{"Type", "Medicaid"}}));
  FtpTestServer& ch = Clearinghouse();
  ExpectPreview();
  answers.Answer(ui::Button::Yes);

  Send();

  const std::string name = Name(kControlNumberP);
  EXPECT_EQ(answers.Texts(), (Rows{kAskSend, "2 Reports downloaded."}));
  const std::string sent = fixtures::ReadAll(ch.Root() + "/IN/" + name);
  std::size_t clm = 0;
  for (std::size_t at = sent.find("CLM*"); at != std::string::npos; at = sent.find("CLM*", at + 1)) ++clm;
  EXPECT_EQ(clm, 2u);
  const std::string p = std::to_string(plain), x = std::to_string(crossover);
  EXPECT_EQ(ClaimRows(), (Rows{p + "|2|1|2/1/2024|||", x + "|2|1|2/1/2024|2|1|2/1/2024"}));
}

TEST_F(SendClaims, aPayerWithoutAnICDVersionIsGivenOneInTheRunAndNothingIsSent) {
  AddClaim();
  practice.Db().Execute("Update MWINS Set [Diagnosis Code Set] = '1', [ICD 10 Effective Date] = Null");
  const Rows before = ClaimRows();
  FtpTestServer& ch = Clearinghouse();
  TfrmICDVerChoice choice;
  frmICDVerChoice = &choice;
  answers.Answer(ui::Button::No);  // no error report
  answers.AnswerModal(ui::ModalResult::OK, [&choice](ui::Form& form) {
    EXPECT_EQ(&form, &choice);
    choice.RadioGroup1->SetItemIndex(0);  // ICD-9
  });

  Send();
  frmICDVerChoice = nullptr;

  EXPECT_EQ(answers.Texts(),
            (Rows{kAskErrors,
                  "One or more of your Payers does not have an ICD version specified. Please select one from the "
                  "following prompt."}));
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_EQ(Select("Select [Diagnosis Code Set] From MWINS"), Rows{"2"});
  // The build that found the open setting returned no file: nothing goes up or is marked.
  EXPECT_EQ(ClaimRows(), before);
  EXPECT_EQ(BatchIndexRows(), Rows{});
  EXPECT_EQ(ClaimFilesIn(gWorkDir), Rows{});
  EXPECT_EQ(ClaimFilesIn(ch.Root() + "/IN"), Rows{});
}

// ---------------------------------------------------------------------------------------------
// What the run hands the builder

TEST_F(SendClaims, theFiltersTheRebuildFlagAndTheClaimSequenceFollowTheBoxes) {
  struct Case {
    const char* claimFrom;
    const char* claimTo;
    const char* batch;
    int sequence;
    bool rebuild;
    const char* seq;
  };
  const Case cases[] = {
      {"", "", "", 0, false, "P"},          {"17", "17", "", 0, true, "P"},  {"17", "", "", 0, false, "P"},
      {"17", "18", "", 1, false, "S"},      {"", "", "000000041", 1, true, "S"},
      {"17", "18", "000000041", 0, true, "P"}, {"", "17", "", 0, false, "P"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.claimFrom) + "-" + c.claimTo + " batch " + c.batch);
    claims->edtClaimFrm->setText(c.claimFrom);
    claims->edtClaimTo->setText(c.claimTo);
    claims->edtBatch->setText(c.batch);
    claims->rgClaimSeq->SetItemIndex(c.sequence);
    EXPECT_EQ(claims->Rebuild(), c.rebuild);
    EXPECT_EQ(claims->ClaimSeq(), c.seq);
  }

  claims->edtClaimFrm->setText("17");
  claims->edtClaimTo->setText("18");
  claims->edtBatch->setText("000000041");
  claims->edtChartFrm->setText("AAA");
  claims->edtChartTo->setText("ZZZ");
  claims->edtProviderFrm->setText("DR1");
  claims->edtProviderTo->setText("DR9");
  claims->edtCodeFrm->setText("A");
  claims->edtCodeTo->setText("B");
  claims->edtDCFrom->setDate(QDate(2024, 3, 5));
  claims->edtDCTo->setDate(QDate(2024, 11, 30));
  EXPECT_EQ(claims->FiltersArray(), (Rows{"AAA", "ZZZ", "17", "18", "DR1", "DR9", "A", "B", "03/05/2024",
                                          "11/30/2024", "000000041"}));
}

// One claim number sent before goes out again: the Rebuild flag lets the build take it.
TEST_F(SendClaims, aClaimSentBeforeIsSentAgainByItsNumber) {
  const int64_t claim = AddClaim({{"Claim Status 1", "2"}, {"Batch Number 1", 41}});
  FtpTestServer& ch = Clearinghouse();
  claims->edtClaimFrm->setText(QString::number(claim));
  claims->edtClaimTo->setText(QString::number(claim));
  ExpectPreview();
  answers.Answer(ui::Button::Yes);

  Send();

  EXPECT_EQ(ClaimFilesIn(ch.Root() + "/IN"), Rows{Name(kControlNumberP)});
  EXPECT_EQ(ClaimRows(), Rows{std::to_string(claim) + "|2|42|2/1/2024|||"});
}

// "Send Claims" in the dialog shown modally, as the main window shows it: while the file goes
// up, the transfer window stands over the dialog as the window that takes the clicks, and the
// dialog's buttons wait.
TEST_F(SendClaims, fromTheModalDialogTheUploadRunsInTheTransferWindowShownOverTheDialog) {
  const int64_t claim = AddClaim();
  FtpTestServer& ch = Clearinghouse();
  ExpectPreview();
  answers.Answer(ui::Button::Yes);
  bool seen = false, overTheDialog = false, takesClicks = false, dialogWaits = false;
  // What the clerk sees as the upload moves.
  window->ftpConn.OnProgress = [&, progress = window->ftpConn.OnProgress](std::int64_t position,
                                                                          std::int64_t total) {
    progress(position, total);
    if (window->SRstatus != 1 || seen) return;
    seen = true;
    overTheDialog = window->isVisible() && window->parentWidget() == claims.get();
    takesClicks = QApplication::activeModalWidget() == window.get();
    dialogWaits = !claims->Button1->isEnabled() && !claims->btnDownload->isEnabled();
  };

  QTimer::singleShot(0, claims.get(), [this] {
    Send();
    claims->Close();
  });
  claims->RunModal();

  EXPECT_TRUE(seen);
  EXPECT_TRUE(overTheDialog);
  EXPECT_TRUE(takesClicks);
  EXPECT_TRUE(dialogWaits);
  EXPECT_EQ(ClaimFilesIn(ch.Root() + "/IN"), Rows{Name(kControlNumberP)});
  EXPECT_EQ(ClaimRows(), Rows{std::to_string(claim) + "|2|1|2/1/2024|||"});
  EXPECT_EQ(window->parentWidget(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Another workstation builds while this one sends

// The other workstation, a process of its own on the same practice and so the same EMC work
// tables, builds a file of the one claim.
void OtherWorkstationBuilds(const fixtures::Practice& practice, const std::string& root,
                            const std::string& receiver, int64_t claim) {
  fixtures::TempDir appData;
  const std::string n = std::to_string(claim);
  fixtures::ChildProcess other({CLAIM_BUILD_WORKER, root, practice.DataDir(), practice.DictionaryPath(),
                                appData.dir(), receiver, n, n});
  EXPECT_EQ(other.ReadLine(120000).rfind("built ", 0), 0u);
  EXPECT_EQ(other.Wait(), 0);
}

// The other workstation builds while this clerk looks at the verification report: the work
// tables then hold its claim, not this file's. The claims marked are those of the file that went
// up.
TEST_F(SendClaims, theClaimsMarkedAreThoseOfTheFileSentWhateverAnotherWorkstationBuildsMeanwhile) {
  const int64_t sentClaim = AddClaim();
  FtpTestServer& ch = Clearinghouse();
  int64_t othersClaim = 0;
  std::string othersClaimBefore;
  answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form&) {
    othersClaim = AddClaim();
    othersClaimBefore = ClaimRows().back();
    OtherWorkstationBuilds(practice, root.dir(), receiver, othersClaim);
  });
  answers.Answer(ui::Button::Yes);

  Send();

  EXPECT_EQ(answers.Texts(), (Rows{kAskSend, "2 Reports downloaded."}));
  // The work tables hold the other workstation's build by the time of the marking.
  ASSERT_EQ(KeptWorkRows("Claims").size(), 1u);
  EXPECT_EQ(Text(KeptWorkRows("Claims")[0], "ClaimNumber"), std::to_string(othersClaim));
  // The file that went up holds this workstation's claim alone, and that claim is marked.
  const Rows clm = SegmentsWith(ch.Root() + "/IN/" + Name(kControlNumberP), "CLM");
  ASSERT_EQ(clm.size(), 1u);
  EXPECT_TRUE(Elements(clm[0])[1].ends_with("-" + std::to_string(sentClaim))) << clm[0];
  EXPECT_EQ(ClaimRows(), (Rows{std::to_string(sentClaim) + "|2|1|2/1/2024|||", othersClaimBefore}));
}

// The clerk is about to look at the verification report of the file just built when the other
// workstation builds a file of its own: the report does not pass its claims off as this file's.
TEST_F(SendClaims, theVerificationReportOfAFileIsNotShownOfAnotherWorkstationsBuild) {
  AddClaim();
  ASSERT_FALSE(Build(*frm837p).empty()) << frm837p->errString;
  OtherWorkstationBuilds(practice, root.dir(), receiver, AddClaim());

  frm837p->PrintEMCProf(&frm837p->FileClaims);

  // No preview was shown (none was answered for), and the clerk is told why.
  EXPECT_EQ(
      answers.Texts(),
      Rows{"The verification report of this claim file cannot be shown: another workstation has built claims "
           "since, and the work tables now hold its claims. The claim file itself is unchanged."});
}

// The other workstation's build ends while this one is still writing its file: this build keeps
// its file and its claims, and the work tables hold the build kept last.
TEST_F(SendClaims, aBuildOvertakenByAnotherWorkstationsBuildStillKeepsItsFileAndItsRows) {
  const int64_t claim = AddClaim();
  const int64_t othersClaim = AddClaim({{"Claim Status 1", "2"}});
  frm837p->WorkRowsWritten = [&](db::Connection&) {
    OtherWorkstationBuilds(practice, root.dir(), receiver, othersClaim);
  };

  const std::string path = Build(*frm837p);

  EXPECT_EQ(path, gWorkDir + Name(kControlNumberP));
  ASSERT_EQ(frm837p->FileClaims.size(), 1u);
  ASSERT_EQ(frm837p->FileClaims[0].size(), 1u);
  EXPECT_EQ(frm837p->FileClaims[0][0].claimNumber, claim);
  const std::vector<Columns> kept = KeptWorkRows("Claims");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(Text(kept[0], "ClaimNumber"), std::to_string(claim));
  const std::vector<Columns> groups = KeptWorkRows("Providers");
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(Text(groups[0], "BatchID"), std::to_string(kControlNumberP));
}

}  // namespace
