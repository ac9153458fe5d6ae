#pragma once
// The claim file being written (a builder's txtOutput). Segments are gathered in memory and
// written out in large pieces: when much has gathered, when the builder pauses to let the window
// run and a few kilobytes have gathered (or nothing is on disk yet), on Flush, and at the end. A
// write that fails (a full disk) is reported by the call that writes out, and at the latest by
// Complete: a claim file is never completed with a part missing.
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
  // std::runtime_error when the file is not open or writing out fails.
  void Write(const std::string& text);
  // Writes one line followed by CR LF (comment lines of the diagnostic listing).
  void WriteLine(const std::string& line);
  // Writes out what has gathered. Throws std::runtime_error when the write fails.
  void Flush();
  // The builder pauses (between claims): writes out what has gathered when it is worth a write of
  // its own, or when nothing of the file is on disk yet. Throws as Flush.
  void Pause();
  // Writes out what it can and closes the file; never throws (a failure is kept for Complete).
  void Close();
  // Closes the file and moves it to its name, replacing a file of that name. Throws
  // std::runtime_error when any part could not be written or the move fails (the file then
  // stays where it was written, for Discard).
  void Complete();
  // Closes the file and deletes what was written.
  void Discard();
  bool IsOpen() const { return out_.is_open(); }
  // The claim file's name once complete.
  const std::string& Path() const { return path_; }
  // Where the file is written until it is complete.
  const std::string& WritingPath() const { return writing_; }

 private:
  // Writes the gathered text to the file; false (and failed_) when the write fails.
  bool WriteOut();

  std::ofstream out_;
  std::string pending_;  // written by the builder, not yet in the file
  bool started_ = false;  // a part has been written out since Open
  bool failed_ = false;  // a part could not be written since Open
  std::string path_;
  std::string writing_;
};
