#pragma once
// The update check: the update list on the update server names every file with its version;
// the check compares the running program with it, fetches the updater programs into the program
// folder and, when the program is outdated, starts an updater that replaces it once the program
// has ended. Every transfer goes through Program Setup's HTTP component.
//
// The component libraries are the system's libcurl, kept up to date by the system's packages:
// the check fetches no library, and "Update HTTP" stays unticked.
#include <cstdint>
#include <string>
#include <vector>

namespace net {
class HttpClient;
}

// The update list's name, on the server (in the update folder) and in the program folder.
inline constexpr const char* kUpdateListName = "updates5.txt";

// One line of the update list: nine fields separated by ";".
struct TUpdateRecord {
  // Throws std::invalid_argument when the line has fewer than nine fields (an empty line too).
  explicit TUpdateRecord(const std::string& line);

  std::string pRecData;   // the whole line
  std::string pLineType;  // "FILE" for a file entry
  std::string pfilename;  // upper case
  std::string pdescription;
  int pMajVer = 0;
  int pMinVer = 0;
  int pRelease = 0;
  int pBuild = 0;
  std::int64_t pSize = 0;  // above 0: the file's size in bytes
  std::string pLocation;

  // major.minor.release.build
  std::string VersionText() const;
  // The entry is newer than that version; the build number does not count.
  bool NewerThan(int major, int minor, int release) const;
};

// Clears list, then adds the parts of text between delimiters in order: an empty part only
// with keepEmpty, an empty last part never.
void SplitFields(const std::string& text, char delimiter, std::vector<std::string>& list, bool keepEmpty);

// The records of one update list in file order. Lines that are not records (fewer than nine
// fields, empty lines) are passed over.
class TUpdateFile {
 public:
  // From the list's text when UpdateContent is not empty, else from the file UpdateFile.
  // Throws std::runtime_error when the file cannot be read.
  explicit TUpdateFile(const std::string& UpdateFile, const std::string& UpdateContent = "");

  // The record at a 0-based index; std::out_of_range "Getkey index out of range" outside
  // 0 .. Count() - 1.
  const TUpdateRecord& GetRecord(int index) const;
  const TUpdateRecord& FileToUpdate(int index) const { return GetRecord(index); }
  int Count() const { return static_cast<int>(records_.size()); }

  // The first "FILE" entry whose file name is nameUpper (an upper-cased file name without
  // folder); nullptr when there is none. An entry without a file name names no file. The entry
  // lives as long as the list: a list that is about to end has none to give.
  const TUpdateRecord* EntryFor(const std::string& nameUpper) const&;
  const TUpdateRecord* EntryFor(const std::string& nameUpper) const&& = delete;

 private:
  std::vector<TUpdateRecord> records_;
};

// Fetches the update list and says whether it has a newer version of the file (the running
// program when FileName is empty). A file that is not there: "Could not find the file
// specified. " + its path, and false. Reading the program's own entry sets EDIVersion. Throws
// net::NetError when the list cannot be fetched on the second attempt.
bool UpdateAvailable(const std::string& FileName);

// Fetches the program file updFile from the update folder into the program folder (replacing a
// file of that name in any letter case), with the Progress window showing it. The file takes its
// name, startable, only when complete and a program for this machine: a 2xx answer, the whole
// announced body of exactly the size the last list read gives the file (a list is fetched when
// the program folder has none). Throws std::runtime_error, fetching nothing, when the list gives
// the file no size above 0, and when the download is no program for this machine;
// net::NetError when the second attempt fails too.
void DownloadUpdate(const std::string& updFile, bool UseProxy);
// The same through the given HTTP component.
void DownloadUpdate(net::HttpClient& http, const std::string& updFile, bool UseProxy);

// Whether the HTTP component can be used; its error is shown when it cannot.
bool SetupHTTP();

// The whole check. doquiet: no "no updates" message. Without an update address it asks nothing
// and says so, unless quiet and not forced. Clears what an ended download left in the program
// folder. True when the updater was started: the program must then end. Throws what
// UpdateAvailable and DownloadUpdate throw, and std::runtime_error when an update is due but
// the list gives the program no size above 0.
bool CheckUpdates(bool doquiet);
