// Which file system holds a folder: the network file systems by statfs's number, FUSE mounts by
// their type in the mount table, and this machine's own folders.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/TempDir.h"
#include "platform/os/FileSystems.h"

namespace {

TEST(FileSystems, networkFileSystemsAreToldFromLocalOnes) {
  const struct {
    long magic;
    const char* mountType;
    const char* expected;
  } cases[] = {
      {0x6969, "nfs4", "nfs"},
      {0xFF534D42L, "cifs", "cifs"},
      {0xFE534D42L, "smb3", "smb2"},
      {0x517B, "smbfs", "smb"},
      {0x01021997, "9p", "9p"},
      {0x65735546, "fuse.sshfs", "fuse.sshfs"},
      {0x65735546, "fuse.rclone", "fuse.rclone"},
      // A FUSE file system that is not known to reach another computer, or whose type is not
      // known, is taken as local.
      {0x65735546, "fuse.encfs", ""},
      {0x65735546, "fuse", ""},
      {0x65735546, "", ""},
      {0xEF53, "ext4", ""},
      {0x01021994, "tmpfs", ""},
      {0x9123683E, "btrfs", ""},
      {0x58465342, "xfs", ""},
      {0x794C7630, "overlay", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(os::NetworkFileSystemName(c.magic, c.mountType), c.expected) << std::hex << c.magic << " " << c.mountType;
}

// The test machine's temporary folders are local: a file that does not exist yet is asked about
// through its nearest existing folder.
TEST(FileSystems, theTestMachinesOwnFoldersAreLocal) {
  fixtures::TempDir dir;
  EXPECT_EQ(os::NetworkFileSystemOf(dir.dir()), "");
  EXPECT_EQ(os::NetworkFileSystemOf(dir.file("missing/folder/tables.sqlite")), "");
}

TEST(FileSystems, aProbeSetForTheTestsAnswersUntilItIsCleared) {
  fixtures::TempDir dir;
  os::SetNetworkFileSystemProbe([](const std::string&) { return std::string("nfs"); });
  EXPECT_EQ(os::NetworkFileSystemOf(dir.dir()), "nfs");
  os::SetNetworkFileSystemProbe(nullptr);
  EXPECT_EQ(os::NetworkFileSystemOf(dir.dir()), "");
}

}  // namespace
