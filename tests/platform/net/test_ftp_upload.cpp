// Uploads that fail: a server that stops in the middle of an upload never holds the claim file
// under its name, what arrived of it is removed, and the clerk reads what happened in plain
// words while the transfer log keeps the network library's own text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/mount.h>

#include "FtpFixture.h"
#include "fixtures/TempDir.h"

namespace {

using fixtures::FtpMode;
using fixtures::FtpServerOptions;
using fixtures::FtpTestServer;
namespace fs = std::filesystem;

constexpr const char* kClaim = "634765714.CLP";

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Bytes of the largest file in a folder of the server; -1 while it holds none.
std::int64_t ArrivedIn(const fs::path& folder) {
  std::int64_t most = -1;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file(ec))
      most = std::max<std::int64_t>(most, static_cast<std::int64_t>(e.file_size(ec)));
  return most;
}

std::string ClaimBytes(size_t size) {
  std::string s = "ISA*00*          *00*          *ZZ*SUBMITTER~";
  while (s.size() < size) s += "CLM*" + std::to_string(s.size()) + "*125.00***11:B:1*Y*A*Y*Y~";
  s.resize(size);
  return s;
}

std::string ModeName(FtpMode mode) {
  std::string name = ftptest::NameOf(mode);
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

// How the server goes away during the upload.
enum class Stop {
  Sessions,  // the session ends, the server still takes new connections
  Server,    // the whole server ends: no new connection either
};

struct StopCase {
  FtpMode mode;
  std::int64_t arrivedBytes;  // the server is stopped once this much of the file is on its disk
  Stop stop;
};

void PrintTo(const StopCase& k, std::ostream* os) {
  *os << ftptest::NameOf(k.mode) << ", stopped at " << k.arrivedBytes << " bytes"
      << (k.stop == Stop::Sessions ? ", session killed" : ", server stopped");
}

class InterruptedUpload : public testing::TestWithParam<StopCase> {};

TEST_P(InterruptedUpload, neverLeavesAFileUnderTheClaimFilesName) {
  const StopCase& k = GetParam();
  FtpServerOptions slow;
  slow.transferRateKiB = 128;
  FtpTestServer server(k.mode, slow);
  const fs::path upload = fs::path(server.Root()) / "Upload";
  fs::create_directories(upload);
  fixtures::TempDir local, keys;
  const std::string claim = local.write(kClaim, ClaimBytes(300 * 1024));

  std::vector<std::string> log;
  net::FtpClient ftp;
  ftptest::Point(ftp, server, log, keys.file("known_hosts"));
  bool stopped = false;
  ftp.OnProgress = [&](std::int64_t, std::int64_t) {
    if (stopped || ArrivedIn(upload) < k.arrivedBytes) return;
    stopped = true;
    if (k.stop == Stop::Sessions)
      server.KillSessions();
    else
      server.Stop();
  };
  ftp.Connect();
  try {
    ftp.PutFile(claim, "/Upload");
    FAIL() << "the upload was reported complete";
  } catch (const net::NetError& e) {
    EXPECT_EQ(std::string(e.what()), std::string("The connection to the server was lost while ") + kClaim +
                                         " was being sent to /Upload/.");
  }
  ASSERT_TRUE(stopped);
  EXPECT_FALSE(fs::exists(upload / kClaim)) << "a partial file waits under the claim file's name";
  // The library's own words stay in the transfer log.
  EXPECT_TRUE(ftptest::LogHolds(log, std::string("Could not send ") + kClaim + " to /Upload/: "))
      << testing::PrintToString(log);
  if (k.stop == Stop::Sessions) {
    EXPECT_TRUE(Names(upload).empty()) << testing::PrintToString(Names(upload));
    EXPECT_TRUE(
        ftptest::LogHolds(log, std::string("The unfinished ") + kClaim + ".part was removed from /Upload/."))
        << testing::PrintToString(log);
  } else {
    EXPECT_TRUE(ftptest::LogHolds(
        log, std::string("The unfinished ") + kClaim + ".part could not be removed from /Upload/: "))
        << testing::PrintToString(log);
  }
  // The connection opened to remove it is closed again.
  EXPECT_EQ(ftp.State(), net::kStateDisconnected);
}

INSTANTIATE_TEST_SUITE_P(StoppedServers, InterruptedUpload,
                         testing::Values(StopCase{FtpMode::Ftp, 0, Stop::Sessions},
                                         StopCase{FtpMode::Ftp, 96 * 1024, Stop::Sessions},
                                         StopCase{FtpMode::Ftp, 96 * 1024, Stop::Server},
                                         StopCase{FtpMode::FtpsExplicit, 0, Stop::Sessions},
                                         StopCase{FtpMode::FtpsExplicit, 200 * 1024, Stop::Sessions},
                                         StopCase{FtpMode::FtpsImplicit, 96 * 1024, Stop::Server},
                                         StopCase{FtpMode::Sftp, 0, Stop::Sessions},
                                         StopCase{FtpMode::Sftp, 96 * 1024, Stop::Sessions},
                                         StopCase{FtpMode::Sftp, 200 * 1024, Stop::Server}),
                         [](const testing::TestParamInfo<StopCase>& info) {
                           return ModeName(info.param.mode) + "_at_" +
                                  std::to_string(info.param.arrivedBytes) +
                                  (info.param.stop == Stop::Sessions ? "_session_killed" : "_server_stopped");
                         });

class UploadFailures : public testing::TestWithParam<FtpMode> {};

TEST_P(UploadFailures, sayWhatHappenedAndKeepTheLibrarysTextInTheLog) {
  FtpTestServer server(GetParam());
  fs::create_directories(server.Root() + "/Upload");
  fixtures::TempDir local, keys;
  const std::string claim = local.write(kClaim, ClaimBytes(20000));
  std::vector<std::string> log;
  net::FtpClient ftp;
  ftptest::Point(ftp, server, log, keys.file("known_hosts"));
  ftp.Connect();

  struct Case {
    const char* what;
    std::string folder;
    std::string said;
  };
  // A folder holding the claim file's name: the server cannot take the file under it.
  fs::create_directories(server.Root() + "/Taken/" + kClaim);
  const Case cases[] = {
      {"missing folder", "/Uplaod",
       std::string("The folder /Uplaod/ was not found on the server, so ") + kClaim + " could not be sent."},
      {"refused file", "/Taken", std::string("The server refused the file ") + kClaim + " in /Taken/."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log.clear();
    try {
      ftp.PutFile(claim, c.folder);
      FAIL() << "the upload was reported complete";
    } catch (const net::NetError& e) {
      EXPECT_EQ(std::string(e.what()), c.said);
    }
    EXPECT_TRUE(ftptest::LogHolds(log, std::string("Could not send ") + kClaim + " to " + c.folder + "/: "))
        << testing::PrintToString(log);
    // The connection is still open for the next operation.
    EXPECT_EQ(ftp.State(), net::kStateConnected);
  }
  EXPECT_EQ(Names(server.Root() + "/Taken"), std::vector<std::string>{kClaim});
  EXPECT_TRUE(fs::is_directory(server.Root() + "/Taken/" + kClaim));
  EXPECT_TRUE(
      ftptest::LogHolds(log, std::string("The unfinished ") + kClaim + ".part was removed from /Taken/."))
      << testing::PrintToString(log);

  // The same connection then sends the file, which arrives whole under its own name only.
  ftp.PutFile(claim, "/Upload");
  EXPECT_EQ(Names(server.Root() + "/Upload"), std::vector<std::string>{kClaim});
  EXPECT_EQ(fixtures::ReadAll(server.Root() + "/Upload/" + kClaim), ClaimBytes(20000));
  // A file sent again under the same name replaces the one there, as a direct upload would.
  local.write(kClaim, ClaimBytes(7000));
  ftp.PutFile(claim, "/Upload");
  EXPECT_EQ(Names(server.Root() + "/Upload"), std::vector<std::string>{kClaim});
  EXPECT_EQ(fixtures::ReadAll(server.Root() + "/Upload/" + kClaim), ClaimBytes(7000));
}

// Sends a claim file of these bytes to the server's folder /Upload over a new connection; what the
// clerk reads of the failure, or "" when the upload was reported complete.
std::string FailureOfSending(const FtpTestServer& server, const std::string& bytes, std::vector<std::string>& log) {
  fixtures::TempDir local, keys;
  const std::string claim = local.write(kClaim, bytes);
  net::FtpClient ftp;
  ftptest::Point(ftp, server, log, keys.file("known_hosts"));
  ftp.Connect();
  try {
    ftp.PutFile(claim, "/Upload");
  } catch (const net::NetError& e) {
    return e.what();
  }
  return "";
}

const std::string kRefused = std::string("The server refused the file ") + kClaim + " in /Upload/.";

// A server that refuses every rename: the file sent again cannot take the name of the earlier one,
// which stays on the server whole under its name (a claim file the clearinghouse has not picked up
// yet), and nothing of the new one is left there.
TEST_P(UploadFailures, aServerThatRefusesRenamesKeepsTheEarlierFileUnderItsName) {
  FtpServerOptions options;
  options.refuseRename = true;
  FtpTestServer server(GetParam(), options);
  const fs::path upload = fs::path(server.Root()) / "Upload";
  fs::create_directories(upload);
  const std::string earlier = ClaimBytes(9000);
  {
    std::ofstream(upload / kClaim, std::ios::binary) << earlier;
  }
  std::vector<std::string> log;
  EXPECT_EQ(FailureOfSending(server, ClaimBytes(7000), log), kRefused) << testing::PrintToString(log);
  EXPECT_EQ(Names(upload), std::vector<std::string>{kClaim});
  EXPECT_EQ(fixtures::ReadAll((upload / kClaim).string()), earlier);
  EXPECT_TRUE(ftptest::LogHolds(log, "The server would not rename files in /Upload/: nothing there was replaced."))
      << testing::PrintToString(log);
}

// A small file system of its own mounted on a folder of the server, filled to the last byte: the
// server's disk is full. Mounting needs the right to mount; without it the test says so and skips.
class FullDisk {
 public:
  explicit FullDisk(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
      why_ = std::string("cannot mount a small file system here: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
    std::ofstream fill(folder / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 64 && fill; ++i) fill.write(block.data(), static_cast<std::streamsize>(block.size())) << std::flush;
  }
  ~FullDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  const std::string& WhyNot() const { return why_; }

 private:
  fs::path folder_;
  bool mounted_ = false;
  std::string why_;
};

// A server whose disk is full refuses the file: the clerk reads that, not that the connection was
// lost, and nothing of the file is left under its name.
TEST_P(UploadFailures, aServerWithAFullDiskRefusesTheFile) {
  FtpTestServer server(GetParam());
  const fs::path upload = fs::path(server.Root()) / "Upload";
  FullDisk full(upload);
  if (!full.WhyNot().empty()) GTEST_SKIP() << full.WhyNot();
  // A file the network takes whole at once: one the server breaks off while it is still being sent
  // ends without the library reading the server's answer, and reads as a lost connection.
  std::vector<std::string> log;
  EXPECT_EQ(FailureOfSending(server, ClaimBytes(7000), log), kRefused) << testing::PrintToString(log);
  // What arrived of it is removed again: the server holds what it held before.
  EXPECT_EQ(Names(upload), std::vector<std::string>{"filler"});
}

INSTANTIATE_TEST_SUITE_P(Servers, UploadFailures,
                         testing::Values(FtpMode::Ftp, FtpMode::FtpsExplicit, FtpMode::FtpsImplicit,
                                         FtpMode::Sftp),
                         [](const testing::TestParamInfo<FtpMode>& info) { return ModeName(info.param); });

}  // namespace
