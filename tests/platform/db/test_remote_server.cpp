// A workstation's session with the database server: statements and their parameters, the lock
// conflict the callers retry, and connection strings that never show a password.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "DbTestSupport.h"
#include "fixtures/PgTestServer.h"
#include "platform/db/Errors.h"
#include "platform/db/RemoteServer.h"

using db::remote::Redacted;
using db::remote::Session;

TEST(RemoteServer, aConnectionStringIsShownWithoutItsPassword) {
  const struct {
    const char* given;
    const char* shown;
  } cases[] = {
      {"host=srv dbname=practice user=clerk password=topsecret",
       "host=srv dbname=practice user=clerk password=********"},
      {"password = 'top secret \\' quoted' host=srv", "password = ******** host=srv"},
      {"host=srv password=a password=b", "host=srv password=******** password=********"},
      {"host=srv user=clerk", "host=srv user=clerk"},
      // A blank in a password without quotes: the server reads a keyword "secret"; the rest is hidden
      // up to the next keyword.
      {"host=srv password=top secret user=clerk", "host=srv password=******** user=clerk"},
      {"host=srv password=top  secret  ", "host=srv password=********  "},
      // Misspelt or other keys of a password, in any letter case; a password file's path stays.
      {"host=srv passwd=topsecret", "host=srv passwd=********"},
      {"Password=topsecret sslpassword='key pw'", "Password=******** sslpassword=********"},
      {"passfile=/home/clerk/.pgpass host=srv", "passfile=/home/clerk/.pgpass host=srv"},
      {"postgresql://clerk:topsecret@srv:5432/practice", "postgresql://clerk:********@srv:5432/practice"},
      {"postgres://clerk@srv/practice?password=topsecret&sslmode=require",
       "postgres://clerk@srv/practice?password=********&sslmode=require"},
      {"postgresql://srv/practice", "postgresql://srv/practice"},
      {"postgresql://clerk:top/sec@ret@srv/practice", "postgresql://clerk:********@srv/practice"},
      {"postgres://clerk@srv/practice?sslmode=require&passwd=topsecret&x",
       "postgres://clerk@srv/practice?sslmode=require&passwd=********&x"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Redacted(c.given), c.shown) << c.given;
}

TEST(RemoteServer, aFolderOfThePracticesDataHasTheSchemaOfItsPathBelowTheDataRoot) {
  const struct {
    const char* path;
    const char* root;
    std::optional<std::string> schema;
  } cases[] = {
      {"/srv/medisoft/DATA/PRACTICE1/EMC/", "/srv/medisoft/DATA/", "PRACTICE1/EMC"},
      {"/mnt/share/DATA/PRACTICE1/EMC", "/mnt/share/DATA", "PRACTICE1/EMC"},  // another mount point
      {"/srv/medisoft/DATA/PRACTICE1/MWDDF.ADD", "/srv/medisoft/DATA/", "PRACTICE1/MWDDF.ADD"},
      {"/srv/medisoft/DATA//Practice1/./emc//", "/srv/medisoft/DATA", "Practice1/emc"},  // letter case kept
      {"/srv/medisoft/DATA/", "/srv/medisoft/DATA/", "."},
      {"/srv/medisoft/DATA/PRACTICE1/../PRACTICE2/EMC", "/srv/medisoft/DATA/", "PRACTICE2/EMC"},
      {"/srv/medisoft/DATA/../ELSEWHERE/EMC", "/srv/medisoft/DATA/", std::nullopt},
      {"/srv/medisoft/DATA2/PRACTICE1", "/srv/medisoft/DATA", std::nullopt},  // a sibling, not inside
      {"/tmp/EMC", "/srv/medisoft/DATA", std::nullopt},
      {"PRACTICE1/EMC", "/srv/medisoft/DATA", std::nullopt},  // not a whole path
      {"/srv/medisoft/DATA/PRACTICE1", "", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(db::remote::SchemaOf(c.path, c.root), c.schema) << c.path << " under " << c.root;

  // Longer than the server's names: cut, and told apart by the hash of the whole path.
  const std::string root = "/data/", deep = "PRACTICE1/" + std::string(40, 'F') + "/EOB/";
  const auto a = db::remote::SchemaOf(root + deep + "CHECK0000000001", root);
  const auto b = db::remote::SchemaOf(root + deep + "CHECK0000000002", root);
  ASSERT_TRUE(a && b);
  EXPECT_LE(a->size(), 63u);
  EXPECT_EQ(a->substr(0, 46), deep.substr(0, 46));
  EXPECT_NE(*a, *b);
  EXPECT_EQ(db::remote::SchemaOf(root + deep + "CHECK0000000001", root), a);  // the same every time
  // A cut never falls in the middle of a character.
  const auto accented = db::remote::SchemaOf(root + std::string(45, 'A') + "\xc3\xa9" + std::string(30, 'B'), root);
  ASSERT_TRUE(accented);
  EXPECT_EQ(accented->substr(0, 46), std::string(45, 'A') + "~");
}

TEST(RemoteServer, aServerThatCannotBeReachedIsNamedWithoutThePassword) {
  const std::string given = "host=127.0.0.1 port=1 user=clerk password=topsecret dbname=practice connect_timeout=5";
  try {
    Session session(given);
    FAIL() << "port 1 answered";
  } catch (const db::DbError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("The database server (host=127.0.0.1 port=1 user=clerk password=******** dbname=practice"),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("topsecret"), std::string::npos) << message;
    EXPECT_FALSE(e.IsLockConflict());
  }
}

TEST(RemoteServer, statementsTakeTheirValuesAsParametersAndGiveRowsBack) {
  Session s(fixtures::PgTestServer::Instance().ConnectionString());
  s.Exec("DROP SCHEMA IF EXISTS t_rows CASCADE");
  s.Exec("CREATE SCHEMA t_rows");
  s.Exec("CREATE TABLE t_rows.claims (id integer, chart varchar(8), amount numeric(12,4), paid boolean, note text)");
  const std::string hostile = "O'Brien'; DROP TABLE t_rows.claims; --";
  s.Exec("INSERT INTO t_rows.claims VALUES ($1, $2, $3, $4, $5), ($6, $7, $8, $9, $10)",
         {db::Value(1), db::Value("AAAA0001"), db::Value(db::Currency::Parse("1234.5678").value()), db::Value(true),
          db::Value(hostile), db::Value(2), db::Value(nullptr), db::Value(db::Currency::Parse("-0.01").value()),
          db::Value(false), db::Value(nullptr)});
  EXPECT_EQ(s.Changes(), 2);
  const Session::Rows rows = s.Exec("SELECT id, chart, amount, paid, note FROM t_rows.claims ORDER BY id");
  EXPECT_EQ(rows.columns, (std::vector<std::string>{"id", "chart", "amount", "paid", "note"}));
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0], (std::vector<std::optional<std::string>>{"1", "AAAA0001", "1234.5678", "t", hostile}));
  EXPECT_EQ(rows.rows[1], (std::vector<std::optional<std::string>>{"2", std::nullopt, "-0.0100", "f", std::nullopt}));
  try {
    s.Exec("SELECT nothing FROM t_rows.claims");
    FAIL() << "a missing column ran";
  } catch (const db::DbError& e) {
    EXPECT_NE(std::string(e.what()).find("in \"SELECT nothing FROM t_rows.claims\""), std::string::npos) << e.what();
    EXPECT_FALSE(e.IsLockConflict());
  }
  s.Exec("DROP SCHEMA t_rows CASCADE");
}

