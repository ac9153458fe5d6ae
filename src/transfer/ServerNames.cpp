#include "transfer/ServerNames.h"

#include "platform/os/Registry.h"
#include "platform/os/Strings.h"
#include "platform/ui/Messages.h"

std::string ServerName(const std::string& value) { return os::Trim(os::Registry().ReadString(kServersKey, value)); }

std::string RequireServer(const std::string& value) {
  std::string host = ServerName(value);
  if (host.empty())
    ui::ShowMessage("The server name \"" + value + "\" is not set (registry key " + kServersKey +
                    "), so nothing was transferred.");
  return host;
}
