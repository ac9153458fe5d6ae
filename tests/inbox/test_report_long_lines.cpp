// Received files with a line of megabytes, or of millions of lines, in the report view and the
// commands that read the view: the view shows such a line cut, or the file's first lines, with a
// note and at once, and every command that reads the report's lines (converters, printing, the
// payer summary, the searches) still reads them whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ReportViewFixture.h"
#include "X12Files.h"
#include "fixtures/LongLines.h"
#include "fixtures/TempDir.h"
#include "platform/report/PdfPages.h"
#include "shell/OutputWindow.h"

namespace {

using namespace intaketest;
using namespace reportviewtest;

using fixtures::LongLine;
using fixtures::ShownAs;
using fixtures::ShownLines;
using fixtures::TextCutNote;

constexpr std::size_t kLimit = ui::RichEdit::kShownLineLength;

std::string Lf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A clearinghouse report of about a megabyte of ordinary lines with one line of 2 MiB amid them.
std::vector<std::string> ReportWithHugeLine(const std::string& huge) {
  std::vector<std::string> lines;
  for (int i = 0; lines.size() < 12000; ++i)
    lines.push_back("PCN " + std::to_string(100000 + i) + "  SMITH, JOHN  " + std::string(50, ' ') +
                    "ACCEPTED");
  lines.insert(lines.begin() + 5000, huge);
  return lines;
}

class LongLines : public ReportView {
 protected:
  LongLines() {
    output = std::make_unique<TfrmOutput>();
    frmOutput = output.get();
  }
  ~LongLines() override { frmOutput = nullptr; }
  std::unique_ptr<TfrmOutput> output;
  fixtures::TempDir pdfs;
};

TEST_F(LongLines, theViewShowsAFileWithAHugeLineCutAndItsOtherLinesAsTheyAre) {
  const std::string huge = LongLine(2u << 20, "R");
  const std::vector<std::string> report = ReportWithHugeLine(huge);
  // An 835 of one segment of a megabyte, one segment per line as intake stores it.
  const std::string segment = "NTE*ADD*" + LongLine(1u << 20, "N");
  const std::string remittance = X12Lines({"GS*HP*SENDER*RECEIVER*20240307*0905*1*X*005010X221A1",
                                           "ST*835*0001", segment, "SE*3*0001", "GE*1*1"});
  struct Case {
    const char* name;
    const char* ext;
    std::string content;
  };
  const Case cases[] = {
      {"ONE.RSP", "RSP", huge + "\r\n"},
      {"BIG.RSP", "RSP", Lf(report)},
      {"BIG.835", "835", remittance},
  };
  gPartner = "OFFICEALLY";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Catalogued(c.name, c.ext, c.content.c_str());
    View(c.name);
    const std::vector<std::string> lines = LinesOf(c.content);  // the file's lines, read whole
    EXPECT_EQ(Shown(), lines);
    EXPECT_EQ(ShownLines(*inbox->reFile), ShownAs(lines));
    EXPECT_EQ(fixtures::ReadAll(gReportDir + c.name), c.content);  // the file stays as received
  }
}

TEST_F(LongLines, aConverterReadsAHugeSegmentWholeAndItsLineIsShownCut) {
  // A 997 whose element error quotes two megabytes of bad data.
  const std::string data = LongLine(2u << 20, "D");
  Catalogued("BAD.997", "997",
             X12Lines({"GS*FA*CLEARINGHOUSE*SUB001*20240307*0905*1*X*005010X230", "ST*997*0001",
                       "AK1*HC*603200005", "AK2*837*0001", "AK3*NM1*8**8", "AK4*3*66*7*" + data, "AK5*R*5",
                       "AK9*R*1*1*0", "SE*8*0001", "GE*1*1"})
                 .c_str());
  View("BAD.997");
  const std::string error = "Element: 3\tRef: 66\tError: 7\tData: " + data;
  const std::vector<std::string> lines = Shown();
  ASSERT_EQ(std::count(lines.begin(), lines.end(), error), 1);
  EXPECT_EQ(ShownLines(*inbox->reFile), ShownAs(lines));
  EXPECT_EQ(lines.back(), "Group Status: REJECTED");
  EXPECT_EQ(Colour(), "rejected (red)");
}

