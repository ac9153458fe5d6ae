#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/Report.h"

namespace {

std::string Numbered(const char* what, int n) {
  char text[32];
  std::snprintf(text, sizeof text, "%s %03d", what, n);
  return text;
}

// A report of `details` one-line detail bands with a title, a summary and a page footer that
// names its page.
report::Report Listing(int details) {
  report::Report r("Listing");
  r.SetTitle("<p>Listing title</p>");
  for (int i = 1; i <= details; ++i) r.Add(report::BandKind::Detail, "<p>" + Numbered("Detail", i) + "</p>");
  r.SetSummary("<p>Listing summary</p>");
  r.SetPageFooter([](const report::PageInfo& page) {
    return "<p>Footer " + std::to_string(page.page) + " of " + std::to_string(page.pageCount) + "</p>";
  });
  return r;
}

// Where a paragraph starting with text stands: its page (from 0) and its top within the page
// as a share of the page's height. Page -1 when there is no such paragraph.
struct Place {
  int page = -1;
  double top = 0;
};
Place Find(const QTextDocument& doc, const std::string& text) {
  const QString wanted = QString::fromStdString(text);
  const double height = doc.pageSize().height();
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    if (!b.text().startsWith(wanted)) continue;
    const double y = doc.documentLayout()->blockBoundingRect(b).top();
    const int page = static_cast<int>(y / height);
    return {page, (y - page * height) / height};
  }
  return {};
}

