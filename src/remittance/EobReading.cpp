// One reading of an EOB: the segment stream of the stored 835 file, the loops of the chosen
// transaction set, the pending header, claim and line rows and the rows of the segment tables.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <list>
#include <optional>
#include <streambuf>

#include "inbox/RejectionRuns.h"
#include "inbox/ReportInboxWindow.h"
#include "platform/db/Errors.h"
#include "platform/os/Files.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Pump.h"
#include "remittance/EobCatalogue.h"
#include "remittance/EobReaderParts.h"
#include "remittance/EraOptionsWindow.h"
#include "remittance/EraViewerWindow.h"
#include "remittance/WorkingTables.h"
#include "shell/PathHelpers.h"
#include "shell/PracticeContext.h"
#include "shell/ProgressWindow.h"
#include "x12/X12Text.h"

namespace eobreader {

namespace {

// The Progress window is brought up to date once every this many lines, not at every line: a
// large remittance would otherwise spend its time repainting.
constexpr size_t kLinesPerRepaint = 250;

const db::Value kNull;

db::Value TextOrNull(bool present, const std::string& text) { return present ? db::Value(text) : kNull; }

db::Value DateOrNull(const std::optional<db::Date>& date) { return date ? db::Value(*date) : kNull; }

// The Progress window of one reading: its line gauge over the file's bytes, closed at the end
// whatever happens.
class ReadingProgress {
 public:
  explicit ReadingProgress(uint64_t bytes) {
    // The gauge counts in ints: a file beyond their range is counted in larger steps.
    while ((bytes >> shift_) > static_cast<uint64_t>(std::numeric_limits<int>::max())) ++shift_;
    if (!frmProgress) return;
    frmProgress->gTotal->setVisible(false);
    frmProgress->gCurrent->SetMinValue(0);
    frmProgress->gCurrent->SetMaxValue(Scaled(std::max<uint64_t>(bytes, 1) - 1));
    frmProgress->gCurrent->SetProgress(0);
    frmProgress->Label1->setText("Reading 835 File.");
  }
  ~ReadingProgress() {
    if (!frmProgress) return;
    frmProgress->gTotal->setVisible(true);
    frmProgress->Close();
  }
  // At the start of the line (from 0) at the offset.
  void Step(size_t line, uint64_t offset) {
    if (!frmProgress || line % kLinesPerRepaint != 0) return;
    frmProgress->gCurrent->SetProgress(Scaled(offset));
    frmProgress->Show();
    frmProgress->raise();
    ui::ProcessMessages();
  }

 private:
  int Scaled(uint64_t offset) const { return static_cast<int>(offset >> shift_); }
  unsigned shift_ = 0;
};

// An 835 text held in memory as a stream, without a copy of it.
class TextBuffer : public std::streambuf {
 public:
  explicit TextBuffer(std::string_view text) {
    char* begin = const_cast<char*>(text.data());  // only ever read
    setg(begin, begin, begin + text.size());
  }

 protected:
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    const off_type from = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : egptr() - eback();
    return seekpos(pos_type(from + off), std::ios_base::in);
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode) override {
    const off_type at = off_type(pos);
    if (at < 0 || at > egptr() - eback()) return pos_type(off_type(-1));
    setg(eback(), eback() + at, egptr());
    return pos;
  }
};

// The places of the sets of the files read lately, each with the size and modification time
// the file had when they were found.
struct KnownFile {
  std::string path;
  std::int64_t size = 0;
  os::FileTime modified;
  SetPlaces places;
};
constexpr size_t kFilesKnown = 16;
// A file of very many sets keeps the places of its first ones only; a set beyond them is read
// from the last one kept.
constexpr size_t kPlacesKept = 16384;
// Control numbers longer than any real one are not kept (nor the places after them).
constexpr size_t kLongestControl = 35;

std::list<KnownFile>& KnownFiles() {
  static std::list<KnownFile> files;
  return files;
}

// The names of a column list sorted, each with its place in the list: made once for each list
// (the lists live as long as the program), so a reading does not sort them again.
const std::vector<std::pair<std::string_view, size_t>>& SortedNames(const std::vector<std::string>& columns) {
  static std::map<const std::vector<std::string>*, std::vector<std::pair<std::string_view, size_t>>> lists;
  auto& sorted = lists[&columns];
  if (sorted.empty()) {
    for (size_t i = 0; i < columns.size(); ++i) sorted.emplace_back(columns[i], i);
    std::sort(sorted.begin(), sorted.end());
  }
  return sorted;
}

}  // namespace

PendingRow::PendingRow(db::Query& insert, const std::vector<std::string>& columns)
    : insert_(insert), byName_(SortedNames(columns)) {
  columns_.reserve(columns.size());
  for (const std::string& c : columns) columns_.push_back(&insert_.ParamByName(c));
}

