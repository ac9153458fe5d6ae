#pragma once
// A banded report: a title, page header and footer, and body bands (group headers, details,
// group footers) followed by a summary, each band an HTML fragment. Rendering lays the bands
// out on the pages of a printer: bands are never split across pages, a group header stays on
// the page of the band after it, and every page ends with its page footer at the bottom. The
// laid-out pages (Pages) make each page into a document of its own when it is painted, so that
// a report of thousands of pages is shown and printed a page at a time; Render joins them into
// one QTextDocument with explicit page breaks.
#include <QPageLayout>
#include <QPageSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/os/Clock.h"
#include "platform/ui/Printing.h"

class QPainter;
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

// Told while a report is laid out: the pieces laid out so far, of all to lay out.
using Progress = std::function<void(std::size_t done, std::size_t total)>;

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
  void Add(BandKind kind, const std::string& html);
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
  friend class Pages;

  // The body bands, kept compact (a long report has hundreds of thousands of them, of a few
  // kinds): the markup between two texts of a band is kept once for the report and named by its
  // number, and the bands are one string of their texts and those numbers.
  struct Band {
    BandKind kind;
    std::size_t offset, length;  // in packed_
  };
  std::string BandHtml(std::size_t band) const;

  std::string title_;
  PageSetup setup_;
  std::string title_band_;
  PageBand page_header_;
  PageBand page_footer_;
  std::vector<Band> bands_;
  std::string packed_;
  std::vector<std::string> markup_;
  std::unordered_map<std::string, std::uint32_t> markupNumbers_;
  std::string summary_;
  std::vector<Report> following_;
};

// A report laid out in the pages of a printer (set up with ApplyPageSetup): which bands stand on
// each page. A page becomes a document of its own only when it is asked for or painted, laid
// out on the printer's page with the report's margin, its footer at the bottom. The report and
// the printer must outlive it; progress is told while the bands are measured.
class Pages {
 public:
  Pages(const Report& report, QPrinter& printer, const Progress& progress = {});
  ~Pages();
  Pages(const Pages&) = delete;
  Pages& operator=(const Pages&) = delete;

  int Count() const { return static_cast<int>(pages_.size()); }
  QPrinter& Printer() const { return printer_; }
  const Report& Source() const { return report_; }

  // The document of page (from 0), laid out on one page of the printer.
  std::unique_ptr<QTextDocument> Page(int page) const;
  // Draws page on the painter, which is active on a device of the printer's page size.
  void Paint(int page, QPainter& painter) const;

  // Paints the pages one after the other from the first, each laid out ahead of its turn on
  // other threads while the pages before it are painted.
  class InTurn {
   public:
    explicit InTurn(const Pages& pages);
    ~InTurn();
    InTurn(const InTurn&) = delete;
    InTurn& operator=(const InTurn&) = delete;
    // Draws page as Pages::Paint draws it: the one after the page painted last, or the first
    // again; another page is laid out in its turn.
    void Paint(int page, QPainter& painter);

   private:
    struct Ahead;
    void Start();  // from the first page
    const Pages& pages_;
    std::unique_ptr<Ahead> ahead_;
    int next_ = 0;
  };
  // Every page in one document, each after a page break (what Report::Render returns).
  Rendered Whole() const;

 private:
  // A report of the print job (this one or one appended to it) and its bands in print order.
  struct Part {
    const Report* report;
    std::vector<std::int64_t> flow;  // kTitle, the numbers of the body bands, kSummary
    std::vector<double> heights;
    std::vector<bool> keepWithNext;
    int pageCount = 0;
  };
  struct PageSpan {
    int part;
    int number;              // in its part, from 1
    std::size_t first, end;  // its bands in its part's flow
    double used, room;
  };

  static constexpr std::int64_t kTitle = -1, kSummary = -2;
  // A band of the part's flow as it is laid out.
  std::string FlowHtml(const Part& part, std::size_t i) const;
  std::string PageHtml(std::size_t page, bool fill, double slack) const;
  std::unique_ptr<QTextDocument> Page(int page, QPrinter& device) const;
  void Draw(const QTextDocument& doc, QPainter& painter) const;

  const Report& report_;
  QPrinter& printer_;
  std::vector<Part> parts_;
  std::vector<PageSpan> pages_;
  double dotsPerUnit_ = 1, line_ = 0;
  // Pages are made on several threads: the report's page bands are asked one at a time.
  mutable std::mutex pageBands_;
};

// Text made safe for a band: HTML-escaped, line breaks kept ("\r\n", "\r" and "\n").
std::string Text(const std::string& text);

}  // namespace report
