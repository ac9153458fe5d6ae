#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPrintPreviewWidget>
#include <QTextDocument>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "fixtures/ScopedEnv.h"
#include "fixtures/TempDir.h"
#include "platform/os/Files.h"
#include "platform/report/Output.h"
#include "platform/report/PdfPages.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/ScriptedAnswerer.h"

namespace {

report::Report Listing(int details) {
  report::Report r("Listing");
  r.SetTitle("<p align=\"center\" style=\"font-size:14pt\">Listing title</p>");
  for (int i = 1; i <= details; ++i) r.Add(report::BandKind::Detail, "<p>Detail line " + std::to_string(i) + "</p>");
  r.SetPageFooter([](const report::PageInfo& page) {
    return "<p>Footer " + std::to_string(page.page) + " of " + std::to_string(page.pageCount) + "</p>";
  });
  return r;
}

bool Contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

}  // namespace

TEST(ReportPdf, hasThePagesOfThePreviewEachPrintedWithItsFooter) {
  ASSERT_TRUE(pdfpages::ToolsInstalled());
  fixtures::TempDir dir;
  const report::Report r = Listing(150);
  const int pages = r.Render().pages;
  ASSERT_GE(pages, 3);

  report::SavePdf(r, dir.file("listing.pdf"));
  const auto images = pdfpages::PageImages(dir.file("listing.pdf"), dir.dir());
  ASSERT_EQ(static_cast<int>(images.size()), pages);
  for (const auto& image : images) EXPECT_GT(pdfpages::DarkPixels(image), 200) << image;

  const auto texts = pdfpages::PageTexts(dir.file("listing.pdf"));
  ASSERT_EQ(static_cast<int>(texts.size()), pages);
  EXPECT_TRUE(Contains(texts[0], "Listing title"));
  EXPECT_TRUE(Contains(texts[0], "Detail line 1\n"));
  EXPECT_TRUE(Contains(texts[pages - 1], "Detail line 150"));
  for (int p = 1; p <= pages; ++p)
    EXPECT_TRUE(Contains(texts[p - 1], "Footer " + std::to_string(p) + " of " + std::to_string(pages))) << p;
}

TEST(ReportPdf, keepsTheReportsMarginRoundTheTextOfEveryPage) {
  ASSERT_TRUE(pdfpages::ToolsInstalled());
  // Letter paper at 72 dots per inch: 612 x 792; margins in 1/96 inch.
  for (const double inches : {0.5, 1.0}) {
    fixtures::TempDir dir;
    report::PageSetup setup;
    setup.margin = inches * 96;
    report::Report r("Margins", setup);
    r.SetTitle("<hr/>");
    for (int i = 1; i <= 150; ++i) r.Add(report::BandKind::Detail, "<p>Detail line " + std::to_string(i) + "</p>");
    r.SetPageFooter([](const report::PageInfo& page) { return "<p>Footer " + std::to_string(page.page) + "</p>"; });
    report::SavePdf(r, dir.file("margins.pdf"));

    const int margin = static_cast<int>(inches * 72);
    const auto images = pdfpages::PageImages(dir.file("margins.pdf"), dir.dir(), 72);
    ASSERT_GE(images.size(), 2u) << inches;
    for (const auto& image : images) {
      const QRect ink = pdfpages::InkBox(image);
      EXPECT_NEAR(ink.left(), margin, 3) << inches << " " << image;
      EXPECT_GE(ink.top(), margin - 2) << inches << " " << image;
      // The footer stands at the bottom of the page, above the bottom margin.
      EXPECT_LE(ink.bottom(), 792 - margin + 2) << inches << " " << image;
      EXPECT_GE(ink.bottom(), 792 - margin - 24) << inches << " " << image;
    }
  }
}

TEST(ReportPdf, reportsAFileThatCannotBeWritten) {
  fixtures::TempDir dir;
  EXPECT_THROW(report::SavePdf(Listing(3), dir.file("no-such-folder/x.pdf")), ui::PrintError);
  EXPECT_THROW(report::SavePdf(Listing(3), ""), ui::PrintError);
}

TEST(ReportPdf, addsThePdfExtensionOnlyWhenTheNameHasNone) {
  EXPECT_EQ(report::PdfPath("/tmp/claims"), "/tmp/claims.pdf");
  EXPECT_EQ(report::PdfPath("/tmp/claims.pdf"), "/tmp/claims.pdf");
  EXPECT_EQ(report::PdfPath("/tmp/claims.PDF"), "/tmp/claims.PDF");
  EXPECT_EQ(report::PdfPath(""), "");
}

class PreviewTest : public ::testing::Test {
 protected:
  fixtures::TempDir dir;
  ui::ScriptedAnswerer answers;
  ui::PrintSetup printer;
  report::PreviewWindow preview;
};

