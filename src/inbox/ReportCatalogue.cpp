/*
 * Holds the SQL of the report catalogue and the operations that run part of it. The statement
 * functions return lists of lines, which callers assign to a query or pass to the create and
 * upgrade helpers. Values travel as parameters; the only text put into a statement is a mark
 * column from a fixed pair and the condition line of WorkStatement. The created table lacks
 * Tracked and TrackFailed, which InsertStatement names, so Create and then Upgrade must have run
 * before the first insert.
 */
#include "inbox/ReportCatalogue.h"

#include <stdexcept>

#include "platform/db/Query.h"
#include "platform/db/SharedWrites.h"
#include "platform/os/Files.h"
#include "platform/os/InstanceLock.h"
#include "platform/os/Strings.h"

namespace catalogue {
namespace {

const char* const kTable = "ediFiles";

}  // namespace

std::vector<std::string> CreateScript() {
  std::vector<std::string> lines = {
      "Create Table ediFiles(",
      "FileName Char( 200 ),",
      "EXT Char( 10 ),",
      "Type Integer,",
      "Date Date,",
      "FileGroup Char( 200 ),",
      "Printed Logical,",
      "Processed Logical,",
      "PAYERNAME Char( 64 ),",
      "CHECK Char( 32 ),",
      "AMOUNT Char( 15 ),",
      "APPLIED Logical );",
  };
  // The index statements follow the line that closes the table, because the columns they name must
  // exist by then.
  for (const std::string& line : IndexScript()) lines.push_back(line);
  return lines;
}

// Each line has to stay one whole statement for one index, since HasIndexes takes the number of
// lines as the number of indexes expected.
std::vector<std::string> IndexScript() {
  return {
      "Create Unique Index FILENAME on ediFiles( FILENAME )  PAGESIZE 1024;",
      "Create Index PAYER on ediFiles( PAYERNAME );",
      "Create Index FileGroup on ediFiles( FileGroup );",
      "Create Index TYPE on ediFiles( TYPE,DATE,FILENAME );",
      "Create Index DATE on ediFiles( DATE,TYPE,FILENAME );",
  };
}

std::vector<std::string> UpdateV2Script() {
  // The closing update is needed because a column added to existing rows holds NULL, and NULL does
  // not match a test against False.
  return {"ALTER TABLE ediFiles", "ADD COLUMN Tracked logical", "ADD COLUMN TrackFailed logical;",
          "Update ediFiles Set Tracked = False, TrackFailed = False;"};
}

std::vector<std::string> UpdateReportTableScript() {
  return {"ALTER TABLE ediFiles", "ADD COLUMN FileGroup Char( 200 )"};
}

std::vector<std::string> SingleReportStatement() {
  return {"Select * From ediFiles", "Where FileName = :fil"};
}

std::vector<std::string> DeleteStatement() {
  // Upper() folds only the stored name, so the value bound to :fil must already be in upper case
  // or nothing is deleted.
  return {"Delete From ediFiles", "Where Upper(FileName) = :fil"};
}

std::vector<std::string> InsertStatement() {
  return {"Insert Into ediFiles",
          "(FileName, Ext, Type, Date, Printed, Processed, Applied, PayerName, Check, AMOUNT, Tracked, "
          "TrackFailed,FileGroup)",
          "Values",
          "(:fname, :exte, :typ, :dat, :prnted, :proc, :app, :paynam, :chk, :amt, False, False, :filgroup)"};
}

namespace {

// The mark columns; any other name is refused, so no text of a caller reaches the statement.
const std::string& MarkColumn(const std::string& mark) {
  // A column name cannot be a bound parameter, hence this fixed pair. The comparison is exact:
  // "processed" in lower case throws.
  static const std::string kPrinted = "Printed", kProcessed = "Processed";
  if (mark == kPrinted) return kPrinted;
  if (mark == kProcessed) return kProcessed;
  throw std::invalid_argument("Not a mark column of the report catalogue: " + mark);
}

}  // namespace

std::vector<std::string> MarkAllStatement(const std::string& mark) {
  return {"Update ediFiles", "Set " + MarkColumn(mark) + " = True"};
}

std::vector<std::string> SetMarkStatement(const std::string& mark) {
  return {"Update ediFiles", "Set " + MarkColumn(mark) + " = :mark", "Where FileName = :fil"};
}

std::vector<std::string> UnprocessedStatement() {
  // The outer parentheses keep "Processed = False" in force for both alternatives. Without them
  // And would bind first, and a 997 that is already processed would be returned too.
  return {"Select * From ediFiles",
          "Where Processed = False and ((Type = 10 and EXT = 'RSP') or EXT in ('997', 'IBR', 'EBR', 'DPR'))",
          "Order By FileName"};
}

std::vector<std::string> UnprintedStatement() {
  return {"Select * From ediFiles", "Where Printed = False and Type = 10 and EXT not in ('XML', 'PDF')",
          "Order By FileName"};
}

std::vector<std::string> UnprintedPdfStatement() {
  return {"Select * From ediFiles", "Where Printed = False and EXT = 'PDF'", "Order By Date, FileName"};
}

std::vector<std::string> WorkStatement(const std::string& where) {
  return {"Select Date, Printed, Processed, FileName, Type, EXT, Applied, PayerName, Check, Amount, FileGroup",
          "From ediFiles", where, "Order By Date, Type, FileName"};
}

bool OwnFile(const std::string& name) {
  const std::string upper = os::UpperAscii(name);
  const auto begins = [&](const char* start) { return upper.starts_with(os::UpperAscii(start)); };
  // Testing only the beginning of the name also covers SQLite's journals, whose names are the
  // database's name with a suffix.
  return begins(db::kFolderDatabase) || begins(os::kTempPrefix) ||
         upper.ends_with(os::UpperAscii(os::kLockFileSuffix));
}

std::string FileIn(const std::string& folder, const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
      OwnFile(name))
    return {};
  // The name is appended as it is, so folder must end with its separator. Whether the file exists
  // is left to the caller.
  return folder + name;
}

