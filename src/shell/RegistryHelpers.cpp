#include "shell/RegistryHelpers.h"

#include <exception>

#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/os/Registry.h"
#include "platform/ui/Messages.h"
#include "shell/PathHelpers.h"

namespace {

const char* const kMedisoftKey = "Software\\Medisoft";
const char* const kEMCReceiverKey = "Software\\Medisoft\\EMC Receiver";
const char* const kProductKey = "Software\\Quorvane";
const char* const kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Runs a registry write; a failure is told to the clerk instead of ending the program.
template <typename Write>
bool Guarded(Write write) {
  try {
    os::Registry reg;
    write(reg);
    return true;
  } catch (const std::exception& e) {
    ui::ShowMessage(e.what());
    return false;
  }
}

std::string ShellFolder(const char* name, const std::string& fallback) {
  std::string value = os::Registry().ReadString(kShellFoldersKey, name);
  return IncludeSlashUpper(value.empty() ? fallback : value);
}

}  // namespace

std::string GetMedisoftRootDataPath() { return os::Registry().ReadString(kMedisoftKey, "Root Data Path"); }

std::string GetMedisoftCurrentPractice() {
  return os::Registry().ReadString(kMedisoftKey, "Current Practice");
}

std::string ReadEMCReceiver(const std::string& dataPath) {
  return os::Registry().ReadString(kEMCReceiverKey, dataPath);
}

bool WriteEMCReceiver(const std::string& dataPath, const std::string& receiverCode) {
  return Guarded([&](os::Registry& reg) { reg.WriteString(kEMCReceiverKey, dataPath, receiverCode); });
}

bool SaveModemSetting(const std::string& modem) {
  return Guarded([&](os::Registry& reg) { reg.WriteString(kProductKey, "Modem", modem); });
}

bool EraseProductRegSection(const std::string& subKey) {
  // Without a sub key the whole product key (the modem choice with it) would go.
  if (subKey.empty()) return false;
  return Guarded([&](os::Registry& reg) {
    const std::string key = std::string(kProductKey) + "\\" + subKey;
    reg.DeleteKey(key);
    // A grid keeps its layout as a value named like the section, in its window's key.
    const std::string::size_type last = key.rfind('\\');
    reg.DeleteValue(key.substr(0, last), key.substr(last + 1));
  });
}

std::string GetAppDataDir() { return ShellFolder("AppData", os::AppDataFolder()); }

std::string GetMyDocumentsDir() {
  const std::string documents = ShellFolder("Personal", os::DocumentsFolder());
  // A file dialog asked to start in a folder that is not there opens in the program's start
  // folder; the home folder is the user's own.
  return os::DirectoryExists(documents) ? documents : IncludeSlashUpper(os::HomeFolder());
}
