// The clearinghouse transfer methods that fetch reports by their own rules (CAPARIO, AVAILITY,
// CLAIMMD, RelayHealth, iPlexus, PaySpan, PRACTICEINSIGHT, ZirMed, Aetna, the immunization
// registry, TMHP, ENS, GatewayEDI) against real servers on 127.0.0.1 in each method's
// protocol, laid out with the partner's folders: where a claim file lands, which reports come
// down, how they reach the report inbox, and what becomes of their server copies.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TransferFixture.h"
#include "transfer/ConnectionSetupWindow.h"
#include "transfer/ServerNames.h"

namespace {

namespace fs = std::filesystem;
using fixtures::FtpMode;
using fixtures::FtpServerOptions;
using fixtures::FtpTestServer;

const std::string kUser = FtpServerOptions{}.user;
const std::string kPassword = FtpServerOptions{}.password;
constexpr const char* kClaimBytes = "ISA*00*claims~";
constexpr const char* kInboundMissing = "The inbound directory could not be found on the server.";
constexpr const char* kOutboundMissing = "Outbound directory could not be found.";

// The name each kind of server is reached under (its certificate names it) and the ports the
// methods use for it.
const char* HostFor(FtpMode mode) {
  switch (mode) {
    case FtpMode::Sftp:
      return "sftp.clearinghouse.test";
    case FtpMode::FtpsExplicit:
    case FtpMode::FtpsImplicit:
      return "ftps.clearinghouse.test";
    case FtpMode::Ftp:
      break;
  }
  return "ftp.clearinghouse.test";
}

std::vector<int> PortsFor(FtpMode mode) {
  switch (mode) {
    case FtpMode::Sftp:
      return {22, 9922, 9999};
    case FtpMode::FtpsExplicit:
      return {21, 1423};
    case FtpMode::FtpsImplicit:
      return {990};
    case FtpMode::Ftp:
      break;
  }
  return {21};
}

std::string NameOf(const std::string& path) { return fs::path(path).filename().string(); }

// The contents a waiting report is given on the server.
std::string ReportBytes(const std::string& path) { return "report " + path; }

// The transfer window with a server of each protocol it needs, started on first use, a report
// inbox that takes every file handed to it out of the work folder (as the program's inbox
// does), and the clearinghouse names the methods need.
class MethodReports : public TransferWindowTest {
 protected:
  fixtures::TempDir inbox;
  std::unique_ptr<TfrmFTPSetup> setup;

  void SetUp() override {
    TransferWindowTest::SetUp();
    window->AddFile = [this](const std::string& f, bool a, bool e, const std::string& g) {
      catalogued.push_back({f, a, e, g});
      if (fs::exists(f)) fs::rename(f, inbox.file(NameOf(f)));
    };
    window->ERAExportDir = [] { return std::string("/exports/era/"); };
    os::Registry().WriteString(kServersKey, servers::kImmTrac, HostFor(FtpMode::FtpsExplicit));
    os::Registry().WriteString(kServersKey, servers::kClaimMDTransfer, HostFor(FtpMode::Sftp));
  }
  void TearDown() override {
    frmFTPSetup = nullptr;
    TransferWindowTest::TearDown();
  }

  FtpTestServer& Server(FtpMode mode) {
    std::unique_ptr<FtpTestServer>& server = servers_[mode];
    if (!server) {
      server = std::make_unique<FtpTestServer>(mode);
      for (int port : PortsFor(mode))
        window->ftpConn.ConnectTo.push_back(std::string(HostFor(mode)) + ":" + std::to_string(port) +
                                            ":127.0.0.1:" + std::to_string(server->Port()));
    }
    return *server;
  }

  // Connection Setup as the clerk left it, read by the methods during the run.
  TfrmFTPSetup& ConnectionSetup() {
    if (!setup) {
      setup = std::make_unique<TfrmFTPSetup>();
      frmFTPSetup = setup.get();
    }
    return *setup;
  }

  // Starts a case afresh: empty server folders, work folder and inbox, nothing catalogued.
  void Fresh() {
    for (auto& [mode, server] : servers_)
      for (const auto& e : fs::directory_iterator(server->Root())) fs::remove_all(e.path());
    for (const fs::path& dir : {work.path(), inbox.path()})
      for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    catalogued.clear();
    shownBefore_ = answers.Texts().size();
  }

  // The messages shown since the case began.
  std::vector<std::string> Shown() const {
    const std::vector<std::string> all = answers.Texts();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(shownBefore_), all.end());
  }

