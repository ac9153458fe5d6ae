// Showing the EMC verification report from the builders: the printer prompt of the 837P, the
// preview, printing and saving as PDF, the data closed afterwards, and the PDF as a person sees
// it (page images and text layer).
#include <QPrintPreviewWidget>
#include <QTextDocument>
#include <filesystem>
#include <regex>

#include "platform/report/PdfPages.h"
#include "platform/report/PreviewWindow.h"
#include "shell/ProgressWindow.h"
#include "test_verification_report.h"

using emctest::Line;

namespace {

db::Currency Money(const char* text) { return *db::Currency::Parse(text); }

bool Contains(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// Two receivers with twenty claims of three lines each.
void FillLong(emctest::WorkTables& w) {
  for (const char* receiver : {"AVAIL", "ZIRMED"}) {
    w.AddGroup(receiver, std::string(receiver) + " CLEARING");
    for (int64_t n = 1; n <= 20; ++n)
      w.AddClaim((receiver[0] == 'A' ? 100 : 200) + n, {{Money("10.00")}, {Money("20.50")}, {Money("5")}},
                 {{"SignatureOnFile", n % 5 == 0 ? "No" : "Yes"}});
  }
}

class ShowReportTest : public emctest::ReportTest {
 protected:
  ShowReportTest() : work(emc::TablesFolder()) {}

  // Answers the preview: checks it shows the report, then runs the clerk's action and closes it.
  void ExpectPreview(std::function<void(report::PreviewWindow&)> action = nullptr) {
    answers.AnswerModal(ui::ModalResult::Cancel, [action](ui::Form& form) {
      auto& preview = static_cast<report::PreviewWindow&>(form);
      EXPECT_TRUE(preview.Document()->toPlainText().contains(QStringLiteral("EMC Verification")));
      EXPECT_TRUE(frmReports->connVelkarRep.IsConnected());  // the data is open while shown
      EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
      EXPECT_EQ(preview.Viewer->pageCount(), preview.Pages());
      if (action) action(preview);
    });
  }

  void ExpectDataClosed() {
    EXPECT_FALSE(frmReports->connVelkarRep.IsConnected());
    EXPECT_FALSE(frmReports->qryReceivers.Active());
    EXPECT_FALSE(frmReports->tblEMCProvidersRep.Active());
    EXPECT_FALSE(frmReports->tblEMCClaimsRep.Active());
    EXPECT_FALSE(frmReports->tblEMCTransactionsRep.Active());
  }

  emctest::WorkTables work;
};

}  // namespace

TEST_F(ShowReportTest, asksForThePrinterBeforeAProfessionalPreviewOnlyWhenTheOptionIsChecked) {
  work.AddGroup("ZIRMED", "ZIRMED INC");
  work.AddClaim(101, {{Money("35.5")}});

  frm837->cbPrinterPrompt->setChecked(true);
  answers.AnswerPrint(false);
  ExpectPreview();
  frm837p->PrintEMCProf();
  ASSERT_EQ(answers.AllShown().size(), 2u);
  EXPECT_EQ(answers.AllShown()[0].prompt, ui::Prompt::Print);
  EXPECT_EQ(answers.AllShown()[1].prompt, ui::Prompt::Modal);
  ExpectDataClosed();

  frm837->cbPrinterPrompt->setChecked(false);
  ExpectPreview();
  frm837p->PrintEMCProf();
  ASSERT_EQ(answers.AllShown().size(), 3u);
  EXPECT_EQ(answers.AllShown()[2].prompt, ui::Prompt::Modal);
  EXPECT_EQ(answers.Pending(), 0u);
}

TEST_F(ShowReportTest, neverAsksForThePrinterBeforeAnInstitutionalPreview) {
  work.AddGroup("ZIRMED", "ZIRMED INC");
  work.AddClaim(101, {{Money("35.5")}});
  frm837->cbPrinterPrompt->setChecked(true);
  frm837i->connVelkar.SetConnectPath(emc::TablesFolder());

  ExpectPreview();
  frm837i->PrintEMCInst();
  ASSERT_EQ(answers.AllShown().size(), 1u);
  EXPECT_EQ(answers.AllShown()[0].prompt, ui::Prompt::Modal);
  ExpectDataClosed();
}

TEST_F(ShowReportTest, printsOnThePrinterChosenAtThePromptAndCanBeShownAgain) {
  work.AddGroup("ZIRMED", "ZIRMED INC");
  work.AddClaim(101, {{Money("35.5")}});
  frm837->cbPrinterPrompt->setChecked(true);
  const std::string printed = data.file("printed.pdf");

  answers.AnswerPrint(ui::PrintSettings{1, "", printed});
  ExpectPreview([](report::PreviewWindow& preview) { preview.btnPrint->click(); });
  frm837p->PrintEMCProf();
  EXPECT_TRUE(std::filesystem::exists(printed));
  EXPECT_EQ(frmReports->PrinterSetup.Settings.outputFile, printed);

  // Shown again without the prompt: the same printer, the same work tables.
  std::filesystem::remove(printed);
  frm837->cbPrinterPrompt->setChecked(false);
  ExpectPreview([](report::PreviewWindow& preview) { preview.btnPrint->click(); });
  frm837p->PrintEMCProf();
  EXPECT_TRUE(std::filesystem::exists(printed));
  EXPECT_EQ(answers.Pending(), 0u);
}

TEST_F(ShowReportTest, raisesTheErrorAndLeavesTheDataClosedWhenTheWorkTablesAreMissing) {
  work.Connection().DropTable("Claims");
  work.Connection().Disconnect();
  EXPECT_THROW(frm837p->PrintEMCProf(), db::DbError);
  EXPECT_TRUE(answers.AllShown().empty());
  ExpectDataClosed();
}

TEST_F(ShowReportTest, theProgressWindowMovesWhileTheReportIsMadeAndClosesBeforeThePreview) {
  // More claims than the window is told of at once.
  work.AddGroup("ZIRMED", "ZIRMED INC");
  for (int64_t n = 1; n <= 150; ++n) work.AddClaim(n, {{Money("10.00")}});
  frmProgress = new TfrmProgress;  // deleted with the other windows
  struct Seen {
    int step, done, of;
    bool shown;
  };
  std::vector<Seen> seen;
  QObject::connect(frmProgress->gCurrent, &QProgressBar::valueChanged, [&](int value) {
    seen.push_back({frmProgress->gTotal->Progress(), value, frmProgress->gCurrent->MaxValue(), frmProgress->isVisible()});
  });
  bool shownWithThePreview = true;
  ExpectPreview([&](report::PreviewWindow&) { shownWithThePreview = frmProgress->isVisible(); });
  frm837p->PrintEMCProf();

  EXPECT_FALSE(shownWithThePreview);
  EXPECT_FALSE(frmProgress->isVisible());
  EXPECT_EQ(frmProgress->Label1->text().toStdString(), "EMC Verification");
  // First the claims walked, a part at a time, then the bands laid out, to the end.
  std::vector<int> walked;
  for (const Seen& s : seen) {
    EXPECT_TRUE(s.shown);
    if (s.step == 1) {
      EXPECT_EQ(s.of, 150);
      walked.push_back(s.done);
    }
  }
  EXPECT_EQ(walked, (std::vector<int>{64, 128, 150}));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().step, 2);
  EXPECT_EQ(seen.back().done, seen.back().of);
}

