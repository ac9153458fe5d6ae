// The clearinghouse transfer methods. Every clearinghouse keeps its own server layout: its
// protocol and port by connection type, the folder that takes claim files, the folders that
// hold reports, and what becomes of a fetched report's server copy. Each method is one
// description of that layout (a Method below) run through the transfer window's run skeleton;
// the steps no description can say (the walk through report subfolders, the send steps of a
// few clearinghouses, the attachments, the renaming rules) are code of their own.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/Strings.h"
#include "platform/ui/Messages.h"
#include "shell/PathHelpers.h"
#include "transfer/ConnectionSetupWindow.h"
#include "transfer/ServerNames.h"
#include "transfer/TransferWindow.h"

namespace {

// Every argument a method can take; each method reads its own.
struct Call {
  std::string infile, user, passw, ftpadd, trntyp, inpath, auxpath, ProdTest, extrapath;
  int encryption = 0;
  int passve = 0;
  int customport = 0;
};

Call Plain(const std::string& infile, const std::string& user, const std::string& passw, const std::string& ftpadd,
           const std::string& inpath, int encryption, int passve) {
  Call c;
  c.infile = infile;
  c.user = user;
  c.passw = passw;
  c.ftpadd = ftpadd;
  c.inpath = inpath;
  c.encryption = encryption;
  c.passve = passve;
  return c;
}

constexpr int kOther = -1;       // a Link for every connection type not listed before it
constexpr int kCustomPort = -1;  // the customport argument

// How one connection type connects and what the caption says.
struct Link {
  int encryption;
  int protocol;
  int port;
  const char* caption;  // nullptr: the caption stays as the previous run left it
  const char* tail;     // after the host: "{port}" stands for the port, "{root}" for the root
};

// Which reports a folder's files are fetched by their names.
enum class Filter { All, Availity, Only271Rule, Not270, NotBID };

// One report folder of a receive step.
struct Folder {
  std::string path;     // below the root; its first folder is tested in the root listing
  std::string missing;  // the message when the root listing lacks it; empty: skipped silently
  Filter filter = Filter::All;
  std::string listing;  // inserted at the top of the log before the folder is listed
  bool progress = false;  // "Got list." after the listing and "Getting file " + name before each fetch
  ServerCopy copy = ServerCopy::Delete;
  std::string moveTo;  // below the root
  bool catalogue = false;
  bool encrypted = false;
  std::string group;
  bool tested = true;  // false: listed whether or not the root listing has its first folder
};

enum class When { Never, EmptyInfile, EmptyInfileAndDownload, Always };
enum class SendLines { None, Sending, Ata };

struct Method {
  std::vector<Link> links;
  const char* server = nullptr;     // the default server's registry value; nullptr: none
  const char* pgpServer = nullptr;  // the default server for connection type 4
  int timeout = 0;
  bool proxyType = false;
  bool alwaysPassive = false;
  bool listRoot = true;
  std::vector<std::string> rootLines;
  bool rootLinesAtEnd = false;
  bool eraExportLine = false;  // "ERA Export Directory....   " + the inbox's ERA export folder first
  // Send step: the folder tested in the root listing (empty: none), its message, the upload
  // folder below the root, whether the sent file is catalogued.
  std::string sendTest;
  std::string sendMissing = "The inbound directory could not be found on the server.";
  std::string uploadTo;
  bool catalogueSent = false;
  SendLines sendLines = SendLines::None;
  bool sendNeedsDownload = false;  // the send step runs only while "Do not download Reports." is not ticked
  When receiveWhen = When::Never;
  std::vector<Folder> folders;
  bool endsReceiving = false;
  // Steps of their own, in place of the table's send or receive step.
  void (*send)(TfrmFtp&, const Call&, const std::string& root) = nullptr;
  void (*receive)(TfrmFtp&, const Call&, const std::string& root) = nullptr;
};

void Replace(std::string& text, const std::string& token, const std::string& by) {
  for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + by.size()))
    text.replace(at, token.size(), by);
}

bool NoTReports() { return frmFTPSetup && frmFTPSetup->cbNoTReports->isChecked(); }
bool Only271() { return frmFTPSetup && frmFTPSetup->cb271Only->isChecked(); }
bool NoDownload() { return frmFTPSetup && frmFTPSetup->cbNoDownload->isChecked(); }

// The subfolder wanted of base as the server spells it (letter case ignored); empty when base
// has none or cannot be listed.
std::string FolderIn(TfrmFtp& f, const std::string& base, const std::string& wanted) {
  std::vector<std::string> names;
  try {
    names = f.ListFolderNames(base);
  } catch (const net::NetError&) {
    if (f.ftpConn.State() != net::kStateConnected) throw;
  }
  for (const std::string& name : names)
    if (name == wanted) return name;
  for (const std::string& name : names)
    if (os::UpperAscii(name) == os::UpperAscii(wanted)) return name;
  return "";
}

// The key the extension rules compare: the last four characters of the upper-cased name, or
// "EPS" for a name that begins with it.
std::string ExtensionKey(const std::string& name, bool epsPrefix) {
  const std::string upper = os::UpperAscii(name);
  if (epsPrefix && upper.rfind("EPS", 0) == 0) return "EPS";
  return upper.size() <= 4 ? upper : upper.substr(upper.size() - 4);
}

using os::OneOf;

// The extension rules: true leaves the file on the server. Test reports and eligibility
// responses are skipped while "Do not download IBT..." is ticked; 271 responses are fetched
// only while "271 Only" is ticked.
bool SkipByExtension(TfrmFtp& f, const std::string& name, bool availity) {
  const std::string key = ExtensionKey(name, availity);
  if (availity && NoTReports() && OneOf(key, {".IBT", ".EBT", ".DPT", ".99T", ".271", ".EPS", "EPS", ".PCS"})) {
    f.InsertLog("Skipping file " + name);
    return true;
  }
  if (Only271() && key == ".271") return false;
  return key == ".271";
}

