// bench_837p: how fast the claim builders write a large claim file, and how much memory they take.
//
//   bench_837p [--secondary] [--institutional] [--history] [--server CONNINFO] [CLAIMS ...]
//                                                                      (default: 1000 5000)
//
// For each count a fresh process generates a demo practice of that many claims of three lines
// each, starts the workstation as start-up does (the Medisoft registry values, the practice
// database module, the folders, the Claim Options of the receiver, the windows the builders
// use), runs BuildAnsiFile once for every waiting claim and prints the claims per second of that
// build and the peak resident memory before and after it (getrusage ru_maxrss). Everything lives
// in a temporary folder that is removed at the end.
//
// By default frm837p builds the primary claims. --secondary first records the primary payer's
// payment and remittance of every claim and builds the secondary claims ("S"); --institutional
// makes the receiver an institutional one and builds with frm837i. The practice is prepared
// with a few set-based statements over all its rows, not a row at a time. --server also builds
// each count with the practice's tables on that PostgreSQL server (a database of the bench's
// own on it) and prints the server's rate against the files'. --history builds each count on the
// practice as it is and then on the practice with a real practice's unrelated history (a million
// ledger rows and more: BenchHistory.h), and prints how much longer the build took with it and
// both runs' peak memory (with --server, on the server too).
//
// In the files, each count then builds the same claims once more with the statements it runs
// recorded, replays those statements alone with plain SQLite (each prepared once, in one
// transaction per connection, rolled back) and prints their rate and the build's rate against it:
// how much of the build's time its database work takes.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchHistory.h"
#include "BenchServer.h"
#include "BenchWorkstation.h"
#include "StatementReplay.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedAnswerer.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// User and system time of this process so far, in seconds.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Mode {
  bool secondary = false;      // the secondary claims ("S") instead of the primary ones
  bool institutional = false;  // frm837i for an institutional receiver instead of frm837p
};

// Runs a statement with the receiver's code as its :rec parameter.
void Run(db::Connection& practice, const std::string& receiver, const std::string& sql) {
  db::Query q(&practice);
  q.SQL.Add(sql);
  if (sql.find(":rec") != std::string::npos) q.ParamByName("rec").SetString(receiver);
  q.ExecSQL();
}

// Every claim becomes a secondary claim waiting to go out electronically through the receiver:
// every case gets a second policy (a carrier other than the first where it has none) insured by
// the patient; the primary payer has paid 80 % of every charge (an insurance payment applied to
// it in MWTRN and MWPAX) and adjusted the rest off (CO 45 in MWERT), so that each line balances,
// and its remittance of the claim is recorded (MWERC, adjudicated today).
void MakeSecondary(db::Connection& practice, const std::string& receiver) {
  // New payments are numbered after the last transaction: payment of charge e is e + offset.
  db::Query last(&practice);
  last.SQL.Add("Select Max([Entry Number]) lastEntry From MWTRN");
  last.Open();
  const std::string offset = std::to_string(last.FieldByName("lastEntry").AsInteger());
  const std::string paid = "(Round([Amount] * 80) / 100.0)";
  const std::string charges = " From MWTRN Where [Transaction Type] <= 'H'";
  const std::string statements[] = {
      "Update MWCAS Set [Insurance Carrier #2] = (Select Min(ins.[Code]) From MWINS ins"
      " Where ins.[Code] <> MWCAS.[Insurance Carrier #1])"
      " Where Coalesce([Insurance Carrier #2], '') = ''",
      "Update MWCAS Set [Insured #2] = [Chart Number], [Insured Relationship #2] = 'Self',"
      " [Insured Relationship Code #2] = '18', [Accept Assignment #2] = True,"
      " [Policy Number #2] = Coalesce(NullIf([Policy Number #2], ''), 'SEC' || [Case Number])",
      "Update MWCLA Set [Insurance Carrier 2] = (Select cas.[Insurance Carrier #2] From MWCAS cas"
      " Where cas.[Case Number] = MWCLA.[Case Number]),"
      " [Claim Status 1] = '6', [Claim Status 2] = '1', [Secondary Billing Method] = 'E',"
      " [EMC Receiver 2] = :rec",
      "Update MWTRN Set [Insurance 1 Paid] = True, [Insurance 2 Responsible] = True Where "
      "[Transaction Type] <= 'H'",
      "Insert Into MWPAX ([Payment Reference], [Charge Reference], [Payment Amount], [Who Paid])"
      " Select [Entry Number] + " +
          offset + ", [Entry Number], -" + paid + ", '1'" + charges,
      "Insert Into MWERT ([Entry Number], [Chart Number], [Claim Number], [Group Code], [Reason Code 1],"
      " [Amount 1]) Select [Entry Number], [Chart Number], [Claim Number], 'CO', '45', [Amount] - " +
          paid + charges,
      // The payments last: the statements above read the charges alone.
      "Insert Into MWTRN ([Entry Number], [Chart Number], [Case Number], [Claim Number], [Date From],"
      " [Date To], [Procedure Code], [Description], [Transaction Type], [Units], [Amount], [Who Paid],"
      " [Date Created]) Select [Entry Number] + " +
          offset +
          ", [Chart Number], [Case Number], 0,"
          " CurDate(), CurDate(), 'INSPAY', 'Insurance payment', 'I', 1, -" +
          paid + ", '1', CurDate()" + charges,
      "Insert Into MWERC ([Chart Number], [Claim Number], [Adjudication Date])"
      " Select [Chart Number], [Claim Number], CurDate() From MWCLA"};
  for (const auto& sql : statements) Run(practice, receiver, sql);
}

