// Scripts and DDL: Advantage column types, sp_CreateIndex90, ALTER TABLE, and the table files of a
// folder connection.
#include <gtest/gtest.h>

#include <filesystem>

#include "DbTestSupport.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"

using db::ColumnKind;
using db::Connection;
using db::Query;
using db::Table;
using dbtest::OpenSql;

namespace {

const char* const kEdiFilesScript =
    "Create Table ediFiles( FileName Char( 200 ), EXT Char( 10 ), Type Integer, Date Date, FileGroup Char( 200 ),"
    " Printed Logical, Processed Logical, PAYERNAME Char( 64 ), CHECK Char( 32 ), AMOUNT Char( 15 ), APPLIED Logical );\n";
const char* const kIndexEdiFiles =
    "Create Unique Index FILENAME on ediFiles( FILENAME )  PAGESIZE 1024;\n"
    "Create Index PAYER on ediFiles( PAYERNAME );\n"
    "Create Index FileGroup on ediFiles( FileGroup );\n"
    "Create Index TYPE on ediFiles( TYPE,DATE,FILENAME );\n"
    "Create Index DATE on ediFiles( DATE,TYPE,FILENAME );\n";

void AddReport(Connection& c, const char* name, int type, db::Date date, const char* check = "") {
  Query q(&c);
  q.SQL.SetText(
      "Insert Into ediFiles (FileName, EXT, Type, Date, Printed, Processed, PAYERNAME, CHECK, AMOUNT, APPLIED)"
      " Values (:f, 'X', :t, :d, False, True, '', :chk, '0', False)");
  q.ParamByName("f").SetString(name);
  q.ParamByName("t").SetInteger(type);
  q.ParamByName("d").SetDate(date);
  q.ParamByName("chk").SetString(check);
  q.ExecSQL();
}

class Scripts : public dbtest::OnBothEngines {};
ON_BOTH_ENGINES(Scripts);

TEST_P(Scripts, advantageColumnTypesKeepTheirKinds) {
  dbtest::PracticeDb p;
  p.conn.Execute(
      "Create Table ALLTYPES( C Char(4), CI CIChar(4), V VarChar(6), M Memo, I Integer, S ShortInt, A AutoInc,"
      " L Logical, D Date, T Time, TS TimeStamp, Mo Money, Db Double, CD CurDouble, N Numeric(8,2), B Blob, R Raw(8) )");
  Query q(&p.conn);
  OpenSql(q, "Select * From ALLTYPES");
  const std::pair<const char*, ColumnKind> expected[] = {
      {"C", ColumnKind::Char},    {"CI", ColumnKind::Char},         {"V", ColumnKind::VarChar}, {"M", ColumnKind::Memo},
      {"I", ColumnKind::Integer}, {"S", ColumnKind::Integer},       {"A", ColumnKind::Integer}, {"L", ColumnKind::Logical},
      {"D", ColumnKind::Date},    {"T", ColumnKind::Time},          {"TS", ColumnKind::TimeStamp},
      {"Mo", ColumnKind::Money},  {"Db", ColumnKind::Double},       {"CD", ColumnKind::Money},  {"N", ColumnKind::Numeric},
      {"B", ColumnKind::Blob},    {"R", ColumnKind::Blob}};
  for (auto [name, kind] : expected) EXPECT_EQ(q.FieldByName(name).Kind(), kind) << name;
  EXPECT_EQ(q.Columns()[0].width, 4);
}

TEST_P(Scripts, memoKeepsTextThatLooksLikeANumber) {
  dbtest::PracticeDb p;
  p.conn.Execute("Create Table N( M Memo, V VarChar(6), CI CIChar(3) ); Insert Into N (M, V, CI) Values ('00123', '12345678  ', 'abcd')");
  Query q(&p.conn);
  OpenSql(q, "Select * From N Where CI = 'ABC'");
  ASSERT_EQ(q.RecordCount(), 1);  // CIChar compares without case
  EXPECT_EQ(q.FieldByName("M").AsString(), "00123");
  EXPECT_EQ(q.FieldByName("V").AsString(), "123456");
}

TEST_P(Scripts, workTableScriptWithCompoundIndexOrdersTheTable) {
  dbtest::PracticeDb p;
  p.conn.Execute(
      "Create Table Providers( EDIReceiver Char(5), Provider Char(5), Insurance Char(5), Facility Char(5) );\n"
      "Create Table Claims( ID AutoInc, ClaimNumber Integer );\n"
      "EXECUTE PROCEDURE sp_CreateIndex90( 'Claims', 'Claims.adi', 'PRIMARY', 'ID', '', 2, 512, NULL );\n"
      "EXECUTE PROCEDURE sp_CreateIndex90( 'Providers', 'Providers.adi', 'PRIMARY', "
      "'EDIReceiver;Provider;Insurance;Facility', '', 2, 512, NULL );\n"
      "Insert Into Providers Values ('R2', 'P1', 'I1', 'F1'), ('R1', 'P2', 'I1', ''), ('R1', 'P1', 'I2', 'F1'), ('R1', 'P1', 'I1', 'F2');"
      "Update Providers Set Facility = '' Where Facility is null;");
  Table t(&p.conn, "Providers");
  t.IndexName = "PRIMARY";
  t.Open();
  std::vector<std::string> order;
  for (t.First(); !t.Eof(); t.Next()) {
    order.push_back(t.FieldByName("EDIReceiver").AsString() + t.FieldByName("Provider").AsString() +
                    t.FieldByName("Insurance").AsString());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"R1P1I1", "R1P1I2", "R1P2I1", "R2P1I1"}));
  EXPECT_TRUE(t.FindKey({"R1", "P2"}));
  EXPECT_EQ(t.FieldByName("Facility").AsString(), "");
}

