#pragma once
// The folders of a practice made for a benchmark or a fuzz target: a temporary folder named after
// a prefix becomes the practice context's root, with the practice's data in practice/, the report
// root Quorvane/ and a receiver data folder in it. Header only.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "shell/PracticeContext.h"

namespace bench {

// Makes the temporary folder and the data and receiver data folders in it, and points the
// practice context at them (the practice database not yet made). Returns the temporary folder.
// Throws std::exception when a folder cannot be made.
inline std::filesystem::path MakePracticeFolders(const char* prefix, const std::string& receiverFolder) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder " + pattern);
  ResetPracticeContext();
  gRootDataPath = pattern + "/";
  gDataDir = gRootDataPath + "practice/";
  gDataPath = gDataDir + "MWDDF.ADD";
  gReportRoot = gRootDataPath + "Quorvane/";
  gReportDir = gReportRoot + receiverFolder + "/";
  std::filesystem::create_directories(gDataDir);
  std::filesystem::create_directories(gReportDir);
  return pattern;
}

}  // namespace bench
