#include "platform/net/Ftp.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>

#include "platform/net/CurlSupport.h"
#include "platform/os/Files.h"
#include "platform/os/Pump.h"

namespace net {
namespace {

using detail::Append;
using detail::FileDeleter;
using detail::GlobalInit;
using detail::Slist;

bool HasControlCharacter(const std::string& text) {
  for (unsigned char ch : text)
    if (ch < 0x20 || ch == 0x7f) return true;
  return false;
}

// The last component of a remote path ("/in/a.txt" gives "a.txt").
std::string LastComponent(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  auto slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

bool IsSftp(int protocol) { return protocol == kProtocolSFTP; }

// Failures after which the connection cannot be used any more. Errors about one file or
// command (not found, refused, local write) leave it open.
bool LosesConnection(CURLcode rc) {
  switch (rc) {
    case CURLE_OK:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_WRITE_ERROR:
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_REMOTE_FILE_EXISTS:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_FILESIZE_EXCEEDED:
      return false;
    default:
      return true;
  }
}

std::string Base64(const std::string& data) {
  std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// "SHA256:..." of a raw host key, as OpenSSH prints fingerprints.
std::string Sha256Fingerprint(const unsigned char* key, size_t len) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLen = 0;
  if (EVP_Digest(key, len, digest, &digestLen, EVP_sha256(), nullptr) != 1) return "SHA256:?";
  std::string text = Base64(std::string(reinterpret_cast<const char*>(digest), digestLen));
  while (!text.empty() && text.back() == '=') text.pop_back();
  return "SHA256:" + text;
}

const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

bool IsMonth(const std::string& t) {
  if (t.size() != 3) return false;
  for (const char* m : kMonths)
    if (strncasecmp(t.c_str(), m, 3) == 0) return true;
  return false;
}

bool AllDigits(const std::string& t) {
  if (t.empty()) return false;
  for (unsigned char c : t)
    if (!std::isdigit(c)) return false;
  return true;
}

// A size field of digits as a number of bytes; false when it does not fit one (a listing line
// with such a size is not read).
bool ReadSize(const std::string& digits, std::int64_t& size) {
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, size);
  return error == std::errc() && stop == end;
}

// "12:00" or "2023".
bool IsTimeOrYear(const std::string& t) {
  if (t.size() == 4 && AllDigits(t)) return true;
  auto colon = t.find(':');
  return colon != std::string::npos && colon > 0 && AllDigits(t.substr(0, colon)) && AllDigits(t.substr(colon + 1));
}

// "01-02-23" or "01-02-2023".
bool IsWindowsDate(const std::string& t) {
  if (t.size() != 8 && t.size() != 10) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    bool sep = i == 2 || i == 5;
    if (sep ? (t[i] != '-' && t[i] != '/') : !std::isdigit(static_cast<unsigned char>(t[i]))) return false;
  }
  return true;
}

// "10:22AM", "10:22 PM" is two tokens: "10:22" then "PM".
bool IsWindowsTime(const std::string& t) {
  std::string s = t;
  if (s.size() > 2) {
    std::string tail = s.substr(s.size() - 2);
    if (strcasecmp(tail.c_str(), "AM") == 0 || strcasecmp(tail.c_str(), "PM") == 0) s.resize(s.size() - 2);
  }
  return IsTimeOrYear(s) && s.find(':') != std::string::npos;
}

struct Token {
  std::string text;
  size_t end;  // the position just after it in the line
};

std::vector<Token> Tokens(const std::string& line, size_t most) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < line.size() && out.size() < most) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    size_t b = i;
    while (i < line.size() && line[i] != ' ') ++i;
    out.push_back({line.substr(b, i - b), i});
  }
  return out;
}

}  // namespace

bool IsPlainBaseName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of("/\\") != std::string::npos) return false;
  if (HasControlCharacter(name)) return false;
  // A drive prefix ("C:", "C:name").
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  return true;
}

