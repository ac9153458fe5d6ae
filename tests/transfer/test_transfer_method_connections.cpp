// How each clearinghouse transfer method connects: protocol, port, window caption, passive
// mode, timeout and server for every connection type, read from the component after a run
// whose connection is refused at once (every host and port is sent to a closed loopback
// port), and the servers a method needs that are not configured.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TransferFixture.h"
#include "platform/os/Strings.h"
#include "transfer/ServerNames.h"

namespace {

constexpr const char* kHost = "h.partner.test";
constexpr const char* kFormerCaption = "caption of the run before";
constexpr int kFormerTimeout = 7;
// A caption column that names no caption for the connection type: the former one stays.
constexpr const char* kKept = nullptr;

// What a case gives a method beside an empty claim file (a download run).
struct Args {
  std::string host = kHost;
  int e = 0;
  int passve = 0;
  int customport = 2022;
  std::string ftpHome = "/p2p/home/";
};

using Invoke = std::function<void(TfrmFtp&, const Args&)>;

// Every method, called as the dispatchers call it, with what the case gives.
const std::map<std::string, Invoke>& Methods() {
  static const std::map<std::string, Invoke> methods = {
      {"ftpNavicure",
       [](TfrmFtp& f, const Args& a) {
         f.ftpNavicure("", "u", "p", a.host, "P", "/w/", a.e, a.passve, a.customport);
       }},
      {"ftpCareVu",
       [](TfrmFtp& f, const Args& a) {
         f.ftpCareVu("", "u", "p", a.host, "P", "/w/", a.e, a.passve, a.customport);
       }},
      {"ftpWCMBP",
       [](TfrmFtp& f, const Args& a) { f.ftpWCMBP("", "u", "p", a.host, "/w/", 0, a.passve, a.customport); }},
      {"ftpWCEDI",
       [](TfrmFtp& f, const Args& a) {
         f.ftpWCEDI("", "u", "p", a.host, "P", "/w/", "", a.e, a.passve, a.customport);
       }},
      {"ftpRealMed",
       [](TfrmFtp& f, const Args& a) {
         f.ftpRealMed("", "u", "p", a.host, "837", "/w/", "", "Production", a.e, a.passve);
       }},
      {"ftpJopari", [](TfrmFtp& f, const Args& a) { f.ftpJopari("", "u", "p", a.host, "/w/", a.passve); }},
      {"ftpTHIN",
       [](TfrmFtp& f, const Args& a) { f.ftpTHIN("", "u", "p", a.host, "", "/w/", a.e, a.passve); }},
      {"ftpOfficeAlly",
       [](TfrmFtp& f, const Args& a) { f.ftpOfficeAlly("", "u", "p", a.host, "", "/w/", a.e, a.passve); }},
      {"ftpATA", [](TfrmFtp& f, const Args& a) { f.ftpATA("", "u", "p", a.host, "/w/", a.passve); }},
      {"ftpMDOnline",
       [](TfrmFtp& f, const Args& a) { f.ftpMDOnline("", "u", "p", a.host, "/w/", a.passve); }},
      {"ftpIngenix",
       [](TfrmFtp& f, const Args& a) { f.ftpIngenix("", "u", "p", a.host, "P", "/w/", a.e, a.passve); }},
      {"ftpCLAIMSNET",
       [](TfrmFtp& f, const Args& a) { f.ftpCLAIMSNET("", "u", "p", a.host, "", "/w/", a.e, a.passve); }},
      {"ftpP2P", [](TfrmFtp& f,
                    const Args& a) { f.ftpP2P("", "u", "p", a.host, "", "/w/", a.ftpHome, a.e, a.passve); }},
      {"ftpCAPARIO",
       [](TfrmFtp& f, const Args& a) { f.ftpCAPARIO("", "u", "p", a.host, "/w/", "", a.passve); }},
      {"ftpAVAILITY",
       [](TfrmFtp& f, const Args& a) { f.ftpAVAILITY("", "u", "p", a.host, "/w/", a.passve); }},
      {"ftpClaimMD",
       [](TfrmFtp& f, const Args& a) { f.ftpClaimMD("", "u", "p", a.host, "/w/", "", a.passve); }},
      {"ftpRelayHealth",
       [](TfrmFtp& f, const Args& a) { f.ftpRelayHealth("", "u", "p", a.host, "/w/", a.passve); }},
      {"ftpIPlexus", [](TfrmFtp& f, const Args& a) { f.ftpIPlexus("", "u", "p", a.host, "/w/", a.passve); }},
      {"ftpPAYSPAN", [](TfrmFtp& f, const Args& a) { f.ftpPAYSPAN("u", "p", a.host, "/w/", a.passve); }},
      {"ftpPINSIGHT",
       [](TfrmFtp& f, const Args& a) { f.ftpPINSIGHT("", "u", "p", a.host, "/w/", a.e, a.passve); }},
      {"ftpZirMed",
       [](TfrmFtp& f, const Args& a) { f.ftpZirMed("", "u", "p", a.host, "/w/", a.e, a.passve); }},
      {"ftpAETNA", [](TfrmFtp& f, const Args& a) { f.ftpAETNA("", "u", "p", a.host, "/w/", a.e); }},
      {"ftpIMMTRAC", [](TfrmFtp& f, const Args&) { f.ftpIMMTRAC("", "u", "p", "/w/"); }},
      {"ftpTMHP", [](TfrmFtp& f, const Args& a) { f.ftpTMHP("", "u", "p", a.host, "/w/", a.passve); }},
      {"ftpENS", [](TfrmFtp& f, const Args& a) { f.ftpENS("", "u", "p", a.host, "/w/", a.e, a.passve); }},
      {"ftpGEDI", [](TfrmFtp& f, const Args& a) { f.ftpGEDI("", "u", "p", a.host, "/w/", a.e, a.passve); }},
  };
  return methods;
}

// The methods that take no connection type, and those whose mode is passive whatever they
// are given.
bool TakesNoConnectionType(const std::string& method) {
  for (const char* m : {"ftpWCMBP", "ftpJopari", "ftpATA", "ftpMDOnline", "ftpCAPARIO", "ftpAVAILITY",
                        "ftpClaimMD", "ftpRelayHealth", "ftpIPlexus", "ftpPAYSPAN", "ftpIMMTRAC", "ftpTMHP"})
    if (method == m) return true;
  return false;
}
// The connection types a method is tried with: 0 alone for a method that takes none.
std::vector<int> TypesOf(const std::string& method) {
  if (TakesNoConnectionType(method)) return {0};
  return {0, 1, 2, 3, 4};
}
bool AlwaysPassive(const std::string& method) { return method == "ftpAETNA" || method == "ftpIMMTRAC"; }

// Every server value, each configured as a name of its own.
const char* const kAllServers[] = {
    servers::kAvailityProduction,
    servers::kAvailityTest,
    servers::kClaimMD,
    servers::kOfficeAlly,
    servers::kJopariProduction,
    servers::kJopariTest,
    servers::kCapario,
    servers::kZirMed,
    servers::kMDOnline,
    servers::kNavicure,
    servers::kRealMed,
    servers::kTmhpProduction,
    servers::kTmhpTest,
    servers::kAta,
    servers::kP2PProduction,
    servers::kP2PTest,
    servers::kIPlexus,
    servers::kWCEDI,
    servers::kPracticeInsight,
    servers::kWCMBP,
    servers::kIngenix,
    servers::kGatewayEDI,
    servers::kCareVu,
    servers::kCareVuPgp,
    servers::kClaimsNet,
    servers::kClaimsNetPgp,
    servers::kEns,
    servers::kEnsPgp,
    servers::kClaimMDTransfer,
    servers::kPaySpan,
    servers::kAetna,
    servers::kImmTrac,
};

// The host name a server value is configured with in these tests: "CAREVU PGP" is
// "carevu-pgp.servers.test".
std::string HostOf(const std::string& value) {
  std::string host = os::LowerAscii(value);
  for (char& ch : host)
    if (ch == ' ') ch = '-';
  return host + ".servers.test";
}

class MethodConnections : public TransferWindowTest {
 protected:
  void SetUp() override {
    TransferWindowTest::SetUp();
    for (const char* value : kAllServers) os::Registry().WriteString(kServersKey, value, HostOf(value));
    // Nothing listens on port 1 of the loopback address: every connection is refused at once.
    window->ftpConn.ConnectTo = {"::127.0.0.1:1"};
  }

