#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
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
