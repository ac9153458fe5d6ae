#include "platform/report/Report.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPrinter>
#include <QString>
#include <QTextDocument>
#include <algorithm>

namespace report {

namespace {

// Bands flow without paragraph gaps, and keep runs of blanks as they are written.
const char* const kStyleSheet = "p { margin: 0; } p, td, th, div { white-space: pre-wrap; }";

// A tiny paragraph that starts every page after the first.
const char* const kPageBreak = "<p style=\"margin:0; font-size:1px; page-break-before:always\">&nbsp;</p>";

// A tiny paragraph pushed down by its top margin (in 1/96 inch): it fills the page above the
// footer.
std::string Spacer(double height) {
  return "<p style=\"margin:0; margin-top:" + QString::number(std::max(0.0, height), 'f', 2).toStdString() +
         "px; font-size:1px\">&nbsp;</p>";
}

QFont ReportFont(const PageSetup& setup) {
  QFont font(QString::fromStdString(setup.fontFamily));
  font.setPointSizeF(setup.fontPoints);
  if (setup.fixedPitch) {
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
  }
  return font;
}

std::unique_ptr<QTextDocument> NewDocument(const PageSetup& setup, QPrinter& printer) {
  auto doc = std::make_unique<QTextDocument>();
  doc->setDefaultFont(ReportFont(setup));
  doc->setDefaultStyleSheet(kStyleSheet);
  doc->documentLayout()->setPaintDevice(&printer);
  return doc;
}

// Heights of HTML on the printer, in printer dots.
class Measure {
 public:
  Measure(const PageSetup& setup, QPrinter& printer) : setup_(setup), printer_(printer) {
    // Pages are measured with the margin they are printed with, so that they break where the
    // printer breaks.
    margin_ = (Height("", setup.margin, printer.width()) - Height("", 0, printer.width())) / 2;
    width_ = printer.width() - 2 * margin_;
    capacity_ = printer.height() - 2 * margin_;
    spacerBase_ = Of(Spacer(0));
    pageBreak_ = Of(kPageBreak);
    const std::string line = "<p>x</p>";
    dotsPerUnit_ = (Of(line + Spacer(100)) - Of(line) - spacerBase_) / 100;
    if (dotsPerUnit_ <= 0) dotsPerUnit_ = printer.logicalDpiY() / 96.0;
  }

  double Of(const std::string& html) const { return Height(html, 0, width_); }
  double Capacity() const { return capacity_; }
  double SpacerBase() const { return spacerBase_; }
  double PageBreak() const { return pageBreak_; }
  double DotsPerUnit() const { return dotsPerUnit_; }

 private:
  double Height(const std::string& html, double margin, double width) const {
    auto doc = NewDocument(setup_, printer_);
    doc->setDocumentMargin(margin);
    doc->setTextWidth(width);
    doc->setHtml(QString::fromStdString(html));
    return doc->documentLayout()->documentSize().height();
  }

  const PageSetup& setup_;
  QPrinter& printer_;
  double margin_ = 0, width_ = 0, capacity_ = 0, spacerBase_ = 0, pageBreak_ = 0, dotsPerUnit_ = 1;
};

struct FlowBand {
  std::string html;
  double height = 0;
  bool keepWithNext = false;
};

struct Page {
  std::vector<const FlowBand*> bands;
  double used = 0;
  double room = 0;  // what the page holds between its header and footer
};

std::string Block(const std::string& html) { return "<div>" + html + "</div>"; }

}  // namespace

Report::Report(std::string title, PageSetup setup)
    : PrintedOn(os::Now()), title_(std::move(title)), setup_(std::move(setup)) {}

void Report::ApplyPageSetup(QPrinter& printer) const {
  printer.setPageSize(QPageSize(setup_.paper));
  printer.setPageOrientation(setup_.orientation);
  // A real printer refuses margins inside its unprintable edge: it keeps its least margins then.
  if (!printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point))
    printer.setPageMargins(printer.pageLayout().minimumMargins(), printer.pageLayout().units());
}

