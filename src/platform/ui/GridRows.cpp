/*
 * Holds a dataset's values by column and works out which records are shown, and in what order.
 * Read fills the columns through Store, which keeps a text and, where the kind has one, a 64-bit
 * key for each record. Arrange then turns the filter into prepared conditions, collects the
 * records that meet one, sorts them and cuts the sorted rows into groups. Arranging leaves the
 * stored values alone, so it can be repeated without reading again. After Read the rows are empty
 * until Arrange runs, and after SetValue the order stays as it was until the next Arrange.
 */
#include "platform/ui/GridRows.h"

#include <algorithm>
#include <limits>

#include "platform/db/Currency.h"
#include "platform/db/Date.h"

namespace ui {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Marks a record without a date. As the smallest number it sorts such records before any real day.
constexpr int64_t kNoDay = std::numeric_limits<int64_t>::min();
// Whole numbers up to this size are keyed without reading their text (larger ones as text is).
constexpr int64_t kMostUnits = 1'000'000'000'000;

inline unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

std::string_view RTrim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Folds ASCII letters only; bytes of multi-byte UTF-8 characters pass unchanged.
std::string FoldText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(Fold(static_cast<unsigned char>(c)));
  return out;
}

// Compares without regard to (ASCII) letter case; `folded` is already in lower case.
int CompareFolded(std::string_view a, std::string_view folded) {
  const size_t n = std::min(a.size(), folded.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = Fold(static_cast<unsigned char>(a[i]));
    const unsigned char y = static_cast<unsigned char>(folded[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == folded.size() ? 0 : (a.size() < folded.size() ? -1 : 1);
}

int CompareText(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = Fold(static_cast<unsigned char>(a[i]));
    const unsigned char y = Fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsFolded(std::string_view text, std::string_view folded) {
  return text.size() >= folded.size() && CompareFolded(text.substr(0, folded.size()), folded) == 0;
}

// Tries each start position in turn. An empty search text is found everywhere, even in an empty
// value.
bool ContainsFolded(std::string_view text, std::string_view folded) {
  if (folded.empty()) return true;
  for (size_t i = 0; i + folded.size() <= text.size(); ++i) {
    if (CompareFolded(text.substr(i, folded.size()), folded) == 0) return true;
  }
  return false;
}

// Seconds counted from day 0 of ToDays, so moments compare as plain integers and DayOf can recover
// the day.
int64_t MomentKey(const db::DateTime& dt) {
  return dt.date.ToDays() * kSecondsPerDay + dt.hour * 3600 + dt.minute * 60 + dt.second;
}

int64_t DayOf(int64_t moment) {
  // Rounds down for negative moments as well, where plain division would round towards zero: -1
  // gives -(86400 / 86400) = -1, and -86401 gives -(172800 / 86400) = -2. Without this, day -1
  // would be merged with day 0.
  return moment >= 0 ? moment / kSecondsPerDay : -((-moment + kSecondsPerDay - 1) / kSecondsPerDay);
}

GridRows::Kind KindOfColumn(db::ColumnKind kind) {
  if (kind == db::ColumnKind::Logical) return GridRows::Kind::Logical;
  if (kind == db::ColumnKind::Date || kind == db::ColumnKind::TimeStamp) return GridRows::Kind::Moment;
  return db::IsNumberKind(kind) ? GridRows::Kind::Number : GridRows::Kind::Text;
}

template <class T>
int Order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

const char* FilterOpText(FilterOp op) {
  switch (op) {
    case FilterOp::Equal: return "=";
    case FilterOp::NotEqual: return "<>";
    case FilterOp::Contains: return "contains";
    case FilterOp::Less: return "<";
    case FilterOp::Greater: return ">";
    case FilterOp::Begins: return "begins with";
  }
  return "=";
}

// A filter condition made ready for many rows: its column found, its value folded and read as a
// value of the column's kind once.
struct GridRows::Condition {
  int column = -1;
  FilterOp op = FilterOp::Equal;
  std::string folded;
  bool keyed = false;    // the value reads as the column's kind
  int64_t key = 0;
  bool dayOnly = false;  // a date without a time: compared with the day of a timestamp
};

void GridRows::Read(db::DataSet* dataSet, const std::vector<std::string>& fields) {
  const bool active = dataSet && dataSet->Active();
  columns_.clear();
  order_.clear();
  rowOf_.clear();
  groups_.clear();
  count_ = 0;
  std::vector<db::Field> source;
  for (const std::string& name : fields) {
    ColumnData c;
    c.field = name;
    if (active) {
      // Kept in step with columns_: source[k] is the field of column k in the reading loop below.
      source.push_back(dataSet->FieldByName(name));  // DbError for a field the dataset lacks
      c.kind = KindOfColumn(source.back().Kind());
      c.dayOnly = source.back().Kind() == db::ColumnKind::Date;
      c.money = source.back().Kind() == db::ColumnKind::Money;
    }
    columns_.push_back(std::move(c));
  }
  // The columns stay known by name without an open dataset, so Column still finds them, but there
  // are no records.
  if (!active) return;
  const int count = dataSet->RecordCount();
  const int at = dataSet->RecNo();
  for (ColumnData& c : columns_) {
    c.slices.resize(count);
    c.keys.assign(count, 0);
    c.keyed.assign(count, 0);
    // A starting guess of eight bytes a value, which spares repeated regrowth; longer texts still
    // fit, as the string grows.
    c.text.reserve(static_cast<size_t>(count) * 8);
  }
  int record = 0;
  // The arrays were sized from RecordCount, so the loop also stops at count, should the dataset
  // deliver more records than it announced. With fewer, count_ takes the number really read.
  for (dataSet->First(); !dataSet->Eof() && record < count; dataSet->Next(), ++record) {
    for (size_t k = 0; k < columns_.size(); ++k) Store(columns_[k], record, source[k]);
  }
  count_ = record;
  if (at > 0) dataSet->SetRecNo(at);
}

void GridRows::Store(ColumnData& c, int record, const db::Field& field) {
  std::string text = field.AsString();
  // A replaced value may have had a key. Clearing the mark first keeps the old key from counting
  // when the new value has none.
  c.keyed[record] = 0;
  switch (c.kind) {
    case Kind::Number:
      if (const db::Value v = field.AsValue(); v.kind == db::Value::Kind::Integer && v.integer <= kMostUnits &&
                                               v.integer >= -kMostUnits) {
        // A whole number (its text is its digits): no text to read back.
        c.keys[record] = db::Currency::FromUnits(v.integer).Ticks();
        c.keyed[record] = 1;
      } else if (auto n = db::Currency::Parse(RTrim(text))) {
        c.keys[record] = n->Ticks();
        c.keyed[record] = 1;
        // Money shows its cents ("241.60", not "241.6"); a stored fraction of a cent is shown too.
        if (c.money && n->RoundTo(2) == *n) text = n->Format("0.00");
      }
      break;
    case Kind::Logical:
      c.keys[record] = field.AsBoolean() ? 1 : 0;
      // A null logical gets no key, so it is neither true nor false and sorts before both.
      c.keyed[record] = !field.IsNull();
      break;
    case Kind::Moment:
      // A date column shows its day only, and orders by it.
      if (const db::DateTime dt = c.dayOnly ? db::DateTime{field.AsDate()} : field.AsDateTime(); !dt.IsNull()) {
        c.keys[record] = MomentKey(dt);
        c.keyed[record] = 1;
      }
      break;
    case Kind::Text:
      break;
  }
  // The text is appended, also when a value is replaced: the slice then points to the new text and
  // the old bytes stay unused in the buffer until the next Read.
  c.slices[record] = Slice{static_cast<uint32_t>(c.text.size()), static_cast<uint32_t>(text.size())};
  c.text += text;
}

int GridRows::Column(std::string_view field) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (db::SameName(columns_[i].field, field)) return static_cast<int>(i);
  }
  return -1;
}

// The view points into the column's buffer. A later Store to the same column may move that buffer,
// so copy the text before setting a value.
std::string_view GridRows::Text(int record, int column) const {
  const ColumnData& c = columns_[column];
  const Slice s = c.slices[record];
  return std::string_view(c.text).substr(s.offset, s.length);
}

bool GridRows::IsTrue(int record, int column) const {
  const ColumnData& c = columns_[column];
  return c.keyed[record] && c.keys[record] != 0;
}

void GridRows::SetValue(int record, int column, const db::Field& field) { Store(columns_[column], record, field); }

// Values that hold no value of the column's kind (empty, or text in a number column) come first.
int GridRows::Compare(int column, int a, int b) const {
  const ColumnData& c = columns_[column];
  if (c.kind != Kind::Text) {
    if (c.keyed[a] != c.keyed[b]) return c.keyed[a] ? 1 : -1;
    // Both records have a key or neither has. Equal keys, and values without a key, are decided by
    // their text below.
    if (c.keyed[a]) {
      if (const int k = Order(c.keys[a], c.keys[b]); k != 0) return k;
    }
  }
  return CompareText(Text(a, column), Text(b, column));
}

GridRows::Condition GridRows::Prepare(const FilterCondition& condition) const {
  Condition c;
  c.column = Column(condition.field);
  c.op = condition.op;
  const std::string_view value = RTrim(condition.value);
  c.folded = FoldText(value);
  // The condition keeps column -1, which Meets answers with false: an unknown field matches no
  // record instead of raising an error.
  if (c.column < 0) return c;
  switch (columns_[c.column].kind) {
    case Kind::Number:
      if (auto n = db::Currency::Parse(value)) {
        c.keyed = true;
        c.key = n->Ticks();
      }
      break;
    case Kind::Logical:
      if (c.folded == "true" || c.folded == "t" || c.folded == "yes" || c.folded == "y" || c.folded == "1") {
        c.keyed = true;
        c.key = 1;
      } else if (c.folded == "false" || c.folded == "f" || c.folded == "no" || c.folded == "n" || c.folded == "0") {
        c.keyed = true;
        c.key = 0;
      }
      break;
    case Kind::Moment:
      if (auto d = db::Date::Parse(value)) {
        // The key is a day number here, not seconds. Meets converts the record's moment to its day
        // before comparing, so "=" with a date matches any time on that day.
        c.keyed = c.dayOnly = true;
        c.key = d->ToDays();
      } else if (auto dt = db::DateTime::Parse(value)) {
        c.keyed = true;
        c.key = MomentKey(*dt);
      }
      break;
    case Kind::Text:
      break;
  }
  return c;
}

bool GridRows::Meets(const Condition& c, int record) const {
  if (c.column < 0) return false;
  const ColumnData& col = columns_[c.column];
  const std::string_view text = RTrim(Text(record, c.column));
  int cmp = 0;
  switch (c.op) {
    // Contains and Begins look at the stored text in columns of any kind, so "contains 1" on a
    // number column finds 10 and 21.
    case FilterOp::Contains: return ContainsFolded(text, c.folded);
    case FilterOp::Begins: return StartsFolded(text, c.folded);
    default: break;
  }
  if (col.kind != Kind::Text && c.keyed) {
    if (!col.keyed[record]) {
      // A record without a value therefore meets "<" and "<>" for any readable value, and never
      // "=" or ">".
      cmp = -1;  // no value: before every value
    } else {
      const int64_t have = c.dayOnly ? DayOf(col.keys[record]) : col.keys[record];
      cmp = Order(have, c.key);
    }
  } else {
    // Also used when the filter's value does not read as the column's kind, such as "abc" on a
    // number column.
    cmp = CompareFolded(text, c.folded);
  }
  switch (c.op) {
    case FilterOp::Equal: return cmp == 0;
    case FilterOp::NotEqual: return cmp != 0;
    case FilterOp::Less: return cmp < 0;
    case FilterOp::Greater: return cmp > 0;
    default: return false;
  }
}

void GridRows::Arrange(const GridFilter& filter, int sortColumn, bool descending, int groupColumn) {
  std::vector<Condition> conditions;
  for (const FilterCondition& f : filter.anyOf) conditions.push_back(Prepare(f));
  order_.clear();
  order_.reserve(count_);
  for (int r = 0; r < count_; ++r) {
    bool keep = conditions.empty();
    // Stops at the first condition met, since one is enough.
    for (size_t k = 0; k < conditions.size() && !keep; ++k) keep = Meets(conditions[k], r);
    if (keep) order_.push_back(r);
  }

  // A column number beyond those read is treated as no column, which protects the lookups below.
  if (sortColumn >= ColumnCount()) sortColumn = -1;
  if (groupColumn >= ColumnCount()) groupColumn = -1;
  const std::vector<int64_t> groupKeys = groupColumn >= 0 ? GroupKeys(groupColumn) : std::vector<int64_t>();
  if (sortColumn >= 0 || groupColumn >= 0) {
    auto cmp = [&](int a, int b) {
      if (!groupKeys.empty()) {
        // The group decides before the sort column does, so the rows of a group end up next to
        // each other. The group loop below relies on that.
        if (const int k = Order(groupKeys[a], groupKeys[b]); k != 0) return k;
      }
      return sortColumn >= 0 ? Compare(sortColumn, a, b) : 0;
    };
    // Descending swaps the two records rather than reversing the finished order. Ties still
    // compare as equal, so the stable sort keeps them in the dataset's order both ways.
    std::stable_sort(order_.begin(), order_.end(),
                     [&](int a, int b) { return descending ? cmp(b, a) < 0 : cmp(a, b) < 0; });
  }
  // Records that the filter left out keep -1, which RowOf reports as not shown.
  rowOf_.assign(count_, -1);
  for (int row = 0; row < RowCount(); ++row) rowOf_[order_[row]] = row;

  groups_.clear();
  if (groupColumn < 0) return;
  const bool byDay = columns_[groupColumn].kind == Kind::Moment;
  for (int row = 0; row < RowCount(); ++row) {
    const int record = order_[row];
    const int64_t key = groupKeys[record];
    // The rows are sorted by group key, so a key that differs from the row before starts a new
    // group.
    if (row == 0 || key != groupKeys[order_[row - 1]]) {
      Group g;
      g.firstRow = row;
      if (!byDay)
        g.day = std::string(RTrim(Text(record, groupColumn)));
      else if (key != kNoDay)
        g.day = db::Date::FromDays(key).Format("mm/dd/yyyy");
      groups_.push_back(std::move(g));
    }
    ++groups_.back().rows;
  }
}

std::vector<int64_t> GridRows::GroupKeys(int column) const {
  std::vector<int64_t> keys(count_);
  const ColumnData& c = columns_[column];
  if (c.kind == Kind::Moment) {
    for (int r = 0; r < count_; ++r) keys[r] = c.keyed[r] ? DayOf(c.keys[r]) : kNoDay;
    return keys;
  }
  // Any other column: the rank of the record's value among the column's values, equal values
  // (as the column compares them) sharing one rank.
  std::vector<int> byValue(count_);
  for (int r = 0; r < count_; ++r) byValue[r] = r;
  std::stable_sort(byValue.begin(), byValue.end(), [&](int a, int b) { return Compare(column, a, b) < 0; });
  int64_t rank = 0;
  // With the values "b", "A", "a" in records 0, 1, 2 the sorted order is 1, 2, 0. Records 1 and 2
  // compare equal and share rank 0, and record 0 gets rank 1.
  for (int i = 0; i < count_; ++i) {
    if (i > 0 && Compare(column, byValue[i - 1], byValue[i]) != 0) ++rank;
    keys[byValue[i]] = rank;
  }
  return keys;
}

int GridRows::RowOf(int record) const {
  return record >= 0 && record < static_cast<int>(rowOf_.size()) ? rowOf_[record] : -1;
}

}  // namespace ui
