// bench_inbox_window: how long the report inbox takes over a large catalogue to open, refresh,
// filter by each of its views and group by day, and its peak memory.
//
//   bench_inbox_window [ROWS]        (default: 100000 rows)
//
// A fresh receiver data folder gets a catalogue of ROWS rows (kinds and types spread over the
// views' criteria, dates over four years); the inbox window opens it as its opening does (the
// catalogue opened, the response view, the newest row focused and shown), then each command is
// timed once: Refresh, every filter of the View menu and the grid popup, grouping by day off and
// on again. Everything lives in a temporary folder that is removed at the end.
#include <QApplication>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "BenchCatalogue.h"
#include "inbox/ReportCatalogue.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/db/Connection.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "shell/PracticeContext.h"

namespace {

namespace fs = std::filesystem;

const char* const kKinds[] = {"RSP", "837", "997", "999", "TA1", "IBR", "EBR", "DPR", "277CA", "PDF"};

catalogue::Row RowOf(int i) {
  catalogue::Row row;
  row.kind = kKinds[i % 10];
  row.fileName = "R" + std::to_string(i) + "." + row.kind;
  row.type = catalogue::TypeOf(row.kind);
  row.date = db::Date(2022, 1, 1).AddDays(i % 1460);
  row.printed = i % 2 == 0;
  row.processed = i % 3 == 0;
  row.fileGroup = i % 7 ? "" : "GROUP " + std::to_string(i % 11);
  return row;
}

void Time(const char* what, const std::function<void()>& step, TfrmPostTransmit& inbox) {
  const auto start = std::chrono::steady_clock::now();
  step();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-34s %9.1f ms   %7d rows shown\n", what, ms, inbox.cxGrid1DBTableView1->RowCount());
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;

  const fs::path top = fs::temp_directory_path() / ("bench_inbox_window." + std::to_string(::getpid()));
  gReportDir = (top / "reports").string() + "/";
  gWorkDir = (top / "work").string() + "/";
  fs::create_directories(gReportDir + "Archive");
  fs::create_directories(gWorkDir);
  gPartner = "CLAIMMD";
  gSubmitterID = "SUB001";
  {
    db::Connection connection(gReportDir);
    bench::FillCatalogue(connection, rows, RowOf);
  }
  std::printf("catalogue of %d rows\n", rows);

  {
    ui::ScriptedAnswerer answers;
    TfrmPostTransmit inbox;
    frmPostTransmit = &inbox;
    inbox.connPostTransmit.SetConnectPath(gReportDir);

    Time("open on the response view", [&] {
      inbox.AllReports1->trigger();
      inbox.chkDisplayReport->setChecked(false);
      inbox.tblReports.Open();
      inbox.cxGrid1DBTableView1->Reload();
      inbox.cxGrid1DBTableView1->FocusLast();
      inbox.chkDisplayReport->setChecked(true);
    }, inbox);
    Time("Refresh", [&] { inbox.Refresh1->trigger(); }, inbox);
    Time("All Files", [&] { inbox.AllFiles1->trigger(); }, inbox);
    Time("Reponse Reports", [&] { inbox.AllReports1->trigger(); }, inbox);
    Time("Show Only 837 Claim Files", [&] { inbox.ShowOnly837ClaimFiles1->trigger(); }, inbox);
    Time("Show Only IBR EBR DPR Reports", [&] { inbox.ShowOnlyIBREBRDPRReports1->trigger(); }, inbox);
    Time("Show Only Processable Files", [&] { inbox.ShowOnlyProcessableFiles1->trigger(); }, inbox);
    Time("Show All Files", [&] { inbox.ShowAllFiles1->trigger(); }, inbox);
    Time("grouping by day off", [&] { inbox.cxGrid1DBTableView1->SetGroupByDay(""); }, inbox);
    Time("grouping by day on", [&] { inbox.cxGrid1DBTableView1->SetGroupByDay("Date"); }, inbox);
    inbox.tblReports.Close();
    frmPostTransmit = nullptr;
  }

  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory %.1f MB\n", usage.ru_maxrss / 1024.0);
  std::error_code ec;
  fs::remove_all(top, ec);
  return 0;
}
