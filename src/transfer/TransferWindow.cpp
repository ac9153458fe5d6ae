#include "transfer/TransferWindow.h"

TfrmFtp* frmFtp = nullptr;

TfrmFtp::TfrmFtp(QWidget* parent) : ui::Form(parent) {
  setObjectName("frmFtp");
  setWindowTitle("frmFtp");
  GroupBox1 = new QGroupBox("FTP Status", this);
  mmoStatus = new ui::RichEdit(GroupBox1);
  cxProgressBar1 = new ui::Gauge(GroupBox1);
  Button2 = new QPushButton("Disconnect", this);
  mmoIn = new ui::RichEdit(this);
  mmoOut = new ui::RichEdit(this);
  mmoDirContent = new ui::RichEdit(this);
  Button1 = new QPushButton("Send", this);
  Button3 = new QPushButton("Receive", this);
  Button4 = new QPushButton("Setup", this);
  RadioGroup1 = new ui::RadioGroup(this);
}

bool TfrmFtp::SetupFTP() { return FtpComponentAvailable && FtpComponentAvailable(); }
bool TfrmFtp::RunTransfer(const TransferRun&) { return false; }
bool TfrmFtp::HasFolder(const std::string&) const { return false; }
bool TfrmFtp::UploadClaimFile(const std::string&, const std::string&) { return false; }
void TfrmFtp::CatalogueSentFile(const std::string&) {}
int TfrmFtp::DownloadFolder(const std::string&, const std::string&, const DownloadRule&) { return 0; }
void TfrmFtp::AddLog(const std::string&) {}
void TfrmFtp::InsertLog(const std::string&) {}
void TfrmFtp::DecryptFileGPG(const std::string&, const std::string&, std::string&, bool) {}
void TfrmFtp::DecryptFileListGPG(const std::string&, const std::string&, std::vector<std::string>&, bool) {}
void TfrmFtp::ftpConnConnected(int, const std::string&) {}
void TfrmFtp::ftpConnDone(int, const std::string&) {}
void TfrmFtp::ftpConnFTPReply(const std::string&, int, const std::string&) {}
void TfrmFtp::ftpConnHostCertificate(int, const std::string&) {}
void TfrmFtp::ftpConnHostFingerprint(const std::string&, bool) {}
void TfrmFtp::ftpConnPreTranslateCommand(const std::string&) {}
void TfrmFtp::ftpConnPreTranslateReply(int, const std::string&) {}
void TfrmFtp::ftpConnProgress(std::int64_t, std::int64_t) {}
void TfrmFtp::FormShow() {}
void TfrmFtp::Button2Click() {}
void TfrmFtp::Button4Click() {}
void TfrmFtp::showEvent(QShowEvent* e) { ui::Form::showEvent(e); }
void TfrmFtp::closeEvent(QCloseEvent* e) { ui::Form::closeEvent(e); }
void TfrmFtp::ConfigureComponent(const TransferRun&) {}
void TfrmFtp::RunSteps(const TransferRun&) {}
std::string KnownHostsFile() { return ""; }
