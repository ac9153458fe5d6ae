// A workstation that posts, or undoes the posting of, one reviewed EOB of a practice the test
// built, in a process of its own so that the test can kill it at any commit. It sets the practice
// up as the posting tests' fixture leaves it: the clerk CLERK, the payment date 2/20/2024, and the
// ERA options that write denial notes and statuses and mark zero-remainder charges complete.
//
// Usage: posting_worker post|review-post|undo <data folder> <report folder> <code tables folder>
//                       <working folder>
//                       [<commit that kills> | end:<transaction in which the server ends the session>]
// post: runs the posting of the EOB; review-post: reviews it first, as the clerk's Apply does;
// undo: removes its posted amounts and clears its deposit reference. Exit status 0 when the run was clean, 3 when posting reported problems (written to
// stderr), 4 on an error, 2 for bad arguments; with a kill given, SIGKILL at that commit; with the
// session ended by the server, 5 when the run nevertheless reported no problem.
#include <QApplication>
#include <QDate>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "CommitKiller.h"
#include "fixtures/EngineOfTheTest.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/EraOptionsWindow.h"
#include "remittance/EraViewerWindow.h"
#include "shell/OutputWindow.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/ProgressWindow.h"

namespace {

// The clerk at this workstation: Yes to every question (posting into the deposit that holds the
// check already), and a window shown modally (the list of what was not posted) closed at once.
class Clerk : public ui::ScriptedAnswerer {
 public:
  ui::Button Ask(const ui::Question&) override { return ui::Button::Yes; }
  ui::ModalResult ShowModal(ui::Form&) override { return ui::ModalResult::OK; }
};

int Work(const std::string& mode, const std::string& data, const std::string& working) {
  Clerk messages;
  gDataDir = data;
  gDataPath = data + "MWDDF.ADD";
  gUserCode = "CLERK";
  auto module = std::make_unique<TfrmPracticeManagement>();
  module->connMedisoftPM.SetConnectPath(gDataPath);
  frmPracticeManagement = module.get();
  auto inbox = std::make_unique<TfrmPostTransmit>();
  frmPostTransmit = inbox.get();
  auto progress = std::make_unique<TfrmProgress>();
  frmProgress = progress.get();
  auto output = std::make_unique<TfrmOutput>();
  frmOutput = output.get();
  auto viewer = std::make_unique<Tfrm835View>();
  frm835View = viewer.get();
  auto autopost = std::make_unique<Tfrm835Autopost>();
  frm835Autopost = autopost.get();
  auto setup = std::make_unique<Tfrm835Setup>();
  frm835Setup = setup.get();
  setup->FormCreate();
  setup->cbAddDeniedNote->setChecked(true);
  setup->edtDeniedNote->setText("BILLNOTE");
  setup->cbUpdateClaimStatusDenied->setChecked(true);
  setup->cbMarkAllComplete->setChecked(true);
  setup->cbCreateTasks->setChecked(false);
  setup->cbSaveReasonNotes->setChecked(false);

  autopost->connAutopostDir.SetConnectPath(working);
  autopost->conn835APMedisoft.SetConnectPath(gDataPath);
  autopost->cxDateEdit1->setDate(QDate(2024, 2, 20));
  autopost->OpenEob();
  int status = 0;
  if (mode == "post" || mode == "review-post") {
    if (mode == "review-post") autopost->ReviewData();
    autopost->Post835();
    if (autopost->LastModalResult() != ui::ModalResult::Yes) status = 3;
    for (const std::string& p : autopost->PostingProblems) std::fprintf(stderr, "posting_worker: %s\n", p.c_str());
  } else {
    for (const std::string& line : autopost->RemovePostedAmounts())
      std::fprintf(stderr, "posting_worker: not removed: %s\n", line.c_str());
    const std::string kept = autopost->ClearDepositReference();
    if (!kept.empty()) std::fprintf(stderr, "posting_worker: %s\n", kept.c_str());
  }
  autopost->CloseEob();
  frm835Setup = nullptr;
  frm835Autopost = nullptr;
  frm835View = nullptr;
  frmOutput = nullptr;
  frmProgress = nullptr;
  frmPostTransmit = nullptr;
  frmPracticeManagement = nullptr;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if ((argc != 6 && argc != 7) || (mode != "post" && mode != "review-post" && mode != "undo")) {
    std::fprintf(stderr,
                 "usage: posting_worker post|review-post|undo <data folder> <report folder> <code tables folder> "
                 "<working folder> [<commit that kills> | end:<transaction>]\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  ResetPracticeContext();
  gReceiverCode = "RCV01";
  gSubmitterID = "SUB123";
  gReportDir = argv[3];
  gReportRoot = argv[4];
  fixtures::UseEngineOfTheTest();
  const std::string point = argc == 7 ? argv[6] : "";
  if (point.starts_with("end:")) {
    killer::EndSessionAtBegin(std::atoi(point.c_str() + 4));
  } else if (!point.empty()) {
    killer::KillAfterCommit(std::atoi(point.c_str()));
  }
  try {
    const int status = Work(mode, argv[2], argv[5]);
    return status == 0 && killer::SessionEnded() ? 5 : status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "posting_worker: %s\n", e.what());
    return 4;
  }
}
