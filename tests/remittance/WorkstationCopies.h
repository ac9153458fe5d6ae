#pragma once
// Workstations of their own on copies of a practice with a reviewed EOB: the copies (in files, or
// moved to a database of their own on the tests' database server), the posting worker run on a
// copy (killed at a commit, its server session ended, or beside another worker), and the rows of
// the practice and the EOB's working folder compared after the runs.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/ChildProcess.h"
#include "fixtures/Engines.h"
#include "platform/db/MoveToServer.h"
#include "platform/db/RemoteServer.h"

namespace eobtest {

namespace fs = std::filesystem;

// The folders one workstation works on: copies of the practice's data folder, the receiver's
// report folder (with the ERA folder and the EOB's working folder) and the code tables.
struct Copy {
  std::string data, report, codes, working;
  std::string otherWorking;  // the working folder of another EOB of the same check, when there is one
  std::string database;  // on the server: the connection string of the copy's database there
  std::string Root() const { return fs::path(data).parent_path().parent_path().string(); }
};

// Columns whose values differ between two runs on purpose: the time of a change, the day a row
// was made, and the claim's comment, which gets a note of a challenged adjustment on every run.
const std::set<std::string> kLeftOut = {"Date Modified", "Date Created", "Comment"};

// The folders of a reviewed EOB, copied for each run, and the runs of a worker on them: over the
// fixture Eob that builds the practice and the EOB.
template <class Eob>
class Workstations : public Eob, public testing::WithParamInterface<fixtures::Engine> {
 protected:
  using Eob::folder;
  ~Workstations() override {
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
    auto working = [&](const std::string& f) {
      EXPECT_TRUE(f.starts_with(gReportDir)) << f;
      std::string w = c.report + f.substr(gReportDir.size());
      return w.ends_with("/") ? w : w + "/";
    };
    c.working = working(folder);
    if (!otherFolder.empty()) c.otherWorking = working(otherFolder);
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
    return Copy{moved(from.data),
                moved(from.report),
                moved(from.codes),
                moved(from.working),
                from.otherWorking.empty() ? "" : moved(from.otherWorking),
                from.database.empty() ? "" : NewDatabase(from.database)};
  }

  // Runs the worker on the copy; its exit status (128 + the signal when one ended it). point:
  // where it breaks (the worker's last argument), "" for nowhere.
  static int Worker(const std::string& mode, const Copy& c, const std::string& point = "") {
    return Workers(mode, c, {c.working}, point)[0];
  }
  // Workers running mode on the copy at the same time, one on each working folder given (the
  // same folder twice: two workstations on one EOB), the second started delayMs after the first;
  // their exit statuses.
  static std::vector<int> Workers(const std::string& mode, const Copy& c, const std::vector<std::string>& folders,
                                  const std::string& point = "", int delayMs = 0) {
    UseCopy(c);
    std::vector<std::unique_ptr<fixtures::ChildProcess>> children;
    for (const std::string& working : folders) {
      if (!children.empty() && delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      std::vector<std::string> args{POSTING_WORKER, mode, c.data, c.report, c.codes, working};
      if (!point.empty()) args.push_back(point);
      children.push_back(std::make_unique<fixtures::ChildProcess>(args));
    }
    std::vector<int> statuses;
    for (auto& child : children) {
      child->ReadAllLines(120000);
      statuses.push_back(child->Wait());
    }
    return statuses;
  }

  // Every row of the tables posting and the undo write, in the practice and in the EOB's working
  // folder, but for the columns left out.
  static std::string Dump(const Copy& c) { return Rows(c, kLeftOut, true); }
  // The practice's ledger alone: the transactions, payment links, deposits, claims and patients,
  // without the numbers a posting gives its new rows and their deposit (which another order of the
  // same postings, or a posting after an undo, gives otherwise) and the day and time of each change.
  static std::string Ledger(const Copy& c) {
    std::set<std::string> leftOut = kLeftOut;
    leftOut.insert({"Entry Number", "Payment Reference", "Deposit ID", "rowid"});
    const std::string text = Rows(c, leftOut, false);
    // In the order of their values: another order of the same postings writes them in another.
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
      lines.push_back(text.substr(from, end - from));
    std::sort(lines.begin(), lines.end());
    std::string sorted;
    for (const std::string& l : lines) sorted += l + "\n";
    return sorted;
  }
  static std::string Rows(const Copy& c, const std::set<std::string>& leftOut, bool withWorking) {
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
            if (leftOut.count(q.FieldName(i))) continue;
            text += q.FieldName(i) + "=" + (q.Fields(i).IsNull() ? std::string("<null>") : q.Fields(i).AsString()) + "|";
          }
          text += "\n";
        }
      }
    };
    if (!withWorking) {
      dump(c.data + "MWDDF.ADD", {"MWTRN", "MWPAX", "MWDEP", "MWCLA", "MWPAT"});
      return text;
    }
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
  std::string otherFolder;  // the working folder of another EOB of the same check, when read
};

}  // namespace eobtest
