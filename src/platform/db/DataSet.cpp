#include "platform/db/DataSet.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

#include "platform/db/Errors.h"
#include "platform/db/Engine.h"
#include "platform/db/Table.h"

namespace db {
namespace {

const Cell kNullCell{};


// SQLite's text of a REAL is "%!.15g": "10.0", "9.99999999999983" (a sum of cents), "0.333333333333333".
// A value within rounding noise of four decimals is shown as that decimal ("10"); others as written.
std::string FloatText(const std::string& t) {
  if (auto c = Currency::Parse(t)) {
    const double v = detail::StrToDouble(t.c_str(), nullptr);
    if (std::fabs(v - c->ToDouble()) <= 1e-9 * std::max(1.0, std::fabs(v))) return c->ToString();
  }
  if (t.size() > 2 && t.compare(t.size() - 2, 2, ".0") == 0) return t.substr(0, t.size() - 2);
  return t;
}

// The stored text of a cell; a whole number's text is made here, not when the row is read.
std::string CellText(const Cell& c) { return c.type == SQLITE_INTEGER ? std::to_string(c.integer) : c.text; }

bool IsNumberText(const std::string& t) {
  if (t.empty()) return false;
  char* end = nullptr;
  detail::StrToDouble(t.c_str(), &end);
  return end && *end == '\0';
}

}  // namespace

bool IsNumberKind(ColumnKind kind) noexcept {
  return kind == ColumnKind::Integer || kind == ColumnKind::AutoInc || kind == ColumnKind::Money ||
         kind == ColumnKind::Double || kind == ColumnKind::Numeric;
}

// ---- Field ----

const std::string& Field::Name() const { return ds_->Columns().at(index_).name; }
ColumnKind Field::Kind() const { return ds_->Columns().at(index_).kind; }

const Cell& Field::cell() const {
  const std::span<const Cell> row = ds_->CurrentRow();
  if (index_ < 0 || static_cast<size_t>(index_) >= row.size()) return kNullCell;
  return row[index_];
}

bool Field::IsNull() const { return cell().IsNull(); }

std::string Field::AsString() const {
  const Cell& c = cell();
  if (c.IsNull()) return "";
  switch (Kind()) {
    case ColumnKind::Date:
      if (auto d = Date::ParseIso(c.text)) return d->US();
      return CellText(c);
    case ColumnKind::TimeStamp:
      if (auto dt = DateTime::ParseIso(c.text)) return dt->US();
      return CellText(c);
    case ColumnKind::Logical: return AsBoolean() ? "True" : "False";
    case ColumnKind::Money:
      if (c.type == SQLITE_FLOAT || c.type == SQLITE_INTEGER) return AsCurrency().ToString();
      return CellText(c);
    case ColumnKind::Unknown:
      // A computed column (Min("Date From")) has no declared type: ISO dates read as dates.
      if (c.type == SQLITE_TEXT && c.text.size() == 10) {
        if (auto d = Date::ParseIso(c.text)) return d->US();
      }
      if (c.type == SQLITE_TEXT && c.text.size() == 19) {
        if (auto dt = DateTime::ParseIso(c.text)) return dt->US();
      }
      return c.type == SQLITE_FLOAT ? FloatText(c.text) : CellText(c);
    default:
      return c.type == SQLITE_FLOAT ? FloatText(c.text) : CellText(c);
  }
}

int64_t Field::AsInteger() const {
  const Cell& c = cell();
  switch (c.type) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER: return c.integer;
    default: {
      const std::string t = RTrim(c.text);
      if (t.find_first_not_of(' ') == std::string::npos) return 0;
      if (auto v = Currency::Parse(t)) {
        try {
          return v->RoundTo(0).Ticks() / 10000;
        } catch (const std::overflow_error&) {
          // Falls through: a number that rounds beyond the range is no integer value.
        }
      }
      throw DbError("'" + t + "' is not a valid integer value (field " + Name() + ")");
    }
  }
}

