// quorvane-move-to-server: moves a practice's tables from the database files in its data folders
// to a PostgreSQL database server, for a practice whose workstations are on several computers.
//
//   quorvane-move-to-server [--root FOLDER] [--registry FILE] CONNECTION-STRING
//
// Copies every table of the practice databases and of the program's folders below the data root
// (Medisoft's root data path, or FOLDER) to the server, one transaction per database, checks each
// table's rows and money, prints what it copied, marks the server's copy complete, marks the
// files moved (a workstation still set to use them is refused them), and only then sets this
// workstation to use the server. A failure leaves the files as they were and removes what it made
// on the server; a run that was killed is run again: it removes what the killed one copied and
// moves the tables again, or, when the server's copy was complete, marks the files and sets the
// workstation. Run again where the workstation uses the server already, it says so and changes
// nothing. The connection string names no password (every user of the computer can read a
// command's arguments): the server's password comes from ~/.pgpass or PGPASSWORD.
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
  if (db::remote::Redacted(server) != server) {
    return Usage(
        "the connection string holds a password, which every user of this computer can read in the list "
        "of processes. Give the connection string without it, and the password in ~/.pgpass (mode 0600) "
        "or in the environment variable PGPASSWORD. Nothing was moved");
  }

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
    const db::remote::Move move =
        db::remote::MoveToServer(dataRoot, server, [](const db::remote::MovedDatabase& d) {
          std::cout << d.path << " -> schema \"" << d.schema << "\": " << d.tables.size() << " tables\n";
          for (const db::remote::MovedTable& t : d.tables) {
            std::cout << "  " << t.name << ": " << t.rows << (t.rows == 1 ? " row" : " rows");
            for (const auto& [column, sum] : t.sums) std::cout << ", " << column << " " << sum.ToString();
            std::cout << "\n";
          }
        });
    const size_t count = move.databases.size();
    const std::string databases = std::to_string(count) + (count == 1 ? " database" : " databases");
    if (move.clearedHalfMove) {
      std::cout << "An earlier move that did not finish was removed from the server first.\n";
    }
    if (move.movedBefore) {
      std::cout << "The server's copy of the practice's tables was complete already (" << databases
                << "); nothing was copied.\n";
    }
    db::remote::MarkFilesMoved(move.databases, server);
    registry.WriteString(db::remote::kServerSettingKey, db::remote::kServerSettingValue, server);
    if (!move.movedBefore) std::cout << "Moved " << databases << "; every table checked.\n";
    std::cout << "The files are marked as moved: a workstation still set to use them is refused them. This "
                 "workstation now keeps the practice's tables on the database server.\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "quorvane-move-to-server: " << e.what() << "\n";
    return 1;
  }
}
