// Sending one claim file and downloading the reports from the Electronic Claims dialog: the
// receiver's partner code chooses the clearinghouse's transfer method, Connection Setup, the
// claim options and the receiver row give it its login, server, port, folders and options,
// and the clerk is told what came of it.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>

#include "DispatchFixture.h"
#include "platform/os/Strings.h"

namespace {

namespace fs = std::filesystem;
using dispatch::kFtpHost;
using dispatch::kFtpsHost;
using dispatch::kSftpHost;
using fixtures::Columns;
using fixtures::FtpMode;
using fixtures::FtpServerOptions;
using fixtures::FtpTestServer;
using Texts = std::vector<std::string>;

// The tests compare these texts whole and in order with what the dialog shows, so a changed word,
// blank or full stop in the dialog's message has to be changed here as well.
constexpr const char* kNotSent = "The file was not sent.";
constexpr const char* kNoReports = "No reports were downloaded.";
// This text and the next two all speak of a component that cannot be used, but they are told apart
// on purpose: a single download can show two of them in a row, for example kNotSetUp and then
// kNotSetUpProperly for REALMED.
constexpr const char* kNotSetUp = "The FTP component is not setup.";
constexpr const char* kDisabled = "FTP components are not setup. FTP is disabled";
constexpr const char* kNotSetUpProperly = "The FTP component is not setup properly.";

// There is no singular form: one fetched file is expected to read "1 Reports downloaded."
std::string Downloaded(int n) { return std::to_string(n) + " Reports downloaded."; }

// The port is quoted as the receiver holds it, not as a parsed number, so "0x10" or "1026x" has to
// come back in the message unchanged.
std::string PortMessage(const std::string& text) {
  return "The receiver's FTP port \"" + text +
         "\" is not a whole number from 0 to 65535, so nothing was transferred.";
}

std::string BaseName(const std::string& path) { return fs::path(path).filename().string(); }

// The messages shown since `from` of them had been shown.
Texts ShownSince(const ui::ScriptedAnswerer& answers, std::size_t from) {
  // The list is taken once so that begin and end belong to the same vector, even if Texts() builds
  // a new one at each call. With three messages and from = 1 the last two are returned; a from
  // beyond the end is cut back to the size and gives an empty list instead of an invalid iterator.
  const Texts all = answers.Texts();
  return Texts(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
}

// GoogleTest builds test names from this, and they may not hold blanks or punctuation, so each
// character that is not a letter or digit becomes an underscore. The cast to unsigned char is
// needed because std::isalnum is undefined for negative values, which a plain char can have.
std::string CaseName(std::string name) {
  std::replace_if(
      name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
  return name;
}

// --- One send run per partner code -----------------------------------------------------------

struct SendCase {
  const char* partner;
  FtpMode mode;
  int port;            // the port the clearinghouse's method must connect to
  const char* server;  // the registry value that names the host; nullptr: the FTP address names it
  // These are created before the send, so the upload finds its folder. Many rows list a second
  // folder next to the right one, such as TEST/Inbound beside PROD/Inbound, so that a wrong choice
  // of folder shows up as a claim missing from the place in landed.
  std::vector<std::string> folders;  // the clearinghouse's folders, below the server's root
  // The file name is part of the expectation: WCMBP and TMHP upload the claim with the extension
  // .dat, the other rows keep .837.
  const char* landed;                // where the claim file must arrive, below the root
  bool catalogued;                   // the sent file goes to the report inbox
  // The members from here on have defaults, so a plain row can end after catalogued. The
  // initializers go by position: a row that sets the connection type must also write the two
  // before it, as in "{}, 0, 1" for an empty receiver, claim type 0 and connection type 1.
  Columns receiver = {};
  int claimType = 0;       // 1: institutional
  int connectionType = 0;  // Connection Setup's connection type
  const char* transmissionMode = "Production";
};

// Test names must be unique within a suite, so whatever departs from the defaults is added to the
// partner code: the two ZIRMED rows become ZIRMED and ZIRMED_type1, the two REALMED rows REALMED
// and REALMED_test. The server and the receiver's columns do not enter the name, so two rows that
// differ in those alone would clash.
std::string NameOf(const SendCase& c) {
  std::string name = c.partner;
  if (c.claimType == 1) name += "_institutional";
  if (c.connectionType != 0) name += "_type" + std::to_string(c.connectionType);
  // One side is made a std::string so that the text is compared; two const char pointers would be
  // compared by address.
  if (std::string(c.transmissionMode) != "Production") name += "_test";
  return CaseName(name);
}

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of SendCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const SendCase& c, std::ostream* os) { *os << NameOf(c); }

class DispatchSendRuns : public DispatchTest, public testing::WithParamInterface<SendCase> {};

TEST_P(DispatchSendRuns, theClaimFileLandsInTheClearinghousesInboundFolder) {
  const SendCase& c = GetParam();
  // The server and the receiver are set up from the row first, then the claim type, connection
  // type and transmission mode are chosen on the forms. All of it has to be in place before
  // TransmitClaims, which takes no more than the path of the claim.
  FtpTestServer& server = Clearinghouse(c.partner, c.mode, c.port, c.server, c.folders, c.receiver);
  claims->rgClaimType->SetItemIndex(c.claimType);
  connection->rgEncryptionType->SetItemIndex(c.connectionType);
  claimOptions->cbxTransMode->setCurrentText(c.transmissionMode);
  const std::string claim = ClaimFile();

  EXPECT_TRUE(claims->TransmitClaims(claim));
  // A send that succeeds is silent: the clerk gets no message at all, in contrast to a failed one,
  // which ends with kNotSent.
  EXPECT_EQ(answers.Texts(), Texts{});
  // The content is compared and not just the file's presence, so a cut-off upload would be
  // noticed. The text inside names 600123456.837 even in the rows that arrive as .dat, because the
  // upload changes the name and not the content.
  EXPECT_EQ(fixtures::ReadAll(server.Root() + "/" + c.landed), "ISA*00*600123456.837~");
  // The file handed to the inbox is the local file under the name it went up with.
  const std::vector<Catalogued> sent{{outgoing.file(BaseName(c.landed)), false, false, ""}};
  // For WCMBP the expected path is therefore 600123456.dat in the outgoing folder, although the
  // send was started with the .837 file. Rows with catalogued false check the opposite, that the
  // inbox is handed nothing.
  EXPECT_EQ(catalogued, c.catalogued ? sent : std::vector<Catalogued>{});
  EXPECT_EQ(counter.runs, 1);
}

// The host is the FTP address, or (address empty) the server the registry names: the code's
// default server or, for codes without one, the method's own.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    EveryUploadCode, DispatchSendRuns,
    testing::Values(
        SendCase{"AVAILITY", FtpMode::Sftp, 22, servers::kAvailityProduction, {"SendFiles", "ReceiveFiles"},
                 "SendFiles/600123456.837", true},
        // OFFICEALLY is always called with connection type 2 (SFTP), whatever is chosen.
        SendCase{"OFFICEALLY", FtpMode::Sftp, 22, servers::kOfficeAlly, {"inbound", "outbound"},
                 "inbound/600123456.837", false, {}, 0, 1},
        SendCase{"JOPARI", FtpMode::Sftp, 22, servers::kJopariProduction, {"upload", "download"},
                 "upload/600123456.837", false},
        // Not ClaimMD's own transfer server: port 9922.
        SendCase{"CLAIMMD", FtpMode::Sftp, 9922, servers::kClaimMD, {"SendFiles", "ReceiveFiles"},
                 "SendFiles/600123456.837", true},
        SendCase{"IPLEXUS", FtpMode::Sftp, 22, servers::kIPlexus, {"SecureFTP/Incoming", "SecureFTP/Outgoing"},
                 "SecureFTP/Incoming/600123456.837", true},
        SendCase{"CAPARIO", FtpMode::Sftp, 22, nullptr, {"claims", "reports"}, "claims/600123456.837", true},
        SendCase{"WCEDI", FtpMode::Sftp, 22, servers::kWCEDI, {"837P/IN", "837I/IN"},
                 "837I/IN/600123456.837", true, {}, 1},
        SendCase{"PRACTICEINSIGHT", FtpMode::Sftp, 9999, servers::kPracticeInsight, {"batches", "responses"},
                 "batches/600123456.837", true},
        SendCase{"ZIRMED", FtpMode::Sftp, 22, nullptr, {"Upload", "Download"}, "Upload/600123456.837", true},
        SendCase{"ZIRMED", FtpMode::FtpsImplicit, 990, nullptr, {"Upload", "Download"},
                 "Upload/600123456.837", true, {}, 0, 1},
        SendCase{"MDONLINE", FtpMode::Sftp, 22, servers::kMDOnline, {"inbox", "outbox"},
                 "inbox/600123456.837", false},
        // The clearinghouse's own server (no FTP address) listens on 22.
        SendCase{"CAREVU", FtpMode::Sftp, 22, servers::kCareVu, {"IN/X12_837P_5010_A1", "IN/X12_837I_5010_A2"},
                 "IN/X12_837P_5010_A1/600123456.837", true},
        SendCase{"CAREVU", FtpMode::Sftp, 22, nullptr, {"IN/X12_837P_5010_A1", "IN/X12_837I_5010_A2"},
                 "IN/X12_837I_5010_A2/600123456.837", true, {{"FTPPort", "22"}}, 1},
        SendCase{"WCMBP", FtpMode::Sftp, 1026, servers::kWCMBP, {"PROD/Inbound", "TEST/Inbound"},
                 "PROD/Inbound/600123456.dat", true, {{"FTPPort", ""}, {"Transmission Mode", "Production"}}},
        SendCase{"NAVICURE", FtpMode::Sftp, 22, servers::kNavicure, {"IN", "out"}, "IN/600123456.837", true},
        SendCase{"REALMED", FtpMode::Sftp, 22, nullptr, {"clerk/north/CLAIMS/INPUT", "clerk/north/TEST/CLAIMS"},
                 "clerk/north/CLAIMS/INPUT/600123456.837", true, {{"Extra 2", "north"}}},
        SendCase{"REALMED", FtpMode::Sftp, 22, servers::kRealMed, {"clerk/CLAIMS/INPUT", "clerk/TEST/CLAIMS"},
                 "clerk/TEST/CLAIMS/600123456.837", true, {}, 0, 0, "Test"},
        SendCase{"INGENIX", FtpMode::FtpsExplicit, 21, servers::kIngenix, {"inbound"},
                 "inbound/600123456.837", false},
        SendCase{"TMHP", FtpMode::Ftp, 21, servers::kTmhpProduction, {"dropbox", "download/batch"},
                 "dropbox/600123456.dat", false},
        SendCase{"ATA", FtpMode::Sftp, 22, servers::kAta, {"inbound", "outbound"}, "inbound/600123456.837", false},
        SendCase{"ENS", FtpMode::FtpsImplicit, 990, servers::kEns, {"IN", "OUT"}, "IN/600123456.837", false},
        SendCase{"GATEWAYEDI", FtpMode::Sftp, 22, nullptr, {"claims", "csrreports"},
                 "claims/600123456.837", false},
        SendCase{"P2PLINK", FtpMode::Sftp, 22, servers::kP2PProduction, {"p2p/Inbound", "p2p/OUTBOUND"},
                 "p2p/Inbound/600123456.837", false, {{"FilePath", "/p2p/"}}}),
    [](const testing::TestParamInfo<SendCase>& info) { return NameOf(info.param); });
// clang-format on

// --- One download run per partner code -------------------------------------------------------

struct ReceiveCase {
  const char* partner;
  FtpMode mode;
  int port;
  const char* server;                // nullptr: the FTP address names the host
  std::vector<std::string> folders;  // empty folders of the layout, below the root
  // The names must differ within a row even when the folders do, because all reports arrive side
  // by side in one work folder. That is why CLAIMMD's two files are a.835 and extra/b.835.
  std::vector<std::string> reports;  // the waiting reports, below the root
  Columns receiver = {};
};

void PrintTo(const ReceiveCase& c, std::ostream* os) { *os << c.partner; }

class DispatchReceiveRuns : public DispatchTest, public testing::WithParamInterface<ReceiveCase> {};

// Two downloads run in a row against the same server. The first must bring each waiting report and
// count them in one message; the second must connect again, find nothing new and leave the work
// folder as it was.
TEST_P(DispatchReceiveRuns, theReportsArriveInTheWorkFolderAndASecondDownloadFindsNone) {
  const ReceiveCase& c = GetParam();
  FtpTestServer& server = Clearinghouse(c.partner, c.mode, c.port, c.server, c.folders, c.receiver);
  std::vector<std::string> names;
  for (const std::string& report : c.reports) {
    // The content carries the report's full path below the root, so the later comparison also
    // shows which folder a file was fetched from.
    ServerFile(server.Root() + "/" + report, "report " + report);
    names.push_back(BaseName(report));
  }
  // WorkNames() is compared element by element, so the expected names have to be in sorted order
  // whatever order the row lists them in.
  std::sort(names.begin(), names.end());

  claims->ReceiveOnly();
  const int count = static_cast<int>(c.reports.size());
  // A row with two reports expects "2 Reports downloaded."; CLAIMSNET, whose list is empty,
  // expects kNoReports although its method did run, which the counter below confirms.
  EXPECT_EQ(answers.Texts(), Texts{count > 0 ? Downloaded(count) : kNoReports});
  EXPECT_EQ(WorkNames(), names);
  for (const std::string& report : c.reports)
    EXPECT_EQ(fixtures::ReadAll(work.file(BaseName(report))), "report " + report);
  EXPECT_EQ(counter.runs, 1);

  claims->ReceiveOnly();
  // Index 1 skips the single message of the first download, so what is left is what the second one
  // said.
  EXPECT_EQ(ShownSince(answers, 1), Texts{kNoReports});
  EXPECT_EQ(WorkNames(), names);
  // The count goes from 1 to 2: the second download really ran its method and found nothing, it
  // was not skipped.
  EXPECT_EQ(counter.runs, 2);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    EveryDownloadCode, DispatchReceiveRuns,
    testing::Values(
        ReceiveCase{"AVAILITY", FtpMode::Sftp, 22, nullptr, {}, {"ReceiveFiles/a.835", "ReceiveFiles/b.999"}},
        // No FTP address: ClaimMD's default server; the receiver's file path names the extra folder.
        ReceiveCase{"CLAIMMD", FtpMode::Sftp, 9922, servers::kClaimMD, {},
                    {"ReceiveFiles/a.835", "ReceiveFiles/extra/b.835"}, {{"FilePath", "extra"}}},
        ReceiveCase{"OFFICEALLY", FtpMode::Sftp, 22, servers::kOfficeAlly, {},
                    {"outbound/a.999", "outbound/b.277"}},
        ReceiveCase{"JOPARI", FtpMode::Sftp, 22, nullptr, {}, {"download/a.999", "download/b.835"}},
        ReceiveCase{"IPLEXUS", FtpMode::Sftp, 22, servers::kIPlexus, {},
                    {"SecureFTP/Outgoing/a.999", "SecureFTP/Outgoing/b.835"}},
        ReceiveCase{"CAPARIO", FtpMode::Sftp, 22, servers::kCapario, {"elg"}, {"reports/a.999", "era/b.835"}},
        ReceiveCase{"PRACTICEINSIGHT", FtpMode::Sftp, 9999, nullptr, {}, {"responses/a.999", "responses/b.835"}},
        ReceiveCase{"ZIRMED", FtpMode::Sftp, 22, servers::kZirMed, {"Download/Archive"},
                    {"Download/a.999", "Download/b.835"}},
        ReceiveCase{"GATEWAYEDI", FtpMode::Sftp, 22, servers::kGatewayEDI, {},
                    {"csrreports/a.txt", "remits/b.835"}},
        ReceiveCase{"NAVICURE", FtpMode::Sftp, 22, nullptr, {}, {"out/Reports/a.999", "out/ERA/b.835"}},
        ReceiveCase{"CAREVU", FtpMode::Sftp, 2022, nullptr, {}, {"out/Reports/a.999", "out/ERA/b.835"},
                    {{"FTPPort", "2022"}}},
        ReceiveCase{"WCMBP", FtpMode::Sftp, 1026, servers::kWCMBP, {},
                    {"TEST/Outbound/Ack/a.999", "TEST/Outbound/Data/b.835"},
                    {{"FTPPort", ""}, {"Transmission Mode", "Test"}}},
        ReceiveCase{"P2PLINK", FtpMode::Sftp, 22, nullptr, {}, {"p2p/OUTBOUND/a.999", "p2p/OUTBOUND/b.835"},
                    {{"FilePath", "/p2p/"}}},
        ReceiveCase{"WCEDI", FtpMode::Sftp, 22, nullptr, {}, {"837P/Out/a.999", "837I/Out/b.835"}},
        ReceiveCase{"ENS", FtpMode::FtpsImplicit, 990, servers::kEns, {}, {"OUT/a.999", "835/b.835"}},
        ReceiveCase{"TMHP", FtpMode::Ftp, 21, servers::kTmhpProduction, {},
                    {"download/batch/a.999", "download/batch/b.835"}},
        ReceiveCase{"ATA", FtpMode::Sftp, 22, servers::kAta, {}, {"outbound/a.999", "outbound/b.835"}},
        // CLAIMSNET's method connects but has nothing to fetch.
        ReceiveCase{"CLAIMSNET", FtpMode::FtpsExplicit, 21, servers::kClaimsNet, {"import"}, {}},
        ReceiveCase{"REALMED", FtpMode::Sftp, 22, servers::kRealMed, {},
                    {"clerk/north/ERA/X1/a.835", "clerk/north/ERA/X2/b.835"}, {{"Extra 2", "north"}}},
        ReceiveCase{"MDONLINE", FtpMode::Sftp, 22, nullptr, {}, {"outbox/a.999", "outboxeras/b.835"}}),
    [](const testing::TestParamInfo<ReceiveCase>& info) { return CaseName(info.param.partner); });
// clang-format on

// --- Codes, component and connection type ------------------------------------------------------

struct Code {
  const char* code;
  // The two flags decide what the tests below expect. A code without an upload method answers a
  // send with kNotSent alone; a code without a download method answers with kNoReports, or with
  // nothing in the case of INGENIX. A code that gains or loses a method has to change here too.
  bool upload;
  bool download;
};

// Every partner code the system knows, with whether it has an upload and a download method.
constexpr Code kCodes[] = {
    {"AVAILITY", true, true},      {"CLAIMMD", true, true},
    {"OFFICEALLY", true, true},    {"JOPARI", true, true},
    {"IPLEXUS", true, true},       {"CAPARIO", true, true},
    {"WCEDI", true, true},         {"PRACTICEINSIGHT", true, true},
    {"ZIRMED", true, true},        {"MDONLINE", true, true},
    {"CAREVU", true, true},        {"WCMBP", true, true},
    {"NAVICURE", true, true},      {"REALMED", true, true},
    {"INGENIX", true, false},      {"TMHP", true, true},
    {"ATA", true, true},           {"ENS", true, true},
    {"GATEWAYEDI", true, true},    {"P2PLINK", true, true},
    {"CLAIMSNET", false, true},    {"INFINEDI", false, false},
    {"GENERIC", false, false},     {"EMDEON", false, false},
    {"TRAILBLAZER", false, false}, {"UGS", false, false},
};

// The code is passed as a std::string, so std::find compares texts. With a const char pointer it
// would compare addresses.
bool OneOf(const std::string& code, std::initializer_list<const char*> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

TEST_F(DispatchTest, anUnusableComponentIsReportedForEveryCodeWithAMethod) {
  // The window asks this replaceable function whether the component can be used, so the test can
  // make it unusable without touching the installation.
  window->FtpComponentAvailable = [] { return false; };
  // With an address set, no default server is needed, so a message about a missing server name
  // cannot mix with the ones under test.
  SetFtpAddress(kSftpHost);
  for (const Code& c : kCodes) {
    SCOPED_TRACE(c.code);
    UseReceiver(c.code);
    // The counter runs on across the whole loop and two of the codes do raise it, so each code is
    // measured against its own starting value.
    const int runsBefore = counter.runs;

    std::size_t from = answers.Texts().size();
    EXPECT_FALSE(claims->TransmitClaims(ClaimFile()));
    // The component is complained about for codes that have an upload method. GENERIC, for
    // example, has none and gets kNotSent by itself.
    EXPECT_EQ(ShownSince(answers, from), (c.upload ? Texts{kNotSetUp, kNotSent} : Texts{kNotSent}));

    // A download goes on after the first message: three codes say FTP is disabled, two try
    // their method all the same, and the summary follows (none for INGENIX).
    from = answers.Texts().size();
    claims->ReceiveOnly();
    // In contrast to a send, a download reports the component for each code, with or without a
    // method. Traced: GENERIC shows kNotSetUp and kNoReports; NAVICURE has kDisabled between them;
    // REALMED has kNotSetUpProperly between them; INGENIX stops after kNotSetUp.
    Texts expected{kNotSetUp};
    if (OneOf(c.code, {"NAVICURE", "CAREVU", "WCMBP"})) expected.push_back(kDisabled);
    const bool triedAnyway = OneOf(c.code, {"REALMED", "MDONLINE"});
    if (triedAnyway) expected.push_back(kNotSetUpProperly);
    if (std::string(c.code) != "INGENIX") expected.push_back(kNoReports);
    EXPECT_EQ(ShownSince(answers, from), expected);
    // REALMED and MDONLINE count as a run although nothing can be transferred, because their
    // method is entered before it finds the component unusable.
    EXPECT_EQ(counter.runs - runsBefore, triedAnyway ? 1 : 0);
  }
  EXPECT_TRUE(catalogued.empty());

  // Without an FTP address the default server is not needed either: its missing name is not
  // reported.
  SetFtpAddress("");
  UseReceiver("AVAILITY");
  const std::size_t from = answers.Texts().size();
  claims->ReceiveOnly();
  EXPECT_EQ(ShownSince(answers, from), (Texts{kNotSetUp, kNoReports}));
}

TEST_F(DispatchTest, codesWithoutAMethodTryNoTransfer) {
  // A working server, a waiting report and a set address leave the missing method as the reason
  // why nothing moves. The report is checked at the end to be still on the server.
  FtpTestServer& server = Serve(FtpMode::Sftp, kSftpHost, 22);
  ServerFile(server.Root() + "/outbound/r1.999", "report");
  SetFtpAddress(kSftpHost);
  for (const Code& c : kCodes) {
    // INGENIX and CLAIMSNET have one method each and stay in the loop, but just for the direction
    // they lack: the download of INGENIX and the upload of CLAIMSNET.
    if (c.upload && c.download) continue;
    SCOPED_TRACE(c.code);
    UseReceiver(c.code);
    const int runsBefore = counter.runs;
    std::size_t from = answers.Texts().size();
    if (!c.upload) {
      EXPECT_FALSE(claims->TransmitClaims(ClaimFile()));
      EXPECT_EQ(ShownSince(answers, from), Texts{kNotSent});
    }
    if (!c.download) {
      from = answers.Texts().size();
      claims->ReceiveOnly();
      // INGENIX receivers get no summary at all.
      EXPECT_EQ(ShownSince(answers, from), std::string(c.code) == "INGENIX" ? Texts{} : Texts{kNoReports});
    }
    EXPECT_EQ(counter.runs, runsBefore);
  }
  EXPECT_TRUE(fs::exists(server.Root() + "/outbound/r1.999"));
  EXPECT_TRUE(WorkNames().empty());
}

TEST_F(DispatchTest, aConnectionTypeFromThreeOnOrNoneOrNoFileNameSendsNothing) {
  FtpTestServer& server = Serve(FtpMode::Sftp, kSftpHost, 22);
  fs::create_directories(server.Root() + "/Upload");
  UseReceiver("ZIRMED");
  SetFtpAddress(kSftpHost);
  // The list gets five entries so that the indexes 3 and 4 of the first rows can actually be
  // chosen.
  connection->rgEncryptionType->SetItems({"SSH", "SSL", "FTP", "Secure FTP", "PGP"});
  struct Case {
    int connectionType;
    // With false, the row still expects kNotSent alone. If the component were checked before the
    // connection type, kNotSetUp would appear in front of it.
    bool usable;
    const char* file;
  };
  const Case cases[] = {{3, true, "a.837"},
                        {4, true, "a.837"},
                        {-1, true, "a.837"},
                        // The component is not even looked at.
                        {3, false, "a.837"},
                        {0, true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.connectionType) + (c.usable ? "" : " unusable") + " " + c.file);
    connection->rgEncryptionType->SetItemIndex(c.connectionType);
    // The function stays in the window after this pass of the loop, so the flag is copied into the
    // lambda instead of being referred to through c.
    window->FtpComponentAvailable = [usable = c.usable] { return usable; };
    const std::size_t from = answers.Texts().size();
    // The expression *c.file looks at the first character of the name. A row without a name
    // therefore writes no claim file and passes an empty path.
    EXPECT_FALSE(claims->TransmitClaims(*c.file ? ClaimFile(c.file) : std::string()));
    EXPECT_EQ(ShownSince(answers, from), Texts{kNotSent});
  }
  EXPECT_EQ(counter.runs, 0);
  EXPECT_TRUE(fs::is_empty(server.Root() + "/Upload"));
}

TEST_F(DispatchTest, aDownloadWithoutAChosenConnectionTypeTakesTheFirst) {
  FtpTestServer& server = Serve(FtpMode::Sftp, kSftpHost, 22);
  ServerFile(server.Root() + "/out/Reports/a.999", "ack");
  UseReceiver("NAVICURE");
  SetFtpAddress(kSftpHost);
  connection->rgEncryptionType->SetItemIndex(-1);
  claims->ReceiveOnly();
  // The download does not just assume the first type, it leaves it selected on the form. A send
  // with nothing selected behaves differently: it is refused, as the test above shows.
  EXPECT_EQ(connection->rgEncryptionType->ItemIndex(), 0);
  EXPECT_EQ(answers.Texts(), Texts{Downloaded(1)});
  EXPECT_EQ(WorkNames(), Texts{"a.999"});
}

TEST_F(DispatchTest, aDownloadPointsTheInboxAtTheERAExportFolderBeforeItRuns) {
  FtpTestServer& server = Serve(FtpMode::Sftp, kSftpHost, 22);
  fs::create_directories(server.Root() + "/ReceiveFiles");
  UseReceiver("AVAILITY");
  SetFtpAddress(kSftpHost);
  programSetup->edtERAExport->setText("/srv/exports/era");
  claims->ReceiveOnly();
  // The folder was entered without a slash at the end and is handed on with one. It is handed on
  // exactly once, and also when, as here, the server has no report to fetch.
  EXPECT_EQ(eraExportPointedAt, Texts{"/srv/exports/era/"});
  EXPECT_TRUE(Contains(Log(), "ERA Export Directory....   /srv/exports/era/"));
  EXPECT_EQ(answers.Texts(), Texts{kNoReports});
}

// --- The host ------------------------------------------------------------------------------------

TEST_F(DispatchTest, anEmptyFtpAddressTakesTheDefaultServerOfTheTransmissionMode) {
  struct Case {
    const char* partner;
    const char* mode;
    const char* value;  // the server used
  };
  const Case cases[] = {{"AVAILITY", "Production", servers::kAvailityProduction},
                        {"AVAILITY", "Test", servers::kAvailityTest},
                        // One server for both modes.
                        {"OFFICEALLY", "Test", servers::kOfficeAlly}};
  // The entries stand in the order of cases, so the second loop can find its server by the same
  // index. The pointers do not own the servers.
  std::vector<std::pair<std::string, FtpTestServer*>> byValue;
  for (const Case& c : cases) {
    // Each server gets a host name of its own made from its registry value, in small letters and
    // with hyphens for blanks, so "A B" starts the name with "a-b". Different hosts let all three
    // servers use port 22 and still be told apart.
    std::string host = os::LowerAscii(c.value);
    std::replace(host.begin(), host.end(), ' ', '-');
    host += ".clearinghouse.test";
    NameServer(c.value, host);
    FtpTestServer& server = Serve(FtpMode::Sftp, host, 22);
    // Each server gets the folders of both partners, so a claim sent to the wrong server would be
    // accepted there and be noticed by the check over all servers below.
    for (const char* folder : {"SendFiles", "ReceiveFiles", "inbound", "outbound"})
      fs::create_directories(server.Root() + "/" + folder);
    byValue.emplace_back(c.value, &server);
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.partner) + " " + c.mode);
    UseReceiver(c.partner);
    claimOptions->cbxTransMode->setCurrentText(c.mode);
    FtpTestServer& used = *byValue[i].second;
    // The index makes the names unique per row. The work folder is not emptied between rows, so a
    // repeated report name would already be there when the next row downloads.
    const std::string claim = "row" + std::to_string(i) + ".837";
    const std::string report = "row" + std::to_string(i) + ".999";
    const std::string sendFolder = std::string(c.partner) == "AVAILITY" ? "/SendFiles/" : "/inbound/";
    ServerFile(
        used.Root() + (std::string(c.partner) == "AVAILITY" ? "/ReceiveFiles/" : "/outbound/") + report, "r");