bool ParseListLine(const std::string& raw, DirItem& item) {
  std::string line = raw;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  std::vector<Token> t = Tokens(line, 12);
  if (t.size() < 4) return false;

  // Windows/IIS: date, time, "<DIR>" or size, name.
  if (IsWindowsDate(t[0].text)) {
    size_t k = 1;
    if (!IsWindowsTime(t[k].text)) return false;
    if (t.size() > k + 1 && (strcasecmp(t[k + 1].text.c_str(), "AM") == 0 || strcasecmp(t[k + 1].text.c_str(), "PM") == 0))
      ++k;
    if (t.size() < k + 3) return false;
    const std::string& kind = t[k + 1].text;
    size_t nameStart = t[k + 1].end + 1;
    if (nameStart > line.size()) return false;
    while (nameStart < line.size() && line[nameStart] == ' ') ++nameStart;
    item = DirItem{};
    item.Name = line.substr(nameStart);
    if (strcasecmp(kind.c_str(), "<DIR>") == 0) {
      item.Type = kItemFolder;
    } else if (AllDigits(kind)) {
      item.Type = kItemFile;
      if (!ReadSize(kind, item.Size)) return false;
    } else {
      return false;
    }
    return !item.Name.empty();
  }

  // Unix "ls -l": mode, links, owner, [group,] size, month, day, time or year, name.
  const std::string& mode = t[0].text;
  if (mode.size() < 10 || std::string("-dlcbps").find(mode[0]) == std::string::npos) return false;
  for (size_t i = 3; i + 2 < t.size(); ++i) {
    if (!IsMonth(t[i].text) || !AllDigits(t[i + 1].text) || t[i + 1].text.size() > 2 || !IsTimeOrYear(t[i + 2].text))
      continue;
    size_t nameStart = t[i + 2].end + 1;
    if (nameStart >= line.size()) return false;
    item = DirItem{};
    item.Name = line.substr(nameStart);
    if (mode[0] == 'l') {
      auto arrow = item.Name.find(" -> ");
      if (arrow != std::string::npos) item.Name.resize(arrow);
    }
    item.Type = mode[0] == 'd' ? kItemFolder : kItemFile;
    if (AllDigits(t[i - 1].text) && !ReadSize(t[i - 1].text, item.Size)) return false;
    return !item.Name.empty();
  }
  return false;
}

// The running state of the component and of one operation.
struct FtpClient::Impl {
  FtpClient* self = nullptr;
  std::unique_ptr<CURL, detail::EasyDeleter> curl;
  bool connected = false;
  std::string base;       // "ftp://host:port" of the open connection
  std::string entryPath;  // the FTP server's folder after login
  int protocol = kProtocolFTP;

  // One operation.
  char errorText[CURL_ERROR_SIZE] = {};
  std::string lastCommand;
  std::string received;          // a listing's text
  std::FILE* out = nullptr;      // a download's temporary file
  std::exception_ptr eventError;  // an exception thrown by an event handler
  bool abortRequested = false;
  bool disconnectRequested = false;
  bool keyRefused = false;
  std::string refusedFingerprint;
  int lastReply = 0;           // FTP: the code of the server's last reply
  bool sftpSessionLost = false;  // SFTP: the server no longer answered, not even to close a file
  std::chrono::steady_clock::time_point lastPump{};

  std::string HostPort() const { return self->Hostname + ":" + std::to_string(self->Port); }
};

namespace {

using Impl = FtpClient::Impl;

// Calls an event handler; an exception it throws is kept and cancels the operation.
template <class F, class... A>
void Fire(Impl* d, const F& handler, A&&... args) {
  if (!handler || d->eventError) return;
  try {
    handler(std::forward<A>(args)...);
  } catch (...) {
    d->eventError = std::current_exception();
    d->abortRequested = true;
  }
}

void EmitLines(Impl* d, const char* data, size_t size, bool outgoing) {
  std::string text(data, size);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    std::string line = text.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
    pos = eol == std::string::npos ? text.size() : eol + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty()) continue;
    if (outgoing) {
      // The password never reaches an event.
      if (line.size() >= 4 && strncasecmp(line.c_str(), "PASS", 4) == 0) line = "PASS ****";
      d->lastCommand = line;
      Fire(d, d->self->OnPreTranslateCommand, line);
    } else {
      int code = 0;
      if (line.size() >= 3 && AllDigits(line.substr(0, 3))) code = std::stoi(line.substr(0, 3));
      if (code != 0) d->lastReply = code;
      Fire(d, d->self->OnPreTranslateReply, code, line);
      Fire(d, d->self->OnFTPReply, d->lastCommand, code, line);
    }
  }
}

int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  auto* d = static_cast<Impl*>(user);
  if (IsSftp(d->protocol)) {
    // SFTP has no command lines; the operations name themselves. The library's note that a file
    // could not even be closed is the one sign that the session itself was gone.
    static constexpr char kCloseFailed[] = "Failed to close libssh2 file";
    if (type == CURLINFO_TEXT && size >= sizeof kCloseFailed - 1 &&
        std::memcmp(data, kCloseFailed, sizeof kCloseFailed - 1) == 0)
      d->sftpSessionLost = true;
    return 0;
  }
  if (type == CURLINFO_HEADER_OUT) EmitLines(d, data, size, true);
  if (type == CURLINFO_HEADER_IN) EmitLines(d, data, size, false);
  return 0;
}

