// Intake of the files that are sent and returned: their report kind, the rewriting of X12
// files, and where each kind goes (remittance intake, the eligibility folder, the catalogue and
// the receiver data folder, or nowhere).
#include <array>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "inbox/ReportCatalogue.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/os/Files.h"
#include "platform/os/Strings.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Pump.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "shell/ProgressWindow.h"
#include "shell/SetupWindow.h"
#include "transfer/ConnectionSetupWindow.h"
#include "transfer/TransferWindow.h"
#include "x12/ReceivedFile.h"
#include "x12/X12Normalize.h"
#include "x12/X12Text.h"

namespace {

// How much of a file the X12 test reads: enough for a byte-order mark, blank lines and the ISA.
constexpr std::size_t kX12TestBytes = 64 * 1024;

std::string ReadStart(const std::string& path, std::size_t bytes) {
  std::string data;
  if (!os::ReadRegularFile(path, data, false, bytes)) throw std::runtime_error("Unable to read " + path);
  return data;
}

// The first four lines of a text; CR LF, CR and LF each end a line.
std::array<std::string, 4> FirstLines(const std::string& text) {
  std::array<std::string, 4> lines;
  std::size_t line = 0;
  for (std::size_t i = 0; i < text.size() && line < lines.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++line;
    } else {
      lines[line] += c;
    }
  }
  return lines;
}

// The separators of an X12 file as intake passes them on; the terminator is NUL when it is a
// line break (the lines then end the segments).
struct Separators {
  char element = '\0', component = '\0', terminator = '\0';
};

// The report kind an X12 file's lines 3 and 4 give, or "" when they give none. A file is one
// kind: the tests run in this order and the first that holds decides.
std::string ContentKind(const std::array<std::string, 4>& lines, const Separators& s) {
  // White space a sender put after a terminator leads the next line and is no part of it.
  auto st = [&](int number, const char* code) {
    return SegmentOfLine(lines[number - 1]).starts_with(std::string("ST") + s.element + code);
  };
  if (st(3, "835")) return "835";
  if (st(3, "270")) return "270";
  if (st(3, "271") || st(4, "271")) return "271";
  if (st(3, "997") || st(4, "997")) return "997";
  if (st(3, "999") || st(4, "999")) return "999";
  if (st(3, "837")) return "837";
  if (st(3, "277")) {
    std::vector<std::string> elements;
    SplitElements(SegmentOfLine(lines[2]), s.element, s.terminator, elements);
    return elements.size() >= 4 && elements[3] == "005010X214" ? "277CA" : "277";
  }
  return "";
}

// The X12 test: when the file begins with an ISA it is rewritten one segment per line (its
// modification time kept) and its separators and content kind are read. False for a file that
// is not X12, and for one whose ISA cannot be read, which is then said and taken by its name.
bool ReadX12(const std::string& path, Separators& separators, std::string& kind) {
  if (!BeginsWithISA(ReadStart(path, kX12TestBytes))) return false;
  os::FileTime arrived;
  const bool hasTime = os::GetFileModified(path, arrived);
  try {
    NormalizeANSIFileEx(path, separators.element, separators.component, separators.terminator);
  } catch (const X12FormatError& e) {
    ui::ShowMessage(std::string(e.what()) + " It is taken in by its name, as a file that is not X12.");
    return false;
  }
  if (hasTime) os::SetFileModified(path, arrived);
  if (separators.terminator == '\r' || separators.terminator == '\n') separators.terminator = '\0';
  kind = catalogue::KindOfX12(ReadStart(path, kX12TestBytes), separators.element, separators.terminator);
  return true;
}

std::string NameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// A file that changed while intake read or copied it is still being written by another program
// (a download under way): what intake had of it is dropped, and the file waits, whole, for a
// later import.
void SayStillWritten(const std::string& path) {
  ui::ShowMessage(NameOf(path) + " waits in " + ExtractPathOf(path) +
                  ": it changed while it was taken in, so another program may still be writing it. It is "
                  "taken in at a later import.");
}

// Copies the file to target and deletes it when the copy is there; a file that already lies at
// target stays. A copy that fails leaves the file where it was; the clerk is told when the file
// was still being written.
void MoveInto(const std::string& path, const std::string& target) {
  if (os::SameFile(path, target)) return;
  if (!os::CopyFile(path, target)) {
    if (os::LastFailureWasChange()) SayStillWritten(path);
    return;
  }
  if (os::FileExists(target)) os::DeleteFile(path);
}