    const std::size_t from = answers.Texts().size();
    EXPECT_TRUE(claims->TransmitClaims(ClaimFile(claim)));
    claims->ReceiveOnly();
    // The send and the download together leave one message, since the successful send says
    // nothing.
    EXPECT_EQ(ShownSince(answers, from), Texts{Downloaded(1)});
    for (const auto& [value, server] : byValue)
      EXPECT_EQ(fs::exists(server->Root() + sendFolder + claim), server == &used) << value;
    EXPECT_TRUE(fs::exists(work.file(report)));
  }
}

TEST_F(DispatchTest, aServerNameNotSetIsNamedAndNothingIsTried) {
  // Availity's production server has a name while the first row asks for the test server. The row
  // thus shows that a missing test server is reported and the production one does not stand in for
  // it.
  NameServer(servers::kAvailityProduction, kSftpHost);
  struct Case {
    const char* partner;
    const char* mode;
    const char* address;
    const char* missing;
  };
  const Case cases[] = {
      {"AVAILITY", "Test", "", servers::kAvailityTest},
      {"REALMED", "Production", "", servers::kRealMed},
      // The methods' own defaults.
      {"IPLEXUS", "Production", "", servers::kIPlexus},
      {"CAREVU", "Production", "", servers::kCareVu},
      // ClaimMD's own transfer server decides its port.
      {"CLAIMMD", "Production", kSftpHost, servers::kClaimMDTransfer},
  };
  NameServer(servers::kClaimMDTransfer, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.partner);
    UseReceiver(c.partner);
    SetFtpAddress(c.address);
    claimOptions->cbxTransMode->setCurrentText(c.mode);
    std::size_t from = answers.Texts().size();
    EXPECT_FALSE(claims->TransmitClaims(ClaimFile()));
    // The cause comes first and the outcome second. The download below follows the same pattern
    // with its own closing message.
    EXPECT_EQ(ShownSince(answers, from), (Texts{NotSetMessage(c.missing), kNotSent}));
    from = answers.Texts().size();
    claims->ReceiveOnly();
    EXPECT_EQ(ShownSince(answers, from), (Texts{NotSetMessage(c.missing), kNoReports}));
  }
  // The missing name is noticed before a run is counted, also for the codes whose default server
  // is chosen by the method itself.
  EXPECT_EQ(counter.runs, 0);
}

