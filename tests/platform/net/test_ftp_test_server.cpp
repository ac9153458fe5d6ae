// The test FTP server fixture itself, over plain sockets: it starts in every mode, its user
// logs in with the right password only, KillSessions drops open connections while the listener
// goes on, and Stop makes the port refuse connections. The protocols are tested against the
// transfer component.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "fixtures/FtpTestServer.h"

namespace {

using fixtures::FtpMode;
using fixtures::FtpTestServer;

// A connection to 127.0.0.1:port; -1 when refused.
int Connect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// What arrives within five seconds, up to the first line end; empty on end of stream.
std::string ReadLine(int fd) {
  std::string line;
  char c;
  while (line.empty() || line.back() != '\n') {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0 || ::read(fd, &c, 1) != 1) break;
    line += c;
  }
  return line;
}

std::string Command(int fd, const std::string& command) {
  std::string text = command + "\r\n";
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return "";
  return ReadLine(fd);
}

TEST(FtpTestServer, StartsInEveryModeAndStopRefusesConnections) {
  for (FtpMode mode : {FtpMode::Ftp, FtpMode::FtpsExplicit, FtpMode::FtpsImplicit, FtpMode::Sftp}) {
    SCOPED_TRACE(static_cast<int>(mode));
    FtpTestServer server(mode);
    ASSERT_GT(server.Port(), 0);
    int fd = Connect(server.Port());
    ASSERT_GE(fd, 0) << server.Log();
    // Implicit TLS waits for the client to speak first; the others greet.
    if (mode == FtpMode::Sftp) {
      EXPECT_EQ(ReadLine(fd).rfind("SSH-2.0-", 0), 0u) << server.Log();
    } else if (mode != FtpMode::FtpsImplicit) {
      EXPECT_EQ(ReadLine(fd).rfind("220 ", 0), 0u) << server.Log();
    }
    ::close(fd);

    server.Stop();
    EXPECT_EQ(Connect(server.Port()), -1);
    server.Stop();  // again: nothing left to do
  }
}

TEST(FtpTestServer, UserLogsInWithItsPasswordOnly) {
  FtpTestServer server(FtpMode::Ftp);
  int fd = Connect(server.Port());
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ReadLine(fd).substr(0, 4), "220 ");
  EXPECT_EQ(Command(fd, "USER " + server.User()).substr(0, 4), "331 ");
  EXPECT_EQ(Command(fd, "PASS wrong").substr(0, 4), "530 ") << server.Log();
  EXPECT_EQ(Command(fd, "USER " + server.User()).substr(0, 4), "331 ");
  EXPECT_EQ(Command(fd, "PASS " + server.Password()).substr(0, 4), "230 ") << server.Log();
  // The home is the root the user sees.
  EXPECT_EQ(Command(fd, "PWD"), "257 \"/\" is the current directory\r\n");
  ::close(fd);
}

TEST(FtpTestServer, KillSessionsDropsConnectionsButKeepsListening) {
  FtpTestServer server(FtpMode::Ftp);
  int fd = Connect(server.Port());
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ReadLine(fd).substr(0, 4), "220 ");

  server.KillSessions();
  char c;
  EXPECT_LE(::read(fd, &c, 1), 0);  // end of stream or reset
  ::close(fd);

  fd = Connect(server.Port());
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ReadLine(fd).substr(0, 4), "220 ") << server.Log();
  ::close(fd);
}

TEST(FtpTestServer, EveryServerHasItsOwnPortAndRoot) {
  fixtures::FtpServerOptions options;
  options.hostKeyFile = FtpTestServer::NewHostKey();
  FtpTestServer a(FtpMode::Ftp), b(FtpMode::Sftp, options);
  EXPECT_NE(a.Port(), b.Port());
  EXPECT_NE(a.Root(), b.Root());
  EXPECT_TRUE(a.HostKeyFile().empty());
  EXPECT_FALSE(b.HostKeyFile().empty());
}

}  // namespace
