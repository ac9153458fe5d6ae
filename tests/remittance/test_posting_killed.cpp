// A workstation that dies while it posts an EOB, or while it undoes the posting, killed at each
// commit of the run in turn (a commit of the practice database, of the EOB's working folder, or
// between the two): the next run ends with the ledger, the journal and the EOB's marks exactly as
// they are after runs that never died. Every amount once. With the practice's tables on the
// database server (each copy of the folders with a database of its own there), the workstation
// is killed as soon as the server has committed, at each commit in turn.
#include <signal.h>

#include <filesystem>
#include <set>

#include "ClaimAdjustmentsFixture.h"
#include "PostingEobFixture.h"
#include "fixtures/Engines.h"
#include "platform/db/MoveToServer.h"
#include "platform/db/RemoteServer.h"

namespace eobtest {
namespace {

namespace fs = std::filesystem;

// The folders one workstation works on: copies of the practice's data folder, the receiver's
// report folder (with the ERA folder and the EOB's working folder) and the code tables.
struct Copy {
  std::string data, report, codes, working;
  std::string database;  // on the server: the connection string of the copy's database there
  std::string Root() const { return fs::path(data).parent_path().parent_path().string(); }
};

// Columns whose values differ between two runs on purpose: the time of a change, the day a row
// was made, and the claim's comment, which gets a note of a challenged adjustment on every run.
const std::set<std::string> kLeftOut = {"Date Modified", "Date Created", "Comment"};

// The folders of a reviewed EOB, copied for each run, and the runs of a worker on them: over the
// fixture Eob that builds the practice and the EOB.
template <class Eob>
class Killed : public Eob, public testing::WithParamInterface<fixtures::Engine> {
 protected:
  using Eob::folder;
  ~Killed() override {
    db::remote::SetServer("", "");
    unsetenv("QUORVANE_TEST_DB_SERVER");
    unsetenv("QUORVANE_TEST_DB_ROOT");
    for (const std::string& database : databases_) DropDatabase(database);
  }

  bool OnServer() const { return GetParam() == fixtures::Engine::Server; }
  std::string NewDatabase(const std::string& copyOf = "") {
    databases_.push_back(fixtures::PgTestServer::Instance().NewDatabase(copyOf));
    return databases_.back();
  }
  static void DropDatabase(const std::string& connectionString) {
    try {
      fixtures::PgTestServer::Instance().DropDatabase(connectionString);
    } catch (const db::DbError&) {
      // Dropped with the tests' server.
    }
  }
  // Where the copy's tables are, for this process and the workers it starts.
  static void UseCopy(const Copy& c) {
    db::remote::SetServer(c.database, c.database.empty() ? "" : c.Root());
    if (c.database.empty()) {
      unsetenv("QUORVANE_TEST_DB_SERVER");
      unsetenv("QUORVANE_TEST_DB_ROOT");
    } else {
      setenv("QUORVANE_TEST_DB_SERVER", c.database.c_str(), 1);
      setenv("QUORVANE_TEST_DB_ROOT", c.Root().c_str(), 1);
    }
  }

  // A copy of the folder's tree. The databases' logs are copied with them (no connection writes
  // meanwhile); their shared-memory indexes are not: SQLite builds them anew from the logs.
  static void CopyTree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive);
    std::vector<fs::path> indexes;
    for (const auto& e : fs::recursive_directory_iterator(to)) {
      if (e.path().string().ends_with("-shm")) indexes.push_back(e.path());
    }
    for (const fs::path& p : indexes) fs::remove(p);
  }

  // The folders as they stand now, copied under a new folder of the test's own.
  Copy Take(const std::string& name) {
    const fs::path root = fs::path(copies.dir()) / name;
    auto copy = [&](const std::string& from, const char* to) {
      CopyTree(from, root / to);
      return (root / to).string() + "/";
    };
    Copy c;
    c.data = copy(this->practice.DataDir(), "data");
    c.report = copy(gReportDir, "report");
    c.codes = copy(gReportRoot, "codes");
    EXPECT_TRUE(folder.starts_with(gReportDir)) << folder;
    c.working = c.report + folder.substr(gReportDir.size());
    if (!c.working.ends_with("/")) c.working += "/";
    if (OnServer()) {
      c.database = NewDatabase();
      db::remote::MoveToServer(c.Root(), c.database);
    }
    return c;
  }
  Copy Take(const Copy& from, const std::string& name) {
    const fs::path root = fs::path(copies.dir()) / name;
    CopyTree(fs::path(from.data).parent_path().parent_path(), root);
    const auto moved = [&](const std::string& path) {
      return (root / fs::relative(path, fs::path(from.data).parent_path().parent_path())).string() + "/";
    };
    return Copy{moved(from.data), moved(from.report), moved(from.codes), moved(from.working),
                from.database.empty() ? "" : NewDatabase(from.database)};
  }

