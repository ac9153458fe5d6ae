#include "platform/report/Report.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontInfo>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QString>
#include <QTextDocument>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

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

// A tiny paragraph of the height of kPageBreak that starts a page of its own document in place
// of the break, so that a page stands where it stands in the whole report.
const char* const kPageTop = "<p style=\"margin:0; font-size:1px\">&nbsp;</p>";

// Whether every character the report's font draws has the same width.
bool FixedPitch(const PageSetup& setup, QPrinter& printer) {
  if (!setup.fixedPitch) return false;
  QFont font(ReportFont(setup), &printer);
  return QFontInfo(font).fixedPitch();
}

// What the height of a band laid out in a fixed-pitch font depends on: its markup as it stands,
// its text with every ASCII letter and digit replaced by one of its kind (all of the same width
// and breaking lines alike). Empty when the band names a font of its own, whose widths may vary.
std::string ShapeKey(const std::string& html) {
  if (html.find("font-family") != std::string::npos || html.find("<font") != std::string::npos ||
      html.find("<img") != std::string::npos)
    return {};
  std::string key = html;
  bool inTag = false, inEntity = false;
  for (char& c : key) {
    if (inTag) {
      inTag = c != '>';
    } else if (inEntity) {
      inEntity = c != ';';
    } else if (c == '<') {
      inTag = true;
    } else if (c == '&') {
      inEntity = true;
    } else if (c >= '0' && c <= '9') {
      c = '0';
    } else if (c >= 'a' && c <= 'z') {
      c = 'x';
    } else if (c >= 'A' && c <= 'Z') {
      c = 'X';
    }
  }
  return key;
}

// Copies of a printer to lay documents out on in other threads (a paint device serves one
// thread): PDF printers of the same page and resolution. None when the copies would not measure
// as the printer does.
std::vector<std::unique_ptr<QPrinter>> PrinterCopies(const QPrinter& printer, int count) {
  std::vector<std::unique_ptr<QPrinter>> copies;
  for (int i = 0; i < count; ++i) {
    auto copy = std::make_unique<QPrinter>(QPrinter::HighResolution);
    copy->setOutputFormat(QPrinter::PdfFormat);
    copy->setResolution(printer.resolution());
    copy->setPageLayout(printer.pageLayout());
    if (copy->width() != printer.width() || copy->height() != printer.height() ||
        copy->logicalDpiX() != printer.logicalDpiX() || copy->logicalDpiY() != printer.logicalDpiY())
      return {};
    copies.push_back(std::move(copy));
  }
  return copies;
}

// Threads that lay documents out besides the one that paints them; none where one core is all.
int LayoutThreads() { return std::clamp(QThread::idealThreadCount() - 1, 0, 6); }

// Makes results 0 to count - 1 ahead of their use on threads of their own, each laying out on a
// copy of the printer, never more than `ahead` results past the last one taken; Take hands them
// over in order. Without threads (or copies of the printer) Take makes each result itself.
template <class Result>
class MadeAhead {
 public:
  using Make = std::function<Result(QPrinter& printer, std::size_t index)>;

  MadeAhead(QPrinter& printer, std::size_t count, std::size_t ahead, Make make)
      : printer_(printer), count_(count), make_(std::move(make)) {
    if (count < 2) return;
    printers_ = PrinterCopies(printer, static_cast<int>(std::min<std::size_t>(LayoutThreads(), count)));
    if (printers_.empty()) return;
    slots_.resize(std::max<std::size_t>(ahead, printers_.size()));
    for (QPrinter* copy : Raw()) {
      threads_.emplace_back(QThread::create([this, copy] { Work(*copy); }));
      threads_.back()->start();
    }
  }

