// Maintenance of the report catalogue and its folder: pack and index, the archive, the purges,
// recovery of uncatalogued files, broken links and the Date column's type.
//
// The maintenance commands work on the receiver data folder's catalogue (they are offered in the
// main view only). A file and its row leave together: a file is deleted before its row, and a
// file that cannot be deleted keeps its row; an archived file is deleted only once its copy in
// "Archive/" is complete.
#include <QCoreApplication>
#include <exception>
#include <stdexcept>
#include <vector>

#include "inbox/ReportCatalogue.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/db/Errors.h"
#include "platform/db/SharedWrites.h"
#include "platform/os/Files.h"
#include "platform/os/Strings.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Pump.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "shell/ProgressWindow.h"

namespace {

const char* const kTable = "ediFiles";

// The kind of the catalogue's Date column (Date or TimeStamp).
db::ColumnKind DateKind(db::Connection& connection) {
  db::Query date(&connection);
  date.SQL.Assign({"Select [Date] From ediFiles Where 1 = 0"});
  date.Open();
  return date.FieldByName("Date").Kind();
}

// The Progress window's label and a look at it before the next step.
void ProgressStep(const char* label) {
  if (frmProgress) frmProgress->Label1->setText(label);
  ui::ProcessMessages();
}

void ProgressAdvance() {
  if (frmProgress) frmProgress->gTotal->AddProgress(1);
}

// The modification time of a file as a local timestamp; null when it has none.
db::DateTime ModifiedAt(const std::string& path) {
  os::FileTime time;
  if (!os::GetFileModified(path, time)) return {};
  const os::LocalTime local = os::ToLocalTime(time);
  return {db::Date(local.year, local.month, local.day), local.hour, local.minute, local.second};
}

// The kinds Recover passes over: archives, settings, the table files and backups.
bool Passed(const std::string& ext) { return os::OneOf(ext, {"ZIP", "INI", "ADT", "ADI", "ADM", "BAK", "XSL", "TMP"}); }

// The Type a recovered file gets from its kind: acknowledgments 8, else as intake gives it.
int RecoveredType(const std::string& ext) { return os::OneOf(ext, {"997", "ACK", "999"}) ? 8 : catalogue::TypeOf(ext); }

bool Catalogued(db::Connection& connection, const std::string& name) {
  db::Query single(&connection);
  single.SQL.Assign(catalogue::SingleReportStatement());
  single.ParamByName("fil").SetString(name);
  single.Open();
  return !single.IsEmpty();
}

}  // namespace

db::Date TfrmPostTransmit::ArchiveLimit() { return db::Date::Today().AddDays(-180); }

// --- Pack and Index ---------------------------------------------------------------------------

bool TfrmPostTransmit::FileMaintenance() {
  if (frmProgress) {
    frmProgress->gTotal->SetMinValue(0);
    frmProgress->gTotal->SetMaxValue(3);
    frmProgress->gTotal->SetProgress(0);
    frmProgress->Show();
  }
  const bool done = ui::ShowingErrors([this] {
    // The inbox lets go of the catalogue; the exclusive use fails while another workstation
    // writes to it or holds one of its rows.
    tblReports.Close();
    connPostTransmit.Disconnect();
    db::Connection exclusive(gReportDir);
    exclusive.BeginExclusiveUse(kTable);
    try {
      ProgressStep("Indexing Claim Responses...");
      exclusive.ReindexTable(kTable);
      if (!catalogue::HasIndexes(exclusive)) db::ExecuteScript(exclusive, catalogue::IndexScript());
      exclusive.Commit();
    } catch (...) {
      exclusive.Rollback();
      throw;
    }
    ProgressAdvance();
    ProgressStep("Packing...");
    exclusive.PackTable(kTable);
    exclusive.Disconnect();
    ProgressAdvance();
    ProgressStep("Indexing EOBs...");
    if (IndexEobs) IndexEobs(gReportDir + "835" + PathDelim);
    ProgressAdvance();
  });
  if (frmProgress) frmProgress->Close();
  return done;
}