  // Runs the worker on the copy; its exit status (128 + the signal when one ended it). point:
  // where it breaks (the worker's last argument), "" for nowhere.
  static int Worker(const std::string& mode, const Copy& c, const std::string& point = "") {
    UseCopy(c);
    std::vector<std::string> args{POSTING_WORKER, mode, c.data, c.report, c.codes, c.working};
    if (!point.empty()) args.push_back(point);
    fixtures::ChildProcess child(args);
    child.ReadAllLines(120000);
    return child.Wait();
  }

  // Every row of the tables posting and the undo write, in the practice and in the EOB's working
  // folder, but for the columns left out.
  static std::string Dump(const Copy& c) {
    UseCopy(c);
    std::string text;
    auto dump = [&](const std::string& path, const std::vector<const char*>& tables) {
      db::Connection conn(path);
      for (const char* table : tables) {
        text += std::string(table) + "\n";
        if (!conn.TableExists(table)) continue;
        db::Query q(&conn);
        q.SQL.SetText(std::string("Select * From ") + table + " Order By rowid");
        q.Open();
        for (; !q.Eof(); q.Next()) {
          for (int i = 0; i < q.FieldCount(); ++i) {
            if (kLeftOut.count(q.FieldName(i))) continue;
            text += q.FieldName(i) + "=" + (q.Fields(i).IsNull() ? std::string("<null>") : q.Fields(i).AsString()) + "|";
          }
          text += "\n";
        }
      }
    };
    dump(c.data + "MWDDF.ADD", {"MWTRN", "MWPAX", "MWDEP", "MWCLA", "MWPAT", "ERAPOSTINGS"});
    dump(c.working, {"ERA1000", "ERA2100", "ERA2110", "CAS2110", "CAS2100Part"});
    return text;
  }

  // The rows of actual that are not in expected and those of expected that are not in actual
  // (empty when the two are the same), so that a failure names only the rows that differ.
  static std::string Difference(const std::string& expected, const std::string& actual) {
    auto lines = [](const std::string& text) {
      std::multiset<std::string> out;
      size_t from = 0;
      for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        out.insert(text.substr(from, end - from));
      return out;
    };
    const std::multiset<std::string> e = lines(expected), a = lines(actual);
    std::string text;
    for (const std::string& l : a)
      if (e.count(l) < a.count(l)) text += "+ " + l + "\n";
    for (const std::string& l : e)
      if (a.count(l) < e.count(l)) text += "- " + l + "\n";
    if (text.empty() && expected != actual) text = "the same rows in another order\n";
    return text;
  }

  // The EOB posted twice on a copy of start on which nothing broke (the second run adds nothing).
  std::string PostedTwice(const Copy& start) {
    const Copy whole = Take(start, "whole");
    EXPECT_EQ(Worker("post", whole), 0);
    EXPECT_EQ(Worker("post", whole), 0);
    return Dump(whole);
  }

  // How a run breaks: the workstation killed right after a commit, or its session with the
  // database server ended by the server inside a transaction (the run goes on and must report it).
  enum class Break { KilledAtCommit, SessionEndedInTransaction };

  // Breaks the worker running mode on a copy of start at each point in turn; after each break,
  // the runs of then (on that copy) must leave it as they leave a copy on which nothing broke,
  // dumped after each run in expected. Returns the number of points broken at.
  int BreakAtEach(Break how, const Copy& start, const std::string& mode, const std::vector<std::string>& then,
                  const std::vector<std::string>& expected) {
    const bool kill = how == Break::KilledAtCommit;
    int broken = 0;
    for (int n = 1; n <= 400; ++n) {
      const Copy c = Take(start, mode + std::to_string(n));
      const std::string where = (kill ? " killed at commit " : " with its session ended in transaction ") + std::to_string(n);
      const int status = Worker(mode, c, kill ? std::to_string(n) : "end:" + std::to_string(n));
      if (status == 0) break;  // the run ended before its nth point: every point was tried
      if (kill) {
        EXPECT_EQ(status, 128 + SIGKILL) << mode << where;
      } else {
        // The posting's problems or its error, never a clean run (5) nor a crash.
        EXPECT_TRUE(status == 3 || status == 4) << mode << where << ": status " << status;
      }
      ++broken;
      for (size_t i = 0; i < then.size(); ++i) {
        EXPECT_EQ(Worker(then[i], c), 0) << then[i] << " after " << mode << where;
        EXPECT_EQ(Difference(expected[i], Dump(c)), "") << then[i] << " after " << mode << where;
      }
      fs::remove_all(fs::path(c.data).parent_path().parent_path());
      if (!c.database.empty()) {
        DropDatabase(c.database);
        std::erase(databases_, c.database);
      }
      if (::testing::Test::HasFailure()) break;
    }
    return broken;
  }

