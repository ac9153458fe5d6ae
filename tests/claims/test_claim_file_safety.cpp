// A claim file exists under its claim-file name only once it is complete: a build that fails
// while writing, or a program killed in the middle of a build, leaves no file under that name
// (nothing the report inbox's intake of the work folder or a clerk sending by hand could take)
// and no work-table rows that the marking of sent claims could read; the next build removes
// what such a build left.
#include <gtest/gtest.h>

#include <QTimer>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "claims/BatchIndex.h"
#include "fixtures/ClaimBuildFixture.h"

namespace {

namespace fs = std::filesystem;
using fixtures::ClaimBuildTest;

class ClaimFileSafety : public ClaimBuildTest {
 protected:
  // Claims for the build: the builder processes window messages after the first one (and then
  // every few claims).
  void ThreeClaims(int count = 3) {
    for (int i = 0; i < count; ++i) {
      practice.AddPatient();
      practice.AddCase();
      AddClaim();
    }
  }

  static std::string BuildingFolder() { return gWorkDir + "Building/"; }

  // The size of the claim file being written, or -1 while there is none.
  static std::int64_t BytesBeingWritten() {
    if (!fs::is_directory(BuildingFolder())) return -1;
    for (const auto& e : fs::directory_iterator(BuildingFolder()))
      if (e.is_regular_file()) return static_cast<std::int64_t>(e.file_size());
    return -1;
  }

  // Runs act once, while the builder processes window messages, as soon as the claim file
  // being written holds bytes.
  static QTimer* OnceWriting(std::function<void()> act) {
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
      if (BytesBeingWritten() <= 0) return;
      timer->stop();
      act();
    });
    timer->start();
    return timer;
  }

  static std::vector<std::string> BuildingFiles() {
    std::vector<std::string> names;
    if (fs::is_directory(BuildingFolder()))
      for (const auto& e : fs::directory_iterator(BuildingFolder())) names.push_back(e.path().filename().string());
    return names;
  }
};

TEST_F(ClaimFileSafety, aCompleteBuildLeavesOnlyTheClaimFileUnderItsName) {
  ThreeClaims();
  const std::string path = Build(*frm837p);
  ASSERT_FALSE(path.empty()) << frm837p->errString;
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{fs::path(path).filename().string()});
  EXPECT_TRUE(BuildingFiles().empty());
  EXPECT_EQ(KeptWorkRows("Claims").size(), 3u);
}

TEST_F(ClaimFileSafety, windowMessagesAreHandledWhileTheClaimsAreWrittenButNotAfterEveryClaim) {
  // The progress window moves and the windows answer while a build writes its claims; handling
  // the messages after every claim would cost a large build more than its lookups do.
  ThreeClaims(40);
  int handled = 0;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] { handled += BytesBeingWritten() > 0; });
  timer.start();
  const std::string path = Build(*frm837p);
  timer.stop();
  ASSERT_FALSE(path.empty()) << frm837p->errString;
  EXPECT_GE(handled, 2);
  EXPECT_LE(handled, 10);
}

TEST_F(ClaimFileSafety, aBuildThatCannotWriteItsFileLeavesNoFileAndNoRows) {
  // The disk fills up once the file has its first bytes: the file may grow no further.
  ThreeClaims();
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  std::unique_ptr<QTimer> full(OnceWriting([] {
    rlimit limit{static_cast<rlim_t>(BytesBeingWritten()), RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
  }));
  const std::string path = Build(*frm837p);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, SIG_DFL);

  EXPECT_EQ(path, "");
  EXPECT_TRUE(frm837p->gErrFound);
  EXPECT_NE(frm837p->errString.find("Cannot write the claim file"), std::string::npos) << frm837p->errString;
  EXPECT_TRUE(WorkFiles().empty());
  EXPECT_TRUE(BuildingFiles().empty());
  EXPECT_TRUE(KeptWorkRows("Claims").empty());
  EXPECT_TRUE(KeptWorkRows("Providers").empty());
}

TEST_F(ClaimFileSafety, aProgramKilledWhileBuildingLeavesNoClaimFileAndTheNextBuildCleansUp) {
  ThreeClaims();
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The workstation's program, killed by the operating system in the middle of its build.
    alarm(30);
    std::unique_ptr<QTimer> kill(OnceWriting([] { ::raise(SIGKILL); }));
    Build(*frm837p);
    ::_exit(3);  // the build ended before it could be killed
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

  // Nothing under a claim-file name; the part written waits outside the work folder's files.
  EXPECT_TRUE(WorkFiles().empty());
  ASSERT_EQ(BuildingFiles().size(), 1u);
  EXPECT_GT(BytesBeingWritten(), 0);
  // The killed build's rows were never kept.
  EXPECT_TRUE(KeptWorkRows("Claims").empty());

  // The next build removes the leftover and completes its own file.
  const std::string path = Build(*frm837p);
  ASSERT_FALSE(path.empty()) << frm837p->errString;
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{fs::path(path).filename().string()});
  EXPECT_TRUE(BuildingFiles().empty());
}

