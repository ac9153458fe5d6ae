// Other programs open the practice database too (the sqlite3 tool, the practice-management
// program): nothing the layer keeps in the file may need the layer's own functions, and the
// values they write are cut to the width of their Char columns as the layer's are.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "fixtures/Practice.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

using dbtest::PlainConnection;

namespace {

struct CharColumn {
  std::string table, column;
  int width = 0;
};

// Every table of the file with a Char(n) column, and its first such column.
std::vector<CharColumn> FirstCharColumns(PlainConnection& plain) {
  std::vector<CharColumn> found;
  for (const auto& row : plain.Rows("SELECT m.name, c.name, c.type FROM sqlite_master m, pragma_table_info(m.name) c "
                                    "WHERE m.type = 'table' AND upper(c.type) LIKE 'CHAR(%' ORDER BY m.name, c.cid")) {
    if (!found.empty() && found.back().table == row[0]) continue;
    found.push_back({row[0], row[1], std::atoi(row[2].c_str() + row[2].find('(') + 1)});
  }
  return found;
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

TEST(PlainClients, anotherProgramChangesEveryTableAfterThisOneConnectedAndWrote) {
  fixtures::Practice practice;  // its rows are written through Table Append and Post
  db::Connection& conn = practice.Db();
  const std::string chart = practice.AddPatient();
  practice.AddCase();
  practice.AddClaim();
  practice.AddCharge();
  db::Query q(&conn);
  q.SQL.SetText("Insert Into MWPAT ([Chart Number], [Last Name]) Values ('QUERY001', 'Query')");
  q.ExecSQL();
  q.SQL.SetText("Update MWPAT Set [First Name] = 'Ann' Where [Chart Number] = :c");
  q.ParamByName("c").SetString(chart);
  q.ExecSQL();
  q.SQL.SetText("Update MWCLA Set [Claim Status 1] = '2'");
  q.ExecSQL();
  q.SQL.SetText("Delete From MWCAS Where 1 = 0");
  q.ExecSQL();
  db::Table patients(&conn, "MWPAT");
  patients.Open();
  patients.Edit();
  patients.FieldByName("Middle Name").SetString("Quinn");
  patients.Post();

  PlainConnection plain(conn.DatabaseFile());
  const std::vector<CharColumn> tables = FirstCharColumns(plain);
  ASSERT_GE(tables.size(), 10u);
  for (const CharColumn& t : tables) {
    SCOPED_TRACE(t.table + "." + t.column);
    const std::string table = Quoted(t.table), column = Quoted(t.column);
    // Cut to the width, then the trailing blanks dropped: "x".
    const std::string inserted = "x" + std::string(t.width - 1, ' ') + "yz";
    ASSERT_EQ(plain.Run("INSERT INTO " + table + " (" + column + ") VALUES ('" + inserted + "')"), "");
    const std::string row = plain.Text("SELECT max(rowid) FROM " + table);
    EXPECT_EQ(plain.Text("SELECT " + column + " FROM " + table + " WHERE rowid = " + row), "x");
    EXPECT_EQ(plain.Run("UPDATE " + table + " SET " + column + " = '" + std::string(t.width + 3, 'w') +
                        "' WHERE rowid = " + row),
              "");
    EXPECT_EQ(plain.Text("SELECT " + column + " FROM " + table + " WHERE rowid = " + row), std::string(t.width, 'w'));
    EXPECT_EQ(plain.Run("DELETE FROM " + table), "");
    EXPECT_EQ(plain.Text("SELECT count(*) FROM " + table), "0");
  }

  // This program's connection goes on as before.
  practice.AddPatient();
  patients.Refresh();
  patients.Edit();
  patients.FieldByName("Last Name").SetString(std::string(40, 'L'));
  patients.Post();
  EXPECT_EQ(patients.FieldByName("Last Name").AsString(), std::string(30, 'L'));
}

// A practice file as connections used to leave it: on MWCLA, lock triggers that call
// sql_lock_foreign, which no other program has; and a table another program made, whose Char
// column has no cuts yet.
struct FileOfEarlierConnections : dbtest::PracticeDb {
  PlainConnection plain{conn.DatabaseFile()};
  FileOfEarlierConnections() {
    conn.Execute(
        "Create Table MWCLA( [Claim Number] Integer, [Claim Status 1] Char(1) );"
        "Insert Into MWCLA ([Claim Number], [Claim Status 1]) Values (1, '1'), (2, '1')");
    conn.Disconnect();
    const std::string when =
        " ON \"MWCLA\" FOR EACH ROW WHEN EXISTS (SELECT 1 FROM qv_record_locks WHERE tbl = 'mwcla' AND rid = "
        "OLD.rowid AND sql_lock_foreign(owner)) BEGIN SELECT RAISE(ABORT, 'record locked by another connection'); END;";
    EXPECT_EQ(plain.Run("CREATE TABLE qv_record_locks (tbl TEXT NOT NULL, rid INTEGER NOT NULL, owner TEXT NOT NULL, "
                        "taken TEXT, PRIMARY KEY (tbl, rid));"
                        "CREATE TRIGGER \"MWCLA$lock_upd\" BEFORE UPDATE" + when +
                        "CREATE TRIGGER \"MWCLA$lock_del\" BEFORE DELETE" + when +
                        "CREATE TABLE OTHERS (Code CHAR (3), Note TEXT);"),
              "");
  }
  int FileLockTriggers() { return std::atoi(plain.Text("SELECT count(*) FROM sqlite_master WHERE name LIKE '%$lock%'").c_str()); }
};

TEST(PlainClients, lockTriggersLeftInTheFileAreDroppedAtTheFirstConnectThatCanWrite) {
  FileOfEarlierConnections f;
  ASSERT_EQ(f.plain.Run("UPDATE MWCLA SET [Claim Status 1] = '2'"), "no such function: sql_lock_foreign");

  // Another program writes while this one connects: the connection opens, the file stays as it is.
  dbtest::PlainConnection writer(f.conn.DatabaseFile());
  ASSERT_EQ(writer.Run("BEGIN IMMEDIATE"), "");
  db::Connection meanwhile;
  f.OpenOther(meanwhile);
  ASSERT_EQ(writer.Run("COMMIT"), "");
  EXPECT_EQ(f.FileLockTriggers(), 2);
  db::Query q(&meanwhile);
  q.SQL.SetText("Update MWCLA Set [Claim Status 1] = '3' Where [Claim Number] = 1");
  EXPECT_EQ(q.ExecSQL(), 1);

  // The next connection drops them, and gives the other program's table its cuts.
  f.conn.Connect();
  EXPECT_EQ(f.FileLockTriggers(), 0);
  EXPECT_EQ(f.plain.Run("UPDATE MWCLA SET [Claim Status 1] = '22' WHERE [Claim Number] = 1"), "");
  EXPECT_EQ(f.plain.Text("SELECT [Claim Status 1] FROM MWCLA WHERE [Claim Number] = 1"), "2");
  EXPECT_EQ(f.plain.Run("DELETE FROM MWCLA WHERE [Claim Number] = 2"), "");
  EXPECT_EQ(f.plain.Run("INSERT INTO OTHERS (Code) VALUES ('ABCDE')"), "");
  EXPECT_EQ(f.plain.Text("SELECT Code FROM OTHERS"), "ABC");

  // Record locks hold between this program's connections without them.
  db::Table claims(&f.conn, "MWCLA");
  claims.Open();
  claims.Edit();
  q.SQL.SetText("Delete From MWCLA");
  try {
    q.ExecSQL();
    ADD_FAILURE() << "the locked claim was deleted";
  } catch (const db::DbError& e) {
    EXPECT_TRUE(e.IsLockConflict()) << e.what();
  }
}

}  // namespace
