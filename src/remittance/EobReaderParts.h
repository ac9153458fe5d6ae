#pragma once
// The parts of the 835 reader: the conversions of the file's values, the statements, and one
// reading with its adjustment and remark code handling.
#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/Currency.h"
#include "platform/db/Date.h"
#include "platform/db/Query.h"
#include "platform/db/Value.h"

class Tfrm835View;

namespace eobreader {

// Values as X12 writes them, whatever the workstation's regional settings: a decimal with a
// period (an optional sign, digits, at most one point; no exponent, no blanks), a date as
// CCYYMMDD of a real calendar day. Each gives nothing for text that is no such value.
std::optional<db::Currency> Amount(std::string_view text);
std::optional<double> Number(std::string_view text);
// A whole number that fits an entry number (32 bits), with an optional sign.
std::optional<int32_t> WholeNumber(std::string_view text);
// A count of units: a decimal rounded to the nearest whole unit (halves away from zero).
std::optional<int32_t> Units(std::string_view text);
std::optional<db::Date> Ccyymmdd(std::string_view text);

// The text of a claim status code (CLP02): the known codes' texts, nullptr for another whole
// number, "Unknown" for an empty code or one that is no whole number.
const char* ClaimStatusText(const std::string& clp02);

// The zero date: the from- and to-date of a line read before any date.
inline constexpr db::Date kZeroDate{1899, 12, 30};

// Gives the viewer's reader statements their text.
void SetStatements(Tfrm835View& v);

// A value of a segment that stops the reading: the text says what is wrong with which element.
class SegmentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A row being collected (the header, a claim, a line): its values are the parameters of its
// insert statement, every one null when the row is emptied.
class PendingRow {
 public:
  // The row's parameters are found once: a reading empties the row after every insert. columns
  // is one of the column lists below, which live as long as the program.
  PendingRow(db::Query& insert, const std::vector<std::string>& columns);
  void Empty();
  void Set(std::string_view column, const db::Value& value);
  void Insert() { insert_.ExecSQL(); }

 private:
  db::Query& insert_;
  std::vector<db::Param*> columns_;  // the insert's parameters stay where they are
  // The list's names sorted, each with its place in columns_ (made once for each list).
  const std::vector<std::pair<std::string_view, size_t>>& byName_;
};

const std::vector<std::string>& HeaderColumns();
const std::vector<std::string>& ClaimColumns();
const std::vector<std::string>& LineColumns();

// The stream of an 835 failed while it was read.
class StreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The segments of an 835, read from a stream a piece at a time, so that a reading holds no more
// of the file than the segment at hand. Lines end at a line feed, a carriage return or both; a
// line may hold several segments, each ending with the segment terminator.
class SegmentSource {
 public:
  // Reads in from its place offset on, which is the start of the line line (counted from 0)
  // or of a segment within it; at offset 0 the stream is taken as it stands, at its start.
  explicit SegmentSource(std::istream& in, uint64_t offset = 0, size_t line = 0);
  ~SegmentSource();
  SegmentSource(const SegmentSource&) = delete;
  SegmentSource& operator=(const SegmentSource&) = delete;
  // Goes on at another place of the same stream, as the constructor's.
  void MoveTo(uint64_t offset, size_t line);

  // Whether the stream is read to its end: no line is left.
  bool AtEnd();
  // The line (from 0) and the offset where the next segment begins.
  size_t lineAhead() const { return line_; }
  bool beginsLineAhead() const { return lineStart_; }
  uint64_t offsetAhead() const { return base_ + pos_; }
  // Up to n characters of the line from the reading's place on: the text a segment there
  // begins with and what follows it on its line. Valid until the next call.
  std::string_view Peek(size_t n);
  // The next segment: the line's text from the reading's place up to and including the first
  // terminator when split, else (or when there is none) the rest of the line. Valid until the
  // next call. Throws StreamError when the stream cannot be read.
  std::string_view Next(bool split, char terminator);

  // Passes over the segments up to the next one that begins with "ST" or "ISA" (or to the
  // stream's last bytes), split as Next splits them, without keeping their text. Throws as Next.
  void PassUntilSetOrInterchange(bool split, char terminator);

  // Of the segment Next gave last: where it begins in the stream, its line (from 0), and
  // whether it begins its line.
  uint64_t offset() const { return segmentOffset_; }
  size_t line() const { return segmentLine_; }
  bool beginsLine() const { return segmentBeginsLine_; }

 private:
  // Makes the stream's next bytes up to want after start_ available; false when it ends before.
  bool Fill(size_t want);

