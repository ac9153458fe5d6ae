// The transfer window: its controls, the run skeleton of the transfer methods, the building
// blocks of their send and receive steps, and the component's event handlers.
#include "transfer/TransferWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QTextCursor>
#include <QVBoxLayout>
#include <climits>
#include <exception>
#include <filesystem>

#include "platform/os/Files.h"
#include "platform/os/Registry.h"
#include "platform/os/Strings.h"
#include "platform/ui/Pump.h"
#include "shell/PathHelpers.h"
#include "shell/RegistryHelpers.h"
#include "transfer/ConnectionSetupWindow.h"

TfrmFtp* frmFtp = nullptr;

namespace {

constexpr const char* kNotSetUp = "The FTP component is not setup properly.";
constexpr const char* kDisconnectQuestion =
    "Disconnecting before this process is through will cause the program to not mark your claims sent. Do you want "
    "to continue?";

// A remote name as it can be shown in one log line: control characters as "?".
std::string Printable(const std::string& name) {
  // Works byte by byte: the cast to unsigned char keeps bytes from 0x80 up, as in UTF-8 names,
  // from counting as negative and being replaced. "a\nb" becomes "a?b". The result is for display
  // only and must not be used as a path.
  std::string out = name;
  for (char& ch : out)
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '?';
  return out;
}

// Adds a slash only where one is needed: "out" and "a.txt" give "out/a.txt", "/" gives "/a.txt",
// and an empty folder gives the bare name, relative to the server's current folder.
std::string JoinRemote(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

std::string KnownHostsFile() { return GetAppDataDir() + "Quorvane" + PathDelim + "known_hosts"; }

TfrmFtp::TfrmFtp(QWidget* parent) : ui::Form(parent) {
  setObjectName("frmFtp");
  setWindowTitle("frmFtp");
  resize(605, 264);

  auto* layout = new QVBoxLayout(this);
  GroupBox1 = new QGroupBox("FTP Status", this);
  GroupBox1->setObjectName("GroupBox1");
  auto* statusLayout = new QVBoxLayout(GroupBox1);
  mmoStatus = new ui::RichEdit(GroupBox1);
  mmoStatus->setObjectName("mmoStatus");
  mmoStatus->setReadOnly(true);
  statusLayout->addWidget(mmoStatus);
  cxProgressBar1 = new ui::Gauge(GroupBox1);
  cxProgressBar1->setObjectName("cxProgressBar1");
  statusLayout->addWidget(cxProgressBar1);
  layout->addWidget(GroupBox1, 1);
  Button2 = new QPushButton("Disconnect", this);
  Button2->setObjectName("Button2");
  layout->addWidget(Button2, 0, Qt::AlignRight | Qt::AlignBottom);

  // The work lists and the controls without function are never shown.
  auto hidden = [](auto* w, const char* name) {
    // Hidden explicitly, because a child widget that was never hidden would appear together with
    // its parent. Returning w lets each control be created, named and stored in one expression.
    w->setObjectName(name);
    w->setVisible(false);
    return w;
  };
  mmoIn = hidden(new ui::RichEdit(this), "mmoIn");
  mmoOut = hidden(new ui::RichEdit(this), "mmoOut");
  mmoDirContent = hidden(new ui::RichEdit(this), "mmoDirContent");
  Button1 = hidden(new QPushButton("Send", this), "Button1");
  Button3 = hidden(new QPushButton("Receive", this), "Button3");
  Button4 = hidden(new QPushButton("Setup", this), "Button4");
  RadioGroup1 = hidden(new ui::RadioGroup(this), "RadioGroup1");
  RadioGroup1->SetItems({"CAREVU", "THIN"});

  connect(Button2, &QPushButton::clicked, this, &TfrmFtp::Button2Click);
  connect(Button4, &QPushButton::clicked, this, &TfrmFtp::Button4Click);

  // The handlers hold this window's raw pointer. That works because ftpConn is a member of the
  // same window; they must not be handed to a client that outlives it.
  ftpConn.OnConnected = [this](int code, const std::string& text) { ftpConnConnected(code, text); };
  ftpConn.OnDone = [this](int code, const std::string& text) { ftpConnDone(code, text); };
  ftpConn.OnFTPReply = [this](const std::string& cmd, int code, const std::string& text) {
    ftpConnFTPReply(cmd, code, text);
  };
  ftpConn.OnPreTranslateCommand = [this](const std::string& cmd) { ftpConnPreTranslateCommand(cmd); };
  ftpConn.OnPreTranslateReply = [this](int code, const std::string& reply) { ftpConnPreTranslateReply(code, reply); };
  ftpConn.OnHostFingerprint = [this](const std::string& fp, bool accept) { ftpConnHostFingerprint(fp, accept); };
  ftpConn.OnHostCertificate = [this](int code, const std::string& text) { ftpConnHostCertificate(code, text); };
  ftpConn.OnProgress = [this](std::int64_t pos, std::int64_t total) { ftpConnProgress(pos, total); };
}

// An unset FtpComponentAvailable counts as "not available"; calling an empty std::function would
// throw.
bool TfrmFtp::SetupFTP() { return FtpComponentAvailable && FtpComponentAvailable(); }

void TfrmFtp::Button4Click() { SetupFTP(); }

void TfrmFtp::showEvent(QShowEvent* event) {
  ui::Form::showEvent(event);
  FormShow();
}

// RunTransfer resets gSent and gReceived itself but leaves gFileCount to this show handler, so the
// count covers everything fetched since the last show event.
void TfrmFtp::FormShow() {
  mmoStatus->Clear();
  cxProgressBar1->SetProgress(0);
  gFileCount = 0;
}

void TfrmFtp::closeEvent(QCloseEvent* event) {
  // The close box during a run is the "Disconnect" button: the run closes the window itself.
  if (running_ && !closingAfterRun_) {
    // Without ignore() Qt would go on to close the window while RunTransfer is still on the call
    // stack.
    event->ignore();
    Button2Click();
    return;
  }
  ui::Form::closeEvent(event);
}

// Escape reaches a Qt dialog through reject() rather than the close box, so the same gate is
// needed here as in closeEvent.
void TfrmFtp::reject() {
  if (running_ && !closingAfterRun_) {
    Button2Click();
    return;
  }
  ui::Form::reject();
}

void TfrmFtp::Button2Click() {
  if (ftpConn.State() == net::kStateConnected || ftpConn.Busy()) {
    if (ui::MessageDlg(kDisconnectQuestion, ui::DlgType::Information, ui::kYesNo) != ui::Button::Yes) return;
    // Set before Disconnect(), so that a transfer failing because of it already sees a wanted
    // disconnect: DownloadFolder then leaves out its lost-connection message and RunSteps skips
    // the receive step.
    disconnectedByClerk_ = true;
    ftpConn.Disconnect();
    AddLog("Disconnected by the user.");
    // During a run the window stays open here; EndRun in RunTransfer closes it once the
    // interrupted step has returned.
    if (!running_) Close();
    return;
  }
  ftpConn.Disconnect();
  if (!running_) Close();
}

void TfrmFtp::AddLog(const std::string& line) { mmoStatus->Add(line); }

// Each line goes above the earlier ones, so inserting A and then B shows B over A. Processing
// messages lets a click on "Disconnect" run inside this call, so callers must not assume that the
// connection is still up afterwards.
void TfrmFtp::InsertLog(const std::string& line) {
  QTextCursor cursor(mmoStatus->document());
  cursor.movePosition(QTextCursor::Start);
  cursor.insertText(QString::fromStdString(line) + "\n");
  ui::ProcessMessages();
}

// Event handlers: each writes one line at the end of the log.
void TfrmFtp::ftpConnConnected(int, const std::string& ErrorText) { AddLog(ErrorText); }

void TfrmFtp::ftpConnDone(int ErrorCode, const std::string& ErrorText) {
  // The claim file's upload sets gSent itself (UploadClaimFile): a later operation of the
  // send step, such as an attachment, must not turn a sent file into "not sent".
  AddLog("done.. " + std::to_string(ErrorCode) + " " + ErrorText);
}

void TfrmFtp::ftpConnFTPReply(const std::string&, int, const std::string& ReplyText) { AddLog(ReplyText); }
void TfrmFtp::ftpConnHostCertificate(int, const std::string& ErrorText) { AddLog(ErrorText); }
void TfrmFtp::ftpConnHostFingerprint(const std::string& Fingerprint, bool) { AddLog(Fingerprint); }
void TfrmFtp::ftpConnPreTranslateCommand(const std::string& Command) { AddLog(Command); }
void TfrmFtp::ftpConnPreTranslateReply(int, const std::string& Reply) { AddLog(Reply); }

void TfrmFtp::ftpConnProgress(std::int64_t Position, std::int64_t Total) {
  if (Total <= 0) return;
  // The gauge counts in int: large files are shown in KB steps.
  std::int64_t scale = Total > INT_MAX ? 1024 : 1;
  // Both values are divided by the same scale, so the ratio holds. With a Total of 3221225472,
  // above INT_MAX, the scale is 1024 and the maximum 3145728; a Position of 1610612736 becomes
  // 1572864, half way.
  cxProgressBar1->SetMaxValue(static_cast<int>(Total / scale));
  cxProgressBar1->SetProgress(static_cast<int>(Position / scale));
}

// Without a Connection Setup window there is no tick to read, and downloads go ahead.
bool TfrmFtp::NoDownloadTicked() const { return frmFTPSetup && frmFTPSetup->cbNoDownload->isChecked(); }

// ftpConn is reused from run to run, so a setting not written here carries over. That is the case
// for ProxyType and Timeout when the run does not ask for them.
void TfrmFtp::ConfigureComponent(const TransferRun& run, const std::string& host) {
  // RunSteps calls the operations one after another and uses their results at once, so each call
  // has to finish before it returns.
  ftpConn.Blocking = true;
  ftpConn.TransferMode = 0;
  if (run.setProxyType) ftpConn.ProxyType = 0;
  if (run.timeout > 0) ftpConn.Timeout = run.timeout;
  ftpConn.Passive = run.passve != 1;
  ftpConn.Protocol = run.protocol;
  ftpConn.Port = run.port;
  ftpConn.Login = run.user;
  ftpConn.Password = run.passw;
  ftpConn.Hostname = host;
  ftpConn.KnownHostsFile = KnownHostsFile();
  ftpConn.CAFile = os::Registry().ReadString("Software\\Quorvane", kTrustedCAValue);
}

bool TfrmFtp::RunTransfer(const TransferRun& run) {
  // Messages are processed during a run, so the user can trigger another transfer while this one
  // is still on the stack. Refusing it keeps the two from sharing ftpConn and the result fields.
  if (running_) {
    ui::ShowMessage("A transfer is still running. Wait until it has finished, then try again.");
    return false;
  }
  running_ = true;
  disconnectedByClerk_ = false;
  // The destructor does the closing work on every way out, early returns and exceptions included.
  // The return value is taken from gSent before it runs.
  struct EndRun {
    TfrmFtp* w;
    ~EndRun() {
      // Lets Close() pass the gate in closeEvent and reject, which would otherwise treat it as a
      // click on "Disconnect". running_ is cleared last, so no new run can start while the window
      // is being closed and detached.
      w->closingAfterRun_ = true;
      w->Close();
      w->closingAfterRun_ = false;
      w->LeaveModalWindow();
      w->running_ = false;
    }
  } endRun{this};

  const std::string host = run.ftpadd.empty() ? run.defaultHost : run.ftpadd;
  if (!run.caption.empty())
    setWindowTitle(QString::fromStdString(run.caption + host + run.captionTail));
  // Has to come before Show(): Qt applies a changed modality only when a window is shown again,
  // and setParent hides the window.
  PlaceOverModalWindow();
  Show();
  // Cleared before the first early return, so that a run that never connects cannot report the
  // previous run's result.
  gReceived = false;
  gSent = false;
  if (!SetupFTP()) {
    ui::ShowMessage(kNotSetUp);
    return gSent;
  }
  SRstatus = 0;
  ConfigureComponent(run, host);
  try {
    ftpConn.Connect();
  } catch (const std::exception& e) {
    ui::ShowMessage(e.what());
    gSent = false;
  }
  // The connection state decides whether the steps run; after a failed Connect() the code falls
  // through to here and returns gSent as false.
  if (ftpConn.State() == net::kStateConnected) {
    RunSteps(run);
    // The connection is always closed, whatever the steps ended with.
    ftpConn.Disconnect();
  }
  return gSent;
}

void TfrmFtp::PlaceOverModalWindow() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || modal == this || modal == parentWidget()) return;
  // Its window's child and modal to it: above it, and the window that takes the clicks
  // (Disconnect) while the window beneath waits for the run.
  hide();
  // Passing the flags keeps this a window of its own. setParent without them would clear the
  // window flags and embed it in the dialog as a plain child widget.
  setParent(modal, windowFlags());
  setWindowModality(Qt::WindowModal);
}