// --- Receiver values: ports and modes ----------------------------------------------------------

TEST_F(DispatchTest, careVusPortIs22OnlyWhenTheReceiverSaysSo) {
  // Both servers answer to the same host name and differ in the port, so the place where the claim
  // lands tells which port was used.
  FtpTestServer& on22 = Serve(FtpMode::Sftp, kSftpHost, 22);
  FtpTestServer& on2022 = Serve(FtpMode::Sftp, kSftpHost, 2022);
  for (FtpTestServer* server : {&on22, &on2022})
    fs::create_directories(server->Root() + "/IN/X12_837P_5010_A1");
  SetFtpAddress(kSftpHost);
  const std::pair<const char*, FtpTestServer*> cases[] = {{"22", &on22}, {"", &on2022}, {"2022", &on2022}};
  for (const auto& [port, expected] : cases) {
    SCOPED_TRACE(std::string("FTPPort \"") + port + "\"");
    UseReceiver("CAREVU", {{"FTPPort", port}});
    // The port text is part of the name, giving "port22.837" or "port2022.837", so a claim from an
    // earlier row cannot satisfy the check of a later one.
    const std::string claim = std::string("port") + port + ".837";
    EXPECT_TRUE(claims->TransmitClaims(ClaimFile(claim)));
    EXPECT_TRUE(fs::exists(expected->Root() + "/IN/X12_837P_5010_A1/" + claim));
  }
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(DispatchTest, wcmbpsPortAndRootComeFromTheReceiver) {
  FtpTestServer& on1026 = Serve(FtpMode::Sftp, kSftpHost, 1026);
  FtpTestServer& on2201 = Serve(FtpMode::Sftp, kSftpHost, 2201);
  struct Case {
    const char* port;
    const char* mode;
    FtpTestServer* server;
    const char* landed;
  };
  // The last row covers two rules at once: blanks around the port are dropped, so " 2201 "
  // connects to 2201, and the mode is compared with its capitals, so "production" goes to the TEST
  // root on the server that also has a PROD folder by then.
  const Case cases[] = {{"", "Test", &on1026, "/TEST/Inbound/"},
                        {"2201", "Production", &on2201, "/PROD/Inbound/"},
                        // Anything but exactly "Production" is the test root.
                        {" 2201 ", "production", &on2201, "/TEST/Inbound/"}};
  SetFtpAddress(kSftpHost);
  // Active mode is never used for this clearinghouse.
  connection->chkPassiveFTP->setChecked(true);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.port) + " " + c.mode);
    fs::create_directories(c.server->Root() + c.landed);
    UseReceiver("WCMBP", {{"FTPPort", c.port}, {"Transmission Mode", c.mode}});
    const std::string stem = "wc" + std::to_string(i);
    EXPECT_TRUE(claims->TransmitClaims(ClaimFile(stem + ".837")));
    // The upload swaps the extension: wc0.837 arrives as wc0.dat.
    EXPECT_TRUE(fs::exists(c.server->Root() + c.landed + stem + ".dat"));
    // The box ticked above asks for active mode, and for TMHP it would switch Passive off. Here
    // the connection has to stay passive all the same.
    EXPECT_TRUE(window->ftpConn.Passive);
  }
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(DispatchTest, aWcmbpPortThatIsNoPortIsNamedAndNothingIsTried) {
  FtpTestServer& server = Serve(FtpMode::Sftp, kSftpHost, 1026);
  ServerFile(server.Root() + "/TEST/Outbound/Ack/a.999", "ack");
  ServerFile(server.Root() + "/TEST/Outbound/Data/b.835", "era");
  SetFtpAddress(kSftpHost);
  UseReceiver("WCMBP", {{"FTPPort", ""}});
  // A download that fetched files before the receiver's port was changed.
  claims->ReceiveOnly();
  // This count of 2 must not linger. The refused downloads below expect kNoReports, so a total
  // kept from this run would show as a wrong summary. ASSERT is used because that check means
  // little unless the two files were really fetched.
  ASSERT_EQ(answers.Texts(), Texts{Downloaded(2)});
  ServerFile(server.Root() + "/TEST/Outbound/Ack/c.999", "not fetched");

  // The values fail in different ways: letters after digits, above 65535, below 0 and hexadecimal
  // notation. "1026x" is the telling one, since a parser that stopped at the first letter would
  // get 1026, the port the server listens on, and the transfer would go through.
  for (const char* port : {"12a", "70000", "-1", "1026x", "0x10"}) {
    SCOPED_TRACE(port);
    UseReceiver("WCMBP", {{"FTPPort", port}});
    const int runsBefore = counter.runs;
    const std::string claim = ClaimFile();
    std::size_t from = answers.Texts().size();
    EXPECT_FALSE(claims->TransmitClaims(claim));
    EXPECT_EQ(ShownSince(answers, from), (Texts{PortMessage(port), kNotSent}));
    // A refused send leaves the clerk's claim file where it was, so it can be sent again once the
    // port is corrected.
    EXPECT_TRUE(fs::exists(claim));
    from = answers.Texts().size();
    claims->ReceiveOnly();
    EXPECT_EQ(ShownSince(answers, from), (Texts{PortMessage(port), kNoReports}));
    EXPECT_EQ(counter.runs, runsBefore);
  }
  EXPECT_TRUE(fs::exists(server.Root() + "/TEST/Outbound/Ack/c.999"));
}

