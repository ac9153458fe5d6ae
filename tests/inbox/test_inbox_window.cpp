// The report inbox window over a real catalogue in a temporary receiver data folder: its views
// and filters, the marks, Delete report, Add report(s), the two searches, in-place edits, the
// settings file and the grid layout, and the file commands (open, open with, copy, decrypt, the
// text editor) in the main and the archive view.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTextCursor>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "IntakeFixture.h"
#include "fixtures/ScopedEnv.h"
#include "inbox/ReportCatalogue.h"
#include "platform/os/IniFile.h"
#include "platform/os/Registry.h"
#include "platform/os/Strings.h"
#include "shell/OutputWindow.h"
#include "shell/RegistryHelpers.h"

namespace {

using namespace intaketest;
using ui::Button;
using Names = std::vector<std::string>;

// A small program standing in for a desktop program: it notes its working folder and its
// arguments, one per line, in log.
std::string RecordingProgram(const fixtures::TempDir& dir, const std::string& name, const std::string& log) {
  const std::string path = dir.file(name);
  // The quoted "$@" keeps an argument with spaces in one piece, one line each. Output is appended,
  // so several runs gather in one log: a run with one argument adds two lines, its folder and the
  // argument.
  os::WriteFileAtomic(path, "#!/bin/sh\npwd >> '" + log + "'\nfor a in \"$@\"; do echo \"$a\" >> '" + log +
                                "'; done\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

// Waits (briefly, processing nothing) for a program started on its own to write its log.
std::string LogOf(const std::string& log, std::size_t lines) {
  // Tries up to 500 times, 10 ms apart, so about five seconds at most, and returns as soon as
  // enough lines are there.
  for (int i = 0; i < 500; ++i) {
    std::string text = os::FileExists(log) ? fixtures::ReadAll(log) : "";
    // Counting line ends rather than text means that a line still being written does not count as
    // complete.
    if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) return text;
    ::usleep(10000);
  }
  // When time runs out, whatever was logged is returned, so the caller's expectation fails and
  // shows it.
  return os::FileExists(log) ? fixtures::ReadAll(log) : "";
}

// Base for the tests of the shown window. They catalogue files first, then do their work inside
// WhileShown, because the grid and the table are filled only while the inbox is open.
class InboxWindow : public IntakeTest {
 protected:
  InboxWindow() {
    output = std::make_unique<TfrmOutput>();
    // Window commands reach the information window through this global, for instance to pass on a
    // chosen font, so it is set before the inbox is used.
    frmOutput = output.get();
    inbox->FormCreate();
    db::Connection prepare(gReportDir);
    // A new catalogue lacks the columns that the opening adds. Upgrading it here lets tests
    // catalogue and read rows before the inbox was ever shown.
    catalogue::Upgrade(prepare);
  }
  // The destructor body runs before the members are destroyed, so the global is cleared while
  // output still exists and never points to a deleted window.
  ~InboxWindow() override { frmOutput = nullptr; }

  // A catalogued file in a folder (the receiver data folder unless told), dated day days after
  // 2026-01-01 (and with a time when the Date column holds one).
  void Catalogue(const std::string& name, const std::string& ext, int type, int day,
                 const std::string& content = "x", bool printed = false, bool processed = false,
                 const std::string& folder = "") {
    // The day offset decides the place in the grid, which sorts by date: day 9 gives 2026-01-10.
    // The name decides the place in the table, which sorts by FileName.
    CatalogueFile(folder.empty() ? gReportDir : folder, name, ext, type, db::Date(2026, 1, 1).AddDays(day), content,
                  printed, processed);
  }

  // Opens the inbox on the main view (or the archive view) and runs body while it shows.
  void WhileShown(const std::function<void()>& body, bool archive = false) {
    // Queued first, because ViewReports does not return until the showing is answered. Body runs
    // inside that answer, and the Cancel result then closes the inbox.
    answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form&) { body(); });
    // The enabled state of ArchiveReports1 goes with the folder passed below. It is set back
    // afterwards, so the next showing can be of the main view.
    inbox->ArchiveReports1->setEnabled(!archive);
    inbox->ViewReports(archive ? gReportDir + "Archive/" : gReportDir, "");
    inbox->ArchiveReports1->setEnabled(true);
  }

  ui::LayoutGrid& Grid() { return *inbox->cxGrid1DBTableView1; }
  // Names in the order of the grid, after its filter. Row numbers count data rows only, not the
  // day headers between them.
  Names Shown() {
    Names names;
    for (int row = 0; row < Grid().RowCount(); ++row) names.push_back(Grid().Text(row, "FileName"));
    return names;
  }
  // A focused row of -1 means that no row has the focus, which gives "".
  std::string Focused() {
    return Grid().FocusedRow() < 0 ? "" : Grid().Text(Grid().FocusedRow(), "FileName");
  }
  // The table's own position, as opposed to the row focused in the grid. The two can differ, so
  // some tests check both.
  std::string TableRow() { return inbox->tblReports.FieldByName("FileName").AsString(); }
  void Focus(const std::string& name) {
    for (int row = 0; row < Grid().RowCount(); ++row)
      if (Grid().Text(row, "FileName") == name) return Grid().FocusRow(row);
    // FAIL leaves only this helper, not the test, which goes on with the focus unchanged.
    FAIL() << name << " is not shown";
  }
  // Read from the stored catalogue rather than the grid, so that it shows what was really saved.
  // An unknown name is reported as a failure and gives an empty row.
  CatalogueRow RowNamed(const std::string& name, const std::string& folder = "") {
    for (const CatalogueRow& r : RowsOf(folder.empty() ? gReportDir : folder))
      if (r.fileName == name) return r;
    ADD_FAILURE() << name << " is not catalogued";
    return {};
  }
  // Qt puts a paragraph separator instead of a newline into selectedText, so this suits selections
  // within one line.
  std::string Selected() { return inbox->reFile->textCursor().selectedText().toStdString(); }

  std::unique_ptr<TfrmOutput> output;
};

// --- Views and filters --------------------------------------------------------------------------

