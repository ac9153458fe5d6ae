#pragma once
// HTTP component: blocking GET into a file or into memory and POST of a form, over libcurl,
// with progress and a last error code after every transfer. Used by the update check, the
// code-table downloads and the support page.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace net {

namespace detail {
struct Transfer;
}

// A failed transfer. Code() is the component's last error code at the time: the libcurl
// error code (1..99: 7 connection refused, 18 body cut short, 23 local write failed,
// 28 timed out, 42 aborted by the progress callback, 63 a body larger than it may be, ...) or the HTTP status the server
// answered with (>= 300; see Get). Always > 0.
class NetError : public std::runtime_error {
 public:
  NetError(int code, const std::string& what, bool noAnswer = false)
      : std::runtime_error(what), code_(code), noAnswer_(noAnswer) {}
  int Code() const { return code_; }
  // No answer came from the server at all: its name was not found, the connection was refused,
  // or it timed out or closed before the server said anything.
  bool NoAnswer() const { return noAnswer_; }

 private:
  int code_;
  bool noAnswer_;
};

struct HttpResponse {
  long status = 0;    // the final HTTP status (0 when no answer was received)
  std::string body;   // bytes as received
  // Header lines of the final response in order, name and value trimmed, names as sent.
  std::vector<std::pair<std::string, std::string>> headers;

  // The value of the first header of that name (case-insensitive); empty when absent.
  std::string Header(const std::string& name) const;
};

// What a download into a file must also meet, beyond a 2xx status and a body that did not
// stop short of its announced length, before it takes the file's name.
struct WholeBody {
  // The end of the body was announced by the server (a Content-Length or chunked transfer);
  // a body that ended only because the connection closed may be cut short and is refused.
  bool announced = false;
  // Above 0: the body must have exactly this many bytes; a longer one is stopped as soon as it
  // passes them (NetError 63), never written whole.
  std::int64_t size = 0;
};

class HttpClient {
 public:
  HttpClient();
  virtual ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;

  // true: use the system's proxy settings (http_proxy, https_proxy, no_proxy in the
  // environment). false: no proxy at all, whatever the environment says.
  bool UseProxy = false;
  // Limit for a whole transfer, connection included; 0 or less: no limit.
  int TimeoutSeconds = 60;
  // Limit for establishing the connection; 0 or less: libcurl's default (300 s).
  int ConnectTimeoutSeconds = 15;
  // Called during every transfer with the bytes received so far and the expected total
  // (0 while the total is not known), also while nothing arrives (about once a second).
  // Return false to abort the transfer: it then fails with NetError code 42. An exception
  // thrown here aborts the transfer and is rethrown to the caller of Get/Post.
  std::function<bool(int64_t done, int64_t total)> OnProgress;
  // Redirections of a fixed host:port to another, for tests pointing a configured server
  // at a loopback one: "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT" (libcurl's CONNECT_TO).
  std::vector<std::string> ConnectTo;

  // Blocking GET of url into the local file. The body is written to a temporary file
  // beside the target and renamed over it only when the whole body has arrived with a 2xx
  // status; on any failure the temporary file is removed and an existing target is left
  // as it was. Redirects are not followed: any status outside 200..299 fails with that
  // status as the code. A body that does not meet need fails with code 18 (body cut short).
  // Throws NetError.
  virtual void Get(const std::string& url, const std::string& file, const WholeBody& need = {});
  // Blocking GET of a program file: as Get, and the body must have the size need gives (above
  // 0) and be a program this machine runs (os::IsProgramForThisMachine). Only then does it take
  // the file's name, with the permissions mode (-1: those of a program the process creates).
  // Throws NetError as Get does, and std::runtime_error for a body that is no such program.
  void GetProgram(const std::string& url, const std::string& file, const WholeBody& need, int mode = -1);
  // Blocking GET of url into memory. Same rules as above: a status outside 200..299
  // throws NetError with that status as the code.
  virtual HttpResponse Get(const std::string& url);
  // Blocking POST of body (sent byte for byte) with extra header lines "Name: value".
  // Header lines are given without line ends (trailing CR/LF characters are dropped; the
  // component ends every line with CR LF); a line with a CR or LF inside throws
  // std::invalid_argument. A "Content-Type" given here replaces libcurl's default
  // (application/x-www-form-urlencoded), so it is sent exactly once either way.
  // Throws NetError only when no HTTP answer arrives (connection, timeout, abort). Any
  // HTTP answer is returned, an error status too: the answer's page is what the caller
  // shows. A status >= 400 also sets LastErrorCode to that status.
  virtual HttpResponse Post(const std::string& url, const std::string& body,
                            const std::vector<std::string>& headers);

  // The code of the last transfer: 0 after a success, else the code its NetError carried
  // (for Post, also the HTTP status >= 400 of an answer it returned).
  int LastErrorCode() const { return lastError_; }

  // Closes the connection kept open for the next transfer (it is reopened on demand).
  void Disconnect();

 private:
  struct Handle;
  void Perform(detail::Transfer& t);
  void GetFile(const std::string& url, const std::string& file, const WholeBody& need, bool program,
               int mode);

  std::unique_ptr<Handle> handle_;
  int lastError_ = 0;
};

// application/x-www-form-urlencoded encoding of text (its UTF-8 bytes): letters, digits
// and "*-._" stay, a space becomes "+", every other byte becomes "%XX" (upper-case hex).
std::string UrlEncode(const std::string& text);

}  // namespace net