std::vector<std::string> Lines(const QTextDocument& doc) {
  std::vector<std::string> lines;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const std::string line = b.text().trimmed().toStdString();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

TEST(ReportRender, printsTheTitleFirstTheSummaryLastAndAFooterOnEveryPage) {
  const report::Rendered out = Listing(150).Render();
  ASSERT_GE(out.pages, 3);
  EXPECT_EQ(out.document->pageCount(), out.pages);

  const std::vector<std::string> lines = Lines(*out.document);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Listing title");
  EXPECT_EQ(lines.back(), "Footer " + std::to_string(out.pages) + " of " + std::to_string(out.pages));
  EXPECT_EQ(lines[lines.size() - 2], "Listing summary");

  for (int p = 1; p <= out.pages; ++p) {
    const Place footer = Find(*out.document, "Footer " + std::to_string(p) + " of ");
    EXPECT_EQ(footer.page, p - 1) << "footer " << p;
    EXPECT_GT(footer.top, 0.85) << "footer " << p << " stands at the bottom of its page";
  }
}

TEST(ReportRender, keepsEveryBandOnceInOrderAndTheTitleOnlyOnTheFirstPage) {
  const report::Rendered out = Listing(150).Render();
  std::vector<std::string> details;
  int titles = 0;
  for (const std::string& line : Lines(*out.document)) {
    if (line.rfind("Detail ", 0) == 0) details.push_back(line);
    if (line == "Listing title") ++titles;
  }
  ASSERT_EQ(details.size(), 150u);
  for (int i = 1; i <= 150; ++i) EXPECT_EQ(details[i - 1], Numbered("Detail", i));
  EXPECT_EQ(titles, 1);
  EXPECT_EQ(Find(*out.document, "Listing title").page, 0);
}

TEST(ReportRender, startsAGroupHeaderOnTheNextPageRatherThanLeaveItAlone) {
  // Find how many details fill the first page, then put a group header where the last one was.
  const report::Rendered probe = Listing(200).Render();
  int lastOnFirst = 0;
  for (int i = 1; i <= 200; ++i)
    if (Find(*probe.document, Numbered("Detail", i)).page == 0) lastOnFirst = i;
  ASSERT_GT(lastOnFirst, 10);

  report::Report r("Groups");
  r.SetTitle("<p>Listing title</p>");
  for (int i = 1; i < lastOnFirst; ++i) r.Add(report::BandKind::Detail, "<p>" + Numbered("Detail", i) + "</p>");
  r.Add(report::BandKind::GroupHeader, "<p>Group header</p>");
  r.Add(report::BandKind::Detail, "<p>First of the group</p>");
  r.Add(report::BandKind::GroupFooter, "<p>Group footer</p>");
  r.SetPageFooter([](const report::PageInfo& page) { return "<p>Footer " + std::to_string(page.page) + "</p>"; });
  const report::Rendered out = r.Render();

  EXPECT_EQ(Find(*out.document, "Group header").page, 1);
  EXPECT_EQ(Find(*out.document, "First of the group").page, 1);
  EXPECT_EQ(Find(*out.document, Numbered("Detail", lastOnFirst - 1)).page, 0);
  EXPECT_EQ(out.pages, 2);
}

TEST(ReportRender, printsOnePageWithTitleSummaryAndFooterWhenThereAreNoBands) {
  os::FixedClock clock(os::LocalTime{2024, 3, 5, 14, 7, 9});
  report::Report r("Empty");
  r.SetTitle("<p>Empty title</p>");
  r.SetSummary("<p>Nothing to report</p>");
  r.SetPageHeader([](const report::PageInfo& page) { return "<p>Header " + std::to_string(page.page) + "</p>"; });
  r.SetPageFooter([](const report::PageInfo& page) {
    return "<p>Printed " + std::to_string(page.printedOn.month) + "/" + std::to_string(page.printedOn.day) + " " +
           std::to_string(page.printedOn.hour) + ":" + std::to_string(page.printedOn.minute) + "</p>";
  });
  const report::Rendered out = r.Render();

  EXPECT_EQ(out.pages, 1);
  EXPECT_EQ(Lines(*out.document),
            (std::vector<std::string>{"Header 1", "Empty title", "Nothing to report", "Printed 3/5 14:7"}));
}

TEST(ReportRender, repeatsThePageHeaderAtTheTopOfEveryPage) {
  report::Report r = Listing(150);
  r.SetPageHeader([](const report::PageInfo& page) { return "<p>Header " + std::to_string(page.page) + "</p>"; });
  const report::Rendered out = r.Render();
  ASSERT_GE(out.pages, 3);
  for (int p = 1; p <= out.pages; ++p) {
    const Place header = Find(*out.document, "Header " + std::to_string(p));
    EXPECT_EQ(header.page, p - 1);
    EXPECT_LT(header.top, 0.1);
  }
}

TEST(ReportRender, aCompositeStartsEachPartOnANewPageWithItsOwnBandsAndPageNumbers) {
  report::Report first = Listing(150);
  report::Report second("Second");
  second.SetTitle("<p>Second title</p>");
  second.Add(report::BandKind::Detail, "<p>Second detail</p>");
  second.SetPageHeader([](const report::PageInfo& page) { return "<p>Second header " + std::to_string(page.page) + "</p>"; });
  report::Report third("Third");
  third.SetTitle("<p>Third title</p>");
  third.SetSummary("<p>Third summary</p>");
  first.Append(second);
  first.Append(third);
  EXPECT_EQ(first.PartCount(), 3u);

  const report::Rendered alone = Listing(150).Render();
  const report::Rendered out = first.Render();
  ASSERT_GE(alone.pages, 2);
  ASSERT_EQ(out.pages, alone.pages + 2);
  EXPECT_EQ(out.document->pageCount(), out.pages);

  // The first part's footers count its own pages; the parts follow on pages of their own.
  const std::string last = std::to_string(alone.pages);
  EXPECT_EQ(Find(*out.document, "Footer " + last + " of " + last).page, alone.pages - 1);
  EXPECT_EQ(Find(*out.document, "Listing summary").page, alone.pages - 1);
  const Place header = Find(*out.document, "Second header 1");
  EXPECT_EQ(header.page, alone.pages);
  EXPECT_LT(header.top, 0.1);
  EXPECT_EQ(Find(*out.document, "Second title").page, alone.pages);
  EXPECT_EQ(Find(*out.document, "Second detail").page, alone.pages);
  const Place third_ = Find(*out.document, "Third title");
  EXPECT_EQ(third_.page, alone.pages + 1);
  EXPECT_LT(third_.top, 0.1);
  EXPECT_EQ(Find(*out.document, "Third summary").page, alone.pages + 1);
  // Nothing of one part's page bands shows in another's.
  int footers = 0, headers = 0;
  for (const std::string& line : Lines(*out.document)) {
    footers += line.rfind("Footer ", 0) == 0;
    headers += line.rfind("Second header", 0) == 0;
  }
  EXPECT_EQ(footers, alone.pages);
  EXPECT_EQ(headers, 1);
}

TEST(ReportText, escapesMarkupAndKeepsLineBreaksAndBlanks) {
  EXPECT_EQ(report::Text("A & B <C>"), "A &amp; B &lt;C&gt;");
  EXPECT_EQ(report::Text("D1: J45\rD2: R05\r\nD3\nD4"), "D1: J45<br/>D2: R05<br/>D3<br/>D4");

  report::Report r("Blanks");
  r.Add(report::BandKind::Detail, "<p>" + report::Text("Total:  $5.00   x") + "</p>");
  const report::Rendered out = r.Render();
  EXPECT_EQ(out.document->toPlainText().trimmed().toStdString(), "Total:  $5.00   x");
}

namespace {

// A report laid out on the PDF printer its preview uses.
struct LaidOut {
  explicit LaidOut(const report::Report& r, const report::Progress& progress = {}) : printer(QPrinter::HighResolution) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    r.ApplyPageSetup(printer);
    pages = std::make_unique<report::Pages>(r, printer, progress);
  }
  QPrinter printer;
  std::unique_ptr<report::Pages> pages;
};

// Bands of many heights: texts of 1 to 250 characters (one to four lines), one-row and
// three-row tables, a group header before every fifth band.
report::Report Varied(int bands, report::PageSetup setup = {}) {
  report::Report r("Varied", setup);
  r.SetTitle("<p style=\"font-size:16pt\">Varied title</p>");
  for (int i = 1; i <= bands; ++i) {
    const std::string text = Numbered("Band", i) + " " + std::string((i * 37) % 250, i % 2 ? 'w' : 'i');
    if (i % 5 == 0) r.Add(report::BandKind::GroupHeader, "<hr/>");
    if (i % 3 == 0) {
      r.Add(report::BandKind::Detail, "<table width=\"100%\"><tr><td width=\"20%\">" + report::Text(text) +
                                          "</td><td>" + std::to_string(i) + "</td></tr><tr><td colspan=\"2\">x</td></tr></table>");
    } else {
      r.Add(report::BandKind::Detail, "<p>" + report::Text(text) + "</p>");
    }
  }
  r.SetSummary("<p>Varied summary</p>");
  r.SetPageFooter([](const report::PageInfo& page) { return "<p>Footer " + std::to_string(page.page) + "</p>"; });
  return r;
}

// Where the block starting with text begins on a one-page document: its top, or -1.
double TopOf(const QTextDocument& doc, const std::string& text) {
  const QString wanted = QString::fromStdString(text);
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    if (b.text().startsWith(wanted)) return doc.documentLayout()->blockBoundingRect(b).top();
  return -1;
}

// The lines of each page of a document laid out in pages.
std::vector<std::vector<std::string>> LinesByPage(const QTextDocument& doc) {
  std::vector<std::vector<std::string>> pages(doc.pageCount());
  const double height = doc.pageSize().height();
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const std::string line = b.text().trimmed().toStdString();
    if (line.empty()) continue;
    const int page = static_cast<int>(doc.documentLayout()->blockBoundingRect(b).top() / height);
    pages.at(page).push_back(line);
  }
  return pages;
}

}  // namespace

