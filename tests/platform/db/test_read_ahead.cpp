// Queries sent ahead of their Open (the server reads the rows while the workstation works on),
// and the value of the record a query read forward reads next.
#include <gtest/gtest.h>

#include <functional>

#include "DbTestSupport.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"

using db::Query;

namespace {

struct Receivers : dbtest::PracticeDb {
  Receivers() {
    conn.Execute(
        "Create Table MWECR( Code Char(5), Name Char(30) );"
        "Insert Into MWECR (Code, Name) Values ('R1', 'Alpha'), ('R2', 'Beta'), ('R3', 'Gamma');"
        "Create Table Work( K Integer )");
  }
  std::string NameOf(const char* code) {
    Query q(&conn);
    q.SQL.SetText(kByCode);
    q.ParamByName("c").SetString(code);
    q.Open();
    return q.IsEmpty() ? "" : q.FieldByName("Name").AsString();
  }
  void SendAhead(const char* code, bool more = false) {
    Query q(&conn);
    q.SQL.SetText(kByCode);
    q.ParamByName("c").SetString(code);
    q.SendAhead(more);
  }
  static constexpr const char* kByCode = "Select Name From MWECR Where Code = :c";
};

class ReadsAhead : public dbtest::OnBothEngines {};
ON_BOTH_ENGINES(ReadsAhead);

// A query opened after it was sent ahead has the rows its statement reads at the Open: the same
// values take the answer sent, other values or a write through the connection to the table it
// reads are read anew, a write to the session's own copy of another table leaves it. Inside a
// transaction and outside.
TEST_P(ReadsAhead, aQueryOpenedAfterItWasSentAheadHasTheRowsItReadsAtTheOpen) {
  using Step = std::function<void(db::Connection&)>;
  const auto insert = [](const char* sql) {
    return [sql](db::Connection& c) {
      Query q(&c);
      q.SQL.SetText(sql);
      q.Write();
    };
  };
  const auto privateCopy = [](const char* table) { return [table](db::Connection& c) { c.CreatePrivateCopy(table); }; };
  const struct {
    const char* name;
    Step before;
    const char* sent;
    Step between;
    const char* opened;
    const char* expected;
  } cases[] = {
      {"the same values", nullptr, "R1", nullptr, "R1", "Alpha"},
      {"other values", nullptr, "R1", nullptr, "R2", "Beta"},
      {"a write to the table read", nullptr, "R1",
       [](db::Connection& c) { c.Execute("Update MWECR Set Name = 'Changed' Where Code = 'R1'"); }, "R1", "Changed"},
      {"a write to a private copy of another table", privateCopy("Work"), "R1",
       insert("Insert Into Work (K) Values (1)"), "R1", "Alpha"},
      // The session's own copy of the table read: empty until the session writes it.
      {"a write to the private copy read", privateCopy("MWECR"), "R1",
       insert("Insert Into MWECR (Code, Name) Values ('R1', 'Mine')"), "R1", "Mine"},
  };
  for (bool inTransaction : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (inTransaction ? ", in a transaction" : ""));
      Receivers r;
      std::optional<db::Connection::Transaction> tx;
      if (inTransaction) tx.emplace(r.conn);
      if (c.before) c.before(r.conn);
      r.SendAhead(c.sent);
      if (c.between) c.between(r.conn);
      EXPECT_EQ(r.NameOf(c.opened), c.expected);
      r.conn.Execute("Update Work Set K = K");  // the connection goes on
      if (tx) tx->Commit();
    }
  }
}

// A transaction reads the rows as they are when it begins: a query sent ahead before it began
// (answered already, before another workstation changed the row) is read again inside it.
TEST_P(ReadsAhead, aQuerySentBeforeATransactionBeganIsReadAgainInsideIt) {
  Receivers r;
  db::Connection other;
  r.OpenOther(other);
  r.SendAhead("R1");
  EXPECT_EQ(r.NameOf("R3"), "Gamma");  // the answer sent ahead has come by now
  other.Execute("Update MWECR Set Name = 'Other' Where Code = 'R1'");
  db::Connection::ReadTransaction view(r.conn);
  EXPECT_EQ(r.NameOf("R1"), "Other");
}

// Sent together, opened in another order, one never opened: each Open has its own rows, and the
// connection's other statements and its commit are not disturbed by the answer left unread.
TEST_P(ReadsAhead, queriesSentTogetherAreOpenedInAnyOrder) {
  Receivers r;
  db::Connection::Transaction tx(r.conn);
  r.SendAhead("R1", true);
  r.SendAhead("R2", true);
  r.SendAhead("R4", true);  // never opened
  r.SendAhead("R3");
  EXPECT_EQ(r.NameOf("R3"), "Gamma");
  EXPECT_EQ(r.NameOf("R1"), "Alpha");
  r.conn.Execute("Insert Into Work (K) Values (2)");
  EXPECT_EQ(r.NameOf("R2"), "Beta");
  tx.Commit();
  EXPECT_EQ(r.NameOf("R4"), "");
  EXPECT_EQ(r.NameOf("R2"), "Beta");
}

