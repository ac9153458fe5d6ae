// Lock conflicts between connections raise "NativeError = 5035"; record locks are rows owned by a
// connection, released on Post/Cancel/disconnect, and taken over when their process is gone.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "fixtures/ChildProcess.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"

using db::Connection;
using db::Query;
using db::Table;

namespace {

struct Shared : dbtest::PracticeDb {
  Connection other;
  Shared() {
    conn.Execute(
        "Create Table MWCLA( [Claim Number] Integer, [Claim Status 1] Char(1) );"
        "Insert Into MWCLA ([Claim Number], [Claim Status 1]) Values (1, '1'), (2, '1')");
    OpenOther(other);
  }
  // The error text of a write, or "" when it succeeded.
  static std::string ErrorOf(const std::function<void()>& write) {
    try {
      write();
      return "";
    } catch (const db::DbError& e) {
      return e.what();
    }
  }
  // Runs an update on a connection; returns the error text, or "" when it succeeded.
  static std::string Update(Connection& c, int claim, const char* status) {
    Query q(&c);
    q.SQL.SetText("Update MWCLA Set [Claim Status 1] = :s Where [Claim Number] = :c");
    q.ParamByName("s").SetString(status);
    q.ParamByName("c").SetInteger(claim);
    return ErrorOf([&] { q.ExecSQL(); });
  }
  static std::string EditError(Table& t) {
    return ErrorOf([&] { t.Edit(); });
  }
};

bool IsLockText(const std::string& text) { return text.find("NativeError = 5035") != std::string::npos; }

// The id of a process of this host that has ended.
pid_t DeadPid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

std::string HostOf(const Connection& c) {
  const std::string id = c.OwnerId();
  return id.substr(0, id.rfind(':', id.rfind(':') - 1));
}

TEST(Locks, aWriteWhileAnotherConnectionHoldsTheDatabaseRaises5035) {
  Shared s;
  s.conn.BeginTransaction();
  ASSERT_EQ(Shared::Update(s.conn, 1, "2"), "");
  const auto start = std::chrono::steady_clock::now();
  const std::string error = Shared::Update(s.other, 2, "3");
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(IsLockText(error)) << error;
  EXPECT_NE(error.find("Error 7008"), std::string::npos) << error;
  EXPECT_LT(waited, std::chrono::seconds(2));
  EXPECT_GE(waited, std::chrono::milliseconds(80));  // waited its BusyTimeoutMs first

  // Readers are not blocked, and see the committed state.
  Query q(&s.other);
  dbtest::OpenSql(q, "Select [Claim Status 1] From MWCLA Where [Claim Number] = 1");
  EXPECT_EQ(q.FieldByName("Claim Status 1").AsString(), "1");

  s.conn.Commit();
  EXPECT_EQ(Shared::Update(s.other, 2, "3"), "");
}

TEST(Locks, theConflictIsADbErrorCallersCanRecognise) {
  Shared s;
  Connection::Transaction t(s.conn);
  Query q(&s.other);
  q.SQL.SetText("Delete From MWCLA");
  try {
    q.ExecSQL();
    FAIL();
  } catch (const db::DbError& e) {
    EXPECT_TRUE(e.IsLockConflict());
    EXPECT_EQ(e.NativeError(), db::kLockConflict);
  }
}

TEST(Locks, aTransactionGuardRollsBackUnlessCommitted) {
  Shared s;
  {
    Connection::Transaction t(s.conn);
    Shared::Update(s.conn, 1, "9");
  }
  EXPECT_FALSE(s.conn.InTransaction());
  Query q(&s.conn);
  dbtest::OpenSql(q, "Select Count(*) n From MWCLA Where [Claim Status 1] = '9'");
  EXPECT_EQ(q.FieldByName("n").AsInteger(), 0);
}

TEST(Locks, anEditedRecordIsLockedAgainstOtherConnectionsUntilPost) {
  Shared s;
  Table a(&s.conn, "MWCLA");
  a.IndexName = "Claim Number";
  a.Open();
  ASSERT_TRUE(a.FindKey({1}));
  a.Edit();

  Table b(&s.other, "MWCLA");
  b.IndexName = "Claim Number";
  b.Open();
  ASSERT_TRUE(b.FindKey({1}));
  const std::string editError = Shared::EditError(b);
  EXPECT_TRUE(IsLockText(editError)) << editError;
  const std::string updateError = Shared::Update(s.other, 1, "5");
  EXPECT_TRUE(IsLockText(updateError)) << updateError;
  Query del(&s.other);
  del.SQL.SetText("Delete From MWCLA Where [Claim Number] = 1");
  EXPECT_THROW(del.ExecSQL(), db::DbError);
  EXPECT_EQ(Shared::Update(s.other, 2, "5"), "");  // other records are free
  EXPECT_EQ(Shared::Update(s.conn, 1, "4"), "");   // the owner may write it

  a.FieldByName("Claim Status 1").SetString("2");
  a.Post();
  EXPECT_EQ(Shared::EditError(b), "");
  EXPECT_EQ(b.FieldByName("Claim Status 1").AsString(), "2");  // Edit re-reads the record
  b.Cancel();
  EXPECT_EQ(Shared::Update(s.other, 1, "6"), "");
}

TEST(Locks, twoConnectionsOfOneProcessConflict) {
  Shared s;
  EXPECT_NE(s.conn.OwnerId(), s.other.OwnerId());
  Table a(&s.conn, "MWCLA");
  a.Open();
  a.Edit();
  Table b(&s.other, "MWCLA");
  b.Open();
  EXPECT_TRUE(IsLockText(Shared::EditError(b)));
  a.Cancel();
  EXPECT_EQ(Shared::EditError(b), "");
}

TEST(Locks, locksGoWithTheirConnection) {
  Shared s;
  {
    Table a(&s.conn, "MWCLA");
    a.Open();
    a.Edit();
  }  // the table closes, cancelling its edit
  EXPECT_EQ(Shared::Update(s.other, 1, "7"), "");

  auto third = std::make_unique<Connection>();
  s.OpenOther(*third);
  Table c(third.get(), "MWCLA");
  c.Open();
  c.Edit();
  EXPECT_TRUE(IsLockText(Shared::Update(s.other, 1, "8")));
  third->Disconnect();
  EXPECT_EQ(Shared::Update(s.other, 1, "8"), "");
}

TEST(Locks, aStaleLockOfAnEndedProcessIsTakenOver) {
  Shared s;
  Table a(&s.conn, "MWCLA");
  a.Open();
  a.Edit();  // creates the lock table
  a.Cancel();
  Query q(&s.conn);
  q.SQL.SetText("Insert Into qv_record_locks (tbl, rid, owner) Values ('mwcla', 1, :o)");
  q.ParamByName("o").SetString(HostOf(s.conn) + ":" + std::to_string(DeadPid()) + ":1");
  q.ExecSQL();
  EXPECT_EQ(Shared::Update(s.other, 1, "3"), "");
  Table b(&s.other, "MWCLA");
  b.Open();
  EXPECT_EQ(Shared::EditError(b), "");
  b.Cancel();
}

TEST(Locks, aLockOfAnotherHostOrLiveProcessHolds) {
  Shared s;
  Table a(&s.conn, "MWCLA");
  a.Open();
  a.Edit();
  a.Cancel();
  Query q(&s.conn);
  q.SQL.SetText("Insert Into qv_record_locks (tbl, rid, owner) Values ('mwcla', 1, :o), ('mwcla', 2, :p)");
  q.ParamByName("o").SetString("frontdesk-pc:4242:1");
  q.ParamByName("p").SetString(HostOf(s.conn) + ":" + std::to_string(getppid()) + ":1");
  q.ExecSQL();
  EXPECT_TRUE(IsLockText(Shared::Update(s.other, 1, "3")));
  EXPECT_TRUE(IsLockText(Shared::Update(s.other, 2, "3")));
}

// Every way this program changes rows refuses the record another connection edits, and changes
// it once the edit ends.
TEST(Locks, everyWayOfChangingRowsRefusesARecordAnotherConnectionEdits) {
  struct Case {
    const char* name;
    std::function<void(Connection&)> write;
  };
  auto statement = [](const char* sql) {
    return [sql](Connection& c) {
      Query q(&c);
      q.SQL.SetText(sql);
      q.ExecSQL();
    };
  };
  const std::vector<Case> cases = {
      {"Query update", statement("Update MWCLA Set [Claim Status 1] = '5' Where [Claim Number] = 1")},
      {"Query delete", statement("Delete From MWCLA Where [Claim Number] = 1")},
      {"script", [](Connection& c) { c.Execute("Update MWCLA Set [Claim Status 1] = '5'; Delete From MWCLA"); }},
      {"Table edit",
       [](Connection& c) {
         Table t(&c, "MWCLA");
         t.Open();
         t.Edit();
         t.Cancel();
       }},
      {"Table delete",
       [](Connection& c) {
         Table t(&c, "MWCLA");
         t.Open();
         t.Delete();
       }},
      {"zap", [](Connection& c) { c.ZapTable("MWCLA"); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Shared s;
    Table a(&s.conn, "MWCLA");
    a.Open();
    a.Edit();  // claim 1
    const std::string error = Shared::ErrorOf([&] { k.write(s.other); });
    EXPECT_TRUE(IsLockText(error)) << error;
    Query q(&s.other);
    dbtest::OpenSql(q, "Select Count(*) n From MWCLA Where [Claim Number] = 1 And [Claim Status 1] = '1'");
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 1);
    a.Cancel();
    EXPECT_EQ(Shared::ErrorOf([&] { k.write(s.other); }), "");
  }
}

TEST(Locks, aTableMadeAfterTheConnectionOpenedIsGuardedToo) {
  Shared s;
  s.conn.Execute("Create Table LATER( N Integer ); Insert Into LATER (N) Values (1)");
  Table a(&s.conn, "LATER");
  a.Open();
  a.Edit();
  Query q(&s.other);
  q.SQL.SetText("Update LATER Set N = 2");
  const std::string error = Shared::ErrorOf([&] { q.ExecSQL(); });
  EXPECT_TRUE(IsLockText(error)) << error;
}

// A connection's first change of a table inside a transaction makes the table's guards in that
// transaction; a rollback takes them back, and the connection makes them again.
TEST(Locks, guardsARollbackTookBackAreMadeAgain) {
  struct Case {
    const char* name;
    std::function<void(Connection&)> begin, rollBack;
  };
  const std::vector<Case> cases = {
      {"transaction", [](Connection& c) { c.BeginTransaction(); }, [](Connection& c) { c.Rollback(); }},
      {"savepoint", [](Connection& c) { c.Execute("Savepoint s"); },
       [](Connection& c) { c.Execute("Rollback To s; Release s"); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Shared s;
    k.begin(s.other);
    ASSERT_EQ(Shared::Update(s.other, 2, "7"), "");
    k.rollBack(s.other);
    Table a(&s.conn, "MWCLA");
    a.Open();
    a.Edit();  // claim 1
    const std::string error = Shared::Update(s.other, 1, "8");  // the statement kept from before
    EXPECT_TRUE(IsLockText(error)) << error;
  }
}

TEST(Locks, theLockTableIsMadeOncePerConnectionAndAgainWhenAnotherConnectionDroppedIt) {
  Shared s;
  std::vector<std::string> ran;
  sqlite3_trace_v2(
      s.conn.Handle(), SQLITE_TRACE_STMT,
      [](unsigned, void* out, void*, void* sql) {
        static_cast<std::vector<std::string>*>(out)->push_back(static_cast<const char*>(sql));
        return 0;
      },
      &ran);
  auto tablesMade = [&] {
    int n = 0;
    for (const std::string& sql : ran) n += sql.find("CREATE TABLE") != std::string::npos;
    return n;
  };
  Table a(&s.conn, "MWCLA");
  a.Open();
  for (int i = 0; i < 3; ++i) {
    a.Edit();
    a.Cancel();
  }
  EXPECT_EQ(tablesMade(), 1);

  s.other.DropTable("qv_record_locks");
  EXPECT_EQ(Shared::Update(s.conn, 1, "2"), "");  // no lock table, no locked record
  EXPECT_EQ(Shared::Update(s.other, 1, "3"), "");
  a.Refresh();
  a.Edit();
  EXPECT_EQ(tablesMade(), 2);
  EXPECT_TRUE(IsLockText(Shared::Update(s.other, 1, "4")));
  a.Cancel();
  EXPECT_EQ(Shared::Update(s.other, 1, "4"), "");
  sqlite3_trace_v2(s.conn.Handle(), 0, nullptr, nullptr);
}

TEST(Locks, recordLocksHoldBetweenTwoProcesses) {
  Shared s;
  const std::string file = s.conn.DatabaseFile();
  {
    fixtures::ChildProcess peer({DB_LOCK_PEER, file, "edit", "MWCLA", "Claim Number", "1"});
    ASSERT_EQ(peer.ReadLine(), "EDITING");
    EXPECT_TRUE(IsLockText(Shared::Update(s.conn, 1, "5")));
    EXPECT_EQ(Shared::Update(s.conn, 2, "5"), "");
    peer.CloseInput();
    EXPECT_EQ(peer.ReadLine(), "RELEASED");
    EXPECT_EQ(peer.Wait(), 0);
  }
  EXPECT_EQ(Shared::Update(s.conn, 1, "5"), "");

  auto peerRuns = [&](const std::string& sql) {
    fixtures::ChildProcess peer({DB_LOCK_PEER, file, "sql", sql});
    const std::string line = peer.ReadLine();
    peer.Wait();
    return line;
  };
  Table a(&s.conn, "MWCLA");
  a.Open();
  a.Edit();  // claim 1
  for (const char* sql : {"Update MWCLA Set [Claim Status 1] = '6' Where [Claim Number] = 1",
                          "Delete From MWCLA Where [Claim Number] = 1"}) {
    const std::string answer = peerRuns(sql);
    EXPECT_TRUE(IsLockText(answer)) << sql << ": " << answer;
  }
  EXPECT_EQ(peerRuns("Update MWCLA Set [Claim Status 1] = '6' Where [Claim Number] = 2"), "OK");
  a.Cancel();
  EXPECT_EQ(peerRuns("Update MWCLA Set [Claim Status 1] = '6' Where [Claim Number] = 1"), "OK");
}

// Another connection writes while this one must switch a new file to WAL: the error is a lock
// conflict, which callers retry.
TEST(Locks, aLockMetWhileConnectingIsALockConflict) {
  fixtures::TempDir dir;
  const std::string file = dir.file("MWDDF.ADD");
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
  sqlite3_close(raw);
  dbtest::PlainConnection writer(file);
  ASSERT_EQ(writer.Run("CREATE TABLE T (C CHAR(5)); BEGIN IMMEDIATE; INSERT INTO T VALUES ('a')"), "");
  Connection c(file);
  c.BusyTimeoutMs = 100;
  try {
    c.Connect();
    ADD_FAILURE() << "connected while another connection held the file";
  } catch (const db::DbError& e) {
    EXPECT_EQ(e.NativeError(), db::kLockConflict);
    EXPECT_TRUE(IsLockText(e.what())) << e.what();
    EXPECT_EQ(std::string(e.what()).rfind("Cannot open \"" + file + "\": ", 0), 0u) << e.what();
  }
  EXPECT_FALSE(c.IsConnected());
  ASSERT_EQ(writer.Run("COMMIT"), "");
  c.Connect();
  EXPECT_TRUE(c.IsConnected());
}

}  // namespace