DownloadRule RuleFor(TfrmFtp& f, const Folder& folder, const std::string& root) {
  DownloadRule rule;
  rule.serverCopy = folder.copy;
  rule.moveTo = folder.moveTo.empty() ? std::string() : root + f.AsListed(folder.moveTo);
  rule.catalogue = folder.catalogue;
  rule.encrypted = folder.encrypted;
  rule.fileGroup = folder.group;
  if (folder.progress) {
    rule.listedLine = "Got list.";
    rule.beforeFetch = [&f](const std::string& name, const std::string&) { f.InsertLog("Getting file " + name); };
  }
  switch (folder.filter) {
    case Filter::All:
      break;
    case Filter::Availity:
    case Filter::Only271Rule: {
      const bool availity = folder.filter == Filter::Availity;
      rule.skip = [&f, availity](const std::string& name) { return SkipByExtension(f, name, availity); };
      break;
    }
    case Filter::Not270:
      rule.skip = [](const std::string& name) { return GetExt3(name) == "270"; };
      break;
    case Filter::NotBID:
      rule.skip = [](const std::string& name) { return GetExt3(name) == "BID"; };
      break;
  }
  return rule;
}

// Fetches one report folder: its folder test, its listing line, its files by its rule.
void ReceiveFolder(TfrmFtp& f, const Folder& folder, const Call& c, const std::string& root) {
  const std::string first = folder.path.substr(0, folder.path.find('/'));
  if (folder.tested && !f.HasFolder(first)) {
    if (!folder.missing.empty()) ui::ShowMessage(folder.missing);
    return;
  }
  if (!folder.listing.empty()) f.InsertLog(folder.listing);
  f.DownloadFolder(root + f.AsListed(folder.path), c.inpath, RuleFor(f, folder, root));
}

void ReceiveFolders(TfrmFtp& f, const Method& m, const Call& c, const std::string& root) {
  for (const Folder& folder : m.folders) ReceiveFolder(f, folder, c, root);
}

void SendByTable(TfrmFtp& f, const Method& m, const Call& c, const std::string& root) {
  if (m.sendNeedsDownload && NoDownload()) return;
  if (m.sendLines == SendLines::Sending) f.InsertLog("Sending file " + c.infile);
  if (!m.sendTest.empty() && !f.HasFolder(m.sendTest)) {
    ui::ShowMessage(m.sendMissing);
    f.gSent = false;
    if (m.sendLines == SendLines::Ata) f.AddLog("Sending file finished.");
    return;
  }
  if (m.sendLines == SendLines::Ata) f.AddLog("Sending file. " + root + "inbound/" + c.infile);
  f.UploadClaimFile(c.infile, root + f.AsListed(m.uploadTo));
  if (m.sendLines == SendLines::Ata) f.AddLog("Sending file finished.");
  if (m.catalogueSent) f.CatalogueSentFile(c.infile);
}

// Runs method m with the arguments of one call; the root path is the method's.
bool Run(TfrmFtp& f, const Method& m, const Call& c, const std::string& root = "/") {
  std::string host = c.ftpadd;
  if (host.empty() && m.server) {
    host = RequireServer(c.encryption == 4 && m.pgpServer ? m.pgpServer : m.server);
    if (host.empty()) {
      f.gSent = false;
      f.gReceived = false;
      f.gFileCount = 0;
      return false;
    }
  }
  const Link* link = nullptr;
  for (const Link& l : m.links)
    if (l.encryption == c.encryption || l.encryption == kOther) {
      link = &l;
      break;
    }
  TransferRun run;
  run.infile = c.infile;
  run.user = c.user;
  run.passw = c.passw;
  run.ftpadd = host;
  run.inpath = c.inpath;
  run.passve = m.alwaysPassive ? 0 : c.passve;
  run.protocol = link->protocol;
  run.port = link->port == kCustomPort ? c.customport : link->port;
  if (link->caption) {
    run.caption = link->caption;
    run.captionTail = link->tail;
    Replace(run.captionTail, "{port}", std::to_string(run.port));
    Replace(run.captionTail, "{root}", root);
  }
  run.timeout = m.timeout;
  run.setProxyType = m.proxyType;
  run.root = root;
  run.listRoot = m.listRoot;
  if (m.eraExportLine) run.rootListingLines.push_back("ERA Export Directory....   " + (f.ERAExportDir ? f.ERAExportDir() : ""));
  for (const std::string& line : m.rootLines) run.rootListingLines.push_back(line);
  run.rootListingLinesAtEnd = m.rootLinesAtEnd;
  run.endsReceiving = m.endsReceiving;
  run.send = [&m, &c, root](TfrmFtp& w) {
    if (m.send)
      m.send(w, c, root);
    else if (!m.uploadTo.empty())
      SendByTable(w, m, c, root);
  };
  if (m.receiveWhen != When::Never) {
    run.receive = [&m, &c, root](TfrmFtp& w) {
      if (m.receive)
        m.receive(w, c, root);
      else
        ReceiveFolders(w, m, c, root);
    };
    run.receiveAfterSend = m.receiveWhen == When::Always;
    run.honourNoDownload = m.receiveWhen == When::EmptyInfileAndDownload;
  }
  return f.RunTransfer(run);
}

// --- Steps of their own ---------------------------------------------------------------------