  std::istream& in_;
  char* buffer_ = nullptr;  // grown with realloc, which keeps a large one in place
  size_t capacity_ = 0;
  size_t start_ = 0, pos_ = 0, end_ = 0;  // the text kept, the reading's place and the text's end
  uint64_t base_ = 0;                     // the stream's offset of buffer_[0]
  size_t line_ = 0;
  bool lineStart_ = true, ended_ = false;
  uint64_t segmentOffset_ = 0;
  size_t segmentLine_ = 0;
  bool segmentBeginsLine_ = true;
};

// Where a transaction set begins in a file: its ISA13 and ST02, the ISA segment of its
// interchange and its ST segment, each with its line (from 0).
struct SetPlace {
  std::string isa13, st02;
  uint64_t isaOffset = 0;
  size_t isaLine = 0;
  uint64_t offset = 0;
  size_t line = 0;
};

// The places of the transaction sets of one file that readings of it have passed, in file
// order: every set from the file's start up to the last one kept, so that a reading of a set
// among them starts at its place, and one of a set beyond them starts at the last one kept.
struct SetPlaces {
  std::vector<SetPlace> sets;
  bool full = false;  // no more places are kept
  // The place of the first set of the interchange isa13 with the ST02 st02; nullptr when none
  // of those kept.
  const SetPlace* Find(const std::string& isa13, const std::string& st02) const;
  // Keeps the place of a set found after the last one kept (a place before it is kept already).
  void Add(SetPlace place);
};

// The places of the sets of a stored file, as readings in this program found them, while the
// file keeps the size and modification time it had then; nullptr when none are known. A
// changed file forgets its places.
SetPlaces* PlacesOf(const std::string& path);
// Forgets the places of the file (they were found not to fit it).
void ForgetPlaces(const std::string& path);

// One reading of one transaction set.
class Reading {
 public:
  Reading(Tfrm835View& v, std::string transactionSet, std::string interchangeControl, std::string insuranceCode);

  // Reads the segments of the source from its place to the end of the set; size is the
  // stream's whole size (for the Progress window). Throws SegmentError (with the segment and its
  // line) or db::DbError. Afterwards found() says whether the set was in the file. places, when
  // given, keeps the place of each set the reading passes.
  void Run(SegmentSource& source, uint64_t size, SetPlaces* places = nullptr);
  // Reads the set at its place: the ISA segment of its interchange, then from its ST on. False,
  // with nothing read, when the file does not hold there what the place says.
  bool RunFrom(SegmentSource& source, uint64_t size, const SetPlace& place, SetPlaces* places);
  bool found() const { return found_; }
  // Whether the set read ended with its SE segment.
  bool closed() const { return closed_; }
  bool sawInterchange() const { return !elementSeparator_.empty(); }

 private:
  using Elements = std::vector<std::string>;

  // Reads the source's next segment; places as for Run. The segment's ID in id.
  void Step(SegmentSource& source, SetPlaces* places, std::string& id);
  void Segment(const Elements& el);
  void Flush();
  void SegmentRow(db::Query& insert, const Elements& el);
  void Dtm(const Elements& el);
  void Svc(const Elements& el);
  void Plb(const Elements& el);
  void Nm1(const Elements& el);

  // Adjustment and remark codes.
  void Cas(const Elements& el);
  void MoaRemarks(const Elements& el);
  std::string LqRemark(const std::string& qualifier, const std::string& code);
  void AdjustmentCode(const std::string& group, const std::string& reason, const std::string& text, bool lineLevel);
  std::string ReasonText(const std::string& code);
  std::string RemarkText(const std::string& code);
  struct CarrierCodes {
    std::string writeOff, deductible;
  };
  const CarrierCodes& Carrier();

  // The element n, "" when absent.
  static const std::string& At(const Elements& el, size_t n);
  static bool Has(const Elements& el, size_t n) { return n < el.size(); }
  int LineOrZero() const { return loop_ == "2110" ? line_ : 0; }

  Tfrm835View& v_;
  const std::string transactionSet_, interchangeControl_, insuranceCode_;

  std::string elementSeparator_;  // empty before the first ISA
  char separator_ = '*', component_ = ':', terminator_ = '~';
  std::string isa13_, st02_;
  uint64_t isaOffset_ = 0;  // the latest ISA segment and its line
  size_t isaLine_ = 0;
  Elements elements_;
  std::string loop_ = "1000";
  int claim_ = 0, line_ = 0;
  db::Date carriedStart_ = kZeroDate, carriedEnd_ = kZeroDate;
  bool found_ = false, closed_ = false;

  PendingRow header_, claimRow_, lineRow_;
  std::map<std::string, std::string> reasonTexts_, remarkTexts_;
  std::optional<CarrierCodes> carrier_;
  // Codes met before in this reading, which a later occurrence leaves as they are: the
  // adjustment codes (group, reason) that ADJCODES holds, those whose line-level mapping is
  // settled (the carrier's mapping found or added and the code's flags written), and the remark
  // codes (qualifier, code) that REMCODES holds.
  using CodeKey = std::pair<std::string, std::string>;
  std::set<CodeKey> adjustmentCodes_, mappedAdjustmentCodes_, remarkCodes_;
};

}  // namespace eobreader