// A row another workstation holds: the write waits for the server's lock timeout and raises the
// lock conflict the callers' retry rules know; a deadlock does too.
TEST(RemoteServer, aRowAnotherSessionHoldsIsALockConflict) {
  const std::string server = fixtures::PgTestServer::Instance().ConnectionString();
  Session a(server), b(server);
  a.Exec("DROP SCHEMA IF EXISTS t_locks CASCADE");
  a.Exec("CREATE SCHEMA t_locks");
  a.Exec("CREATE TABLE t_locks.claims (id integer PRIMARY KEY, status text)");
  a.Exec("INSERT INTO t_locks.claims VALUES (1, '1'), (2, '1')");
  a.Exec("BEGIN");
  a.Exec("UPDATE t_locks.claims SET status = '2' WHERE id = 1");
  b.Exec("SET lock_timeout = '200ms'");
  try {
    b.Exec("UPDATE t_locks.claims SET status = '3' WHERE id = 1");
    FAIL() << "the held row was written";
  } catch (const db::DbError& e) {
    EXPECT_TRUE(e.IsLockConflict()) << e.what();
    EXPECT_NE(std::string(e.what()).find("NativeError = 5035"), std::string::npos) << e.what();
  }
  a.Exec("ROLLBACK");
  b.Exec("UPDATE t_locks.claims SET status = '3' WHERE id = 1");
  EXPECT_EQ(b.Changes(), 1);

  // Each session holds one row and asks for the other's: the server ends one of them.
  b.Exec("SET lock_timeout = 0");
  a.Exec("BEGIN");
  b.Exec("BEGIN");
  a.Exec("UPDATE t_locks.claims SET status = 'a' WHERE id = 1");
  b.Exec("UPDATE t_locks.claims SET status = 'b' WHERE id = 2");
  bool aConflict = false, bConflict = false;
  std::thread other([&] {
    try {
      b.Exec("UPDATE t_locks.claims SET status = 'b' WHERE id = 1");
    } catch (const db::DbError& e) {
      bConflict = e.IsLockConflict();
      b.Exec("ROLLBACK");  // its row is free for the other session
    }
  });
  try {
    a.Exec("UPDATE t_locks.claims SET status = 'a' WHERE id = 2");
  } catch (const db::DbError& e) {
    aConflict = e.IsLockConflict();
  }
  if (aConflict) a.Exec("ROLLBACK");
  other.join();
  EXPECT_TRUE(aConflict != bConflict) << "one session, and one only, ends in a lock conflict";
  (aConflict ? b : a).Exec("ROLLBACK");
  a.Exec("DROP SCHEMA t_locks CASCADE");
}

