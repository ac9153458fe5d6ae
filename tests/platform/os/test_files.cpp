#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

#include "fixtures/GrowingFile.h"
#include "fixtures/PipeWatch.h"
#include "fixtures/TempDir.h"
#include "platform/os/Files.h"

using fixtures::GrowingFile;
using fixtures::ReadAll;
using fixtures::TempDir;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const TempDir& tmp) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(tmp.path())) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(Files, existsAndSizeTellFilesFromFolders) {
  TempDir tmp;
  std::string file = tmp.write("a.txt", "12345");
  fs::create_directory(tmp.file("sub"));
  EXPECT_TRUE(os::FileExists(file));
  EXPECT_FALSE(os::FileExists(tmp.file("sub")));
  EXPECT_TRUE(os::DirectoryExists(tmp.file("sub")));
  EXPECT_FALSE(os::DirectoryExists(file));
  EXPECT_EQ(os::FileSize(file), 5);
  EXPECT_EQ(os::FileSize(tmp.file("sub")), -1);
  EXPECT_EQ(os::FileSize(tmp.file("missing")), -1);
  EXPECT_FALSE(os::FileExists(""));
}

TEST(Files, copyGivesTheSameBytesModeAndTimeAndNoLeftovers) {
  TempDir tmp;
  std::string big(300000, 'x');
  big[123456] = 'y';
  std::string from = tmp.write("in.835", big);
  ::chmod(from.c_str(), 0444);
  struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ::utimensat(AT_FDCWD, from.c_str(), times, 0);
  ASSERT_TRUE(os::CopyFile(from, tmp.file("out.835")));
  EXPECT_EQ(ReadAll(tmp.file("out.835")), big);
  struct stat st {};
  ::stat(tmp.file("out.835").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(Names(tmp), (std::vector<std::string>{"in.835", "out.835"}));
}

TEST(Files, copyOverAnExistingFileReplacesItUnlessAskedToFail) {
  TempDir tmp;
  std::string from = tmp.write("new.txt", "new");
  std::string to = tmp.write("old.txt", "old");
  EXPECT_FALSE(os::CopyFile(from, to, true));
  EXPECT_EQ(ReadAll(to), "old");
  EXPECT_FALSE(os::LastFileError().empty());
  EXPECT_TRUE(os::CopyFile(from, to, false));
  EXPECT_EQ(ReadAll(to), "new");
  EXPECT_TRUE(os::LastFileError().empty());
}

TEST(Files, aFailedCopyLeavesTheTargetAsItWas) {
  TempDir tmp;
  std::string to = tmp.write("kept.txt", "kept");
  EXPECT_FALSE(os::CopyFile(tmp.file("missing.txt"), to));
  EXPECT_EQ(ReadAll(to), "kept");
  fs::create_directory(tmp.file("folder"));
  EXPECT_FALSE(os::CopyFile(tmp.file("folder"), tmp.file("copy")));
  EXPECT_FALSE(os::CopyFile(to, tmp.file("no/such/dir/x.txt")));
  EXPECT_EQ(Names(tmp), (std::vector<std::string>{"folder", "kept.txt"}));
}

// A copy takes a file itself: never what a link points to, and never waits on a named pipe or
// device; reading a file follows a link only when asked to.
TEST(Files, onlyAFileItselfIsCopiedOrRead) {
  TempDir tmp, elsewhere;
  const std::string secret = elsewhere.write("secret.txt", "not for the report list");
  fs::create_directory(elsewhere.file("folder"));
  fs::create_symlink(secret, tmp.file("link.999"));
  fs::create_symlink(elsewhere.file("folder"), tmp.file("folderlink.999"));
  fixtures::PipeWatch pipe(tmp.file("pipe.999"));
  ASSERT_TRUE(pipe.Made());
  struct Case {
    std::string path, kind, error;
    bool readThroughLinks;  // a read that follows links gets the text
  } cases[] = {
      {tmp.file("link.999"), "a symbolic link", "it is a symbolic link", true},
      {tmp.file("folderlink.999"), "a symbolic link", "it is a symbolic link", false},
      {tmp.file("pipe.999"), "a named pipe", "it is not a file", false},
      {"/dev/null", "a device", "it is not a file", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(os::OddEntryKind(c.path), c.kind);
    EXPECT_FALSE(os::CopyFile(c.path, tmp.file("copy")));
    EXPECT_NE(os::LastFileError().find(c.error), std::string::npos) << os::LastFileError();
    EXPECT_FALSE(fs::exists(tmp.file("copy")));
    std::string data;
    EXPECT_FALSE(os::ReadRegularFile(c.path, data, false));
    EXPECT_EQ(os::ReadRegularFile(c.path, data, true), c.readThroughLinks);
    if (c.readThroughLinks) {
      EXPECT_EQ(data, "not for the report list");
    }
  }
  EXPECT_FALSE(pipe.Waited());
  EXPECT_EQ(os::OddEntryKind(secret), "");
  EXPECT_EQ(os::OddEntryKind(elsewhere.file("folder")), "a folder");
  EXPECT_EQ(os::OddEntryKind(tmp.file("missing")), "");
  EXPECT_EQ(ReadAll(secret), "not for the report list");

  // A listing tells links from what they point to.
  std::vector<std::string> links;
  for (const os::DirEntry& e : os::FindEntries(tmp.dir() + "*.999"))
    if (e.isLink) links.push_back(e.name + (e.isFolder ? "/" : ""));
  std::sort(links.begin(), links.end());
  EXPECT_EQ(links, (std::vector<std::string>{"folderlink.999/", "link.999"}));
}

TEST(Files, aFileIsReadWholeOrUpToALimit) {
  TempDir tmp;
  const std::string big(200000, 'x');
  const std::string path = tmp.write("big.txt", big);
  std::string data;
  ASSERT_TRUE(os::ReadRegularFile(path, data, false));
  EXPECT_EQ(data, big);
  ASSERT_TRUE(os::ReadRegularFile(path, data, false, 70000));
  EXPECT_EQ(data.size(), 70000u);
  ASSERT_TRUE(os::ReadRegularFile(path, data, false, 0));
  EXPECT_EQ(data, "");
  EXPECT_FALSE(os::ReadRegularFile(tmp.file("missing.txt"), data, false));
  EXPECT_NE(os::LastFileError().find("Cannot open " + tmp.file("missing.txt")), std::string::npos);
}

TEST(Files, moveRenamesAndKeepsAnExistingTargetUnlessReplacing) {
  TempDir tmp;
  std::string a = tmp.write("a.txt", "A");
  std::string b = tmp.write("b.txt", "B");
  EXPECT_FALSE(os::MoveFile(a, b));
  EXPECT_EQ(ReadAll(a), "A");
  EXPECT_EQ(ReadAll(b), "B");
  EXPECT_TRUE(os::MoveFile(a, b, true));
  EXPECT_FALSE(os::FileExists(a));
  EXPECT_EQ(ReadAll(b), "A");
  EXPECT_TRUE(os::MoveFile(b, tmp.file("c.txt")));
  EXPECT_EQ(Names(tmp), (std::vector<std::string>{"c.txt"}));
  EXPECT_FALSE(os::MoveFile(tmp.file("missing"), tmp.file("d.txt")));
}

TEST(Files, moveToAnotherFileSystemCopiesThenDeletesTheSource) {
  TempDir tmp;
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no second file system";
  struct stat a {
  }, b{};
  ::stat(tmp.path().c_str(), &a);
  ::stat("/dev/shm", &b);
  if (a.st_dev == b.st_dev) GTEST_SKIP() << "/dev/shm is on the same file system";
  std::string from = tmp.write("moved.txt", "payload");
  std::string to = "/dev/shm/quorvane-move-test-" + std::to_string(::getpid());
  ASSERT_TRUE(os::MoveFile(from, to));
  EXPECT_EQ(ReadAll(to), "payload");
  EXPECT_FALSE(os::FileExists(from));
  fs::remove(to);
}

TEST(Files, deleteAndForceDirectories) {
  TempDir tmp;
  std::string f = tmp.write("x.txt", "x");
  EXPECT_TRUE(os::DeleteFile(f));
  EXPECT_FALSE(os::DeleteFile(f));
  EXPECT_TRUE(os::ForceDirectories(tmp.file("a/b/c")));
  EXPECT_TRUE(os::DirectoryExists(tmp.file("a/b/c")));
  EXPECT_TRUE(os::ForceDirectories(tmp.file("a/b/c")));
  EXPECT_FALSE(os::DeleteFile(tmp.file("a")));
  tmp.write("plain", "");
  EXPECT_FALSE(os::ForceDirectories(tmp.file("plain/sub")));
}

TEST(Files, writeFileAtomicReplacesContentsAndKeepsMode) {
  TempDir tmp;
  std::string f = tmp.write("s.ini", "old");
  ::chmod(f.c_str(), 0600);
  os::WriteFileAtomic(f, "new contents");
  EXPECT_EQ(ReadAll(f), "new contents");
  struct stat st {};
  ::stat(f.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_THROW(os::WriteFileAtomic(tmp.file("none/s.ini"), "x"), std::runtime_error);
  EXPECT_EQ(Names(tmp), (std::vector<std::string>{"s.ini"}));
}

TEST(Files, masksMatchTheWindowsWayWithoutCase) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  };
  const Case cases[] = {
      {"REPORT.TXT", "*.txt", true},
      {"report.x12", "*.X12", true},
      {"README", "*.*", true},
      {"README", "*", true},
      {"a.b.c", "*.c", true},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"abc.txt", "abc", false},
      {"abc", "abc.*", true},
      {"abcd", "abc.*", false},
      {"T1.adt", "*.ADT", true},
      {"file.txt.bak", "*.txt", false},
      {"\xC3\xA9.txt", "?.txt", true},
      {"999_ABC.rpt", "999*", true},
      {"x999.rpt", "999*", false},
      {"a*b", "a*b", true},
      {"", "*", true},
      {"abc", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(os::MatchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

TEST(Files, findEntriesListsMatchesAndMarksFolders) {
  TempDir tmp;
  tmp.write("one.txt", "1");
  tmp.write("TWO.TXT", "2");
  tmp.write("three.dat", "3");
  fs::create_directory(tmp.file("dir.txt"));
  tmp.write(std::string(os::kTempPrefix) + "half.txt-123456", "unfinished");
  auto entries = os::FindEntries(tmp.dir() + "*.txt");
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "TWO.TXT");
  EXPECT_FALSE(entries[0].isFolder);
  EXPECT_EQ(entries[1].name, "dir.txt");
  EXPECT_TRUE(entries[1].isFolder);
  EXPECT_EQ(entries[2].name, "one.txt");
  for (const auto& e : os::FindEntries(tmp.dir() + "*")) {
    EXPECT_NE(e.name, ".");
    EXPECT_NE(e.name, "..");
  }
}

TEST(Files, findEntriesOfAMissingFolderOrEmptyPatternGivesNothing) {
  TempDir tmp;
  tmp.write("a.txt", "");
  EXPECT_TRUE(os::FindEntries(tmp.file("missing") + "/*.*").empty());
  EXPECT_TRUE(os::FindEntries(tmp.dir()).empty());
}

TEST(Files, findEntriesStopsWhenTheCallerSaysSo) {
  TempDir tmp;
  for (int i = 0; i < 5; ++i) tmp.write("f" + std::to_string(i), "");
  int seen = 0;
  os::FindEntries(tmp.dir() + "*", [&](const os::DirEntry&) { return ++seen < 2; });
  EXPECT_EQ(seen, 2);
}

TEST(Files, matchFileCaseFindsTheRealSpelling) {
  TempDir tmp;
  tmp.write("report.txt", "");
  tmp.write("Both.txt", "");
  tmp.write("BOTH.TXT", "");
  EXPECT_EQ(os::MatchFileCase(tmp.dir() + "REPORT.TXT"), tmp.dir() + "report.txt");
  EXPECT_EQ(os::MatchFileCase(tmp.dir() + "BOTH.TXT"), tmp.dir() + "BOTH.TXT");
  EXPECT_EQ(os::MatchFileCase(tmp.dir() + "none.txt"), tmp.dir() + "none.txt");
}

// Files another program is still writing, and files too large to read whole: a copy or a
// rewriting of such a file is not made, the file keeps everything written to it, and the
// failure says why.
namespace {

using fixtures::ChangeDuringRead;

// Three blocks of a read and some.
const std::string kReport = std::string(200000, 'r') + "\n";

}  // namespace

TEST(FilesBeingWritten, aFileThatChangesWhileItIsCopiedIsNotCopiedAndKeepsAllItHolds) {
  struct Case {
    const char* what;
    std::function<void(const std::string& from)> change;
    std::string after;  // the source afterwards
  };
  TempDir tmp;
  const std::string from = tmp.file("in.rsp");
  std::unique_ptr<GrowingFile> writer;
  std::string rewritten = kReport;
  rewritten[0] = 'W';
  const Case cases[] = {
      {"another process appends to it", [&](const std::string&) { writer->Append("one more line"); },
       kReport + "one more line\n"},
      {"written where it stands, its size kept",
       [&](const std::string& path) {
         const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
         ASSERT_EQ(::pwrite(fd, "W", 1, 0), 1);
         ::close(fd);
         // A later time whatever the file system's clock resolution.
         os::SetFileModified(path, os::FileTime{2000000000, 0});
       },
       rewritten},
      {"replaced by another file of the same size and time",
       [&](const std::string& path) {
         os::FileTime time;
         os::GetFileModified(path, time);
         const std::string other = tmp.write("other.rsp", kReport);
         os::SetFileModified(other, time);
         fs::rename(other, path);
       },
       kReport},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tmp.write("in.rsp", kReport);
    const std::string to = tmp.write("out.rsp", "the copy made before");
    writer = std::make_unique<GrowingFile>(from, GrowingFile::Writer::HoldsItOpen);
    ChangeDuringRead([&] { c.change(from); });
    EXPECT_FALSE(os::CopyFile(from, to));
    os::SetBetweenBlocksHook(nullptr);
    EXPECT_TRUE(os::LastFailureWasChange());
    EXPECT_NE(os::LastFileError().find(from + " changed while it was copied"), std::string::npos)
        << os::LastFileError();
    EXPECT_EQ(ReadAll(to), "the copy made before");
    EXPECT_EQ(ReadAll(from), c.after);
    EXPECT_EQ(Names(tmp), (std::vector<std::string>{"in.rsp", "out.rsp"}));  // no copy left half made

    // Once the writing has ended the file is copied whole.
    writer->Stop();
    ASSERT_TRUE(os::CopyFile(from, to));
    EXPECT_FALSE(os::LastFailureWasChange());
    EXPECT_EQ(ReadAll(to), c.after);
  }
}

TEST(FilesBeingWritten, aRewritingIsPutInPlaceOnlyWhileTheFileIsAsItWasRead) {
  TempDir tmp;
  const std::string path = tmp.write("in.999", kReport);
  GrowingFile writer(path, GrowingFile::Writer::HoldsItOpen);
  std::string data;
  os::FileState read;
  ASSERT_EQ(os::ReadWholeFile(path, data, 1 << 20, read), os::WholeRead::Read);
  EXPECT_EQ(data, kReport);
  EXPECT_EQ(read.size, static_cast<std::int64_t>(kReport.size()));

  writer.Append("written after the read");
  EXPECT_THROW(os::ReplaceFileUnchanged(path, "the rewriting", read), os::FileChangedError);
  EXPECT_EQ(ReadAll(path), kReport + "written after the read\n");
  EXPECT_EQ(Names(tmp), std::vector<std::string>{"in.999"});

  writer.Stop();
  ASSERT_EQ(os::ReadWholeFile(path, data, 1 << 20, read), os::WholeRead::Read);
  os::ReplaceFileUnchanged(path, "the rewriting", read);
  EXPECT_EQ(ReadAll(path), "the rewriting");
}

// A file is refused by its size when it is opened, before any of it is read: a sparse file
// stands for a huge one without taking the disk.
TEST(FilesBeingWritten, aFileLargerThanTheBoundIsNotRead) {
  constexpr std::int64_t kBound = 1 << 20;
  struct Case {
    const char* what;
    std::int64_t size;
    bool grows;  // another line is appended while it is read
    os::WholeRead outcome;
  } cases[] = {
      {"at the bound", kBound, false, os::WholeRead::Read},
      {"one byte over", kBound + 1, false, os::WholeRead::TooLarge},
      {"far over", std::int64_t{3} << 30, false, os::WholeRead::TooLarge},
      {"growing over it while read", kBound - 2, true, os::WholeRead::TooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    const std::string path = tmp.write("big.835", "ISA*00*");
    ASSERT_EQ(::truncate(path.c_str(), c.size), 0);
    std::unique_ptr<GrowingFile> writer;
    int blocksRead = 0;
    if (c.grows) {
      writer = std::make_unique<GrowingFile>(path, GrowingFile::Writer::OpensItEachTime);
      writer->AppendDuringRead("more");
    } else {
      os::SetBetweenBlocksHook([&](const std::string&, std::int64_t) { ++blocksRead; });
    }
    std::string data = "left from before";
    os::FileState opened;
    EXPECT_EQ(os::ReadWholeFile(path, data, kBound, opened), c.outcome);
    os::SetBetweenBlocksHook(nullptr);
    if (c.outcome == os::WholeRead::Read) {
      EXPECT_EQ(static_cast<std::int64_t>(data.size()), c.size);
    } else {
      EXPECT_TRUE(data.empty());
      EXPECT_GT(opened.size, kBound);
    }
    // Refused by its size when opened: not a block of it was read.
    if (!c.grows && c.outcome == os::WholeRead::TooLarge) {
      EXPECT_EQ(blocksRead, 0);
    }
    if (!c.grows) {
      EXPECT_EQ(opened.size, c.size);
    }
  }
}
