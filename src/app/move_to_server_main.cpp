// quorvane-move-to-server: moves a practice's tables from the database files in its data folders
// to a PostgreSQL database server, for a practice whose workstations are on several computers.
//
//   quorvane-move-to-server [--root FOLDER] [--registry FILE] CONNECTION-STRING
//
// Copies every table of the practice databases and of the program's folders below the data root
// (Medisoft's root data path, or FOLDER) to the server, one transaction per database, checks each
// table's rows and money, prints what it copied, and only then sets this workstation to use the
// server. A failure leaves the files as they were and removes what it made on the server. Run
// again where the workstation uses the server already, it says so and changes nothing.
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/db/MoveToServer.h"
#include "platform/db/RemoteServer.h"
#include "platform/os/Registry.h"

namespace {

int Usage(const std::string& message) {
  if (!message.empty()) std::cerr << "quorvane-move-to-server: " << message << "\n";
  std::cerr << "Usage: quorvane-move-to-server [--root FOLDER] [--registry FILE] CONNECTION-STRING\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::string root, registryFile, server;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--root" || arg == "--registry") {
      if (i + 1 >= argc) return Usage(arg + " needs a value");
      (arg == "--root" ? root : registryFile) = argv[++i];
    } else if (arg == "-h" || arg == "--help") {
      return Usage("");
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else if (server.empty()) {
      server = arg;
    } else {
      return Usage("only one connection string");
    }
  }
  if (server.empty()) return Usage("no connection string given");

  try {
    os::Registry registry = registryFile.empty() ? os::Registry() : os::Registry(registryFile);
    const std::string current = registry.ReadString(db::remote::kServerSettingKey, db::remote::kServerSettingValue);
    if (!current.empty()) {
      std::cout << "This workstation keeps the practice's tables on the database server already ("
                << db::remote::Redacted(current) << "). Nothing was changed.\n";
      return 0;
    }
    if (root.empty()) root = registry.ReadString("Software\\Medisoft", "Root Data Path");
    if (root.empty()) return Usage("no --root given and no root data path in the registry");
    if (!fs::is_directory(root)) return Usage("the data root " + root + " is not a folder");
    std::string dataRoot = fs::absolute(root).lexically_normal().string();
    if (dataRoot.back() != '/') dataRoot += '/';

    std::cout << "Moving the practice's tables below " << dataRoot << " to " << db::remote::Redacted(server) << "\n";
    const auto moved = db::remote::MoveToServer(dataRoot, server, [](const db::remote::MovedDatabase& d) {
      std::cout << d.path << " -> schema \"" << d.schema << "\": " << d.tables.size() << " tables\n";
      for (const db::remote::MovedTable& t : d.tables) {
        std::cout << "  " << t.name << ": " << t.rows << (t.rows == 1 ? " row" : " rows");
        for (const auto& [column, sum] : t.sums) std::cout << ", " << column << " " << sum.ToString();
        std::cout << "\n";
      }
    });
    registry.WriteString(db::remote::kServerSettingKey, db::remote::kServerSettingValue, server);
    std::cout << "Moved " << moved.size() << (moved.size() == 1 ? " database" : " databases")
              << "; every table checked. This workstation now keeps the practice's tables on the database server.\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "quorvane-move-to-server: " << e.what() << "\n";
    return 1;
  }
}