  ~MadeAhead() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (auto& thread : threads_) thread->wait();
  }

  MadeAhead(const MadeAhead&) = delete;
  MadeAhead& operator=(const MadeAhead&) = delete;

  // Result index, which must be the next one in order.
  Result Take(std::size_t index) {
    if (threads_.empty()) return make_(printer_, index);
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[index % slots_.size()];
    if (!slot.ready && next_ == index) {
      // No thread has begun it: rather than wait, this one makes it.
      ++next_;
      lock.unlock();
      Result result = make_(printer_, index);
      lock.lock();
      ++taken_;
      lock.unlock();
      changed_.notify_all();
      return result;
    }
    changed_.wait(lock, [&] { return slot.ready; });
    Result result = std::move(*slot.result);
    slot.result.reset();
    slot.ready = false;
    ++taken_;
    lock.unlock();
    changed_.notify_all();
    return result;
  }

 private:
  struct Slot {
    std::optional<Result> result;
    bool ready = false;
  };

  std::vector<QPrinter*> Raw() const {
    std::vector<QPrinter*> raw;
    for (const auto& p : printers_) raw.push_back(p.get());
    return raw;
  }

  void Work(QPrinter& printer) {
    for (;;) {
      std::size_t index;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || next_ >= count_ || next_ < taken_ + slots_.size(); });
        if (stop_ || next_ >= count_) return;
        index = next_++;
      }
      Result result = make_(printer, index);
      {
        std::lock_guard lock(mutex_);
        Slot& slot = slots_[index % slots_.size()];
        slot.result = std::move(result);
        slot.ready = true;
      }
      changed_.notify_all();
    }
  }

  QPrinter& printer_;
  const std::size_t count_;
  const Make make_;
  std::vector<std::unique_ptr<QPrinter>> printers_;
  std::vector<std::unique_ptr<QThread>> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  std::size_t next_ = 0, taken_ = 0;
  bool stop_ = false;
};

// The height of HTML laid out on the printer at a width, in printer dots.
double HeightOf(const PageSetup& setup, QPrinter& printer, const std::string& html, double margin, double width) {
  auto doc = NewDocument(setup, printer);
  doc->setDocumentMargin(margin);
  doc->setTextWidth(width);
  doc->setHtml(QString::fromStdString(html));
  return doc->documentLayout()->documentSize().height();
}

// Which bands are alike in height: a digest of their shape (two independent 64-bit hashes).
struct ShapeDigest {
  std::uint64_t a = 0, b = 0;
  bool operator==(const ShapeDigest&) const = default;
};
struct ShapeDigestHash {
  std::size_t operator()(const ShapeDigest& d) const { return static_cast<std::size_t>(d.a); }
};
ShapeDigest DigestOf(const std::string& key) {
  std::uint64_t fnv = 14695981039346656037ull;
  for (unsigned char c : key) fnv = (fnv ^ c) * 1099511628211ull;
  return {std::hash<std::string_view>()(key), fnv};
}

// Heights of HTML on the printer, in printer dots. Bands of a long report are many and alike:
// each shape is laid out once (of the same markup and text, or with a fixed-pitch font of the
// same markup and text lengths) and its height kept for the bands of the same shape; the bands
// of new shapes are laid out side by side on several threads.
class Measure {
 public:
  Measure(const PageSetup& setup, QPrinter& printer)
      : setup_(setup), printer_(printer), fixedPitch_(FixedPitch(setup, printer)) {
    // Pages are measured with the margin they are printed with, so that they break where the
    // printer breaks.
    margin_ = (HeightOf(setup, printer, "", setup.margin, printer.width()) -
               HeightOf(setup, printer, "", 0, printer.width())) /
              2;
    width_ = printer.width() - 2 * margin_;
    capacity_ = printer.height() - 2 * margin_;
    spacerBase_ = Of(Spacer(0));
    pageBreak_ = Of(kPageBreak);
    const std::string line = "<p>x</p>";
    dotsPerUnit_ = (Of(line + Spacer(100)) - Of(line) - spacerBase_) / 100;
    if (dotsPerUnit_ <= 0) dotsPerUnit_ = printer.logicalDpiY() / 96.0;
  }

  double Of(const std::string& html) {
    double* height = Find(html);
    if (std::isnan(*height)) *height = HeightOf(setup_, printer_, html, 0, width_);
    return *height;
  }

  // Where the height of html is kept: not a number when its shape is new. The place stays
  // valid as long as the measure.
  double* Find(const std::string& html) {
    std::string key = fixedPitch_ ? ShapeKey(html) : std::string();
    if (key.empty()) key = html;
    auto [it, added] = heights_.try_emplace(DigestOf(key), std::numeric_limits<double>::quiet_NaN());
    return &it->second;
  }

