#include "platform/os/Registry.h"

#include <cstdlib>
#include <exception>

#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/os/Strings.h"

namespace os {
namespace {

// "\Software\Medisoft\" and "Software\Medisoft" name the same key.
std::string NormalKey(const std::string& key) {
  size_t b = 0, e = key.size();
  while (b < e && key[b] == '\\') ++b;
  while (e > b && key[e - 1] == '\\') --e;
  return key.substr(b, e - b);
}

bool IsSameOrBelow(const std::string& section, const std::string& key) {
  return EqualsNoCase(section, key) || StartsWithNoCase(section, key + "\\");
}

}  // namespace

std::string Registry::DefaultFileName() {
  const char* env = std::getenv("QUORVANE_REGISTRY");
  if (env && *env) return env;
  return HomeFolder() + ".config/quorvane/registry.ini";
}

// The registry holds the workstation's settings, the database server's connection string among
// them (a password there is the user's alone): its file is kept readable by its owner only.
Registry::Registry() : ini_(DefaultFileName(), true) {}

Registry::Registry(std::string fileName) : ini_(std::move(fileName), true) {}

void Registry::PrepareFolder() {
  auto slash = FileName().rfind('/');
  if (slash != std::string::npos && slash > 0) ForceDirectories(FileName().substr(0, slash));
}

bool Registry::OpenKey(const std::string& key, bool create) {
  if (KeyExists(key)) return true;
  std::string k = NormalKey(key);
  if (!create || k.empty()) return false;
  try {
    PrepareFolder();
    ini_.AddSection(k);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool Registry::KeyExists(const std::string& key) {
  std::string k = NormalKey(key);
  if (k.empty()) return false;
  ini_.Reload();
  for (const auto& section : ini_.ReadSections())
    if (IsSameOrBelow(NormalKey(section), k)) return true;
  return false;
}

bool Registry::ValueExists(const std::string& key, const std::string& name) {
  ini_.Reload();
  return ini_.ValueExists(NormalKey(key), name);
}

std::string Registry::ReadString(const std::string& key, const std::string& name) {
  ini_.Reload();
  return ini_.ReadString(NormalKey(key), name, "");
}

void Registry::WriteString(const std::string& key, const std::string& name, const std::string& value) {
  PrepareFolder();
  ini_.WriteString(NormalKey(key), name, value);
}

bool Registry::DeleteValue(const std::string& key, const std::string& name) {
  if (!ValueExists(key, name)) return false;
  ini_.DeleteKey(NormalKey(key), name);
  return true;
}

bool Registry::DeleteKey(const std::string& key) {
  std::string k = NormalKey(key);
  if (k.empty()) return false;  // never the whole registry
  bool found = false;
  ini_.Reload();
  for (const auto& section : ini_.ReadSections()) {
    if (!IsSameOrBelow(NormalKey(section), k)) continue;
    ini_.EraseSection(section);
    found = true;
  }
  return found;
}

}  // namespace os
