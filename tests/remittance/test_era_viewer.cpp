// The 835 viewer's part in the EOB catalogue: creating it with the window, remittance intake
// through AddFile, and opening the viewer over the catalogue or its archive.
#include <gtest/gtest.h>

#include "ViewerFixture.h"
#include "platform/db/Table.h"

using eobtest::Grid;
using eobtest::Interchange;
using eobtest::SetSpec;
using fixtures::ReadAll;

namespace {

// Reads one column from the grid top to bottom as the rows stand after sorting and filtering, so a
// single vector comparison checks which rows are listed and in what order.
std::vector<std::string> ModelColumn(const ui::LayoutGrid& grid, const std::string& name) {
  std::vector<std::string> out;
  for (int r = 0; r < grid.RowCount(); ++r) out.push_back(grid.Text(r, name));
  return out;
}

}  // namespace

class EraViewerTest : public eobtest::ViewerTest {
 protected:
  // An 835 arriving in the work folder, taken in through the viewer.
  void TakeIn(const std::string& name, const eobtest::Segments& segments) {
    // write() puts the segments into the work folder, and its result is the path AddFile takes.
    // The three characters are the element, component and segment separators. An exception from
    // AddFile passes straight through to the test.
    frm835View->AddFile(work.write(name, eobtest::Text(segments)), EraFolder(), '*', ':', '~');
  }
};

// ---- Creation ----

TEST_F(EraViewerTest, creatingTheViewerMakesTheCatalogueInTheEraFolder) {
  CreateWindows();
  db::Connection conn(EraFolder());
  // Vector equality also compares order, so adding, renaming or moving a catalogue column means
  // changing this list as well.
  EXPECT_EQ(conn.TableColumns("EOBS"), (std::vector<std::string>{"Applied",
                                                                 "Printed",
                                                                 "Recorded",
                                                                 "Archived",
                                                                 "PaymentDate",
                                                                 "PaymentAmount",
                                                                 "MedisoftInsuranceCode",
                                                                 "PayerName",
                                                                 "PayeeName",
                                                                 "Check_EFT_Number",
                                                                 "PayerID",
                                                                 "PayerSecondID",
                                                                 "PayeeID",
                                                                 "PayeeSecondID",
                                                                 "PaymentMethod",
                                                                 "Credit_Debit",
                                                                 "InterchangeControl",
                                                                 "TransactionSetControl",
                                                                 "FileName",
                                                                 "DepositID",
                                                                 "ID",
                                                                 "BPR10",
                                                                 "BPR11",
                                                                 "TRN03",
                                                                 "TRN04"}));
  // The count comes from SQLite's own schema table, which also lists the indexes SQLite makes by
  // itself for unique constraints.
  db::Query indexes(&conn);
  indexes.SQL.Add("Select Count(*) As N From sqlite_master Where type = 'index' And tbl_name = 'EOBS'");
  indexes.Open();
  EXPECT_EQ(indexes.FieldByName("N").AsInteger(), 9);
  EXPECT_FALSE(conn.TableExists("EOB_ARCHIVE"));  // made the first time the archive is opened
  EXPECT_EQ(frm835View->conn835.ConnectPath, EraFolder());
  EXPECT_EQ(frm835View->connVelkar.ConnectPath, TablesFolder());

  // The next start keeps what the catalogue holds.
  TakeIn("R.835", Interchange("000000001", {SetSpec{}}));
  // Destroying and recreating the windows stands in for a restart. The one row taken in above must
  // survive, which shows that creation leaves an existing EOBS table alone, and does so without a
  // message.
  DeleteWindows();
  CreateWindows();
  EXPECT_EQ(eobtest::RowCount(EraFolder()), 1);
  EXPECT_TRUE(answers.AllShown().empty());
}

TEST_F(EraViewerTest, withoutAPracticeContextNothingIsCreated) {
  // The context has to be gone before CreateWindows, because the folders are made while the
  // windows are being created.
  ResetPracticeContext();
  CreateWindows();
  EXPECT_FALSE(os::DirectoryExists(report.dir() + "835"));
  EXPECT_FALSE(os::DirectoryExists(practice.DataDir() + "Quorvane"));
  EXPECT_TRUE(answers.AllShown().empty());
}

TEST_F(EraViewerTest, aFolderThatCannotBeMadeIsReportedAtCreation) {
  // A plain file already holding the name 835 makes creating a directory of that name fail. It has
  // to be in place before the windows are created.
  report.write("835", "a file where the ERA folder belongs");
  CreateWindows();
  // ASSERT rather than EXPECT, because the next check indexes the first text and must not run on
  // an empty list.
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_NE(answers.Texts()[0].find("The ERA folder " + EraFolder() + " cannot be created"),
            std::string::npos)
      << answers.Texts()[0];
}

// ---- Intake ----

