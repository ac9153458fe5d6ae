#pragma once
// The transfer window: the one place where the system talks to a clearinghouse's server. It
// owns the transfer component ftpConn, shows a live status log while a transfer runs, and
// runs every clearinghouse transfer method through one run skeleton (RunTransfer): show the
// window, make the component ready, connect, list the root, send one claim file and/or fetch
// the waiting reports, disconnect, close. Each method describes its particulars in a
// TransferRun. Created once at start-up and kept until the program ends; hidden between runs.
//
// What the callers read after a run:
//   gSent      the claim file reached the server (the upload, and the rename on the server
//              where the method renames it); every method returns it
//   gReceived  at least one file arrived complete in the local download folder
//   gFileCount files that arrived since the window was last shown
//   SRstatus   0 idle or connecting, 1 sending, 2 receiving
#include <QGroupBox>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "platform/net/Ftp.h"
#include "platform/ui/Form.h"
#include "platform/ui/Gauge.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/RichEdit.h"

class TfrmFtp;

// The particulars of one run of a transfer method.
struct TransferRun {
  // The window caption: caption + host + captionTail. An empty caption leaves the caption as
  // the previous run left it.
  std::string caption;
  std::string captionTail;

  std::string infile;       // the claim file to upload; empty: a download run
  std::string user;
  std::string passw;
  std::string ftpadd;       // the host; empty: defaultHost
  std::string defaultHost;  // the method's default server; empty: none
  std::string inpath;       // the local download folder, ending with a separator
  int passve = 0;           // 1: active-mode FTP; anything else passive

  int protocol = net::kProtocolFTP;
  int port = 21;
  int timeout = 0;            // seconds; 0: the component's is left as it is
  bool setProxyType = false;  // the method sets ProxyType 0
  std::string root = "/";     // the method's root path
  // Lists the root and keeps its folder names (upper-cased) in mmoIn for the folder tests.
  bool listRoot = true;
  // Lines inserted at the top of the log before the root listing (appended at its end when
  // rootListingLinesAtEnd).
  std::vector<std::string> rootListingLines;
  bool rootListingLinesAtEnd = false;

  // The send step (infile not empty): runs with SRstatus 1 inside a guard that shows any
  // error's text. It uploads infile (UploadClaimFile) and sets gSent through it.
  std::function<void(TfrmFtp&)> send;
  // The receive step: runs with SRstatus 2 inside a guard; fetches the waiting reports
  // (DownloadFolder). Runs on a download run, and after a send too when receiveAfterSend.
  std::function<void(TfrmFtp&)> receive;
  bool receiveAfterSend = false;
  // "Do not download Reports." ticked skips the receive step.
  bool honourNoDownload = true;
  // SRstatus ends at 2 (receiving) in every connected run, also a send run without a receive
  // step, so that nothing arriving late from the run is taken for the upload.
  bool endsReceiving = false;
};

// What happens to the server copy of a fetched file.
enum class ServerCopy { Delete, Keep, Move };

// How one remote folder is fetched.
struct DownloadRule {
  // Skips an item by its name (a method's filter); nullptr takes every file.
  std::function<bool(const std::string& name)> skip;
  ServerCopy serverCopy = ServerCopy::Delete;
  std::string moveTo;        // with ServerCopy::Move: the remote folder the copy goes to
  bool catalogue = true;     // hands the file to the report inbox
  bool encrypted = false;    // the inbox's Encrypted value
  std::string fileGroup;     // the inbox's FileGroup value
  // Inserted at the top of the log once the folder is listed; empty: none.
  std::string listedLine;
  // Runs before each fetch with the item's name and its remote path (the progress lines).
  std::function<void(const std::string& name, const std::string& remote)> beforeFetch;
};

class TfrmFtp : public ui::Form {
  Q_OBJECT

 public:
  explicit TfrmFtp(QWidget* parent = nullptr);

  QGroupBox* GroupBox1;         // "FTP Status"
  ui::RichEdit* mmoStatus;      // the status log
  ui::Gauge* cxProgressBar1;    // progress of the running operation
  QPushButton* Button2;         // "Disconnect"
  // The methods' work lists, never shown: folder names found on the server, folder names to
  // walk, file names found in one folder. They keep their lines from one run to the next.
  ui::RichEdit* mmoIn;
  ui::RichEdit* mmoOut;
  ui::RichEdit* mmoDirContent;
  // Never shown and without function.
  QPushButton* Button1;  // "Send"
  QPushButton* Button3;  // "Receive"
  QPushButton* Button4;  // "Setup"
  ui::RadioGroup* RadioGroup1;

  net::FtpClient ftpConn;

  int SRstatus = 0;
  bool gSent = false;
  bool gReceived = false;
  int gFileCount = 0;