bool HasIndexes(db::Connection& connection) {
  // Compares counts, not names: with the five lines of IndexScript, four indexes give false and
  // five or more give true.
  return connection.IndexCount(kTable) >= static_cast<int>(IndexScript().size());
}

int TypeOf(const std::string& kind) {
  // The blanks make the search match whole words: " 277 " is found and gives 5, while " 277CA " is
  // not and gives 10.
  const std::string transmissions = " 837 835 XMT ARF EXT 277 TA1 ";
  return !kind.empty() && transmissions.find(" " + kind + " ") != std::string::npos ? 5 : 10;
}

bool ProcessedAtIntake(const std::string& partner, int type) {
  // The partner is compared exactly. AVAILITY with type 10 gives false, with type 5 true.
  return !(type == 10 && (partner == "AVAILITY" || partner == "CAREVU"));
}

void BindInsert(db::Query& add, const Row& row) {
  add.ParamByName("fname").SetString(row.fileName);
  add.ParamByName("exte").SetString(row.kind);
  add.ParamByName("typ").SetInteger(row.type);
  add.ParamByName("dat").SetDate(row.date);
  add.ParamByName("prnted").SetBoolean(row.printed);
  add.ParamByName("proc").SetBoolean(row.processed);
  add.ParamByName("app").SetBoolean(false);
  add.ParamByName("paynam").SetString("");
  add.ParamByName("chk").SetString("");
  add.ParamByName("amt").SetString("0");
  add.ParamByName("filgroup").SetString(row.fileGroup);
}

void Create(db::Connection& connection) { db::CreateTableWhenMissing(connection, kTable, CreateScript()); }

void Upgrade(db::Connection& connection) {
  // Looking for Tracked alone is enough, because its script adds TrackFailed in the same
  // statement.
  db::AddColumnWhenMissing(connection, kTable, "Tracked", UpdateV2Script());
  db::AddColumnWhenMissing(connection, kTable, "FileGroup", UpdateReportTableScript());
}

void Replace(db::Connection& connection, const Row& row) {
  db::UnderWriteLock(connection, [&] {
    // The name's row is looked up through the FILENAME index; only a name taken in before
    // costs the delete, which also finds its rows in other letter cases.
    db::Query single(&connection);
    single.SQL.Assign(SingleReportStatement());
    single.ParamByName("fil").SetString(row.fileName);
    single.Open();
    if (!single.IsEmpty()) {
      db::Query del(&connection);
      del.SQL.Assign(DeleteStatement());
      del.ParamByName("fil").SetString(row.fileName);
      del.ExecSQL();
    }

    db::Query add(&connection);
    add.SQL.Assign(InsertStatement());
    BindInsert(add, row);
    add.ExecSQL();
  });
}

// ---- Repairs of the catalogue's X12 files and the conversion of legacy 835 rows ----

std::vector<std::string> FileExtStatement() {
  return {"Update EDIFiles Set EXT = :ex, Type = :typ", "Where FileName = :fil"};
}

std::vector<std::string> NoExtStatement() {
  return {"Select FileName, Type From ediFiles", "Where EXT Is Null Or EXT = ''", "Order By FileName"};
}

void Remove(db::Connection& connection, const std::string& fileName) {
  db::UnderWriteLock(connection, [&] {
    db::Query qryDelreport(&connection);
    qryDelreport.SQL.Assign(DeleteStatement());
    // Folded to upper case because DeleteStatement compares with the upper-cased column.
    qryDelreport.ParamByName("fil").SetString(os::UpperAscii(fileName));
    qryDelreport.ExecSQL();
  });
}

}  // namespace catalogue
