// The transfer methods of the clearinghouses whose servers are reached mostly over SFTP
// (NAVICURE, CAREVU, WCMBP, WCEDI, REALMED, JOPARI, THIN, OFFICEALLY, ATA, MDONLINE) and of
// INGENIX, CLAIMSNET and P2PLINK, each against a real server on 127.0.0.1 in the method's
// protocol, laid out with the clearinghouse's folders: where the claim file lands, which
// reports are fetched, how they are handed to the report inbox and what becomes of their
// server copies, the folder tests and their messages, and the renaming and attachment rules.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "TransferFixture.h"
#include "transfer/ConnectionSetupWindow.h"
#include "transfer/ServerNames.h"

namespace {

namespace fs = std::filesystem;
using fixtures::FtpMode;
using fixtures::FtpTestServer;

// The three names stand for the clearinghouse in all tables: Serve hands one of them with its port
// to PointAt, and the expected captions spell the same names out. Changing a name here therefore
// means changing the captions in SendCases too.
constexpr const char* kSftpHost = "sftp.clearinghouse.test";
constexpr const char* kFtpsHost = "ftps.clearinghouse.test";
constexpr const char* kFtpHost = "ftp.clearinghouse.test";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The arguments every method takes.
struct Args {
  // An empty infile asks the method for a download run, a path for a send run. An empty ftpadd
  // makes the method look up its default server. The tests put the work folder into inpath, which
  // is where fetched reports arrive.
  std::string infile, user, passw, ftpadd, inpath;
};
using MethodCall = std::function<bool(TfrmFtp&, const Args&)>;

// Where a method connects: the server's mode and the host and port the method asks for. With
// serverValue the call gives no host and the method takes its default server from that
// registry value; without it the call names the host.
struct Where {
  FtpMode mode;
  const char* host;
  // The port the method is expected to ask for, which can differ from the customport in the same
  // row. Navicure(2022) is paired with port 22 here, so the case fails if the method starts to
  // follow the port it was given.
  int port;
  const char* serverValue = nullptr;
};

// A claim file's text: its own name, so that a landed file shows which claim it was.
std::string ClaimText(const std::string& name) { return "ISA*00*" + name + "~"; }

// The methods as the tables call them: the arguments every method takes come from Args, the
// method's own are given here.
MethodCall Navicure(int customport = 22) {
  return [=](TfrmFtp& f, const Args& a) {
    return f.ftpNavicure(a.infile, a.user, a.passw, a.ftpadd, "P", a.inpath, 0, 0, customport);
  };
}
MethodCall CareVu(const char* trntyp, int encryption = 0, int customport = 22) {
  // The capture copies the pointer in trntyp, not its text. Callers pass string literals, which
  // outlive the stored call; a pointer into a temporary string would dangle by the time a table
  // row runs. The same holds for the other builders that take const char*.
  return [=](TfrmFtp& f, const Args& a) {
    return f.ftpCareVu(a.infile, a.user, a.passw, a.ftpadd, trntyp, a.inpath, encryption, 0, customport);
  };
}
// With test 0 the tables expect the folders below PROD, with 1 those below TEST. A customport of 0
// goes with port 1026 in the rows, and any other value is expected to be used as it is, as in
// WCMBP(1, 2222).
MethodCall WCMBP(int test, int customport) {
  return [=](TfrmFtp& f, const Args& a) {
    return f.ftpWCMBP(a.infile, a.user, a.passw, a.ftpadd, a.inpath, test, 0, customport);
  };
}
MethodCall WCEDI(const char* trntyp, int customport = 22, const std::string& auxpath = "") {
  // auxpath is a std::string and is copied into the lambda, so a call built from a temporary path
  // stays usable. Left empty, as in the table rows, it names no attachments folder.
  return [=](TfrmFtp& f, const Args& a) {
    return f.ftpWCEDI(a.infile, a.user, a.passw, a.ftpadd, trntyp, a.inpath, auxpath, 0, 0, customport);
  };
}
// For sends, trntyp and prodTest together choose the folder: 837 with Production goes to
// CLAIMS/INPUT, 837 with Test to TEST/CLAIMS, and 270 to ELIG/INPUT. A subuser puts one more
// folder in front, so clerk/CLAIMS/INPUT becomes clerk/sub/CLAIMS/INPUT.
MethodCall RealMed(const char* trntyp, const char* subuser, const char* prodTest) {
  return [=](TfrmFtp& f, const Args& a) {
    return f.ftpRealMed(a.infile, a.user, a.passw, a.ftpadd, trntyp, a.inpath, subuser, prodTest, 0, 0);
  };
}
MethodCall Jopari() {
  return [](TfrmFtp& f, const Args& a) { return f.ftpJopari(a.infile, a.user, a.passw, a.ftpadd, a.inpath, 0); };
}
// The rows pair 3 with TLS from the first byte on port 990 and 2 with SSH on port 22.
MethodCall THIN(int encryption) {
  return [=](TfrmFtp& f, const Args& a) {
    return f.ftpTHIN(a.infile, a.user, a.passw, a.ftpadd, "P", a.inpath, encryption, 0);
  };
}
MethodCall OfficeAlly() {
  return [](TfrmFtp& f, const Args& a) {
    return f.ftpOfficeAlly(a.infile, a.user, a.passw, a.ftpadd, "", a.inpath, 2, 0);
  };
}
MethodCall ATA() {
  return [](TfrmFtp& f, const Args& a) { return f.ftpATA(a.infile, a.user, a.passw, a.ftpadd, a.inpath, 0); };
}
MethodCall MDOnline() {
  return [](TfrmFtp& f, const Args& a) { return f.ftpMDOnline(a.infile, a.user, a.passw, a.ftpadd, a.inpath, 0); };
}
MethodCall Ingenix(int encryption) {
  return [=](TfrmFtp& f, const Args& a) {
    return f.ftpIngenix(a.infile, a.user, a.passw, a.ftpadd, "P", a.inpath, encryption, 0);
  };
}
// Three connection types are exercised: 2 over SSH, 3 over explicit TLS and 4 over plain FTP with
// a default server of its own, kClaimsNetPgp.
MethodCall ClaimsNet(int encryption) {
  return [=](TfrmFtp& f, const Args& a) {
    return f.ftpCLAIMSNET(a.infile, a.user, a.passw, a.ftpadd, "", a.inpath, encryption, 0);
  };
}
// The encryption numbers do not mean the same in each method. P2P is expected to use SSH for 0 and
// plain FTP for 2, while 2 is SSH for THIN and ClaimsNet. Check a method's own rows before copying
// a number from another one.
MethodCall P2P(const char* ftpHome, int encryption) {
  return [=](TfrmFtp& f, const Args& a) {
    return f.ftpP2P(a.infile, a.user, a.passw, a.ftpadd, "", a.inpath, ftpHome, encryption, 0);
  };
}

// Names its host and has no serverValue, so calls made with it pass the host and leave the
// registry out of the case.
const Where kSftp22{FtpMode::Sftp, kSftpHost, 22};

// Gives each test one local server plus helpers that lay out its root, read it back and build the
// expected inbox entries. The window, work folder, recorded messages and catalogued list come from
// the base class. Serve has to run before any helper that touches server files, because they all
// go through the server pointer it fills.
class SftpMethodTest : public TransferWindowTest {
 protected:
  // Kept apart from the work folder, so that WorkNames shows fetched reports alone and a claim
  // file cannot be mistaken for one.
  fixtures::TempDir outgoing;  // where the claim files wait to be sent
  std::unique_ptr<FtpTestServer> server;

