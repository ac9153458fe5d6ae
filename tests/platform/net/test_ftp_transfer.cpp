// The transfer component against real FTP, FTPS and SFTP servers on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "fixtures/HttpTestServer.h"
#include "fixtures/TempDir.h"
#include "FtpFixture.h"

namespace {

using fixtures::FtpMode;
using fixtures::FtpServerOptions;
using fixtures::FtpTestServer;
namespace fs = std::filesystem;

// Every name in a folder, temporary files included.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Bytes that a text-mode transfer would spoil.
std::string Binary(size_t size) {
  std::string s;
  for (size_t i = 0; i < size; ++i) s += static_cast<char>((i * 31 + i / 253) & 0xff);
  return s + std::string("\r\n\n\r\0\x1a", 6);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A client of one server, with a download folder and a known-hosts file of its own.
struct Client {
  explicit Client(const FtpTestServer& server) { ftptest::Point(ftp, server, log, keys.file("known_hosts")); }
  fixtures::TempDir local;
  fixtures::TempDir keys;
  std::vector<std::string> log;
  net::FtpClient ftp;
};

struct ProtocolCase {
  FtpMode mode;
  bool passive;
};

std::string CaseName(const testing::TestParamInfo<ProtocolCase>& info) {
  std::string name = ftptest::NameOf(info.param.mode);
  name += info.param.passive ? "" : " active";
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

class EveryProtocol : public testing::TestWithParam<ProtocolCase> {};

TEST_P(EveryProtocol, connectsListsSendsFetchesRenamesAndDeletes) {
  FtpTestServer server(GetParam().mode);
  const std::string root = server.Root();
  fs::create_directories(root + "/IN BOX");
  WriteFile(root + "/Überweisungen/März 2026.835", Binary(70000));
  WriteFile(root + "/report 1.999", "ISA*00*~");

  Client c(server);
  c.ftp.Passive = GetParam().passive;
  c.ftp.Connect();
  ASSERT_EQ(c.ftp.State(), net::kStateConnected);
  EXPECT_TRUE(ftptest::LogHolds(c.log, "connected 0 Connected."));

  c.ftp.ListDir("/");
  auto find = [&](const std::string& name) {
    return std::find_if(c.ftp.DirItems.begin(), c.ftp.DirItems.end(),
                        [&](const net::DirItem& i) { return i.Name == name; });
  };
  ASSERT_NE(find("IN BOX"), c.ftp.DirItems.end());
  EXPECT_EQ(find("IN BOX")->Type, net::kItemFolder);
  ASSERT_NE(find("Überweisungen"), c.ftp.DirItems.end());
  EXPECT_EQ(find("Überweisungen")->Type, net::kItemFolder);
  ASSERT_NE(find("report 1.999"), c.ftp.DirItems.end());
  EXPECT_NE(find("report 1.999")->Type, net::kItemFolder);

  const std::string claim = c.local.write("claim 0512.837", Binary(5000));
  c.ftp.PutFile(claim, "/IN BOX");
  EXPECT_EQ(fixtures::ReadAll(root + "/IN BOX/claim 0512.837"), Binary(5000));
  // Only the finished file: nothing of the upload is left under another name.
  EXPECT_EQ(Names(root + "/IN BOX"), std::vector<std::string>{"claim 0512.837"});

  fs::path downloads = c.local.path() / "in";
  fs::create_directories(downloads);
  c.ftp.GetFile(downloads.string() + "/", "/Überweisungen/März 2026.835");
  EXPECT_EQ(fixtures::ReadAll((downloads / "März 2026.835").string()), Binary(70000));
  EXPECT_EQ(Names(downloads), std::vector<std::string>{"März 2026.835"});

  c.ftp.Rename("/Überweisungen/März 2026.done", "/Überweisungen/März 2026.835");
  EXPECT_TRUE(fs::exists(root + "/Überweisungen/März 2026.done"));
  EXPECT_FALSE(fs::exists(root + "/Überweisungen/März 2026.835"));

  c.ftp.DeleteFile("/IN BOX/claim 0512.837");
  EXPECT_FALSE(fs::exists(root + "/IN BOX/claim 0512.837"));

  // The connection was kept: one login for the whole run.
  EXPECT_EQ(std::count_if(c.log.begin(), c.log.end(), [](const std::string& l) { return l.rfind("connected", 0) == 0; }), 1);
  c.ftp.Disconnect();
  EXPECT_EQ(c.ftp.State(), net::kStateDisconnected);
  EXPECT_FALSE(ftptest::LogHolds(c.log, server.Password()));
}

INSTANTIATE_TEST_SUITE_P(Transfers, EveryProtocol,
                         testing::Values(ProtocolCase{FtpMode::Ftp, true}, ProtocolCase{FtpMode::Ftp, false},
                                         ProtocolCase{FtpMode::FtpsExplicit, true},
                                         ProtocolCase{FtpMode::FtpsImplicit, true}, ProtocolCase{FtpMode::Sftp, true}),
                         CaseName);

class ProtocolErrors : public testing::TestWithParam<FtpMode> {};

TEST_P(ProtocolErrors, wrongPasswordIsAClearFailureThatNeverShowsThePassword) {
  FtpTestServer server(GetParam());
  Client c(server);
  c.ftp.Password = "wrong secret 41";
  try {
    c.ftp.Connect();
    FAIL() << "the login was accepted";
  } catch (const net::NetError& e) {
    EXPECT_NE(std::string(e.what()).find("refused the login of \"clerk\""), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).find("wrong secret 41"), std::string::npos);
  }
  EXPECT_EQ(c.ftp.State(), net::kStateDisconnected);
  EXPECT_FALSE(ftptest::LogHolds(c.log, "wrong secret 41"));
  if (GetParam() != FtpMode::Sftp) {
    EXPECT_TRUE(ftptest::LogHolds(c.log, "> PASS ****"));
  }
  EXPECT_THROW(c.ftp.ListDir("/"), net::NetError);
  EXPECT_TRUE(Names(c.local.path()).empty());
}

TEST_P(ProtocolErrors, aServerThatDropsMidTransferLeavesNoPartialFileAndKeepsTheServerCopy) {
  FtpServerOptions slow;
  slow.transferRateKiB = 256;
  FtpTestServer server(GetParam(), slow);
  const std::string big = Binary(3 * 1024 * 1024);
  WriteFile(server.Root() + "/out/big.835", big);

  Client c(server);
  bool killed = false;
  c.ftp.OnProgress = [&](std::int64_t position, std::int64_t) {
    if (!killed && position > 64 * 1024) {
      killed = true;
      server.KillSessions();
    }
  };
  c.ftp.Connect();
  try {
    c.ftp.GetFile(c.local.dir(), "/out/big.835");
    FAIL() << "the download was reported complete";
  } catch (const net::NetError& e) {
    EXPECT_STRNE(e.what(), "");
  }
  EXPECT_TRUE(killed);
  EXPECT_TRUE(Names(c.local.path()).empty()) << "a partial or temporary file was left";
  EXPECT_EQ(fixtures::ReadAll(server.Root() + "/out/big.835"), big);
  EXPECT_EQ(c.ftp.State(), net::kStateDisconnected);
  // A lost connection is not reopened behind the caller's back.
  EXPECT_THROW(c.ftp.ListDir("/out"), net::NetError);
}

INSTANTIATE_TEST_SUITE_P(Failures, ProtocolErrors,
                         testing::Values(FtpMode::Ftp, FtpMode::FtpsExplicit, FtpMode::Sftp),
                         [](const testing::TestParamInfo<FtpMode>& info) {
                           std::string name = ftptest::NameOf(info.param);
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

TEST(FtpComponent, anAbsentServerIsAClearFailure) {
  fixtures::TempDir local;
  net::FtpClient ftp;
  ftp.Hostname = "ftp.clearinghouse.test";
  ftp.Port = 21;
  ftp.ConnectTo = {"ftp.clearinghouse.test:21:127.0.0.1:" + std::to_string(fixtures::UnusedLoopbackPort())};
  ftp.Login = "clerk";
  ftp.Password = "pw";
  int connectedCode = -1;
  ftp.OnConnected = [&](int code, const std::string&) { connectedCode = code; };
  try {
    ftp.Connect();
    FAIL();
  } catch (const net::NetError& e) {
    EXPECT_NE(std::string(e.what()).find("Could not connect to ftp.clearinghouse.test:21"), std::string::npos) << e.what();
  }
  EXPECT_GT(connectedCode, 0);
  EXPECT_EQ(ftp.State(), net::kStateDisconnected);
}

TEST(FtpComponent, aServerNameThatCannotBeOneIsRefusedBeforeAnythingIsSent) {
  for (const char* host : {"", "evil.test/path", "user@host", "host\r\nQUIT"}) {
    net::FtpClient ftp;
    ftp.Hostname = host;
    EXPECT_THROW(ftp.Connect(), net::NetError) << host;
  }
}

class FtpSession : public testing::Test {
 protected:
  FtpTestServer server{FtpMode::Ftp};
  Client c{server};
  void SetUp() override {
    WriteFile(server.Root() + "/out/a.999", "first");
    WriteFile(server.Root() + "/out/b.999", "second");
    c.ftp.Connect();
  }
};

TEST_F(FtpSession, aLocalFileOfTheSameNameIsNeverReplaced) {
  const std::string waiting = c.local.write("a.999", "older report still waiting");
  EXPECT_THROW(c.ftp.GetFile(c.local.dir(), "/out/a.999"), net::NetError);
  EXPECT_EQ(fixtures::ReadAll(waiting), "older report still waiting");
  EXPECT_EQ(Names(c.local.path()), std::vector<std::string>{"a.999"});
  // A refused download leaves the connection usable.
  c.ftp.GetFile(c.local.dir(), "/out/b.999");
  EXPECT_EQ(fixtures::ReadAll(c.local.file("b.999")), "second");
}

TEST_F(FtpSession, namesThatCouldLeaveTheirFolderOrCarryCommandsAreRefused) {
  for (const char* remote : {"/out/..", "/out/.", "/out/a\\b", "/out/C:x", "/out/a\rb", "/out/a\nDELE /out/b.999"})
    EXPECT_THROW(c.ftp.GetFile(c.local.dir(), remote), net::NetError) << remote;
  EXPECT_THROW(c.ftp.DeleteFile("/out/a.999\r\nDELE /out/b.999"), net::NetError);
  EXPECT_THROW(c.ftp.Rename("/out/..", "/out/a.999"), net::NetError);
  EXPECT_THROW(c.ftp.ListDir("/out\r\nDELE b.999"), net::NetError);
  EXPECT_TRUE(Names(c.local.path()).empty());
  EXPECT_EQ(fixtures::ReadAll(server.Root() + "/out/b.999"), "second");
  EXPECT_EQ(fixtures::ReadAll(server.Root() + "/out/a.999"), "first");
}

TEST_F(FtpSession, aMissingFolderFailsThatOperationOnly) {
  EXPECT_THROW(c.ftp.ListDir("/no such folder"), net::NetError);
  EXPECT_THROW(c.ftp.PutFile(c.local.write("x.837", "ISA"), "/no such folder"), net::NetError);
  EXPECT_THROW(c.ftp.GetFile(c.local.dir(), "/out/missing.999"), net::NetError);
  EXPECT_EQ(c.ftp.State(), net::kStateConnected);
  c.ftp.ListDir("/out");
  EXPECT_EQ(c.ftp.DirItems.size(), 2u);
  EXPECT_EQ(Names(c.local.path()), std::vector<std::string>{"x.837"});
}

TEST_F(FtpSession, anOperationStartedFromAnEventIsRefusedAndAbortCancels) {
  const std::string big = Binary(512 * 1024);
  WriteFile(server.Root() + "/out/big.835", big);
  std::string nested;
  c.ftp.OnProgress = [&](std::int64_t, std::int64_t) {
    if (!nested.empty()) return;
    try {
      c.ftp.ListDir("/");
      nested = "ran";
    } catch (const net::NetError& e) {
      nested = e.what();
    }
  };
  c.ftp.GetFile(c.local.dir(), "/out/big.835");
  EXPECT_EQ(nested, "Another transfer is still running.");
  EXPECT_EQ(fixtures::ReadAll(c.local.file("big.835")), big);

  fixtures::TempDir second;
  c.ftp.OnProgress = [&](std::int64_t, std::int64_t) { c.ftp.Abort(); };
  try {
    c.ftp.GetFile(second.dir(), "/out/big.835");
    FAIL();
  } catch (const net::NetError& e) {
    EXPECT_STREQ(e.what(), "The transfer was cancelled.");
  }
  EXPECT_TRUE(Names(second.path()).empty());
}

TEST(SftpHostKeys, firstKeyRememberedSameKeyAcceptedChangedKeyRefused) {
  fixtures::TempDir keys;
  const std::string knownHosts = keys.file("quorvane/known_hosts");
  auto client = [&](const FtpTestServer& server, int port, std::vector<std::string>& log) {
    auto ftp = std::make_unique<net::FtpClient>();
    ftptest::Point(*ftp, server, log, knownHosts);
    ftp->Port = port;
    ftp->ConnectTo = {ftptest::ConnectToEntry(ftp->Hostname, port, server)};
    return ftp;
  };

  std::vector<std::string> log;
  {
    FtpTestServer first(FtpMode::Sftp);
    auto ftp = client(first, 22, log);
    ftp->Connect();
    ftp->Disconnect();
    const std::string remembered = fixtures::ReadAll(knownHosts);
    EXPECT_EQ(remembered.rfind("sftp.clearinghouse.test ", 0), 0u) << remembered;
    EXPECT_EQ(std::count(remembered.begin(), remembered.end(), '\n'), 1);
    // The same key is accepted and not remembered twice.
    ftp->Connect();
    ftp->Disconnect();
    EXPECT_EQ(fixtures::ReadAll(knownHosts), remembered);
    EXPECT_TRUE(ftptest::LogHolds(log, "accepted"));
  }

  FtpServerOptions other;
  other.hostKeyFile = FtpTestServer::NewHostKey();
  FtpTestServer impostor(FtpMode::Sftp, other);
  fs::create_directories(impostor.Root() + "/in");
  const std::string before = fixtures::ReadAll(knownHosts);
  std::vector<std::string> log2;
  auto ftp = client(impostor, 22, log2);
  try {
    ftp->Connect();
    FAIL() << "a changed host key was accepted";
  } catch (const net::NetError& e) {
    EXPECT_NE(std::string(e.what()).find("sftp.clearinghouse.test:22"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("nothing was sent"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(ftptest::LogHolds(log2, "refused"));
  EXPECT_EQ(ftp->State(), net::kStateDisconnected);
  fixtures::TempDir local;
  EXPECT_THROW(ftp->PutFile(local.write("claim.837", "ISA"), "/in"), net::NetError);
  EXPECT_TRUE(Names(impostor.Root() + "/in").empty());
  EXPECT_EQ(fixtures::ReadAll(knownHosts), before);

  // Another port of the same host is another server: its first key is remembered beside.
  std::vector<std::string> log3;
  auto elsewhere = client(impostor, 2222, log3);
  elsewhere->Connect();
  EXPECT_NE(fixtures::ReadAll(knownHosts).find("\n[sftp.clearinghouse.test]:2222 "), std::string::npos);
}

TEST(SftpHostKeys, withoutAKnownHostsFileNoKeyIsAccepted) {
  FtpTestServer server(FtpMode::Sftp);
  std::vector<std::string> log;
  net::FtpClient ftp;
  ftptest::Point(ftp, server, log, "");
  EXPECT_THROW(ftp.Connect(), net::NetError);
  EXPECT_EQ(ftp.State(), net::kStateDisconnected);
}

struct CertificateCase {
  const char* what;
  bool untrustedServer;
  bool trustTestCA;
  const char* configuredHost;
  bool accepted;
};

class FtpsCertificates : public testing::TestWithParam<CertificateCase> {};

TEST_P(FtpsCertificates, areCheckedAgainstTheTrustedAuthoritiesAndTheHostName) {
  const CertificateCase& k = GetParam();
  FtpServerOptions options;
  options.untrustedCertificate = k.untrustedServer;
  FtpTestServer server(FtpMode::FtpsExplicit, options);
  Client c(server);
  if (!k.trustTestCA) c.ftp.CAFile.clear();
  c.ftp.Hostname = k.configuredHost;
  c.ftp.ConnectTo = {ftptest::ConnectToEntry(k.configuredHost, 21, server)};
  if (k.accepted) {
    EXPECT_NO_THROW(c.ftp.Connect()) << k.what;
    EXPECT_EQ(c.ftp.State(), net::kStateConnected);
    return;
  }
  try {
    c.ftp.Connect();
    FAIL() << k.what;
  } catch (const net::NetError& e) {
    EXPECT_NE(std::string(e.what()).find("is not trusted"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(ftptest::LogHolds(c.log, "certificate "));
  EXPECT_FALSE(ftptest::LogHolds(c.log, "> USER"));
}

INSTANTIATE_TEST_SUITE_P(
    Trust, FtpsCertificates,
    testing::Values(CertificateCase{"the test CA's certificate", false, true, "ftps.clearinghouse.test", true},
                    CertificateCase{"no trusted CA file", false, false, "ftps.clearinghouse.test", false},
                    CertificateCase{"a self-signed certificate", true, true, "ftps.clearinghouse.test", false},
                    CertificateCase{"another host's certificate", false, true, "other.clearinghouse.example", false}));

}  // namespace
