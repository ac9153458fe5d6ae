#include "platform/os/StagingFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/os/Files.h"

namespace os {

StagingFolder::StagingFolder(const std::string& parent, const std::string& label) {
  std::string pattern = parent + kTempPrefix + label + "-XXXXXX";
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("A folder for the " + label + " cannot be created in " + parent + ": " +
                             std::strerror(errno));
  path_ = pattern + "/";
}

StagingFolder::~StagingFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace os