  // Starts the clearinghouse's server and points the method's host and port at it.
  Args Serve(const Where& where, const std::string& infile = "") {
    server = std::make_unique<FtpTestServer>(where.mode);
    PointAt(*server, where.host, where.port);
    Args a{infile, server->User(), server->Password(), where.host, work.dir()};
    if (where.serverValue) {
      // Writing the host to the registry and then clearing ftpadd forces the method through its
      // default server lookup. If it read another value, it would not find the host that PointAt
      // prepared.
      os::Registry().WriteString(kServersKey, where.serverValue, where.host);
      a.ftpadd.clear();
    }
    return a;
  }

  std::string Claim(const std::string& name) { return outgoing.write(name, ClaimText(name)); }

  // Folders and files on the server, as paths below its root.
  void Folders(const std::vector<std::string>& folders) const {
    // Missing parents are created as well, and every path becomes a folder, even one that ends in
    // a file name. Tests use that on purpose: "IN/X12_837P_5010_A1/abc.837" makes a folder that
    // blocks the upload of abc.837.
    for (const std::string& folder : folders) fs::create_directories(OnServer(folder));
  }
  void Lay(const std::vector<std::string>& files) const {
    // The parent folder is made on the way, so a case that lays a report need not list its folder.
    // The unnamed stream closes at the end of its statement, which puts the whole text on disk
    // before the method under test looks for it.
    for (const std::string& file : files) {
      fs::create_directories(fs::path(OnServer(file)).parent_path());
      std::ofstream(OnServer(file), std::ios::binary) << ReportText(file);
    }
  }
  // A report's text names its place on the server.
  static std::string ReportText(const std::string& file) { return "report at " + file; }
  std::string OnServer(const std::string& path) const { return server->Root() + "/" + path; }

  // Every file below the server's root, as sorted paths below it.
  std::vector<std::string> ServerFiles() const {
    // Folders are left out, so empty ones never disturb a comparison. The directory iterator
    // promises no order, hence the sort. It compares character by character: "837P/IN/abc.837"
    // comes before "Attachments/IN/Note b.pdf", which comes before "Attachments/Scan A.Zip".
    // Expected lists have to be written in that order.
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(server->Root()))
      if (e.is_regular_file()) files.push_back(fs::relative(e.path(), server->Root()).string());
    std::sort(files.begin(), files.end());
    return files;
  }

  // Empties the server's root for the next case of a table run on one server.
  void ClearServer() const {
    // Removes what lies in the root but not the root itself, so the running server keeps the
    // folder it serves and the next case can lay out its own.
    for (const auto& e : fs::directory_iterator(server->Root())) fs::remove_all(e.path());
  }

  // The messages shown since the last call.
  std::vector<std::string> NewMessages() {
    // Texts returns the messages of the whole test, and seen remembers how many were already
    // handed out. After two cases with one message each, seen is 2 and the next call returns what
    // starts at index 2. Tests that loop over cases need this to count messages per case.
    const std::vector<std::string> all = answers.Texts();
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
    seen = all.size();
    return fresh;
  }

  // Whether the visible log holds exactly this line.
  bool LogLine(const std::string& line) const {
    // Compares whole lines, unlike a search in Log(), so a message that merely contains the text
    // does not count.
    for (int i = 0; i < window->mmoStatus->Count(); ++i)
      if (window->mmoStatus->Line(i) == line) return true;
    return false;
  }

  // Reports from several server folders end up side by side in the work folder under their bare
  // names. The reports of one case therefore need different names: "out/ack/a.999" and
  // "out/Reports/a.999" would both become a.999.
  static std::string Name(const std::string& path) { return fs::path(path).filename().string(); }

  // The names of the reports fetched from these server paths, sorted as WorkNames are.
  static std::vector<std::string> Names(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const std::string& p : paths) names.push_back(Name(p));
    std::sort(names.begin(), names.end());
    return names;
  }

  // What the report inbox was handed for these fetched reports.
  std::vector<Catalogued> Reports(const std::vector<std::string>& paths, bool encrypted) const {
    // Built from the sorted names and one common folder, so the entries are already in the order
    // that CataloguedSorted gives. The two can be compared directly without a further sort.
    std::vector<Catalogued> expected;
    for (const std::string& name : Names(paths)) expected.push_back({work.file(name), false, encrypted, ""});
    return expected;
  }
  std::vector<Catalogued> CataloguedSorted() const {
    // Works on a copy and leaves the recorded list as it is. Sorting takes the order in which the
    // server lists its files out of the comparison.
    std::vector<Catalogued> sorted = catalogued;
    std::sort(sorted.begin(), sorted.end(), [](const Catalogued& a, const Catalogued& b) { return a.file < b.file; });
    return sorted;
  }

  // Ticks "Do not download Reports." for the rest of the test.
  void TickNoDownload() {
    // The box is reached through the global frmFTPSetup, so the window has to exist and be
    // assigned there before the method runs. The fixture owns it, and TearDown takes the global
    // back.
    setup = std::make_unique<TfrmFTPSetup>();
    frmFTPSetup = setup.get();
    setup->cbNoDownload->setChecked(true);
  }
  // The global pointer is cleared before the base class tears down and before the fixture's
  // members are destroyed. Otherwise frmFTPSetup would point at a deleted window when the next
  // test starts.
  void TearDown() override {
    frmFTPSetup = nullptr;
    TransferWindowTest::TearDown();
  }

 private:
  std::unique_ptr<TfrmFTPSetup> setup;
  // Count of messages NewMessages has already returned. It starts at 0 for each test, since
  // GoogleTest builds a new fixture object every time.
  std::size_t seen = 0;
};

// --- A send run of each method --------------------------------------------------------------

struct SendCase {
  const char* name;
  Where where;
  std::vector<std::string> folders;  // the clearinghouse's folders on the server
  MethodCall call;
  std::string landed;         // where the claim file lands, below the server's root
  bool catalogued;            // the sent file is handed to the report inbox (under the landed name)
  std::string caption;        // the window's caption
  std::string waiting = "";   // a report waiting on the server; empty: none
  bool alsoReceives = false;  // the send run fetches the waiting report too
};
// GoogleTest calls this to show the parameter in its output. Without it the struct would be
// printed as raw bytes, which say nothing about which case failed.
void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }

// Fits the methods whose caption carries the port. Others, such as ClaimsNet over SSH, show the
// host alone, so their rows spell the caption out.
constexpr const char* kSshCaption = "FTP Transmit.SSH  sftp.clearinghouse.test:22";