void PendingRow::Set(std::string_view column, const db::Value& value) {
  const auto known = std::lower_bound(byName_.begin(), byName_.end(), column,
                                      [](const auto& entry, std::string_view name) { return entry.first < name; });
  const bool listed = known != byName_.end() && known->first == column;
  (listed ? *columns_[known->second] : insert_.ParamByName(column)).SetValue(value);
}

void PendingRow::Empty() {
  for (db::Param* c : columns_) c->Clear();
}

// ---- The segment stream ----

namespace {

constexpr size_t kChunk = size_t{1} << 16;

bool LineBreak(char c) { return c == '\n' || c == '\r'; }

// The first place in [p, end) that holds a line break or, when split, the terminator; end when
// none does. Sixteen characters at a time where the processor can.
const char* SegmentEnd(const char* p, const char* const end, bool split, char terminator) {
  const char stop = split ? terminator : '\n';
#if defined(__SSE2__)
  const __m128i lineFeed = _mm_set1_epi8('\n'), carriageReturn = _mm_set1_epi8('\r'), ends = _mm_set1_epi8(stop);
  for (; end - p >= 16; p += 16) {
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(text, lineFeed), _mm_cmpeq_epi8(text, carriageReturn)),
                                       _mm_cmpeq_epi8(text, ends));
    if (const int bits = _mm_movemask_epi8(found)) return p + __builtin_ctz(static_cast<unsigned>(bits));
  }
#endif
  while (p < end && !LineBreak(*p) && *p != stop) ++p;
  return p;
}

}  // namespace

SegmentSource::SegmentSource(std::istream& in, uint64_t offset, size_t line) : in_(in) {
  if (offset != 0) {
    MoveTo(offset, line);
  } else {
    line_ = line;
  }
}

SegmentSource::~SegmentSource() { std::free(buffer_); }

void SegmentSource::MoveTo(uint64_t offset, size_t line) {
  line_ = line;
  lineStart_ = true;
  if (offset >= base_ && offset - base_ <= end_) {
    start_ = pos_ = static_cast<size_t>(offset - base_);
    return;
  }
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(offset));
  base_ = offset;
  start_ = pos_ = end_ = 0;
  ended_ = !in_;
}

bool SegmentSource::Fill(size_t want) {
  while (end_ - pos_ < want) {
    if (ended_) return false;
    if (end_ == capacity_) {
      if (start_ > 0) {
        // The text before start_ is done with: what is kept moves to the front.
        std::memmove(buffer_, buffer_ + start_, end_ - start_);
        base_ += start_;
        pos_ -= start_;
        end_ -= start_;
        start_ = 0;
      } else {
        // One segment longer than the buffer: it grows (in place where the system can).
        const size_t capacity = std::max(kChunk, capacity_ * 2);
        char* grown = static_cast<char*>(std::realloc(buffer_, capacity));
        if (!grown) throw std::bad_alloc();
        buffer_ = grown;
        capacity_ = capacity;
      }
    }
    in_.read(buffer_ + end_, static_cast<std::streamsize>(capacity_ - end_));
    const auto got = static_cast<size_t>(in_.gcount());
    if (in_.bad()) throw StreamError("the stream could not be read");
    end_ += got;
    if (got == 0 || in_.eof()) ended_ = true;
  }
  return true;
}

bool SegmentSource::AtEnd() {
  start_ = pos_;
  return !Fill(1);
}

std::string_view SegmentSource::Peek(size_t n) {
  start_ = pos_;
  Fill(n);
  const size_t available = std::min(n, end_ - pos_);
  size_t length = 0;
  while (length < available && !LineBreak(buffer_[pos_ + length])) ++length;
  return {buffer_ + pos_, length};
}

std::string_view SegmentSource::Next(bool split, char terminator) {
  start_ = pos_;
  segmentOffset_ = base_ + pos_;
  segmentLine_ = line_;
  segmentBeginsLine_ = lineStart_;
  bool atTerminator = false;
  for (;;) {
    const char* const end = buffer_ + end_;
    const char* p = SegmentEnd(buffer_ + pos_, end, split, terminator);
    if (p < end && !LineBreak(*p)) {
      ++p;
      atTerminator = true;
    }
    pos_ = static_cast<size_t>(p - buffer_);
    if (p < end || atTerminator || !Fill(1)) break;
  }
  const size_t length = pos_ - start_;
  // The line ends with the segment unless more of it follows the terminator.
  if (!Fill(1)) {
    ++line_;
    lineStart_ = true;
  } else if (LineBreak(buffer_[pos_])) {
    const char c = buffer_[pos_++];
    if (c == '\r' && Fill(1) && buffer_[pos_] == '\n') ++pos_;
    ++line_;
    lineStart_ = true;
  } else {
    lineStart_ = false;
  }
  return {buffer_ + start_, length};
}

