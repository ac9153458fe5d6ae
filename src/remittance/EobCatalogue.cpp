/*
 * Turns a received 835 file into rows of the EOBS catalogue and puts the file into the ERA folder.
 * The bytes are read and cut into lines, a small state machine gathers one Eob per ST..SE set, and
 * only then does a write transaction begin. Inside it the catalogue is upgraded, a stored name is
 * chosen from both the folder and the catalogued rows, the sets not yet known are inserted, and
 * the file is copied before the commit. The set of key pairs loaded while choosing the name is the
 * shared state that decides whether a set gets a row. The scripts and statements at the top fix
 * the column widths and parameter names that the later code relies on.
 */
#include "remittance/EobCatalogue.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "inbox/RejectionRuns.h"
#include "platform/db/Errors.h"
#include "platform/db/SharedWrites.h"
#include "platform/os/Files.h"
#include "platform/os/Strings.h"
#include "shell/PathHelpers.h"
#include "x12/ReceivedFile.h"
#include "x12/X12Text.h"

namespace eobs {

namespace {

// The width of the catalogue's FileName, InterchangeControl and TransactionSetControl.
constexpr size_t kFileNameWidth = 200;
constexpr size_t kControlWidth = 15;
constexpr int kCheckWidth = 60;  // Check_EFT_Number

// The nine indexes of the catalogue and of its archive.
std::vector<std::string> Indexes(const std::string& table) {
  // The table name goes into both the table argument and the .adi file name, so one list serves
  // EOBS and EOB_ARCHIVE and the two keep the same indexes.
  const std::string head = "EXECUTE PROCEDURE sp_CreateIndex90( '" + table + "', '" + table + ".adi', ";
  return {
      head + "'IDXFILENAME', 'FILENAME;INTERCHANGECONTROL;TRANSACTIONSETCONTROL', '', 3, 1024, NULL );",
      head + "'IDXPAYER', 'PAYERNAME;PAYMENTDATE', '', 2, 512, NULL );",
      head + "'IDXNUMBER', 'CHECK_EFT_NUMBER', '', 2, 512, NULL );",
      head + "'IDXPRINTED', 'PRINTED', '', 2, 512, NULL );",
      head + "'IDXAPPLIED', 'APPLIED', '', 2, 512, NULL );",
      head + "'IDXRECORDED', 'RECORDED', '', 2, 512, NULL );",
      head + "'IDXPAYEENAME', 'PAYEENAME', '', 2, 512, NULL );",
      head + "'IDXPAYERNAME', 'PAYERNAME', '', 2, 512, NULL );",
      head + "'IDXDATE', 'PAYMENTDATE;PAYERNAME', '', 2, 512, NULL );",
  };
}

// The 25 columns of the catalogue; idType: AutoInc in EOBS, Integer in the archive.
std::vector<std::string> Table(const std::string& table, const std::string& idType) {
  // The widths of FileName, the two control numbers and Check_EFT_Number must agree with the
  // constants above. A wider column here without its constant would still have keys cut at the old
  // width.
  return {
      "Create Table " + table + "(",
      "Applied Logical,",
      "Printed Logical,",
      "Recorded Logical,",
      "Archived Logical,",
      "PaymentDate Date,",
      "PaymentAmount CurDouble,",
      "MedisoftInsuranceCode Char( 10 ),",
      "PayerName Char( 60 ),",
      "PayeeName Char( 60 ),",
      "Check_EFT_Number Char( 60 ),",
      "PayerID Char( 80 ),",
      "PayerSecondID Char( 80 ),",
      "PayeeID Char( 80 ),",
      "PayeeSecondID Char( 80 ),",
      "PaymentMethod Char( 3 ),",
      "Credit_Debit Char( 1 ),",
      "InterchangeControl Char( 15 ),",
      "TransactionSetControl Char( 15 ),",
      "FileName Char( 200 ),",
      "DepositID Integer,",
      "ID " + idType + ",",
      "BPR10 Char( 10 ),",
      "BPR11 Char( 9 ),",
      "TRN03 Char( 10 ),",
      "TRN04 Char( 30 ) );",
  };
}

// The order of the parts is the order of execution: a table's statement has to stand before the
// statements that index it.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Whether the table's Char column is narrower than width (a table without it is not).
bool Narrower(db::Connection& conn, const std::string& table, const std::string& column, int width) {
  // The condition 1 = 0 brings back no rows, only the column descriptions, so the check costs the
  // same however large the catalogue is.
  db::Query q(&conn);
  q.SQL.Add("Select * From " + table + " Where 1 = 0");
  q.Open();
  const std::optional<db::Field> f = q.FindField(column);
  if (!f) return false;
  const int declared = q.Columns()[f->Index()].width;
  // A declared width of zero or less counts as not narrower, so a column that reports no width
  // does not set off a table rebuild.
  return declared > 0 && declared < width;
}

std::string RTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A control number as the catalogue keeps it: cut to its column and without trailing blanks.
std::string ControlKey(const std::string& value) { return RTrimmed(value.substr(0, kControlWidth)); }

using SetKey = std::pair<std::string, std::string>;  // InterchangeControl, TransactionSetControl

// A set without an interchange number gets an empty first half. Keys from a file and keys from the
// table both pass through ControlKey, so a padded column value and the file's own text compare
// equal.
SetKey KeyOf(const Eob& e) {
  return {ControlKey(e.interchangeControl.value_or("")), ControlKey(e.transactionSetControl)};
}

std::string BaseName(const std::string& path) { return path.substr(ExtractPathOf(path).size()); }

// The file's bytes, read into one string of its size; nothing when it is missing or unreadable.
std::optional<std::string> ReadBytes(const std::string& path) {
  // An unreadable file becomes an empty optional instead of an exception, which SameContent reads
  // as "different", so Place moves on to another name.
  try {
    return rejectionruns::ReadWhole(path);
  } catch (const std::exception&) {
    return std::nullopt;  // missing, or a read error the stream reports
  }
}

// ---- reading ----

const std::string* Element(const std::vector<std::string>& elements, size_t n) {
  // Index 0 holds the segment ID, so n is the X12 element number itself: for TRN*1*12345, element
  // 2 is 12345 and element 3 is absent.
  return n < elements.size() ? &elements[n] : nullptr;
}

std::string ElementOrEmpty(const std::vector<std::string>& elements, size_t n) {
  const std::string* e = Element(elements, n);
  return e ? *e : std::string();
}

// A missing element leaves the value untouched, hence null in the catalogue, while an element that
// is present but empty stores an empty string. ElementOrEmpty does not keep that difference.
void SetWhenPresent(std::optional<std::string>& value, const std::vector<std::string>& elements, size_t n) {
  if (const std::string* e = Element(elements, n)) value = *e;
}

// A missing element 16 and one that does not parse as a date both give today, so a set with a BPR
// segment has a payment date in either case.
db::Date PaymentDateOf(const std::vector<std::string>& bpr, db::Date today) {
  const std::string* e = Element(bpr, 16);
  if (!e) return today;
  return db::Date::ParseYmd(*e).value_or(today);
}

// The segment kinds the catalogue reads.
enum class Kind { Other, ISA, ST, BPR, TRN, N1, REF, SE };

Kind KindOf(std::string_view id) {
  if (id == "ISA") return Kind::ISA;
  if (id == "ST") return Kind::ST;
  if (id == "BPR") return Kind::BPR;
  if (id == "TRN") return Kind::TRN;
  if (id == "N1") return Kind::N1;
  if (id == "REF") return Kind::REF;
  if (id == "SE") return Kind::SE;
  return Kind::Other;
}

std::string WithoutChar(std::string_view text, char c) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    if (ch != c) out += ch;
  }
  return out;
}

