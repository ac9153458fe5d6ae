// Batch report processing: the inbox commands that read returned reports for the claims they
// reject, one report, every unprocessed report, or the unprocessed reports of the list shown;
// the CAREVU step; the 997 and 999 steps; "List 837 Claims".
//
// Which reader a report gets depends on its kind and the clearinghouse partner. A row is marked
// Processed only when its reader ran to its end (a missing file's message included) and wrote
// every claim it was to write, or when its kind has no reader for the partner; a row whose reader
// did not run, ended on an error, or left claims unwritten because another user held them stays
// waiting (the clerk is told which claims), so that no list hides a report whose rejections were
// never applied, and processing it again later writes them. The one exception
// is a 999 in "Process unprocessed in this list": 999s are read one at a time, and the list's
// command marks one Processed without reading it.
#include <QCoreApplication>
#include <cstdint>
#include <exception>
#include <vector>

#include "inbox/ReportCatalogue.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/db/Query.h"
#include "platform/os/Files.h"
#include "platform/ui/Messages.h"
#include "shell/PracticeContext.h"
#include "shell/PracticeManagement.h"
#include "shell/ProgressWindow.h"

namespace {

bool IsPartner(std::initializer_list<const char*> partners) {
  for (const char* p : partners)
    if (gPartner == p) return true;
  return false;
}

bool IsClearinghouseReport(const std::string& ext) { return ext == "IBR" || ext == "DPR" || ext == "EBR"; }

// The Progress window with its gauge at 0 of count.
void StartProgress(int count) {
  if (!frmProgress) return;
  frmProgress->gCurrent->SetMinValue(0);
  frmProgress->gCurrent->SetMaxValue(count);
  frmProgress->gCurrent->SetProgress(0);
  frmProgress->Show();
}

// Why a report stays unprocessed: the claims another user kept its reader from writing.
std::string UnmarkedText(const std::string& report, const std::vector<int64_t>& claims) {
  std::string numbers;
  for (std::size_t i = 0; i < claims.size(); ++i) numbers += (i > 0 ? ", " : "") + std::to_string(claims[i]);
  const bool one = claims.size() == 1;
  return std::string(one ? "Claim " : "Claims ") + numbers + " of " + report + (one ? " was" : " were") +
         " not marked: another user was editing " + (one ? "it" : "them") +
         ". The report stays unprocessed; process it again when " +
         (one ? "the claim is" : "the claims are") + " free.";
}

}  // namespace

TfrmPostTransmit::RowReader TfrmPostTransmit::ReaderOf(const std::string& ext) {
  if (ext == "RSP") return IsPartner({"CAREVU"}) ? RowReader::CareVu : RowReader::None;
  if (ext == "IBR" || ext == "DPR")
    return IsPartner({"AVAILITY", "CLAIMMD"}) ? RowReader::ClearinghouseReport : RowReader::None;
  if (ext == "EBR") return IsPartner({"AVAILITY"}) ? RowReader::ClearinghouseReport : RowReader::None;
  if (ext == "997") return RowReader::Ack997;
  if (ext == "999") return RowReader::Ack999;
  return RowReader::None;
}

RejectionRun TfrmPostTransmit::ReadClearinghouseReportRow() {
  const std::string ext = tblReports.FieldByName("EXT").AsString();
  const std::string path = RowFile();
  if (path.empty() || !os::FileExists(path)) {
    ui::ShowMessage("Could not find " + ViewFolder() + tblReports.FieldByName("FileName").AsString());
    return {};
  }
  if (ext == "IBR") return frmPracticeManagement->ProcessRejectsIBR(path);
  if (ext == "DPR") return frmPracticeManagement->ProcessRejectsDPR(path);
  return frmPracticeManagement->ProcessRejectsEBR(path);
}

void TfrmPostTransmit::MarkProcessed(const std::string& fileName) { SetMarks("Processed", true, {fileName}); }

bool TfrmPostTransmit::ConcludeRow(const std::string& fileName, const RejectionRun& run) {
  if (!run.unmarked.empty()) ui::ShowMessage(UnmarkedText(fileName, run.unmarked));
  if (run.Complete()) MarkProcessed(fileName);
  return run.ran;
}

