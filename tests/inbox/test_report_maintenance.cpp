// Maintenance of the report catalogue on a real catalogue and receiver data folder, the clock
// fixed: the 180-day limits of the archive and the purges, the archive's copies, Recover, Fix
// Broken links, Delete XML 997, the Date column's type, and File Maintenance alone and while
// another workstation holds the catalogue.
#include <filesystem>
#include <map>

#include "IntakeFixture.h"
#include "fixtures/ChildProcess.h"
#include "fixtures/Practice.h"
#include "inbox/ReportCatalogue.h"
#include "platform/db/DataSet.h"
#include "platform/os/Clock.h"
#include "platform/os/InstanceLock.h"

namespace {

using namespace intaketest;
using ui::Button;
using Names = std::vector<std::string>;

const db::Date kToday(2026, 7, 1);

class ReportMaintenance : public IntakeTest {
 protected:
  ReportMaintenance() {
    inbox->FormCreate();
    db::Connection prepare(gReportDir);
    catalogue::Upgrade(prepare);
  }

  // A catalogued file of the folder (the receiver data folder unless told) dated daysAgo before
  // today.
  void Catalogue(const std::string& name, const std::string& ext, int type, int daysAgo,
                 const std::string& content = "x", const std::string& folder = "") {
    CatalogueFile(folder.empty() ? gReportDir : folder, name, ext, type, kToday.AddDays(-daysAgo), content);
  }
  static Names NamesOf(const std::vector<CatalogueRow>& rows) {
    Names names;
    for (const CatalogueRow& r : rows) names.push_back(r.fileName);
    return names;
  }
  static std::string Archive() { return gReportDir + "Archive/"; }
  static db::ColumnKind DateKind() {
    db::Connection connection(gReportDir);
    db::Query q(&connection);
    q.SQL.SetText("Select [Date] From ediFiles");
    q.Open();
    return q.FieldByName("Date").Kind();
  }
  static std::vector<std::string> DateTexts() {
    db::Connection connection(gReportDir);
    db::Query q(&connection);
    q.SQL.SetText("Select [Date] As D From ediFiles Order By FileName");
    q.Open();
    std::vector<std::string> dates;
    for (q.First(); !q.Eof(); q.Next()) dates.push_back(q.FieldByName("D").AsDateTime().Iso());
    return dates;
  }

