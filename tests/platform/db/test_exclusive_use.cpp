// Exclusive use of a table: refused while another process writes to the database or holds a
// record of the table; while it lasts, other connections' writes wait and then fail.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DbTestSupport.h"
#include "fixtures/ChildProcess.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"

namespace {

struct Catalogue : dbtest::PracticeDb {
  Catalogue() {
    conn.Execute(
        "Create Table ediFiles( FileName Char(200), Type Integer );"
        "Insert Into ediFiles (FileName, Type) Values ('A.997', 10), ('B.837', 5);"
        "Create Table Other( ID Integer );"
        "Insert Into Other (ID) Values (1)");
  }
  // The error of a step; not a DbError: the step succeeded.
  static db::DbError ErrorOf(const std::function<void()>& step) {
    try {
      step();
    } catch (const db::DbError& e) {
      return e;
    }
    return db::DbError("");
  }
};

class ExclusiveUse : public dbtest::OnBothEngines {};
ON_BOTH_ENGINES(ExclusiveUse);

TEST_P(ExclusiveUse, holdsTheDatabaseAgainstOtherWritersUntilItEnds) {
  Catalogue s;
  db::Connection other;
  s.OpenOther(other);
  s.conn.BeginExclusiveUse("ediFiles");
  s.conn.ReindexTable("ediFiles");
  EXPECT_TRUE(Catalogue::ErrorOf([&] { other.Execute("Update ediFiles Set Type = 8"); }).IsLockConflict());
  s.conn.Commit();
  EXPECT_EQ(other.Execute("Update ediFiles Set Type = 8"), 2);
}

TEST_P(ExclusiveUse, ownRecordLocksAndOtherTablesLocksDoNotStandInTheWay) {
  Catalogue s;
  db::Table mine(&s.conn, "ediFiles");
  mine.Open();
  mine.LockRecord();
  db::Connection other;
  s.OpenOther(other);
  db::Table theirs(&other, "Other");
  theirs.Open();
  theirs.LockRecord();
  s.conn.BeginExclusiveUse("ediFiles");
  EXPECT_TRUE(s.conn.InTransaction());
  s.conn.Rollback();
}

// Another workstation writing to the database, or holding a catalogue row (a text key), refuses
// the exclusive use with a lock conflict; once it has let go, the exclusive use is granted.
TEST_P(ExclusiveUse, anotherProcessWritingOrHoldingARecordRefusesIt) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* ready;
  };
  Catalogue s;
  const std::string file = s.conn.DatabaseFile();
  const Case cases[] = {
      {"write transaction", {DB_LOCK_PEER, file, "write"}, "WRITING"},
      {"record held", {DB_LOCK_PEER, file, "hold", "ediFiles", "FileName", "B.837"}, "HOLDING"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      fixtures::ChildProcess peer(c.args);
      ASSERT_EQ(peer.ReadLine(), c.ready);
      const db::DbError error = Catalogue::ErrorOf([&] { s.conn.BeginExclusiveUse("ediFiles"); });
      EXPECT_TRUE(error.IsLockConflict()) << error.what();
      EXPECT_NE(std::string(error.what()).find("ediFiles"), std::string::npos) << error.what();
      EXPECT_FALSE(s.conn.InTransaction());
      peer.CloseInput();
      peer.Wait();
    }
    s.conn.BeginExclusiveUse("ediFiles");
    s.conn.Commit();
  }
}

TEST_P(ExclusiveUse, aMissingTableIsAnErrorOfItsOwn) {
  Catalogue s;
  const db::DbError error = Catalogue::ErrorOf([&] { s.conn.BeginExclusiveUse("Missing"); });
  EXPECT_FALSE(error.IsLockConflict());
  EXPECT_NE(std::string(error.what()).find("Missing"), std::string::npos);
  EXPECT_FALSE(s.conn.InTransaction());
}

}  // namespace