class InboxViews : public InboxWindow {
 protected:
  InboxViews() {
    // Dated so that the grid's date order differs from the catalogue's FileName order.
    Catalogue("A.RSP", "RSP", 10, 9);
    Catalogue("B.997", "997", 10, 3);
    // Has the same type number as the 837 files, yet belongs to the response view while they do
    // not, so the view cannot be told from the type alone.
    Catalogue("C.TA1", "TA1", 5, 5);
    Catalogue("D.837", "837", 5, 1);
    Catalogue("E.IBR", "IBR", 10, 7);
    Catalogue("F.EBR", "EBR", 10, 2);
    Catalogue("G.DPR", "DPR", 10, 8);
    Catalogue("H.999", "999", 10, 4);
    Catalogue("I.277CA", "277CA", 10, 6);
    Catalogue("J.837", "837", 5, 10);
    // The oldest by date but the last by name, which makes it plain whether a command went to the
    // grid's last row or to the table's.
    Catalogue("K.997", "997", 8, 0);
  }
};

TEST_F(InboxViews, theInboxOpensOnTheResponseViewWithTheNewestReportShown) {
  // Collected while the inbox shows and checked afterwards, since the grid's contents depend on
  // the open table.
  std::string focused, shownText, caption;
  Names shown;
  std::vector<std::string> groups;
  int firstRowAt = -1;
  WhileShown([&] {
    shown = Shown();
    groups = Grid().GroupTitles();
    firstRowAt = Grid().ViewRowOf(0);
    focused = Focused();
    shownText = inbox->reFile->Text();
    caption = inbox->windowTitle().toStdString();
  });
  // The eleven rows without the two 837 files, sorted by day: K.997 of day 0 comes first and A.RSP
  // of day 9 last.
  EXPECT_EQ(shown, (Names{"K.997", "F.EBR", "B.997", "H.999", "C.TA1", "I.277CA", "E.IBR", "G.DPR", "A.RSP"}));
  EXPECT_EQ(focused, "A.RSP");
  EXPECT_EQ(shownText, "x\n");
  EXPECT_EQ(caption, "Post Transmit... A.RSP");
  // Grouped by day: a header row above each day's rows.
  EXPECT_EQ(groups.size(), 9u);
  // All nine rows fall on different days, so there are nine headers. The first header takes view
  // row 0 and the first data row comes at 1.
  EXPECT_EQ(firstRowAt, 1);
  EXPECT_EQ(inbox->cxGrid1DBTableView1->Filter().displayText, "All Reports");
}

TEST_F(InboxViews, eachViewShowsItsRowsInDateOrderAndThePopupOnesFocusTheNewest) {
  struct Case {
    const char* command;
    // A pointer to member, so that the table can name the menu item without a window; it is
    // applied to the inbox when the case runs.
    QAction* TfrmPostTransmit::*item;
    Names shown;
    std::string displayText;
    std::string focused;  // "" : the focus is not moved to the last row
  };
  // The lists follow the day offsets above. The processable view, for instance, leaves out A.RSP,
  // C.TA1 and both 837 files, so its newest row is G.DPR of day 8.
  const std::vector<Case> cases = {
      {"All Files", &TfrmPostTransmit::AllFiles1,
       {"K.997", "D.837", "F.EBR", "B.997", "H.999", "C.TA1", "I.277CA", "E.IBR", "G.DPR", "A.RSP", "J.837"},
       "", ""},
      {"Reponse Reports", &TfrmPostTransmit::AllReports1,
       {"K.997", "F.EBR", "B.997", "H.999", "C.TA1", "I.277CA", "E.IBR", "G.DPR", "A.RSP"}, "All Reports", ""},
      {"Show All Reports", &TfrmPostTransmit::ShowAllReports1,
       {"K.997", "F.EBR", "B.997", "H.999", "C.TA1", "I.277CA", "E.IBR", "G.DPR", "A.RSP"}, "All Reports", ""},
      {"Show All Files", &TfrmPostTransmit::ShowAllFiles1,
       {"K.997", "D.837", "F.EBR", "B.997", "H.999", "C.TA1", "I.277CA", "E.IBR", "G.DPR", "A.RSP", "J.837"},
       "", "J.837"},
      {"Show Only 837 Claim Files", &TfrmPostTransmit::ShowOnly837ClaimFiles1, {"D.837", "J.837"}, "All 837",
       "J.837"},
      {"Show Only IBR EBR DPR Reports", &TfrmPostTransmit::ShowOnlyIBREBRDPRReports1,
       {"F.EBR", "E.IBR", "G.DPR"}, "All IBR EBR DPR", "G.DPR"},
      {"Show Only Processable Files", &TfrmPostTransmit::ShowOnlyProcessableFiles1,
       {"K.997", "F.EBR", "B.997", "H.999", "I.277CA", "E.IBR", "G.DPR"}, "All Processable", "G.DPR"},
  };
  WhileShown([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.command);
      // Each case starts on the first row, so a focus on the newest row can only come from the
      // command itself.
      Focus(Shown().front());
      (inbox.get()->*c.item)->trigger();
      EXPECT_EQ(Shown(), c.shown);
      EXPECT_EQ(Grid().Filter().displayText, c.displayText);
      if (!c.focused.empty()) {
        // The grid focus and the table position have to move together, because the report text is
        // shown for the same row.
        EXPECT_EQ(Focused(), c.focused);
        EXPECT_EQ(TableRow(), c.focused);
        // The focused file's report: a claim status report starts with an empty line and shows
        // a line without "|" as it is.
        EXPECT_EQ(inbox->reFile->Text(), c.focused == "G.DPR" ? "\nx\n" : "x\n");
      }
      // The main menu is enabled again after the filter was rebuilt.
      for (QAction* item : inbox->MainMenu1->actions()) EXPECT_TRUE(item->isEnabled());
    }
  });
}

TEST_F(InboxViews, disableButtsSwitchesEveryTopLevelMenuItem) {
  WhileShown([&] {
    // The argument is the enabled state wanted: false switches the items off and true switches
    // them on.
    inbox->DisableButts(false);
    for (QAction* item : inbox->MainMenu1->actions()) EXPECT_FALSE(item->isEnabled());
    // The tool bar stays enabled.
    EXPECT_TRUE(inbox->tbClose->isEnabled());
    inbox->DisableButts(true);
    for (QAction* item : inbox->MainMenu1->actions()) EXPECT_TRUE(item->isEnabled());
  });
}

