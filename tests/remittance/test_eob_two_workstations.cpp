// Two workstations taking 835 files into one ERA folder at the same moment: two processes of
// their own, hundreds of files, some of them the same file, some the same name with other
// content. Every EOB is catalogued once and every file ends up stored under a name of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <map>
#include <set>

#include "EobTestSupport.h"
#include "shell/PathHelpers.h"

extern char** environ;

using eobtest::Interchange;
using eobtest::SetSpec;
using fixtures::ReadAll;

namespace {

// A worker process cataloguing the files of one work folder; its error output goes to a file.
class Worker {
 public:
  Worker(const std::string& era, const std::string& work, const std::string& start,
         const std::string& errors) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = {EOB_INTAKE_WORKER, era, work, start};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    started_ = posix_spawn(&pid_, EOB_INTAKE_WORKER, &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Worker() {
    if (started_ && !waited_) Wait();
  }
  bool Started() const { return started_; }
  // The exit code; -1 when it did not end normally.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = 0;
  bool started_ = false, waited_ = false;
};

}  // namespace

class TwoWorkstationsTest : public eobtest::EraFolderTest {
 protected:
  // The 835 number i: 1 to 3 sets, its own interchange control number and check numbers.
  static eobtest::Segments File(int i, int sets) {
    std::vector<SetSpec> specs;
    for (int k = 1; k <= sets; ++k) {
      specs.push_back(SetSpec{.st02 = "000" + std::to_string(k),
                              .amount = std::to_string(i) + "." + std::to_string(10 + k),
                              .check = "CHK" + std::to_string(i) + "-" + std::to_string(k)});
    }
    return Interchange(std::to_string(100000000 + i), specs);
  }
};

TEST_F(TwoWorkstationsTest, everyEobIsCataloguedOnceAndNoFileIsLost) {
  const std::string workA = tmp.dir() + "workA/", workB = tmp.dir() + "workB/";
  std::map<std::pair<std::string, std::string>, std::string> expected;  // (ISA13, ST02) -> check number
  auto expect = [&](int i, int sets) {
    for (int k = 1; k <= sets; ++k) {
      expected[{std::to_string(100000000 + i), "000" + std::to_string(k)}] =
          "CHK" + std::to_string(i) + "-" + std::to_string(k);
    }
  };
  // 300 files: A takes the first 200, B the last 200, so 100 files reach both.
  for (int i = 0; i < 300; ++i) {
    const std::string name = "ERA" + std::to_string(1000 + i) + ".835";
    const int sets = 1 + i % 3;
    if (i < 200) tmp.write("workA/" + name, eobtest::Text(File(i, sets)));
    if (i >= 100) tmp.write("workB/" + name, eobtest::Text(File(i, sets)));
    expect(i, sets);
  }
  // 20 names that each workstation receives with other content.
  for (int j = 0; j < 20; ++j) {
    const std::string name = "CLASH" + std::to_string(j) + ".835";
    tmp.write("workA/" + name, eobtest::Text(File(500 + j, 2)));
    tmp.write("workB/" + name, eobtest::Text(File(600 + j, 1)));
    expect(500 + j, 2);
    expect(600 + j, 1);
  }

  const std::string start = tmp.file("start");
  Worker a(era, workA, start, tmp.file("errorsA.txt"));
  Worker b(era, workB, start, tmp.file("errorsB.txt"));
  ASSERT_TRUE(a.Started() && b.Started());
  tmp.write("start", "");
  EXPECT_EQ(a.Wait(), 0) << ReadAll(tmp.file("errorsA.txt"));
  EXPECT_EQ(b.Wait(), 0) << ReadAll(tmp.file("errorsB.txt"));

  // Every EOB once, with its own values.
  std::map<std::pair<std::string, std::string>, std::string> found;
  int rows = 0;
  for (const auto& row : Rows({"InterchangeControl", "TransactionSetControl", "Check_EFT_Number"})) {
    ++rows;
    found[{row[0], row[1]}] = row[2];
  }
  EXPECT_EQ(rows, static_cast<int>(expected.size()));
  EXPECT_EQ(found, expected);

  // Nothing left behind, and each row's file holds its set.
  std::vector<std::string> left;
  ListFiles(workA + "*.*", left);
  EXPECT_TRUE(left.empty());
  ListFiles(workB + "*.*", left);
  EXPECT_TRUE(left.empty());
  for (const auto& row : Rows({"FileName", "InterchangeControl", "TransactionSetControl"})) {
    const std::string text = ReadAll(RealFileName(era + row[0]));
    EXPECT_NE(text.find("*" + row[1] + "*0*P*:"), std::string::npos) << row[0] << " " << row[1];
  }
  // The clashing names: one file under the name, the other under its free variant.
  std::set<std::string> stored;
  ListFiles(era + "CLASH*.835", left);
  stored.insert(left.begin(), left.end());
  for (int j = 0; j < 20; ++j) {
    EXPECT_TRUE(stored.count("CLASH" + std::to_string(j) + ".835")) << j;
    EXPECT_TRUE(stored.count("CLASH" + std::to_string(j) + "_2.835")) << j;
  }
  EXPECT_EQ(stored.size(), 40u);
}
