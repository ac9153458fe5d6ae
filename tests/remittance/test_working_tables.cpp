// The working tables of an EOB: their creation, the columns older folders lack, the
// statements that change them in bulk, and the working folder's name.
#include <gtest/gtest.h>

#include <algorithm>

#include "ReaderFixture.h"
#include "fixtures/TempDir.h"
#include "platform/db/SharedWrites.h"
#include "shell/PathHelpers.h"

namespace {

// A folder holding the working tables as the creation script makes them.
class WorkingTablesTest : public ::testing::Test {
 protected:
  // Each test starts from the full, empty set of tables, so one that needs an older layout has to
  // drop tables first.
  WorkingTablesTest() : conn(folder.dir()) { db::ExecuteScript(conn, working::CreateScript()); }

  // Gives each row as text, its columns as Name=value joined by "|". A column that is null is left
  // out, while an empty text, a zero or a False is shown; the expected rows below rely on that
  // difference.
  std::vector<std::string> Rows(const std::string& table) { return eobtest::Rows(conn, table); }
  // Runs a statement's lines as one query with the parameter given.
  void Run(const std::vector<std::string>& statement, const std::string& param = "", const db::Value& value = {}) {
    db::Query q(&conn);
    q.SQL.Assign(statement);
    if (!param.empty()) q.ParamByName(param).SetValue(value);
    q.ExecSQL();
  }

  // The folder has to be declared before the connection: members are built in this order and
  // destroyed in reverse, so the directory exists when the database is opened and is still there
  // when it is closed.
  fixtures::TempDir folder;
  db::Connection conn;
};

}  // namespace

TEST_F(WorkingTablesTest, theScriptMakesTheSixteenTablesWithTheirIndexes) {
  const std::vector<std::string> tables = {"ERA1000", "ERA2100", "CAS2100", "ERA2110", "CAS2110", "ADJCODES",
                                           "REMCODES", "AMT",     "DTM",     "LQ",      "MIA",     "MOA",
                                           "PER",      "PLB",     "QTY",     "REF"};
  // Comparing whole vectors fixes the order of the names as well as their number.
  EXPECT_EQ(working::TableNames(), tables);
  for (const std::string& t : tables) EXPECT_TRUE(conn.TableExists(t)) << t;
  // Every table but the header and PLB is looked up by its keys.
  db::Query indexes(&conn);
  // The indexes SQLite makes by itself for unique and primary keys have no sql text, so the
  // condition leaves only those the script creates.
  indexes.SQL.Add("Select tbl_name From sqlite_master Where type = 'index' And sql Is Not Null Order By tbl_name");
  indexes.Open();
  std::vector<std::string> indexed;
  // One row comes back per index, so a table with a second index would appear twice and fail the
  // comparison.
  for (; !indexes.Eof(); indexes.Next()) indexed.push_back(indexes.Fields(0).AsString());
  std::vector<std::string> expected;
  std::copy_if(tables.begin(), tables.end(), std::back_inserter(expected),
               [](const std::string& t) { return t != "ERA1000" && t != "PLB"; });
  // The query's order is by name, so the expected names, listed in the script's order, are sorted
  // to match.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(indexed, expected);
}

TEST_F(WorkingTablesTest, statusTextsAreCutToThirtyAndAmountsKeptExactly) {
  conn.Execute(
      "INSERT INTO ERA2110 (ID2100, ID2110, Status, PostingReason, ChargeAmount, PaymentAmount) VALUES "
      "(1, 1, 'Can not be posted because the charge was not found', 'x', 1234567.89, 0.1)");
  db::Query q(&conn);
  q.SQL.Add("Select * From ERA2110");
  q.Open();
  // The first thirty characters end with the blank after "the"; the text read back has 29, without
  // that blank.
  EXPECT_EQ(q.FieldByName("Status").AsString(), "Can not be posted because the");
  EXPECT_EQ(q.FieldByName("ChargeAmount").AsCurrency(), db::Currency::FromCents(123456789));
  // In binary floating point 0.1 * 3 is not exactly 0.3; as currency it has to be exactly 30
  // cents.
  EXPECT_EQ(q.FieldByName("PaymentAmount").AsCurrency() * 3, db::Currency::FromCents(30));
}