// Statements sent without waiting: their answers come in order with the next statement; a
// failure among them is raised there (or by Wait / Flush), once; outside a transaction each one
// stands alone, inside one a failure leaves nothing of the transaction to commit.
TEST(RemoteServer, statementsSentWithoutWaitingAnswerInOrderAndRaiseTheirFailureOnce) {
  Session s(fixtures::PgTestServer::Instance().ConnectionString());
  s.Exec("DROP SCHEMA IF EXISTS t_sent CASCADE");
  s.Exec("CREATE SCHEMA t_sent");
  s.Exec("CREATE TABLE t_sent.charges (id integer PRIMARY KEY, amount numeric(12,4), "
         "rowid bigint GENERATED BY DEFAULT AS IDENTITY)");
  const std::string insert = "INSERT INTO t_sent.charges (id, amount) VALUES ($1, $2) RETURNING rowid";

  // More than the session keeps unread at once, each answered with its own number.
  std::vector<std::shared_ptr<const Session::Sent>> sent;
  for (int i = 1; i <= 450; ++i) sent.push_back(s.Send(insert, {db::Value(i), db::Value(db::Currency::FromUnits(i))}));
  EXPECT_EQ(s.Wait(sent[449]).ToRows().rows, (std::vector<std::vector<std::optional<std::string>>>{{"450"}}));
  EXPECT_EQ(s.Wait(sent[0]).ToRows().rows, (std::vector<std::vector<std::optional<std::string>>>{{"1"}}));
  EXPECT_EQ(s.Exec("SELECT count(*), sum(amount) FROM t_sent.charges").rows[0],
            (std::vector<std::optional<std::string>>{"450", "101475.0000"}));

  // Outside a transaction: the duplicate fails alone, the statement after it is kept, and the
  // failure is raised by the next statement: a write, kept prepared, does not run; a query kept
  // prepared (sent behind them at once) raises it as well, and the next one reads.
  const std::string remove = "DELETE FROM t_sent.charges WHERE id = $1";
  const std::string count = "SELECT count(*) FROM t_sent.charges WHERE id IN ($1, $2)";
  s.Exec(remove, {db::Value(9999)});
  s.Exec(count, {db::Value(2), db::Value(451)});
  for (const std::string& next : {remove, count}) {
    SCOPED_TRACE(next);
    s.Send(insert, {db::Value(1), db::Value(db::Currency::FromUnits(9))});
    s.Send(insert, {db::Value(451), db::Value(db::Currency::FromUnits(9))});
    try {
      s.Exec(next, next == remove ? std::vector<db::Value>{db::Value(2)} : std::vector<db::Value>{db::Value(2), db::Value(451)});
      FAIL() << "the duplicate's failure was not raised";
    } catch (const db::DbError& e) {
      EXPECT_NE(std::string(e.what()).find("in \"INSERT INTO t_sent.charges"), std::string::npos) << e.what();
    }
    s.Exec("DELETE FROM t_sent.charges WHERE id = 451");
  }
  EXPECT_EQ(s.Exec(count, {db::Value(2), db::Value(1)}).rows[0][0], "2");

  // Inside a transaction, each statement alone or sent with the next ones (answered together):
  // the failure is raised by Flush, and the server commits nothing of it.
  for (const bool alone : {true, false}) {
    SCOPED_TRACE(alone ? "each alone" : "sent together");
    s.Exec("BEGIN");
    s.Send(insert, {db::Value(500), db::Value(db::Currency::FromUnits(1))}, alone);
    s.Send(insert, {db::Value(500), db::Value(db::Currency::FromUnits(1))}, alone);
    s.Send(insert, {db::Value(501), db::Value(db::Currency::FromUnits(1))}, alone);
    EXPECT_THROW(s.Flush(), db::DbError);
    s.Flush();  // raised once
    s.Exec("COMMIT");
    EXPECT_EQ(s.Command(), "ROLLBACK");
    EXPECT_EQ(s.Exec("SELECT count(*) FROM t_sent.charges WHERE id >= 500").rows[0][0], "0");
  }
  // Inside a transaction a write kept prepared goes behind the statements sent: it runs after
  // them (it sees their rows) and answers its own count; after a failure among them it raises
  // that failure, and the server keeps nothing of the transaction, the write included.
  s.Exec("BEGIN");
  s.Send(insert, {db::Value(700), db::Value(db::Currency::FromUnits(1))}, false);
  s.Send(insert, {db::Value(701), db::Value(db::Currency::FromUnits(1))}, false);
  s.Exec(remove, {db::Value(700)});
  EXPECT_EQ(s.Changes(), 1);
  s.Exec("COMMIT");
  EXPECT_EQ(s.Command(), "COMMIT");
  s.Exec("BEGIN");
  s.Send(insert, {db::Value(701), db::Value(db::Currency::FromUnits(1))}, false);
  try {
    s.Exec(remove, {db::Value(701)});
    FAIL() << "the duplicate's failure was not raised";
  } catch (const db::DbError& e) {
    EXPECT_NE(std::string(e.what()).find("in \"INSERT INTO t_sent.charges"), std::string::npos) << e.what();
  }
  s.Exec("COMMIT");
  EXPECT_EQ(s.Command(), "ROLLBACK");
  EXPECT_EQ(s.Exec(count, {db::Value(700), db::Value(701)}).rows[0][0], "1");
  s.Exec(remove, {db::Value(701)});
  // Sent together inside a transaction, more than the session keeps unread at once: each is
  // answered in order, and the transaction commits them all.
  s.Exec("BEGIN");
  sent.clear();
  for (int i = 600; i < 1050; ++i) {
    sent.push_back(s.Send(insert, {db::Value(i), db::Value(db::Currency::FromUnits(1))}, false));
  }
  const std::string last = *s.Wait(sent.back()).Copy(0, 0);
  EXPECT_EQ(std::stoll(last) - std::stoll(*s.Wait(sent.front()).Copy(0, 0)), 449);
  s.Exec("COMMIT");
  EXPECT_EQ(s.Command(), "COMMIT");
  EXPECT_EQ(s.Exec("SELECT count(*), sum(amount) FROM t_sent.charges WHERE id >= 600").rows[0],
            (std::vector<std::optional<std::string>>{"450", "450.0000"}));
  s.Exec("DROP SCHEMA t_sent CASCADE");
}

