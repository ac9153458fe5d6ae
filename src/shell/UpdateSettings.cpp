#include "shell/UpdateSettings.h"

#include "platform/os/Registry.h"

int gUpdatePort = kUpdatePortDefault;
std::string EDIVersion;
const std::string gUpdatePath = "/updates5/";

std::string UpdateHost() {
  std::string host = os::Registry().ReadString("Software\\Quorvane", "Update Host");
  return host.empty() ? kUpdateHostDefault : host;
}

std::string UpdateServerUrl(const std::string& path) {
  return "http://" + UpdateHost() + ":" + std::to_string(gUpdatePort) + path;
}

std::string UpdateFileUrl(const std::string& fileName) { return UpdateServerUrl(gUpdatePath + fileName); }