TfrmPostTransmit::CareVuOutcome TfrmPostTransmit::ProcessRejects(const std::string& filename) {
  const std::string path = FileOf(filename);
  bool loaded = false;
  if (!path.empty()) {
    try {
      reFile->LoadFromFile(path);
      loaded = true;
    } catch (const std::exception&) {
    }
  }
  if (!loaded) {
    ui::ShowMessage("Could not find " + ViewFolder() + filename);
    return CareVuOutcome::DealtWith;
  }
  // Only CAREVU's own response reports are read.
  if (reFile->Line(0).find("CareVu") == std::string::npos) return CareVuOutcome::NotCareVu;

  db::Query qrySingleReport(&connPostTransmit);
  qrySingleReport.SQL.Assign(catalogue::SingleReportStatement());
  qrySingleReport.ParamByName("fil").SetString(filename);
  qrySingleReport.Open();
  if (qrySingleReport.IsEmpty() || qrySingleReport.FieldByName("Type").AsInteger() != 10 ||
      qrySingleReport.FieldByName("EXT").AsString() != "RSP") {
    ui::ShowMessage(filename + " is not an rsp file.");
    return CareVuOutcome::DealtWith;
  }
  qrySingleReport.Close();
  const bool read = frmPracticeManagement->ProcessRejectsCareVu(path);
  Refresh1Click();
  return read ? CareVuOutcome::DealtWith : CareVuOutcome::Failed;
}

RejectionRun TfrmPostTransmit::CareVuRun(const std::string& filename) {
  const CareVuOutcome outcome = ProcessRejects(filename);
  if (outcome == CareVuOutcome::Failed) {
    frmPracticeManagement->CheckRejects();  // lets other workstations have the scratch table
    return {false, {}};
  }
  // What the report held reaches the claims before its row counts as processed.
  const RejectionRun applied = frmPracticeManagement->CheckRejects();
  if (outcome == CareVuOutcome::DealtWith) ConcludeRow(filename, applied);
  return applied;
}

bool TfrmPostTransmit::CareVuStep(const std::string& filename) { return CareVuRun(filename).Complete(); }

RejectionRun TfrmPostTransmit::ProcessSelectedAcknowledgment(const char* ext) {
  if (!HasRow() || tblReports.FieldByName("EXT").AsString() != ext) return {false, {}};
  const std::string name = tblReports.FieldByName("FileName").AsString();
  const std::string path = RowFile();
  RejectionRun run;
  if (path.empty() || !os::FileExists(path)) {
    ui::ShowMessage("Could not find " + ViewFolder() + name);
  } else if (std::string(ext) == "997") {
    run = frmPracticeManagement->Process997BatchRej(path);
    // A claim another user held in the batch step does not keep the others from the claim step.
    if (run.ran) run.Add(frmPracticeManagement->Process997ClaimRej(path));
  } else {
    run = frmPracticeManagement->Process999BatchRej(path);
    if (run.ran) run.Add(frmPracticeManagement->Process999ClaimRej(path));
  }
  ConcludeRow(name, run);
  return run;
}

void TfrmPostTransmit::N9972Click() { ProcessSelectedAcknowledgment("997"); }

void TfrmPostTransmit::ProcessSelected9991Click() { ProcessSelectedAcknowledgment("999"); }

void TfrmPostTransmit::List837Claims1Click() {
  if (!HasRow() || tblReports.FieldByName("EXT").AsString() != "997") return;
  const std::string path = RowFile();
  if (path.empty()) return;
  frmPracticeManagement->List837Claims(path);
}

void TfrmPostTransmit::ToolButton1Click() {
  if (!HasRow()) return;
  DisableButts(false);
  const std::string ext = tblReports.FieldByName("EXT").AsString();
  const std::string name = tblReports.FieldByName("FileName").AsString();
  switch (ReaderOf(ext)) {
    case RowReader::CareVu:
      if (ui::MessageDlg("Would you like to process the current file for rejections?", ui::DlgType::Information,
                         ui::kYesNo) == ui::Button::Yes) {
        CareVuStep(name);
        ui::ShowMessage("Complete.");
      }
      break;
    case RowReader::ClearinghouseReport:
      ConcludeRow(name, ReadClearinghouseReportRow());
      break;
    case RowReader::Ack997:
      N9972Click();
      break;
    case RowReader::Ack999:
      ProcessSelected9991Click();
      break;
    case RowReader::None:
      break;
  }
  DisableButts(true);
  Refresh1Click();
}