TEST_F(InboxViews, showFilteringTogglesTheFilterBoxAndEveryOpeningHidesItAgain) {
  WhileShown([&] {
    EXPECT_FALSE(Grid().FilterBoxShown());
    // Two menu items serve one state. Triggering either one flips the filter box, and the check
    // mark of the first and the caption of the second must follow.
    inbox->ShowFiltering2->trigger();
    EXPECT_TRUE(Grid().FilterBoxShown());
    EXPECT_TRUE(inbox->ShowFiltering1->isChecked());
    EXPECT_EQ(inbox->ShowFiltering2->text().toStdString(), "Hide Filtering");
    inbox->ShowFiltering1->trigger();
    EXPECT_FALSE(Grid().FilterBoxShown());
    EXPECT_EQ(inbox->ShowFiltering2->text().toStdString(), "Show Filtering");
    // Leaves the filter box shown at closing, so that the second showing has something to hide.
    inbox->ShowFiltering1->trigger();
  });
  WhileShown([&] {
    EXPECT_FALSE(Grid().FilterBoxShown());
    EXPECT_FALSE(inbox->ShowFiltering1->isChecked());
    EXPECT_EQ(inbox->ShowFiltering2->text().toStdString(), "Show Filtering");
  });
}

TEST_F(InboxViews, openingTheGridsFilterDialogFocusesTheTablesLastRow) {
  std::string focused;
  WhileShown([&] {
    inbox->AllFiles1->trigger();
    Focus("D.837");
    // Answers the filter dialog, a second modal inside the running one. Even cancelled, its
    // opening moves the table to the last row.
    answers.AnswerModal(ui::ModalResult::Cancel);
    Grid().EditFilter();
    focused = TableRow();
  });
  EXPECT_EQ(focused, "K.997");  // the last FileName, not the newest date (J.837)
}

// --- Marks ---------------------------------------------------------------------------------------

TEST_F(InboxViews, theMarksOfAllRowsAskFirstAndMarkEveryRowWhateverTheFilter) {
  WhileShown([&] {
    // Only two rows are shown under this filter, yet after Yes all eleven must be marked. The mark
    // works on the table and not on what the grid shows.
    inbox->ShowOnly837ClaimFiles1->trigger();
    answers.Answer(Button::No);
    inbox->MarkAllProcessed1->trigger();
    for (const CatalogueRow& r : Rows()) EXPECT_FALSE(r.processed) << r.fileName;

    answers.Answer(Button::Yes);
    inbox->MarkAllProcessed1->trigger();
    for (const CatalogueRow& r : Rows()) EXPECT_TRUE(r.processed) << r.fileName;
    EXPECT_TRUE(answers.Saw("Do you want to mark all reports processed?"));

    answers.Answer(Button::Yes);
    inbox->MarkAllPrinted1->trigger();
    for (const CatalogueRow& r : Rows()) EXPECT_TRUE(r.printed) << r.fileName;
    EXPECT_TRUE(answers.Saw("Do you want to mark all reports printed?"));
    // The grid shows the marks.
    EXPECT_EQ(Grid().Text(Grid().FocusedRow(), "Printed"), Grid().Text(0, "Printed"));
  });
}

TEST_F(InboxViews, markListMarksOnlyTheRowsTheGridShows) {
  WhileShown([&] {
    inbox->ShowOnly837ClaimFiles1->trigger();
    answers.Answer(Button::Yes);
    inbox->MarklistasProcessed1->trigger();
    EXPECT_TRUE(answers.Saw("Do you want to mark report list as processed?"));
    // Only the two shown 837 rows are marked, unlike with the commands for all reports.
    for (const CatalogueRow& r : Rows()) EXPECT_EQ(r.processed, r.ext == "837") << r.fileName;

    inbox->AllFiles1->trigger();
    // Asked with all files shown, where Yes would mark all eleven rows; No must leave the two
    // marks as they were.
    answers.Answer(Button::No);
    inbox->MarklistasProcessed1->trigger();
    for (const CatalogueRow& r : Rows()) EXPECT_EQ(r.processed, r.ext == "837") << r.fileName;

    // The marks add up over the steps: the 837 rows are still marked from above, three more are
    // marked now, and then the 837 rows are unmarked. That leaves exactly E.IBR, F.EBR and G.DPR.
    inbox->ShowOnlyIBREBRDPRReports1->trigger();
    answers.Answer(Button::Yes);
    inbox->MarklistasProcessed1->trigger();
    inbox->ShowOnly837ClaimFiles1->trigger();
    answers.Answer(Button::Yes);
    inbox->MarklistasnotProcessed1->trigger();
    EXPECT_TRUE(answers.Saw("Do you want to mark report list as NOT processed?"));
    for (const CatalogueRow& r : Rows())
      EXPECT_EQ(r.processed, r.ext == "IBR" || r.ext == "EBR" || r.ext == "DPR") << r.fileName;
  });
}

TEST_F(InboxViews, changeProcessedStatusTogglesTheFocusedRowInPlace) {
  WhileShown([&] {
    Focus("H.999");
    inbox->ChangeProcessedStatus1->trigger();
    EXPECT_TRUE(RowNamed("H.999").processed);
    EXPECT_EQ(Focused(), "H.999");
    EXPECT_EQ(Grid().Text(Grid().FocusedRow(), "Processed"), "True");
    inbox->ChangeProcessedStatus1->trigger();
    EXPECT_FALSE(RowNamed("H.999").processed);
    for (const CatalogueRow& r : Rows()) EXPECT_FALSE(r.processed) << r.fileName;
  });
}

