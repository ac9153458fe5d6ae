#pragma once
// Reading a file that came back from a clearinghouse whole into memory. Such a file is
// untrusted: its size is looked at before anything is read, so that a file far larger than any
// report cannot take the workstation's memory.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/os/Files.h"

// The largest file the system reads whole: 835s of tens of megabytes are real, and this leaves
// them ample room; a file beyond it is no report.
inline constexpr std::int64_t kMaxReceivedFileBytes = std::int64_t{512} * 1024 * 1024;

// A received file larger than kMaxReceivedFileBytes: nothing of it was read, and it is as it was.
class FileTooLargeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Why a file of size bytes is not read, as the clerk is told it: "it is 2048 MB (2147483648
// bytes), more than ...".
std::string TooLargeReason(std::int64_t size);

// The bytes of a received file, a link not followed; opened gets the file's state when it was
// opened, so that a rewriting of it can tell whether it changed since. Throws FileTooLargeError
// before reading a file larger than kMaxReceivedFileBytes (or one that grows beyond it while it
// is read), std::runtime_error "Unable to read " and the path when it cannot be read.
std::string ReadReceivedFile(const std::string& path, os::FileState& opened);
std::string ReadReceivedFile(const std::string& path);
