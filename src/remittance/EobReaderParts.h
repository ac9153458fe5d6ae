#pragma once
// The parts of the 835 reader: the conversions of the file's values, the statements, and one
// reading with its adjustment and remark code handling.
#include <cstdint>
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
  void Set(const std::string& column, const db::Value& value);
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

// One reading of one transaction set.
class Reading {
 public:
  Reading(Tfrm835View& v, std::string transactionSet, std::string interchangeControl, std::string insuranceCode);

  // Reads the lines of the file; throws SegmentError (with the segment and its line) or
  // db::DbError. Afterwards found() says whether the set was in the file.
  void Run(const std::vector<std::string_view>& lines);
  bool found() const { return found_; }
  // Whether the set read ended with its SE segment.
  bool closed() const { return closed_; }
  bool sawInterchange() const { return !elementSeparator_.empty(); }

 private:
  using Elements = std::vector<std::string>;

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