// The segment ID of a line: the text before the first element separator, terminators removed.
Kind KindOfLine(std::string_view line, char fDel, char sEnd) {
  // Without a separator the search gives npos and substr takes the whole line, so a bare "SE" is
  // still recognised.
  const size_t end = line.find(fDel);
  std::string_view id = line.substr(0, end);
  if (id.size() > 8) return Kind::Other;  // no segment ID is that long, terminators or not
  // A terminator can stand in front of the ID when it was carried over to the next line: with ~ as
  // terminator, "~ST*835*0001" gives "~ST", which is cleaned to "ST".
  if (sEnd != '\0' && id.find(sEnd) != std::string_view::npos) return KindOf(WithoutChar(id, sEnd));
  return KindOf(id);
}

// The transaction set being read and the interchange it belongs to.
class SetReader {
 public:
  // The reader writes straight into the caller's FileReading, which must outlive it. Complete sets
  // and unclosed ones go to separate lists there.
  SetReader(FileReading& out, db::Date today) : out_(out), today_(today) {}

  void Segment(Kind kind, const std::vector<std::string>& el) {
    if (kind == Kind::ISA) {
      // An ISA without element 13 clears the number, so that later sets do not inherit the one of
      // the previous interchange. A set already open keeps the number copied at its ST.
      interchange_ = Element(el, 13) ? std::optional<std::string>(el[13]) : std::nullopt;
      return;
    }
    if (kind == Kind::ST) {
      // This must come before the new set is made: emplace would discard a set still open, and its
      // missing SE would go unreported.
      Unclosed();
      pending_.emplace();
      pending_->interchangeControl = interchange_;
      pending_->transactionSetControl = ElementOrEmpty(el, 2);
      return;
    }
    if (!pending_) return;  // outside a transaction set nothing is read
    Eob& e = *pending_;
    switch (kind) {
      case Kind::BPR:
        // An amount that is missing or no number becomes 0 here, whereas a set with no BPR at all
        // leaves the amount null.
        e.paymentAmount = db::Currency::ParseOr0(ElementOrEmpty(el, 2));
        e.creditDebit = ElementOrEmpty(el, 3);
        e.paymentMethod = ElementOrEmpty(el, 4);
        e.paymentDate = PaymentDateOf(el, today_);
        SetWhenPresent(e.bpr10, el, 10);
        SetWhenPresent(e.bpr11, el, 11);
        break;
      case Kind::TRN:
        e.checkEftNumber = ElementOrEmpty(el, 2);
        SetWhenPresent(e.trn03, el, 3);
        SetWhenPresent(e.trn04, el, 4);
        break;
      case Kind::N1:
        // The first element tells whose name this is: PR is the payer and PE the payee. N1
        // segments with other codes are passed over.
        if (ElementOrEmpty(el, 1) == "PR") {
          e.payerName = ElementOrEmpty(el, 2);
          e.payerId = ElementOrEmpty(el, 4);
        } else if (ElementOrEmpty(el, 1) == "PE") {
          e.payeeName = ElementOrEmpty(el, 2);
          e.payeeId = ElementOrEmpty(el, 4);
        }
        break;
      case Kind::REF:
        if (ElementOrEmpty(el, 1) == "2U") e.payerSecondId = ElementOrEmpty(el, 2);
        if (ElementOrEmpty(el, 1) == "TJ") e.payeeSecondId = ElementOrEmpty(el, 2);
        break;
      case Kind::SE:
        // Only an SE delivers a set. The move leaves pending_ engaged, so the reset after it is
        // needed; otherwise the next ST would report the finished set as unclosed.
        out_.eobs.push_back(std::move(e));
        pending_.reset();
        break;
      default:
        break;
    }
  }