// Another workstation records the file it sent in BatchIndex, in the tables folder's database,
// with the wait for a lock a workstation has; the exit status says whether it could.
int RecordSentFileElsewhere(const std::string& fileName) {
  const pid_t child = ::fork();
  if (child == 0) {
    alarm(30);
    int status = 1;
    try {
      db::Connection other(emc::TablesFolder());
      db::Query insert(&other);
      insert.SQL.Assign(batchindex::InsertStatement());
      insert.ParamByName("fn").SetString(fileName);
      insert.ParamByName("bid").SetString(batchindex::BatchIdOf(fileName));
      insert.ParamByName("bdat").SetDate(db::Date(2024, 2, 1));
      insert.ParamByName("btyp").SetString("837");
      status = insert.ExecSQL() == 1 ? 0 : 1;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "the other workstation: %s\n", e.what());
    }
    ::_exit(status);
  }
  int status = -1;
  if (child > 0) ::waitpid(child, &status, 0);
  return status;
}

std::vector<std::string> BatchIndexFiles() {
  db::Connection tables(emc::TablesFolder());
  db::Query q(&tables);
  q.SQL.Add("Select FileName From BatchIndex Order By FileName");
  q.Open();
  std::vector<std::string> names;
  for (; !q.Eof(); q.Next()) names.push_back(q.FieldByName("FileName").AsString());
  return names;
}

TEST_F(ClaimFileSafety, anotherWorkstationRecordsItsSentFileWhileABuildRuns) {
  // The tables folder's database is shared by every workstation: a build writes its work rows
  // without holding it, so a sent file recorded elsewhere in the middle of the build, and again
  // once every row is written but before they are kept, goes in at once.
  ThreeClaims(40);
  os::ForceDirectories(emc::TablesFolder());
  batchindex::AddBatchIndex(*frm837p, "earlier.837");
  std::vector<int> statuses;
  std::unique_ptr<QTimer> midway(OnceWriting([&] { statuses.push_back(RecordSentFileElsewhere("midway.837")); }));
  frm837p->WorkRowsWritten = [&](db::Connection& workTables) {
    KeepBuiltRows(workTables);
    statuses.push_back(RecordSentFileElsewhere("written.837"));
  };
  const std::string path = Build(*frm837p);
  ASSERT_FALSE(path.empty()) << frm837p->errString;
  EXPECT_EQ(statuses, (std::vector<int>{0, 0}));
  EXPECT_EQ(BatchIndexFiles(), (std::vector<std::string>{"earlier.837", "midway.837", "written.837"}));
  // The build's rows are kept whole, beside the other workstation's row.
  EXPECT_EQ(KeptWorkRows("Claims").size(), 40u);
  EXPECT_EQ(KeptWorkRows("Transactions").size(), WorkRows("Transactions").size());
  EXPECT_EQ(KeptWorkRows("Providers").size(), 1u);
}

// The claim file gathers what is written and writes it out in pieces: a piece that cannot be
// written fails the file, also the last one, written out as the file is closed.
TEST(ClaimFileWrites, aPartThatCannotBeWrittenAtTheEndFailsTheFile) {
  for (const bool closedFirst : {false, true}) {
    SCOPED_TRACE(closedFirst ? "closed, then completed" : "completed");
    fixtures::TempDir dir;
    const std::string path = dir.file("603200005.837");
    ClaimFile file;
    file.Open(path);
    file.Write("ISA*00~");
    file.Flush();
    ASSERT_EQ(fs::file_size(file.WritingPath()), 7u);

    // The disk is full from here on: the file may grow no further.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit full{7, before.rlim_max};
    setrlimit(RLIMIT_FSIZE, &full);
    file.Write("GS*HC~");  // gathered: nothing is written yet
    if (closedFirst) file.Close();  // never throws: the failure waits for Complete
    std::string error;
    try {
      file.Complete();
    } catch (const std::runtime_error& e) {
      error = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, SIG_DFL);

    EXPECT_NE(error.find("Cannot write the claim file"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(path));
    file.Discard();
    EXPECT_FALSE(fs::exists(file.WritingPath()));
  }
}

}  // namespace
