#pragma once
// Files and folders: the operations the system performs on the Windows file system, done
// so that nothing is lost. A copy is written under a temporary name in the target folder and
// renamed into place only when complete; a move deletes its source only after the target is
// complete. Folder listings match wildcard masks the Windows way, without regard to case.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/os/Clock.h"

namespace os {

// Temporary files of an unfinished copy or write start with this prefix; listings never show them.
inline constexpr const char* kTempPrefix = ".quorvane-tmp-";

// The text of the last failure of a file operation on this thread (empty after a success).
std::string LastFileError();

bool FileExists(const std::string& path);       // a file (not a folder) of that name exists
bool DirectoryExists(const std::string& path);  // a folder of that name exists
// Size in bytes of the file; -1 when there is no such file (folders included).
std::int64_t FileSize(const std::string& path);

// What the entry path names when it is not a file of its own, as the clerk is told it: "a
// symbolic link", "a named pipe", "a folder", "a device", "a socket"; empty for a file and for
// no entry. A link is looked at itself, never followed.
std::string OddEntryKind(const std::string& path);
// Opens a file for reading and gives its descriptor (the caller closes it), or -1 with
// LastFileError. A named pipe, device, socket or folder is refused without waiting on it, and
// so is a symbolic link unless followLinks. The kind is read from the descriptor opened, so an
// entry put in the file's place after a check is never read.
int OpenRegularFile(const std::string& path, bool followLinks);
// Reads a file opened as OpenRegularFile opens it, the whole of it or its first limit bytes;
// false with LastFileError.
bool ReadRegularFile(const std::string& path, std::string& data, bool followLinks,
                     std::size_t limit = static_cast<std::size_t>(-1));

// A file's modification time as the file system keeps it.
struct FileTime {
  std::int64_t seconds = 0;      // since 1970-01-01 00:00 UTC
  std::int64_t nanoseconds = 0;  // 0 to 999999999
  bool operator==(const FileTime&) const = default;
};

// What a file is on disk at one moment: which file (device and inode), its size and its
// modification time. Two states that differ tell that the file grew, was written or was
// replaced between them: another program is still writing it.
struct FileState {
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = -1;
  FileTime modified;
  bool operator==(const FileState&) const = default;
};

enum class WholeRead { Read, Failed, TooLarge };
// Reads the whole of a file as ReadRegularFile does (a link is not followed) and gives, in
// opened, its state when it was opened. A file larger than maxBytes then is not read at all:
// TooLarge, opened telling its size; so is one that grows beyond maxBytes while it is read
// (opened then telling the bytes read, one more than maxBytes), and data is left empty. Failed
// with LastFileError.
WholeRead ReadWholeFile(const std::string& path, std::string& data, std::int64_t maxBytes, FileState& opened);

// The file changed while it was read or before what was made of it took its place.
class FileChangedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Replaces the file's contents with text as WriteFileAtomic does, but only when the file is
// still as it was read whole (read: its state when opened, size included): a file that grew, was
// written or replaced since keeps what it has, and FileChangedError is thrown. Other failures
// throw std::runtime_error as WriteFileAtomic does.
void ReplaceFileUnchanged(const std::string& path, const std::string& text, const FileState& read);

// Copies a file. With failIfExists an existing target is kept and the copy fails. The target
// appears complete or not at all; the file's permissions and modification time are kept. Only
// a file itself is copied: a symbolic link, named pipe or device in from is refused. A file that
// grows, is written or is replaced while it is copied is not copied: the copy fails and
// LastFailureWasChange tells why.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists = false);
// True when the last failure of a file operation on this thread was that the file changed while
// it was read.
bool LastFailureWasChange();

// Called between the blocks of every read of a file's contents here (a copy, a read) with
// the path and the bytes read so far, so that a test can let another process write to the file
// at a point of the read it chooses. Empty (the default) calls nothing.
void SetBetweenBlocksHook(std::function<void(const std::string& path, std::int64_t done)> hook);

// Moves a file: a rename on the same file system, else a copy followed by deleting the
// source. Without replaceExisting an existing target makes the move fail.
bool MoveFile(const std::string& from, const std::string& to, bool replaceExisting = false);
bool DeleteFile(const std::string& path);
// Deletes the temporary files of unfinished copies and downloads (names starting kTempPrefix)
// in the folder itself: what a process ended in the middle of a write left behind. Folders and
// links of such names are left. Only for a folder no other process is writing in at the time.
void DeleteLeftoverTempFiles(const std::string& folder);
// True when both paths name one file: the same text, or the same file on disk (another
// spelling of its folder, a link). Empty paths name no file.
bool SameFile(const std::string& a, const std::string& b);
// Creates the folder and any missing parents; true when the folder exists afterwards.
bool ForceDirectories(const std::string& path);
// Removes the folder with everything in it; true when no folder of that name remains.
bool RemoveDirectoryTree(const std::string& path);

// Replaces the file's contents with text, through a temporary file renamed into place, so the
// file is never left half written. The file keeps its permissions; with ownerOnly it is readable
// and writable by its owner alone (0600) whatever they were, before it takes the name (it may hold
// a password). Throws std::runtime_error when it cannot be written.
void WriteFileAtomic(const std::string& path, const std::string& text, bool ownerOnly = false);

// True when name matches the wildcard pattern: "*" any run of characters, "?" one character,
// letters compared without regard to case; a pattern ending in ".*" also matches the name
// without extension ("*.*" matches every name), as Windows does.
bool MatchesMask(const std::string& name, const std::string& pattern);

struct DirEntry {
  std::string name;       // as stored on disk, without folder
  bool isFolder = false;  // a folder, or a symbolic link to one
  bool isLink = false;    // a symbolic link, whatever it points to
};

// Calls each for every entry of the mask's folder whose name matches the mask's last component
// (a folder path followed by a wildcard pattern), in the order the file system gives them;
// "." and ".." are never given. Stops early when each returns false. A folder that cannot be
// read gives no entries.
void FindEntries(const std::string& mask, const std::function<bool(const DirEntry&)>& each);
std::vector<DirEntry> FindEntries(const std::string& mask);

// The path with its last component spelled as the file on disk: names compared without regard
// to case find the real file (an exact match wins). The path unchanged when none matches.
std::string MatchFileCase(const std::string& path);
// The names (without folder, as stored) of the other entries of the path's folder whose names
// equal the path's last component without regard to case but are spelled otherwise: on a
// case-sensitive file system "report.txt" and "REPORT.TXT" are two files.
std::vector<std::string> OtherCaseNames(const std::string& path);

// The file's modification time; false (time unchanged) when there is no such file or folder.
bool GetFileModified(const std::string& path, FileTime& time);
// Sets the file's modification time; its access time stays. False on failure (LastFileError).
bool SetFileModified(const std::string& path, const FileTime& time);
// The local wall-clock time of a file time (milliseconds included).
LocalTime ToLocalTime(const FileTime& time);

}  // namespace os
