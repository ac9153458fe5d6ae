/*
 * Runs print jobs, either from a callback that paints each page or from a rich text document, and
 * carries settings to and from a printer. The document functions build on each other: one sets up
 * a printer from settings, the next lays out a copy of the document for it, and PrintPages runs
 * the job and reports failures as PrintError. PrintSetup gets its settings from the message
 * service's dialog and keeps them for later jobs.
 */
#include "platform/ui/Printing.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <algorithm>
#include <memory>

#include "platform/ui/Messages.h"

namespace ui {

void ConfigurePrinter(QPrinter& printer, const PrintSettings& settings) {
  // An empty printer name would switch the printer to PDF; the default printer stays then.
  if (!settings.printerName.empty()) printer.setPrinterName(QString::fromStdString(settings.printerName));
  // Set after the printer name, so that the output file has the last word on the format.
  if (!settings.outputFile.empty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(settings.outputFile));
  }
  // Zero or negative copies count as one.
  printer.setCopyCount(std::max(1, settings.copies));
}

PrintSettings SettingsOf(const QPrinter& printer) {
  PrintSettings s;
  s.copies = std::max(1, printer.copyCount());
  s.printerName = printer.printerName().toStdString();
  s.outputFile = printer.outputFileName().toStdString();
  return s;
}

void PrintPages(QPrinter& printer, const std::string& jobTitle, int pages,
                const std::function<void(QPainter& painter, int page)>& paintPage) {
  // QPrinter falls back to PDF output when the system has no printer, so PDF without a file name
  // is taken as that case.
  if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
    throw PrintError("No printer is available.");
  printer.setDocName(QString::fromStdString(jobTitle));

  QPainter painter;
  if (!painter.begin(&printer)) {
    if (!printer.outputFileName().isEmpty())
      throw PrintError("The print file " + printer.outputFileName().toStdString() + " could not be written.");
    throw PrintError("The printer " + printer.printerName().toStdString() + " could not be started.");
  }

  // A printer that makes copies itself gets the pages once. Otherwise 3 pages in 2 copies are
  // painted as 0, 1, 2, 0, 1, 2.
  const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
  for (int copy = 0; copy < copies; ++copy) {
    for (int p = 0; p < pages; ++p) {
      // begin() has already opened the first sheet, so a new one is asked for before each page but
      // the very first; asking after each page would leave a blank sheet at the end.
      if ((copy > 0 || p > 0) && !printer.newPage()) {
        painter.end();
        throw PrintError("The printer stopped while printing " + jobTitle + ".");
      }
      // Without save and restore, the shift and clip set for one page would carry over to the
      // next.
      painter.save();
      paintPage(painter, p);
      painter.restore();
    }
  }
  if (!painter.end() || printer.printerState() == QPrinter::Error)
    throw PrintError("Printing " + jobTitle + " did not complete.");
}

void PrintDocument(const QTextDocument& document, QPrinter& printer, const std::string& jobTitle, double margin) {
  // Laid out for the printer's page on a copy, so that the window's own layout and fonts are not
  // disturbed and point sizes come out at their printed size. The margin lies beyond the
  // printer's own unprintable edge; the document measures it at 96 dots per inch.
  std::unique_ptr<QTextDocument> doc(document.clone());
  doc->setDefaultFont(document.defaultFont());
  // The layout must know the printer before pages are counted, since its resolution decides where
  // lines and pages break.
  doc->documentLayout()->setPaintDevice(&printer);
  doc->setDocumentMargin(margin);
  const QRectF page(0, 0, printer.width(), printer.height());
  doc->setPageSize(page.size());
  PrintPages(printer, jobTitle, std::max(1, doc->pageCount()), [&](QPainter& painter, int p) {
    // The document is one tall strip of pages. With a page height of 1000, page 2 is moved up by
    // 2000 and clipped to 2000 through 3000, so that nothing of its neighbours shows.
    painter.translate(0, -p * page.height());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, p * page.height(), page.width(), page.height());
    painter.setClipRect(context.clip);
    doc->documentLayout()->draw(&painter, context);
  });
}

void PrintDocument(const QTextDocument& document, const PrintSettings& settings,
                   const std::string& jobTitle) {
  QPrinter printer(QPrinter::HighResolution);
  ConfigurePrinter(printer, settings);
  PrintDocument(document, printer, jobTitle);
}

bool PrintSetup::Execute() {
  // The dialog works on a copy, so Settings changes only after a confirmed choice.
  PrintSettings chosen = Settings;
  if (!PrintDialog(chosen)) return false;
  Settings = chosen;
  return true;
}

}  // namespace ui