int OnXfer(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
  auto* d = static_cast<Impl*>(user);
  bool upload = ultotal > 0 || ulnow > 0;
  Fire(d, d->self->OnProgress, static_cast<std::int64_t>(upload ? ulnow : dlnow),
       static_cast<std::int64_t>(upload ? ultotal : dltotal));
  // While the operation waits the windows stay responsive ("Disconnect" among them); at most
  // every 50 ms, so that a fast transfer is not slowed down by painting.
  auto now = std::chrono::steady_clock::now();
  if (now - d->lastPump >= std::chrono::milliseconds(50)) {
    d->lastPump = now;
    try {
      os::PumpMessages();
    } catch (...) {
      if (!d->eventError) d->eventError = std::current_exception();
      d->abortRequested = true;
    }
  }
  return d->abortRequested ? 1 : 0;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* d = static_cast<Impl*>(user);
  size_t n = size * count;
  if (d->out) return std::fwrite(data, 1, n, d->out);
  try {
    d->received.append(data, n);
  } catch (...) {
    return 0;
  }
  return n;
}

// The key type named inside an SSH public key blob ("ssh-rsa", "ssh-ed25519", ...).
std::string KeyTypeOf(const std::string& blob) {
  if (blob.size() < 4) return "";
  uint32_t len = (uint32_t(uint8_t(blob[0])) << 24) | (uint32_t(uint8_t(blob[1])) << 16) |
                 (uint32_t(uint8_t(blob[2])) << 8) | uint32_t(uint8_t(blob[3]));
  if (len == 0 || len > 64 || blob.size() < 4 + len) return "";
  std::string type = blob.substr(4, len);
  return HasControlCharacter(type) || type.find(' ') != std::string::npos ? "" : type;
}

// SFTP host keys, kept in the known-hosts file in OpenSSH's format, one line a host and port:
// "host keytype key" for port 22, "[host]:port keytype key" for others. The first key of a
// host and port is remembered, the same key accepted, any other refused. Without a
// known-hosts file nothing is accepted.
int OnHostKey(void* user, int, const char* key, size_t keylen) {
  auto* d = static_cast<Impl*>(user);
  const std::string blob(key ? key : "", key ? keylen : 0);
  const std::string fingerprint = Sha256Fingerprint(reinterpret_cast<const unsigned char*>(blob.data()), blob.size());
  const std::string file = d->self->KnownHostsFile;
  const std::string type = KeyTypeOf(blob);
  const std::string name = d->self->Port == 22 ? d->self->Hostname : "[" + d->self->Hostname + "]:" + std::to_string(d->self->Port);
  const std::string encoded = Base64(blob);
  bool accepted = false;
  if (!file.empty() && !type.empty()) {
    std::string remembered;
    bool known = false;
    if (std::FILE* f = std::fopen(file.c_str(), "r")) {
      char buf[16384];
      while (!known && std::fgets(buf, sizeof buf, f)) {
        std::string line(buf);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        std::vector<Token> t = Tokens(line, 3);
        if (t.size() < 3) continue;
        // The first field may name several hosts, separated by commas.
        std::string names = "," + t[0].text + ",";
        if (names.find("," + name + ",") == std::string::npos) continue;
        known = true;
        remembered = t[1].text + " " + t[2].text;
      }
      std::fclose(f);
    }
    if (known) {
      accepted = remembered == type + " " + encoded;
    } else {
      std::string line = name + " " + type + " " + encoded + "\n";
      std::FILE* f = std::fopen(file.c_str(), "a");
      accepted = f && std::fputs(line.c_str(), f) >= 0;
      if (f && std::fclose(f) != 0) accepted = false;
    }
  }
  Fire(d, d->self->OnHostFingerprint, fingerprint, accepted);
  if (!accepted) {
    d->keyRefused = true;
    d->refusedFingerprint = fingerprint;
    return CURLKHMATCH_MISMATCH;
  }
  return CURLKHMATCH_OK;
}

// FTP over TLS: the configured CA file is trusted beside the system's authorities.
CURLcode OnSslContext(CURL*, void* sslctx, void* user) {
  auto* file = static_cast<const std::string*>(user);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslctx));
  if (!store || X509_STORE_load_locations(store, file->c_str(), nullptr) != 1) return CURLE_SSL_CACERT_BADFILE;
  return CURLE_OK;
}

// Percent-encodes each component of a path, keeping the slashes.
std::string EscapePath(CURL* c, const std::string& path) {
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t slash = path.find('/', pos);
    std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (!part.empty()) {
      char* e = curl_easy_escape(c, part.c_str(), static_cast<int>(part.size()));
      if (!e) throw std::bad_alloc();
      out += e;
      curl_free(e);
    }
    if (slash == std::string::npos) break;
    out += '/';
    pos = slash + 1;
  }
  return out;
}

// A quoted argument of an SFTP quote command.
std::string SftpQuoted(const std::string& path) {
  std::string out = "\"";
  for (char ch : path) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

void CheckRemotePath(const std::string& path) {
  if (HasControlCharacter(path))
    throw NetError(CURLE_URL_MALFORMAT, "The remote name contains a control character and was not used.");
}

}  // namespace

