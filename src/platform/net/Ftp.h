#pragma once
// Transfer component: FTP, FTP over TLS (explicit and implicit) and SFTP over libcurl, in
// blocking mode. One libcurl handle serves a whole run, so the FTP control connection or the
// SSH session opened by Connect stays open for the listings, uploads and downloads that follow
// until Disconnect.
//
// Every operation blocks until it has finished and raises NetError with a readable text on
// failure; its events (log lines, progress) are delivered on the calling thread while it
// waits. A progress handler may process window messages; an operation started from inside one
// of its own events is refused, and Abort (or Disconnect) called from an event cancels the
// running operation, which then fails with "The transfer was cancelled.".
//
// Trust: SFTP remembers the first host key of each host and port in KnownHostsFile and
// refuses a key that differs from the remembered one; FTP over TLS checks the server's
// certificate and host name against the system's trusted authorities plus CAFile.
//
// Remote names handed to the operations are checked: GetFile, DeleteFile and Rename take
// their last component as a plain base name (no "..", no "\", no drive prefix, no control
// character), so a name that came from a listing can never address another local or remote
// place. No event ever carries the password.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/Http.h"  // NetError

namespace net {

// The protocol values.
inline constexpr int kProtocolFTP = 0;
inline constexpr int kProtocolSFTP = 1;
inline constexpr int kProtocolFTPSExplicit = 3;  // AUTH TLS on the FTP port
inline constexpr int kProtocolFTPSImplicit = 4;  // TLS from the first byte, on any port

// The state value of an open connection; anything else is not connected.
inline constexpr int kStateConnected = 4;
inline constexpr int kStateDisconnected = 0;

// The kind of a listed item: 0 a folder, 1 a file (any other value is a file too).
inline constexpr int kItemFolder = 0;
inline constexpr int kItemFile = 1;

struct DirItem {
  std::string Name;
  int Type = kItemFile;
  std::int64_t Size = -1;  // -1 when the listing does not say
};

// One line of a directory listing read as a folder item: Unix "ls -l" lines (FTP and SFTP
// servers) and Windows/IIS lines ("01-02-23  10:22AM  <DIR>  name"). Symbolic links are
// files unless their mode line says otherwise; "name -> target" gives "name". Returns false
// for a line that is no item ("total 12", blank lines, unreadable lines).
bool ParseListLine(const std::string& line, DirItem& item);

// True when name can be used as one file name inside a local or remote folder: not empty,
// not "." or "..", no "/" or "\", no drive prefix ("C:"), no control character.
bool IsPlainBaseName(const std::string& name);

class FtpClient {
 public:
  FtpClient();
  ~FtpClient();
  FtpClient(const FtpClient&) = delete;
  FtpClient& operator=(const FtpClient&) = delete;

  // Settings of the next Connect (changing them while connected takes effect then).
  bool Blocking = true;  // always blocking; kept as the methods set it
  int TransferMode = 0;  // 0: binary
  int ProxyType = 0;     // 0: no proxy (the only kind offered)
  // Seconds of silence allowed: connecting, waiting for a reply, or a transfer that moves no
  // byte for this long fails. A long transfer that keeps moving is never cut. 0: 120.
  int Timeout = 120;
  std::string ListParams;  // extra LIST arguments; the methods set it empty
  bool Passive = true;     // false: active-mode FTP (the server connects back)
  int Protocol = kProtocolFTP;
  int Port = 21;
  std::string Login;
  std::string Password;
  std::string Hostname;

  // The file where SFTP host keys are remembered (OpenSSH known_hosts format). Empty: no key
  // is ever accepted.
  std::string KnownHostsFile;
  // A CA certificate file (PEM) trusted for FTP over TLS beside the system's authorities.
  std::string CAFile;
  // Redirections of a fixed host:port to another, "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT"
  // (tests send a configured server name to a loopback server). Kept across runs. The host
  // key and certificate checks still name the configured host.
  std::vector<std::string> ConnectTo;

  // State: kStateConnected between a successful Connect and Disconnect (or a lost connection).
  int State() const;
  // The result of the last ListDir, "." and ".." included when the server lists them.
  std::vector<DirItem> DirItems;

  // Events. Each is optional.
  // After Connect: 0 and "Connected." or the error code and text of the failure.
  std::function<void(int errorCode, const std::string& errorText)> OnConnected;
  // After every other operation: 0 and "" or its error code and text.
  std::function<void(int errorCode, const std::string& errorText)> OnDone;
  // Every reply line of an FTP server with the command it answers.
  std::function<void(const std::string& command, int replyCode, const std::string& replyText)> OnFTPReply;
  // Every command line about to be sent (FTP), or the SFTP request being made. A password
  // is shown as "PASS ****".
  std::function<void(const std::string& command)> OnPreTranslateCommand;
  // Every reply line received.
  std::function<void(int code, const std::string& reply)> OnPreTranslateReply;
  // SFTP: the server's host key fingerprint ("SHA256:..." as OpenSSH prints it) and whether
  // the remembered-key policy accepts it. Handlers see the decision; they cannot change it.
  std::function<void(const std::string& fingerprint, bool accepted)> OnHostFingerprint;
  // FTP over TLS: a certificate problem (error code and text) when the certificate was refused.
  std::function<void(int errorCode, const std::string& errorText)> OnHostCertificate;
  // Bytes moved so far and the expected total (0 while unknown), during every operation and
  // at least about once a second while it waits.
  std::function<void(std::int64_t position, std::int64_t total)> OnProgress;

  // Opens the connection and logs in. Throws NetError (wrong password, server absent, host
  // key refused, certificate refused, timeout).
  void Connect();
  // Closes the connection; harmless when not connected. Called from an event of a running
  // operation, it cancels that operation and closes when it has ended.
  void Disconnect();
  // Cancels the running operation (from one of its events); it fails with code 42.
  void Abort();

  // Lists one remote folder into DirItems.
  void ListDir(const std::string& RemotePath);
  // Uploads LocalFile into the remote folder RemotePath under the local file's name. The file
  // arrives under a temporary name in that folder (its name + ".part") and takes its own name
  // only when all of it has arrived, so a failed upload never leaves a file under that name.
  // After a failure the temporary file is removed, over a new connection when the connection
  // was lost (closed again afterwards), and the log says whether anything was left and
  // whether it was removed. The error's text says what happened in the clerk's words; the
  // Done event carries the network library's own text.
  void PutFile(const std::string& LocalFile, const std::string& RemotePath);
  // Downloads RemoteFile into the local folder LocalPath under the remote file's name. The
  // file arrives under a temporary name and takes its name only when complete; an existing
  // local file of that name is never replaced (NetError). On failure nothing is left behind.
  void GetFile(const std::string& LocalPath, const std::string& RemoteFile);
  void DeleteFile(const std::string& RemotePath);
  // Renames or moves OldRemotePath to NewRemotePath on the server.
  void Rename(const std::string& NewRemotePath, const std::string& OldRemotePath);

  // True while an operation runs.
  bool Busy() const { return busy_; }

  // The version text of the component: libcurl's, with its TLS and SSH libraries.
  static std::string Version();
  // True when the network library offers FTP, FTP over TLS and SFTP.
  static bool Available();

  struct Impl;  // the libcurl side of the component

 private:
  std::unique_ptr<Impl> impl_;
  bool busy_ = false;
};

}  // namespace net
