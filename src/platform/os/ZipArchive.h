#pragma once
// Zip archives of folder trees: written whole under a temporary name and put in place only when
// complete, and read back into a new folder only entry by entry checked, so that no entry of an
// archive from elsewhere can write outside the folder it is extracted into.
#include <stdexcept>
#include <string>
#include <vector>

namespace os {

// An entry to write: its name inside the archive ("Archive/A.TXT", "/" between folders; a folder
// entry ends with "/") and the file whose content it gets (none for a folder).
struct ZipItem {
  std::string name;
  std::string sourceFile;
};

// The archive cannot be written or read: its text says why.
class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// An entry that would land outside the folder extracted into, or that is not a plain file or
// folder: its text names the entry.
class ZipEntryRefused : public ZipError {
 public:
  using ZipError::ZipError;
};

// Writes an archive of the items at path, replacing a file of that name only once the new
// archive is complete. The source files are read while the archive is written. ZipError.
void WriteZip(const std::string& path, const std::vector<ZipItem>& items);

// Extracts every entry of the archive into the folder target (which exists and is empty);
// returns the number of entries. Every name is checked before anything is written: an absolute
// name, a drive letter, a backslash, a ".." step, a link or another special file refuses the
// whole archive (ZipEntryRefused). An archive that cannot be read whole (not a zip, cut off, a
// bad checksum, a size that does not match) raises ZipError. On an error the caller removes
// whatever target holds.
int ExtractZip(const std::string& path, const std::string& target);

}  // namespace os