FtpClient::FtpClient() : impl_(std::make_unique<Impl>()) {
  impl_->self = this;
  GlobalInit();
}

FtpClient::~FtpClient() = default;

int FtpClient::State() const { return impl_->connected ? kStateConnected : kStateDisconnected; }

void FtpClient::Abort() {
  if (busy_) impl_->abortRequested = true;
}

void FtpClient::Disconnect() {
  if (busy_) {
    // Called from an event of the running operation: it is cancelled, and the connection
    // closed once the operation has returned.
    impl_->abortRequested = true;
    impl_->disconnectRequested = true;
    return;
  }
  impl_->connected = false;
  impl_->curl.reset();  // sends QUIT (FTP) or closes the SSH session
}

namespace {

// Runs one operation on the handle with the component's settings; url is the full URL.
// setup sets the operation's own options. Throws NetError; marks the connection lost when
// the failure leaves it unusable.
class Operation {
 public:
  Operation(FtpClient& client, Impl& d) : client_(client), d_(d) {}

  CURLcode Run(const std::string& url, const std::function<void(CURL*)>& setup) {
    CURL* c = d_.curl.get();
    curl_easy_reset(c);
    d_.errorText[0] = '\0';
    d_.eventError = nullptr;
    d_.abortRequested = false;
    d_.keyRefused = false;
    d_.lastReply = 0;
    d_.sftpSessionLost = false;
    d_.lastPump = std::chrono::steady_clock::now();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp,ftps,sftp");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, d_.errorText);
    curl_easy_setopt(c, CURLOPT_USERNAME, client_.Login.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, client_.Password.c_str());
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    long silence = client_.Timeout > 0 ? client_.Timeout : 120;
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, silence);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, silence);
    curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, silence * 1000);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, silence);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, OnDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &d_);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnXfer);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &d_);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &d_);
    if (!client_.ConnectTo.empty()) {
      for (const auto& entry : client_.ConnectTo) Append(connectTo_, entry);
      curl_easy_setopt(c, CURLOPT_CONNECT_TO, connectTo_.get());
    }
    if (IsSftp(d_.protocol)) {
      curl_easy_setopt(c, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
      curl_easy_setopt(c, CURLOPT_SSH_HOSTKEYFUNCTION, OnHostKey);
      curl_easy_setopt(c, CURLOPT_SSH_HOSTKEYDATA, &d_);
    } else {
      if (!client_.Passive) curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
      curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
      if (d_.protocol == kProtocolFTPSExplicit) curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
      if (d_.protocol == kProtocolFTPSExplicit || d_.protocol == kProtocolFTPSImplicit) {
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        // TLS 1.2: servers that require the data connections to resume the control
        // connection's session refuse them after a while under TLS 1.3, whose session tickets
        // change during the connection ("425 Unable to build data connection").
        curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
        if (!client_.CAFile.empty()) {
          // The store is made afresh for this handle, so the extra authority stays with it.
          curl_easy_setopt(c, CURLOPT_CA_CACHE_TIMEOUT, 0L);
          curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
          curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &client_.CAFile);
        }
      }
    }
    setup(c);
    CURLcode rc = curl_easy_perform(c);
    // The handle must not keep pointers to this operation's buffers once they are gone.
    curl_easy_reset(c);
    return rc;
  }

  // The text of a failure, for the clerk.
  std::string Why(CURLcode rc, const std::string& what) const {
    if (rc == CURLE_ABORTED_BY_CALLBACK) return "The transfer was cancelled.";
    std::string text = d_.errorText[0] ? d_.errorText : curl_easy_strerror(rc);
    return what + ": " + text;
  }

 private:
  FtpClient& client_;
  Impl& d_;
  Slist connectTo_;
};

// Marks the component busy for one operation and refuses a nested one.
class BusyGuard {
 public:
  explicit BusyGuard(bool& busy) : busy_(busy) {
    if (busy_) throw NetError(CURLE_AGAIN, "Another transfer is still running.");
    busy_ = true;
  }
  ~BusyGuard() { busy_ = false; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  bool& busy_;
};

}  // namespace

// The URL of a remote path on the open connection. Paths starting with "/" are absolute,
// others are relative to the login folder.
static std::string UrlOf(Impl& d, const std::string& path, bool folder) {
  std::string p = path;
  if (folder && (p.empty() || p.back() != '/')) p += '/';
  std::string escaped = EscapePath(d.curl.get(), p);
  if (!p.empty() && p[0] == '/') return d.base + "/" + escaped;  // "ftp://h//abs" is absolute
  if (IsSftp(d.protocol)) return d.base + "/~/" + escaped;
  return d.base + "/" + escaped;
}