TEST(ReportPages, measuresEveryBandAsItIsLaidOutSoThatEveryFooterStandsAtTheSameHeight) {
  // Fixed-pitch and proportional type: bands alike in shape share their measure only where
  // every letter is as wide as every other.
  for (const bool fixedPitch : {true, false}) {
    report::PageSetup setup;
    if (!fixedPitch) {
      setup.fontFamily = "DejaVu Sans";
      setup.fixedPitch = false;
    }
    const report::Report r = Varied(300, setup);
    LaidOut out(r);
    ASSERT_GE(out.pages->Count(), 4) << fixedPitch;
    double footer = -1;
    for (int p = 0; p < out.pages->Count(); ++p) {
      const auto page = out.pages->Page(p);
      EXPECT_EQ(page->pageCount(), 1) << fixedPitch << " page " << p + 1;
      const double top = TopOf(*page, "Footer " + std::to_string(p + 1));
      ASSERT_GE(top, 0) << fixedPitch << " page " << p + 1;
      if (footer < 0) footer = top;
      // The last page's bands end early; its footer stands at the bottom all the same (to within
      // a 96th of an inch, the unit the gap above it is filled in). A band measured wrong would
      // move it by a line.
      EXPECT_NEAR(top, footer, out.printer.logicalDpiY() / 96.0) << fixedPitch << " page " << p + 1;
    }
  }
}

