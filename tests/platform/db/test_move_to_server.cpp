// A practice's tables moved from its database files to the database server: every table of every
// database below the data root, with its rows, record numbers, indexes and money to the last
// digit; the files read only until the server's copy is complete, then marked moved and refused
// to every workstation; a failure leaves nothing behind on the server; a move killed at any
// moment leaves no workstation a practice moved in part, and runs again to the end; the command
// sets the workstation only when all is moved, and keeps passwords out of its arguments and its
// registry file private.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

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
  const db::remote::Move move = db::remote::MoveToServer(
      f.root.dir(), f.server, [&](const db::remote::MovedDatabase& d) { told.push_back(d.schema); });
  const std::vector<db::remote::MovedDatabase>& moved = move.databases;
  EXPECT_FALSE(move.movedBefore);
  EXPECT_FALSE(move.clearedHalfMove);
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

// A move over a server that holds some of the practice's tables already copies nothing: tables
// that no move of this data root made (a workstation set to the server before the move made
// them), a move of another data root, or files whose tables moved to a server before (stale).
TEST_P(MoveToServer, nothingIsMovedOverTablesTheServerHoldsAlreadyOrFromFilesMovedBefore) {
  const struct {
    const char* name;
    std::function<void(FilesPractice&)> before;
    std::vector<std::string> said;
  } cases[] = {
      {"a workstation made tables there",
       [](FilesPractice& f) {
         db::remote::SetServer(f.server, f.root.dir());
         Connection(f.emc).Execute("Create Table EMCCLAIMS( ID Integer )");
         db::remote::SetServer("", "");
       },
       {"already holds tables of "}},
      {"another data root moved there",
       [](FilesPractice& f) {
         fixtures::TempDir other;
         fs::create_directories(other.file("PRACTICE9"));
         Connection(other.file("PRACTICE9/")).Execute("Create Table T( A Integer )");
         db::remote::MoveToServer(other.dir(), f.server);
       },
       {"holds the tables of the practice's data in /", "moved there on "}},
      {"the files moved to another server",
       [](FilesPractice& f) {
         db::remote::MarkFilesMoved({{f.practice, "", {}}, {f.emc, "", {}}}, "host=elsewhere dbname=practice");
       },
       {"were moved to the database server (host=elsewhere dbname=practice) on "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FilesPractice f;
    c.before(f);
    const std::vector<std::string> schemasBefore = f.Schemas("PRACTICE1%");
    try {
      db::remote::MoveToServer(f.root.dir(), f.server);
      ADD_FAILURE() << "moved";
    } catch (const db::DbError& e) {
      for (const std::string& said : c.said) EXPECT_THAT(e.what(), HasSubstr(said));
      EXPECT_THAT(e.what(), HasSubstr("Nothing was moved"));
    }
    EXPECT_EQ(f.Schemas("PRACTICE1%"), schemasBefore);
  }
}

// A move run again after one that completed on the server (killed before it marked every file)
// copies nothing and names the databases that move copied.
TEST_P(MoveToServer, aMoveRunAgainAfterTheServersCopyWasCompleteCopiesNothing) {
  FilesPractice f;
  db::remote::MoveToServer(f.root.dir(), f.server);
  {
    db::remote::SetServer(f.server, f.root.dir());
    Connection(f.emc).Execute("Delete From EMCCLAIMS");  // on the server: the practice's tables now
    db::remote::SetServer("", "");
  }
  bool told = false;
  const db::remote::Move again =
      db::remote::MoveToServer(f.root.dir(), f.server, [&](const auto&) { told = true; });
  EXPECT_TRUE(again.movedBefore);
  EXPECT_FALSE(told);
  std::vector<std::string> paths;
  for (const auto& d : again.databases) paths.push_back(d.path);
  EXPECT_EQ(paths, (std::vector<std::string>{f.emc, f.practice, f.eob}));
  db::remote::SetServer(f.server, f.root.dir());
  EXPECT_EQ(FilesPractice::Dump(f.emc, "EMCCLAIMS").size(), 1u);  // the header alone: nothing copied again
}

// The money of a column is compared to the last digit, however large its total: a sum the
// server gives as a computed number would read with 15 significant digits only.
TEST_P(MoveToServer, aColumnsMoneyIsCheckedExactlyHoweverLargeItsTotal) {
  FilesPractice f;
  Connection emc(f.emc);
  emc.Execute("Create Table DEPOSITS( Amount Money )");
  Query add(&emc);
  add.SQL.SetText("Insert Into DEPOSITS (Amount) Values (:a)");
  // Each amount as exact as a file's money keeps it (15 significant digits); their total has 17.
  for (const char* amount : {"99999999999999.7", "99999999999999.7", "99999999999999.7", "99999999999999.7",
                             "99999999999999.7", "0.05"}) {
    add.ParamByName("a").SetCurrency(db::Currency::Parse(amount).value());
    add.ExecSQL();
  }
  emc.Disconnect();
  const db::remote::Move move = db::remote::MoveToServer(f.root.dir(), f.server);
  ASSERT_EQ(move.databases.at(0).tables.at(0).name, "DEPOSITS");
  ASSERT_EQ(move.databases[0].tables[0].sums.size(), 1u);
  EXPECT_EQ(move.databases[0].tables[0].sums[0].second, db::Currency::Parse("499999999999998.55").value());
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

// Once the server's copy is complete and the files are marked, a workstation still set to use
// the files (this process, and another one) is refused every file of the practice, told the
// server (without its password) and the day, and nothing is written to them.
TEST_P(MoveToServer, theFilesOfAMovedPracticeAreRefusedToEveryWorkstationAndNotWritten) {
  FilesPractice f;
  const auto before = f.DumpAll();
  const db::remote::Move move = db::remote::MoveToServer(f.root.dir(), f.server);
  db::remote::MarkFilesMoved(move.databases, f.server + " password=topsecret");
  db::remote::MarkFilesMoved(move.databases, "host=another");  // a file keeps its first mark
  const auto files = f.Files();
  const std::string said = "were moved to the database server (" + f.server + " password=********) on " +
                           db::Date::Today().US() + ".";

  for (const std::string& path : {f.practice, f.emc, f.eob}) {
    SCOPED_TRACE(path);
    try {
      Connection(path).Execute("Create Table NEWTABLE( A Integer )");
      ADD_FAILURE() << "written";
    } catch (const db::DbError& e) {
      EXPECT_THAT(e.what(),
                  HasSubstr("The practice's tables in \"" + Connection(path).DatabaseFile() + "\" " + said));
      EXPECT_THAT(e.what(), HasSubstr("Database Server"));
      EXPECT_THAT(e.what(), testing::Not(HasSubstr("topsecret")));
    }
  }
  // A file attached to one that did not move (an EOB's working tables to a posting's).
  fixtures::TempDir elsewhere;
  Connection other(elsewhere.dir());
  EXPECT_THROW(other.Attach(f.eob, "EOB"), db::DbError);
  EXPECT_FALSE(other.TableExists("ERA2100"));

  fixtures::ChildProcess workstation(
      {DB_LOCK_PEER, f.practice, "sql", "Insert Into MWPAT ([Chart Number]) Values ('ZZ009')"});
  const std::string answer = workstation.ReadLine();
  EXPECT_THAT(answer, HasSubstr("ERROR The practice's tables in \"" + f.practice + "\" " + said));
  EXPECT_NE(workstation.Wait(), 0);

  EXPECT_EQ(f.Files(), files);
  // On the server the practice is whole and in use.
  db::remote::SetServer(f.server, f.root.dir());
  EXPECT_EQ(f.DumpAll(), before);
}

// The move killed at moments spread over its run (SIGKILL: it finishes nothing), then run again:
// after the kill no workstation opens a practice moved in part, on the server or in the files,
// and the second run ends the move.
TEST_P(MoveToServer, aMoveKilledAtAnyMomentLeavesNoPracticeMovedInPartAndRunsAgainToTheEnd) {
  FilesPractice f;
  const auto before = f.DumpAll();
  fixtures::TempDir runs;
  // Each run on a copy of the practice's files of its own, and a database of its own.
  struct Run {
    std::string root, server, registry;
    std::string at(const FilesPractice& f, const std::string& path) const {
      return root + path.substr(f.root.dir().size());
    }
  };
  int made = 0;
  const auto newRun = [&] {
    Run r;
    r.root = runs.file("run" + std::to_string(++made) + "/");
    fs::copy(f.root.path(), r.root, fs::copy_options::recursive);
    r.server = fixtures::PgTestServer::Instance().NewDatabase();
    r.registry = runs.file("registry" + std::to_string(made) + ".ini");
    return r;
  };
  const auto command = [](const Run& r) {
    return std::vector<std::string>{MOVE_TO_SERVER, "--root", r.root, "--registry", r.registry, r.server};
  };
  // Every table as a workstation set to the server, or to the files, reads it; a refusal's message.
  const auto read = [&](const Run& r, const std::string& server) {
    db::remote::SetServer(server, server.empty() ? "" : r.root);
    std::map<std::string, Grid> tables;
    for (const auto& [table, path] : std::map<std::string, std::string>{
             {"MWTRN", f.practice}, {"MWPAT", f.practice}, {"EMCCLAIMS", f.emc}, {"ERA2100", f.eob}}) {
      try {
        Grid rows = FilesPractice::Dump(r.at(f, path), table);
        tables[table] = rows;
      } catch (const db::DbError& e) {
        tables[table] = {{e.what()}};
      }
    }
    db::remote::SetServer("", "");
    return tables;
  };
  const auto setting = [](const Run& r) {
    return os::Registry(r.registry)
        .ReadString(db::remote::kServerSettingKey, db::remote::kServerSettingValue);
  };

  // The move run again after a kill: it ends, every table on the server as it was in the files,
  // every file refused, the workstation set to the server. What it printed.
  const auto runAgain = [&](const Run& r) {
    fixtures::ChildProcess again(command(r));
    const std::vector<std::string> said = again.ReadAllLines();
    EXPECT_EQ(again.Wait(), 0);
    EXPECT_EQ(setting(r), r.server);
    EXPECT_EQ(read(r, r.server), before);
    for (const auto& [table, rows] : read(r, "")) {
      EXPECT_EQ(rows.size(), 1u) << table;
      EXPECT_THAT(rows[0][0], HasSubstr("were moved to the database server")) << table;
    }
    return said;
  };

  // A whole run first: how long a move takes.
  const Run whole = newRun();
  const auto started = std::chrono::steady_clock::now();
  {
    fixtures::ChildProcess move(command(whole));
    move.ReadAllLines();
    ASSERT_EQ(move.Wait(), 0);
  }
  const auto took = std::chrono::steady_clock::now() - started;

  std::random_device seeds;
  const unsigned seed = seeds();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  for (int kill = 0; kill < 4; ++kill) {
    // One moment in each quarter of the run.
    std::uniform_real_distribution<double> within(kill / 4.0, (kill + 1) / 4.0);
    const auto moment = std::chrono::duration_cast<std::chrono::microseconds>(took * within(random));
    SCOPED_TRACE("killed after " + std::to_string(moment.count() / 1000) + " ms");
    const Run r = newRun();
    {
      fixtures::ChildProcess move(command(r));
      std::this_thread::sleep_for(moment);
      move.Kill();
      move.Wait();
    }
    // On the server: the whole practice; or every table refused while the move is unfinished; or,
    // killed before it began, nothing of the practice there.
    bool unfinished = false;
    if (const auto onServer = read(r, r.server); onServer != before) {
      const bool nothingThere =
          onServer.at("MWTRN")[0][0].find("does not exist on the database server") != std::string::npos;
      unfinished = !nothingThere;
      for (const auto& [table, rows] : onServer) {
        ASSERT_EQ(rows.size(), 1u) << table;
        EXPECT_THAT(rows[0][0], nothingThere
                                    ? HasSubstr("does not exist")
                                    : HasSubstr("has not finished: the server holds only part of them. "
                                                "Nothing was opened or changed"))
            << table;
      }
    }
    // In the files: each file whole as it was, or refused as moved; every one refused once the
    // workstation is set to the server.
    const bool set = setting(r) == r.server;
    EXPECT_TRUE(set || setting(r).empty());
    for (const auto& [table, rows] : read(r, "")) {
      if (!set && rows == before.at(table)) continue;
      ASSERT_EQ(rows.size(), 1u) << table;
      EXPECT_THAT(rows[0][0], HasSubstr("were moved to the database server")) << table;
    }
    const std::vector<std::string> said = runAgain(r);
    if (unfinished) {
      EXPECT_THAT(
          said, testing::Contains("An earlier move that did not finish was removed from the server first."));
    }
  }

  // Killed after the server's copy was complete and before the files were marked, a moment too
  // short to meet by chance: the state the move of the tables alone leaves.
  SCOPED_TRACE("killed after the server's copy was complete");
  const Run late = newRun();
  db::remote::MoveToServer(late.root, late.server);
  EXPECT_EQ(read(late, late.server), before);
  EXPECT_EQ(read(late, ""), before);
  EXPECT_THAT(runAgain(late),
              testing::Contains(HasSubstr("was complete already (3 databases); nothing was copied")));
}

// The command: what it prints, the workstation's setting made only when everything moved, and a
// second run that changes nothing. A password is never taken in its arguments (every user reads
// them in the list of processes), and the registry file it writes is its owner's alone.
TEST_P(MoveToServer, setsTheWorkstationOnlyWhenEverythingMovedAndSaysSoWhenRunAgain) {
  FilesPractice f;
  fixtures::TempDir home;
  const std::string registry = home.file("registry.ini");
  os::Registry(registry).WriteString("Software\\Medisoft", "Current Practice", f.practice);
  ASSERT_EQ(::chmod(registry.c_str(), 0644), 0);
  auto run = [&](const std::string& server) {
    fixtures::ChildProcess command({MOVE_TO_SERVER, "--root", f.root.dir(), "--registry", registry, server});
    std::vector<std::string> lines = command.ReadAllLines();
    lines.push_back("exit " + std::to_string(command.Wait()));
    return lines;
  };
  const auto setting = [&] {
    return os::Registry(registry).ReadString(db::remote::kServerSettingKey, db::remote::kServerSettingValue);
  };

  const auto failed = run("host=127.0.0.1 port=1 connect_timeout=2");
  EXPECT_EQ(failed.back(), "exit 1");
  EXPECT_EQ(setting(), "");

  for (const std::string& withPassword :
       {f.server + " password=topsecret", f.server + " passwd='top secret'"}) {
    EXPECT_EQ(run(withPassword).back(), "exit 2") << withPassword;
  }
  EXPECT_EQ(f.Schemas("PRACTICE1%"), std::vector<std::string>{});
  EXPECT_EQ(setting(), "");

  const auto moved = run(f.server);
  EXPECT_EQ(moved.back(), "exit 0");
  EXPECT_THAT(moved, testing::Contains(f.practice + " -> schema \"PRACTICE1/MWDDF.ADD\": 2 tables"));
  EXPECT_THAT(moved, testing::Contains("  MWTRN: 448 rows, Amount 101051.36"));
  EXPECT_THAT(moved, testing::Contains(HasSubstr("Moved 3 databases; every table checked.")));
  EXPECT_THAT(moved, testing::Contains(HasSubstr("The files are marked as moved")));
  EXPECT_EQ(setting(), f.server);
  struct stat st {};
  ASSERT_EQ(::stat(registry.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(os::Registry(registry).ReadString("Software\\Medisoft", "Current Practice"), f.practice);
  EXPECT_THROW(Connection(f.practice).Connect(), db::DbError);

  const auto again = run(f.server);
  EXPECT_EQ(again.back(), "exit 0");
  EXPECT_THAT(again, testing::Contains(HasSubstr("already")));
  EXPECT_EQ(setting(), f.server);
}

}  // namespace
