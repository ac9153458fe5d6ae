// Printing of the inbox's reports through the Information window, and the payer summary.
//
// A report is printed converted when its kind has a readable form for printing and otherwise as
// it was received; the catalogue's marks follow what was printed. A report that cannot be read,
// converted or printed is said to the clerk and keeps its row unprinted and unprocessed, so that
// no report is taken for printed that never reached the printer.
#include <QApplication>
#include <QDialog>
#include <algorithm>
#include <exception>
#include <fstream>
#include <stdexcept>

#include "inbox/ReportCatalogue.h"
#include "inbox/ReportInboxWindow.h"
#include "inbox/ReportLines.h"
#include "inbox/ReportViewer.h"
#include "platform/db/Query.h"
#include "platform/os/Files.h"
#include "platform/os/Strings.h"
#include "platform/ui/Messages.h"
#include "shell/OutputWindow.h"
#include "shell/RegistryHelpers.h"
#include "shell/PracticeContext.h"
#include "shell/ProgressWindow.h"
#include "shell/SetupWindow.h"

namespace {

using os::OneOf;

// The kinds printed in their readable form: by "Print Selected Report" (what the report view
// shows) and by "Print All", which converts fewer kinds and prints the others as received.
bool PrintedConverted(const std::string& ext, bool selected) {
  if (OneOf(ext, {"997", "999"})) return true;
  if (OneOf(ext, {"DPR", "EBR", "IBR"})) return gPartner == "AVAILITY";
  if (!selected) return false;
  if (OneOf(ext, {"277CA", "27S"})) return true;
  return ext == "RSP" && gPartner == "PRACTICEINSIGHT";
}

bool AdjustsEps(const std::string& ext) {
  return ext == "EPS" && gPartner == "AVAILITY" && frmSetup && frmSetup->cbAdjPageLengthEPS->isChecked();
}

// The heading of a printed report; "Print Selected Report" leaves an empty line below it.
std::string Heading(const std::string& name, bool selected) {
  return "File: " + name + (selected ? "\n" : "");
}

// The title of the payer dialog, by which it is closed when the extraction has ended.
const char* const kPayerDialog = "Summary Report by Payer";

// A run of count c characters.
bool HasRun(const std::string& line, char c, std::size_t count) {
  return line.find(std::string(count, c)) != std::string::npos;
}

}  // namespace

void TfrmPostTransmit::FillPrintout(const std::string& name, const std::string& ext, bool selected) {
  const std::string path = FileOf(name);
  if (path.empty() || !os::FileExists(path)) throw std::runtime_error("Could not find " + ViewFolder() + name);
  ui::RichEdit& output = *frmOutput->mmoOutput;
  output.Clear();
  const std::string heading = Heading(name, selected);
  if (PrintedConverted(ext, selected)) {
    reFile->SetTextColor(reportcolor::WindowText());
    reFile->LoadFromFile(path);
    if (const std::function<void()>& convert = Converter(KindConverterFor(ext, gPartner))) convert();
    output.SetText(reFile->Text());
  } else if (selected && AdjustsEps(ext)) {
    reFile->LoadFromFile(path);
    // The heading's lines share the first printed page with the report's first page.
    AdjEPSReport(static_cast<int>(std::count(heading.begin(), heading.end(), '\n')) + 1);
  } else {
    output.LoadFromFile(path);
  }
  output.SetText(heading + "\n" + output.Text());
}

bool TfrmPostTransmit::PrintRow(const std::string& name, const std::string& ext, bool selected, bool withDialog) {
  try {
    FillPrintout(name, ext, selected);
    return frmOutput->PrintReport(name, withDialog);
  } catch (const std::exception& e) {
    throw std::runtime_error("The report " + name + " was not printed: " + e.what());
  }
}

void TfrmPostTransmit::tbPrintClick() {
  if (!frmOutput) return;
  DisableButts(false);
  frmOutput->mmoOutput->setFont(FontDialog1Font);
  if (HasRow()) {
    const std::string name = tblReports.FieldByName("FileName").AsString();
    const std::string ext = tblReports.FieldByName("EXT").AsString();
    if (ext == "XML") {
      ui::ShowMessage("To print this response, Right Click on the report image below and select Print.");
      SetMarks("Printed", true, {name});
    } else {
      bool printed = false;
      bool failed = false;
      try {
        printed = PrintRow(name, ext, true, true);
      } catch (const std::exception& e) {
        failed = true;
        ui::ShowMessage(e.what());
      }
      if (printed) SetMarks("Printed", true, {name});
      // A report whose printing failed is not processed: the clerk prints it again first.
      if (!failed && cbAutoPrint->isChecked()) ToolButton1Click();
    }
  }
  Refresh1Click();
  DisableButts(true);
}

void TfrmPostTransmit::tbPrintallClick() { PrintAllUnprinteda(); }