TEST_F(WorkingTablesTest, anOlderFolderGetsTheLaterColumnsWithFalseInItsRows) {
  // The folder as an older version made it: without the three later changes.
  conn.DropTable("ADJCODES");
  conn.DropTable("ERA2100");
  conn.Execute("CREATE TABLE ADJCODES (InsuranceCode Char(10), GroupCode Char(2), ReasonCode Char(30), Apply Logical)");
  conn.Execute("CREATE TABLE ERA2100 (ID2100 Integer, PatientControl Char(38))");
  conn.Execute("INSERT INTO ADJCODES (GroupCode, ReasonCode, Apply) VALUES ('CO', '45', 1)");
  conn.Execute("INSERT INTO ERA2100 (ID2100, PatientControl) VALUES (1, 'PC1')");

  working::Upgrade(conn);
  working::Upgrade(conn);  // a second time finds nothing to do

  EXPECT_EQ(Rows("ADJCODES"),
            (std::vector<std::string>{"GroupCode=CO|ReasonCode=45|Apply=True|ApplyReversal=False|ChallengeClaim=False"}));
  EXPECT_EQ(Rows("ERA2100"), (std::vector<std::string>{"ID2100=1|PatientControl=PC1|CasePrintStatement=False"}));
  // The other two added columns are null in the old row, so Rows leaves them out and only the
  // table's column list can show them.
  const std::vector<std::string> columns = conn.TableColumns("ERA2100");
  EXPECT_NE(std::find(columns.begin(), columns.end(), "CaseSecondaryInsurance"), columns.end());
  EXPECT_NE(std::find(columns.begin(), columns.end(), "MEDISOFT_CASENUMBER"), columns.end());
}

TEST_F(WorkingTablesTest, theEobsInsuranceCodeGoesIntoEveryRowOfItsCodeTables) {
  conn.Execute("INSERT INTO ERA1000 (PayerName, InsuranceCode) VALUES ('ACME', 'OLD')");
  // These rows have no insurance code at all, the other tables' rows have OLD: the statement has
  // to fill in both alike.
  conn.Execute("INSERT INTO ADJCODES (GroupCode, ReasonCode) VALUES ('CO', '45'), ('PR', '1')");
  conn.Execute("INSERT INTO CAS2100 (ID2100, InsuranceCode) VALUES (1, 'OLD')");
  conn.Execute("INSERT INTO CAS2110 (ID2100, ID2110, InsuranceCode) VALUES (1, 1, 'OLD')");
  conn.Execute("INSERT INTO REMCODES (Qualifier, RemarkCode, InsuranceCode) VALUES ('HE', 'N130', 'OLD')");
  conn.Execute("INSERT INTO LQ (ID2100, InsuranceCode) VALUES (1, 'OLD')");

  // A single run with one parameter changes all five tables checked below.
  Run(working::WorkingInsCodeStatement(), "cod", "NEW01");

  EXPECT_EQ(Rows("ERA1000"), (std::vector<std::string>{"PayerName=ACME|InsuranceCode=NEW01"}));
  EXPECT_EQ(Rows("ADJCODES"), (std::vector<std::string>{"InsuranceCode=NEW01|GroupCode=CO|ReasonCode=45",
                                                        "InsuranceCode=NEW01|GroupCode=PR|ReasonCode=1"}));
  EXPECT_EQ(Rows("CAS2100"), (std::vector<std::string>{"ID2100=1|InsuranceCode=NEW01"}));
  EXPECT_EQ(Rows("CAS2110"), (std::vector<std::string>{"ID2100=1|ID2110=1|InsuranceCode=NEW01"}));
  EXPECT_EQ(Rows("REMCODES"), (std::vector<std::string>{"InsuranceCode=NEW01|Qualifier=HE|RemarkCode=N130"}));
  // The LQ rows keep the code they were read with.
  EXPECT_EQ(Rows("LQ"), (std::vector<std::string>{"InsuranceCode=OLD|ID2100=1"}));

  // Both statements run before either table is checked, so this also shows that the second leaves
  // the ADJCODES rows alone.
  Run(working::AdjCodesInsStatement(), "ins", "ADJ");
  Run(working::RemCodesInsStatement(), "ins", "REM");
  EXPECT_EQ(Rows("ADJCODES").at(1), "InsuranceCode=ADJ|GroupCode=PR|ReasonCode=1");
  EXPECT_EQ(Rows("REMCODES").at(0), "InsuranceCode=REM|Qualifier=HE|RemarkCode=N130");
}