TEST_F(InboxViews, inPlaceEditsOfPrintedAndFileGroupReachTheCatalogue) {
  WhileShown([&] {
    Focus("E.IBR");
    // SetCellValue returns false for a column that cannot be edited in place. Printed and
    // FileGroup accept a value; Processed and FileName refuse it.
    EXPECT_TRUE(Grid().SetCellValue(Grid().FocusedRow(), "Printed", "True"));
    EXPECT_TRUE(Grid().SetCellValue(Grid().FocusedRow(), "FileGroup", "March batch"));
    EXPECT_FALSE(Grid().SetCellValue(Grid().FocusedRow(), "Processed", "True"));
    EXPECT_FALSE(Grid().SetCellValue(Grid().FocusedRow(), "FileName", "OTHER.IBR"));
  });
  // Read after the inbox was closed, so the edits must have reached the stored row and not just
  // the grid.
  const CatalogueRow row = RowNamed("E.IBR");
  EXPECT_TRUE(row.printed);
  EXPECT_EQ(row.fileGroup, "March batch");
  EXPECT_FALSE(row.processed);
}

// --- Delete report -------------------------------------------------------------------------------

TEST_F(InboxViews, deleteReportFocusesTheNeighbourInFileNameOrder) {
  struct Case {
    std::string deleted;
    // The first answer is for the row, the second for its file. After No to the first, the second
    // question is not asked, so that case has a single answer.
    std::vector<Button> answers;
    bool rowGone, fileGone;
    std::string focused;
  };
  // The cases share one catalogue and run in this order, so what each one expects depends on the
  // rows deleted before it.
  const std::vector<Case> cases = {
      // The first FileName: the next one.
      {"A.RSP", {Button::Yes, Button::No}, true, false, "B.997"},
      // Any other: the preceding FileName, wherever the date order shows it.
      {"H.999", {Button::Yes, Button::Yes}, true, true, "G.DPR"},
      {"K.997", {Button::Yes, Button::No}, true, false, "J.837"},
      // No: nothing is deleted and the table's last row is focused (K.997 is gone by now).
      {"C.TA1", {Button::No}, false, false, "J.837"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleted);
    WhileShown([&] {
      // Each case opens the inbox anew, and it opens on the response view; All Files is chosen so
      // that the neighbours in name order include the 837 rows.
      inbox->AllFiles1->trigger();
      Focus(c.deleted);
      for (Button b : c.answers) answers.Answer(b);
      inbox->tbDeleteReport->trigger();
      EXPECT_EQ(TableRow(), c.focused);
      EXPECT_EQ(Focused(), c.focused);
      for (QAction* item : inbox->MainMenu1->actions()) EXPECT_TRUE(item->isEnabled());
    });
    bool catalogued = false;
    for (const CatalogueRow& r : Rows()) catalogued |= r.fileName == c.deleted;
    EXPECT_EQ(catalogued, !c.rowGone);
    // Yes followed by No removes the row but leaves the file in the receiver folder.
    EXPECT_EQ(os::FileExists(gReportDir + c.deleted), !c.fileGone);
    // The catalogue row is restored for the next case.
    if (c.rowGone && !c.fileGone) os::DeleteFile(gReportDir + c.deleted);
  }
  // No scripted answer is left over, which shows that the questions came up as often as expected.
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_TRUE(answers.Saw("Delete report(s)?"));
  EXPECT_TRUE(answers.Saw("Delete report from report directory?"));
}

TEST_F(InboxWindow, deletingTheOnlyRowLeavesTheGridEmpty) {
  Catalogue("ONLY.RSP", "RSP", 10, 0);
  WhileShown([&] {
    answers.Answer(Button::Yes).Answer(Button::Yes);
    inbox->tbDeleteReport->trigger();
    EXPECT_EQ(Grid().RowCount(), 0);
    // With no row left there is no neighbour to focus, and the grid must say so with -1 rather
    // than keep an old row number.
    EXPECT_EQ(Grid().FocusedRow(), -1);
  });
  EXPECT_TRUE(Rows().empty());
  EXPECT_FALSE(os::FileExists(gReportDir + "ONLY.RSP"));
}

TEST_F(InboxWindow, aRowWhoseNameLeadsOutOfItsFolderNeverReachesAFileThere) {
  // Another program wrote a row whose name holds a folder step.
  os::WriteFileAtomic(gReportRoot + "OUTSIDE.RSP", "not the inbox's");
  {
    // The row is written straight into the catalogue, past the inbox's own intake, to get such a
    // name in.
    db::Connection connection(gReportDir);
    catalogue::Row row;
    row.fileName = "../OUTSIDE.RSP";
    row.kind = "RSP";
    row.date = db::Date(2026, 1, 1);
    catalogue::Replace(connection, row);
  }
  fixtures::TempDir target;
  std::string shown;
  WhileShown([&] {
    shown = inbox->reFile->Text();
    inbox->tbCopyFileTo->trigger();  // no file: no dialog
    // Both questions are asked even though the row's file counts as not found. Agreeing to the
    // second must still leave the file outside alone.
    answers.Answer(Button::Yes).Answer(Button::Yes);
    inbox->tbDeleteReport->trigger();
  });
  EXPECT_EQ(shown, "File could not be found.\n");
  EXPECT_EQ(fixtures::ReadAll(gReportRoot + "OUTSIDE.RSP"), "not the inbox's");
  EXPECT_TRUE(Rows().empty());  // the row itself is deleted
  EXPECT_EQ(answers.Pending(), 0u);
}

// --- Add report(s) -------------------------------------------------------------------------------

TEST_F(InboxWindow, addReportsTakesTheChosenFilesInAndMarksThemPrintedOnRequest) {
  Catalogue("OLD.RSP", "RSP", 10, 0);
  fixtures::TempDir elsewhere;
  const std::string one = elsewhere.file("new1.rsp"), two = elsewhere.file("new2.xmt");
  os::WriteFileAtomic(one, "one");
  os::WriteFileAtomic(two, "two");
  WhileShown([&] {
    // An empty list means that the first picker was cancelled. The Yes is for the question about
    // marking as printed and must remain unused until the second picker has given its files.
    answers.AnswerFiles({}).AnswerFiles({one, two}).Answer(Button::Yes);
    inbox->tbAddReports->trigger();  // cancelled: nothing asked
    inbox->tbAddReports->trigger();
    // By name, NEW1.RSP and NEW2.XMT come before OLD.RSP, so the last row of the table is not one
    // of the files just added.
    EXPECT_EQ(TableRow(), "OLD.RSP");  // the table's last row
  });
  // Entry 0 is the showing of the inbox itself, so entry 1 is the first picker, the cancelled one.
  const ui::Shown& picker = answers.AllShown()[1];
  EXPECT_EQ(picker.file.initialDir, gWorkDir);
  EXPECT_EQ(picker.file.filterIndex, 4);
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_TRUE(RowNamed("NEW1.RSP").printed);
  EXPECT_TRUE(RowNamed("NEW2.XMT").printed);
  // The chosen file is moved, not copied: it is gone from where the clerk picked it.
  EXPECT_FALSE(os::FileExists(one));
  EXPECT_EQ(fixtures::ReadAll(gReportDir + "NEW1.RSP"), "one");
}

