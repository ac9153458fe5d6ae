// bench_eob_reader: how fast the 835 reader reads a large EOB into its working tables, and how
// much memory it takes.
//
//   bench_eob_reader CLAIMS        one reading of an EOB of CLAIMS claims, in this process
//   bench_eob_reader CLAIMS SETS   the same EOB as the last of a file of SETS such sets
//   bench_eob_reader               1000 and 5000 claims, each in a process of its own, then the
//                                  growth of peak memory against the growth of the file
//   bench_eob_reader --sets SETS CLAIMS RUNS
//                                  RUNS pairs, each in processes of their own and in turn: the
//                                  EOB alone, then as the last of SETS sets followed by the set
//                                  in their middle; the median seconds of each and the median of
//                                  the pairs' ratios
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
#include <algorithm>
#include <chrono>
#include <ctime>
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

// The process's processor time so far (user and system), in seconds.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Prepares the EOB id, the set number set of the file: its seconds and processor seconds. False
// (with what went wrong on stderr) when it fails or the working tables lack claims or lines.
bool Prepare(const ui::ScriptedAnswerer& messages, int64_t id, const std::string& fileName, int set, int claims,
             const char* carrier, double& seconds, double& cpu) {
  const double cpuStart = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const bool read = frm835View->PrepareEob(id, fileName, "000000001", bench::Pad(set, 4), carrier);
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cpu = CpuSeconds() - cpuStart;
  for (const auto& text : messages.Texts()) std::fprintf(stderr, "bench_eob_reader: message shown: %s\n", text.c_str());
  if (!read) return false;
  db::Connection working(frm835View->EobWorkingFolder(id));
  const int64_t claimRows = Count(working, "ERA2100"), lineRows = Count(working, "ERA2110");
  if (claimRows != claims || lineRows != int64_t{claims} * bench::kLinesPerClaim) {
    std::fprintf(stderr, "bench_eob_reader: the working tables hold %lld claims and %lld lines\n",
                 static_cast<long long>(claimRows), static_cast<long long>(lineRows));
    return false;
  }
  return true;
}

// One measurement, in this process: the last set of a file of sets (and then, of a file of
// several, the set in its middle).
int Measure(int claims, int sets) {
  try {
    ui::ScriptedAnswerer messages;
    bench::EobReaderPractice practice("bench-eob-reader");
    const std::string fileName = "BENCH.835";
    const long fileBytes = bench::WriteRemittance(Tfrm835View::EraFolder() + fileName, claims, sets);

    const long before = bench::PeakKilobytes();
    double seconds = 0, cpu = 0;
    if (!Prepare(messages, 1, fileName, sets, claims, practice.kCarrier, seconds, cpu)) return 1;
    const long after = bench::PeakKilobytes();
    std::printf(
        "%d claims, file %ld KB: %.3f s, %.0f claims/s, cpu %.3f s, %.0f claims/cpu s; peak memory %ld KB before "
        "the reading, %ld KB after (+%ld KB, %.2fx the file)",
        claims, fileBytes / 1024, seconds, claims / seconds, cpu, claims / cpu, before, after, after - before,
        (after - before) * 1024.0 / static_cast<double>(fileBytes));
    if (sets > 1) {
      // Another EOB of the same file, as the clerk takes the next: read at the place the first
      // reading found it.
      if (!Prepare(messages, 2, fileName, sets / 2, claims, practice.kCarrier, seconds, cpu)) return 1;
      std::printf("; then set %d: %.3f s, cpu %.3f s", sets / 2, seconds, cpu);
    }
    std::printf("\n");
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
  double seconds = 0, perSecond = 0, cpu = 0, perCpuSecond = 0;
  double nextSeconds = 0, nextCpu = 0;  // the second EOB of a file of several sets
};

// Runs `self CLAIMS SETS` with its output read through a pipe and passed on; false when it failed.
bool RunChild(const std::string& self, int claims, Figures& figures, int sets = 1) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string count = std::to_string(claims), setCount = std::to_string(sets);
  char* args[] = {const_cast<char*>(self.c_str()), count.data(), setCount.data(), nullptr};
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
                     "%d claims, file %ld KB: %lf s, %lf claims/s, cpu %lf s, %lf claims/cpu s; peak memory %ld KB "
                     "before the reading, %ld KB after (+%ld KB",
                     &figures.claims, &figures.fileKilobytes, &figures.seconds, &figures.perSecond, &figures.cpu,
                     &figures.perCpuSecond, &figures.before, &figures.after, &figures.growth) == 9 &&
         (sets == 1 || (out.find("; then set") != std::string::npos &&
                        std::sscanf(out.c_str() + out.find("; then set"), "; then set %*d: %lf s, cpu %lf s",
                                    &figures.nextSeconds, &figures.nextCpu) == 2));
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The EOB alone against the same EOB as the last of sets, in turn, runs pairs.
int CompareSets(const std::string& self, int sets, int claims, int runs) {
  std::vector<double> alone, last, ratios, aloneCpu, lastCpu, cpuRatios, next, nextRatios, nextCpu, nextCpuRatios;
  for (int r = 0; r < runs; ++r) {
    Figures a, b;
    if (!RunChild(self, claims, a, 1) || !RunChild(self, claims, b, sets)) return 1;
    alone.push_back(a.seconds);
    last.push_back(b.seconds);
    ratios.push_back(b.seconds / a.seconds);
    aloneCpu.push_back(a.cpu);
    lastCpu.push_back(b.cpu);
    cpuRatios.push_back(b.cpu / a.cpu);
    next.push_back(b.nextSeconds);
    nextRatios.push_back(b.nextSeconds / a.seconds);
    nextCpu.push_back(b.nextCpu);
    nextCpuRatios.push_back(b.nextCpu / a.cpu);
  }
  std::printf(
      "%d claims alone: median %.4f s (cpu %.4f s); the last of %d sets, first in its process: median %.4f s (cpu "
      "%.4f s), ratio of pairs %.2fx (cpu %.2fx); then the middle set: median %.4f s (cpu %.4f s), ratio of pairs "
      "%.2fx (cpu %.2fx)\n",
      claims, Median(alone), Median(aloneCpu), sets, Median(last), Median(lastCpu), Median(ratios), Median(cpuRatios),
      Median(next), Median(nextCpu), Median(nextRatios), Median(nextCpuRatios));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string self = fs::canonical("/proc/self/exe").string();
  if (argc == 5 && std::string(argv[1]) == "--sets" && std::atoi(argv[2]) > 0 && std::atoi(argv[3]) > 0 &&
      std::atoi(argv[4]) > 0) {
    return CompareSets(self, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  }
  if (argc > 3 || (argc >= 2 && std::atoi(argv[1]) <= 0) || (argc == 3 && std::atoi(argv[2]) <= 0)) {
    std::fprintf(stderr, "Usage: bench_eob_reader [CLAIMS [SETS]] | --sets SETS CLAIMS RUNS\n");
    return 2;
  }
  if (argc >= 2) {
    // The windows need an application; no display is used.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt's warnings (the offscreen platform's at every raise of the Progress window) are not
    // the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    return Measure(std::atoi(argv[1]), argc == 3 ? std::atoi(argv[2]) : 1);
  }
  // Each size in a process of its own, so that each peak is its own.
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
