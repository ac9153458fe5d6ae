#include "platform/net/Http.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>
#include <stdexcept>

#include "platform/net/CurlSupport.h"
#include "platform/os/Executable.h"
#include "platform/os/Files.h"
#include "platform/os/Strings.h"

namespace net {
namespace {

using detail::Append;
using detail::GlobalInit;
using detail::Slist;

std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n";
  auto b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool IsSuccess(long status) { return status >= 200 && status <= 299; }

}  // namespace

std::string HttpResponse::Header(const std::string& name) const {
  for (const auto& [n, v] : headers)
    if (SameText(n, name)) return v;
  return "";
}

struct HttpClient::Handle {
  std::unique_ptr<CURL, detail::EasyDeleter> curl;
};

// One transfer's state, handed to the libcurl callbacks.
struct detail::Transfer {
  HttpClient* client = nullptr;
  std::string url;
  const std::string* postBody = nullptr;  // a POST of these bytes when set, else a GET
  curl_slist* headers = nullptr;          // extra request header lines
  std::FILE* out = nullptr;               // the body goes here when set, else into response.body
  int writeErrno = 0;
  std::int64_t limit = 0;     // above 0: the most bytes of body to take; more stop the transfer
  std::int64_t received = 0;  // bytes of body taken so far
  bool overLimit = false;     // the body went past the limit
  HttpResponse response;
  std::exception_ptr callbackError;  // an exception thrown by OnProgress, rethrown after
  char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<detail::Transfer*>(user);
  size_t n = size * count;
  // A body larger than it may be is not taken further: the transfer stops here.
  if (t->limit > 0 && t->received + static_cast<std::int64_t>(n) > t->limit) {
    t->overLimit = true;
    return 0;
  }
  t->received += static_cast<std::int64_t>(n);
  if (t->out) {
    size_t written = std::fwrite(data, 1, n, t->out);
    if (written != n) t->writeErrno = errno;
    return written;
  }
  try {
    t->response.body.append(data, n);
  } catch (...) {
    t->callbackError = std::current_exception();
    return 0;
  }
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<detail::Transfer*>(user);
  size_t n = size * count;
  std::string line(data, n);
  // Every status line (an interim 100 Continue, a proxy's answer) starts a new header set:
  // only the final response's headers are kept.
  if (line.rfind("HTTP/", 0) == 0) {
    t->response.headers.clear();
  } else if (auto colon = line.find(':'); colon != std::string::npos) {
    t->response.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
  }
  return n;
}

int OnXfer(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
  auto* t = static_cast<detail::Transfer*>(user);
  if (!t->client->OnProgress) return 0;
  try {
    return t->client->OnProgress(dlnow, dltotal) ? 0 : 1;
  } catch (...) {
    t->callbackError = std::current_exception();
    return 1;
  }
}

}  // namespace

HttpClient::HttpClient() : handle_(std::make_unique<Handle>()) { GlobalInit(); }
HttpClient::~HttpClient() = default;
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;

void HttpClient::Disconnect() {
  if (handle_) handle_->curl.reset();
}

// Sets up the (reused) easy handle for t, runs the transfer and fills t.response.
// Throws NetError when no HTTP answer arrived; the status is checked by the callers.
void HttpClient::Perform(detail::Transfer& t) {
  if (!handle_) handle_ = std::make_unique<Handle>();
  if (!handle_->curl) {
    handle_->curl.reset(curl_easy_init());
    if (!handle_->curl) {
      lastError_ = CURLE_FAILED_INIT;
      throw NetError(lastError_, "The network library could not be initialised.");
    }
  }
  CURL* c = handle_->curl.get();
  // Options are set afresh for every transfer; a reset keeps the open connection.
  curl_easy_reset(c);
  t.client = this;
  curl_easy_setopt(c, CURLOPT_URL, t.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, t.errorText);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnXfer);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  if (TimeoutSeconds > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(TimeoutSeconds));
  if (ConnectTimeoutSeconds > 0)
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(ConnectTimeoutSeconds));
  // An empty proxy also overrides the proxy variables of the environment.
  if (!UseProxy) curl_easy_setopt(c, CURLOPT_PROXY, "");
  Slist connectTo;
  for (const auto& entry : ConnectTo) Append(connectTo, entry);
  if (connectTo) curl_easy_setopt(c, CURLOPT_CONNECT_TO, connectTo.get());
  if (t.postBody) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, t.postBody->data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.postBody->size()));
  }
  if (t.headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, t.headers);
  // An announced length above the limit refuses the body before any of it arrives.
  if (t.limit > 0) curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limit));

  CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  t.response.status = status;
  // The handle must not keep pointers to this transfer's buffers and lists once they are gone.
  curl_easy_reset(c);
  if (t.callbackError) {
    lastError_ = rc != CURLE_OK ? rc : CURLE_ABORTED_BY_CALLBACK;
    std::rethrow_exception(t.callbackError);
  }
  if (rc == CURLE_OK) return;
  if (t.overLimit || rc == CURLE_FILESIZE_EXCEEDED) {
    lastError_ = CURLE_FILESIZE_EXCEEDED;
    throw NetError(lastError_, "The download is larger than the " + std::to_string(t.limit) +
                                   " bytes it must have, so it was stopped: " + t.url);
  }
  lastError_ = rc;
  std::string why = t.errorText[0] ? t.errorText : curl_easy_strerror(rc);
  if (rc == CURLE_WRITE_ERROR && t.writeErrno) why += std::string(" (") + std::strerror(t.writeErrno) + ")";
  if (rc == CURLE_ABORTED_BY_CALLBACK) why = "The transfer was cancelled.";
  throw NetError(rc, why + ": " + t.url,
                 status == 0 && rc != CURLE_ABORTED_BY_CALLBACK && rc != CURLE_WRITE_ERROR);
}