// A query that fails fails at its Open, with the statement's error, and the connection's next
// statement runs.
TEST_P(ReadsAhead, aQuerySentAheadThatFailsFailsAtItsOpen) {
  for (bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "in a transaction" : "outside a transaction");
    Receivers r;
    Query q(&r.conn);
    q.SQL.SetText("Select Name From NoSuchTable Where Code = :c");
    q.ParamByName("c").SetString("R1");
    {
      std::optional<db::Connection::Transaction> tx;
      if (inTransaction) tx.emplace(r.conn);
      q.SendAhead();
      try {
        q.Open();
        ADD_FAILURE() << "opened";
      } catch (const db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("NoSuchTable"), std::string::npos) << e.what();
      }
    }
    EXPECT_EQ(r.NameOf("R2"), "Beta");
  }
}

// On the server the answer sent ahead is the Open's: the table is read once for both. Counted in
// the server's statistics of the open transaction (the scans of the table).
class ReadsAheadOnTheServer : public dbtest::OnBothEngines {};
INSTANTIATE_TEST_SUITE_P(OnTheServer, ReadsAheadOnTheServer, testing::Values(dbtest::Engine::Server), dbtest::EngineName);

TEST_P(ReadsAheadOnTheServer, aQuerySentAheadIsReadByTheServerOnce) {
  Receivers r;
  db::Connection::Transaction tx(r.conn);
  const auto scans = [&] {
    Query q(&r.conn);
    q.SQL.SetText(
        "Select Coalesce(Sum(seq_scan + Coalesce(idx_scan, 0)), 0) As n From pg_stat_xact_user_tables "
        "Where relname = 'mwecr'");
    q.Open();
    return q.FieldByName("n").AsInteger();
  };
  const int64_t before = scans();
  r.SendAhead("R1");
  EXPECT_EQ(r.NameOf("R1"), "Alpha");
  EXPECT_EQ(scans() - before, 1);
  EXPECT_EQ(r.NameOf("R1"), "Alpha");  // nothing sent ahead: read again
  EXPECT_EQ(scans() - before, 2);
  r.SendAhead("R2");
  r.conn.Execute("Update MWECR Set Name = 'Changed' Where Code = 'R2'");
  EXPECT_EQ(r.NameOf("R2"), "Changed");  // the answer sent ahead is not taken
  EXPECT_EQ(scans() - before, 5);        // the read sent ahead, the update's, the Open's
  tx.Commit();
}

// A statement the server keeps prepared whose table another workstation changed (its result has
// other columns now) is prepared again and reads the new columns: alone, and sent behind a query
// sent ahead.
TEST_P(ReadsAhead, aKeptStatementWhoseTableAnotherWorkstationChangedReadsItsNewColumns) {
  for (bool behind : {false, true}) {
    SCOPED_TRACE(behind ? "behind a query sent ahead" : "alone");
    Receivers r;
    db::Connection other;
    r.OpenOther(other);
    Query q(&r.conn);
    q.SQL.SetText("Select * From MWECR Where Code = :c");
    q.ParamByName("c").SetString("R2");
    q.Open();
    EXPECT_FALSE(q.HasField("Extra"));
    other.Execute("Alter Table MWECR Add Column Extra Char(4); Update MWECR Set Extra = 'x2' Where Code = 'R2'");
    if (behind) r.SendAhead("R3");
    q.Open();
    ASSERT_TRUE(q.HasField("Extra"));
    EXPECT_EQ(q.FieldByName("Extra").AsString(), "x2");
    EXPECT_EQ(r.NameOf("R3"), "Gamma");
  }
}

// A query read forward on the server holds its whole result: the value of the record Next
// reads is there to be had; in the files it is not.
TEST_P(ReadsAhead, theNextRecordsValueIsKnownWhereTheQueryHoldsIt) {
  Receivers r;
  Query q(&r.conn);
  q.UniDirectional = true;
  q.SQL.SetText("Select Code, Name From MWECR Order By Code");
  q.Open();
  const bool server = GetParam() == fixtures::Engine::Server;
  std::vector<std::string> next;
  for (; !q.Eof(); q.Next()) {
    const std::optional<db::Value> code = q.NextRecordValue("code");
    next.push_back(code ? code->ToText() : "-");
    EXPECT_FALSE(q.NextRecordValue("No Such Field"));
  }
  const std::vector<std::string> expected =
      server ? std::vector<std::string>{"R2", "R3", "-"} : std::vector<std::string>{"-", "-", "-"};
  EXPECT_EQ(next, expected);

  Query both(&r.conn);  // read both ways: the record after is not asked of it
  both.SQL.SetText("Select Code From MWECR Order By Code");
  both.Open();
  EXPECT_FALSE(both.NextRecordValue("Code"));
}

}  // namespace
