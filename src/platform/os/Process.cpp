#include "platform/os/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/os/Files.h"
#include "platform/os/Strings.h"

extern char** environ;

namespace os {

bool StartProgram(const std::string& program, const std::vector<std::string>& args,
                  const std::string& workingDir) {
  if (program.empty()) return false;
  std::vector<std::string> argvText;
  argvText.push_back(program);
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  std::unique_ptr<posix_spawn_file_actions_t, int (*)(posix_spawn_file_actions_t*)> actionsOwner(
      &actions, &posix_spawn_file_actions_destroy);
  std::unique_ptr<posix_spawnattr_t, int (*)(posix_spawnattr_t*)> attrOwner(&attr, &posix_spawnattr_destroy);
  if (!workingDir.empty()) {
    if (!DirectoryExists(workingDir)) return false;
    posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Its own session: the program lives on when this one ends.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);

  pid_t pid = 0;
  // glibc reports a failed exec (missing program, not executable) as the result here.
  if (posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ) != 0) return false;
  // Nothing waits for the program; a thread collects its exit status so it leaves no zombie.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return true;
}

bool ShellOpen(const std::string& path) {
  if (!FileExists(path) && !DirectoryExists(path)) return false;
  return StartProgram("xdg-open", {path});
}

bool OpenUrl(const std::string& url) {
  // Only web addresses: the opener would also run a file or another scheme's handler.
  const std::string lower = LowerAscii(url);
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) return false;
  return StartProgram("xdg-open", {url});
}

namespace {

// The program's path when name is an executable file in one of PATH's folders.
std::string InPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0 && FileExists(candidate)) return candidate;
  }
  return {};
}

}  // namespace

std::string TextEditorProgram() {
  if (const char* chosen = std::getenv("QUORVANE_TEXT_EDITOR"); chosen && *chosen) return chosen;
  static const char* const kEditors[] = {"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad",
                                         "xed", "pluma", "featherpad", "leafpad", "xedit"};
  for (const char* editor : kEditors)
    if (std::string found = InPath(editor); !found.empty()) return found;
  return {};
}

}  // namespace os