double Field::AsFloat() const {
  const Cell& c = cell();
  if (c.IsNull()) return 0;
  if (c.type == SQLITE_INTEGER) return static_cast<double>(c.integer);
  const std::string t = RTrim(c.text);
  if (t.find_first_not_of(' ') == std::string::npos) return 0;
  if (!IsNumberText(t)) throw DbError("'" + t + "' is not a valid floating point value (field " + Name() + ")");
  return detail::StrToDouble(t.c_str(), nullptr);
}

Currency Field::AsCurrency() const {
  const Cell& c = cell();
  if (c.IsNull()) return Currency();
  if (c.type == SQLITE_INTEGER) {
    // A whole number beyond the range of a currency value (about 922 trillion) is an error.
    constexpr int64_t kMaxUnits = std::numeric_limits<int64_t>::max() / 10000;
    if (c.integer > kMaxUnits || c.integer < -kMaxUnits)
      throw DbError("'" + std::to_string(c.integer) + "' is beyond the range of a currency value (field " + Name() +
                    ")");
    return Currency::FromUnits(c.integer);
  }
  const std::string t = RTrim(c.text);
  if (t.find_first_not_of(' ') == std::string::npos) return Currency();
  // Parse rounds half away from zero to four decimals; the text of a REAL has 15 significant digits.
  if (auto v = Currency::Parse(t)) return *v;
  throw DbError("'" + t + "' is not a valid currency value (field " + Name() + ")");
}

bool Field::AsBoolean() const {
  const Cell& c = cell();
  if (c.IsNull()) return false;
  if (c.type == SQLITE_INTEGER) return c.integer != 0;
  if (c.type == SQLITE_FLOAT) return detail::StrToDouble(c.text.c_str(), nullptr) != 0;
  const std::string t = detail::Lower(RTrim(c.text));
  return t == "t" || t == "true" || t == "y" || t == "yes" || t == "1";
}

Date Field::AsDate() const {
  const Cell& c = cell();
  if (c.IsNull() || c.type != SQLITE_TEXT) return Date();
  if (auto dt = DateTime::Parse(RTrim(c.text))) return dt->date;
  return Date::Parse(RTrim(c.text)).value_or(Date());
}

DateTime Field::AsDateTime() const {
  const Cell& c = cell();
  if (c.IsNull() || c.type != SQLITE_TEXT) return DateTime();
  return DateTime::Parse(RTrim(c.text)).value_or(DateTime());
}

Value Field::AsValue() const {
  const Cell& c = cell();
  if (c.IsNull()) return Value();
  switch (Kind()) {
    case ColumnKind::Logical: return Value(AsBoolean());
    case ColumnKind::Money: return Value(AsCurrency());
    case ColumnKind::Date: return Value(AsDate());
    case ColumnKind::TimeStamp: return Value(AsDateTime());
    default: break;
  }
  if (c.type == SQLITE_INTEGER) return Value(c.integer);
  if (c.type == SQLITE_FLOAT) return Value(detail::StrToDouble(c.text.c_str(), nullptr));
  return Value(c.text);
}

