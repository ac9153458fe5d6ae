// code_tables_peer: another workstation of the practice, for the code table tests.
//
//   code_tables_peer read FOLDER
//     Looks codes up in the code tables of FOLDER as the inbox does, round after round, until
//     its input ends; prints "READY" after the first round, then, after one last round, every
//     distinct answer it saw ("ADJ45 <text>", "STATUS20 <text>", "COUNT <rows of ERAadjReasons>",
//     "ERROR <text>"), "ROUNDS <n>" and "END".
//   code_tables_peer hold FOLDER [UNTIL-FILE]
//     Holds the write lock of FOLDER's tables, prints "LOCKED", and lets go when its input ends,
//     or half a second after UNTIL-FILE appears; then prints "RELEASED".
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "inbox/CodeTableLookups.h"
#include "platform/db/Errors.h"
#include "platform/os/Files.h"

namespace {

constexpr auto kLifetime = std::chrono::minutes(2);

// True once standard input has ended; waits at most waitMs for it.
bool InputEnded(int waitMs) {
  pollfd p{0, POLLIN, 0};
  if (::poll(&p, 1, waitMs) <= 0) return false;
  char buf[256];
  return ::read(0, buf, sizeof buf) <= 0;
}

int Read(const std::string& folder) {
  db::Connection c(folder);
  CodeLookupQuery adj(&c, kERAadjReasons);
  CodeKeyTable status(&c, kClaimStatusCodes);
  db::Query count(&c);
  count.SQL.Assign({"Select Count(*) n", "From ERAadjReasons"});
  std::vector<std::string> seen;
  auto note = [&seen](const std::string& answer) {
    for (const std::string& s : seen)
      if (s == answer) return;
    seen.push_back(answer);
  };
  long rounds = 0;
  auto round = [&] {
    ++rounds;
    try {
      note("ADJ45 " + CodeDescription(adj, "45"));
      note("STATUS20 " + CodeDescription(status, "20"));
      count.Close();
      count.Open();
      note("COUNT " + count.FieldByName("n").AsString());
    } catch (const std::exception& e) {
      note(std::string("ERROR ") + e.what());
    }
  };
  round();
  std::cout << "READY" << std::endl;
  const auto end = std::chrono::steady_clock::now() + kLifetime;
  while (!InputEnded(0) && std::chrono::steady_clock::now() < end) round();
  round();
  for (const std::string& s : seen) std::cout << s << "\n";
  std::cout << "ROUNDS " << rounds << "\nEND" << std::endl;
  return 0;
}

int Hold(const std::string& folder, const std::string& untilFile) {
  db::Connection c(folder);
  c.BeginTransaction();
  std::cout << "LOCKED" << std::endl;
  const auto end = std::chrono::steady_clock::now() + kLifetime;
  if (untilFile.empty()) {
    while (!InputEnded(100) && std::chrono::steady_clock::now() < end) {
    }
  } else {
    while (!os::FileExists(untilFile) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  c.Commit();
  std::cout << "RELEASED" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 2 && args[0] == "read") return Read(args[1]);
    if ((args.size() == 2 || args.size() == 3) && args[0] == "hold")
      return Hold(args[1], args.size() == 3 ? args[2] : "");
  } catch (const std::exception& e) {
    std::cout << "FAILED " << e.what() << std::endl;
    return 1;
  }
  std::cerr << "usage: code_tables_peer read FOLDER | hold FOLDER [UNTIL-FILE]\n";
  return 2;
}