// The walk through the report subfolders of base: each folder's files are fetched, their
// server copies deleted, and they are catalogued as encrypted. The folder names are used as
// the server listed them.
void WalkSubfolders(TfrmFtp& f, const Call& c, const std::string& base, bool eraWalk) {
  if (eraWalk) f.AddLog("Downloading files.");
  f.mmoOut->Clear();
  f.ftpConn.ListDir(base);
  const std::vector<net::DirItem> items = f.ftpConn.DirItems;
  bool any = false;
  std::vector<std::string> folders;
  for (const net::DirItem& item : items) {
    if (item.Name == "." || item.Name == "..") continue;
    any = true;
    // Only folders are walked: a file beside them is no folder of reports.
    if (item.Type != net::kItemFolder || !net::IsPlainBaseName(item.Name)) continue;
    if (eraWalk && os::UpperAscii(item.Name) == "OUTPUT") continue;
    f.mmoOut->Add(item.Name);
    folders.push_back(item.Name);
  }
  if (eraWalk && !any) f.AddLog("ERA Folder appears empty.");
  DownloadRule rule;
  rule.encrypted = true;
  if (eraWalk) rule.beforeFetch = [&f](const std::string&, const std::string& remote) { f.AddLog("Downloading " + remote); };
  for (const std::string& folder : folders) {
    if (folder[0] == '.') continue;
    f.DownloadFolder(base + (base.back() == '/' ? "" : "/") + folder, c.inpath, rule);
  }
}

void ReceiveOutFolders(TfrmFtp& f, const Call& c, const std::string& root) { WalkSubfolders(f, c, root + "out/", false); }
void ReceiveEraFolders(TfrmFtp& f, const Call& c, const std::string& root) { WalkSubfolders(f, c, root + "ERA", true); }

void UploadAndCatalogue(TfrmFtp& f, const std::string& infile, const std::string& remoteFolder) {
  f.UploadClaimFile(infile, remoteFolder);
  f.CatalogueSentFile(infile);
}

// A send step that needs a subfolder of a folder it lists itself.
void MissingInbound(TfrmFtp& f, const std::string& message, bool asLogLine) {
  if (asLogLine)
    f.AddLog(message);
  else
    ui::ShowMessage(message);
  f.gSent = false;
  f.SRstatus = 0;
}

void SendCareVu(TfrmFtp& f, const Call& c, const std::string& root) {
  const std::string kind = os::UpperAscii(c.trntyp);
  if (kind != "P" && kind != "I") return;
  const std::string folder = FolderIn(f, root + "IN", kind == "P" ? "X12_837P_5010_A1" : "X12_837I_5010_A2");
  if (folder.empty()) {
    MissingInbound(f,
                   kind == "P" ? "The inbound professional claims directory could not be found."
                               : "The inbound institutional directory could not be found.",
                   false);
    return;
  }
  UploadAndCatalogue(f, c.infile, root + "IN/" + folder);
}

void SendRealMed(TfrmFtp& f, const Call& c, const std::string& root) {
  f.mmoIn->Clear();
  const std::string kind = os::UpperAscii(c.trntyp);
  if (kind == "837") {
    const bool production = c.ProdTest == "Production";
    const std::string base = root + (production ? "CLAIMS/" : "TEST/");
    const std::string folder = FolderIn(f, base, production ? "INPUT" : "CLAIMS");
    if (folder.empty()) return MissingInbound(f, "The inbound claims directory could not be found.", false);
    UploadAndCatalogue(f, c.infile, base + folder + (production ? "" : "/"));
  } else if (kind == "270") {
    const std::string base = root + "ELIG/";
    const std::string folder = FolderIn(f, base, "INPUT");
    if (folder.empty()) return MissingInbound(f, "The inbound 270 directory could not be found.", true);
    UploadAndCatalogue(f, c.infile, base + folder);
  }
}

// The claim file goes up as a ".dat" file: it is renamed locally first (never over an
// existing file), and given its old name back when the upload fails.
void SendWCMBP(TfrmFtp& f, const Call& c, const std::string& root) {
  const std::string renamed = std::filesystem::path(c.infile).replace_extension(".dat").string();
  f.mmoOut->Add("renamed outgoing file from " + c.infile + " to " + renamed);
  if (!os::MoveFile(c.infile, renamed)) return;
  f.SRstatus = 1;
  try {
    f.UploadClaimFile(renamed, root + "/Inbound");
  } catch (...) {
    os::MoveFile(renamed, c.infile);
    throw;
  }
  f.CatalogueSentFile(renamed);
}

// After the claim file, every file waiting in the attachments folder goes up (ZIP files into
// "Attachments", others into "Attachments/IN") and is then moved into its "uploaded"
// subfolder. An attachment that fails ends the step with its message and stays where it is;
// the claim file has been sent all the same.
void SendWCEDI(TfrmFtp& f, const Call& c, const std::string& root) {
  const std::string kind = os::UpperAscii(c.trntyp);
  if (kind == "P" || kind == "I") {
    UploadAndCatalogue(f, c.infile, root + (kind == "P" ? "837P/IN" : "837I/IN"));
  }
  if (c.auxpath.empty() || !os::DirectoryExists(c.auxpath)) return;
  const std::string aux = IncludeSlashUpper(c.auxpath);
  const std::string uploaded = aux + "uploaded";
  os::ForceDirectories(uploaded);
  std::vector<std::string> names;
  ListFilesAsStored(aux + "*.*", names);
  for (const std::string& name : names) {
    const std::string upper = os::UpperAscii(name);
    const bool zip = upper.size() >= 3 && upper.compare(upper.size() - 3, 3, "ZIP") == 0;
    f.ftpConn.PutFile(aux + name, root + (zip ? "Attachments" : "Attachments/IN"));
    const std::string copy = uploaded + PathDelim + name;
    if (os::CopyFile(aux + name, copy) && os::FileExists(copy)) os::DeleteFile(aux + name);
  }
}