namespace {

[[noreturn]] void ThrowStatus(long status, const std::string& url) {
  throw NetError(static_cast<int>(status), "The server answered HTTP " + std::to_string(status) + ": " + url);
}

// Throws NetError 18 when the received body does not meet need.
void CheckWhole(const detail::Transfer& t, std::int64_t received, const WholeBody& need, const std::string& url) {
  if (need.announced && t.response.Header("Content-Length").empty() &&
      os::UpperAscii(t.response.Header("Transfer-Encoding")).find("CHUNKED") == std::string::npos)
    throw NetError(CURLE_PARTIAL_FILE,
                   "The server did not announce the length of its answer, so it may be incomplete: " + url);
  if (need.size > 0 && received != need.size)
    throw NetError(CURLE_PARTIAL_FILE, "The download has " + std::to_string(received) + " bytes instead of " +
                                           std::to_string(need.size) + ": " + url);
}

}  // namespace

void HttpClient::Get(const std::string& url, const std::string& file, const WholeBody& need) {
  GetFile(url, file, need, false, -1);
}

void HttpClient::GetProgram(const std::string& url, const std::string& file, const WholeBody& need,
                            int mode) {
  if (need.size <= 0)
    throw std::invalid_argument("A program is fetched only at the size it must have: " + url);
  if (mode < 0) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = static_cast<int>(0777 & ~mask);
  }
  GetFile(url, file, need, true, mode);
}

void HttpClient::GetFile(const std::string& url, const std::string& file, const WholeBody& need, bool program,
                         int mode) {
  lastError_ = 0;
  namespace fs = std::filesystem;
  fs::path target(file);
  try {
    // Whatever goes wrong below, the temporary file goes with it.
    detail::PartialFile partial(target.has_parent_path() ? target.parent_path().string() : ".");
    detail::Transfer t;
    t.url = url;
    t.out = partial.Stream();
    t.limit = need.size;
    Perform(t);
    if (!IsSuccess(t.response.status)) {
      lastError_ = static_cast<int>(t.response.status);
      ThrowStatus(t.response.status, url);
    }
    CheckWhole(t, static_cast<std::int64_t>(std::ftell(t.out)), need, url);
    if (program) {
      partial.Finish();
      std::string why;
      if (!os::IsProgramForThisMachine(partial.Path(), why))
        throw std::runtime_error("The download " + url + " is " + why);
    }
    partial.MoveTo(file, true, mode);
  } catch (const NetError& e) {
    lastError_ = e.Code();
    throw;
  }
}

HttpResponse HttpClient::Get(const std::string& url) {
  lastError_ = 0;
  detail::Transfer t;
  t.url = url;
  Perform(t);
  if (!IsSuccess(t.response.status)) {
    lastError_ = static_cast<int>(t.response.status);
    ThrowStatus(t.response.status, url);
  }
  return std::move(t.response);
}

HttpResponse HttpClient::Post(const std::string& url, const std::string& body,
                              const std::vector<std::string>& headers) {
  lastError_ = 0;
  Slist list;
  for (std::string line : headers) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.find_first_of("\r\n") != std::string::npos || line.find('\0') != std::string::npos)
      throw std::invalid_argument("A header line must not contain a line break: " + line);
    if (!line.empty()) Append(list, line);
  }
  // No "Expect: 100-continue" round trip for larger bodies: the body goes at once.
  Append(list, "Expect:");

  detail::Transfer t;
  t.url = url;
  t.postBody = &body;
  t.headers = list.get();
  Perform(t);
  if (t.response.status >= 400) lastError_ = static_cast<int>(t.response.status);
  return std::move(t.response);
}

std::string UrlEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char ch : text) {
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '*' ||
        ch == '-' || ch == '.' || ch == '_') {
      out += static_cast<char>(ch);
    } else if (ch == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

}  // namespace net