  // A set still open at the next ST or at the end of the file never had its SE.
  void Unclosed() {
    if (pending_) out_.unclosed.push_back(pending_->transactionSetControl);
    pending_.reset();
  }

 private:
  FileReading& out_;
  db::Date today_;
  // Empty until the first ISA, so a set before it is catalogued with a null InterchangeControl.
  std::optional<std::string> interchange_;
  std::optional<Eob> pending_;
};

}  // namespace

// ---- Tables and statements ----

std::vector<std::string> CreateScript() { return Concat(Table("EOBS", "AutoInc"), Indexes("EOBS")); }

std::vector<std::string> IndexScript() { return Indexes("EOBS"); }

std::vector<std::string> ArchiveIdIndexStatement() {
  return {
      "EXECUTE PROCEDURE sp_CreateIndex90( 'EOB_ARCHIVE', 'EOB_ARCHIVE.adi', 'IDXID', 'ID', '', 3, 512, NULL "
      ");"};
}

std::vector<std::string> ArchiveCreateScript() {
  return Concat(Concat(Table("EOB_ARCHIVE", "Integer"), Indexes("EOB_ARCHIVE")), ArchiveIdIndexStatement());
}

// The parameter names are bound one by one in Insert, so a change here needs the same change
// there. ID is left out of the 24 columns because EOBS numbers it itself through AutoInc.
std::vector<std::string> InsertStatement() {
  return {
      "Insert Into EOBS",
      "(Printed, Applied, Recorded, Archived, PaymentDate, PayerName, PayeeName, FileName, Check_EFT_Number,",
      " PaymentMethod, Credit_Debit, PaymentAmount, TransactionSetControl, InterchangeControl, DepositID,",
      " PayerID, PayeeID, PayerSecondID, PayeeSecondID, BPR10, BPR11, TRN03, TRN04, MedisoftInsuranceCode)",
      "Values",
      "(:prn, :app, :rec, :arch, :dat, :payer, :payee, :fil, :chk, :meth, :cred, :amt, :tsc, :ic, :dep,",
      " :prid, :peid, :prsecid, :pesecid, :b10, :b11, :t3, :t4, :ins)",
  };
}