void SegmentSource::PassUntilSetOrInterchange(bool split, char terminator) {
  bool atStart = true;  // the reading stands at the start of a segment
  for (;;) {
    if (end_ - pos_ >= 4) {
      // Within the text read, with the three characters after each place at hand.
      const char* p = buffer_ + pos_;
      const char* const last = buffer_ + end_ - 3;
      while (p < last) {
        if (atStart) {
          if ((p[0] == 'S' && p[1] == 'T') || (p[0] == 'I' && p[1] == 'S' && p[2] == 'A')) {
            pos_ = static_cast<size_t>(p - buffer_);
            return;
          }
          atStart = false;
        }
        p = SegmentEnd(p, last, split, terminator);
        if (p == last) break;
        char c = *p++;
        atStart = true;
        if (!LineBreak(c)) {  // the terminator: the line goes on unless it ends here
          if (!LineBreak(*p)) {
            lineStart_ = false;
            continue;
          }
          c = *p++;
        }
        if (c == '\r' && *p == '\n') ++p;
        ++line_;
        lineStart_ = true;
      }
      pos_ = static_cast<size_t>(p - buffer_);
    }
    start_ = pos_;
    if (Fill(4)) continue;
    // The stream's last characters.
    if (atStart || pos_ == end_) return;
    pos_ = static_cast<size_t>(SegmentEnd(buffer_ + pos_, buffer_ + end_, split, terminator) - buffer_);
    if (pos_ == end_) return;
    char c = buffer_[pos_++];
    atStart = true;
    if (!LineBreak(c)) {
      if (pos_ == end_) return;
      if (!LineBreak(buffer_[pos_])) {
        lineStart_ = false;
        continue;
      }
      c = buffer_[pos_++];
    }
    if (c == '\r' && pos_ < end_ && buffer_[pos_] == '\n') ++pos_;
    ++line_;
    lineStart_ = true;
  }
}

Reading::Reading(Tfrm835View& v, std::string transactionSet, std::string interchangeControl,
                 std::string insuranceCode)
    : v_(v),
      transactionSet_(std::move(transactionSet)),
      interchangeControl_(std::move(interchangeControl)),
      insuranceCode_(std::move(insuranceCode)),
      header_(v.addERA1000, HeaderColumns()),
      claimRow_(v.addERA2100, ClaimColumns()),
      lineRow_(v.add2110, LineColumns()) {
  header_.Empty();
  claimRow_.Empty();
  lineRow_.Empty();
}

const std::string& Reading::At(const Elements& el, size_t n) {
  static const std::string empty;
  return n < el.size() ? el[n] : empty;
}

// ---- The places of the sets ----

const SetPlace* SetPlaces::Find(const std::string& isa13, const std::string& st02) const {
  for (const SetPlace& p : sets) {
    if (p.isa13 == isa13 && p.st02 == st02) return &p;
  }
  return nullptr;
}

void SetPlaces::Add(SetPlace place) {
  if (full || (!sets.empty() && place.offset <= sets.back().offset)) return;
  // Beyond these, no place is kept: the places kept must hold every set up to the last one.
  if (sets.size() >= kPlacesKept || place.isa13.size() > kLongestControl || place.st02.size() > kLongestControl) {
    full = true;
    return;
  }
  sets.push_back(std::move(place));
}

SetPlaces* PlacesOf(const std::string& path) {
  os::FileTime modified;
  const std::int64_t size = os::FileSize(path);
  if (size < 0 || !os::GetFileModified(path, modified)) return nullptr;
  std::list<KnownFile>& files = KnownFiles();
  auto known = std::find_if(files.begin(), files.end(), [&](const KnownFile& f) { return f.path == path; });
  if (known == files.end()) {
    files.push_front({path, size, modified, {}});
    if (files.size() > kFilesKnown) files.pop_back();
    return &files.front().places;
  }
  files.splice(files.begin(), files, known);  // the latest first
  if (known->size != size || !(known->modified == modified)) *known = {path, size, modified, {}};
  return &known->places;
}

void ForgetPlaces(const std::string& path) {
  KnownFiles().remove_if([&](const KnownFile& f) { return f.path == path; });
}

// ---- One reading ----

