// The 835 viewer's archive and maintenance commands: moving old EOBs into the archive, the
// Archived and Printed marks, the filter that hides archived EOBs, deleting an EOB's working
// tables, and the repair of the practice's statement notes.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/db/Errors.h"
#include "platform/os/Files.h"
#include "platform/os/Process.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Pump.h"
#include "remittance/EobCatalogue.h"
#include "remittance/EraAutopostWindow.h"
#include "remittance/EraViewerWindow.h"
#include "shell/PathHelpers.h"
#include "shell/ProgressWindow.h"

using ui::Named;

namespace {

// The Progress window over the rows of one archive run, hidden at the end however it ends.
class ArchiveProgress {
 public:
  explicit ArchiveProgress(size_t rows) {
    if (!frmProgress) return;
    frmProgress->gTotal->SetMinValue(0);
    frmProgress->gTotal->SetMaxValue(static_cast<int>(rows));
    frmProgress->gTotal->SetProgress(0);
    frmProgress->Show();
  }
  ~ArchiveProgress() {
    if (frmProgress) frmProgress->Close();
  }
  ArchiveProgress(const ArchiveProgress&) = delete;
  ArchiveProgress& operator=(const ArchiveProgress&) = delete;
  void Step() {
    if (!frmProgress) return;
    frmProgress->raise();
    frmProgress->gTotal->AddProgress(1);
    ui::ProcessMessages();
  }
};

// The columns both tables have, so that a catalogue of an older version is archived with what
// it holds.
std::string SharedColumns(db::Connection& conn) {
  const std::vector<std::string> archive = conn.TableColumns("EOB_ARCHIVE");
  std::string list;
  for (const std::string& column : conn.TableColumns("EOBS")) {
    for (const std::string& a : archive) {
      if (db::SameName(a, column)) {
        list += (list.empty() ? "" : ", ") + column;
        break;
      }
    }
  }
  return list;
}

// The archive run's last line: its list stays closed until the clerk refreshes it.
constexpr const char* kSeeTheCatalogueAgain = "Choose View, Refresh to see the EOBs left in the catalogue.";

std::string JoinIds(const std::vector<int64_t>& ids) {
  std::string out;
  for (int64_t id : ids) out += (out.empty() ? "" : ", ") + std::to_string(id);
  return out;
}

// The working folder of an EOB, refused when it would not be a folder of its own inside the
// ERA folder (a chart prefix holding a path separator, or a link to another place).
void RequireInsideEraFolder(const std::string& folder, const std::string& eraFolder) {
  std::string name = folder.substr(0, folder.size() - (folder.empty() ? 0 : 1));
  const bool inside = folder.rfind(eraFolder, 0) == 0 &&
                      (name = name.substr(eraFolder.size())).find_first_of("/\\") == std::string::npos &&
                      !name.empty() && name != "." && name != "..";
  std::error_code ec;
  if (!inside || std::filesystem::is_symlink(std::filesystem::path(eraFolder) / name, ec)) {
    throw std::runtime_error("The working folder " + folder + " is not a folder of the ERA folder " + eraFolder +
                             "; nothing was deleted. Check the chart prefix of the ERA options.");
  }
}

}  // namespace