// Each row lists more folders than the right one where a method has to choose, so a claim in the
// wrong place shows up in ServerFiles. The list is built on the first call and lives until the
// program ends, which keeps the returned reference valid. Designated initialisers must follow the
// order of the fields in SendCase; fields left out take their defaults, so a row without waiting
// has no report on the server.
const std::vector<SendCase>& SendCases() {
  static const std::vector<SendCase> cases = {
      {.name = "NavicureOnItsDefaultServerOnPort22WhateverThePortGiven",
       .where = {FtpMode::Sftp, kSftpHost, 22, servers::kNavicure},
       .folders = {"IN"},
       .call = Navicure(2022),
       .landed = "IN/abc.837",
       .catalogued = true,
       .caption = kSshCaption,
       .waiting = "out/Reports/r1.999"},
      {.name = "CareVuProfessionalOnTheReceiversPort",
       .where = {FtpMode::Sftp, kSftpHost, 2022},
       .folders = {"IN/X12_837P_5010_A1", "IN/X12_837I_5010_A2"},
       .call = CareVu("p", 0, 2022),
       .landed = "IN/X12_837P_5010_A1/abc.837",
       .catalogued = true,
       .caption = "FTP Transmit.SSH  sftp.clearinghouse.test:2022",
       .waiting = "out/Reports/r1.999"},
      {.name = "CareVuOnItsDefaultServerOnPort22",
       .where = {FtpMode::Sftp, kSftpHost, 22, servers::kCareVu},
       .folders = {"IN/X12_837P_5010_A1"},
       .call = CareVu("P", 0, 2022),
       .landed = "IN/X12_837P_5010_A1/abc.837",
       .catalogued = true,
       .caption = kSshCaption},
      {.name = "CareVuPgpOnItsPgpServerOnTheReceiversPort",
       .where = {FtpMode::Sftp, kSftpHost, 2022, servers::kCareVuPgp},
       .folders = {"IN/X12_837P_5010_A1"},
       .call = CareVu("P", 4, 2022),
       .landed = "IN/X12_837P_5010_A1/abc.837",
       .catalogued = true,
       // No caption of its own for this connection type.
       .caption = "frmFtp"},
      {.name = "WCMBPInProductionAsADatFileOnPort1026",
       .where = {FtpMode::Sftp, kSftpHost, 1026, servers::kWCMBP},
       .folders = {"PROD/Inbound", "TEST/Inbound"},
       .call = WCMBP(0, 0),
       .landed = "PROD/Inbound/abc.dat",
       .catalogued = true,
       .caption = "FTP Transmit.SSH  sftp.clearinghouse.test:1026",
       .waiting = "PROD/Outbound/Ack/a.999"},
      {.name = "WCMBPInTestOnTheReceiversPort",
       .where = {FtpMode::Sftp, kSftpHost, 2222},
       .folders = {"PROD/Inbound", "TEST/Inbound"},
       .call = WCMBP(1, 2222),
       .landed = "TEST/Inbound/abc.dat",
       .catalogued = true,
       .caption = "FTP Transmit.SSH  sftp.clearinghouse.test:2222"},
      {.name = "WCEDIProfessionalOnItsDefaultServer",
       .where = {FtpMode::Sftp, kSftpHost, 2200, servers::kWCEDI},
       .folders = {"837P/IN", "837I/IN"},
       .call = WCEDI("P", 2200),
       .landed = "837P/IN/abc.837",
       .catalogued = true,
       // The caption names port 22 whatever port the connection takes.
       .caption = kSshCaption,
       .waiting = "837P/Out/p.999"},
      {.name = "WCEDIInstitutional",
       .where = kSftp22,
       .folders = {"837P/IN", "837I/IN"},
       .call = WCEDI("i"),
       .landed = "837I/IN/abc.837",
       .catalogued = true,
       .caption = kSshCaption},
      {.name = "RealMedProductionClaimsOfASubuser",
       .where = {FtpMode::Sftp, kSftpHost, 22, servers::kRealMed},
       .folders = {"clerk/sub/CLAIMS/INPUT", "clerk/sub/TEST/CLAIMS", "clerk/CLAIMS/INPUT"},
       .call = RealMed("837", "sub", "Production"),
       .landed = "clerk/sub/CLAIMS/INPUT/abc.837",
       .catalogued = true,
       .caption = kSshCaption,
       .waiting = "clerk/sub/ERA/835s/e.835"},
      {.name = "RealMedTestClaims",
       .where = kSftp22,
       .folders = {"clerk/sub/CLAIMS/INPUT", "clerk/sub/TEST/CLAIMS"},
       .call = RealMed("837", "sub", "Test"),
       .landed = "clerk/sub/TEST/CLAIMS/abc.837",
       .catalogued = true,
       .caption = kSshCaption},
      {.name = "RealMedEligibilityWithoutSubuser",
       .where = kSftp22,
       .folders = {"clerk/CLAIMS/INPUT", "clerk/ELIG/INPUT"},
       .call = RealMed("270", "", "Production"),
       .landed = "clerk/ELIG/INPUT/abc.837",
       .catalogued = true,
       .caption = kSshCaption},
      {.name = "JopariOnItsProductionServer",
       .where = {FtpMode::Sftp, kSftpHost, 22, servers::kJopariProduction},
       .folders = {"upload"},
       .call = Jopari(),
       .landed = "upload/abc.837",
       .catalogued = false,
       .caption = kSshCaption,
       .waiting = "download/r1.999",
       .alsoReceives = true},
      {.name = "THINOverTlsFromTheFirstByte",
       .where = {FtpMode::FtpsImplicit, kFtpsHost, 990},
       .folders = {"inbound"},
       .call = THIN(3),
       .landed = "inbound/abc.837",
       .catalogued = false,
       .caption = "FTP Transmit.SSL  ftps.clearinghouse.test:990",
       .waiting = "outbound/r1.999"},
      {.name = "THINOverSsh",
       .where = kSftp22,
       .folders = {"inbound"},
       .call = THIN(2),
       .landed = "inbound/abc.837",
       .catalogued = false,
       .caption = kSshCaption},
      {.name = "OfficeAlly",
       .where = kSftp22,
       .folders = {"inbound"},
       .call = OfficeAlly(),
       .landed = "inbound/abc.837",
       .catalogued = false,
       .caption = kSshCaption,
       .waiting = "outbound/r1.999"},
      {.name = "ATA",
       .where = kSftp22,
       .folders = {"inbound"},
       .call = ATA(),
       .landed = "inbound/abc.837",
       .catalogued = false,
       .caption = kSshCaption,
       .waiting = "outbound/r1.999",
       .alsoReceives = true},
      {.name = "MDOnline",
       .where = kSftp22,
       .folders = {"inbox"},
       .call = MDOnline(),
       .landed = "inbox/abc.837",
       .catalogued = false,
       .caption = kSshCaption,
       .waiting = "outbox/r1.999",
       .alsoReceives = true},
      {.name = "IngenixOverExplicitTlsOnItsDefaultServer",
       .where = {FtpMode::FtpsExplicit, kFtpsHost, 21, servers::kIngenix},
       .folders = {"inbound"},
       .call = Ingenix(3),
       .landed = "inbound/abc.837",
       .catalogued = false,
       .caption = "FTP Transmit.SSL  ftps.clearinghouse.test"},
      {.name = "ClaimsNetOverExplicitTlsIntoItsLoginFolder",
       .where = {FtpMode::FtpsExplicit, kFtpsHost, 21, servers::kClaimsNet},
       .folders = {"import"},
       .call = ClaimsNet(3),
       .landed = "import/abc.837",
       .catalogued = false,
       .caption = "FTP Transmit.SSL  ftps.clearinghouse.test"},
      {.name = "ClaimsNetOverSsh",
       .where = {FtpMode::Sftp, kSftpHost, 22, servers::kClaimsNet},
       .folders = {"import"},
       .call = ClaimsNet(2),
       .landed = "import/abc.837",
       .catalogued = false,
       .caption = "FTP Transmit.SSH  sftp.clearinghouse.test"},
      {.name = "ClaimsNetPgpOnItsPgpServer",
       .where = {FtpMode::Ftp, kFtpHost, 21, servers::kClaimsNetPgp},
       .folders = {"import"},
       .call = ClaimsNet(4),
       .landed = "import/abc.837",
       .catalogued = false,
       .caption = "FTP Transmit.PGP  ftp.clearinghouse.test"},
      {.name = "P2PInItsHomeFolderIntoTheInboundFolderAsListed",
       .where = kSftp22,
       .folders = {"p2p/INBOUND", "INBOUND"},
       .call = P2P("/p2p/", 0),
       .landed = "p2p/INBOUND/abc.837",
       .catalogued = false,
       .caption = "FTP Transmit.SSH  sftp.clearinghouse.test/p2p/",
       .waiting = "p2p/OUTBOUND/r1.999",
       .alsoReceives = true},
      {.name = "P2PWithAHomeFolderGivenWithoutItsClosingSlash",
       .where = kSftp22,
       .folders = {"p2p/INBOUND"},
       .call = P2P("/p2p", 0),
       .landed = "p2p/INBOUND/abc.837",
       .catalogued = false,
       .caption = "FTP Transmit.SSH  sftp.clearinghouse.test/p2p/"},
      {.name = "P2POverPlainFtpKeepsTheCaption",
       .where = {FtpMode::Ftp, kFtpHost, 21},
       .folders = {"Inbound"},
       .call = P2P("", 2),
       .landed = "Inbound/abc.837",
       .catalogued = false,
       .caption = "frmFtp"},
  };
  return cases;
}

