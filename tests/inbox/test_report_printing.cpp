// Printing of the inbox's reports: what each command prints for each kind and partner (read back
// from the PDF file the print job wrote), the Printed and Processed marks it leaves, a print job
// that fails, the archive view, the page filling of EPS print files, and the payer summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ReportViewFixture.h"
#include "X12Files.h"
#include "fixtures/TempDir.h"
#include "inbox/AckFixture.h"
#include "inbox/ReportCatalogue.h"
#include "platform/report/PdfPages.h"
#include "platform/ui/PdfText.h"
#include "shell/OutputWindow.h"

namespace {

using namespace intaketest;
using namespace reportviewtest;

// A 997 accepting one transaction set, one segment per line as intake stores it.
const std::string k997 = X12Lines({"GS*FA*CLEARINGHOUSE*SUB001*20240307*0905*1*X*005010X230", "ST*997*0001",
                                   "AK1*HC*603200005", "AK2*837*0001", "AK5*A", "AK9*A*1*1*1", "SE*6*0001",
                                   "GE*1*1"});

// Runs a statement on the catalogue of a folder.
void Execute(const std::string& folder, const std::string& statement) {
  db::Connection connection(folder);
  db::Query q(&connection);
  q.SQL.Add(statement);
  q.ExecSQL();
}

std::string Joined(const std::vector<std::string>& pages) {
  std::string all;
  for (const std::string& p : pages) all += p;
  return all;
}

// The first line of a page's text that holds something, without its indent.
std::string FirstLine(const std::string& page) {
  for (const std::string& line : LinesOf(page)) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos) return line.substr(start);
  }
  return {};
}

std::string LastLine(const std::string& page) {
  std::string last;
  for (const std::string& line : LinesOf(page)) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos) last = line.substr(start);
  }
  return last;
}

// The inbox over its catalogues with the Information window that prints, Program Setup, and a
// folder for the print files.
class ReportPrinting : public ReportView {
 protected:
  ReportPrinting() {
    EXPECT_TRUE(pdfpages::ToolsInstalled());
    output = std::make_unique<TfrmOutput>();
    frmOutput = output.get();
    // The readable forms that need more than the file stand in as one marked line.
    for (Kind kind : {Kind::Convert277CA, Kind::ConvertIBR, Kind::ConvertEBR, Kind::ConvertDPR})
      inbox->Converter(kind) = [this] {
        inbox->reFile->Clear();
        inbox->reFile->Add("CONVERTED REPORT");
      };
  }
  ~ReportPrinting() override { frmOutput = nullptr; }

  ui::PrintSettings ToPdf(const std::string& name) const { return ui::PrintSettings{1, "", pdfs.file(name)}; }
  std::vector<std::string> Pages(const std::string& name) const { return pdfpages::PageTexts(pdfs.file(name)); }
  std::string Printed(const std::string& name) const { return Joined(Pages(name)); }

  // Every row of the catalogue in view counts as printed, so that a Print All run takes only the
  // rows a test adds afterwards.
  void AllPrinted() { Execute(gReportDir, "Update ediFiles Set Printed = True"); }
  void SetMark(const std::string& name, const char* mark, bool value, bool archive = false) {
    db::Connection connection(FolderOf(archive));
    db::Query q(&connection);
    q.SQL.Assign(catalogue::SetMarkStatement(mark));
    q.ParamByName("mark").SetBoolean(value);
    q.ParamByName("fil").SetString(name);
    q.ExecSQL();
  }
  CatalogueRow Row(const std::string& name, bool archive = false) const {
    for (const CatalogueRow& r : RowsOf(FolderOf(archive)))
      if (r.fileName == name) return r;
    ADD_FAILURE() << "no row " << name;
    return {};
  }
  void ExpectMenuEnabled() {
    for (QAction* item : inbox->MainMenu1->actions()) EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
  }
  std::vector<std::string> OutputLines() const { return LinesOf(*frmOutput->mmoOutput); }

  fixtures::TempDir pdfs;
  std::unique_ptr<TfrmOutput> output;
};

// ---------------------------------------------------------------------------------------------
// What each command prints: the heading, then the readable form or the file as received.