TEST_F(WorkingTablesTest, theAdjustmentListsResetTakesBackZeroPaidLinesAndEveryAdjustment) {
  // The amounts lie at zero and on both sides of it: only the line paid exactly 0 is reset, and a
  // takeback of -0.01 keeps its mark and reason.
  conn.Execute(
      "INSERT INTO ERA2110 (ID2100, ID2110, PaymentAmount, Apply, PostingReason) VALUES "
      "(1, 1, 0, 1, 'Zero payment'), (1, 2, 10, 1, 'Ready'), (1, 3, -0.01, 1, 'Takeback')");
  conn.Execute(
      "INSERT INTO CAS2110 (ID2100, ID2110, Apply, PostingReason) VALUES (1, 1, 1, 'Ready'), (1, 2, 1, 'Ready')");

  Run(working::ApplySpecialStatement());

  EXPECT_EQ(Rows("ERA2110"), (std::vector<std::string>{
                                 "ID2100=1|ID2110=1|PostingReason=|PaymentAmount=0|Apply=False",
                                 "ID2100=1|ID2110=2|PostingReason=Ready|PaymentAmount=10|Apply=True",
                                 "ID2100=1|ID2110=3|PostingReason=Takeback|PaymentAmount=-0.01|Apply=True",
                             }));
  // The second adjustment belongs to the line paid 10, which stays applied, yet it is reset too.
  // The reason becomes an empty text, not null, or Rows would not show it.
  EXPECT_EQ(Rows("CAS2110"), (std::vector<std::string>{"ID2100=1|ID2110=1|PostingReason=|Apply=False",
                                                       "ID2100=1|ID2110=2|PostingReason=|Apply=False"}));
}

TEST_F(WorkingTablesTest, chargeEntryNumbersBeyondTheLastEntryAreForgotten) {
  conn.Execute(
      "INSERT INTO ERA2110 (ID2100, ID2110, Charge_EntryNumber) VALUES (1, 1, 500), (1, 2, 501), (1, 3, 0)");
  // The bound itself is kept: with 500 given, entry 500 stays, 501 becomes 0, and 0 stays as it
  // was.
  Run(working::ResetChargeEntryStatement(), "ent", db::Value(int64_t{500}));
  EXPECT_EQ(Rows("ERA2110"), (std::vector<std::string>{"ID2100=1|ID2110=1|Charge_EntryNumber=500",
                                                       "ID2100=1|ID2110=2|Charge_EntryNumber=0",
                                                       "ID2100=1|ID2110=3|Charge_EntryNumber=0"}));
}

TEST(WorkingFolder, isTheCatalogueIdWithTheChartPrefixWhenOneIsUsed) {
  const std::string sep(1, PathDelim);
  struct Case {
    // The prefix counts only when its use is switched on: 1234 with AB gives 1234 or 1234-AB.
    int64_t id;
    bool usePrefix;
    const char* prefix;
    std::string folder;
  } cases[] = {
      {1234, false, "AB", "ERA" + sep + "1234" + sep},
      {1234, true, "AB", "ERA" + sep + "1234-AB" + sep},
      {7, true, "", "ERA" + sep + "7-" + sep},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(working::WorkingFolder("ERA" + sep, c.id, c.usePrefix, c.prefix), c.folder) << c.id << c.prefix;
  }
}

// ---- The working folder of an EOB, prepared by the viewer ----