void Reading::Step(SegmentSource& source, SetPlaces* places, std::string& id) {
  const bool interchange = source.Peek(3) == "ISA";
  if (interchange) {
    const std::string_view ahead = source.Peek(106);
    if (ahead.size() < 105) {
      throw SegmentError("The ISA segment on line " + std::to_string(source.lineAhead() + 1) +
                         " is shorter than 105 characters, so its separators cannot be told");
    }
    separator_ = ahead[3];
    component_ = ahead[104];
    terminator_ = ahead.size() == 105 ? '\n' : ahead[105];
    elementSeparator_.assign(1, separator_);
  }
  // Segments before the first ISA cannot be split: the separators are not known yet. The line
  // is passed over whole.
  if (elementSeparator_.empty()) {
    source.Next(false, '\n');
    id.clear();
    return;
  }
  const std::string_view segment = source.Next(terminator_ != '\n', terminator_);
  if (interchange) {
    isaOffset_ = source.offset();
    isaLine_ = source.line();
  }
  // Outside the set read only ISA, ST and SE matter: the others are passed over unsplit. The
  // ID is element 0 as SplitElements gives it.
  size_t idEnd = segment.find(separator_);
  if (idEnd == std::string_view::npos) idEnd = segment.find(terminator_);
  const std::string_view segmentId = segment.substr(0, idEnd);
  const bool inSet = found_ && st02_ == transactionSet_ && isa13_ == interchangeControl_;
  if (!inSet && segmentId != "ISA" && segmentId != "ST" && segmentId != "SE") {
    id.clear();
    return;
  }
  SplitElements(segment, separator_, terminator_, elements_);
  try {
    Segment(elements_);
  } catch (const SegmentError& e) {
    throw SegmentError("The " + elements_[0] + " segment on line " + std::to_string(source.line() + 1) + " " +
                       e.what());
  }
  id = elements_[0];
  if (places && id == "ST") places->Add({isa13_, st02_, isaOffset_, isaLine_, source.offset(), source.line()});
}

void Reading::Run(SegmentSource& source, uint64_t size, SetPlaces* places) {
  ReadingProgress progress(size);
  std::string id;
  while (!source.AtEnd()) {
    // Until the set is found only ISA and ST segments change anything: the others are passed
    // over without a look at their elements (before the first ISA, whole lines).
    if (!found_) {
      source.PassUntilSetOrInterchange(!elementSeparator_.empty() && terminator_ != '\n', terminator_);
      if (source.AtEnd()) break;
    }
    if (source.beginsLineAhead()) progress.Step(source.lineAhead(), source.offsetAhead());
    Step(source, places, id);
    // The EOB ends with the SE of its set: the rest of the file is not its concern.
    if (closed_) return;
  }
}

bool Reading::RunFrom(SegmentSource& source, uint64_t size, const SetPlace& place, SetPlaces* places) {
  std::string id;
  try {
    source.MoveTo(place.isaOffset, place.isaLine);
    if (source.AtEnd()) return false;
    Step(source, nullptr, id);
    if (id != "ISA" || isa13_ != place.isa13) return false;
    source.MoveTo(place.offset, place.line);
    if (source.AtEnd()) return false;
    Step(source, nullptr, id);
    if (id != "ST" || st02_ != place.st02) return false;
  } catch (const SegmentError&) {
    return false;  // an ISA there no longer gives its separators: the file changed
  }
  Run(source, size, places);
  return true;
}