  // Runs the method with the component and the window as a former run of another method
  // left them, opposite to what the case expects where the method sets them.
  void RunOnce(const std::string& method, const Args& args) {
    window->setWindowTitle(kFormerCaption);
    window->ftpConn.Timeout = kFormerTimeout;
    window->ftpConn.Passive = !(AlwaysPassive(method) || args.passve != 1);
    window->ftpConn.Protocol = -1;
    window->ftpConn.Port = -1;
    window->ftpConn.Hostname = "former.host";
    shownBefore_ = answers.Texts().size();
    Methods().at(method)(*window, args);
  }

  std::string Caption() const { return window->windowTitle().toStdString(); }
  // The messages of the last run (the refused connection's among them).
  std::vector<std::string> Shown() const {
    const std::vector<std::string> all = answers.Texts();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(shownBefore_), all.end());
  }

 private:
  std::size_t shownBefore_ = 0;
};

// One connection type of one method, given the host h.partner.test.
constexpr int kEvery = -1;  // every connection type alike, or none for a method that takes none

struct Case {
  const char* method;
  int e;  // the connection type, or kEvery
  int protocol;
  int port;
  const char* caption;  // kKept: the former caption stays
  int timeout;          // 0: the former timeout stays
};

constexpr int FTP = net::kProtocolFTP;
constexpr int SFTP = net::kProtocolSFTP;
constexpr int FTPSX = net::kProtocolFTPSExplicit;
constexpr int FTPSI = net::kProtocolFTPSImplicit;

