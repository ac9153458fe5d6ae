#pragma once
// The current user's registry: an INI file whose sections are key paths
// ("Software\Medisoft\EMC Receiver") and whose keys are the value names. The file is
// QUORVANE_REGISTRY when that variable is set, else ~/.config/quorvane/registry.ini.
// Key and value names are compared without regard to letter case, as the registry does. Every
// write leaves the file readable and writable by its owner alone: it may hold a password.
// The file is read again by every call, so a value written meanwhile by another process is
// seen. Readers never raise: a missing file, key or value reads as empty.
#include <string>

#include "platform/os/IniFile.h"

namespace os {

class Registry {
 public:
  Registry();                               // the current user's registry file
  explicit Registry(std::string fileName);  // a given file
  static std::string DefaultFileName();

  const std::string& FileName() const { return ini_.FileName(); }

  // True when the key exists; with create a missing key is made (and its folder and file).
  bool OpenKey(const std::string& key, bool create);
  // True when the key or any key below it exists.
  bool KeyExists(const std::string& key);
  bool ValueExists(const std::string& key, const std::string& name);
  std::string ReadString(const std::string& key, const std::string& name);
  // Writes the value, creating the key when missing. Throws std::runtime_error when the file
  // cannot be written.
  void WriteString(const std::string& key, const std::string& name, const std::string& value);
  bool DeleteValue(const std::string& key, const std::string& name);
  // Deletes the key with all its values and every key below it; false when there was none.
  bool DeleteKey(const std::string& key);

 private:
  void PrepareFolder();
  IniFile ini_;
};

}  // namespace os
