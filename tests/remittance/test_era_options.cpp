// The ERA options window: the options kept in the receiver options file, the rules between its
// check boxes, the chart prefix offered to some accounts, the carriers' posting set-up edited
// in its grids, and the remittance companion program.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTabWidget>
#include <chrono>
#include <thread>

#include "ViewerFixture.h"
#include "fixtures/HttpTestServer.h"
#include "fixtures/ScopedEnv.h"
#include "platform/os/CommandLine.h"
#include "platform/os/IniFile.h"
#include "platform/os/Registry.h"
#include "shell/SetupWindow.h"
#include "shell/UpdateSettings.h"

using eobtest::Grid;
using fixtures::ReadAll;

namespace {

// The section of the receiver options file that belongs to this window. Tests seed values under it
// and read them back after a save, so it has to stay the same string as the one the window uses.
const char* const kSection = "frm835Setup";

// The tag-100 check boxes, in the order of the window.
const std::vector<std::string> kOptionBoxes = {
    "cbDefDate",         "cbPrinterPrompt",   "cbRecordAdj",     "cbRecordAdjIUO",
    "cbUpdateClaimStatusDenied", "cbAddDeniedNote", "cbUsePrefix", "cbShowAdjustments",
    "cbMarkAllComplete", "cbApplyMMAdjPay",   "cbApplyPaymentWithLevelAdjs", "cbHideArchive",
    "cbProcCode1",       "cbCreateTasks"};

}  // namespace

// Base fixture for the options window. It leaves CreateWindows() to the test, because creating the
// windows loads the options: a test that seeds the options file or sets gSubmitterID for that
// first load has to do so beforehand. Box() and Open() work on frm835Setup and so come after it.
class EraOptionsTest : public eobtest::ViewerTest {
 protected:
  std::string OptionsFile() const { return gDataDir + gReceiverCode + ".ini"; }
  // Built anew at each call, so a check made after a save does not rest on an object that was set
  // up before the window wrote the file.
  os::IniFile Ini() const { return os::IniFile(OptionsFile()); }

  // Looks the box up by its Qt object name. The save test expects the same strings as keys in the
  // options file, so renaming a control touches both the lookup and the stored format.
  QCheckBox* Box(const std::string& name) const {
    auto* box = frm835Setup->findChild<QCheckBox*>(QString::fromStdString(name));
    EXPECT_NE(box, nullptr) << name;
    return box;
  }
  static bool Checked(QCheckBox* box) { return box->isChecked(); }

  // Shows the window modally; whileShown runs as the clerk would act, then the window closes
  // with Cancel's result unless whileShown closed it.
  void Open(const std::function<void(Tfrm835Setup&)>& whileShown = nullptr) {
    // The answer is queued before ShowModal(), which does not return until the window closes.
    // Closing through this queued result is not the same as pressing btnCancel: the options are
    // not reloaded, so a box checked in one Open() is still checked in the next.
    answers.AnswerModal(ui::ModalResult::Cancel, [whileShown](ui::Form& form) {
      if (whileShown) whileShown(static_cast<Tfrm835Setup&>(form));
    });
    frm835Setup->ShowModal();
  }

  // The texts of "Internal Use Only." shown so far.
  int InternalUseMessages() const {
    // Each exact match adds 1. The count runs from the start of the test and is not reset between
    // openings, so callers compare running totals.
    int n = 0;
    for (const std::string& text : answers.Texts()) n += text == kInternalUseOnlyMessage;
    return n;
  }
};

// ---- Options and the receiver options file ----