void FtpClient::Connect() {
  BusyGuard busy(busy_);
  Impl& d = *impl_;
  d.connected = false;
  d.curl.reset(curl_easy_init());
  if (!d.curl) throw NetError(CURLE_FAILED_INIT, "The network library could not be initialised.");
  d.protocol = Protocol;
  d.disconnectRequested = false;
  const char* scheme = Protocol == kProtocolSFTP ? "sftp" : Protocol == kProtocolFTPSImplicit ? "ftps" : "ftp";
  if (Protocol != kProtocolFTP && Protocol != kProtocolSFTP && Protocol != kProtocolFTPSExplicit &&
      Protocol != kProtocolFTPSImplicit) {
    throw NetError(CURLE_UNSUPPORTED_PROTOCOL, "The connection type " + std::to_string(Protocol) + " is not known.");
  }
  if (Hostname.empty() || HasControlCharacter(Hostname) || Hostname.find_first_of("/@ ") != std::string::npos) {
    std::string why = "The server name \"" + Hostname + "\" cannot be used.";
    Fire(&d, OnConnected, static_cast<int>(CURLE_URL_MALFORMAT), why);
    throw NetError(CURLE_URL_MALFORMAT, why);
  }
  if (IsSftp(Protocol) && !KnownHostsFile.empty())
    os::ForceDirectories(std::filesystem::path(KnownHostsFile).parent_path().string());
  d.base = std::string(scheme) + "://" + Hostname + ":" + std::to_string(Port);

  if (IsSftp(Protocol)) Fire(&d, OnPreTranslateCommand, "connect " + Login + "@" + d.HostPort());
  Operation op(*this, d);
  CURLcode rc = op.Run(d.base + "/", [](CURL* c) { curl_easy_setopt(c, CURLOPT_NOBODY, 1L); });
  std::exception_ptr handlerError = d.eventError;
  if (rc == CURLE_OK && !handlerError && !d.disconnectRequested) {
    char* entry = nullptr;
    if (!IsSftp(Protocol) && curl_easy_getinfo(d.curl.get(), CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry)
      d.entryPath = entry;
    d.connected = true;
    Fire(&d, OnConnected, 0, std::string("Connected."));
    return;
  }
  std::string why;
  if (d.keyRefused) {
    why = "The host key of " + d.HostPort() + " (" + d.refusedFingerprint +
          ") is not the key remembered for this server. The connection was refused and nothing was sent. "
          "If the clearinghouse has really changed its key, remove its line from " +
          KnownHostsFile + ".";
  } else if (rc == CURLE_PEER_FAILED_VERIFICATION || rc == CURLE_SSL_CACERT_BADFILE) {
    why = op.Why(rc, "The certificate of " + d.HostPort() + " is not trusted; the connection was refused");
    Fire(&d, OnHostCertificate, static_cast<int>(rc), why);
  } else if (rc == CURLE_LOGIN_DENIED) {
    why = "The server " + d.HostPort() + " refused the login of \"" + Login + "\". Check the user name and password.";
  } else {
    why = op.Why(rc, "Could not connect to " + d.HostPort());
  }
  d.curl.reset();
  if (handlerError) std::rethrow_exception(handlerError);
  Fire(&d, OnConnected, static_cast<int>(rc), why);
  throw NetError(static_cast<int>(rc), why);
}

namespace {

// Ends an operation: the Done event, and on failure the exception (and a lost connection).
void Finish(FtpClient& client, Impl& d, Operation& op, CURLcode rc, const std::string& what) {
  std::exception_ptr handlerError = d.eventError;
  if (d.disconnectRequested || (rc != CURLE_OK && LosesConnection(rc))) {
    d.connected = false;
    d.curl.reset();
  }
  if (handlerError) std::rethrow_exception(handlerError);
  if (rc == CURLE_OK) {
    Fire(&d, client.OnDone, 0, std::string());
    return;
  }
  std::string why = op.Why(rc, what);
  Fire(&d, client.OnDone, static_cast<int>(rc), why);
  throw NetError(static_cast<int>(rc), why);
}

// Runs FTP or SFTP commands (delete, rename) on the open connection.
void RunCommands(FtpClient& client, Impl& d, const Slist& commands, const std::string& what) {
  Operation op(client, d);
  CURLcode rc = op.Run(d.base + "/", [&](CURL* c) {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_QUOTE, commands.get());
  });
  Finish(client, d, op, rc, what);
}

void RequireConnection(const Impl& d) {
  if (!d.connected || !d.curl) throw NetError(CURLE_COULDNT_CONNECT, "Not connected to the server.");
}

// The absolute form of a remote path for a command (FTP commands do not follow the
// folder the last transfer changed to).
std::string Absolute(const Impl& d, const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  if (IsSftp(d.protocol)) return "~/" + path;
  std::string entry = d.entryPath.empty() ? "/" : d.entryPath;
  if (entry.back() != '/') entry += '/';
  return entry + path;
}

// The command that deletes the file path on the server.
void AppendDelete(Impl& d, FtpClient& client, Slist& commands, const std::string& path) {
  if (IsSftp(d.protocol)) {
    Fire(&d, client.OnPreTranslateCommand, "rm " + path);
    Append(commands, "rm " + SftpQuoted(path));
  } else {
    Append(commands, "DELE " + path);
  }
}

// The commands that rename from to to on the server.
void AppendRename(Impl& d, FtpClient& client, Slist& commands, const std::string& from,
                  const std::string& to) {
  if (IsSftp(d.protocol)) {
    Fire(&d, client.OnPreTranslateCommand, "rename " + from + " " + to);
    Append(commands, "rename " + SftpQuoted(from) + " " + SftpQuoted(to));
  } else {
    Append(commands, "RNFR " + from);
    Append(commands, "RNTO " + to);
  }
}

// A line of the component's own in the transfer log (a reply line without a code).
void LogLine(Impl& d, const std::string& line) { Fire(&d, d.self->OnPreTranslateReply, 0, line); }

// The name a file is uploaded under until it is complete, beside its own name in the same
// folder: a pickup folder never holds an unfinished file under the name it is taken in by.
std::string UnfinishedName(const std::string& name) { return name + ".part"; }

// An upload's failure because its folder is not on the server (FTP: the server would not
// change into it; SFTP: no such file or folder). Nothing of the file has arrived then.
bool FolderNotFound(const Impl& d, CURLcode rc) {
  return rc == CURLE_REMOTE_FILE_NOT_FOUND || (!IsSftp(d.protocol) && rc == CURLE_REMOTE_ACCESS_DENIED);
}

// Whether the server itself turned an upload down (a full disk, a quota, no right to write),
// as against a connection that went away under it. FTP: the server answered the upload with a
// refusal. SFTP: the library names no reason, but a session that still closed the file was
// there to refuse it.
bool ServerRefusedUpload(const Impl& d, CURLcode rc) {
  switch (rc) {
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_UPLOAD_FAILED:
    case CURLE_QUOTE_ERROR:
    case CURLE_REMOTE_FILE_EXISTS:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_FILESIZE_EXCEEDED:
      return true;
    case CURLE_PARTIAL_FILE:
      return !IsSftp(d.protocol) && d.lastReply >= 400;
    case CURLE_SSH:
      return IsSftp(d.protocol) && !d.sftpSessionLost;
    default:
      return false;
  }
}

// What went wrong with an upload, in the clerk's words; the library's own text goes to the
// transfer log with the Done event.
std::string UploadFailure(const Impl& d, CURLcode rc, const std::string& name, const std::string& folder,
                          const std::string& libraryText) {
  if (rc == CURLE_ABORTED_BY_CALLBACK) return libraryText;  // "The transfer was cancelled."
  if (FolderNotFound(d, rc))
    return "The folder " + folder + " was not found on the server, so " + name + " could not be sent.";
  if (ServerRefusedUpload(d, rc)) return "The server refused the file " + name + " in " + folder + ".";
  if (!d.connected)
    return "The connection to the server was lost while " + name + " was being sent to " + folder + ".";
  switch (rc) {
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE:
      return name + " could not be read on this computer while it was being sent.";
    default:
      return name + " could not be sent to " + folder + "; the transfer log shows the server's answer.";
  }
}

}  // namespace

