// A connection's private copy of a table: what its statements see in place of the table, what
// other connections see, and how its rows reach the table.
#include <gtest/gtest.h>

#include "DbTestSupport.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"

using db::Query;
using db::Table;
using dbtest::OpenSql;

namespace {

struct WorkTable : dbtest::PracticeDb {
  WorkTable() {
    conn.Execute(
        "Create Table Claims( ID AutoInc, Provider Char(5), Amount Money, DateFrom Date );"
        "EXECUTE PROCEDURE sp_CreateIndex90( 'Claims', 'Claims.adi', 'BYPROV', 'Provider;ID', '', 2, 512, NULL );"
        "Insert Into Claims (Provider) Values ('OLD')");
  }
  int64_t Count(db::Connection& c, const std::string& where = "") {
    Query q(&c);
    OpenSql(q, "Select Count(*) As n From Claims" + where);
    return q.FieldByName("n").AsInteger();
  }
};

class PrivateCopy : public dbtest::OnBothEngines {};
ON_BOTH_ENGINES(PrivateCopy);

TEST_P(PrivateCopy, isTheConnectionsOwnUntilItsRowsAreMoved) {
  WorkTable w;
  w.conn.Execute("Delete From Claims");
  db::Connection other;
  w.OpenOther(other);
  w.conn.CreatePrivateCopy("claims");  // the name in any letter case
  EXPECT_EQ(w.Count(w.conn), 0);       // the copy starts empty

  // Written through a table as the table itself would be: types, cuts and the index order hold.
  Table t(&w.conn, "Claims");
  t.IndexName = "BYPROV";
  t.RecordLocks = false;
  t.Open();
  for (const char* provider : {"DR2", "DR1LONG", "DR2"}) {
    t.Append();
    t.FieldByName("Provider").SetString(provider);
    t.FieldByName("Amount").SetString("12.34");
    t.FieldByName("DateFrom").SetString("2/1/2024");
    t.Post();
  }
  ASSERT_TRUE(t.FindKey({db::Value(std::string("DR1LO"))}));
  EXPECT_EQ(t.FieldByName("Amount").AsCurrency(), db::Currency::Parse("12.34").value());
  EXPECT_EQ(t.FieldByName("DateFrom").AsString(), "2/1/2024");
  EXPECT_EQ(t.FieldByName("ID").Kind(), db::ColumnKind::AutoInc);

  // Another connection sees the table as it was, and writes it meanwhile without waiting.
  EXPECT_EQ(w.Count(other), 0);
  other.Execute("Insert Into Claims (ID, Provider) Values (100, 'NEW')");

  {
    db::Connection::Transaction move(w.conn);
    EXPECT_EQ(w.conn.MovePrivateRows("Claims"), 3);
    move.Commit();
  }
  EXPECT_EQ(w.Count(w.conn), 0);  // the copy is emptied
  w.conn.DropPrivateCopy("Claims");
  w.conn.DropPrivateCopy("Claims");  // none left: no error
  EXPECT_EQ(w.Count(other), 4);
  EXPECT_EQ(w.Count(other, " Where Provider = 'DR1LO' And Amount = 12.34 And DateFrom = '2024-02-01'"), 1);
}

TEST_P(PrivateCopy, movedRowsKeepTheirRecordNumbersHoweverManyAndFarApart) {
  WorkTable w;
  w.conn.Execute("Delete From Claims");
  w.conn.CreatePrivateCopy("Claims");
  // More rows than one slice of the move, and numbers far apart.
  w.conn.Execute(
      "Insert Into Claims (ID, Provider) With Recursive c(k) As (Select 1 Union All Select k + 1 From c Where k < 2500)"
      " Select k, 'P' || (k % 7) From c");
  w.conn.Execute("Insert Into Claims (ID, Provider) Values (1000000000000, 'FAR'), (-5, 'NEG')");
  {
    db::Connection::Transaction move(w.conn);
    EXPECT_EQ(w.conn.MovePrivateRows("Claims"), 2502);
    move.Commit();
  }
  w.conn.DropPrivateCopy("Claims");
  EXPECT_EQ(w.Count(w.conn), 2502);
  EXPECT_EQ(w.Count(w.conn, " Where ID = rowid"), 2502);
  EXPECT_EQ(w.Count(w.conn, " Where ID = 1000000000000 And Provider = 'FAR'"), 1);
  // The table numbers its next record past the moved ones.
  w.conn.Execute("Insert Into Claims (Provider) Values ('NEXT')");
  EXPECT_EQ(w.Count(w.conn, " Where ID > 1000000000000 And Provider = 'NEXT'"), 1);
}

TEST_P(PrivateCopy, aRecordNumberTheTableHoldsIsAnErrorAndMovesNothing) {
  WorkTable w;  // the table holds record 1
  w.conn.CreatePrivateCopy("Claims");
  w.conn.Execute("Insert Into Claims (Provider) Values ('A'), ('B')");
  {
    db::Connection::Transaction move(w.conn);
    EXPECT_THROW(w.conn.MovePrivateRows("Claims"), db::DbError);
  }
  w.conn.DropPrivateCopy("Claims");
  EXPECT_EQ(w.Count(w.conn), 1);
}

TEST_P(PrivateCopy, replacingMovesTheCopysRowsInPlaceOfTheTablesOwn) {
  WorkTable w;  // the table holds record 1
  w.conn.CreatePrivateCopy("Claims");
  w.conn.Execute("Insert Into Claims (Provider) Values ('A'), ('B')");
  {
    db::Connection::Transaction move(w.conn);
    EXPECT_EQ(w.conn.MovePrivateRows("Claims", true), 2);
    move.Commit();
  }
  w.conn.DropPrivateCopy("Claims");
  EXPECT_EQ(w.Count(w.conn), 2);
  EXPECT_EQ(w.Count(w.conn, " Where (rowid = 1 And Provider = 'A') Or (rowid = 2 And Provider = 'B')"), 2);
}

TEST_P(PrivateCopy, rowsNotMovedVanishWithTheCopyOrTheConnection) {
  WorkTable w;
  w.conn.CreatePrivateCopy("Claims");
  w.conn.Execute("Insert Into Claims (Provider) Values ('GONE')");
  w.conn.DropPrivateCopy("Claims");
  EXPECT_EQ(w.Count(w.conn), 1);  // the table again, as it was
  w.conn.CreatePrivateCopy("Claims");
  w.conn.Execute("Insert Into Claims (Provider) Values ('GONE')");
  w.conn.Disconnect();
  w.conn.Connect();
  EXPECT_EQ(w.Count(w.conn), 1);
  EXPECT_THROW(w.conn.CreatePrivateCopy("Missing"), db::DbError);
}

}  // namespace
