// A practice's tables moved from its database files to the database server: every table of every
// database below the data root, with its rows, record numbers, indexes and money; the files read
// only; a failure leaves nothing behind on the server; the command sets the workstation only
// when all is moved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "DbTestSupport.h"
#include "fixtures/ChildProcess.h"
#include "platform/db/MoveToServer.h"
#include "platform/db/Table.h"
#include "platform/os/Registry.h"

using db::Connection;
using db::Query;
using testing::HasSubstr;
using Grid = std::vector<std::vector<std::string>>;

namespace {

namespace fs = std::filesystem;

// A practice below a data root of its own: the practice database, a folder of the program's
// tables and a folder below that, made in the files.
struct FilesPractice {
  fixtures::TempDir root;
  // A database of the test's own: the practice's schemas are named as every test's practice's.
  std::string server = fixtures::PgTestServer::Instance().NewDatabase();
  std::string practice = root.file("PRACTICE1/MWDDF.ADD"), emc = root.file("PRACTICE1/EMC/"),
              eob = root.file("Quorvane/835/EOB0001/");
  FilesPractice() {
    dbtest::UseEngine(dbtest::Engine::Files);
    fs::create_directories(emc);
    fs::create_directories(eob);
    Connection p(practice);
    p.AllowCreate = true;
    p.Execute(
        "Create Table MWTRN( [Entry Number] AutoInc, [Chart Number] Char(8), Amount Money, [Date From] Date,"
        " Paid Logical, Note Memo );"
        "EXECUTE PROCEDURE sp_CreateIndex90( 'MWTRN', 'MWTRN.adi', 'CHART', 'Chart Number;Date From', '', 2, 512, NULL );"
        "Create Table MWPAT( [Chart Number] Char(8), Name Char(20) Default 'NONE', Primary Key ([Chart Number]) );"
        "Insert Into MWPAT ([Chart Number], Name) Values ('AB001', 'ADAMS'), ('BA002', 'BAKER');"
        "Insert Into MWPAT ([Chart Number]) Values ('CA003');");
    Query add(&p);
    add.SQL.SetText(
        "Insert Into MWTRN ([Chart Number], Amount, [Date From], Paid, Note) Values (:c, :a, :d, :p, :n)");
    for (int i = 0; i < 450; ++i) {  // more rows than one statement of the copy carries
      add.ParamByName("c").SetString(i % 2 ? "AB001" : "BA002");
      add.ParamByName("a").SetCurrency(db::Currency::Parse(std::to_string(i) + ".07").value());
      add.ParamByName("d").SetDate(db::Date(2024, 1 + i % 12, 1 + i % 28));
      add.ParamByName("p").SetBoolean(i % 3 == 0);
      if (i % 5 == 0) {
        add.ParamByName("n").Clear();
      } else {
        add.ParamByName("n").SetString("note 'quoted' " + std::to_string(i));
      }
      add.ExecSQL();
    }
    p.Execute("Delete From MWTRN Where [Entry Number] In (3, 4)");  // record numbers with gaps
    Connection work(emc);
    work.Execute(
        "Create Table EMCCLAIMS( ID Integer, Batch Char(10), Total Money, Sent Logical Default False );"
        "Create Unique Index BYID on EMCCLAIMS( ID );"
        "Insert Into EMCCLAIMS (ID, Batch, Total) Values (1, 'B1', 12.5), (2, 'B1', NULL), (3, NULL, 0.0001);");
    Connection claims(eob);
    claims.Execute("Create Table ERA2100( ID2100 AutoInc, ClaimPaid Money ); Insert Into ERA2100 (ClaimPaid) Values (7.25)");
  }
  ~FilesPractice() { dbtest::UseEngine(dbtest::Engine::Files); }