void Tfrm835View::BuildMaintenanceCommands() {
  OpenFolder = os::ShellOpen;
  // An action placed before another of the menu (at the end without one).
  auto item = [this](QWidget* menu, QAction* before, const char* name, const char* caption) {
    QAction* action = Named(new QAction(caption, this), name);
    menu->insertAction(before, action);
    addAction(action);
    return action;
  };

  tbDeleteReport = item(ToolBar1, tbSetup, "tbDeleteReport", "Archive Check");
  tbDeleteReport->setToolTip("Delete Report");

  Mark1 = Named(new QMenu("Mark", this), "Mark1");
  Tools1->insertMenu(UpdateERASupportData1, Mark1);
  MarkAllPrinted1 = item(Mark1, nullptr, "MarkAllPrinted1", "Mark All Printed");
  FixArchivedStatus1 = item(Mark1, nullptr, "FixArchivedStatus1", "Fix Archived Status");
  MarkThisListArchived1 = item(Mark1, nullptr, "MarkThisListArchived1", "Mark This List Archived");
  UnmarkThisListArchived1 = item(Mark1, nullptr, "UnmarkThisListArchived1", "Unmark This List Archived");
  DeleteWorkingTables1 = item(Tools1, ArchiveEOBs1, "DeleteWorkingTables1", "Delete Working Tables");
  Fixes1 = Named(Tools1->addMenu("Fixes"), "Fixes1");
  ChangeTransactionNoteType1 = item(Fixes1, nullptr, "ChangeTransactionNoteType1", "Change Transaction Note Type");

  DeleteReport1 = item(pmGrid, ShowOnlyChecksFromSameFile1, "DeleteReport1", "Delete Report");
  HideArchivedEOBs1 = item(pmGrid, OpenWorkingDirectory1, "HideArchivedEOBs1", "Hide Archived EOBs");

  ui::OnCommand(this, ArchiveEOBs1, [this] { ArchiveEOBs1Click(); });
  ui::OnCommand(this, tbDeleteReport, [this] { tbDeleteReportClick(); });
  ui::OnCommand(this, DeleteReport1, [this] { tbDeleteReportClick(); });
  ui::OnCommand(this, DeleteWorkingTables1, [this] { DeleteWorkingTables1Click(); });
  ui::OnCommand(this, MarkAllPrinted1, [this] { MarkAllPrinted1Click(); });
  ui::OnCommand(this, FixArchivedStatus1, [this] { FixArchivedStatus1Click(); });
  ui::OnCommand(this, MarkThisListArchived1, [this] { MarkListArchived(true); });
  ui::OnCommand(this, UnmarkThisListArchived1, [this] { MarkListArchived(false); });
  ui::OnCommand(this, HideArchivedEOBs1, [this] { HideArchived(""); });
  ui::OnCommand(this, ChangeTransactionNoteType1, [this] { ChangeTransactionNoteType1Click(); });
}

// ---- The archive run ----

std::vector<int64_t> Tfrm835View::SetArchiveMarks() {
  // The marks by payment date, one row at a time, so that a row another workstation holds
  // keeps its mark instead of stopping the run; all rows in one transaction.
  std::vector<std::unique_ptr<db::Query>> marks;
  for (std::string statement : eobs::ArchiveMarksStatement()) {
    while (!statement.empty() && (statement.back() == ';' || statement.back() == ' ')) statement.pop_back();
    marks.push_back(std::make_unique<db::Query>(&conn835));
    marks.back()->SQL.Add(statement + " And ID = :id");
  }
  std::vector<int64_t> ids;
  {
    db::Query all(&conn835);
    all.SQL.Add("Select ID From EOBS");
    all.Open();
    for (; !all.Eof(); all.Next()) ids.push_back(all.Fields(0).AsInteger());
  }
  // The rule's last statement marks the EOBs old enough for the archive.
  std::vector<int64_t> held;
  db::Connection::Transaction marking(conn835);
  for (const int64_t id : ids) {
    for (auto& mark : marks) {
      try {
        mark->ParamByName("id").SetInteger(id);
        mark->ExecSQL();
      } catch (const db::DbError& e) {
        if (!e.IsLockConflict()) throw;
        if (mark == marks.back()) held.push_back(id);
      }
    }
  }
  marking.Commit();
  return held;
}