TEST_F(DispatchTest, activeModeTickedTurnsPassiveModeOff) {
  FtpTestServer& server = Serve(FtpMode::Ftp, kFtpHost, 21);
  fs::create_directories(server.Root() + "/dropbox");
  UseReceiver("TMHP");
  SetFtpAddress(kFtpHost);
  for (bool active : {true, false}) {
    SCOPED_TRACE(active ? "active" : "passive");
    // The name of the box suggests the opposite, but a tick means active mode, and Passive is
    // expected to be its inverse. The ticked pass comes first, so the second one also shows that
    // passive mode is switched back on.
    connection->chkPassiveFTP->setChecked(active);
    const std::string claim = active ? "active.837" : "passive.837";
    EXPECT_TRUE(claims->TransmitClaims(ClaimFile(claim)));
    EXPECT_TRUE(fs::exists(server.Root() + "/dropbox/" + (active ? "active.dat" : "passive.dat")));
    EXPECT_EQ(window->ftpConn.Passive, !active);
    // EPRT and PORT are the FTP commands of active mode, EPSV and PASV those of passive mode. The
    // second pass expects no trace of the first pass's commands, so the log must cover the latest
    // transfer alone.
    EXPECT_EQ(Contains(Log(), "EPRT") || Contains(Log(), "PORT "), active);
    EXPECT_EQ(Contains(Log(), "EPSV") || Contains(Log(), "PASV"), !active);
  }
}