TEST_P(Scripts, indexExpressionsOptionsAndConditions) {
  dbtest::PracticeDb p;
  p.conn.Execute(
      "Create Table Pat( [Last Name] Char(20), [Chart Number] Char(8), Active Logical );"
      "EXECUTE PROCEDURE sp_CreateIndex90( 'Pat', 'Pat.adi', 'NAME', 'UPPER(Last Name)', '', 2, 512, NULL );"
      "EXECUTE PROCEDURE sp_CreateIndex90( 'Pat', 'Pat.adi', 'CHART', 'Chart Number', '', 1, 512, NULL );"
      "EXECUTE PROCEDURE sp_CreateIndex90( 'Pat', 'Pat.adi', 'DESC', 'Chart Number', 'Active = True', 8, 512, NULL );"
      "Insert Into Pat Values ('smith', 'C1', True), ('Adams', 'C2', False), ('Brown', 'C3', True)");
  Table t(&p.conn, "Pat");
  t.IndexName = "NAME";
  t.Open();
  EXPECT_EQ(t.FieldByName("Last Name").AsString(), "Adams");
  EXPECT_TRUE(t.FindKey({"SMITH"}));
  EXPECT_EQ(t.FieldByName("Chart Number").AsString(), "C1");
  EXPECT_THROW(p.conn.Execute("Insert Into Pat ([Chart Number]) Values ('C1')"), db::DbError);  // unique
  t.SetIndex("DESC");  // descending, and only the active patients
  std::vector<std::string> charts;
  for (t.First(); !t.Eof(); t.Next()) charts.push_back(t.FieldByName("Chart Number").AsString());
  EXPECT_EQ(charts, (std::vector<std::string>{"C3", "C1"}));
  // Running the index script again replaces the index.
  p.conn.Execute("EXECUTE PROCEDURE sp_CreateIndex90( 'Pat', 'Pat.adi', 'NAME', 'Chart Number', '', 2, 512, NULL )");
  t.SetIndex("NAME");
  t.First();
  EXPECT_EQ(t.FieldByName("Chart Number").AsString(), "C1");
  EXPECT_THROW(p.conn.Execute("EXECUTE PROCEDURE sp_CreateIndex90( 'Nope', 'x', 'T', 'A', '', 2, 512, NULL )"), db::DbError);
  EXPECT_THROW(p.conn.Execute("EXECUTE PROCEDURE sp_SomethingElse( 'Pat' )"), db::DbError);
}

