#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/stat.h>

#include "fixtures/ScopedEnv.h"
#include "fixtures/TempDir.h"
#include "platform/os/Files.h"
#include "platform/os/Process.h"

using fixtures::ReadAll;
using fixtures::TempDir;

TEST(StartProgram, startsAnExistingProgram) {
  EXPECT_TRUE(os::StartProgram("/bin/true"));
  EXPECT_TRUE(os::StartProgram("true"));  // looked up in PATH
}

TEST(StartProgram, reportsAProgramThatCannotStart) {
  TempDir tmp;
  std::string notExecutable = tmp.write("script.sh", "#!/bin/sh\n");
  EXPECT_FALSE(os::StartProgram(tmp.file("missing-program")));
  EXPECT_FALSE(os::StartProgram("quorvane-no-such-program"));
  EXPECT_FALSE(os::StartProgram(notExecutable));
  EXPECT_FALSE(os::StartProgram(""));
  EXPECT_FALSE(os::StartProgram("/bin/true", {}, tmp.file("no-such-folder")));
}

TEST(StartProgram, passesArgumentsAndWorkingFolder) {
  TempDir tmp;
  ASSERT_TRUE(os::StartProgram(
      "/bin/sh", {"-c", "printf '%s|' \"$0\" \"$PWD\" > out.tmp && mv out.tmp out.txt", "two words"},
      tmp.path().string()));
  for (int i = 0; i < 100 && !os::FileExists(tmp.file("out.txt")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ReadAll(tmp.file("out.txt")), "two words|" + tmp.path().string() + "|");
}

TEST(ShellOpen, refusesAPathThatDoesNotExist) {
  TempDir tmp;
  EXPECT_FALSE(os::ShellOpen(tmp.file("missing.txt")));
}

TEST(TextEditorProgram, isTheChosenOneElseTheFirstUsualEditorFoundInPath) {
  TempDir first, second;
  // Not executable: not an editor that can be started.
  first.write("gedit", "#!/bin/sh\n");
  const std::string mousepad = second.write("mousepad", "#!/bin/sh\n");
  ::chmod(mousepad.c_str(), 0755);
  const std::string kate = second.write("kate", "#!/bin/sh\n");
  ::chmod(kate.c_str(), 0755);
  {
    ScopedEnv chosen("QUORVANE_TEXT_EDITOR", std::nullopt);
    ScopedEnv path("PATH", first.path().string() + "::" + second.path().string());
    EXPECT_EQ(os::TextEditorProgram(), kate);  // kate comes before mousepad in the usual order
    ScopedEnv none("PATH", first.path().string());
    EXPECT_EQ(os::TextEditorProgram(), "");
  }
  ScopedEnv chosen("QUORVANE_TEXT_EDITOR", "my-editor");
  EXPECT_EQ(os::TextEditorProgram(), "my-editor");
}
