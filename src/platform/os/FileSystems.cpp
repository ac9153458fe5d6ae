#include "platform/os/FileSystems.h"

#include <sys/statfs.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace os {

namespace {

std::function<std::string(const std::string&)>& Probe() {
  static std::function<std::string(const std::string&)> probe;
  return probe;
}

// The magic numbers statfs gives for file systems whose files live on another computer (or on a
// disk other computers write at the same time).
const std::vector<std::pair<long, const char*>>& NetworkMagics() {
  static const std::vector<std::pair<long, const char*>> magics{
      {0x6969, "nfs"},           {0x517B, "smb"},    {0xFF534D42L, "cifs"}, {0xFE534D42L, "smb2"},
      {0x01021997, "9p"},        {0x5346414F, "afs"}, {0x00C36400, "ceph"},  {0x73757245, "coda"},
      {0x564C, "ncp"},           {0x01161970, "gfs2"}, {0x7461636F, "ocfs2"}, {0x6B414653, "afs"},
  };
  return magics;
}

// FUSE file systems that reach another computer; any other FUSE file system is taken as local.
bool NetworkFuse(const std::string& subtype) {
  static const char* const kinds[] = {"sshfs", "rclone", "s3fs", "gcsfuse", "smbnetfs", "curlftpfs",
                                      "glusterfs", "davfs", "davfs2", "cephfs", "lizardfs", "moosefs"};
  return std::any_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return subtype == k; });
}

constexpr long kFuseMagic = 0x65735546;

// The nearest folder of path that exists (path itself when it is one).
std::string ExistingFolder(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(path, ec);
  if (ec) return path;
  while (!p.empty()) {
    if (fs::is_directory(p, ec)) return p.string();
    if (p == p.parent_path()) break;
    p = p.parent_path();
  }
  return "/";
}

// A mount table field with its octal escapes (\040 for a blank) undone.
std::string Unescaped(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() &&
        std::all_of(field.begin() + i + 1, field.begin() + i + 4, [](char c) { return c >= '0' && c <= '7'; })) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// The type of the file system mounted nearest above folder ("" when it cannot be read).
std::string MountTypeOf(const std::string& folder) {
  std::error_code ec;
  const std::string real = fs::canonical(folder, ec).string();
  if (ec) return "";
  std::ifstream file("/proc/self/mountinfo");
  std::stringstream table;
  table << file.rdbuf();
  return MountTypeIn(table.str(), real);
}

}  // namespace

std::string MountTypeIn(const std::string& mountInfo, const std::string& realFolder) {
  std::istringstream table(mountInfo);
  std::string line, best, bestType;
  while (std::getline(table, line)) {
    // id parent major:minor root mount-point options [optional...] - type source super-options
    std::istringstream in(line);
    std::string id, parent, device, root, point;
    if (!(in >> id >> parent >> device >> root >> point)) continue;
    const size_t dash = line.find(" - ");
    if (dash == std::string::npos) continue;
    std::istringstream rest(line.substr(dash + 3));
    std::string type;
    rest >> type;
    point = Unescaped(point);
    const bool above = point == "/" || realFolder == point || realFolder.rfind(point + "/", 0) == 0;
    // The last mount of the longest matching point is the one in use.
    if (above && point.size() >= best.size()) {
      best = point;
      bestType = type;
    }
  }
  return bestType;
}

std::string NetworkFileSystemName(long magic, const std::string& mountType) {
  if (magic == kFuseMagic) {
    const std::string subtype = mountType.rfind("fuse.", 0) == 0 ? mountType.substr(5) : "";
    return NetworkFuse(subtype) ? mountType : "";
  }
  for (const auto& [m, name] : NetworkMagics())
    if (m == magic) return name;
  return "";
}

std::string NetworkFileSystemOf(const std::string& path) {
  if (Probe()) return Probe()(path);
  const std::string folder = ExistingFolder(path);
  struct statfs answer {};
  if (statfs(folder.c_str(), &answer) != 0) return "";
  // The kernel's numbers are 32 bits wide; some libraries give them sign-extended.
  const long magic = static_cast<long>(static_cast<std::uint32_t>(answer.f_type));
  return NetworkFileSystemName(magic, magic == kFuseMagic ? MountTypeOf(folder) : "");
}

void SetNetworkFileSystemProbe(std::function<std::string(const std::string& path)> probe) {
  Probe() = std::move(probe);
}

}  // namespace os
