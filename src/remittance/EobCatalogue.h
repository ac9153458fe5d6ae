#pragma once
// The EOB catalogue of the ERA folder: one EOBS row per transaction set (ST..SE) of every
// stored 835 file, each row one EOB (one check or EFT of one payer to one payee), and its
// archive twin EOB_ARCHIVE. This file holds the tables' scripts and statements, the reading
// of an 835 file into catalogue rows, and the cataloguing of one file into a folder, which
// needs no window.
//
// The ERA folder is shared by every workstation of the practice. Cataloguing one file is one
// write transaction on the folder's tables: choosing the name the file is stored under, the
// rows of its transaction sets and putting the file in place happen together or not at all,
// and another workstation cataloguing at the same time is waited for.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Currency.h"
#include "platform/db/Date.h"
#include "platform/db/Query.h"

namespace eobs {

// ---- Tables and statements ----

// mkERAEOB: the table EOBS and its nine indexes.
std::vector<std::string> CreateScript();
// qryIndexEOBs: the nine indexes of EOBS (replacing indexes of the same names).
std::vector<std::string> IndexScript();
// mkERAEOBArchive: the table EOB_ARCHIVE (ID a plain Integer) with the nine indexes and IDXID.
std::vector<std::string> ArchiveCreateScript();
// qryAddArchiveIDXID: the unique index IDXID on EOB_ARCHIVE.ID.
std::vector<std::string> ArchiveIdIndexStatement();
// qryAddFile: one EOBS row from the parameters prn, app, rec, arch, dat, payer, payee, fil, chk,
// meth, cred, amt, tsc, ic, dep, prid, peid, prsecid, pesecid, b10, b11, t3, t4, ins.
std::vector<std::string> InsertStatement();
// updtConv: :prn, :app, :rec, :arch on the rows of :ic, :tsc, :pay and :dat.
std::vector<std::string> ConvStatement();
// delChecks: the rows of the stored file :fil, FileName compared without regard to case.
std::vector<std::string> DeleteChecksStatement();
// A catalogue row's FileName comes from a returned file: it must name a file of the ERA folder
// itself. Throws std::runtime_error with a text for the clerk when it is empty, "." or "..", or
// holds a folder separator ("/" or "\\").
void CheckStoredFileName(const std::string& fileName, const std::string& eraFolder);
// updtAllPrinted: Printed True where it is False.
std::vector<std::string> AllPrintedStatement();
// updtArchive: Archived by payment date, True when older than 180 days.
std::vector<std::string> ArchiveMarksStatement();
// qryFixArchivedStatus: Archived False where it is null.
std::vector<std::string> FixArchivedStatement();

// Upgrades of a catalogue made by an older version (update_v1b, update_v1c, update_v1d).
// The table given: EOBS, or EOB_ARCHIVE where the viewer opens the archive.
std::vector<std::string> AddArchivedScript(const std::string& table);
std::vector<std::string> WidenCheckNumberStatement();
std::vector<std::string> WidenTransactionSetControlStatement();

// Adds Archived (False in every row) to the table when it lacks the column.
void AddArchivedWhenMissing(db::Connection& conn, const std::string& table);
// The three upgrades of EOBS, each only when needed: Archived added, Check_EFT_Number widened
// to 60 characters and TransactionSetControl to 15.
void UpgradeCatalogue(db::Connection& conn);

// Creates the table when the connection's folder lacks it (the folder must exist). Waits for
// another workstation creating it at the same moment; one of them creates it.
void CreateCatalogueWhenMissing(db::Connection& conn);  // EOBS, mkERAEOB
void CreateArchiveWhenMissing(db::Connection& conn);    // EOB_ARCHIVE, mkERAEOBArchive

// ---- Reading an 835 file ----

// The catalogue values of one transaction set. A value whose segment the set lacks is empty
// (null in the catalogue); a segment that is there but lacks the element gives "" unless the
// column is set only when the element is present (BPR10, BPR11, TRN03, TRN04).
struct Eob {
  std::optional<std::string> interchangeControl;  // ISA13 of the interchange holding the set
  std::string transactionSetControl;              // ST02
  std::optional<db::Currency> paymentAmount;      // BPR02, 0 when empty or no number
  std::optional<db::Date> paymentDate;            // BPR16, the day of reading when no valid CCYYMMDD
  std::optional<std::string> creditDebit;         // BPR03
  std::optional<std::string> paymentMethod;       // BPR04
  std::optional<std::string> bpr10, bpr11;        // BPR10, BPR11
  std::optional<std::string> checkEftNumber;      // TRN02
  std::optional<std::string> trn03, trn04;        // TRN03, TRN04
  std::optional<std::string> payerName, payerId;  // N102, N104 of N1*PR
  std::optional<std::string> payerSecondId;       // REF02 of REF*2U
  std::optional<std::string> payeeName, payeeId;  // N102, N104 of N1*PE
  std::optional<std::string> payeeSecondId;       // REF02 of REF*TJ
};

struct FileReading {
  std::vector<Eob> eobs;              // the complete transaction sets (ST..SE), in file order
  std::vector<std::string> unclosed;  // ST02 of each set that ends without its SE segment
};

// Reads the catalogue values of every transaction set of an 835 held one segment per line
// (lines end with CR, LF or CR LF). Every sEnd character is removed from a line (none when
// sEnd is NUL) and the rest split into elements at every fDel. A later segment of the same
// kind within a set replaces the earlier value; an SE outside a set is passed over.
// today: the payment date of a set whose BPR16 is missing or no valid date.
FileReading ReadTransactionSets(std::string_view content, char fDel, char sEnd, db::Date today);

// ---- Cataloguing one file ----

// Nothing was catalogued or stored: the file is where it was, so a later intake takes it
// again. The text says why, for the clerk.
class CatalogueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file is stored and its complete transaction sets are catalogued, but the sets the text
// names end without their SE segment (a truncated or damaged file) and are not catalogued.
class IncompleteTransactionSets : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Outcome {
  std::string storedName;     // the name the file is stored under in the folder
  int added = 0;              // rows added
  int alreadyCatalogued = 0;  // sets of the file that the catalogue already held
};

// Catalogues every transaction set of the 835 file inFile into the EOBS table of the folder
// inPath (the ERA folder) and moves the file there. conn: the connection pointed at inPath;
// insert: the statement qryAddFile on conn (its text is set here).
//
// The file is stored under its own name, unless a file of that name (letter case aside) with
// other content lies in the folder, or rows of that name are catalogued without their file:
// then under the first free name of the form name_2.ext, name_3.ext ... A stored file with
// the same content is replaced. The catalogue's FileName is the stored name in upper case.
// A set whose InterchangeControl and TransactionSetControl the catalogue already holds under
// the file's name or any of its variants is not catalogued again (its row and flags stay as
// they are): a file that comes again with one set more adds only that set, under the variant
// it is stored as, and the stored copy still holds every set of it.
//
// Throws CatalogueError (file left where it is, nothing catalogued) when the file cannot be
// read, holds no complete transaction set, the folder has no EOBS table, or a statement or
// the copy fails; IncompleteTransactionSets after storing a file with unfinished sets.
Outcome CatalogueFile(db::Connection& conn, db::Query& insert, const std::string& inFile,
                      const std::string& inPath, char fDel, char sEnd);
// The same over a connection of its own (no window needed).
Outcome CatalogueFile(const std::string& inFile, const std::string& inPath, char fDel, char sEnd);

}  // namespace eobs