TEST_F(EraViewerTest, intakeCataloguesTheFileAndLeavesTheConnectionClosed) {
  CreateWindows();
  // One interchange with two transaction sets gives two catalogue rows, 0001 and 0002, that share
  // the file name R.835.
  TakeIn("R.835", Interchange("000000001", {SetSpec{.st02 = "0001"}, SetSpec{.st02 = "0002"}}));
  EXPECT_EQ(eobtest::Catalogue(EraFolder(), {"FileName", "TransactionSetControl"}),
            (Grid{{"R.835", "0001"}, {"R.835", "0002"}}));
  // Intake moves the file: it is found in the ERA folder and no longer in the work folder.
  EXPECT_TRUE(os::FileExists(EraFolder() + "R.835"));
  EXPECT_FALSE(os::FileExists(work.dir() + "R.835"));
  EXPECT_FALSE(frm835View->conn835.IsConnected());
}

TEST_F(EraViewerTest, intakeThatFailsGivesTheClerkATextAndKeepsTheFile) {
  CreateWindows();
  // The text has an ISA and a GS segment but no ST, so there is no transaction set to make a row
  // from.
  const std::string file = work.write("R.835", eobtest::Text({"ISA*00*x", "GS*HP"}));
  try {
    frm835View->AddFile(file, EraFolder(), '*', ':', '~');
    // Without this line an intake that wrongly succeeded would skip the catch block and its check
    // of the message. FAIL returns from the test and throws nothing, so the handler below does not
    // swallow it.
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "The 835 file R.835 holds no transaction set (no ST and SE segments); it is not catalogued.");
  }
  // After a failed intake the source file is still where it was, and the connection is closed on
  // the error path too.
  EXPECT_TRUE(os::FileExists(file));
  EXPECT_FALSE(frm835View->conn835.IsConnected());
}

// ---- Opening the viewer ----

TEST_F(EraViewerTest, theCatalogueIsListedByPaymentDateAndPayerWithTheLastRowCurrent) {
  practice.AddCarrier({{"Code", "BCBS"}});
  CreateWindows();
  // BETA's date of 20240105 puts it first. ZETA and ALPHA share 20240210, so the payer name
  // decides and ALPHA precedes ZETA, although ALPHA arrives in the later file. Plain intake order
  // would give ZETA, BETA, ALPHA.
  TakeIn("A.835", Interchange("000000001", {SetSpec{.st02 = "0001", .date = "20240210", .payer = "ZETA"},
                                            SetSpec{.st02 = "0002", .date = "20240105", .payer = "BETA"}}));
  TakeIn("B.835", Interchange("000000002", {SetSpec{.st02 = "0001", .date = "20240210", .payer = "ALPHA"}}));

  // The expectations sit inside the modal handler and would be skipped silently if the window
  // never opened. This flag, checked after ViewReports, proves that they ran.
  bool shown = false;
  answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form&) {
    shown = true;
    Tfrm835View& v = *frm835View;
    EXPECT_EQ(ModelColumn(*v.grdReports, "PayerName"), (std::vector<std::string>{"BETA", "ALPHA", "ZETA"}));
    // Rows count from zero, so 2 is the last of the three. The table's cursor must stand on the
    // same EOB as the grid's focus, which the next check confirms through the payer name.
    EXPECT_EQ(v.grdReports->FocusedRow(), 2);
    EXPECT_EQ(v.tblReports.FieldByName("PayerName").AsString(), "ZETA");
    EXPECT_TRUE(v.ArchiveEOBs1->isEnabled());
    EXPECT_EQ(v.grdReports->FilterBarText(), "");
    EXPECT_EQ(v.conn835Post.ConnectPath, EraFolder() + "Post/");
    EXPECT_EQ(v.connVelkar.ConnectPath, TablesFolder());
    EXPECT_EQ(frm835Autopost->connAutopostDir.ConnectPath, EraFolder() + "Post/");
    EXPECT_EQ(frm835Autopost->conn835APMedisoft.ConnectPath, practice.DictionaryPath());
    // ViewReports is given the export folder without a trailing slash, and the stored path has
    // one.
    EXPECT_EQ(frmPostTransmit->ERAExportDir, work.dir() + "export/");
    EXPECT_TRUE(v.tblMWINS.FindKey({"BCBS"}));
    EXPECT_TRUE(v.tblPayerIDs.Active());
    EXPECT_TRUE(v.tblInsuranceCodes.Active());
  });
  // The answer must be scripted before this call, since the handler runs inside it. The last
  // argument selects the archive when true and the catalogue when false.
  frm835View->ViewReports(EraFolder(), work.dir() + "export", false);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(frm835View->conn835.IsConnected());
  EXPECT_FALSE(frm835View->conn835Post.IsConnected());
}