// The claim file goes up into the root and is renamed on the server into "dropbox/" with
// "dat" for the last three letters of its name; it counts as sent once the rename is done.
void SendTMHP(TfrmFtp& f, const Call& c, const std::string& root) {
  if (!f.HasFolder("dropbox")) {
    ui::ShowMessage("The inbound directory could not be found on the server.");
    f.gSent = false;
    return;
  }
  const std::string name = std::filesystem::path(c.infile).filename().string();
  const std::string dat = name.substr(0, name.size() >= 3 ? name.size() - 3 : 0) + "dat";
  f.UploadClaimFile(c.infile, root);
  try {
    f.ftpConn.Rename(root + f.AsListed("dropbox") + "/" + dat, root + name);
  } catch (...) {
    f.gSent = false;
    throw;
  }
}

void ReceiveTMHP(TfrmFtp& f, const Call& c, const std::string& root) {
  if (!f.HasFolder("download")) {
    ui::ShowMessage("Outbound directory could not be found.");
    return;
  }
  Folder batch;
  batch.path = "download/batch";
  batch.filter = Filter::NotBID;
  batch.catalogue = true;
  const std::string folder = root + f.AsListed(batch.path);
  f.AddLog("looking in " + folder);
  DownloadRule rule = RuleFor(f, batch, root);
  rule.beforeFetch = [&f](const std::string&, const std::string& remote) { f.AddLog("GetFile " + remote); };
  f.DownloadFolder(folder, c.inpath, rule);
}

// Aetna: every run first fetches all files of the root (left in the work folder for the
// report inbox), then a send run uploads the claim file into the root.
void ReceiveThenSendAetna(TfrmFtp& f, const Call& c, const std::string& root) {
  DownloadRule rule;
  rule.catalogue = false;
  try {
    f.DownloadFolder(root, c.inpath, rule);
  } catch (const std::exception& e) {
    ui::ShowMessage(e.what());
  }
  if (c.infile.empty() || f.ftpConn.State() != net::kStateConnected) return;
  f.SRstatus = 1;
  try {
    f.UploadClaimFile(c.infile, root);
  } catch (const std::exception& e) {
    ui::ShowMessage(e.what());
  }
}

// --- The descriptions -------------------------------------------------------------------------

constexpr const char* kSSH = "FTP Transmit.SSH  ";
constexpr const char* kSSL = "FTP Transmit.SSL  ";
constexpr const char* kPGP = "FTP Transmit.PGP  ";
constexpr const char* kSsh = "ftp.SSH  ";
constexpr const char* kOutbound = "Outbound directory could not be found.";

Folder Reports(std::string path, std::string missing, bool catalogue, std::string group = "") {
  Folder folder;
  folder.path = std::move(path);
  folder.missing = std::move(missing);
  folder.catalogue = catalogue;
  folder.group = std::move(group);
  return folder;
}

Folder IfListed(Folder folder) {
  folder.missing.clear();
  return folder;
}

Folder WithProgress(Folder folder, std::string listing) {
  folder.listing = std::move(listing);
  folder.progress = true;
  return folder;
}

Folder Filtered(Folder folder, Filter filter) {
  folder.filter = filter;
  return folder;
}

Folder Kept(Folder folder) {
  folder.copy = ServerCopy::Keep;
  return folder;
}

const Method& Navicure() {
  static const Method m = [] {
    Method m;
    m.links = {{1, net::kProtocolFTPSImplicit, 990, kSSL, ":990"},
               {2, net::kProtocolFTP, 21, nullptr, ""},
               {0, net::kProtocolSFTP, 22, kSSH, ":{port}"},
               {kOther, net::kProtocolSFTP, 22, nullptr, ""}};
    m.server = servers::kNavicure;
    m.proxyType = true;
    m.listRoot = false;
    m.uploadTo = "IN";
    m.catalogueSent = true;
    m.receiveWhen = When::EmptyInfileAndDownload;
    m.receive = ReceiveOutFolders;
    return m;
  }();
  return m;
}

const Method& CareVu() {
  static const Method m = [] {
    Method m = Navicure();
    m.links = {{1, net::kProtocolFTPSImplicit, 990, kSSL, ":990"},
               {2, net::kProtocolFTP, 21, nullptr, ""},
               {0, net::kProtocolSFTP, kCustomPort, kSSH, ":{port}"},
               {kOther, net::kProtocolSFTP, kCustomPort, nullptr, ""}};
    m.server = servers::kCareVu;
    m.pgpServer = servers::kCareVuPgp;
    m.uploadTo.clear();
    m.send = SendCareVu;
    return m;
  }();
  return m;
}

const Method& WCMBP() {
  static const Method m = [] {
    Method m;
    m.links = {{kOther, net::kProtocolSFTP, kCustomPort, kSSH, ":{port}"}};
    m.server = servers::kWCMBP;
    m.proxyType = true;
    m.listRoot = false;
    m.send = SendWCMBP;
    m.receiveWhen = When::EmptyInfileAndDownload;
    Folder ack = Reports("/Outbound/Ack", "", true);
    ack.encrypted = true;
    ack.tested = false;
    Folder data = ack;
    data.path = "/Outbound/Data";
    m.folders = {ack, data};
    return m;
  }();
  return m;
}

const Method& WCEDI() {
  static const Method m = [] {
    Method m = WCMBP();
    m.links = {{kOther, net::kProtocolSFTP, kCustomPort, kSSH, ":22"}};
    m.server = servers::kWCEDI;
    m.send = SendWCEDI;
    m.folders[0].path = "837P/Out/";
    m.folders[1].path = "837I/Out/";
    return m;
  }();
  return m;
}

