#pragma once
// A database of a benchmark's own on the PostgreSQL server that QUORVANE_BENCH_SERVER names (a
// connection string of the server's maintenance database), made when the benchmark starts and
// dropped when it ends; and the runs of a benchmark in the files and on the server, each in a
// process of its own. Header only.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/RemoteServer.h"

namespace bench {

class ServerDatabase {
 public:
  ServerDatabase() {
    const char* server = std::getenv("QUORVANE_BENCH_SERVER");
    if (!server || !*server) return;
    server_ = server;
    name_ = "qvbench_" + std::to_string(getpid());
    db::remote::Session admin(server_);
    admin.Exec("DROP DATABASE IF EXISTS " + name_);
    admin.Exec("CREATE DATABASE " + name_);
  }
  ~ServerDatabase() {
    if (name_.empty()) return;
    db::remote::SetServer("", "");
    try {
      db::remote::Session(server_).Exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bench: the database %s is left on the server: %s\n", name_.c_str(), e.what());
    }
  }
  ServerDatabase(const ServerDatabase&) = delete;
  ServerDatabase& operator=(const ServerDatabase&) = delete;

  // The connection string of the database; "" when the benchmark runs on the files.
  std::string ConnectionString() const { return name_.empty() ? "" : server_ + " dbname=" + name_; }

 private:
  std::string server_, name_;
};

// The figures a measurement writes for the run that started it: one number a line, into the file
// QUORVANE_BENCH_RATE_FILE names (nothing when it names none).
inline void WriteFigures(const std::vector<double>& figures) {
  const char* file = std::getenv("QUORVANE_BENCH_RATE_FILE");
  if (!file) return;
  if (FILE* out = std::fopen(file, "w")) {
    for (double f : figures) std::fprintf(out, "%f\n", f);
    std::fclose(out);
  }
}

// Runs this program again with args, in the files (server "") or on the server the connection
// string names, and waits for it: the figures it wrote with WriteFigures; empty when it failed.
// peakKb: the run's peak resident memory, in KB.
inline std::vector<double> RunMeasurement(const std::vector<std::string>& args, const std::string& server,
                                          long* peakKb = nullptr) {
  namespace fs = std::filesystem;
  const std::string self = fs::canonical("/proc/self/exe").string();
  const std::string figures = fs::temp_directory_path() / ("bench-figures-" + std::to_string(getpid()));
  fs::remove(figures);
  setenv("QUORVANE_BENCH_RATE_FILE", figures.c_str(), 1);
  if (server.empty()) {
    unsetenv("QUORVANE_BENCH_SERVER");
  } else {
    setenv("QUORVANE_BENCH_SERVER", server.c_str(), 1);
  }
  std::vector<std::string> words = {self};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  pid_t pid = 0;
  std::vector<double> out;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    std::perror("posix_spawn");
    return out;
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (peakKb) *peakKb = usage.ru_maxrss;
  if (FILE* in = std::fopen(figures.c_str(), "r")) {
    double f = 0;
    while (std::fscanf(in, "%lf", &f) == 1) out.push_back(f);
    std::fclose(in);
  }
  fs::remove(figures);
  unsetenv("QUORVANE_BENCH_RATE_FILE");
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) out.clear();
  return out;
}

}  // namespace bench