void TfrmPostTransmit::PackandIndex2Click() {
  // "Done." only after a maintenance that finished: after an error the clerk has its message.
  if (FileMaintenance()) ui::ShowMessage("Done.");
  Close();
}

// --- Rows and files ---------------------------------------------------------------------------

bool TfrmPostTransmit::DeleteReport(const std::string& name) {
  const std::string file = catalogue::FileIn(gReportDir, name);
  // A row whose name leads out of the folder names no file of it: it is left as it is.
  if (file.empty()) return false;
  if (os::FileExists(file) && !os::DeleteFile(file)) {
    ui::ShowMessage("The file " + file + " could not be deleted: " + os::LastFileError());
    return false;
  }
  catalogue::Remove(connPostTransmit, name);
  return true;
}

void TfrmPostTransmit::PurgeOld(int type, const char* ext) {
  DisableButts(false);
  ui::ShowingErrors([&] {
    db::Query work(&connPostTransmit);
    work.SQL.Assign(catalogue::WorkStatement("Where Type = :typ and EXT = :ext and [Date] < :after"));
    work.ParamByName("typ").SetInteger(type);
    work.ParamByName("ext").SetString(ext);
    // The day after the limit: a timestamp of the limit's day is on or before it too.
    work.ParamByName("after").SetDate(ArchiveLimit().AddDays(1));
    work.Open();
    for (work.First(); !work.Eof(); work.Next()) DeleteReport(work.FieldByName("FileName").AsString());
  });
  AllReports1Click();
  Refresh1Click();
  DisableButts(true);
}

void TfrmPostTransmit::Purge837filesolderthan180days1Click() { PurgeOld(5, "837"); }

void TfrmPostTransmit::Purge997filesolderthan180days1Click() { PurgeOld(8, "997"); }

// --- Archive ----------------------------------------------------------------------------------

void TfrmPostTransmit::ArchiveRow(const db::Query& row) {
  const std::string name = row.FieldByName("FileName").AsString();
  const std::string archiveDir = gReportDir + "Archive" + PathDelim;
  const std::string source = catalogue::FileIn(gReportDir, name);
  if (source.empty()) {
    ui::ShowMessage("\"" + name + "\" does not name a file of " + gReportDir + ": it is not archived.");
    return;
  }
  const std::string target = archiveDir + name;
  {
    // The archive row and the archive copy go together: a copy that fails leaves no row behind.
    db::WaitingTransaction tx(connPostTransmitArchive);
    if (!Catalogued(connPostTransmitArchive, name)) {
      db::Query add(&connPostTransmitArchive);
      add.SQL.Assign(catalogue::InsertStatement());
      add.ParamByName("fname").SetString(name);
      add.ParamByName("exte").SetString(row.FieldByName("EXT").AsString());
      add.ParamByName("typ").SetInteger(row.FieldByName("Type").AsInteger());
      add.ParamByName("dat").SetValue(row.FieldByName("Date").AsValue());
      add.ParamByName("prnted").SetBoolean(row.FieldByName("Printed").AsBoolean());
      add.ParamByName("proc").SetBoolean(row.FieldByName("Processed").AsBoolean());
      add.ParamByName("app").SetBoolean(row.FieldByName("Applied").AsBoolean());
      add.ParamByName("paynam").SetString(row.FieldByName("PayerName").AsString());
      add.ParamByName("chk").SetString(row.FieldByName("Check").AsString());
      add.ParamByName("amt").SetString(row.FieldByName("Amount").AsString());
      add.ParamByName("filgroup").SetString(row.FieldByName("FileGroup").AsString());
      add.ExecSQL();
    }
    // A file of that name already in "Archive/" (archived before, or left there) is replaced:
    // the report being archived is the one its row describes. The copy appears complete or not
    // at all.
    if (!os::CopyFile(source, target, false) || !os::FileExists(target)) {
      ui::ShowMessage("The file " + source + " could not be copied to " + archiveDir + ": " + os::LastFileError() +
                      " It stays in the report list.");
      return;
    }
    tx.Commit();
  }
  DeleteReport(name);
}