// --- Searches ------------------------------------------------------------------------------------

class InboxSearch : public InboxWindow {
 protected:
  // The text 222 stands in an XML row and in R4.RSP, while 111 and 555 stand only in the first and
  // the last row, where a search runs out of rows.
  InboxSearch() {
    // Date order = FileName order here.
    Catalogue("R1.RSP", "RSP", 10, 1, "claim 111 rejected\n");
    Catalogue("R2.XML", "XML", 10, 2, "claim 222 rejected\n");
    Catalogue("R3.RSP", "RSP", 10, 3, "nothing here\n");
    Catalogue("R4.RSP", "RSP", 10, 4, "claim 222 accepted\n");
    Catalogue("R5.RSP", "RSP", 10, 5, "claim 555\n");
  }
};

TEST_F(InboxSearch, theCatalogueSearchSkipsXmlRowsAndTheRowItStartsOn) {
  struct Case {
    std::string start;
    ui::FindStep step;
    std::string focused;
    std::string message;  // "" : found on the way, without a message
  };
  // The flag in a step is true for downward. A hit in the very last row of the search still brings
  // a message: from R5.RSP upward, 111 is met only in R1.RSP. Without a hit, the focus stays on
  // the end row.
  const std::vector<Case> cases = {
      {"R5.RSP", {"CLAIM 222", false}, "R4.RSP", ""},  // case does not matter
      {"R4.RSP", {"222", false}, "R1.RSP", "No file found."},  // R2 is XML, R4 is where it started
      {"R5.RSP", {"111", false}, "R1.RSP", "Text is found in the current file."},
      {"R1.RSP", {"555", true}, "R5.RSP", "Text is found in the current file."},
      {"R1.RSP", {"111", true}, "R5.RSP", "No file found."},
      {"R1.RSP", {"111", false}, "R1.RSP", "No file found."},  // nowhere to move
  };
  WhileShown([&] {
    inbox->AllFiles1->trigger();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.start + " " + c.step.text);
      Focus(c.start);
      // Messages pile up over all cases, so each case compares with the count before it.
      const std::size_t before = answers.Texts().size();
      answers.AnswerFind({c.step});
      inbox->tbFindFile->trigger();
      EXPECT_EQ(Focused(), c.focused);
      const std::vector<std::string> texts = answers.Texts();
      if (c.message.empty()) {
        EXPECT_EQ(texts.size(), before);
        // A find on the way also selects the text in the report view. Both sides are put in
        // capitals, as the search ignores case.
        EXPECT_EQ(os::UpperAscii(Selected()), os::UpperAscii(c.step.text));
      } else {
        ASSERT_EQ(texts.size(), before + 1);
        EXPECT_EQ(texts.back(), c.message);
      }
    }
  });
  // The dialog starts upward.
  for (const ui::Shown& s : answers.AllShown())
    if (s.prompt == ui::Prompt::Find) {
      // The record holds what the dialog offered when it came up, not what the script answered, so
      // this holds for the downward cases too.
      EXPECT_FALSE(s.find.down);
    }
}

TEST_F(InboxSearch, searchOtherFilesStartsWithTheSelectedText) {
  WhileShown([&] {
    inbox->AllFiles1->trigger();
    Focus("R4.RSP");
    // The search within the report is used here to get a selection, which the next command takes
    // as its search text.
    answers.AnswerFind({{"222", true}});
    inbox->tbSearchReport->trigger();
    ASSERT_EQ(Selected(), "222");
    // No steps: the dialog is closed without searching, and only the text it came up with matters.
    answers.AnswerFind({});
    inbox->Searchotherfilesforselectedtext1->trigger();
  });
  EXPECT_EQ(answers.Last().prompt, ui::Prompt::Find);
  EXPECT_EQ(answers.Last().find.text, "222");
}

TEST_F(InboxSearch, theReportSearchContinuesAfterItsLastFind) {
  // Dated last, so the inbox opens on it. The three finds lie at 0, 7 and 14: the first line with
  // its end takes 4 characters, "xx " takes 3 more, and the third line begins after the 10
  // characters of the second.
  Catalogue("R6.RSP", "RSP", 10, 6, "abc\nxx abc yy\nabc\n");
  int first = -1, second = -1, third = -1;
  WhileShown([&] {
    // Two steps in one dialog: the second goes on behind the first find and ends at position 7.
    answers.AnswerFind({{"abc", true}, {"abc", true}});
    inbox->tbSearchReport->trigger();
    second = inbox->reFile->textCursor().selectionStart();
    answers.AnswerFind({{"abc", true}});
    inbox->tbSearchReport->trigger();  // the selection is cleared: from the start again
    first = inbox->reFile->textCursor().selectionStart();
    // Three steps in a new dialog begin at the start of the text again and reach the third find at
    // 14.
    answers.AnswerFind({{"abc", true}, {"abc", true}, {"abc", true}});
    inbox->tbSearchReport->trigger();
    third = inbox->reFile->textCursor().selectionStart();
  });
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 7);
  EXPECT_EQ(third, 14);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{});
  answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form&) {
    // The fourth abc finds nothing after the third, and zzz is nowhere in the text, which makes
    // the two messages expected below.
    answers.AnswerFind({{"abc", true}, {"abc", true}, {"abc", true}, {"abc", true}, {"zzz", true}});
    inbox->tbSearchReport->trigger();
  });
  inbox->ViewReports(gReportDir, "");
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Text was not found.", "Text was not found."}));
  for (const ui::Shown& s : answers.AllShown())
    if (s.prompt == ui::Prompt::Find) {
      // This dialog has no choice of direction, unlike the catalogue search.
      EXPECT_FALSE(s.find.offerDirection);
    }
}