TEST_F(ShowReportTest, savesAPdfWhosePagesAreTheReportsPagesWithTheirLabels) {
  ASSERT_TRUE(pdfpages::ToolsInstalled());
  FillLong(work);
  frmReports->QRLabel1->setText("File Name:  603200005.CLP");
  const std::string pdf = data.file("verification.pdf");

  int pages = 0;
  ExpectPreview([&](report::PreviewWindow& preview) {
    pages = preview.Pages();
    preview.btnSavePdf->click();
  });
  answers.AnswerFile(data.file("verification"));
  frm837p->PrintEMCProf();
  ASSERT_TRUE(std::filesystem::exists(pdf));
  ASSERT_GE(pages, 2);

  fixtures::TempDir images;
  const auto pngs = pdfpages::PageImages(pdf, images.dir(), 72);
  ASSERT_EQ(static_cast<int>(pngs.size()), pages);
  const auto texts = pdfpages::PageTexts(pdf);
  ASSERT_EQ(static_cast<int>(texts.size()), pages);

  // Every page is printed inside half-inch margins of letter paper (612 x 792 at 72 dots per
  // inch), its footer at the bottom; a page that lists a missing signature shows yellow.
  const std::regex missingSignature("Signature:\\s+No\\b");
  int highlightedPages = 0;
  for (int p = 1; p <= pages; ++p) {
    const std::string& png = pngs[p - 1];
    EXPECT_GT(pdfpages::DarkPixels(png), 2000) << png;
    const QRect ink = pdfpages::InkBox(png);
    EXPECT_NEAR(ink.left(), 36, 3) << png;
    EXPECT_LE(ink.right(), 612 - 36 + 2) << png;
    EXPECT_GE(ink.top(), 36 - 2) << png;
    EXPECT_LE(ink.bottom(), 792 - 36 + 2) << png;
    EXPECT_GE(ink.bottom(), 792 - 36 - 24) << png;
    const bool listsNo = std::regex_search(texts[p - 1], missingSignature);
    highlightedPages += listsNo;
    EXPECT_EQ(pdfpages::YellowPixels(png) > 20, listsNo) << png;
  }
  EXPECT_GE(highlightedPages, 2);

  EXPECT_TRUE(Contains(texts.front(), "EMC Verification"));
  for (int p = 1; p <= pages; ++p) {
    const std::string& text = texts[p - 1];
    EXPECT_TRUE(Contains(text, "Page: " + std::to_string(p))) << p;
    EXPECT_TRUE(Contains(text, "Printed On: 2/1/2024 9:05:07 AM")) << p;
    EXPECT_TRUE(Contains(text, "EDI Version: ")) << p;
    EXPECT_TRUE(Contains(text, "603200005.CLP")) << p;
  }
  EXPECT_TRUE(Contains(texts.back(), "Total Claim Count: 40"));
  EXPECT_TRUE(Contains(texts.back(), "$1,420.00"));
}
