// quorvane-demo-practice: creates a demo Medisoft practice in a folder and, when asked, records it
// in the registry stand-in the way Medisoft does (root data path, current practice, EMC receiver).
//
//   quorvane-demo-practice [--force] [--seed N] [--root FOLDER] [--registry FILE] PRACTICE-FOLDER
//
// Prints "Data dictionary: <path>", "Receiver: <code>" and "Account folder: <name>" (the
// receiver's folder under the program's work and report folders). An existing practice database in the
// folder is kept unless --force is given.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/medisoft/DemoPractice.h"
#include "platform/os/Registry.h"

namespace {

int Usage(const std::string& message) {
  if (!message.empty()) std::cerr << "quorvane-demo-practice: " << message << "\n";
  std::cerr << "Usage: quorvane-demo-practice [--force] [--seed N] [--root FOLDER] [--registry FILE] "
               "PRACTICE-FOLDER\n";
  return 2;
}

std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool force = false, useRegistry = false;
  std::string folder, root, registryFile;
  medisoft::DemoOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&](const char* what) -> std::string {
      if (i + 1 >= argc) throw std::invalid_argument(std::string(what) + " needs a value");
      return argv[++i];
    };
    try {
      if (arg == "--force") {
        force = true;
      } else if (arg == "--seed") {
        const std::string seed = next("--seed");
        if (seed.empty() || seed.find_first_not_of("0123456789") != std::string::npos) {
          return Usage("--seed takes a whole number, not \"" + seed + "\"");
        }
        options.seed = std::stoull(seed);
      } else if (arg == "--root") {
        root = next("--root");
        useRegistry = true;
      } else if (arg == "--registry") {
        registryFile = next("--registry");
        useRegistry = true;
      } else if (arg == "-h" || arg == "--help") {
        return Usage("");
      } else if (!arg.empty() && arg[0] == '-') {
        return Usage("unknown option " + arg);
      } else if (folder.empty()) {
        folder = arg;
      } else {
        return Usage("only one practice folder");
      }
    } catch (const std::exception& e) {
      return Usage(arg + ": " + e.what());
    }
  }
  if (folder.empty()) return Usage("no practice folder given");

  try {
    const std::string dataDir = WithSeparator(fs::absolute(folder).lexically_normal().string());
    const std::string dictionary = dataDir + "MWDDF.ADD";
    if (fs::exists(dictionary)) {
      if (!force) {
        std::cerr << "quorvane-demo-practice: " << dictionary
                  << " already exists; it is kept. Use --force to replace it with a new demo practice.\n";
        return 1;
      }
      for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(dictionary + suffix);
    }
    const auto practice = medisoft::CreateDemoPractice(dataDir, options);

    if (useRegistry) {
      os::Registry registry = registryFile.empty() ? os::Registry() : os::Registry(registryFile);
      if (!root.empty()) {
        registry.WriteString("Software\\Medisoft", "Root Data Path",
                             WithSeparator(fs::absolute(root).lexically_normal().string()));
      }
      registry.WriteString("Software\\Medisoft", "Current Practice", practice.dataDir);
      registry.WriteString("Software\\Medisoft\\EMC Receiver", practice.dictionaryPath,
                           practice.receiverCode);
      std::cout << "Registry: " << registry.FileName() << "\n";
    }
    std::cout << "Data dictionary: " << practice.dictionaryPath << "\n";
    std::cout << "Receiver: " << practice.receiverCode << "\n";
    // The receiver's folder name under the program's work and report folders.
    std::cout << "Account folder: " << options.partner << "_" << options.submitterId << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "quorvane-demo-practice: " << e.what() << "\n";
    return 1;
  }
}
