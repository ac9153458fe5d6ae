// Two workstations take hundreds of files into one shared receiver data folder at the same
// time, some under the same names and the same 835s: every file ends with exactly one row and
// its stored file, every EOB is catalogued once, nothing is lost, and no lock conflict reaches
// the clerk.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "IntakeFixture.h"
#include "fixtures/Engines.h"
#include "X12Files.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/os/Strings.h"

extern char** environ;

namespace {

using namespace intaketest;

// A started intake_worker whose output goes to a file.
class Worker {
 public:
  Worker(const std::string& reportDir, const std::string& workDir, const std::string& output)
      : output_(output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const std::string program = INTAKE_WORKER;
    std::vector<char*> args = {const_cast<char*>(program.c_str()), const_cast<char*>(reportDir.c_str()),
                               const_cast<char*>(workDir.c_str()), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Worker() {
    if (pid_ > 0 && !done_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Started() const { return pid_ > 0; }
  // Waits for the worker to end; its exit code, or -1 when it did not end in time (it is then
  // killed, so that a hanging worker cannot hang the test run).
  int Wait(std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    done_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The output lines beginning with prefix, the prefix removed.
  std::vector<std::string> Lines(const std::string& prefix) const {
    std::istringstream in(fixtures::ReadAll(output_));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    return lines;
  }

 private:
  std::string output_;
  pid_t pid_ = -1;
  bool done_ = false;
};

// With the receiver data folder's tables in the files and on the database server.
class TwoWorkstations : public fixtures::EngineChosen, public IntakeTest {};
ON_BOTH_ENGINES(TwoWorkstations);

TEST_P(TwoWorkstations, takeHundredsOfFilesIntoOneFolderAndEachEndsWithOneRow) {
  constexpr int kOwn = 150, kShared = 60, kRemittances = 10;
  fixtures::TempDir base;
  const std::string work[2] = {base.dir() + "ws1/Quorvane/CLAIMMD_SUB001/",
                               base.dir() + "ws2/Quorvane/CLAIMMD_SUB001/"};
  std::map<std::string, std::set<std::string>> contents;  // stored name -> the contents it may have
  for (int ws = 0; ws < 2; ++ws) {
    fs::create_directories(work[ws]);
    auto put = [&](const std::string& name, const std::string& content, const std::string& stored) {
      os::WriteFileAtomic(work[ws] + name, content);
      if (!stored.empty()) contents[name].insert(stored);
    };
    const std::string own = ws == 0 ? "a" : "b";
    for (int i = 0; i < kOwn; ++i) {
      const std::string n = std::to_string(i);
      if (i % 3 == 0) {
        const auto segments = {std::string("GS*HC*S*R"), "ST*837*" + n};
        put(own + n + ".837", X12(segments), X12Lines(segments));
      } else {
        put(own + n + ".rsp", own + " report " + n, own + " report " + n);
      }
    }
    // The same names fetched by both workstations.
    for (int i = 0; i < kShared; ++i)
      put("shared" + std::to_string(i) + ".rsp", "ws" + std::to_string(ws) + " " + std::to_string(i),
          "ws" + std::to_string(ws) + " " + std::to_string(i));
    // The same remittances fetched by both workstations: one complete transaction set each.
    for (int i = 0; i < kRemittances; ++i) {
      const std::string n = std::to_string(i);
      put("era" + n + ".835",
          X12({"GS*HP*S*R*20240307*0905*" + n + "*X*005010X221A1", "ST*835*000" + n,
               "BPR*I*1" + n + ".25*C*CHK************20240307", "TRN*1*CHECK" + n + "*1512345678",
               "N1*PR*PAYER " + n, "N1*PE*CLINIC*XX*1234567893", "SE*6*000" + n, "GE*1*" + n}),
          "");
    }
  }

  Worker first(gReportDir, work[0], base.file("ws1.out"));
  Worker second(gReportDir, work[1], base.file("ws2.out"));
  ASSERT_TRUE(first.Started() && second.Started()) << INTAKE_WORKER;
  EXPECT_EQ(first.Wait(std::chrono::seconds(300)), 0);
  EXPECT_EQ(second.Wait(std::chrono::seconds(300)), 0);

  for (const Worker* w : {&first, &second}) {
    const std::vector<std::string> said = w->Lines("MESSAGE ");
    EXPECT_TRUE(said.empty()) << said.front();
    std::vector<std::string> remitted = w->Lines("REMITTED ");
    std::sort(remitted.begin(), remitted.end());
    EXPECT_EQ(remitted.size(), static_cast<size_t>(kRemittances));
    EXPECT_EQ(std::set<std::string>(remitted.begin(), remitted.end()).size(), remitted.size());
  }
  for (const std::string& folder : work) EXPECT_TRUE(FilesIn(folder).empty()) << folder;

  const std::vector<CatalogueRow> rows = Rows();
  EXPECT_EQ(rows.size(), contents.size());
  std::set<std::string> names;
  for (const CatalogueRow& row : rows) {
    SCOPED_TRACE(row.fileName);
    EXPECT_TRUE(names.insert(row.fileName).second);  // one row per name
  }
  for (const auto& [name, possible] : contents) {
    SCOPED_TRACE(name);
    const std::string upper = os::UpperAscii(name);
    EXPECT_TRUE(names.count(upper));
    EXPECT_TRUE(possible.count(fixtures::ReadAll(gReportDir + upper)));
  }
  EXPECT_EQ(Stored().size(), contents.size());
  EXPECT_EQ(FilesIn(gReportDir + "835/").size(), static_cast<size_t>(kRemittances));
  // Each remittance is one EOB, catalogued once although both workstations took it in.
  db::Connection era(gReportDir + "835/");
  db::Query eobs(&era);
  eobs.SQL.Assign({"Select FileName, Count(*) As N From EOBS Group By FileName Order By FileName"});
  eobs.Open();
  std::vector<std::string> catalogued;
  for (; !eobs.Eof(); eobs.Next()) {
    catalogued.push_back(eobs.FieldByName("FileName").AsString());
    EXPECT_EQ(eobs.FieldByName("N").AsInteger(), 1) << catalogued.back();
  }
  EXPECT_EQ(catalogued.size(), static_cast<size_t>(kRemittances));
}

}  // namespace
