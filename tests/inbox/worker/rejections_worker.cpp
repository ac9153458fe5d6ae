// rejections_worker: a second workstation for the rejection tests. It reads a CAREVU response
// report into the scratch table of a receiver data folder shared with the test's other workers
// and applies it to the claims of a shared practice, as the inbox's CAREVU step does.
//
//   rejections_worker DICTIONARY REPORT_DIR REPORT USER_CODE
//
// It prints "READY" once set up, reads the report into the scratch table at once and prints
// "READ" (or "NOT READ") when it is done, and applies what it read only when its input ends: a
// test holds it between reading and applying for as long as it likes, as a workstation busy
// between the two steps. Output lines then: "MESSAGE <text>" for every message shown, "DONE".
#include <QApplication>
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/ui/ScriptedAnswerer.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: rejections_worker DICTIONARY REPORT_DIR REPORT USER_CODE\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::ScriptedAnswerer answers;

  gPartner = "CAREVU";
  gReportDir = argv[2];
  gUserCode = argv[4];
  TfrmPracticeManagement module;
  frmPracticeManagement = &module;
  module.connMedisoftPM.SetConnectPath(argv[1]);
  module.connPostTransmit.SetConnectPath(gReportDir);

  std::printf("READY\n");
  std::fflush(stdout);
  std::printf(module.ProcessRejectsCareVu(argv[3]) ? "READ\n" : "NOT READ\n");
  std::fflush(stdout);
  for (std::string line; std::getline(std::cin, line);) {
  }
  module.CheckRejects();
  for (const std::string& text : answers.Texts()) std::printf("MESSAGE %s\n", text.c_str());
  std::printf("DONE\n");
  std::fflush(stdout);
  frmPracticeManagement = nullptr;
  return 0;
}
