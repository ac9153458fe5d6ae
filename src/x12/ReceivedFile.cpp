#include "x12/ReceivedFile.h"

namespace {

constexpr std::int64_t kMB = 1024 * 1024;

std::string Megabytes(std::int64_t bytes) { return std::to_string((bytes + kMB - 1) / kMB) + " MB"; }

}  // namespace

std::string TooLargeReason(std::int64_t size) {
  return "it is " + Megabytes(size) + " (" + std::to_string(size) + " bytes), more than the " +
         Megabytes(kMaxReceivedFileBytes) + " a report from the clearinghouse may have";
}

std::string ReadReceivedFile(const std::string& path, os::FileState& opened) {
  std::string data;
  switch (os::ReadWholeFile(path, data, kMaxReceivedFileBytes, opened)) {
    case os::WholeRead::Read:
      return data;
    case os::WholeRead::TooLarge:
      throw FileTooLargeError("The file " + path + " is not read: " + TooLargeReason(opened.size) + ".");
    case os::WholeRead::Failed:
      break;
  }
  throw std::runtime_error("Unable to read " + path);
}

std::string ReadReceivedFile(const std::string& path) {
  os::FileState opened;
  return ReadReceivedFile(path, opened);
}