  // Lays out the shapes of heights, side by side (htmlOf gives a piece of HTML of each), and
  // keeps their heights there.
  void Complete(const std::vector<double*>& heights, const std::function<std::string(std::size_t)>& htmlOf,
                const Progress& progress) {
    MadeAhead<double> made(printer_, heights.size(), heights.size(), [&](QPrinter& printer, std::size_t i) {
      return HeightOf(setup_, printer, htmlOf(i), 0, width_);
    });
    for (std::size_t i = 0; i < heights.size(); ++i) {
      *heights[i] = made.Take(i);
      if (progress) progress(i + 1, heights.size());
    }
  }

  double Capacity() const { return capacity_; }
  double SpacerBase() const { return spacerBase_; }
  double PageBreak() const { return pageBreak_; }
  double DotsPerUnit() const { return dotsPerUnit_; }

 private:
  const PageSetup& setup_;
  QPrinter& printer_;
  const bool fixedPitch_;
  std::unordered_map<ShapeDigest, double, ShapeDigestHash> heights_;
  double margin_ = 0, width_ = 0, capacity_ = 0, spacerBase_ = 0, pageBreak_ = 0, dotsPerUnit_ = 1;
};

std::string Block(const std::string& html) { return "<div>" + html + "</div>"; }

// A document laid out on pages of the printer with the report's margin.
std::unique_ptr<QTextDocument> PageDocument(const PageSetup& setup, QPrinter& printer, const std::string& html) {
  auto doc = NewDocument(setup, printer);
  // Margin and page first: the text is laid out once, on its pages.
  doc->setDocumentMargin(setup.margin);
  doc->setPageSize(QSizeF(printer.width(), printer.height()));
  doc->setHtml(QString::fromStdString(html));
  return doc;
}

}  // namespace

Report::Report(std::string title, PageSetup setup)
    : PrintedOn(os::Now()), title_(std::move(title)), setup_(std::move(setup)) {}

namespace {
// In a packed band: a number of markup follows (three bytes), or the character after is text.
constexpr char kMarkup = '\x01';
constexpr char kLiteral = '\x02';
constexpr std::uint32_t kMostMarkup = 1u << 24;
}  // namespace

void Report::Add(BandKind kind, const std::string& html) {
  const std::size_t offset = packed_.size();
  for (std::size_t i = 0; i < html.size();) {
    if (html[i] == '<' && markup_.size() < kMostMarkup) {
      // The markup up to the next text: tags one after the other.
      std::size_t end = i;
      while (end < html.size() && html[end] == '<') {
        const std::size_t close = html.find('>', end);
        end = close == std::string::npos ? html.size() : close + 1;
      }
      auto [it, added] = markupNumbers_.try_emplace(html.substr(i, end - i), static_cast<std::uint32_t>(markup_.size()));
      if (added) markup_.push_back(it->first);
      packed_ += kMarkup;
      for (int shift : {16, 8, 0}) packed_ += static_cast<char>((it->second >> shift) & 0xff);
      i = end;
      continue;
    }
    if (html[i] == kMarkup || html[i] == kLiteral) packed_ += kLiteral;
    packed_ += html[i++];
  }
  bands_.push_back({kind, offset, packed_.size() - offset});
}

std::string Report::BandHtml(std::size_t band) const {
  const Band& b = bands_[band];
  std::string html;
  html.reserve(b.length * 4);
  for (std::size_t i = b.offset, end = b.offset + b.length; i < end; ++i) {
    if (packed_[i] == kMarkup) {
      std::uint32_t number = 0;
      for (int k = 1; k <= 3; ++k) number = (number << 8) | static_cast<unsigned char>(packed_[i + k]);
      html += markup_[number];
      i += 3;
    } else {
      if (packed_[i] == kLiteral) ++i;
      html += packed_[i];
    }
  }
  return html;
}

void Report::ApplyPageSetup(QPrinter& printer) const {
  printer.setPageSize(QPageSize(setup_.paper));
  printer.setPageOrientation(setup_.orientation);
  // A real printer refuses margins inside its unprintable edge: it keeps its least margins then.
  if (!printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point))
    printer.setPageMargins(printer.pageLayout().minimumMargins(), printer.pageLayout().units());
}