TEST(ReportPages, tellsApartTextsOfOneLengthThatWrapDifferentlyInProportionalType) {
  report::PageSetup setup;
  setup.fontFamily = "DejaVu Sans";
  setup.fixedPitch = false;
  // As many narrow letters fit on one line as wide ones take two.
  auto listing = [&](char letter) {
    report::Report r("Letters", setup);
    for (int i = 0; i < 120; ++i) r.Add(report::BandKind::Detail, "<p>" + std::string(150, letter) + "</p>");
    r.Add(report::BandKind::Detail, "<p>" + std::string(150, 'i') + "</p>");
    return r;
  };
  const report::Report narrow = listing('i'), wide = listing('W');
  EXPECT_GT(LaidOut(wide).pages->Count(), LaidOut(narrow).pages->Count());
}

TEST(ReportPages, eachPageOnItsOwnHoldsTheLinesOfThatPageOfTheWholeReport) {
  const report::Report r = Varied(300);
  LaidOut out(r);
  const report::Rendered whole = out.pages->Whole();
  ASSERT_EQ(whole.pages, out.pages->Count());
  const auto expected = LinesByPage(*whole.document);
  ASSERT_EQ(static_cast<int>(expected.size()), out.pages->Count());
  for (int p = 0; p < out.pages->Count(); ++p) EXPECT_EQ(Lines(*out.pages->Page(p)), expected[p]) << "page " << p + 1;
}

TEST(ReportPages, keepsTheMarkupAndTextOfEveryBandAsWritten) {
  report::Report r("Characters");
  const std::vector<std::string> texts = {"a\x01" "b", "c\x02" "d", "1 < 2 and 3 > 2", "e&amp;f", "<b>bold</b> plain",
                                          "unclosed <i"};
  for (const std::string& text : texts) r.Add(report::BandKind::Detail, "<p>" + text + "</p>");
  // As the bands read on their own (blanks kept as the report keeps them).
  std::vector<std::string> expected;
  for (const std::string& text : texts) {
    QTextDocument band;
    band.setDefaultStyleSheet("p { white-space: pre-wrap; }");
    band.setHtml(QString::fromStdString("<p>" + text + "</p>"));
    for (const std::string& line : Lines(band)) expected.push_back(line);
  }
  EXPECT_EQ(Lines(*r.Render().document), expected);
}

TEST(ReportPages, tellsHowFarItIsUntilEveryShapeIsLaidOut) {
  std::vector<std::pair<std::size_t, std::size_t>> told;
  LaidOut out(Varied(200), [&](std::size_t done, std::size_t total) { told.emplace_back(done, total); });
  ASSERT_FALSE(told.empty());
  const std::size_t total = told.back().second;
  EXPECT_EQ(told.back().first, total);
  EXPECT_GT(total, 10u);
  for (std::size_t i = 1; i < told.size(); ++i) {
    EXPECT_EQ(told[i].second, total);
    EXPECT_GT(told[i].first, told[i - 1].first);
  }
}