void TfrmFtp::LeaveModalWindow() {
  if (!parentWidget()) return;
  hide();
  setWindowModality(Qt::NonModal);
  // Qt deletes children with their parent, so a window left under the dialog would be destroyed
  // along with it.
  setParent(nullptr, windowFlags());
}

// Listing, sending and receiving each have their own guard. A failed step shows its error and the
// next one is still tried while the connection holds, so reports can be fetched even after a
// failed upload.
void TfrmFtp::RunSteps(const TransferRun& run) {
  // Cleared even when this run does not list the root, so that AsListed cannot apply the folder
  // spellings of an earlier server.
  rootFolders_.clear();
  if (run.listRoot) {
    for (const std::string& line : run.rootListingLines) {
      if (run.rootListingLinesAtEnd)
        AddLog(line);
      else
        InsertLog(line);
    }
    mmoIn->Clear();
    try {
      ftpConn.ListDir(run.root);
      for (const net::DirItem& item : ftpConn.DirItems) {
        if (item.Type != net::kItemFolder || item.Name == "." || item.Name == "..") continue;
        // Two forms are kept: a folder listed as "Outbound" goes into mmoIn as "OUTBOUND" for
        // HasFolder and into rootFolders_ as "Outbound" for AsListed.
        mmoIn->Add(os::UpperAscii(item.Name));
        rootFolders_.push_back(item.Name);
      }
    } catch (const std::exception& e) {
      ui::ShowMessage(e.what());
    }
  }

  if (!run.infile.empty() && run.send && ftpConn.State() == net::kStateConnected) {
    SRstatus = 1;
    try {
      run.send(*this);
    } catch (const std::exception& e) {
      ui::ShowMessage(e.what());
    }
  }

  // With a claim file the receive step needs receiveAfterSend; without one it runs whenever the
  // method has such a step. Either way the tick in Connection Setup stops it only if the run
  // honours it.
  const bool receive = run.receive && (run.infile.empty() || run.receiveAfterSend) &&
                       !(run.honourNoDownload && NoDownloadTicked());
  if (receive && ftpConn.State() == net::kStateConnected && !disconnectedByClerk_) {
    SRstatus = 2;
    try {
      run.receive(*this);
    } catch (const std::exception& e) {
      ui::ShowMessage(e.what());
    }
  }
  if (run.endsReceiving) SRstatus = 2;
}

