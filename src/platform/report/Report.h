#pragma once
// A banded report: a title, page header and footer, and body bands (group headers, details,
// group footers) followed by a summary, each band an HTML fragment. Rendering lays the bands
// out on the pages of a printer: bands are never split across pages, a group header stays on
// the page of the band after it, and every page ends with its page footer at the bottom. The
// result is one QTextDocument with explicit page breaks, which ui::PrintDocument prints page
// for page with the report's margin and the preview shows the same way.
#include <QPageLayout>
#include <QPageSize>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/Clock.h"
#include "platform/ui/Printing.h"

class QPrinter;
class QTextDocument;

namespace report {

// Paper, orientation, the margin round the text of every page (in 1/96 inch, beyond the
// printer's unprintable edge) and the report's font (a face missing on the system falls back
// to a face of the same kind: fixed pitch for "Courier New").
struct PageSetup {
  QPageSize::PageSizeId paper = QPageSize::Letter;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  double margin = ui::kPrintMargin;
  std::string fontFamily = "Courier New";
  double fontPoints = 9;
  bool fixedPitch = true;
};

enum class BandKind { GroupHeader, Detail, GroupFooter };

// What a page header or footer is made with.
struct PageInfo {
  int page = 1;       // counted from 1
  int pageCount = 1;  // pages of the whole report
  os::LocalTime printedOn;
};
using PageBand = std::function<std::string(const PageInfo&)>;

// A rendered report: the document, laid out on the printer it was rendered for, and its number
// of pages there. The printer Render() sets up itself lives as long as the document.
struct Rendered {
  std::unique_ptr<QPrinter> printer;
  std::unique_ptr<QTextDocument> document;
  int pages = 0;

  Rendered();
  Rendered(std::unique_ptr<QTextDocument> doc, int pageCount);
  Rendered(Rendered&&) noexcept;
  Rendered& operator=(Rendered&&) noexcept;
  ~Rendered();
};

class Report {
 public:
  // title: the print job's title and the proposed name of a saved copy.
  explicit Report(std::string title = "", PageSetup setup = {});

  const std::string& Title() const { return title_; }
  const PageSetup& Setup() const { return setup_; }
  // When the report counts as printed (shown in page bands); the time of construction.
  os::LocalTime PrintedOn;

  // The title band, printed once at the top of the first page.
  void SetTitle(std::string html) { title_band_ = std::move(html); }
  // Page bands, made anew for each page; the footer stands at the bottom of every page, the
  // last one included.
  void SetPageHeader(PageBand band) { page_header_ = std::move(band); }
  void SetPageFooter(PageBand band) { page_footer_ = std::move(band); }
  // Body bands in the order they print.
  void Add(BandKind kind, std::string html) { bands_.push_back({kind, std::move(html)}); }
  // The summary band, printed after the last body band.
  void SetSummary(std::string html) { summary_ = std::move(html); }

  std::size_t BandCount() const { return bands_.size(); }

  // A composite report: the report printed after this one (and after any appended before it) in
  // the same print job. Each part starts on a new page with its own title, page bands, body and
  // summary, and counts its own pages; all parts are laid out with this report's page setup.
  void Append(Report next) { following_.push_back(std::move(next)); }
  std::size_t PartCount() const { return 1 + following_.size(); }

  // Sets the printer's paper and orientation to the report's, with no margins of its own beyond
  // what the printer cannot print (the document keeps the page margin).
  void ApplyPageSetup(QPrinter& printer) const;
  // Lays the report out on the pages of the printer (set up with ApplyPageSetup), which must
  // outlive the document.
  Rendered Render(QPrinter& printer) const;
  // Laid out on the report's paper as a PDF printer lays it out (what the preview shows).
  Rendered Render() const;

 private:
  struct Band {
    BandKind kind;
    std::string html;
  };

  std::string title_;
  PageSetup setup_;
  std::string title_band_;
  PageBand page_header_;
  PageBand page_footer_;
  std::vector<Band> bands_;
  std::string summary_;
  std::vector<Report> following_;
};

// Text made safe for a band: HTML-escaped, line breaks kept ("\r\n", "\r" and "\n").
std::string Text(const std::string& text);

}  // namespace report