  // Every file on the server below root, as paths relative to it, sorted.
  static std::vector<std::string> FilesBelow(const std::string& root) {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file()) files.push_back(fs::relative(e.path(), root).string());
    std::sort(files.begin(), files.end());
    return files;
  }

  static std::vector<std::string> Names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<std::string> InboxNames() const { return Names(inbox.path()); }

  // Whether a log line is exactly this text.
  bool LogHasLine(const std::string& line) const {
    for (int i = 0; i < window->mmoStatus->Count(); ++i)
      if (window->mmoStatus->Line(i) == line) return true;
    return false;
  }

  int LogIndexOf(const std::string& part) const {
    for (int i = 0; i < window->mmoStatus->Count(); ++i)
      if (Contains(window->mmoStatus->Line(i), part)) return i;
    return -1;
  }

 private:
  std::map<FtpMode, std::unique_ptr<FtpTestServer>> servers_;
  std::size_t shownBefore_ = 0;
};

// Calls a method with a claim file (send run) or none (download run) on the given host.
using Call = std::function<bool(TfrmFtp&, const std::string& infile, const std::string& host,
                                const std::string& inpath)>;

// What becomes of a fetched report's server copy.
enum class AfterFetch { Deleted, Kept, Archived };

// One clearinghouse as its method sees it.
struct Partner {
  const char* name;
  FtpMode mode;
  Call call;
  std::vector<std::string> folders{};    // the partner's folders on the server
  std::string uploadedAs{};              // where the claim file claims.837 lands; empty: no send step
  bool cataloguesSent = false;           // the sent claim file is handed to the inbox
  std::vector<std::string> reports{};    // waiting reports a download run fetches
  std::vector<std::string> leftAlone{};  // waiting reports a download run leaves on the server
  AfterFetch copy = AfterFetch::Deleted;
  bool cataloguesReports = false;      // fetched reports are handed to the inbox (not encrypted, no group)
  bool fetchesAfterSend = false;       // a send run downloads too
  std::vector<std::string> sendLog{};  // lines a send run writes
  std::vector<std::string> downloadLog{};  // lines a download run writes
};

using In = const std::string&;