// Amount and date are compared as well as the control numbers, which senders may use again. A row
// with a null in one of the four columns is not matched, since SQL equality does not hold for
// null.
std::vector<std::string> ConvStatement() {
  return {
      "Update EOBS Set Printed = :prn, Applied = :app, Recorded = :rec, Archived = :arch",
      "Where InterchangeControl = :ic And TransactionSetControl = :tsc",
      "And PaymentAmount = :pay And PaymentDate = :dat",
  };
}

std::vector<std::string> DeleteChecksStatement() {
  return {"Delete From EOBS Where Upper(FileName) = Upper(:fil)"};
}

void CheckStoredFileName(const std::string& fileName, const std::string& eraFolder) {
  // Only the exact names "." and ".." are refused, so "a..b" passes, while "..\x.835" and
  // "sub/x.835" fail on their separator. Whether the file exists is not checked here.
  if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find_first_of("/\\") != std::string::npos) {
    throw std::runtime_error("The EOB's catalogue row names the file \"" + fileName +
                             "\", which is no file of the ERA folder " + eraFolder + ".");
  }
}

// A row whose Printed is null stays as it is, because the comparison with False does not match
// null.
std::vector<std::string> AllPrintedStatement() {
  return {"Update EOBS Set Printed = True Where Printed = False"};
}

// The two conditions do not overlap: a payment exactly 180 days old falls under the first and
// stays unarchived, one of 181 days under the second. A row without a payment date keeps its mark.
std::vector<std::string> ArchiveMarksStatement() {
  return {
      "Update EOBS Set Archived = False Where PaymentDate >= CurDate() - 180;",
      "Update EOBS Set Archived = True Where PaymentDate < CurDate() - 180;",
  };
}

std::vector<std::string> FixArchivedStatement() {
  return {"Update EOBS Set Archived = False Where Archived Is Null"};
}

// Rows that exist when the column is added would hold null, so the second statement gives them a
// definite False.
std::vector<std::string> AddArchivedScript(const std::string& table) {
  return {"Alter Table " + table + " Add Column Archived Logical;",
          "Update " + table + " Set Archived = False;"};
}

// The column is named twice, as the old and the new name, so the statement changes its width and
// not its name.
std::vector<std::string> WidenCheckNumberStatement() {
  return {"Alter Table EOBS Alter Column Check_EFT_Number Check_EFT_Number Char( 60 )"};
}

std::vector<std::string> WidenTransactionSetControlStatement() {
  return {"Alter Table EOBS Alter Column TransactionSetControl TransactionSetControl Char( 15 )"};
}

void AddArchivedWhenMissing(db::Connection& conn, const std::string& table) {
  db::AddColumnWhenMissing(conn, table, "Archived", AddArchivedScript(table));
}