// A file larger than any report is not read at all, whatever its kind: it is left where it is
// and the clerk is told its size. True for such a file.
bool LeftAsTooLarge(const std::string& path) {
  const std::int64_t size = os::FileSize(path);
  if (size <= kMaxReceivedFileBytes) return false;
  ui::ShowMessage(NameOf(path) + " is left in " + ExtractPathOf(path) + ": " + TooLargeReason(size) +
                  ", so it is not taken in.");
  return true;
}

// Two files whose names differ only in letter case would share one row and one stored file:
// the one whose name sorts first is taken in, the other waits, with a message, for a later
// import (where it replaces the first as a name taken in again does).
bool WaitsForOtherCase(const std::string& path, const std::string& storedName) {
  const std::string name = NameOf(path), folder = ExtractPathOf(path);
  for (const std::string& other : os::OtherCaseNames(path)) {
    if (other < name && os::FileExists(folder + other)) {
      ui::ShowMessage(name + " waits in " + folder + ": " + other +
                      ", whose name differs from it only in letter case, is taken in first under the name " +
                      storedName + ". " + name + " is taken in at a later import and then replaces it.");
      return true;
    }
  }
  return false;
}

// Only a file itself is taken in: a named pipe would hold intake for ever, and a link would
// bring a copy of a file from elsewhere into the report list. Nor is a file whose name the report
// folder keeps for the program's own files (its tables, the hold's lock file): stored there, it
// would take their place. True, and the clerk is told, for such an entry; it stays where it is.
// A sub folder is no report and is passed over unsaid.
bool LeftAsNoFile(const std::string& path) {
  const std::string odd = os::OddEntryKind(path);
  if (odd == "a folder") return false;
  if (!odd.empty()) {
    ui::ShowMessage(NameOf(path) + " is left in " + ExtractPathOf(path) + ": it is " + odd +
                    ", not a file, and only files are taken in.");
    return true;
  }
  if (!catalogue::OwnFile(NameOf(path))) return false;
  ui::ShowMessage(NameOf(path) + " is left in " + ExtractPathOf(path) +
                  ": the report folder keeps a file of that name for the program's own use, so it is not "
                  "taken in.");
  return true;
}

using os::OneOf;

}  // namespace

std::string catalogue::KindOfX12(const std::string& text, char element, char terminator) {
  return ContentKind(FirstLines(text), Separators{element, '\0', terminator});
}

void TfrmPostTransmit::AddFile(const std::string& infile, bool Archiving, bool,
                               const std::string& FileGroup) {
  try {
    TakeIn(infile, Archiving, FileGroup);
  } catch (const std::exception& e) {
    IntakeFailed(e.what());
  }
  if (!listRunning_) connIntake.Disconnect();
}

void TfrmPostTransmit::TakeIn(const std::string& infile, bool Archiving, const std::string& FileGroup) {
  ERAExportDir = frmSetup ? IncludeSlashUpper(frmSetup->edtERAExport->text().toStdString()) : std::string();
  if (LeftAsNoFile(infile) || !os::FileExists(infile) || LeftAsTooLarge(infile)) return;

  // The kind by name; the name the file is catalogued and stored under is upper case.
  std::string fileName = os::UpperAscii(NameOf(infile));
  std::string kind = GetExt3(fileName);
  if (kind.empty() && fileName.rfind("EPS", 0) == 0) kind = "EPS";
  if (kind == "ZIP") return;

  // The kind by content.
  Separators separators;
  std::string contentKind;
  try {
    if (!(gPartner == "TMHP" && kind == "27S")) ReadX12(infile, separators, contentKind);
  } catch (const os::FileChangedError&) {
    SayStillWritten(infile);
    return;
  }
  if (!contentKind.empty()) kind = contentKind;

  if (contentKind == "835") {
    if (WaitsForOtherCase(infile, fileName)) return;
    // A copy that fails for want of the folder is not reported; a file still being written
    // waits, with nothing handed on.
    if (!ERAExportDir.empty() && !os::CopyFile(infile, ERAExportDir + fileName) && os::LastFailureWasChange()) {
      SayStillWritten(infile);
      return;
    }
    if (!AddRemittance)
      throw std::runtime_error("Remittance intake is not available: " + NameOf(infile) + " stays in " +
                               ExtractPathOf(infile) + ".");
    AddRemittance(infile, gReportDir + "835" + PathDelim, separators.element, separators.component,
                  separators.terminator);
    return;
  }
  if (contentKind == "270" || contentKind == "271") {
    if (WaitsForOtherCase(infile, fileName)) return;
    const std::string eligibility = gWorkDir + "Other" + PathDelim;
    os::ForceDirectories(eligibility);
    MoveInto(infile, eligibility + fileName);  // a failed copy leaves it for the next import
    return;
  }

  if (fileName.rfind("ERROR.", 0) == 0) {
    fileName += ".ERR";
    kind = "ERR";
  }
  // Not taken in: an 835, 270 or 271 by name only, and the files that may be encrypted.
  if (OneOf(kind, {"835", "271", "270", "PGP", "GPG", "ASC"})) return;
  if (fileName.size() > catalogue::kFileNameWidth) {
    ui::ShowMessage(NameOf(infile) + " waits in " + ExtractPathOf(infile) +
                    ": the report list keeps names of at most " + std::to_string(catalogue::kFileNameWidth) +
                    " characters.");
    return;
  }
  if (WaitsForOtherCase(infile, fileName)) return;

  // The row first, then the file: a file in the receiver data folder always has its row. A
  // failure here leaves the file where it was, and the next import replaces the row.
  os::FileTime modified;
  if (!os::GetFileModified(infile, modified)) return;
  const os::LocalTime local = os::ToLocalTime(modified);
  catalogue::Row row;
  row.fileName = fileName;
  row.kind = kind;
  row.type = catalogue::TypeOf(kind);
  row.date = db::Date(local.year, local.month, local.day);
  row.printed = Archiving;
  row.processed = catalogue::ProcessedAtIntake(gPartner, row.type);
  row.fileGroup = FileGroup;
  try {
    OpenIntakeCatalogue();
    catalogue::Replace(connIntake, row);
  } catch (const std::exception&) {
    connIntake.Disconnect();
    return;
  }
  MoveInto(infile, gReportDir + fileName);
}

