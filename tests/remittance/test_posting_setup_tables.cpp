// The posting set-up tables of the practice tables folder: made by the 835 viewer when they are
// missing, and given the columns of later versions when an 835 is taken in or the viewer opens.
#include <gtest/gtest.h>

#include "ViewerFixture.h"
#include "platform/db/Table.h"
#include "remittance/PostingSetupTables.h"
#include "platform/db/SharedWrites.h"

using eobtest::Grid;

namespace {

// Reads SQLite's own catalogue. An index that SQLite makes by itself for a unique or primary key
// constraint would be listed too, so the exact comparisons below also fail if a table gains such a
// constraint. The table name must be spelled in the case it was created with, as = on text is
// case-sensitive here.
std::vector<std::string> Indexes(db::Connection& conn, const std::string& table) {
  db::Query q(&conn);
  q.SQL.Add("Select name From sqlite_master Where type = 'index' And tbl_name = :t Order By name");
  q.ParamByName("t").SetString(table);
  q.Open();
  std::vector<std::string> names;
  for (q.First(); !q.Eof(); q.Next()) names.push_back(q.FieldByName("name").AsString());
  return names;
}

}  // namespace

class PostingSetupTablesTest : public eobtest::ViewerTest {
 protected:
  // A practice tables folder as an older version left it.
  void OlderFolder(bool withInsuranceCodes) {
    // This runs before the windows are created, so the folder is made here, ahead of the
    // connection to it.
    os::ForceDirectories(TablesFolder());
    db::Connection conn(TablesFolder());
    db::ExecuteScript(conn, postingsetup::PayerIdsScript());
    if (withInsuranceCodes) db::ExecuteScript(conn, postingsetup::InsuranceCodesScript());
    // PAYERIDS comes from the current script, but these two tables are written out in their older
    // shape: APADJS lacks ChallengeClaim and ApplyReversal, APREMS lacks WriteOff. Each table gets
    // one row, so that a test can tell a table that was extended from one that was made again
    // empty.
    conn.Execute(
        "Create Table APADJS( InsuranceCode Char( 10 ), GroupCode Char( 2 ), ReasonCode Char( 5 ),"
        " AdjustmentCode Char( 10 ), Apply Logical, ApplySecondary Logical, ApplyTertiary Logical,"
        " ApplyZeroPayment Logical, StatementNote Char( 128 ) );"
        "Create Table APREMS( InsuranceCode Char( 10 ), Qualifier Char( 2 ), RemarkCode Char( 5 ),"
        " ApplyZeroPayment Logical, StatementNote Char( 128 ) );"
        "Insert Into PAYERIDS (InsuranceCode, PayerID) Values ('BCBS', '87726');"
        "Insert Into APADJS (InsuranceCode, GroupCode, ReasonCode, AdjustmentCode, Apply)"
        " Values ('BCBS', 'CO', '45', 'WO', True);"
        "Insert Into APREMS (InsuranceCode, Qualifier, RemarkCode, ApplyZeroPayment) Values ('BCBS', 'HE', "
        "'N130', True)");
  }
  // Ordered by rowid, so rows come back in the order they were inserted; logical columns are
  // compared as the texts True and False.
  Grid Table(const std::string& table, const std::vector<std::string>& columns) {
    return eobtest::Catalogue(TablesFolder(), columns, table, "rowid");
  }
};

