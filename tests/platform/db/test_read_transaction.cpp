// A read transaction: one view of the database for a run of reads, taken without the write lock,
// so that other connections write meanwhile and the reader sees none of it until it ends.
#include <gtest/gtest.h>

#include "DbTestSupport.h"

using db::Connection;
using db::Query;

namespace {

struct Practice : dbtest::PracticeDb {
  Connection other;
  Practice() {
    conn.Execute(
        "Create Table MWCLA( [Claim Number] Integer, [Claim Status 1] Char(1) );"
        "Insert Into MWCLA ([Claim Number], [Claim Status 1]) Values (1, '1'), (2, '1')");
    OpenOther(other);
  }
  // The claims with the status as one connection reads them.
  static int64_t Count(Connection& c, const char* status) {
    Query q(&c);
    q.SQL.Add("Select Count(*) n From MWCLA Where [Claim Status 1] = :s");
    q.ParamByName("s").SetString(status);
    q.Open();
    return q.FieldByName("n").AsInteger();
  }
};

class ReadTransaction : public dbtest::OnBothEngines {};
ON_BOTH_ENGINES(ReadTransaction);

TEST_P(ReadTransaction, othersWriteAtOnceAndTheReaderSeesTheDatabaseAsItBegan) {
  Practice p;
  {
    Connection::ReadTransaction view(p.conn);
    EXPECT_TRUE(p.conn.InTransaction());
    // Neither waits for the reader nor is refused (the busy timeout is short: a wait would fail).
    p.other.Execute("Update MWCLA Set [Claim Status 1] = '2' Where [Claim Number] = 1");
    p.other.Execute("Insert Into MWCLA ([Claim Number], [Claim Status 1]) Values (3, '2')");
    EXPECT_EQ(Practice::Count(p.other, "2"), 2);
    EXPECT_EQ(Practice::Count(p.conn, "2"), 0);
    EXPECT_EQ(Practice::Count(p.conn, "1"), 2);
  }
  EXPECT_FALSE(p.conn.InTransaction());
  EXPECT_EQ(Practice::Count(p.conn, "2"), 2);
}

TEST_P(ReadTransaction, theViewIsTakenWhenItBeginsNotAtTheFirstQuery) {
  Practice p;
  Connection::ReadTransaction view(p.conn);
  p.other.Execute("Delete From MWCLA");
  EXPECT_EQ(Practice::Count(p.conn, "1"), 2);
}

TEST_P(ReadTransaction, insideAnotherTransactionItLeavesThatTransactionAlone) {
  Practice p;
  Connection::Transaction writes(p.conn);
  p.conn.Execute("Update MWCLA Set [Claim Status 1] = '9'");
  { Connection::ReadTransaction view(p.conn); }
  ASSERT_TRUE(p.conn.InTransaction());
  writes.Commit();
  EXPECT_EQ(Practice::Count(p.other, "9"), 2);
}

TEST_P(ReadTransaction, aConnectionClosedInsideItIsUsableAfterwards) {
  Practice p;
  {
    Connection::ReadTransaction view(p.conn);
    p.conn.Disconnect();
    p.other.Execute("Update MWCLA Set [Claim Status 1] = '4'");
  }
  EXPECT_FALSE(p.conn.InTransaction());
  EXPECT_EQ(Practice::Count(p.conn, "4"), 2);
  Connection::Transaction writes(p.conn);  // no transaction is left open behind it
  writes.Commit();
}

}  // namespace