struct KindCase {
  const char* partner;
  const char* name;
  const char* ext;
  std::string content;
  const char* selectedShows;  // a text only the form "Print Selected Report" prints holds
  const char* allShows;       // the same for "Print All"
};

TEST_F(ReportPrinting, eachCommandPrintsTheReadableFormOrTheFileAsReceivedUnderItsHeading) {
  const std::vector<KindCase> cases = {
      {"CLAIMMD", "A.997", "997", k997, "997 Functional Acknowledgment", "997 Functional Acknowledgment"},
      {"CLAIMMD", "A.277CA", "277CA", "ISA*RAW 277CA FILE~\n", "CONVERTED REPORT", "ISA*RAW 277CA FILE~"},
      {"CLAIMMD", "A.IBR", "IBR", "RAW IBR LINE|1|2\n", "RAW IBR LINE|1|2", "RAW IBR LINE|1|2"},
      {"AVAILITY", "B.IBR", "IBR", "RAW IBR LINE|1|2\n", "CONVERTED REPORT", "CONVERTED REPORT"},
      {"OFFICEALLY", "A.RSP", "RSP", "RAW RESPONSE\n", "RAW RESPONSE", "RAW RESPONSE"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(std::string(c.partner) + " " + c.name);
    gPartner = c.partner;
    AllPrinted();
    Catalogued(c.name, c.ext, c.content.c_str());

    // The command prints one job under the report's heading that shows the form expected.
    auto prints = [&](QAction* command, const std::string& pdf, const char* shows) {
      answers.AnswerPrint(ToPdf(pdf));
      command->trigger();
      const std::vector<std::string> pages = Pages(pdf);
      ASSERT_FALSE(pages.empty()) << command->text().toStdString();
      EXPECT_EQ(FirstLine(pages[0]), std::string("File: ") + c.name);
      EXPECT_NE(Joined(pages).find(shows), std::string::npos) << Joined(pages);
      EXPECT_TRUE(Row(c.name).printed);
    };
    View(c.name);
    prints(inbox->tbPrint, "selected.pdf", c.selectedShows);
    EXPECT_FALSE(Row(c.name).processed);  // "Process Report after Printing" is off
    SetMark(c.name, "Printed", false);
    prints(inbox->tbPrintall, "all.pdf", c.allShows);
    EXPECT_TRUE(answers.Saw("Complete."));
    ExpectMenuEnabled();
  }
}

TEST_F(ReportPrinting, anXmlResponseIsMarkedPrintedWithAHintAndLeftOutOfPrintAll) {
  Catalogued("A.XML", "XML", "<response/>");
  View("A.XML");
  inbox->tbPrint->trigger();  // no print dialog: an unanswered one would throw
  EXPECT_TRUE(answers.Saw("To print this response, Right Click on the report image below and select Print."));
  EXPECT_TRUE(Row("A.XML").printed);
  EXPECT_FALSE(fs::exists(pdfs.file("selected.pdf")));

  SetMark("A.XML", "Printed", false);
  Catalogued("B.PDF", "PDF", "%PDF-1.4");
  inbox->tbPrintall->trigger();
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{
                                 "To print this response, Right Click on the report image below and select Print.",
                                 "There are no unprinted reports.", "Complete."}));
  EXPECT_FALSE(Row("A.XML").printed);
  ExpectMenuEnabled();
}

TEST_F(ReportPrinting, aCancelledPrintDialogPrintsNothingAndChangesNoMark) {
  Catalogued("A.RSP", "RSP", "RAW RESPONSE\n");
  View("A.RSP");
  answers.AnswerPrint(false);
  inbox->tbPrint->trigger();
  EXPECT_FALSE(Row("A.RSP").printed);

  answers.AnswerPrint(false);
  inbox->tbPrintall->trigger();
  EXPECT_FALSE(Row("A.RSP").printed);
  EXPECT_FALSE(Row("A.RSP").processed);
  EXPECT_FALSE(fs::exists(pdfs.file("selected.pdf")));
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Complete."});
}

// ---------------------------------------------------------------------------------------------
// Print All: one job per report, and the marks it leaves for each partner.

