#pragma once
// A real practice's history for the benchmarks: the unrelated ledger rows, patients, claims and
// adjudications a practice gathers over years, added to a benchmark's practice when
// QUORVANE_BENCH_HISTORY is set; and a benchmark run on its small practice and then on the same
// practice with that history, each in a process of its own, their times and peak memory compared.
// Header only.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchServer.h"
#include "platform/db/Connection.h"
#include "platform/medisoft/History.h"

namespace bench {

// MWTRN 1,000,000 rows, MWPAT 100,000, MWCLA, MWERC and MWERT 300,000 each.
constexpr medisoft::History kRealPracticeHistory{.transactions = 1000000, .patients = 100000, .claims = 300000};

inline bool HistoryAsked() {
  const char* asked = std::getenv("QUORVANE_BENCH_HISTORY");
  return asked && *asked;
}

// Adds the history to the practice when the run asks for it (not timed).
inline void AddHistoryIfAsked(db::Connection& practice) {
  if (!HistoryAsked()) return;
  const auto start = std::chrono::steady_clock::now();
  medisoft::AddUnrelatedHistory(practice, kRealPracticeHistory);
  std::printf("history added: %lld ledger rows, %lld patients, %lld claims with their adjudications (%.1f s)\n",
              static_cast<long long>(kRealPracticeHistory.transactions),
              static_cast<long long>(kRealPracticeHistory.patients), static_cast<long long>(kRealPracticeHistory.claims),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  std::fflush(stdout);
}

// Runs args on the small practice, then with the history, in the files (server "") or on the
// server; prints each figure (a rate: names[i] of the run) of both and how much longer the step
// took with the history, and both runs' peak memory. False when a run failed.
inline bool CompareWithHistory(const std::vector<std::string>& args, const std::string& server,
                               const std::vector<std::string>& names) {
  long smallPeak = 0, largePeak = 0;
  unsetenv("QUORVANE_BENCH_HISTORY");
  std::printf("the small practice%s:\n", server.empty() ? "" : " on the database server");
  const std::vector<double> small = RunMeasurement(args, server, &smallPeak);
  setenv("QUORVANE_BENCH_HISTORY", "1", 1);
  std::printf("the practice with a real practice's history%s:\n", server.empty() ? "" : " on the database server");
  const std::vector<double> large = RunMeasurement(args, server, &largePeak);
  unsetenv("QUORVANE_BENCH_HISTORY");
  if (small.empty() || small.size() != large.size()) return false;
  for (size_t i = 0; i < small.size(); ++i) {
    std::printf("%s: %.1f/s on the small practice, %.1f/s with the history: %.2f times as long\n",
                i < names.size() ? names[i].c_str() : "figure", small[i], large[i], small[i] / large[i]);
  }
  std::printf("peak memory: %.1f MB on the small practice, %.1f MB with the history (%+.1f MB)\n", smallPeak / 1024.0,
              largePeak / 1024.0, (largePeak - smallPeak) / 1024.0);
  return true;
}

}  // namespace bench
