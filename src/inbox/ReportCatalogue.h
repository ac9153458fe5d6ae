#pragma once
// The report catalogue ediFiles: one row per catalogued file, in the free tables of the folder
// that holds the files (the receiver data folder, and its twin in "Archive/"). FileName is the
// file's name without folder in upper case, and the file lies in that folder under exactly that
// name, so that a row always finds its file.
//
// The folders are shared by the practice's workstations: every write here runs in one
// transaction and waits while another process holds the folder's database, so that a row is
// never half replaced and a busy folder never loses a row.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Date.h"

namespace db {
class Query;
}

namespace catalogue {

// The widest FileName the table keeps: a longer name would be cut and its row would not find
// its file.
inline constexpr std::size_t kFileNameWidth = 200;

// mkEDIFiles: the table with its first eleven columns, then the indexes of IndexEDIFiles.
std::vector<std::string> CreateScript();
// IndexEDIFiles: the unique FILENAME index and the PAYER, FileGroup, TYPE and DATE indexes.
std::vector<std::string> IndexScript();
// update_v2: adds Tracked and TrackFailed, False in every row.
std::vector<std::string> UpdateV2Script();
// update_ReportTable: adds FileGroup, for catalogues made before it existed.
std::vector<std::string> UpdateReportTableScript();
// qrySingleReport: the row whose FileName is :fil.
std::vector<std::string> SingleReportStatement();
// qryDelreport: deletes the rows whose upper-cased FileName is :fil.
std::vector<std::string> DeleteStatement();
// qryAddFile: inserts one row from :fname, :exte, :typ, :dat, :prnted, :proc, :app, :paynam,
// :chk, :amt and :filgroup, with Tracked and TrackFailed False.
std::vector<std::string> InsertStatement();
// updtAllProcessed, updtAllPrinted: sets the mark column (Processed or Printed) in every row.
std::vector<std::string> MarkAllStatement(const std::string& mark);
// updtProcessed and its like: sets the mark column (Processed or Printed) to :mark in the row
// whose FileName is :fil.
std::vector<std::string> SetMarkStatement(const std::string& mark);
// qryUnprocessed: the rows not yet processed that the batch processing reads: response reports
// (Type 10, EXT RSP) and every 997, IBR, EBR and DPR, in FileName order.
std::vector<std::string> UnprocessedStatement();
// qryUnprinted: the reports not yet printed that "Print All Unprinted Reports" prints: Type 10
// rows whose EXT is neither XML nor PDF, in FileName order.
std::vector<std::string> UnprintedStatement();
// qryUnprintedPDFs: the PDF rows not yet printed, oldest first.
std::vector<std::string> UnprintedPdfStatement();
// qryReportsx: the maintenance commands' work query over the catalogue, in Date, Type and
// FileName order; each command gives it its own condition, the statement's third line (a
// "Where ..." line whose values are bound as parameters).
std::vector<std::string> WorkStatement(const std::string& where);

// Whether a file of a catalogue's folder is one the program keeps there for itself, in any
// letter case: the folder's tables (its database file and SQLite's journals beside it), the lock
// files of its holds (the one on Rejectionstmp among them) and unfinished copies. No report is
// such a file, so no maintenance command catalogues, renames, moves or deletes one.
bool OwnFile(const std::string& name);

// The file a row of that name stands for in folder; "" when the name is empty or holds a folder
// step ("/", "\\", or is "." or ".."), so that no row leads out of its folder, and when it is
// one of the folder's own files (OwnFile), which no row stands for.
std::string FileIn(const std::string& folder, const std::string& name);

// Whether the catalogue in the connection's folder has every index of IndexScript.
bool HasIndexes(db::Connection& connection);

// The Type of a report kind: 5 for the sent claim files and other transmission files (837, 835,
// XMT, ARF, EXT, 277, TA1), 10 for every other kind, the empty one included.
int TypeOf(const std::string& kind);
// The report kind intake gives an X12 text held one segment per line (as intake rewrites it):
// "835", "270", "271", "997", "999", "837", "277CA" or "277" by the ST segment of its line 3 or
// 4, or "" when those lines give none. terminator: NUL when line breaks end the segments.
std::string KindOfX12(const std::string& text, char element, char terminator);
// Whether a new row starts as processed: the reports (Type 10) of the AVAILITY and CAREVU
// partners wait to be processed; everything else starts processed.
bool ProcessedAtIntake(const std::string& partner, int type);

// A row as intake writes it.
struct Row {
  std::string fileName;  // upper case, without folder
  std::string kind;      // EXT
  int type = 10;
  db::Date date;  // the file's modification date
  bool printed = false;
  bool processed = true;
  std::string fileGroup;
};

// Binds the row's values to the parameters of InsertStatement (Applied False, no payer, check or
// amount).
void BindInsert(db::Query& add, const Row& row);

// Creates the catalogue (mkEDIFiles) in the connection's folder when it has none. Another
// workstation creating it at the same moment is waited for. Database errors reach the caller.
void Create(db::Connection& connection);
// Adds the columns an older catalogue lacks: Tracked and TrackFailed (update_v2), FileGroup
// (update_ReportTable). Database errors reach the caller.
void Upgrade(db::Connection& connection);
// Replaces the row of the file's name (any letter case) with this one, in one transaction.
// Database errors reach the caller.
void Replace(db::Connection& connection, const Row& row);

// ---- Repairs of the catalogue's X12 files and the conversion of legacy 835 rows ----

// updtFileExt: sets EXT to :ex and Type to :typ in the row whose FileName is :fil.
std::vector<std::string> FileExtStatement();
// qryNoExt: the rows whose EXT is empty or NULL, in FileName order.
std::vector<std::string> NoExtStatement();
// Removes the row of the file's name (any letter case; qryDelreport), in one transaction.
// Database errors reach the caller.
void Remove(db::Connection& connection, const std::string& fileName);


}  // namespace catalogue
