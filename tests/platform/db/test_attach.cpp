// A working folder's tables.sqlite attached to the practice connection: tables, queries and one
// transaction over both files; attach and detach errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "DbTestSupport.h"
#include "platform/db/Errors.h"
#include "platform/db/sqlite/Sqlite.h"
#include "platform/db/Table.h"

using db::Currency;
using db::Table;
using testing::HasSubstr;
using Strings = std::vector<std::string>;

namespace {

// The practice database (patients) and an EOB's working folder whose tables were made by the
// folder's own connection, as a posting run finds them.
struct PostingFiles : dbtest::PracticeDb {
  fixtures::TempDir work;
  PostingFiles() {
    conn.Execute(
        "Create Table Patients( Chart Char(8), Name Char(20) );"
        "Create Table Notes( Text Char(20) );"
        "Insert Into Patients Values ('C1', 'ADAMS'), ('C2', 'BAKER');"
        "Insert Into Notes Values ('practice');");
    db::Connection folder(work.dir());
    folder.Execute(
        "Create Table EobClaims( ID AutoInc, Chart Char(8), Paid Money, Marked Logical );"
        "Create Table EobLines( ClaimID Integer, Line Integer, Code Char(5), Paid Money );"
        "Create Table Notes( Text Char(20) );"
        "EXECUTE PROCEDURE sp_CreateIndex90( 'EobClaims', 'EobClaims.adi', 'PRIMARY', 'ID', '', 2, 512, NULL "
        ");"
        "EXECUTE PROCEDURE sp_CreateIndex90( 'EobLines', 'EobLines.adi', 'BYLINE', 'ClaimID;Line', '', 2, "
        "512, NULL );"
        "Insert Into EobClaims (Chart, Paid) Values ('C1', 30), ('C2', 12.5);"
        "Insert Into EobLines Values (2, 1, 'L21', 12.5), (1, 2, 'L12', 10), (1, 1, 'L11', 20), (1, 3, "
        "'L13', 0);"
        "Insert Into Notes Values ('folder');");
  }
  std::string WorkFile() const { return work.file("tables.sqlite"); }
  void AttachWork() { conn.Attach(work.dir(), "work"); }
  int64_t Exec(const std::string& sql, const std::function<void(db::Query&)>& bind = {}) {
    db::Query q(&conn);
    q.SQL.Add(sql);
    if (bind) bind(q);
    return q.ExecSQL();
  }
};

Strings Texts(Table& t, const char* field) {
  Strings out;
  for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldByName(field).AsString());
  return out;
}

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const db::DbError& e) {
    return e.what();
  }
  return "";
}

// The index order is found in the attached file's schema, both as field names and as a named
// index made there.
class Attach : public dbtest::OnBothEngines {};
ON_BOTH_ENGINES(Attach);

TEST_P(Attach, tableOnAnAttachedTableKeepsItsIndexOrderFindKeyAndRange) {
  PostingFiles f;
  f.AttachWork();
  for (const char* index : {"ClaimID;Line", "BYLINE"}) {
    SCOPED_TRACE(index);
    Table t(&f.conn, "EobLines");
    t.IndexName = index;
    t.Open();
    EXPECT_EQ(Texts(t, "Code"), (Strings{"L11", "L12", "L13", "L21"}));
    ASSERT_TRUE(t.FindKey({db::Value(int64_t{1}), db::Value(int64_t{2})}));
    EXPECT_EQ(t.FieldByName("Code").AsString(), "L12");
    EXPECT_FALSE(t.FindKey({db::Value(int64_t{3})}));
    t.SetRange({db::Value(int64_t{1}), db::Value(int64_t{2})},
               {db::Value(int64_t{1}), db::Value(int64_t{9})});
    EXPECT_EQ(Texts(t, "Code"), (Strings{"L12", "L13"}));
  }
}

TEST_P(Attach, detailFollowsItsMasterBetweenTwoAttachedTables) {
  PostingFiles f;
  f.AttachWork();
  Table claims(&f.conn, "EobClaims"), lines(&f.conn, "EobLines");
  claims.IndexName = "PRIMARY";
  lines.IndexName = "BYLINE";
  claims.Open();
  lines.Open();
  lines.SetMaster(&claims, {"ID"});
  claims.First();
  EXPECT_EQ(Texts(lines, "Code"), (Strings{"L11", "L12", "L13"}));
  claims.Next();
  EXPECT_EQ(Texts(lines, "Code"), (Strings{"L21"}));
}

