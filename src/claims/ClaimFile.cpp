#include "claims/ClaimFile.h"

#include <stdexcept>
#include <vector>

#include "platform/os/Files.h"
#include "shell/PathHelpers.h"

namespace {

constexpr const char* kBuildingFolder = "Building";
// How much gathers before it is written out: a few hundred claims' segments; at a pause, a few
// claims' segments.
constexpr size_t kWriteOutAt = 256 * 1024;
constexpr size_t kWriteOutAtPause = 16 * 1024;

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
  out_.clear();
  out_.open(writing, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!out_.is_open()) throw std::runtime_error("Cannot create the claim file " + path);
  pending_.clear();
  pending_.reserve(kWriteOutAt + 4096);
  started_ = false;
  failed_ = false;
  path_ = path;
  writing_ = writing;
}

void ClaimFile::Write(const std::string& text) {
  if (!out_.is_open()) throw std::runtime_error("The claim file is not open.");
  pending_ += text;
  if (pending_.size() >= kWriteOutAt) Flush();
}

void ClaimFile::WriteLine(const std::string& line) { Write(line + "\r\n"); }

bool ClaimFile::WriteOut() {
  if (!pending_.empty()) {
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
    started_ = true;
  }
  out_.flush();
  if (!out_) failed_ = true;
  return !failed_;
}

void ClaimFile::Flush() {
  if (!out_.is_open()) throw std::runtime_error("The claim file is not open.");
  if (!WriteOut()) throw std::runtime_error("Cannot write the claim file " + path_);
}

void ClaimFile::Pause() {
  if (pending_.size() >= kWriteOutAtPause || (!started_ && !pending_.empty())) Flush();
}

void ClaimFile::Close() {
  if (out_.is_open()) {
    WriteOut();
    out_.close();
    if (!out_) failed_ = true;
  }
  pending_.clear();
  out_.clear();
}

void ClaimFile::Complete() {
  Close();
  if (failed_) throw std::runtime_error("Cannot write the claim file " + path_);
  // A claim file of that name (a name without a control number, built again) is replaced.
  if (!os::MoveFile(writing_, path_, true))
    throw std::runtime_error("Cannot store the claim file " + path_ + ": " + os::LastFileError());
}

void ClaimFile::Discard() {
  Close();
  if (!writing_.empty()) os::DeleteFile(writing_);
}
