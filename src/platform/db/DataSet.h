#pragma once
// What Query and Table share: a materialised result with a cursor, and fields read by name.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/Currency.h"
#include "platform/db/Date.h"
#include "platform/db/Value.h"

namespace db {

// The kind of a column, from its declared (Advantage) type; Unknown for computed columns.
enum class ColumnKind { Unknown, Char, VarChar, Memo, Integer, AutoInc, Logical, Date, Time, TimeStamp,
                        Money, Double, Numeric, Blob };

// Whether values of the kind are numbers (integers, money, floating point, numeric).
bool IsNumberKind(ColumnKind kind) noexcept;

struct Column {
  std::string name;       // as the result names it; repeated names get "_1", "_2" ...
  ColumnKind kind = ColumnKind::Unknown;
  int width = 0;          // Char(n) / VarChar(n)
};

// One stored value as SQLite gave it.
struct Cell {
  int type = 5;           // SQLITE_INTEGER 1, SQLITE_FLOAT 2, SQLITE_TEXT 3, SQLITE_BLOB 4, SQLITE_NULL 5
  int64_t integer = 0;    // SQLITE_INTEGER
  std::string text;       // SQLite's text of the value (REAL: 15 significant digits), or blob bytes
  bool IsNull() const { return type == 5; }
};
using Row = std::vector<Cell>;

// The rows of a result, each with as many cells as the result has columns (its width, set by
// the first row). Rows added one by one are kept one after another in blocks of cells instead of
// an allocation per row: a table's rows are read with an allocation per hundred rows or so, and
// a result whose size is known beforehand with one. Rows that come whole, a vector each (a
// query's result as its statements gave it), are kept as they came: handing them over moves no
// cell. A row is a span of its cells, valid until the rows are cleared.
class Rows {
 public:
  Rows() = default;
  explicit Rows(std::vector<Row> whole);
  Rows(Rows&& other) noexcept;
  Rows& operator=(Rows&& other) noexcept;
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;
  ~Rows() { clear(); }

  size_t size() const noexcept { return count_; }
  bool empty() const noexcept { return count_ == 0; }
  size_t Width() const noexcept { return width_; }
  std::span<Cell> operator[](size_t i) {
    return whole_.empty() ? std::span<Cell>(Slot(i), width_) : std::span<Cell>(whole_[i]);
  }
  std::span<const Cell> operator[](size_t i) const {
    return whole_.empty() ? std::span<const Cell>(Slot(i), width_) : std::span<const Cell>(whole_[i]);
  }

  // Before the first row: room for that many rows of that width in one allocation. No effect
  // once there are rows (or when they came whole).
  void Reserve(size_t rows, size_t width);
  // A row of NULL cells at the end; the first row sets the width.
  std::span<Cell> AddRow(size_t width);
  // A row at the end with the cells of row from `from` on, moved; a row of another width than
  // the rows before it is cut to theirs or filled with NULL cells.
  void AddRow(Row&& row, size_t from = 0);
  // Row i gets the cells of row (moved), cut or filled with NULL cells as AddRow does; of rows
  // that came whole, row i becomes row as it is.
  void Replace(size_t i, Row&& row);
  void clear() noexcept;  // no rows, no width; the blocks are freed

 private:
  // The first block holds firstRows_ rows, each later one 2^shift_ rows.
  void Start(size_t width, size_t firstRows);
  Cell* Slot(size_t i) const;

  std::vector<Cell*> blocks_;
  std::vector<Row> whole_;  // the rows when they came whole (then there are no blocks)
  size_t count_ = 0;
  size_t width_ = 0;
  size_t firstRows_ = 0;
  int shift_ = 0;
};

// The columns of a result and the position of each name (the first of a repeated name), made
// once for a statement and shared by every result it gives: a wide result read by name many
// times looks each name up in this map, and no result copies the column list.
// Field names are case-insensitive (ASCII); looking one up allocates nothing.
// The text without its trailing blanks: a Char value as the database compares it.
std::string RTrim(std::string s);

// Whether two names are the same without regard to (ASCII) letter case.
bool SameName(std::string_view a, std::string_view b) noexcept;

// Hash and equality of names without regard to (ASCII) letter case, for maps looked up by a
// name's view without allocating.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept;
};
struct NameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return SameName(a, b); }
};

class ColumnSet {
 public:
  explicit ColumnSet(std::vector<Column> columns);
  const std::vector<Column>& Columns() const { return columns_; }
  int Find(std::string_view name) const;  // -1 when missing

 private:
  // Names are looked up hundreds of times a record: an open-addressed table of each name's key
  // and column, twice as large as the columns, probed in line. The key is the name's length and
  // its first and last eight bytes (all of a shorter name) with ASCII capitals made small: two
  // names of up to sixteen bytes are the same name exactly when their keys are equal, so only a
  // longer name's text is compared.
  struct Slot {  // 24 bytes: a wide result's table stays small in the processor's caches
    uint64_t first = 0, last = 0;
    uint32_t size = 0;
    int32_t index = -1;  // -1: empty
  };
  std::vector<Column> columns_;
  std::vector<Slot> slots_;
};
using ColumnSetPtr = std::shared_ptr<const ColumnSet>;