// Writes through the table reach the attached file, with and without record locks (the lock rows
// live in the practice file and are gone after the post).
TEST_P(Attach, appendEditPostAndDeleteWriteTheAttachedFile) {
  for (const bool locks : {false, true}) {
    SCOPED_TRACE(locks ? "record locks" : "no record locks");
    PostingFiles f;
    f.AttachWork();
    Table t(&f.conn, "EobClaims");
    t.IndexName = "PRIMARY";
    t.RecordLocks = locks;
    t.Open();
    t.Append();
    t.FieldByName("Chart").SetString("C3");
    t.FieldByName("Paid").SetCurrency(Currency::Parse("7.25").value());
    t.Post();
    EXPECT_EQ(t.FieldByName("ID").Kind(), db::ColumnKind::AutoInc);
    EXPECT_EQ(t.FieldByName("ID").AsInteger(), 3);

    ASSERT_TRUE(t.FindKey({db::Value(int64_t{1})}));
    t.Edit();
    t.FieldByName("Marked").SetBoolean(true);
    t.Post();
    ASSERT_TRUE(t.FindKey({db::Value(int64_t{2})}));
    t.Delete();

    dbtest::Peek folder(f.work.dir());
    EXPECT_EQ(folder.Rows("SELECT ID, Chart, CAST(Paid * 100 AS INTEGER), CASE WHEN Marked THEN 1 END FROM EobClaims "
                          "ORDER BY ID"),
              (std::vector<Strings>{{"1", "C1", "3000", "1"}, {"3", "C3", "725", ""}}));
    // No lock is left behind (the files make their lock table at the first lock; every schema on
    // the server has one).
    dbtest::Peek practice(f.conn.ConnectPath);
    EXPECT_EQ(practice.Text("SELECT count(*) FROM qv_record_locks"), locks || practice.OnServer() ? "0" : "");
  }
}

TEST_P(Attach, queryJoinsAPracticeTableWithAnAttachedOneAndWritesIt) {
  PostingFiles f;
  f.AttachWork();
  db::Query q(&f.conn);
  dbtest::OpenSql(
      q, "SELECT p.Name, c.Paid FROM Patients p JOIN EobClaims c ON c.Chart = p.Chart ORDER BY p.Name");
  EXPECT_EQ(dbtest::Strings(q, "Name"), (Strings{"ADAMS", "BAKER"}));

  EXPECT_EQ(f.Exec("Update EobClaims Set Marked = True Where Chart = :c",
                   [](db::Query& u) { u.ParamByName("c").SetString("C2"); }),
            1);
  EXPECT_EQ(f.Exec("Insert Into EobLines Values (3, 1, 'L31', 1)"), 1);
  EXPECT_EQ(f.Exec("Delete From EobLines Where ClaimID = 1"), 3);
  dbtest::Peek folder(f.work.dir());
  EXPECT_EQ(folder.Rows("SELECT Chart FROM EobClaims WHERE Marked"), (std::vector<Strings>{{"C2"}}));
  EXPECT_EQ(folder.Rows("SELECT Code FROM EobLines ORDER BY Code"), (std::vector<Strings>{{"L21"}, {"L31"}}));
}

// A write through the attaching connection is cut as the folder's own connection cuts it, though
// the practice file holds no cuts for the folder's tables.
TEST_P(Attach, charValueWrittenThroughTheAttachingConnectionIsCut) {
  PostingFiles f;
  f.AttachWork();
  f.Exec("Update EobClaims Set Chart = :c Where ID = 1",
         [](db::Query& u) { u.ParamByName("c").SetString("LONGCHART123"); });
  f.Exec("Insert Into EobLines (ClaimID, Code) Values (9, 'AB   ')");
  dbtest::Peek folder(f.work.dir());
  EXPECT_EQ(folder.Text("SELECT Chart FROM EobClaims WHERE ID = 1"), "LONGCHAR");
  EXPECT_EQ(folder.Text("SELECT '[' || Code || ']' FROM EobLines WHERE ClaimID = 9"), "[AB]");
  if (GetParam() == dbtest::Engine::Files) {
    // No cuts were made in the practice file for the attached tables.
    dbtest::PlainConnection practice(f.conn.DatabaseFile());
    EXPECT_EQ(
        practice.Text("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name LIKE 'Eob%'"),
        "0");
  }
}