TEST_F(ReportPrinting, printAllPrintsEachReportAsAJobOfItsOwnAndMarksProcessedForThePartner) {
  struct Case {
    const char* partner;
    bool processed;  // an unprocessed report afterwards
  };
  for (const Case& c : {Case{"ZIRMED", true}, Case{"AVAILITY", false}, Case{"CAREVU", false}}) {
    SCOPED_TRACE(c.partner);
    gPartner = c.partner;
    AllPrinted();
    Catalogued("A.RPT", "RPT", "FIRST REPORT\n");
    Catalogued("B.RPT", "RPT", "SECOND REPORT\n");
    SetMark("B.RPT", "Processed", true);
    View("A.RPT");
    answers.AnswerPrint(ToPdf("all.pdf"));
    inbox->tbPrintall->trigger();

    // The file holds the last job alone, titled with its report.
    const pdftext::PdfContent pdf = pdftext::ReadPdf(pdfs.file("all.pdf"));
    EXPECT_EQ(pdf.title, "B.RPT");
    EXPECT_EQ(pdf.text, "File: B.RPT\nSECOND REPORT");
    EXPECT_TRUE(Row("A.RPT").printed);
    EXPECT_TRUE(Row("B.RPT").printed);
    EXPECT_EQ(Row("A.RPT").processed, c.processed);
    EXPECT_TRUE(Row("B.RPT").processed);
    EXPECT_FALSE(progress->isVisible());
  }
}

// ---------------------------------------------------------------------------------------------
// A report that does not reach the printer keeps its row unprinted, and the clerk is told.

TEST_F(ReportPrinting, aFailingPrintJobIsShownAndLeavesItsReportUnprinted) {
  gPartner = "ZIRMED";
  Catalogued("A.RPT", "RPT", "FIRST REPORT\n");
  Catalogued("B.RPT", "RPT", "SECOND REPORT\n");
  const ui::PrintSettings nowhere = ToPdf("no-such-folder/report.pdf");

  View("A.RPT");
  answers.AnswerPrint(nowhere);
  inbox->tbPrint->trigger();
  ASSERT_EQ(answers.Texts().size(), 1u);
  EXPECT_EQ(answers.Texts()[0].rfind("The report A.RPT was not printed: ", 0), 0u) << answers.Texts()[0];
  EXPECT_FALSE(Row("A.RPT").printed);
  ExpectMenuEnabled();

  // Print All stops at the first report, names it, and then ends its run as every run ends.
  answers.AnswerPrint(nowhere);
  inbox->tbPrintall->trigger();
  ASSERT_EQ(answers.Texts().size(), 3u);
  EXPECT_EQ(answers.Texts()[1].rfind("The report A.RPT was not printed: ", 0), 0u) << answers.Texts()[1];
  EXPECT_EQ(answers.Texts()[2], "Complete.");
  for (const char* name : {"A.RPT", "B.RPT"}) {
    EXPECT_FALSE(Row(name).printed) << name;
    EXPECT_FALSE(Row(name).processed) << name;
  }
  EXPECT_FALSE(progress->isVisible());
  ExpectMenuEnabled();
}

TEST_F(ReportPrinting, printAllOverACatalogueThatCannotBeReadSaysSoAndStillEndsItsRun) {
  Catalogued("A.RPT", "RPT", "FIRST REPORT\n");
  View("A.RPT");
  Execute(gReportDir, "Drop Table ediFiles");
  inbox->tbPrintall->trigger();  // no print dialog: it would find no answer
  // The unprinted reports cannot be listed, nor the inbox shown afresh.
  EXPECT_EQ(answers.Texts(),
            (std::vector<std::string>{"no such table: ediFiles in \"Select * From ediFiles\"",
                                      "Table \"ediFiles\" does not exist", "Complete."}));
  ExpectMenuEnabled();
}

TEST_F(ReportPrinting, aMissingFileIsSaidAndItsRowStaysUnprinted) {
  gPartner = "ZIRMED";
  Catalogued("GONE.RPT", "RPT", nullptr);
  View("GONE.RPT");
  answers.AnswerPrint(ToPdf("all.pdf"));
  inbox->tbPrintall->trigger();
  EXPECT_EQ(
      answers.Texts(),
      (std::vector<std::string>{
          "The report GONE.RPT was not printed: Could not find " + gReportDir + "GONE.RPT", "Complete."}));
  EXPECT_FALSE(Row("GONE.RPT").printed);
  EXPECT_FALSE(fs::exists(pdfs.file("all.pdf")));
}

