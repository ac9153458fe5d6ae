#pragma once
// A workstation taking files in: a complete practice context whose receiver data folder and
// work folder lie in temporary folders, the windows intake uses (the report inbox, the
// Progress window, Program Setup for the ERA export folder, the transfer window for the move of
// chosen files into the work folder), scripted messages, and a record of every 835 handed to
// remittance intake, which stands in for it by moving the file into the ERA folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/ScopedEnv.h"
#include "fixtures/TempDir.h"
#include "inbox/ReportCatalogue.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/os/Files.h"
#include "platform/ui/AppControl.h"
#include "platform/ui/Pump.h"
#include "platform/ui/ScriptedAnswerer.h"
#include "shell/PracticeContext.h"
#include "shell/ProgressWindow.h"
#include "shell/SetupWindow.h"
#include "transfer/TransferWindow.h"

namespace intaketest {

namespace fs = std::filesystem;

// One call of remittance intake.
struct Remitted {
  std::string file;     // the path handed over
  std::string content;  // the file as it was handed over
  std::string inPath;
  char fDel = 0, eDel = 0, sEnd = 0;
};

// One catalogue row.
struct CatalogueRow {
  std::string fileName, ext;
  int type = 0;
  db::Date date;
  bool printed = false, processed = false;
  std::string fileGroup;
  bool tracked = false, trackFailed = false, applied = false;
  std::string payerName, check, amount;
};

// The rows of the catalogue in a folder, in FileName order.
inline std::vector<CatalogueRow> RowsOf(const std::string& folder) {
  db::Connection connection(folder);
  if (!connection.TableExists("ediFiles")) return {};
  db::Query q(&connection);
  q.SQL.Add("Select * From ediFiles Order By FileName");
  q.Open();
  std::vector<CatalogueRow> rows;
  for (q.First(); !q.Eof(); q.Next()) {
    CatalogueRow r;
    r.fileName = q.FieldByName("FileName").AsString();
    r.ext = q.FieldByName("EXT").AsString();
    r.type = static_cast<int>(q.FieldByName("Type").AsInteger());
    r.date = q.FieldByName("Date").AsDate();
    r.printed = q.FieldByName("Printed").AsBoolean();
    r.processed = q.FieldByName("Processed").AsBoolean();
    r.fileGroup = q.FieldByName("FileGroup").AsString();
    if (q.HasField("Tracked")) r.tracked = q.FieldByName("Tracked").AsBoolean();
    if (q.HasField("TrackFailed")) r.trackFailed = q.FieldByName("TrackFailed").AsBoolean();
    r.applied = q.FieldByName("APPLIED").AsBoolean();
    r.payerName = q.FieldByName("PAYERNAME").AsString();
    r.check = q.FieldByName("CHECK").AsString();
    r.amount = q.FieldByName("AMOUNT").AsString();
    rows.push_back(r);
  }
  return rows;
}

// A file written into a folder and catalogued there with a row of that name, kind, Type and
// date (the folder's catalogue made when missing).
inline void CatalogueFile(const std::string& folder, const std::string& name, const std::string& ext, int type,
                          db::Date date, const std::string& content = "x", bool printed = false,
                          bool processed = false) {
  os::WriteFileAtomic(folder + name, content);
  db::Connection connection(folder);
  catalogue::Create(connection);
  catalogue::Upgrade(connection);
  catalogue::Replace(connection, catalogue::Row{name, ext, type, date, printed, processed, ""});
}

// The names of the files of a folder (not its sub folders), sorted.
inline std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().filename() != "tables.sqlite" &&
        e.path().filename().string().rfind("tables.sqlite-", 0) != 0)
      names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A modification time of the past, as clearinghouse files carry it: 2023-05-06 10:20:30 UTC.
inline const os::FileTime kArrived{1683368430, 0};

inline os::FileTime ModifiedOf(const std::string& path) {
  os::FileTime time;
  os::GetFileModified(path, time);
  return time;
}

inline db::Date LocalDateOf(const os::FileTime& time) {
  const os::LocalTime local = os::ToLocalTime(time);
  return db::Date(local.year, local.month, local.day);
}

class IntakeTest : public ::testing::Test {
 protected:
  IntakeTest() {
    ResetPracticeContext();
    ui::ResetTerminated();
    gPartner = "CLAIMMD";
    gSubmitterID = "SUB001";
    gRootDataPath = root.dir();
    gReportRoot = root.dir() + "Quorvane/";
    gReportDir = gReportRoot + "CLAIMMD_SUB001/";
    gWorkRoot = appData.dir() + "Quorvane/";
    gWorkDir = gWorkRoot + "CLAIMMD_SUB001/";
    fs::create_directories(gReportDir + "Archive");
    fs::create_directories(gWorkDir);
    fs::create_directories(eraExport.path());

    progress = std::make_unique<TfrmProgress>();
    frmProgress = progress.get();
    setup = std::make_unique<TfrmSetup>();
    frmSetup = setup.get();
    ftp = std::make_unique<TfrmFtp>();
    frmFtp = ftp.get();
    inbox = std::make_unique<TfrmPostTransmit>();
    frmPostTransmit = inbox.get();
    inbox->AddRemittance = [this](const std::string& f, const std::string& p, char fDel, char eDel,
                                  char sEnd) {
      remitted.push_back({f, fixtures::ReadAll(f), p, fDel, eDel, sEnd});
      if (failRemittance) throw std::runtime_error("The EOB catalogue could not be written.");
      fs::create_directories(p);
      fs::rename(f, p + fs::path(f).filename().string());
    };
  }
  ~IntakeTest() override {
    frmPostTransmit = nullptr;
    frmFtp = nullptr;
    frmSetup = nullptr;
    frmProgress = nullptr;
    inbox.reset();
    ftp.reset();
    setup.reset();
    progress.reset();
    ResetPracticeContext();
  }

  // A file waiting in the work folder, with the modification time it arrived with.
  std::string Waiting(const std::string& name, const std::string& content) {
    const std::string path = gWorkDir + name;
    os::WriteFileAtomic(path, content);
    os::SetFileModified(path, kArrived);
    return path;
  }
  void SetERAExport(const std::string& folder) {
    setup->edtERAExport->setText(QString::fromStdString(folder));
  }

  std::vector<CatalogueRow> Rows() const { return RowsOf(gReportDir); }
  static std::vector<std::string> Stored() { return FilesIn(gReportDir); }
  static std::vector<std::string> WorkFiles() { return FilesIn(gWorkDir); }

  ScopedRegistry registry;
  fixtures::TempDir root;     // Medisoft's root data folder: the receiver data folder lies in it
  fixtures::TempDir appData;  // the user's application-data folder: the work folder lies in it
  fixtures::TempDir eraExport;
  ui::ScriptedAnswerer answers;
  std::unique_ptr<TfrmProgress> progress;
  std::unique_ptr<TfrmSetup> setup;
  std::unique_ptr<TfrmFtp> ftp;
  std::unique_ptr<TfrmPostTransmit> inbox;
  std::vector<Remitted> remitted;
  bool failRemittance = false;
};

}  // namespace intaketest
