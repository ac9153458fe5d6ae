// The updater: started by the update check with the quoted address of the new program
// ("http://host:port/updates5/pavrin") and the size in bytes the update list gives it, it waits
// until the program has ended, fetches the new program, checks it and puts it in place of the
// program of that name in its own folder.
// Nothing is replaced unless the download has exactly that size and is a program for this
// machine; every line it writes says how far it got, the last one why it stopped.
#include <sys/stat.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/net/Http.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/os/InstanceLock.h"
#include "shell/UpdateSettings.h"

namespace {

constexpr auto kWaitLimit = std::chrono::minutes(5);
constexpr auto kWaitStep = std::chrono::milliseconds(100);
constexpr int kTransferLimitSeconds = 600;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The address without the double quotes it may have been given in.
std::string Unquoted(std::string text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

// The file name the address ends with; it must be a plain name, as it names a file here.
std::string ProgramName(const std::string& url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
    throw std::runtime_error("the address " + url + " is not an HTTP address");
  std::string path = url.substr(0, url.find_first_of("?#"));
  const std::string name = path.substr(path.find_last_of('/') + 1);
  if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos ||
      name.find('%') != std::string::npos || path.find('/', url.find("//") + 2) == std::string::npos)
    throw std::runtime_error("the address " + url + " does not end with a program's file name");
  return name;
}

// Takes the program's single-instance lock once the program has ended; it is held while the
// program is replaced, so the program cannot start half replaced.
void WaitForTheProgramToEnd(os::InstanceLock& lock) {
  const auto until = std::chrono::steady_clock::now() + kWaitLimit;
  bool said = false;
  while (!lock.Acquire()) {
    if (std::chrono::steady_clock::now() > until)
      throw std::runtime_error("the program did not end within five minutes");
    if (!said) Say("Waiting for the program to end.");
    said = true;
    std::this_thread::sleep_for(kWaitStep);
  }
}

void Update(const std::string& url, std::int64_t size) {
  const std::string name = ProgramName(url);
  const std::string folder = std::filesystem::path(os::ExecutablePath()).parent_path().string() + "/";
  const std::string target = os::MatchFileCase(folder + name);
  struct stat old {};
  if (!os::FileExists(target) || ::stat(target.c_str(), &old) != 0)
    throw std::runtime_error("there is no program " + folder + name + " to replace");

  os::InstanceLock lock(kProgramInstanceName);
  WaitForTheProgramToEnd(lock);
  // An updater or program ended in the middle of a download left its unfinished file here;
  // with the lock held nobody else is writing in the folder.
  os::DeleteLeftoverTempFiles(folder);

  Say("Downloading " + url);
  net::HttpClient http;
  http.TimeoutSeconds = kTransferLimitSeconds;
  http.GetProgram(url, target, net::WholeBody{true, size}, static_cast<int>(old.st_mode & 07777));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    Say("The program was not updated: the updater needs the address of the new program and its size.");
    return 2;
  }
  // The size the update list gives the program: the download must have exactly that many bytes.
  std::int64_t size = 0;
  const std::string text = argv[2];
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  if (error != std::errc() || end != text.data() + text.size() || size <= 0) {
    Say("The program was not updated: \"" + text + "\" is no size in bytes.");
    return 2;
  }
  try {
    Update(Unquoted(argv[1]), size);
  } catch (const std::exception& e) {
    Say(std::string("The program was not updated: ") + e.what() + ".");
    return 1;
  }
  Say("The program has been updated.");
  return 0;
}
