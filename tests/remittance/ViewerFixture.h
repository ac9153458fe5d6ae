#pragma once
// The 835 viewer and the windows it reaches, on a practice of their own: the practice data
// folder (its database, its tables folder) and a receiver data folder in temporary folders,
// with the practice context set as start-up leaves it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "EobTestSupport.h"
#include "claims/EmcTables.h"
#include "fixtures/ChildProcess.h"
#include "fixtures/Practice.h"
#include "fixtures/ScopedEnv.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/EraOptionsWindow.h"
#include "remittance/EraViewerWindow.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"

namespace eobtest {

class ViewerTest : public ::testing::Test {
 protected:
  ViewerTest() {
    ResetPracticeContext();
    gDataDir = practice.DataDir();
    gDataPath = practice.DictionaryPath();
    gReceiverCode = "RCV01";
    gReportDir = report.dir();
    gSubmitterID = "SUB123";
    module = std::make_unique<TfrmPracticeManagement>();
    module->connMedisoftPM.SetConnectPath(practice.DictionaryPath());
    frmPracticeManagement = module.get();
    frmPostTransmit = new TfrmPostTransmit;
  }
  ~ViewerTest() override {
    DeleteWindows();
    delete frmPostTransmit;
    frmPostTransmit = nullptr;
    frmPracticeManagement = nullptr;
    ResetPracticeContext();
  }

  // The windows as start-up creates them: the viewer first (its creation makes the tables),
  // then the auto-post window and the ERA options, which load the receiver's options file.
  // Their loading waits for the data folder and the receiver, which start-up has named by
  // then; a test without them creates the window without loading.
  void CreateWindows() {
    frm835View = new Tfrm835View;
    frm835Autopost = new Tfrm835Autopost;
    frm835Setup = new Tfrm835Setup;
    if (!gDataDir.empty() && !gReceiverCode.empty()) frm835Setup->FormCreate();
  }
  void DeleteWindows() {
    delete frm835Setup;
    delete frm835Autopost;
    delete frm835View;
    frm835Setup = nullptr;
    frm835Autopost = nullptr;
    frm835View = nullptr;
  }

  // Runs body while the viewer shows the catalogue, or the archive (the inbox's export folder
  // work/export); every answer body queued is taken by then.
  void WhileViewing(const std::function<void()>& body, bool archive = false) {
    answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form&) {
      body();
      EXPECT_EQ(answers.Pending(), 0u) << "an answer was not asked for";
    });
    frm835View->ViewReports(EraFolder(), work.dir() + "export", archive);
  }
  // Another workstation holding the EOB's catalogue row (as its Apply does) until the peer ends
  // (or is killed with the object).
  std::unique_ptr<fixtures::ChildProcess> Hold(int64_t id) {
    auto peer = std::make_unique<fixtures::ChildProcess>(std::vector<std::string>{
        DB_LOCK_PEER, db::Connection(EraFolder()).DatabaseFile(), "hold", "EOBS", "ID", std::to_string(id)});
    EXPECT_EQ(peer->ReadLine(), "HOLDING");
    return peer;
  }
  // Focuses the viewer's EOB of the payer.
  void FocusPayer(const std::string& payer) {
    ui::LayoutGrid& grid = *frm835View->grdReports;
    for (int row = 0; row < grid.RowCount(); ++row) {
      if (grid.Text(row, "PayerName") == payer) return grid.FocusRow(row);
    }
    FAIL() << "no EOB of " << payer;
  }

  std::string EraFolder() const { return gReportDir + "835/"; }
  std::string TablesFolder() const { return emc::TablesFolder(); }

  // The windows keep their grid layouts in a registry of the test's own, not the user's.
  ScopedRegistry registry;
  fixtures::Practice practice;
  fixtures::TempDir report;
  fixtures::TempDir work;
  std::unique_ptr<TfrmPracticeManagement> module;
  os::FixedClock clock{os::LocalTime{2024, 3, 1, 10, 0, 0}};
  ui::ScriptedAnswerer answers;
};

}  // namespace eobtest
