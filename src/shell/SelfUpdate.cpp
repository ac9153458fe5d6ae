#include "shell/SelfUpdate.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/net/Http.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Files.h"
#include "platform/os/Folders.h"
#include "platform/os/Strings.h"
#include "platform/ui/Messages.h"
#include "shell/PathHelpers.h"
#include "shell/ProgressWindow.h"
#include "shell/SetupWindow.h"
#include "shell/UpdateSettings.h"
#include "shell/VersionHelpers.h"

namespace {

constexpr size_t kListFields = 9;

// A whole number, blanks around it allowed; anything else is 0.
template <class Int>
Int WholeNumberOr0(const std::string& field) {
  const std::string text = os::Trim(field);
  Int value = 0;
  const char* first = text.data();
  if (!text.empty() && text[0] == '+') ++first;
  const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty() ? value : 0;
}

std::string FileNameUpper(const std::string& path) {
  return os::UpperAscii(std::filesystem::path(path).filename().string());
}

// The name the program runs under, without folder: what the list names it by.
std::string ProgramFileName() {
  return std::filesystem::path(os::RunningExecutablePath()).filename().string();
}

std::string ListPath() { return GetExeDir() + kUpdateListName; }

// Program Setup holds the update options and the HTTP component every transfer goes through.
TfrmSetup& SetupWindow() {
  if (!frmSetup) throw std::logic_error("Program Setup is not there for the update check.");
  return *frmSetup;
}

// Closes the connection and forgets the progress display, however a transfer ends.
struct Disconnecting {
  net::HttpClient& http;
  ~Disconnecting() {
    http.OnProgress = nullptr;
    http.Disconnect();
  }
};

// GET of a file of the update folder (a program file when program), tried a second time when
// the first attempt fails. A server that gives no answer at all is named by its address.
void GetUpdateFile(net::HttpClient& http, const std::string& name, const std::string& target,
                   const net::WholeBody& need, bool program = false) {
  const std::string url = UpdateFileUrl(name);
  const auto get = [&] { program ? http.GetProgram(url, target, need) : http.Get(url, target, need); };
  try {
    get();
  } catch (const net::NetError&) {
    try {
      get();
    } catch (const net::NetError& e) {
      if (!e.NoAnswer()) throw;
      throw net::NetError(e.Code(),
                          "The update server " + UpdateHost() + " could not be reached on port " +
                              std::to_string(gUpdatePort) + " (" + UpdateServerUrl(gUpdatePath) + ").",
                          true);
    }
  }
}

// Fetches the update list afresh into the program folder.
void FetchUpdateList(net::HttpClient& http) {
  os::DeleteFile(ListPath());
  GetUpdateFile(http, kUpdateListName, ListPath(), net::WholeBody{true, 0});
}

// The size the list in the program folder gives the file. Without one above 0 (no entry, a
// size of 0, a negative one, one too long to be a number, no readable list) nothing of the
// update is fetched: std::runtime_error saying so.
std::int64_t ListedSize(const std::string& updFile) {
  std::int64_t size = 0;
  try {
    if (os::FileExists(ListPath())) {
      const TUpdateFile list(ListPath());
      const TUpdateRecord* entry = list.EntryFor(FileNameUpper(updFile));
      if (entry) size = entry->pSize;
    }
  } catch (const std::exception&) {
    size = 0;
  }
  if (size <= 0)
    throw std::runtime_error("The update list gives " + updFile + " no usable size, so it was not fetched.");
  return size;
}

}  // namespace

void SplitFields(const std::string& text, char delimiter, std::vector<std::string>& list, bool keepEmpty) {
  list.clear();
  size_t from = 0;
  for (size_t at = text.find(delimiter); at != std::string::npos; at = text.find(delimiter, from)) {
    if (at > from || keepEmpty) list.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  if (from < text.size()) list.push_back(text.substr(from));
}

TUpdateRecord::TUpdateRecord(const std::string& line) : pRecData(line) {
  std::vector<std::string> fields;
  SplitFields(line, ';', fields, true);
  if (fields.size() < kListFields)
    throw std::invalid_argument("An update list line needs " + std::to_string(kListFields) +
                                " fields: " + line);
  pLineType = fields[0];
  pfilename = fields[1];
  pdescription = fields[2];
  pMajVer = WholeNumberOr0<int>(fields[3]);
  pMinVer = WholeNumberOr0<int>(fields[4]);
  pRelease = WholeNumberOr0<int>(fields[5]);
  pBuild = WholeNumberOr0<int>(fields[6]);
  pSize = WholeNumberOr0<std::int64_t>(fields[7]);
  pLocation = fields[8];
}

std::string TUpdateRecord::VersionText() const {
  return std::to_string(pMajVer) + "." + std::to_string(pMinVer) + "." + std::to_string(pRelease) + "." +
         std::to_string(pBuild);
}

bool TUpdateRecord::NewerThan(int major, int minor, int release) const {
  if (pMajVer != major) return pMajVer > major;
  if (pMinVer != minor) return pMinVer > minor;
  return pRelease > release;
}

TUpdateFile::TUpdateFile(const std::string& UpdateFile, const std::string& UpdateContent) {
  std::string text = UpdateContent;
  if (text.empty()) {
    std::ifstream in(UpdateFile, std::ios::binary);
    std::ostringstream all;
    if (!in || (in.peek() != std::char_traits<char>::eof() && !(all << in.rdbuf())))
      throw std::runtime_error("The update list " + UpdateFile + " cannot be read.");
    text = all.str();
  }
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    SplitFields(line, ';', fields, true);
    if (fields.size() >= kListFields) records_.emplace_back(line);
  }
}