TEST_F(PreviewTest, showsTheReportPagesAndSavesThemAsPdfWhereTheClerkChooses) {
  answers.AnswerModal(ui::ModalResult::Cancel, [](ui::Form& form) {
    auto& window = static_cast<report::PreviewWindow&>(form);
    EXPECT_EQ(window.windowTitle().toStdString(), "Listing");
    EXPECT_TRUE(window.Document()->toPlainText().contains(QStringLiteral("Detail line 40")));
    window.btnSavePdf->click();
  });
  answers.AnswerFile(dir.file("saved"));
  preview.Preview(Listing(40), printer);

  const ui::Shown& picker = answers.AllShown().at(1);
  EXPECT_EQ(picker.prompt, ui::Prompt::SaveFile);
  EXPECT_EQ(picker.file.filter.rfind("PDF Files|*.pdf", 0), 0u);
  EXPECT_EQ(picker.file.proposedName, "Listing.pdf");
  EXPECT_TRUE(std::filesystem::exists(dir.file("saved.pdf")));
  EXPECT_EQ(preview.Pages(), 1);
  EXPECT_EQ(answers.Pending(), 0u);
}

TEST_F(PreviewTest, opensMaximizedOnThePagesAsTheyPrintZoomedToFitAPage) {
  answers.AnswerModal(ui::ModalResult::Cancel, [](ui::Form& form) {
    auto& window = static_cast<report::PreviewWindow&>(form);
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window.Viewer->zoomMode(), QPrintPreviewWidget::FitInView);
    EXPECT_EQ(window.Viewer->pageCount(), window.Pages());
  });
  const report::Report r = Listing(150);
  preview.Preview(r, printer);
  ASSERT_GE(preview.Pages(), 3);
  EXPECT_EQ(preview.Pages(), r.Render().pages);

  // Loaded again with a shorter report, the viewer shows only its pages.
  preview.Load(Listing(5), printer);
  EXPECT_EQ(preview.Viewer->pageCount(), 1);
}

TEST_F(PreviewTest, savesNothingWhenThePickerIsCancelledAndShowsAnErrorForABadFolder) {
  answers.AnswerModal(ui::ModalResult::Cancel, [](ui::Form& form) {
    auto& window = static_cast<report::PreviewWindow&>(form);
    window.btnSavePdf->click();
    window.btnSavePdf->click();
  });
  answers.AnswerFile("").AnswerFile(dir.file("missing/out.pdf"));
  preview.Preview(Listing(5), printer);

  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  const ui::Shown& error = answers.Last();
  EXPECT_EQ(error.prompt, ui::Prompt::Dialog);
  EXPECT_EQ(error.type, ui::DlgType::Error);
  EXPECT_TRUE(Contains(error.text, "missing/out.pdf")) << error.text;
}

TEST_F(PreviewTest, printsOnTheKeptPrinterOrAsksFirstWhenToldTo) {
  printer.Settings = ui::PrintSettings{1, "", dir.file("kept.pdf")};
  preview.Load(Listing(5), printer);
  preview.btnPrint->click();
  EXPECT_TRUE(std::filesystem::exists(dir.file("kept.pdf")));
  EXPECT_TRUE(answers.AllShown().empty());

  preview.Load(Listing(5), printer, true);
  answers.AnswerPrint(false);
  preview.btnPrint->click();
  EXPECT_FALSE(std::filesystem::exists(dir.file("chosen.pdf")));

  answers.AnswerPrint(ui::PrintSettings{1, "", dir.file("chosen.pdf")});
  preview.btnPrint->click();
  EXPECT_TRUE(std::filesystem::exists(dir.file("chosen.pdf")));
  EXPECT_EQ(printer.Settings.outputFile, dir.file("chosen.pdf"));
}

TEST_F(PreviewTest, openShowsAReportSavedBeforeWithTheDesktopsProgramAndSaysWhenItCannot) {
  // The desktop's opener, standing in: it notes the file it was asked to show.
  fixtures::TempDir bin;
  const std::string log = bin.file("opened.log");
  const std::string opener = bin.file("xdg-open");
  os::WriteFileAtomic(opener, "#!/bin/sh\necho \"$1\" >> '" + log + "'\n");
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  ScopedEnv path("PATH", bin.dir() + ":" + std::string(std::getenv("PATH")));

  answers.AnswerModal(ui::ModalResult::Cancel, [](ui::Form& form) {
    auto& window = static_cast<report::PreviewWindow&>(form);
    // The folder icon at the top, above the pages.
    EXPECT_FALSE(window.btnOpen->icon().isNull());
    EXPECT_LE(window.btnOpen->geometry().bottom(), window.Viewer->geometry().top());
    window.btnSavePdf->click();
    window.btnOpen->click();  // the report just saved
    window.btnOpen->click();  // cancelled
    window.btnOpen->click();  // a report no longer there
  });
  answers.AnswerFile(dir.file("saved"))
      .AnswerFile(dir.file("saved.pdf"))
      .AnswerFile("")
      .AnswerFile(dir.file("gone.pdf"));
  preview.Preview(Listing(5), printer);

  const ui::Shown& picker = answers.AllShown().at(2);
  EXPECT_EQ(picker.prompt, ui::Prompt::OpenFile);
  EXPECT_EQ(picker.file.filter.rfind("PDF Files|*.pdf", 0), 0u);
  // The opener runs on its own: its note comes when it comes.
  for (int i = 0; i < 500 && (!std::filesystem::exists(log) || fixtures::ReadAll(log).empty()); ++i)
    ::usleep(10000);
  EXPECT_EQ(fixtures::ReadAll(log), dir.file("saved.pdf") + "\n");
  const ui::Shown& error = answers.Last();
  EXPECT_EQ(error.type, ui::DlgType::Error);
  EXPECT_EQ(error.text, "The report " + dir.file("gone.pdf") + " could not be opened.");
  EXPECT_EQ(answers.Pending(), 0u);
}