// Every row runs as a test of its own with a new fixture, so no window state, server or folder is
// carried from one clearinghouse to the next.
class MethodSendRuns : public SftpMethodTest, public testing::WithParamInterface<SendCase> {};

// Sends abc.837 once and compares the full state afterwards: the files on the server, the outgoing
// and work folders, the inbox entries, the caption and the connection. Comparing whole lists
// instead of looking for one file also catches a claim that lands twice or a report that is
// fetched by mistake.
TEST_P(MethodSendRuns, theClaimFileLandsInTheClearinghousesInboundFolder) {
  const SendCase& c = GetParam();
  const Args a = Serve(c.where, Claim("abc.837"));
  Folders(c.folders);
  if (!c.waiting.empty()) Lay({c.waiting});

  EXPECT_TRUE(c.call(*window, a));
  EXPECT_TRUE(window->gSent);
  // A method that also receives takes the waiting report off the server, so the report is expected
  // there for the others alone. Navicure should leave {"IN/abc.837", "out/Reports/r1.999"}, Jopari
  // just {"upload/abc.837"}.
  std::vector<std::string> expected = {c.landed};
  if (!c.waiting.empty() && !c.alsoReceives) expected.push_back(c.waiting);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ServerFiles(), expected) << Log();
  EXPECT_EQ(fixtures::ReadAll(OnServer(c.landed)), ClaimText("abc.837"));
  // The sent file stays in the outgoing folder, under the name it was sent by.
  const std::string sent = outgoing.file(Name(c.landed));
  EXPECT_EQ(fixtures::ReadAll(sent), ClaimText("abc.837"));
  // A sent claim is expected with the encrypted flag false, in contrast to the fetched reports in
  // DownloadCases, which are catalogued with true.
  std::vector<Catalogued> sentFiles;
  if (c.catalogued) sentFiles.push_back({sent, false, false, ""});
  if (c.alsoReceives) {
    // A download follows the upload; its reports wait in the work folder uncatalogued.
    EXPECT_EQ(WorkNames(), Names({c.waiting}));
    EXPECT_EQ(fixtures::ReadAll(work.file(Name(c.waiting))), ReportText(c.waiting));
    EXPECT_TRUE(window->gReceived);
    // The count covers fetched reports and leaves out the claim file that went up, so one upload
    // and one download give 1.
    EXPECT_EQ(window->gFileCount, 1);
    EXPECT_EQ(window->SRstatus, 2);
  } else {
    EXPECT_TRUE(WorkNames().empty());
    EXPECT_FALSE(window->gReceived);
    EXPECT_EQ(window->gFileCount, 0);
  }
  // Equality with the one sent file, or with an empty list, also shows that a report fetched after
  // the upload was not handed over.
  EXPECT_EQ(catalogued, sentFiles);
  EXPECT_EQ(window->windowTitle().toStdString(), c.caption);
  // The text after << is evaluated when the check fails, which means the list has at least one
  // message. That is why front() may be called here without a check for an empty list; the same
  // pattern recurs below.
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();
  // The method has to close its connection itself before it returns.
  EXPECT_EQ(window->ftpConn.State(), net::kStateDisconnected);
}

// The name field becomes part of the test's name. GoogleTest accepts letters, digits and
// underscores there and requires each name to be unique within the suite, so a new row must keep
// to that.
INSTANTIATE_TEST_SUITE_P(Methods, MethodSendRuns, testing::ValuesIn(SendCases()),
                         [](const testing::TestParamInfo<SendCase>& info) { return std::string(info.param.name); });

// --- A download run of each method ----------------------------------------------------------

struct DownloadCase {
  const char* name;
  Where where;
  MethodCall call;
  std::vector<std::string> fetched;  // reports on the server that are fetched
  std::vector<std::string> staying;  // files on the server that are not fetched
  bool kept = false;                 // the server copies of the fetched reports stay
  bool catalogued = false;           // handed to the report inbox, with encrypted
  bool encrypted = false;
};
void PrintTo(const DownloadCase& c, std::ostream* os) { *os << c.name; }

// The staying files sit where a careless walk would pick them up: beside the report folders, in a
// folder of another mode or user, or in a folder meant for claims. Some names contain spaces, as
// in "Weekly Reports" and "e 1.835", so the paths must reach the server unbroken. Rows with an
// empty fetched list belong to methods that send but fetch nothing.
const std::vector<DownloadCase>& DownloadCases() {
  static const std::vector<DownloadCase> cases = {
      {.name = "NavicureWalksTheReportFoldersAsListed",
       .where = {FtpMode::Sftp, kSftpHost, 22, servers::kNavicure},
       .call = Navicure(),
       // The case-sensitive server holds "Reports"; a file beside the folders, a folder whose
       // name begins with a dot and a folder inside a report folder hold no reports.
       .fetched = {"out/Reports/r1.txt", "out/ack/a.999", "out/ack/b.277"},
       .staying = {"out/stray.txt", "out/.cache/c.999", "out/ack/archive/old.999", "IN/old.837"},
       .catalogued = true,
       .encrypted = true},
      {.name = "CareVuWalksTheReportFoldersAsListed",
       .where = {FtpMode::Sftp, kSftpHost, 22, servers::kCareVu},
       .call = CareVu("", 0, 2022),
       .fetched = {"out/Weekly Reports/r1.txt", "out/Eras/e.835"},
       .staying = {"out/stray.txt"},
       .catalogued = true,
       .encrypted = true},
      {.name = "WCMBPFetchesAcksAndDataOfItsMode",
       .where = {FtpMode::Sftp, kSftpHost, 1026},
       .call = WCMBP(1, 0),
       .fetched = {"TEST/Outbound/Ack/a.999", "TEST/Outbound/Data/d.835"},
       .staying = {"PROD/Outbound/Ack/p.999"},
       .catalogued = true,
       .encrypted = true},
      {.name = "WCEDIFetchesBothClaimTypesReports",
       .where = {FtpMode::Sftp, kSftpHost, 22, servers::kWCEDI},
       .call = WCEDI(""),
       .fetched = {"837P/Out/p.999", "837I/Out/i.277"},
       .staying = {"837P/IN/abc.837"},
       .catalogued = true,
       .encrypted = true},
      {.name = "RealMedWalksTheEraFoldersPastAFileAndOutput",
       .where = {FtpMode::Sftp, kSftpHost, 22, servers::kRealMed},
       .call = RealMed("", "sub", "Production"),
       .fetched = {"clerk/sub/ERA/835s/e 1.835", "clerk/sub/ERA/Weekly/w.835"},
       .staying = {"clerk/sub/ERA/a readme.txt", "clerk/sub/ERA/Output/o.835", "clerk/ERA/835s/other.835"},
       .catalogued = true,
       .encrypted = true},
      {.name = "JopariLeavesItsReportsUncatalogued",
       .where = {FtpMode::Sftp, kSftpHost, 22, servers::kJopariProduction},
       .call = Jopari(),
       .fetched = {"download/r1.999", "download/r2.835"},
       .staying = {"upload/old.837"}},
      {.name = "THINKeepsTheServerCopies",
       .where = {FtpMode::FtpsImplicit, kFtpsHost, 990},
       .call = THIN(3),
       .fetched = {"outbound/r1.999"},
       .staying = {"inbound/old.837"},
       .kept = true},
      {.name = "OfficeAllyCataloguesAsEncrypted",
       .where = kSftp22,
       .call = OfficeAlly(),
       .fetched = {"outbound/r1.999", "outbound/r2.835"},
       .staying = {},
       .catalogued = true,
       .encrypted = true},
      {.name = "ATALeavesItsReportsUncatalogued", .where = kSftp22, .call = ATA(), .fetched = {"outbound/r1.999"}, .staying = {}},
      {.name = "MDOnlineFetchesOutboxAndEras",
       .where = kSftp22,
       .call = MDOnline(),
       .fetched = {"outbox/a.999", "outboxeras/e.835"},
       .staying = {}},
      {.name = "P2PFetchesItsOutboundFolderAsListed",
       .where = kSftp22,
       .call = P2P("", 0),
       .fetched = {"Outbound/r1.999"},
       .staying = {}},
      {.name = "IngenixOnlySends",
       .where = {FtpMode::FtpsExplicit, kFtpsHost, 21, servers::kIngenix},
       .call = Ingenix(3),
       .fetched = {},
       .staying = {"outbound/r1.999", "inbound/r2.999"}},
      {.name = "ClaimsNetHasNoReportsToFetch",
       .where = {FtpMode::FtpsExplicit, kFtpsHost, 21, servers::kClaimsNet},
       .call = ClaimsNet(3),
       .fetched = {},
       .staying = {"outbound/r1.999", "import/r2.999"}},
  };
  return cases;
}