void TfrmPostTransmit::OpenIntakeCatalogue() {
  if (connIntake.IsConnected()) return;
  connIntake.SetConnectPath(gReportDir);
  catalogue::Create(connIntake);
  catalogue::Upgrade(connIntake);
}

void TfrmPostTransmit::IntakeFailed(const std::string& text) {
  if (frmProgress) frmProgress->Close();
  Refresh1Click();
  ui::ShowMessage(text);
}

void TfrmPostTransmit::AddFiles(std::vector<std::string>& tmpList, bool Archiving, bool Encrypted) {
  // Before the test for encryption, which deletes the entries of no size.
  std::erase_if(tmpList, LeftAsNoFile);
  if (Encrypted) {
    try {
      IsEncryptedLst(tmpList);
    } catch (const std::exception& e) {
      IntakeFailed(e.what());
      return;
    }
  }
  const int count = static_cast<int>(tmpList.size());
  if (frmProgress) {
    frmProgress->gCurrent->SetMaxValue(count);
    frmProgress->Show();
  }
  ui::ProcessMessages();
  listRunning_ = true;
  for (int i = 0; i < count; ++i) {
    if (frmProgress) {
      frmProgress->gCurrent->SetProgress(i);
      if (frmProgress->Showing())
        frmProgress->SetFocus();
      else
        frmProgress->Show();
    }
    AddFile(tmpList[static_cast<std::size_t>(i)], Archiving, Encrypted, "");
  }
  listRunning_ = false;
  connIntake.Disconnect();
  if (frmProgress) frmProgress->Close();
  Refresh1Click();
}

void TfrmPostTransmit::IsEncryptedLst(std::vector<std::string>& tmpList) {
  if (!frmFtp) return;
  const std::string phrase = frmFTPSetup ? frmFTPSetup->edtP->text().toStdString() : std::string();
  frmFtp->DecryptFileListGPG(gWorkDir, phrase, tmpList, true);
}

void TfrmPostTransmit::ImportNew(const std::string& LegacyPath, const std::string& NewPath) {
  connPostTransmit.Disconnect();
  connPostTransmit.SetConnectPath(NewPath);
  const std::string legacy = IncludeSlashUpper(LegacyPath);
  if (frmProgress) frmProgress->Label1->setText("Importing Reports.");
  if (!legacy.empty() && os::DirectoryExists(legacy)) {
    // The files, and the links of every kind, which intake leaves and names.
    std::vector<std::string> files;
    os::FindEntries(legacy + "*.*", [&](const os::DirEntry& entry) {
      if (!entry.isFolder || entry.isLink) files.push_back(legacy + entry.name);
      return true;
    });
    if (!files.empty()) AddFiles(files, false, true);
    connPostTransmit.Disconnect();
  }
  if (frmProgress) frmProgress->Label1->setText("____");
}
