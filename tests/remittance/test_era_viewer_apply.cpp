// The 835 viewer's commands on one EOB of its catalogue: Apply under the lock of the EOB's row
// (another workstation is a process of its own), Record, the insurance code remembered for the
// payer and the carrier picked in the grid, Refresh and the grid's layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <functional>
#include <sstream>
#include <thread>

#include "PostingFixture.h"
#include "fixtures/ChildProcess.h"
#include "fixtures/Engines.h"
#include "platform/db/RemoteServer.h"
#include "platform/db/SqlTranslate.h"
#include "platform/os/Files.h"
#include "platform/os/Registry.h"
#include "remittance/EraAdjustmentsWindow.h"

namespace eobtest {
namespace {

class ViewerApply : public PostingTest {
 protected:
  ViewerApply() {
    adjustments_ = std::make_unique<Tfrm835Adjs>();
    frm835Adjs = adjustments_.get();
    TakeIn("FIRST.835", Interchange("000000001", {SetSpec{.st02 = "0001", .payer = "ALPHA"},
                                                  SetSpec{.st02 = "0002", .payer = "BRAVO"}}));
  }
  ~ViewerApply() override { frm835Adjs = nullptr; }

  void TakeIn(const std::string& name, const Segments& segments) {
    frm835View->AddFile(work.write(name, Text(segments)), EraFolder(), '*', ':', '~');
  }
  // Apply on the focused EOB; the auto-post window, when it opens, posts (post) or is closed.
  void Apply(std::optional<bool> post) {
    if (post) {
      answers.AnswerModal(ui::ModalResult::Cancel, [post](ui::Form&) {
        if (*post) frm835Autopost->tbPost->trigger();
      });
    }
    frm835View->tbApply->trigger();
  }
  std::string Code(int64_t id) { return Field(id, "MedisoftInsuranceCode"); }
  std::string Field(int64_t id, const std::string& column) {
    for (const auto& row : Catalogue(EraFolder(), {"ID", column}))
      if (row[0] == std::to_string(id)) return row[1];
    return "<no EOB>";
  }
  void RememberPayer(const fixtures::Columns& values) {
    db::Connection conn(TablesFolder());
    InsertRow(conn, "PAYERIDS", values);
  }
  std::string WorkingFolder(int64_t id) { return frm835View->EobWorkingFolder(id); }