void FtpClient::ListDir(const std::string& RemotePath) {
  BusyGuard busy(busy_);
  Impl& d = *impl_;
  RequireConnection(d);
  CheckRemotePath(RemotePath);
  DirItems.clear();
  d.received.clear();
  if (IsSftp(d.protocol)) Fire(&d, OnPreTranslateCommand, "ls " + RemotePath);
  Operation op(*this, d);
  std::string list = ListParams.empty() ? "" : "LIST " + ListParams;
  CURLcode rc = op.Run(UrlOf(d, RemotePath, true), [&](CURL* c) {
    if (!list.empty()) curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, list.c_str());
  });
  if (rc == CURLE_OK) {
    size_t pos = 0;
    while (pos < d.received.size()) {
      size_t eol = d.received.find('\n', pos);
      std::string line = d.received.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
      pos = eol == std::string::npos ? d.received.size() : eol + 1;
      DirItem item;
      if (ParseListLine(line, item)) {
        DirItems.push_back(std::move(item));
      } else if (line.find_first_not_of(" \t\r") != std::string::npos && line.rfind("total ", 0) != 0) {
        // The rest of the listing is still read; the transfer log says what was left out.
        LogLine(d, "A line of the listing could not be read and was skipped: " + line);
      }
    }
  }
  d.received.clear();
  Finish(*this, d, op, rc, "Could not list " + RemotePath);
}

