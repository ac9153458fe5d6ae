// The inbox's creation (catalogues, settings), its opening on the main and the archive view with
// the import of the waiting files, and the intake of a list of files.
#include "IntakeFixture.h"
#include "X12Files.h"
#include "inbox/ReportCatalogue.h"
#include "platform/os/IniFile.h"

namespace {

using namespace intaketest;

// The columns of a newly created catalogue, in order, since the vectors are compared as a whole.
// Tracked and TrackFailed are absent: they are added when the inbox opens a catalogue.
const std::vector<std::string> kCreatedColumns = {"FileName",  "EXT",     "Type",      "Date",
                                                  "FileGroup", "Printed", "Processed", "PAYERNAME",
                                                  "CHECK",     "AMOUNT",  "APPLIED"};

std::vector<std::string> ColumnsOf(const std::string& folder) {
  // A connection of its own reads the columns as stored, whatever state the inbox's connections
  // are in.
  db::Connection connection(folder);
  return connection.TableColumns("ediFiles");
}

// ViewReports returns only after its modal showing has ended, so what the clerk would see has to
// be noted from inside the scripted answer and checked afterwards.
class InboxOpening : public IntakeTest {
 protected:
  // What the window held while it was shown.
  struct WhileShown {
    bool shown = false;
    bool tableOpen = false;
    std::string focused;
    int rows = 0;
    bool displayReports = false;
    std::string caption;
    std::string report;
  };
  // Answers the next modal showing, noting the window's state.
  void AnswerShowing(WhileShown& seen) {
    // Has to be queued before ViewReports is called. The callback keeps a reference to seen, which
    // must therefore live until the showing is over; the Cancel result then closes the inbox.
    answers.AnswerModal(ui::ModalResult::Cancel, [this, &seen](ui::Form&) {
      seen.shown = true;
      seen.tableOpen = inbox->tblReports.Active();
      // A field can be read only from an open table with a row. Otherwise focused stays "", which
      // is also what an empty view gives.
      if (seen.tableOpen && !inbox->tblReports.IsEmpty())
        seen.focused = inbox->tblReports.FieldByName("FileName").AsString();
      if (seen.tableOpen) seen.rows = inbox->tblReports.RecordCount();
      seen.displayReports = inbox->chkDisplayReport->isChecked();
      seen.caption = inbox->windowTitle().toStdString();
      seen.report = inbox->reFile->Text();
    });
  }
};

TEST_F(InboxOpening, creationMakesBothCataloguesAndReadsTheInboxSettings) {
  fs::remove_all(gReportDir);  // a new receiver: its folders come with the catalogues
  // Written before FormCreate, because that is the call which reads the settings.
  os::IniFile settings(TfrmPostTransmit::InboxSettingsFile());
  settings.WriteString("frmPostTransmit", "reFile.Font.Name", "DejaVu Sans Mono");
  settings.WriteInteger("frmPostTransmit", "reFile.Font.Size", 11);
  settings.WriteBool("frmPostTransmit", "cbAutoPrint.Checked", true);

  inbox->FormCreate();

  EXPECT_TRUE(answers.Texts().empty());
  EXPECT_EQ(ColumnsOf(gReportDir), kCreatedColumns);
  EXPECT_EQ(ColumnsOf(gReportDir + "Archive/"), kCreatedColumns);
  // Only the first character of QUORVANE_VERSION enters the name, so versions that begin alike
  // share one settings file.
  EXPECT_EQ(TfrmPostTransmit::InboxSettingsFile(),
            gWorkRoot + "CLAIMMD_SUB001_" + std::string(QUORVANE_VERSION).substr(0, 1) + ".ini");
  EXPECT_EQ(inbox->reFile->font().family(), "DejaVu Sans Mono");
  EXPECT_EQ(inbox->reFile->font().pointSize(), 11);
  EXPECT_EQ(inbox->FontDialog1Font, inbox->reFile->font());
  EXPECT_TRUE(inbox->cbAutoPrint->isChecked());
  EXPECT_EQ(inbox->EDIVersion1->text().toStdString(), std::string("EDI Version: ") + QUORVANE_VERSION);
  EXPECT_EQ(inbox->connPostTransmit.ConnectPath, gReportDir);
  EXPECT_EQ(inbox->connPostTransmitArchive.ConnectPath, gReportDir + "Archive/");
  EXPECT_EQ(inbox->connRepRoot.ConnectPath, gRootDataPath + "Quorvane/");
  // Creation leaves the connection pointed at the folder but not connected.
  EXPECT_FALSE(inbox->connPostTransmit.IsConnected());

  // A second start keeps the catalogues and their rows.
  inbox->AddFile(Waiting("report.rsp", "R"), false, false, "");
  // A second window over the same folders: the row added above is still there afterwards, so
  // FormCreate does not make an existing catalogue anew.
  TfrmPostTransmit again;
  again.FormCreate();
  EXPECT_EQ(Rows().size(), 1u);
  // Without a settings file: the design font and "Process Report after Printing" off.
  fs::remove(TfrmPostTransmit::InboxSettingsFile());
  EXPECT_EQ(again.reFile->font().family(), "DejaVu Sans Mono");  // unchanged by the missing file
  // The window above read its font before the file was removed, so the defaults can only be seen
  // in a window created after that.
  TfrmPostTransmit fresh;
  fresh.FormCreate();
  EXPECT_EQ(fresh.reFile->font().family(), "Courier New");
  EXPECT_FALSE(fresh.cbAutoPrint->isChecked());
}

TEST_F(InboxOpening, withoutAPartnerCreationSetsNothingUp) {
  fs::remove_all(gReportDir);
  gPartner.clear();
  gNoPartner = true;
  inbox->FormCreate();
  EXPECT_FALSE(fs::exists(gReportDir));
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(InboxOpening, aReceiverFolderThatCannotBeMadeIsSaidAtCreation) {
  fs::remove_all(gReportDir);
  // A plain file stands where a parent folder is needed, so the receiver folder below it cannot be
  // created, whatever rights the test runs with.
  os::WriteFileAtomic(gReportRoot + "blocked", "a file where the folder would go");
  gReportDir = gReportRoot + "blocked/CLAIMMD_SUB001/";
  inbox->FormCreate();
  ASSERT_EQ(answers.Texts().size(), 1u);
  // rfind with position 0 tests for a beginning: it gives 0 only if the text starts with these
  // words. The cause after the colon is left open.
  EXPECT_EQ(answers.Texts()[0].rfind("The report catalogue could not be created in " + gReportDir + ": ", 0),
            0u)
      << answers.Texts()[0];
}

TEST_F(InboxOpening, theMainViewTakesTheWaitingFilesInAndShowsTheLastRow) {
  inbox->FormCreate();
  Waiting("a.rsp", "A");
  Waiting("b.rsp", "B");
  // Stays in the work folder. Of the three waiting files only the two .rsp files become rows,
  // which is why two rows are expected below.
  Waiting("claims.zip", "PK");
  fs::create_directories(gWorkDir + "Other");
  os::WriteFileAtomic(gWorkDir + "Other/elig.271", X12({"GS*HB*S*R", "ST*271*0001"}));
  WhileShown seen;
  AnswerShowing(seen);
  SetERAExport(eraExport.path().string());  // callers pass Program Setup's ERA export folder

  inbox->ViewReports(gReportDir, eraExport.path().string());

  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_TRUE(seen.shown);
  EXPECT_TRUE(seen.tableOpen);
  EXPECT_EQ(seen.rows, 2);
  // File names are catalogued in capitals, and the view opens on the last of the two rows.
  EXPECT_EQ(seen.focused, "B.RSP");
  EXPECT_TRUE(seen.displayReports);
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{"claims.zip"});
  EXPECT_EQ(FilesIn(gWorkDir + "Other/"), std::vector<std::string>{"elig.271"});  // folders are not imported
  EXPECT_EQ(inbox->ERAExportDir, eraExport.dir());
  // Once ViewReports returns, the table is closed again, the progress window is hidden and its
  // label is back at its blank text.
  EXPECT_FALSE(inbox->tblReports.Active());
  EXPECT_FALSE(progress->Showing());
  EXPECT_EQ(progress->Label1->text().toStdString(), "____");
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(InboxOpening, theArchiveViewImportsNothing) {
  inbox->FormCreate();
  Waiting("a.rsp", "A");
  // The archive view takes two settings that belong together: ArchiveReports1 disabled and the
  // Archive/ folder passed to ViewReports.
  inbox->ArchiveReports1->setEnabled(false);
  WhileShown seen;
  AnswerShowing(seen);

  inbox->ViewReports(gReportDir + "Archive/", "");

  EXPECT_TRUE(seen.shown);
  EXPECT_TRUE(seen.tableOpen);
  EXPECT_EQ(seen.rows, 0);
  // The clerk sees that the archive is open, and that it holds nothing: no file is missing.
  EXPECT_EQ(seen.caption, "Post Transmit (Archived Reports)... ");
  EXPECT_EQ(seen.report, "");
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{"a.rsp"});
  EXPECT_TRUE(Rows().empty());
  // The archive is shown through connPostTransmit itself, repointed to the Archive folder, so this
  // connection does not always stand for the main catalogue.
  EXPECT_EQ(inbox->connPostTransmit.ConnectPath, gReportDir + "Archive/");
}

TEST_F(InboxOpening, aCatalogueThatCannotBeOpenedIsSaidAndTheInboxStaysClosed) {
  inbox->FormCreate();
  // Removed after FormCreate, which would have made the folder again; the opening then finds no
  // catalogue.
  fs::remove_all(gReportDir + "Archive");
  inbox->ArchiveReports1->setEnabled(false);
  inbox->ViewReports(gReportDir + "Archive/", "");  // a modal showing would find no scripted answer
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(
      answers.Texts()[0].rfind("The report catalogue in " + gReportDir + "Archive/ could not be opened: ", 0),
      0u)
      << answers.Texts()[0];
  // A failed opening must not leave the connection open behind it.
  EXPECT_FALSE(inbox->connPostTransmit.IsConnected());
}

TEST_F(InboxOpening, openingUpgradesAnOlderCatalogue) {
  inbox->FormCreate();  // as created: without Tracked and TrackFailed
  {
    // The braces end this connection before the inbox opens the same catalogue and changes its
    // columns.
    db::Connection old(gReportDir);
    old.Execute(
        "Insert Into ediFiles (FileName, EXT, Type, Printed, Processed) Values ('OLD.RSP', 'RSP', 10, "
        "True, True)");
  }
  WhileShown seen;
  AnswerShowing(seen);
  inbox->ViewReports(gReportDir, "");
  EXPECT_EQ(seen.rows, 1);
  std::vector<std::string> columns = kCreatedColumns;
  // The upgrade appends the two columns after the existing ones, in this order, and keeps the old
  // row, which then reads as not tracked.
  columns.push_back("Tracked");
  columns.push_back("TrackFailed");
  EXPECT_EQ(ColumnsOf(gReportDir), columns);
  EXPECT_FALSE(Rows()[0].tracked);
}

TEST_F(InboxOpening, withoutSubmitterIdTheInboxDoesNotOpen) {
  inbox->FormCreate();
  Waiting("a.rsp", "A");
  // Cleared after creation, so that the check made by ViewReports is the one tested. The waiting
  // file must stay where it is, as the check comes before the import.
  gSubmitterID.clear();
  inbox->ViewReports(gReportDir, "");  // a modal showing would find no scripted answer
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Submitter ID was not properly identified."});
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{"a.rsp"});
}