TEST_P(Scripts, catalogueScriptWithCheckColumnPageSizeAndRerunIndexes) {
  fixtures::TempDir dir;
  Connection c(dir.dir());
  c.Execute(std::string(kEdiFilesScript) + kIndexEdiFiles);
  AddReport(c, "B.999", 5, db::Date(2024, 1, 2), "CHK1");
  AddReport(c, "A.999", 5, db::Date(2024, 1, 3));
  AddReport(c, "C.TXT", 10, db::Date(2024, 1, 1));
  EXPECT_THROW(AddReport(c, "A.999", 5, db::Date(2024, 1, 3)), db::DbError);  // FILENAME is unique
  c.Execute(kIndexEdiFiles);  // maintenance runs the index script on an existing catalogue

  Table t(&c, "ediFiles");
  t.IndexName = "TYPE";
  t.Open();
  std::vector<std::string> names;
  for (t.First(); !t.Eof(); t.Next()) names.push_back(t.FieldByName("FileName").AsString());
  EXPECT_EQ(names, (std::vector<std::string>{"B.999", "A.999", "C.TXT"}));
  t.SetIndex("DATE");
  EXPECT_EQ(t.FieldByName("FileName").AsString(), "C.TXT");
  EXPECT_TRUE(t.FindKey({"1/2/2024"}));  // a date key given as the clerk writes it
  EXPECT_EQ(t.FieldByName("CHECK").AsString(), "CHK1");
}

TEST_P(Scripts, alterTableAddsColumnsThatFollowTheCharRule) {
  fixtures::TempDir dir;
  Connection c(dir.dir());
  c.Execute("Create Table ediFiles( FileName Char( 200 ), EXT Char( 10 ) );"
            "Insert Into ediFiles (FileName, EXT) Values ('A', '999')");
  c.Execute("Alter Table ediFiles\nADD COLUMN Tracked logical\nADD COLUMN TrackFailed logical;\n"
            "Update ediFiles Set Tracked = False, TrackFailed = False;");
  c.Execute("Alter Table ediFiles ADD COLUMN FileGroup Char( 3 ), ADD Note Char(2)");
  EXPECT_EQ(c.TableColumns("ediFiles"),
            (std::vector<std::string>{"FileName", "EXT", "Tracked", "TrackFailed", "FileGroup", "Note"}));
  c.Execute("Update ediFiles Set FileGroup = 'ABCDEF', Note = 'xyz', EXT = '835 '");
  Query q(&c);
  OpenSql(q, "Select * From ediFiles Where EXT = '835'");
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("FileGroup").AsString(), "ABC");
  EXPECT_EQ(q.FieldByName("Note").AsString(), "xy");
  EXPECT_FALSE(q.FieldByName("Tracked").AsBoolean());
  EXPECT_FALSE(q.FieldByName("Tracked").IsNull());
}

TEST_P(Scripts, alterColumnChangesTheTypeAndKeepsRowsAndIndexes) {
  fixtures::TempDir dir;
  Connection c(dir.dir());
  c.Execute(std::string(kEdiFilesScript) + kIndexEdiFiles);
  AddReport(c, "A.999", 5, db::Date(2024, 1, 3));
  c.Execute("Alter Table ediFiles\nAlter COLUMN [Date][Date] TimeStamp");
  Query q(&c);
  OpenSql(q, "Select * From ediFiles");
  EXPECT_EQ(q.FieldByName("Date").Kind(), ColumnKind::TimeStamp);
  EXPECT_EQ(q.FieldByName("Date").AsDateTime().date, db::Date(2024, 1, 3));
  EXPECT_THROW(AddReport(c, "A.999", 5, db::Date(2024, 1, 3)), db::DbError);  // the unique index is back

  c.Execute("Update ediFiles Set Date = '1/4/2024 10:30:00'");
  c.Execute("Alter Table ediFiles Alter COLUMN [Date][Date] Date");
  OpenSql(q, "Select * From ediFiles Where Date = '1/4/2024'");
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("Date").Kind(), ColumnKind::Date);
  Table t(&c, "ediFiles");
  t.IndexName = "DATE";
  t.Open();
  EXPECT_EQ(t.RecordCount(), 1);
  c.Execute("Update ediFiles Set PAYERNAME = 'x' Where FileName = 'A.999'");  // triggers still well-formed
}