// Navicure, CareVu, WCMBP and WCEDI are given customport 2022; P2P the home "/p2p/home/".
const Case kCases[] = {
    {"ftpNavicure", 0, SFTP, 22, "FTP Transmit.SSH  h.partner.test:22", 0},
    {"ftpNavicure", 1, FTPSI, 990, "FTP Transmit.SSL  h.partner.test:990", 0},
    {"ftpNavicure", 2, FTP, 21, kKept, 0},
    {"ftpNavicure", 3, SFTP, 22, kKept, 0},
    {"ftpNavicure", 4, SFTP, 22, kKept, 0},
    {"ftpCareVu", 0, SFTP, 2022, "FTP Transmit.SSH  h.partner.test:2022", 0},
    {"ftpCareVu", 1, FTPSI, 990, "FTP Transmit.SSL  h.partner.test:990", 0},
    {"ftpCareVu", 2, FTP, 21, kKept, 0},
    {"ftpCareVu", 3, SFTP, 2022, kKept, 0},
    {"ftpCareVu", 4, SFTP, 2022, kKept, 0},
    {"ftpWCMBP", kEvery, SFTP, 2022, "FTP Transmit.SSH  h.partner.test:2022", 0},
    // WCEDI's caption always says port 22; the connection uses customport.
    {"ftpWCEDI", kEvery, SFTP, 2022, "FTP Transmit.SSH  h.partner.test:22", 0},
    {"ftpRealMed", 0, SFTP, 22, "FTP Transmit.SSH  h.partner.test:22", 0},
    {"ftpRealMed", 1, FTPSI, 21, "FTP Transmit.SSL  h.partner.test:21", 0},
    {"ftpRealMed", 2, SFTP, 22, kKept, 0},
    {"ftpRealMed", 3, SFTP, 22, kKept, 0},
    {"ftpRealMed", 4, FTP, 21, "FTP Transmit.PGP  h.partner.test:21", 0},
    {"ftpJopari", kEvery, SFTP, 22, "FTP Transmit.SSH  h.partner.test:22", 120},
    {"ftpTHIN", 0, FTPSI, 990, kKept, 120},
    {"ftpTHIN", 1, FTPSI, 990, kKept, 120},
    {"ftpTHIN", 2, SFTP, 22, "FTP Transmit.SSH  h.partner.test:22", 120},
    {"ftpTHIN", 3, FTPSI, 990, "FTP Transmit.SSL  h.partner.test:990", 120},
    {"ftpTHIN", 4, FTP, 21, "FTP Transmit.PGP  h.partner.test:21", 120},
    // Office Ally's captions are THIN's; it always connects by SFTP on port 22.
    {"ftpOfficeAlly", 0, SFTP, 22, kKept, 120},
    {"ftpOfficeAlly", 1, SFTP, 22, kKept, 120},
    {"ftpOfficeAlly", 2, SFTP, 22, "FTP Transmit.SSH  h.partner.test:22", 120},
    {"ftpOfficeAlly", 3, SFTP, 22, "FTP Transmit.SSL  h.partner.test:990", 120},
    {"ftpOfficeAlly", 4, SFTP, 22, "FTP Transmit.PGP  h.partner.test:21", 120},
    {"ftpATA", kEvery, SFTP, 22, "FTP Transmit.SSH  h.partner.test:22", 120},
    {"ftpMDOnline", kEvery, SFTP, 22, "FTP Transmit.SSH  h.partner.test:22", 120},
    {"ftpIngenix", 0, FTPSX, 21, kKept, 120},
    {"ftpIngenix", 1, FTPSX, 21, kKept, 120},
    {"ftpIngenix", 2, FTPSX, 21, "FTP Transmit.SSH  h.partner.test", 120},
    {"ftpIngenix", 3, FTPSX, 21, "FTP Transmit.SSL  h.partner.test", 120},
    {"ftpIngenix", 4, FTPSX, 21, "FTP Transmit.PGP  h.partner.test", 120},
    {"ftpCLAIMSNET", 0, FTPSX, 21, kKept, 120},
    {"ftpCLAIMSNET", 1, FTPSX, 21, kKept, 120},
    {"ftpCLAIMSNET", 2, SFTP, 22, "FTP Transmit.SSH  h.partner.test", 120},
    {"ftpCLAIMSNET", 3, FTPSX, 21, "FTP Transmit.SSL  h.partner.test", 120},
    {"ftpCLAIMSNET", 4, FTP, 21, "FTP Transmit.PGP  h.partner.test", 120},
    {"ftpP2P", 0, SFTP, 22, "FTP Transmit.SSH  h.partner.test/p2p/home/", 120},
    {"ftpP2P", 1, FTPSI, 21, "FTP Transmit.SSL  h.partner.test/p2p/home/", 120},
    {"ftpP2P", 2, FTP, 21, kKept, 120},
    {"ftpP2P", 3, FTP, 21, kKept, 120},
    {"ftpP2P", 4, FTP, 21, kKept, 120},
    {"ftpCAPARIO", kEvery, SFTP, 22, "ftp.SSH  h.partner.test:22", 120},
    {"ftpAVAILITY", kEvery, SFTP, 22, "ftp.SSH  h.partner.test:22", 120},
    // h.partner.test is not CLAIMMD's own transfer server.
    {"ftpClaimMD", kEvery, SFTP, 9922, "ftp.SSH  h.partner.test:9922", 120},
    {"ftpRelayHealth", kEvery, SFTP, 22, "ftp.SSH  h.partner.test:22", 120},
    {"ftpIPlexus", kEvery, SFTP, 22, "ftp.SSH  h.partner.test:22", 120},
    {"ftpPAYSPAN", kEvery, SFTP, 22, "ftp.SSH  h.partner.test:22", 120},
    {"ftpPINSIGHT", kEvery, SFTP, 9999, "ftp.SSH  h.partner.test:9999", 120},
    {"ftpZirMed", 0, SFTP, 22, "ftp.SSH  h.partner.test:22", 120},
    {"ftpZirMed", 1, FTPSI, 990, "ftp.SSL  h.partner.test:990", 120},
    {"ftpZirMed", 2, FTPSI, 990, kKept, 120},
    {"ftpZirMed", 3, FTPSI, 990, kKept, 120},
    {"ftpZirMed", 4, FTPSI, 990, kKept, 120},
    {"ftpAETNA", 0, FTPSX, 21, kKept, 240},
    {"ftpAETNA", 1, FTPSX, 21, kKept, 240},
    {"ftpAETNA", 2, FTPSX, 21, kKept, 240},
    {"ftpAETNA", 3, FTPSX, 21, "FTP Transmit.SSL  h.partner.test", 240},
    {"ftpAETNA", 4, FTP, 21, "FTP Transmit.PGP  h.partner.test", 240},
    // The registry's server, whatever the caller has.
    {"ftpIMMTRAC", kEvery, FTPSX, 1423, "FTP Transmit.SSL  immtrac.servers.test", 120},
    {"ftpTMHP", kEvery, FTP, 21, "FTP Transmit  h.partner.test", 120},
    // ENS's and GEDI's SSH caption ends in one space.
    {"ftpENS", 0, FTPSI, 990, kKept, 120},
    {"ftpENS", 1, FTPSI, 990, kKept, 120},
    {"ftpENS", 2, SFTP, 22, "FTP Transmit.SSH h.partner.test", 120},
    {"ftpENS", 3, FTPSI, 990, "FTP Transmit.SSL  h.partner.test", 120},
    {"ftpENS", 4, FTP, 21, "FTP Transmit.PGP  h.partner.test", 120},
    {"ftpGEDI", 0, SFTP, 22, "FTP Transmit.SSH h.partner.test", 120},
    {"ftpGEDI", 1, FTPSI, 990, "FTP Transmit.SSL  h.partner.test", 120},
    {"ftpGEDI", 2, FTPSI, 990, kKept, 120},
    {"ftpGEDI", 3, FTPSI, 990, kKept, 120},
    {"ftpGEDI", 4, FTPSI, 990, kKept, 120},
};

