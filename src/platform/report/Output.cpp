#include "platform/report/Output.h"

#include <QPainter>
#include <QPrinter>
#include <filesystem>

namespace report {

namespace {

// Prints the pages on the printer they are laid out on, as one job titled with the report's title.
void PrintLaidOut(const Pages& pages, QPrinter& printer) {
  Pages::InTurn inTurn(pages);
  ui::PrintPages(printer, pages.Source().Title(), pages.Count(),
                 [&](QPainter& painter, int page) { inTurn.Paint(page, painter); });
}

}  // namespace

void Print(const Report& report, const ui::PrintSettings& settings) {
  QPrinter printer(QPrinter::HighResolution);
  ui::ConfigurePrinter(printer, settings);
  report.ApplyPageSetup(printer);
  const Pages pages(report, printer);
  PrintLaidOut(pages, printer);
}

void SavePdf(const Report& report, const std::string& path) {
  if (path.empty()) throw ui::PrintError("No file name was given for the PDF copy.");
  Print(report, ui::PrintSettings{1, "", path});
}

void SavePdf(const Pages& pages, const std::string& path) {
  if (path.empty()) throw ui::PrintError("No file name was given for the PDF copy.");
  QPrinter printer(QPrinter::HighResolution);
  ui::ConfigurePrinter(printer, ui::PrintSettings{1, "", path});
  pages.Source().ApplyPageSetup(printer);
  const QPrinter& laidOutOn = pages.Printer();
  // Pages laid out on a printer of the same page and resolution stand as they are; others are
  // laid out anew.
  if (printer.resolution() == laidOutOn.resolution() && printer.width() == laidOutOn.width() &&
      printer.height() == laidOutOn.height()) {
    PrintLaidOut(pages, printer);
  } else {
    PrintLaidOut(Pages(pages.Source(), printer), printer);
  }
}

std::string PdfPath(const std::string& chosen) {
  if (chosen.empty() || std::filesystem::path(chosen).has_extension()) return chosen;
  return chosen + ".pdf";
}

}  // namespace report