bool TfrmFtp::HasFolder(const std::string& name) const {
  // Only the name asked for is upper-cased here; the lines of mmoIn must already be in upper case,
  // as RunSteps adds them.
  const std::string wanted = os::UpperAscii(name);
  for (int i = 0; i < mmoIn->Count(); ++i)
    if (mmoIn->Line(i) == wanted) return true;
  return false;
}

// With "Outbound" listed, "OUTBOUND/era" splits into "OUTBOUND" and "/era" and comes back as
// "Outbound/era". A path that starts with a slash has an empty first part and is returned
// unchanged.
std::string TfrmFtp::AsListed(const std::string& path) const {
  const std::size_t slash = path.find('/');
  const std::string first = path.substr(0, slash);
  if (first.empty()) return path;
  const std::string rest = slash == std::string::npos ? std::string() : path.substr(slash);
  // The spelling the method writes wins when the server holds it as written.
  for (const std::string& name : rootFolders_)
    if (name == first) return path;
  // If several listed folders differ only in letter case, the first one listed is taken.
  const std::string wanted = os::UpperAscii(first);
  for (const std::string& name : rootFolders_)
    if (os::UpperAscii(name) == wanted) return name + rest;
  return path;
}

// Has no guard of its own: a failed listing throws to the caller. The names are copied out because
// the next listing replaces DirItems.
std::vector<std::string> TfrmFtp::ListFolderNames(const std::string& remoteFolder) {
  std::vector<std::string> names;
  ftpConn.ListDir(remoteFolder);
  for (const net::DirItem& item : ftpConn.DirItems)
    if (item.Type == net::kItemFolder && item.Name != "." && item.Name != "..") names.push_back(item.Name);
  return names;
}

