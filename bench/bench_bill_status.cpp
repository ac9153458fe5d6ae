// bench_bill_status: how fast the claims of a large claim file are marked as billed.
//
//   bench_bill_status [--history] [CLAIMS]        (default: 5000)
//
// Generates a demo practice of that many claims of three lines each whose receiver is in
// production mode and keeps billing notes, starts the workstation as start-up does, builds the
// primary claim file (not timed), then runs the Electronic Claims dialog's SetBillStatus1 once on
// the claims of the file and prints the time it took and the claims marked per second, after
// checking that every claim of the file is marked (claim status, batch number, billing note). Everything lives in a
// temporary folder that is removed at the end. --history marks the claims of a practice as it is
// and then of the same practice with a real practice's unrelated history (BenchHistory.h), each
// in a process of its own, and prints how much longer the marking took with it and both runs'
// peak memory.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchHistory.h"
#include "BenchWorkstation.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "transfer/ElectronicClaimsWindow.h"

namespace {

int64_t Count(const std::string& sql) {
  db::Query q(&frmPracticeManagement->connMedisoftPM);
  q.SQL.Add(sql);
  q.Open();
  return q.Fields(0).AsInteger();
}

int Measure(int claims, const std::string& programPath) {
  ui::ScriptedAnswerer messages;
  medisoft::DemoOptions options;
  options.patients = 999;
  options.claims = claims;
  options.linesPerClaim = 3;
  options.transmissionMode = "Production";
  bench::Workstation workstation("benchbill", options, programPath, [](db::Connection&, const std::string&) {});
  if (!workstation.Ok()) return 1;

  const std::string file = frm837p->BuildAnsiFile({}, gPartner, "P", false, false);
  if (file.empty()) {
    std::fprintf(stderr, "bench_bill_status: the build kept no file:\n%s\n", frm837p->errString.c_str());
    return 1;
  }
  Tfrm837Claims dialog;
  const auto start = std::chrono::steady_clock::now();
  dialog.SetBillStatus1(frm837p->FileClaims);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // The file's batch follows the practice's last one (1 in a practice without history).
  const int64_t marked = Count(
      "Select Count(*) From MWCLA Where [Claim Status 1] = '2' and [Batch Number 1] = "
      "(Select Max([Batch Number 1]) From MWCLA)");
  const int64_t notes = Count("Select Count(*) From MWTRN Where [Description] Like '% Was Billed'");
  for (const auto& text : messages.Texts()) std::fprintf(stderr, "bench_bill_status: message shown: %s\n", text.c_str());
  std::printf("%6d claims, %6d lines: marked %lld, billing notes %lld: %7.2f s, %8.1f claims/s\n",
              workstation.demo.claims, workstation.demo.charges, static_cast<long long>(marked),
              static_cast<long long>(notes), seconds, workstation.demo.claims / seconds);
  const bool all = marked == workstation.demo.claims && notes == workstation.demo.claims;
  if (all) bench::WriteFigures({workstation.demo.claims / seconds});
  return all ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool child = !args.empty() && args.front() == "--one";
  const bool history = !args.empty() && args.front() == "--history";
  if (child || history) args.erase(args.begin());
  const int claims = args.empty() ? 5000 : std::atoi(args.front().c_str());
  if (claims <= 0 || args.size() > 1) {
    std::fprintf(stderr, "Usage: bench_bill_status [--history] [CLAIMS]\n");
    return 2;
  }
  if (history) {
    return bench::CompareWithHistory({"--one", std::to_string(claims)}, "", {"claims marked"}) ? 0 : 1;
  }
  // The windows need an application; no display is used.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  return Measure(claims, std::filesystem::canonical("/proc/self/exe").string());
}