const Method& RealMed() {
  static const Method m = [] {
    Method m;
    m.links = {{1, net::kProtocolFTPSImplicit, 21, kSSL, ":21"},
               {4, net::kProtocolFTP, 21, kPGP, ":21"},
               {0, net::kProtocolSFTP, 22, kSSH, ":22"},
               {kOther, net::kProtocolSFTP, 22, nullptr, ""}};
    m.server = servers::kRealMed;
    m.proxyType = true;
    m.listRoot = false;
    m.send = SendRealMed;
    m.receiveWhen = When::EmptyInfile;
    m.receive = ReceiveEraFolders;
    return m;
  }();
  return m;
}

// The common shape of the SFTP methods on port 22 with a two-minute timeout.
Method Sftp22(const char* caption) {
  Method m;
  m.links = {{kOther, net::kProtocolSFTP, 22, caption, ":22"}};
  m.timeout = 120;
  return m;
}

const Method& Jopari() {
  static const Method m = [] {
    Method m = Sftp22(kSSH);
    m.server = servers::kJopariProduction;
    m.sendTest = "upload";
    m.sendMissing = "The upload directory could not be found on the server.";
    m.uploadTo = "upload";
    m.receiveWhen = When::Always;
    m.folders = {Reports("download", "Download directory could not be found.", false)};
    m.endsReceiving = true;
    return m;
  }();
  return m;
}

const Method& THIN() {
  static const Method m = [] {
    Method m;
    m.links = {{2, net::kProtocolSFTP, 22, kSSH, ":22"},
               {3, net::kProtocolFTPSImplicit, 990, kSSL, ":990"},
               {4, net::kProtocolFTP, 21, kPGP, ":21"},
               {kOther, net::kProtocolFTPSImplicit, 990, nullptr, ""}};
    m.timeout = 120;
    m.sendTest = "inbound";
    m.uploadTo = "inbound";
    m.sendNeedsDownload = true;
    m.receiveWhen = When::EmptyInfile;
    m.folders = {Kept(Reports("outbound", kOutbound, false))};
    return m;
  }();
  return m;
}

const Method& OfficeAlly() {
  static const Method m = [] {
    Method m = THIN();
    for (Link& link : m.links) {
      link.protocol = net::kProtocolSFTP;
      link.port = 22;
    }
    m.folders = {Reports("outbound", kOutbound, true)};
    m.folders[0].encrypted = true;
    return m;
  }();
  return m;
}

const Method& ATA() {
  static const Method m = [] {
    Method m = Sftp22(kSSH);
    m.sendTest = "inbound";
    m.uploadTo = "inbound";
    m.sendLines = SendLines::Ata;
    m.receiveWhen = When::Always;
    m.folders = {Reports("outbound", kOutbound, false)};
    m.endsReceiving = true;
    return m;
  }();
  return m;
}

const Method& MDOnline() {
  static const Method m = [] {
    Method m = Sftp22(kSSH);
    m.sendTest = "inbox";
    m.sendMissing = "The inbox directory could not be found on the server.";
    m.uploadTo = "inbox";
    m.receiveWhen = When::Always;
    m.folders = {Reports("outbox", "Outbox directory could not be found.", false),
                 IfListed(Reports("outboxeras", "", false))};
    m.endsReceiving = true;
    return m;
  }();
  return m;
}

const Method& Ingenix() {
  static const Method m = [] {
    Method m;
    m.links = {{2, net::kProtocolFTPSExplicit, 21, kSSH, ""},
               {3, net::kProtocolFTPSExplicit, 21, kSSL, ""},
               {4, net::kProtocolFTPSExplicit, 21, kPGP, ""},
               {kOther, net::kProtocolFTPSExplicit, 21, nullptr, ""}};
    m.server = servers::kIngenix;
    m.timeout = 120;
    m.uploadTo = "inbound";
    return m;
  }();
  return m;
}

const Method& CLAIMSNET() {
  static const Method m = [] {
    Method m = Ingenix();
    m.links = {{2, net::kProtocolSFTP, 22, kSSH, ""},
               {3, net::kProtocolFTPSExplicit, 21, kSSL, ""},
               {4, net::kProtocolFTP, 21, kPGP, ""},
               {kOther, net::kProtocolFTPSExplicit, 21, nullptr, ""}};
    m.server = servers::kClaimsNet;
    m.pgpServer = servers::kClaimsNetPgp;
    m.sendTest = "import";
    m.uploadTo = "import";
    return m;
  }();
  return m;
}

const Method& P2P() {
  static const Method m = [] {
    Method m;
    m.links = {{0, net::kProtocolSFTP, 22, kSSH, "{root}"},
               {1, net::kProtocolFTPSImplicit, 21, kSSL, "{root}"},
               {kOther, net::kProtocolFTP, 21, nullptr, ""}};
    m.timeout = 120;
    m.sendTest = "inbound";
    m.uploadTo = "Inbound";
    m.receiveWhen = When::Always;
    m.folders = {IfListed(Reports("OUTBOUND", "", false))};
    m.endsReceiving = true;
    return m;
  }();
  return m;
}

const Method& CAPARIO() {
  static const Method m = [] {
    Method m = Sftp22(kSsh);
    m.server = servers::kCapario;
    m.rootLines = {"Get root file list."};
    m.send = [](TfrmFtp& f, const Call& c, const std::string& root) {
      f.InsertLog("Sending file " + c.infile);
      if (!f.HasFolder("claims")) {
        ui::ShowMessage("The inbound directory could not be found on the server.");
        f.gSent = false;
        return;
      }
      if (c.trntyp != "837" && c.trntyp != "270") {
        // Neither claims nor eligibility requests: nothing goes up.
        f.gSent = false;
        return;
      }
      UploadAndCatalogue(f, c.infile, root + f.AsListed(c.trntyp == "837" ? "claims" : "elg"));
    };
    m.receiveWhen = When::EmptyInfileAndDownload;
    m.folders = {WithProgress(Reports("reports", kOutbound, true), "Get outbound file list for reports."),
                 Filtered(WithProgress(Reports("elg", "Outbound eligibility directory could not be found.", true),
                                       "Get outbound file list for eligibility."),
                          Filter::Not270),
                 WithProgress(Reports("era", "Outbound ERA/835 directory could not be found.", true),
                              "Get outbound file list for ERA/835.")};
    return m;
  }();
  return m;
}