void TfrmPostTransmit::PrintAllUnprinteda() {
  if (!frmOutput) return;
  DisableButts(false);
  frmOutput->mmoOutput->setFont(FontDialog1Font);
  struct Unprinted {
    std::string name, ext;
    bool processed = false;  // when the run began
  };
  std::vector<Unprinted> rows;
  const bool listed = ui::ShowingErrors([&] {
    db::Query qryUnprinted(&connPostTransmit);
    qryUnprinted.SQL.Assign(catalogue::UnprintedStatement());
    qryUnprinted.Open();
    for (qryUnprinted.First(); !qryUnprinted.Eof(); qryUnprinted.Next())
      rows.push_back({qryUnprinted.FieldByName("FileName").AsString(), qryUnprinted.FieldByName("EXT").AsString(),
                      qryUnprinted.FieldByName("Processed").AsBoolean()});
  });
  if (listed && rows.empty()) {
    ui::ShowMessage("There are no unprinted reports.");
  } else if (listed && frmOutput->PrintDialog1.Execute()) {
    if (frmProgress) {
      frmProgress->gTotal->SetMinValue(0);
      frmProgress->gTotal->SetMaxValue(static_cast<int>(rows.size()));
      frmProgress->gTotal->SetProgress(0);
      frmProgress->Show();
    }
    const bool marksProcessed = !OneOf(gPartner, {"AVAILITY", "CAREVU"});
    for (const Unprinted& row : rows) {
      // The run stops at a report that was not printed: it and the reports after it stay
      // unprinted, so the next run takes them again.
      try {
        PrintRow(row.name, row.ext, false, false);
      } catch (const std::exception& e) {
        ui::ShowMessage(e.what());
        break;
      }
      SetMarks("Printed", true, {row.name});
      if (!row.processed && marksProcessed) SetMarks("Processed", true, {row.name});
      // A response report's rejections reach the claims before it counts as processed.
      if (cbAutoPrint->isChecked() && !row.processed && row.ext == "RSP" && CareVuStep(row.name))
        MarkProcessed(row.name);
      if (frmProgress) frmProgress->gTotal->AddProgress(1);
    }
  }
  if (frmProgress) frmProgress->Close();
  Refresh1Click();
  DisableButts(true);
  // Every run ends so, a stopped one too: the report that was not printed has been named above.
  ui::ShowMessage("Complete.");
}

void TfrmPostTransmit::AdjEPSReport(int headingLines) {
  if (!frmOutput || !frmSetup) return;
  const int perPage = frmSetup->seLinesPerPage->value();
  const bool testMode = frmSetup->cbLinesPerPageTest->isChecked();
  std::string text;
  // The counter starts full, so the first page start adds nothing; every later one fills the
  // page before it. Each page start sets the counter to 1, the first one plus the printout's
  // heading lines, which take the top of the first printed page.
  int counter = perPage + 1;
  bool firstPage = true;
  for (const std::string& line : reportlines::LinesOf(*reFile)) {
    if (!line.empty() && line[0] == '1') {
      while (counter < perPage + 1) {
        text += (testMode ? "*" + std::to_string(counter) : std::string()) + "\n";
        ++counter;
      }
      counter = firstPage ? 1 + headingLines : 1;
      firstPage = false;
    } else {
      ++counter;
    }
    text += line + "\n";
  }
  frmOutput->mmoOutput->SetText(text);
}

void TfrmPostTransmit::SummaryReportbyPayer1Click() {
  const std::string file =
      ui::SaveFile("Summary Report by Payer", GetMyDocumentsDir(), "Text Files|*.txt|All Files|*.*", 1);
  if (file.empty()) return;
  if (os::FileExists(file) && !os::DeleteFile(file)) {
    ui::ShowMessage("The file " + file + " could not be replaced: " + os::LastFileError());
    return;
  }
  cxGrid1DBTableView1->FocusFirst();
  QCoreApplication::processEvents();
  ui::FindRequest request;
  request.title = kPayerDialog;
  request.offerDirection = false;
  ui::FindText(request, [this, file](const ui::FindStep& step) { FindDialog3Find(step, file); });
}

void TfrmPostTransmit::FindDialog3Find(const ui::FindStep& step, const std::string& locFilename) {
  ui::LayoutGrid& grid = *cxGrid1DBTableView1;
  if (step.text.empty()) return;
  const QString payer = QString::fromStdString(step.text);
  bool written = true;
  if (grid.FocusedRow() >= 0) {
    // The focused report is shown afresh: the view may hold another text since the focus came.
    doloadf();
    for (;;) {
      // The report's lines whole: a payer ID past the end of a line the view shows cut counts.
      if (QString::fromStdString(reFile->Text()).contains(payer, Qt::CaseInsensitive))
        written = ui::ShowingErrors([&] { CopyPayerContent(locFilename, step.text); });
      // The report view follows the focus while "Display Reports" is on; else it is loaded here.
      if (!written || !grid.FocusNext()) break;
      if (!chkDisplayReport->isChecked()) doloadf();
      QCoreApplication::processEvents();
    }
  }
  if (written) ui::ShowMessage("Finished.");
  if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
    if (dialog->windowTitle() == kPayerDialog) dialog->reject();
}

void TfrmPostTransmit::CopyPayerContent(const std::string& locFilename, const std::string& payerID) {
  std::ofstream out(locFilename, std::ios::binary | std::ios::app);
  if (!out) throw std::runtime_error("The file " + locFilename + " could not be written.");
  auto write = [&out](const std::string& line) { out << line << "\r\n"; };
  const std::vector<std::string> lines = reportlines::LinesOf(*reFile);
  const std::size_t count = lines.size();
  std::size_t i = 0;
  // The report's head.
  for (; i < count && i < 11; ++i) write(lines[i]);
  // The lines above the "=" rule that name the payer.
  for (; i < count && !HasRun(lines[i], '=', 74); ++i)
    if (lines[i].find(payerID) != std::string::npos) write(lines[i]);
  // The "-" rule, then the payer's own sections below it.
  while (i < count && !HasRun(lines[i], '-', 21)) ++i;
  if (i < count) {
    write("");
    write(lines[i]);
    const std::string own = "(Payer ID: " + payerID + ")";
    bool inSection = false;
    for (++i; i < count; ++i) {
      if (lines[i].find(own) != std::string::npos)
        inSection = true;
      else if (lines[i].find("(Payer ID: ") != std::string::npos)
        inSection = false;
      if (inSection) write(lines[i]);
    }
  }
  write("");
  out.flush();
  if (!out) throw std::runtime_error("The file " + locFilename + " could not be written.");
}