// Writes store values the way the column keeps them: dates ISO, logicals 1/0, money REAL.
void Field::SetValue(const Value& v) {
  Cell& c = *ds_->WritableCell(index_);
  const Column& col = ds_->Columns().at(index_);
  Cell n;
  auto text = [&](std::string s) {
    n.type = SQLITE_TEXT;
    n.text = std::move(s);
  };
  auto integer = [&](int64_t i) {
    n.type = SQLITE_INTEGER;
    n.integer = i;
  };
  auto money = [&](Currency m) {
    n.type = SQLITE_FLOAT;
    n.text = m.ToString();
  };
  auto bad = [&](const std::string& what) {
    return DbError("'" + v.ToText() + "' is not a valid " + what + " value (field " + col.name + ")");
  };
  if (v.IsNull()) {
    c = n;
    return;
  }
  switch (col.kind) {
    case ColumnKind::Date:
    case ColumnKind::TimeStamp: {
      std::optional<DateTime> dt;
      if (v.kind == Value::Kind::Date) dt = DateTime{v.date, 0, 0, 0};
      else if (v.kind == Value::Kind::DateTime) dt = v.dateTime;
      else if (v.kind == Value::Kind::Text && RTrim(v.text).empty()) break;  // empty text: NULL
      else if (v.kind == Value::Kind::Text) dt = DateTime::Parse(RTrim(v.text));
      if (!dt) throw bad("date");
      text(col.kind == ColumnKind::Date ? dt->date.Iso() : dt->Iso());
      break;
    }
    case ColumnKind::Logical:
      if (v.kind == Value::Kind::Text) {
        const std::string t = detail::Lower(RTrim(v.text));
        integer(t == "t" || t == "true" || t == "y" || t == "yes" || t == "1");
      } else {
        integer(v.kind == Value::Kind::Real ? v.real != 0 : v.kind == Value::Kind::Currency ? !v.currency.IsZero() : v.integer != 0);
      }
      break;
    case ColumnKind::Money:
    case ColumnKind::Numeric:
      if (v.kind == Value::Kind::Currency) money(v.currency);
      else if (v.kind == Value::Kind::Integer || v.kind == Value::Kind::Boolean) money(Currency::FromUnits(v.integer));
      else if (v.kind == Value::Kind::Real) {
        char buf[400];
        const auto printed = std::to_chars(buf, buf + sizeof buf, v.real, std::chars_format::fixed, 6);
        money(Currency::ParseOr0(std::string_view(buf, printed.ptr - buf)));
      } else if (v.kind == Value::Kind::Text && RTrim(v.text).empty()) break;
      else if (auto m = Currency::Parse(v.text)) money(*m);
      else throw bad("currency");
      break;
    case ColumnKind::Integer:
    case ColumnKind::AutoInc:
      if (v.kind == Value::Kind::Integer || v.kind == Value::Kind::Boolean) integer(v.integer);
      else if (v.kind == Value::Kind::Real) integer(static_cast<int64_t>(std::llround(v.real)));
      else if (v.kind == Value::Kind::Currency) integer(v.currency.RoundTo(0).Ticks() / 10000);
      else if (v.kind == Value::Kind::Text && RTrim(v.text).empty()) break;
      else if (auto m = Currency::Parse(v.text); m && m->RoundTo(0) == *m) integer(m->Ticks() / 10000);
      else throw bad("integer");
      break;
    case ColumnKind::Double:
      if (v.kind == Value::Kind::Text) {
        if (RTrim(v.text).empty()) break;
        if (!IsNumberText(RTrim(v.text))) throw bad("floating point");
        n.type = SQLITE_FLOAT;
        n.text = RTrim(v.text);
      } else if (v.kind == Value::Kind::Real) {
        n.type = SQLITE_FLOAT;
        n.text = v.ToText();
      } else {
        money(v.kind == Value::Kind::Currency ? v.currency : Currency::FromUnits(v.integer));
      }
      break;
    case ColumnKind::Char:
    case ColumnKind::VarChar: {
      std::string s = v.kind == Value::Kind::Boolean ? (v.integer ? "T" : "F")
                      : v.kind == Value::Kind::Date  ? v.date.US()
                                                     : v.ToText();
      if (col.width > 0) {
        // Cut to n characters (not bytes).
        size_t i = 0;
        for (int k = 0; k < col.width && i < s.size(); ++k) {
          ++i;
          while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        }
        s.resize(i);
      }
      text(col.kind == ColumnKind::Char ? RTrim(s) : s);
      break;
    }
    default:
      if (v.kind == Value::Kind::Integer || v.kind == Value::Kind::Boolean) integer(v.integer);
      else if (v.kind == Value::Kind::Currency) money(v.currency);
      else if (v.kind == Value::Kind::Real) {
        n.type = SQLITE_FLOAT;
        n.text = v.ToText();
      } else text(v.ToText());
      break;
  }
  c = n;
}

void Field::SetString(const std::string& v) { SetValue(Value(v)); }
void Field::SetInteger(int64_t v) { SetValue(Value(v)); }
void Field::SetFloat(double v) { SetValue(Value(v)); }
void Field::SetCurrency(Currency v) { SetValue(Value(v)); }
void Field::SetBoolean(bool v) { SetValue(Value(v)); }
void Field::SetDate(Date v) { SetValue(Value(v)); }
void Field::SetDateTime(DateTime v) { SetValue(Value(v)); }
void Field::Clear() { SetValue(Value()); }