// The shape shared by the methods that fetch from one folder with the outbound progress lines.
Method Outbound(const char* sendTest, const char* uploadTo, const char* folder, Filter filter) {
  Method m = Sftp22(kSsh);
  m.sendTest = sendTest;
  m.uploadTo = uploadTo;
  m.catalogueSent = true;
  m.sendLines = SendLines::Sending;
  m.receiveWhen = When::EmptyInfileAndDownload;
  Folder reports = Filtered(WithProgress(Reports(folder, kOutbound, true), "Get outbound file list."), filter);
  m.folders = {reports};
  return m;
}

const Method& AVAILITY() {
  static const Method m = [] {
    Method m = Outbound("SENDFILES", "SendFiles", "ReceiveFiles", Filter::Availity);
    m.eraExportLine = true;
    m.rootLines = {"Get root file list."};
    return m;
  }();
  return m;
}

const Method& ClaimMD() {
  static const Method m = [] {
    Method m = AVAILITY();
    m.links = {{kOther, net::kProtocolSFTP, kCustomPort, kSsh, ":{port}"}};
    m.receive = [](TfrmFtp& f, const Call& c, const std::string& root) {
      ReceiveFolders(f, ClaimMD(), c, root);
      if (c.extrapath.empty()) return;
      Folder extra = WithProgress(Reports("ReceiveFiles/" + c.extrapath, "", true, c.extrapath),
                                  "Get outbound file list from extra directory.");
      extra.tested = false;
      ReceiveFolder(f, extra, c, root);
    };
    return m;
  }();
  return m;
}

const Method& RelayHealth() {
  static const Method m = [] {
    Method m = Outbound("inbound", "inbound", "outbound", Filter::Only271Rule);
    m.eraExportLine = true;
    m.rootLines = {"Get root file list."};
    return m;
  }();
  return m;
}

const Method& IPlexus() {
  static const Method m = [] {
    Method m = Outbound("INCOMING", "Incoming", "Outgoing", Filter::All);
    m.server = servers::kIPlexus;
    m.rootLines = {"Get root file list."};
    return m;
  }();
  return m;
}

const Method& PAYSPAN() {
  static const Method m = [] {
    Method m = Sftp22(kSsh);
    m.rootLines = {"Get root file list."};
    m.receiveWhen = When::Always;
    Folder root = Reports("", "", true);
    root.tested = false;
    root.progress = true;
    m.folders = {root};
    return m;
  }();
  return m;
}

const Method& PINSIGHT() {
  static const Method m = [] {
    Method m;
    m.links = {{kOther, net::kProtocolSFTP, 9999, kSsh, ":9999"}};
    m.server = servers::kPracticeInsight;
    m.timeout = 120;
    m.sendTest = "BATCHES";
    m.uploadTo = "batches";
    m.catalogueSent = true;
    m.receiveWhen = When::EmptyInfile;
    m.folders = {Kept(Reports("responses", kOutbound, true))};
    return m;
  }();
  return m;
}

const Method& ZirMed() {
  static const Method m = [] {
    Method m = PINSIGHT();
    m.links = {{0, net::kProtocolSFTP, 22, kSsh, ":22"},
               {1, net::kProtocolFTPSImplicit, 990, "ftp.SSL  ", ":990"},
               {kOther, net::kProtocolFTPSImplicit, 990, nullptr, ""}};
    m.server = nullptr;
    m.sendTest = "Upload";
    m.uploadTo = "Upload";
    Folder download = Reports("Download", kOutbound, true);
    download.copy = ServerCopy::Move;
    download.moveTo = "Download/Archive/";
    m.folders = {download};
    return m;
  }();
  return m;
}

const Method& AETNA() {
  static const Method m = [] {
    Method m;
    m.links = {{3, net::kProtocolFTPSExplicit, 21, kSSL, ""},
               {4, net::kProtocolFTP, 21, kPGP, ""},
               {kOther, net::kProtocolFTPSExplicit, 21, nullptr, ""}};
    m.timeout = 240;
    m.alwaysPassive = true;
    m.listRoot = false;
    m.receiveWhen = When::Always;
    m.receive = ReceiveThenSendAetna;
    return m;
  }();
  return m;
}

const Method& IMMTRAC() {
  static const Method m = [] {
    Method m;
    m.links = {{kOther, net::kProtocolFTPSExplicit, 1423, kSSL, ""}};
    m.timeout = 120;
    m.alwaysPassive = true;
    m.sendTest = "Submit";
    m.uploadTo = "Submit";
    m.receiveWhen = When::Always;
    m.folders = {Kept(Reports("Receive", kOutbound, false))};
    m.endsReceiving = true;
    return m;
  }();
  return m;
}

const Method& TMHP() {
  static const Method m = [] {
    Method m;
    m.links = {{kOther, net::kProtocolFTP, 21, "FTP Transmit  ", ""}};
    m.timeout = 120;
    m.rootLines = {"looking in /"};
    m.rootLinesAtEnd = true;
    m.send = SendTMHP;
    m.receiveWhen = When::EmptyInfile;
    m.receive = ReceiveTMHP;
    m.endsReceiving = true;
    return m;
  }();
  return m;
}