void TfrmPostTransmit::ArchiveReports1Click() {
  if (ui::MessageDlg("Archive file(s)?", ui::DlgType::Confirmation, ui::kYesNo) == ui::Button::Yes) {
    const std::string archiveDir = gReportDir + "Archive" + PathDelim;
    DisableButts(false);
    ui::ShowingErrors([&] {
      connPostTransmitArchive.Disconnect();
      connPostTransmitArchive.SetConnectPath(archiveDir);
      if (!os::ForceDirectories(archiveDir))
        throw std::runtime_error("The folder " + archiveDir + " could not be created: " + os::LastFileError());
      catalogue::Create(connPostTransmitArchive);
      catalogue::Upgrade(connPostTransmitArchive);
      db::Query work(&connPostTransmit);
      work.SQL.Assign(catalogue::WorkStatement("Where [Date] < :limit"));
      work.ParamByName("limit").SetDate(ArchiveLimit());
      work.Open();
      if (frmProgress) {
        frmProgress->Label1->setText("Archiving...");
        frmProgress->gTotal->SetMinValue(0);
        frmProgress->gTotal->SetMaxValue(work.RecordCount());
        frmProgress->gTotal->SetProgress(0);
        frmProgress->gCurrent->hide();
        frmProgress->Show();
      }
      for (work.First(); !work.Eof(); work.Next()) {
        if (frmProgress) frmProgress->BringToFront();
        try {
          ArchiveRow(work);
        } catch (const std::exception& e) {
          ui::ShowMessage(e.what());
        }
        ProgressAdvance();
        ui::ProcessMessages();
      }
    });
    connPostTransmitArchive.Disconnect();
  }
  if (frmProgress) {
    frmProgress->Label1->setText("_____");
    frmProgress->Close();
    frmProgress->gCurrent->show();
  }
  AllReports1Click();
  Refresh1Click();
  DisableButts(true);
}

// --- Recover and broken links -----------------------------------------------------------------

void TfrmPostTransmit::RecoverFilesRemovedfromIndex1Click() {
  AllFiles1Click();
  ui::ShowingErrors([this] {
    std::vector<std::string> names;
    ListFilesAsStored(gReportDir + "*.*", names);
    for (const std::string& stored : names) {
      const std::string name = os::UpperAscii(stored);
      const std::string ext = GetExt3(name);
      // The folder's own files (its tables, the holds' lock files) are no reports: renaming the
      // lock file of a hold would let a second workstation take the hold while the first has it.
      if (name.find(".IDENTCACHE") != std::string::npos || catalogue::OwnFile(name) || Passed(ext) ||
          name.size() > catalogue::kFileNameWidth || Catalogued(connPostTransmit, name))
        continue;
      // A row names its file in upper case, as intake stores files; a file of another spelling
      // is renamed first, unless a file of the upper-case name is there (it is taken by itself).
      if (stored != name && !os::MoveFile(gReportDir + stored, gReportDir + name, false)) continue;
      setWindowTitle(QString::fromStdString(name));
      ui::ProcessMessages();
      const db::DateTime modified = ModifiedAt(gReportDir + name);
      catalogue::Row row;
      row.fileName = name;
      row.kind = ext;
      row.type = RecoveredType(ext);
      row.date = modified.date;
      row.printed = true;
      row.processed = true;
      db::UnderWriteLock(connPostTransmit, [&] {
        db::Query add(&connPostTransmit);
        add.SQL.Assign(catalogue::InsertStatement());
        catalogue::BindInsert(add, row);
        add.ParamByName("app").SetBoolean(true);
        add.ExecSQL();
      });
    }
  });
  ui::ShowMessage("Done.");
}