  // Hands a sent or received file to the report inbox (its AddFile); the main block links it.
  // Unset: files stay where they are.
  std::function<void(const std::string& infile, bool Archiving, bool Encrypted, const std::string& FileGroup)>
      AddFile;
  // The report inbox's ERA export folder, shown in the log of some methods; the main block
  // links it. Unset: empty.
  std::function<std::string()> ERAExportDir;
  // Whether the network library offers FTP, FTP over TLS and SFTP; tests replace it.
  std::function<bool()> FtpComponentAvailable = net::FtpClient::Available;

  // True when the transfer component can be used.
  bool SetupFTP();

  // One run of a transfer method (steps 1 to 12); returns gSent. A run started while another
  // runs is refused with a message and returns false.
  bool RunTransfer(const TransferRun& run);
  bool Running() const { return running_; }

  // The clearinghouse transfer methods (TransferMethods.cpp): each is one run of the window
  // with its clearinghouse's protocol, port, folders and rules, and returns gSent. An empty
  // infile makes a download run. A server name the method needs that is not configured
  // (ServerNames.h) is named in a message and nothing is tried.
  bool ftpNavicure(const std::string& infile, const std::string& user, const std::string& passw,
                   const std::string& ftpadd, const std::string& trntyp, const std::string& inpath, int encryption,
                   int passve, int customport);
  bool ftpCareVu(const std::string& infile, const std::string& user, const std::string& passw,
                 const std::string& ftpadd, const std::string& trntyp, const std::string& inpath, int encryption,
                 int passve, int customport);
  bool ftpWCMBP(const std::string& infile, const std::string& user, const std::string& passw,
                const std::string& ftpadd, const std::string& inpath, int test, int passve, int customport);
  bool ftpWCEDI(const std::string& infile, const std::string& user, const std::string& passw,
                const std::string& ftpadd, const std::string& trntyp, const std::string& inpath,
                const std::string& auxpath, int encryption, int passve, int customport);
  bool ftpRealMed(const std::string& infile, const std::string& user, const std::string& passw,
                  const std::string& ftpadd, const std::string& trntyp, const std::string& inpath,
                  const std::string& subuser, const std::string& ProdTest, int encryption, int passve);
  bool ftpJopari(const std::string& infile, const std::string& user, const std::string& passw,
                 const std::string& ftpadd, const std::string& inpath, int passve);
  bool ftpTHIN(const std::string& infile, const std::string& user, const std::string& passw,
               const std::string& ftpadd, const std::string& trntyp, const std::string& inpath, int encryption,
               int passve);
  bool ftpOfficeAlly(const std::string& infile, const std::string& user, const std::string& passw,
                     const std::string& ftpadd, const std::string& trntyp, const std::string& inpath, int encryption,
                     int passve);
  bool ftpATA(const std::string& infile, const std::string& user, const std::string& passw, const std::string& ftpadd,
              const std::string& inpath, int passve);
  bool ftpMDOnline(const std::string& infile, const std::string& user, const std::string& passw,
                   const std::string& ftpadd, const std::string& inpath, int passve);
  bool ftpIngenix(const std::string& infile, const std::string& user, const std::string& passw,
                  const std::string& ftpadd, const std::string& trntyp, const std::string& inpath, int encryption,
                  int passve);
  bool ftpCLAIMSNET(const std::string& infile, const std::string& user, const std::string& passw,
                    const std::string& ftpadd, const std::string& trntyp, const std::string& inpath, int encryption,
                    int passve);
  bool ftpP2P(const std::string& infile, const std::string& user, const std::string& passw, const std::string& ftpadd,
              const std::string& trntyp, const std::string& inpath, const std::string& ftpHome, int encryption,
              int passve);
  bool ftpCAPARIO(const std::string& infile, const std::string& user, const std::string& passw,
                  const std::string& ftpadd, const std::string& inpath, const std::string& trnType, int passve);
  bool ftpAVAILITY(const std::string& infile, const std::string& user, const std::string& passw,
                   const std::string& ftpadd, const std::string& inpath, int passve);
  bool ftpClaimMD(const std::string& infile, const std::string& user, const std::string& passw,
                  const std::string& ftpadd, const std::string& inpath, const std::string& extrapath, int passve);
  bool ftpRelayHealth(const std::string& infile, const std::string& user, const std::string& passw,
                      const std::string& ftpadd, const std::string& inpath, int passve);
  bool ftpIPlexus(const std::string& infile, const std::string& user, const std::string& passw,
                  const std::string& ftpadd, const std::string& inpath, int passve);
  bool ftpPAYSPAN(const std::string& user, const std::string& passw, const std::string& ftpadd,
                  const std::string& inpath, int passve);
  bool ftpPINSIGHT(const std::string& infile, const std::string& user, const std::string& passw,
                   const std::string& ftpadd, const std::string& inpath, int encryption, int passve);
  bool ftpZirMed(const std::string& infile, const std::string& user, const std::string& passw,
                 const std::string& ftpadd, const std::string& inpath, int encryption, int passve);
  bool ftpAETNA(const std::string& infile, const std::string& user, const std::string& passw,
                const std::string& ftpadd, const std::string& inpath, int encryption);
  bool ftpIMMTRAC(const std::string& infile, const std::string& user, const std::string& passw,
                  const std::string& inpath);
  bool ftpTMHP(const std::string& infile, const std::string& user, const std::string& passw,
               const std::string& ftpadd, const std::string& inpath, int passve);
  bool ftpENS(const std::string& infile, const std::string& user, const std::string& passw, const std::string& ftpadd,
              const std::string& inpath, int encryption, int passve);
  bool ftpGEDI(const std::string& infile, const std::string& user, const std::string& passw,
               const std::string& ftpadd, const std::string& inpath, int encryption, int passve);