std::string RTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// ---- Rows ----

namespace {
// A result read row by row starts with a small block (a result of a few rows takes little),
// then takes blocks of a power of two rows of about this many cells at most (under 100 KB, so
// that the heap serves them and a table read again reuses the memory its earlier rows had).
constexpr size_t kFirstBlockRows = 16;
constexpr size_t kMostBlockCells = 2 * 1024;
}  // namespace

Rows::Rows(std::vector<Row> whole)
    : whole_(std::move(whole)), count_(whole_.size()), width_(whole_.empty() ? 0 : whole_.front().size()) {}

Rows::Rows(Rows&& other) noexcept
    : blocks_(std::move(other.blocks_)), whole_(std::move(other.whole_)), count_(other.count_), width_(other.width_),
      firstRows_(other.firstRows_), shift_(other.shift_) {
  other.blocks_.clear();
  other.whole_.clear();
  other.count_ = other.width_ = 0;
}

Rows& Rows::operator=(Rows&& other) noexcept {
  if (this != &other) {
    clear();
    blocks_ = std::move(other.blocks_);
    whole_ = std::move(other.whole_);
    count_ = other.count_;
    width_ = other.width_;
    firstRows_ = other.firstRows_;
    shift_ = other.shift_;
    other.blocks_.clear();
    other.whole_.clear();
    other.count_ = other.width_ = 0;
  }
  return *this;
}

void Rows::clear() noexcept {
  std::allocator<Cell> alloc;
  for (size_t b = 0; b < blocks_.size(); ++b) {
    const size_t first = b == 0 ? 0 : firstRows_ + ((b - 1) << shift_);
    const size_t capacity = b == 0 ? firstRows_ : size_t{1} << shift_;
    const size_t used = count_ > first ? std::min(count_ - first, capacity) : 0;
    std::destroy_n(blocks_[b], used * width_);
    alloc.deallocate(blocks_[b], std::max<size_t>(1, capacity * width_));
  }
  blocks_.clear();
  whole_.clear();
  count_ = width_ = 0;
}

Cell* Rows::Slot(size_t i) const {
  if (i < firstRows_) return blocks_[0] + i * width_;
  const size_t later = i - firstRows_;
  return blocks_[1 + (later >> shift_)] + (later & ((size_t{1} << shift_) - 1)) * width_;
}

void Rows::Start(size_t width, size_t firstRows) {
  width_ = width;
  firstRows_ = std::max<size_t>(1, firstRows);
  shift_ = std::bit_width(std::max<size_t>(kFirstBlockRows, kMostBlockCells / std::max<size_t>(1, width))) - 1;
  // Raw storage: a cell is made when its row is added, so room never used is never touched.
  blocks_.push_back(std::allocator<Cell>().allocate(std::max<size_t>(1, firstRows_ * width_)));
}

void Rows::Reserve(size_t rows, size_t width) {
  if (blocks_.empty() && whole_.empty()) Start(width, rows);
}

std::span<Cell> Rows::AddRow(size_t width) {
  if (!whole_.empty()) {
    whole_.emplace_back(width_);
    ++count_;
    return whole_.back();
  }
  if (blocks_.empty()) Start(width, kFirstBlockRows);
  if (count_ >= firstRows_ && ((count_ - firstRows_) >> shift_) + 1 == blocks_.size()) {
    blocks_.push_back(std::allocator<Cell>().allocate(std::max<size_t>(1, (size_t{1} << shift_) * width_)));
  }
  Cell* cells = Slot(count_);
  std::uninitialized_value_construct_n(cells, width_);
  ++count_;
  return {cells, width_};
}

void Rows::AddRow(Row&& row, size_t from) {
  const std::span<Cell> cells = AddRow(row.size() > from ? row.size() - from : 0);
  for (size_t k = 0; k < cells.size() && from + k < row.size(); ++k) cells[k] = std::move(row[from + k]);
}