// --- PaySpan and Aetna ---------------------------------------------------------------------------

class PaySpanDownloads : public DispatchTest {
 protected:
  // These are pointers because the servers are started in SetUp, after the members exist, and a
  // reference could not be bound that late.
  FtpTestServer* paySpan = nullptr;
  FtpTestServer* partner = nullptr;
  void SetUp() override {
    // The base class has to go first: the forms and the servers used below come from it.
    DispatchTest::SetUp();
    // PaySpan's server gets a login of its own, so its files can be fetched with the user and
    // password from the PaySpan fields of Connection Setup and not with the partner's login.
    FtpServerOptions login;
    login.user = "payer";
    login.password = "pay word";
    paySpan = &Serve(FtpMode::Sftp, "sftp.payspan.test", 22, login);
    partner = &Serve(FtpMode::Sftp, kSftpHost, 22);
    connection->edtPayspanUser->setText("payer");
    connection->edtPaySpanPwd->setText("pay word");
    SetFtpAddress(kSftpHost);
    // Three files wait at PaySpan and two at the partner, so the totals tell the sources apart: 5
    // is both, 3 is PaySpan alone, 2 is the partner alone.
    for (const char* name : {"p1.835", "p2.835", "p3.835"}) ServerFile(paySpan->Root() + "/" + name, "remit");
    for (const char* name : {"a.999", "b.277"}) ServerFile(partner->Root() + "/outbound/" + name, "report");
  }
};