const Method& ENS() {
  static const Method m = [] {
    Method m;
    m.links = {{2, net::kProtocolSFTP, 22, "FTP Transmit.SSH ", ""},
               {3, net::kProtocolFTPSImplicit, 990, kSSL, ""},
               {4, net::kProtocolFTP, 21, kPGP, ""},
               {kOther, net::kProtocolFTPSImplicit, 990, nullptr, ""}};
    m.server = servers::kEns;
    m.pgpServer = servers::kEnsPgp;
    m.timeout = 120;
    m.sendTest = "IN";
    m.uploadTo = "IN";
    m.receiveWhen = When::Always;
    m.folders = {Reports("OUT", kOutbound, false), IfListed(Reports("835", "", false))};
    m.endsReceiving = true;
    return m;
  }();
  return m;
}

const Method& GEDI() {
  static const Method m = [] {
    Method m = ENS();
    m.links = {{0, net::kProtocolSFTP, 22, "FTP Transmit.SSH ", ""},
               {1, net::kProtocolFTPSImplicit, 990, kSSL, ""},
               {kOther, net::kProtocolFTPSImplicit, 990, nullptr, ""}};
    m.server = servers::kGatewayEDI;
    m.pgpServer = nullptr;
    m.sendTest = "claims";
    m.uploadTo = "claims";
    m.receiveWhen = When::EmptyInfile;
    m.folders = {Reports("csrreports", "Outbound directory csrreports could not be found.", true)};
    for (const char* folder : {"remits", "277", "997", "reports"}) m.folders.push_back(IfListed(Reports(folder, "", true)));
    return m;
  }();
  return m;
}

}  // namespace

// --- The published methods ----------------------------------------------------------------------

bool TfrmFtp::ftpNavicure(const std::string& infile, const std::string& user, const std::string& passw,
                          const std::string& ftpadd, const std::string& trntyp, const std::string& inpath,
                          int encryption, int passve, int) {
  Call c = Plain(infile, user, passw, ftpadd, inpath, encryption, passve);
  c.trntyp = trntyp;
  return Run(*this, Navicure(), c);
}

bool TfrmFtp::ftpCareVu(const std::string& infile, const std::string& user, const std::string& passw,
                        const std::string& ftpadd, const std::string& trntyp, const std::string& inpath,
                        int encryption, int passve, int customport) {
  Call c = Plain(infile, user, passw, ftpadd, inpath, encryption, passve);
  c.trntyp = trntyp;
  // The clearinghouse's own SFTP server listens on port 22.
  c.customport = ftpadd.empty() && encryption != 4 ? 22 : customport;
  return Run(*this, CareVu(), c);
}

bool TfrmFtp::ftpWCMBP(const std::string& infile, const std::string& user, const std::string& passw,
                       const std::string& ftpadd, const std::string& inpath, int test, int passve, int customport) {
  Call c = Plain(infile, user, passw, ftpadd, inpath, 0, passve);
  c.customport = customport == 0 ? 1026 : customport;
  return Run(*this, WCMBP(), c, test == 0 ? "/PROD" : "/TEST");
}

bool TfrmFtp::ftpWCEDI(const std::string& infile, const std::string& user, const std::string& passw,
                       const std::string& ftpadd, const std::string& trntyp, const std::string& inpath,
                       const std::string& auxpath, int encryption, int passve, int customport) {
  Call c = Plain(infile, user, passw, ftpadd, inpath, encryption, passve);
  c.trntyp = trntyp;
  c.auxpath = auxpath;
  c.customport = customport;
  return Run(*this, WCEDI(), c);
}

bool TfrmFtp::ftpRealMed(const std::string& infile, const std::string& user, const std::string& passw,
                         const std::string& ftpadd, const std::string& trntyp, const std::string& inpath,
                         const std::string& subuser, const std::string& ProdTest, int encryption, int passve) {
  Call c = Plain(infile, user, passw, ftpadd, inpath, encryption, passve);
  c.trntyp = trntyp;
  c.ProdTest = ProdTest;
  return Run(*this, RealMed(), c, "/" + user + "/" + (subuser.empty() ? "" : subuser + "/"));
}

bool TfrmFtp::ftpJopari(const std::string& infile, const std::string& user, const std::string& passw,
                        const std::string& ftpadd, const std::string& inpath, int passve) {
  return Run(*this, Jopari(), Plain(infile, user, passw, ftpadd, inpath, 0, passve));
}

bool TfrmFtp::ftpTHIN(const std::string& infile, const std::string& user, const std::string& passw,
                      const std::string& ftpadd, const std::string&, const std::string& inpath, int encryption,
                      int passve) {
  return Run(*this, THIN(), Plain(infile, user, passw, ftpadd, inpath, encryption, passve));
}

bool TfrmFtp::ftpOfficeAlly(const std::string& infile, const std::string& user, const std::string& passw,
                            const std::string& ftpadd, const std::string&, const std::string& inpath, int encryption,
                            int passve) {
  return Run(*this, OfficeAlly(), Plain(infile, user, passw, ftpadd, inpath, encryption, passve));
}

bool TfrmFtp::ftpATA(const std::string& infile, const std::string& user, const std::string& passw,
                     const std::string& ftpadd, const std::string& inpath, int passve) {
  return Run(*this, ATA(), Plain(infile, user, passw, ftpadd, inpath, 0, passve));
}

bool TfrmFtp::ftpMDOnline(const std::string& infile, const std::string& user, const std::string& passw,
                          const std::string& ftpadd, const std::string& inpath, int passve) {
  return Run(*this, MDOnline(), Plain(infile, user, passw, ftpadd, inpath, 0, passve));
}