void Rows::Replace(size_t i, Row&& row) {
  if (!whole_.empty()) {
    whole_[i] = std::move(row);
    return;
  }
  const std::span<Cell> cells = (*this)[i];
  for (size_t k = 0; k < cells.size(); ++k) cells[k] = k < row.size() ? std::move(row[k]) : Cell{};
}

// ---- DataSet ----

DataSet::~DataSet() {
  for (Table* t : details_.tables) t->master_ = nullptr;
}

void DataSet::NotifyDetails() {
  // A detail may unlink itself or others while following; walk a copy.
  const std::vector<Table*> tables = details_.tables;
  for (Table* t : tables) t->FollowMaster();
}

void DataSet::RequireActive() const {
  if (!active_) throw DbError("The dataset is not open" + (what_.empty() ? std::string() : " (" + what_ + ")"));
}

std::span<const Cell> DataSet::CurrentRow() const {
  if (!active_ || rows_.empty() || pos_ < 0 || pos_ >= static_cast<int>(rows_.size())) return {};
  return rows_[pos_];
}

Cell* DataSet::WritableCell(int) {
  throw DbError("The dataset is not in edit or insert mode" + (what_.empty() ? std::string() : " (" + what_ + ")"));
}

void DataSet::SetResult(ColumnSetPtr columns, std::vector<Row> rows) {
  SetResult(std::move(columns), Rows(std::move(rows)));
}

void DataSet::SetResult(ColumnSetPtr columns, Rows rows) {
  columns_ = std::move(columns);
  rows_ = std::move(rows);
  dropped_ = 0;
  active_ = true;
  pos_ = 0;
  bof_ = true;
  eof_ = rows_.empty();
}

void DataSet::ClearResult() {
  active_ = false;
  columns_.reset();
  rows_.clear();
  dropped_ = 0;
  pos_ = 0;
  bof_ = eof_ = true;
}

void DataSet::RequireBidirectional(const char* what) const {
  if (forwardOnly_)
    throw DbError(std::string(what) + " is not possible on a dataset read forward only" +
                  (what_.empty() ? std::string() : " (" + what_ + ")"));
}

void DataSet::First() {
  RequireActive();
  // Read forward, the first record is where the dataset starts: only there is First allowed.
  if (forwardOnly_ && !(bof_ && pos_ == 0)) RequireBidirectional("First");
  BeforeMove();
  ReadRest();
  pos_ = 0;
  bof_ = true;
  eof_ = rows_.empty();
  NotifyDetails();
}

void DataSet::Next() {
  RequireActive();
  BeforeMove();
  if (pos_ + 1 >= static_cast<int>(rows_.size())) ReadRest();
  if (pos_ + 1 < static_cast<int>(rows_.size())) {
    ++pos_;
    bof_ = false;
  } else if (const int before = static_cast<int>(rows_.size()); !eof_ && FetchNext()) {
    dropped_ += before;
    pos_ = 0;
    bof_ = false;
  } else {
    eof_ = true;
    return;
  }
  NotifyDetails();
}

void DataSet::Prior() {
  RequireActive();
  RequireBidirectional("Prior");
  BeforeMove();
  if (pos_ == 0) ReadRest();
  if (pos_ > 0) {
    --pos_;
    eof_ = false;
  } else {
    bof_ = true;
    return;
  }
  NotifyDetails();
}

void DataSet::Last() {
  RequireActive();
  RequireBidirectional("Last");
  BeforeMove();
  ReadRest();
  pos_ = rows_.empty() ? 0 : static_cast<int>(rows_.size()) - 1;
  eof_ = bof_ = rows_.empty();
  NotifyDetails();
}

bool DataSet::Eof() const {
  const_cast<DataSet*>(this)->EnsureFresh();
  return !active_ || eof_ || rows_.empty();
}
bool DataSet::Bof() const { return !active_ || bof_ || rows_.empty(); }
bool DataSet::IsEmpty() const { return forwardOnly_ ? !active_ || rows_.empty() : RecordCount() == 0; }