namespace {

// After a failed upload: removes what arrived of it under its temporary name, over the open
// connection or, when that was lost, over a new one that is closed again. The transfer log
// says whether anything was left and whether it was removed. The caller's last listing is kept.
void RemoveUnfinished(FtpClient& client, Impl& d, const std::string& folder, const std::string& part) {
  const bool reconnect = !d.connected;
  const std::vector<DirItem> listed = client.DirItems;
  try {
    if (reconnect) {
      LogLine(d, "Connecting again to remove the unfinished " + part + " from " + folder + ".");
      client.Connect();
    }
    client.ListDir(folder);
    const bool left = std::any_of(client.DirItems.begin(), client.DirItems.end(),
                                  [&](const DirItem& item) { return item.Name == part; });
    if (left) {
      client.DeleteFile(folder + part);
      LogLine(d, "The unfinished " + part + " was removed from " + folder + ".");
    } else {
      LogLine(d, "Nothing of the upload was left in " + folder + ".");
    }
  } catch (const std::exception& e) {
    LogLine(d, "The unfinished " + part + " could not be removed from " + folder + ": " + e.what());
  }
  client.DirItems = listed;
  if (reconnect) client.Disconnect();
}

}  // namespace

// All of the file arrived under its unfinished name, but the server would not rename it over the
// file of its name (SFTP servers, or a server that refuses renames): the new file replaces that
// one, as a direct upload would. The earlier file keeps its contents under a name of its own until
// the new one has its name (a claim file the clearinghouse has not picked up yet, whose claims are
// marked billed, is never lost): it is moved aside, the new file renamed, and only then the
// earlier one deleted; when the new file cannot take the name, the earlier one gets it back and
// the unfinished file is removed. A folder of that name is never replaced. The transfer log says
// what is on the server whenever a step fails; the error is the server's refusal of the file.
void ReplaceEarlier(FtpClient& client, Impl& d, const std::string& folder, const std::string& part,
                    const std::string& name) {
  const NetError refused(CURLE_QUOTE_ERROR, "The server refused the file " + name + " in " + folder + ".");
  const std::string aside = name + ".replaced";
  const std::vector<DirItem> listed = client.DirItems;
  bool movedAside = false;
  try {
    client.ListDir(folder);
    const bool earlierFile = std::any_of(client.DirItems.begin(), client.DirItems.end(), [&](const DirItem& item) {
      return item.Name == name && item.Type == kItemFile;
    });
    client.DirItems = listed;
    if (!earlierFile) throw refused;
    client.Rename(folder + aside, folder + name);
    movedAside = true;
    client.Rename(folder + name, folder + part);
  } catch (const std::exception&) {
    client.DirItems = listed;
    if (!movedAside) {
      LogLine(d, "The server would not rename files in " + folder + ": nothing there was replaced.");
    } else {
      try {
        client.Rename(folder + name, folder + aside);
        LogLine(d, "The server would not give the new file its name: " + name + " in " + folder +
                       " is the earlier one.");
      } catch (const std::exception&) {
        LogLine(d, "The server would not give the new file its name: the earlier " + name + " is in " + folder +
                       " as " + aside + ".");
      }
    }
    LogLine(d, "Could not send " + name + " to " + folder + ": the server would not give it its name.");
    if (d.connected) RemoveUnfinished(client, d, folder, part);
    throw refused;
  }
  try {
    client.DeleteFile(folder + aside);
  } catch (const std::exception&) {
    LogLine(d, name + " was sent; the earlier one it replaced is still in " + folder + " as " + aside + ".");
  }
}

void FtpClient::PutFile(const std::string& LocalFile, const std::string& RemotePath) {
  Impl& d = *impl_;
  std::string folder, part;
  std::string name;
  std::exception_ptr failure;
  bool removeUnfinished = false, replace = false;
  {
    BusyGuard busy(busy_);
    RequireConnection(d);
    CheckRemotePath(RemotePath);
    name = std::filesystem::path(LocalFile).filename().string();
    if (!IsPlainBaseName(name))
      throw NetError(CURLE_URL_MALFORMAT, "The file name \"" + name + "\" cannot be sent.");
    std::unique_ptr<std::FILE, FileDeleter> in(std::fopen(LocalFile.c_str(), "rb"));
    if (!in) throw NetError(CURLE_READ_ERROR, "Cannot read " + LocalFile + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fileno(in.get()), &st) != 0 || !S_ISREG(st.st_mode))
      throw NetError(CURLE_READ_ERROR, "Cannot read " + LocalFile + ": not a file");
    folder = RemotePath;
    if (folder.empty() || folder.back() != '/') folder += '/';
    part = UnfinishedName(name);
    if (IsSftp(d.protocol)) Fire(&d, OnPreTranslateCommand, "put " + name + " " + folder);
    // The file arrives under its temporary name and is renamed on the server once all of it
    // has arrived; a failed upload never reaches the rename.
    Slist rename;
    AppendRename(d, *this, rename, Absolute(d, folder + part), Absolute(d, folder + name));
    Operation op(*this, d);
    CURLcode rc = op.Run(UrlOf(d, folder + part, false), [&](CURL* c) {
      curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(c, CURLOPT_READDATA, in.get());
      curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(st.st_size));
      curl_easy_setopt(c, CURLOPT_POSTQUOTE, rename.get());
    });
    if (rc == CURLE_QUOTE_ERROR && d.connected && d.eventError == nullptr) {
      replace = true;
    } else {
      try {
        // The library's text of a failure goes to the transfer log with the Done event.
        Finish(*this, d, op, rc, "Could not send " + name + " to " + folder);
        return;
      } catch (const NetError& e) {
        // A folder that was not found holds nothing of the upload; any other failure may have
        // left part of it.
        removeUnfinished = !FolderNotFound(d, rc);
        failure = std::make_exception_ptr(NetError(e.Code(), UploadFailure(d, rc, name, folder, e.what())));
      } catch (...) {
        removeUnfinished = true;
        failure = std::current_exception();
      }
    }
  }
  if (replace) {
    ReplaceEarlier(*this, d, folder, part, name);
    return;
  }
  if (removeUnfinished) RemoveUnfinished(*this, d, folder, part);
  std::rethrow_exception(failure);
}

