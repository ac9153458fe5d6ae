// bench_eob_reader: how fast the 835 reader reads a large EOB into its working tables, and how
// much memory it takes.
//
//   bench_eob_reader CLAIMS        one reading of an EOB of CLAIMS claims, in this process
//   bench_eob_reader               1000 and 5000 claims, each in a process of its own, then the
//                                  growth of peak memory against the growth of the file
//
// Generates a practice (the schema and one carrier with its default write-off and deductible
// codes) and the ERA code tables in a temporary folder, creates the windows as start-up does,
// without a display, and stores an 835 of one transaction set with that many claims in the ERA
// folder, one segment per line as the inbox stores it (each claim: CLP, the patient and the
// rendering provider, the statement period, three service lines each with its date, a CO-45 and
// a PR-1 or PR-2 adjustment, the charge's entry number and the allowed amount; every tenth
// claim an MOA, every seventh a line's LQ). Then prepares the EOB (Tfrm835View::PrepareEob: its
// working folder created and the set read in one transaction), timing that alone, and prints
// the claims, the file size, the seconds, the claims per second and the process's peak memory
// (VmHWM) before and after the reading. Fails when the preparation fails (its message is
// printed) or the working tables do not hold every claim and line. Everything lives in a
// temporary folder removed at the end.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EobReaderPractice.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedAnswerer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

int64_t Count(db::Connection& conn, const std::string& table) {
  db::Query q(&conn);
  q.SQL.Add("Select Count(*) From " + table);
  q.Open();
  return q.Fields(0).AsInteger();
}

// One measurement, in this process.
int Measure(int claims) {
  try {
    ui::ScriptedAnswerer messages;
    bench::EobReaderPractice practice("bench-eob-reader");
    const std::string fileName = "BENCH.835";
    const long fileBytes = bench::WriteRemittance(Tfrm835View::EraFolder() + fileName, claims);

    const long before = bench::PeakKilobytes();
    const auto start = std::chrono::steady_clock::now();
    const bool read = frm835View->PrepareEob(1, fileName, "000000001", "0001", practice.kCarrier);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long after = bench::PeakKilobytes();

    for (const auto& text : messages.Texts()) std::fprintf(stderr, "bench_eob_reader: message shown: %s\n", text.c_str());
    if (!read) return 1;
    db::Connection working(frm835View->EobWorkingFolder(1));
    const int64_t claimRows = Count(working, "ERA2100"), lineRows = Count(working, "ERA2110");
    if (claimRows != claims || lineRows != int64_t{claims} * bench::kLinesPerClaim) {
      std::fprintf(stderr, "bench_eob_reader: the working tables hold %lld claims and %lld lines\n",
                   static_cast<long long>(claimRows), static_cast<long long>(lineRows));
      return 1;
    }
    std::printf(
        "%d claims, file %ld KB: %.3f s, %.0f claims/s; peak memory %ld KB before the reading, %ld KB after "
        "(+%ld KB)\n",
        claims, fileBytes / 1024, seconds, claims / seconds, before, after, after - before);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_eob_reader: %s\n", e.what());
    return 1;
  }
}

// One measurement's figures, as its process printed them.
struct Figures {
  int claims = 0;
  long fileKilobytes = 0, before = 0, after = 0, growth = 0;
  double seconds = 0, perSecond = 0;
};

// Runs `self CLAIMS` with its output read through a pipe and passed on; false when it failed.
bool RunChild(const std::string& self, int claims, Figures& figures) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string count = std::to_string(claims);
  char* args[] = {const_cast<char*>(self.c_str()), count.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  std::fputs(out.c_str(), stdout);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
         std::sscanf(out.c_str(),
                     "%d claims, file %ld KB: %lf s, %lf claims/s; peak memory %ld KB before the reading, %ld KB "
                     "after (+%ld KB)",
                     &figures.claims, &figures.fileKilobytes, &figures.seconds, &figures.perSecond, &figures.before,
                     &figures.after, &figures.growth) == 7;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && std::atoi(argv[1]) <= 0)) {
    std::fprintf(stderr, "Usage: bench_eob_reader [CLAIMS]\n");
    return 2;
  }
  if (argc == 2) {
    // The windows need an application; no display is used.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt's warnings (the offscreen platform's at every raise of the Progress window) are not
    // the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    return Measure(std::atoi(argv[1]));
  }
  // Each size in a process of its own, so that each peak is its own.
  const std::string self = fs::canonical("/proc/self/exe").string();
  Figures small, large;
  if (!RunChild(self, 1000, small) || !RunChild(self, 5000, large)) return 1;
  std::printf(
      "from %d to %d claims: the file grew %.2fx (%ld KB to %ld KB); the reading's peak memory growth %.2fx "
      "(+%ld KB to +%ld KB); the process's peak %.2fx (%ld KB to %ld KB)\n",
      small.claims, large.claims, static_cast<double>(large.fileKilobytes) / small.fileKilobytes,
      small.fileKilobytes, large.fileKilobytes, small.growth ? static_cast<double>(large.growth) / small.growth : 0.0,
      small.growth, large.growth, static_cast<double>(large.after) / small.after, small.after, large.after);
  return 0;
}