TEST_F(LongLines, printingAReportWithAHugeLinePrintsItUnderItsHeading) {
  EXPECT_TRUE(pdfpages::ToolsInstalled());
  const std::string huge = LongLine(2u << 20, "P");
  const std::vector<std::string> report = {"RESPONSE REPORT", huge, "LAST LINE OF THE REPORT"};
  gPartner = "OFFICEALLY";
  Catalogued("A.RSP", "RSP", Lf(report).c_str());
  View("A.RSP");
  answers.AnswerPrint(ui::PrintSettings{1, "", pdfs.file("a.pdf")});
  inbox->tbPrint->trigger();
  // The Information window holds the report whole under its heading and prints it as shown.
  std::vector<std::string> printed = {"File: A.RSP", ""};
  printed.insert(printed.end(), report.begin(), report.end());
  EXPECT_EQ(LinesOf(*frmOutput->mmoOutput), printed);
  EXPECT_EQ(ShownLines(*frmOutput->mmoOutput), ShownAs(printed));
  std::string pages;
  for (const std::string& page : pdfpages::PageTexts(pdfs.file("a.pdf"))) pages += page;
  for (const char* text : {"File: A.RSP", "RESPONSE REPORT", "P0.P1.P2.", "LAST LINE OF THE REPORT"})
    EXPECT_NE(pages.find(text), std::string::npos) << text;
}

TEST_F(LongLines, thePayerSummaryFindsAPayerPastTheCutOfALineAndWritesTheLineWhole) {
  const std::string summary = pdfs.file("summary.txt");
  std::string report;
  for (int i = 1; i <= 11; ++i) report += "head line " + std::to_string(i) + "\n";
  const std::string claim = LongLine(kLimit * 5, "C") + " PAYER AB777";
  report += claim + "\n";
  Catalogued("A.TXT", "TXT", report.c_str());
  inbox->tblReports.Open();
  inbox->cxGrid1DBTableView1->Reload();
  inbox->chkDisplayReport->setChecked(true);
  answers.AnswerFile(summary).AnswerFind({{"AB777", true}});
  inbox->SummaryReportbyPayer1->trigger();
  std::string expected;
  for (int i = 1; i <= 11; ++i) expected += "head line " + std::to_string(i) + "\r\n";
  expected += claim + "\r\n\r\n";
  EXPECT_EQ(fixtures::ReadAll(summary), expected);
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Finished."});
}

// A received file of 3 MB of empty lines with a PGP message after them: the view shows its first
// lines and a note of how many it has, and the commands read every line.
TEST_F(LongLines, aFileOfMillionsOfLinesIsShownInPartAndReadWhole) {
  constexpr int kShown = ui::RichEdit::kShownLines;
  std::string content(3'000'000, '\n');
  content += "-----BEGIN PGP MESSAGE-----\nCLAIM 4471 REJECTED\n";
  std::vector<std::string> lines(3'000'000, "");
  lines.insert(lines.end(), {"-----BEGIN PGP MESSAGE-----", "CLAIM 4471 REJECTED"});
  gPartner = "OFFICEALLY";
  Catalogued("MANY.RSP", "RSP", content.c_str());
  View("MANY.RSP");
  std::vector<std::string> shown(kShown, "");
  shown.push_back(TextCutNote(kShown, lines.size()));
  EXPECT_EQ(ShownLines(*inbox->reFile), shown);
  EXPECT_EQ(Shown(), lines);

  // The report search finds a line past those shown and selects the note of them; searched on,
  // it finds nothing more.
  answers.AnswerFind({{"claim 4471", true}});
  inbox->tbSearchReport->trigger();
  EXPECT_EQ(inbox->reFile->textCursor().selectedText().toStdString(), shown.back());
  EXPECT_TRUE(answers.Texts().empty());
  inbox->FindDialog2Find({"claim 4471", true});
  EXPECT_EQ(answers.Texts(), std::vector<std::string>{"Text was not found."});

  // The PGP message is known for one, and the Information window gets every line.
  inbox->Decrypt1->trigger();
  EXPECT_NE(answers.Last().text.find("cannot be decrypted"), std::string::npos) << answers.Last().text;
  answers.AnswerModal(ui::ModalResult::OK);
  inbox->OpeninSeparateWindow1->trigger();
  EXPECT_EQ(LinesOf(*frmOutput->mmoOutput), lines);
  EXPECT_EQ(ShownLines(*frmOutput->mmoOutput), shown);
}

}  // namespace