TEST_F(PaySpanDownloads, paySpansFilesCountWithThePartnersReports) {
  NameServer(servers::kPaySpan, "sftp.payspan.test");
  struct Case {
    const char* partner;
    int total;
  };
  // A partner without a download method: PaySpan's files alone.
  for (const Case& c : {Case{"OFFICEALLY", 5}, Case{"GENERIC", 3}}) {
    SCOPED_TRACE(c.partner);
    // The work folder is emptied so that the number of files in it belongs to this row, and so
    // that no name left from the row before stands in the way of a new file.
    for (const auto& e : fs::directory_iterator(work.path())) fs::remove(e.path());
    // PaySpan's three files are put in place again for each row, because the download of the first
    // row has already fetched them.
    for (const char* name : {"p1.835", "p2.835", "p3.835"}) ServerFile(paySpan->Root() + "/" + name, "remit");
    UseReceiver(c.partner);
    const std::size_t from = answers.Texts().size();
    claims->ReceiveOnly();
    EXPECT_EQ(ShownSince(answers, from), Texts{Downloaded(c.total)});
    EXPECT_EQ(static_cast<int>(WorkNames().size()), c.total);
  }
  // OFFICEALLY adds two runs, PaySpan's and its own, and GENERIC adds PaySpan's alone: 2 + 1 = 3.
  EXPECT_EQ(counter.runs, 3);
}

