#pragma once
// Settings files in INI form: "[Section]" lines followed by "key=value" lines.
//
// Section and key names are compared without regard to letter case and keep the case they
// were first written with. Every change is written to disk at once, through a temporary file
// renamed into place, so a crash never leaves half a file and nothing waits for a later save.
// A rewrite keeps every other line as it stands: other sections and keys, comments (";" or
// "#") and blank lines. The file is read again whenever it has changed on disk, so a change
// made by another window or process is seen by the next read.
//
// Values are trimmed when read, and a value between double quotes loses the quotes (as other
// writers of INI files expect); values that would not survive that are written quoted, so
// whatever is written reads back the same. A value cannot span lines.
#include <sys/types.h>

#include <string>
#include <vector>

namespace os {

class IniFile {
 public:
  // ownerOnly: every write leaves the file readable and writable by its owner alone (0600), as a
  // file that may hold a password must be, whatever its permissions were.
  explicit IniFile(std::string fileName, bool ownerOnly = false);

  const std::string& FileName() const { return fileName_; }

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  // A whole number (decimal, or hexadecimal after "0x" or "$"); def when missing or not a number.
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  // "1"/"0", any other whole number (not 0 is true) and "true"/"false"; def otherwise.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  // The writers throw std::runtime_error when the file cannot be written and
  // std::invalid_argument for a name or value that an INI file cannot hold.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);  // "1" or "0"

  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  std::vector<std::string> ReadSection(const std::string& section) const;  // key names in file order
  std::vector<std::string> ReadSections() const;                           // section names in file order
  void EraseSection(const std::string& section);                           // the section with all its lines
  void DeleteKey(const std::string& section, const std::string& key);
  // Adds an empty section when none of that name exists.
  void AddSection(const std::string& section);

  // Every change is already on disk; kept for callers that flush after writing.
  void UpdateFile() {}
  // Reads the file again now, even when it looks unchanged.
  void Reload() const;

 private:
  struct Range {
    size_t header = npos;  // index of the "[Section]" line; npos when the section is missing
    size_t end = 0;        // one past the section's last line
  };
  static constexpr size_t npos = static_cast<size_t>(-1);

  void Refresh() const;
  Range FindSection(const std::string& section) const;
  size_t FindKey(const Range& r, const std::string& key) const;
  void Save();

  std::string fileName_;
  bool ownerOnly_ = false;
  mutable std::vector<std::string> lines_;
  mutable bool crlf_ = false;
  mutable bool bom_ = false;
  mutable bool loaded_ = false;
  mutable struct Stamp {
    bool exists = false;
    ino_t ino = 0;
    off_t size = 0;
    long sec = 0, nsec = 0;
    bool operator==(const Stamp&) const = default;
  } stamp_;
};

}  // namespace os