Pages::Pages(const Report& report, QPrinter& printer, const Progress& progress) : report_(report), printer_(printer) {
  Measure measure(report.setup_, printer);
  dotsPerUnit_ = measure.DotsPerUnit();
  line_ = measure.Of("<p>x</p>") / dotsPerUnit_;

  // Each part of the print job (this report and those appended to it) is laid out in pages of
  // its own; every page after the very first starts with a page break.
  std::vector<const Report*> reports{&report};
  for (const Report& next : report.following_) reports.push_back(&next);
  for (const Report* r : reports) {
    Part& part = parts_.emplace_back(Part{r, {}, {}, {}, 0});
    if (!r->title_band_.empty()) {
      part.flow.push_back(kTitle);
      part.keepWithNext.push_back(false);
    }
    for (std::size_t band = 0; band < r->bands_.size(); ++band) {
      part.flow.push_back(static_cast<std::int64_t>(band));
      part.keepWithNext.push_back(r->bands_[band].kind == BandKind::GroupHeader);
    }
    if (!r->summary_.empty()) {
      part.flow.push_back(kSummary);
      part.keepWithNext.push_back(false);
    }
  }

  // The heights of the bands: each shape not seen before is laid out once (several side by
  // side), then every band takes the height of its shape.
  std::vector<double*> heightOf, unmeasured;
  std::vector<std::pair<std::size_t, std::size_t>> unmeasuredBand;  // part, band of each shape
  for (std::size_t p = 0; p < parts_.size(); ++p) {
    for (std::size_t i = 0; i < parts_[p].flow.size(); ++i) {
      double* height = measure.Find(FlowHtml(parts_[p], i));
      heightOf.push_back(height);
      if (std::isnan(*height)) {
        *height = -1;  // listed
        unmeasured.push_back(height);
        unmeasuredBand.emplace_back(p, i);
      }
    }
  }
  measure.Complete(
      unmeasured, [&](std::size_t i) { return FlowHtml(parts_[unmeasuredBand[i].first], unmeasuredBand[i].second); },
      progress);
  std::size_t next = 0;
  for (Part& part : parts_)
    for (std::size_t i = 0; i < part.flow.size(); ++i) part.heights.push_back(*heightOf[next++]);

  int count = 0;
  for (std::size_t index = 0; index < parts_.size(); ++index) {
    Part& part = parts_[index];
    const Report* r = part.report;
    const PageInfo first{1, 1, r->PrintedOn};
    const double header = r->page_header_ ? measure.Of(Block(r->page_header_(first))) : 0;
    const double footer = r->page_footer_ ? measure.Of(Block(r->page_footer_(first))) : 0;
    auto room = [&](int page) {
      return measure.Capacity() - header - footer - measure.SpacerBase() - (page > 0 ? measure.PageBreak() : 0);
    };

    // Bands go on the current page while they fit; a group header only together with the band
    // after it. A band taller than a page gets a page of its own.
    const int partIndex = static_cast<int>(index);
    pages_.push_back({partIndex, 1, 0, 0, 0, room(count)});
    for (std::size_t i = 0; i < part.flow.size(); ++i) {
      double need = part.heights[i];
      if (part.keepWithNext[i] && i + 1 < part.flow.size()) need += part.heights[i + 1];
      PageSpan* page = &pages_.back();
      if (page->end > page->first && page->used + need > page->room) {
        const int number = page->number + 1;
        pages_.push_back({partIndex, number, i, i, 0, room(count + number - 1)});
        page = &pages_.back();
      }
      page->end = i + 1;
      page->used += part.heights[i];
    }
    part.pageCount = pages_.back().number;
    count += part.pageCount;
  }
}

Pages::~Pages() = default;

std::string Pages::FlowHtml(const Part& part, std::size_t i) const {
  const Report& r = *part.report;
  const std::int64_t item = part.flow[i];
  return Block(item == kTitle ? r.title_band_ : item == kSummary ? r.summary_ : r.BandHtml(static_cast<std::size_t>(item)));
}