int DataSet::RecordCount() const {
  if (!active_) return 0;
  RequireBidirectional("RecordCount");
  const_cast<DataSet*>(this)->EnsureFresh();
  const_cast<DataSet*>(this)->ReadRest();
  return static_cast<int>(rows_.size());
}

int DataSet::RecNo() const {
  if (active_ && !forwardOnly_) {
    const_cast<DataSet*>(this)->EnsureFresh();
    const_cast<DataSet*>(this)->ReadRest();
  }
  return !active_ || rows_.empty() ? 0 : dropped_ + pos_ + 1;
}

void DataSet::SetRecNo(int recNo) {
  RequireActive();
  RequireBidirectional("SetRecNo");
  BeforeMove();
  ReadRest();
  if (recNo < 1 || recNo > static_cast<int>(rows_.size()))
    throw DbError("Record " + std::to_string(recNo) + " does not exist" + (what_.empty() ? std::string() : " (" + what_ + ")"));
  pos_ = recNo - 1;
  bof_ = pos_ == 0;
  eof_ = false;
  NotifyDetails();
}

const std::vector<Column>& DataSet::Columns() const {
  static const std::vector<Column> kNone;
  return columns_ ? columns_->Columns() : kNone;
}

int DataSet::FieldCount() const { return static_cast<int>(Columns().size()); }
std::string DataSet::FieldName(int i) const { return Columns().at(i).name; }

namespace {
inline unsigned char AsciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }
}  // namespace

size_t NameHash::operator()(std::string_view s) const noexcept {
  size_t h = 14695981039346656037ull;  // FNV-1a over the lower-case letters
  for (unsigned char c : s) h = (h ^ AsciiLower(c)) * 1099511628211ull;
  return h;
}

bool SameName(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  // Most names are asked for as they are written.
  if (std::memcmp(a.data(), b.data(), a.size()) == 0) return true;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(static_cast<unsigned char>(a[i])) != AsciiLower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

namespace {

// The ASCII capitals of eight bytes made small, the other bytes as they are.
uint64_t LowerWord(uint64_t w) {
  const uint64_t low7 = w & 0x7F7F7F7F7F7F7F7Full;
  const uint64_t atLeastA = low7 + 0x3F3F3F3F3F3F3F3Full;  // high bit set from 'A' (0x41)
  const uint64_t aboveZ = low7 + 0x2525252525252525ull;    // high bit set from '[' (0x5B)
  const uint64_t capital = atLeastA & ~aboveZ & ~w & 0x8080808080808080ull;
  return w | (capital >> 2);
}

// A name's key without regard to ASCII letter case (ColumnSet::Slot): its length and its first
// and last eight bytes (all of a shorter name), and a hash of those: a few steps whatever the
// name's length.
struct NameKey {
  uint64_t first = 0, last = 0;
  size_t size = 0;
  size_t Hash() const {
    uint64_t h = (0x9E3779B97F4A7C15ull ^ size ^ first) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
    h = (h ^ last) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<size_t>(h ^ (h >> 32));
  }
};

[[gnu::always_inline]] inline NameKey KeyOf(std::string_view s) {
  NameKey key;
  key.size = s.size();
  const char* p = s.data();
  if (key.size >= 8) {
    std::memcpy(&key.first, p, 8);
    std::memcpy(&key.last, p + key.size - 8, 8);
  } else if (key.size >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + key.size - 4, 4);
    key.first = head | uint64_t{tail} << 32;
  } else {
    for (size_t k = 0; k < key.size; ++k) key.first |= uint64_t{static_cast<unsigned char>(p[k])} << (8 * k);
  }
  key.first = LowerWord(key.first);
  key.last = LowerWord(key.last);
  return key;
}

}  // namespace

ColumnSet::ColumnSet(std::vector<Column> columns) : columns_(std::move(columns)) {
  size_t size = 8;
  while (size < 2 * columns_.size()) size *= 2;
  slots_.resize(size);
  // The first of a repeated name wins, as a search from the left would find it.
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (Find(columns_[i].name) >= 0) continue;
    const NameKey key = KeyOf(columns_[i].name);
    size_t at = key.Hash() & (size - 1);
    while (slots_[at].index >= 0) at = (at + 1) & (size - 1);
    slots_[at] = {key.first, key.last, static_cast<uint32_t>(key.size), static_cast<int32_t>(i)};
  }
}