TEST_F(PaySpanDownloads, paySpansServerNotSetIsNamedAndThePartnersDownloadRuns) {
  UseReceiver("OFFICEALLY");
  claims->ReceiveOnly();
  // PaySpan's missing server does not end the download. It is named first, then the partner's two
  // reports are fetched and counted as usual.
  EXPECT_EQ(answers.Texts(), (Texts{NotSetMessage(servers::kPaySpan), Downloaded(2)}));
  EXPECT_EQ(WorkNames(), (Texts{"a.999", "b.277"}));
  EXPECT_TRUE(fs::exists(paySpan->Root() + "/p1.835"));
  EXPECT_EQ(counter.runs, 1);
}

TEST_F(DispatchTest, anAetnaAddressInCapitalsDownloadsFromAetnaFirstThenFromThePartner) {
  const std::string address = "FTPS.CLEARINGHOUSE.TEST";
  NameServer(servers::kAetna, kFtpsHost);
  // Aetna and the partner share one host name and differ in port and protocol, so a single FTP
  // address leads to both downloads.
  FtpTestServer& aetna = Serve(FtpMode::FtpsExplicit, address, 21);
  FtpTestServer& partner = Serve(FtpMode::Sftp, address, 22);
  ServerFile(aetna.Root() + "/r1.999", "from aetna");
  ServerFile(aetna.Root() + "/r2.835", "era from aetna");
  ServerFile(partner.Root() + "/outbound/r1.999", "from the partner");
  ServerFile(partner.Root() + "/outbound/p.277", "status");
  UseReceiver("OFFICEALLY");
  SetFtpAddress(address);

  claims->ReceiveOnly();
  // One run is Aetna's and one the partner's.
  EXPECT_EQ(counter.runs, 2);
  // Aetna's r1.999 arrived first: the partner's copy of that name waits on its server.
  EXPECT_EQ(fixtures::ReadAll(work.file("r1.999")), "from aetna");
  EXPECT_TRUE(fs::exists(partner.Root() + "/outbound/r1.999"));
  EXPECT_EQ(WorkNames(), (Texts{"p.277", "r1.999", "r2.835"}));
  // Four files were waiting, but the total is 3: the partner's r1.999 was passed over and is not
  // counted.
  EXPECT_EQ(answers.Texts(), Texts{Downloaded(3)});
}