// The receiver takes institutional claims (UB-04); every case has its UB-04 data for an
// outpatient hospital bill (type of bill 131, elective admission by physician referral,
// discharged home) and every charge a revenue code.
void MakeInstitutional(db::Connection& practice, const std::string& receiver) {
  for (const char* sql :
       {"Update MWECR Set [Extra 3] = 'UB04' Where [Code] = :rec",
        "Insert Into MWUBF ([Chart Number], [Case Number], [Primary_Bill_Type], [Secondary_Bill_Type],"
        " [Admission_Type], [Admission_Source], [Discharge_Status])"
        " Select [Chart Number], [Case Number], '131', '131', '3', '1', '01' From MWCAS",
        "Update MWTRN Set [Revenue Code] = Case"
        " When [Procedure Code] Like '992%' Or [Procedure Code] Like '993%' Then '0510'"
        " When [Procedure Code] = '93000' Then '0730'"
        " When [Procedure Code] = '94640' Then '0410'"
        " When [Procedure Code] Like '71%' Then '0320'"
        " When [Procedure Code] Like '906%' Or [Procedure Code] = '90471' Then '0771'"
        " Else '0300' End"
        " Where [Transaction Type] <= 'H'"})
    Run(practice, receiver, sql);
}

// The claims of a claim file: its CLM segments.
size_t CountClaims(const std::string& file) {
  std::FILE* f = file.empty() ? nullptr : std::fopen(file.c_str(), "rb");
  if (!f) return 0;
  std::string text;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  size_t count = 0;
  for (size_t at = text.find("CLM*"); at != std::string::npos; at = text.find("CLM*", at + 4)) {
    count += at > 0 && !std::isalnum(static_cast<unsigned char>(text[at - 1]));
  }
  return count;
}

// The same build once more with its statements recorded, then those statements alone, replayed
// with plain SQLite; prints their rate and the build's rate (buildSeconds) against it.
int Replay(ClaimBuilder& builder, Mode mode, double buildSeconds, bench::StatementReplay& replay) {
  try {
    replay.Record(true);
    const std::string file = builder.BuildAnsiFile({}, gPartner, mode.secondary ? "S" : "P", false, false);
    replay.Record(false);
    const size_t claims = CountClaims(file);
    if (file.empty() || claims == 0) {
      std::fprintf(stderr, "bench_837p: the recorded build built nothing:\n%s\n", builder.errString.c_str());
      return 1;
    }
    replay.Prepare();
    const double seconds = replay.Run();
    const double rate = static_cast<double>(claims) / seconds;
    const double buildRate = static_cast<double>(claims) / buildSeconds;
    std::printf("  its statements alone: %zu (%.1f a claim; %zu on connections closed meanwhile, not replayed): "
                "%7.2f s, %8.1f claims/s; the build at %.2f of its statements' rate\n",
                replay.Statements(), static_cast<double>(replay.Statements()) / claims, replay.Skipped(), seconds,
                rate, buildRate / rate);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_837p: %s\n", e.what());
    return 1;
  }
}