const std::vector<Partner>& Partners() {
  static const std::vector<Partner> partners = {
      {.name = "CAPARIO",
       .mode = FtpMode::Sftp,
       .call = [](TfrmFtp& f, In in, In h,
                  In p) { return f.ftpCAPARIO(in, kUser, kPassword, h, p, in.empty() ? "" : "837", 0); },
       .folders = {"claims", "elg", "reports", "era"},
       .uploadedAs = "claims/claims.837",
       .cataloguesSent = true,
       .reports = {"reports/cap1.999", "elg/cap2.271", "era/cap3.835"},
       .leftAlone = {"elg/cap4.270"},
       .cataloguesReports = true,
       .sendLog = {"Sending file {infile}"},
       .downloadLog = {"Get root file list.", "Get outbound file list for reports.",
                       "Get outbound file list for eligibility.", "Get outbound file list for ERA/835.",
                       "Got list.", "Getting file cap1.999", "Getting file cap2.271",
                       "Getting file cap3.835"}},
      {.name = "AVAILITY",
       .mode = FtpMode::Sftp,
       .call = [](TfrmFtp& f, In in, In h, In p) { return f.ftpAVAILITY(in, kUser, kPassword, h, p, 0); },
       .folders = {"SendFiles", "ReceiveFiles"},
       .uploadedAs = "SendFiles/claims.837",
       .cataloguesSent = true,
       .reports = {"ReceiveFiles/av1.999", "ReceiveFiles/EPS0001.txt", "ReceiveFiles/av2.IBT"},
       .leftAlone = {"ReceiveFiles/av3.271"},
       .cataloguesReports = true,
       .sendLog = {"ERA Export Directory....   /exports/era/", "Sending file {infile}"},
       .downloadLog = {"ERA Export Directory....   /exports/era/", "Get root file list.",
                       "Get outbound file list.", "Got list.", "Getting file av1.999",
                       "Getting file EPS0001.txt"}},
      {.name = "CLAIMMD",
       .mode = FtpMode::Sftp,
       .call = [](TfrmFtp& f, In in, In h, In p) { return f.ftpClaimMD(in, kUser, kPassword, h, p, "", 0); },
       .folders = {"SendFiles", "ReceiveFiles"},
       .uploadedAs = "SendFiles/claims.837",
       .cataloguesSent = true,
       .reports = {"ReceiveFiles/cmd1.999"},
       .leftAlone = {"ReceiveFiles/cmd2.271"},
       .cataloguesReports = true,
       .sendLog = {"Sending file {infile}"},
       .downloadLog = {"Get root file list.", "Get outbound file list.", "Got list.",
                       "Getting file cmd1.999"}},
      {.name = "RelayHealth",
       .mode = FtpMode::Sftp,
       .call = [](TfrmFtp& f, In in, In h, In p) { return f.ftpRelayHealth(in, kUser, kPassword, h, p, 0); },
       .folders = {"inbound", "outbound"},
       .uploadedAs = "inbound/claims.837",
       .cataloguesSent = true,
       .reports = {"outbound/rh1.999", "outbound/EPS7.txt"},
       .leftAlone = {"outbound/rh2.271"},
       .cataloguesReports = true,
       .sendLog = {"Sending file {infile}"},
       .downloadLog = {"ERA Export Directory....   /exports/era/", "Get outbound file list.",
                       "Getting file EPS7.txt"}},
      {.name = "IPLEXUS",
       .mode = FtpMode::Sftp,
       .call = [](TfrmFtp& f, In in, In h, In p) { return f.ftpIPlexus(in, kUser, kPassword, h, p, 0); },
       .folders = {"SecureFTP/Incoming", "SecureFTP/Outgoing"},
       .uploadedAs = "SecureFTP/Incoming/claims.837",
       .cataloguesSent = true,
       .reports = {"SecureFTP/Outgoing/ip1.999"},
       .cataloguesReports = true,
       .sendLog = {"Sending file {infile}"},
       .downloadLog = {"Get root file list.", "Get outbound file list.", "Got list.",
                       "Getting file ip1.999"}},
      {.name = "PAYSPAN",
       .mode = FtpMode::Sftp,
       .call = [](TfrmFtp& f, In, In h, In p) { return f.ftpPAYSPAN(kUser, kPassword, h, p, 0); },
       .reports = {"ps1.835", "ps2.txt"},
       .cataloguesReports = true,
       .downloadLog = {"Get root file list.", "Got list.", "Getting file ps1.835", "Getting file ps2.txt"}},
      {.name = "PRACTICEINSIGHT",
       .mode = FtpMode::Sftp,
       .call = [](TfrmFtp& f, In in, In h, In p) { return f.ftpPINSIGHT(in, kUser, kPassword, h, p, 0, 0); },
       .folders = {"batches", "responses"},
       .uploadedAs = "batches/claims.837",
       .cataloguesSent = true,
       .reports = {"responses/pi1.999", "responses/pi2.277"},
       .copy = AfterFetch::Kept,
       .cataloguesReports = true},
      {.name = "ZIRMED (SSH)",
       .mode = FtpMode::Sftp,
       .call = [](TfrmFtp& f, In in, In h, In p) { return f.ftpZirMed(in, kUser, kPassword, h, p, 0, 0); },
       .folders = {"Upload", "Download/Archive"},
       .uploadedAs = "Upload/claims.837",
       .cataloguesSent = true,
       .reports = {"Download/z1.999"},
       .copy = AfterFetch::Archived,
       .cataloguesReports = true},
      {.name = "ZIRMED (SSL)",
       .mode = FtpMode::FtpsImplicit,
       .call = [](TfrmFtp& f, In in, In h, In p) { return f.ftpZirMed(in, kUser, kPassword, h, p, 1, 0); },
       .folders = {"Upload", "Download/Archive"},
       .uploadedAs = "Upload/claims.837",
       .cataloguesSent = true,
       .reports = {"Download/z2.999"},
       .copy = AfterFetch::Archived,
       .cataloguesReports = true},
      {.name = "AETNA (SSL)",
       .mode = FtpMode::FtpsExplicit,
       .call = [](TfrmFtp& f, In in, In h, In p) { return f.ftpAETNA(in, kUser, kPassword, h, p, 3); },
       .uploadedAs = "claims.837",
       .reports = {"ae1.999", "ae2.835"},
       .fetchesAfterSend = true},
      {.name = "AETNA (PGP)",
       .mode = FtpMode::Ftp,
       .call = [](TfrmFtp& f, In in, In h, In p) { return f.ftpAETNA(in, kUser, kPassword, h, p, 4); },
       .uploadedAs = "claims.837",
       .reports = {"ae3.999"},
       .fetchesAfterSend = true},
      {.name = "IMMTRAC",
       .mode = FtpMode::FtpsExplicit,
       .call = [](TfrmFtp& f, In in, In, In p) { return f.ftpIMMTRAC(in, kUser, kPassword, p); },
       .folders = {"Submit", "Receive"},
       .uploadedAs = "Submit/claims.837",
       .reports = {"Receive/imm1.txt"},
       .copy = AfterFetch::Kept,
       .fetchesAfterSend = true},
      // The claim file goes into the top folder and is renamed on the server into dropbox.
      {.name = "TMHP",
       .mode = FtpMode::Ftp,
       .call = [](TfrmFtp& f, In in, In h, In p) { return f.ftpTMHP(in, kUser, kPassword, h, p, 0); },
       .folders = {"dropbox", "download/batch"},
       .uploadedAs = "dropbox/claims.dat",
       .reports = {"download/batch/tm1.txt"},
       .leftAlone = {"download/batch/tm2.BID"},
       .cataloguesReports = true,
       .sendLog = {"looking in /"},
       .downloadLog = {"looking in /", "looking in /download/batch", "GetFile /download/batch/tm1.txt"}},
      {.name = "ENS (SSH)",
       .mode = FtpMode::Sftp,
       .call = [](TfrmFtp& f, In in, In h, In p) { return f.ftpENS(in, kUser, kPassword, h, p, 2, 0); },
       .folders = {"IN", "OUT", "835"},
       .uploadedAs = "IN/claims.837",
       .reports = {"OUT/en1.999", "835/en2.835"},
       .fetchesAfterSend = true},
      {.name = "ENS (SSL)",
       .mode = FtpMode::FtpsImplicit,
       .call = [](TfrmFtp& f, In in, In h, In p) { return f.ftpENS(in, kUser, kPassword, h, p, 3, 0); },
       .folders = {"IN", "OUT"},
       .uploadedAs = "IN/claims.837",
       .reports = {"OUT/en3.999"},
       .fetchesAfterSend = true},
      {.name = "ENS (PGP)",
       .mode = FtpMode::Ftp,
       .call = [](TfrmFtp& f, In in, In h, In p) { return f.ftpENS(in, kUser, kPassword, h, p, 4, 0); },
       .folders = {"IN", "OUT"},
       .uploadedAs = "IN/claims.837",
       .reports = {"OUT/en4.999"},
       .fetchesAfterSend = true},
      {.name = "GATEWAYEDI (SSH)",
       .mode = FtpMode::Sftp,
       .call = [](TfrmFtp& f, In in, In h, In p) { return f.ftpGEDI(in, kUser, kPassword, h, p, 0, 0); },
       .folders = {"claims", "csrreports", "remits", "277", "997", "reports"},
       .uploadedAs = "claims/claims.837",
       .reports = {"csrreports/g1.txt", "remits/g2.835", "277/g3.277", "997/g4.997", "reports/g5.txt"},
       .cataloguesReports = true},
      {.name = "GATEWAYEDI (SSL)",
       .mode = FtpMode::FtpsImplicit,
       .call = [](TfrmFtp& f, In in, In h, In p) { return f.ftpGEDI(in, kUser, kPassword, h, p, 1, 0); },
       .folders = {"claims", "csrreports"},
       .uploadedAs = "claims/claims.837",
       .reports = {"csrreports/g6.txt"},
       .cataloguesReports = true},
  };
  return partners;
}