TEST_F(InboxOpening, aListOfChosenFilesIsMovedIntoTheWorkFolderAndTakenIn) {
  inbox->FormCreate();
  fixtures::TempDir chosen;  // where the clerk picked them
  const std::string report = chosen.write("report.rsp", "R");
  const std::string empty = chosen.write("empty.rsp", "");
  const std::string locked = chosen.write("secret.pgp", "-----BEGIN PGP MESSAGE-----");
  // One file of each outcome: taken in, dropped as empty, and refused as possibly encrypted. A
  // refused file must not keep the others from being handled.
  std::vector<std::string> list = {report, empty, locked};

  inbox->AddFiles(list, true, true);

  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"File(s) might be encrypted"});
  // AddFiles changes the caller's vector: the entry now names the file's place in the work folder.
  // The file does not stay there, since the work folder is empty at the end.
  EXPECT_EQ(list[0], gWorkDir + "report.rsp");
  const std::vector<CatalogueRow> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].fileName, "REPORT.RSP");
  EXPECT_TRUE(rows[0].printed);
  EXPECT_FALSE(fs::exists(empty));  // an empty download is dropped
  EXPECT_TRUE(fs::exists(locked));  // left where it is
  EXPECT_TRUE(WorkFiles().empty());
  EXPECT_FALSE(progress->Showing());
  // The progress maximum counts all three files of the list, including the dropped and the refused
  // one.
  EXPECT_EQ(progress->gCurrent->MaxValue(), 3);

  // An empty list shows no progress and adds no message: the one text counted below is still that
  // of the first call.
  std::vector<std::string> none;
  inbox->AddFiles(none, false, true);
  EXPECT_FALSE(progress->Showing());
  EXPECT_EQ(answers.Texts().size(), 1u);
}

TEST_F(InboxOpening, refreshStaysOnTheFocusedRow) {
  inbox->FormCreate();
  for (const char* name : {"a.rsp", "b.rsp", "c.rsp"}) inbox->AddFile(Waiting(name, "x"), false, false, "");
  inbox->tblReports.Open();
  ASSERT_TRUE(inbox->tblReports.FindKey({"B.RSP"}));
  // Added while the table is open and standing on B.RSP. The refresh must therefore both bring in
  // the fourth row and find its way back to the second.
  inbox->AddFile(Waiting("d.rsp", "x"), false, false, "");

  inbox->Refresh1->trigger();

  EXPECT_EQ(inbox->tblReports.RecordCount(), 4);
  EXPECT_EQ(inbox->tblReports.FieldByName("FileName").AsString(), "B.RSP");
  EXPECT_EQ(inbox->windowTitle().toStdString(), "Post Transmit... B.RSP");
  EXPECT_TRUE(inbox->chkDisplayReport->isChecked());
  inbox->tblReports.Close();
}

}  // namespace