bool TfrmFtp::UploadClaimFile(const std::string& infile, const std::string& remoteFolder) {
  // Cleared first, so that a PutFile that throws leaves gSent false. Failure reaches the caller as
  // an exception, not as a false return value.
  gSent = false;
  ftpConn.PutFile(infile, remoteFolder);
  gSent = true;
  return true;
}

void TfrmFtp::CatalogueSentFile(const std::string& infile) {
  if (AddFile) AddFile(infile, false, false, "");
}

int TfrmFtp::DownloadFolder(const std::string& remoteFolder, const std::string& inpath, const DownloadRule& rule) {
  // A connection lost earlier in this step has been reported already.
  if (ftpConn.State() != net::kStateConnected || disconnectedByClerk_) return 0;
  try {
    ftpConn.ListDir(remoteFolder);
  } catch (const net::NetError& e) {
    ui::ShowMessage(e.what());
    return 0;
  }
  // A copy, because a rule's beforeFetch can run other code, and a new listing on ftpConn would
  // change DirItems under the loop.
  const std::vector<net::DirItem> items = ftpConn.DirItems;
  if (!rule.listedLine.empty()) InsertLog(rule.listedLine);
  mmoDirContent->Clear();
  // Holds every listed item, folders and skipped names too, in printable form. The loop below
  // works from items, since a name altered for display would no longer match the server's.
  for (const net::DirItem& item : items) mmoDirContent->Add(Printable(item.Name));

  int arrived = 0;
  for (const net::DirItem& item : items) {
    const std::string& name = item.Name;
    if (name == "." || name == ".." || item.Type == net::kItemFolder) continue;
    // A listed name becomes a local path and a command argument: only plain names are used.
    if (!net::IsPlainBaseName(name)) {
      AddLog("Skipping \"" + Printable(name) + "\": not a plain file name.");
      continue;
    }
    if (rule.skip && rule.skip(name)) continue;
    const std::string local = IncludeSlashUpper(inpath) + name;
    // Checked before the fetch, so that a report still waiting locally is not overwritten. The
    // server copy is neither deleted nor moved, and the file is not counted as arrived.
    if (os::FileExists(local) || os::DirectoryExists(local)) {
      AddLog(name + " was left on the server: a file of that name already waits in " + inpath);
      continue;
    }
    const std::string remote = JoinRemote(remoteFolder, name);
    if (rule.beforeFetch) rule.beforeFetch(name, remote);
    try {
      ftpConn.GetFile(inpath, remote);
    } catch (const net::NetError& e) {
      AddLog(e.what());
      // The state tells a single failed file from a lost connection: the first goes on to the next
      // item, the second ends the loop. The files already fetched still count in the return value.
      if (ftpConn.State() != net::kStateConnected) {
        if (!disconnectedByClerk_)
          ui::ShowMessage(std::string("The connection to the server was lost while reports were downloaded: ") +
                          e.what() + "\nThe reports not fetched yet stay on the server for the next download.");
        break;
      }
      continue;
    }
    // Counted before the server copy is dealt with, because the file has arrived even if the
    // delete or move then fails. gFileCount adds up over folders, arrived covers this one only.
    ++gFileCount;
    gReceived = true;
    ++arrived;
    try {
      // Reached only after GetFile has returned without an error, so a failed download never costs
      // the server copy. ServerCopy::Keep matches neither test.
      if (rule.serverCopy == ServerCopy::Delete) ftpConn.DeleteFile(remote);
      // The new path comes first, the present one second; swapping them would ask for the move in
      // reverse.
      if (rule.serverCopy == ServerCopy::Move) ftpConn.Rename(JoinRemote(rule.moveTo, name), remote);
    } catch (const net::NetError& e) {
      // The report is here; the server copy stays and comes again with the next download.
      AddLog(e.what());
    }
    if (rule.catalogue && AddFile) AddFile(local, false, rule.encrypted, rule.fileGroup);
  }
  return arrived;
}

