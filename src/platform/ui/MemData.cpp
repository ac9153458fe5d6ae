/*
 * Loads tab-separated text into rows of strings and serves single values by column name and row
 * position. The constructor turns the key column names into indexes, which works because the
 * columns are stored before its body runs. A load maps the heading line to column indexes, cuts
 * and places the values, appends the rows to those already held and sorts the whole table again,
 * so a row's position can change with each load.
 */
#include "platform/ui/MemData.h"

#include <QString>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace ui {

namespace {

bool SameName(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// The values of one line, cut at each tab.
std::vector<std::string> ValuesOf(const std::string& line) {
  // The result has one value more than the line has tabs: "a\t" gives "a" and "", and an empty
  // line gives one empty value.
  std::vector<std::string> values;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    values.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return values;
    start = tab + 1;
  }
}

// The size counts QString's UTF-16 units, not bytes: "äöü" cut to 2 gives "äö", although the three
// letters take six bytes in UTF-8.
std::string CutTo(const std::string& value, int size) {
  const QString text = QString::fromStdString(value);
  return text.size() > size ? text.left(size).toStdString() : value;
}

}  // namespace

MemData::MemData(std::vector<Column> columns, std::vector<std::string> sortedBy) : columns_(std::move(columns)) {
  for (const std::string& name : sortedBy) {
    const int index = ColumnIndex(name);
    if (index < 0) throw std::invalid_argument("The table has no column " + name + " to keep its records in order.");
    sortedBy_.push_back(index);
  }
}

void MemData::Clear() { records_.clear(); }

void MemData::LoadFromText(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line)) return;
  // getline splits at \n alone, so the \r of a Windows line ending would stay in the last column's
  // name and that column would not be found.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Where each value of a line goes: the index of its column, or -1 when the table has none.
  std::vector<int> target;
  for (const std::string& name : ValuesOf(line)) target.push_back(ColumnIndex(name));
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> values = ValuesOf(line);
    // This also drops a blank line when the heading has two or more names; under a single name it
    // becomes a record with an empty value.
    if (values.size() != target.size()) continue;
    std::vector<std::string> record(columns_.size());
    // If the heading names a column twice, the later value overwrites the earlier one.
    for (std::size_t i = 0; i < values.size(); ++i)
      if (target[i] >= 0) record[target[i]] = CutTo(values[i], columns_[target[i]].size);
    records_.push_back(std::move(record));
  }
  Sort();
}

void MemData::LoadFromTextFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("Cannot read the file " + path);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) throw std::runtime_error("Cannot read the file " + path);
  LoadFromText(text);
}

const std::string& MemData::Value(int index, const std::string& column) const {
  const int c = ColumnIndex(column);
  if (c < 0) throw std::out_of_range("The table has no column " + column + ".");
  // A negative index becomes a huge unsigned number in the cast, so at() rejects it like one past
  // the end.
  return records_.at(static_cast<std::size_t>(index))[c];
}

int MemData::ColumnIndex(const std::string& name) const {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (SameName(columns_[i].name, name)) return static_cast<int>(i);
  return -1;
}

void MemData::Sort() {
  std::stable_sort(records_.begin(), records_.end(),
                   [&](const std::vector<std::string>& a, const std::vector<std::string>& b) {
                     // Values compare as bytes, so "10" comes before "9" and "Z" before "a"; case
                     // counts here, unlike in column names.
                     for (int key : sortedBy_)
                       if (a[key] != b[key]) return a[key] < b[key];
                     return false;
                   });
}

}  // namespace ui
