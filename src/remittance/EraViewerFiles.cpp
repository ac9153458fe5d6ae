// The 835 viewer's commands on the focused EOB's stored 835 file: search, the file filter, copy,
// export, open, the working folder, and deleting the checks of a file.
#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "inbox/RejectionRuns.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/os/Files.h"
#include "platform/os/Process.h"
#include "platform/os/Strings.h"
#include "platform/ui/GridSearch.h"
#include "platform/ui/Messages.h"
#include "remittance/EobCatalogue.h"
#include "remittance/EraViewerWindow.h"
#include "shell/OutputWindow.h"
#include "shell/RegistryHelpers.h"

namespace {

constexpr const char* kCopyError = "An Error occured while copying the file.";

// The catalogue's FileName of a grid row, as the grid shows it.
std::string RowFileName(const ui::LayoutGrid& grid, int row) { return grid.Text(row, "FileName"); }

// The last component of a path.
std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True when the file at path holds upperText (upper-cased) without regard to letter case. A
// missing or unreadable file holds nothing. Only this one file is held in memory.
bool FileHolds(const std::string& path, const std::string& upperText) {
  try {
    return os::UpperAscii(rejectionruns::ReadWhole(path)).find(upperText) != std::string::npos;
  } catch (const std::exception&) {
    return false;
  }
}

// True when both files have the same size and the same bytes.
bool SameContent(const std::string& a, const std::string& b) {
  if (os::FileSize(a) < 0 || os::FileSize(a) != os::FileSize(b)) return false;
  std::ifstream inA(a, std::ios::binary), inB(b, std::ios::binary);
  if (!inA.is_open() || !inB.is_open()) return false;
  char bufA[65536], bufB[65536];
  while (inA && inB) {
    inA.read(bufA, sizeof bufA);
    inB.read(bufB, sizeof bufB);
    if (inA.gcount() != inB.gcount() || !std::equal(bufA, bufA + inA.gcount(), bufB)) return false;
  }
  return !inA.bad() && !inB.bad();
}

enum class CopyOutcome { Cancelled, Failed, Copied };

// The save dialog in My Documents proposing the EOB's FileName; the stored file copied to the
// name chosen (target), never over an existing file.
CopyOutcome CopyToChosen(const std::string& file, const std::string& fileName, std::string& target) {
  target = ui::SaveFile("Copy File To", GetMyDocumentsDir(), "All Files|*.*", 1, fileName);
  if (target.empty()) return CopyOutcome::Cancelled;
  return os::CopyFile(file, target, true) ? CopyOutcome::Copied : CopyOutcome::Failed;
}

// The focused EOB's stored file for a command: "" when there is no row, or after the clerk was
// told that the row names no file of the ERA folder.
std::string CommandFile(const Tfrm835View& view) {
  try {
    return view.StoredFile();
  } catch (const std::exception& e) {
    ui::ShowMessage(e.what());
    return "";
  }
}

}  // namespace

std::string Tfrm835View::StoredFile() const {
  const int row = grdReports->FocusedRow();
  if (!tblReports.Active() || row < 0) return "";
  const std::string name = db::RTrim(RowFileName(*grdReports, row));
  eobs::CheckStoredFileName(name, EraFolder());
  return os::MatchFileCase(EraFolder() + name);
}

void Tfrm835View::tbSearchClick() {
  ui::FindRequest request;
  request.title = "Find 835 file containing text";
  ui::FindText(request, [this](const ui::FindStep& step) {
    ui::LayoutGrid& grid = *grdReports;
    if (step.text.empty() || !tblReports.Active() || grid.RowCount() == 0) return;
    const std::string text = os::UpperAscii(step.text);
    if (step.down)
      grid.FocusNext();
    else
      grid.FocusPrior();
    ui::SearchRows(grid, step.down, [&] {
      // A row naming no file of the ERA folder holds nothing: the search goes on past it.
      try {
        return FileHolds(StoredFile(), text);
      } catch (const std::exception&) {
        return false;
      }
    });
  });
}

void Tfrm835View::ShowOnlyChecksFromSameFile1Click() {
  const int row = grdReports->FocusedRow();
  if (!tblReports.Active() || row < 0) return;
  DisableButts(false);
  grdReports->SetFilter(ui::GridFilter{{{"FileName", ui::FilterOp::Equal, RowFileName(*grdReports, row)}}, ""});
  grdReports->FocusLast();
  DisableButts(true);
}

void Tfrm835View::CopyFileto1Click() {
  const std::string file = CommandFile(*this);
  if (file.empty()) return;
  std::string target;
  if (CopyToChosen(file, db::RTrim(tblReports.FieldByName("FileName").AsString()), target) == CopyOutcome::Failed)
    ui::ShowMessage(kCopyError);
}

void Tfrm835View::Open835File1Click() {
  const std::string file = CommandFile(*this);
  if (file.empty() || !frmOutput) return;
  if (!os::FileExists(file)) {
    ui::ShowMessage("Could not find " + file);
    return;
  }
  if (ui::ShowingErrors([&] { frmOutput->mmoOutput->LoadFromFile(file); })) frmOutput->ShowModal();
}

void Tfrm835View::Export835file1Click() {
  const std::string file = CommandFile(*this);
  if (file.empty()) return;
  const std::string folder = frmPostTransmit ? frmPostTransmit->ERAExportDir : "";
  if (!os::DirectoryExists(folder)) {
    ui::ShowMessage("Directory does not exists, " + folder);
    return;
  }
  if (!os::FileExists(file)) {
    ui::ShowMessage("Could not find " + file);
    return;
  }
  // A file of that name already exported stays as it is.
  const std::string target = folder + NameOf(file);
  if (!os::CopyFile(file, target, true) && !os::FileExists(target))
    ui::ShowMessage(std::string(kCopyError) + " " + os::LastFileError());
}

void Tfrm835View::OpenWorkingDirectory1Click() {
  if (!tblReports.Active() || grdReports->FocusedRow() < 0) return;
  const std::string folder = EobWorkingFolder(tblReports.FieldByName("ID").AsInteger());
  if (!os::DirectoryExists(folder)) {
    ui::ShowMessage("Directory does not exist.");
    return;
  }
  if (!os::ShellOpen(folder)) ui::ShowMessage("The folder " + folder + " could not be opened.");
}

void Tfrm835View::CopyFileAndDeleteAssociatedChecks1Click() {
  const std::string file = CommandFile(*this);
  if (file.empty()) return;
  if (!ui::AskYesNo("Have you deleted the working tables for each of the checks associated with this file?")) return;
  const std::string fileName = db::RTrim(tblReports.FieldByName("FileName").AsString());
  bool rowsDeleted = false;
  try {
    // Nothing is deleted before the copy is known to hold the whole file.
    std::string target;
    if (CopyToChosen(file, fileName, target) != CopyOutcome::Copied || !SameContent(file, target)) {
      ui::ShowMessage("File copy could not be verified.");
      return;
    }
    if (!ui::AskYesNo("Continue and Delete the Associated Checks?")) return;
    // The rows first: a stored file left without rows can be taken in again, rows without their
    // file could not be used.
    delChecks.ParamByName("fil").SetString(fileName);
    delChecks.ExecSQL();
    rowsDeleted = true;
    if (os::FileExists(file) && !os::DeleteFile(file)) throw std::runtime_error(os::LastFileError());
  } catch (const std::exception&) {
    ui::ShowMessage(kCopyError);
  }
  if (rowsDeleted) Refresh1Click();
}