TEST_F(EraOptionsTest, aFreshPracticeHasEveryOptionOffButReasonNotesAndDepositCodeA) {
  // There is no options file at this point, so the values checked below are the defaults for
  // missing keys.
  CreateWindows();
  EXPECT_EQ(frm835Setup->windowTitle().toStdString(), "835 Remittance Application Setup");
  for (const std::string& name : kOptionBoxes) EXPECT_FALSE(Box(name)->isChecked()) << name;
  EXPECT_TRUE(frm835Setup->cbSaveReasonNotes->isChecked());
  EXPECT_EQ(frm835Setup->cbDefDepositCode->currentText().toStdString(), "A");
  EXPECT_TRUE(frm835Setup->edtDeniedNote->text().isEmpty());
  EXPECT_TRUE(frm835Setup->edtPrefix->text().isEmpty());
  // Nothing is written by loading, and nothing is said about the missing file.
  EXPECT_FALSE(os::FileExists(OptionsFile()));
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(EraOptionsTest, saveWritesTagsHundredAndHundredOneUnderEachControlsName) {
  CreateWindows();
  Open([](Tfrm835Setup& w) {
    w.cbDefDate->setChecked(true);
    w.cbRecordAdj->setChecked(true);
    w.cbHideArchive->setChecked(true);
    w.cbSaveReasonNotes->setChecked(false);
    w.cbAddDeniedNote->setChecked(true);
    w.edtDeniedNote->setText("bn01");  // kept upper case
    w.cbDefDepositCode->setCurrentIndex(28);  // "3"
    w.btnSave->click();
  });
  const os::IniFile ini = Ini();
  std::vector<std::string> keys = kOptionBoxes;
  // The expected key order is that of the window, with each edit field right after its check box.
  // cbAddDeniedNote is item 5, so its note goes in at 6; that moves cbUsePrefix to 7, and its
  // prefix goes in at 8. Swapping the two inserts would put the fields in the wrong places.
  keys.insert(keys.begin() + 6, "edtDeniedNote");
  keys.insert(keys.begin() + 8, "edtPrefix");
  keys.push_back("cbDefDepositCode");
  keys.push_back("cbSaveReasonNotes");
  // Compares the order as well as the names, and an additional key in the section would fail it
  // too.
  EXPECT_EQ(ini.ReadSection(kSection), keys);
  EXPECT_EQ(ini.ReadString(kSection, "cbDefDate", ""), "1");
  EXPECT_EQ(ini.ReadString(kSection, "cbRecordAdj", ""), "1");
  // An unchecked box is stored as "0" rather than left out, so after a save a reader finds a value
  // for it and does not fall back on a default.
  EXPECT_EQ(ini.ReadString(kSection, "cbPrinterPrompt", ""), "0");
  EXPECT_EQ(ini.ReadString(kSection, "cbSaveReasonNotes", ""), "0");
  EXPECT_EQ(ini.ReadString(kSection, "edtDeniedNote", ""), "BN01");
  EXPECT_EQ(ini.ReadString(kSection, "cbDefDepositCode", ""), "28");
  EXPECT_FALSE(frm835Setup->isVisible());
  EXPECT_EQ(frm835Setup->LastModalResult(), ui::ModalResult::OK);

  // Other sections of the receiver options file stay.
  os::IniFile(OptionsFile()).WriteString("frm837", "cbBuildOnly", "1");
  Open([](Tfrm835Setup& w) { w.btnSave->click(); });
  EXPECT_EQ(Ini().ReadString("frm837", "cbBuildOnly", ""), "1");
}

TEST_F(EraOptionsTest, cancelAndTheNextStartLoadWhatWasSaved) {
  // Seeded before CreateWindows(), which stands for the next start of the program: the checks that
  // follow it see these values without a window having been opened.
  os::IniFile ini(OptionsFile());
  ini.WriteString(kSection, "cbShowAdjustments", "1");
  ini.WriteString(kSection, "cbSaveReasonNotes", "0");
  ini.WriteString(kSection, "edtPrefix", "AB");
  ini.WriteString(kSection, "cbDefDepositCode", "35");
  CreateWindows();
  EXPECT_TRUE(frm835Setup->cbShowAdjustments->isChecked());
  EXPECT_FALSE(frm835Setup->cbSaveReasonNotes->isChecked());
  EXPECT_EQ(frm835Setup->edtPrefix->text().toStdString(), "AB");
  EXPECT_EQ(frm835Setup->cbDefDepositCode->currentText().toStdString(), "0");

  // Cancel throws the clerk's changes away; the close box keeps them without writing them.
  Open([](Tfrm835Setup& w) {
    w.cbShowAdjustments->setChecked(false);
    w.cbCreateTasks->setChecked(true);
    w.btnCancel->click();
  });
  // Cancel goes back to the file: cbShowAdjustments returns to its stored "1", and cbCreateTasks,
  // which has no key there, returns to unchecked.
  EXPECT_TRUE(frm835Setup->cbShowAdjustments->isChecked());
  EXPECT_FALSE(frm835Setup->cbCreateTasks->isChecked());
  Open([](Tfrm835Setup& w) {
    w.cbCreateTasks->setChecked(true);
    w.reject();
  });
  // The change lives on in the window object while the file still lacks the key. Pressing Cancel
  // later would lose it, and pressing Save would store it.
  EXPECT_TRUE(frm835Setup->cbCreateTasks->isChecked());
  EXPECT_FALSE(Ini().ValueExists(kSection, "cbCreateTasks"));
}

TEST_F(EraOptionsTest, theDepositCodeIsKeptAsItsItemNumber) {
  CreateWindows();
  QComboBox* codes = frm835Setup->cbDefDepositCode;
  ASSERT_EQ(codes->count(), 36);
  EXPECT_EQ(codes->itemText(0).toStdString(), "A");
  EXPECT_EQ(codes->itemText(25).toStdString(), "Z");
  EXPECT_EQ(codes->itemText(26).toStdString(), "1");
  EXPECT_EQ(codes->itemText(34).toStdString(), "9");
  EXPECT_EQ(codes->itemText(35).toStdString(), "0");

  // The stored value is a position in the list, not the letter or digit shown. Positions 0 to 25
  // are A to Z, 26 to 34 are 1 to 9, and 35 is 0, so a stored "26" shows "1". A value that is no
  // position in the list falls back to the first item, A.
  struct Case {
    const char* stored;
    const char* shown;
  };
  const Case cases[] = {
      {"0", "A"}, {"25", "Z"}, {"26", "1"}, {"35", "0"},
      {"36", "A"},  // past the list
      {"Z", "A"},   // not a number
  };
  for (const Case& c : cases) {
    os::IniFile(OptionsFile()).WriteString(kSection, "cbDefDepositCode", c.stored);
    // Calling the Cancel handler directly is a way to reload the options from the file without
    // showing the window. Other tests here use it the same way after changing the file or the
    // submitter.
    frm835Setup->btnCancelClick();
    EXPECT_EQ(codes->currentText().toStdString(), c.shown) << c.stored;
  }
}

// ---- Rules between the boxes ----

TEST_F(EraOptionsTest, internalUseOnlyFollowsRecordAdjustmentReasonsWhenLoaded) {
  struct Case {
    const char *recordAdj, *iuo;
    bool enabled, checked;
  };
  // "Internal Use Only." is read after its master: its stored state is loaded either way.
  const Case cases[] = {
      {"1", "1", true, true},
      {"1", "0", true, false},
      {"0", "1", false, true},
      {"0", "0", false, false},
  };
  CreateWindows();
  for (const Case& c : cases) {
    os::IniFile ini(OptionsFile());
    ini.WriteString(kSection, "cbRecordAdj", c.recordAdj);
    ini.WriteString(kSection, "cbRecordAdjIUO", c.iuo);
    frm835Setup->btnCancelClick();
    EXPECT_EQ(frm835Setup->cbRecordAdjIUO->isEnabled(), c.enabled) << c.recordAdj << c.iuo;
    EXPECT_EQ(frm835Setup->cbRecordAdjIUO->isChecked(), c.checked) << c.recordAdj << c.iuo;
  }
  // Loading while the window is hidden says nothing.
  EXPECT_EQ(InternalUseMessages(), 0);

  // Unchecking the master unchecks and disables it.
  frm835Setup->cbRecordAdj->setChecked(true);
  frm835Setup->cbRecordAdjIUO->setChecked(true);
  frm835Setup->cbRecordAdj->setChecked(false);
  // This differs from loading: the stored pair "0" and "1" above leaves the box checked though
  // disabled, while unchecking the master in the window clears it.
  EXPECT_FALSE(frm835Setup->cbRecordAdjIUO->isChecked());
  EXPECT_FALSE(frm835Setup->cbRecordAdjIUO->isEnabled());
}

TEST_F(EraOptionsTest, internalUseOnlyIsExplainedAtEveryOpeningWhileChecked) {
  CreateWindows();
  Open();
  EXPECT_EQ(InternalUseMessages(), 0);

  // Checked by the clerk while the window shows: said at once.
  Open([](Tfrm835Setup& w) {
    w.cbRecordAdj->setChecked(true);
    w.cbRecordAdjIUO->setChecked(true);
  });
  EXPECT_EQ(InternalUseMessages(), 1);
  // And again at each opening, while it stays checked.
  Open();
  Open();
  // One message from the clerk's click plus one from each of the two openings since. The box
  // stayed checked between them because Open() closes the window without a reload.
  EXPECT_EQ(InternalUseMessages(), 3);
  Open([](Tfrm835Setup& w) { w.cbRecordAdjIUO->setChecked(false); });
  EXPECT_EQ(InternalUseMessages(), 4);  // that opening still found it checked
  Open();
  EXPECT_EQ(InternalUseMessages(), 4);
}

TEST_F(EraOptionsTest, usePrefixEnablesThePrefix) {
  // Set before the windows are created, since the prefix is offered by submitter. For an account
  // outside the list the field would stay disabled even with the box checked.
  gSubmitterID = "QV4R7T";
  CreateWindows();
  EXPECT_FALSE(frm835Setup->edtPrefix->isEnabled());
  frm835Setup->cbUsePrefix->setChecked(true);
  EXPECT_TRUE(frm835Setup->edtPrefix->isEnabled());
  frm835Setup->cbUsePrefix->setChecked(false);
  EXPECT_FALSE(frm835Setup->edtPrefix->isEnabled());
}

TEST_F(EraOptionsTest, theChartPrefixIsOfferedOnlyToTheListedSubmitters) {
  struct Case {
    std::string submitter;
    bool offered;
  };
  // The search runs in one direction: the submitter's ID is looked for within the text of the
  // list, so "8815" is found inside 208815637. An empty ID would be found in any text by such a
  // search, which is why it has its own case with the answer false.
  const Case cases[] = {
      {"QV4R7T", true},           // the account of letters and digits
      {"208815637", true},        // one of nine digits
      {"471126083", true},        // the last of the list
      {"8815", true},             // a piece of a listed ID: the text is searched plainly
      {"SUB123", false},
      {"", false},
      {kBlankSubmitterID, false},
  };
  os::IniFile ini(OptionsFile());
  ini.WriteString(kSection, "cbUsePrefix", "1");
  ini.WriteString(kSection, "edtPrefix", "NW");
  CreateWindows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.submitter);
    EXPECT_EQ(ChartPrefixOffered(c.submitter), c.offered);
    gSubmitterID = c.submitter;
    // Reloads under the new submitter. The file keeps "NW" throughout the loop, so the empty
    // prefix shown to an unlisted account comes from the window and not from the stored value.
    frm835Setup->btnCancelClick();
    Open([&](Tfrm835Setup& w) {
      EXPECT_EQ(w.cbUsePrefix->isEnabled(), c.offered);
      EXPECT_TRUE(w.cbUsePrefix->isChecked());
      EXPECT_EQ(w.edtPrefix->text().toStdString(), c.offered ? "NW" : "");
      EXPECT_EQ(w.edtPrefix->isEnabled(), c.offered);
    });
  }
  // Saving for an account outside the list keeps the box checked with an empty prefix.
  gSubmitterID = "SUB123";
  // Save stores what the window shows, so the empty field replaces the stored "NW". The default
  // "missing" in the last check tells a key with an empty value from a key that is not there.
  Open([](Tfrm835Setup& w) { w.btnSave->click(); });
  EXPECT_EQ(Ini().ReadString(kSection, "cbUsePrefix", ""), "1");
  EXPECT_EQ(Ini().ReadString(kSection, "edtPrefix", "missing"), "");
}