bool TfrmPostTransmit::ProcessListedRow() {
  const std::string ext = tblReports.FieldByName("EXT").AsString();
  const std::string name = tblReports.FieldByName("FileName").AsString();
  const RowReader own = ReaderOf(ext);
  if (gPartner == "CAREVU") {
    // Every row goes to the CAREVU step, which reads only CAREVU's own response reports.
    const RejectionRun careVu = CareVuRun(name);
    if (!careVu.ran) return false;
    if (own == RowReader::CareVu) {
      if (careVu.Complete()) MarkProcessed(name);
      return true;
    }
  }
  if (IsClearinghouseReport(ext) && gPartner == "AVAILITY")
    return ConcludeRow(name, ReadClearinghouseReportRow());
  if (ext == "997") return ProcessSelectedAcknowledgment("997").ran;
  // A 999 is read one at a time only: a batch that meets one (only the list's can) counts it as
  // dealt with unread. A CLAIMMD IBR or DPR waits for "Process this report".
  if (own == RowReader::None || own == RowReader::Ack999) MarkProcessed(name);
  return true;
}

void TfrmPostTransmit::ToolButton2Click() {
  DisableButts(false);
  std::string error;
  try {
    std::vector<std::string> names;
    db::Query qryUnprocessed(&connPostTransmit);
    qryUnprocessed.SQL.Assign(catalogue::UnprocessedStatement());
    qryUnprocessed.Open();
    for (qryUnprocessed.First(); !qryUnprocessed.Eof(); qryUnprocessed.Next())
      names.push_back(qryUnprocessed.FieldByName("FileName").AsString());
    qryUnprocessed.Close();
    if (names.empty()) {
      ui::ShowMessage("There are no unprocessed reports.");
    } else if (ui::MessageDlg("Would you like to process all unprocessed files for rejects?",
                              ui::DlgType::Information, ui::kYesNo) == ui::Button::Yes) {
      StartProgress(static_cast<int>(names.size()));
      for (const std::string& name : names) {
        // The report view follows the row made current ("Display Reports" is on).
        if (tblReports.Active() && tblReports.FindKey({name})) {
          cxGrid1DBTableView1->SyncToTable();
          if (!ProcessListedRow()) break;
        }
        if (frmProgress) frmProgress->gCurrent->AddProgress(1);
        QCoreApplication::processEvents();
      }
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  DisableButts(true);
  if (frmProgress) frmProgress->Close();
  AllReports1Click();
  Refresh1Click();
  FocusTableLast();
  ui::ShowMessage("Complete.");
  if (!error.empty()) ui::ShowMessage(error);
}

void TfrmPostTransmit::Processunprocessedinthislist1Click() {
  DisableButts(false);
  std::string error;
  try {
    if (ui::MessageDlg("Would you like to process all unprocessed files for rejects?", ui::DlgType::Information,
                       ui::kYesNo) == ui::Button::Yes) {
      ui::LayoutGrid& grid = *cxGrid1DBTableView1;
      StartProgress(grid.RowCount());
      // The rows shown when the command began, in the grid's order: marking rows may change
      // what a filter shows, never which rows this command takes.
      std::vector<std::string> names;
      for (int row = 0; row < grid.RowCount(); ++row) names.push_back(grid.Text(row, "FileName"));
      for (const std::string& name : names) {
        if (tblReports.Active() && tblReports.FindKey({name})) {
          grid.SyncToTable();
          if (!tblReports.FieldByName("Processed").AsBoolean() && !ProcessListedRow()) break;
        }
        if (frmProgress) frmProgress->gCurrent->AddProgress(1);
        QCoreApplication::processEvents();
      }
      Refresh1Click();
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  DisableButts(true);
  if (frmProgress) frmProgress->Close();
  ui::ShowMessage("Complete.");
  if (!error.empty()) ui::ShowMessage(error);
}
