#include "platform/os/ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/os/Files.h"

namespace os {
namespace {

namespace fs = std::filesystem;

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using EntryPtr = std::unique_ptr<zip_file_t, EntryCloser>;

std::string OpenErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// Why an entry may not be extracted; empty when it may. Every step of the name must stay inside
// the folder extracted into, and only plain files and folders are made.
std::string Refusal(const std::string& name, zip_uint8_t opsys, zip_uint32_t attributes) {
  if (name.empty()) return "has no name";
  if (name.front() == '/') return "is an absolute path";
  if (name.find('\\') != std::string::npos) return "contains a backslash";
  if (name.size() >= 2 && name[1] == ':') return "names a drive";
  bool anyStep = false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    const std::string step = name.substr(start, slash - start);
    if (step == "..") return "leads out of the folder";
    if (!step.empty() && step != ".") anyStep = true;
    start = slash + 1;
  }
  if (!anyStep) return "has no name";
  if (opsys == ZIP_OPSYS_UNIX) {
    const unsigned type = (attributes >> 16) & S_IFMT;
    if (type == S_IFLNK) return "is a link";
    if (type != 0 && type != S_IFREG && type != S_IFDIR) return "is not a plain file or folder";
  }
  return {};
}

bool IsFolderName(const std::string& name) { return !name.empty() && name.back() == '/'; }

void WriteEntry(zip_t* archive, zip_uint64_t index, const std::string& name, zip_uint64_t size,
                const fs::path& file) {
  EntryPtr entry(zip_fopen_index(archive, index, 0));
  if (!entry) throw ZipError("the entry \"" + name + "\" cannot be read: " + zip_strerror(archive));
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) throw ZipError("the entry \"" + name + "\" cannot be written: " + std::strerror(errno));
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  char buffer[64 * 1024];
  zip_uint64_t total = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(entry.get(), buffer, sizeof buffer);
    if (got < 0) throw ZipError("the entry \"" + name + "\" cannot be read: " + zip_file_strerror(entry.get()));
    if (got == 0) break;
    total += static_cast<zip_uint64_t>(got);
    if (total > size) throw ZipError("the entry \"" + name + "\" is longer than the archive says");
    for (zip_int64_t done = 0; done < got;) {
      const ssize_t put = ::write(fd, buffer + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        throw ZipError("the entry \"" + name + "\" cannot be written: " + std::strerror(errno));
      }
      done += put;
    }
  }
  if (total != size) throw ZipError("the entry \"" + name + "\" is shorter than the archive says");
  if (::fsync(fd) != 0) throw ZipError("the entry \"" + name + "\" cannot be written: " + std::strerror(errno));
}

}  // namespace

void WriteZip(const std::string& path, const std::vector<ZipItem>& items) {
  const fs::path target(path);
  const fs::path temp = target.parent_path() / (std::string(kTempPrefix) + target.filename().string());
  std::error_code ec;
  fs::remove(temp, ec);
  int code = 0;
  ArchivePtr archive(zip_open(temp.c_str(), ZIP_CREATE | ZIP_EXCL, &code));
  if (!archive) throw ZipError(path + " cannot be written: " + OpenErrorText(code));
  auto fail = [&](const std::string& why) {
    archive.reset();
    fs::remove(temp, ec);
    throw ZipError(path + " cannot be written: " + why);
  };
  for (const ZipItem& item : items) {
    if (IsFolderName(item.name)) {
      if (zip_dir_add(archive.get(), item.name.c_str(), ZIP_FL_ENC_UTF_8) < 0) fail(zip_strerror(archive.get()));
      continue;
    }
    zip_source_t* source = zip_source_file(archive.get(), item.sourceFile.c_str(), 0, 0);
    if (!source) fail(item.sourceFile + ": " + zip_strerror(archive.get()));
    if (zip_file_add(archive.get(), item.name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      fail(zip_strerror(archive.get()));
    }
  }
  // The sources are read here; the archive is complete only when zip_close succeeds.
  if (zip_close(archive.get()) != 0) fail(zip_strerror(archive.get()));
  archive.release();
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    throw ZipError(path + " cannot be written: " + ec.message());
  }
}

int ExtractZip(const std::string& path, const std::string& target) {
  int code = 0;
  ArchivePtr archive(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
  if (!archive) throw ZipError(path + " cannot be read: " + OpenErrorText(code));
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count < 0) throw ZipError(path + " cannot be read: " + zip_strerror(archive.get()));

  struct Entry {
    std::string name;
    zip_uint64_t size = 0;
  };
  std::vector<Entry> entries;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
      throw ZipError(path + " cannot be read: " + zip_strerror(archive.get()));
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive.get(), i, 0, &opsys, &attributes) != 0)
      throw ZipError(path + " cannot be read: " + zip_strerror(archive.get()));
    const std::string name = st.name;
    const std::string why = Refusal(name, opsys, attributes);
    if (!why.empty()) throw ZipEntryRefused("the entry \"" + name + "\" " + why);
    entries.push_back({name, st.size});
  }

  const fs::path root(target);
  for (zip_uint64_t i = 0; i < entries.size(); ++i) {
    const fs::path where = root / fs::path(entries[i].name).relative_path();
    std::error_code ec;
    if (IsFolderName(entries[i].name)) {
      fs::create_directories(where, ec);
      if (ec) throw ZipError("the entry \"" + entries[i].name + "\" cannot be written: " + ec.message());
      continue;
    }
    fs::create_directories(where.parent_path(), ec);
    if (ec) throw ZipError("the entry \"" + entries[i].name + "\" cannot be written: " + ec.message());
    WriteEntry(archive.get(), i, entries[i].name, entries[i].size, where);
  }
  return static_cast<int>(entries.size());
}

}  // namespace os