TEST_F(MethodConnections, protocolPortCaptionPassiveModeAndTimeoutOfEveryConnectionType) {
  std::map<std::string, std::vector<int>> tried;
  for (const Case& c : kCases) {
    const std::vector<int> types = c.e == kEvery ? TypesOf(c.method) : std::vector<int>{c.e};
    for (int e : types) {
      tried[c.method].push_back(e);
      Args args;
      args.e = e;
      args.passve = e % 2;  // active mode (1) on odd types, passive on even ones
      RunOnce(c.method, args);
      const std::string where = std::string(c.method) + " connection type " + std::to_string(e);
      const std::string host = std::string(c.method) == "ftpIMMTRAC" ? HostOf(servers::kImmTrac) : kHost;
      EXPECT_EQ(window->ftpConn.Protocol, c.protocol) << where;
      EXPECT_EQ(window->ftpConn.Port, c.port) << where;
      EXPECT_EQ(window->ftpConn.Hostname, host) << where;
      EXPECT_EQ(Caption(), c.caption ? c.caption : kFormerCaption) << where;
      EXPECT_EQ(window->ftpConn.Timeout, c.timeout ? c.timeout : kFormerTimeout) << where;
      EXPECT_EQ(window->ftpConn.Passive, AlwaysPassive(c.method) || args.passve != 1) << where;
      // The connection was tried on that host and port, and its refusal was the only message.
      const std::vector<std::string> shown = Shown();
      ASSERT_EQ(shown.size(), 1u) << where;
      EXPECT_EQ(shown[0].rfind("Could not connect to " + host + ":" + std::to_string(c.port) + ":", 0), 0u)
          << where << ": " << shown[0];
      EXPECT_FALSE(window->gSent) << where;
      EXPECT_FALSE(window->isVisible()) << where;
    }
  }
  // Every method was tried once with each connection type, or once when it takes none.
  EXPECT_EQ(tried.size(), Methods().size());
  for (const auto& [method, types] : tried) EXPECT_EQ(types, TypesOf(method)) << method;
}