TEST_F(ReportPrinting, theArchiveViewPrintsTheArchivedFilesAndNeverFollowsAFolderStep) {
  // The same name in the receiver data folder holds another text: the archive's file is printed.
  fs::create_directories(gReportDir + "Archive/SUB");
  os::WriteFileAtomic(gReportDir + "A.RPT", "MAIN FOLDER TEXT\n");
  os::WriteFileAtomic(gReportDir + "Archive/SUB/X.RPT", "INSIDE A SUB FOLDER\n");
  Catalogued("A.RPT", "RPT", "ARCHIVED TEXT\n", true);
  Catalogued("SUB/X.RPT", "RPT", nullptr, true);

  View("A.RPT", true);
  answers.AnswerPrint(ToPdf("selected.pdf"));
  inbox->tbPrint->trigger();
  EXPECT_NE(Printed("selected.pdf").find("ARCHIVED TEXT"), std::string::npos);
  EXPECT_TRUE(Row("A.RPT", true).printed);

  // A name with a folder step is never read: the clerk is told before any print dialog.
  View("SUB/X.RPT", true);
  inbox->tbPrint->trigger();
  EXPECT_EQ(answers.Texts().back(),
            "The report SUB/X.RPT was not printed: Could not find " + gReportDir + "Archive/SUB/X.RPT");
  EXPECT_FALSE(Row("SUB/X.RPT", true).printed);

  SetMark("A.RPT", "Printed", false, true);
  answers.AnswerPrint(ToPdf("all.pdf"));
  inbox->tbPrintall->trigger();
  EXPECT_NE(Printed("all.pdf").find("ARCHIVED TEXT"), std::string::npos);
  EXPECT_EQ(Printed("all.pdf").find("INSIDE A SUB FOLDER"), std::string::npos);
  EXPECT_TRUE(Row("A.RPT", true).printed);
  EXPECT_FALSE(Row("SUB/X.RPT", true).printed);  // the run stopped there
  const std::vector<std::string> shown = answers.Texts();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(shown.end() - 2, shown.end()),
            (std::vector<std::string>{
                "The report SUB/X.RPT was not printed: Could not find " + gReportDir + "Archive/SUB/X.RPT",
                "Complete."}));
}

// ---------------------------------------------------------------------------------------------
// EPS print files: pages begun by a line starting with "1", filled up to whole printed pages.

// An EPS report of pages of the line counts given; each page's first line is "1PAGE n".
std::string EpsReport(const std::vector<int>& pages) {
  std::string text;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    text += "1PAGE " + std::to_string(p + 1) + "\n";
    for (int i = 1; i < pages[p]; ++i) text += " line " + std::to_string(i) + "\n";
  }
  return text;
}

// The line counts of the pages of a text, a page starting at each line that begins with "1".
std::vector<int> PageLengths(const std::vector<std::string>& lines) {
  std::vector<int> lengths;
  for (const std::string& line : lines) {
    if (line.rfind('1', 0) == 0 || lengths.empty()) lengths.push_back(0);
    ++lengths.back();
  }
  return lengths;
}

