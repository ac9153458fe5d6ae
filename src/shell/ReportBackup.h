#pragma once
// "Backup or Restore Reports": the receiver data folder (its reports, its catalogue and those
// of its subfolders, the 835 and Archive folders) saved to one zip file the clerk names, and
// put back from such a file.
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <string>

#include "platform/ui/Form.h"

// Writes the backup of folder (ending with the separator) with its subfolders to zipPath. Each
// folder's table file goes in as one consistent state of it, even while another workstation
// writes; the table file's journals and the temporary files of unfinished copies stay out.
// std::runtime_error with the reason.
void BackupReportFolder(const std::string& folder, const std::string& zipPath);

// Replaces the content of folder (ending with the separator) with the backup at zipPath. The
// backup is read whole into a new folder beside it, every entry checked first; only then does
// closeConnections run (every connection into the folder lets go of its files) and the two
// folders are swapped; the old content is deleted once the new one is in place. A backup that
// is refused (os::ZipEntryRefused), cannot be read whole, or lies inside the folder itself
// (std::runtime_error) changes nothing.
void RestoreReportFolder(const std::string& zipPath, const std::string& folder,
                         const std::function<void()>& closeConnections);

// The dialog: the folder it works on, "Backup" and "Restore", and "Close".
class TfrmReportBackup : public ui::Form {
  Q_OBJECT

 public:
  explicit TfrmReportBackup(QWidget* parent = nullptr);

  QLabel* lblFolder;
  QPushButton* btnBackup;
  QPushButton* btnRestore;
  QPushButton* btnClose;

  // Lets go of every connection into the folder before a restore swaps it.
  std::function<void()> CloseConnections;

  // Shows the dialog modally on the folder; backups are proposed under the name proposedName.
  void Execute(const std::string& folder, const std::string& proposedName);

  // Asks for the file to write, then writes the backup; says how it went.
  void btnBackupClick();
  // Asks for the backup to read and whether to replace the folder's reports, then restores; says
  // how it went.
  void btnRestoreClick();

 private:
  std::string folder_;
  std::string proposedName_;
};