  // Every row of a table as its fields read, with the record number first.
  static Grid Dump(const std::string& path, const std::string& table) {
    Connection c(path);
    Query q(&c);
    dbtest::OpenSql(q, "Select rowid As RecordNo, * From " + table + " Order By rowid");
    Grid rows;
    std::vector<std::string> names;
    for (int i = 0; i < q.FieldCount(); ++i) names.push_back(q.Fields(i).Name());
    rows.push_back(names);
    for (q.First(); !q.Eof(); q.Next()) {
      rows.emplace_back();
      for (int i = 0; i < q.FieldCount(); ++i) rows.back().push_back(q.Fields(i).AsString());
    }
    return rows;
  }
  std::map<std::string, Grid> DumpAll() {
    return {{"MWTRN", Dump(practice, "MWTRN")},
            {"MWPAT", Dump(practice, "MWPAT")},
            {"EMCCLAIMS", Dump(emc, "EMCCLAIMS")},
            {"ERA2100", Dump(eob, "ERA2100")}};
  }
  // A digest of each database file below the root (not the logs and indexes a reader may make).
  std::map<std::string, size_t> Files() const {
    std::map<std::string, size_t> files;
    for (const auto& e : fs::recursive_directory_iterator(root.path())) {
      const std::string path = e.path().string();
      if (e.is_regular_file() && !path.ends_with("-wal") && !path.ends_with("-shm")) {
        files[path] = std::hash<std::string>()(fixtures::ReadAll(path));
      }
    }
    return files;
  }
  // The schemas on the server below this root.
  std::vector<std::string> Schemas(const std::string& like) const {
    db::remote::Session s(server);
    std::vector<std::string> out;
    for (const auto& row : s.Exec("SELECT nspname FROM pg_namespace WHERE nspname LIKE $1 ORDER BY 1", {db::Value(like)}).rows) {
      out.push_back(*row[0]);
    }
    return out;
  }
};


// Tests of the server alone (named .../Server, with the other tests against the server).
class MoveToServer : public testing::TestWithParam<dbtest::Engine> {};
INSTANTIATE_TEST_SUITE_P(OnTheServer, MoveToServer, testing::Values(dbtest::Engine::Server), dbtest::EngineName);

TEST_P(MoveToServer, everyTableArrivesWithItsRowsRecordNumbersIndexesAndMoney) {
  FilesPractice f;
  const auto before = f.DumpAll();
  const auto files = f.Files();
  std::vector<std::string> told;
  const auto moved = db::remote::MoveToServer(f.root.dir(), f.server, [&](const db::remote::MovedDatabase& d) {
    told.push_back(d.schema);
  });
  EXPECT_EQ(told, (std::vector<std::string>{"PRACTICE1/EMC", "PRACTICE1/MWDDF.ADD", "Quorvane/835/EOB0001"}));
  ASSERT_EQ(moved.size(), 3u);
  const db::remote::MovedDatabase& practice = moved[1];
  EXPECT_EQ(practice.path, f.practice);
  ASSERT_EQ(practice.tables.size(), 2u);
  EXPECT_EQ(practice.tables[1].name, "MWTRN");
  EXPECT_EQ(practice.tables[1].rows, 448);
  ASSERT_EQ(practice.tables[1].sums.size(), 1u);
  // 0.07 + 1.07 + ... + 449.07, less entries 3 and 4 (2.07 and 3.07).
  EXPECT_EQ(practice.tables[1].sums[0].second, db::Currency::Parse("101051.36").value());
  EXPECT_EQ(f.Files(), files);  // the files were only read
  // The server knows how many rows each moved table holds, as it plans queries of them.
  db::remote::Session s(f.server);
  EXPECT_EQ(s.Exec("SELECT c.reltuples FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                   "WHERE n.nspname = 'PRACTICE1/MWDDF.ADD' AND c.relname = 'mwtrn'")
                .rows,
            (std::vector<std::vector<std::optional<std::string>>>{{"448"}}));

  // The same tables, read through the layer, on the server as in the files.
  db::remote::SetServer(f.server, f.root.dir());
  EXPECT_EQ(f.DumpAll(), before);
  // Indexes, keys, defaults and numbering keep working there.
  Connection p(f.practice);
  db::Table t(&p, "MWTRN");
  t.IndexName = "CHART";
  t.Open();
  ASSERT_TRUE(t.FindKey({db::Value(std::string("AB001"))}));
  t.Append();
  t.FieldByName("Chart Number").SetString("CA003");
  t.Post();
  EXPECT_EQ(t.FieldByName("Entry Number").AsInteger(), 451);  // after the last number the file gave
  EXPECT_THROW(p.Execute("Insert Into MWPAT ([Chart Number]) Values ('AB001')"), db::DbError);
  EXPECT_EQ(Connection(f.emc).IndexCount("EMCCLAIMS"), 1);
  EXPECT_THROW(Connection(f.emc).Execute("Insert Into EMCCLAIMS (ID) Values (1)"), db::DbError);
}

TEST_P(MoveToServer, aPracticeTheServerHoldsAlreadyIsNotMovedAgain) {
  FilesPractice f;
  db::remote::MoveToServer(f.root.dir(), f.server);
  Connection(f.emc).Execute("Delete From EMCCLAIMS");  // still the files': the setting was put back
  try {
    db::remote::MoveToServer(f.root.dir(), f.server);
    FAIL() << "moved twice";
  } catch (const db::DbError& e) {
    EXPECT_THAT(e.what(), HasSubstr("already holds tables of " + f.emc));
    EXPECT_THAT(e.what(), HasSubstr("Nothing was moved"));
  }
  db::remote::SetServer(f.server, f.root.dir());
  EXPECT_EQ(FilesPractice::Dump(f.emc, "EMCCLAIMS").size(), 4u);  // the header and the three rows moved first
}

// A value the server refuses (a date column holding text in the file) stops the move: every
// schema the run made is removed, the files stay as they were, and the message names the table.
TEST_P(MoveToServer, aTableThatCannotBeMovedLeavesNothingOnTheServer) {
  FilesPractice f;
  {
    Connection claims(f.eob);
    claims.Execute("Create Table BAD( D Date ); Insert Into BAD (D) Values ('not a date')");
  }
  const auto files = f.Files();
  try {
    db::remote::MoveToServer(f.root.dir(), f.server);
    FAIL() << "moved";
  } catch (const db::DbError& e) {
    EXPECT_THAT(e.what(), HasSubstr("The table BAD of " + f.eob + " could not be moved"));
    EXPECT_THAT(e.what(), HasSubstr("Nothing was moved"));
  }
  EXPECT_EQ(f.Schemas("PRACTICE1%"), std::vector<std::string>{});
  EXPECT_EQ(f.Schemas("Quorvane%"), std::vector<std::string>{});
  EXPECT_EQ(f.Files(), files);
}

TEST_P(MoveToServer, anUnreachableServerIsNamedWithoutItsPassword) {
  FilesPractice f;
  try {
    db::remote::MoveToServer(f.root.dir(), "host=127.0.0.1 port=1 user=clerk password=topsecret connect_timeout=2");
    FAIL();
  } catch (const db::DbError& e) {
    EXPECT_THAT(e.what(), HasSubstr("password=********"));
    EXPECT_THAT(e.what(), testing::Not(HasSubstr("topsecret")));
  }
}

// The command: what it prints, the workstation's setting made only when everything moved, and a
// second run that changes nothing.
TEST_P(MoveToServer, setsTheWorkstationOnlyWhenEverythingMovedAndSaysSoWhenRunAgain) {
  FilesPractice f;
  fixtures::TempDir home;
  const std::string registry = home.file("registry.ini");
  auto run = [&](const std::string& server) {
    fixtures::ChildProcess command({MOVE_TO_SERVER, "--root", f.root.dir(), "--registry", registry, server});
    std::vector<std::string> lines = command.ReadAllLines();
    lines.push_back("exit " + std::to_string(command.Wait()));
    return lines;
  };
  const auto setting = [&] {
    return os::Registry(registry).ReadString(db::remote::kServerSettingKey, db::remote::kServerSettingValue);
  };

  const auto failed = run("host=127.0.0.1 port=1 password=topsecret connect_timeout=2");
  EXPECT_EQ(failed.back(), "exit 1");
  EXPECT_EQ(setting(), "");

  const auto moved = run(f.server);
  EXPECT_EQ(moved.back(), "exit 0");
  EXPECT_THAT(moved, testing::Contains(f.practice + " -> schema \"PRACTICE1/MWDDF.ADD\": 2 tables"));
  EXPECT_THAT(moved, testing::Contains("  MWTRN: 448 rows, Amount 101051.36"));
  EXPECT_THAT(moved, testing::Contains(HasSubstr("Moved 3 databases; every table checked.")));
  EXPECT_EQ(setting(), f.server);

  const auto again = run(f.server);
  EXPECT_EQ(again.back(), "exit 0");
  EXPECT_THAT(again, testing::Contains(HasSubstr("already")));
  EXPECT_EQ(setting(), f.server);
}

}  // namespace