TEST_F(ReportPrinting, epsPagesAreFilledUpToTheLinesPerPageExceptTheLastAndLongerOnes) {
  struct Case {
    int linesPerPage;
    bool testMode;
    std::vector<int> pages, printed;
  };
  const std::vector<Case> cases = {
      {91, false, {60, 95, 10}, {92, 95, 10}},
      {5, false, {6, 6, 6}, {6, 6, 6}},  // a page of L + 1 lines gains nothing
      {5, true, {3, 2}, {6, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linesPerPage);
    setup->seLinesPerPage->setValue(c.linesPerPage);
    setup->cbLinesPerPageTest->setChecked(c.testMode);
    inbox->reFile->SetText(EpsReport(c.pages));
    inbox->AdjEPSReport();
    EXPECT_EQ(PageLengths(OutputLines()), c.printed);
  }
  // In test mode the fillers show the counter: the third line of a page is followed by *3 to *5.
  EXPECT_EQ(OutputLines(), (std::vector<std::string>{"1PAGE 1", " line 1", " line 2", "*3", "*4", "*5", "1PAGE 2",
                                                     " line 1"}));
  // Lines before the first page start are not counted into the first page: the counter is 1
  // at each page start.
  inbox->reFile->SetText("HEADER\n1PAGE 1\nline\n1PAGE 2\n");
  inbox->AdjEPSReport();
  EXPECT_EQ(OutputLines(),
            (std::vector<std::string>{"HEADER", "1PAGE 1", "line", "*2", "*3", "*4", "*5", "1PAGE 2"}));
  // Without test mode the fillers are empty lines.
  setup->cbLinesPerPageTest->setChecked(false);
  inbox->reFile->SetText(EpsReport({1, 1}));
  inbox->AdjEPSReport();
  EXPECT_EQ(OutputLines(), (std::vector<std::string>{"1PAGE 1", "", "", "", "", "", "1PAGE 2"}));
}

TEST_F(ReportPrinting, anEpsReportIsFilledOnlyForAvailityWithTheAdjustmentSet) {
  struct Case {
    const char* partner;
    bool adjust;
    std::vector<int> printed;  // the pages printed below the heading and its empty line
  };
  setup->seLinesPerPage->setValue(5);
  Catalogued("A.EPS", "EPS", EpsReport({2, 2}).c_str());
  for (const Case& c : {Case{"AVAILITY", true, {4, 2}}, Case{"AVAILITY", false, {2, 2}},
                        Case{"CLAIMMD", true, {2, 2}}}) {
    SCOPED_TRACE(std::string(c.partner) + (c.adjust ? " adjusted" : ""));
    gPartner = c.partner;
    setup->cbAdjPageLengthEPS->setChecked(c.adjust);
    View("A.EPS");
    answers.AnswerPrint(ToPdf("eps.pdf"));
    inbox->tbPrint->trigger();
    std::vector<std::string> lines = OutputLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "File: A.EPS");
    EXPECT_EQ(lines[1], "");
    // The heading's two lines belong to the first printed page.
    lines.erase(lines.begin(), lines.begin() + 2);
    EXPECT_EQ(PageLengths(lines), c.printed);
  }
}

TEST_F(ReportPrinting, withTheLinesPerPageFoundInTestModeEachEpsPageBeginsAPrintedPage) {
  gPartner = "AVAILITY";
  setup->cbAdjPageLengthEPS->setChecked(true);

  // Test mode with far too many lines per page: the last filler of the first printed page shows
  // the number to set.
  setup->cbLinesPerPageTest->setChecked(true);
  setup->seLinesPerPage->setValue(400);
  Catalogued("TEST.EPS", "EPS", EpsReport({2, 1}).c_str());
  View("TEST.EPS");
  answers.AnswerPrint(ToPdf("test.pdf"));
  inbox->tbPrint->trigger();
  const std::vector<std::string> test = Pages("test.pdf");
  ASSERT_GE(test.size(), 2u);
  const std::string last = LastLine(test[0]);
  ASSERT_EQ(last.rfind('*', 0), 0u) << last;
  const int found = std::stoi(last.substr(1));

  setup->cbLinesPerPageTest->setChecked(false);
  setup->seLinesPerPage->setValue(found);
  Catalogued("A.EPS", "EPS", EpsReport({4, 6, 3}).c_str());
  View("A.EPS");
  answers.AnswerPrint(ToPdf("eps.pdf"));
  inbox->tbPrint->trigger();
  const std::vector<std::string> pages = Pages("eps.pdf");
  ASSERT_EQ(pages.size(), 3u) << Joined(pages);
  EXPECT_EQ(FirstLine(pages[0]), "File: A.EPS");
  EXPECT_NE(pages[0].find("1PAGE 1"), std::string::npos);
  EXPECT_EQ(FirstLine(pages[1]), "1PAGE 2");
  EXPECT_EQ(FirstLine(pages[2]), "1PAGE 3");
}

// ---------------------------------------------------------------------------------------------
// The payer summary.

std::string PayerFixture(const std::string& name) {
  return fs::path(__FILE__).parent_path().parent_path().string() + "/fixtures/payer-summary/" + name;
}

