/*
 * Sets up libcurl, grows its string lists and carries a download from a temporary file to its
 * final name. A PartialFile is created under a random name, filled through its stream, then
 * flushed, closed and renamed by MoveTo. Its path_ decides the cleanup: as long as it is not
 * empty, the destructor unlinks that file. File failures end in WriteFailed, which reads errno, so
 * nothing may change errno before that call.
 */
#include "platform/net/CurlSupport.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>

#include "platform/net/Http.h"
#include "platform/os/Files.h"

namespace net::detail {

void GlobalInit() {
  static std::once_flag once;
  // If the lambda throws, the flag stays unset and the next call tries again.
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
      throw NetError(CURLE_FAILED_INIT, "The network library could not be initialised.");
  });
}

void Append(Slist& list, const std::string& line) {
  curl_slist* l = curl_slist_append(list.get(), line.c_str());
  if (!l) throw std::bad_alloc();
  // Appending to a non-empty list returns the same head, so reset alone would free the list it is
  // about to keep.
  list.release();
  list.reset(l);
}

namespace {

[[noreturn]] void WriteFailed(const std::string& what) {
  throw NetError(CURLE_WRITE_ERROR, what + ": " + std::strerror(errno));
}

}  // namespace

PartialFile::PartialFile(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path dir = folder.empty() ? fs::path(".") : fs::path(folder);
  path_ = (dir / (std::string(os::kTempPrefix) + "XXXXXX")).string();
  int fd = ::mkstemp(path_.data());
  if (fd < 0) {
    path_.clear();
    WriteFailed("Cannot create a file in " + dir.string());
  }
  out_.reset(::fdopen(fd, "wb"));
  if (!out_) {
    // close and unlink can overwrite errno, which must still hold fdopen's reason. The destructor
    // does not run when a constructor throws, so the cleanup is done here.
    int saved = errno;
    ::close(fd);
    ::unlink(path_.c_str());
    errno = saved;
    path_.clear();
    WriteFailed("Cannot write in " + dir.string());
  }
}

PartialFile::~PartialFile() {
  out_.reset();
  if (!path_.empty()) ::unlink(path_.c_str());
}

void PartialFile::Finish() {
  // Ownership is given up first, so the stream is closed once and a second call returns at once.
  std::FILE* f = out_.release();
  if (!f) return;
  bool ok = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
  if (std::fclose(f) != 0) ok = false;
  if (!ok) WriteFailed("Cannot write " + path_);
}

void PartialFile::MoveTo(const std::string& target, bool replace, int mode) {
  Finish();
  // mkstemp creates the file readable by its owner only; a downloaded file gets the usual
  // permissions, as if created with the process's umask, unless it is given others (a program
  // must not take its name without them).
  if (mode < 0) {
    // The umask can only be read by setting it, so it is put back at once; 022 gives the file
    // 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(path_.c_str(), 0666 & ~mask);
  } else if (::chmod(path_.c_str(), static_cast<mode_t>(mode) & 07777) != 0) {
    WriteFailed("Cannot set the permissions of " + path_);
  }
  // RENAME_NOREPLACE makes the check for an existing target and the rename one atomic step.
  int rc = replace ? std::rename(path_.c_str(), target.c_str())
                   : ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  if (rc != 0) WriteFailed((replace ? "Cannot replace " : "Cannot name the file ") + target);
  path_.clear();
}

}  // namespace net::detail