void Reading::Segment(const Elements& el) {
  // The set ends with its SE: what follows belongs to another set, or to none, even under the
  // same control numbers (ST02 is unique only within its functional group).
  if (closed_) return;
  const std::string& id = el[0];
  if (id == "ISA") {
    isa13_ = At(el, 13);
    return;
  }
  if (id == "ST") {
    loop_ = "1000";
    header_.Empty();
    header_.Set("InsuranceCode", insuranceCode_);
    st02_ = At(el, 2);
    if (st02_ == transactionSet_ && isa13_ == interchangeControl_) {
      found_ = true;
      closed_ = false;
    }
    return;
  }
  const bool selected = st02_ == transactionSet_ && isa13_ == interchangeControl_;
  if (id == "SE") {
    Flush();
    loop_ = "1000";
    if (selected && found_) closed_ = true;
    return;
  }
  if (!selected || !found_) return;

  if (id == "BPR") {
    header_.Set("PaymentAmount", Amount(At(el, 2)).value_or(db::Currency()));
    if (Has(el, 3)) header_.Set("CreditDebit", el[3]);
    header_.Set("PaymentMethod", el.size() < 5 ? "" : el[4]);
    header_.Set("PaymentDate", DateOrNull(Ccyymmdd(At(el, 16))));
    if (Has(el, 10)) header_.Set("BPR10", el[10]);
    if (Has(el, 11)) header_.Set("BPR11", el[11]);
  } else if (id == "TRN") {
    header_.Set("CheckEFTNumber", At(el, 2));
    if (Has(el, 3)) header_.Set("TRN03", el[3]);
    if (Has(el, 4)) header_.Set("TRN04", el[4]);
  } else if (id == "DTM") {
    if (At(el, 1) == "405") header_.Set("ProductionDate", DateOrNull(Ccyymmdd(At(el, 2))));
    Dtm(el);
  } else if (id == "N1" && (At(el, 1) == "PR" || At(el, 1) == "PE")) {
    const bool payer = el[1] == "PR";
    loop_ = payer ? "1000A" : "1000B";
    header_.Set(payer ? "PayerName" : "PayeeName", At(el, 2));
    if (!payer && Has(el, 3)) header_.Set("PayeeIDQual", el[3]);
    header_.Set(payer ? "PayerID" : "PayeeID", At(el, 4));
  } else if ((id == "N3" || id == "N4") && (loop_ == "1000A" || loop_ == "1000B")) {
    const std::string party = loop_ == "1000A" ? "Payer" : "Payee";
    const char* const n3[] = {"Address1", "Address2"};
    const char* const n4[] = {"City", "State", "Zip"};
    const bool address = id == "N3";
    const size_t count = address ? 2 : 3;
    for (size_t k = 0; k < count; ++k) {
      if (Has(el, k + 1)) header_.Set(party + (address ? n3[k] : n4[k]), el[k + 1]);
    }
  } else if (id == "RDM") {
    header_.Set("RDM_Code", At(el, 1));
    if (Has(el, 2)) header_.Set("RDM_Name", el[2]);
    if (Has(el, 3)) header_.Set("RDM_Number", el[3]);
  } else if (id == "LX") {
    Flush();
    loop_ = "2000";
  } else if (id == "CLP") {
    if (el.size() < 5) throw SegmentError("has too few elements for a claim");
    Flush();
    loop_ = "2100";
    ++claim_;
    line_ = 1;
    claimRow_.Empty();
    claimRow_.Set("ID2100", claim_);
    claimRow_.Set("PatientControl", el[1]);
    claimRow_.Set("ClaimStatus", el[2].empty() ? "1" : el[2]);
    const char* text = ClaimStatusText(el[2]);
    claimRow_.Set("ClaimStatusDescription", text ? db::Value(text) : kNull);
    const auto amount = [&](size_t n, const char* what) {
      if (At(el, n).empty()) return db::Currency();
      if (auto a = Amount(el[n])) return *a;
      throw SegmentError("has the " + std::string(what) + " \"" + el[n] + "\", which is no amount");
    };
    claimRow_.Set("TotalChargeAmount", amount(3, "total charge"));
    claimRow_.Set("TotalPaymentAmount", amount(4, "payment"));
    claimRow_.Set("PatientResponsibility", amount(5, "patient responsibility"));
    if (Has(el, 6)) claimRow_.Set("ClaimIndicatorCode", el[6]);
    if (Has(el, 7)) claimRow_.Set("PayerClaimControl", el[7]);
  } else if (id == "CAS") {
    if (loop_ == "2100" || loop_ == "2110") Cas(el);
  } else if (id == "NM1") {
    Nm1(el);
  } else if (id == "REF") {
    v_.addREF.ParamByName("Loop").SetString(loop_);
    SegmentRow(v_.addREF, el);
    const std::string& qualifier = At(el, 1);
    if (qualifier == "2U" && loop_ == "1000A") header_.Set("PayerSecondID", At(el, 2));
    if (qualifier == "F8" && loop_ == "2100") claimRow_.Set("PayerOriginalReferenceNumber", At(el, 2));
    if (qualifier == "6R") {
      const std::optional<int32_t> entry = WholeNumber(At(el, 2));
      lineRow_.Set("Charge_EntryNumber", entry && At(el, 2).find("LX#") == std::string::npos ? *entry : 0);
    }
  } else if (id == "PER") {
    db::Query& q = v_.addPER;
    q.ParamByName("Loop").SetString(loop_);
    q.ParamByName("ID2100").SetInteger(claim_);
    const char* const columns[] = {"FunctionCode", "Name",    "Qualifier1", "Number1",
                                   "Qualifier2",   "Number2", "Qualifier3", "Number3"};
    for (size_t k = 0; k < 8; ++k) q.ParamByName(columns[k]).SetValue(TextOrNull(Has(el, k + 1), At(el, k + 1)));
    q.ExecSQL();
  } else if (id == "QTY") {
    double quantity = 0;
    if (!At(el, 2).empty()) {
      const std::optional<double> n = Number(el[2]);
      if (!n) throw SegmentError("has the quantity \"" + el[2] + "\", which is no number");
      quantity = *n;
    }
    v_.addQTY.ParamByName("IT").SetFloat(quantity);
    SegmentRow(v_.addQTY, el);
  } else if (id == "AMT") {
    db::Currency amount;
    if (!At(el, 2).empty()) {
      const std::optional<db::Currency> a = Amount(el[2]);
      if (!a) throw SegmentError("has the amount \"" + el[2] + "\", which is no amount");
      amount = *a;
    }
    v_.addAMT.ParamByName("IT").SetCurrency(amount);
    SegmentRow(v_.addAMT, el);
    if (At(el, 1) == "B6") lineRow_.Set("AllowedAmount", amount);
  } else if (id == "MOA") {
    db::Query& q = v_.addMOA;
    q.ParamByName("ID2100").SetInteger(claim_);
    q.ParamByName("ReimbursementRate").SetFloat(Number(At(el, 1)).value_or(0));
    q.ParamByName("HCPCSPayableAmount").SetCurrency(Amount(At(el, 2)).value_or(db::Currency()));
    for (size_t k = 0; k < 5; ++k) {
      q.ParamByName("RemarkCode" + std::to_string(k + 1)).SetValue(TextOrNull(Has(el, k + 3), At(el, k + 3)));
    }
    const auto money = [&](size_t n) { return Has(el, n) ? db::Value(Amount(el[n]).value_or(db::Currency())) : kNull; };
    q.ParamByName("ESRDPaymentAmount").SetValue(money(8));
    q.ParamByName("NonpayableProfessionalComponent").SetValue(money(9));
    q.ExecSQL();
    MoaRemarks(el);
  } else if (id == "LQ") {
    const std::string text = LqRemark(At(el, 1), At(el, 2));
    db::Query& q = v_.addLQ;
    q.ParamByName("InsuranceCode").SetString(insuranceCode_);
    q.ParamByName("ID2100").SetInteger(claim_);
    q.ParamByName("ID2110").SetInteger(LineOrZero());
    q.ParamByName("Qualifier").SetString(At(el, 1));
    q.ParamByName("RemarkCode").SetString(At(el, 2));
    q.ParamByName("Description").SetString(text);
    q.ExecSQL();
  } else if (id == "SVC") {
    Svc(el);
  } else if (id == "PLB") {
    Plb(el);
  }
}