  // Building blocks of the methods' send and receive steps.
  // True when name is among the folder names of the root listing (letter case ignored).
  bool HasFolder(const std::string& name) const;
  // The remote path with its first folder spelt as the root listing spelt it: the methods
  // write folder names in one letter case, a case-sensitive server holds them in its own.
  // A first folder the listing does not hold (letter case ignored) is left as written.
  std::string AsListed(const std::string& path) const;
  // Lists remoteFolder and returns the names of its folders as listed ("." and ".." left out).
  std::vector<std::string> ListFolderNames(const std::string& remoteFolder);
  // Uploads infile into the remote folder; gSent becomes the upload's result. Errors reach
  // the caller (the send step's guard shows them).
  bool UploadClaimFile(const std::string& infile, const std::string& remoteFolder);
  // Hands the uploaded claim file to the report inbox as a sent file.
  void CatalogueSentFile(const std::string& infile);
  // Lists remoteFolder and fetches its files into inpath by rule; returns how many arrived.
  // A failed item is logged and the next one fetched; an unsafe remote name is logged and
  // skipped; a file whose name already waits in inpath is left on the server. A lost
  // connection ends the folder with its message.
  int DownloadFolder(const std::string& remoteFolder, const std::string& inpath, const DownloadRule& rule);

  // Log lines: appended at the end, or inserted at the top (then window messages are processed).
  void AddLog(const std::string& line);
  void InsertLog(const std::string& line);

  // Moves a downloaded file into lWorkDir (copy, then delete the source), unless it looks
  // encrypted (ASC, PGP, GPG: "File(s) might be encrypted"). enfile becomes its new path.
  void DecryptFileGPG(const std::string& lWorkDir, const std::string& phrase, std::string& enfile, bool DoSilent);
  // DecryptFileGPG for every entry of inList; an empty file is deleted, which the log says, its
  // entry left as it was; a missing one is passed over.
  void DecryptFileListGPG(const std::string& lWorkDir, const std::string& phrase, std::vector<std::string>& inList,
                          bool DoSilent);

  // Event handlers of ftpConn.
  void ftpConnConnected(int ErrorCode, const std::string& ErrorText);
  void ftpConnDone(int ErrorCode, const std::string& ErrorText);
  void ftpConnFTPReply(const std::string& Command, int ReplyCode, const std::string& ReplyText);
  void ftpConnHostCertificate(int ErrorCode, const std::string& ErrorText);
  void ftpConnHostFingerprint(const std::string& Fingerprint, bool Accept);
  void ftpConnPreTranslateCommand(const std::string& Command);
  void ftpConnPreTranslateReply(int Code, const std::string& Reply);
  void ftpConnProgress(std::int64_t Position, std::int64_t Total);

  void FormShow();
  // "Disconnect": while connected, asks first; Yes cancels the running operation and closes.
  void Button2Click();
  void Button4Click();

 protected:
  void showEvent(QShowEvent* event) override;
  // The close box and Escape during a run are the "Disconnect" button.
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void ConfigureComponent(const TransferRun& run, const std::string& host);
  void RunSteps(const TransferRun& run);
  // A run started while another window runs modally (the Electronic Claims dialog) shows the
  // window over that one, as the modal window until the run ends: a window outside the running
  // modal window would open behind it and take no click. After the run it is on its own again.
  void PlaceOverModalWindow();
  void LeaveModalWindow();
  // Deletes a file found empty, and says so in the log; a missing file is passed over.
  void DeleteEmptyFile(const std::string& path);
  // "Do not download Reports." of Connection Setup, read live.
  bool NoDownloadTicked() const;
  bool running_ = false;
  bool closingAfterRun_ = false;
  // The folder names of the last root listing, as listed.
  std::vector<std::string> rootFolders_;
  // The clerk answered Yes to "Disconnect" during this run.
  bool disconnectedByClerk_ = false;
};

extern TfrmFtp* frmFtp;

// The registry value (key "Software\Quorvane") naming a CA certificate file trusted for FTP
// over TLS beside the system's authorities.
inline constexpr const char* kTrustedCAValue = "Trusted CA File";
// The file where SFTP host keys are remembered: the application-data folder + "Quorvane/known_hosts".
std::string KnownHostsFile();
