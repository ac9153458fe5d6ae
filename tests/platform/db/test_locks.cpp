// Lock conflicts between connections raise "NativeError = 5035"; record locks are rows owned by a
// connection, released on Post/Cancel/disconnect (a held record's on UnlockRecord/Close/disconnect),
// and taken over when their process is gone.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "DbTestSupport.h"
#include "fixtures/ChildProcess.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"

using db::Connection;
using db::Query;
using db::Table;
using dbtest::ErrorOf;

namespace {

struct Shared : dbtest::PracticeDb {
  Connection other;
  Shared() {
    conn.Execute(
        "Create Table MWCLA( [Claim Number] Integer, [Claim Status 1] Char(1) );"
        "Insert Into MWCLA ([Claim Number], [Claim Status 1]) Values (1, '1'), (2, '1')");
    OpenOther(other);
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

// A write that runs sql on a connection.
std::function<void(Connection&)> Statement(const char* sql) {
  return [sql](Connection& c) {
    Query q(&c);
    q.SQL.SetText(sql);
    q.ExecSQL();
  };
}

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

class Locks : public dbtest::OnBothEngines {};
ON_BOTH_ENGINES(Locks);
class RecordHolds : public dbtest::OnBothEngines {};
ON_BOTH_ENGINES(RecordHolds);

TEST_P(Locks, aWriteWhileAnotherConnectionHoldsTheDatabaseRaises5035) {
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

TEST_P(Locks, theConflictIsADbErrorCallersCanRecognise) {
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

TEST_P(Locks, aTransactionGuardRollsBackUnlessCommitted) {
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

TEST_P(Locks, anEditedRecordIsLockedAgainstOtherConnectionsUntilPost) {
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

// Whether another connection's write of claim 1 is refused follows the records held, whatever
// else is held: a record of another table, or another record of the same table, refuses nothing.
TEST_P(Locks, aWriteIsRefusedOnlyForTheRecordAnotherConnectionHolds) {
  struct Case {
    const char* name;
    const char* table;  // what the first connection edits; "" for nothing
    int claim;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"nothing held", "", 0, false},
      {"a record of another table", "MWPAT", 1, false},
      {"another claim", "MWCLA", 2, false},
      {"the claim", "MWCLA", 1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Shared s;
    s.conn.Execute("Create Table MWPAT( [Chart Number] Char(8) ); Insert Into MWPAT ([Chart Number]) Values ('A')");
    Table a(&s.conn, *k.table ? k.table : "MWCLA");
    a.Open();
    if (*k.table) {
      for (int i = 1; i < k.claim; ++i) a.Next();
      a.Edit();
    }
    const std::string error = Shared::Update(s.other, 1, "8");
    EXPECT_EQ(IsLockText(error), k.refused) << error;
    if (*k.table) a.Cancel();
    EXPECT_EQ(Shared::Update(s.other, 1, "9"), "");
  }
}

TEST_P(Locks, twoConnectionsOfOneProcessConflict) {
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

TEST_P(Locks, locksGoWithTheirConnection) {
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

TEST_P(Locks, aStaleLockOfAnEndedProcessIsTakenOver) {
  Shared s;
  Table a(&s.conn, "MWCLA");
  a.Open();
  a.Edit();  // creates the lock table
  a.Cancel();
  if (GetParam() == dbtest::Engine::Files) {
    Query q(&s.conn);
    q.SQL.SetText("Insert Into qv_record_locks (tbl, rid, owner) Values ('mwcla', 1, :o)");
    q.ParamByName("o").SetString(HostOf(s.conn) + ":" + std::to_string(DeadPid()) + ":1");
    q.ExecSQL();
  } else {
    // On the server a lock lives with the session that took it: this one's has ended.
    int pid = 0;
    std::string started;
    {
      dbtest::Peek ended(s.conn.ConnectPath);
      const auto me = ended.Rows("Select pg_backend_pid(), backend_start From pg_stat_activity Where pid = pg_backend_pid()");
      pid = std::stoi(me[0][0]);
      started = me[0][1];
    }
    dbtest::Peek(s.conn.ConnectPath)
        .Run("Insert Into qv_record_locks (tbl, rid, owner, pid, started) Values ('mwcla', 1, 'frontdesk-pc:4242:1', " +
             std::to_string(pid) + ", '" + started + "')");
  }
  EXPECT_EQ(Shared::Update(s.other, 1, "3"), "");
  Table b(&s.other, "MWCLA");
  b.Open();
  EXPECT_EQ(Shared::EditError(b), "");
  b.Cancel();
}

TEST_P(Locks, aLockOfAnotherHostOrLiveProcessHolds) {
  Shared s;
  Table a(&s.conn, "MWCLA");
  a.Open();
  a.Edit();
  a.Cancel();
  // Held by a session that lives (on the server: a workstation's whose session is open).
  std::unique_ptr<dbtest::Peek> live;
  if (GetParam() == dbtest::Engine::Files) {
    Query q(&s.conn);
    q.SQL.SetText("Insert Into qv_record_locks (tbl, rid, owner) Values ('mwcla', 1, :o), ('mwcla', 2, :p)");
    q.ParamByName("o").SetString("frontdesk-pc:4242:1");
    q.ParamByName("p").SetString(HostOf(s.conn) + ":" + std::to_string(getppid()) + ":1");
    q.ExecSQL();
  } else {
    live = std::make_unique<dbtest::Peek>(s.conn.ConnectPath);
    EXPECT_EQ(live->Run("Insert Into qv_record_locks (tbl, rid, owner, pid, started) Select 'mwcla', k, "
                        "'frontdesk-pc:4242:1', pid, backend_start From pg_stat_activity, (Values (1), (2)) v(k) "
                        "Where pid = pg_backend_pid()"),
              "");
  }
  EXPECT_TRUE(IsLockText(Shared::Update(s.other, 1, "3")));
  EXPECT_TRUE(IsLockText(Shared::Update(s.other, 2, "3")));
}

// Every way this program changes rows refuses the record another connection edits, and changes
// it once the edit ends.
TEST_P(Locks, everyWayOfChangingRowsRefusesARecordAnotherConnectionEdits) {
  struct Case {
    const char* name;
    std::function<void(Connection&)> write;
  };
  const std::vector<Case> cases = {
      {"Query update", Statement("Update MWCLA Set [Claim Status 1] = '5' Where [Claim Number] = 1")},
      {"Query delete", Statement("Delete From MWCLA Where [Claim Number] = 1")},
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
    const std::string error = ErrorOf([&] { k.write(s.other); });
    EXPECT_TRUE(IsLockText(error)) << error;
    Query q(&s.other);
    dbtest::OpenSql(q, "Select Count(*) n From MWCLA Where [Claim Number] = 1 And [Claim Status 1] = '1'");
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 1);
    a.Cancel();
    EXPECT_EQ(ErrorOf([&] { k.write(s.other); }), "");
  }
}

TEST_P(Locks, aTableMadeAfterTheConnectionOpenedIsGuardedToo) {
  Shared s;
  s.conn.Execute("Create Table LATER( N Integer ); Insert Into LATER (N) Values (1)");
  Table a(&s.conn, "LATER");
  a.Open();
  a.Edit();
  Query q(&s.other);
  q.SQL.SetText("Update LATER Set N = 2");
  const std::string error = ErrorOf([&] { q.ExecSQL(); });
  EXPECT_TRUE(IsLockText(error)) << error;
}

// A practice moved to the server by an earlier version keeps that version's guard until the next
// workstation connects: it then gets the guard that runs once per statement and asks the lock
// table before it looks at the rows a write changed (which the server plans anew at every call),
// and records stay guarded.
TEST(Locks, aSchemaWithAnEarlierGuardGetsTodaysAtTheNextConnect) {
  const fixtures::OnTheServer server;
  const std::string raise =
      "THEN RAISE EXCEPTION 'The record of table % is locked by another user', TG_TABLE_NAME USING ERRCODE = "
      "'55P03'; END IF; ";
  struct Case {
    const char* name;
    std::vector<std::string> statements;  // run in the schema before the next connect
  };
  const std::vector<Case> cases = {
      {"a guard for each row",
       {"DROP TRIGGER \"mwcla$guard\" ON mwcla", "DROP TRIGGER \"mwcla$guard_delete\" ON mwcla",
        "CREATE OR REPLACE FUNCTION qv_guard() RETURNS trigger LANGUAGE plpgsql AS $guard$ BEGIN IF EXISTS (SELECT 1 "
        "FROM qv_record_locks l WHERE l.tbl = TG_TABLE_NAME AND l.rid = OLD.rowid AND l.owner IS DISTINCT FROM "
        "current_setting('quorvane.owner', true) AND EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.pid = l.pid "
        "AND a.backend_start = l.started)) " + raise + "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; "
        "END $guard$",
        "CREATE TRIGGER \"mwcla$guard\" BEFORE UPDATE OR DELETE ON mwcla FOR EACH ROW EXECUTE FUNCTION qv_guard()"}},
      {"a guard that looked at every write's rows",
       {"CREATE OR REPLACE FUNCTION qv_guard() RETURNS trigger LANGUAGE plpgsql AS $guard$ BEGIN IF EXISTS (SELECT 1 "
        "FROM qv_old o JOIN qv_record_locks l ON l.tbl = TG_TABLE_NAME AND l.rid = o.rowid WHERE l.owner IS "
        "DISTINCT FROM current_setting('quorvane.owner', true) AND EXISTS (SELECT 1 FROM pg_stat_get_activity(l.pid) "
        "a WHERE a.backend_start = l.started)) " + raise + "RETURN NULL; END $guard$"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Shared s;
    const std::optional<db::remote::ServerPlace> place = db::remote::ServerPlaceOf(s.conn.ConnectPath);
    ASSERT_TRUE(place);
    db::remote::Session session(place->connectionString);
    session.Exec("SET search_path TO " + db::QuoteName(place->schema));
    for (const std::string& sql : k.statements) session.Exec(sql);

    Connection third;
    s.OpenOther(third);
    const db::Value schema(db::QuoteName(place->schema));
    const auto triggers = session.Exec(
        "SELECT t.tgname, (t.tgtype & 1) = 1 FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
        "WHERE c.relnamespace = $1::regnamespace AND c.relname = 'mwcla' AND t.tgname LIKE 'mwcla$guard%' ORDER BY 1",
        {schema});
    EXPECT_EQ(triggers.rows, (std::vector<std::vector<std::optional<std::string>>>{{"mwcla$guard", "f"},
                                                                                   {"mwcla$guard_delete", "f"}}));
    const auto body = session.Exec(
        "SELECT prosrc FROM pg_proc WHERE proname = 'qv_guard' AND pronamespace = $1::regnamespace", {schema});
    ASSERT_EQ(body.rows.size(), 1u);
    EXPECT_NE(body.rows[0][0]->find("IF NOT EXISTS"), std::string::npos) << *body.rows[0][0];
    Table a(&s.conn, "MWCLA");
    a.Open();
    a.Edit();  // claim 1
    EXPECT_TRUE(IsLockText(Shared::Update(third, 1, "8")));
    EXPECT_EQ(Shared::Update(third, 2, "8"), "");
    a.Cancel();
    EXPECT_EQ(Shared::Update(third, 1, "8"), "");
  }
}

// A connection's first change of a table inside a transaction makes the table's guards in that
// transaction; a rollback takes them back, and the connection makes them again.
TEST_P(Locks, guardsARollbackTookBackAreMadeAgain) {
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
    // The server takes a savepoint only inside a transaction, where the program makes them.
    if (GetParam() == dbtest::Engine::Server && std::string(k.name) == "savepoint") continue;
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

TEST_P(Locks, recordLocksHoldBetweenTwoProcesses) {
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

// Another workstation (a real process) edits claim 1 while this one, inside a write transaction,
// edits the claim as it read it there: the edit's write is refused with the lock error (on the
// server by the write or the commit, the record having been read after the write lock) and the
// transaction keeps nothing, its earlier write included. Once the peer lets go, the same edit is
// kept.
TEST_P(Locks, anEditOfARecordReadInATransactionHonoursAnotherProcessesEdit) {
  Shared s;
  Table a(&s.conn, "MWCLA");
  a.Open();
  const auto editClaimOne = [&] {
    Connection::Transaction t(s.conn);
    if (Shared::Update(s.conn, 2, "3") != "") throw db::DbError("the write of claim 2 failed");
    a.Refresh();
    a.First();
    a.Edit();
    a.FieldByName("Claim Status 1").SetString("7");
    a.Post();
    t.Commit();
  };
  const auto status = [&](int claim) {
    Query q(&s.conn);
    dbtest::OpenSql(q, "Select [Claim Status 1] From MWCLA Where [Claim Number] = " + std::to_string(claim));
    return q.FieldByName("Claim Status 1").AsString();
  };
  {
    fixtures::ChildProcess peer({DB_LOCK_PEER, s.conn.DatabaseFile(), "edit", "MWCLA", "Claim Number", "1"});
    ASSERT_EQ(peer.ReadLine(), "EDITING");
    const std::string error = ErrorOf([&] {
      try {
        editClaimOne();
      } catch (...) {
        if (a.GetState() == Table::State::Edit) a.Cancel();
        throw;
      }
    });
    EXPECT_TRUE(IsLockText(error)) << error;
    EXPECT_FALSE(s.conn.InTransaction());
    EXPECT_EQ(status(1), "1");
    EXPECT_EQ(status(2), "1");
    peer.CloseInput();
    EXPECT_EQ(peer.ReadLine(), "RELEASED");
    EXPECT_EQ(peer.Wait(), 0);
  }
  editClaimOne();
  EXPECT_EQ(status(1), "7");
  EXPECT_EQ(status(2), "3");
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

// A held record: locked like an edited one, without an edit, for as long as the holder keeps it.
struct Held : Shared {
  Table a{&conn, "MWCLA"};
  Held() {
    a.IndexName = "Claim Number";
    a.Open();
  }
  void Hold(int claim) {
    ASSERT_TRUE(a.FindKey({claim}));
    a.LockRecord();
  }
  // Another connection's attempt to hold the record of claim; its error text, or "" after
  // holding and releasing it.
  std::string OtherHoldError(int claim) {
    Table b(&other, "MWCLA");
    b.IndexName = "Claim Number";
    b.Open();
    EXPECT_TRUE(b.FindKey({claim}));
    return ErrorOf([&] { db::RecordHold h(b); });
  }
  // The lock rows whose session on the database server still runs.
  int64_t LiveHolders() {
    Query q(&other);
    dbtest::OpenSql(q, "Select Count(*) n From qv_record_locks l Where Exists (Select 1 From pg_stat_activity a"
                       " Where a.pid = l.pid)");
    return q.FieldByName("n").AsInteger();
  }
  // The lock rows in the file (the lock table exists once a lock was taken).
  int64_t LockRows() {
    Query q(&other);
    dbtest::OpenSql(q, "Select Count(*) n From qv_record_locks");
    return q.FieldByName("n").AsInteger();
  }
};

TEST_P(RecordHolds, aHeldRecordRefusesEveryChangeAndHoldOfAnotherConnection) {
  struct Case {
    const char* name;
    std::function<void(Connection&)> attempt;
  };
  auto onClaim1 = [](const std::function<void(Table&)>& act) {
    return [act](Connection& c) {
      Table t(&c, "MWCLA");
      t.Open();
      act(t);
    };
  };
  const std::vector<Case> cases = {
      {"Table edit", onClaim1([](Table& t) { t.Edit(); })},
      {"LockRecord", onClaim1([](Table& t) { t.LockRecord(); })},
      {"RecordHold", onClaim1([](Table& t) { db::RecordHold h(t); })},
      {"Table delete", onClaim1([](Table& t) { t.Delete(); })},
      {"Query update", Statement("Update MWCLA Set [Claim Status 1] = '5' Where [Claim Number] = 1")},
      {"Query delete", Statement("Delete From MWCLA Where [Claim Number] = 1")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Held s;
    s.Hold(1);
    EXPECT_EQ(s.a.GetState(), Table::State::Browse);  // held, not edited
    const std::string error = ErrorOf([&] { k.attempt(s.other); });
    EXPECT_TRUE(IsLockText(error)) << error;
    Query q(&s.other);
    dbtest::OpenSql(q, "Select Count(*) n From MWCLA Where [Claim Number] = 1 And [Claim Status 1] = '1'");
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 1);
    EXPECT_EQ(Shared::Update(s.other, 2, "5"), "");  // other records are free
    s.a.UnlockRecord();
    EXPECT_EQ(ErrorOf([&] { k.attempt(s.other); }), "");
  }
}

TEST_P(RecordHolds, theHolderEditsAndPostsAnyRecordAndKeepsTheHold) {
  Held s;
  s.Hold(1);
  s.a.Edit();
  s.a.FieldByName("Claim Status 1").SetString("2");
  s.a.Post();
  EXPECT_TRUE(IsLockText(s.OtherHoldError(1)));
  s.a.Edit();
  s.a.Cancel();
  EXPECT_TRUE(IsLockText(s.OtherHoldError(1)));
  ASSERT_TRUE(s.a.FindKey({2}));
  s.a.Edit();
  EXPECT_TRUE(IsLockText(s.OtherHoldError(2)));  // the edit's own lock
  s.a.FieldByName("Claim Status 1").SetString("3");
  s.a.Post();
  EXPECT_EQ(s.OtherHoldError(2), "");  // ends with its Post
  s.a.Refresh();
  EXPECT_EQ(Shared::Update(s.conn, 1, "4"), "");  // the holder's own statements write it
  EXPECT_TRUE(s.a.HoldsRecord());
  EXPECT_TRUE(IsLockText(s.OtherHoldError(1)));
  EXPECT_EQ(s.a.FieldByName("Claim Status 1").AsString(), "3");  // the table stayed on claim 2
}

// Releasing the held record while it is edited leaves the edit its lock until the edit ends.
TEST_P(RecordHolds, anEditOfTheHeldRecordKeepsItsLockWhenTheHoldEnds) {
  Held s;
  s.Hold(1);
  s.a.Edit();
  s.a.UnlockRecord();
  EXPECT_FALSE(s.a.HoldsRecord());
  EXPECT_TRUE(IsLockText(s.OtherHoldError(1)));
  s.a.Post();
  EXPECT_EQ(s.OtherHoldError(1), "");
}

TEST_P(RecordHolds, holdingAnotherRecordReleasesTheFirst) {
  Held s;
  s.Hold(1);
  s.Hold(1);  // again: nothing changes
  s.Hold(2);
  EXPECT_EQ(s.OtherHoldError(1), "");
  EXPECT_TRUE(IsLockText(s.OtherHoldError(2)));
  EXPECT_EQ(s.LockRows(), 1);
}

// Every way a hold ends releases the record's lock row, and only once.
TEST_P(RecordHolds, everyWayAHoldEndsReleasesTheRecord) {
  struct Case {
    const char* name;
    // Holds claim 1 through the table, runs whileHeld, and ends the hold.
    std::function<void(Held&, const std::function<void()>& whileHeld)> holdAndEnd;
  };
  // Holds claim 1 by LockRecord and ends the hold with end.
  auto lockedUntil = [](std::function<void(Held&)> end) {
    return [end](Held& s, const std::function<void()>& whileHeld) {
      s.Hold(1);
      whileHeld();
      end(s);
    };
  };
  const std::vector<Case> cases = {
      {"UnlockRecord", lockedUntil([](Held& s) {
         s.a.UnlockRecord();
         s.a.UnlockRecord();  // nothing held: nothing happens
       })},
      {"RecordHold::Release",
       [](Held& s, const std::function<void()>& whileHeld) {
         ASSERT_TRUE(s.a.FindKey({1}));
         db::RecordHold h(s.a);
         whileHeld();
         h.Release();
         EXPECT_EQ(s.LockRows(), 0);
       }},
      {"RecordHold left by an exception",
       [](Held& s, const std::function<void()>& whileHeld) {
         ASSERT_TRUE(s.a.FindKey({1}));
         try {
           db::RecordHold h(s.a);
           whileHeld();
           throw std::runtime_error("a message box said no");
         } catch (const std::runtime_error&) {
         }
       }},
      {"Close", lockedUntil([](Held& s) { s.a.Close(); })},
      {"Open again", lockedUntil([](Held& s) { s.a.Open(); })},
      {"Delete of the held record", lockedUntil([](Held& s) { s.a.Delete(); })},
      {"Disconnect", lockedUntil([](Held& s) { s.conn.Disconnect(); })},
      {"the table's end",
       [](Held& s, const std::function<void()>& whileHeld) {
         Table t(&s.conn, "MWCLA");
         t.Open();
         t.LockRecord();
         whileHeld();
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Held s;
    k.holdAndEnd(s, [&] {
      EXPECT_TRUE(IsLockText(Shared::Update(s.other, 1, "5")));
      EXPECT_EQ(s.LockRows(), 1);
    });
    EXPECT_FALSE(s.a.HoldsRecord());
    EXPECT_EQ(s.LockRows(), 0);
    EXPECT_EQ(Shared::Update(s.other, 1, "5"), "");
  }
}

// A guard released early leaves alone a hold taken after it.
TEST_P(RecordHolds, aGuardReleasedEarlyDoesNotEndALaterHold) {
  Held s;
  ASSERT_TRUE(s.a.FindKey({1}));
  {
    db::RecordHold h(s.a);
    h.Release();
    s.a.LockRecord();
  }
  EXPECT_TRUE(s.a.HoldsRecord());
  EXPECT_TRUE(IsLockText(s.OtherHoldError(1)));
}

TEST_P(RecordHolds, aRecordThatCannotBeHeldIsAClearError) {
  Held s;
  s.a.RecordLocks = false;
  const std::string error = ErrorOf([&] { s.a.LockRecord(); });
  EXPECT_NE(error.find("RecordLocks is off"), std::string::npos) << error;
  s.a.RecordLocks = true;
  s.a.SetRange({7}, {9});
  EXPECT_NE(ErrorOf([&] { s.a.LockRecord(); }).find("no current record"), std::string::npos);
  s.a.Close();
  EXPECT_THROW(s.a.LockRecord(), db::DbError);
  EXPECT_FALSE(s.a.HoldsRecord());
}

// The peer process holds claim 1; its hold refuses this process until the peer ends, whether it
// ends normally (releasing its locks) or is killed (its lock row left behind is stale).
TEST_P(RecordHolds, aHoldOfAnotherProcessLastsUntilThatProcessEnds) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "ended normally");
    Held s;
    {
      fixtures::ChildProcess peer({DB_LOCK_PEER, s.conn.DatabaseFile(), "hold", "MWCLA", "Claim Number", "1"});
      ASSERT_EQ(peer.ReadLine(), "HOLDING");
      ASSERT_TRUE(s.a.FindKey({1}));
      const std::string error = ErrorOf([&] { s.a.LockRecord(); });
      EXPECT_TRUE(IsLockText(error)) << error;
      EXPECT_FALSE(s.a.HoldsRecord());
      if (!killed) {
        peer.CloseInput();
        EXPECT_EQ(peer.Wait(), 0);
        EXPECT_EQ(s.LockRows(), 0);
      }
    }  // a peer still running is killed (SIGKILL) here
    EXPECT_EQ(s.LockRows(), killed ? 1 : 0);
    // The server ends a killed workstation's session when it finds its connection closed, a
    // moment after the kill: until then the session lives and so does its hold.
    if (killed && GetParam() == dbtest::Engine::Server) {
      for (int wait = 0; wait < 500 && s.LiveHolders() > 0; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      EXPECT_EQ(s.LiveHolders(), 0);
    }
    s.a.LockRecord();
    EXPECT_TRUE(s.a.HoldsRecord());
    EXPECT_TRUE(IsLockText(s.OtherHoldError(1)));
  }
}

}  // namespace
