// bench_layout_grid: how fast the layout grid shows a large report catalogue.
//
//   bench_layout_grid [ROWS]        (default: 100000 rows)
//
// Fills a report catalogue of ROWS rows (files of many kinds over about four years, several a
// day) in a temporary folder, then times, on a grid shown offscreen with the inbox's columns:
// opening the table and reading it into the grid, reading it again after a refresh of the table,
// the inbox's four filters, grouping by day, and sorting by another field. Each step includes
// painting the grid. Prints the seconds of each step and the peak memory of the process.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>

#include "BenchCatalogue.h"
#include "inbox/ReportCatalogue.h"
#include "platform/db/Connection.h"
#include "platform/db/Table.h"
#include "platform/ui/LayoutGrid.h"

namespace {

namespace fs = std::filesystem;

// Files of many kinds over about four years, several a day; one in seventeen of Type 8.
catalogue::Row Report(int i) {
  static const char* const kinds[] = {"837", "999", "997", "277CA", "IBR", "EBR", "DPR", "TA1", "RSP", "PDF", "835"};
  catalogue::Row row;
  row.kind = kinds[i % (sizeof kinds / sizeof *kinds)];
  row.fileName = "R" + std::to_string(1000000 + i) + "." + row.kind;
  row.type = i % 17 == 0 ? 8 : catalogue::TypeOf(row.kind);
  row.date = db::Date(2023, 1, 1).AddDays((i * 7919) % 1500);
  row.printed = i % 2 == 0;
  row.processed = i % 5 != 0;
  row.fileGroup = i % 4 ? "" : "GROUP" + std::to_string(i % 9);
  return row;
}

ui::GridFilter AnyOf(const std::string& field, std::initializer_list<const char*> values, const std::string& text) {
  ui::GridFilter f;
  for (const char* v : values) f.anyOf.push_back({field, ui::FilterOp::Equal, v});
  f.displayText = text;
  return f;
}

double Time(const char* what, ui::LayoutGrid& grid, const std::function<void()>& step) {
  const auto begin = std::chrono::steady_clock::now();
  step();
  QApplication::processEvents();  // paints the grid
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("%-44s %8.3f s  %7d rows\n", what, s, grid.RowCount());
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::string tmpl = (fs::temp_directory_path() / "bench-grid-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return 1;
  const fs::path root = tmpl;
  int status = 0;
  try {
    db::Connection conn(root.string() + "/");
    const auto fillBegin = std::chrono::steady_clock::now();
    bench::FillCatalogue(conn, rows, Report);
    std::printf("catalogue of %d rows filled in %.1f s (not part of the figures)\n", rows,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - fillBegin).count());

    db::Table table(&conn, "ediFiles");
    table.IndexName = "FILENAME";
    ui::LayoutGrid grid;
    grid.SetDesign({{"Date", "Date", 90}, {"Printed", "Printed", 50, true, true, true},
                    {"Processed", "Processed", 60, true, false, true}, {"FileName", "FileName", 200},
                    {"Type", "Type", 40}, {"EXT", "EXT", 50}, {"FileGroup", "FileGroup", 100, true, true, false}},
                   "Date", false, "");
    grid.SetTable(&table);
    grid.resize(1200, 800);
    grid.show();
    QApplication::processEvents();

    Time("open + Reload", grid, [&] {
      table.Open();
      grid.Reload();
    });
    Time("Refresh + Reload", grid, [&] {
      table.Refresh();
      grid.Reload();
    });
    Time("Reload alone", grid, [&] { grid.Reload(); });
    Time("response view (Type 10, 8, EXT TA1)", grid, [&] {
      ui::GridFilter f = AnyOf("Type", {"10", "8"}, "All Reports");
      f.anyOf.push_back({"EXT", ui::FilterOp::Equal, "TA1"});
      grid.SetFilter(f);
      grid.FocusLast();
    });
    Time("EXT = 837", grid, [&] {
      grid.SetFilter(AnyOf("EXT", {"837"}, "All 837"));
      grid.FocusLast();
    });
    Time("EXT in IBR EBR DPR", grid, [&] {
      grid.SetFilter(AnyOf("EXT", {"IBR", "EBR", "DPR"}, "All IBR EBR DPR"));
      grid.FocusLast();
    });
    Time("EXT in IBR EBR DPR 997 277CA 999", grid, [&] {
      grid.SetFilter(AnyOf("EXT", {"IBR", "EBR", "DPR", "997", "277CA", "999"}, "All Processable"));
      grid.FocusLast();
    });
    Time("no filter", grid, [&] { grid.ClearFilter(); });
    Time("grouping by day on", grid, [&] { grid.SetGroupByDay("Date"); });
    Time("sort by FileName descending (grouped)", grid, [&] { grid.SetSort("FileName", true); });
    Time("grouping off", grid, [&] { grid.SetGroupByDay(""); });
    Time("edit Printed of the focused row", grid, [&] {
      grid.FocusLast();
      grid.SetCellValue(grid.FocusedRow(), "Printed", "True");
    });
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory (ru_maxrss): %.1f MB\n", usage.ru_maxrss / 1024.0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    status = 1;
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return status;
}