TEST_P(Scripts, folderConnectionKeepsItsTablesInTablesSqlite) {
  fixtures::TempDir dir;
  Connection c;
  c.ConnectPath = dir.dir();
  EXPECT_TRUE(c.IsFolder());
  c.Connect();
  // On the server the folder's tables are a schema there: no file is made.
  EXPECT_EQ(std::filesystem::exists(dir.file("tables.sqlite")), GetParam() == dbtest::Engine::Files);
  EXPECT_EQ(c.DatabaseFile(), dir.file("tables.sqlite"));
  EXPECT_FALSE(c.TableExists("ediFiles"));
  c.Execute(kEdiFilesScript);
  EXPECT_TRUE(c.TableExists("EDIFILES"));
  EXPECT_THROW(c.SetConnectPath(dir.file("other")), db::DbError);

  // A second connection to the same folder written without the separator.
  Connection same(dir.path().string());
  EXPECT_TRUE(same.IsFolder());
  EXPECT_TRUE(same.TableExists("ediFiles"));
}

TEST_P(Scripts, zapPackReindexAndDropTable) {
  fixtures::TempDir dir;
  Connection c(dir.dir());
  c.Execute(std::string(kEdiFilesScript) + kIndexEdiFiles);
  AddReport(c, "A.999", 5, db::Date(2024, 1, 3));
  AddReport(c, "B.999", 5, db::Date(2024, 1, 3));
  c.ZapTable("ediFiles");
  Query q(&c);
  OpenSql(q, "Select Count(*) n From ediFiles");
  EXPECT_EQ(q.FieldByName("n").AsInteger(), 0);
  c.PackTable("ediFiles");
  c.ReindexTable("ediFiles");
  AddReport(c, "A.999", 5, db::Date(2024, 1, 3));
  c.DropTable("ediFiles");
  EXPECT_FALSE(c.TableExists("ediFiles"));
  c.DropTable("ediFiles");  // no error when already gone
  EXPECT_THROW(c.ZapTable("ediFiles"), db::DbError);
  c.Execute(kEdiFilesScript);  // can be created again, indexes included
  c.Execute(kIndexEdiFiles);
}

TEST_P(Scripts, connectFailsClearlyOnAMissingDictionaryOrFolder) {
  fixtures::TempDir dir;
  Connection dict(dir.file("MWDDF.ADD"));
  try {
    dict.Connect();
    FAIL();
  } catch (const db::DbError& e) {
    EXPECT_NE(std::string(e.what()).find("MWDDF.ADD"), std::string::npos);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("MWDDF.ADD")));
  Connection folder(dir.file("missing") + "/");
  EXPECT_THROW(folder.Connect(), db::DbError);
  Connection none;
  EXPECT_THROW(none.Connect(), db::DbError);
}

}  // namespace

namespace {

// The indexes a table was given are counted, not those of its keys; a table that is missing
// has none.
TEST_P(Scripts, indexCountCountsTheIndexesMadeForTheTable) {
  fixtures::TempDir dir;
  db::Connection c(dir.dir());
  c.Execute("Create Table Keyed( ID Integer, K Char(5), Primary Key (K), Unique (ID) )");
  EXPECT_EQ(c.IndexCount("Keyed"), 0);
  c.Execute(kEdiFilesScript);
  EXPECT_EQ(c.IndexCount("ediFiles"), 0);
  c.Execute(kIndexEdiFiles);
  EXPECT_EQ(c.IndexCount("EDIFILES"), 5);
  c.Execute(kIndexEdiFiles);  // made again: replaced, not added
  EXPECT_EQ(c.IndexCount("ediFiles"), 5);
  EXPECT_EQ(c.IndexCount("Missing"), 0);
}

}  // namespace
