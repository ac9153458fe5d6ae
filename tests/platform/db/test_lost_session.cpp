// The database server ends a workstation's session (it was restarted, or the network cut the
// workstation off): the step that meets the end fails with a message that says so, and the next
// step outside a transaction works on a new session set up as the first one was. A transaction
// the end broke keeps nothing and runs no step of it alone; an edit begun before the end is not
// written over what another workstation changed since; a session that held private copies is
// not opened again behind their backs.
#include "DbTestSupport.h"
#include "fixtures/ChildProcess.h"
#include "platform/db/Table.h"

namespace {

using db::Connection;
using db::Query;
using db::Table;

std::string ProcessOf(Connection& c) {
  Query q(&c);
  q.SQL.SetText("SELECT pg_backend_pid() AS p");
  q.Open();
  return q.FieldByName("p").AsString();
}

void EndSession(const std::string& pid) { fixtures::PgTestServer::Instance().EndSession(pid); }

using dbtest::ErrorOf;
using dbtest::SaysConnectionLost;

class LostSession : public testing::Test {
 protected:
  fixtures::OnTheServer onServer;
  dbtest::PracticeDb practice;
  Connection& conn = practice.conn;
  Connection other;  // another workstation
  LostSession() {
    conn.Execute(
        "Create Table MWCLA( [Claim Number] Integer, [Claim Status 1] Char(1) );"
        "Insert Into MWCLA ([Claim Number], [Claim Status 1]) Values (1, '1'), (2, '1')");
    practice.OpenOther(other);
  }
  // What the other workstation reads: each claim's status, in claim order.
  std::string Statuses() {
    Query q(&other);
    q.SQL.SetText("Select [Claim Status 1] From MWCLA Order By [Claim Number]");
    std::string out;
    for (q.Open(); !q.Eof(); q.Next()) out += q.FieldByName("Claim Status 1").AsString();
    return out;
  }
  // Another workstation (a process of its own) runs a statement: "OK", or "ERROR <text>".
  std::string PeerRuns(const std::string& sql) {
    fixtures::ChildProcess peer({DB_LOCK_PEER, conn.DatabaseFile(), "sql", sql});
    const std::string line = peer.ReadLine();
    peer.Wait();
    return line;
  }
  std::string Setting(const char* name) {
    Query q(&conn);
    q.SQL.SetText(std::string("SELECT current_setting('") + name + "', true) AS v");
    q.Open();
    return q.FieldByName("v").AsString();
  }
};

TEST_F(LostSession, theNextStepOutsideATransactionWorksOnANewSessionSetUpAsTheFirst) {
  const std::string datestyle = Setting("datestyle"), owner = Setting("quorvane.owner"),
                    timeout = Setting("lock_timeout"), path = Setting("search_path");
  const std::string first = ProcessOf(conn);
  EndSession(first);
  Query read(&conn);
  read.SQL.SetText("Select [Claim Status 1] From MWCLA Where [Claim Number] = 2");
  const std::string message = ErrorOf([&] { read.Open(); });
  EXPECT_TRUE(SaysConnectionLost(message)) << message;
  EXPECT_FALSE(read.Active());

  read.Open();
  EXPECT_EQ(read.FieldByName("Claim Status 1").AsString(), "1");
  EXPECT_NE(ProcessOf(conn), first);
  EXPECT_EQ(Setting("datestyle"), datestyle);
  EXPECT_EQ(Setting("quorvane.owner"), owner);
  EXPECT_FALSE(owner.empty());
  EXPECT_EQ(Setting("lock_timeout"), timeout);
  EXPECT_EQ(Setting("search_path"), path);

  // Its record locks are the workstation's own again: another workstation's write waits in vain.
  Table mine(&conn, "MWCLA");
  mine.Open();
  mine.Edit();
  EXPECT_NE(PeerRuns("Update MWCLA Set [Claim Status 1] = '5' Where [Claim Number] = 1").find("NativeError = 5035"),
            std::string::npos);
  mine.FieldByName("Claim Status 1").SetString("6");
  mine.Post();
  EXPECT_EQ(Statuses(), "61");
}

TEST_F(LostSession, aTransactionTheEndBrokeKeepsNothingAndNoStepOfItIsKeptAlone) {
  const std::string pid = ProcessOf(conn);
  {
    Connection::Transaction t(conn);
    conn.Execute("Update MWCLA Set [Claim Status 1] = '2' Where [Claim Number] = 1");
    EndSession(pid);
    // Each step fails now or, sent without waiting, at the commit; none runs on a new session.
    for (const char* status : {"3", "4"}) {
      const std::string message =
          ErrorOf([&] { conn.Execute(std::string("Update MWCLA Set [Claim Status 1] = '") + status + "' Where [Claim Number] = 2"); });
      EXPECT_TRUE(message.empty() || SaysConnectionLost(message)) << message;
    }
    const std::string message = ErrorOf([&] { t.Commit(); });
    EXPECT_TRUE(SaysConnectionLost(message)) << message;
  }
  EXPECT_FALSE(conn.InTransaction());
  EXPECT_EQ(Statuses(), "11");
  conn.Execute("Update MWCLA Set [Claim Status 1] = '5' Where [Claim Number] = 2");
  EXPECT_EQ(Statuses(), "15");
}

TEST_F(LostSession, aReadTransactionTheEndBrokeEndsWithItAndTheNextStepWorks) {
  const std::string pid = ProcessOf(conn);
  Query read(&conn);
  read.SQL.SetText("Select Count(*) As n From MWCLA");
  {
    Connection::ReadTransaction r(conn);
    EndSession(pid);
    EXPECT_TRUE(SaysConnectionLost(ErrorOf([&] { read.Open(); })));
  }
  EXPECT_FALSE(conn.InTransaction());
  read.Open();
  EXPECT_EQ(read.FieldByName("n").AsInteger(), 2);
  read.Close();
  Connection::Transaction t(conn);
  conn.Execute("Update MWCLA Set [Claim Status 1] = '2' Where [Claim Number] = 1");
  t.Commit();
  EXPECT_EQ(Statuses(), "21");
}

TEST_F(LostSession, anEditBegunBeforeTheEndIsNotWrittenOverAnotherWorkstationsChange) {
  Table mine(&conn, "MWCLA");
  mine.Open();
  mine.Edit();
  mine.FieldByName("Claim Status 1").SetString("7");
  EndSession(ProcessOf(conn));
  Query read(&conn);
  read.SQL.SetText("Select Count(*) As n From MWCLA");
  EXPECT_TRUE(SaysConnectionLost(ErrorOf([&] { read.Open(); })));
  read.Open();  // a new session

  // The lock ended with the old session: another workstation changes the record.
  EXPECT_EQ(PeerRuns("Update MWCLA Set [Claim Status 1] = '8' Where [Claim Number] = 1"), "OK");
  const std::string message = ErrorOf([&] { mine.Post(); });
  EXPECT_NE(message.find("was lost while a record of table MWCLA was being edited: the edit was not saved"),
            std::string::npos)
      << message;
  EXPECT_EQ(mine.GetState(), Table::State::Browse);
  EXPECT_EQ(Statuses(), "81");

  // Edited again, as it stands now, it is written.
  mine.Refresh();
  EXPECT_EQ(mine.FieldByName("Claim Status 1").AsString(), "8");
  mine.Edit();
  mine.FieldByName("Claim Status 1").SetString("9");
  mine.Post();
  EXPECT_EQ(Statuses(), "91");
}

TEST_F(LostSession, aSessionThatHeldPrivateCopiesWaitsForANewConnect) {
  conn.CreatePrivateCopy("MWCLA");
  conn.Execute("Insert Into MWCLA ([Claim Number], [Claim Status 1]) Values (3, 'P')");
  EndSession(ProcessOf(conn));
  // Opened again, the copy's name would lead to the shared table: every step fails instead.
  for (int i = 0; i < 2; ++i) {
    const std::string message =
        ErrorOf([&] { conn.Execute("Insert Into MWCLA ([Claim Number], [Claim Status 1]) Values (4, 'P')"); });
    EXPECT_TRUE(SaysConnectionLost(message)) << message;
  }
  EXPECT_EQ(Statuses(), "11");
  conn.Disconnect();
  conn.Connect();
  conn.Execute("Insert Into MWCLA ([Claim Number], [Claim Status 1]) Values (5, 'S')");
  EXPECT_EQ(Statuses(), "11S");
}

}  // namespace