void FtpClient::GetFile(const std::string& LocalPath, const std::string& RemoteFile) {
  BusyGuard busy(busy_);
  Impl& d = *impl_;
  RequireConnection(d);
  CheckRemotePath(RemoteFile);
  std::string name = LastComponent(RemoteFile);
  if (!IsPlainBaseName(name))
    throw NetError(CURLE_URL_MALFORMAT, "The remote name \"" + name + "\" is not a plain file name and was not fetched.");
  namespace fs = std::filesystem;
  fs::path folder = LocalPath.empty() ? fs::path(".") : fs::path(LocalPath);
  std::string target = (folder / name).string();
  std::error_code ec;
  if (fs::exists(fs::symlink_status(target, ec)))
    throw NetError(CURLE_WRITE_ERROR, "A file named " + name + " already waits in " + folder.string() + ".");

  // Whatever goes wrong below, the temporary file goes with it.
  detail::PartialFile partial(folder.string());
  if (IsSftp(d.protocol)) Fire(&d, OnPreTranslateCommand, "get " + RemoteFile);
  Operation op(*this, d);
  d.out = partial.Stream();
  CURLcode rc = op.Run(UrlOf(d, RemoteFile, false), [](CURL*) {});
  d.out = nullptr;
  if (rc == CURLE_OK) {
    try {
      // The file takes its name only now that it is complete, and never over another file.
      partial.MoveTo(target, false);
    } catch (const NetError& e) {
      rc = CURLE_WRITE_ERROR;
      std::snprintf(d.errorText, sizeof d.errorText, "%s", e.what());
    }
  }
  Finish(*this, d, op, rc, "Could not fetch " + RemoteFile);
}

void FtpClient::DeleteFile(const std::string& RemotePath) {
  BusyGuard busy(busy_);
  Impl& d = *impl_;
  RequireConnection(d);
  CheckRemotePath(RemotePath);
  if (!IsPlainBaseName(LastComponent(RemotePath)))
    throw NetError(CURLE_URL_MALFORMAT, "The remote name \"" + RemotePath + "\" is not a plain file name.");
  Slist quote;
  AppendDelete(d, *this, quote, Absolute(d, RemotePath));
  RunCommands(*this, d, quote, "Could not delete " + RemotePath);
}

void FtpClient::Rename(const std::string& NewRemotePath, const std::string& OldRemotePath) {
  BusyGuard busy(busy_);
  Impl& d = *impl_;
  RequireConnection(d);
  CheckRemotePath(NewRemotePath);
  CheckRemotePath(OldRemotePath);
  if (!IsPlainBaseName(LastComponent(NewRemotePath)) || !IsPlainBaseName(LastComponent(OldRemotePath)))
    throw NetError(CURLE_URL_MALFORMAT, "The remote name \"" + OldRemotePath + "\" or \"" + NewRemotePath +
                                            "\" is not a plain file name.");
  Slist quote;
  AppendRename(d, *this, quote, Absolute(d, OldRemotePath), Absolute(d, NewRemotePath));
  RunCommands(*this, d, quote, "Could not rename " + OldRemotePath + " to " + NewRemotePath);
}

std::string FtpClient::Version() { return curl_version(); }

bool FtpClient::Available() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  bool ftp = false, ftps = false, sftp = false;
  for (const char* const* p = info->protocols; p && *p; ++p) {
    ftp = ftp || std::strcmp(*p, "ftp") == 0;
    ftps = ftps || std::strcmp(*p, "ftps") == 0;
    sftp = sftp || std::strcmp(*p, "sftp") == 0;
  }
  return ftp && ftps && sftp && (info->features & CURL_VERSION_SSL) != 0;
}

}  // namespace net