TEST_F(EraOptionsTest, showingOpensTheOptionsPageFirst) {
  CreateWindows();
  // Leaves the window on another page first; without this the next opening would show the options
  // page even if nothing selected it.
  Open([](Tfrm835Setup& w) { w.PageControl1->setCurrentWidget(w.tsAdjustments); });
  Open([](Tfrm835Setup& w) { EXPECT_EQ(w.PageControl1->currentWidget(), w.tsOptions); });
}

// ---- The posting set-up grids ----

class EraOptionsGridTest : public EraOptionsTest {
 protected:
  // Sets up two carriers, five mappings and seven procedure codes. The rows go in after the
  // windows exist, which works because each opening reads the tables again. The inserts name no
  // columns, so their values depend on the column order of both tables. MCR is inserted before AET
  // so that the order shown by the grid has to come from sorting.
  void SetUp() override {
    CreateWindows();
    db::Connection conn(TablesFolder());
    conn.Execute(
        "Insert Into InsuranceCodes Values ('MCR', 'TB', False, False, 'Do Not Apply', False, False);"
        "Insert Into InsuranceCodes Values ('AET', '', False, True, 'Over Apply', False, False);"
        "Insert Into APADJS Values ('AET', 'PR', '1', 'DED', True, False, False, True, '', False, False);"
        "Insert Into APADJS Values ('AET', 'CO', '45', 'WO', True, False, False, False, '', False, False);"
        "Insert Into APADJS Values ('AET', 'CO', '253', '', False, False, False, False, '', False, False);"
        "Insert Into APADJS Values ('AET', 'PR', '3', '', False, False, False, False, '', False, False);"
        "Insert Into APADJS Values ('MCR', 'CO', '45', 'WO', True, False, False, False, '', False, False)");
    practice.AddProcedure({{"Code 1", "WO"}, {"Description", "Contractual write-off"}, {"Type", "T"}});
    practice.AddProcedure({{"Code 1", "DED"}, {"Description", "Deductible"}, {"Type", "P"}});
    practice.AddProcedure({{"Code 1", "WH"}, {"Description", "Withhold"}, {"Type", "U"}});
    practice.AddProcedure({{"Code 1", "OLDWO"}, {"Description", "Old write-off"}, {"Type", "T"}, {"Inactive", true}});
    practice.AddProcedure({{"Code 1", "TKB"}, {"Description", "Takeback"}, {"Type", "V"}});
    practice.AddProcedure({{"Code 1", "99213"}, {"Description", "Office visit"}, {"Type", "A"}});
    practice.AddProcedure({{"Code 1", "INSPAY"}, {"Description", "Insurance payment"}, {"Type", "I"}});
  }