class MethodDownloadRuns : public SftpMethodTest, public testing::WithParamInterface<DownloadCase> {};

// A download run returns false even when it succeeds, because the result speaks for the claim
// file. Whether reports came in is read from gReceived and gFileCount instead.
TEST_P(MethodDownloadRuns, theWaitingReportsAreFetchedAndASecondRunFindsNothing) {
  const DownloadCase& c = GetParam();
  // No claim name is given, so infile stays empty and the method does a download run.
  const Args a = Serve(c.where);
  Lay(c.fetched);
  Lay(c.staying);

  EXPECT_FALSE(c.call(*window, a));
  EXPECT_FALSE(window->gSent);
  EXPECT_EQ(window->gReceived, !c.fetched.empty());
  EXPECT_EQ(window->gFileCount, static_cast<int>(c.fetched.size()));
  EXPECT_EQ(WorkNames(), Names(c.fetched)) << Log();
  for (const std::string& report : c.fetched) {
    EXPECT_EQ(fixtures::ReadAll(work.file(Name(report))), ReportText(report));
    // A fetched report disappears from the server unless the row says kept, as it does for THIN.
    // The comparison checks both directions with one line.
    EXPECT_EQ(fs::exists(OnServer(report)), c.kept) << report;
  }
  for (const std::string& file : c.staying) EXPECT_TRUE(fs::exists(OnServer(file))) << file;
  // Empty for methods that leave their reports uncatalogued. The same list is compared again after
  // the second run; as catalogued is not cleared in between, a report handed over twice would show
  // as an extra entry.
  const std::vector<Catalogued> handed = c.catalogued ? Reports(c.fetched, c.encrypted) : std::vector<Catalogued>{};
  EXPECT_EQ(CataloguedSorted(), handed);
  EXPECT_TRUE(answers.Texts().empty()) << answers.Texts().front();

  // The next download finds nothing new: the reports were taken from the server, or the ones
  // kept there already wait in the work folder.
  EXPECT_FALSE(c.call(*window, a));
  EXPECT_FALSE(window->gReceived);
  // Falls back to 0, so the count belongs to one run and does not add up over several. For THIN
  // this also shows that a report still on the server is not counted again once it waits in the
  // work folder.
  EXPECT_EQ(window->gFileCount, 0);
  EXPECT_EQ(WorkNames(), Names(c.fetched));
  EXPECT_EQ(CataloguedSorted(), handed);
  EXPECT_TRUE(answers.Texts().empty());
}

INSTANTIATE_TEST_SUITE_P(Methods, MethodDownloadRuns, testing::ValuesIn(DownloadCases()),
                         [](const testing::TestParamInfo<DownloadCase>& info) { return std::string(info.param.name); });

// --- Missing folders ------------------------------------------------------------------------

struct MissingCase {
  const char* name;
  Where where;
  std::vector<std::string> folders;  // the clearinghouse's folders the server has
  std::vector<std::string> fetched;  // reports in the folders that are there: fetched all the same
  bool send;                         // a send run of abc.837, else a download run
  MethodCall call;
  std::string message;  // the one message shown (a part of it); empty: none
};
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

// Shared by several methods, and also used by P2P and ClaimsNet, whose own folder names differ in
// case or wording. Rows with another text carry it themselves.
constexpr const char* kNoInbound = "The inbound directory could not be found on the server.";
constexpr const char* kNoOutbound = "Outbound directory could not be found.";

// Rows are positional: folders, then fetched, then send. The first list creates empty folders, the
// second lays reports that must still arrive. "JopariWithoutUpload" has {} and
// {"download/r1.999"}, so the send fails on the missing upload folder while the report is fetched.
// Two rows expect no message at all: MDOnline without its eras folder and P2P without its outbound
// folder.
const std::vector<MissingCase>& MissingCases() {
  static const std::vector<MissingCase> cases = {
      {"JopariWithoutUpload", kSftp22, {}, {"download/r1.999"}, true, Jopari(),
       "The upload directory could not be found on the server."},
      {"JopariWithoutDownload", kSftp22, {"upload"}, {}, false, Jopari(), "Download directory could not be found."},
      {"THINWithoutInbound", kSftp22, {"outbound"}, {}, true, THIN(2), kNoInbound},
      {"THINWithoutOutbound", kSftp22, {"inbound"}, {}, false, THIN(2), kNoOutbound},
      {"OfficeAllyWithoutInbound", kSftp22, {"outbound"}, {}, true, OfficeAlly(), kNoInbound},
      {"OfficeAllyWithoutOutbound", kSftp22, {"inbound"}, {}, false, OfficeAlly(), kNoOutbound},
      {"ATAWithoutInbound", kSftp22, {}, {"outbound/r1.999"}, true, ATA(), kNoInbound},
      {"ATAWithoutOutbound", kSftp22, {"inbound"}, {}, false, ATA(), kNoOutbound},
      {"MDOnlineWithoutInbox", kSftp22, {}, {"outbox/r1.999", "outboxeras/e.835"}, true, MDOnline(),
       "The inbox directory could not be found on the server."},
      {"MDOnlineWithoutOutbox", kSftp22, {"inbox"}, {"outboxeras/e.835"}, false, MDOnline(),
       "Outbox directory could not be found."},
      {"MDOnlineWithoutEras", kSftp22, {"inbox"}, {"outbox/r1.999"}, false, MDOnline(), ""},
      {"ClaimsNetWithoutImport", {FtpMode::FtpsExplicit, kFtpsHost, 21}, {"outbound"}, {}, true, ClaimsNet(3),
       kNoInbound},
      {"P2PWithoutInbound", kSftp22, {}, {"OUTBOUND/r1.999"}, true, P2P("", 0), kNoInbound},
      {"P2PWithoutOutbound", kSftp22, {"inbound"}, {}, false, P2P("", 0), ""},
      {"NavicureWithoutOut", kSftp22, {"IN"}, {}, false, Navicure(), "Could not list /out/"},
      {"WCMBPWithoutAcks", {FtpMode::Sftp, kSftpHost, 1026}, {}, {"PROD/Outbound/Data/d.835"}, false, WCMBP(0, 0),
       "Could not list /PROD/Outbound/Ack"},
      {"WCEDIWithoutProfessionalReports", kSftp22, {}, {"837I/Out/i.277"}, false, WCEDI(""),
       "Could not list /837P/Out/"},
      {"RealMedWithoutEra", kSftp22, {"clerk/CLAIMS/INPUT"}, {}, false, RealMed("837", "", "Production"),
       "Could not list /clerk/ERA"},
  };
  return cases;
}