// The server value each method falls back on without a host: the one for connection type 4
// and the one for every other type; nullptr: none (the empty host is tried and refused).
struct DefaultCase {
  const char* method;
  const char* server;
  const char* pgpServer;
};

const DefaultCase kDefaults[] = {
    {"ftpNavicure", servers::kNavicure, servers::kNavicure},
    {"ftpCareVu", servers::kCareVu, servers::kCareVuPgp},
    {"ftpWCMBP", servers::kWCMBP, servers::kWCMBP},
    {"ftpWCEDI", servers::kWCEDI, servers::kWCEDI},
    {"ftpRealMed", servers::kRealMed, servers::kRealMed},
    {"ftpJopari", servers::kJopariProduction, servers::kJopariProduction},
    {"ftpTHIN", nullptr, nullptr},
    {"ftpOfficeAlly", nullptr, nullptr},
    {"ftpATA", nullptr, nullptr},
    {"ftpMDOnline", nullptr, nullptr},
    {"ftpIngenix", servers::kIngenix, servers::kIngenix},
    {"ftpCLAIMSNET", servers::kClaimsNet, servers::kClaimsNetPgp},
    {"ftpP2P", nullptr, nullptr},
    {"ftpCAPARIO", servers::kCapario, servers::kCapario},
    {"ftpAVAILITY", nullptr, nullptr},
    {"ftpClaimMD", nullptr, nullptr},
    {"ftpRelayHealth", nullptr, nullptr},
    {"ftpIPlexus", servers::kIPlexus, servers::kIPlexus},
    {"ftpPAYSPAN", nullptr, nullptr},
    {"ftpPINSIGHT", servers::kPracticeInsight, servers::kPracticeInsight},
    {"ftpZirMed", nullptr, nullptr},
    {"ftpAETNA", nullptr, nullptr},
    {"ftpIMMTRAC", servers::kImmTrac, servers::kImmTrac},
    {"ftpTMHP", nullptr, nullptr},
    {"ftpENS", servers::kEns, servers::kEnsPgp},
    {"ftpGEDI", servers::kGatewayEDI, servers::kGatewayEDI},
};