// The folder a partner's first report waits in: a folder inside it is never fetched.
std::string NestedFolder(const Partner& p) {
  const std::string parent = fs::path(p.reports.front()).parent_path().string();
  return parent.empty() ? "nested" : parent + "/nested";
}

// Lays out the partner's folders, its waiting reports and a folder inside its report folder.
void LayOut(const FtpTestServer& server, const Partner& p) {
  for (const std::string& folder : p.folders) fs::create_directories(server.Root() + "/" + folder);
  for (const std::string& report : p.reports) ServerFile(server.Root() + "/" + report, ReportBytes(report));
  for (const std::string& report : p.leftAlone) ServerFile(server.Root() + "/" + report, ReportBytes(report));
  ServerFile(server.Root() + "/" + NestedFolder(p) + "/inner.txt", "inside a folder");
}

// The files the server holds after a run: the claim file where it landed, the reports the run
// did not fetch or kept, the archived copies, the folder inside the report folder.
std::vector<std::string> ServerFilesAfter(const Partner& p, bool uploaded, bool fetched) {
  std::vector<std::string> files = p.leftAlone;
  if (uploaded) files.push_back(p.uploadedAs);
  files.push_back(NestedFolder(p) + "/inner.txt");
  for (const std::string& report : p.reports) {
    if (!fetched || p.copy == AfterFetch::Kept)
      files.push_back(report);
    else if (p.copy == AfterFetch::Archived)
      files.push_back("Download/Archive/" + NameOf(report));
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string WithInfile(std::string line, const std::string& infile) {
  const std::string token = "{infile}";
  if (const std::size_t at = line.find(token); at != std::string::npos)
    line.replace(at, token.size(), infile);
  return line;
}

TEST_F(MethodReports, aSendRunPutsTheClaimFileIntoThePartnersFolder) {
  for (const Partner& p : Partners()) {
    if (p.uploadedAs.empty()) continue;  // PaySpan only downloads
    SCOPED_TRACE(p.name);
    FtpTestServer& server = Server(p.mode);
    Fresh();
    LayOut(server, p);
    const std::string claim = work.write("claims.837", kClaimBytes);

    EXPECT_TRUE(p.call(*window, claim, HostFor(p.mode), work.dir()));
    EXPECT_TRUE(window->gSent);
    EXPECT_TRUE(Shown().empty()) << testing::PrintToString(Shown());
    EXPECT_EQ(fixtures::ReadAll(server.Root() + "/" + p.uploadedAs), kClaimBytes);
    EXPECT_EQ(FilesBelow(server.Root()), ServerFilesAfter(p, true, p.fetchesAfterSend));
    std::vector<Catalogued> expected;
    if (p.cataloguesSent) expected.push_back({claim, false, false, ""});
    EXPECT_EQ(catalogued, expected);
    // The methods that download after a send fetched the waiting reports; the others did not.
    EXPECT_EQ(window->gReceived, p.fetchesAfterSend);
    EXPECT_EQ(window->gFileCount, p.fetchesAfterSend ? static_cast<int>(p.reports.size()) : 0);
    for (const std::string& line : p.sendLog) EXPECT_TRUE(LogHasLine(WithInfile(line, claim))) << line;
    // The claim file keeps its name: in the inbox when it was handed over, else in the work folder.
    EXPECT_EQ(fixtures::ReadAll(p.cataloguesSent ? inbox.file("claims.837") : claim), kClaimBytes);

    // Without the partner's folders (its top folder aside) nothing goes up and the file is not sent.
    Fresh();
    fs::create_directories(server.Root() + "/" + fs::path(p.uploadedAs).parent_path().parent_path().string());
    const std::string again = work.write("claims.837", kClaimBytes);
    const bool sent = p.call(*window, again, HostFor(p.mode), work.dir());
    if (std::string(p.name).rfind("AETNA", 0) == 0) {
      // Aetna's claim file goes into the top folder, which every server has.
      EXPECT_TRUE(sent);
      continue;
    }
    EXPECT_FALSE(sent);
    EXPECT_FALSE(window->gSent);
    // A method that downloads after a send misses its report folder as well.
    std::vector<std::string> messages = {kInboundMissing};
    if (p.fetchesAfterSend) messages.push_back(kOutboundMissing);
    EXPECT_EQ(Shown(), messages);
    EXPECT_TRUE(FilesBelow(server.Root()).empty());
    EXPECT_TRUE(catalogued.empty());
  }
}

TEST_F(MethodReports, aDownloadRunFetchesTheWaitingReportsAndASecondRunFindsWhatTheServerKept) {
  for (const Partner& p : Partners()) {
    SCOPED_TRACE(p.name);
    FtpTestServer& server = Server(p.mode);
    Fresh();
    LayOut(server, p);

    EXPECT_FALSE(p.call(*window, "", HostFor(p.mode), work.dir()));
    EXPECT_FALSE(window->gSent);
    EXPECT_TRUE(window->gReceived);
    EXPECT_EQ(window->gFileCount, static_cast<int>(p.reports.size()));
    EXPECT_TRUE(Shown().empty()) << testing::PrintToString(Shown());
    // Each report arrived whole: in the inbox when it was handed over, else in the work folder.
    std::vector<std::string> names;
    for (const std::string& report : p.reports) {
      names.push_back(NameOf(report));
      const std::string local = (p.cataloguesReports ? inbox.path() : work.path()) / NameOf(report);
      EXPECT_EQ(fixtures::ReadAll(local), ReportBytes(report)) << report;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(p.cataloguesReports ? InboxNames() : WorkNames(), names);
    EXPECT_TRUE((p.cataloguesReports ? WorkNames() : InboxNames()).empty());
    std::vector<Catalogued> expected;
    if (p.cataloguesReports)
      for (const std::string& name : names) expected.push_back({work.file(name), false, false, ""});
    std::vector<Catalogued> got = catalogued;
    std::sort(got.begin(), got.end(),
              [](const Catalogued& a, const Catalogued& b) { return a.file < b.file; });
    EXPECT_EQ(got, expected);
    EXPECT_EQ(FilesBelow(server.Root()), ServerFilesAfter(p, false, true));
    for (const std::string& line : p.downloadLog) EXPECT_TRUE(LogHasLine(line)) << line;

    // A second run finds what the server kept: the same reports again when the inbox took the
    // first copies, nothing when they still wait in the work folder.
    catalogued.clear();
    const bool fetchedAgain = p.copy == AfterFetch::Kept && p.cataloguesReports;
    p.call(*window, "", HostFor(p.mode), work.dir());
    EXPECT_EQ(window->gReceived, fetchedAgain);
    EXPECT_EQ(window->gFileCount, fetchedAgain ? static_cast<int>(p.reports.size()) : 0);
    EXPECT_EQ(catalogued.size(), fetchedAgain ? p.reports.size() : 0u);
    EXPECT_EQ(FilesBelow(server.Root()), ServerFilesAfter(p, false, true));
    if (p.copy == AfterFetch::Kept && !p.cataloguesReports) {
      for (const std::string& name : names)
        EXPECT_NE(LogIndexOf(name + " was left on the server"), -1) << name;
    }
    EXPECT_TRUE(Shown().empty()) << testing::PrintToString(Shown());
  }
}

TEST_F(MethodReports, doNotDownloadReportsStopsOnlyTheMethodsThatHonourIt) {
  const std::vector<std::string> honouring = {"CAPARIO", "AVAILITY", "CLAIMMD", "RelayHealth", "IPLEXUS"};
  ConnectionSetup().cbNoDownload->setChecked(true);
  for (const Partner& p : Partners()) {
    // One run per method: the protocol does not matter here.
    if (Contains(p.name, "(") && !Contains(p.name, "(SSH)") && std::string(p.name) != "AETNA (PGP)") continue;
    SCOPED_TRACE(p.name);
    FtpTestServer& server = Server(p.mode);
    Fresh();
    LayOut(server, p);
    p.call(*window, "", HostFor(p.mode), work.dir());
    const bool honours = std::find(honouring.begin(), honouring.end(), p.name) != honouring.end();
    EXPECT_EQ(window->gReceived, !honours);
    EXPECT_EQ(FilesBelow(server.Root()), ServerFilesAfter(p, false, !honours));
  }
}

TEST_F(MethodReports, caparioSendsClaimsAndEligibilityRequestsAndNothingElse) {
  FtpTestServer& server = Server(FtpMode::Sftp);
  const Partner& capario = Partners().front();
  struct {
    const char* trnType;
    std::string uploadedAs;  // empty: nothing goes up
  } cases[] = {{"837", "claims/claims.837"}, {"270", "elg/claims.837"}, {"999", ""}, {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trnType);
    Fresh();
    LayOut(server, capario);
    const std::string claim = work.write("claims.837", kClaimBytes);
    const bool sent =
        window->ftpCAPARIO(claim, kUser, kPassword, HostFor(FtpMode::Sftp), work.dir(), c.trnType, 0);
    EXPECT_EQ(sent, !c.uploadedAs.empty());
    EXPECT_TRUE(LogHasLine("Sending file " + claim));
    std::vector<std::string> expected = ServerFilesAfter(capario, false, false);
    if (!c.uploadedAs.empty()) expected.push_back(c.uploadedAs);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesBelow(server.Root()), expected);
    // Only a file that went up is handed to the inbox as sent.
    EXPECT_EQ(catalogued.size(), c.uploadedAs.empty() ? 0u : 1u);
    EXPECT_TRUE(Shown().empty());
  }
}

TEST_F(MethodReports, caparioProgressLinesStandNewestFirst) {
  FtpTestServer& server = Server(FtpMode::Sftp);
  Fresh();
  fs::create_directories(server.Root() + "/reports");
  fs::create_directories(server.Root() + "/era");
  ServerFile(server.Root() + "/reports/r1.999", "ack");
  window->ftpCAPARIO("", kUser, kPassword, HostFor(FtpMode::Sftp), work.dir(), "", 0);
  // Without an "elg" folder its message is shown and the other folders are fetched.
  EXPECT_EQ(Shown(), std::vector<std::string>{"Outbound eligibility directory could not be found."});
  const std::vector<std::string> top = {
      "Got list.", "Get outbound file list for ERA/835.", "Getting file r1.999",
      "Got list.", "Get outbound file list for reports.", "Get root file list."};
  for (std::size_t i = 0; i < top.size(); ++i)
    EXPECT_EQ(window->mmoStatus->Line(static_cast<int>(i)), top[i]) << i;
  EXPECT_EQ(InboxNames(), std::vector<std::string>{"r1.999"});
}

TEST_F(MethodReports, theReportFiltersFollowConnectionSetup) {
  FtpTestServer& server = Server(FtpMode::Sftp);
  // Test reports (by their extension or an EPS name), an eligibility response (.271) and
  // others, among them names that hold a filtered extension without ending in it.
  const std::vector<std::string> tests = {"t1.IBT", "t2.ebt",      "t3.DPT", "t4.99T",
                                          "t5.PCS", "EPS0002.txt", "eps3",   "t6.EPS"};
  const std::vector<std::string> others = {"o1.835", "o2.999", "IBT", "271", "o3.IBTX", "o4.2710"};
  const std::string response = "e1.271";
  struct {
    const char* method;
    bool noTestReports;  // "Do not download IBT..."
    bool only271;        // "271 Only"
    bool testsFetched;
    bool responseFetched;
  } cases[] = {
      {"ftpAVAILITY", false, false, true, false},
      {"ftpAVAILITY", true, false, false, false},
      {"ftpAVAILITY", false, true, true, true},
      // Skipping the test reports wins over "271 Only" for the eligibility response too.
      {"ftpAVAILITY", true, true, false, false},
      // RelayHealth has no test report filter; its 271 rule is AVAILITY's.
      {"ftpRelayHealth", true, false, true, false},
      {"ftpRelayHealth", true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.method << " IBT " << c.noTestReports << " 271 " << c.only271);
    const std::string folder =
        server.Root() + (std::string(c.method) == "ftpAVAILITY" ? "/ReceiveFiles/" : "/outbound/");
    Fresh();
    ConnectionSetup().cbNoTReports->setChecked(c.noTestReports);
    ConnectionSetup().cb271Only->setChecked(c.only271);
    for (const std::string& name : tests) ServerFile(folder + name, name);
    for (const std::string& name : others) ServerFile(folder + name, name);
    ServerFile(folder + response, response);

    if (std::string(c.method) == "ftpAVAILITY")
      window->ftpAVAILITY("", kUser, kPassword, HostFor(FtpMode::Sftp), work.dir(), 0);
    else
      window->ftpRelayHealth("", kUser, kPassword, HostFor(FtpMode::Sftp), work.dir(), 0);
    std::vector<std::string> fetched = others;
    if (c.testsFetched) fetched.insert(fetched.end(), tests.begin(), tests.end());
    if (c.responseFetched) fetched.push_back(response);
    std::sort(fetched.begin(), fetched.end());
    EXPECT_EQ(InboxNames(), fetched);
    for (const std::string& name : fetched) {
      EXPECT_TRUE(LogHasLine("Getting file " + name)) << name;
      EXPECT_FALSE(fs::exists(folder + name)) << name;
    }
    for (const std::string& name : tests) {
      EXPECT_EQ(LogHasLine("Skipping file " + name), !c.testsFetched) << name;
      EXPECT_EQ(fs::exists(folder + name), !c.testsFetched) << name;
    }
    // The response is skipped with a line as a test report, else left for "271 Only" silently.
    EXPECT_EQ(LogHasLine("Skipping file " + response), !c.testsFetched);
    EXPECT_EQ(LogHasLine("Getting file " + response), c.responseFetched);
    EXPECT_EQ(fs::exists(folder + response), !c.responseFetched);
    EXPECT_EQ(window->gFileCount, static_cast<int>(fetched.size()));
  }
}

TEST_F(MethodReports, claimMDsExtraFolderIsFetchedWholeUnderItsGroup) {
  FtpTestServer& server = Server(FtpMode::Sftp);
  Fresh();
  ConnectionSetup().cbNoTReports->setChecked(true);
  ServerFile(server.Root() + "/ReceiveFiles/c1.999", "ack");
  ServerFile(server.Root() + "/ReceiveFiles/c2.IBT", "test report");
  ServerFile(server.Root() + "/ReceiveFiles/Group7/x1.271", "response");
  ServerFile(server.Root() + "/ReceiveFiles/Group7/x2.IBT", "test report in the extra folder");
  ServerFile(server.Root() + "/ReceiveFiles/Group7/deeper/x3.999", "inside a folder");

  window->ftpClaimMD("", kUser, kPassword, HostFor(FtpMode::Sftp), work.dir(), "Group7", 0);
  std::vector<Catalogued> got = catalogued;
  std::sort(got.begin(), got.end(), [](const Catalogued& a, const Catalogued& b) { return a.file < b.file; });
  EXPECT_EQ(got, (std::vector<Catalogued>{{work.file("c1.999"), false, false, ""},
                                          {work.file("x1.271"), false, false, "Group7"},
                                          {work.file("x2.IBT"), false, false, "Group7"}}));
  EXPECT_EQ(FilesBelow(server.Root()),
            (std::vector<std::string>{"ReceiveFiles/Group7/deeper/x3.999", "ReceiveFiles/c2.IBT"}));
  EXPECT_TRUE(LogHasLine("Skipping file c2.IBT"));
  EXPECT_TRUE(LogHasLine("Get outbound file list from extra directory."));
  EXPECT_TRUE(LogHasLine("Getting file x1.271"));
  EXPECT_TRUE(LogHasLine("Getting file x2.IBT"));
  EXPECT_EQ(window->gFileCount, 3);
  EXPECT_TRUE(Shown().empty());
}

TEST_F(MethodReports, gatewayEdiWithoutItsCsrReportsFolderStillFetchesTheOthers) {
  FtpTestServer& server = Server(FtpMode::Sftp);
  Fresh();
  for (const char* folder : {"remits", "277", "997", "reports"})
    ServerFile(server.Root() + "/" + folder + "/" + folder + ".txt", folder);
  window->ftpGEDI("", kUser, kPassword, HostFor(FtpMode::Sftp), work.dir(), 0, 0);
  EXPECT_EQ(Shown(), std::vector<std::string>{"Outbound directory csrreports could not be found."});
  EXPECT_EQ(InboxNames(), (std::vector<std::string>{"277.txt", "997.txt", "remits.txt", "reports.txt"}));
  EXPECT_TRUE(FilesBelow(server.Root()).empty());
  EXPECT_EQ(window->gFileCount, 4);
}

TEST_F(MethodReports, aetnaFetchesTheWaitingReportsBeforeItSends) {
  FtpTestServer& server = Server(FtpMode::FtpsExplicit);
  Fresh();
  ServerFile(server.Root() + "/ae1.999", "ack");
  // A claim file of the same name waiting on the server from an earlier send.
  ServerFile(server.Root() + "/claims.837", "sent before");
  const std::string claim = work.write("claims.837", kClaimBytes);
  EXPECT_TRUE(window->ftpAETNA(claim, kUser, kPassword, HostFor(FtpMode::FtpsExplicit), work.dir(), 3));
  const int fetch = LogIndexOf("RETR ae1.999");
  const int send = LogIndexOf("STOR claims.837");
  ASSERT_NE(fetch, -1);
  ASSERT_NE(send, -1);
  EXPECT_LT(fetch, send);
  // The earlier claim file on the server was not fetched over the one about to be sent.
  EXPECT_NE(LogIndexOf("claims.837 was left on the server"), -1);
  EXPECT_EQ(WorkNames(), (std::vector<std::string>{"ae1.999", "claims.837"}));
  EXPECT_EQ(fixtures::ReadAll(work.file("claims.837")), kClaimBytes);
  EXPECT_EQ(fixtures::ReadAll(server.Root() + "/claims.837"), kClaimBytes);
  EXPECT_TRUE(catalogued.empty());
  EXPECT_EQ(window->gFileCount, 1);
  EXPECT_EQ(window->SRstatus, 1);
}

TEST_F(MethodReports, tmhpSendsUnderTheDatName) {
  FtpTestServer& server = Server(FtpMode::Ftp);
  const Partner& tmhp = *std::find_if(Partners().begin(), Partners().end(),
                                      [](const Partner& p) { return std::string(p.name) == "TMHP"; });
  struct {
    std::string file;
    std::string uploadedAs;
  } cases[] = {{"claims.837", "dropbox/claims.dat"}, {"600123.txt", "dropbox/600123.dat"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Fresh();
    LayOut(server, tmhp);
    const std::string claim = work.write(c.file, kClaimBytes);
    EXPECT_TRUE(window->ftpTMHP(claim, kUser, kPassword, HostFor(FtpMode::Ftp), work.dir(), 0));
    EXPECT_EQ(fixtures::ReadAll(server.Root() + "/" + c.uploadedAs), kClaimBytes);
    EXPECT_FALSE(fs::exists(server.Root() + "/" + c.file));
    EXPECT_EQ(WorkNames(), std::vector<std::string>{c.file});
    EXPECT_TRUE(catalogued.empty());
    EXPECT_EQ(window->SRstatus, 2);
  }

  // A rename the server refuses (a folder holds the new name) leaves the file not sent.
  Fresh();
  fs::create_directories(server.Root() + "/dropbox/claims.dat/taken");
  const std::string claim = work.write("claims.837", kClaimBytes);
  EXPECT_FALSE(window->ftpTMHP(claim, kUser, kPassword, HostFor(FtpMode::Ftp), work.dir(), 0));
  EXPECT_FALSE(window->gSent);
  EXPECT_EQ(Shown().size(), 1u);
}

}  // namespace