  // Reads the tables themselves, not the grids, so an edit still waiting in a grid does not show
  // up here. Tests rely on that to tell a pending edit from a written one.
  Grid Stored(const std::string& table, const std::vector<std::string>& columns) const {
    return eobtest::Catalogue(TablesFolder(), columns, table, "rowid");
  }
  // One APADJS value of a carrier's group and reason.
  std::string Mapping(const std::string& carrier, const std::string& group, const std::string& reason,
                      const std::string& column) const {
    // The three key columns are requested first, so the wanted value is row[3]. A mapping that
    // does not exist gives "no row", which cannot be confused with the empty code of an unmapped
    // reason.
    for (const auto& row : Stored("APADJS", {"InsuranceCode", "GroupCode", "ReasonCode", column}))
      if (row[0] == carrier && row[1] == group && row[2] == reason) return row[3];
    return "no row";
  }
  std::string Policy(const std::string& carrier, const std::string& column) const {
    for (const auto& row : Stored("InsuranceCodes", {"InsuranceCode", column}))
      if (row[0] == carrier) return row[1];
    return "no row";
  }
  // Collects a field in display order. Row numbers run on across the groups and group titles take
  // none: for AET, rows 0 and 1 are the CO reasons and rows 2 and 3 the PR reasons.
  static std::vector<std::string> Column(const ui::LayoutGrid& grid, const std::string& field) {
    std::vector<std::string> values;
    for (int row = 0; row < grid.RowCount(); ++row) values.push_back(grid.Text(row, field));
    return values;
  }
  // Focuses the carrier's row of the upper grid.
  static void FocusCarrier(Tfrm835Setup& w, const std::string& carrier) {
    // Moving the focus has effects beyond selection: it writes the edits waiting on the carrier
    // being left and fills the lower grid with the mappings of the new one. A row number obtained
    // from ReasonRow() earlier no longer applies afterwards.
    for (int row = 0; row < w.grdInsuranceCodes->RowCount(); ++row)
      if (w.grdInsuranceCodes->Text(row, "InsuranceCode") == carrier) w.grdInsuranceCodes->FocusRow(row);
  }
  // The row of a reason code in the lower grid.
  static int ReasonRow(Tfrm835Setup& w, const std::string& reason) {
    // Searches the mappings of the focused carrier by reason alone, without the group. This is
    // enough because no reason occurs in two groups of one carrier in the fixture's rows; a new
    // row that broke this would make the lookup ambiguous.
    for (int row = 0; row < w.grdAPADJS->RowCount(); ++row)
      if (w.grdAPADJS->Text(row, "ReasonCode") == reason) return row;
    return -1;
  }
};

