#include "platform/os/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "platform/os/Strings.h"

namespace os {
namespace {

thread_local std::string tLastError;
thread_local bool tLastWasChange = false;

// Set by tests before the reads they watch; read by the thread that reads.
std::function<void(const std::string&, std::int64_t)> gBetweenBlocks;

constexpr std::size_t kBlock = 1 << 16;

bool Fail(const std::string& what, int err) {
  tLastError = what + ": " + std::strerror(err);
  tLastWasChange = false;
  return false;
}

bool FailChanged(const std::string& what) {
  tLastError = what;
  tLastWasChange = true;
  return false;
}

bool Succeed() {
  tLastError.clear();
  tLastWasChange = false;
  return true;
}

FileState StateOfStat(const struct stat& st) {
  return FileState{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                   static_cast<std::int64_t>(st.st_size),
                   FileTime{static_cast<std::int64_t>(st.st_mtim.tv_sec),
                            static_cast<std::int64_t>(st.st_mtim.tv_nsec)}};
}

// The state of the entry at path itself, a link not followed; size -1 when there is none.
FileState EntryState(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return FileState{};
  return StateOfStat(st);
}

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An open file descriptor that closes itself.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// A temporary file beside the target; removed again unless Keep() is called after the rename.
class TempFile {
 public:
  explicit TempFile(const std::string& target) {
    path_ = FolderOf(target) + "/" + kTempPrefix + NameOf(target) + "-XXXXXX";
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
    if (fd_ < 0) path_.clear();
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Flushes and closes the file; false (errno set) when the data may not be on disk.
  bool Finish() {
    int rc = ::fsync(fd_);
    int err = errno;
    int rc2 = ::close(fd_);
    fd_ = -1;
    if (rc != 0) errno = err;
    return rc == 0 && rc2 == 0;
  }
  void Keep() { path_.clear(); }

 private:
  std::string path_;
  int fd_ = -1;
};

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Renames the finished temporary file onto the target; with noReplace an existing target stays.
bool RenameInto(const std::string& from, const std::string& to, bool noReplace) {
  if (!noReplace) return ::rename(from.c_str(), to.c_str()) == 0;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // The file system cannot rename without replacing: a hard link fails on an existing target.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

// Decodes UTF-8 into code points so that "?" matches one character; a stray byte counts as one.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool valid = len > 0 && i + len <= s.size();
    for (int k = 1; valid && k < len; ++k) valid = (static_cast<unsigned char>(s[i + k]) >> 6) == 2;
    if (!valid) {
      out.push_back(c);
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

char32_t Fold(char32_t c) { return (c >= U'a' && c <= U'z') ? c - U'a' + U'A' : c; }

bool Wildcard(const std::u32string& name, const std::u32string& pat) {
  size_t n = 0, p = 0, starP = std::u32string::npos, starN = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == U'?' || Fold(pat[p]) == Fold(name[n]))) {
      ++n;
      ++p;
    } else if (p < pat.size() && pat[p] == U'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u32string::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == U'*') ++p;
  return p == pat.size();
}

bool IsFolder(const std::string& folder, const dirent* e) {
  if (e->d_type == DT_DIR) return true;
  if (e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) return false;
  struct stat st {};
  return ::stat((folder + "/" + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsLink(const std::string& folder, const dirent* e) {
  if (e->d_type != DT_UNKNOWN) return e->d_type == DT_LNK;
  struct stat st {};
  return ::lstat((folder + "/" + e->d_name).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

std::string LastFileError() { return tLastError; }

bool FileExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::int64_t FileSize(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

std::string OddEntryKind(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return "";
  if (S_ISREG(st.st_mode)) return "";
  if (S_ISLNK(st.st_mode)) return "a symbolic link";
  if (S_ISFIFO(st.st_mode)) return "a named pipe";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return "a device";
}

int OpenRegularFile(const std::string& path, bool followLinks) {
  // Non-blocking, so that opening a named pipe does not wait for a writer.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW);
  Fd fd(::open(path.c_str(), flags));
  struct stat st {};
  if (fd.fd < 0 && !(errno == ELOOP && !followLinks)) {
    Fail("Cannot open " + path, errno);
    return -1;
  }
  if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const std::string kind = fd.fd < 0 ? OddEntryKind(path) : "";
    tLastError = "Cannot open " + path + ": it is " + (kind.empty() ? "not a file" : kind);
    return -1;
  }
  // Reads from the file wait as reads of a file always do.
  ::fcntl(fd.fd, F_SETFL, ::fcntl(fd.fd, F_GETFL) & ~O_NONBLOCK);
  Succeed();
  const int opened = fd.fd;
  fd.fd = -1;
  return opened;
}

namespace {

void BetweenBlocks(const std::string& path, std::int64_t done) {
  if (done > 0 && gBetweenBlocks) gBetweenBlocks(path, done);
}

// Appends what the open file holds from where it stands, up to limit bytes in data.
bool ReadOpened(int fd, const std::string& path, std::string& data, std::size_t limit) {
  std::unique_ptr<char[]> buf(new char[kBlock]);
  while (data.size() < limit) {
    BetweenBlocks(path, static_cast<std::int64_t>(data.size()));
    ssize_t n = ::read(fd, buf.get(), std::min<std::size_t>(kBlock, limit - data.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail("Cannot read " + path, errno);
    if (n == 0) break;
    data.append(buf.get(), static_cast<size_t>(n));
  }
  return Succeed();
}

}  // namespace

bool ReadRegularFile(const std::string& path, std::string& data, bool followLinks, std::size_t limit) {
  Fd fd(OpenRegularFile(path, followLinks));
  if (fd.fd < 0) return false;
  data.clear();
  return ReadOpened(fd.fd, path, data, limit);
}

WholeRead ReadWholeFile(const std::string& path, std::string& data, std::int64_t maxBytes, FileState& opened) {
  data.clear();
  Fd fd(OpenRegularFile(path, false));
  if (fd.fd < 0) return WholeRead::Failed;
  struct stat st {};
  if (::fstat(fd.fd, &st) != 0) {
    Fail("Cannot read " + path, errno);
    return WholeRead::Failed;
  }
  opened = StateOfStat(st);
  Succeed();
  if (opened.size > maxBytes) return WholeRead::TooLarge;
  data.reserve(static_cast<std::size_t>(opened.size));
  // One byte past the bound tells a file that grew beyond it while it was read.
  if (!ReadOpened(fd.fd, path, data, static_cast<std::size_t>(maxBytes) + 1)) return WholeRead::Failed;
  if (static_cast<std::int64_t>(data.size()) <= maxBytes) return WholeRead::Read;
  opened.size = static_cast<std::int64_t>(data.size());
  data.clear();
  data.shrink_to_fit();
  return WholeRead::TooLarge;
}

bool LastFailureWasChange() { return tLastWasChange; }

void SetBetweenBlocksHook(std::function<void(const std::string& path, std::int64_t done)> hook) {
  gBetweenBlocks = std::move(hook);
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  Fd src(OpenRegularFile(from, false));
  if (src.fd < 0) return false;
  struct stat st {};
  if (::fstat(src.fd, &st) != 0) return Fail("Cannot read " + from, errno);
  if (failIfExists && FileExists(to)) return Fail("Cannot copy to " + to, EEXIST);

  TempFile tmp(to);
  if (!tmp.ok()) return Fail("Cannot create a file in " + FolderOf(to), errno);
  std::unique_ptr<char[]> buf(new char[kBlock]);
  std::int64_t copied = 0;
  for (;;) {
    BetweenBlocks(from, copied);
    ssize_t n = ::read(src.fd, buf.get(), kBlock);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail("Cannot read " + from, errno);
    if (n == 0) break;
    if (!WriteAll(tmp.fd(), buf.get(), static_cast<size_t>(n))) return Fail("Cannot write " + to, errno);
    copied += n;
  }
  ::fchmod(tmp.fd(), st.st_mode & 07777);
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::futimens(tmp.fd(), times);
  if (!tmp.Finish()) return Fail("Cannot write " + to, errno);
  // A file another program is still writing: what was copied is not the file as it will be, and
  // its source must stay. Looked at last, just before the copy takes its name.
  const FileState start = StateOfStat(st);
  struct stat end {};
  if (::fstat(src.fd, &end) != 0) return Fail("Cannot read " + from, errno);
  if (copied != start.size || !(StateOfStat(end) == start) || !(EntryState(from) == start))
    return FailChanged(from + " changed while it was copied: another program may still be writing it");
  if (!RenameInto(tmp.path(), to, failIfExists)) return Fail("Cannot copy to " + to, errno);
  tmp.Keep();
  return Succeed();
}

bool MoveFile(const std::string& from, const std::string& to, bool replaceExisting) {
  if (!FileExists(from) && !DirectoryExists(from)) return Fail("Cannot move " + from, ENOENT);
  if (RenameInto(from, to, !replaceExisting)) return Succeed();
  if (errno != EXDEV) return Fail("Cannot move " + from + " to " + to, errno);
  // Another file system: the source goes only once the complete copy is in place.
  if (!CopyFile(from, to, !replaceExisting)) return false;
  if (::unlink(from.c_str()) != 0) return Fail("Copied to " + to + " but cannot delete " + from, errno);
  return Succeed();
}

bool DeleteFile(const std::string& path) {
  if (DirectoryExists(path)) return Fail("Cannot delete " + path, EISDIR);
  if (::unlink(path.c_str()) != 0) return Fail("Cannot delete " + path, errno);
  return Succeed();
}

void DeleteLeftoverTempFiles(const std::string& folder) {
  const std::string dir = folder.empty() ? "." : folder;
  std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(dir.c_str()), &::closedir);
  if (!listing) return;
  while (const dirent* e = ::readdir(listing.get())) {
    const std::string path = dir + "/" + e->d_name;
    struct stat st {};
    if (std::string_view(e->d_name).starts_with(kTempPrefix) && ::lstat(path.c_str(), &st) == 0 &&
        S_ISREG(st.st_mode))
      ::unlink(path.c_str());
  }
}

bool ForceDirectories(const std::string& path) {
  if (path.empty()) return Fail("Cannot create a folder without a name", EINVAL);
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (DirectoryExists(path)) return Succeed();
  return Fail("Cannot create " + path, ec ? ec.value() : EEXIST);
}

bool RemoveDirectoryTree(const std::string& path) {
  if (path.empty()) return Fail("Cannot remove a folder without a name", EINVAL);
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  if (!DirectoryExists(path)) return Succeed();
  return Fail("Cannot remove " + path, ec ? ec.value() : EBUSY);
}

namespace {

// Writes text beside path and renames it into place; with read, only while the file at path is
// still in that state.
void WriteInPlace(const std::string& path, const std::string& text, bool ownerOnly, const FileState* read) {
  struct stat old {};
  bool existed = ::stat(path.c_str(), &old) == 0;
  TempFile tmp(path);
  if (!tmp.ok()) throw std::runtime_error("Unable to write to " + path + ": " + std::strerror(errno));
  if (!WriteAll(tmp.fd(), text.data(), text.size()))
    throw std::runtime_error("Unable to write to " + path + ": " + std::strerror(errno));
  if (ownerOnly) {
    if (::fchmod(tmp.fd(), S_IRUSR | S_IWUSR) != 0)
      throw std::runtime_error("Unable to write to " + path + ": " + std::strerror(errno));
  } else if (existed) {
    ::fchmod(tmp.fd(), old.st_mode & 07777);
  }
  if (!tmp.Finish()) throw std::runtime_error("Unable to write to " + path + ": " + std::strerror(errno));
  if (read && !(EntryState(path) == *read))
    throw FileChangedError(path + " changed while it was read: another program may still be writing it");
  if (::rename(tmp.path().c_str(), path.c_str()) != 0)
    throw std::runtime_error("Unable to write to " + path + ": " + std::strerror(errno));
  tmp.Keep();
}

}  // namespace

void WriteFileAtomic(const std::string& path, const std::string& text, bool ownerOnly) {
  WriteInPlace(path, text, ownerOnly, nullptr);
}

void ReplaceFileUnchanged(const std::string& path, const std::string& text, const FileState& read) {
  WriteInPlace(path, text, false, &read);
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

bool MatchesMask(const std::string& name, const std::string& pattern) {
  if (Wildcard(Decode(name), Decode(pattern))) return true;
  return pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
         Wildcard(Decode(name), Decode(pattern.substr(0, pattern.size() - 2)));
}

void FindEntries(const std::string& mask, const std::function<bool(const DirEntry&)>& each) {
  std::string folder = FolderOf(mask);
  std::string pattern = NameOf(mask);
  if (pattern.empty()) return;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
  if (!dir) return;
  while (const dirent* e = ::readdir(dir.get())) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || name.rfind(kTempPrefix, 0) == 0) continue;
    if (!MatchesMask(name, pattern)) continue;
    if (!each(DirEntry{name, IsFolder(folder, e), IsLink(folder, e)})) return;
  }
}

std::vector<DirEntry> FindEntries(const std::string& mask) {
  std::vector<DirEntry> out;
  FindEntries(mask, [&](const DirEntry& e) {
    out.push_back(e);
    return true;
  });
  return out;
}

std::string MatchFileCase(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) == 0) return path;
  std::string folder = FolderOf(path), name = NameOf(path), found;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
  if (!dir) return path;
  while (const dirent* e = ::readdir(dir.get())) {
    if (EqualsNoCase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  if (found.empty()) return path;
  return path.substr(0, path.size() - name.size()) + found;
}

std::vector<std::string> OtherCaseNames(const std::string& path) {
  std::vector<std::string> names;
  const std::string folder = FolderOf(path), name = NameOf(path);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
  if (!dir || name.empty()) return names;
  while (const dirent* e = ::readdir(dir.get())) {
    if (e->d_name != name && EqualsNoCase(e->d_name, name)) names.emplace_back(e->d_name);
  }
  return names;
}

bool GetFileModified(const std::string& path, FileTime& time) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return Fail("Cannot read the time of " + path, errno);
  time = {static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
  return Succeed();
}

bool SetFileModified(const std::string& path, const FileTime& time) {
  struct timespec times[2] = {{0, UTIME_OMIT},
                              {static_cast<time_t>(time.seconds), static_cast<long>(time.nanoseconds)}};
  if (path.empty() || ::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    return Fail("Cannot set the time of " + path, errno);
  return Succeed();
}

LocalTime ToLocalTime(const FileTime& time) {
  const std::time_t t = static_cast<std::time_t>(time.seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return LocalTime{tm.tm_year + 1900,
                   tm.tm_mon + 1,
                   tm.tm_mday,
                   tm.tm_hour,
                   tm.tm_min,
                   tm.tm_sec,
                   static_cast<int>(time.nanoseconds / 1000000)};
}

}  // namespace os
