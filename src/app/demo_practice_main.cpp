// quorvane-demo-practice: creates a demo Medisoft practice in a folder and, when asked, records it
// in the registry stand-in the way Medisoft does (root data path, current practice, EMC receiver).
//
//   quorvane-demo-practice [--force] [--seed N] [--root FOLDER] [--registry FILE] [--returned-files]
//                          PRACTICE-FOLDER
//
// Prints "Data dictionary: <path>", "Receiver: <code>" and "Account folder: <name>" (the
// receiver's folder under the program's work and report folders). An existing practice database in the
// folder is kept unless --force is given.
//
// With --returned-files (and --root or --registry) it also sends two of the practice's claim
// files and leaves what came back for them in the program's work folder, as a download would:
// two 999s (one accepting, one rejecting a claim), a 277CA and an 835. It prints "Sent: <path>"
// and "Returned: <path>" for each file.
#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/demo_claim_traffic.h"
#include "platform/medisoft/DemoPractice.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Registry.h"
#include "platform/os/Strings.h"

namespace {

int Usage(const std::string& message) {
  if (!message.empty()) std::cerr << "quorvane-demo-practice: " << message << "\n";
  std::cerr << "Usage: quorvane-demo-practice [--force] [--seed N] [--root FOLDER] [--registry FILE] "
               "[--returned-files] PRACTICE-FOLDER\n";
  return 2;
}

std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  bool force = false, useRegistry = false, returnedFiles = false;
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
      } else if (arg == "--returned-files") {
        returnedFiles = true;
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
  if (returnedFiles && !useRegistry) return Usage("--returned-files needs --root or --registry");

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
    if (returnedFiles) {
      // The program's own code sends the claims: it reads the registry stand-in just written
      // and starts on the practice as pavrin RECEIVER PRACTICE-FOLDER would.
      if (!registryFile.empty()) setenv("QUORVANE_REGISTRY", registryFile.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      int qtArgc = 1;
      QApplication app(qtArgc, argv);
      // The windows the build reports to are never on a screen: what the screenless platform
      // says of them (it cannot raise a window) is no news for whoever runs the tool.
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << text.toStdString() << "\n";
      });
      std::setlocale(LC_NUMERIC, "C");
      os::SetCommandLine({argv[0], practice.receiverCode, practice.dataDir});
      // The receiver names the program that serves it ("Program File"): the claims are built
      // as that program, beside this tool, builds them.
      const os::ScopedExecutablePath asProgram(
          (fs::path(os::RunningExecutablePath()).parent_path() / os::LowerAscii(options.programFile)).string());
      const demo::ClaimTraffic traffic = demo::SendDemoClaims();
      for (const std::string& file : traffic.sentFiles) std::cout << "Sent: " << file << "\n";
      for (const std::string& file : traffic.returnedFiles) std::cout << "Returned: " << file << "\n";
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "quorvane-demo-practice: " << e.what() << "\n";
    return 1;
  }
}
