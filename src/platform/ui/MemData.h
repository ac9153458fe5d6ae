#pragma once
// An in-memory table of text columns, each of a given size, whose records are kept in the
// order of given key columns, and filled from a tab-separated text file whose first line names
// the columns. It holds what it last loaded until it is emptied or loaded again.
#include <string>
#include <vector>

namespace ui {

class MemData {
 public:
  struct Column {
    std::string name;
    int size = 0;  // a longer value is cut to this many characters
  };

  // The columns, and the columns whose values order the records (the first decides, the next
  // orders records equal in it, and so on; records equal in all keep their load order).
  MemData(std::vector<Column> columns, std::vector<std::string> sortedBy);

  // Empties the table.
  void Clear();
  // Adds the records of a tab-separated text: its first line names the columns, each later
  // line is one record with its values in that order. A line with another number of values
  // than the first line is not loaded; a named column the table does not have is passed over,
  // and a column the text does not name stays empty. Names compare without regard to case.
  void LoadFromText(const std::string& text);
  // The same from a file; throws std::runtime_error when it cannot be read.
  void LoadFromTextFile(const std::string& path);

  int RecordCount() const { return static_cast<int>(records_.size()); }
  // The value of the named column in the record at index (in key order). Throws
  // std::out_of_range for a column the table does not have or an index beyond the records.
  const std::string& Value(int index, const std::string& column) const;

 private:
  // The index of the named column; -1 when the table has none.
  int ColumnIndex(const std::string& name) const;
  void Sort();

  std::vector<Column> columns_;
  std::vector<int> sortedBy_;
  std::vector<std::vector<std::string>> records_;
};

}  // namespace ui