namespace {

std::string ProcessOf(Session& s) { return *s.Exec("SELECT pg_backend_pid()").rows[0][0]; }

void EndSession(const std::string& pid) { fixtures::PgTestServer::Instance().EndSession(pid); }

using dbtest::ErrorOf;
using dbtest::SaysConnectionLost;

}  // namespace

// The server ends a session: the statement that meets the end, and every one after it, says the
// connection was lost, naming the server without its password; a session nobody lets open again
// stays lost.
TEST(RemoteServer, aSessionTheServerEndedSaysSoAtEveryStatement) {
  Session s(fixtures::PgTestServer::Instance().ConnectionString() + " password=topsecret");
  EndSession(ProcessOf(s));
  std::string first;
  for (int i = 0; i < 2; ++i) {
    const std::string message = ErrorOf([&] { s.Exec("SELECT 1"); });
    EXPECT_TRUE(SaysConnectionLost(message)) << message;
    // What the server or the network said when the end was met, every time.
    if (i == 0) first = message;
    EXPECT_EQ(message, first);
    EXPECT_NE(message.find("password=********"), std::string::npos) << message;
    EXPECT_EQ(message.find("topsecret"), std::string::npos) << message;
    EXPECT_TRUE(s.Lost());
  }
  // Statements sent without waiting meet it too: the failure is raised once, by the wait.
  EXPECT_TRUE(SaysConnectionLost(ErrorOf([&] { s.Send("SELECT 1"); })));
  EXPECT_EQ(ErrorOf([&] { s.Send("SELECT 1"); }), first);

  // Inside a transaction, the loss met by the answers of statements sent together is the one
  // every later statement of the transaction gives.
  Session t(fixtures::PgTestServer::Instance().ConnectionString());
  t.ReopenWhenLost([] { return false; }, [] {});
  const std::string process = ProcessOf(t);
  t.Exec("BEGIN");
  t.Send("SELECT 1", {}, false);
  t.Send("SELECT 2", {}, false);
  EndSession(process);
  const std::string met = ErrorOf([&] { t.Flush(); });
  EXPECT_TRUE(SaysConnectionLost(met)) << met;
  EXPECT_EQ(ErrorOf([&] { t.Exec("SELECT 3"); }), met);
  EXPECT_EQ(ErrorOf([&] { t.Send("SELECT 4"); }), met);
}