TEST_F(InboxWindow, theCatalogueSearchAsksBeforeEvery200thRow) {
  // The day rises with the number, and the number is padded to three digits, so date order and
  // name order agree. 450 rows are enough to reach the second question.
  for (int i = 0; i < 450; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "R%03d.RSP", i);
    Catalogue(name, "RSP", 10, i, "nothing\n");
  }
  std::string stoppedAt;
  WhileShown([&] {
    Focus("R449.RSP");
    // Searches upward from the last row for a text that no file holds, so only the answer No can
    // end the search before the first row.
    answers.AnswerFind({{"absent", false}}).Answer(Button::Yes).Answer(Button::No);
    inbox->tbFindFile->trigger();
    stoppedAt = Focused();
  });
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Do you wish to continue searching?",
                                                       "Do you wish to continue searching?"}));
  // Rows 448 down to 250 (199 rows) are searched before the first question, 200 more before the
  // second, at which the search stops on the row it would have searched next.
  EXPECT_EQ(stoppedAt, "R049.RSP");
}

// --- Settings file and grid layout ---------------------------------------------------------------

TEST_F(InboxWindow, withoutASettingsFileTheViewIsCourierNewAndAutoPrintIsOff) {
  EXPECT_EQ(inbox->reFile->font().family().toStdString(), "Courier New");
  EXPECT_EQ(inbox->reFile->font().pointSize(), 9);
  EXPECT_FALSE(inbox->cbAutoPrint->isChecked());
  // Creating the window reads the settings but does not write a file with the defaults.
  EXPECT_FALSE(os::FileExists(TfrmPostTransmit::InboxSettingsFile()));
}

TEST_F(InboxWindow, theSettingsFileIsWrittenByTheCloseButtonOnly) {
  Catalogue("A.RSP", "RSP", 10, 0);
  WhileShown([&] {
    // Scripted before the command, which opens the font dialog. The choice goes to the report view
    // and also to the information window, as checked below.
    answers.AnswerFont(ui::FontSpec{"DejaVu Sans Mono", 12, false, false});
    inbox->Font1->trigger();
    inbox->cbAutoPrint->setChecked(true);
  });
  // Closed by its own close box: nothing written.
  EXPECT_FALSE(os::FileExists(TfrmPostTransmit::InboxSettingsFile()));
  EXPECT_EQ(frmOutput->mmoOutput->font().family().toStdString(), "DejaVu Sans Mono");

  // Closed by its own button this time: font and check box are still as set in the first showing
  // and are now written.
  WhileShown([&] { inbox->tbClose->trigger(); });
  os::IniFile ini(TfrmPostTransmit::InboxSettingsFile());
  EXPECT_EQ(ini.ReadString("frmPostTransmit", "reFile.Font.Name", ""), "DejaVu Sans Mono");
  EXPECT_EQ(ini.ReadInteger("frmPostTransmit", "reFile.Font.Size", 0), 12);
  EXPECT_TRUE(ini.ReadBool("frmPostTransmit", "cbAutoPrint.Checked", false));

  TfrmPostTransmit next;
  // The global has to name the window in use. It is set back at the end, since next is destroyed
  // when the test returns and the pointer would be left behind.
  frmPostTransmit = &next;
  next.FormCreate();
  EXPECT_EQ(next.reFile->font().family().toStdString(), "DejaVu Sans Mono");
  EXPECT_EQ(next.reFile->font().pointSize(), 12);
  EXPECT_TRUE(next.cbAutoPrint->isChecked());
  frmPostTransmit = inbox.get();
}

TEST_F(InboxWindow, theGridLayoutIsKeptFromACloseToTheNextShowingAndResetOnRequest) {
  Catalogue("A.RSP", "RSP", 10, 0);
  std::string design;
  WhileShown([&] {
    // Noted before any change, as the layout that Reset must bring back later.
    design = Grid().LayoutText();
    // Changes both a width and the order of the columns, so that the stored text has to carry
    // both.
    Grid().View()->setColumnWidth(3, 333);
    Grid().View()->horizontalHeader()->moveSection(3, 0);
  });
  // Already stored by an ordinary closing, unlike the settings file, which needs the close button.
  const std::string stored = os::Registry().ReadString(TfrmPostTransmit::kGridKey, TfrmPostTransmit::kGridView);
  EXPECT_FALSE(stored.empty());
  EXPECT_NE(stored, design);

  TfrmPostTransmit next;
  frmPostTransmit = &next;
  next.FormCreate();
  std::string restored, reset;
  // Scripted directly, because WhileShown opens the fixture's inbox and this is about a second
  // window that reads the stored layout when shown.
  answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form&) {
    restored = next.cxGrid1DBTableView1->LayoutText();
    next.ResetGrid1->trigger();
    reset = next.cxGrid1DBTableView1->LayoutText();
  });
  next.ViewReports(gReportDir, "");
  frmPostTransmit = inbox.get();
  EXPECT_EQ(restored, stored);
  EXPECT_EQ(reset, design);
  // Closing stores the layout shown then: the design one again.
  EXPECT_EQ(os::Registry().ReadString(TfrmPostTransmit::kGridKey, TfrmPostTransmit::kGridView), design);
}

// --- File commands -------------------------------------------------------------------------------

TEST_F(InboxWindow, openFileWithRunsTheChosenProgramOnPdfsAndMarksThemProcessed) {
  Catalogue("A.RSP", "RSP", 10, 0);
  Catalogue("B.PDF", "PDF", 10, 1);
  fixtures::TempDir programs;
  const std::string log = programs.file("ran.log");
  const std::string viewer = RecordingProgram(programs, "viewer", log);
  WhileShown([&] {
    inbox->AllFiles1->trigger();
    // No program answer is scripted for this row: the command must stop at the message that it is
    // not a PDF, before asking for a program.
    Focus("A.RSP");
    inbox->OpenFileWith1->trigger();
    Focus("B.PDF");
    answers.AnswerProgram("");
    inbox->OpenFileWith1->trigger();  // cancelled
    EXPECT_FALSE(RowNamed("B.PDF").processed);
    // Names a file that does not exist. The row may be marked processed only once the program has
    // really started.
    answers.AnswerProgram(programs.file("missing-viewer"));
    inbox->OpenFileWith1->trigger();  // did not run
    EXPECT_FALSE(RowNamed("B.PDF").processed);
    answers.AnswerProgram(viewer);
    inbox->OpenFileWith1->trigger();
  });
  EXPECT_TRUE(answers.Saw("The file is not a PDF file."));
  EXPECT_TRUE(answers.Saw("The program " + programs.file("missing-viewer") + " could not be started."));
  EXPECT_TRUE(RowNamed("B.PDF").processed);
  EXPECT_FALSE(RowNamed("B.PDF").printed);
  EXPECT_FALSE(RowNamed("A.RSP").processed);
  // The first line of the log is the program's working folder, so the file name is looked for
  // within the text rather than compared with the whole.
  EXPECT_NE(LogOf(log, 2).find(gReportDir + "B.PDF\n"), std::string::npos);
}

