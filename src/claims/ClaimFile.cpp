#include "claims/ClaimFile.h"

#include <stdexcept>
#include <vector>

#include "platform/os/Files.h"
#include "shell/PathHelpers.h"

namespace {

constexpr const char* kBuildingFolder = "Building";

}  // namespace

void ClaimFile::Open(const std::string& path) {
  Close();
  const std::string folder = ExtractPathOf(path) + kBuildingFolder + PathDelim;
  if (!os::ForceDirectories(folder)) throw std::runtime_error("Cannot create the folder " + folder);
  // One build at a time writes in a work folder: whatever waits here was left by a build
  // that never ended.
  std::vector<std::string> leftovers;
  ListFilesAsStored(folder + "*.*", leftovers);
  for (const std::string& name : leftovers) os::DeleteFile(folder + name);
  const std::string writing = folder + path.substr(ExtractPathOf(path).size());
  out_.open(writing, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!out_.is_open()) throw std::runtime_error("Cannot create the claim file " + path);
  path_ = path;
  writing_ = writing;
}

void ClaimFile::Write(const std::string& text) {
  if (!out_.is_open()) throw std::runtime_error("The claim file is not open.");
  if (text.empty()) return;
  out_ << text;
  out_.flush();
  if (!out_) throw std::runtime_error("Cannot write the claim file " + path_);
}

void ClaimFile::WriteLine(const std::string& line) { Write(line + "\r\n"); }

void ClaimFile::Close() {
  if (out_.is_open()) out_.close();
  out_.clear();
}

void ClaimFile::Complete() {
  Close();
  // A claim file of that name (a name without a control number, built again) is replaced.
  if (!os::MoveFile(writing_, path_, true))
    throw std::runtime_error("Cannot store the claim file " + path_ + ": " + os::LastFileError());
}

void ClaimFile::Discard() {
  Close();
  if (!writing_.empty()) os::DeleteFile(writing_);
}
