#pragma once
// A transfer component pointed at a loopback test server under the configured name a
// clearinghouse would have (ftp.clearinghouse.test and its siblings), with every event it
// raises kept as one line of a log.
#include <string>
#include <vector>

#include "fixtures/FtpTestServer.h"
#include "fixtures/TempDir.h"
#include "platform/net/Ftp.h"

namespace ftptest {

inline int ProtocolOf(fixtures::FtpMode mode) {
  switch (mode) {
    case fixtures::FtpMode::Ftp:
      return net::kProtocolFTP;
    case fixtures::FtpMode::FtpsExplicit:
      return net::kProtocolFTPSExplicit;
    case fixtures::FtpMode::FtpsImplicit:
      return net::kProtocolFTPSImplicit;
    case fixtures::FtpMode::Sftp:
      return net::kProtocolSFTP;
  }
  return net::kProtocolFTP;
}

// The configured server name and port of a mode.
inline std::string HostOf(fixtures::FtpMode mode) {
  switch (mode) {
    case fixtures::FtpMode::Ftp:
      return "ftp.clearinghouse.test";
    case fixtures::FtpMode::Sftp:
      return "sftp.clearinghouse.test";
    default:
      return "ftps.clearinghouse.test";
  }
}

inline int PortOf(fixtures::FtpMode mode) {
  switch (mode) {
    case fixtures::FtpMode::Sftp:
      return 22;
    case fixtures::FtpMode::FtpsImplicit:
      return 990;
    default:
      return 21;
  }
}

inline const char* NameOf(fixtures::FtpMode mode) {
  switch (mode) {
    case fixtures::FtpMode::Ftp:
      return "FTP";
    case fixtures::FtpMode::FtpsExplicit:
      return "FTPS explicit";
    case fixtures::FtpMode::FtpsImplicit:
      return "FTPS implicit";
    case fixtures::FtpMode::Sftp:
      return "SFTP";
  }
  return "?";
}

// "HOST:PORT:127.0.0.1:<server port>": sends the configured name to the test server.
inline std::string ConnectToEntry(const std::string& host, int port, const fixtures::FtpTestServer& server) {
  return host + ":" + std::to_string(port) + ":127.0.0.1:" + std::to_string(server.Port());
}

// Points the component at the server under the mode's configured name and logs its events.
inline void Point(net::FtpClient& ftp, const fixtures::FtpTestServer& server, std::vector<std::string>& log,
                  const std::string& knownHosts) {
  const fixtures::FtpMode mode = server.Mode();
  ftp.Protocol = ProtocolOf(mode);
  ftp.Hostname = HostOf(mode);
  ftp.Port = PortOf(mode);
  ftp.Login = server.User();
  ftp.Password = server.Password();
  ftp.ConnectTo = {ConnectToEntry(ftp.Hostname, ftp.Port, server)};
  ftp.CAFile = fixtures::FtpTestServer::CaFile();
  ftp.KnownHostsFile = knownHosts;
  ftp.Timeout = 30;
  ftp.OnConnected = [&log](int code, const std::string& text) { log.push_back("connected " + std::to_string(code) + " " + text); };
  ftp.OnDone = [&log](int code, const std::string& text) { log.push_back("done " + std::to_string(code) + " " + text); };
  ftp.OnFTPReply = [&log](const std::string& cmd, int, const std::string& text) { log.push_back("reply to " + cmd + ": " + text); };
  ftp.OnPreTranslateCommand = [&log](const std::string& cmd) { log.push_back("> " + cmd); };
  ftp.OnPreTranslateReply = [&log](int, const std::string& text) { log.push_back("< " + text); };
  ftp.OnHostFingerprint = [&log](const std::string& fp, bool ok) { log.push_back("key " + fp + (ok ? " accepted" : " refused")); };
  ftp.OnHostCertificate = [&log](int, const std::string& text) { log.push_back("certificate " + text); };
}

inline bool LogHolds(const std::vector<std::string>& log, const std::string& text) {
  for (const std::string& line : log)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace ftptest