std::string Pages::PageHtml(std::size_t index, bool fill, double slack) const {
  const PageSpan& page = pages_[index];
  const Part& part = parts_[page.part];
  const Report& r = *part.report;
  const PageInfo info{page.number, part.pageCount, r.PrintedOn};
  std::string header, footer;
  {
    std::lock_guard lock(pageBands_);
    if (r.page_header_) header = Block(r.page_header_(info));
    if (r.page_footer_) footer = Block(r.page_footer_(info));
  }
  std::string html = header;
  for (std::size_t i = page.first; i < page.end; ++i) html += FlowHtml(part, i);
  if (fill) html += Spacer((page.room - page.used) / dotsPerUnit_ - slack);
  return html + footer;
}

std::unique_ptr<QTextDocument> Pages::Page(int page) const { return Page(page, printer_); }

std::unique_ptr<QTextDocument> Pages::Page(int page, QPrinter& device) const {
  const std::string top = page > 0 ? kPageTop : "";
  // Measured heights add up to the laid-out page to within rounding; should the page still
  // overflow, the footer moves up by a line at a time, and at worst follows the page's text.
  for (double slack : {0.5, line_, 2 * line_}) {
    auto doc = PageDocument(report_.setup_, device, top + PageHtml(page, true, slack));
    if (doc->pageCount() == 1) return doc;
  }
  return PageDocument(report_.setup_, device, top + PageHtml(page, false, 0));
}

void Pages::Draw(const QTextDocument& doc, QPainter& painter) const {
  const QRectF area(0, 0, printer_.width(), printer_.height());
  painter.save();
  painter.setClipRect(area);
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = area;
  doc.documentLayout()->draw(&painter, context);
  painter.restore();
}

void Pages::Paint(int page, QPainter& painter) const { Draw(*Page(page), painter); }

// How many pages are laid out ahead of the one painted.
constexpr std::size_t kPagesAhead = 16;

// Each page is laid out and drawn on a picture by one of the threads (a document is drawn on the
// thread that laid it out: its fonts are that thread's); the painter replays the pictures.
struct Pages::InTurn::Ahead {
  MadeAhead<QPicture> made;
};

Pages::InTurn::InTurn(const Pages& pages) : pages_(pages) { Start(); }

Pages::InTurn::~InTurn() = default;

void Pages::InTurn::Start() {
  ahead_.reset();
  next_ = 0;
  const Pages& pages = pages_;
  ahead_.reset(new Ahead{{pages.printer_, pages.pages_.size(), kPagesAhead, [&pages](QPrinter& device, std::size_t page) {
                            QPicture picture;
                            QPainter painter(&picture);
                            pages.Draw(*pages.Page(static_cast<int>(page), device), painter);
                            painter.end();
                            return picture;
                          }}});
}

void Pages::InTurn::Paint(int page, QPainter& painter) {
  if (page == 0 && next_ != 0) Start();  // the pages once more (another copy)
  if (page != next_) {
    pages_.Paint(page, painter);
    return;
  }
  ++next_;
  const QPicture picture = ahead_->made.Take(static_cast<std::size_t>(page));
  // A picture replays its drawing scaled from its own resolution to the device's: it was drawn
  // in the device's dots already.
  painter.save();
  painter.scale(static_cast<double>(picture.logicalDpiX()) / painter.device()->logicalDpiX(),
                static_cast<double>(picture.logicalDpiY()) / painter.device()->logicalDpiY());
  painter.drawPicture(0, 0, picture);
  painter.restore();
}

Rendered Pages::Whole() const {
  auto assemble = [&](bool fill, double slack) {
    std::string html;
    for (std::size_t p = 0; p < pages_.size(); ++p) {
      if (p > 0) html += kPageBreak;
      html += PageHtml(p, fill, slack);
    }
    return PageDocument(report_.setup_, printer_, html);
  };
  // Measured heights add up to the laid-out page to within rounding; should a page still
  // overflow, the footers move up by a line at a time, and at worst follow their pages' text.
  for (double slack : {0.5, line_, 2 * line_}) {
    auto doc = assemble(true, slack);
    if (doc->pageCount() == Count()) return {std::move(doc), Count()};
  }
  auto doc = assemble(false, 0);
  const int pagesLaidOut = doc->pageCount();
  return {std::move(doc), pagesLaidOut};
}

Rendered Report::Render(QPrinter& printer) const { return Pages(*this, printer).Whole(); }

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
