// Another workstation of a practice the test built: it builds one professional claim file of the
// primary claims of a claim-number range, in a process of its own, against the same practice
// database and so the same EMC work tables, with a work folder of its own. It runs as the
// program "pavrin.exe" for the practice's receiver (partner ZIRMED, submitter SUB001).
//
// Usage: claim_build_worker <root data folder> <data folder> <dictionary> <application-data folder>
//                           <receiver> <first claim> <last claim>
// Writes "built <path>" (the file's path in its work folder). Exit status 0
// when a file was built, 3 when none was (the build's errors on stderr), 4 on an error, 2 for bad
// arguments.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "claims/Claim837PBuilder.h"
#include "claims/ClaimOptionsWindow.h"
#include "platform/os/CommandLine.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "shell/OutputWindow.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/ProgressWindow.h"

namespace {

int Build(const std::string& firstClaim, const std::string& lastClaim) {
  ui::ScriptedAnswerer messages;
  auto module = std::make_unique<TfrmPracticeManagement>();
  module->connMedisoftPM.SetConnectPath(gDataPath);
  frmPracticeManagement = module.get();
  auto options = std::make_unique<Tfrm837>();
  frm837 = options.get();
  auto progress = std::make_unique<TfrmProgress>();
  frmProgress = progress.get();
  auto output = std::make_unique<TfrmOutput>();
  frmOutput = output.get();
  auto builder = std::make_unique<Tfrm837p>();
  frm837p = builder.get();

  std::vector<std::string> filters(11);
  filters[2] = firstClaim;
  filters[3] = lastClaim;
  const std::string path = builder->BuildAnsiFile(filters, gPartner, "P", firstClaim == lastClaim, false);
  int status = 0;
  if (path.empty()) {
    std::fprintf(stderr, "claim_build_worker: no file: %s\n", builder->errString.c_str());
    for (const std::string& text : messages.Texts())
      std::fprintf(stderr, "claim_build_worker: %s\n", text.c_str());
    status = 3;
  } else {
    std::printf("built %s\n", path.c_str());
  }
  std::fflush(stdout);
  frm837p = nullptr;
  frmOutput = nullptr;
  frmProgress = nullptr;
  frm837 = nullptr;
  frmPracticeManagement = nullptr;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "usage: claim_build_worker <root data folder> <data folder> <dictionary> "
                 "<application-data folder> <receiver> <first claim> <last claim>\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  os::ScopedExecutablePath program("/opt/quorvane/bin/pavrin.exe");
  ResetPracticeContext();
  gRootDataPath = argv[1];
  gDataDir = argv[2];
  gDataPath = argv[3];
  gReceiverCode = argv[5];
  gPartner = "ZIRMED";
  gSubmitterID = "SUB001";
  CompleteFolders(argv[4]);
  try {
    return Build(argv[6], argv[7]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "claim_build_worker: %s\n", e.what());
    return 4;
  }
}
