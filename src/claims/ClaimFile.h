#pragma once
// The claim file being written (a builder's txtOutput): segments are written and flushed at
// once, so that the part written so far can be shown when a build stops.
//
// The file is written in the subfolder "Building" of its folder and moved to its name only
// when complete (Complete), so that nothing ever finds a part-written file under a claim
// file's name: neither the report inbox's intake of the work folder nor a clerk sending by
// hand. A file left in "Building" by a build that never ended is removed by the next Open.
#include <fstream>
#include <string>

class ClaimFile {
 public:
  // Creates the file for path (in "Building"), replacing one of that name and removing what
  // an earlier build left there. Throws std::runtime_error when it cannot.
  void Open(const std::string& path);
  // Writes text as it is (a finished segment, or the empty text for no segment). Throws
  // std::runtime_error when the file is not open or the write fails.
  void Write(const std::string& text);
  // Writes one line followed by CR LF (comment lines of the diagnostic listing).
  void WriteLine(const std::string& line);
  void Close();
  // Closes the file and moves it to its name, replacing a file of that name. Throws std::runtime_error when it cannot (the
  // file then stays where it was written, for Discard).
  void Complete();
  // Closes the file and deletes what was written.
  void Discard();
  bool IsOpen() const { return out_.is_open(); }
  // The claim file's name once complete.
  const std::string& Path() const { return path_; }
  // Where the file is written until it is complete.
  const std::string& WritingPath() const { return writing_; }

 private:
  std::ofstream out_;
  std::string path_;
  std::string writing_;
};