class PayerSummary : public ReportPrinting {
 protected:
  PayerSummary() { summary = pdfs.file("summary.txt"); }
  // Opens the inbox on its catalogue with the reports shown as the focus moves.
  void OpenInbox() {
    inbox->tblReports.Close();
    inbox->tblReports.Open();
    inbox->cxGrid1DBTableView1->Reload();
    inbox->chkDisplayReport->setChecked(true);
  }
  void Run(const std::string& payer) {
    answers.AnswerFile(summary).AnswerFind({{payer, true}});
    inbox->SummaryReportbyPayer1->trigger();
  }
  std::string summary;
};

// Eleven head lines of a report.
std::string Head() {
  std::string head;
  for (int i = 1; i <= 11; ++i) head += "head line " + std::to_string(i) + "\n";
  return head;
}

std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST_F(PayerSummary, aReportWithSeveralPayerSectionsGivesThePayersShareOnly) {
  Catalogued("A.TXT", "TXT", fixtures::ReadAll(PayerFixture("several-payers.txt")).c_str());
  Catalogued("B.TXT", "TXT", "a report of another payer\n(Payer ID: 99999)\n");
  os::WriteFileAtomic(summary, "left from an earlier run\n");
  OpenInbox();
  Run("12345");
  EXPECT_EQ(fixtures::ReadAll(summary), fixtures::ReadAll(PayerFixture("several-payers.expected.txt")));
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Finished."});
  // The payer dialog searches downward only.
  const auto& shown = answers.AllShown();
  const auto dialog =
      std::find_if(shown.begin(), shown.end(), [](const ui::Shown& s) { return s.prompt == ui::Prompt::Find; });
  ASSERT_NE(dialog, shown.end());
  EXPECT_FALSE(dialog->find.offerDirection);
  EXPECT_TRUE(dialog->find.down);
}