TEST_F(InboxWindow, openFileWithDefaultProgramOpensTheRowsFileAndSaysWhenItCannot) {
  Catalogue("A.RSP", "RSP", 10, 0);
  Catalogue("GONE.RSP", "RSP", 10, 1);
  // The row stays in the catalogue while its file is gone, as when another program removed it.
  os::DeleteFile(gReportDir + "GONE.RSP");
  fixtures::TempDir bin;
  const std::string log = bin.file("opened.log");
  // Named like the desktop's opener and put at the front of PATH, so that it is found before a
  // real one and nothing is opened on the screen.
  RecordingProgram(bin, "xdg-open", log);
  ScopedEnv path("PATH", bin.dir() + ":" + std::string(std::getenv("PATH")));
  WhileShown([&] {
    Focus("A.RSP");
    inbox->OpenFileWithDefaultProgram1->trigger();
    Focus("GONE.RSP");
    inbox->OpenFileWithDefaultProgram1->trigger();
  });
  EXPECT_NE(LogOf(log, 2).find(gReportDir + "A.RSP\n"), std::string::npos);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"The file " + gReportDir + "GONE.RSP could not be opened."});
  // Opening marks nothing.
  EXPECT_FALSE(RowNamed("A.RSP").printed);
  EXPECT_FALSE(RowNamed("A.RSP").processed);
}

TEST_F(InboxWindow, theFirstTenUnprintedPdfsAreOpenedAndMarkedPrinted) {
  fixtures::TempDir bin;
  const std::string log = bin.file("opened.log");
  RecordingProgram(bin, "xdg-open", log);
  ScopedEnv path("PATH", bin.dir() + ":" + std::string(std::getenv("PATH")));
  // The later the number, the older the file: P10 gets day 20 and P21 day 9. Date order is thus
  // the reverse of name order, which shows by which one the ten are picked.
  for (int i = 0; i < 12; ++i) Catalogue("P" + std::to_string(10 + i) + ".PDF", "PDF", 10, 20 - i);
  // The oldest PDF of all, but already printed. It must be passed over and must not use up one of
  // the ten.
  Catalogue("DONE.PDF", "PDF", 10, 0, "x", true);
  Catalogue("R.RSP", "RSP", 10, 0);
  WhileShown([&] { inbox->OpenFirst10UnprintedPDFFiles1->trigger(); });
  int printed = 0;
  for (const CatalogueRow& r : Rows())
    if (r.ext == "PDF" && r.fileName != "DONE.PDF") printed += r.printed;
  EXPECT_EQ(printed, 10);
  // The oldest first: P21 (day 9) ... P12 (day 18); P11 and P10 wait.
  EXPECT_FALSE(RowNamed("P10.PDF").printed);
  EXPECT_FALSE(RowNamed("P11.PDF").printed);
  EXPECT_TRUE(RowNamed("P21.PDF").printed);
  EXPECT_FALSE(RowNamed("R.RSP").printed);
  // Ten programs with one argument each write two lines apiece, hence 20. They run on their own,
  // so their lines may come in any order and only the names are looked for.
  const std::string opened = LogOf(log, 20);
  EXPECT_NE(opened.find(gReportDir + "P21.PDF"), std::string::npos);
  EXPECT_EQ(opened.find(gReportDir + "P10.PDF"), std::string::npos);
}

TEST_F(InboxWindow, copyFileToCopiesTheRowsFileAndSaysWhenItFails) {
  Catalogue("A.RSP", "RSP", 10, 0, "report text");
  fixtures::TempDir target;
  WhileShown([&] {
    answers.AnswerFile(target.file("copy.rsp"));
    inbox->tbCopyFileTo->trigger();
    // The folder does not exist, so the copy fails and brings the single message. The cancelled
    // dialog after it must add none.
    answers.AnswerFile(target.file("no-such-folder/copy.rsp"));
    inbox->tbCopyFileTo->trigger();
    answers.AnswerFile("");
    inbox->tbCopyFileTo->trigger();
  });
  EXPECT_EQ(fixtures::ReadAll(target.file("copy.rsp")), "report text");
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"An Error occured while copying the file."});
  // Entry 0 is the inbox's own showing, and entry 1 is the first of the three save dialogs.
  EXPECT_EQ(answers.AllShown()[1].file.initialDir, GetMyDocumentsDir());
  EXPECT_EQ(answers.AllShown()[1].file.proposedName, "A.RSP");
}

