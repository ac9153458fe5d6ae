// Two workstations of one practice building claim files at the same moment: two processes of
// their own, the second starting its build a little after the first. Both share the EMC work
// tables of the practice tables folder; each keeps its own work folder. Both build their files,
// neither clerk is shown anything, and the work tables end up holding one whole build.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "fixtures/ClaimBuildFixture.h"
#include "fixtures/Engines.h"

namespace {

using fixtures::ClaimBuildTest;
using Clock = std::chrono::steady_clock;

// What a workstation's build ended with, as it wrote it down for the test.
struct Outcome {
  int status = -1;     // the process's exit status; 0 when it built a file
  std::string report;  // its file's path, or what went wrong, and whatever the clerk was shown
};

class EmcTwoWorkstations : public fixtures::EngineChosen, public ClaimBuildTest {
 protected:
  static constexpr int kClaims = 3;

  EmcTwoWorkstations() {
    for (int i = 0; i < kClaims; ++i) AddClaim();
  }

  // A workstation of its own (a process forked from this one, with a builder and a work folder
  // of its own) that builds every waiting primary claim at `at`, then writes down how it went.
  pid_t Workstation(const std::string& name, Clock::time_point at) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    alarm(120);
    int status = 4;
    std::string report;
    try {
      // Its connections are its own, as another computer's are. It shows no progress window:
      // the painting threads of this process are not in the copy.
      delete frm837p;
      frm837p = new Tfrm837p;
      frmProgress = nullptr;
      gWorkDir = tmp.dir() + name + "/";
      os::ForceDirectories(gWorkDir);
      std::this_thread::sleep_until(at);
      const std::string path = Build(*frm837p);
      status = path.empty() ? 3 : 0;
      report = path.empty() ? "no file: " + frm837p->errString : "built " + path;
    } catch (const std::exception& e) {
      report = std::string("failed: ") + e.what();
    }
    for (const std::string& text : answers.Texts()) report += "\nshown: " + text;
    std::ofstream(tmp.file(name + ".txt")) << report;
    ::_exit(status);
  }

  Outcome Finish(pid_t child, const std::string& name) {
    int status = 0;
    Outcome outcome;
    if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    outcome.report = fixtures::ReadAll(tmp.file(name + ".txt"));
    return outcome;
  }

  // Two workstations, the second starting offsetMs after the first. This process lets go of
  // its databases first: a process started from it must not share its open connections.
  std::pair<Outcome, Outcome> BuildSideBySide(int offsetMs) {
    for (db::Connection* c :
         {&practice.Db(), &module.connMedisoftPM, &frm837p->connDatapath, &frm837p->connVelkar})
      c->Disconnect();
    // Time enough for both processes to be started and waiting.
    const Clock::time_point start = Clock::now() + std::chrono::milliseconds(400);
    const pid_t first = Workstation("first", start);
    const pid_t second = Workstation("second", start + std::chrono::milliseconds(offsetMs));
    return {Finish(first, "first"), Finish(second, "second")};
  }

  fixtures::TempDir tmp;
};
ON_BOTH_ENGINES(EmcTwoWorkstations);

TEST_P(EmcTwoWorkstations, bothBuildTheirFilesWhicheverStartsFirstAndTheTablesHoldOneWholeBuild) {
  // The first build makes the tables folder's tables; the builds after it recreate them.
  ASSERT_FALSE(Build(*frm837p).empty()) << frm837p->errString;
  for (const int offsetMs : {0, 40, 80, 140}) {
    SCOPED_TRACE("the second workstation " + std::to_string(offsetMs) + " ms after the first");
    const auto [first, second] = BuildSideBySide(offsetMs);
    for (const Outcome* outcome : {&first, &second}) {
      // A file built and nothing shown: no database text, no error list.
      EXPECT_EQ(outcome->status, 0) << outcome->report;
      EXPECT_EQ(outcome->report.find('\n'), std::string::npos) << outcome->report;
      const bool built = outcome->report.rfind("built ", 0) == 0;
      EXPECT_TRUE(built) << outcome->report;
      if (!built) continue;
      const std::string path = outcome->report.substr(std::string("built ").size());
      EXPECT_EQ(SegmentsWith(path, "CLM").size(), static_cast<size_t>(kClaims)) << path;
    }
    // The tables hold the rows of one build, whole: its one group and each claim once, in it.
    const auto providers = KeptWorkRows("Providers");
    ASSERT_EQ(providers.size(), 1u);
    const auto claims = KeptWorkRows("Claims");
    std::set<std::string> numbers;
    for (const auto& row : claims) {
      EXPECT_EQ(Text(row, "ID"), Text(providers[0], "ID"));
      numbers.insert(Text(row, "ClaimNumber"));
    }
    EXPECT_EQ(claims.size(), static_cast<size_t>(kClaims));
    EXPECT_EQ(numbers.size(), static_cast<size_t>(kClaims));
    EXPECT_EQ(KeptWorkRows("Transactions").size(), static_cast<size_t>(kClaims));
    if (HasFailure()) break;
  }
}

}  // namespace