void Reading::Flush() {
  if (loop_ == "1000B") {
    header_.Insert();
  } else if (loop_ == "2100") {
    claimRow_.Insert();
  } else if (loop_ == "2110") {
    lineRow_.Insert();
  }
}

// A row of REF, QTY, AMT or DTM: the claim, the line in loop 2110, the qualifier and, for REF,
// the value (the others set their converted value before).
void Reading::SegmentRow(db::Query& insert, const Elements& el) {
  insert.ParamByName("ID2100").SetInteger(claim_);
  insert.ParamByName("ID2110").SetInteger(LineOrZero());
  insert.ParamByName("Qualifier").SetString(At(el, 1));
  if (&insert == &v_.addREF) insert.ParamByName("IT").SetString(At(el, 2));
  insert.ExecSQL();
}

void Reading::Dtm(const Elements& el) {
  std::optional<db::Date> date;
  if (!At(el, 2).empty()) {
    date = Ccyymmdd(el[2]);
    if (!date) throw SegmentError("has the date \"" + el[2] + "\", which is no date of the form CCYYMMDD");
  }
  v_.addDTM.ParamByName("IT").SetValue(DateOrNull(date));
  SegmentRow(v_.addDTM, el);
  const db::Date day = date.value_or(db::Date());
  const std::string& qualifier = At(el, 1);
  const bool claimLoop = loop_ == "2100";
  if (qualifier == "472") {
    lineRow_.Set("DateFrom", day);
    lineRow_.Set("DateTo", day);
    carriedStart_ = carriedEnd_ = day;
  } else if (qualifier == "150" || qualifier == "232") {
    lineRow_.Set("DateFrom", day);
    carriedStart_ = day;
    if (claimLoop) claimRow_.Set("StatementPeriodStart", day);
  } else if (qualifier == "151" || qualifier == "233") {
    lineRow_.Set("DateTo", day);
    carriedEnd_ = day;
    if (claimLoop) claimRow_.Set("StatementPeriodEnd", day);
  }
}

void Reading::Nm1(const Elements& el) {
  struct Names {
    const char* entity;
    const char* columns[5];  // NM103, NM104, NM105, NM108, NM109; nullptr where not kept
  };
  static const Names names[] = {
      {"QC", {"PatientLastName", "PatientFirstName", "PatientMiddleName", "PatientIDQual", "PatientID"}},
      {"IL", {"InsuredLastName", "InsuredFirstName", "InsuredMiddleName", "InsuredIDQual", "InsuredID"}},
      {"74", {"InsuredLastNameC", "InsuredFirstNameC", "InsuredMiddleNameC", nullptr, "InsuredIDC"}},
      {"82", {"ProviderLastName", "ProviderFirstName", nullptr, "ProviderIDQual", "ProviderID"}},
      {"TT", {"CrossOverCarrierName", nullptr, nullptr, "CrossOverCarrierIDQual", "CrossOverCarrierID"}},
      {"PR", {"PriorityPayerName", nullptr, nullptr, "PriorityPayerIDQual", "PriorityPayerID"}},
      {"GB", {nullptr, nullptr, nullptr, "Other_Subscriber_IDQ", "Other_Subscriber_ID"}},
  };
  const std::string& entity = At(el, 1);
  const auto found = std::find_if(std::begin(names), std::end(names), [&](const Names& n) { return entity == n.entity; });
  if (found == std::end(names)) return;
  if (entity == "GB") {
    if (el.size() < 4) throw SegmentError("has too few elements for the other subscriber's name");
    claimRow_.Set("Other_Subscriber_Name", el.size() >= 5 ? el[3] + ", " + el[4] : el[3]);
  }
  const size_t elements[] = {3, 4, 5, 8, 9};
  for (size_t k = 0; k < 5; ++k) {
    if (found->columns[k] && Has(el, elements[k])) claimRow_.Set(found->columns[k], el[elements[k]]);
  }
}