class DataSet;
class Table;

// A column of a dataset; reads and writes the dataset's current record.
// NULL reads as "", 0, false or a null date.
class Field {
 public:
  Field(DataSet* ds, int index) : ds_(ds), index_(index) {}
  const std::string& Name() const;
  ColumnKind Kind() const;
  int Index() const { return index_; }

  bool IsNull() const;
  std::string AsString() const;  // Date "m/d/yyyy", Logical "True"/"False", Money Currency::ToString
  int64_t AsInteger() const;     // throws DbError for text that is not a number
  double AsFloat() const;
  Currency AsCurrency() const;   // parsed from the stored text, rounded to 4 decimals
  bool AsBoolean() const;
  Date AsDate() const;
  DateTime AsDateTime() const;
  Value AsValue() const;

  // Writes: only on a Table in Append or Edit state (DbError otherwise).
  void SetString(const std::string& v);
  void SetInteger(int64_t v);
  void SetFloat(double v);
  void SetCurrency(Currency v);
  void SetBoolean(bool v);
  void SetDate(Date v);          // a null date stores NULL
  void SetDateTime(DateTime v);
  void SetValue(const Value& v);
  void Clear();                  // NULL

 private:
  const Cell& cell() const;
  DataSet* ds_;
  int index_;
};

class DataSet {
 public:
  DataSet() = default;
  DataSet(DataSet&&) noexcept = default;
  DataSet& operator=(DataSet&&) noexcept = default;
  virtual ~DataSet();  // the tables linked to it as details are unlinked

  bool Active() const { return active_; }
  void First();
  void Next();
  void Prior();
  void Last();
  bool Eof() const;  // true when empty or after Next past the last record
  bool Bof() const;  // true on the first record after First / Prior past the first
  bool IsEmpty() const;
  int RecordCount() const;
  int RecNo() const;  // 1-based; 0 when empty
  // Moves straight to the record with that number (1-based, as RecNo reads it), without passing
  // the records before it. DbError when there is no such record or the dataset is read forward.
  void SetRecNo(int recNo);

  int FieldCount() const;
  std::string FieldName(int i) const;
  const std::vector<Column>& Columns() const;
  Field Fields(int i) const;
  Field FieldByName(std::string_view name) const;  // case-insensitive; DbError "Field 'x' not found"
  std::optional<Field> FindField(std::string_view name) const;
  bool HasField(std::string_view name) const;

  // Moves to the first record whose fields equal the values (text compared without trailing blanks;
  // caseInsensitive and partialKey (prefix) apply to text). Stays put and returns false when none.
  bool Locate(const std::vector<std::string>& fields, const std::vector<Value>& values,
              bool caseInsensitive = false, bool partialKey = false);

 protected:
  friend class Field;
  void RequireActive() const;
  virtual void BeforeMove() {}                   // before the cursor moves (a table posts a pending edit)
  virtual void EnsureFresh() {}                  // brings stale rows up to date
  // The cells of the record fields read; empty when there is none.
  virtual std::span<const Cell> CurrentRow() const;
  virtual Cell* WritableCell(int index);         // throws unless editing
  // A dataset read forward: replaces rows_ by the next row (pos_ 0) and returns true, or returns
  // false at the end. The default has no rows beyond rows_.
  virtual bool FetchNext() { return false; }
  // A dataset that holds only some of its rows (a table read by a key) reads the others,
  // staying on its current record: before a move past the rows it holds, and before anything
  // that counts or numbers the rows.
  virtual void ReadRest() {}
  void RequireBidirectional(const char* what) const;  // DbError on a dataset read forward
  int FindColumn(std::string_view name) const { return columns_ ? columns_->Find(name) : -1; }  // -1 when missing
  void SetResult(ColumnSetPtr columns, std::vector<Row> rows);
  void SetResult(ColumnSetPtr columns, Rows rows);
  void ClearResult();
  // Lets the tables linked to this dataset as details (Table::SetMaster) follow its current
  // record: run after the cursor moved, the rows were read anew or a record was posted.
  void NotifyDetails();

  bool active_ = false;
  ColumnSetPtr columns_;  // null until a result is set
  bool forwardOnly_ = false;  // rows_ holds the current row only; moving back is an error
  int dropped_ = 0;           // rows read forward before those in rows_
  Rows rows_;
  int pos_ = 0;
  bool eof_ = true, bof_ = true;
  std::string what_;  // names the dataset in messages (statement's first line / table name)

 private:
  friend class Table;
  // The tables that follow this dataset's current record. A move leaves them with the dataset
  // moved from, which unlinks them when it ends.
  struct Details {
    std::vector<Table*> tables;
    Details() = default;
    Details(Details&&) noexcept {}
    Details& operator=(Details&&) noexcept { return *this; }
  };
  Details details_;

};

}  // namespace db
