#pragma once
// What the rejection processing of acknowledgments and clearinghouse reports shares: reading a
// returned file whole, and running one operation so that an error ends it with its own message.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/os/Files.h"
#include "platform/ui/Messages.h"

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
// throws as OpenReturned does, and "Unable to read " and the path when reading fails.
inline std::string ReadWhole(const std::string& path) {
  std::ifstream in = OpenReturned(path);
  std::string text;
  text.reserve(static_cast<size_t>(std::max<std::int64_t>(os::FileSize(path), 0)));
  char chunk[1 << 16];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) text.append(chunk, static_cast<size_t>(in.gcount()));
  if (in.bad()) throw std::runtime_error("Unable to read " + path);
  return text;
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
