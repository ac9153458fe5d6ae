#pragma once
// The temporary folder of a fuzz target in memory where the system has a memory file system
// (/dev/shm), unless TMPDIR already names one: the targets write files and commit databases
// there for every input, and a sync to disk would cost more than the input.
#include <sys/stat.h>

#include <cstdlib>

namespace fuzzsupport {

inline void TempInMemory() {
  struct stat folder {};
  if (std::getenv("TMPDIR") == nullptr && ::stat("/dev/shm", &folder) == 0 && S_ISDIR(folder.st_mode))
    ::setenv("TMPDIR", "/dev/shm", 0);
}

}  // namespace fuzzsupport