bool TfrmFtp::ftpIngenix(const std::string& infile, const std::string& user, const std::string& passw,
                         const std::string& ftpadd, const std::string&, const std::string& inpath, int encryption,
                         int passve) {
  return Run(*this, Ingenix(), Plain(infile, user, passw, ftpadd, inpath, encryption, passve));
}

bool TfrmFtp::ftpCLAIMSNET(const std::string& infile, const std::string& user, const std::string& passw,
                           const std::string& ftpadd, const std::string&, const std::string& inpath, int encryption,
                           int passve) {
  return Run(*this, CLAIMSNET(), Plain(infile, user, passw, ftpadd, inpath, encryption, passve), "./");
}

bool TfrmFtp::ftpP2P(const std::string& infile, const std::string& user, const std::string& passw,
                     const std::string& ftpadd, const std::string&, const std::string& inpath,
                     const std::string& ftpHome, int encryption, int passve) {
  // The folders are written after the home folder: a home given without its closing "/"
  // gets one, or "Inbound" would be glued to the home folder's name.
  std::string root = ftpHome.empty() ? "/" : ftpHome;
  if (root.back() != '/') root += '/';
  return Run(*this, P2P(), Plain(infile, user, passw, ftpadd, inpath, encryption, passve), root);
}

bool TfrmFtp::ftpCAPARIO(const std::string& infile, const std::string& user, const std::string& passw,
                         const std::string& ftpadd, const std::string& inpath, const std::string& trnType, int passve) {
  Call c = Plain(infile, user, passw, ftpadd, inpath, 0, passve);
  c.trntyp = trnType;
  return Run(*this, CAPARIO(), c);
}

bool TfrmFtp::ftpAVAILITY(const std::string& infile, const std::string& user, const std::string& passw,
                          const std::string& ftpadd, const std::string& inpath, int passve) {
  return Run(*this, AVAILITY(), Plain(infile, user, passw, ftpadd, inpath, 0, passve));
}

bool TfrmFtp::ftpClaimMD(const std::string& infile, const std::string& user, const std::string& passw,
                         const std::string& ftpadd, const std::string& inpath, const std::string& extrapath,
                         int passve) {
  // The clearinghouse's own transfer server takes SFTP on port 22, the others on 9922.
  const std::string own = RequireServer(servers::kClaimMDTransfer);
  if (own.empty()) {
    gSent = gReceived = false;
    gFileCount = 0;
    return false;
  }
  Call c = Plain(infile, user, passw, ftpadd, inpath, 0, passve);
  c.extrapath = extrapath;
  c.customport = os::LowerAscii(ftpadd) == os::LowerAscii(own) ? 22 : 9922;
  return Run(*this, ClaimMD(), c);
}

bool TfrmFtp::ftpRelayHealth(const std::string& infile, const std::string& user, const std::string& passw,
                             const std::string& ftpadd, const std::string& inpath, int passve) {
  return Run(*this, RelayHealth(), Plain(infile, user, passw, ftpadd, inpath, 0, passve));
}

bool TfrmFtp::ftpIPlexus(const std::string& infile, const std::string& user, const std::string& passw,
                         const std::string& ftpadd, const std::string& inpath, int passve) {
  return Run(*this, IPlexus(), Plain(infile, user, passw, ftpadd, inpath, 0, passve), "/SecureFTP/");
}

bool TfrmFtp::ftpPAYSPAN(const std::string& user, const std::string& passw, const std::string& ftpadd,
                         const std::string& inpath, int passve) {
  return Run(*this, PAYSPAN(), Plain("", user, passw, ftpadd, inpath, 0, passve));
}

bool TfrmFtp::ftpPINSIGHT(const std::string& infile, const std::string& user, const std::string& passw,
                          const std::string& ftpadd, const std::string& inpath, int encryption, int passve) {
  return Run(*this, PINSIGHT(), Plain(infile, user, passw, ftpadd, inpath, encryption, passve));
}

bool TfrmFtp::ftpZirMed(const std::string& infile, const std::string& user, const std::string& passw,
                        const std::string& ftpadd, const std::string& inpath, int encryption, int passve) {
  return Run(*this, ZirMed(), Plain(infile, user, passw, ftpadd, inpath, encryption, passve));
}

bool TfrmFtp::ftpAETNA(const std::string& infile, const std::string& user, const std::string& passw,
                       const std::string& ftpadd, const std::string& inpath, int encryption) {
  return Run(*this, AETNA(), Plain(infile, user, passw, ftpadd, inpath, encryption, 0));
}

bool TfrmFtp::ftpIMMTRAC(const std::string& infile, const std::string& user, const std::string& passw,
                         const std::string& inpath) {
  const std::string registry = RequireServer(servers::kImmTrac);
  if (registry.empty()) {
    gSent = gReceived = false;
    gFileCount = 0;
    return false;
  }
  return Run(*this, IMMTRAC(), Plain(infile, user, passw, registry, inpath, 0, 0));
}

bool TfrmFtp::ftpTMHP(const std::string& infile, const std::string& user, const std::string& passw,
                      const std::string& ftpadd, const std::string& inpath, int passve) {
  ftpConn.ListParams.clear();
  return Run(*this, TMHP(), Plain(infile, user, passw, ftpadd, inpath, 0, passve));
}

bool TfrmFtp::ftpENS(const std::string& infile, const std::string& user, const std::string& passw,
                     const std::string& ftpadd, const std::string& inpath, int encryption, int passve) {
  return Run(*this, ENS(), Plain(infile, user, passw, ftpadd, inpath, encryption, passve));
}

bool TfrmFtp::ftpGEDI(const std::string& infile, const std::string& user, const std::string& passw,
                      const std::string& ftpadd, const std::string& inpath, int encryption, int passve) {
  return Run(*this, GEDI(), Plain(infile, user, passw, ftpadd, inpath, encryption, passve));
}