const TUpdateRecord& TUpdateFile::GetRecord(int index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("Getkey index out of range");
  return records_[static_cast<size_t>(index)];
}

const TUpdateRecord* TUpdateFile::EntryFor(const std::string& nameUpper) const& {
  for (const TUpdateRecord& r : records_)
    if (r.pLineType == "FILE" && !r.pfilename.empty() && r.pfilename == nameUpper) return &r;
  return nullptr;
}

bool UpdateAvailable(const std::string& FileName) {
  // The running program is the process's own image, whatever name it runs under; other files
  // are found in any letter case, as the list names them in upper case.
  const bool program = FileName.empty();
  const std::string shown = program ? os::RunningExecutablePath() : FileName;
  const std::string path = program ? os::ExecutablePath() : os::MatchFileCase(FileName);
  if (!os::FileExists(path)) {
    ui::ShowMessage("Could not find the file specified. " + shown);
    return false;
  }
  int major = 0, minor = 0, release = 0, build = 0;
  GetFileVersionParts(path, major, minor, release, build);

  net::HttpClient& http = SetupWindow().httpConn;
  Disconnecting closing{http};
  FetchUpdateList(http);

  const TUpdateFile list(ListPath());
  const TUpdateRecord* entry = list.EntryFor(FileNameUpper(shown));
  if (!entry) return false;
  if (os::UpperAscii(ProgramFileName()) == entry->pfilename) EDIVersion = entry->VersionText();
  return entry->NewerThan(major, minor, release);
}

void DownloadUpdate(const std::string& updFile, bool UseProxy) {
  DownloadUpdate(SetupWindow().httpConn, updFile, UseProxy);
}

void DownloadUpdate(net::HttpClient& http, const std::string& updFile, bool UseProxy) {
  struct Closing : Disconnecting {
    ~Closing() {
      if (frmProgress) frmProgress->close();
    }
  } closing{{http}};
  if (frmProgress) {
    frmProgress->gTotal->SetProgress(0);
    frmProgress->Label1->setText(QString::fromStdString("Downloading " + updFile));
    frmProgress->show();
  }
  http.UseProxy = UseProxy;
  // The file's size comes from the update list; one is fetched for this download when the
  // program folder has none.
  if (!os::FileExists(ListPath())) FetchUpdateList(http);
  const std::int64_t size = ListedSize(updFile);
  http.OnProgress = [](std::int64_t done, std::int64_t total) {
    ShowDownloadProgress(done, total);
    return true;
  };
  // The update folder's files are programs: one that is not whole or not a program for this
  // machine never takes the name, and the one that does is startable.
  GetUpdateFile(http, updFile, os::MatchFileCase(GetExeDir() + updFile), net::WholeBody{true, size}, true);
}

bool SetupHTTP() {
  try {
    net::HttpClient probe;
    return true;
  } catch (const std::exception& e) {
    ui::ShowMessage(e.what());
    return false;
  }
}

bool CheckUpdates(bool doquiet) {
  TfrmSetup& setup = SetupWindow();
  const bool force = setup.cbForceUpdate->isChecked();
  // Without an update address there is nothing to ask: the quiet check at start-up says
  // nothing, a check the clerk asked for says where the address is set.
  if (UpdateHost().empty()) {
    if (!doquiet || force) ui::ShowMessage(NoUpdateAddressText());
    return false;
  }
  const std::string exe = GetExeDir();
  // An update the program was ended in the middle of left its unfinished downloads here; the
  // program holds its single-instance lock, so no updater is writing in the folder now.
  os::DeleteLeftoverTempFiles(exe);
  // The list is read also for a forced update: every download's size comes from it.
  const bool outdated = UpdateAvailable("");
  if (!force && !outdated) {
    if (!doquiet) ui::ShowMessage("There are no updates available at this time.");
    return false;
  }
  // The updater is given the program's size: without one nothing is fetched or started.
  const std::int64_t programSize = ListedSize(ProgramFileName());
  const bool proxy = setup.cbUseProxy->isChecked();
  const bool version5 = setup.cbUseVersion5->isChecked();
  if (!os::FileExists(os::MatchFileCase(exe + "updateme4.exe"))) DownloadUpdate("UPDATEME4.EXE", proxy);
  if (!os::FileExists(os::MatchFileCase(exe + "updateme.exe"))) DownloadUpdate("UPDATEME.EXE", proxy);
  if (!SetupHTTP()) ui::ShowMessage("HTTP component is not setup.");
  if (UpdateAvailable(exe + "UPDATEME4.EXE")) DownloadUpdate("UPDATEME4.EXE", proxy);
  if (version5 && UpdateAvailable(exe + "UPDATEME.EXE")) DownloadUpdate("UPDATEME.EXE", proxy);

  if (!force &&
      ui::MessageDlg("An update is available for this program. Would you like to exit this progam and "
                     "download the update?",
                     ui::DlgType::Information, ui::kYesNo) != ui::Button::Yes)
    return false;
  // The updater gets the whole address of the new program, port included, in double quotes, and
  // the program's size: it takes exactly the bytes the list gives the program, and no more.
  setup.updateme.FileName = os::MatchFileCase(exe + (version5 ? "updateme.exe" : "updateme4.exe"));
  setup.updateme.Parameters = "\"" + UpdateFileUrl(ProgramFileName()) + "\" " + std::to_string(programSize);
  if (!setup.updateme.Execute()) {
    ui::ShowMessage("The update program " + setup.updateme.FileName +
                    " could not be started. The program was not updated.");
    return false;
  }
  return true;
}