TEST_F(MethodConnections, withoutAHostEachMethodTakesItsDefaultServerByConnectionType) {
  ASSERT_EQ(std::size(kDefaults), Methods().size());
  for (const DefaultCase& d : kDefaults) {
    for (int e : TypesOf(d.method)) {
      Args args;
      args.host = "";
      args.e = e;
      RunOnce(d.method, args);
      const char* value = e == 4 ? d.pgpServer : d.server;
      const std::string where = std::string(d.method) + " connection type " + std::to_string(e);
      const std::vector<std::string> shown = Shown();
      ASSERT_EQ(shown.size(), 1u) << where;
      if (value) {
        EXPECT_EQ(window->ftpConn.Hostname, HostOf(value)) << where;
        EXPECT_EQ(shown[0].rfind("Could not connect to " + HostOf(value) + ":", 0), 0u)
            << where << ": " << shown[0];
      } else {
        EXPECT_EQ(window->ftpConn.Hostname, "") << where;
        EXPECT_EQ(shown[0], "The server name \"\" cannot be used.") << where;
      }
    }
  }
}

TEST_F(MethodConnections, customPortRules) {
  struct PortCase {
    const char* method;
    const char* host;
    int e;
    int customport;
    int port;
    const char* caption;
  } cases[] = {
      // CareVu's own SFTP server listens on port 22: without a host the customport is replaced,
      // except for its PGP server (connection type 4).
      {"ftpCareVu", "", 0, 2022, 22, "FTP Transmit.SSH  carevu.servers.test:22"},
      {"ftpCareVu", "", 3, 2022, 22, kKept},
      {"ftpCareVu", "", 4, 2022, 2022, kKept},
      {"ftpCareVu", kHost, 0, 22, 22, "FTP Transmit.SSH  h.partner.test:22"},
      // Navicure always uses 22 for SSH.
      {"ftpNavicure", kHost, 0, 2022, 22, "FTP Transmit.SSH  h.partner.test:22"},
      // WCMBP's customport 0 stands for 1026.
      {"ftpWCMBP", kHost, 0, 0, 1026, "FTP Transmit.SSH  h.partner.test:1026"},
      {"ftpWCMBP", "", 0, 2222, 2222, "FTP Transmit.SSH  wcmbp.servers.test:2222"},
  };
  for (const PortCase& c : cases) {
    Args args;
    args.host = c.host;
    args.e = c.e;
    args.customport = c.customport;
    RunOnce(c.method, args);
    const std::string where = std::string(c.method) + " " + c.host + " e" + std::to_string(c.e) +
                              " customport " + std::to_string(c.customport);
    EXPECT_EQ(window->ftpConn.Port, c.port) << where;
    EXPECT_EQ(Caption(), c.caption ? c.caption : kFormerCaption) << where;
  }
}

