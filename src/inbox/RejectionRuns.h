#pragma once
// What the rejection processing of acknowledgments and clearinghouse reports shares: reading a
// returned file whole, and running one operation so that an error ends it with its own message.
#include <cstdint>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/os/Files.h"
#include "platform/ui/Messages.h"
#include "x12/ReceivedFile.h"

namespace rejectionruns {

// A returned file opened for reading; throws "Could not find " and the path when it is
// missing, "Unable to read " and the path when it cannot be opened.
inline std::ifstream OpenReturned(const std::string& path) {
  if (!os::FileExists(path)) throw std::runtime_error("Could not find " + path);
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) throw std::runtime_error("Unable to read " + path);
  return in;
}

// The whole text of a returned file, read into one string of the file's size (no second copy);
// throws "Could not find " and the path when it is missing, and as ReadReceivedFile does when it
// cannot be read or is larger than any report.
inline std::string ReadWhole(const std::string& path) {
  if (!os::FileExists(path)) throw std::runtime_error("Could not find " + path);
  return ReadReceivedFile(path);
}

// Runs one operation; an error ends it with the error's own message. True when it ran to its
// end, so that the caller marks a report processed only then.
inline bool Reporting(const std::function<void()>& run) {
  try {
    run();
    return true;
  } catch (const std::exception& e) {
    ui::ShowMessage(e.what());
    return false;
  }
}

}  // namespace rejectionruns
