#pragma once
// The ERA code tables as the update service delivers them (docs/era-code-tables.md): one
// tab-separated text file per table and a manifest that gives each file's length and SHA-256
// checksum. A set is read and checked whole (every file present, of the manifest's length and
// checksum, parsed, Code and Description present) before anything is stored; storing replaces
// the tables of the code tables folder in one transaction, so a reader sees either the old
// tables or the new ones.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"

namespace codetables {

// One table: its column names as the file gives them (Code and Description among them) and
// its rows, each with one value per column.
struct CodeTable {
  std::string name;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

// A set, a file or a table that cannot be used; the text names the file, the line and why.
class CodeTableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The manifest's file name and its first line (the format and its version).
inline constexpr const char* kManifestFile = "ERASupport.manifest";
inline constexpr const char* kManifestHeader = "Quorvane ERA code tables 1";
// No file of a set may be longer (nor the manifest longer than kMaxManifestBytes).
inline constexpr std::int64_t kMaxTableFileBytes = 64 * 1024 * 1024;
inline constexpr std::int64_t kMaxManifestBytes = 64 * 1024;

// The file of a table: its name + ".tsv".
std::string TableFileName(const std::string& table);
// The six files of a set in download order: the manifest, then the five tables.
std::vector<std::string> SetFileNames();

// Creates the folder and its parents when missing; std::runtime_error when it cannot.
void EnsureFolder(const std::string& folder);

// The download folder of the workstation, which keeps the last good set: the work root
// (gWorkRoot) + "temp/". std::runtime_error while the work root is not known.
std::string DownloadFolder();

// The remittance companion program, as the update service, the download folder and the
// program folder name it.
inline constexpr const char* kFixPaxProgram = "Dravelink.exe";

// The text of a table file. Throws CodeTableError for a table the format cannot carry (a
// column name that is not a plain name, no Code or Description, a row of another width).
std::string FormatTable(const CodeTable& table);
// Reads a table file's text; throws CodeTableError naming the file and line of the first fault.
CodeTable ParseTable(const std::string& table, const std::string& text);
// Reads and parses the table file at path (at most kMaxTableFileBytes long).
CodeTable ReadTable(const std::string& table, const std::string& path);

struct ManifestEntry {
  std::string file;
  std::int64_t bytes = 0;
  std::string sha256;  // 64 lower-case hex digits
};
// The manifest of files given as name and content.
std::string FormatManifest(const std::vector<std::pair<std::string, std::string>>& files);
// Reads a manifest; throws CodeTableError unless it names each of the five table files once.
std::vector<ManifestEntry> ParseManifest(const std::string& text);
// Lower-case hex SHA-256 of the bytes.
std::string Sha256Hex(const std::string& bytes);

// Reads and checks the set in folder; the five tables in order. Throws CodeTableError.
std::vector<CodeTable> ReadSet(const std::string& folder);
// Writes the files (name and content) and a manifest over them into folder (created when
// missing): a set whose manifest matches whatever the files hold. Throws std::runtime_error.
void WriteSetFiles(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files);
// Writes a valid set of the tables into folder.
void WriteSet(const std::string& folder, const std::vector<CodeTable>& tables);
// A small set of the five tables with a few common codes each (the demo's update service).
std::vector<CodeTable> SampleTables();

// The code tables that the connection's folder lacks, in order.
std::vector<std::string> MissingTables(db::Connection& c);
// Stores the tables in the connection's folder in one transaction: each table is dropped and
// created anew with its rows and an index on Code; with onlyMissing only the tables the folder
// lacks (looked at inside the transaction, so two workstations starting at once store them
// once). Another connection's write lock is waited for as the connection's BusyTimeoutMs says;
// db::DbError when it is not released in time or a statement fails, and nothing is changed.
// Returns the names of the tables stored.
std::vector<std::string> StoreTables(db::Connection& c, const std::vector<CodeTable>& tables,
                                     bool onlyMissing);

// Copies the last good set of the download folder into the code tables folder through
// StoreTables. Without a set in the download folder nothing happens when onlyMissing, and a
// CodeTableError is raised otherwise; with onlyMissing and no table missing the set is not even
// read. lockWaitMs: how long another workstation's write lock is waited for.
void InstallSet(const std::string& downloadFolder, const std::string& tablesFolder, bool onlyMissing,
                int lockWaitMs);

}  // namespace codetables
