#include "platform/net/Ftp.h"

#include <curl/curl.h>

#include <cstring>

namespace net {

struct FtpClient::Impl {};

FtpClient::FtpClient() : impl_(std::make_unique<Impl>()) {}
FtpClient::~FtpClient() = default;
int FtpClient::State() const { return kStateDisconnected; }
void FtpClient::Connect() { throw NetError(1, "Not available yet."); }
void FtpClient::Disconnect() {}
void FtpClient::Abort() {}
void FtpClient::ListDir(const std::string&) { throw NetError(1, "Not available yet."); }
void FtpClient::PutFile(const std::string&, const std::string&) { throw NetError(1, "Not available yet."); }
void FtpClient::GetFile(const std::string&, const std::string&) { throw NetError(1, "Not available yet."); }
void FtpClient::DeleteFile(const std::string&) { throw NetError(1, "Not available yet."); }
void FtpClient::Rename(const std::string&, const std::string&) { throw NetError(1, "Not available yet."); }
bool ParseListLine(const std::string&, DirItem&) { return false; }
bool IsPlainBaseName(const std::string&) { return false; }

std::string FtpClient::Version() { return curl_version(); }

bool FtpClient::Available() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  bool ftp = false, ftps = false, sftp = false;
  for (const char* const* p = info->protocols; p && *p; ++p) {
    ftp = ftp || std::strcmp(*p, "ftp") == 0;
    ftps = ftps || std::strcmp(*p, "ftps") == 0;
    sftp = sftp || std::strcmp(*p, "sftp") == 0;
  }
  return ftp && ftps && sftp;
}

}  // namespace net
