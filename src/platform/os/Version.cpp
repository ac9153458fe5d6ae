#include "platform/os/Version.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/os/IniFile.h"
#include "platform/os/Strings.h"

#ifndef QUORVANE_VERSION
#define QUORVANE_VERSION "0.0.0.0"
#endif

namespace os {
namespace {

constexpr const char* kStringPrefix = "StringFileInfo\\";

// "1.2.3.4" -> high and low halves; false when it is not one to four numbers 0..65535.
bool ParseFixed(const std::string& text, std::uint32_t& ms, std::uint32_t& ls) {
  std::vector<std::uint32_t> parts;
  std::string t = Trim(text);
  size_t start = 0;
  while (true) {
    size_t dot = t.find('.', start);
    std::string piece = t.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    std::uint32_t v = 0;
    auto [p, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    if (piece.empty() || ec != std::errc() || p != piece.data() + piece.size() || v > 0xFFFF) return false;
    parts.push_back(v);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  if (parts.size() > 4) return false;
  parts.resize(4, 0);
  ms = parts[0] << 16 | parts[1];
  ls = parts[2] << 16 | parts[3];
  return true;
}


}  // namespace

std::string VersionResource::QueryValue(const std::string& subBlock) const {
  std::string path = subBlock;
  while (!path.empty() && path.front() == '\\') path.erase(0, 1);
  if (!StartsWithNoCase(path, kStringPrefix)) return "";
  path.erase(0, std::string(kStringPrefix).size());
  auto slash = path.find('\\');
  if (slash == std::string::npos) return "";
  std::string block = path.substr(0, slash), key = path.substr(slash + 1);
  for (const auto& [name, values] : strings) {
    if (!EqualsNoCase(name, block)) continue;
    for (const auto& [k, v] : values)
      if (EqualsNoCase(k, key)) return v;
  }
  return "";
}

std::string VersionManifestOf(const std::string& path) { return path + ".version"; }

VersionResource ProgramVersionResource() {
  VersionResource r;
  r.status = VersionStatus::Found;
  r.strings["040904E4"] = {{"FileVersion", QUORVANE_VERSION}, {"ProductVersion", QUORVANE_VERSION}};
  r.hasFixed = ParseFixed(QUORVANE_VERSION, r.fileVersionMS, r.fileVersionLS);
  r.productVersionMS = r.fileVersionMS;
  r.productVersionLS = r.fileVersionLS;
  return r;
}

VersionResource ReadVersionResource(const std::string& path) {
  VersionResource r;
  if (!FileExists(path)) {
    r.status = VersionStatus::FileMissing;
    return r;
  }
  if (SameFile(path, ExecutablePath())) return ProgramVersionResource();

  std::string manifest = VersionManifestOf(path);
  if (!FileExists(manifest)) return r;  // NoResource
  if (::access(manifest.c_str(), R_OK) != 0) {
    r.status = VersionStatus::Error;
    r.error = "Cannot read " + manifest;
    return r;
  }
  IniFile ini(manifest);
  for (const auto& section : ini.ReadSections()) {
    if (StartsWithNoCase(section, kStringPrefix)) {
      std::string block = UpperAscii(section.substr(std::string(kStringPrefix).size()));
      auto& values = r.strings[block];
      for (const auto& key : ini.ReadSection(section)) values[key] = ini.ReadString(section, key, "");
    } else if (EqualsNoCase(section, "Fixed")) {
      std::string file = ini.ReadString(section, "FileVersion", "");
      std::string product = ini.ReadString(section, "ProductVersion", file);
      if (!ParseFixed(file, r.fileVersionMS, r.fileVersionLS) ||
          !ParseFixed(product, r.productVersionMS, r.productVersionLS)) {
        r.status = VersionStatus::Error;
        r.error = "Malformed version numbers in " + manifest;
        return r;
      }
      r.hasFixed = true;
    }
  }
  r.status = (r.hasFixed || !r.strings.empty()) ? VersionStatus::Found : VersionStatus::NoResource;
  return r;
}

}  // namespace os
