#include "shell/ReportBackup.h"

#include <stdlib.h>

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseCopy.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/os/StagingFolder.h"
#include "platform/os/ZipArchive.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WaitCursor.h"
#include "shell/RegistryHelpers.h"

namespace {

namespace fs = std::filesystem;

// The folder without its closing separator, so that its name and parent are its own.
fs::path FolderPath(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return fs::path(path);
}


// The files of a folder's tables that are not copied as they lie: the table file itself goes in
// as a consistent copy, its journals belong to the copy on disk only.
enum class FileKind { Plain, Tables, TablesJournal };

FileKind KindOf(const std::string& name) {
  const std::string tables = db::kFolderDatabase;
  if (name == tables) return FileKind::Tables;
  for (const char* suffix : {"-wal", "-shm", "-journal"})
    if (name == tables + suffix) return FileKind::TablesJournal;
  return FileKind::Plain;
}

const char* const kBackupFilter = "Backup Files (*.zip)|*.zip|All Files|*.*";

}  // namespace

void BackupReportFolder(const std::string& folder, const std::string& zipPath) {
  const fs::path root = FolderPath(folder);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) throw std::runtime_error("The folder " + folder + " does not exist.");

  os::StagingFolder copies(os::TempFolder(), "backup");
  std::vector<os::ZipItem> items;
  int copied = 0;
  fs::recursive_directory_iterator it(root, ec), end;
  if (ec) throw std::runtime_error("The folder " + folder + " cannot be read: " + ec.message());
  for (; it != end; it.increment(ec)) {
    if (ec) throw std::runtime_error("The folder " + folder + " cannot be read: " + ec.message());
    const fs::path& path = it->path();
    const std::string name = path.filename().string();
    const std::string entry = path.lexically_relative(root).generic_string();
    const fs::file_status status = it->symlink_status(ec);
    if (name.starts_with(os::kTempPrefix)) {
      // An unfinished copy or another job's staging folder: not part of the reports.
      if (fs::is_directory(status)) it.disable_recursion_pending();
      continue;
    }
    if (fs::is_directory(status)) {
      items.push_back({entry + "/", ""});
      continue;
    }
    if (!fs::is_regular_file(status)) continue;  // links and special files are not reports
    switch (KindOf(name)) {
      case FileKind::Plain:
        items.push_back({entry, path.string()});
        break;
      case FileKind::Tables: {
        const std::string copy = copies.Path() + std::to_string(++copied) + ".sqlite";
        db::Connection tables(path.parent_path().string() + "/");
        db::CopyDatabaseTo(tables, copy);
        items.push_back({entry, copy});
        break;
      }
      case FileKind::TablesJournal:
        break;
    }
  }
  os::WriteZip(zipPath, items);
}

void RestoreReportFolder(const std::string& zipPath, const std::string& folder,
                         const std::function<void()>& closeConnections) {
  const fs::path target = FolderPath(folder);
  const std::string parent = target.parent_path().string() + "/";
  std::error_code inside;
  const fs::path backupFolder = fs::weakly_canonical(fs::absolute(zipPath).parent_path(), inside);
  const fs::path replaced = fs::weakly_canonical(target, inside);
  const auto differ = std::mismatch(replaced.begin(), replaced.end(), backupFolder.begin(), backupFolder.end());
  // The old content is deleted after the swap: a backup kept inside it would go with it.
  if (differ.first == replaced.end())
    throw std::runtime_error(zipPath + " lies in the folder it would replace; move it elsewhere first");
  os::StagingFolder restored(parent, "restore");
  if (os::ExtractZip(zipPath, restored.Path()) == 0) throw std::runtime_error(zipPath + " holds no reports");

  if (closeConnections) closeConnections();
  std::error_code ec;
  const bool hadFolder = fs::exists(fs::symlink_status(target, ec));
  // The old content moves aside under a name of its own and is deleted only once the restored
  // folder has taken its place; a failed swap puts it back.
  std::string aside = parent + os::kTempPrefix + "replaced-XXXXXX";
  if (hadFolder) {
    if (!::mkdtemp(aside.data()))
      throw std::runtime_error("The folder " + folder + " cannot be replaced: " + std::strerror(errno));
    fs::rename(target, aside, ec);
    if (ec) {
      fs::remove(aside, ec);
      throw std::runtime_error("The folder " + folder + " cannot be replaced: " + ec.message());
    }
  }
  fs::rename(FolderPath(restored.Path()), target, ec);
  if (ec) {
    const std::string why = ec.message();
    if (hadFolder) {
      fs::rename(aside, target, ec);
      if (ec)
        throw std::runtime_error("The folder " + folder + " cannot be replaced: " + why +
                                 ". The reports that were there are kept in " + aside);
    }
    throw std::runtime_error("The folder " + folder + " cannot be replaced: " + why);
  }
  if (hadFolder) fs::remove_all(aside, ec);
}