TEST_P(Attach, oneTransactionCommitsOrRollsBackTheWritesToBothFiles) {
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    PostingFiles f;
    f.AttachWork();
    {
      db::Connection::Transaction tx(f.conn);
      f.Exec("Insert Into Patients Values ('C9', 'NEW')");
      f.Exec("Update EobClaims Set Marked = True Where ID = 1");
      if (commit) tx.Commit();
    }
    dbtest::Peek practice(f.conn.ConnectPath), folder(f.work.dir());
    EXPECT_EQ(practice.Text("SELECT count(*) FROM Patients WHERE Chart = 'C9'"), commit ? "1" : "0");
    EXPECT_EQ(folder.Text("SELECT count(*) FROM EobClaims WHERE Marked"), commit ? "1" : "0");
  }
}

TEST_P(Attach, transactionHoldsTheWriteLockOfTheAttachedFile) {
  PostingFiles f;
  f.AttachWork();
  f.conn.BeginTransaction();
  // Another workstation's connection to the folder waits, then gets a lock conflict.
  db::Connection folder(f.work.dir());
  folder.BusyTimeoutMs = 100;
  try {
    folder.Execute("Update EobClaims Set Marked = True");
    ADD_FAILURE() << "written during the attaching connection's transaction";
  } catch (const db::DbError& e) {
    EXPECT_TRUE(e.IsLockConflict()) << e.what();
  }
  f.conn.Rollback();
  EXPECT_EQ(folder.Execute("Update EobClaims Set Marked = True"), 2);
}

TEST_P(Attach, aNameBothFilesHaveStaysThePracticeTable) {
  PostingFiles f;
  f.AttachWork();
  EXPECT_TRUE(f.conn.TableExists("Patients"));
  EXPECT_TRUE(f.conn.TableExists("eobclaims"));
  EXPECT_FALSE(f.conn.TableExists("Missing"));
  Table notes(&f.conn, "Notes");
  notes.Open();
  EXPECT_EQ(Texts(notes, "Text"), (Strings{"practice"}));
}

