#pragma once
// Printing of rich text: the printer choice kept between print jobs, and the function
// that prints a text document on it as one job.
#include <functional>
#include <stdexcept>
#include <string>

class QPainter;
class QPrinter;
class QTextDocument;

namespace ui {

// What the print dialog chooses. An output file makes the printer a PDF printer that
// writes that file; otherwise the named printer (the default printer when empty) prints.
struct PrintSettings {
  int copies = 1;
  std::string printerName;
  std::string outputFile;

  bool operator==(const PrintSettings&) const = default;
};

// A print job that could not be started or did not complete.
class PrintError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Points a printer at the printer, copies and output file of the settings.
void ConfigurePrinter(QPrinter& printer, const PrintSettings& settings);

// The settings a printer is set to (after the print dialog changed it).
PrintSettings SettingsOf(const QPrinter& printer);

// The margin round the text of a printed page, in 1/96 inch: 1.5 cm.
inline constexpr double kPrintMargin = 1.5 / 2.54 * 96;

// Prints pages as one job titled jobTitle: paintPage draws page p (from 0) on the painter, which
// stands at the top left of the printer's page; all pages once per copy when the printer cannot
// make copies itself. Throws PrintError when the job cannot be started (no printer, output file
// not writable) or the printer reports an error.
void PrintPages(QPrinter& printer, const std::string& jobTitle, int pages,
                const std::function<void(QPainter& painter, int page)>& paintPage);

// Prints the document as one job titled jobTitle, page after page, the whole document once
// per copy when the printer cannot make copies itself. Throws PrintError when the job
// cannot be started (no printer, output file not writable) or the printer reports an error.
void PrintDocument(const QTextDocument& document, QPrinter& printer, const std::string& jobTitle,
                   double margin = kPrintMargin);

// The same on a printer set up from the settings.
void PrintDocument(const QTextDocument& document, const PrintSettings& settings, const std::string& jobTitle);

// A print dialog component: it keeps the settings last confirmed, so that printing
// without the dialog uses the printer and copies chosen the last time.
struct PrintSetup {
  PrintSettings Settings;

  // Shows the print dialog (through the message service) with the kept settings;
  // true and the new settings kept when confirmed, false and nothing changed when cancelled.
  bool Execute();
};

}  // namespace ui
