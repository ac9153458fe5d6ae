// bench_review: how fast the review of a large EOB decides its claims, lines and adjustments,
// and how fast posting then writes them into the ledger, or recording writes the primary payer's
// adjudication into the practice's remittance tables.
//
//   bench_review [--server CONNINFO] [--history] [CLAIMS] [post|record|undo]
//                                         one review of an EOB of CLAIMS claims (1000 when not
//                                         given); with post, the reviewed EOB is also posted;
//                                         with record, its adjudication is recorded; with undo,
//                                         it is posted and its posting undone. With --history,
//                                         the same run on the practice as it is and then on the
//                                         practice with a real practice's unrelated history
//                                         (BenchHistory.h), each in a process of its own: how
//                                         much longer each step took with it, and both runs'
//                                         peak memory (with --server, on the server too). With
//                                         --server, the same run once in the files and once with
//                                         the practice's tables on that PostgreSQL server (a
//                                         database of the bench's own on it), each in a process
//                                         of its own, and the server's rates against the files'
//
// Generates, in a temporary folder, the practice of bench_eob_reader's EOB: for each claim of
// the EOB a patient (its chart the claim's patient control number), a case and a claim of the
// EOB's carrier, and the three charges its lines name by REF*6R, on their dates of service.
// Reads the EOB into its working folder (not timed), maps CO-45 to the write-off code, then
// times Tfrm835Autopost::ReviewData alone and prints the claims, lines, seconds and claims per
// second. Fails when the review fails or leaves a claim or line that cannot be posted. With post,
// then times Tfrm835Autopost::Post835 and prints its seconds and claims per second; fails when the
// run is not clean or a line's payment or a CO adjustment is not in the ledger. With record, then
// times Tfrm835Autopost::Record835 and prints its seconds and claims per second; fails when a
// claim has no MWERC row or a line's charge no allowed amount or no MWERT row of each group. With
// undo, then times the undo of the posting ("Remove Posted Payments and Adjustments" without its
// questions) and prints its seconds and claims per second; fails when a posted transaction or a
// posting mark is left.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchHistory.h"
#include "BenchServer.h"
#include "EobReaderPractice.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "remittance/EraAutopostWindow.h"