TEST_F(DispatchTest, realMedsDownloadIsLeftOutWhileReportsAreNotToBeDownloaded) {
  FtpTestServer& server = Serve(FtpMode::Sftp, kSftpHost, 22);
  ServerFile(server.Root() + "/clerk/ERA/X1/a.835", "era");
  UseReceiver("REALMED");
  connection->cbNoDownload->setChecked(true);
  // No FTP address: the default server is not needed, so its missing name is not reported.
  claims->ReceiveOnly();
  EXPECT_EQ(answers.Texts(), Texts{kNoReports});
  // Both the message and the counter matter here: the download ends with the usual summary, yet
  // RealMed's method was not entered.
  EXPECT_EQ(counter.runs, 0);
  EXPECT_TRUE(fs::exists(server.Root() + "/clerk/ERA/X1/a.835"));

  connection->cbNoDownload->setChecked(false);
  // The server gets its name now because the download is about to need it. The report left waiting
  // above then arrives, which shows that the first call had not touched it.
  NameServer(servers::kRealMed, kSftpHost);
  claims->ReceiveOnly();
  EXPECT_EQ(ShownSince(answers, 1), Texts{Downloaded(1)});
  EXPECT_EQ(WorkNames(), Texts{"a.835"});
}

TEST_F(DispatchTest, wcedisAttachmentsComeFromProgramSetupsAttachmentsFolder) {
  FtpTestServer& server = Serve(FtpMode::Sftp, kSftpHost, 22);
  for (const char* folder : {"837P/IN", "Attachments/IN"})
    fs::create_directories(server.Root() + "/" + folder);
  // The folder has to exist until TransmitClaims returns, since the attachments are read from it
  // during the send.
  fixtures::TempDir attachments;
  attachments.write("scan 1.pdf", "%PDF");
  programSetup->edtAttachments->setText(QString::fromStdString(attachments.path().string()));
  UseReceiver("WCEDI");
  SetFtpAddress(kSftpHost);
  EXPECT_TRUE(claims->TransmitClaims(ClaimFile()));
  EXPECT_TRUE(fs::exists(server.Root() + "/837P/IN/600123456.837"));
  // One call sends both the claim and the attachment, each to its own folder. The blank in "scan
  // 1.pdf" has to survive in the name on the server.
  EXPECT_EQ(fixtures::ReadAll(server.Root() + "/Attachments/IN/scan 1.pdf"), "%PDF");
  EXPECT_TRUE(answers.Texts().empty());
}

}  // namespace