void Tfrm835View::ArchiveEOBs1Click() {
  if (tblReports.Active() && !grdReports->PostEdit()) return;
  // The viewer's list stays closed from here on: the clerk opens the viewer again to see what
  // is left in the catalogue.
  tblReports.Close();
  grdReports->Reload();
  std::vector<int64_t> locked = SetArchiveMarks();
  eobs::CreateArchiveWhenMissing(conn835);
  conn835.Disconnect();
  {
    // An archive of an older version lacks the index that keeps each EOB in it once.
    db::Table archive(&conn835, "EOB_ARCHIVE");
    archive.IndexName = "IDXID";
    try {
      archive.Open();
    } catch (const db::DbError&) {
      qryAddArchiveIDXID.ExecSQL();
      archive.Open();
    }
  }

  std::vector<int64_t> ids;
  {
    db::Query marked(&conn835);
    marked.SQL.Add("Select ID From EOBS Where Archived = True Order By PaymentDate, PayerName, ID");
    marked.Open();
    for (; !marked.Eof(); marked.Next()) ids.push_back(marked.Fields(0).AsInteger());
  }

  int moved = 0;
  std::string stopped;
  {
    ArchiveProgress progress(ids.size());
    db::Table catalogue(&conn835, "EOBS");
    db::Query archived(&conn835), copy(&conn835), remove(&conn835);
    archived.SQL.Add("Select Count(*) From EOB_ARCHIVE Where ID = :id");
    const std::string columns = SharedColumns(conn835);
    copy.SQL.Add("Insert Into EOB_ARCHIVE (" + columns + ") Select " + columns + " From EOBS Where ID = :id");
    remove.SQL.Add("Delete From EOBS Where ID = :id");
    int64_t at = 0;
    try {
      catalogue.Open();
      for (const int64_t id : ids) {
        at = id;
        progress.Step();
        archived.Close();
        archived.ParamByName("id").SetInteger(id);
        archived.Open();
        const bool inArchive = archived.Fields(0).AsInteger() > 0;
        archived.Close();
        if (inArchive || !catalogue.Locate({"ID"}, {db::Value(id)})) continue;
        // An EOB another workstation is applying stays until its posting is over.
        std::optional<db::RecordHold> hold;
        try {
          hold.emplace(catalogue);
        } catch (const db::DbError& e) {
          if (!e.IsLockConflict()) throw;
          if (std::find(locked.begin(), locked.end(), id) == locked.end()) locked.push_back(id);
          continue;
        }
        // The EOB is in one table, never both or neither.
        db::Connection::Transaction moving(conn835);
        copy.ParamByName("id").SetInteger(id);
        if (copy.ExecSQL() != 1) throw std::runtime_error("the EOB could not be copied into the archive");
        remove.ParamByName("id").SetInteger(id);
        remove.ExecSQL();
        moving.Commit();
        ++moved;
      }
    } catch (const std::exception& e) {
      stopped = "Archiving stopped at the EOB with ID " + std::to_string(at) + ": " + e.what() + "\n" +
                std::to_string(moved) + " EOB(s) were moved into the archive before it; it and the EOBs after it " +
                "are still in the catalogue.";
    }
  }

  // Deleted rows leave the catalogue's file.
  std::string packing;
  try {
    conn835.PackTable("EOBS");
  } catch (const std::exception& e) {
    packing = std::string("The catalogue could not be packed: ") + e.what();
  }
  conn835.Disconnect();

  // The list is empty now: the clerk is told what the run did and how to see the catalogue again.
  std::string report = !stopped.empty() ? stopped
                       : moved == 0     ? std::string("No EOBs were archived.")
                                        : std::to_string(moved) + " EOB(s) were moved into the archive.";
  if (!locked.empty()) {
    report += "\n" + std::string("These EOBs appear to be locked by another user and were not ") +
              "archived (ID): " + JoinIds(locked) + ".";
  }
  if (!packing.empty()) report += "\n" + packing;
  ui::ShowMessage(report + "\n" + kSeeTheCatalogueAgain);
}

// ---- Deleting the working tables ----

void Tfrm835View::tbDeleteReportClick() {
  if (grdReports->FocusedRow() < 0 || !grdReports->PostEdit()) return;
  if (!ui::AskYesNo("Do you want to archive this check?")) return;
  std::optional<db::RecordHold> hold;
  if (!HoldEob(hold)) return;
  // The EOB is marked whatever became of its working tables.
  ui::ShowingErrors([this] { DeleteWorkingTables(); });
  tblReports.Edit();
  tblReports.FieldByName("Archived").SetBoolean(true);
  tblReports.Post();
  grdReports->Reload();
}