TEST_F(PayerSummary, theEdgesOfAReportsShare) {
  struct Case {
    const char* what;
    std::string report;
    std::vector<std::string> written;
  };
  const std::string heads = Head();
  std::vector<std::string> headLines;
  for (int i = 1; i <= 11; ++i) headLines.push_back("head line " + std::to_string(i));
  auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> all = headLines;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  const std::string eq(74, '='), dash(21, '-');
  const std::vector<Case> cases = {
      {"the payer only in the head", "head line 1\npayer AB777 here\n" + Head().substr(Head().find("head line 3")) +
                                         "summary line\n" + eq + "\nnotes\n" + dash + "\nOTHER (Payer ID: 11111)\n  x\n",
       {}},
      {"neither rule", heads + "claim for AB777\nclaim for 11111\nlast AB777 line\n",
       with({"claim for AB777", "last AB777 line", ""})},
      {"only the payer's own sections, its ID compared with case", heads + eq + "\n" + dash + "\n" +
                                         "P (Payer ID: AB777)\n  one\nQ (Payer ID: ab777)\n  two\n",
       with({"", dash, "P (Payer ID: AB777)", "  one", ""})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Execute(gReportDir, "Delete From ediFiles");
    Catalogued("A.TXT", "TXT", c.report.c_str());
    OpenInbox();
    Run("AB777");
    std::vector<std::string> expected = c.written;
    if (expected.empty()) {
      // The head with the payer's line, then the dashes line between two empty lines.
      expected = {"head line 1", "payer AB777 here"};
      for (int i = 3; i <= 11; ++i) expected.push_back("head line " + std::to_string(i));
      expected.insert(expected.end(), {"", dash, ""});
    }
    EXPECT_EQ(fixtures::ReadAll(summary), Crlf(expected));
  }
}

TEST_F(PayerSummary, aReportIsChosenWhateverTheCaseOfThePayerIdAndNoMatchStillFinishes) {
  Catalogued("A.TXT", "TXT", (Head() + "claim for ab777\n").c_str());
  OpenInbox();
  Run("AB777");
  std::vector<std::string> expected;
  for (int i = 1; i <= 11; ++i) expected.push_back("head line " + std::to_string(i));
  expected.push_back("");
  EXPECT_EQ(fixtures::ReadAll(summary), Crlf(expected));

  Run("ZZ000");
  EXPECT_FALSE(fs::exists(summary));  // started afresh, and nothing matched
  EXPECT_EQ(answers.Texts(), (std::vector<std::string>{"Finished.", "Finished."}));
}

TEST_F(PayerSummary, aCancelledSaveDialogDoesNothing) {
  Catalogued("A.TXT", "TXT", "AB777\n");
  OpenInbox();
  os::WriteFileAtomic(summary, "kept\n");
  answers.AnswerFile("");
  inbox->SummaryReportbyPayer1->trigger();  // no payer dialog: an unanswered one would throw
  EXPECT_EQ(fixtures::ReadAll(summary), "kept\n");
  EXPECT_EQ(answers.Pending(), 0u);
}

// ---------------------------------------------------------------------------------------------
// "Process Report after Printing": a 997 of the practice's sent claim file.

class PrintAndProcess : public acktest::AckTest {
 protected:
  PrintAndProcess() {
    ack997 = TakeIn("REJ.997", acktest::Interchange({"GS*FA*CLEARINGHOUSE*SUB001*20240202*0905*777*X*005010X230",
                                                     "ST*997*0001", std::string("AK1*HC*") + kControl + "*005010X222A1",
                                                     "AK2*837*0001*005010X222A1", "AK5*R*5", "AK9*R*1*1*0",
                                                     "SE*6*0001", "GE*1*777"}));
    inbox->connPostTransmit.SetConnectPath(gReportDir);
    module.connPostTransmit.SetConnectPath(gReportDir);
    inbox->tblReports.Open();
    EXPECT_TRUE(inbox->tblReports.FindKey({"REJ.997"}));
    inbox->cbAutoPrint->setChecked(true);
  }
  ~PrintAndProcess() override { inbox->tblReports.Close(); }
  CatalogueRow Ack() const {
    for (const CatalogueRow& r : RowsOf(gReportDir))
      if (r.fileName == "REJ.997") return r;
    return {};
  }
  fixtures::TempDir pdfs;
  std::string ack997;
};

TEST_F(PrintAndProcess, theReportIsProcessedAfterAPrintedOrCancelledJobButNotAfterAFailedOne) {
  struct Case {
    const char* what;
    std::optional<ui::PrintSettings> print;  // none: the dialog is cancelled
    bool printed, processed;
  };
  const std::vector<Case> cases = {
      {"printed", ui::PrintSettings{1, "", pdfs.file("a.pdf")}, true, true},
      {"cancelled", std::nullopt, false, true},
      {"failed", ui::PrintSettings{1, "", pdfs.file("missing/a.pdf")}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetStatuses();
    Execute(gReportDir, "Update ediFiles Set Printed = False, Processed = False");
    if (c.print)
      answers.AnswerPrint(*c.print);
    else
      answers.AnswerPrint(false);
    inbox->tbPrint->trigger();
    EXPECT_EQ(Ack().printed, c.printed);
    EXPECT_EQ(Ack().processed, c.processed);
    // The 997 rejects the first transaction set: A, B and C get '1' when it was processed.
    EXPECT_EQ(ClaimRows(), Expected(c.processed ? "11122" : "22222"));
    EXPECT_TRUE(inbox->tblReports.FindKey({"REJ.997"}));
  }
}

TEST_F(PrintAndProcess, aReportWhoseClaimAnotherUserHeldStaysUnprocessedUntilPrintedAndProcessedAgain) {
  Execute(gReportDir, "Update ediFiles Set Printed = False, Processed = False");
  auto claim = std::make_unique<acktest::HeldClaim>(practice.DictionaryPath(), Of('B').number);
  answers.AnswerPrint(false);
  inbox->tbPrint->trigger();
  EXPECT_TRUE(answers.Saw("Claim " + Number('B') +
                          " of REJ.997 was not marked: another user was editing it. The report stays "
                          "unprocessed; process it again when the claim is free."));
  EXPECT_FALSE(Ack().processed);
  EXPECT_EQ(ClaimRows(), Expected("12122"));

  claim->Release();
  answers.AnswerPrint(false);
  inbox->tbPrint->trigger();
  EXPECT_TRUE(Ack().processed);
  EXPECT_EQ(ClaimRows(), Expected("11122"));
}

}  // namespace
