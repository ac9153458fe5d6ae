// intake_worker: a second workstation for the intake tests. It takes every file waiting in its
// work folder into a receiver data folder shared with the test's other workers, as the inbox
// does when it opens, and prints what the clerk would have seen and every 835 it handed to
// remittance intake, which catalogues its EOBs in the shared ERA folder as the 835 viewer does.
//
//   intake_worker REPORT_DIR WORK_DIR
//
// Output lines: "MESSAGE <text>" for every message shown, "REMITTED <file name>" for every 835.
// Exit code 0 when the import ran to its end.
#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fixtures/EngineOfTheTest.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/db/Connection.h"
#include "remittance/EobCatalogue.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "shell/PracticeContext.h"
#include "shell/ProgressWindow.h"
#include "transfer/TransferWindow.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: intake_worker REPORT_DIR WORK_DIR\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  fixtures::UseEngineOfTheTest();
  ui::ScriptedAnswerer answers;

  gPartner = "CLAIMMD";
  gSubmitterID = "SUB001";
  gReportDir = argv[1];
  gWorkDir = argv[2];
  gWorkRoot = std::filesystem::path(gWorkDir).parent_path().parent_path().string() + "/";
  gReportRoot = std::filesystem::path(gReportDir).parent_path().parent_path().string() + "/";
  gRootDataPath = gReportRoot;

  TfrmProgress progress;
  frmProgress = &progress;
  TfrmFtp ftp;
  frmFtp = &ftp;
  TfrmPostTransmit inbox;
  frmPostTransmit = &inbox;
  inbox.AddRemittance = [](const std::string& file, const std::string& inPath, char fDel, char, char sEnd) {
    const std::string name = std::filesystem::path(file).filename().string();
    std::filesystem::create_directories(inPath);
    db::Connection era(inPath);
    eobs::CreateCatalogueWhenMissing(era);
    era.Disconnect();
    eobs::CatalogueFile(file, inPath, fDel, sEnd);
    std::printf("REMITTED %s\n", name.c_str());
  };

  int rc = 0;
  try {
    inbox.FormCreate();
    inbox.ImportNew(gWorkDir, gReportDir);
  } catch (const std::exception& e) {
    std::printf("MESSAGE %s\n", e.what());
    rc = 1;
  }
  for (const std::string& text : answers.Texts()) std::printf("MESSAGE %s\n", text.c_str());
  frmPostTransmit = nullptr;
  frmFtp = nullptr;
  frmProgress = nullptr;
  return rc;
}