// enfile is both input and result. It changes only when the file is in lWorkDir, so after an early
// return it still names the file where it was.
void TfrmFtp::DecryptFileGPG(const std::string& lWorkDir, const std::string&, std::string& enfile, bool DoSilent) {
  const std::string ext = GetExt3(enfile);
  const bool encrypted = ext == "ASC" || ext == "PGP" || ext == "GPG";
  if (!os::FileExists(enfile)) return;
  if (encrypted) {
    ui::ShowMessage("File(s) might be encrypted");
    return;
  }
  const std::string target = IncludeSlashUpper(lWorkDir) + std::filesystem::path(enfile).filename().string();
  // The file is already in place, perhaps under another spelling of the path. Going on would copy
  // it onto itself and then delete the only copy.
  if (os::SameFile(target, enfile)) {
    enfile = target;
    return;
  }
  // A move is a copy, then the source deleted; a copy that fails (a silent run finding the
  // target already there) keeps the source where it is, and the entry keeps naming it.
  if (!os::CopyFile(enfile, target, DoSilent)) {
    if (!DoSilent) ui::ShowMessage("Could not copy " + enfile + " to " + target + ": " + os::LastFileError());
    return;
  }
  os::DeleteFile(enfile);
  enfile = target;
}

void TfrmFtp::DeleteEmptyFile(const std::string& path) {
  if (!os::FileExists(path)) return;
  const std::string name = std::filesystem::path(path).filename().string();
  const std::string folder = ExtractPathOf(path);
  if (os::DeleteFile(path))
    AddLog(name + " is deleted from " + folder + ": it is empty (0 bytes).");
  else
    AddLog(name + " is empty (0 bytes) but cannot be deleted from " + folder + ": " + os::LastFileError());
}

void TfrmFtp::DecryptFileListGPG(const std::string& lWorkDir, const std::string& phrase,
                                 std::vector<std::string>& inList, bool DoSilent) {
  const std::size_t count = inList.size();
  for (std::size_t i = 0; i < count; ++i) {
    // DeleteEmptyFile tests for existence first, so an entry whose file is missing passes without
    // a log line. Entries are not removed, so a caller cannot take each one to name an existing
    // file afterwards.
    if (GetFileSizeOf(inList[i]) <= 0) {
      DeleteEmptyFile(inList[i]);
      continue;
    }
    // The entry is passed by reference, so the list itself receives the new path of a moved file.
    DecryptFileGPG(lWorkDir, phrase, inList[i], DoSilent);
  }
}
