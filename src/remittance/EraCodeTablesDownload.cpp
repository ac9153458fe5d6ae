// The 835 viewer's downloads from the update service: the ERA code tables and the remittance
// companion program.
#include <QAbstractButton>
#include <QAction>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "inbox/CodeTableLookups.h"
#include "platform/os/Files.h"
#include "platform/os/StagingFolder.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Pump.h"
#include "remittance/EraCodeTables.h"
#include "remittance/EraViewerWindow.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "shell/ProgressWindow.h"
#include "shell/UpdateSettings.h"

namespace {

using codetables::kFixPaxProgram;
const char* const kFixPaxPath = "/downloads/medisoft/Dravelink.exe";
const char* const kTablesNotChanged = " The code tables in use were not changed.";

// The text as a sentence: with a full stop at its end.
std::string Sentence(std::string text) {
  if (text.empty() || text.back() != '.') text += '.';
  return text;
}

// One download run from the update service. Only one runs at a time: the window's messages are
// processed meanwhile, and a second run would share the HTTP component. While it lives the
// download folder exists, the viewer's commands (the top-level items of its menu bar and its
// buttons) are disabled and the Progress window is shown; at its end each command gets back
// the state it had and the Progress window closes, however the run ended.
class DownloadRun {
 public:
  explicit DownloadRun(QWidget* window) : downloads_(codetables::DownloadFolder()) {
    if (running_) throw std::runtime_error("A download from the update server is running already.");
    codetables::EnsureFolder(downloads_);
    running_ = true;
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
      for (QAction* action : bar->actions()) {
        actions_.emplace_back(action, action->isEnabled());
        action->setEnabled(false);
      }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
      if (!qobject_cast<QPushButton*>(button) && !qobject_cast<QToolButton*>(button)) continue;
      buttons_.emplace_back(button, button->isEnabled());
      button->setEnabled(false);
    }
    if (frmProgress) {
      frmProgress->gCurrent->SetProgress(0);
      frmProgress->Show();
    }
  }
  ~DownloadRun() {
    if (frmProgress) frmProgress->Close();
    for (auto& [action, enabled] : actions_)
      if (action) action->setEnabled(enabled);
    for (auto& [button, enabled] : buttons_)
      if (button) button->setEnabled(enabled);
    running_ = false;
  }
  DownloadRun(const DownloadRun&) = delete;
  DownloadRun& operator=(const DownloadRun&) = delete;

  // The download folder, ending with the separator.
  const std::string& Downloads() const { return downloads_; }

 private:
  static inline bool running_ = false;
  std::string downloads_;
  std::vector<std::pair<QPointer<QAction>, bool>> actions_;
  std::vector<std::pair<QPointer<QAbstractButton>, bool>> buttons_;
};

// Fetches url into file with the Progress window showing "Downloading " + shownName; the
// connection is closed afterwards. net::NetError when the transfer fails (file then untouched).
void Download(Tfrm835View& view, const std::string& url, const std::string& file,
              const std::string& shownName) {
  if (frmProgress) {
    frmProgress->gTotal->SetProgress(0);
    frmProgress->Label1->setText(QString::fromStdString("Downloading " + shownName));
  }
  ui::ProcessMessages();
  view.httpConn.OnProgress = [&view](std::int64_t done, std::int64_t total) {
    view.httpConnProgress(done, total);
    return true;
  };
  struct Closing {
    net::HttpClient& http;
    ~Closing() { http.Disconnect(); }
  } closing{view.httpConn};
  view.httpConn.Get(url, file);
}

// Moves a checked set from the staging folder into the download folder, the manifest last: a
// set interrupted half-way no longer matches its manifest and is refused as a whole.
void KeepAsLastGoodSet(const std::string& staging, const std::string& downloads) {
  std::vector<std::string> files = codetables::SetFileNames();
  std::rotate(files.begin(), files.begin() + 1, files.end());
  for (const std::string& file : files)
    if (!os::MoveFile(staging + file, downloads + file, true))
      throw std::runtime_error("The downloaded ERA support data cannot be kept in " + downloads + ": " +
                               Sentence(os::LastFileError()) + kTablesNotChanged);
}

}  // namespace

void Tfrm835View::UpdateERASupport() {
  DownloadRun run(this);
  os::StagingFolder staging(run.Downloads(), "download");
  for (const std::string& file : codetables::SetFileNames()) {
    try {
      Download(*this, UpdateFileUrl("data/" + file), staging.Path() + file, file);
    } catch (const net::NetError& e) {
      throw std::runtime_error("The ERA support data could not be downloaded: " + Sentence(e.what()) +
                               kTablesNotChanged);
    }
  }
  try {
    codetables::ReadSet(staging.Path());
  } catch (const codetables::CodeTableError& e) {
    throw std::runtime_error("The ERA support data from the update server cannot be used: " +
                             Sentence(e.what()) + kTablesNotChanged);
  }
  KeepAsLastGoodSet(staging.Path(), run.Downloads());
  CopyERASupport(false);
}

void Tfrm835View::CopyERASupport(bool nooverWrite) {
  // A workstation whose work root is not known yet has no download folder, so no set to supply.
  if (nooverWrite && gWorkRoot.empty()) return;
  const std::string folder = CodeTablesFolder();
  try {
    codetables::InstallSet(codetables::DownloadFolder(), folder, nooverWrite, CodeTablesLockWaitMs);
  } catch (const std::exception& e) {
    const std::string text = "The ERA code tables could not be copied into " + folder + ": " +
                             Sentence(e.what()) + kTablesNotChanged;
    // At program start nobody else would hear of it: the clerk is told and start-up goes on.
    if (nooverWrite) {
      ui::ShowMessage(text);
      return;
    }
    throw std::runtime_error(text);
  }
}

void Tfrm835View::DownloadFixPax() {
  DownloadRun run(this);
  const std::string& downloads = run.Downloads();
  try {
    Download(*this, UpdateServerUrl(kFixPaxPath), downloads + kFixPaxProgram, kFixPaxProgram);
  } catch (const net::NetError& e) {
    throw std::runtime_error(std::string(kFixPaxProgram) + " could not be downloaded: " + Sentence(e.what()));
  }
  // The program folder's copy, in whatever letter case it is stored, is never replaced. The
  // outcome is not looked at: the caller starts whatever the program folder then holds.
  os::CopyFile(downloads + kFixPaxProgram, os::MatchFileCase(GetExeDir() + kFixPaxProgram), true);
}

void Tfrm835View::DownloadERAAdjReasonCodes1Click() {
  try {
    UpdateERASupport();
  } catch (const std::exception& e) {
    ui::ShowMessage(e.what());
    return;
  }
  // The Progress window is gone by now: without a word the clerk could not tell an update from
  // a command that did nothing.
  ui::ShowMessage("The ERA support data was updated.");
}

void Tfrm835View::httpConnProgress(std::int64_t Position, std::int64_t Total) {
  ShowDownloadProgress(Position, Total);
}
