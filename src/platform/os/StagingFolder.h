#pragma once
// A new, empty folder that a job fills before its content is put in place, removed with whatever
// it still holds when the job ends. Its name starts with the temporary-file prefix, so no listing
// shows it.
#include <string>

namespace os {

class StagingFolder {
 public:
  // Creates parent + kTempPrefix + label + "-" + a unique suffix. parent ends with the separator.
  // std::runtime_error when it cannot be created.
  StagingFolder(const std::string& parent, const std::string& label);
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  // The folder, ending with the separator.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace os