TEST_F(MethodConnections, claimMDUsesPort22OnlyForItsOwnTransferServer) {
  const std::string own = HostOf(servers::kClaimMDTransfer);
  struct {
    std::string host;
    int port;
  } cases[] = {
      {own, 22},
      // The host is compared without regard to letter case.
      {os::UpperAscii(own), 22},
      {HostOf(servers::kClaimMD), 9922},
      {"claimmd-transfer.servers.test.other", 9922},
  };
  for (const auto& c : cases) {
    Args args;
    args.host = c.host;
    RunOnce("ftpClaimMD", args);
    EXPECT_EQ(window->ftpConn.Protocol, SFTP) << c.host;
    EXPECT_EQ(window->ftpConn.Port, c.port) << c.host;
    EXPECT_EQ(Caption(), "ftp.SSH  " + c.host + ":" + std::to_string(c.port)) << c.host;
  }
}

TEST_F(MethodConnections, p2pWithoutAHomeFolderStartsAtTheTop) {
  Args args;
  args.ftpHome = "";
  RunOnce("ftpP2P", args);
  EXPECT_EQ(Caption(), "FTP Transmit.SSH  h.partner.test/");
}

TEST_F(MethodConnections, tmhpListsWithoutExtraListArguments) {
  window->ftpConn.ListParams = "-la";
  RunOnce("ftpTMHP", Args{});
  EXPECT_EQ(window->ftpConn.ListParams, "");
}

// A server a method needs whose value is not configured.
struct MissingCase {
  const char* method;
  std::string host;
  int e;
  const char* value;
};

TEST_F(MethodConnections, aNeededServerThatIsNotSetIsNamedAndNothingIsTried) {
  const MissingCase cases[] = {
      {"ftpNavicure", "", 0, servers::kNavicure},
      {"ftpCareVu", "", 0, servers::kCareVu},
      {"ftpCareVu", "", 4, servers::kCareVuPgp},
      {"ftpWCMBP", "", 0, servers::kWCMBP},
      {"ftpWCEDI", "", 0, servers::kWCEDI},
      {"ftpRealMed", "", 1, servers::kRealMed},
      {"ftpJopari", "", 0, servers::kJopariProduction},
      {"ftpIngenix", "", 2, servers::kIngenix},
      {"ftpCLAIMSNET", "", 2, servers::kClaimsNet},
      {"ftpCLAIMSNET", "", 4, servers::kClaimsNetPgp},
      {"ftpCAPARIO", "", 0, servers::kCapario},
      {"ftpIPlexus", "", 0, servers::kIPlexus},
      {"ftpPINSIGHT", "", 0, servers::kPracticeInsight},
      {"ftpENS", "", 2, servers::kEns},
      {"ftpENS", "", 4, servers::kEnsPgp},
      {"ftpGEDI", "", 0, servers::kGatewayEDI},
      {"ftpIMMTRAC", kHost, 0, servers::kImmTrac},
      // CLAIMMD compares every host with its own transfer server's name.
      {"ftpClaimMD", kHost, 0, servers::kClaimMDTransfer},
  };
  for (const MissingCase& c : cases) {
    os::Registry().DeleteValue(kServersKey, c.value);
    window->mmoStatus->Clear();
    window->mmoStatus->Add("log of the run before");
    window->gSent = window->gReceived = true;
    window->gFileCount = 5;
    Args args;
    args.host = c.host;
    args.e = c.e;
    RunOnce(c.method, args);
    const std::string where = std::string(c.method) + " e" + std::to_string(c.e);
    EXPECT_EQ(Shown(),
              std::vector<std::string>{"The server name \"" + std::string(c.value) +
                                       "\" is not set (registry key Software\\Quorvane\\Servers), so "
                                       "nothing was transferred."})
        << where;
    // The window was not shown (showing clears the log) and nothing was configured.
    EXPECT_EQ(window->mmoStatus->Text(), "log of the run before\n") << where;
    EXPECT_EQ(Caption(), kFormerCaption) << where;
    EXPECT_EQ(window->ftpConn.Hostname, "former.host") << where;
    EXPECT_FALSE(window->gSent) << where;
    EXPECT_FALSE(window->gReceived) << where;
    EXPECT_EQ(window->gFileCount, 0) << where;
    os::Registry().WriteString(kServersKey, c.value, HostOf(c.value));
  }
}

}  // namespace