TEST_F(InboxWindow, decryptSaysWhatItCannotDoAndLeavesFileAndRow) {
  const std::string pgp = "-----BEGIN PGP MESSAGE-----\nhQEMA\n-----END PGP MESSAGE-----\n";
  Catalogue("A.RSP", "RSP", 10, 0, "plain");
  Catalogue("B.RSP", "RSP", 10, 1, pgp);
  WhileShown([&] {
    inbox->AllFiles1->trigger();
    Focus("A.RSP");
    inbox->Decrypt1->trigger();
    Focus("B.RSP");
    inbox->Decrypt1->trigger();
    // Neither refusal closes the inbox.
    EXPECT_TRUE(inbox->Showing());
  });
  ASSERT_EQ(answers.Texts().size(), 2u);
  EXPECT_EQ(answers.Texts()[0], "This file does not appear to be a PGP Encrypted File");
  EXPECT_NE(answers.Texts()[1].find("cannot be decrypted"), std::string::npos);
  // The file keeps its exact content, both rows remain, and nothing has been left in the work
  // folder.
  EXPECT_EQ(fixtures::ReadAll(gReportDir + "B.RSP"), pgp);
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(InboxWindow, theTextEditorStartsInTheWorkFoldersTempWithTheTextOnTheClipboard) {
  Catalogue("A.RSP", "RSP", 10, 0, "line one\nline two\n");
  fixtures::TempDir programs;
  const std::string log = programs.file("editor.log");
  // The environment variable names the editor to start, here a program that only notes how it was
  // called.
  ScopedEnv editor("QUORVANE_TEXT_EDITOR", RecordingProgram(programs, "editor", log));
  std::string all, selected;
  WhileShown([&] {
    inbox->CopytoClipboardandOpenWordpad1->trigger();
    all = QApplication::clipboard()->text().toStdString();
    // Selects a single word, so that the second command can be told from the first, which takes
    // the whole text.
    answers.AnswerFind({{"two", true}});
    inbox->tbSearchReport->trigger();
    inbox->CopySelectedTextandOpenWordpad1->trigger();
    selected = QApplication::clipboard()->text().toStdString();
  });
  EXPECT_EQ(all, "line one\nline two\n");
  EXPECT_EQ(selected, "two");
  // Two starts and just two lines: each run noted its working folder and no argument. The text
  // reaches the editor over the clipboard, not as a file name.
  EXPECT_EQ(LogOf(log, 2), gWorkDir + "temp\n" + gWorkDir + "temp\n");
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(InboxWindow, withoutATextEditorTheClerkIsTold) {
  Catalogue("A.RSP", "RSP", 10, 0);
  fixtures::TempDir empty;
  ScopedEnv editor("QUORVANE_TEXT_EDITOR", std::nullopt);
  WhileShown([&] {
    // Set inside the showing, so PATH leads to an empty folder only while the command looks for an
    // editor, and is restored afterwards.
    ScopedEnv path("PATH", empty.dir());
    inbox->CopytoClipboardandOpenWordpad1->trigger();
  });
  EXPECT_EQ(answers.Texts(),
            std::vector<std::string>{"No text editor was found on this computer. The text is on the clipboard."});
}

TEST_F(InboxWindow, copyFileToClipboardTakesTheRawFileAndShowsTheReportAgain) {
  Catalogue("A.RSP", "RSP", 10, 0, "raw text\n");
  fixtures::TempDir programs;
  ScopedEnv editor("QUORVANE_TEXT_EDITOR", RecordingProgram(programs, "editor", programs.file("log")));
  std::string clip, after;
  WhileShown([&] {
    // Puts other text in the view, so that the clipboard shows whether it was filled from the file
    // or from the view. The command must also bring the report back afterwards.
    inbox->reFile->SetText("converted");
    inbox->CopyFiletoClipboardandOpenWordpad1->trigger();
    clip = QApplication::clipboard()->text().toStdString();
    after = inbox->reFile->Text();
  });
  EXPECT_EQ(clip, "raw text\n");
  EXPECT_EQ(after, "raw text\n");
}

TEST_F(InboxWindow, openInSeparateWindowShowsTheReportInTheInformationWindow) {
  Catalogue("A.RSP", "RSP", 10, 0, "first\nsecond\n");
  std::string text;
  WhileShown([&] {
    // Answers the information window, which opens as a second modal on top of the inbox. Its text
    // is read there, while it is showing.
    answers.AnswerModal(ui::ModalResult::OK, [&](ui::Form&) { text = frmOutput->mmoOutput->Text(); });
    inbox->OpeninSeparateWindow1->trigger();
  });
  EXPECT_EQ(text, "first\nsecond\n");
  EXPECT_EQ(frmOutput->mmoOutput->font().family(), inbox->reFile->font().family());
}

TEST_F(InboxWindow, theArchiveViewsFileCommandsTakeTheFileFromTheArchiveFolder) {
  const std::string archive = gReportDir + "Archive/";
  // The file and its row exist only in the archive folder, so a command that looked in the main
  // folder would find nothing.
  Catalogue("OLD.RSP", "RSP", 10, 0, "archived text", false, false, archive);
  fixtures::TempDir target;
  std::string shown;
  WhileShown(
      [&] {
        shown = inbox->reFile->Text();
        answers.AnswerFile(target.file("copy.rsp"));
        inbox->tbCopyFileTo->trigger();
        answers.Answer(Button::Yes).Answer(Button::Yes);
        inbox->tbDeleteReport->trigger();
      },
      true);
  EXPECT_EQ(shown, "archived text\n");
  // The view ends its text with a line end that the file does not have; the copy must match the
  // file.
  EXPECT_EQ(fixtures::ReadAll(target.file("copy.rsp")), "archived text");
  EXPECT_FALSE(os::FileExists(archive + "OLD.RSP"));
  EXPECT_TRUE(RowsOf(archive).empty());
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Delete report(s)?", "Delete report from report directory?"}));
}

TEST_F(InboxWindow, theClipboardTakesALineTheViewShowsCutWhole) {
  // Three times the length the view shows of one line, with a mark at the very end, so that a
  // clipboard text cut anywhere in the line would differ.
  const std::string line = "NTE*" + std::string(ui::RichEdit::kShownLineLength * 3, 'X') + "*END";
  Catalogue("A.RSP", "RSP", 10, 0, "first\n" + line + "\nlast\n");
  fixtures::TempDir programs;
  ScopedEnv editor("QUORVANE_TEXT_EDITOR", RecordingProgram(programs, "editor", programs.file("log")));
  std::string view, file;
  WhileShown([&] {
    inbox->CopytoClipboardandOpenWordpad1->trigger();
    view = QApplication::clipboard()->text().toStdString();
    // Taken from the file this time, where the first command takes the text of the view. Both must
    // give the long line whole.
    inbox->CopyFiletoClipboardandOpenWordpad1->trigger();
    file = QApplication::clipboard()->text().toStdString();
  });
  EXPECT_EQ(view, "first\n" + line + "\nlast\n");
  EXPECT_EQ(file, "first\n" + line + "\nlast\n");
}

}  // namespace