TEST_F(EraOptionsGridTest, carriersInCodeOrderWithTheirMappingsGroupedAndOrderedByReason) {
  Open([this](Tfrm835Setup& w) {
    EXPECT_EQ(Column(*w.grdInsuranceCodes, "InsuranceCode"), (std::vector<std::string>{"AET", "MCR"}));
    EXPECT_EQ(w.grdInsuranceCodes->FocusedRow(), 0);
    EXPECT_EQ(w.grdAPADJS->GroupTitles(), (std::vector<std::string>{"Group Code: CO (2)", "Group Code: PR (2)"}));
    // Reason codes are text: "253" comes before "45".
    EXPECT_EQ(Column(*w.grdAPADJS, "ReasonCode"), (std::vector<std::string>{"253", "45", "1", "3"}));
    FocusCarrier(w, "MCR");
    EXPECT_EQ(Column(*w.grdAPADJS, "ReasonCode"), (std::vector<std::string>{"45"}));
  });

  // A row the 835 reader adds meanwhile appears at the next opening.
  db::Connection(TablesFolder())
      .Execute("Insert Into APADJS Values ('MCR', 'OA', '23', '', False, False, False, False, '', False, False)");
  Open([](Tfrm835Setup& w) {
    FocusCarrier(w, "MCR");
    EXPECT_EQ(w.grdAPADJS->GroupTitles(), (std::vector<std::string>{"Group Code: CO (1)", "Group Code: OA (1)"}));
  });
}