// Archived comes first and on its own; the two widenings share one lock. Calling this on an
// up-to-date catalogue changes nothing, which is why CatalogueFile can run it for each file.
void UpgradeCatalogue(db::Connection& conn) {
  AddArchivedWhenMissing(conn, "EOBS");
  // Widening rebuilds the table: only under the folder's write lock, checked again there.
  auto narrowCheck = [&] { return Narrower(conn, "EOBS", "Check_EFT_Number", kCheckWidth); };
  auto narrowSet = [&] {
    return Narrower(conn, "EOBS", "TransactionSetControl", static_cast<int>(kControlWidth));
  };
  // The usual case ends here without taking the lock. Both lambdas query the table anew at each
  // call, so the checks under the lock see what another workstation has widened meanwhile.
  if (!narrowCheck() && !narrowSet()) return;
  db::UnderWriteLock(conn, [&] {
    if (narrowCheck()) db::ExecuteScript(conn, WidenCheckNumberStatement());
    if (narrowSet()) db::ExecuteScript(conn, WidenTransactionSetControlStatement());
  });
}

void CreateCatalogueWhenMissing(db::Connection& conn) {
  db::CreateTableWhenMissing(conn, "EOBS", CreateScript());
}

void CreateArchiveWhenMissing(db::Connection& conn) {
  db::CreateTableWhenMissing(conn, "EOB_ARCHIVE", ArchiveCreateScript());
}

// ---- Reading an 835 file ----

FileReading ReadTransactionSets(std::string_view content, char fDel, char sEnd, db::Date today) {
  FileReading out;
  SetReader reader(out, today);
  std::vector<std::string> elements;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = content.size();
    const std::string_view line = content.substr(pos, end - pos);
    pos = end + 1;
    // CR LF is passed as one line end. Blank lines would do no harm either, as an empty line has
    // the kind Other.
    if (end < content.size() && content[end] == '\r' && pos < content.size() && content[pos] == '\n') ++pos;

    // The kind is settled from the ID alone, so the many service and adjustment lines of an 835
    // are skipped without being split.
    const Kind kind = KindOfLine(line, fDel, sEnd);
    if (kind == Kind::Other) continue;
    // Terminators are removed wherever they stand, before the split, so "SE*25*0001~" gives 0001
    // and not "0001~" as its last element.
    SplitByChar(sEnd != '\0' ? WithoutChar(line, sEnd) : std::string(line), fDel, elements);
    reader.Segment(kind, elements);
  }
  // The loop notices an open set only at the next ST, so the last set of a cut-off file has to be
  // reported here.
  reader.Unclosed();
  return out;
}

// ---- Cataloguing one file ----