TEST_P(Attach, refusesWhatCannotBeAttachedWithAClearMessage) {
  PostingFiles f;
  const std::string garbage = f.work.write("junk/tables.sqlite", std::string(4096, 'x'));
  struct Case {
    const char* what;
    std::string path, alias, message;
  };
  const Case cases[] = {
      {"missing folder", f.work.file("nowhere") + "/", "w2", "does not exist"},
      {"missing dictionary", f.work.file("nowhere.add"), "w2", "does not exist"},
      // On the server a folder's tables are no file of its own.
      {"not a database", f.work.file("junk") + "/", "w2",
       GetParam() == dbtest::Engine::Files ? "tables.sqlite\": file is not a database" : ""},
      {"empty path", "", "w2", "No database path"},
      {"alias main", f.work.dir(), "main", "cannot name an attached database"},
      {"alias with a blank", f.work.dir(), "my work", "cannot name an attached database"},
      {"alias starting with a digit", f.work.dir(), "2work", "cannot name an attached database"},
      {"empty alias", f.work.dir(), "", "cannot name an attached database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THAT(ErrorOf([&] { f.conn.Attach(c.path, c.alias); }), HasSubstr(c.message));
    f.conn.Detach(c.alias);
  }
  EXPECT_EQ(fixtures::ReadAll(garbage),
            std::string(4096, 'x'));  // a file that is no database is left as it was
  EXPECT_FALSE(std::filesystem::exists(f.work.file("nowhere")));

  f.AttachWork();
  EXPECT_THAT(ErrorOf([&] { f.conn.Attach(f.work.dir(), "WORK"); }),
              HasSubstr("already attached as \"WORK\""));
  f.conn.Detach("work");
  f.conn.BeginTransaction();
  EXPECT_THAT(ErrorOf([&] { f.AttachWork(); }), HasSubstr("inside a transaction"));
  f.conn.Rollback();
  EXPECT_FALSE(f.conn.TableExists("EobClaims"));  // the failed attaches left nothing attached
}

TEST_P(Attach, folderWithoutTablesFileGetsOneInWriteAheadLogMode) {
  PostingFiles f;
  fixtures::TempDir empty;
  f.conn.Attach(empty.dir(), "fresh");
  if (GetParam() == dbtest::Engine::Files) {
    EXPECT_TRUE(std::filesystem::exists(empty.file("tables.sqlite")));
    EXPECT_EQ(db::detail::QueryCell(f.conn.Handle(), "PRAGMA fresh.journal_mode").text, "wal");
  } else {
    // The folder's schema is made on the server; the folder gets no file.
    EXPECT_FALSE(std::filesystem::exists(empty.file("tables.sqlite")));
    db::Connection(empty.dir()).Execute("Create Table Fresh( A Integer )");
    EXPECT_TRUE(f.conn.TableExists("Fresh"));
  }
}

TEST_P(Attach, detachEndsTheTablesAndIsRefusedInsideATransaction) {
  PostingFiles f;
  f.AttachWork();
  Table t(&f.conn, "EobLines");
  t.IndexName = "BYLINE";
  t.Open();  // leaves statements of the attached file kept prepared
  t.Close();
  f.conn.BeginTransaction();
  EXPECT_THAT(ErrorOf([&] { f.conn.Detach("work"); }), HasSubstr("inside a transaction"));
  f.conn.Rollback();
  EXPECT_TRUE(f.conn.TableExists("EobLines"));

  f.conn.Detach("WORK");
  EXPECT_FALSE(f.conn.TableExists("EobLines"));
  EXPECT_THAT(ErrorOf([&] { t.Open(); }), HasSubstr("does not exist"));
  f.conn.Detach("work");  // no longer attached: nothing happens
  f.AttachWork();         // the alias is free again
  EXPECT_TRUE(f.conn.TableExists("EobLines"));
}

// A query read forward still reads the file: the detach fails and leaves it attached.
TEST_P(Attach, detachWhileAQueryReadsTheFileForwardLeavesItAttached) {
  PostingFiles f;
  f.AttachWork();
  db::Query q(&f.conn);
  q.UniDirectional = true;
  dbtest::OpenSql(q, "SELECT * FROM EobLines");
  if (GetParam() == dbtest::Engine::Files) {
    EXPECT_THAT(ErrorOf([&] { f.conn.Detach("work"); }), HasSubstr("locked"));
    EXPECT_TRUE(f.conn.TableExists("EobLines"));
  } else {
    // The server's rows were read whole: the query reads on after the folder is detached.
    f.conn.Detach("work");
    int rows = 0;
    for (; !q.Eof(); q.Next()) ++rows;
    EXPECT_EQ(rows, 4);
    f.AttachWork();
  }
  q.Close();
  f.conn.Detach("work");
  EXPECT_FALSE(f.conn.TableExists("EobLines"));
}

TEST_P(Attach, disconnectForgetsTheAttachedFiles) {
  PostingFiles f;
  f.AttachWork();
  f.conn.Disconnect();
  f.conn.Connect();
  EXPECT_FALSE(f.conn.TableExists("EobClaims"));
  f.AttachWork();
  EXPECT_TRUE(f.conn.TableExists("EobClaims"));
}

}  // namespace

namespace {

// A table and its index made through the attaching connection under the folder's name are the
// folder's: its own connection finds them, the practice database does not have them.
TEST_P(Attach, aTableMadeUnderTheFoldersNameIsTheFolders) {
  PostingFiles f;
  f.AttachWork();
  f.conn.Execute(
      "Create Table If Not Exists work.Parts (ID Integer, Code Char( 2 ));"
      "Create Unique Index If Not Exists work.Parts_Key On Parts (ID);"
      "Insert Into work.Parts (ID, Code) Values (1, 'ABC');");
  f.conn.Execute("Create Table If Not Exists work.Parts (ID Integer, Code Char( 2 ))");  // there already: kept
  EXPECT_THROW(f.conn.Execute("Insert Into work.Parts (ID, Code) Values (1, 'X')"), db::DbError);  // the index holds
  db::Query q(&f.conn);
  dbtest::OpenSql(q, "Select Code From work.Parts");
  EXPECT_EQ(q.FieldByName("Code").AsString(), "AB");
  db::Connection folder(f.work.dir());
  EXPECT_TRUE(folder.TableExists("Parts"));
  EXPECT_EQ(folder.IndexCount("Parts"), 1);
  f.conn.Detach("work");
  EXPECT_FALSE(f.conn.TableExists("Parts"));
  EXPECT_THROW(f.conn.Execute("Select * From nowhere.Parts"), db::DbError);
}

}  // namespace