void Reading::Svc(const Elements& el) {
  std::vector<std::string> procedure;
  SplitByChar(At(el, 1), component_, procedure);
  if (procedure.size() < 2 || procedure[1].empty()) {
    throw SegmentError("has no procedure code in \"" + At(el, 1) + "\" (its parts are separated by \"" +
                       std::string(1, component_) + "\")");
  }
  if (loop_ == "2100") {
    claimRow_.Insert();
  } else if (loop_ == "2110") {
    lineRow_.Insert();
    ++line_;
  }
  lineRow_.Empty();
  lineRow_.Set("DateFrom", carriedStart_);
  lineRow_.Set("DateTo", carriedEnd_);
  loop_ = "2110";
  lineRow_.Set("ID2100", claim_);
  lineRow_.Set("ID2110", line_);
  const auto components = [&](const std::vector<std::string>& parts, const char* const (&columns)[7]) {
    for (size_t k = 0; k < 7 && k < parts.size(); ++k) lineRow_.Set(columns[k], parts[k]);
  };
  static const char* const adjudicated[7] = {"ProcedureQual", "ProcedureCode", "Mod1", "Mod2",
                                             "Mod3",          "Mod4",          "Description"};
  static const char* const submitted[7] = {"ProcedureQual1", "ProcedureCode1", "Mod11", "Mod21",
                                           "Mod31",          "Mod41",          "Description1"};
  components(procedure, adjudicated);
  lineRow_.Set("ChargeAmount", Amount(At(el, 2)).value_or(db::Currency()));
  lineRow_.Set("PaymentAmount", Amount(At(el, 3)).value_or(db::Currency()));
  if (Has(el, 4)) lineRow_.Set("RevenueCode", el[4]);
  lineRow_.Set("Quantity", Units(At(el, 5)).value_or(0));
  if (!At(el, 6).empty()) {
    std::vector<std::string> parts;
    SplitByChar(el[6], component_, parts);
    components(parts, submitted);
  }
  if (Has(el, 7)) lineRow_.Set("Quantity1", Units(el[7]).value_or(0));
  lineRow_.Set("Charge_EntryNumber", 0);
}

void Reading::Plb(const Elements& el) {
  Flush();
  loop_ = "1000";
  std::optional<db::Date> period;
  if (!At(el, 2).empty()) {
    period = Ccyymmdd(el[2]);
    if (!period) throw SegmentError("has the fiscal period \"" + el[2] + "\", which is no date of the form CCYYMMDD");
  }
  db::Query& q = v_.addPLB;
  for (size_t k = 3; k <= 13 && Has(el, k); k += 2) {
    std::vector<std::string> identifier;
    SplitByChar(el[k], component_, identifier);
    q.ParamByName("ReferenceID").SetString(At(el, 1));
    q.ParamByName("FiscalPeriod").SetValue(DateOrNull(period));
    q.ParamByName("AdjustmentReasonCode").SetString(identifier[0]);
    q.ParamByName("ProviderAdjustmentID").SetString(identifier.size() > 1 ? identifier[1] : "");
    q.ParamByName("AdjustmentAmount").SetCurrency(Amount(At(el, k + 1)).value_or(db::Currency()));
    q.ExecSQL();
  }
}

}  // namespace eobreader

// ---- The viewer's reader and EOB preparation ----

std::string Tfrm835View::EobWorkingFolder(int64_t id) const {
  const bool usePrefix = frm835Setup && frm835Setup->cbUsePrefix->isChecked();
  const std::string prefix = frm835Setup ? frm835Setup->edtPrefix->text().toStdString() : "";
  return working::WorkingFolder(EraFolder(), id, usePrefix, prefix);
}

