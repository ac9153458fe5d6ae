// The practice's data on a shared network folder: a database file there is neither created nor
// opened nor attached, the clerk is told why, and nothing in the folder changes. The file system's
// answer is faked for a "share" folder; the folders beside it are the test machine's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "DbTestSupport.h"
#include "fixtures/TempDir.h"
#include "platform/db/Errors.h"
#include "platform/os/FileSystems.h"

namespace fs = std::filesystem;

namespace {

// Every file under folder with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    files[entry.path().string()] = entry.is_regular_file() ? fixtures::ReadAll(entry.path().string()) : "<folder>";
  return files;
}

struct NetworkShare : ::testing::Test {
  fixtures::TempDir dir;
  std::string share = dir.file("share");
  std::string local = dir.file("local");

  NetworkShare() {
    fs::create_directories(share);
    fs::create_directories(local);
  }
  ~NetworkShare() override { os::SetNetworkFileSystemProbe(nullptr); }
  // From now on the share is on the given network file system.
  void Mount(const std::string& kind) {
    os::SetNetworkFileSystemProbe([this, kind](const std::string& path) {
      return path.rfind(share, 0) == 0 ? kind : std::string();
    });
  }
  static void ExpectRefused(const std::function<void()>& open, const std::string& folder, const std::string& kind) {
    try {
      open();
      ADD_FAILURE() << "opened a database in " << folder;
    } catch (const db::DbError& e) {
      EXPECT_EQ(std::string(e.what()),
                "The practice's data in " + folder + " is on a shared network folder (" + kind +
                    "). Its database files cannot be used there: workstations on several computers would damage "
                    "them. Nothing was opened or changed. Workstations on several computers need the practice's "
                    "tables on a database server: the section \"A practice with several computers\" of the README "
                    "says what to do.");
      EXPECT_FALSE(e.IsLockConflict());
    }
  }
};

// A practice dictionary and a folder of tables that already hold rows, and ones not made yet:
// none is opened, made or changed once the share is on a network file system.
TEST_F(NetworkShare, noDatabaseFileOnANetworkFileSystemIsOpenedOrMade) {
  {
    db::Connection practice;
    practice.ConnectPath = share + "/MWDDF.ADD";
    practice.AllowCreate = true;
    practice.Execute("Create Table MWPAT (\"Chart Number\" Char(8)); Insert Into MWPAT Values ('AAAA0001')");
    db::Connection folder(share + "/EOB/");
    fs::create_directories(share + "/EOB");
    folder.Execute("Create Table ERA1000 (ID Integer); Insert Into ERA1000 Values (1)");
  }
  const auto before = Contents(share);
  const struct {
    const char* kind;
    std::string path;
    bool allowCreate;
  } cases[] = {
      {"nfs", share + "/MWDDF.ADD", false},        {"cifs", share + "/MWDDF.ADD", true},
      {"fuse.sshfs", share + "/EOB/", false},      {"9p", share + "/NEW.ADD", true},
      {"smb2", share + "/", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Mount(c.kind);
    db::Connection conn;
    conn.ConnectPath = c.path;
    conn.AllowCreate = c.allowCreate;
    const std::string folder = fs::path(conn.DatabaseFile()).parent_path().string();
    ExpectRefused([&] { conn.Connect(); }, folder, c.kind);
    EXPECT_FALSE(conn.IsConnected());
    // A statement connects first: refused the same way, and nothing runs.
    ExpectRefused([&] { conn.Execute("Create Table X (A Integer)"); }, folder, c.kind);
    EXPECT_EQ(Contents(share), before);
  }
}

// A connection on the machine's own folder cannot attach a folder of the share; it goes on
// working with its own tables.
TEST_F(NetworkShare, aFolderOnTheShareIsNotAttached) {
  fs::create_directories(share + "/Archive");
  db::Connection own(local + "/");
  own.Execute("Create Table Reports (Name Char(12)); Insert Into Reports Values ('A.999')");
  const auto before = Contents(share);
  Mount("nfs");
  ExpectRefused([&] { own.Attach(share + "/Archive/", "archive"); }, share + "/Archive", "nfs");
  EXPECT_EQ(Contents(share), before);
  db::Query reports(&own);
  reports.SQL.Assign({"Select Name From Reports"});
  EXPECT_EQ(dbtest::Strings(reports, "Name"), std::vector<std::string>{"A.999"});
}

// The folders of this machine are opened as before while the share is refused.
TEST_F(NetworkShare, localFoldersBesideTheShareOpenAsBefore) {
  Mount("nfs");
  db::Connection conn(local + "/");
  conn.Execute("Create Table T (A Integer); Insert Into T Values (7)");
  EXPECT_TRUE(conn.IsConnected());
  EXPECT_TRUE(fs::exists(local + "/" + db::kFolderDatabase));
}

}  // namespace