TfrmReportBackup::TfrmReportBackup(QWidget* parent) : ui::Form(parent) {
  setObjectName("frmReportBackup");
  setWindowTitle("Backup or Restore Reports");
  auto* layout = new QVBoxLayout(this);
  lblFolder = new QLabel(this);
  lblFolder->setObjectName("lblFolder");
  layout->addWidget(lblFolder);
  auto* buttons = new QHBoxLayout;
  btnBackup = new QPushButton("Backup", this);
  btnBackup->setObjectName("btnBackup");
  btnRestore = new QPushButton("Restore", this);
  btnRestore->setObjectName("btnRestore");
  btnClose = new QPushButton("Close", this);
  btnClose->setObjectName("btnClose");
  for (QPushButton* button : {btnBackup, btnRestore, btnClose}) buttons->addWidget(button);
  layout->addLayout(buttons);
  connect(btnBackup, &QPushButton::clicked, this, &TfrmReportBackup::btnBackupClick);
  connect(btnRestore, &QPushButton::clicked, this, &TfrmReportBackup::btnRestoreClick);
  connect(btnClose, &QPushButton::clicked, this, [this] { SetModalResult(ui::ModalResult::Cancel); });
}

void TfrmReportBackup::Execute(const std::string& folder, const std::string& proposedName) {
  folder_ = folder;
  proposedName_ = proposedName;
  lblFolder->setText(QString::fromStdString("Reports folder: " + folder));
  ShowModal();
}

void TfrmReportBackup::btnBackupClick() {
  const std::string file =
      ui::SaveFile("Backup Reports", GetMyDocumentsDir(), kBackupFilter, 1, proposedName_);
  if (file.empty()) return;
  try {
    {
      ui::WaitCursor wait;
      BackupReportFolder(folder_, file);
    }
    ui::ShowMessage("The reports were backed up to " + file + ".");
  } catch (const std::exception& e) {
    ui::ShowMessage(std::string("The reports were not backed up: ") + e.what());
  }
}

void TfrmReportBackup::btnRestoreClick() {
  const std::string file = ui::OpenFile("Restore Reports", GetMyDocumentsDir(), kBackupFilter);
  if (file.empty()) return;
  if (ui::MessageDlg("The reports in " + folder_ + " will be replaced with those of the backup " + file +
                         ". Do you want to continue?",
                     ui::DlgType::Confirmation, ui::kYesNo) != ui::Button::Yes)
    return;
  try {
    {
      ui::WaitCursor wait;
      RestoreReportFolder(file, folder_, CloseConnections);
    }
    ui::ShowMessage("The reports were restored from " + file + ".");
  } catch (const os::ZipEntryRefused& e) {
    ui::ShowMessage("The backup " + file + " was not restored: " + e.what() + ".");
  } catch (const std::exception& e) {
    ui::ShowMessage(std::string("The reports were not restored: ") + e.what());
  }
}