  fixtures::TempDir copies;
  std::vector<std::string> databases_;
};

class PostingKilled : public Killed<PostingEob> {
 protected:
  PostingKilled() {
    Read(1);
    Review();
    frm835Autopost->CloseEob();
  }
};

// Claims whose claim-level adjustments are taken off their lines' payments and posted in parts.
class ClaimAdjustmentsKilled : public Killed<ClaimAdjustments> {
 protected:
  ClaimAdjustmentsKilled() {
    Read(true);
    Review();
    frm835Autopost->CloseEob();
  }
};

// The same practices with their tables on the database server, whose session with the
// workstation ends while a posting runs.
class PostingSessionEnded : public PostingKilled {};

ON_BOTH_ENGINES(PostingKilled);
ON_BOTH_ENGINES(ClaimAdjustmentsKilled);
INSTANTIATE_TEST_SUITE_P(OnTheServer, PostingSessionEnded, testing::Values(fixtures::Engine::Server),
                         fixtures::EngineName);

TEST_P(PostingKilled, aPostingKilledAtAnyCommitPostsEveryAmountOnceWhenRunAgain) {
  const Copy start = Take("start");
  const std::string twice = PostedTwice(start);
  ASSERT_NE(twice.find("EFT1001"), std::string::npos);

  EXPECT_GT(BreakAtEach(Break::KilledAtCommit, start, "post", {"post"}, {twice}), 10);
}

TEST_P(PostingKilled, anUndoKilledAtAnyCommitTakesEveryAmountOutOnceAndPostingPutsItBack) {
  const Copy start = Take("start");
  const Copy posted = Take(start, "posted");
  ASSERT_EQ(Worker("post", posted), 0);
  const std::string postedDump = Dump(posted);

  const Copy whole = Take(posted, "whole");
  ASSERT_EQ(Worker("undo", whole), 0);
  const std::string undone = Dump(whole);
  ASSERT_EQ(Worker("post", whole), 0);
  const std::string postedAgain = Dump(whole);
  // The posting again is the first posting with new entry numbers and a new deposit: not nothing.
  ASSERT_NE(undone, postedAgain);

  EXPECT_GT(BreakAtEach(Break::KilledAtCommit, posted, "undo", {"undo", "post"}, {undone, postedAgain}), 1);
}

TEST_P(ClaimAdjustmentsKilled, aPostingKilledAtAnyCommitPostsEachClaimsAdjustmentPartsOnce) {
  const Copy start = Take("start");
  const std::string twice = PostedTwice(start);
  ASSERT_NE(twice.find("Claim Adj CO-253"), std::string::npos);

  EXPECT_GT(BreakAtEach(Break::KilledAtCommit, start, "post", {"post"}, {twice}), 5);
}

// The server ends the workstation's session inside each transaction of the posting in turn (it
// was restarted, or the network dropped the workstation): the run says so rather than report a
// clean posting and stops at the claim it was posting, and the next run leaves the ledger, the
// journal and the EOB's marks as runs that never lost the server do. Every amount once.
TEST_P(PostingSessionEnded, aPostingThatLosesTheServerInAnyTransactionPostsEveryAmountOnceWhenRunAgain) {
  const Copy start = Take("start");
  const std::string twice = PostedTwice(start);

  EXPECT_GT(BreakAtEach(Break::SessionEndedInTransaction, start, "post", {"post"}, {twice}), 3);
}

TEST_P(PostingSessionEnded, anUndoThatLosesTheServerTakesNothingOutAndRunAgainTakesEveryAmountOutOnce) {
  const Copy start = Take("start");
  const Copy posted = Take(start, "posted");
  ASSERT_EQ(Worker("post", posted), 0);
  const Copy whole = Take(posted, "whole");
  ASSERT_EQ(Worker("undo", whole), 0);
  const std::string undone = Dump(whole);
  ASSERT_EQ(Worker("post", whole), 0);
  const std::string postedAgain = Dump(whole);

  EXPECT_GT(BreakAtEach(Break::SessionEndedInTransaction, posted, "undo", {"undo", "post"}, {undone, postedAgain}), 0);
}

}  // namespace
}  // namespace eobtest