// Let to open again: the statement that meets the end fails (what it did is unknown), and the
// next one runs on a new session made ready first; while the caller forbids it (its transaction
// is open) every statement fails, and a set-up that fails is tried again at the next statement.
TEST(RemoteServer, aLostSessionOpensAgainWhenItMayAndIsMadeReadyFirst) {
  Session s(fixtures::PgTestServer::Instance().ConnectionString());
  bool may = true;
  int setUps = 0, failingSetUps = 0;
  s.ReopenWhenLost([&] { return may; },
                   [&] {
                     ++setUps;
                     if (failingSetUps > 0) {
                       --failingSetUps;
                       throw db::DbError("set-up refused");
                     }
                     s.Exec("SELECT set_config('quorvane.test', 'ready', false)");
                   });
  const std::string kept = "SELECT $1::integer + 1";  // prepared on the first session
  EXPECT_EQ(s.Exec(kept, {db::Value(1)}).rows[0][0], "2");
  const std::string first = ProcessOf(s);

  // Sent and unanswered at the end: every wait for them raises the loss, never an empty answer.
  const auto sent = s.Send("SELECT 1", {}, false);
  const auto next = s.Send("SELECT 2", {}, false);
  EndSession(first);
  EXPECT_TRUE(SaysConnectionLost(ErrorOf([&] { s.Wait(sent); })));
  EXPECT_TRUE(SaysConnectionLost(ErrorOf([&] { s.Wait(sent); })));
  EXPECT_TRUE(SaysConnectionLost(ErrorOf([&] { s.Wait(next); })));
  may = false;
  EXPECT_TRUE(SaysConnectionLost(ErrorOf([&] { s.Exec("SELECT 1"); })));
  EXPECT_TRUE(SaysConnectionLost(ErrorOf([&] { s.Send("SELECT 1"); })));
  EXPECT_EQ(setUps, 0);

  may = true;
  failingSetUps = 1;
  EXPECT_EQ(ErrorOf([&] { s.Exec("SELECT 1"); }), "set-up refused");
  EXPECT_FALSE(s.Lost());
  EXPECT_EQ(s.Exec("SELECT current_setting('quorvane.test', true)").rows[0][0], "ready");
  EXPECT_EQ(setUps, 2);
  EXPECT_NE(ProcessOf(s), first);
  EXPECT_EQ(s.Exec(kept, {db::Value(41)}).rows[0][0], "42");  // prepared again on the new session
  s.Exec("SELECT 1");
  EXPECT_EQ(setUps, 2);  // once per new session
  EXPECT_TRUE(SaysConnectionLost(ErrorOf([&] { s.Wait(next); })));  // of the ended session still
}