TEST_F(EraViewerTest, theArchiveOfAPracticeThatNeverArchivedIsCreatedEmpty) {
  CreateWindows();
  // With one EOB in the catalogue, the zero rows seen below can only come from the separate
  // archive table.
  TakeIn("A.835", Interchange("000000001", {SetSpec{}}));
  answers.AnswerModal(ui::ModalResult::Cancel, [](ui::Form&) {
    EXPECT_EQ(frm835View->tblReports.TableName, "EOB_ARCHIVE");
    EXPECT_EQ(frm835View->grdReports->RowCount(), 0);
    EXPECT_FALSE(frm835View->ArchiveEOBs1->isEnabled());
  });
  frm835View->ViewReports(EraFolder(), "", true);
  db::Connection conn(EraFolder());
  EXPECT_TRUE(conn.TableExists("EOB_ARCHIVE"));

  // Opening the catalogue again offers the archive command again.
  answers.AnswerModal(ui::ModalResult::Cancel, [](ui::Form&) {
    EXPECT_EQ(frm835View->grdReports->RowCount(), 1);
    EXPECT_TRUE(frm835View->ArchiveEOBs1->isEnabled());
  });
  frm835View->ViewReports(EraFolder(), "", false);
}

TEST_F(EraViewerTest, hidingArchivedEobsFiltersTheList) {
  CreateWindows();
  TakeIn("A.835", Interchange("000000001", {SetSpec{.st02 = "0001", .payer = "OLD"},
                                            SetSpec{.st02 = "0002", .payer = "NEW"}}));
  {
    db::Connection conn(EraFolder());
    // The mark is set through a connection of its own, which the enclosing block closes before the
    // viewer opens the catalogue.
    conn.Execute("Update EOBS Set Archived = True Where TransactionSetControl = '0001'");
  }
  struct Case {
    bool hide;
    std::vector<std::string> payers;
    const char* filter;
  };
  // With hiding on, only NEW remains. With it off, both are listed, NEW before OLD by payer name
  // because the two sets have the same default date. Running the false case second also shows that
  // the earlier filter does not linger.
  for (const Case& c : {Case{true, {"NEW"}, "Not Archived"}, Case{false, {"NEW", "OLD"}, ""}}) {
    frm835Setup->cbHideArchive->setChecked(c.hide);
    answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form&) {
      EXPECT_EQ(ModelColumn(*frm835View->grdReports, "PayerName"), c.payers);
      EXPECT_EQ(frm835View->grdReports->FilterBarText(), c.filter);
    });
    frm835View->ViewReports(EraFolder(), "", false);
  }
}

TEST_F(EraViewerTest, anOlderCatalogueGetsItsArchivedColumnWhenOpened) {
  CreateWindows();
  {
    // CreateWindows has already made a current EOBS, so it is dropped and replaced by a smaller
    // table without Recorded and Archived. The table keeps an index on payment date and payer
    // name.
    db::Connection conn(EraFolder());
    conn.DropTable("EOBS");
    conn.Execute(
        "Create Table EOBS( Applied Logical, Printed Logical, PaymentDate Date, PayerName Char( 60 ),"
        " FileName Char( 200 ), ID AutoInc );"
        "EXECUTE PROCEDURE sp_CreateIndex90( 'EOBS', 'EOBS.adi', 'IDXDATE', 'PAYMENTDATE;PAYERNAME', '', 2,"
        " 512, NULL );"
        "Insert Into EOBS (Applied, Printed, PayerName, FileName) Values (True, False, 'OLD', 'OLD.835')");
  }
  // Hiding archived EOBs makes the filter depend on the column the old table lacks. OLD must still
  // be listed, so its new Archived value has to count as not archived; the check at the end reads
  // it back as False.
  frm835Setup->cbHideArchive->setChecked(true);
  answers.AnswerModal(ui::ModalResult::Cancel, [](ui::Form&) {
    EXPECT_EQ(ModelColumn(*frm835View->grdReports, "PayerName"), (std::vector<std::string>{"OLD"}));
  });
  frm835View->ViewReports(EraFolder(), "", false);
  EXPECT_EQ(eobtest::Catalogue(EraFolder(), {"PayerName", "Applied", "Archived"}),
            (Grid{{"OLD", "True", "False"}}));
}

TEST_F(EraViewerTest, withoutSubmitterIdTheViewerIsNotShown) {
  CreateWindows();
  // Cleared only after the windows exist, so that it is ViewReports that meets the empty ID.
  gSubmitterID.clear();
  frm835View->ViewReports(EraFolder(), "", false);  // a modal showing would find no scripted answer
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Submitter ID was not properly identified."}));
  EXPECT_FALSE(frm835View->Showing());
}

TEST_F(EraViewerTest, aCatalogueThatCannotBeOpenedIsReportedAndNotShown) {
  CreateWindows();
  {
    db::Connection conn(EraFolder());
    // Dropped after CreateWindows, which would otherwise make the table again.
    conn.DropTable("EOBS");
  }
  frm835View->ViewReports(EraFolder(), "", false);
  ASSERT_EQ(answers.Texts().size(), 1u);
  // Only the table's name is required in the message; the rest of the wording is left open.
  EXPECT_NE(answers.Texts()[0].find("EOBS"), std::string::npos) << answers.Texts()[0];
  // A failed opening must also leave the connection closed, just as an ordinary showing does.
  EXPECT_FALSE(frm835View->conn835.IsConnected());
}