class MethodMissingFolders : public SftpMethodTest, public testing::WithParamInterface<MissingCase> {};

// Covers send and download runs with the same checks, since both return false here: the one
// because the claim had nowhere to go, the other because it sent nothing.
TEST_P(MethodMissingFolders, aMissingFolderIsNamedAndTheOthersAreStillFetched) {
  const MissingCase& c = GetParam();
  const Args a = Serve(c.where, c.send ? Claim("abc.837") : "");
  Folders(c.folders);
  Lay(c.fetched);

  EXPECT_FALSE(c.call(*window, a));
  EXPECT_FALSE(window->gSent);
  EXPECT_EQ(WorkNames(), Names(c.fetched)) << Log();
  EXPECT_EQ(window->gFileCount, static_cast<int>(c.fetched.size()));
  // Holds two results at once: no claim landed in any folder, and the reports that were fetched
  // are gone from the server. A row for a method that keeps its server copies could not list
  // fetched reports without changing this line.
  EXPECT_TRUE(ServerFiles().empty());
  const std::vector<std::string> shown = answers.Texts();
  if (c.message.empty()) {
    EXPECT_TRUE(shown.empty()) << shown.front();
  } else {
    // Stops the test when the count is wrong, because the next line reads shown[0] and would go
    // past the end of an empty list.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(Contains(shown[0], c.message)) << shown[0];
  }
  // Reports may be catalogued; a claim file that did not go up never is.
  for (const Catalogued& entry : catalogued) EXPECT_EQ(fs::path(entry.file).parent_path(), work.path());
}