TEST_F(PostingSetupTablesTest, theViewerMakesTheFourTablesOfANewPractice) {
  CreateWindows();
  db::Connection conn(TablesFolder());
  const std::pair<const char*, std::vector<std::string>> tables[] = {
      {"PAYERIDS", {"InsuranceCode", "PayerID", "PayerSecondID", "BPR10", "BPR11", "TRN03", "TRN04"}},
      {"InsuranceCodes",
       {"InsuranceCode", "PaymentTakebackCode", "Apply1CentCharges", "UseAlternativeLookup",
        "WhenAdjustmentCausesCredit", "ModifyCrossOverStatus", "ApplyReversals"}},
      {"APADJS",
       {"InsuranceCode", "GroupCode", "ReasonCode", "AdjustmentCode", "Apply", "ApplySecondary",
        "ApplyTertiary", "ApplyZeroPayment", "StatementNote", "ChallengeClaim", "ApplyReversal"}},
      {"APREMS",
       {"InsuranceCode", "Qualifier", "RemarkCode", "ApplyZeroPayment", "StatementNote", "WriteOff"}},
  };
  // Compares whole lists: a missing, additional or reordered column fails, and the message names
  // the table.
  for (const auto& [table, columns] : tables) EXPECT_EQ(conn.TableColumns(table), columns) << table;
  EXPECT_EQ(Indexes(conn, "PAYERIDS"), (std::vector<std::string>{"PAYERIDS$IDS", "PAYERIDS$PRIMARY"}));
  EXPECT_EQ(Indexes(conn, "InsuranceCodes"), (std::vector<std::string>{"InsuranceCodes$PRIMARY"}));
  EXPECT_EQ(Indexes(conn, "APADJS"), (std::vector<std::string>{"APADJS$PRIMARY"}));
  EXPECT_EQ(Indexes(conn, "APREMS"), (std::vector<std::string>{"APREMS$PRIMARY"}));

  // The keys are not unique (the writers look a key up first); the lookups use the indexes.
  conn.Execute(
      "Insert Into PAYERIDS (InsuranceCode, PayerID) Values ('AETNA', '60054');"
      "Insert Into PAYERIDS (InsuranceCode, PayerID) Values ('AETNA', '60055')");
  db::Table byIds(&conn, "PAYERIDS");
  // The index name is given without its table prefix: IDS selects PAYERIDS$IDS.
  byIds.IndexName = "IDS";
  byIds.Open();
  // Both rows have the InsuranceCode AETNA, so 60055 is found only if the second insert was
  // accepted beside the first.
  EXPECT_TRUE(byIds.FindKey({"60055"}));
  EXPECT_EQ(byIds.FieldByName("InsuranceCode").AsString(), "AETNA");
}

// The older tables must be in place before CreateWindows. The exact one-row grids show that adding
// the missing table neither emptied the others nor added rows to them.
TEST_F(PostingSetupTablesTest, aFolderWithoutInsuranceCodesGetsItAndKeepsTheOtherTables) {
  OlderFolder(false);
  CreateWindows();
  db::Connection conn(TablesFolder());
  EXPECT_TRUE(conn.TableExists("InsuranceCodes"));
  EXPECT_EQ(Table("PAYERIDS", {"InsuranceCode", "PayerID"}), (Grid{{"BCBS", "87726"}}));
  EXPECT_EQ(Table("APADJS", {"ReasonCode", "AdjustmentCode"}), (Grid{{"45", "WO"}}));
}

TEST_F(PostingSetupTablesTest, olderAdjustmentAndRemarkTablesGetTheirLaterColumnsAtTheNextIntake) {
  OlderFolder(true);
  CreateWindows();
  const std::string file =
      work.write("R.835", eobtest::Text(eobtest::Interchange("000000001", {eobtest::SetSpec{}})));
  frm835View->AddFile(file, EraFolder(), '*', ':', '~');

  // The row was inserted before ApplyReversal and ChallengeClaim existed: both must read False for
  // it, while 45, WO and True stay as they were.
  EXPECT_EQ(Table("APADJS", {"ReasonCode", "AdjustmentCode", "Apply", "ApplyReversal", "ChallengeClaim"}),
            (Grid{{"45", "WO", "True", "False", "False"}}));
  EXPECT_EQ(Table("APREMS", {"RemarkCode", "ApplyZeroPayment", "WriteOff"}),
            (Grid{{"N130", "True", "False"}}));
}

// No 835 is taken in here, so the new columns can come only from opening the viewer.
TEST_F(PostingSetupTablesTest, anOlderAdjustmentTableGetsItsLaterColumnsWhenTheViewerOpens) {
  OlderFolder(true);
  CreateWindows();
  // Queued before ViewReports, so that the modal window is answered with Cancel and the check
  // below is reached.
  answers.AnswerModal(ui::ModalResult::Cancel);
  frm835View->ViewReports(EraFolder(), "", false);
  EXPECT_EQ(Table("APADJS", {"ReasonCode", "ApplyReversal", "ChallengeClaim"}),
            (Grid{{"45", "False", "False"}}));
}