  os::FixedClock clock{os::LocalTime{2026, 7, 1, 12, 0, 0, 0}};
};

// --- The 180-day limits ------------------------------------------------------------------------

// Rows of 179, 180 and 181 days: the archive takes those before today minus 180 days, the purges
// those on or before that day, each only of its own kind.
TEST_F(ReportMaintenance, theArchiveAndThePurgesKeepTheirAgeLimits) {
  struct Case {
    const char* command;
    Names kept;      // in the receiver data folder
    Names archived;  // in "Archive/"
  };
  const Case cases[] = {
      {"archive", {"A179.837", "A180.837", "K179.997", "K180.997"}, {"A181.837", "K181.997"}},
      {"purge 837", {"A179.837", "K179.997", "K180.997", "K181.997"}, {}},
      {"purge 997", {"A179.837", "A180.837", "A181.837", "K179.997"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    for (const std::string& folder : {gReportDir, Archive()}) {
      for (const std::string& name : FilesIn(folder)) fs::remove(folder + name);
      db::Connection(folder).Execute("Delete From ediFiles");
    }
    for (int days : {179, 180, 181}) {
      Catalogue("A" + std::to_string(days) + ".837", "837", 5, days);
      Catalogue("K" + std::to_string(days) + ".997", "997", 8, days);
    }
    const std::string command = c.command;
    if (command == "archive") {
      answers.Answer(Button::Yes);
      inbox->ArchiveReports1Click();
    } else if (command == "purge 837") {
      inbox->Purge837filesolderthan180days1Click();
    } else {
      inbox->Purge997filesolderthan180days1Click();
    }
    EXPECT_EQ(NamesOf(Rows()), c.kept);
    EXPECT_EQ(Stored(), c.kept);
    EXPECT_EQ(NamesOf(RowsOf(Archive())), c.archived);
    EXPECT_EQ(FilesIn(Archive()), c.archived);
    EXPECT_EQ(answers.Pending(), 0u);
  }
  EXPECT_FALSE(progress->Showing());
  EXPECT_TRUE(progress->gCurrent->isVisibleTo(progress.get()));
}

// --- Archive ------------------------------------------------------------------------------------

// The report of the receiver data folder replaces an older copy in "Archive/", whether the
// archive catalogue has its row or only the file lies there; the archived row keeps its columns.
TEST_F(ReportMaintenance, archivingReplacesAnEarlierArchiveCopyOfTheName) {
  for (const bool archiveRow : {true, false}) {
    SCOPED_TRACE(archiveRow ? "row in the archive catalogue" : "stray file in Archive/");
    if (archiveRow)
      Catalogue("R.997", "997", 10, 400, "older", Archive());
    else
      os::WriteFileAtomic(Archive() + "R.997", "stray");
    Catalogue("R.997", "997", 10, 200, "newer");
    db::Connection(gReportDir).Execute("Update ediFiles Set PayerName = 'ACME', Amount = '12.50', APPLIED = True");
    answers.Answer(Button::Yes);
    inbox->ArchiveReports1Click();
    EXPECT_EQ(fixtures::ReadAll(Archive() + "R.997"), "newer");
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(Rows().empty());
    const auto archived = RowsOf(Archive());
    ASSERT_EQ(archived.size(), 1u);
    if (!archiveRow) {
      EXPECT_EQ(archived[0].payerName, "ACME");
      EXPECT_EQ(archived[0].amount, "12.50");
      EXPECT_TRUE(archived[0].applied);
      EXPECT_EQ(archived[0].date, kToday.AddDays(-200));
    }
    fs::remove(Archive() + "R.997");
    db::Connection(Archive()).Execute("Delete From ediFiles");
  }
}

// A copy that cannot be made leaves the file and its row where they were and puts no row into the
// archive catalogue; a row whose name leads out of the folder is not followed.
TEST_F(ReportMaintenance, aReportThatCannotBeArchivedStaysWithItsRow) {
  Catalogue("BLOCKED.997", "997", 10, 200);
  fs::create_directories(Archive() + "BLOCKED.997");  // a folder where the copy would go
  Catalogue("OK.997", "997", 10, 200);
  os::WriteFileAtomic(root.dir() + "OUTSIDE.997", "outside");
  {
    db::Connection connection(gReportDir);
    db::Query add(&connection);
    add.SQL.Assign(catalogue::InsertStatement());
    catalogue::Row row;
    row.fileName = "../../OUTSIDE.997";
    row.date = kToday.AddDays(-200);
    catalogue::BindInsert(add, row);
    add.ExecSQL();
  }
  answers.Answer(Button::Yes);
  inbox->ArchiveReports1Click();
  EXPECT_EQ(NamesOf(Rows()), (Names{"../../OUTSIDE.997", "BLOCKED.997"}));
  EXPECT_EQ(Stored(), (Names{"BLOCKED.997"}));
  EXPECT_EQ(NamesOf(RowsOf(Archive())), (Names{"OK.997"}));
  EXPECT_TRUE(os::FileExists(root.dir() + "OUTSIDE.997"));
  EXPECT_FALSE(os::FileExists(Archive() + "OUTSIDE.997"));
  EXPECT_EQ(answers.Texts().size(), 3u);  // the question and two messages
}

TEST_F(ReportMaintenance, archivingNothingOrAnsweringNoMovesNothing) {
  Catalogue("NEW.997", "997", 10, 10);
  Catalogue("OLD.997", "997", 10, 300);
  answers.Answer(Button::No);
  inbox->ArchiveReports1Click();
  EXPECT_EQ(Stored(), (Names{"NEW.997", "OLD.997"}));
  EXPECT_FALSE(progress->Showing());
}

// --- Recover, broken links, Delete XML 997 ------------------------------------------------------

// Only the uncatalogued 997 becomes a row (an acknowledgment, marked printed, processed and
// applied); the BAK file, the folder's database and a catalogued file are passed over, and the
// row that was there stays as it was.
TEST_F(ReportMaintenance, recoverCataloguesOnlyReportFilesWithoutARow) {
  Catalogue("KEPT.RSP", "RSP", 10, 5);
  os::WriteFileAtomic(gReportDir + "OLD.BAK", "backup");
  os::WriteFileAtomic(gReportDir + "000000123.997", "ISA");
  os::SetFileModified(gReportDir + "000000123.997", kArrived);
  inbox->RecoverFilesRemovedfromIndex1Click();
  EXPECT_TRUE(answers.Saw("Done."));
  const auto rows = Rows();
  ASSERT_EQ(NamesOf(rows), (Names{"000000123.997", "KEPT.RSP"}));
  EXPECT_EQ(rows[0].ext, "997");
  EXPECT_EQ(rows[0].type, 8);
  EXPECT_TRUE(rows[0].printed);
  EXPECT_TRUE(rows[0].processed);
  EXPECT_TRUE(rows[0].applied);
  EXPECT_EQ(rows[0].date, LocalDateOf(kArrived));
  EXPECT_FALSE(rows[1].printed);
  EXPECT_EQ(rows[1].date, kToday.AddDays(-5));
}

// A workstation between reading a CAREVU report and applying it holds Rejectionstmp through a
// lock file in the receiver data folder. Recover takes none of the folder's own files for a
// report: the lock files keep their names and get no row, the report beside them does, and
// another workstation still cannot take the hold until the first lets it go.
TEST_F(ReportMaintenance, recoverLeavesTheFoldersOwnFilesAloneWhileAnotherWorkstationHoldsRejectionstmp) {
  fixtures::Practice practice;
  const std::string report = gWorkDir + "HELD.RSP";
  os::WriteFileAtomic(report, "END OF REPORT\r\n");
  fixtures::ChildProcess holder({REJECTIONS_WORKER, practice.DictionaryPath(), gReportDir, report, "WS1"});
  ASSERT_EQ(holder.ReadLine(), "READY");
  ASSERT_EQ(holder.ReadLine(), "READ");
  os::InstanceLock other("Rejectionstmp", gReportDir);
  ASSERT_TRUE(fs::exists(other.FileName()));
  ASSERT_FALSE(other.Acquire());
  // The lock file of a hold of another name, in another spelling, and a report without a row.
  os::WriteFileAtomic(gReportDir + "Intake.LOCK", "");
  os::WriteFileAtomic(gReportDir + "000000123.997", "ISA");

  inbox->RecoverFilesRemovedfromIndex1Click();
  EXPECT_TRUE(answers.Saw("Done."));
  EXPECT_EQ(NamesOf(Rows()), (Names{"000000123.997"}));
  EXPECT_EQ(Stored(), (Names{"000000123.997", "Intake.LOCK", "Rejectionstmp.lock"}));
  EXPECT_FALSE(other.Acquire());
  EXPECT_EQ(other.Error(), "");

  holder.CloseInput();
  EXPECT_EQ(holder.ReadAllLines(), Names{"DONE"});
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_TRUE(other.Acquire());
}

// Rows that name the folder's own files (as an earlier Recover made them of the hold's lock file
// and the database's journals) lead to no file: the archive and the purges leave those files
// where they are, and Fix Broken links removes the rows.
TEST_F(ReportMaintenance, rowsNamingTheFoldersOwnFilesArchiveOrPurgeNoFile) {
  const Names own = {"REJECTIONSTMP.LOCK", "TABLES.SQLITE-SHM"};
  for (const std::string& name : own) Catalogue(name, "837", 5, 200);
  Catalogue("OLD.RSP", "RSP", 10, 200);

  inbox->Purge837filesolderthan180days1Click();
  EXPECT_EQ(NamesOf(Rows()), (Names{"OLD.RSP", own[0], own[1]}));
  EXPECT_EQ(Stored(), (Names{"OLD.RSP", own[0], own[1]}));

  answers.Answer(Button::Yes);
  inbox->ArchiveReports1Click();
  EXPECT_EQ(NamesOf(RowsOf(Archive())), Names{"OLD.RSP"});
  EXPECT_EQ(FilesIn(Archive()), Names{"OLD.RSP"});
  EXPECT_EQ(NamesOf(Rows()), own);
  EXPECT_EQ(Stored(), own);
  for (const std::string& name : own) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(
        answers.Saw("\"" + name + "\" does not name a file of " + gReportDir + ": it is not archived."));
  }

  inbox->FixBrokenlinks1Click();
  EXPECT_EQ(NamesOf(Rows()), Names{});
  EXPECT_EQ(Stored(), own);
}

TEST_F(ReportMaintenance, fixBrokenLinksRemovesTheRowsWithoutTheirFile) {
  Catalogue("HERE.997", "997", 10, 1);
  Catalogue("GONE.997", "997", 10, 1);
  fs::remove(gReportDir + "GONE.997");
  inbox->FixBrokenlinks1Click();
  EXPECT_EQ(NamesOf(Rows()), (Names{"HERE.997"}));
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(ReportMaintenance, deleteXml997RemovesXmlAcknowledgmentsAndMakes997sResponseReports) {
  Catalogue("ACK.XML", "XML", 8, 1);
  Catalogue("ERA.XML", "XML", 9, 1);
  Catalogue("SENT.997", "997", 5, 1);
  Catalogue("REPORT.997", "997", 10, 1);
  inbox->DeleteXML9971Click();
  std::map<std::string, int> types;
  for (const CatalogueRow& r : Rows()) types[r.fileName] = r.type;
  EXPECT_EQ(types, (std::map<std::string, int>{{"ERA.XML", 9}, {"REPORT.997", 10}, {"SENT.997", 10}}));
  EXPECT_EQ(Stored(), (Names{"ERA.XML", "REPORT.997", "SENT.997"}));
}

// --- The Date column ------------------------------------------------------------------------------

// To a timestamp twice (the second run only refreshes the times) and back: every row and its
// value stays, a row without its file keeps its date, and the indexes stay.
TEST_F(ReportMaintenance, theDateColumnSwitchesBetweenDateAndTimestampKeepingEveryRow) {
  Catalogue("A.997", "997", 10, 3);
  Catalogue("B.837", "837", 5, 2);
  Catalogue("C.RSP", "RSP", 10, 1);
  os::SetFileModified(gReportDir + "A.997", kArrived);
  os::SetFileModified(gReportDir + "B.837", kArrived);
  fs::remove(gReportDir + "C.RSP");
  auto stampOf = [](const os::FileTime& time) {
    const os::LocalTime local = os::ToLocalTime(time);
    return db::DateTime{LocalDateOf(time), local.hour, local.minute, local.second}.Iso();
  };
  const std::string kept = db::DateTime{kToday.AddDays(-1)}.Iso();
  const os::FileTime later{kArrived.seconds + 3600, 0};
  for (const os::FileTime& bTime : {kArrived, later}) {
    SCOPED_TRACE(stampOf(bTime));
    os::SetFileModified(gReportDir + "B.837", bTime);
    inbox->ConvertDateToTimeStamp1Click();
    EXPECT_EQ(DateKind(), db::ColumnKind::TimeStamp);
    EXPECT_EQ(DateTexts(), (std::vector<std::string>{stampOf(kArrived), stampOf(bTime), kept}));
  }
  inbox->ConvertTimeStamptoDate1Click();
  EXPECT_EQ(DateKind(), db::ColumnKind::Date);
  const auto rows = Rows();
  ASSERT_EQ(NamesOf(rows), (Names{"A.997", "B.837", "C.RSP"}));
  EXPECT_EQ(rows[0].date, LocalDateOf(kArrived));
  EXPECT_EQ(rows[2].date, kToday.AddDays(-1));
  EXPECT_EQ(rows[1].ext, "837");
  db::Connection connection(gReportDir);
  EXPECT_TRUE(catalogue::HasIndexes(connection));
}

// --- File Maintenance ---------------------------------------------------------------------------

TEST_F(ReportMaintenance, fileMaintenanceRebuildsMissingIndexesAndKeepsTheRows) {
  Catalogue("A.997", "997", 10, 3);
  Catalogue("B.837", "837", 5, 2);
  {
    db::Connection connection(gReportDir);
    for (const char* index : {"ediFiles$FILENAME", "ediFiles$DATE", "FILENAME", "DATE"})
      connection.Execute(std::string("Drop Index If Exists \"") + index + "\"");
    ASSERT_FALSE(catalogue::HasIndexes(connection));
  }
  Names eobFolders;
  inbox->IndexEobs = [&](const std::string& folder) { eobFolders.push_back(folder); };
  EXPECT_TRUE(inbox->FileMaintenance());
  db::Connection connection(gReportDir);
  EXPECT_TRUE(catalogue::HasIndexes(connection));
  EXPECT_EQ(NamesOf(Rows()), (Names{"A.997", "B.837"}));
  EXPECT_EQ(eobFolders, (Names{gReportDir + "835/"}));
  EXPECT_FALSE(progress->Showing());
  EXPECT_EQ(progress->gTotal->Progress(), 3);
  EXPECT_TRUE(answers.Texts().empty());
}

// Another workstation writing to the catalogue's folder, or holding one of its rows: File
// Maintenance ends with the lock conflict's message, the Progress window closed, nothing changed;
// "Pack and Index" then does not say "Done.".
TEST_F(ReportMaintenance, fileMaintenanceWhileAnotherWorkstationHoldsTheCatalogueEndsWithTheError) {
  Catalogue("A.997", "997", 10, 3);
  const std::string file = db::Connection(gReportDir).DatabaseFile();
  const std::vector<std::vector<std::string>> peers = {
      {DB_LOCK_PEER, file, "write"},
      {DB_LOCK_PEER, file, "hold", "ediFiles", "FileName", "A.997"},
  };
  bool eobsIndexed = false;
  inbox->IndexEobs = [&](const std::string&) { eobsIndexed = true; };
  for (const auto& args : peers) {
    SCOPED_TRACE(args[2]);
    fixtures::ChildProcess peer(args);
    ASSERT_FALSE(peer.ReadLine().empty());
    for (const bool fromMenu : {false, true}) {
      const std::size_t shown = answers.Texts().size();
      if (fromMenu)
        inbox->PackandIndex2Click();
      else
        EXPECT_FALSE(inbox->FileMaintenance());
      ASSERT_EQ(answers.Texts().size(), shown + 1);
      EXPECT_NE(answers.Texts().back().find("NativeError = 5035"), std::string::npos) << answers.Texts().back();
      EXPECT_FALSE(progress->Showing());
      EXPECT_FALSE(eobsIndexed);
    }
    peer.CloseInput();
    peer.Wait();
  }
  EXPECT_EQ(NamesOf(Rows()), (Names{"A.997"}));
}

// --- The archive view ---------------------------------------------------------------------------

TEST_F(ReportMaintenance, theMaintenanceCommandsAreOfferedInTheMainViewOnly) {
  for (const bool archive : {false, true}) {
    SCOPED_TRACE(archive ? "archive view" : "main view");
    bool maintenance = false, fixes = false, conversion = false;
    answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form&) {
      maintenance = inbox->Maintenance1->menuAction()->isVisible();
      fixes = inbox->Fixes1->menuAction()->isVisible();
      conversion = inbox->Conversion1->menuAction()->isVisible();
    });
    inbox->ArchiveReports1->setEnabled(!archive);
    inbox->ViewReports(archive ? Archive() : gReportDir, "");
    inbox->ArchiveReports1->setEnabled(true);
    EXPECT_EQ(maintenance, !archive);
    EXPECT_EQ(fixes, !archive);
    EXPECT_EQ(conversion, !archive);
  }
}

}  // namespace