bool Tfrm835View::ReadIn835(const std::string& inFile, const std::string& TransactionSet,
                            const std::string& InterchangeControl, const std::string& PMInsuranceCode, int64_t fID) {
  conn835Post.Disconnect();
  conn835Post.SetConnectPath(EobWorkingFolder(fID));
  try {
    // The file is read as a stream, a piece at a time, never held whole.
    std::ifstream in = rejectionruns::OpenReturned(inFile);
    try {
      ReadEobFrom(in, static_cast<uint64_t>(std::max<std::int64_t>(os::FileSize(inFile), 0)), inFile,
                  TransactionSet, InterchangeControl, PMInsuranceCode);
    } catch (const eobreader::StreamError&) {
      throw std::runtime_error("Unable to read " + inFile);
    }
  } catch (const std::exception& e) {
    std::string why = e.what();
    // A reason that is a sentence of its own (a missing code table) already ends with its period.
    if (why.empty() || why.back() != '.') why += '.';
    throw std::runtime_error("The EOB could not be read from the 835 file " + inFile + ": " + why +
                             " Nothing of this EOB was kept.");
  }
  return true;
}

void Tfrm835View::ReadEob(std::string_view content, const std::string& TransactionSet,
                          const std::string& InterchangeControl, const std::string& PMInsuranceCode) {
  eobreader::TextBuffer text(content);
  std::istream in(&text);
  ReadEobFrom(in, content.size(), "", TransactionSet, InterchangeControl, PMInsuranceCode);
}

void Tfrm835View::ReadEobFrom(std::istream& in, uint64_t size, const std::string& path,
                              const std::string& TransactionSet, const std::string& InterchangeControl,
                              const std::string& PMInsuranceCode) {
  try {
    if (frmPostTransmit) frmPostTransmit->PointCodeTables();
    conn835Post.BeginTransaction();
    connVelkar.BeginTransaction();
    if (!working::HoldsReading(conn835Post)) mkAutopostTables.ExecSQL();
    std::optional<eobreader::Reading> reading;
    reading.emplace(*this, TransactionSet, InterchangeControl, PMInsuranceCode);
    eobreader::SegmentSource source(in);
    eobreader::SetPlaces* places = path.empty() ? nullptr : eobreader::PlacesOf(path);
    // A set whose place an earlier reading of the unchanged file found is read from there; one
    // beyond the places known from the last of them. Where the file does not hold what its place
    // says, the places are forgotten and the file is read from its start.
    const eobreader::SetPlace* place = places ? places->Find(InterchangeControl, TransactionSet) : nullptr;
    if (!place && places && !places->sets.empty()) place = &places->sets.back();
    if (!place || !reading->RunFrom(source, size, *place, places)) {
      if (place) {
        eobreader::ForgetPlaces(path);
        places = eobreader::PlacesOf(path);
        reading.emplace(*this, TransactionSet, InterchangeControl, PMInsuranceCode);
        source.MoveTo(0, 0);
      }
      reading->Run(source, size, places);
    }
    if (!reading->sawInterchange()) throw std::runtime_error("it has no ISA segment");
    if (!reading->found()) {
      throw std::runtime_error("it does not hold the transaction set " + TransactionSet + " of the interchange " +
                               InterchangeControl);
    }
    if (!reading->closed()) {
      throw std::runtime_error("the transaction set " + TransactionSet + " ends without its SE segment");
    }
    // The carrier's new code mappings first: should the working folder then fail to commit,
    // they are what the next reading would add anyway.
    connVelkar.Commit();
    conn835Post.Commit();
  } catch (...) {
    if (connVelkar.InTransaction()) connVelkar.Rollback();
    if (conn835Post.InTransaction()) conn835Post.Rollback();
    throw;
  }
}

bool Tfrm835View::PrepareEob(int64_t id, const std::string& fileName, const std::string& InterchangeControl,
                             const std::string& TransactionSet, const std::string& PMInsuranceCode) {
  const std::string folder = EobWorkingFolder(id);
  const bool ready = ui::ShowingErrors([&] {
    // The catalogue names a file of the ERA folder itself, never one elsewhere.
    eobs::CheckStoredFileName(fileName, EraFolder());
    if (os::DirectoryExists(folder)) {
      conn835Post.Disconnect();
      conn835Post.SetConnectPath(folder);
      if (working::HoldsReading(conn835Post)) {
        working::Upgrade(conn835Post);
        return;
      }
      // A folder without tables holds no reading (one that stopped, or was stopped): it is
      // read afresh.
      conn835Post.Disconnect();
      db::DeleteTablesOf(folder);
      if (!os::RemoveDirectoryTree(folder)) throw std::runtime_error(os::LastFileError());
    }
    if (!os::ForceDirectories(folder)) {
      throw std::runtime_error("The working folder " + folder + " cannot be created: " + os::LastFileError());
    }
    try {
      ReadIn835(os::MatchFileCase(EraFolder() + fileName), TransactionSet, InterchangeControl,
                PMInsuranceCode, id);
    } catch (...) {
      conn835Post.Disconnect();
      try {
        db::DeleteTablesOf(folder);
      } catch (const db::DbError&) {
        // The reading's own failure is the one the clerk is told.
      }
      os::RemoveDirectoryTree(folder);
      throw;
    }
  });
  conn835Post.Disconnect();
  return ready;
}