namespace {

int64_t CountWhere(db::Connection& conn, const std::string& sql) {
  db::Query q(&conn);
  q.SQL.Add(sql);
  q.Open();
  return q.Fields(0).AsInteger();
}

// The patients, cases, claims and charges of the generated EOB's claims.
void AddPractice(int claims) {
  db::Connection practice(gDataPath);
  db::Connection::Transaction t(practice);
  for (int c = 1; c <= claims; ++c) {
    const std::string chart = "PC" + bench::Pad(c, 6);
    medisoft::InsertRow(practice, "MWPAT", {{"Chart Number", db::Value(chart)}, {"Last Name", db::Value("DOE")}});
    medisoft::InsertRow(practice, "MWCAS", {{"Case Number", db::Value(c)},
                                            {"Chart Number", db::Value(chart)},
                                            {"Insurance Carrier #1", db::Value(bench::EobReaderPractice::kCarrier)}});
    medisoft::InsertRow(practice, "MWCLA", {{"Claim Number", db::Value(c)},
                                            {"Chart Number", db::Value(chart)},
                                            {"Case Number", db::Value(c)},
                                            {"Insurance Carrier 1", db::Value(bench::EobReaderPractice::kCarrier)}});
    for (int l = 1; l <= bench::kLinesPerClaim; ++l) {
      medisoft::InsertRow(practice, "MWTRN", {{"Entry Number", db::Value(c * bench::kLinesPerClaim + l)},
                                              {"Chart Number", db::Value(chart)},
                                              {"Case Number", db::Value(c)},
                                              {"Claim Number", db::Value(c)},
                                              {"Date From", db::Value(db::Date(2024, 2, 9 + l))},
                                              {"Procedure Code", db::Value("99213")},
                                              {"Transaction Type", db::Value("A")},
                                              {"Amount", db::Value(db::Currency::FromUnits(120))}});
    }
  }
  t.Commit();
  bench::AddHistoryIfAsked(practice);
}

// The procedure codes posting writes with.
void AddPostingCodes() {
  db::Connection practice(gDataPath);
  for (const auto& [code, type] : {std::pair{"INSPAY", "I"}, std::pair{"INSWO", "T"}, std::pair{"DEDUCT", "P"}})
    medisoft::InsertRow(practice, "MWPRO", {{"Code 1", db::Value(code)}, {"Type", db::Value(type)}});
}

// Posts the reviewed EOB; false when the run or its result is not what a clean EOB gives.
bool MeasurePosting(int claims, const std::string& folder, std::vector<double>& figures) {
  AddPostingCodes();
  frm835Autopost->OpenEob();
  const auto start = std::chrono::steady_clock::now();
  frm835Autopost->Post835();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool clean = frm835Autopost->LastModalResult() == ui::ModalResult::Yes;
  for (const auto& problem : frm835Autopost->PostingProblems) std::fprintf(stderr, "bench_review: %s\n", problem.c_str());
  frm835Autopost->CloseEob();
  db::Connection working(folder);
  const int64_t unpaid = CountWhere(working, "Select Count(*) From ERA2110 Where Payment_EntryNumber < 1");
  const int64_t unadjusted =
      CountWhere(working, "Select Count(*) From CAS2110 Where GroupCode = 'CO' And Adjustment_EntryNumber < 1");
  if (!clean || unpaid != 0 || unadjusted != 0) {
    std::fprintf(stderr, "bench_review: posting left %lld lines unpaid and %lld adjustments unposted\n",
                 static_cast<long long>(unpaid), static_cast<long long>(unadjusted));
    return false;
  }
  std::printf("%d claims: posting %.3f s, %.0f claims/s\n", claims, seconds, claims / seconds);
  figures.push_back(claims / seconds);
  return true;
}

// Records the reviewed EOB's adjudication; false when a claim, charge or group is missing.
bool MeasureRecording(int claims, std::vector<double>& figures) {
  frm835Autopost->OpenEob();
  const auto start = std::chrono::steady_clock::now();
  frm835Autopost->Record835();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  frm835Autopost->CloseEob();
  db::Connection practice(gDataPath);
  const int64_t recorded = CountWhere(practice, "Select Count(*) From MWERC Where [Chart Number] Like 'PC%'");
  const int64_t allowed = CountWhere(practice, "Select Count(*) From MWTRN Where [Allowed Amount] = 100");
  const int64_t groups = CountWhere(practice, "Select Count(*) From MWERT Where [Chart Number] Like 'PC%'");
  const int64_t lines = static_cast<int64_t>(claims) * bench::kLinesPerClaim;
  if (recorded != claims || allowed != lines || groups != 2 * lines) {
    std::fprintf(stderr, "bench_review: recorded %lld claims, %lld allowed amounts, %lld line groups\n",
                 static_cast<long long>(recorded), static_cast<long long>(allowed), static_cast<long long>(groups));
    return false;
  }
  std::printf("%d claims: recording %.3f s, %.0f claims/s\n", claims, seconds, claims / seconds);
  figures.push_back(claims / seconds);
  return true;
}

// Undoes the posting of the EOB; false when a posted transaction or a posting mark is left.
bool MeasureUndo(int claims, const std::string& folder, std::vector<double>& figures) {
  frm835Autopost->OpenEob();
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::string> notDone = frm835Autopost->RemovePostedAmounts();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  frm835Autopost->CloseEob();
  for (const auto& line : notDone) std::fprintf(stderr, "bench_review: not undone: %s\n", line.c_str());
  db::Connection practice(gDataPath);
  const int64_t left = CountWhere(practice, "Select Count(*) From MWTRN Where [Deposit ID] > 0");
  db::Connection working(folder);
  const int64_t marked = CountWhere(working, "Select Count(*) From ERA2110 Where Payment_EntryNumber > 0");
  if (!notDone.empty() || left != 0 || marked != 0) {
    std::fprintf(stderr, "bench_review: the undo left %lld posted transactions and %lld marked lines\n",
                 static_cast<long long>(left), static_cast<long long>(marked));
    return false;
  }
  std::printf("%d claims: undo %.3f s, %.0f claims/s\n", claims, seconds, claims / seconds);
  figures.push_back(claims / seconds);
  return true;
}

int Measure(int claims, const std::string& mode) {
  try {
    ui::ScriptedAnswerer messages;
    bench::EobReaderPractice practice("bench-review");
    frm835Autopost = new Tfrm835Autopost;
    AddPractice(claims);
    const std::string fileName = "BENCH.835";
    bench::WriteRemittance(Tfrm835View::EraFolder() + fileName, claims);
    if (!frm835View->PrepareEob(1, fileName, "000000001", "0001", practice.kCarrier)) return 1;
    const std::string folder = frm835View->EobWorkingFolder(1);
    {
      db::Connection working(folder);
      working.Execute("Update ADJCODES Set InsuranceCode = 'ACME1';"
                      "Update ADJCODES Set Apply = True, AdjustmentCode = 'INSWO' Where GroupCode = 'CO'");
    }
    frm835Autopost->connAutopostDir.SetConnectPath(folder);
    frm835Autopost->conn835APMedisoft.SetConnectPath(gDataPath);
    frm835Autopost->OpenEob();

    const auto start = std::chrono::steady_clock::now();
    frm835Autopost->ReviewData();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    frm835Autopost->CloseEob();
    for (const auto& text : messages.Texts()) std::fprintf(stderr, "bench_review: message shown: %s\n", text.c_str());
    db::Connection working(folder);
    const int64_t refusedClaims = CountWhere(working, "Select Count(*) From ERA2100 Where Status <> 'Can be posted'");
    const int64_t refusedLines = CountWhere(working, "Select Count(*) From ERA2110 Where Status <> 'Can be posted'");
    if (refusedClaims != 0 || refusedLines != 0) {
      std::fprintf(stderr, "bench_review: %lld claims and %lld lines cannot be posted\n",
                   static_cast<long long>(refusedClaims), static_cast<long long>(refusedLines));
      return 1;
    }
    std::printf("%d claims, %d lines: review %.3f s, %.0f claims/s\n", claims, claims * bench::kLinesPerClaim, seconds,
                claims / seconds);
    std::vector<double> figures = {claims / seconds};
    const bool posted = mode == "post"     ? MeasurePosting(claims, folder, figures)
                        : mode == "record" ? MeasureRecording(claims, figures)
                        : mode == "undo"   ? MeasurePosting(claims, folder, figures) && MeasureUndo(claims, folder, figures)
                                           : true;
    if (posted) bench::WriteFigures(figures);
    delete frm835Autopost;
    frm835Autopost = nullptr;
    return posted ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_review: %s\n", e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::string server;
  bool history = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--server" && i + 1 < argc) {
      server = argv[++i];
    } else if (std::string(argv[i]) == "--history") {
      history = true;
    } else {
      args.emplace_back(argv[i]);
    }
  }
  const std::string mode = args.size() == 2 ? args[1] : "";
  if (args.size() > 2 || (!args.empty() && std::atoi(args[0].c_str()) <= 0) ||
      (args.size() == 2 && mode != "post" && mode != "record" && mode != "undo") ||
      (argc > 1 && std::string(argv[argc - 1]) == "--server")) {
    std::fprintf(stderr, "Usage: bench_review [--server CONNINFO] [--history] [CLAIMS] [post|record|undo]\n");
    return 2;
  }
  const int claims = args.empty() ? 1000 : std::atoi(args[0].c_str());
  if (history) {
    if (args.empty()) args.push_back(std::to_string(claims));
    const std::vector<std::string> names = {"review", mode == "record" ? "recording" : "posting", "undo"};
    bool ok = bench::CompareWithHistory(args, "", names);
    if (!server.empty()) ok = bench::CompareWithHistory(args, server, names) && ok;
    return ok ? 0 : 1;
  }
  if (!server.empty()) {
    if (args.empty()) args.push_back(std::to_string(claims));
    const std::vector<double> files = bench::RunMeasurement(args, "");
    std::printf("on the database server:\n");
    const std::vector<double> onServer = bench::RunMeasurement(args, server);
    if (files.empty() || files.size() != onServer.size()) return 1;
    const char* names[] = {"review", mode == "record" ? "recording" : "posting"};
    for (size_t i = 0; i < files.size() && i < 2; ++i) {
      std::printf("%d claims, %s: %.1f claims/s in the files, %.1f on the server: the server at %.2f of the files' rate\n",
                  claims, names[i], files[i], onServer[i], onServer[i] / files[i]);
    }
    return 0;
  }
  // The windows need an application; no display is used, and Qt's warnings are not the figures.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  return Measure(claims, mode);
}
