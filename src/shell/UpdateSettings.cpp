#include "shell/UpdateSettings.h"

#include <stdexcept>

#include "platform/os/Registry.h"
#include "platform/os/Strings.h"

int gUpdatePort = kUpdatePortDefault;
std::string EDIVersion;
const std::string gUpdatePath = "/updates5/";

std::string UpdateHost() { return os::Trim(os::Registry().ReadString(kUpdateHostKey, kUpdateHostValue)); }

std::string NoUpdateAddressText() {
  return std::string(
             "No update address is set, so the program cannot look for updates. The update "
             "server's address is the value \"") +
         kUpdateHostValue + "\" of the key \"" + kUpdateHostKey + "\" in this workstation's registry file " +
         os::Registry::DefaultFileName() + ".";
}

std::string UpdateServerUrl(const std::string& path) {
  const std::string host = UpdateHost();
  if (host.empty()) throw std::runtime_error(NoUpdateAddressText());
  return "http://" + host + ":" + std::to_string(gUpdatePort) + path;
}

std::string UpdateFileUrl(const std::string& fileName) { return UpdateServerUrl(gUpdatePath + fileName); }