TEST_F(PreviewTest, paintsThePageTheClerkTurnsToEvenFarFromTheFirst) {
  // The pages made for the viewer, by their footers.
  auto made = std::make_shared<std::set<int>>();
  report::Report r = Listing(1200);
  r.SetPageFooter([made](const report::PageInfo& page) {
    made->insert(page.page);
    return "<p>Footer " + std::to_string(page.page) + "</p>";
  });
  preview.Load(r, printer);
  const int last = preview.Pages();
  ASSERT_GE(last, 15);
  EXPECT_TRUE(made->count(1));
  EXPECT_FALSE(made->count(last));  // only the pages round the first are painted at first

  preview.resize(700, 900);
  preview.show();
  preview.Viewer->setCurrentPage(last);
  QCoreApplication::processEvents();
  EXPECT_EQ(preview.Viewer->currentPage(), last);
  EXPECT_TRUE(made->count(last));
  preview.hide();
}

namespace {

// Counts the viewer's work while the preview is shown: the pages it has painted anew
// (paintRequested) and the paint events of the view the pages are drawn in.
class PreviewWork : public QObject {
 public:
  explicit PreviewWork(report::PreviewWindow& preview) {
    QObject::connect(preview.Viewer, &QPrintPreviewWidget::paintRequested, this, [this] { ++paintedPages; });
    view_ = preview.Viewer->findChild<QGraphicsView*>();
    if (view_) view_->viewport()->installEventFilter(this);
  }
  bool HasView() const { return view_ != nullptr; }
  void Reset() { paintedPages = viewPaints = 0; }
  int paintedPages = 0;
  int viewPaints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && view_ && watched == view_->viewport()) ++viewPaints;
    return false;
  }

 private:
  QGraphicsView* view_ = nullptr;
};

// Lets the event loop run for ms milliseconds, as an idle desktop does.
void Idle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Lets the preview settle after a change: the event loop runs until a fifth of a second passes in
// which the viewer does no work, at most five seconds (a slow machine takes longer to lay the pages
// out; a preview that never settles shows in the count that follows).
void Settle(PreviewWork& work) {
  for (int i = 0; i < 25; ++i) {
    work.Reset();
    Idle(200);
    if (work.paintedPages == 0 && work.viewPaints == 0) return;
  }
}

}  // namespace

// A preview left open does nothing until the clerk scrolls or turns a page, wherever it stands:
// not a page painted, not the view drawn again.
TEST_F(PreviewTest, anIdlePreviewDoesNoWorkOnAnyPage) {
  preview.Load(Listing(600), printer);
  const int last = preview.Pages();
  ASSERT_GE(last, 10);
  struct Case {
    const char* where;
    int page;
  };
  const Case cases[] = {{"first page", 1}, {"a page amid the report", last / 2}, {"last page", last}};
  PreviewWork work(preview);
  ASSERT_TRUE(work.HasView());
  preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
  preview.show();
  Settle(work);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    preview.Viewer->setCurrentPage(c.page);
    Settle(work);  // the pages round the new one are painted, the view drawn
    EXPECT_EQ(preview.Viewer->currentPage(), c.page);
    work.Reset();
    Idle(1000);
    EXPECT_EQ(work.paintedPages, 0);
    EXPECT_EQ(work.viewPaints, 0);
  }
  // Turned to a page far off, it paints the pages round it and shows them.
  work.Reset();
  preview.Viewer->setCurrentPage(2);
  Idle(300);
  EXPECT_GT(work.paintedPages, 0);
  EXPECT_GT(work.viewPaints, 0);
  preview.hide();
}

// Shown modally, the preview ends at once on Escape and on Close, on any page.
TEST_F(PreviewTest, escapeAndCloseEndTheShownPreview) {
  preview.Load(Listing(600), printer);
  struct Case {
    const char* how;
    std::function<void()> press;
  };
  const Case cases[] = {
      {"Escape",
       [&] {
         QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(preview.focusWidget() ? preview.focusWidget() : &preview, &press);
       }},
      {"Close", [&] { preview.btnClose->click(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Pressed once the preview has settled on a page amid the report; a preview that does not
    // end is ended with OK after a few seconds, which the test then reads.
    QTimer::singleShot(200, &preview, [&] { preview.Viewer->setCurrentPage(preview.Pages() / 2); });
    QTimer::singleShot(600, &preview, c.press);
    QTimer::singleShot(5000, &preview, [&] {
      if (preview.isVisible()) preview.SetModalResult(ui::ModalResult::OK);
    });
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    EXPECT_EQ(preview.RunModal(), ui::ModalResult::Cancel);
    EXPECT_FALSE(preview.isVisible());
  }
}