TEST_F(EraOptionsGridTest, aMappingEditIsWrittenWhenTheFocusLeavesItsRow) {
  Open([this](Tfrm835Setup& w) {
    const int row = ReasonRow(w, "253");
    ASSERT_TRUE(w.grdAPADJS->SetCellValue(row, "AdjustmentCode", "WH"));
    ASSERT_TRUE(w.grdAPADJS->SetCellValue(row, "ChallengeClaim", "True"));
    ASSERT_TRUE(w.grdAPADJS->SetCellValue(row, "StatementNote", "Withheld by contract"));
    EXPECT_EQ(w.grdAPADJS->Text(row, "AdjustmentCode"), "WH");  // shown while it waits
    EXPECT_EQ(Mapping("AET", "CO", "253", "AdjustmentCode"), "");
    // The three values set above wait together in the grid. Moving to another row of the same
    // carrier is what sends them to the table, so the same read that gave an empty code just
    // before now gives "WH".
    w.grdAPADJS->FocusRow(ReasonRow(w, "45"));
    EXPECT_EQ(Mapping("AET", "CO", "253", "AdjustmentCode"), "WH");
    EXPECT_EQ(Mapping("AET", "CO", "253", "ChallengeClaim"), "True");
    EXPECT_EQ(Mapping("AET", "CO", "253", "StatementNote"), "Withheld by contract");

    // Leaving the carrier writes its mapping being edited too.
    ASSERT_TRUE(w.grdAPADJS->SetCellValue(ReasonRow(w, "1"), "ApplySecondary", "True"));
    FocusCarrier(w, "MCR");
    EXPECT_EQ(Mapping("AET", "PR", "1", "ApplySecondary"), "True");
  });
  // The other rows and carriers are untouched.
  EXPECT_EQ(Mapping("AET", "CO", "45", "AdjustmentCode"), "WO");
  EXPECT_EQ(Mapping("MCR", "CO", "45", "ChallengeClaim"), "False");
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(EraOptionsGridTest, everyWayOfClosingWritesThePendingEdits) {
  struct Case {
    const char* how;
    std::function<void(Tfrm835Setup&)> close;
    bool written;
  };
  // Cancel is no exception here: it discards changes to the check boxes, but an edit waiting in a
  // grid is still written. The caller's case does nothing itself and leaves the closing to the
  // result queued by Open().
  const Case cases[] = {
      {"Save", [](Tfrm835Setup& w) { w.btnSave->click(); }, true},
      {"close box", [](Tfrm835Setup& w) { w.reject(); }, true},
      {"closed by its caller", [](Tfrm835Setup&) {}, true},
      {"Cancel", [](Tfrm835Setup& w) { w.btnCancel->click(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Clears both values before each way of closing, so that what the previous case wrote cannot
    // pass for the result of this one.
    db::Connection(TablesFolder())
        .Execute("Update APADJS Set StatementNote = ''; Update InsuranceCodes Set ApplyReversals = False");
    Open([&](Tfrm835Setup& w) {
      // Row 0 is AET, first in code order and focused at opening. One edit waits in each grid, so
      // closing has to write both.
      ASSERT_TRUE(w.grdInsuranceCodes->SetCellValue(0, "ApplyReversals", "True"));
      ASSERT_TRUE(w.grdAPADJS->SetCellValue(ReasonRow(w, "45"), "StatementNote", "Contract"));
      c.close(w);
    });
    EXPECT_FALSE(frm835Setup->isVisible());
    EXPECT_EQ(Policy("AET", "ApplyReversals"), c.written ? "True" : "False");
    EXPECT_EQ(Mapping("AET", "CO", "45", "StatementNote"), c.written ? "Contract" : "");
  }
}

TEST_F(EraOptionsGridTest, carrierPolicyEditsAreWrittenWhenTheFocusLeavesTheCarrier) {
  Open([this](Tfrm835Setup& w) {
    ASSERT_TRUE(w.grdInsuranceCodes->SetCellValue(0, "WhenAdjustmentCausesCredit", "Partially Apply"));
    ASSERT_TRUE(w.grdInsuranceCodes->SetCellValue(0, "Apply1CentCharges", "True"));
    EXPECT_EQ(Policy("AET", "WhenAdjustmentCausesCredit"), "Over Apply");
    // The focus goes from AET in row 0 to MCR in row 1. MCR keeping its False shows that the
    // values went to the row being left and not to the one being entered.
    w.grdInsuranceCodes->FocusRow(1);
    EXPECT_EQ(Policy("AET", "WhenAdjustmentCausesCredit"), "Partially Apply");
    EXPECT_EQ(Policy("AET", "Apply1CentCharges"), "True");
    EXPECT_EQ(Policy("MCR", "Apply1CentCharges"), "False");
  });
}

TEST_F(EraOptionsGridTest, onlyOfferedValuesAndEditableColumnsAreWritten) {
  struct Case {
    const char* grid;
    const char* field;
    const char* value;
  };
  const Case refused[] = {
      {"codes", "AdjustmentCode", "OLDWO"},   // inactive
      {"codes", "AdjustmentCode", "TKB"},     // a takeback code
      {"codes", "AdjustmentCode", "99213"},   // a charge
      {"codes", "AdjustmentCode", "NOSUCH"},
      {"codes", "ReasonCode", "46"},          // read-only
      {"policy", "WhenAdjustmentCausesCredit", "Apply Anyway"},
      {"policy", "InsuranceCode", "BCBS"},    // read-only
      {"policy", "PaymentTakebackCode", "TKB"},
  };
  Open([&](Tfrm835Setup& w) {
    for (const Case& c : refused) {
      ui::LayoutGrid* grid = std::string(c.grid) == "codes" ? w.grdAPADJS : w.grdInsuranceCodes;
      EXPECT_FALSE(grid->SetCellValue(0, c.field, c.value)) << c.field << " " << c.value;
    }
    // A refused value must leave no edit waiting, because closing the window would otherwise write
    // it.
    EXPECT_FALSE(w.grdAPADJS->EditPending());
    EXPECT_FALSE(w.grdInsuranceCodes->EditPending());
    // An empty code unmaps the adjustment.
    EXPECT_TRUE(w.grdAPADJS->SetCellValue(ReasonRow(w, "45"), "AdjustmentCode", ""));
  });
  // The unmapping was still pending when the window closed, and the closing wrote it. The count of
  // five shows that unmapping empties the code and keeps the row.
  EXPECT_EQ(Mapping("AET", "CO", "45", "AdjustmentCode"), "");
  EXPECT_EQ(Stored("APADJS", {"ReasonCode"}).size(), 5u);
  EXPECT_EQ(Policy("AET", "WhenAdjustmentCausesCredit"), "Over Apply");
  EXPECT_TRUE(answers.Saw("\"Apply Anyway\" is not one of the values offered for When Adjustment Causes Credit."));
}

TEST_F(EraOptionsGridTest, theCodeListHoldsTheActiveDeductibleAdjustmentAndWithholdCodes) {
  Open([](Tfrm835Setup&) {});
  db::Query& codes = frm835Autopost->qryAllTypesSetup;
  ASSERT_TRUE(codes.Active());
  std::vector<std::string> listed;
  for (codes.First(); !codes.Eof(); codes.Next())
    listed.push_back(codes.FieldByName("Code 1").AsString() + " " + codes.FieldByName("Type").AsString() + " " +
                     codes.FieldByName("Description").AsString());
  EXPECT_EQ(listed, (std::vector<std::string>{"DED P Deductible", "WH U Withhold", "WO T Contractual write-off"}));
  EXPECT_EQ(frm835Autopost->conn835APMedisoft.ConnectPath, gDataPath);
}

TEST_F(EraOptionsGridTest, anEditThatCannotBeWrittenKeepsTheWindowOpenWithIt) {
  frm835View->connVelkar.BusyTimeoutMs = 50;  // the lock conflict comes at once
  Open([this](Tfrm835Setup& w) {
    ASSERT_TRUE(w.grdAPADJS->SetCellValue(ReasonRow(w, "45"), "StatementNote", "Contract"));
    {
      // Another workstation holds the practice tables folder while the clerk closes.
      db::Connection other(TablesFolder());
      other.BeginTransaction();
      // The null entry stands for the close box, which has no button to click and goes through
      // reject(). Each attempt has to leave the window visible and the edit waiting, so the second
      // one starts from the same state as the first.
      for (QPushButton* close : {static_cast<QPushButton*>(nullptr), w.btnCancel}) {
        close ? close->click() : w.reject();
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.grdAPADJS->EditPending());
      }
      // The lock has to be gone before Save is pressed, or that attempt would fail like the
      // others. The edit is not entered again: Save writes the one the grid has kept.
      other.Rollback();
    }
    w.btnSave->click();
    EXPECT_FALSE(w.isVisible());
  });
  EXPECT_EQ(Mapping("AET", "CO", "45", "StatementNote"), "Contract");
  ASSERT_FALSE(answers.Texts().empty());
  EXPECT_NE(answers.Texts().front().find("The change could not be saved"), std::string::npos);
}

// ---- Pax Fix ----

class EraOptionsPaxFixTest : public EraOptionsTest {
 protected:
  // Points the update settings at the local test server and a temporary work root before creating
  // frmSetup. The members are already built when this body runs, so the server has its port and
  // the folders exist.
  EraOptionsPaxFixTest() {
    gUpdatePort = server.Port();
    gWorkRoot = work.dir();
    os::Registry(registry.file()).WriteString(kUpdateHostKey, kUpdateHostValue, "127.0.0.1");
    frmSetup = new TfrmSetup;
  }
  ~EraOptionsPaxFixTest() override {
    // This body runs before the members are destroyed, so the window goes while the server and
    // folders it was set up with still exist. The port is a global that outlives the fixture and
    // is put back for later tests.
    delete frmSetup;
    frmSetup = nullptr;
    gUpdatePort = kUpdatePortDefault;
  }

  std::string Program() const { return program.file("Dravelink.exe"); }
  size_t Downloads() const {
    size_t n = 0;
    // Counts requests for the program, whether or not they were answered with a file.
    for (const auto& request : server.Requests()) n += request.path == "/downloads/medisoft/Dravelink.exe";
    return n;
  }
  // A companion program that can run here: it adds a line to started.txt at each start.
  void InstallRunnable() {
    // The script appends rather than overwrites, so two starts leave two lines. It needs the
    // execute permission set below to be started at all.
    program.write("Dravelink.exe", "#!/bin/sh\necho started >> \"" + program.file("started.txt") + "\"\n");
    ::chmod(Program().c_str(), 0755);
  }
  // The lines started.txt holds once the count is reached (or after ten seconds).
  std::string StartedLines(int count) const {
    // The program runs in a process of its own and may write its line after the click handler has
    // returned, so the file is polled, 200 times at 50 ms. When time runs out the text read last
    // is returned, and the caller's comparison fails showing what was there.
    std::string text;
    for (int i = 0; i < 200; ++i) {
      text = ReadAll(program.file("started.txt"));
      if (std::count(text.begin(), text.end(), '\n') >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return text;
  }

  fixtures::TempDir program;  // the program folder
  fixtures::TempDir work;     // the work root of the workstation: the download folder lies in it
  fixtures::TempDir site;     // what the update service serves
  ScopedRegistry registry;
  // Members are initialised in the order they are declared, so program has to stay above exe, and
  // site above server. This path makes the temporary folder the program folder, where the
  // companion program is looked for.
  os::ScopedExecutablePath exe{program.file("pavrin")};
  fixtures::HttpTestServer server{site.path().string()};
};

TEST_F(EraOptionsPaxFixTest, theButtonStaysHiddenUntilAskedForAndThenForGood) {
  CreateWindows();
  Open([](Tfrm835Setup& w) {
    EXPECT_FALSE(w.btnPaxFix->isVisible());
    EXPECT_TRUE(w.tsOptions->actions().contains(w.ShowPaxFixButton1));
    // trigger() stands for the clerk using the action, which belongs to the options page and not
    // to the button it reveals.
    w.ShowPaxFixButton1->trigger();
    EXPECT_TRUE(w.btnPaxFix->isVisible());
  });
  Open([](Tfrm835Setup& w) { EXPECT_TRUE(w.btnPaxFix->isVisible()); });
}

TEST_F(EraOptionsPaxFixTest, aProgramInTheProgramFolderIsStartedEveryTimeWithoutADownload) {
  // The service offers a copy as well, so the absence of requests below means that the installed
  // program was preferred, not that there was nothing to fetch.
  site.write("downloads/medisoft/Dravelink.exe", "served");
  InstallRunnable();
  CreateWindows();
  frm835Setup->btnPaxFixClick();
  frm835Setup->btnPaxFixClick();
  EXPECT_EQ(StartedLines(2), "started\nstarted\n");
  EXPECT_EQ(Downloads(), 0u);
  // The download folder under the work root is created even when nothing has to be downloaded.
  EXPECT_TRUE(os::DirectoryExists(work.file("temp")));
  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_EQ(frmSetup->RunFixPax.FileName, Program());
}

TEST_F(EraOptionsPaxFixTest, aMissingProgramIsDownloadedAndAWindowsProgramIsSaidToNeedWindows) {
  // "MZ" is the signature that begins a Windows executable. These bytes cannot be run here, so the
  // download succeeds and the start that follows it fails.
  site.write("downloads/medisoft/Dravelink.exe", "MZ\x90");
  CreateWindows();
  frm835Setup->btnPaxFixClick();
  EXPECT_EQ(Downloads(), 1u);
  EXPECT_EQ(ReadAll(Program()), "MZ\x90");
  EXPECT_EQ(answers.Texts(),
            (std::vector<std::string>{"The remittance companion program " + Program() +
                                      " could not be started on this computer. It is a Windows program: run it on "
                                      "a Windows workstation of the practice."}));
  // Present now: the next press downloads nothing.
  frm835Setup->btnPaxFixClick();
  EXPECT_EQ(Downloads(), 1u);
  // The second press tries to start the program again and gives the message once more, which makes
  // two in total.
  EXPECT_EQ(answers.Texts().size(), 2u);
}

TEST_F(EraOptionsPaxFixTest, aFailedDownloadIsShownAndNothingIsStarted) {
  server.AnswerStatus("/downloads/medisoft/Dravelink.exe", 404);
  CreateWindows();
  frm835Setup->btnPaxFixClick();
  ASSERT_EQ(answers.Texts().size(), 1u);
  // rfind() with position 0 tests the beginning of the text; the reason that follows the colon is
  // left open and printed if the check fails.
  EXPECT_EQ(answers.Texts()[0].rfind("Dravelink.exe could not be downloaded: ", 0), 0u) << answers.Texts()[0];
  // A file left behind by the failed download would count as present at the next press, and the
  // program would not be downloaded again.
  EXPECT_FALSE(os::FileExists(Program()));
  EXPECT_TRUE(frmSetup->RunFixPax.FileName.empty());
}
