#pragma once
// The rows of a layout grid without any widget: the values of the grid's fields read once from a
// dataset, and their arrangement — the rows meeting a filter, in the order of a sort field, in
// groups of whole days or of equal values.
//
// A catalogue holds up to some hundred thousand records, so the values are kept by column: the
// texts of a column in one buffer, and for numbers, logicals, dates and timestamps a 64-bit key
// compared by value. Reading, filtering, ordering and grouping allocate per column, not per row.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/DataSet.h"

namespace ui {

enum class FilterOp { Equal, NotEqual, Contains, Less, Greater, Begins };

struct FilterCondition {
  std::string field;
  FilterOp op = FilterOp::Equal;
  std::string value;
  bool operator==(const FilterCondition&) const = default;
};

// A filter of the grid: the rows meeting ANY of its conditions ("or"); no conditions: every row.
// displayText is what the filter bar shows (e.g. "All Reports"); empty: the bar shows the
// conditions themselves, e.g. (Type = 10) or (Type = 8) or (EXT = TA1).
struct GridFilter {
  std::vector<FilterCondition> anyOf;
  std::string displayText;
  bool Empty() const { return anyOf.empty(); }
};

// "=", "<>", "contains", "<", ">", "begins with".
const char* FilterOpText(FilterOp op);

class GridRows {
 public:
  // How a column's values compare: text without regard to (ASCII) letter case, numbers and
  // logicals (false before true) by value, dates and timestamps by their moment. A money
  // column's text has two decimals.
  enum class Kind { Text, Number, Logical, Moment };

  // Reads the named fields of every record of the dataset (none without a dataset or when it is
  // not open). Record i is the dataset's record number i + 1. The dataset's cursor ends where it
  // was. Throws db::DbError when a field does not exist.
  void Read(db::DataSet* dataSet, const std::vector<std::string>& fields);

  int RecordCount() const { return count_; }
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  int Column(std::string_view field) const;  // -1 when not read
  Kind KindOf(int column) const { return columns_[column].kind; }
  std::string_view Text(int record, int column) const;
  // A logical column's value.
  bool IsTrue(int record, int column) const;
  // Replaces one value (a record written by an edit), as the dataset's field now reads it.
  void SetValue(int record, int column, const db::Field& field);

  // Arranges the rows: the records meeting any condition of the filter (conditions on a field
  // that was not read meet nothing), ordered by the sort column (-1: the dataset's order; ties
  // keep it). With a group column the rows are first ordered by the group of that column, in
  // the direction of the sort, so that each group's rows follow each other: a date or timestamp
  // column groups by whole days, any other column by its value (text without regard to letter
  // case).
  void Arrange(const GridFilter& filter, int sortColumn, bool descending, int groupColumn);

  int RowCount() const { return static_cast<int>(order_.size()); }
  int RecordOf(int row) const { return order_[row]; }
  int RowOf(int record) const;  // -1 when the record is not shown

  struct Group {
    int firstRow = 0;
    int rows = 0;
    // The group's value: "mm/dd/yyyy" for a day ("" for the rows without a date), else the text
    // of its first row without trailing blanks.
    std::string day;
  };
  // The groups of the arrangement, in row order; none without a group column.
  const std::vector<Group>& Groups() const { return groups_; }

 private:
  struct Slice {
    uint32_t offset = 0;
    uint32_t length = 0;
  };
  struct ColumnData {
    std::string field;
    Kind kind = Kind::Text;
    bool dayOnly = false;        // a date column: its time of day, if any was stored, does not count
    bool money = false;          // a money column: shown with two decimals
    std::string text;            // every record's text, one after another
    std::vector<Slice> slices;   // per record
    std::vector<int64_t> keys;   // per record (Number: ticks of a Currency; Moment: seconds)
    std::vector<uint8_t> keyed;  // per record: the key holds a value
  };
  struct Condition;

  void Store(ColumnData& c, int record, const db::Field& field);
  int Compare(int column, int a, int b) const;
  // Per record, a key that orders the groups of the column and is equal within one group.
  std::vector<int64_t> GroupKeys(int column) const;
  Condition Prepare(const FilterCondition& condition) const;
  bool Meets(const Condition& c, int record) const;

  int count_ = 0;
  std::vector<ColumnData> columns_;
  std::vector<int> order_;  // rows -> records
  std::vector<int> rowOf_;  // records -> rows (-1: not shown)
  std::vector<Group> groups_;
};

}  // namespace ui