void TfrmPostTransmit::FixBrokenlinks1Click() {
  DisableButts(false);
  chkDisplayReport->setChecked(false);
  ui::ShowingErrors([this] {
    db::Query work(&connPostTransmit);
    work.SQL.Assign(catalogue::WorkStatement(""));
    work.Open();
    for (work.First(); !work.Eof(); work.Next()) {
      const std::string name = work.FieldByName("FileName").AsString();
      // A name that leads out of the folder names no file of it: its row is broken too.
      const std::string file = catalogue::FileIn(gReportDir, name);
      if (file.empty() || !os::FileExists(file)) catalogue::Remove(connPostTransmit, name);
    }
  });
  Refresh1Click();
  chkDisplayReport->setChecked(true);
  DisableButts(true);
}

// --- Conversions ------------------------------------------------------------------------------

void TfrmPostTransmit::DeleteXML9971Click() {
  ui::ShowingErrors([this] {
    db::Query work(&connPostTransmit);
    work.SQL.Assign(catalogue::WorkStatement("Where EXT = 'XML' and Type = 8"));
    work.Open();
    for (work.First(); !work.Eof(); work.Next()) DeleteReport(work.FieldByName("FileName").AsString());
    db::UnderWriteLock(connPostTransmit, [this] {
      db::Query updtFileExt(&connPostTransmit);
      updtFileExt.SQL.Assign({"Update EDIFiles", "Set EXT = :ex, Type = :typ", "Where EXT = '997' and Type = 5"});
      updtFileExt.ParamByName("ex").SetString("997");
      updtFileExt.ParamByName("typ").SetInteger(10);
      updtFileExt.ExecSQL();
    });
  });
  AllReports1Click();
  Refresh1Click();
}

void TfrmPostTransmit::SwitchDateColumn(bool toTimeStamp) {
  const db::ColumnKind from = toTimeStamp ? db::ColumnKind::Date : db::ColumnKind::TimeStamp;
  if (DateKind(connPostTransmit) != from) return;
  const bool open = tblReports.Active();
  tblReports.Close();
  // modDateField / modDateFieldToDate: the column is rebuilt with every row, value and index.
  db::UnderWriteLock(connPostTransmit, [&] {
    connPostTransmit.Execute(std::string("Alter Table ediFiles Alter COLUMN [Date][Date] ") +
                             (toTimeStamp ? "TimeStamp" : "Date"));
  });
  if (open) tblReports.Open();
}

void TfrmPostTransmit::ConvertDateToTimeStamp1Click() {
  chkDisplayReport->setChecked(false);
  ui::ShowingErrors([this] {
    SwitchDateColumn(true);
    AllFiles1Click();
    db::Query work(&connPostTransmit);
    work.SQL.Assign(catalogue::WorkStatement(""));
    work.Open();
    db::UnderWriteLock(connPostTransmit, [&] {
      db::Query stamp(&connPostTransmit);
      stamp.SQL.Assign({"Update ediFiles", "Set [Date] = :dat", "Where FileName = :fil"});
      for (work.First(); !work.Eof(); work.Next()) {
        const std::string name = work.FieldByName("FileName").AsString();
        const std::string file = catalogue::FileIn(gReportDir, name);
        if (file.empty() || !os::FileExists(file)) continue;
        stamp.ParamByName("dat").SetDateTime(ModifiedAt(file));
        stamp.ParamByName("fil").SetString(name);
        stamp.ExecSQL();
        ui::ProcessMessages();
      }
    });
  });
  AllReports1Click();
  Refresh1Click();
  FocusGridLast();
  chkDisplayReport->setChecked(true);
}

void TfrmPostTransmit::ConvertTimeStamptoDate1Click() {
  ui::ShowingErrors([this] { SwitchDateColumn(false); });
}