namespace {

// The name the file is stored under, and what the catalogue already holds of that name.
struct Placement {
  std::string name;
  bool sameFile = false;  // the file already lies in the folder under that name
  // Starts with what the catalogue holds and grows as CatalogueFile adds rows, so it also catches
  // a set repeated within one file.
  std::set<SetKey> keys;  // sets catalogued under that name or any of its variants
};

// A name split where a variant's number goes: before the extension's dot, or at the end.
std::pair<std::string, std::string> VariantParts(const std::string& name) {
  // The last dot counts: "pay.835" splits into "pay" and ".835". A name with no dot, or only a
  // leading one, takes the number at its end, so ".835" becomes ".835_2".
  const size_t dot = name.rfind('.');
  const size_t at = (dot == std::string::npos || dot == 0) ? name.size() : dot;
  return {name.substr(0, at), name.substr(at)};
}

// The n-th name tried for a file: the name itself, then name_2.ext, name_3.ext ...
std::string Variant(const std::string& name, int n) {
  if (n == 1) return name;
  const auto [stem, ext] = VariantParts(name);
  return stem + "_" + std::to_string(n) + ext;
}

// Whether candidate is name itself or one of its variants name_2.ext, name_3.ext ...
bool IsVariantOf(const std::string& candidate, const std::string& name) {
  if (candidate == name) return true;
  const auto [stem, ext] = VariantParts(name);
  // The size test leaves at least one character between "_" and the extension, so the number below
  // is not empty and the stem and extension cannot overlap.
  if (candidate.size() <= stem.size() + 1 + ext.size() || !candidate.starts_with(stem + "_") ||
      !candidate.ends_with(ext)) {
    return false;
  }
  const std::string number =
      candidate.substr(stem.size() + 1, candidate.size() - stem.size() - 1 - ext.size());
  // Only numbers that Variant can produce are accepted: "pay_2.835" is a variant of "pay.835", but
  // "pay_1.835" and "pay_02.835" are names of their own.
  return number[0] != '0' && number != "1" &&
         std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The sets the catalogue holds under the upper-case name and each of its variants, by stored
// name. A file that comes again under its name with other content is stored under a variant;
// its sets catalogued under the name (or an earlier variant) are the same EOBs and must not
// get a second row.
std::map<std::string, std::set<SetKey>> CataloguedKeys(db::Connection& conn, const std::string& upperName) {
  const auto [stem, ext] = VariantParts(upperName);
  // In a Like pattern "_" itself stands for one character, so PAY_%.835 also brings in PAYX1.835,
  // which IsVariantOf then drops.
  db::Query q(&conn);
  // Like only narrows the rows read; the variants are told apart exactly below.
  q.SQL.Add(
      "Select FileName, InterchangeControl, TransactionSetControl From EOBS"
      " Where FileName = :fil Or FileName Like :variants");
  q.ParamByName("fil").SetString(upperName);
  q.ParamByName("variants").SetString(stem + "_%" + ext);
  q.Open();
  std::map<std::string, std::set<SetKey>> keys;
  for (q.First(); !q.Eof(); q.Next()) {
    const std::string fileName = q.FieldByName("FileName").AsString();
    if (!IsVariantOf(fileName, upperName)) continue;
    keys[fileName].insert({ControlKey(q.FieldByName("InterchangeControl").AsString()),
                           ControlKey(q.FieldByName("TransactionSetControl").AsString())});
  }
  return keys;
}

bool ArchiveHolds(db::Connection& conn, const std::string& fileName) {
  // The archive table is made separately and may be absent; then no archived row can claim the
  // name.
  if (!conn.TableExists("EOB_ARCHIVE")) return false;
  db::Query q(&conn);
  q.SQL.Add("Select Count(*) As N From EOB_ARCHIVE Where FileName = :fil");
  q.ParamByName("fil").SetString(fileName);
  q.Open();
  return q.FieldByName("N").AsInteger() > 0;
}


bool SameContent(const std::string& path, const std::string& content) {
  // Comparing sizes first spares reading a stored file that cannot be equal.
  if (os::FileSize(path) != static_cast<std::int64_t>(content.size())) return false;
  const std::optional<std::string> stored = ReadBytes(path);
  return stored && *stored == content;
}

Placement Place(db::Connection& conn, const std::string& inFile, const std::string& folder,
                const std::string& name, const std::string& content) {
  // Stored names are kept in upper case, so the lookup has to use upper case too, while the name
  // on disk keeps its own letters.
  const std::map<std::string, std::set<SetKey>> catalogued = CataloguedKeys(conn, os::UpperAscii(name));
  Placement p;
  for (const auto& [fileName, keys] : catalogued) p.keys.insert(keys.begin(), keys.end());
  // Tries the name, then _2, _3 and so on, until one is free or already holds this content. The
  // length check also bounds the loop, since growing numbers lengthen the name.
  for (int n = 1;; ++n) {
    const std::string candidate = Variant(name, n);
    const std::string upper = os::UpperAscii(candidate);
    // The variant's suffix counts as well: a name of 199 characters fits, but its variant with
    // "_2" has 201 and is refused.
    if (upper.size() > kFileNameWidth) {
      throw CatalogueError("The 835 file " + name + " cannot be catalogued: its name is longer than " +
                           std::to_string(kFileNameWidth) + " characters.");
    }
    const std::string onDisk = os::MatchFileCase(folder + candidate);
    if (os::DirectoryExists(onDisk)) continue;
    if (os::FileExists(onDisk)) {
      p.name = BaseName(onDisk);
      p.sameFile = os::SameFile(inFile, onDisk);
      // Equal content means the same file came again, so it keeps its name and its known sets are
      // recognised by their keys. The incoming file itself, already in the folder, is taken before
      // its bytes are compared.
      if (p.sameFile || SameContent(onDisk, content)) return p;
      continue;  // another file of that name: its EOBs must stay readable
    }
    // Rows of that name without their file: a new file must not take their place.
    if (catalogued.contains(upper) || ArchiveHolds(conn, upper)) continue;
    p.name = candidate;
    return p;
  }
}

// Null and an empty string stay distinct: null says the segment or optional element was absent, an
// empty string that it was there without a value.
void SetText(db::Query& q, const char* param, const std::optional<std::string>& value) {
  if (value) {
    q.ParamByName(param).SetString(*value);
  } else {
    q.ParamByName(param).Clear();
  }
}

// The query is reused for each set, so every parameter is set or cleared on each call; one left
// out would carry over the previous EOB's value. The caller must hold the transaction, as nothing
// is committed here.
void Insert(db::Query& q, const Eob& e, const std::string& fileName) {
  q.ParamByName("prn").SetBoolean(false);
  q.ParamByName("app").SetBoolean(false);
  q.ParamByName("rec").SetBoolean(false);
  q.ParamByName("arch").SetBoolean(false);
  if (e.paymentDate) {
    q.ParamByName("dat").SetDate(*e.paymentDate);
  } else {
    q.ParamByName("dat").Clear();
  }
  if (e.paymentAmount) {
    q.ParamByName("amt").SetCurrency(*e.paymentAmount);
  } else {
    q.ParamByName("amt").Clear();
  }
  SetText(q, "payer", e.payerName);
  SetText(q, "payee", e.payeeName);
  q.ParamByName("fil").SetString(fileName);
  SetText(q, "chk", e.checkEftNumber);
  SetText(q, "meth", e.paymentMethod);
  SetText(q, "cred", e.creditDebit);
  // The key columns are bound as the catalogue keeps them, so that the next file compares alike.
  q.ParamByName("tsc").SetString(ControlKey(e.transactionSetControl));
  // The column is null without an interchange, though KeyOf compares it as an empty string.
  if (e.interchangeControl) {
    q.ParamByName("ic").SetString(ControlKey(*e.interchangeControl));
  } else {
    q.ParamByName("ic").Clear();
  }
  q.ParamByName("dep").SetInteger(0);
  SetText(q, "prid", e.payerId);
  SetText(q, "peid", e.payeeId);
  SetText(q, "prsecid", e.payerSecondId);
  SetText(q, "pesecid", e.payeeSecondId);
  SetText(q, "b10", e.bpr10);
  SetText(q, "b11", e.bpr11);
  SetText(q, "t3", e.trn03);
  SetText(q, "t4", e.trn04);
  q.ParamByName("ins").SetString("");
  q.ExecSQL();
}

// Two numbers read "0001 and 0002", three read "0001, 0002 and 0003". An empty number gets a
// placeholder so that the count in the text still fits.
std::string SetList(const std::vector<std::string>& controls) {
  std::string out;
  for (size_t i = 0; i < controls.size(); ++i) {
    if (i > 0) out += i + 1 == controls.size() ? " and " : ", ";
    out += controls[i].empty() ? "(without number)" : controls[i];
  }
  return out;
}

// Tells two failures apart: no ST was met at all, or sets were opened but none was finished. It is
// called only when no complete set was read.
std::string NoCompleteSet(const std::string& name, const FileReading& reading) {
  if (reading.unclosed.empty()) {
    return "The 835 file " + name +
           " holds no transaction set (no ST and SE segments); it is not catalogued.";
  }
  return "The 835 file " + name + " holds no complete transaction set: " +
         (reading.unclosed.size() == 1 ? "transaction set " : "transaction sets ") +
         SetList(reading.unclosed) + " end without an SE segment. It is not catalogued.";
}

std::string Unfinished(const std::string& storedName, const FileReading& reading) {
  const bool one = reading.unclosed.size() == 1;
  return "The 835 file " + storedName + " is catalogued, but " +
         (one ? "transaction set " : "transaction sets ") + SetList(reading.unclosed) +
         (one ? " ends" : " end") + " without an SE segment: " + (one ? "that EOB is" : "those EOBs are") +
         " not catalogued. The file may be incomplete.";
}

bool UsableSeparators(char fDel, char sEnd) {
  // CR and LF are used up in cutting the lines, and a separator equal to the terminator would be
  // removed before the split. A NUL sEnd is allowed and means that there is no terminator to
  // remove.
  return fDel != '\0' && fDel != '\r' && fDel != '\n' && fDel != sEnd;
}

}  // namespace

Outcome CatalogueFile(db::Connection& conn, db::Query& insert, const std::string& inFile,
                      const std::string& inPath, char fDel, char sEnd) {
  const std::string name = BaseName(inFile);
  if (name.empty()) throw CatalogueError("The 835 file \"" + inFile + "\" has no file name.");
  if (!UsableSeparators(fDel, sEnd)) {
    throw CatalogueError("The 835 file " + name +
                         " cannot be catalogued: its element separator is not usable.");
  }
  std::optional<std::string> content;
  try {
    content = ReadReceivedFile(inFile);
  } catch (const FileTooLargeError&) {
    throw CatalogueError("The 835 file " + name + " is not catalogued: " + TooLargeReason(os::FileSize(inFile)) +
                         ".");
  } catch (const std::exception&) {
    throw CatalogueError("The 835 file " + inFile + " cannot be read.");
  }
  // Reading and parsing are finished before the transaction begins, so other workstations do not
  // wait for them and a file without a complete set leaves the tables untouched.
  const FileReading reading = ReadTransactionSets(*content, fDel, sEnd, db::Date::Today());
  if (reading.eobs.empty()) throw CatalogueError(NoCompleteSet(name, reading));

  // File names are appended directly to this folder, so it has to end with a separator.
  const std::string folder = IncludeSlashUpper(inPath);
  Outcome out;
  Placement place;
  try {
    db::WaitingTransaction tx(conn);
    if (!conn.TableExists("EOBS")) {
      throw CatalogueError("The 835 file " + name +
                           " cannot be catalogued: the EOB catalogue EOBS is missing from " + folder + ".");
    }
    // Comes before the keys are read and the rows bound, because Insert needs the Archived column
    // and full-width control numbers.
    UpgradeCatalogue(conn);
    place = Place(conn, inFile, folder, name, *content);
    out.storedName = place.name;

    const std::string fileName = os::UpperAscii(place.name);
    // The caller's query is pointed at this connection and given its text once, then executed for
    // each new set.
    insert.SetConnection(&conn);
    insert.SQL.Assign(InsertStatement());
    insert.ClearParams();
    for (const Eob& e : reading.eobs) {
      // insert reports false when the pair is already there, from the catalogue or from earlier in
      // this file. If the catalogue holds set 0001 of an interchange and the file brings 0001 and
      // 0002, added and alreadyCatalogued both end at 1.
      if (!place.keys.insert(KeyOf(e)).second) {
        ++out.alreadyCatalogued;
        continue;
      }
      Insert(insert, e, fileName);
      ++out.added;
    }
    // The file is put in place while the rows are not yet visible to anyone: both or neither.
    if (!place.sameFile && !os::CopyFile(inFile, folder + place.name)) {
      throw CatalogueError("The 835 file " + name + " cannot be stored in " + folder + ": " +
                           os::LastFileError());
    }
    tx.Commit();
  } catch (const CatalogueError&) {
    // CatalogueError is itself a std::exception, so without this handler the next one would wrap
    // its finished text in a second message.
    throw;
  } catch (const std::exception& e) {
    throw CatalogueError("The 835 file " + name + " cannot be catalogued: " + e.what());
  }
  // Deleted only after the commit, when the stored copy and its rows are in place. If the source
  // already is the stored file, deleting it would remove the only copy.
  if (!place.sameFile) os::DeleteFile(inFile);  // a source that stays is taken again, adding nothing
  // Thrown last, when everything complete has been kept. The caller then gets the text but not the
  // Outcome, so this exception does not mean that the intake has to be repeated.
  if (!reading.unclosed.empty()) throw IncompleteTransactionSets(Unfinished(place.name, reading));
  return out;
}

// The connection and the query live for this one call only, and the connection is opened on the
// same folder that receives the file.
Outcome CatalogueFile(const std::string& inFile, const std::string& inPath, char fDel, char sEnd) {
  db::Connection conn(IncludeSlashUpper(inPath));
  db::Query insert(&conn);
  return CatalogueFile(conn, insert, inFile, inPath, fDel, sEnd);
}

}  // namespace eobs
