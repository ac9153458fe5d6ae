#pragma once
// What the rejection processing of acknowledgments and clearinghouse reports shares: reading a
// returned file whole, and running one operation so that an error ends it with its own message.
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/os/Files.h"
#include "platform/ui/Messages.h"

namespace rejectionruns {

// The whole text of a returned file; throws "Could not find " and the path when it is missing.
inline std::string ReadWhole(const std::string& path) {
  if (!os::FileExists(path)) throw std::runtime_error("Could not find " + path);
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) throw std::runtime_error("Unable to read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw std::runtime_error("Unable to read " + path);
  return text.str();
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