Rendered Report::Render(QPrinter& printer) const {
  const Measure measure(setup_, printer);

  // Each part of the print job (this report and those appended to it) laid out in pages of its
  // own; every page after the very first starts with a page break.
  struct Part {
    const Report* report;
    std::vector<FlowBand> flow;
    std::vector<Page> pages;
  };
  std::vector<const Report*> reports{this};
  for (const Report& next : following_) reports.push_back(&next);
  std::vector<Part> parts;
  parts.reserve(reports.size());  // pages point into their part's bands
  int count = 0;
  for (const Report* r : reports) {
    Part& part = parts.emplace_back(Part{r, {}, {}});
    if (!r->title_band_.empty()) part.flow.push_back({Block(r->title_band_)});
    for (const Band& band : r->bands_) part.flow.push_back({Block(band.html), 0, band.kind == BandKind::GroupHeader});
    if (!r->summary_.empty()) part.flow.push_back({Block(r->summary_)});
    for (FlowBand& band : part.flow) band.height = measure.Of(band.html);

    const PageInfo first{1, 1, r->PrintedOn};
    const double header = r->page_header_ ? measure.Of(Block(r->page_header_(first))) : 0;
    const double footer = r->page_footer_ ? measure.Of(Block(r->page_footer_(first))) : 0;
    auto room = [&](int page) {
      return measure.Capacity() - header - footer - measure.SpacerBase() - (page > 0 ? measure.PageBreak() : 0);
    };

    // Bands go on the current page while they fit; a group header only together with the band
    // after it. A band taller than a page gets a page of its own.
    part.pages.push_back({{}, 0, room(count)});
    for (std::size_t i = 0; i < part.flow.size(); ++i) {
      double need = part.flow[i].height;
      if (part.flow[i].keepWithNext && i + 1 < part.flow.size()) need += part.flow[i + 1].height;
      Page* page = &part.pages.back();
      if (!page->bands.empty() && page->used + need > page->room) {
        part.pages.push_back({{}, 0, room(count + static_cast<int>(part.pages.size()))});
        page = &part.pages.back();
      }
      page->bands.push_back(&part.flow[i]);
      page->used += part.flow[i].height;
    }
    count += static_cast<int>(part.pages.size());
  }

  auto assemble = [&](bool fill, double slack) {
    std::string html;
    bool firstPage = true;
    for (const Part& part : parts) {
      const Report& r = *part.report;
      const int pageCount = static_cast<int>(part.pages.size());
      for (int p = 0; p < pageCount; ++p) {
        const PageInfo info{p + 1, pageCount, r.PrintedOn};
        if (!firstPage) html += kPageBreak;
        firstPage = false;
        if (r.page_header_) html += Block(r.page_header_(info));
        for (const FlowBand* band : part.pages[p].bands) html += band->html;
        if (fill) html += Spacer((part.pages[p].room - part.pages[p].used) / measure.DotsPerUnit() - slack);
        if (r.page_footer_) html += Block(r.page_footer_(info));
      }
    }
    auto doc = NewDocument(setup_, printer);
    doc->setHtml(QString::fromStdString(html));
    doc->setDocumentMargin(setup_.margin);
    doc->setPageSize(QSizeF(printer.width(), printer.height()));
    return doc;
  };

  // Measured heights add up to the laid-out page to within rounding; should a page still
  // overflow, the footers move up by a line at a time, and at worst follow their pages' text.
  const double line = measure.Of("<p>x</p>") / measure.DotsPerUnit();
  for (double slack : {0.5, line, 2 * line}) {
    auto doc = assemble(true, slack);
    if (doc->pageCount() == count) return {std::move(doc), count};
  }
  auto doc = assemble(false, 0);
  const int pagesLaidOut = doc->pageCount();
  return {std::move(doc), pagesLaidOut};
}

Rendered Report::Render() const {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  ApplyPageSetup(*printer);
  Rendered rendered = Render(*printer);
  rendered.printer = std::move(printer);
  return rendered;
}

Rendered::Rendered() = default;
Rendered::Rendered(std::unique_ptr<QTextDocument> doc, int pageCount) : document(std::move(doc)), pages(pageCount) {}
Rendered::Rendered(Rendered&&) noexcept = default;
Rendered& Rendered::operator=(Rendered&& other) noexcept {
  document.reset();  // before the printer it is laid out on
  printer = std::move(other.printer);
  document = std::move(other.document);
  pages = other.pages;
  return *this;
}
Rendered::~Rendered() { document.reset(); }

std::string Text(const std::string& text) {
  QString escaped = QString::fromStdString(text).toHtmlEscaped();
  escaped.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  escaped.replace(QChar('\r'), QChar('\n'));
  escaped.replace(QChar('\n'), QStringLiteral("<br/>"));
  return escaped.toStdString();
}

}  // namespace report
