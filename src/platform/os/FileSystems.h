#pragma once
// Which file system a folder lies on: the practice's data may be put on a shared network folder,
// where SQLite's write-ahead log cannot be shared between computers.
#include <functional>
#include <string>

namespace os {

// The name of the network file system that holds path (a file or a folder; the nearest folder
// that exists is asked): "nfs", "cifs", "smb2", "9p", "fuse.sshfs" and the like; "" when it is a
// local file system, or when it cannot be told.
std::string NetworkFileSystemOf(const std::string& path);

// The network file system a statfs answer names: magic is statfs's f_type, mountType the file
// system's type as the mount table gives it ("fuse.sshfs"; "" when not known). "" for a local one.
std::string NetworkFileSystemName(long magic, const std::string& mountType);

// The type of the file system mounted nearest above realFolder (a path without links) in a mount
// table of the form of /proc/self/mountinfo; "" when no line covers it.
std::string MountTypeIn(const std::string& mountInfo, const std::string& realFolder);

// Replaces NetworkFileSystemOf for the tests (an empty function restores it). Not thread-safe:
// set it before connections are opened.
void SetNetworkFileSystemProbe(std::function<std::string(const std::string& path)> probe);

}  // namespace os