void Tfrm835View::DeleteWorkingTables1Click() {
  if (grdReports->FocusedRow() < 0 || !grdReports->PostEdit()) return;
  std::optional<db::RecordHold> hold;
  if (!HoldEob(hold)) return;
  DeleteWorkingTables();
}

void Tfrm835View::DeleteWorkingTables() {
  const std::string folder = EobWorkingFolder(tblReports.FieldByName("ID").AsInteger());
  RequireInsideEraFolder(folder, EraFolder());
  if (frm835Autopost) {
    frm835Autopost->CloseEob();
    frm835Autopost->connAutopostDir.Disconnect();
  }
  conn835Post.Disconnect();
  conn835Post.SetConnectPath(folder);
  if (!os::DirectoryExists(folder)) {
    ui::ShowMessage("Working tables for this EOB do not exists.");
    return;
  }
  if (!ui::AskYesNo("Do you want to delete the working tables. All progress for the EOB will be lost.")) return;
  // The folder's tables go first (a file that cannot be deleted, or their schema on the database
  // server, ends the deletion with the folder and the rest in place).
  conn835Post.Disconnect();
  db::DeleteTablesOf(folder);
  // Only an empty folder goes: files the clerk left there stay, and the folder is shown.
  std::error_code ec;
  std::filesystem::remove(folder.substr(0, folder.size() - 1), ec);
  if (!os::DirectoryExists(folder)) {
    ui::ShowMessage("Directory sucessfully deleted");
  } else {
    ui::ShowMessage("Unable to delete directory");
    if (OpenFolder) OpenFolder(folder);
  }
}

// ---- Marks and the filter ----

void Tfrm835View::MarkAllPrinted1Click() {
  if (!ui::AskYesNo("Do you want to mark all EOBs printed?")) return;
  updtAllPrinted.ExecSQL();
  Refresh1Click();
}

void Tfrm835View::FixArchivedStatus1Click() {
  qryFixArchivedStatus.ExecSQL();
  Refresh1Click();
}

void Tfrm835View::MarkListArchived(bool archived) {
  if (!tblReports.Active() || !grdReports->PostEdit()) return;
  if (!ui::AskYesNo(archived ? "Are you sure you want to mark all listed EOBs as Archived?"
                             : "Are you sure you want to mark all listed EOBs as not Archived?")) {
    return;
  }
  // The rows the grid lists, in its order: its filter decides which EOBs are marked.
  std::vector<int64_t> ids;
  for (int row = 0; row < grdReports->RowCount(); ++row) {
    grdReports->FocusRow(row);
    ids.push_back(tblReports.FieldByName("ID").AsInteger());
  }
  for (const int64_t id : ids) {
    if (!tblReports.Locate({"ID"}, {db::Value(id)})) continue;
    tblReports.Edit();
    tblReports.FieldByName("Archived").SetBoolean(archived);
    tblReports.Post();
  }
  grdReports->Reload();
}

void Tfrm835View::HideArchived(const std::string& shownAs) {
  DisableButts(false);
  grdReports->SetFilter({{{"Archived", ui::FilterOp::Equal, "False"}}, shownAs});
  grdReports->FocusLast();
  DisableButts(true);
}

// ---- Fixes ----

void Tfrm835View::ChangeTransactionNoteType1Click() {
  if (ui::MessageDlg("Are you sure you want to change all Statement Note documentation type to Transaction "
                     "Note(Internal Use)",
                     ui::DlgType::Confirmation, ui::kYesNo) != ui::Button::Yes) {
    return;
  }
  db::Query updtTransNoteType(&frm835Autopost->conn835APMedisoft);
  updtTransNoteType.SQL.Add(
      "Update MWTRN Set \"Documentation Type\" = :newtyp Where \"Documentation Type\" = :oldtyp");
  updtTransNoteType.ParamByName("newtyp").SetString("T");
  updtTransNoteType.ParamByName("oldtyp").SetString("S");
  updtTransNoteType.ExecSQL();
  ui::ShowMessage("Update finished.");
}