INSTANTIATE_TEST_SUITE_P(Methods, MethodMissingFolders, testing::ValuesIn(MissingCases()),
                         [](const testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

// --- Claim files that did not go up ---------------------------------------------------------

TEST_F(SftpMethodTest, aClaimFileWhoseUploadFailsIsNotCatalogued) {
  // One server and one claim file serve all cases of the test. That works because a failed upload
  // must leave the claim file untouched, which the end of the loop checks each time.
  const Args a = Serve(kSftp22, Claim("abc.837"));
  struct Case {
    const char* name;
    std::vector<std::string> folders;  // a folder named as the claim file takes the upload's place
    MethodCall call;
  };
  // Two ways to make an upload fail. Navicure and WCEDI simply lack the folder. CareVu and RealMed
  // look for their folder first and stop with a message of their own if it is missing, so their
  // folder has to exist; a folder called abc.837 inside it then makes the upload itself fail.
  const Case cases[] = {
      {"Navicure without IN", {"out"}, Navicure()},
      {"CareVu", {"IN/X12_837P_5010_A1/abc.837"}, CareVu("P")},
      {"WCEDI without 837P/IN", {"837I/IN"}, WCEDI("P")},
      {"RealMed production", {"clerk/CLAIMS/INPUT/abc.837"}, RealMed("837", "", "Production")},
      {"RealMed test", {"clerk/TEST/CLAIMS/abc.837"}, RealMed("837", "", "Test")},
      {"RealMed eligibility", {"clerk/ELIG/INPUT/abc.837"}, RealMed("270", "", "Production")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearServer();
    Folders(c.folders);
    EXPECT_FALSE(c.call(*window, a));
    EXPECT_FALSE(window->gSent);
    EXPECT_TRUE(catalogued.empty());
    const std::vector<std::string> shown = NewMessages();
    ASSERT_EQ(shown.size(), 1u);
    // A missing folder, or a folder that holds the claim file's name, in the clerk's words.
    EXPECT_TRUE(Contains(shown[0], "so abc.837 could not be sent.") ||
                Contains(shown[0], "The server refused the file abc.837 in "))
        << shown[0];
    // The folder named abc.837 does not count here, as ServerFiles lists regular files and skips
    // folders.
    EXPECT_TRUE(ServerFiles().empty());
    EXPECT_EQ(fixtures::ReadAll(a.infile), ClaimText("abc.837"));
  }
}

// The folder check comes before the upload, so the other claim type's folder must not be used as a
// substitute.
TEST_F(SftpMethodTest, careVuWithoutTheClaimTypesFolderSendsNothing) {
  const Args a = Serve(kSftp22, Claim("abc.837"));
  struct Case {
    const char* trntyp;
    std::vector<std::string> folders;
    std::string message;  // empty: none
  };
  // The case with just "out" has no IN folder at all and still gets the institutional message, so
  // a missing parent is reported like a missing claim folder.
  const Case cases[] = {
      {"P", {"IN/X12_837I_5010_A2"}, "The inbound professional claims directory could not be found."},
      {"I", {"IN/X12_837P_5010_A1"}, "The inbound institutional directory could not be found."},
      {"I", {"out"}, "The inbound institutional directory could not be found."},
      // Neither professional nor institutional: nothing goes up, and nothing is said.
      {"X", {"IN/X12_837P_5010_A1", "IN/X12_837I_5010_A2"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.trntyp) + " with " + c.folders.front());
    ClearServer();
    Folders(c.folders);
    EXPECT_FALSE(CareVu(c.trntyp)(*window, a));
    EXPECT_FALSE(window->gSent);
    EXPECT_TRUE(ServerFiles().empty());
    EXPECT_TRUE(catalogued.empty());
    if (c.message.empty()) {
      EXPECT_TRUE(NewMessages().empty());
    } else {
      // Compares the complete list, so exactly one message with exactly this text is allowed,
      // where other tests accept a part of it.
      EXPECT_EQ(NewMessages(), std::vector<std::string>{c.message});
      EXPECT_EQ(window->SRstatus, 0);
    }
  }
}

TEST_F(SftpMethodTest, careVuSendsInstitutionalClaimsIntoTheFolderAsTheServerSpellsIt) {
  const Args a = Serve(kSftp22, Claim("abc.837"));
  for (const char* spelling : {"X12_837I_5010_A2", "x12_837I_5010_a2"}) {
    SCOPED_TRACE(spelling);
    ClearServer();
    // The expected list holds the entry of one run, so the entry of the previous spelling has to
    // go first. The claim file needs no new copy, because a sent file stays where it was.
    catalogued.clear();
    Folders({std::string("IN/") + spelling, "IN/X12_837P_5010_A1"});
    EXPECT_TRUE(CareVu("I")(*window, a));
    // The path uses the spelling the server has. On a case-sensitive server a method that insisted
    // on its own spelling would fail for "x12_837I_5010_a2".
    EXPECT_EQ(ServerFiles(), std::vector<std::string>{std::string("IN/") + spelling + "/abc.837"});
    EXPECT_EQ(catalogued, (std::vector<Catalogued>{{a.infile, false, false, ""}}));
  }
  EXPECT_TRUE(answers.Texts().empty());
}

// RealMed must not fall back to a neighbouring folder: a production claim stays unsent although
// TEST/CLAIMS exists, and a test claim although CLAIMS/INPUT exists. Missing claim folders are
// reported in a message box, a missing 270 folder in the log.
TEST_F(SftpMethodTest, realMedWithoutItsInputFolderSendsNothing) {
  const Args a = Serve(kSftp22, Claim("abc.837"));
  struct Case {
    const char* trntyp;
    const char* prodTest;
    std::vector<std::string> folders;
    bool box;  // a message box, else a log line
    std::string message;
  };
  const Case cases[] = {
      {"837", "Production", {"clerk/CLAIMS/OUTPUT", "clerk/TEST/CLAIMS"}, true,
       "The inbound claims directory could not be found."},
      {"837", "Test", {"clerk/CLAIMS/INPUT", "clerk/TEST/OTHER"}, true, "The inbound claims directory could not be found."},
      {"270", "Production", {"clerk/CLAIMS/INPUT", "clerk/ELIG/OUTPUT"}, false,
       "The inbound 270 directory could not be found."},
      {"270", "Production", {"clerk/CLAIMS/INPUT"}, false, "The inbound 270 directory could not be found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.trntyp) + " " + c.prodTest + " with " + c.folders.back());
    ClearServer();
    Folders(c.folders);
    EXPECT_FALSE(RealMed(c.trntyp, "", c.prodTest)(*window, a));
    EXPECT_FALSE(window->gSent);
    EXPECT_EQ(window->SRstatus, 0);
    EXPECT_TRUE(ServerFiles().empty());
    EXPECT_TRUE(catalogued.empty());
    EXPECT_EQ(NewMessages(), c.box ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    // Checks both directions: a text shown in a box must not appear as a log line of its own, and
    // one without a box must be in the log.
    EXPECT_EQ(LogLine(c.message), !c.box);
  }
}

TEST_F(SftpMethodTest, realMedNotesItsEraWalkInTheLog) {
  const Args a = Serve(kSftp22);
  Lay({"clerk/ERA/835s/e.835"});
  const MethodCall download = RealMed("", "", "Production");
  download(*window, a);
  EXPECT_EQ(WorkNames(), std::vector<std::string>{"e.835"});
  EXPECT_TRUE(LogLine("Downloading files."));
  EXPECT_TRUE(LogLine("Downloading /clerk/ERA/835s/e.835"));
  EXPECT_FALSE(LogLine("ERA Folder appears empty."));

  // Removes the folder inside ERA but leaves ERA itself. An empty ERA folder is worth a log line
  // and no message, unlike a missing one, which MissingCases expects to be reported as "Could not
  // list /clerk/ERA".
  fs::remove_all(OnServer("clerk/ERA/835s"));
  download(*window, a);
  EXPECT_TRUE(LogLine("Downloading files."));
  EXPECT_TRUE(LogLine("ERA Folder appears empty."));
  EXPECT_EQ(window->gFileCount, 0);
  EXPECT_TRUE(answers.Texts().empty());
}

// --- WCMBP's local rename ---------------------------------------------------------------------

TEST_F(SftpMethodTest, wcmbpSendsNothingWhenTheDatNameIsTakenLocally) {
  const Args a = Serve({FtpMode::Sftp, kSftpHost, 1026}, Claim("abc.837"));
  Folders({"PROD/Inbound"});
  // WCMBP sends abc.837 under the name abc.dat and renames the local file for that. With abc.dat
  // already there the rename would cost one of the two files, so the test checks the contents of
  // both afterwards.
  const std::string taken = outgoing.write("abc.dat", "an earlier file");

  EXPECT_FALSE(WCMBP(0, 0)(*window, a));
  EXPECT_FALSE(window->gSent);
  EXPECT_TRUE(ServerFiles().empty());
  EXPECT_EQ(fixtures::ReadAll(a.infile), ClaimText("abc.837"));
  EXPECT_EQ(fixtures::ReadAll(taken), "an earlier file");
  EXPECT_TRUE(catalogued.empty());
  EXPECT_TRUE(answers.Texts().empty());
  // The rename is noted in the hidden list, not in the visible log.
  ASSERT_GT(window->mmoOut->Count(), 0);
  EXPECT_EQ(window->mmoOut->Line(window->mmoOut->Count() - 1),
            "renamed outgoing file from " + a.infile + " to " + outgoing.file("abc.dat"));
  EXPECT_FALSE(Contains(Log(), "renamed outgoing file"));
}

// The upload is called in production mode while the server has just TEST/Inbound, so it fails
// after the local rename. The message therefore names abc.dat, yet the clerk must find the file as
// abc.837 again to be able to resend it.
TEST_F(SftpMethodTest, wcmbpGivesAClaimFileThatWasNotSentItsOldNameBack) {
  const Args a = Serve({FtpMode::Sftp, kSftpHost, 1026}, Claim("abc.837"));
  Folders({"TEST/Inbound"});

  EXPECT_FALSE(WCMBP(0, 0)(*window, a));
  EXPECT_FALSE(window->gSent);
  EXPECT_EQ(fixtures::ReadAll(a.infile), ClaimText("abc.837"));
  EXPECT_FALSE(fs::exists(outgoing.file("abc.dat")));
  EXPECT_TRUE(catalogued.empty());
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_TRUE(Contains(answers.Texts()[0], "so abc.dat could not be sent.")) << answers.Texts()[0];
}

// --- WCEDI's attachments ----------------------------------------------------------------------

TEST_F(SftpMethodTest, wcediSendsTheAttachmentsAfterTheClaimAndMovesThemAside) {
  const Args a = Serve(kSftp22, Claim("abc.837"));
  // Creating "Attachments/IN" also creates "Attachments", and both are needed: the zip file goes
  // into the outer folder, other attachments into the inner one.
  Folders({"837P/IN", "Attachments/IN"});
  fixtures::TempDir aux;
  // The mixed case in ".Zip" checks that the extension is recognised in any spelling, and the
  // spaces and capitals must survive on the server.
  aux.write("Scan A.Zip", "zip bytes");
  aux.write("Note b.pdf", "pdf bytes");
  // Occupies the place the sent attachment is moved to, so the move has to replace it. It also
  // lies in a subfolder of the attachments folder and must not be sent itself.
  aux.write("uploaded/Note b.pdf", "an earlier copy");

  // The attachments folder as the settings hold it, without a closing separator.
  EXPECT_TRUE(WCEDI("P", 22, aux.path().string())(*window, a));
  EXPECT_TRUE(window->gSent);
  EXPECT_EQ(ServerFiles(),
            (std::vector<std::string>{"837P/IN/abc.837", "Attachments/IN/Note b.pdf", "Attachments/Scan A.Zip"}));
  EXPECT_EQ(fixtures::ReadAll(OnServer("Attachments/Scan A.Zip")), "zip bytes");
  EXPECT_EQ(fixtures::ReadAll(OnServer("Attachments/IN/Note b.pdf")), "pdf bytes");
  EXPECT_FALSE(fs::exists(aux.file("Scan A.Zip")));
  EXPECT_FALSE(fs::exists(aux.file("Note b.pdf")));
  EXPECT_EQ(fixtures::ReadAll(aux.file("uploaded/Scan A.Zip")), "zip bytes");
  EXPECT_EQ(fixtures::ReadAll(aux.file("uploaded/Note b.pdf")), "pdf bytes");
  // Only the claim file is handed to the report inbox.
  EXPECT_EQ(catalogued, (std::vector<Catalogued>{{a.infile, false, false, ""}}));
  EXPECT_TRUE(answers.Texts().empty());
}

// "Attachments" exists without its IN folder, so the claim goes up and the pdf does not. The
// result follows the claim alone; the pdf stays in place and is not moved to uploaded, where it
// would look as if it had been sent.
TEST_F(SftpMethodTest, wcediAttachmentThatFailsStaysButTheClaimFileCountsAsSent) {
  const Args a = Serve(kSftp22, Claim("abc.837"));
  Folders({"837P/IN", "Attachments"});
  fixtures::TempDir aux;
  aux.write("b.pdf", "pdf bytes");

  EXPECT_TRUE(WCEDI("P", 22, aux.dir())(*window, a));
  EXPECT_TRUE(window->gSent);
  EXPECT_EQ(ServerFiles(), std::vector<std::string>{"837P/IN/abc.837"});
  EXPECT_EQ(catalogued, (std::vector<Catalogued>{{a.infile, false, false, ""}}));
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_TRUE(Contains(answers.Texts()[0], "so b.pdf could not be sent.")) << answers.Texts()[0];
  EXPECT_EQ(fixtures::ReadAll(aux.file("b.pdf")), "pdf bytes");
  EXPECT_FALSE(fs::exists(aux.file("uploaded/b.pdf")));
}

// --- "Do not download Reports." ----------------------------------------------------------------

TEST_F(SftpMethodTest, thinAndOfficeAllySendNothingWhileDoNotDownloadReportsIsTicked) {
  const Args a = Serve(kSftp22, Claim("abc.837"));
  Folders({"inbound"});
  Lay({"outbound/r1.999"});
  TickNoDownload();
  // Both pairs have the same type, because each builder returns a MethodCall and the name becomes
  // a const char*. The braced list could not be looped over if one of them held a bare lambda.
  for (const auto& [name, call] : {std::pair{"THIN", THIN(2)}, std::pair{"OfficeAlly", OfficeAlly()}}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(call(*window, a));
    EXPECT_FALSE(window->gSent);
    // The waiting report is still there and no claim joined it, so the tick holds back the upload
    // and the fetch alike.
    EXPECT_EQ(ServerFiles(), std::vector<std::string>{"outbound/r1.999"});
    EXPECT_TRUE(catalogued.empty());
    EXPECT_TRUE(NewMessages().empty());
  }
  // Their download runs do not ask for the tick.
  Args download = a;
  // Emptying infile on a copy turns the same arguments into a download run. The report is still
  // available because neither send run above took it.
  download.infile.clear();
  THIN(2)(*window, download);
  EXPECT_EQ(WorkNames(), std::vector<std::string>{"r1.999"});
}

TEST_F(SftpMethodTest, theTickStopsTheReportWalksButNotRealMedsDownload) {
  const Args a = Serve(kSftp22);
  Lay({"out/Reports/r.txt", "PROD/Outbound/Ack/a.999", "837P/Out/p.999", "clerk/ERA/835s/e.835"});
  TickNoDownload();
  // WCMBP is given port 22 explicitly. With 0 it would ask for port 1026, as in its table rows,
  // and miss the server all four methods share here.
  const std::pair<const char*, MethodCall> skipping[] = {
      {"Navicure", Navicure()}, {"CareVu", CareVu("")}, {"WCMBP", WCMBP(0, 22)}, {"WCEDI", WCEDI("")}};
  for (const auto& [name, call] : skipping) {
    SCOPED_TRACE(name);
    call(*window, a);
    EXPECT_FALSE(window->gReceived);
    EXPECT_TRUE(WorkNames().empty());
  }
  // Has to come last: the report it fetches stays in the work folder and would break the check for
  // an empty one in the loop above.
  RealMed("", "", "Production")(*window, a);
  EXPECT_EQ(WorkNames(), std::vector<std::string>{"e.835"});
  EXPECT_TRUE(answers.Texts().empty());
}

// --- ATA's progress lines --------------------------------------------------------------------

TEST_F(SftpMethodTest, ataNotesTheSendAroundTheUploadAtTheEndOfTheLog) {
  const Args a = Serve(kSftp22, Claim("abc.837"));
  // The outbound folder is there because ATA downloads after its upload; without it the run would
  // end with a message about the missing folder.
  Folders({"inbound", "outbound"});
  EXPECT_TRUE(ATA()(*window, a));
  const std::string log = Log();
  // The line joins the server folder and the full local path of the claim. The closing line break
  // makes sure nothing follows the path.
  const std::size_t sending = log.find("Sending file. /inbound/" + a.infile + "\n");
  const std::size_t put = log.find("put abc.837");
  const std::size_t finished = log.find("Sending file finished.");
  // These checks must come before the order is compared. A text that is not found gives npos, the
  // largest possible value, so a missing "put" line would otherwise pass as coming after sending.
  ASSERT_NE(sending, std::string::npos) << log;
  ASSERT_NE(put, std::string::npos) << log;
  ASSERT_NE(finished, std::string::npos) << log;
  EXPECT_LT(sending, put);
  EXPECT_LT(put, finished);
}

// --- Default servers --------------------------------------------------------------------------

TEST_F(SftpMethodTest, aDefaultServerThatIsNotConfiguredIsNamedAndNothingIsTried) {
  struct Case {
    const char* needed;      // the registry value the method reads
    const char* configured;  // another server value that is set; nullptr: none
    MethodCall call;         // called without a host
  };
  // Where a method has two server values, the one it should not use is set. CareVu with encryption
  // 4 must ask for kCareVuPgp and must not settle for a configured kCareVu, and the other way
  // round.
  const Case cases[] = {
      {servers::kNavicure, nullptr, Navicure()},
      {servers::kCareVu, servers::kCareVuPgp, CareVu("P")},
      {servers::kCareVuPgp, servers::kCareVu, CareVu("P", 4)},
      {servers::kWCMBP, nullptr, WCMBP(0, 0)},
      {servers::kWCEDI, nullptr, WCEDI("P")},
      {servers::kRealMed, nullptr, RealMed("837", "", "Production")},
      {servers::kJopariProduction, servers::kJopariTest, Jopari()},
      {servers::kIngenix, nullptr, Ingenix(3)},
      {servers::kClaimsNet, servers::kClaimsNetPgp, ClaimsNet(3)},
      {servers::kClaimsNetPgp, servers::kClaimsNet, ClaimsNet(4)},
  };
  const std::string claim = Claim("abc.837");
  for (const Case& c : cases) {
    // The empty string repeats each case as a download run, so both directions have to stop before
    // a connection is tried.
    for (const std::string& infile : {claim, std::string()}) {
      SCOPED_TRACE(std::string(c.needed) + (infile.empty() ? " download" : " send"));
      // Lives for one pass of the loop, so a server value set for one case cannot satisfy the
      // lookup of the next.
      ScopedRegistry registryOfThisCase;
      if (c.configured) os::Registry().WriteString(kServersKey, c.configured, kSftpHost);
      // What an earlier run left: the window shows it until it is shown again.
      window->AddLog("an earlier run");
      // Values a finished run could have left behind. The checks below would pass on a fresh
      // window even if the method returned too early to reset them; with these set, it has to
      // clear them itself.
      window->gSent = window->gReceived = true;
      window->gFileCount = 3;
      EXPECT_FALSE(c.call(*window, {infile, "clerk", "pw", "", work.dir()}));
      EXPECT_EQ(NewMessages(), std::vector<std::string>{"The server name \"" + std::string(c.needed) +
                                                        "\" is not set (registry key Software\\Quorvane\\Servers), "
                                                        "so nothing was transferred."});
      EXPECT_FALSE(window->gSent);
      EXPECT_FALSE(window->gReceived);
      EXPECT_EQ(window->gFileCount, 0);
      // The old log line and the plain caption show that the method gave up before it showed the
      // window for a new run.
      EXPECT_TRUE(LogLine("an earlier run"));
      EXPECT_EQ(window->windowTitle().toStdString(), "frmFtp");
      EXPECT_TRUE(catalogued.empty());
    }
  }
}

}  // namespace
