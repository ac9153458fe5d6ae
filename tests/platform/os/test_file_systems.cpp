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

// The mount that holds a folder is the last one of the longest mount point above it; blanks in a
// mount point stand escaped in the table.
TEST(FileSystems, theMountOfAFolderIsTheLastOneOfTheLongestPointAboveIt) {
  const std::string table =
      "22 1 0:21 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "30 22 0:30 / /srv rw shared:2 - nfs4 server:/export rw\n"
      "31 30 0:31 / /srv/practice/Data\\040Files rw - fuse.sshfs user@host:/d rw\n"
      "32 22 0:32 / /mnt rw - tmpfs tmpfs rw\n"
      "33 22 0:33 / /mnt rw - cifs //server/share rw\n"
      "34 22 0:34 / /srvx rw - tmpfs tmpfs rw\n"
      "not a mount line\n";
  const struct {
    const char* folder;
    const char* expected;
  } cases[] = {
      {"/home/clerk", "ext4"},
      {"/", "ext4"},
      {"/srv", "nfs4"},
      {"/srv/practice", "nfs4"},
      {"/srv/practice/Data Files", "fuse.sshfs"},
      {"/srv/practice/Data Files/EOB", "fuse.sshfs"},
      {"/srv/practice/Data", "nfs4"},
      {"/mnt/share", "cifs"},     // mounted over the tmpfs: the later line is in use
      {"/srvx/practice", "tmpfs"},  // not under /srv
  };
  for (const auto& c : cases) EXPECT_EQ(os::MountTypeIn(table, c.folder), c.expected) << c.folder;
  EXPECT_EQ(os::MountTypeIn("", "/srv"), "");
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