// One measurement, in this process.
int Measure(int claims, Mode mode, const std::string& programPath) {
  int result = 1;
  const bool inFiles = std::getenv("QUORVANE_BENCH_SERVER") == nullptr;
  bench::StatementReplay replay;
  if (inFiles) replay.Watch();
  {
    ui::ScriptedAnswerer messages;
    medisoft::DemoOptions options;
    options.patients = 999;
    options.claims = claims;
    options.linesPerClaim = 3;
    bench::Workstation workstation("bench837p", options, programPath,
                                   [&](db::Connection& practice, const std::string& receiver) {
                                     if (mode.secondary) MakeSecondary(practice, receiver);
                                     if (mode.institutional) MakeInstitutional(practice, receiver);
                                   });
    if (!workstation.Ok()) return 1;
    const medisoft::DemoPractice& demo = workstation.demo;
    ClaimBuilder& builder = mode.institutional ? static_cast<ClaimBuilder&>(*frm837i) : *frm837p;

    const long before = PeakKilobytes();
    const double cpuBefore = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const std::string file = builder.BuildAnsiFile({}, gPartner, mode.secondary ? "S" : "P", false, false);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long after = PeakKilobytes();
    const double cpu = CpuSeconds() - cpuBefore;

    if (file.empty()) {
      std::fprintf(stderr, "bench_837p: the build kept no file:\n%s\n", builder.errString.c_str());
    } else {
      std::printf(
          "%s %s: %6d claims, %6d lines: %7.2f s (CPU %.2f s), %8.1f claims/s; peak RSS %6ld KB before the "
          "build, %6ld KB after (+%ld KB); file %ld KB\n",
          mode.institutional ? "837I" : "837P", mode.secondary ? "secondary" : "primary  ", demo.claims,
          demo.charges, seconds, cpu, demo.claims / seconds, before, after, after - before,
          static_cast<long>(fs::file_size(file) / 1024));
      result = 0;
      bench::WriteFigures({demo.claims / seconds});
      if (inFiles) result = Replay(builder, mode, seconds, replay);
    }
    for (const auto& text : messages.Texts()) std::fprintf(stderr, "bench_837p: message shown: %s\n", text.c_str());
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  bool child = false, history = false;
  Mode mode;
  std::string server;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--one") {
      child = true;
      continue;
    }
    if (arg == "--history") {
      history = true;
      continue;
    }
    if (arg == "--server" && i + 1 < argc) {
      server = argv[++i];
      continue;
    }
    if (arg == "--secondary" || arg == "--institutional") {
      (arg == "--secondary" ? mode.secondary : mode.institutional) = true;
      continue;
    }
    const int n = std::atoi(arg.c_str());
    if (n <= 0) {
      std::fprintf(stderr,
                   "Usage: bench_837p [--secondary] [--institutional] [--history] [--server CONNINFO] [CLAIMS ...]\n");
      return 2;
    }
    counts.push_back(n);
  }
  if (counts.empty()) counts = {1000, 5000};
  const std::string self = fs::canonical("/proc/self/exe").string();

  if (child) {
    // The windows need an application; no display is used.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    return Measure(counts.front(), mode, self);
  }
  // Each count in a process of its own, one after the other, so that each peak is its own; with
  // --server, once in the files and once on the server.
  int failures = 0;
  std::vector<std::string> args = {"--one"};
  if (mode.secondary) args.push_back("--secondary");
  if (mode.institutional) args.push_back("--institutional");
  auto run = [&](int n, const std::string& on) {
    std::vector<std::string> withCount = args;
    withCount.push_back(std::to_string(n));
    const std::vector<double> figures = bench::RunMeasurement(withCount, on);
    failures += figures.empty();
    return figures.empty() ? 0.0 : figures[0];
  };
  if (history) {
    for (int n : counts) {
      std::vector<std::string> withCount = args;
      withCount.push_back(std::to_string(n));
      const std::vector<std::string> names = {std::to_string(n) + " claims built"};
      failures += !bench::CompareWithHistory(withCount, "", names);
      if (!server.empty()) failures += !bench::CompareWithHistory(withCount, server, names);
    }
    return failures == 0 ? 0 : 1;
  }
  for (int n : counts) {
    const double files = run(n, "");
    if (server.empty()) continue;
    std::printf("on the database server:\n");
    const double onServer = run(n, server);
    if (files > 0 && onServer > 0) {
      std::printf("%d claims: %.1f claims/s in the files, %.1f on the server: the server at %.2f of the files' rate\n",
                  n, files, onServer, onServer / files);
    }
  }
  return failures == 0 ? 0 : 1;
}