int ColumnSet::Find(std::string_view name) const {
  const NameKey key = KeyOf(name);
  const size_t mask = slots_.size() - 1;
  for (size_t at = key.Hash() & mask;; at = (at + 1) & mask) {
    const Slot& slot = slots_[at];
    if (slot.index < 0) return -1;
    if (slot.first == key.first && slot.last == key.last && slot.size == key.size &&
        (key.size <= 16 || SameName(columns_[static_cast<size_t>(slot.index)].name, name)))
      return slot.index;
  }
}

namespace {

// Kept out of FieldByName, which runs hundreds of times a record: its message's strings would
// give every look-up their cost of entry and exit.
[[noreturn]] [[gnu::noinline]] void ThrowFieldNotFound(std::string_view name, const std::string& what) {
  throw DbError("Field '" + std::string(name) + "' not found" + (what.empty() ? std::string() : " (" + what + ")"));
}

}  // namespace

Field DataSet::Fields(int i) const {
  if (i < 0 || i >= FieldCount()) throw DbError("Field index " + std::to_string(i) + " out of range");
  return Field(const_cast<DataSet*>(this), i);
}

Field DataSet::FieldByName(std::string_view name) const {
  const int i = FindColumn(name);
  if (i < 0) ThrowFieldNotFound(name, what_);
  return Field(const_cast<DataSet*>(this), i);
}

std::optional<Field> DataSet::FindField(std::string_view name) const {
  const int i = FindColumn(name);
  if (i < 0) return std::nullopt;
  return Field(const_cast<DataSet*>(this), i);
}

bool DataSet::HasField(std::string_view name) const { return FindColumn(name) >= 0; }

bool DataSet::Locate(const std::vector<std::string>& fields, const std::vector<Value>& values, bool caseInsensitive,
                     bool partialKey) {
  RequireActive();
  RequireBidirectional("Locate");
  BeforeMove();
  ReadRest();
  if (fields.size() != values.size()) throw DbError("Locate needs one value per field");
  std::vector<int> idx;
  for (const std::string& f : fields) idx.push_back(FieldByName(f).Index());
  const int saved = pos_;
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
    pos_ = r;
    bool all = true;
    for (size_t k = 0; k < idx.size() && all; ++k) {
      const Field f(this, idx[k]);
      const Value& want = values[k];
      if (want.IsNull()) {
        all = f.IsNull();
      } else if (f.IsNull()) {
        all = false;
      } else if (want.kind == Value::Kind::Text) {
        std::string have = RTrim(CellText(CurrentRow()[idx[k]])), w = RTrim(want.text);
        if (f.Kind() == ColumnKind::Date || f.Kind() == ColumnKind::TimeStamp || f.Kind() == ColumnKind::Logical ||
            f.Kind() == ColumnKind::Money)
          have = f.AsString();
        if (caseInsensitive) {
          have = detail::Lower(have);
          w = detail::Lower(w);
        }
        all = partialKey ? have.compare(0, w.size(), w) == 0 : have == w;
      } else if (want.kind == Value::Kind::Integer) {
        all = f.AsValue().kind != Value::Kind::Text ? f.AsCurrency() == Currency::FromUnits(want.integer)
                                                    : RTrim(f.AsString()) == std::to_string(want.integer);
      } else if (want.kind == Value::Kind::Boolean) {
        all = f.AsBoolean() == (want.integer != 0);
      } else if (want.kind == Value::Kind::Currency) {
        all = f.AsCurrency() == want.currency;
      } else if (want.kind == Value::Kind::Real) {
        all = f.AsFloat() == want.real;
      } else if (want.kind == Value::Kind::Date) {
        all = f.AsDate() == want.date;
      } else {
        all = f.AsDateTime() == want.dateTime;
      }
    }
    if (all) {
      eof_ = bof_ = false;
      NotifyDetails();
      return true;
    }
  }
  pos_ = saved;
  return false;
}

}  // namespace db
