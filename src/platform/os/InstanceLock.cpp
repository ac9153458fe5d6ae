#include "platform/os/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/os/Files.h"
#include "platform/os/Folders.h"

namespace os {

InstanceLock::InstanceLock(const std::string& name, const std::string& folder) {
  std::string safe = name.empty() ? "instance" : name;
  for (char& c : safe) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '_' || c == '.';
    if (!ok) c = '_';
  }
  std::string dir = folder.empty() ? RuntimeFolder() : folder;
  if (dir.back() != '/') dir += '/';
  fileName_ = dir + safe + kLockFileSuffix;
}

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::Acquire() {
  error_.clear();
  if (fd_ >= 0) return true;
  const std::string folder = fileName_.substr(0, fileName_.rfind('/'));
  if (!ForceDirectories(folder)) {
    error_ = LastFileError();
    return false;
  }
  // As open to others as the folder's other files (the umask decides): a lock in a folder that
  // several workstations share must be one every one of them can open.
  int fd = ::open(fileName_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    error_ = "Cannot open " + fileName_ + ": " + std::strerror(errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Only a lock another holder has is "in use"; any other failure is a reason of its own.
    if (errno != EWOULDBLOCK) error_ = "Cannot lock " + fileName_ + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::Release() {
  if (fd_ < 0) return;
  // The file stays: removing it would let a newcomer lock a fresh file while a third process
  // still waits on the old one.
  ::close(fd_);
  fd_ = -1;
}

}  // namespace os