// A server that stops answering without a word (a cable pulled, a network that drops the
// workstation) ends the wait within about a minute rather than freezing the window for hours;
// the practice's connection string, keyword or URI form, keeps what it sets itself.
TEST(RemoteServer, aSilentNetworkEndsTheWaitWithinAMinuteUnlessThePracticeSetsItsOwn) {
  const std::string port = std::to_string(fixtures::PgTestServer::Instance().Port());
  const std::string given = "host=127.0.0.1 port=" + port + " user=quorvane dbname=postgres";
  const std::string uri = "postgresql://quorvane@127.0.0.1:" + port + "/postgres?connect_timeout=3&keepalives_idle=5";
  const struct {
    std::string connectionString;
    const char* connectTimeout;
    const char* idle;
  } cases[] = {
      {given, "15", "30"},
      {given + " connect_timeout=3 keepalives_idle=5", "3", "5"},
      {"connect_timeout=4 " + given, "4", "30"},
      {given + " connect_timeout=4 connect_timeout=6", "6", "30"},
      {uri, "3", "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.connectionString);
    Session s(c.connectionString);
    EXPECT_EQ(s.Option("connect_timeout"), c.connectTimeout);
    EXPECT_EQ(s.Option("keepalives_idle"), c.idle);
    EXPECT_EQ(s.Option("keepalives_interval"), "10");
    EXPECT_EQ(s.Option("keepalives_count"), "3");
    EXPECT_EQ(s.Option("tcp_user_timeout"), "60000");
    EXPECT_EQ(s.Option("dbname"), "postgres");
    EXPECT_EQ(s.Exec("SELECT 1").rows[0][0], "1");
  }
}