  std::unique_ptr<Tfrm835Adjs> adjustments_;
};

// ---- The insurance code ----

TEST_F(ViewerApply, theCarrierRememberedForThePayerIsTakenAndKept) {
  struct Case {
    const char* name;
    fixtures::Columns remembered;
    const char* code;  // the EOB's code after Apply
  };
  const Case cases[] = {
      {"all four equal, the empty ones null", {{"InsuranceCode", "ACME1"}, {"PayerID", "12345"}, {"TRN03", "1512345678"}},
       "ACME1"},
      {"all four equal, the empty ones empty",
       {{"InsuranceCode", "ACME1"}, {"PayerID", "12345"}, {"PayerSecondID", ""}, {"BPR10", ""}, {"TRN03", "1512345678"}},
       "ACME1"},
      {"another TRN03", {{"InsuranceCode", "ACME1"}, {"PayerID", "12345"}, {"TRN03", "9999999999"}}, ""},
      {"a BPR10 the EOB lacks",
       {{"InsuranceCode", "ACME1"}, {"PayerID", "12345"}, {"BPR10", "1"}, {"TRN03", "1512345678"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    os::RemoveDirectoryTree(WorkingFolder(1));
    db::Connection(TablesFolder()).Execute("Delete From PAYERIDS");
    db::Connection(EraFolder()).Execute("Update EOBS Set MedisoftInsuranceCode = ''");
    RememberPayer(c.remembered);
    WhileViewing([&] {
      FocusPayer("ALPHA");
      // Without a code the carrier list stands on its first carrier, which is not the EOB's.
      Apply(std::string(c.code).empty() ? std::nullopt : std::optional<bool>(false));
      EXPECT_EQ(frm835View->grdReports->Text(frm835View->grdReports->FocusedRow(), "MedisoftInsuranceCode"), c.code);
    });
    EXPECT_EQ(Code(1), c.code);
    EXPECT_EQ(Code(2), "");  // the other EOB of the payer is not touched
    if (std::string(c.code).empty()) {
      EXPECT_EQ(answers.Last().text, "Please choose a different Medisoft Insurance Code.");
      EXPECT_FALSE(os::DirectoryExists(WorkingFolder(1)));
    }
  }
}

TEST_F(ViewerApply, aCarrierWithoutADefaultCodeStopsApplyNamingBothCodes) {
  for (const char* column : {"Default Payment Code", "Default Write Off Code", "Default Deductible Code"}) {
    SCOPED_TRACE(column);
    practice.Db().Execute("Update MWINS Set \"Default Payment Code\" = 'INSPAY', \"Default Write Off Code\" = "
                          "'INSWO', \"Default Deductible Code\" = 'DEDUCT'");
    practice.Db().Execute(std::string("Update MWINS Set \"") + column + "\" = '' Where Code = 'BETA1'");
    db::Connection(EraFolder()).Execute("Update EOBS Set MedisoftInsuranceCode = 'BETA1'");
    WhileViewing([&] {
      FocusPayer("ALPHA");
        Apply(std::nullopt);
      EXPECT_TRUE(frm835View->tbApply->isEnabled());
    });
    EXPECT_EQ(answers.Last().text,
              "The Default Payment, Adjustment and or Deductible is not setup the insurance information for insurance "
              "BETA1 Please correct this in Medisoft or choose another insurance carrier before continuing. "
              "INS:BETA1 SEL:BETA1");
    EXPECT_FALSE(os::DirectoryExists(WorkingFolder(1)));
  }
}

TEST_F(ViewerApply, anEobCodeMedisoftDoesNotHaveIsRefused) {
  db::Connection(EraFolder()).Execute("Update EOBS Set MedisoftInsuranceCode = 'GONE1'");
  WhileViewing([&] {
    FocusPayer("ALPHA");
    Apply(std::nullopt);
  });
  // The carrier list stayed on its first carrier, whose code is not the EOB's.
  EXPECT_EQ(answers.Last().text, "Please choose a different Medisoft Insurance Code.");
}

// ---- Apply ----

TEST_F(ViewerApply, applyReadsTheEobOnceAndMarksItAppliedWhenThePostingRunCompletes) {
  db::Connection(EraFolder()).Execute("Update EOBS Set MedisoftInsuranceCode = 'ACME1'");
  db::Connection(TablesFolder()).Execute("Delete From InsuranceCodes");
  frm835Setup->cbDefDate->setChecked(true);
  WhileViewing([&] {
    FocusPayer("ALPHA");
    answers.AnswerModal(ui::ModalResult::Cancel, [](ui::Form&) {
      // The auto-post window is on the EOB's working folder, its claims read, the date the EOB's.
      EXPECT_EQ(frm835Autopost->connAutopostDir.ConnectPath, frm835View->EobWorkingFolder(1));
      EXPECT_EQ(frm835Autopost->tblERA2100.RecordCount(), 1);
      EXPECT_EQ(frm835Autopost->cxDateEdit1->date(), QDate(2024, 1, 15));
      EXPECT_FALSE(frm835View->tbApply->isEnabled());
      // The clerk closes the window without posting.
    });
    frm835View->tbApply->trigger();
    EXPECT_TRUE(frm835View->tbApply->isEnabled());
  });
  EXPECT_EQ(Field(1, "Applied"), "False");
  // The carrier got its posting policy row.
  EXPECT_EQ(Catalogue(TablesFolder(), {"InsuranceCode", "WhenAdjustmentCausesCredit", "ApplyReversals"},
                      "InsuranceCodes", "InsuranceCode"),
            (Grid{{"ACME1", "Do Not Apply", "False"}}));

  // The next Apply opens the same working tables, even without the file: what was done to them stays.
  db::Connection(WorkingFolder(1)).Execute("Update ERA1000 Set PayerName = 'KEPT BY THE CLERK'");
  ASSERT_TRUE(os::DeleteFile(EraFolder() + "FIRST.835"));
  frm835Setup->cbDefDate->setChecked(false);
  WhileViewing([&] {
    FocusPayer("ALPHA");
    answers.AnswerModal(ui::ModalResult::Cancel, [](ui::Form&) {
      EXPECT_EQ(frm835Autopost->cxDateEdit1->date(), QDate(2024, 3, 1));  // today
      frm835Autopost->tbPost->setEnabled(true);
      frm835Autopost->tbPost->trigger();
    });
    frm835View->tbApply->trigger();
  });
  EXPECT_EQ(Catalogue(WorkingFolder(1), {"PayerName"}, "ERA1000", "rowid"), (Grid{{"KEPT BY THE CLERK"}}));
  // The posting run got past its carrier test: the EOB is applied.
  EXPECT_EQ(frm835Autopost->LastModalResult(), ui::ModalResult::Yes);
  EXPECT_EQ(Field(1, "Applied"), "True");
  EXPECT_EQ(Field(2, "Applied"), "False");
}

TEST_F(ViewerApply, withTheChartPrefixTheFolderIsNamedByItAndTheEobIsNeverMarkedApplied) {
  db::Connection(EraFolder()).Execute("Update EOBS Set MedisoftInsuranceCode = 'ACME1'");
  frm835Setup->cbUsePrefix->setChecked(true);
  frm835Setup->edtPrefix->setText("PC");
  WhileViewing([&] {
    FocusPayer("ALPHA");
    answers.AnswerModal(ui::ModalResult::Cancel, [](ui::Form&) { frm835Autopost->SetModalResult(ui::ModalResult::Yes); });
    frm835View->tbApply->trigger();
  });
  EXPECT_TRUE(os::DirectoryExists(EraFolder() + "1-PC"));
  EXPECT_FALSE(os::DirectoryExists(EraFolder() + "1"));
  EXPECT_EQ(Field(1, "Applied"), "False");

  // Without it, the same result marks the EOB.
  frm835Setup->cbUsePrefix->setChecked(false);
  WhileViewing([&] {
    FocusPayer("ALPHA");
    answers.AnswerModal(ui::ModalResult::Cancel, [](ui::Form&) { frm835Autopost->SetModalResult(ui::ModalResult::Yes); });
    frm835View->tbApply->trigger();
  });
  EXPECT_EQ(Field(1, "Applied"), "True");
}

TEST_F(ViewerApply, aReadingThatFailsLeavesNoFolderAndIsDoneAgainNextTime) {
  db::Connection(EraFolder()).Execute("Update EOBS Set MedisoftInsuranceCode = 'ACME1'");
  const std::string good = fixtures::ReadAll(EraFolder() + "FIRST.835");
  std::string broken = good;
  broken.replace(broken.find("CLP*PC0001*1*150"), 16, "CLP*PC0001*1*ABC");
  os::WriteFileAtomic(EraFolder() + "FIRST.835", broken);
  WhileViewing([&] {
    FocusPayer("ALPHA");
    frm835View->tbApply->trigger();
    EXPECT_TRUE(frm835View->tbApply->isEnabled());
  });
  EXPECT_NE(answers.Last().text.find("Nothing of this EOB was kept."), std::string::npos) << answers.Last().text;
  EXPECT_FALSE(os::DirectoryExists(WorkingFolder(1)));

  os::WriteFileAtomic(EraFolder() + "FIRST.835", good);
  WhileViewing([&] {
    FocusPayer("ALPHA");
    answers.AnswerModal(ui::ModalResult::Cancel);
    frm835View->tbApply->trigger();
  });
  EXPECT_EQ(Count(WorkingFolder(1), "ERA2100"), 1);
}

// ---- Apply's lock: another workstation is another process ----

// Apply's lock runs with the practice's tables in the files and on the database server.
class ViewerApplyLock : public fixtures::EngineChosen, public ViewerApply {
 protected:
  ViewerApplyLock() { db::Connection(EraFolder()).Execute("Update EOBS Set MedisoftInsuranceCode = 'ACME1'"); }
  // Apply of the payer's EOB: locked (the message, nothing read) or through (the window opens).
  void ApplyExpecting(const std::string& payer, bool locked) {
    FocusPayer(payer);
    if (!locked) answers.AnswerModal(ui::ModalResult::Cancel);
    frm835View->tbApply->trigger();
    EXPECT_TRUE(frm835View->tbApply->isEnabled());
    if (locked) {
      EXPECT_EQ(answers.Last().text, "This EOB appears to be locked by another user.");
    }
  }
};

ON_BOTH_ENGINES(ViewerApplyLock);

TEST_P(ViewerApplyLock, anEobAnotherWorkstationAppliesIsRefusedUntilItEndsOrIsKilled) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "ended");
    auto peer = Hold(1);
    WhileViewing([&] {
      ApplyExpecting("ALPHA", true);
      ApplyExpecting("ALPHA", true);  // the button works again, and refuses again
      ApplyExpecting("BRAVO", false);  // another EOB goes through
      if (killed) {
        peer.reset();  // the process is killed: its lock goes with it
        // The server ends the killed workstation's session a moment after the process: until
        // then its lock stands, as a live workstation's would.
        if (const auto place = db::remote::ServerPlaceOf(EraFolder())) {
          db::remote::Session server(place->connectionString);
          for (int wait = 0; wait < 250; ++wait) {
            const auto held = server.Exec("SELECT count(*) FROM " + db::QuoteName(place->schema) +
                                          ".qv_record_locks l WHERE EXISTS (SELECT 1 FROM pg_stat_activity a WHERE "
                                          "a.pid = l.pid AND a.backend_start = l.started)");
            if (*held.rows[0][0] == "0") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }
      } else {
        peer->CloseInput();
        peer->Wait();
      }
      ApplyExpecting("ALPHA", false);
    });
    EXPECT_TRUE(os::DirectoryExists(WorkingFolder(1)));
    EXPECT_EQ(Field(1, "Applied"), "False");
  }
}

TEST_P(ViewerApplyLock, applyHoldsTheRowWhileItRunsAndReleasesItOnEveryPath) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool opens;  // the auto-post window opens
  };
  const Case cases[] = {
      {"the window opens and closes", [] {}, true},
      {"a carrier without its codes", [&] { practice.Db().Execute("Update MWINS Set \"Default Deductible Code\" = ''"); },
       false},
      {"a database error inside Apply", [&] { db::Connection(TablesFolder()).DropTable("InsuranceCodes"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    WhileViewing([&] {
      FocusPayer("ALPHA");
      if (c.opens) {
        answers.AnswerModal(ui::ModalResult::Cancel, [this](ui::Form&) {
          // While Apply runs another workstation cannot take the row.
          fixtures::ChildProcess peer({DB_LOCK_PEER, db::Connection(EraFolder()).DatabaseFile(), "hold", "EOBS", "ID",
                                       "1"});
          const std::string line = peer.ReadLine();
          EXPECT_EQ(line.rfind("ERROR", 0), 0u) << line;
        });
      }
      frm835View->tbApply->trigger();
      EXPECT_TRUE(frm835View->tbApply->isEnabled());
      EXPECT_FALSE(frm835View->tblReports.HoldsRecord());
    });
    // Nothing is left locked: another workstation takes the row at once.
    Hold(1);
  }
}

// ---- Record ----

TEST_F(ViewerApply, recordNeedsACodeAndMarksTheEobRecordedWhateverItFound) {
  WhileViewing([&] {
    FocusPayer("ALPHA");
    frm835View->tbRecord->trigger();
    EXPECT_EQ(answers.Last().text, "Select a Medisoft Insurance Code before proceeding.");
    EXPECT_TRUE(frm835View->tbRecord->isEnabled());
  });
  EXPECT_EQ(Field(1, "Recorded"), "False");
  EXPECT_FALSE(os::DirectoryExists(WorkingFolder(1)));

  // The payer is remembered: Record takes its code. No claim of the EOB is in the practice.
  RememberPayer({{"InsuranceCode", "ACME1"}, {"PayerID", "12345"}, {"TRN03", "1512345678"}});
  WhileViewing([&] {
    FocusPayer("ALPHA");
    frm835View->tbRecord->trigger();
    EXPECT_TRUE(frm835View->tbRecord->isEnabled());
  });
  EXPECT_EQ(Field(1, "Recorded"), "True");
  EXPECT_EQ(Code(1), "ACME1");
  EXPECT_EQ(Field(2, "Recorded"), "False");
  EXPECT_EQ(Count(WorkingFolder(1), "ERA2100"), 1);
  EXPECT_EQ(Rows("Select Count(*) From MWERC"), Table{"0"});
  EXPECT_FALSE(frm835Autopost->connAutopostDir.IsConnected());
}

// ---- The EOB a command began on ----

// BRAVO has no carrier; the one remembered for its payer is saved into its row during the command,
// and the clerk's filter (EOBs without a carrier) then hides that row: the grid focuses ALPHA.
class ViewerCommandEob : public ViewerApply {
 protected:
  ViewerCommandEob() {
    RememberPayer({{"InsuranceCode", "ACME1"}, {"PayerID", "12345"}, {"TRN03", "1512345678"}});
  }
  void StartOnBravo() {
    ui::LayoutGrid& grid = *frm835View->grdReports;
    grid.SetFilter({{{"MedisoftInsuranceCode", ui::FilterOp::Equal, ""}}, ""});
    ASSERT_EQ(grid.RowCount(), 2);
    FocusPayer("BRAVO");
  }
  // What the command did to each EOB: its carrier, its marks and whether it has working tables.
  Grid Eobs() {
    Grid eobs;
    for (const int64_t id : {1, 2}) {
      eobs.push_back({Code(id), Field(id, "Applied"), Field(id, "Recorded"),
                      os::DirectoryExists(WorkingFolder(id)) ? "read" : "not read"});
    }
    return eobs;
  }
};

TEST_F(ViewerCommandEob, applyPostsAndMarksTheEobItBeganOnUnderItsLockWhenItsRowIsFilteredAway) {
  WhileViewing([&] {
    StartOnBravo();
    answers.AnswerModal(ui::ModalResult::Cancel, [this](ui::Form&) {
      // The auto-post window is on BRAVO's working tables, and BRAVO's row is the one held.
      EXPECT_EQ(frm835Autopost->connAutopostDir.ConnectPath, frm835View->EobWorkingFolder(2));
      EXPECT_EQ(db::RTrim(frm835Autopost->tblERA1000.FieldByName("PayerName").AsString()), "BRAVO");
      for (const auto& [id, taken] : {std::pair{1, true}, std::pair{2, false}}) {
        fixtures::ChildProcess peer({DB_LOCK_PEER, db::Connection(EraFolder()).DatabaseFile(), "hold", "EOBS",
                                     "ID", std::to_string(id)});
        const std::string line = peer.ReadLine();
        EXPECT_EQ(line == "HOLDING", taken) << "EOB " << id << ": " << line;
      }
      frm835Autopost->tbPost->setEnabled(true);
      frm835Autopost->tbPost->trigger();
    });
    frm835View->tbApply->trigger();
    EXPECT_TRUE(frm835View->tbApply->isEnabled());
    EXPECT_FALSE(frm835View->tblReports.HoldsRecord());
  });
  EXPECT_EQ(Eobs(), (Grid{{"", "False", "False", "not read"}, {"ACME1", "True", "False", "read"}}));
  Hold(2);  // released at the end
}

TEST_F(ViewerCommandEob, recordRecordsTheEobItBeganOnWhenItsRowIsFilteredAway) {
  WhileViewing([&] {
    StartOnBravo();
    frm835View->tbRecord->trigger();
    EXPECT_TRUE(frm835View->tbRecord->isEnabled());
  });
  EXPECT_EQ(Eobs(), (Grid{{"", "False", "False", "not read"}, {"ACME1", "False", "True", "read"}}));
}

TEST_F(ViewerCommandEob, afterTheCommandTheCatalogueStandsOnTheRowTheGridFocuses) {
  WhileViewing([&] {
    StartOnBravo();
    frm835View->tbRecord->trigger();
    ui::LayoutGrid& grid = *frm835View->grdReports;
    ASSERT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.Text(grid.FocusedRow(), "PayerName"), "ALPHA");
    EXPECT_EQ(frm835View->tblReports.FieldByName("PayerName").AsString(), "ALPHA");
  });
}

// ---- The carrier picked in the grid ----

TEST_F(ViewerApply, pickingACarrierRewritesTheWorkingTablesAndRemembersThePayer) {
  db::Connection(EraFolder()).Execute("Update EOBS Set MedisoftInsuranceCode = 'ACME1' Where ID = 1");
  db::Connection(TablesFolder()).Execute("Delete From InsuranceCodes Where InsuranceCode = 'BETA1'");
  WhileViewing([&] {
    FocusPayer("ALPHA");
    answers.AnswerModal(ui::ModalResult::Cancel);
    frm835View->tbApply->trigger();  // the EOB is read under ACME1
  });
  ASSERT_TRUE(os::DirectoryExists(WorkingFolder(1)));
  for (const char* code : {"BETA1", "GAMA1"}) {
    SCOPED_TRACE(code);
    WhileViewing([&] {
      FocusPayer("ALPHA");
      ui::LayoutGrid& grid = *frm835View->grdReports;
      ASSERT_TRUE(grid.SetCellValue(grid.FocusedRow(), "MedisoftInsuranceCode", code));
      EXPECT_TRUE(grid.PostEdit());
    });
    EXPECT_EQ(Code(1), code);
    for (const char* table : {"ERA1000", "ADJCODES", "CAS2100", "CAS2110", "REMCODES"}) {
      for (const auto& row : Catalogue(WorkingFolder(1), {"InsuranceCode"}, table, "rowid"))
        EXPECT_EQ(row[0], code) << table;
    }
    EXPECT_GT(Count(WorkingFolder(1), "CAS2110"), 0);
    // One row for the payer, whose code follows the pick.
    EXPECT_EQ(Catalogue(TablesFolder(), {"InsuranceCode", "PayerID", "PayerSecondID", "BPR10", "TRN03"}, "PAYERIDS",
                        "rowid"),
              (Grid{{code, "12345", "", "", "1512345678"}}));
    EXPECT_EQ(Count(TablesFolder(), "InsuranceCodes") > 0, true);
  }
  EXPECT_EQ(Catalogue(TablesFolder(), {"InsuranceCode"}, "InsuranceCodes", "InsuranceCode"),
            (Grid{{"ACME1"}, {"BETA1"}, {"GAMA1"}}));
  // The other EOB of the payer gets the remembered carrier on its Apply.
  WhileViewing([&] {
    FocusPayer("BRAVO");
    answers.AnswerModal(ui::ModalResult::Cancel);
    frm835View->tbApply->trigger();
  });
  EXPECT_EQ(Code(2), "GAMA1");
}

TEST_F(ViewerApply, aPickThatCannotRewriteTheWorkingTablesChangesNothing) {
  db::Connection(EraFolder()).Execute("Update EOBS Set MedisoftInsuranceCode = 'ACME1' Where ID = 1");
  WhileViewing([&] {
    FocusPayer("ALPHA");
    answers.AnswerModal(ui::ModalResult::Cancel);
    frm835View->tbApply->trigger();
  });
  // The last of the five tables cannot be written.
  db::Connection(WorkingFolder(1)).DropTable("REMCODES");
  WhileViewing([&] {
    FocusPayer("ALPHA");
    ui::LayoutGrid& grid = *frm835View->grdReports;
    EXPECT_FALSE(grid.SetCellValue(grid.FocusedRow(), "MedisoftInsuranceCode", "BETA1"));
    EXPECT_TRUE(grid.PostEdit());
    EXPECT_EQ(grid.Text(grid.FocusedRow(), "MedisoftInsuranceCode"), "ACME1");
  });
  EXPECT_NE(answers.Last().text.find("REMCODES"), std::string::npos) << answers.Last().text;
  EXPECT_EQ(Code(1), "ACME1");
  EXPECT_EQ(Catalogue(WorkingFolder(1), {"InsuranceCode"}, "ERA1000", "rowid"), (Grid{{"ACME1"}}));
  EXPECT_EQ(Count(TablesFolder(), "PAYERIDS"), 0);
}

TEST_F(ViewerApply, aPickOnAnEobNeverReadWritesNoFolderAndTheCellShowsTheCarriersName) {
  WhileViewing([&] {
    FocusPayer("ALPHA");
    ui::LayoutGrid& grid = *frm835View->grdReports;
    ASSERT_TRUE(grid.SetCellValue(grid.FocusedRow(), "MedisoftInsuranceCode", "BETA1"));
    ASSERT_TRUE(grid.PostEdit());
    const int column = 6;  // MedisoftInsuranceCode in the design order
    const QModelIndex cell = grid.View()->model()->index(grid.ViewRowOf(grid.FocusedRow()), column);
    EXPECT_EQ(grid.View()->model()->headerData(column, Qt::Horizontal).toString().toStdString(),
              "MedisoftInsuranceCode");
    EXPECT_EQ(cell.data(Qt::DisplayRole).toString().toStdString(), "BETA HEALTH");
    EXPECT_EQ(cell.data(Qt::EditRole).toString().toStdString(), "BETA1");
    // A code Medisoft does not offer is not taken.
    EXPECT_FALSE(grid.SetCellValue(grid.FocusedRow(), "MedisoftInsuranceCode", "NOPE1"));
  });
  EXPECT_EQ(Code(1), "BETA1");
  EXPECT_FALSE(os::DirectoryExists(WorkingFolder(1)));
  EXPECT_EQ(Count(TablesFolder(), "PAYERIDS"), 1);
}

// The carrier the clerk has just picked in the cell's list, the list still open, is the EOB's
// carrier for the command the clerk starts next: Apply takes it, and the catalogue keeps it.
TEST_F(ViewerApply, aCarrierPickedInTheOpenListIsTheOneTheNextCommandTakes) {
  struct Case {
    const char* how;
    std::function<void()> start;
  };
  const Case cases[] = {
      {"Apply clicked on the tool bar",
       [] {
         QWidget* button = frm835View->ToolBar1->widgetForAction(frm835View->tbApply);
         for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
           QMouseEvent e(type, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                         type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
           QApplication::sendEvent(button, &e);
         }
       }},
      {"Apply run as a command", [] { frm835View->tbApply->trigger(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    os::RemoveDirectoryTree(WorkingFolder(1));
    db::Connection(EraFolder()).Execute("Update EOBS Set MedisoftInsuranceCode = ''");
    WhileViewing([&] {
      FocusPayer("ALPHA");
      ui::LayoutGrid& grid = *frm835View->grdReports;
      const QModelIndex cell = grid.View()->model()->index(grid.ViewRowOf(grid.FocusedRow()), 6);
      grid.View()->setCurrentIndex(cell);
      grid.View()->edit(cell);
      auto* box = qobject_cast<QComboBox*>(grid.View()->indexWidget(cell));
      ASSERT_NE(box, nullptr);
      const int acme = box->findData(QStringLiteral("ACME1"));
      ASSERT_GE(acme, 0);
      box->setCurrentIndex(acme);
      answers.AnswerModal(ui::ModalResult::Cancel);  // the auto-post window, opened on the EOB
      c.start();
      EXPECT_EQ(grid.View()->indexWidget(cell), nullptr);  // the cell was left
      EXPECT_EQ(grid.Text(grid.FocusedRow(), "MedisoftInsuranceCode"), "ACME1");
    });
    EXPECT_EQ(Code(1), "ACME1");
    EXPECT_TRUE(os::DirectoryExists(WorkingFolder(1)));  // Apply went on to read the EOB
    for (const std::string& text : answers.Texts())
      EXPECT_NE(text, "Please choose a different Medisoft Insurance Code.");
  }
}

// ---- The window ----

TEST_F(ViewerApply, theCarrierListShowsEachCarriersCodeNameAndAddress) {
  practice.Db().Execute("Update MWINS Set \"Street 2\" = 'Suite 4' Where Code = 'BETA1'");
  WhileViewing([&] {
    FocusPayer("ALPHA");
    ui::LayoutGrid& grid = *frm835View->grdReports;
    const QModelIndex cell = grid.View()->model()->index(grid.ViewRowOf(grid.FocusedRow()), 6);
    QAbstractItemDelegate* delegate = grid.View()->itemDelegate();
    std::unique_ptr<QWidget> editor(
        delegate->createEditor(grid.View()->viewport(), QStyleOptionViewItem(), cell));
    auto* box = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(box, nullptr);
    QAbstractItemModel* list = box->model();
    std::vector<std::string> captions;
    for (int c = 0; c < list->columnCount(); ++c)
      captions.push_back(list->headerData(c, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"Code", "Name", "Street 1", "Street 2", "City", "State",
                                                  "Zip Code"}));
    // Every carrier of the practice, in code order, with what the practice holds for it.
    Grid shown;
    for (int r = 0; r < list->rowCount(); ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < list->columnCount(); ++c)
        row.push_back(list->index(r, c).data().toString().toStdString());
      shown.push_back(row);
    }
    Grid stored;
    for (const std::string& row : Rows("Select Code, Name, \"Street 1\", \"Street 2\", City, State, \"Zip "
                                       "Code\" From MWINS Order By Code")) {
      std::vector<std::string> values;
      std::stringstream in(row);
      for (std::string value; std::getline(in, value, '|');)
        values.push_back(value == "<null>" ? "" : db::RTrim(value));
      while (values.size() < 7) values.push_back("");
      stored.push_back(values);
    }
    EXPECT_EQ(shown, stored);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_NE(shown[0][2], "") << "the carriers have addresses";
  });
}

TEST_F(ViewerApply, theGridShowsAmountsWithTheirCentsAndEveryCaptionWhole) {
  db::Connection(EraFolder()).Execute("Update EOBS Set PaymentAmount = 241.6 Where ID = 2");
  WhileViewing([&] {
    ui::LayoutGrid& grid = *frm835View->grdReports;
    FocusPayer("ALPHA");
    EXPECT_EQ(grid.Text(grid.FocusedRow(), "PaymentAmount"), "100.00");
    FocusPayer("BRAVO");
    EXPECT_EQ(grid.Text(grid.FocusedRow(), "PaymentAmount"), "241.60");
    QHeaderView* header = grid.View()->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
      const QString caption = grid.View()->model()->headerData(column, Qt::Horizontal).toString();
      EXPECT_GT(header->sectionSize(column), header->fontMetrics().horizontalAdvance(caption))
          << caption.toStdString();
    }
  });
}

TEST_F(ViewerApply, disableButtsSetsEveryMenuAndButton) {
  WhileViewing([&] {
    Tfrm835View& v = *frm835View;
    for (const bool stat : {false, true}) {
      v.DisableButts(stat);
      for (QMenu* menu : {v.View1, v.Tools1, v.Print1}) EXPECT_EQ(menu->isEnabled(), stat);
      for (QAction* button : {v.tbApply, v.tbRecord, v.tbSetup, v.tbSearch, v.tbClose})
        EXPECT_EQ(button->isEnabled(), stat) << button->toolTip().toStdString();
    }
  });
}

TEST_F(ViewerApply, refreshReadsTheCatalogueAgainKeepingTheFocusedEob) {
  WhileViewing([&] {
    FocusPayer("ALPHA");
    // Another workstation takes a file in meanwhile.
    TakeIn("SECOND.835", Interchange("000000002", {SetSpec{.st02 = "0001", .date = "20231201", .payer = "AAA"}}));
    frm835View->Refresh1->trigger();
    ui::LayoutGrid& grid = *frm835View->grdReports;
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Text(grid.FocusedRow(), "PayerName"), "ALPHA");
    EXPECT_EQ(frm835View->tblReports.FieldByName("PayerName").AsString(), "ALPHA");
  });
}

TEST_F(ViewerApply, theGridLayoutIsKeptBetweenShowings) {
  WhileViewing([&] { frm835View->grdReports->SetColumnVisible("BPR11", false); });
  const std::string stored = os::Registry().ReadString(Tfrm835View::kLayoutKey, Tfrm835View::kLayoutValue);
  EXPECT_NE(stored.find("BPR11"), std::string::npos);
  WhileViewing([&] { EXPECT_EQ(frm835View->grdReports->LayoutText(), stored); });
}

TEST_F(ViewerApply, closingWithAPendingEditAsksWhetherToSaveIt) {
  for (const bool save : {true, false}) {
    answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form&) {
      FocusPayer("ALPHA");
      ui::LayoutGrid& grid = *frm835View->grdReports;
      // Saved: ticked; discarded: unticked again.
      ASSERT_TRUE(grid.SetCellValue(grid.FocusedRow(), "Printed", save ? "True" : "False"));
    });
    answers.Answer(save ? ui::Button::Yes : ui::Button::No);
    frm835View->ViewReports(EraFolder(), "", false);
    EXPECT_EQ(answers.Last().text, "Changes have not been saved. Do you want to save now?");
    EXPECT_EQ(Field(1, "Printed"), "True");
  }
}

}  // namespace
}  // namespace eobtest