class WorkingFolderTest : public eobtest::ReaderTest {
 protected:
  void StoreOneSet() { Store("ONE.835", eobtest::Text(eobtest::Interchange("000000001", {eobtest::SetSpec{}}))); }
};

TEST_F(WorkingFolderTest, theChartPrefixNamesTheFolder) {
  // The setup has to be filled in before Prepare, which takes the folder's name from it.
  frm835Setup->cbUsePrefix->setChecked(true);
  frm835Setup->edtPrefix->setText("AB");
  StoreOneSet();
  ASSERT_TRUE(Prepare("ONE.835", "0001", "000000001", "ACME1", 42));
  EXPECT_EQ(Folder(42), EraFolder() + "42-AB" + PathDelim);
  EXPECT_TRUE(os::DirectoryExists(EraFolder() + "42-AB"));
  EXPECT_FALSE(os::DirectoryExists(EraFolder() + "42"));
}

TEST_F(WorkingFolderTest, aFolderReadBeforeIsOnlyUpgraded) {
  StoreOneSet();
  ASSERT_TRUE(Prepare("ONE.835"));
  {
    // Made by an older version: ADJCODES without its two later columns.
    db::Connection conn(Folder());
    conn.Execute("ALTER TABLE ADJCODES DROP COLUMN ChallengeClaim");
    conn.Execute("ALTER TABLE ADJCODES DROP COLUMN ApplyReversal");
  }
  ASSERT_TRUE(Prepare("ONE.835"));
  // A second reading added to the first would leave two rows here.
  EXPECT_EQ(WorkingRows("ERA2100").size(), 1u);
  EXPECT_EQ(WorkingRows("CAS2110").size(), 1u);
  EXPECT_NE(WorkingRows("ADJCODES").at(0).find("|ApplyReversal=False|ChallengeClaim=False"), std::string::npos);
  EXPECT_TRUE(answers.Texts().empty());
}

TEST_F(WorkingFolderTest, aFolderWithoutTablesIsReadAfresh) {
  StoreOneSet();
  // The folder exists but holds no database, so its mere existence must not count as having been
  // read.
  os::ForceDirectories(Folder());
  os::WriteFileAtomic(Folder() + "left-over.txt", "from a reading that was stopped");
  ASSERT_TRUE(Prepare("ONE.835"));
  EXPECT_EQ(WorkingRows("ERA2100").size(), 1u);
  // The leftover file is gone, so the folder was cleared before the new reading.
  EXPECT_FALSE(os::FileExists(Folder() + "left-over.txt"));
}

TEST_F(WorkingFolderTest, theStoredFileIsFoundWhateverTheLetterCaseOfItsCatalogueName) {
  Store("Remit.835", eobtest::Text(eobtest::Interchange("000000001", {eobtest::SetSpec{}})));
  ASSERT_TRUE(Prepare("REMIT.835")) << ::testing::PrintToString(answers.Texts());
  EXPECT_EQ(WorkingRows("ERA2100").size(), 1u);
}

TEST_F(WorkingFolderTest, aCatalogueNameThatLeadsOutOfTheEraFolderIsReadByNoReader) {
  // Nothing is stored in this test, so the ERA folder has to be made here.
  os::ForceDirectories(EraFolder());
  // The file outside really exists and holds a valid interchange, so the refusal comes from the
  // name and not from a missing or unreadable file.
  os::WriteFileAtomic(gReportDir + "OUTSIDE.835", eobtest::Text(eobtest::Interchange("000000001", {eobtest::SetSpec{}})));
  for (const std::string name : {"../OUTSIDE.835", "..", ""}) {
    // The messages pile up over the loop, so each name is checked for exactly one new message, and
    // that before the last one is read.
    const size_t before = answers.Texts().size();
    EXPECT_FALSE(Prepare(name)) << name;
    EXPECT_FALSE(os::DirectoryExists(Folder())) << name;
    ASSERT_EQ(answers.Texts().size(), before + 1) << name;
    EXPECT_NE(answers.Texts().back().find("which is no file of the ERA folder"), std::string::npos) << answers.Texts().back();
  }
}
