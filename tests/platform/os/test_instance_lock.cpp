#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "fixtures/ScopedEnv.h"
#include "fixtures/TempDir.h"
#include "platform/os/InstanceLock.h"
#include "platform/os/Process.h"

using fixtures::TempDir;
using os::InstanceLock;

namespace {

// Runs a child process that tries the lock; returns 1 when it got it, 0 when not.
int ChildAcquires(const std::string& name, const std::string& folder) {
  pid_t pid = ::fork();
  if (pid == 0) {
    InstanceLock lock(name, folder);
    ::_exit(lock.Acquire() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(InstanceLock, aSecondHolderIsRefusedUntilTheFirstReleases) {
  TempDir tmp;
  auto first = std::make_unique<InstanceLock>("MyMutex3", tmp.dir());
  ASSERT_TRUE(first->Acquire());
  InstanceLock second("MyMutex3", tmp.dir());
  EXPECT_FALSE(second.Acquire());
  EXPECT_EQ(ChildAcquires("MyMutex3", tmp.dir()), 0);
  first.reset();
  EXPECT_TRUE(second.Acquire());
}

TEST(InstanceLock, differentNamesDoNotConflict) {
  TempDir tmp;
  InstanceLock a("MyMutex3", tmp.dir()), b("OtherMutex", tmp.dir());
  EXPECT_TRUE(a.Acquire());
  EXPECT_TRUE(b.Acquire());
}

TEST(InstanceLock, isFreedWhenTheHoldingProcessDies) {
  TempDir tmp;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    InstanceLock lock("MyMutex3", tmp.dir());
    char ok = lock.Acquire() ? '1' : '0';
    (void)!::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, '1');
  InstanceLock mine("MyMutex3", tmp.dir());
  EXPECT_FALSE(mine.Acquire());
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_TRUE(mine.Acquire());
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(InstanceLock, aProgramStartedWhileHoldingItDoesNotKeepIt) {
  TempDir tmp;
  auto lock = std::make_unique<InstanceLock>("MyMutex3", tmp.dir());
  ASSERT_TRUE(lock->Acquire());
  ASSERT_TRUE(os::StartProgram("/bin/sleep", {"2"}));
  lock.reset();
  InstanceLock next("MyMutex3", tmp.dir());
  EXPECT_TRUE(next.Acquire());
}

TEST(InstanceLock, defaultFolderIsTheRuntimeFolder) {
  TempDir tmp;
  ScopedEnv run("XDG_RUNTIME_DIR", tmp.path().string());
  InstanceLock lock("My/Mutex");
  EXPECT_EQ(lock.FileName(), tmp.dir() + "quorvane/My_Mutex.lock");
  EXPECT_TRUE(lock.Acquire());
}

TEST(InstanceLock, saysWhyALockFileCannotBeMadeAndNothingWhenAnotherHolderHasIt) {
  TempDir tmp;
  // A folder below a regular file cannot be made, whoever runs the test.
  const std::string plain = tmp.write("plain", "x");
  InstanceLock blocked("MyMutex3", plain + "/run");
  EXPECT_FALSE(blocked.Acquire());
  EXPECT_NE(blocked.Error().find(plain + "/run"), std::string::npos) << blocked.Error();
  EXPECT_NE(blocked.Error().find("Not a directory"), std::string::npos) << blocked.Error();

  InstanceLock first("MyMutex3", tmp.dir()), second("MyMutex3", tmp.dir());
  ASSERT_TRUE(first.Acquire());
  EXPECT_FALSE(second.Acquire());
  EXPECT_EQ(second.Error(), "");
}
