// bench_verification_report: how fast the EMC verification report of a large claim file is shown
// and saved, and how much memory it takes.
//
//   bench_verification_report [CLAIMS]        (default: 5000)
//
// Generates a demo practice of that many claims of three lines each, starts the workstation as
// start-up does and builds the primary claim file (not timed). From the build's end it then shows
// the report as the Electronic Claims dialog does after a build (PrintEMCProf with the file's
// claims): the time until the preview has painted its first page, then, from the preview, the
// time the clerk's "Save as PDF" takes to write the whole report. Prints both, the pages, the
// CPU time, and the growth of the process's peak resident memory over the report (the peak is
// reset at the build's end). Everything lives in a temporary folder that is removed at the end.
#include <sys/resource.h>

#include <QApplication>
#include <QPixmap>
#include <QPrintPreviewWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchWorkstation.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/ScriptedAnswerer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A figure of /proc/self/status in kilobytes ("VmRSS", "VmHWM"); -1 when it cannot be read.
long StatusKilobytes(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
  return -1;
}

// Sets the peak resident memory back to what is resident now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

int Measure(int claims, const std::string& programPath) {
  ui::ScriptedAnswerer answers;
  medisoft::DemoOptions options;
  options.patients = 999;
  options.claims = claims;
  options.linesPerClaim = 3;
  bench::Workstation workstation("benchverif", options, programPath, [](db::Connection&, const std::string&) {});
  if (!workstation.Ok()) return 1;

  const std::string file = frm837p->BuildAnsiFile({}, gPartner, "P", false, false);
  if (file.empty()) {
    std::fprintf(stderr, "bench_verification_report: the build kept no file:\n%s\n", frm837p->errString.c_str());
    return 1;
  }
  const std::string pdf = (workstation.dir / "report.pdf").string();

  ResetPeak();
  const long residentBefore = StatusKilobytes("VmRSS");
  const double cpuBefore = CpuSeconds();
  double firstPage = -1, wholePdf = -1;
  int pages = 0;
  const auto start = Clock::now();
  answers.AnswerModal(ui::ModalResult::Cancel, [&](ui::Form& form) {
    auto& preview = static_cast<report::PreviewWindow&>(form);
    // The page the clerk sees first, painted.
    preview.Viewer->grab();
    firstPage = Since(start);
    const auto saving = Clock::now();
    preview.btnSavePdf->click();
    wholePdf = Since(saving);
    pages = preview.Pages();
  });
  answers.AnswerFile(pdf);
  frm837p->PrintEMCProf(&frm837p->FileClaims);
  const double total = Since(start);
  const double cpu = CpuSeconds() - cpuBefore;
  const long peakGrowth = StatusKilobytes("VmHWM") - residentBefore;

  for (const auto& text : answers.Texts())
    std::fprintf(stderr, "bench_verification_report: message shown: %s\n", text.c_str());
  std::error_code ec;
  const auto pdfBytes = std::filesystem::file_size(pdf, ec);
  if (firstPage < 0 || ec || pdfBytes == 0) {
    std::fprintf(stderr, "bench_verification_report: the report was not shown and saved\n");
    return 1;
  }
  std::printf(
      "%6d claims, %6d lines, %5d pages: first page %7.2f s, whole PDF %7.2f s (%lld KB), shown and saved %7.2f s "
      "(CPU %.2f s); peak RSS growth %6ld KB\n",
      workstation.demo.claims, workstation.demo.charges, pages, firstPage, wholePdf,
      static_cast<long long>(pdfBytes / 1024), total, cpu, peakGrowth);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int claims = argc > 1 ? std::atoi(argv[1]) : 5000;
  if (claims <= 0 || argc > 2) {
    std::fprintf(stderr, "Usage: bench_verification_report [CLAIMS]\n");
    return 2;
  }
  // The windows need an application; no display is used.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  return Measure(claims, std::filesystem::canonical("/proc/self/exe").string());
}
