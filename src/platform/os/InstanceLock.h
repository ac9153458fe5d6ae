#pragma once
// Single-instance guard: a lock on the file <name>.lock in the runtime folder, held for the
// life of this object. Only one process (and one holder within a process) has it at a time;
// the system releases it when the process ends, however it ends. Programs this process
// starts do not inherit it.
#include <string>

namespace os {

// What every lock file's name ends with.
inline constexpr const char* kLockFileSuffix = ".lock";

class InstanceLock {
 public:
  // folder empty: RuntimeFolder(). Characters other than letters, digits, "-", "_" and "."
  // in name become "_".
  explicit InstanceLock(const std::string& name, const std::string& folder = "");
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when this object holds the lock now; false when another holder has it or the
  // lock file cannot be made (Error() then says why).
  bool Acquire();
  // Why the last Acquire could not make or lock the lock file, naming the path; empty when
  // it succeeded or another holder has the lock.
  const std::string& Error() const { return error_; }
  void Release();
  bool Held() const { return fd_ >= 0; }
  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
  std::string error_;
  int fd_ = -1;
};

}  // namespace os
